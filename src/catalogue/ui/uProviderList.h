#pragma once
// The consignor list "拍品提供方(委托人)信息管理": search by part of the name or short code, add,
// edit and delete, and in pick mode "选中(&S)" gives the chosen consignor back.

#include <QDialog>
#include <functional>

class DataGrid;
class QLineEdit;
class QPushButton;

class TfrmProviderList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProviderList(bool pickMode = false, QWidget* parent = nullptr);

    // Reads the consignors whose name or code contains `text` (all when empty); "读取数据发生错误！"
    // and false when they cannot be read.
    bool ReadyData(const QString& text = QString());

    void cmdQueryClick();
    void cmdAppendClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void cmdSelectClick();

    int ChosenID() const { return m_chosenId; }
    QString ChosenName() const { return m_chosenName; }

    // Seams: the editor and the consignor import (tests answer without a dialog).
    std::function<bool(int id, QWidget*)> EditProvider;
    std::function<void(QWidget*)> ImportProviders;

private:
    DataGrid* DBGridEh1 = nullptr;
    QLineEdit* EditName = nullptr;
    QPushButton* cmdQuery = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* cmdAppend = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdClose = nullptr;

    bool m_pick;
    int m_chosenId = 0;
    QString m_chosenName;
};

// The list in management mode; false when the first load failed.
bool ManageProviders(QWidget* parent = nullptr);
// The list in pick mode: the chosen consignor's ID and name, and true when one was chosen.
bool SelectProvider(int& ID, QString& Name, QWidget* parent = nullptr);
