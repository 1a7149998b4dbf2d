#pragma once
// The announcement picker "选择公告".
#include <QDialog>
#include <QString>

class DataGrid;
class QPushButton;
class QWidget;

class TfrmPubSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPubSelect(QWidget* parent = nullptr);

    // Loads the announcements, newest first; shows "读取数据发生错误！" and returns false when
    // they cannot be read.
    bool ReadyData();
    // "选中(&S)", a double click or Enter in the grid: takes the current row and closes.
    void cmdSelectClick();

    bool Chosen() const { return m_chosen; }
    // The chosen announcement.
    int ID = -1;
    QString PubCode;
    QString PubTitle;

private:
    DataGrid* DBGridEh1 = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdExit = nullptr;
    bool m_chosen = false;
};

// Lets the user choose an announcement; true with its ID, PubCode and PubTitle when one was
// chosen, false when the picker was left or its list could not be loaded.
bool SelectPub(int& id, QString& pubCode, QString& pubTitle, QWidget* parent = nullptr);
