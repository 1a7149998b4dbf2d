/*
 * Builds the attribute-template window and its two small editors. The left grid lists templates
 * through ExdParaStore. Each change of its current row refills the right grid, DBGridEh2, with
 * that template's lines through ReadyDetail. m_exdMode holds one of three modes and decides four
 * things: the loader's lot-type filter, which pick button stays visible, what a chosen line does,
 * and whether a lone template is picked by timer after the first show. The add, edit, delete and
 * move actions either call the store or open TfrmExdParaTypeEdit or TfrmExdParaPropertyEdit, then
 * refill the affected grid. The openers at the end make a window on the stack, run it and read
 * back the chosen ID or attribute name.
 */
#include "uExdPara.h"

#include "datagrid.h"
#include "exdparastore.h"
#include "messages.h"
#include "uDM.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// When no template is current, ReadyDetail passes an empty title, and the caption keeps its
// brackets with nothing between them.
QString DetailCaption(const QString& title)
{
    return QStringLiteral("拍品分类[") + title + QStringLiteral("]下的扩展参数指标");
}

// Moves a button made by the list frame into a bar of its own group.
void MoveInto(QHBoxLayout* from, QHBoxLayout* to, QPushButton* button)
{
    // The button is taken out of the frame's bar before it is added to the group's bar, so it sits
    // in one layout only.
    from->removeWidget(button);
    to->addWidget(button);
}

} // namespace

const QStringList& AttributeUnitChoices()
{
    // Built on the first call and kept for the program's life, so every caller gets the same list.
    // The order here is the order of the unit combo boxes.
    static const QStringList units = {
        QStringLiteral("亩"),   QStringLiteral("㎡"),   QStringLiteral("平方米"), QStringLiteral("K㎡"),
        QStringLiteral("平方公里"), QStringLiteral("万吨"), QStringLiteral("万方"), QStringLiteral("吨"),
        QStringLiteral("方"),   QStringLiteral("件"),   QStringLiteral("㎏"),     QStringLiteral("公斤"),
        QStringLiteral("桶"),   QStringLiteral("升"),   QStringLiteral("套"),     QStringLiteral("对")};
    return units;
}

// ---------------------------------------------------------------------------------------------
// TfrmExdPara

TfrmExdPara::TfrmExdPara(TExdParaMode mode, int lotType, QWidget* parent)
    : TListWindow(QStringLiteral("拍品扩展参数指标管理"), mode == TExdParaMode::Manage ? ListMode::Manage : ListMode::Pick,
                  parent),
      m_exdMode(mode), m_lotType(lotType)
{
    resize(980, 520);
    setLoadErrorText(Msg::ReadDbError);
    // The list frame uses this loader to fill the template grid. Only PickType narrows the
    // templates to m_lotType; Manage and PickProperty show every template.
    setLoader([this]() -> Result<TRowSet> {
        if (m_exdMode == TExdParaMode::PickType)
            return ExdParaStore::ListTypes(*DM, m_lotType);
        return ExdParaStore::ListTypes(*DM);
    });

    // UseForType is shown through the same TypeNames list whose combo index the template editor
    // saves.
    grid()->setColumns({DataGridColumn(QStringLiteral("ID"), QStringLiteral("编号"), 50),
                        DataGridColumn(QStringLiteral("UseForType"), QStringLiteral("拍品类型"), 80)
                            .codes(ExdParaStore::TypeNames()),
                        DataGridColumn(QStringLiteral("Title"), QStringLiteral("标题"), 160)});

    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setTitleSort(DataGrid::TitleSort::Toggle);
    // The line grid gets its own sortable grid. PropertyType is translated through the same list
    // the line editor's type combo offers.
    DBGridEh2->setColumns(
        {DataGridColumn(QStringLiteral("SortIdx"), QStringLiteral("序号"), 40),
         DataGridColumn(QStringLiteral("PropertyName"), QStringLiteral("指标名称"), 100),
         DataGridColumn(QStringLiteral("PropertyType"), QStringLiteral("指标类型"), 60).codes(ExdParaStore::PropertyTypeNames()),
         DataGridColumn(QStringLiteral("FormatStr"), QStringLiteral("格式"), 80),
         DataGridColumn(QStringLiteral("Unit"), QStringLiteral("单位"), 50),
         DataGridColumn(QStringLiteral("DefaultSelect"), QStringLiteral("默认选择参数"), 100),
         DataGridColumn(QStringLiteral("HisSelect"), QStringLiteral("可从历史数据选择"), 100)
             .codes({QStringLiteral("0"), QStringLiteral("1")}, {QStringLiteral("不支持"), QStringLiteral("支持")}),
         DataGridColumn(QStringLiteral("CalcStr"), QStringLiteral("计算公式"), 100),
         // A line saved without an answer (-1) is not required either.
         DataGridColumn(QStringLiteral("NoNull"), QStringLiteral("是否必须填写"), 80)
             .codes({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1")},
                    {QStringLiteral("否"), QStringLiteral("否"), QStringLiteral("是")})});

    PopDetail = new QMenu(this);
    PopDetail->setObjectName(QStringLiteral("PopDetail"));
    mnuUp = PopDetail->addAction(QStringLiteral("向上移动"), this, &TfrmExdPara::MoveUpClick);
    mnuUp->setObjectName(QStringLiteral("mnuUp"));
    mnuDown = PopDetail->addAction(QStringLiteral("向下移动"), this, &TfrmExdPara::MoveDownClick);
    mnuDown->setObjectName(QStringLiteral("mnuDown"));
    // The move up/down menu opens only on a request over the line grid.
    DBGridEh2->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2->view(), &QWidget::customContextMenuRequested, this, &TfrmExdPara::ShowDetailMenu);

    // The frame's buttons, then each moved into the bar of its group.
    QPushButton* cmdAddType = addButton(QStringLiteral("cmdAddType"), QStringLiteral("添加分类"),
                                        [this] { cmdAddTypeClick(); }, ButtonShow::Manage);
    QPushButton* cmdEditType = addButton(QStringLiteral("cmdEditType"), QStringLiteral("修改分类"),
                                         [this] { cmdEditTypeClick(); }, ButtonShow::Manage);
    QPushButton* cmdDelType = addButton(QStringLiteral("cmdDelType"), QStringLiteral("删除分类"),
                                        [this] { cmdDelTypeClick(); }, ButtonShow::Manage);
    QPushButton* cmdSelectType = addChooseButton(QStringLiteral("cmdSelectType"));
    QPushButton* cmdAddDetail = addButton(QStringLiteral("cmdAddDetail"), QStringLiteral("添加指标"),
                                          [this] { cmdAddDetailClick(); }, ButtonShow::Manage);
    QPushButton* cmdEditDetail = addButton(QStringLiteral("cmdEditDetail"), QStringLiteral("修改指标"),
                                           [this] { cmdEditDetailClick(); }, ButtonShow::Manage);
    QPushButton* cmdDelDetail = addButton(QStringLiteral("cmdDelDetail"), QStringLiteral("删除指标"),
                                          [this] { cmdDelDetailClick(); }, ButtonShow::Manage);
    QPushButton* cmdSelectDetail = addButton(QStringLiteral("cmdSelectDetail"), QStringLiteral("选中(&S)"),
                                             [this] { cmdSelectDetailClick(); }, ButtonShow::Pick);
    QPushButton* cmdExit = addExitButton();
    // Of the two pick buttons only the one of the mode's list shows.
    if (m_exdMode != TExdParaMode::PickType)
        cmdSelectType->hide();
    if (m_exdMode != TExdParaMode::PickProperty)
        cmdSelectDetail->hide();

    // Each pick button is moved along with the others, even while hidden, so its group's bar keeps
    // every action of that list.
    auto* groupType = new QGroupBox(QStringLiteral("拍品扩展参数分类"), this);
    groupType->setObjectName(QStringLiteral("GroupType"));
    auto* typeBar = new QHBoxLayout;
    for (QPushButton* b : {cmdAddType, cmdEditType, cmdDelType, cmdSelectType})
        MoveInto(buttonBar(), typeBar, b);
    typeBar->addStretch(1);
    // The template grid leaves the frame's body and becomes the main widget of the left group.
    body()->removeWidget(grid());
    auto* typeLayout = new QVBoxLayout(groupType);
    typeLayout->addWidget(grid(), 1);
    typeLayout->addLayout(typeBar);

    GroupDetail = new QGroupBox(DetailCaption(QString()), this);
    GroupDetail->setObjectName(QStringLiteral("GroupDetail"));
    auto* detailBar = new QHBoxLayout;
    for (QPushButton* b : {cmdAddDetail, cmdEditDetail, cmdDelDetail, cmdSelectDetail})
        MoveInto(buttonBar(), detailBar, b);
    detailBar->addStretch(1);
    // Placed after the stretch, so the exit button ends up at the right end of the right group's
    // bar.
    MoveInto(buttonBar(), detailBar, cmdExit);
    auto* detailLayout = new QVBoxLayout(GroupDetail);
    detailLayout->addWidget(DBGridEh2, 1);
    detailLayout->addLayout(detailBar);

    auto* groups = new QHBoxLayout;
    // The stretch factors 2 and 5 give the template group 2/7 and the line group 5/7 of any width
    // the two share.
    groups->addWidget(groupType, 2);
    groups->addWidget(GroupDetail, 5);
    body()->insertLayout(1, groups, 1);

    setEditAction([this] { cmdEditTypeClick(); });
    // In line pick mode a template is not an answer.
    setChoiceCheck([this](int) { return m_exdMode == TExdParaMode::PickType; });
    connect(grid(), &DataGrid::rowChanged, this, &TfrmExdPara::TemplateRowChanged);
    // The same signal edits a line in Manage mode and picks it in PickProperty mode. In PickType
    // mode the line grid only shows the lines.
    connect(DBGridEh2, &DataGrid::chosen, this, [this] {
        if (m_exdMode == TExdParaMode::Manage)
            cmdEditDetailClick();
        else if (m_exdMode == TExdParaMode::PickProperty)
            cmdSelectDetailClick();
    });

    TimerAutoPick = new QTimer(this);
    TimerAutoPick->setObjectName(QStringLiteral("TimerAutoPick"));
    TimerAutoPick->setSingleShot(true);
    TimerAutoPick->setInterval(500);
    connect(TimerAutoPick, &QTimer::timeout, this, [this] {
        // Checked again at timeout because the window may have closed or the list may have changed
        // during the half second. Choose then takes the single row.
        if (isVisible() && grid()->rowCount() == 1)
            Choose();
    });
}

bool TfrmExdPara::ReadyData()
{
    return Reload();
}

bool TfrmExdPara::ReadyDetail(int id)
{
    // The title is read before the id check. Whenever id is not positive, it is replaced by an
    // empty string.
    const QString title = grid()->currentValue(QStringLiteral("Title")).toString();
    GroupDetail->setTitle(DetailCaption(id > 0 ? title : QString()));
    // With no template, an empty row set clears the grid instead of querying the store with a
    // missing ID.
    const Result<TRowSet> rows = id > 0 ? ExdParaStore::ListDetails(*DM, id) : Result<TRowSet>(TRowSet());
    // SetRows receives the whole Result. A false return is logged with the store's error and shown
    // as a read error.
    if (!DBGridEh2->SetRows(rows)) {
        qWarning() << "attribute lines of template" << id << "not read:" << rows.error();
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    return true;
}

void TfrmExdPara::TemplateRowChanged()
{
    ReadyDetail(CurrentTemplateId());
}

int TfrmExdPara::CurrentTemplateId() const
{
    // Returns -1 when the template grid has no current row, for example when it is empty. Callers
    // test id < 0.
    return grid()->currentRow() < 0 ? -1 : grid()->currentID();
}

void TfrmExdPara::showEvent(QShowEvent* event)
{
    // The base handler runs first, so the grid's row count below is the one the window shows with.
    TListWindow::showEvent(event);
    // Once per window: a second activation (after a message box, say) must not pick again.
    if (!m_autoPickTried && m_exdMode == TExdParaMode::PickType) {
        m_autoPickTried = true;
        // The timer starts only if exactly one template is listed at the first show. Its timeout
        // checks the count again.
        if (grid()->rowCount() == 1)
            TimerAutoPick->start();
    }
}

void TfrmExdPara::done(int r)
{
    // Stopped before the base closes the dialog, so a pending timeout cannot call Choose on a
    // window that is finishing.
    TimerAutoPick->stop();
    TListWindow::done(r);
}

void TfrmExdPara::cmdAddTypeClick()
{
    // The editor returns only whether it saved. The reload therefore asks to keep the template
    // that was current before, not the new one.
    if (EditExdParaType(-1, this))
        Reload(CurrentTemplateId());
}

void TfrmExdPara::cmdEditTypeClick()
{
    const int id = CurrentTemplateId();
    if (id < 0)
        return;
    if (EditExdParaType(id, this))
        Reload(id);
}

void TfrmExdPara::cmdDelTypeClick()
{
    DeleteSteps steps;
    // Refuses a template that still has lines. A failed lookup also refuses, so nothing is deleted
    // when the lines cannot be counted.
    steps.check = [](int id, int) -> Status {
        const Result<bool> lines = ExdParaStore::HasDetails(*DM, id);
        if (!lines) {
            qWarning() << "attribute lines of template" << id << "not read:" << lines.error();
            return Fail(Msg::ReadDbError);
        }
        if (*lines)
            return Fail(QStringLiteral("选定分类包含下级指标，请先删除指标，再删除分类！"));
        return {};
    };
    steps.question = [](int) { return QStringLiteral("您确认删除选定扩展参数分类吗？"); };
    steps.remove = [](int id, int) { return ExdParaStore::DeleteType(*DM, id); };
    RunDelete(steps);
}

void TfrmExdPara::cmdAddDetailClick()
{
    const int id = CurrentTemplateId();
    // A line always belongs to a template, so adding one needs a current template first.
    if (id < 0) {
        ShowWarning(QStringLiteral("请首先增加扩展参数分类！"), this);
        return;
    }
    if (EditExdParaProperty(id, -1, this))
        ReadyDetail(id);
}

void TfrmExdPara::cmdEditDetailClick()
{
    const int id = CurrentTemplateId();
    if (id < 0) {
        ShowWarning(QStringLiteral("请首先增加扩展参数分类！"), this);
        return;
    }
    if (DBGridEh2->currentRow() < 0)
        return;
    // The line ID is taken before the editor opens. After the refill it brings the cursor back to
    // the edited line.
    const int lineId = DBGridEh2->currentID();
    if (EditExdParaProperty(id, lineId, this)) {
        ReadyDetail(id);
        DBGridEh2->LocateID(lineId);
    }
}

void TfrmExdPara::cmdDelDetailClick()
{
    if (DBGridEh2->currentRow() < 0)
        return;
    const int lineId = DBGridEh2->currentID();
    if (!AskYesNoWarning(QStringLiteral("您确认删除选定扩展参数指标吗？"), this))
        return;
    // The grid is refilled whether the delete succeeded or not, so it shows what the store now
    // holds.
    const Status s = ExdParaStore::DeleteDetail(*DM, lineId);
    if (!s) {
        qWarning() << "attribute line" << lineId << "not deleted:" << s.error();
        ShowError(Msg::DeleteError, this);
    }
    ReadyDetail(CurrentTemplateId());
}

void TfrmExdPara::cmdSelectDetailClick()
{
    const int row = DBGridEh2->currentRow();
    if (row < 0)
        return;
    // The name is stored and the flag set before accept. SelectExdParaProperty tests LineChosen,
    // not the dialog result.
    m_chosenName = DBGridEh2->value(row, QStringLiteral("PropertyName")).toString();
    m_lineChosen = true;
    accept();
}

void TfrmExdPara::MoveUpClick()
{
    // -1 moves the line one place up and 1 moves it one place down in the template's order.
    MoveDetail(-1);
}

void TfrmExdPara::MoveDownClick()
{
    MoveDetail(1);
}

void TfrmExdPara::MoveDetail(int direction)
{
    if (DBGridEh2->currentRow() < 0)
        return;
    const int lineId = DBGridEh2->currentID();
    // An error is reported as a save error. A false result means the store moved nothing, and the
    // grid is left as it is.
    const Result<bool> moved = ExdParaStore::MoveDetail(*DM, lineId, direction);
    if (!moved) {
        qWarning() << "attribute line" << lineId << "not moved:" << moved.error();
        ShowError(Msg::SaveError, this);
        return;
    }
    if (!*moved)
        return;
    // After the refill, LocateID keeps the moved line current, so repeated moves walk the same
    // line.
    ReadyDetail(CurrentTemplateId());
    DBGridEh2->LocateID(lineId);
}

void TfrmExdPara::ShowDetailMenu(const QPoint& pos)
{
    // Qt reports a scroll area's menu position in viewport coordinates, so the viewport maps it to
    // the screen.
    PopDetail->popup(DBGridEh2->view()->viewport()->mapToGlobal(pos));
}

// ---------------------------------------------------------------------------------------------
// TfrmExdParaTypeEdit

TfrmExdParaTypeEdit::TfrmExdParaTypeEdit(int id, QWidget* parent) : TRecordEditor(id, parent)
{
    setCaptions(QStringLiteral("新增/修改扩展参数分类"), QStringLiteral("新增/修改扩展参数分类"));
    cmbResType = new QComboBox(this);
    cmbResType->setObjectName(QStringLiteral("cmbResType"));
    // The chosen index of this combo is what SaveData stores as UseForType.
    cmbResType->addItems(ExdParaStore::TypeNames());
    EditTitle = new QLineEdit(this);
    EditTitle->setObjectName(QStringLiteral("EditTitle"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("扩展参数所属分类"), cmbResType);
    form->addRow(QStringLiteral("扩展参数标题"), EditTitle);
    addConfirmButton(QStringLiteral("cmdSave"), QStringLiteral("保存(&S)"));
    addCancelButton(QStringLiteral("cmdClose"), QStringLiteral("关闭(&X)"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttonBar());
    resize(360, 130);
}

bool TfrmExdParaTypeEdit::ReadyData()
{
    const Result<TExdParaRecord> rec = ExdParaStore::ReadType(*DM, recordId());
    if (!rec) {
        qWarning() << "attribute template" << recordId() << "not read:" << rec.error();
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    setRecord(rec->ID, rec->ID < 0);
    // A stored value outside the names, such as -1, shows the first name. Saving then stores 0.
    cmbResType->setCurrentIndex(rec->UseForType >= 0 && rec->UseForType < cmbResType->count() ? rec->UseForType : 0);
    EditTitle->setText(rec->Title);
    return true;
}

bool TfrmExdParaTypeEdit::SaveData()
{
    TExdParaRecord rec;
    rec.ID = recordId();
    rec.UseForType = cmbResType->currentIndex();
    rec.Title = EditTitle->text();
    const Result<int> id = ExdParaStore::SaveType(*DM, rec);
    if (!id) {
        qWarning() << "attribute template not stored:" << id.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    // After a save the editor holds the ID the store returned, so a new template no longer carries
    // -1.
    setRecord(*id, false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TfrmExdParaPropertyEdit

TfrmExdParaPropertyEdit::TfrmExdParaPropertyEdit(int templateId, int lineId, QWidget* parent)
    : TRecordEditor(lineId, parent), m_templateId(templateId)
{
    setCaptions(QStringLiteral("新增/修改扩展参数指标"), QStringLiteral("新增/修改扩展参数指标"));
    EditFieldName = new QLineEdit(this);
    cmbFieldType = new QComboBox(this);
    cmbFieldType->addItems(ExdParaStore::PropertyTypeNames());
    EditFormatStr = new QComboBox(this);
    EditFormatStr->setEditable(true);
    // Format and unit are editable combos whose entries are only suggestions. Clearing the edit
    // text leaves a new line with empty values unless the user types or picks one.
    EditFormatStr->addItems({QStringLiteral("999999999.9999"), QStringLiteral("999999999.99"),
                             QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy年MM月dd日"), QStringLiteral("MM/dd/yyyy")});
    EditFormatStr->setEditText(QString());
    cmbUnit = new QComboBox(this);
    cmbUnit->setEditable(true);
    cmbUnit->addItems(AttributeUnitChoices());
    cmbUnit->setEditText(QString());
    EditDefaultSelect = new QLineEdit(this);
    EditDefaultSelect->setToolTip(QStringLiteral("用;分隔"));
    cmbHisSelect = new QComboBox(this);
    cmbHisSelect->addItems({QStringLiteral("不支持"), QStringLiteral("支持")});
    EditCalcStr = new QLineEdit(this);
    cmbNoNull = new QComboBox(this);
    cmbNoNull->addItems({QStringLiteral("否"), QStringLiteral("是")});
    // Starts with no item chosen, so a new line saved without an answer stores -1 as NoNull.
    cmbNoNull->setCurrentIndex(-1);

    const QList<QPair<QWidget*, const char*>> names = {
        {EditFieldName, "EditFieldName"}, {cmbFieldType, "cmbFieldType"},         {EditFormatStr, "EditFormatStr"},
        {cmbUnit, "cmbUnit"},             {EditDefaultSelect, "EditDefaultSelect"}, {cmbHisSelect, "cmbHisSelect"},
        {EditCalcStr, "EditCalcStr"},     {cmbNoNull, "cmbNoNull"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QLatin1String(name));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("指标名称"), EditFieldName);
    form->addRow(QStringLiteral("指标类型"), cmbFieldType);
    form->addRow(QStringLiteral("格    式"), EditFormatStr);
    form->addRow(QStringLiteral("单    位"), cmbUnit);
    form->addRow(QStringLiteral("默认选择"), EditDefaultSelect);
    form->addRow(QStringLiteral("历史选择"), cmbHisSelect);
    form->addRow(QStringLiteral("计算公式"), EditCalcStr);
    form->addRow(QStringLiteral("必须填写"), cmbNoNull);
    addConfirmButton(QStringLiteral("cmdSave"), QStringLiteral("保存(&S)"));
    addCancelButton(QStringLiteral("cmdClose"), QStringLiteral("关闭(&X)"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttonBar());
    resize(380, 300);
}

bool TfrmExdParaPropertyEdit::ReadyData()
{
    const Result<TExdParaDetailRecord> rec = ExdParaStore::ReadDetail(*DM, recordId());
    // A next sort position is fetched only for a new line whose read succeeded. Otherwise a
    // placeholder 0 lets the check below fail only on real errors.
    Result<int> next = rec && rec->ID < 0 ? ExdParaStore::NextSortIdx(*DM, m_templateId) : Result<int>(0);
    if (!rec || !next) {
        // If the record was read, the failure came from NextSortIdx, so that error is logged
        // instead.
        qWarning() << "attribute line" << recordId() << "not read:" << (rec ? next.error() : rec.error());
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    setRecord(rec->ID, rec->ID < 0);
    // For a new line the widgets keep their constructor state. Only the sort position comes from
    // the store, which places the line next in its template.
    if (rec->ID < 0) {
        m_sortIdx = *next;
        return true;
    }
    // An existing line keeps its own SortIdx, so saving it does not reorder the template.
    m_sortIdx = rec->SortIdx;
    EditFieldName->setText(rec->PropertyName);
    // A type outside the combo shows no selection. SaveData then writes -1 back.
    cmbFieldType->setCurrentIndex(rec->PropertyType >= 0 && rec->PropertyType < cmbFieldType->count() ? rec->PropertyType : -1);
    EditFormatStr->setEditText(rec->FormatStr);
    cmbUnit->setEditText(rec->Unit);
    EditDefaultSelect->setText(rec->DefaultSelect);
    // Any HisSelect other than 1 shows as "不支持" and is saved as 0.
    cmbHisSelect->setCurrentIndex(rec->HisSelect == 1 ? 1 : 0);
    EditCalcStr->setText(rec->CalcStr);
    // Only 0 and 1 select an item. Any other stored value shows blank and is saved back as -1.
    cmbNoNull->setCurrentIndex(rec->NoNull == 0 || rec->NoNull == 1 ? rec->NoNull : -1);
    return true;
}

bool TfrmExdParaPropertyEdit::SaveData()
{
    // Only an empty name is refused. The focus moves to the name field so the user can type at
    // once.
    if (EditFieldName->text().isEmpty()) {
        ShowWarning(QStringLiteral("指标名称必须输入！"), this);
        EditFieldName->setFocus();
        return false;
    }
    TExdParaDetailRecord rec;
    rec.ID = recordId();
    // MainID ties the line to the template the editor was opened for, and SortIdx is the position
    // fixed in ReadyData.
    rec.MainID = m_templateId;
    rec.SortIdx = m_sortIdx;
    rec.PropertyName = EditFieldName->text();
    rec.PropertyType = cmbFieldType->currentIndex();
    rec.FormatStr = EditFormatStr->currentText();
    rec.Unit = cmbUnit->currentText();
    rec.DefaultSelect = EditDefaultSelect->text();
    rec.HisSelect = cmbHisSelect->currentIndex();
    rec.CalcStr = EditCalcStr->text();
    rec.NoNull = cmbNoNull->currentIndex();
    const Result<int> id = ExdParaStore::SaveDetail(*DM, rec);
    if (!id) {
        qWarning() << "attribute line not stored:" << id.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    setRecord(*id, false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Openers

bool ManageExdPara(QWidget* parent)
{
    TfrmExdPara w(TExdParaMode::Manage, -1, parent);
    return RunList(w);
}

bool SelectExdParaType(int lotType, int& templateId, QWidget* parent)
{
    TfrmExdPara w(TExdParaMode::PickType, lotType, parent);
    // templateId is written only when RunList reports a choice. Otherwise the caller's value stays
    // untouched.
    if (!RunList(w))
        return false;
    templateId = w.ChosenID();
    return true;
}

bool SelectExdParaProperty(QString& propertyName, QWidget* parent)
{
    TfrmExdPara w(TExdParaMode::PickProperty, -1, parent);
    // This opener runs the dialog itself. The outcome depends on LineChosen, which only the line
    // pick sets, because the choice check refuses a template in this mode.
    if (!w.ReadyData())
        return false;
    w.exec();
    if (!w.LineChosen())
        return false;
    propertyName = w.ChosenPropertyName();
    return true;
}

bool EditExdParaType(int id, QWidget* parent)
{
    TfrmExdParaTypeEdit dlg(id, parent);
    return RunEditor(dlg);
}

bool EditExdParaProperty(int templateId, int lineId, QWidget* parent)
{
    TfrmExdParaPropertyEdit dlg(templateId, lineId, parent);
    return RunEditor(dlg);
}
