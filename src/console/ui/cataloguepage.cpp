/*
 * The catalogue page shows the announcements on the left, the filtered lots of the current
 * announcement on the right, and the paddles admitted to the current lot below them. Choosing an
 * announcement (dsPubAfterScroll) retitles the lot box, clears the paddles and reloads the lots
 * under the current filter. Choosing a lot (dsResAfterScroll) loads its paddles and labels the
 * withdraw button. Edits go through four dialog callables set in the constructor. Each change to
 * lots reloads this list in place and then tells other pages through Notifier. This page hears
 * those notices too, but skips its own.
 */
#include "cataloguepage.h"
#include "lottypes.h"

#include "cataloguestore.h"
#include "datagrid.h"
#include "gridexport.h"
#include "gridpreview.h"
#include "lotstore.h"
#include "messages.h"
#include "notifier.h"
#include "uDM.h"
#include "uEditAPub.h"
#include "uEditARes.h"
#include "uProviderList.h"
#include "uPubSelect.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

TCataloguePage::TCataloguePage(QWidget* parent) : TConsolePage(QStringLiteral("拍 卖 信 息 录 入"), parent)
{
    // The dialogs are held as callables, so they can be replaced after construction; every use
    // checks that the callable is set before calling it.
    EditPub = [](int id, QWidget* owner, int* savedId) { return EditAPub(id, owner, savedId); };
    EditLot = [](int id, int pubId, const QString& code, QWidget* owner) { return EditARes(id, pubId, code, owner); };
    ChoosePub = [](int& id, QString& code, QString& title, QWidget* owner) { return SelectPub(id, code, title, owner); };
    ChooseProvider = [](int& id, QString& name, QWidget* owner) { return SelectProvider(id, name, owner); };

    auto* h = new QHBoxLayout;
    body()->addLayout(h, 1);

    GroupBoxPub = new QGroupBox(QStringLiteral("拍卖批次/公告"), this);
    GroupBoxPub->setObjectName(QStringLiteral("GroupBoxPub"));
    auto* pv = new QVBoxLayout(GroupBoxPub);
    chkIncludeHis = new QCheckBox(QStringLiteral("含历史公告/批次"), GroupBoxPub);
    chkIncludeHis->setObjectName(QStringLiteral("chkIncludeHis"));
    // Starts checked, so the first list includes the historical announcements as well.
    chkIncludeHis->setChecked(true);
    pv->addWidget(chkIncludeHis);
    DBGridEh1 = new DataGrid(GroupBoxPub);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // Field names are those of the rows CatalogueStore::ListPubs returns; PubCode is read again
    // for the lot box title and for new lots.
    DBGridEh1->setColumns({DataGridColumn(QStringLiteral("PubCode"), QStringLiteral("公告编号"), 90).elideMiddle(),
                           DataGridColumn(QStringLiteral("PMHName"), QStringLiteral("拍卖会名称"), 120)});
    pv->addWidget(DBGridEh1, 1);
    Panel2 = MakeButtonBar(GroupBoxPub, "Panel2");
    pv->addWidget(Panel2);
    GroupBoxPub->setFixedWidth(260);
    h->addWidget(GroupBoxPub);

    auto* right = new QVBoxLayout;
    h->addLayout(right, 1);
    GroupBox3 = new QGroupBox(QStringLiteral("公告<>的拍品信息"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* rv = new QVBoxLayout(GroupBox3);
    auto* filters = new QHBoxLayout;
    cmbResType1 = new QComboBox(GroupBox3);
    // "全部" is appended after the type names and selected by default. RreadyPubResList takes any
    // other index as the type code itself and maps this last one to -1 (every type).
    cmbResType1->addItems(LotTypeShortNames() + QStringList{QStringLiteral("全部")});
    cmbResType1->setCurrentIndex(cmbResType1->count() - 1);
    EditPPName = new QLineEdit(GroupBox3);
    EditWTR = new QLineEdit(GroupBox3);
    // Lets eventFilter turn a double-click in the provider field into the provider chooser.
    EditWTR->installEventFilter(this);
    SpeedButton12 = new QToolButton(GroupBox3);
    SpeedButton12->setText(QStringLiteral("..."));
    cmbResStu = new QComboBox(GroupBox3);
    // Indices 0..2 are the SaleStu codes themselves; the last item "全部" maps to -1 in
    // RreadyPubResList.
    cmbResStu->addItems({QStringLiteral("待交易"), QStringLiteral("成交"), QStringLiteral("流拍"), QStringLiteral("全部")});
    cmbResStu->setCurrentIndex(3);
    Button5 = new QPushButton(QStringLiteral("查询/刷新(&Q)"), GroupBox3);
    Button5->setAutoDefault(false);
    filters->addWidget(new QLabel(QStringLiteral("拍品类型"), GroupBox3));
    filters->addWidget(cmbResType1);
    filters->addWidget(new QLabel(QStringLiteral("拍品编码/名称"), GroupBox3));
    filters->addWidget(EditPPName, 1);
    filters->addWidget(new QLabel(QStringLiteral("委托人"), GroupBox3));
    filters->addWidget(EditWTR, 1);
    filters->addWidget(SpeedButton12);
    filters->addWidget(new QLabel(QStringLiteral("交易状态"), GroupBox3));
    filters->addWidget(cmbResStu);
    filters->addWidget(Button5);
    rv->addLayout(filters);

    DBGridEh2 = new DataGrid(GroupBox3);
    DBGridEh2->setTitleSort(DataGrid::TitleSort::Toggle);
    // Columns with codes show the text at the stored integer, e.g. SaleStu 3 shows "已撤消" and
    // MoneyUnit 1 shows "元".
    DBGridEh2->setColumns(
        {DataGridColumn(QStringLiteral("PMSort"), QStringLiteral("交易序号"), 60),
         DataGridColumn(QStringLiteral("ResCode"), QStringLiteral("拍品编码"), 90).elideMiddle().footerText(QStringLiteral("合计")),
         DataGridColumn(QStringLiteral("ResName"), QStringLiteral("拍品名称"), 140).footerCount(QStringLiteral("0条")),
         DataGridColumn(QStringLiteral("ResType"), QStringLiteral("拍品类型"), 110).codes(LotTypeNames()),
         DataGridColumn(QStringLiteral("PriceStyle"), QStringLiteral("竞价方式"), 60)
             .codes({QStringLiteral("总价"), QStringLiteral("单价")}),
         DataGridColumn(QStringLiteral("Qty"), QStringLiteral("数量"), 60).format(QStringLiteral("0.00")),
         DataGridColumn(QStringLiteral("Unit"), QStringLiteral("单位"), 45),
         DataGridColumn(QStringLiteral("MoneyStart"), QStringLiteral(" 起始价 (万)"), 80).format(QStringLiteral("0.0000")),
         DataGridColumn(QStringLiteral("MoneyStep"), QStringLiteral("增价幅度(万)"), 80).format(QStringLiteral("0.0000")),
         DataGridColumn(QStringLiteral("ErnMoney"), QStringLiteral("保证金(万)"), 70).format(QStringLiteral("0.00")),
         DataGridColumn(QStringLiteral("MoneyUnit"), QStringLiteral("竞价单位"), 60)
             .codes({QStringLiteral("万元"), QStringLiteral("元")}),
         DataGridColumn(QStringLiteral("SaleStu"), QStringLiteral("交易状态"), 60)
             .codes({QStringLiteral("待交易"), QStringLiteral("已成交"), QStringLiteral("流拍"), QStringLiteral("已撤消")}),
         DataGridColumn(QStringLiteral("ProvName"), QStringLiteral("委托人"), 120)});
    // The prices and the state stay whole; names give way first, down to eight characters,
    // and then the list scrolls sideways.
    DBGridEh2->setFitToWidth(true);
    rv->addWidget(DBGridEh2, 1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* toExcel = PopupMenu1->addAction(QStringLiteral("发送Excel"));
    toExcel->setObjectName(QStringLiteral("N24"));
    QAction* print = PopupMenu1->addAction(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("N25"));
    // The preview takes the group box title, so it names the announcement shown.
    connect(print, &QAction::triggered, this, [this] { PreviewDBGridEh(this, GroupBox3->title(), DBGridEh2); });
    PopupMenu1->addSeparator();
    QAction* move = PopupMenu1->addAction(QStringLiteral("调整拍品所属公告"));
    move->setObjectName(QStringLiteral("N26"));
    DBGridEh2->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested position is mapped through the viewport, so the menu is placed in viewport
    // coordinates.
    connect(DBGridEh2->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGridEh2->view()->viewport()->mapToGlobal(pos)); });
    connect(toExcel, &QAction::triggered, this, &TCataloguePage::cmdResToExcelClick);
    connect(move, &QAction::triggered, this, &TCataloguePage::N26Click);
#ifdef PM_OFFSITE_EDITION
    // The offsite edition hides moving a lot to another announcement; the action stays connected.
    move->setVisible(false);
#endif
    Panel5 = MakeButtonBar(GroupBox3, "Panel5");
    rv->addWidget(Panel5);
    right->addWidget(GroupBox3, 3);

    GroupBoxHP = new QGroupBox(QStringLiteral("参与竞拍号牌"), this);
    GroupBoxHP->setObjectName(QStringLiteral("GroupBoxHP"));
    auto* hv = new QVBoxLayout(GroupBoxHP);
    DBGridEh3 = new DataGrid(GroupBoxHP);
    // Paddle rows are identified by HPCode instead of the grid's usual ID field.
    DBGridEh3->setIdField(QStringLiteral("HPCode"));
    DBGridEh3->setColumns({DataGridColumn(QStringLiteral("HPCode"), QStringLiteral("参与竞价号牌"), 100).align(Qt::AlignCenter),
                           DataGridColumn(QStringLiteral("DVPName"), QStringLiteral("竞价人名称"), 200)});
    hv->addWidget(DBGridEh3);
    right->addWidget(GroupBoxHP, 1);

    const QList<QPair<QWidget*, const char*>> names = {
        {cmbResType1, "cmbResType1"}, {EditPPName, "EditPPName"}, {EditWTR, "EditWTR"},
        {SpeedButton12, "SpeedButton12"}, {cmbResStu, "cmbResStu"}, {Button5, "Button5"},
        {DBGridEh2, "DBGridEh2"},     {DBGridEh3, "DBGridEh3"}};
    // Object names are set in one pass after creation, for lookups by name such as findChild.
    for (const auto& [w, name] : names)
        w->setObjectName(QLatin1String(name));

    // Toggling history reloads the announcements; ReadyPubList keeps the current one when it is
    // still listed.
    connect(chkIncludeHis, &QCheckBox::toggled, this, &TCataloguePage::ReadyPubList);
    connect(DBGridEh1, &DataGrid::rowChanged, this, &TCataloguePage::dsPubAfterScroll);
    connect(DBGridEh1, &DataGrid::chosen, this, &TCataloguePage::cmdEditAPubClick);
    connect(DBGridEh2, &DataGrid::rowChanged, this, &TCataloguePage::dsResAfterScroll);
    connect(DBGridEh2, &DataGrid::chosen, this, &TCataloguePage::cmdEditAResClick);
    connect(Button5, &QPushButton::clicked, this, &TCataloguePage::Button5Click);
    // activated fires only on a user's choice, not on setCurrentIndex, so the defaults set above
    // start no query.
    connect(cmbResType1, &QComboBox::activated, this, &TCataloguePage::Button5Click);
    connect(cmbResStu, &QComboBox::activated, this, &TCataloguePage::Button5Click);
    connect(EditPPName, &QLineEdit::returnPressed, this, &TCataloguePage::Button5Click);
    connect(EditWTR, &QLineEdit::returnPressed, this, &TCataloguePage::Button5Click);
    connect(SpeedButton12, &QToolButton::clicked, this, &TCataloguePage::SpeedButton12Click);
    // A lot imported, knocked down, passed or put up again elsewhere shows here at once.
    connect(&Notifier(), &TNotifier::lotsChanged, this, [this](int pubId, const QObject* source) {
        // This page's own changes were already reloaded by LotsChangedHere, so its own notice is
        // skipped. Other notices reload the lots only when they concern the announcement shown,
        // and they keep the current lot.
        if (source != this && pubId == CurrentPubID())
            RreadyPubResList(pubId, CurrentLotID());
    });
}

int TCataloguePage::CurrentPubID() const
{
    // -1 on an empty grid, which callers tell apart from real IDs by testing for > 0.
    return DBGridEh1->rowCount() > 0 ? DBGridEh1->currentID() : -1;
}

int TCataloguePage::CurrentLotID() const
{
    return DBGridEh2->rowCount() > 0 ? DBGridEh2->currentID() : -1;
}

QPushButton* TCataloguePage::BarButton(const char* name) const
{
    // Null when no button of that name exists; dsResAfterScroll checks for that before using it.
    return findChild<QPushButton*>(QLatin1String(name));
}

void TCataloguePage::ReadyPubList()
{
    // Without a database nothing is read and the lists stay as they are.
    if (!DM)
        return;
    // Read before SetRows replaces the rows. For example, after editing announcement 42 the
    // reloaded list goes back to 42 instead of wherever the reload left it.
    const int keep = CurrentPubID();
    if (!DBGridEh1->SetRows(CatalogueStore::ListPubs(*DM, chkIncludeHis->isChecked()))) {
        qWarning() << "reading the announcements failed:" << DBGridEh1->lastError();
        ShowError(Msg::ReadDbError, this);
        return;
    }
    // A reload after an edit stays on the announcement worked on.
    if (keep > 0)
        DBGridEh1->LocateID(keep);
    // With no announcements dsPubAfterScroll does nothing, so the lot box title and the lot and
    // paddle grids are reset here.
    if (DBGridEh1->rowCount() == 0) {
        GroupBox3->setTitle(QStringLiteral("公告<>的拍品信息"));
        DBGridEh2->Clear();
        DBGridEh3->Clear();
    }
}

void TCataloguePage::dsPubAfterScroll()
{
    // Row changes reported while the grid is being filled are skipped; the loaded list is handled
    // once filling ends.
    if (DBGridEh1->isLoading())
        return;
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    // The title, for example "公告<A01>的拍品信息", is also the heading of the print preview and of the
    // Excel export.
    GroupBox3->setTitle(QStringLiteral("公告<") + DBGridEh1->currentValue(QStringLiteral("PubCode")).toString()
                        + QStringLiteral(">的拍品信息"));
    // The previous lot's paddles go first; they are loaded again only when a lot of the new list
    // becomes current.
    DBGridEh3->Clear();
    RreadyPubResList(CurrentPubID());
}

void TCataloguePage::RreadyPubResList(int pubId, int keepLotId)
{
    // The filter is rebuilt from the four controls on every call, so a reload from any caller,
    // including a notice, uses what the operator set.
    TLotFilter f;
    f.Provider = EditWTR->text();
    f.Lot = EditPPName->text();
    // With N type names, index N ("全部") gives -1 and index 2 gives type 2.
    f.ResType = cmbResType1->currentIndex() == cmbResType1->count() - 1 ? -1 : cmbResType1->currentIndex();
    f.SaleStu = cmbResStu->currentIndex() == cmbResStu->count() - 1 ? -1 : cmbResStu->currentIndex();
    if (!DBGridEh2->SetRows(CatalogueStore::ListLots(*DM, pubId, f))) {
        qWarning() << "reading the lots of announcement" << pubId << "failed:" << DBGridEh2->lastError();
        ShowError(Msg::ReadDbError, this);
        return;
    }
    // Only a real lot ID is looked for; callers that pass none take whatever row the reload leaves
    // current.
    if (keepLotId > 0)
        DBGridEh2->LocateID(keepLotId);
}

void TCataloguePage::LotsChangedHere(int pubId, int keepLotId)
{
    // Reloads first, then notifies with this page as the source, so this page's own listener
    // ignores the notice.
    RreadyPubResList(pubId, keepLotId);
    Notifier().LotsChanged(pubId, this);
}

void TCataloguePage::dsResAfterScroll()
{
    if (DBGridEh2->isLoading())
        return;
    // Looked up by name on each call; the page still works when no bar holds this button.
    QPushButton* cmdCX = BarButton("cmdCX");
    // With no lot selected the paddles are cleared, and the button keeps its last state.
    if (DBGridEh2->rowCount() == 0 || DBGridEh2->currentRow() < 0) {
        DBGridEh3->Clear();
        return;
    }
    // The announcement is taken from the lot's own row, not from the announcement grid.
    RreadyHPList(DBGridEh2->currentValue(QStringLiteral("PubID")).toInt(), CurrentLotID());
    if (!cmdCX)
        return;
    // One button serves both ways: a pending lot (0) can be withdrawn and a withdrawn lot (3)
    // restored. A sold (1) or passed (2) lot can do neither.
    switch (DBGridEh2->currentValue(QStringLiteral("SaleStu")).toInt()) {
    case 0:
        cmdCX->setEnabled(true);
        cmdCX->setText(QStringLiteral("撤拍"));
        break;
    case 3:
        cmdCX->setEnabled(true);
        cmdCX->setText(QStringLiteral("恢复拍卖"));
        break;
    default:
        cmdCX->setEnabled(false);
        break;
    }
}

void TCataloguePage::RreadyHPList(int pubId, int lotId)
{
    // On failure the error is shown and the paddle grid is left as SetRows left it.
    if (!DBGridEh3->SetRows(CatalogueStore::ListPaddles(*DM, pubId, lotId))) {
        qWarning() << "reading the paddles of lot" << lotId << "failed:" << DBGridEh3->lastError();
        ShowError(Msg::ReadDbError, this);
    }
}

void TCataloguePage::Button5Click()
{
    // With no announcement there is nothing to query. Otherwise it runs the announcement-selection
    // path again, which also retitles the box and clears the paddles.
    if (DBGridEh1->rowCount() == 0)
        return;
    dsPubAfterScroll();
}

void TCataloguePage::cmdAddPubClick()
{
    int added = -1;
    // The dialog fills `added` with the new ID; a false return, as on cancel, leaves the lists
    // untouched.
    if (!EditPub || !EditPub(-1, this, &added))
        return;
    ReadyPubList();
    // The next lot added or imported belongs to the new announcement, not to the one shown before.
    if (added > 0)
        DBGridEh1->LocateID(added);
}

void TCataloguePage::cmdEditAPubClick()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    // No saved ID is asked for because the announcement's ID is already known.
    if (EditPub && EditPub(CurrentPubID(), this, nullptr))
        ReadyPubList();
}

void TCataloguePage::cmdDelAPubClick()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    const int id = CurrentPubID();
    // Three outcomes: a read failure (error shown), a non-empty reason shown as a warning, or
    // empty text, which allows the deletion.
    Result<QString> refusal = CatalogueStore::CheckDeletePub(*DM, id);
    if (!refusal) {
        qWarning() << "checking announcement" << id << "failed:" << refusal.error();
        ShowError(QStringLiteral("删除公告记录发生错误！"), this);
        return;
    }
    if (!refusal->isEmpty()) {
        ShowWarning(*refusal, this);
        return;
    }
    // The question comes only after the check, so no one is asked to confirm a deletion that would
    // be refused.
    if (!AskYesNoWarning(QStringLiteral("您确认删除选定的公告吗？"), this))
        return;
    Status done = CatalogueStore::DeletePub(*DM, id);
    if (!done) {
        qWarning() << "deleting announcement" << id << "failed:" << done.error();
        ShowError(QStringLiteral("删除公告记录发生错误！"), this);
        return;
    }
    // The row index is taken before the reload. Deleting index 2 of 5 stays at index 2, the next
    // announcement; deleting index 4 of 5 gives qMin(4, 3) = 3, the new last row.
    const int row = DBGridEh1->currentRow();
    ReadyPubList();
    // The list moves on to the announcement that followed.
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(qMin(row, DBGridEh1->rowCount() - 1));
}

void TCataloguePage::cmdAddResClick()
{
    if (DBGridEh1->rowCount() == 0) {
        ShowWarning(QStringLiteral("请首先建立拍品所属公告！"), this);
        return;
    }
    const int pubId = CurrentPubID();
    // The lot current before the dialog is kept after the reload, since the grid has not changed
    // while the dialog was open.
    if (EditLot && EditLot(-1, pubId, DBGridEh1->currentValue(QStringLiteral("PubCode")).toString(), this))
        LotsChangedHere(pubId, CurrentLotID());
}

void TCataloguePage::cmdEditAResClick()
{
    if (DBGridEh1->rowCount() == 0) {
        ShowWarning(QStringLiteral("请首先建立拍品所属公告！"), this);
        return;
    }
    if (DBGridEh2->rowCount() == 0)
        return;
    const int pubId = CurrentPubID();
    // Both IDs are taken before the dialog opens, so the reload goes back to the lot that was
    // edited.
    const int lotId = CurrentLotID();
    if (EditLot && EditLot(lotId, pubId, DBGridEh1->currentValue(QStringLiteral("PubCode")).toString(), this))
        LotsChangedHere(pubId, lotId);
}

void TCataloguePage::cmdDelAResClick()
{
    if (DBGridEh2->rowCount() == 0)
        return;
    const int lotId = CurrentLotID();
    Result<QString> refusal = CatalogueStore::CheckDeleteLot(*DM, lotId);
    if (!refusal) {
        qWarning() << "checking lot" << lotId << "failed:" << refusal.error();
        ShowError(Msg::DeleteError, this);
        return;
    }
    if (!refusal->isEmpty()) {
        ShowWarning(*refusal, this);
        return;
    }
    // The confirmation comes only after the check, so no refused deletion is confirmed.
    if (!AskYesNoWarning(QStringLiteral("您确认删除选定的拍品吗？"), this))
        return;
    Status done = CatalogueStore::DeleteLot(*DM, lotId);
    if (!done) {
        qWarning() << "deleting lot" << lotId << "failed:" << done.error();
        ShowError(Msg::DeleteError, this);
    }
    // After a deletion the list is reloaded and other pages are told, with no lot to go back to.
    // After a failure the list is only reloaded here, with no notice.
    if (done)
        LotsChangedHere(CurrentPubID());
    else
        RreadyPubResList(CurrentPubID());
}

void TCataloguePage::cmdCXClick()
{
    if (DBGridEh2->rowCount() == 0) {
        ShowWarning(QStringLiteral("没有需要处理的拍品记录！"), this);
        return;
    }
    const int lotId = CurrentLotID();
    // Withdraws a pending lot or restores a withdrawn one, matching the button label set in
    // dsResAfterScroll; a failure changes nothing on screen.
    Result<int> status = CatalogueStore::ToggleWithdrawn(*DM, lotId);
    if (!status) {
        qWarning() << "withdrawing or restoring lot" << lotId << "failed:" << status.error();
        ShowError(Msg::SaveError, this);
        return;
    }
    // The row shows its new status at once; the list keeps its place.
    LotsChangedHere(CurrentPubID(), lotId);
}

void TCataloguePage::SpeedButton14Click()
{
    if (DBGridEh2->rowCount() == 0)
        return;
    const int lotId = CurrentLotID();
    // True moves the lot up. A result of false means the lot did not move, and then there is no
    // reload and no notice.
    Result<bool> moved = CatalogueStore::MoveLotInOrder(*DM, lotId, true);
    if (!moved) {
        qWarning() << "moving lot" << lotId << "up failed:" << moved.error();
        ShowError(QStringLiteral("更新数据发生错误！"), this);
        return;
    }
    if (*moved)
        LotsChangedHere(CurrentPubID(), lotId);
}

void TCataloguePage::SpeedButton15Click()
{
    if (DBGridEh2->rowCount() == 0)
        return;
    const int lotId = CurrentLotID();
    // False moves the lot down; as above, a result of false leaves everything as it was.
    Result<bool> moved = CatalogueStore::MoveLotInOrder(*DM, lotId, false);
    if (!moved) {
        qWarning() << "moving lot" << lotId << "down failed:" << moved.error();
        ShowError(QStringLiteral("更新数据发生错误！"), this);
        return;
    }
    if (*moved)
        LotsChangedHere(CurrentPubID(), lotId);
}

void TCataloguePage::cmdResToExcelClick()
{
    // The grid is disabled while the export reads it and enabled again once the export returns.
    DBGridEh2->setEnabled(false);
    ExportGridEhToExcel(GroupBox3->title(), DBGridEh2);
    DBGridEh2->setEnabled(true);
}

void TCataloguePage::N26Click()
{
    if (DBGridEh2->rowCount() == 0) {
        ShowWarning(QStringLiteral("没有需要调整的拍品！"), this);
        return;
    }
    const int lotId = CurrentLotID();
    // Checked before the chooser opens, so a lot that may not move never reaches the announcement
    // choice.
    Result<QString> refusal = CatalogueStore::CheckMoveLot(*DM, lotId);
    if (!refusal) {
        qWarning() << "checking lot" << lotId << "failed:" << refusal.error();
        ShowError(QStringLiteral("更新结果到数据库失败！"), this);
        return;
    }
    if (!refusal->isEmpty()) {
        ShowWarning(*refusal, this);
        return;
    }
    int target = -1;
    QString code, title;
    // The chooser fills `target` with the chosen announcement; a cancel leaves everything
    // unchanged.
    if (!ChoosePub || !ChoosePub(target, code, title, this))
        return;
    Status done = CatalogueStore::MoveLotToPub(*DM, lotId, target);
    if (!done) {
        qWarning() << "moving lot" << lotId << "to announcement" << target << "failed:" << done.error();
        ShowError(QStringLiteral("更新结果到数据库失败！"), this);
        return;
    }
    // The lot left one announcement for the other.
    LotsChangedHere(CurrentPubID());
    // The target announcement is notified separately. Pages showing it reload, and this page skips
    // the notice because it is the source.
    Notifier().LotsChanged(target, this);
}

void TCataloguePage::SpeedButton12Click()
{
    int id = 0;
    QString name;
    // Only the chosen name is used: it fills the provider field and the lot query runs again at
    // once.
    if (!ChooseProvider || !ChooseProvider(id, name, this))
        return;
    EditWTR->setText(name);
    Button5Click();
}

bool TCataloguePage::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click in the provider field opens the chooser and is consumed; every other event
    // goes on to the base class.
    if (watched == EditWTR && event->type() == QEvent::MouseButtonDblClick) {
        SpeedButton12Click();
        return true;
    }
    return TConsolePage::eventFilter(watched, event);
}
