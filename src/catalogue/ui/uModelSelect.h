#pragma once
// "选择需要应用的模板": the user ticks the screen templates an announcement uses. The window
// works on the announcement editor's rows; the editor stores them with the announcement.

#include "pubmodelchoice.h"

#include <QDialog>
#include <QList>

class DataGrid;
class QPushButton;

class TfrmModelSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModelSelect(QWidget* parent = nullptr);

    // Reads every template; false after "读取数据发生错误！".
    bool ReadyData();
    // Ticks the templates the rows name.
    void ReadyOldSelect(const QList<TPubModelRow>& rows);
    // Applies the ticks to the rows (see PubModelChoice::Apply).
    void SaveData(QList<TPubModelRow>& rows, QList<int>& deletedIds) const;

    void Button1Click();      // "默认选择"
    void cmdViewClick();      // "查看选定模板"
    // Ticks or unticks the current template.
    void ToggleCurrent();

    const QList<TModelChoice>& Templates() const { return m_templates; }

private:
    void ShowTemplates();

    DataGrid* DBGridEh1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* cmdView = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QList<TModelChoice> m_templates;
};

// Shows the choice for the rows of an announcement. Confirmed: the rows are changed (stored rows
// taken out are added to `deletedIds`) and the answer is true; cancelled: nothing changes.
bool SelectPubModels(QList<TPubModelRow>& rows, QList<int>& deletedIds, QWidget* parent = nullptr);
