#pragma once
// Calculated screen values: the list "计算参数管理" (management, or picking a value's name for
// the template designer) and the editor "新增/修改计算参数" with its placeholder insertion.

#include "listwindow.h"
#include "recordeditor.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

class TfrmCalcField : public TListWindow {
    Q_OBJECT
public:
    TfrmCalcField(ListMode mode, QWidget* parent = nullptr);

    bool ReadyData();
    void cmdAddClick();      // "添加指标"
    void cmdEditClick();     // "修改指标"
    void cmdDeleteClick();   // "删除指标"
};

class TfrmCalcFieldEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmCalcFieldEdit(int id, QWidget* parent = nullptr);
    bool ReadyData() override;
    bool SaveData() override;

    void cmdInsertCommonClick();   // "插入常用指标": the placeholder menu below the button
    void cmdInsertExdClick();      // "插入扩展指标": an attribute name from the attribute templates

    // Puts "[<" + name + ">]" into the expression at the caret, over the selection if there is
    // one, as the expression box last had them; the clipboard is not used.
    void InsertPlaceholder(const QString& name);
    // The same at the very beginning of the expression.
    void InsertPlaceholderAtStart(const QString& name);

    // The names of the placeholder menu in their order; "-" separates groups.
    static const QStringList& CommonPlaceholders();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreCaret();

    QLineEdit* EditFieldName = nullptr;
    QComboBox* cmbFieldType = nullptr;
    QComboBox* EditFormatStr = nullptr;
    QComboBox* cmbUnit = nullptr;
    QLineEdit* EditCalcStr = nullptr;
    QPushButton* cmdInsertCommon = nullptr;
    QPushButton* cmdInsertExd = nullptr;
    QMenu* PopCommon = nullptr;
    // The expression box's caret and selection when it last lost the focus (which clears the
    // selection on screen).
    int m_caret = 0;
    int m_selStart = -1;
    int m_selLength = 0;
};

// The list in management mode; true when it could be loaded.
bool ManageCalcField(QWidget* parent = nullptr);
// The list in pick mode; true with the chosen value's name.
bool SelectCalcField(QString& propertyName, QWidget* parent = nullptr);
// The editor of row `id` (-1 for a new one); true when saved.
bool EditCalcField(int id, QWidget* parent = nullptr);
