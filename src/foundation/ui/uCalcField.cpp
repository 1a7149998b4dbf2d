/*
 * Lists stored calculated values (name, type, format, unit and formula) in a list window and edits
 * one of them in a record editor. The list reloads after an add or edit only when the editor
 * reports a save. The editor reads and writes one row through CalcFieldStore and helps type the
 * formula: a menu and the extended-value picker insert "[<name>]" placeholders at the caret. The
 * editor remembers that caret in its event filter when the formula box loses the focus. The
 * openers build each window on the stack and run it through RunList or RunEditor.
 */
#include "uCalcField.h"

#include "calcfieldstore.h"
#include "datagrid.h"
#include "exdparastore.h"
#include "messages.h"
#include "uDM.h"
#include "uExdPara.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------------------------
// TfrmCalcField

TfrmCalcField::TfrmCalcField(ListMode mode, QWidget* parent)
    : TListWindow(QStringLiteral("计算参数管理"), mode, parent)
{
    resize(617, 480);
    setLoadErrorText(Msg::ReadDbError);
    // The loader captures nothing and reads through the global DM each time it runs.
    setLoader([] { return CalcFieldStore::List(*DM); });
    // The stored PropertyType is the index into PropertyTypeNames that the editor's combo box
    // writes, and the type column maps it through that same list.
    grid()->setColumns(
        {DataGridColumn(QStringLiteral("PropertyName"), QStringLiteral("指标名称"), 110),
         DataGridColumn(QStringLiteral("PropertyType"), QStringLiteral("指标类型"), 60).codes(ExdParaStore::PropertyTypeNames()),
         DataGridColumn(QStringLiteral("FormatStr"), QStringLiteral("格式"), 70),
         DataGridColumn(QStringLiteral("Unit"), QStringLiteral("单位"), 50),
         DataGridColumn(QStringLiteral("CalcStr"), QStringLiteral("计算公式"), 260)});
    addButton(QStringLiteral("cmdAdd"), QStringLiteral("添加指标"), [this] { cmdAddClick(); }, ButtonShow::Manage);
    addButton(QStringLiteral("cmdEdit"), QStringLiteral("修改指标"), [this] { cmdEditClick(); }, ButtonShow::Manage);
    addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除指标"), [this] { cmdDeleteClick(); }, ButtonShow::Manage);
    addChooseButton();
    addExitButton();
    // The window's edit action shares the edit button's handler.
    setEditAction([this] { cmdEditClick(); });
}

bool TfrmCalcField::ReadyData()
{
    // Loading is just a reload; its result is what the opener sees.
    return Reload();
}

void TfrmCalcField::cmdAddClick()
{
    // -1 opens the editor on a new record. The bool result does not carry the new ID, so the
    // reload keeps the row that was current before.
    if (EditCalcField(-1, this))
        Reload(grid()->currentID());
}

void TfrmCalcField::cmdEditClick()
{
    const int id = CurrentIdOr();
    // A negative ID means there is no row to edit, and nothing opens.
    if (id < 0)
        return;
    // The list reloads only after a save, staying on the same row.
    if (EditCalcField(id, this))
        Reload(id);
}

void TfrmCalcField::cmdDeleteClick()
{
    // Templates that name the value keep their placeholder, which the display then shows as typed.
    DeleteSteps steps;
    // The question ignores its argument and names no value.
    steps.question = [](int) { return QStringLiteral("您确认删除选定计算参数指标吗？"); };
    steps.remove = [](int id, int) { return CalcFieldStore::Delete(*DM, id); };
    RunDelete(steps);
}

// ---------------------------------------------------------------------------------------------
// TfrmCalcFieldEdit

const QStringList& TfrmCalcFieldEdit::CommonPlaceholders()
{
    // Each "-" becomes a separator; the list order is the menu order.
    static const QStringList names = {
        QStringLiteral("公告号"),   QStringLiteral("公告标题"),   QStringLiteral("拍卖日期"),   QStringLiteral("拍卖地点"),
        QStringLiteral("-"),
        QStringLiteral("交易序号"), QStringLiteral("拍品编码"),   QStringLiteral("拍品名称"),   QStringLiteral("拍品类型"),
        QStringLiteral("数量"),     QStringLiteral("单位"),       QStringLiteral("竟价单位"),   QStringLiteral("起始价"),
        QStringLiteral("增价幅度"),
        QStringLiteral("-"),
        QStringLiteral("号牌"),     QStringLiteral("单价"),       QStringLiteral("总价"),
        QStringLiteral("-"),
        QStringLiteral("当前日期"), QStringLiteral("主办单位名称"), QStringLiteral("主办单位地址")};
    return names;
}

TfrmCalcFieldEdit::TfrmCalcFieldEdit(int id, QWidget* parent) : TRecordEditor(id, parent)
{
    setCaptions(QStringLiteral("新增/修改计算参数"), QStringLiteral("新增/修改计算参数"));
    EditFieldName = new QLineEdit(this);
    cmbFieldType = new QComboBox(this);
    cmbFieldType->addItems(ExdParaStore::PropertyTypeNames());
    EditFormatStr = new QComboBox(this);
    EditFormatStr->setEditable(true);
    EditFormatStr->addItems({QStringLiteral("0.00"), QStringLiteral("0.0000"), QStringLiteral("0")});
    // The preset formats stay on offer, but the box starts blank instead of showing the first one;
    // the unit box below does the same.
    EditFormatStr->setEditText(QString());
    cmbUnit = new QComboBox(this);
    cmbUnit->setEditable(true);
    cmbUnit->addItems(AttributeUnitChoices());
    cmbUnit->setEditText(QString());
    EditCalcStr = new QLineEdit(this);
    // The editor filters its own formula box so that it sees the focus loss.
    EditCalcStr->installEventFilter(this);
    cmdInsertCommon = new QPushButton(QStringLiteral("插入常用指标"), this);
    cmdInsertExd = new QPushButton(QStringLiteral("插入扩展指标"), this);
    // Enter moves between fields, so it must not press these buttons.
    for (QPushButton* b : {cmdInsertCommon, cmdInsertExd})
        b->setAutoDefault(false);

    PopCommon = new QMenu(this);
    for (const QString& name : CommonPlaceholders()) {
        if (name == u"-")
            PopCommon->addSeparator();
        else
            PopCommon->addAction(name, this, [this, name] { InsertPlaceholder(name); });
    }
    PopCommon->addSeparator();
    QMenu* functions = PopCommon->addMenu(QStringLiteral("函数"));
    functions->setObjectName(QStringLiteral("mnuFunction"));
    // The amount function always goes at the start of the formula, whatever the caret. The date
    // function goes at the caret, and its action is hidden.
    functions->addAction(QStringLiteral("金额小写转大写"), this,
                         [this] { InsertPlaceholderAtStart(QStringLiteral("金额小写转大写")); });
    QAction* dateUpper = functions->addAction(QStringLiteral("日期小写转大写"), this,
                                              [this] { InsertPlaceholder(QStringLiteral("日期小写转大写")); });
    dateUpper->setVisible(false);

    const QList<QPair<QObject*, const char*>> names = {
        {EditFieldName, "EditFieldName"},     {cmbFieldType, "cmbFieldType"}, {EditFormatStr, "EditFormatStr"},
        {cmbUnit, "cmbUnit"},                 {EditCalcStr, "EditCalcStr"},   {cmdInsertCommon, "cmdInsertCommon"},
        {cmdInsertExd, "cmdInsertExd"},       {PopCommon, "PopCommon"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QLatin1String(name));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("指标名称"), EditFieldName);
    form->addRow(QStringLiteral("指标类型"), cmbFieldType);
    form->addRow(QStringLiteral("格    式"), EditFormatStr);
    form->addRow(QStringLiteral("单    位"), cmbUnit);
    form->addRow(QStringLiteral("计算公式"), EditCalcStr);
    auto* inserts = new QHBoxLayout;
    inserts->addWidget(cmdInsertCommon);
    inserts->addWidget(cmdInsertExd);
    inserts->addStretch(1);
    // The insert buttons take a row with an empty label, under the fields.
    form->addRow(QString(), inserts);
    addConfirmButton(QStringLiteral("cmdSave"), QStringLiteral("保存(&S)"));
    addCancelButton(QStringLiteral("cmdClose"), QStringLiteral("关闭(&X)"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    // The frame adds its button bar to no layout, so it is placed here.
    v->addLayout(buttonBar());
    resize(460, 240);

    connect(cmdInsertCommon, &QPushButton::clicked, this, &TfrmCalcFieldEdit::cmdInsertCommonClick);
    connect(cmdInsertExd, &QPushButton::clicked, this, &TfrmCalcFieldEdit::cmdInsertExdClick);
}

bool TfrmCalcFieldEdit::ReadyData()
{
    const Result<TCalcFieldRecord> rec = CalcFieldStore::Read(*DM, recordId());
    if (!rec) {
        qWarning() << "calculated value" << recordId() << "not read:" << rec.error();
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    // A missing row comes back with a negative ID; the editor then treats it as new, and the
    // fields stay as the constructor left them.
    setRecord(rec->ID, rec->ID < 0);
    if (rec->ID < 0)
        return true;
    EditFieldName->setText(rec->PropertyName);
    // A type outside the list shows no selection, and a save then writes -1.
    cmbFieldType->setCurrentIndex(rec->PropertyType >= 0 && rec->PropertyType < cmbFieldType->count() ? rec->PropertyType : -1);
    EditFormatStr->setEditText(rec->FormatStr);
    cmbUnit->setEditText(rec->Unit);
    EditCalcStr->setText(rec->CalcStr);
    return true;
}

bool TfrmCalcFieldEdit::SaveData()
{
    // The name is the only required field. It is not trimmed, so spaces alone pass.
    if (EditFieldName->text().isEmpty()) {
        ShowWarning(QStringLiteral("指标名称必须输入！"), this);
        EditFieldName->setFocus();
        return false;
    }
    TCalcFieldRecord rec;
    rec.ID = recordId();
    rec.PropertyName = EditFieldName->text();
    rec.PropertyType = cmbFieldType->currentIndex();
    rec.FormatStr = EditFormatStr->currentText();
    rec.Unit = cmbUnit->currentText();
    rec.CalcStr = EditCalcStr->text();
    // The ID that Save returns becomes the record's, and from then on the record counts as
    // existing.
    const Result<int> id = CalcFieldStore::Save(*DM, rec);
    if (!id) {
        qWarning() << "calculated value not stored:" << id.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    setRecord(*id, false);
    return true;
}

bool TfrmCalcFieldEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Seen before the box handles the focus loss, which would clear the selection.
    if (watched == EditCalcStr && event->type() == QEvent::FocusOut) {
        m_caret = EditCalcStr->cursorPosition();
        m_selStart = EditCalcStr->selectionStart();
        // selectionStart is -1 when nothing is selected, which restoreCaret reads as no selection.
        m_selLength = EditCalcStr->selectionLength();
    }
    // The event always passes on; the filter only records, it never consumes.
    return TRecordEditor::eventFilter(watched, event);
}

void TfrmCalcFieldEdit::restoreCaret()
{
    // While the box has the focus its own caret is current, so nothing is put back.
    if (EditCalcStr->hasFocus())
        return;
    // For example, a selection of 3 characters from position 5 comes back and is then replaced by
    // the insert; without a selection the caret returns to where it stood.
    if (m_selStart >= 0 && m_selLength > 0)
        EditCalcStr->setSelection(m_selStart, m_selLength);
    else
        EditCalcStr->setCursorPosition(m_caret);
}

void TfrmCalcFieldEdit::InsertPlaceholder(const QString& name)
{
    restoreCaret();
    // Picking "数量" inserts "[<数量>]", replacing any selection.
    EditCalcStr->insert(QStringLiteral("[<") + name + QStringLiteral(">]"));
    EditCalcStr->setFocus();
}

void TfrmCalcFieldEdit::InsertPlaceholderAtStart(const QString& name)
{
    // Moving the caret to 0 also drops any selection, so nothing is replaced and the text gets a
    // prefix.
    EditCalcStr->setCursorPosition(0);
    EditCalcStr->insert(QStringLiteral("[<") + name + QStringLiteral(">]"));
    EditCalcStr->setFocus();
}

void TfrmCalcFieldEdit::cmdInsertCommonClick()
{
    // The menu opens one pixel below the button's bottom-left corner.
    PopCommon->popup(cmdInsertCommon->mapToGlobal(QPoint(0, cmdInsertCommon->height() + 1)));
}

void TfrmCalcFieldEdit::cmdInsertExdClick()
{
    // The pick window takes the focus; the caret is put back from what the box had.
    QString name;
    // When the picker is cancelled, nothing is inserted.
    if (SelectExdParaProperty(name, this))
        InsertPlaceholder(name);
}

// ---------------------------------------------------------------------------------------------
// Openers

bool ManageCalcField(QWidget* parent)
{
    TfrmCalcField w(ListMode::Manage, parent);
    // Returns RunList's result for the manage mode.
    return RunList(w);
}

bool SelectCalcField(QString& propertyName, QWidget* parent)
{
    TfrmCalcField w(ListMode::Pick, parent);
    if (!RunList(w))
        return false;
    // The name is written only after the pick succeeded; otherwise propertyName is left untouched.
    propertyName = w.ChosenValue(QStringLiteral("PropertyName")).toString();
    return true;
}

bool EditCalcField(int id, QWidget* parent)
{
    TfrmCalcFieldEdit dlg(id, parent);
    // The add and edit commands of the list both come here, and only a real save returns true.
    return RunEditor(dlg);
}
