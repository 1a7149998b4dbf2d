/*
 * Edits or views one lot: basic fields, three screen-template picks, attachments and a grid of
 * extension attributes. ReadyData reads the lot, or a new one for the announcement, with its
 * attachments and attributes into m_loaded, m_fj and m_paras; edits stay in memory until SaveData
 * checks them and passes all of it, with the deleted attachment ids, to LotStore::Save. Attribute
 * values are typed into one of three hidden editors that GridClick lays over the value cell and
 * CommitEditor writes back into m_paras, driven by clicks, scrolling, Enter and focus-out through
 * an application-wide event filter. Files go through m_files, committed by a save and rolled back
 * by done otherwise.
 */
#include "uEditARes.h"

#include "apppaths.h"
#include "calcexpr.h"
#include "datagrid.h"
#include "designmetrics.h"
#include "screentemplatewindows.h"
#include "uExdPara.h"
#include "formats.h"
#include "lotattributes.h"
#include "messages.h"
#include "numberedit.h"
#include "sharedroutines.h"
#include "taborder.h"
#include "uDM.h"
#include "uProviderList.h"
#include "uResFJ.h"
#include "uResFJDocEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// The order must match the header labels, the widths array and ParaCell; ColCount, 9, sizes the
// table and every loop over its columns.
enum ParaColumn { ColName, ColType, ColValue, ColFormat, ColUnit, ColDefault, ColHis, ColCalc, ColNoNull, ColCount };

// Built and sorted once on first use; sort orders by character codes, not by locale.
const QStringList& UnitChoices()
{
    static const QStringList units = [] {
        QStringList u = {"K㎡", "㎏", "㎡", "对", "吨", "方", "公斤", "公顷", "家", "件", "亩",
                         "平方公里", "平方米", "升", "台", "套", "桶", "万吨", "万方", "项", "只"};
        u.sort();
        return u;
    }();
    return units;
}

// A column outside the enum yields an empty text.
QString ParaCell(const TResParaRow& p, int column)
{
    switch (column) {
    case ColName: return p.ParaName;
    case ColType: return p.ParaType;
    case ColValue: return p.ParaValue;
    case ColFormat: return p.FormatStr;
    case ColUnit: return p.Unit;
    case ColDefault: return p.DefaultSelect;
    case ColHis: return p.HisSelect;
    case ColCalc: return p.CalcStr;
    case ColNoNull: return p.NoNull;
    }
    return {};
}

// NoFocus keeps Tab from stopping on the picker buttons; the read-only fields they fill also open
// their picker on a double click.
QToolButton* PickButton(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// m_files is bound to the picture folder; the five seams are set to the real dialogs before
// BuildControls, and every handler checks its seam before calling it.
TfrmEditARes::TfrmEditARes(int id, int pubId, const QString& pubCode, bool viewOnly, QWidget* parent)
    : TRecordEditor(id, parent), m_id(id), m_pubId(pubId), m_pubCode(pubCode), m_viewOnly(viewOnly),
      m_files(AppFile(QStringLiteral("DB/FJImage")))
{
    setCaptions(QStringLiteral("新增/修改拍品信息"), QStringLiteral("新增/修改拍品信息"));
    ChooseProvider = [](int& pid, QString& name, QWidget* owner) { return SelectProvider(pid, name, owner); };
    EditPicture = [](int fid, QString& name, QString& file, bool& main, TAttachmentStore& files, QWidget* owner,
                     bool readOnly) { return EditResFJ(fid, name, file, main, files, owner, readOnly); };
    EditDocument = [](int fid, QString& name, QString& file, TAttachmentStore& files, QWidget* owner) {
        return EditResFJDoc(fid, name, file, files, owner);
    };
    ChooseFaceModel = [](int type, int& mid, QString& name, QWidget* owner) {
        return PickScreenTemplateOfType(type, mid, name, owner);
    };
    ChooseExdPara = [](int resType, int& exdId, QWidget* owner) { return SelectExdParaType(resType, exdId, owner); };
    BuildControls();
    // After the Enter-to-next filter, so the attribute editors see Enter first.
    qApp->installEventFilter(this);
}

TfrmEditARes::~TfrmEditARes()
{
    // Undoes the application-wide filter installed in the constructor, so no later event passes
    // through this dialog's eventFilter.
    qApp->removeEventFilter(this);
}

void TfrmEditARes::BuildControls()
{
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    // The announcement code and the sort number are only shown: ReadyData fills them and
    // FromControls reads neither.
    EditPubCode = new QLineEdit(this);
    EditPubCode->setReadOnly(true);
    EditPMSort = new QLineEdit(this);
    EditPMSort->setReadOnly(true);
    EditResCode = new QLineEdit(this);
    EditResName = new QLineEdit(this);
    // Read-only: the consignor's id lives in m_provId, and only sbProvClick changes the id and the
    // name together.
    cmbProv = new QLineEdit(this);
    cmbProv->setReadOnly(true);
    cmbProv->installEventFilter(this);
    sbProv = PickButton(this);
    cmbResType = new QComboBox(this);
    cmbResType->addItems(LotTypeNames());
    // A new lot starts with no type, and Button1Click refuses to run until one is chosen.
    cmbResType->setCurrentIndex(-1);
    cmbPriceStyle = new QComboBox(this);
    cmbPriceStyle->addItems({QStringLiteral("总价"), QStringLiteral("单价")});
    EditQty = new NumberEdit(QStringLiteral("999999999.99999;1;_"), this);
    cmbUnit = new QComboBox(this);
    cmbUnit->setEditable(true);
    cmbUnit->setInsertPolicy(QComboBox::NoInsert);
    cmbUnit->addItems(UnitChoices());
    // The unit is free text, cleared so a new lot starts without one, and read back through
    // currentText.
    cmbUnit->setCurrentIndex(-1);
    cmbUnit->setEditText(QString());
    cmbMoneyUnit = new QComboBox(this);
    cmbMoneyUnit->addItems({QStringLiteral("万元"), QStringLiteral("元")});
    // Each amount box takes its mask from its amount kind; ShowAmounts and FromControls convert
    // between shown and stored value by the money unit.
    EditMoneyStart = new NumberEdit(AmountMask(TLotAmount::MoneyStart), this);
    EditMoneyStep = new NumberEdit(AmountMask(TLotAmount::MoneyStep), this);
    EditErnMoney = new NumberEdit(AmountMask(TLotAmount::ErnMoney), this);
    EditMoneyLimit = new NumberEdit(AmountMask(TLotAmount::MoneyLimit), this);
    EditServerCust = new NumberEdit(QStringLiteral("9999999999.99;1;_"), this);
    EditServerCust->setToolTip(
        QStringLiteral("为0或不输入，则服务费自动根据比例计算，否则按输入的数值作为本拍品的交易服务费"));
    EditJJModelName = new QLineEdit(this);
    EditCJModelName = new QLineEdit(this);
    EditLPModelName = new QLineEdit(this);
    // The template names are read-only and open their picker by double click or button; their ids
    // live in m_jjId, m_cjId and m_lpId.
    for (QLineEdit* e : {EditJJModelName, EditCJModelName, EditLPModelName}) {
        e->setReadOnly(true);
        e->installEventFilter(this);
    }
    sbJJ = PickButton(this);
    sbCJ = PickButton(this);
    sbLP = PickButton(this);

    auto withButton = [](QWidget* w, QWidget* b) {
        auto* h = new QHBoxLayout;
        h->setSpacing(1);
        h->addWidget(w, 1);
        h->addWidget(b);
        return h;
    };
    auto* basic = new QGroupBox(QStringLiteral("拍品基本资料"), this);
    auto* f = new QGridLayout(basic);
    int r = 0;
    f->addWidget(label(QStringLiteral("所属公告")), r, 0);
    f->addWidget(EditPubCode, r, 1);
    f->addWidget(label(QStringLiteral("交易序号")), r, 2);
    f->addWidget(EditPMSort, r, 3);
    f->addWidget(label(QStringLiteral("拍品编码")), ++r, 0);
    f->addWidget(EditResCode, r, 1);
    f->addWidget(label(QStringLiteral("拍品类型")), r, 2);
    f->addWidget(cmbResType, r, 3);
    // The lot's and the consignor's names run long: each has a whole row of the form.
    f->addWidget(label(QStringLiteral("拍品名称")), ++r, 0);
    f->addWidget(EditResName, r, 1, 1, 3);
    f->addWidget(label(QStringLiteral("提 供 方")), ++r, 0);
    f->addLayout(withButton(cmbProv, sbProv), r, 1, 1, 3);
    f->addWidget(label(QStringLiteral("竞价方式")), ++r, 0);
    f->addWidget(cmbPriceStyle, r, 1);
    f->addWidget(label(QStringLiteral("数量")), r, 2);
    f->addWidget(EditQty, r, 3);
    f->addWidget(label(QStringLiteral("拍品单位")), ++r, 0);
    f->addWidget(cmbUnit, r, 1);
    f->addWidget(label(QStringLiteral("竞价单位")), r, 2);
    f->addWidget(cmbMoneyUnit, r, 3);
    f->addWidget(label(QStringLiteral("起始价")), ++r, 0);
    f->addWidget(EditMoneyStart, r, 1);
    f->addWidget(label(QStringLiteral("增价幅度")), r, 2);
    f->addWidget(EditMoneyStep, r, 3);
    f->addWidget(label(QStringLiteral("保 证 金")), ++r, 0);
    f->addWidget(EditErnMoney, r, 1);
    f->addWidget(label(QStringLiteral("保留价")), r, 2);
    f->addWidget(EditMoneyLimit, r, 3);
    f->addWidget(label(QStringLiteral("服 务 费")), ++r, 0);
    auto* fee = new QHBoxLayout;
    fee->addWidget(EditServerCust, 1);
    fee->addWidget(label(QStringLiteral("元")));
    f->addLayout(fee, r, 1);
    f->addWidget(label(QStringLiteral("竞价模板")), r, 2);
    f->addLayout(withButton(EditJJModelName, sbJJ), r, 3);
    f->addWidget(label(QStringLiteral("成交模板")), ++r, 0);
    f->addLayout(withButton(EditCJModelName, sbCJ), r, 1);
    f->addWidget(label(QStringLiteral("流拍模板")), r, 2);
    f->addLayout(withButton(EditLPModelName, sbLP), r, 3);

    auto* fjBox = new QGroupBox(QStringLiteral("显示附件"), this);
    gridFJ = new DataGrid(fjBox);
    // FJType codes index the two texts, so 0 shows as a picture and 1 as a document; AsMainMap
    // shows "是" only for 1.
    gridFJ->setColumns({DataGridColumn(QStringLiteral("FJName"), QStringLiteral("附件名称"), 160),
                        DataGridColumn(QStringLiteral("FJType"), QStringLiteral("附件类型"), 70)
                            .codes({QStringLiteral("图片"), QStringLiteral("文档")}),
                        DataGridColumn(QStringLiteral("AsMainMap"), QStringLiteral("是否竞价主图"), 90)
                            .codes({QStringLiteral("0"), QStringLiteral("1")}, {QString(), QStringLiteral("是")})});
    cmdAddFJ = new QPushButton(QStringLiteral("新增(&A)"), fjBox);
    cmdAddFJDoc = new QPushButton(QStringLiteral("新增文档"), fjBox);
    cmdEditFJ = new QPushButton(QStringLiteral("修改(&E)"), fjBox);
    cmdDelFJ = new QPushButton(QStringLiteral("删除(&D)"), fjBox);
    auto* fjButtons = new QVBoxLayout;
    for (QPushButton* b : {cmdAddFJ, cmdAddFJDoc, cmdEditFJ, cmdDelFJ})
        fjButtons->addWidget(b);
    fjButtons->addStretch(1);
    auto* fjl = new QHBoxLayout(fjBox);
    fjl->addWidget(gridFJ, 1);
    fjl->addLayout(fjButtons);

    auto* paraBox = new QGroupBox(QStringLiteral("扩展指标参数"), this);
    // Starts with one row; ShowParas resizes it to the length of m_paras.
    Grid = new QTableWidget(1, ColCount, paraBox);
    Grid->setHorizontalHeaderLabels({QStringLiteral("指标名称"), QStringLiteral("指标类型"), QStringLiteral("指标数值"),
                                     QStringLiteral("FormatStr"), QStringLiteral("单位"), QStringLiteral("DefaultSelect"),
                                     QStringLiteral("HisSelect"), QStringLiteral("CalcStr"), QStringLiteral("NoNull")});
    // With no edit triggers the cells are never edited in place, only through the editors that
    // GridClick places.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    // A width of 0 hides the column; those columns hold the row's settings as text without showing
    // them. DesignWidth scales the other widths to the grid's font.
    const int widths[] = {133, 127, 431, 0, 49, 0, 0, 0, 0};
    for (int c = 0; c < ColCount; ++c) {
        if (widths[c] == 0)
            Grid->setColumnHidden(c, true);
        else
            Grid->setColumnWidth(c, DesignWidth(widths[c], Grid->font()));
    }
    // The grid shares the window's width with the attachments: the values, typed in place,
    // take what the other columns leave rather than run off to the right.
    Grid->horizontalHeader()->setSectionResizeMode(ColValue, QHeaderView::Stretch);
    // The editors are children of the viewport, so a cell's visualRect, which is in viewport
    // coordinates, places them directly.
    EditCell = new NumberEdit(Grid->viewport());
    cmbCell = new QComboBox(Grid->viewport());
    cmbCell->setEditable(true);
    cmbCell->setInsertPolicy(QComboBox::NoInsert);
    dtDate = new QDateTimeEdit(QDateTime::currentDateTime(), Grid->viewport());
    dtDate->setCalendarPopup(true);
    // Any change of the date counts as a pick; GridClick clears the flag after setting the
    // editor's starting date, so that setting does not count.
    connect(dtDate, &QDateTimeEdit::dateTimeChanged, this, [this] { m_datePicked = true; });
    // An empty cell's picker already shows today, so choosing today changes nothing in it: the
    // calendar's own click or Enter says that a date was chosen.
    if (QCalendarWidget* calendar = dtDate->calendarWidget()) {
        connect(calendar, &QCalendarWidget::clicked, this, [this] { m_datePicked = true; });
        connect(calendar, &QCalendarWidget::activated, this, [this] { m_datePicked = true; });
    }
    // All three stay hidden until GridClick shows one of them.
    for (QWidget* e : {static_cast<QWidget*>(EditCell), static_cast<QWidget*>(cmbCell), static_cast<QWidget*>(dtDate)})
        e->hide();
    auto* pl = new QVBoxLayout(paraBox);
    pl->addWidget(Grid);

    Button1 = new QPushButton(QStringLiteral("选择扩展指标模板"), this);
    cmdSave = addConfirmButton(QStringLiteral("cmdSave"), QStringLiteral("保存(&S)"));
    cmdCancel = addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("关闭(&X)"));
    for (QPushButton* b : {cmdAddFJ, cmdAddFJDoc, cmdEditFJ, cmdDelFJ, Button1})
        b->setAutoDefault(false);
    QHBoxLayout* buttons = buttonBar();
    // The template button goes first in the base class's button bar, ahead of save and close.
    buttons->insertWidget(0, Button1);

    const QList<QPair<QWidget*, const char*>> names = {
        {EditPubCode, "EditPubCode"},   {EditPMSort, "EditPMSort"},         {EditResCode, "EditResCode"},
        {EditResName, "EditResName"},   {cmbProv, "cmbProv"},               {sbProv, "sbProv"},
        {cmbResType, "cmbResType"},     {cmbPriceStyle, "cmbPriceStyle"},   {EditQty, "EditQty"},
        {cmbUnit, "cmbUnit"},           {cmbMoneyUnit, "cmbMoneyUnit"},     {EditMoneyStart, "EditMoneyStart"},
        {EditMoneyStep, "EditMoneyStep"}, {EditErnMoney, "EditErnMoney"},   {EditMoneyLimit, "EditMoneyLimit"},
        {EditServerCust, "EditServerCust"}, {EditJJModelName, "EditJJModelName"},
        {EditCJModelName, "EditCJModelName"}, {EditLPModelName, "EditLPModelName"}, {sbJJ, "sbJJ"},
        {sbCJ, "sbCJ"},                 {sbLP, "sbLP"},                     {gridFJ, "gridFJ"},
        {cmdAddFJ, "cmdAddFJ"},         {cmdAddFJDoc, "cmdAddFJDoc"},       {cmdEditFJ, "cmdEditFJ"},
        {cmdDelFJ, "cmdDelFJ"},         {Grid, "Grid"},                     {EditCell, "EditCell"},
        {cmbCell, "cmbCell"},           {dtDate, "dtDate"},                 {Button1, "Button1"},
        {cmdSave, "cmdSave"},           {cmdCancel, "cmdCancel"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QLatin1String(name));

    // The basic data have the window's whole width, so that a long lot or consignor name shows
    // whole on a 1024-pixel screen; the attachments go beside the attributes below them.
    auto* lower = new QHBoxLayout;
    lower->addWidget(paraBox, 2);
    lower->addWidget(fjBox, 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(basic);
    v->addLayout(lower, 1);
    v->addLayout(buttons);
    resize(980, 640);

    connect(sbProv, &QToolButton::clicked, this, &TfrmEditARes::sbProvClick);
    // The type numbers passed here must agree with the switch in sbModelClick and the mapping in
    // eventFilter.
    connect(sbJJ, &QToolButton::clicked, this, [this] { sbModelClick(5); });
    connect(sbCJ, &QToolButton::clicked, this, [this] { sbModelClick(7); });
    connect(sbLP, &QToolButton::clicked, this, [this] { sbModelClick(6); });
    connect(cmbResType, &QComboBox::activated, this, [this] {
        // The template chooser opens on its own only while editing and while the grid holds at
        // most one row. Example: a new lot with its single blank row opens the chooser when a type
        // is chosen.
        if (m_paras.size() <= 1 && !m_viewOnly)
            Button1Click();
    });
    connect(cmdAddFJ, &QPushButton::clicked, this, &TfrmEditARes::cmdAddFJClick);
    connect(cmdAddFJDoc, &QPushButton::clicked, this, &TfrmEditARes::cmdAddFJDocClick);
    connect(cmdEditFJ, &QPushButton::clicked, this, &TfrmEditARes::cmdEditFJClick);
    connect(cmdDelFJ, &QPushButton::clicked, this, &TfrmEditARes::cmdDelFJClick);
    connect(gridFJ, &DataGrid::chosen, this, &TfrmEditARes::cmdEditFJClick);
    connect(Grid, &QTableWidget::cellClicked, this, &TfrmEditARes::GridClick);
    // Scrolling moves the cell under an open editor; GridClick commits it and reopens it at the
    // cell's new place.
    connect(Grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (m_editor != TCellEditor::None)
            GridClick();
    });
    // The value column follows the window's width; an open cell editor goes with it.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == ColValue && m_editor != TCellEditor::None)
            GridClick();
    });
    connect(Button1, &QPushButton::clicked, this, &TfrmEditARes::Button1Click);

    // Tab goes down the basic data row by row, then through the attributes and their editors
    // before the attachments beside them, and on to the buttons.
    TabOrderFollowsLayout(this);

    // View-only hides every button that could change the lot; the picker fields still take a
    // double click, but sbProvClick and sbModelClick return at once.
    if (m_viewOnly) {
        cmdSave->hide();
        Button1->hide();
        // A lot opened for viewing changes no file: its pictures open read-only.
        for (QPushButton* b : {cmdAddFJ, cmdAddFJDoc, cmdEditFJ, cmdDelFJ})
            b->hide();
    }
}

bool TfrmEditARes::ReadyData()
{
    Result<TLotRecord> lot = LotStore::Read(*DM, m_id);
    // A record with ID -1, as for a new lot, is replaced by one from NewLot for the caller's
    // announcement id and code.
    if (lot && lot->ID == -1)
        lot = LotStore::NewLot(*DM, m_pubId, m_pubCode);
    // Each read runs only when the previous one succeeded and otherwise carries its error on, so
    // the single check of paras covers all three; attributes are read only for a stored id of 1 or
    // above.
    Result<QList<TResFJRow>> fj = lot ? LotStore::ReadAttachments(*DM, m_id) : Result<QList<TResFJRow>>(Fail(lot.error()));
    Result<QList<TResParaRow>> paras =
        fj ? (m_id >= 1 ? LotStore::ReadParas(*DM, m_id) : Result<QList<TResParaRow>>(QList<TResParaRow>{}))
           : Result<QList<TResParaRow>>(Fail(fj.error()));
    if (!paras) {
        qWarning() << "reading lot" << m_id << "failed:" << paras.error();
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    // The record is kept whole; FromControls starts from it, so fields without a control here
    // survive a save.
    m_loaded = *lot;
    // A new lot shows the caller's announcement code; a stored one takes its announcement from the
    // record, replacing the caller's m_pubId.
    if (m_loaded.ID == -1) {
        m_id = -1;
        EditPubCode->setText(m_pubCode);
    } else {
        EditPubCode->setText(m_loaded.PubCode);
        m_pubId = m_loaded.PubID;
    }
    EditPMSort->setText(QString::number(m_loaded.PMSort));
    EditResCode->setText(m_loaded.ResCode);
    EditResName->setText(m_loaded.ResName);
    m_provId = m_loaded.ProvID;
    cmbProv->setText(m_loaded.ProvName);
    // A new lot keeps the control defaults set in BuildControls, and ShowAmounts is not called, so
    // m_shown stays empty.
    if (m_loaded.ID != -1) {
        // A stored type outside the type list shows as no type.
        cmbResType->setCurrentIndex(m_loaded.ResType >= 0 && m_loaded.ResType < LotTypeNames().size() ? m_loaded.ResType : -1);
        // Only 1 selects the second entry; any other stored value shows as the first, and the
        // money unit below works the same way.
        cmbPriceStyle->setCurrentIndex(m_loaded.PriceStyle == 1 ? 1 : 0);
        EditQty->setText(FormatFloat(QStringLiteral("0.00000"), m_loaded.Qty));
        EditServerCust->setText(FormatFloat(QStringLiteral("0.00"), m_loaded.ServerCust));
        cmbUnit->setEditText(m_loaded.Unit);
        cmbMoneyUnit->setCurrentIndex(m_loaded.MoneyUnit == 1 ? 1 : 0);
        ShowAmounts(m_loaded);
    }
    m_jjId = m_loaded.JJModelID;
    m_cjId = m_loaded.CJModelID;
    m_lpId = m_loaded.LPModelID;
    EditJJModelName->setText(m_loaded.JJModelName);
    EditCJModelName->setText(m_loaded.CJModelName);
    EditLPModelName->setText(m_loaded.LPModelName);

    m_fj = *fj;
    m_deletedFJ.clear();
    ShowAttachments();
    m_paras = *paras;
    // A blank row is added so a lot without attributes still has a row to click.
    if (m_paras.isEmpty())
        m_paras.append(TResParaRow{});
    ShowParas();
    return true;
}

void TfrmEditARes::ShowAmounts(const TLotRecord& lot)
{
    const struct {
        TLotAmount amount;
        NumberEdit* box;
        double stored;
    } amounts[] = {{TLotAmount::MoneyStart, EditMoneyStart, lot.MoneyStart},
                   {TLotAmount::MoneyStep, EditMoneyStep, lot.MoneyStep},
                   {TLotAmount::ErnMoney, EditErnMoney, lot.ErnMoney},
                   {TLotAmount::MoneyLimit, EditMoneyLimit, lot.MoneyLimit}};
    for (const auto& a : amounts) {
        // Each stored amount is converted for the money unit and formatted with that unit's
        // pattern; the exact text shown is kept in m_shown so FromControls can tell whether the
        // box was touched.
        a.box->setText(FormatFloat(AmountPattern(a.amount, lot.MoneyUnit), AmountToShow(a.stored, lot.MoneyUnit)));
        m_shown.insert(int(a.amount), a.box->text());
    }
}

TLotRecord TfrmEditARes::FromControls() const
{
    // Starting from the loaded record keeps the fields this editor has no control for, such as the
    // sort number.
    TLotRecord lot = m_loaded;
    lot.ID = m_id;
    lot.PubID = m_pubId;
    lot.ResCode = EditResCode->text();
    lot.ResName = EditResName->text();
    lot.ProvID = m_provId;
    lot.ResType = cmbResType->currentIndex();
    lot.PriceStyle = cmbPriceStyle->currentIndex() == 1 ? 1 : 0;
    lot.Qty = EditQty->value();
    lot.Unit = cmbUnit->currentText();
    lot.MoneyUnit = cmbMoneyUnit->currentIndex() == 1 ? 1 : 0;
    lot.ServerCust = EditServerCust->value();
    lot.JJModelID = m_jjId;
    lot.CJModelID = m_cjId;
    lot.LPModelID = m_lpId;
    // A box the user left as it was shown keeps the stored amount: the shown text is rounded to
    // the display pattern (an increment in yuan has no decimals) and must not round the lot.
    const bool sameUnit = m_loaded.ID != -1 && lot.MoneyUnit == m_loaded.MoneyUnit;
    auto amount = [&](TLotAmount which, const NumberEdit* box, double stored) {
        if (sameUnit && box->text() == m_shown.value(int(which)))
            return stored;
        return AmountToStore(box->value(), lot.MoneyUnit);
    };
    lot.MoneyStart = amount(TLotAmount::MoneyStart, EditMoneyStart, m_loaded.MoneyStart);
    lot.MoneyStep = amount(TLotAmount::MoneyStep, EditMoneyStep, m_loaded.MoneyStep);
    lot.ErnMoney = amount(TLotAmount::ErnMoney, EditErnMoney, m_loaded.ErnMoney);
    lot.MoneyLimit = amount(TLotAmount::MoneyLimit, EditMoneyLimit, m_loaded.MoneyLimit);
    return lot;
}

void TfrmEditARes::FocusField(TLotField field)
{
    QWidget* w = nullptr;
    // TLotField::None sets no widget, and the focus stays where it is.
    switch (field) {
    case TLotField::ResCode: w = EditResCode; break;
    case TLotField::ResName: w = EditResName; break;
    case TLotField::ResType: w = cmbResType; break;
    case TLotField::Qty: w = EditQty; break;
    case TLotField::Unit: w = cmbUnit; break;
    case TLotField::MoneyStart: w = EditMoneyStart; break;
    case TLotField::MoneyStep: w = EditMoneyStep; break;
    case TLotField::None: break;
    }
    if (w)
        w->setFocus();
}

bool TfrmEditARes::SaveData()
{
    // An open attribute editor is written back first, so text typed in it counts for the checks
    // and the save.
    CommitEditor();
    // The index of the first attribute row that must have a value and has none, negative when all
    // are filled; the editor is then opened on that row's value.
    const int missing = CheckNoNull(m_paras);
    if (missing >= 0) {
        ShowWarning(NoNullMessage(m_paras.at(missing)), this);
        Grid->setCurrentCell(missing, ColValue);
        GridClick();
        return false;
    }

    const TLotRecord lot = FromControls();
    // A failed check is a store error and shows the save error; a problem with a step other than 0
    // carries its own message and the field to focus.
    Result<TLotProblem> problem = CheckLot(*DM, lot, m_fj);
    if (!problem) {
        qWarning() << "checking lot" << m_id << "failed:" << problem.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    if (problem->step != 0) {
        ShowWarning(problem->message, this);
        FocusField(problem->focus);
        return false;
    }

    // Nothing of the editor changes until the commit went through: a failed save leaves a new
    // lot new and can simply be repeated.
    Result<LotStore::TStoredLot> stored = LotStore::Save(*DM, lot, m_fj, m_deletedFJ, m_paras);
    if (!stored) {
        qWarning() << "saving lot" << m_id << "failed:" << stored.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    // The store returns the lot and attachments as saved, with ids for new rows; clearing the
    // deletions keeps a second save from repeating them.
    m_id = stored->lot.ID;
    m_loaded = stored->lot;
    m_fj = stored->attachments;
    m_deletedFJ.clear();
    m_files.Commit();
    // The base class is then given the stored id and marked saved, which Saved() in done reads.
    setRecord(m_id, false);
    markSaved();
    return true;
}

void TfrmEditARes::done(int r)
{
    // Pictures copied in since the last save go again; the files of deleted rows stay, as the
    // rows still name them.
    if (!Saved())
        m_files.Rollback();
    QDialog::done(r);
}

// ---- Consignor and templates ------------------------------------------------------------

void TfrmEditARes::sbProvClick()
{
    // Does nothing when viewing or without a picker; a cancelled pick keeps the current consignor.
    if (m_viewOnly || !ChooseProvider)
        return;
    int id = 0;
    QString name;
    if (!ChooseProvider(id, name, this))
        return;
    m_provId = id;
    cmbProv->setText(name);
}

void TfrmEditARes::sbModelClick(int modelType)
{
    if (m_viewOnly || !ChooseFaceModel)
        return;
    // id starts at -1 and is used only after the picker returned true.
    int id = -1;
    QString name;
    if (!ChooseFaceModel(modelType, id, name, this))
        return;
    // A type number other than 5, 6 or 7 picks a template but changes no field.
    switch (modelType) {
    case 5: m_jjId = id; EditJJModelName->setText(name); break;
    case 7: m_cjId = id; EditCJModelName->setText(name); break;
    case 6: m_lpId = id; EditLPModelName->setText(name); break;
    }
}

// ---- Attachments -------------------------------------------------------------------------

void TfrmEditARes::ShowAttachments()
{
    QList<QVariantList> rows;
    for (const TResFJRow& r : std::as_const(m_fj))
        rows.append({r.ID, r.FJName, r.FJType, r.AsMainMap ? 1 : 0, r.FileName});
    // The current row index is kept across the reload while still in range, so an edit does not
    // move the selection to the top.
    const int current = gridFJ->currentRow();
    gridFJ->LoadRows({QStringLiteral("ID"), QStringLiteral("FJName"), QStringLiteral("FJType"),
                      QStringLiteral("AsMainMap"), QStringLiteral("FileName")},
                     rows);
    if (current >= 0 && current < rows.size())
        gridFJ->setCurrentRow(current);
}

void TfrmEditARes::cmdAddFJClick()
{
    if (m_viewOnly || !EditPicture)
        return;
    QString name, file;
    bool main = false;
    // The picture dialog copies the file through m_files; the new row has no stored id until the
    // save.
    if (!EditPicture(-1, name, file, main, m_files, this, false))
        return;
    TResFJRow row;
    row.FJName = name;
    row.FileName = file;
    m_fj.append(row);
    // The main flag is left to SetMainPicture, given the whole list and the new row's index,
    // rather than set on the row here.
    if (main)
        SetMainPicture(m_fj, int(m_fj.size()) - 1);
    ShowAttachments();
    // The new row, the last one, becomes current.
    gridFJ->setCurrentRow(int(m_fj.size()) - 1);
}

void TfrmEditARes::cmdAddFJDocClick()
{
    if (m_viewOnly || !EditDocument)
        return;
    QString name, file;
    if (!EditDocument(-1, name, file, m_files, this))
        return;
    TResFJRow row;
    // FJType 1 is what the grid shows as a document; picture rows keep the default.
    row.FJType = 1;
    row.FJName = name;
    row.FileName = file;
    m_fj.append(row);
    ShowAttachments();
    gridFJ->setCurrentRow(int(m_fj.size()) - 1);
}

void TfrmEditARes::EditAttachment(int row)
{
    // EditPicture must be set even to edit a document row.
    if (row < 0 || row >= m_fj.size() || !EditPicture)
        return;
    TResFJRow& r = m_fj[row];
    if (r.FJType != 0) {
        // A lot opened for viewing changes no file, so its documents stay closed.
        if (m_viewOnly || !EditDocument)
            return;
        QString name = r.FJName, file = r.FileName;
        // Rows not yet saved pass 0 in place of an id.
        if (!EditDocument(r.ID > 0 ? r.ID : 0, name, file, m_files, this))
            return;
        r.FJName = name;
        r.FileName = file;
        ShowAttachments();
        return;
    }
    QString name = r.FJName, file = r.FileName;
    bool main = r.AsMainMap;
    // When viewing, the picture dialog opens read-only and whatever it returns is dropped.
    if (!EditPicture(r.ID > 0 ? r.ID : 0, name, file, main, m_files, this, m_viewOnly) || m_viewOnly)
        return;
    r.FJName = name;
    r.FileName = file;
    r.AsMainMap = main;
    if (main)
        SetMainPicture(m_fj, row);
    ShowAttachments();
}

void TfrmEditARes::cmdEditFJClick()
{
    // With no rows there is nothing to edit; a double click on a row reaches here through the
    // grid's chosen signal too.
    if (gridFJ->rowCount() == 0)
        return;
    EditAttachment(gridFJ->currentRow());
}

void TfrmEditARes::cmdDelFJClick()
{
    if (m_viewOnly || gridFJ->rowCount() == 0)
        return;
    const int row = gridFJ->currentRow();
    if (row < 0 || row >= m_fj.size())
        return;
    if (!AskYesNoWarning(QStringLiteral("您确认删除选定的附件吗？"), this))
        return;
    // A stored row's id joins the deletions for the next save; its file is only queued in m_files,
    // for Commit to remove.
    const TResFJRow r = m_fj.takeAt(row);
    if (r.ID > 0)
        m_deletedFJ.append(r.ID);
    m_files.QueueDelete(r.FileName);
    ShowAttachments();
}

// ---- Attribute grid ----------------------------------------------------------------------

void TfrmEditARes::ShowParas()
{
    // Editors are hidden first because the rows are rebuilt and an open editor would stay over a
    // row it no longer belongs to.
    HideEditors();
    Grid->setRowCount(int(m_paras.size()));
    for (int r = 0; r < m_paras.size(); ++r)
        for (int c = 0; c < ColCount; ++c) {
            auto* item = new QTableWidgetItem(ParaCell(m_paras.at(r), c));
            Grid->setItem(r, c, item);
        }
}

void TfrmEditARes::ShowParaValue(int row)
{
    // Only the value column is refreshed, and a row without an item is skipped.
    if (QTableWidgetItem* item = Grid->item(row, ColValue))
        item->setText(m_paras.at(row).ParaValue);
}

void TfrmEditARes::HideEditors()
{
    // Forgotten before hiding: hiding the focused editor sends it a focus-out, which must not
    // commit into rows that may have been replaced meanwhile.
    m_editor = TCellEditor::None;
    m_editRow = -1;
    EditCell->hide();
    cmbCell->hide();
    dtDate->hide();
}

void TfrmEditARes::Button1Click()
{
    // A type is required because it is what ChooseExdPara is given to offer templates for.
    if (m_viewOnly)
        return;
    if (cmbResType->currentIndex() < 0) {
        ShowWarning(QStringLiteral("请首先选择拍品类型，以方便自动选择导入扩展指标参数！"), this);
        return;
    }
    int exdId = -1;
    if (!ChooseExdPara || !ChooseExdPara(cmbResType->currentIndex(), exdId, this))
        return;
    Result<QList<TResParaRow>> lines = LotStore::ReadTemplateLines(*DM, exdId);
    if (!lines) {
        qWarning() << "reading attribute template" << exdId << "failed:" << lines.error();
        return;
    }
    // A template without lines leaves the grid as it is.
    if (lines->isEmpty())
        return;
    Result<QList<TResParaRow>> stored =
        m_id >= 1 ? LotStore::ReadParas(*DM, m_id) : Result<QList<TResParaRow>>(QList<TResParaRow>{});
    if (!stored)
        qWarning() << "reading the stored attributes of lot" << m_id << "failed:" << stored.error();
    // Committed before m_paras is read, so the value being typed is part of what the template is
    // applied to.
    CommitEditor();
    m_paras = ApplyTemplate(*lines, stored.valueOr({}), m_paras);
    ShowParas();
    // Afterwards the first row's value opens for typing.
    Grid->setCurrentCell(0, ColValue);
    GridClick();
}

void TfrmEditARes::GridClick()
{
    // Any open editor is written back before another is placed; both calls do nothing when none is
    // open.
    CommitEditor();
    HideEditors();
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_paras.size())
        return;
    const TResParaRow& p = m_paras.at(row);
    const QRect cell = Grid->visualRect(Grid->model()->index(row, ColValue));
    QWidget* editor = nullptr;
    if (p.ParaType == ParaTypeNumber) {
        // Number rows take their FormatStr as the mask, or "9999999999" when it is empty.
        EditCell->setNumberMask(p.FormatStr.isEmpty() ? QStringLiteral("9999999999") : p.FormatStr);
        EditCell->setText(p.ParaValue);
        m_editor = TCellEditor::Number;
        editor = EditCell;
    } else if (p.ParaType == ParaTypeDate) {
        dtDate->setDisplayFormat(DateFormatToQt(p.FormatStr.isEmpty() ? QStringLiteral("yyyy-MM-dd") : p.FormatStr));
        const QDateTime when = ParseAttributeDate(p.FormatStr, p.ParaValue);
        // Not the previous cell's date: an empty cell starts at today.
        dtDate->setDateTime(when.isValid() ? when : QDateTime(QDate::currentDate(), QTime(0, 0)));
        // Cleared after setDateTime, whose change signal set it, so the date counts only once the
        // user picks or types one.
        m_datePicked = false;
        m_editor = TCellEditor::Date;
        editor = dtDate;
    } else if (p.ParaType == ParaTypeText) {
        QStringList items;
        if (!p.DefaultSelect.isEmpty()) {
            // A fixed choice list wins over the history; HisSelect "1" lists the values the store
            // returns for this attribute's name, and a failed read gives an empty list.
            items = ChoiceList(p.DefaultSelect);
        } else if (p.HisSelect == QLatin1String("1")) {
            Result<QStringList> used = LotStore::ReadHistoryValues(*DM, p.ParaName);
            if (!used)
                qWarning() << "reading the values used for" << p.ParaName << "failed:" << used.error();
            items = used.valueOr({});
        }
        if (!p.DefaultSelect.isEmpty() || p.HisSelect == QLatin1String("1")) {
            cmbCell->clear();
            cmbCell->addItems(items);
            cmbCell->setEditText(p.ParaValue);
            m_editor = TCellEditor::Choice;
            editor = cmbCell;
        } else {
            // Plain text: the same box without the number limits.
            EditCell->setNumberMask(QString());
            // The validator is removed as well, so the box takes any text.
            EditCell->setValidator(nullptr);
            EditCell->setText(p.ParaValue);
            m_editor = TCellEditor::Text;
            editor = EditCell;
        }
    }
    // Rows of any other type open no editor, and with no edit triggers their value stays as it is.
    if (!editor)
        return;
    m_editRow = row;
    // Placed over the value cell in viewport coordinates and raised above the table's own items.
    editor->setGeometry(cell.x(), cell.y(), Grid->columnWidth(ColValue), cell.height());
    editor->show();
    editor->raise();
    editor->setFocus();
    // The whole text is selected, so typing replaces the value instead of adding to it.
    if (editor == EditCell)
        EditCell->selectAll();
    else if (editor == cmbCell && cmbCell->lineEdit())
        cmbCell->lineEdit()->selectAll();
}

void TfrmEditARes::CommitEditor()
{
    // m_committing blocks re-entry, such as a focus-out arriving while a commit runs; a row index
    // outside m_paras also does nothing.
    if (m_committing || m_editor == TCellEditor::None || m_editRow < 0 || m_editRow >= m_paras.size())
        return;
    m_committing = true;
    TResParaRow& p = m_paras[m_editRow];
    switch (m_editor) {
    case TCellEditor::Number: {
        // The typed number is cleaned by CleanNumText before it is stored.
        p.ParaValue = CleanNumText(EditCell->text());
        ShowParaValue(m_editRow);
        TDM& dm = *DM;
        // CheckAutoCalc gets the row's name and new value with an evaluator that yields nothing
        // for a failed or null result; every row is redrawn afterwards since it may change any of
        // them.
        CheckAutoCalc(m_paras, p.ParaName, m_paras.at(m_editRow).ParaValue, [&dm](const QString& expr) {
            std::optional<QVariant> v = CalcExpr::Evaluate(dm, expr);
            return v && !v->isNull() ? std::optional<double>(v->toDouble()) : std::nullopt;
        });
        for (int r = 0; r < m_paras.size(); ++r)
            ShowParaValue(r);
        break;
    }
    case TCellEditor::Text:
        p.ParaValue = EditCell->text();
        ShowParaValue(m_editRow);
        break;
    case TCellEditor::Choice:
        p.ParaValue = cmbCell->currentText();
        ShowParaValue(m_editRow);
        break;
    case TCellEditor::Date:
        // A cell merely visited keeps its text, an empty one stays empty.
        if (m_datePicked) {
            // The picked date is written in the row's own FormatStr, the same format GridClick
            // parses it with.
            p.ParaValue = FormatAttributeDate(p.FormatStr, dtDate->dateTime());
            ShowParaValue(m_editRow);
        }
        break;
    case TCellEditor::None:
        break;
    }
    m_committing = false;
}

bool TfrmEditARes::MoveToNextRow()
{
    const int row = m_editRow;
    // Example: with 3 rows and row 2 open, 2 + 1 >= 3 returns false without committing; the editor
    // stays open and eventFilter still consumes the Enter.
    if (row < 0 || row + 1 >= m_paras.size())
        return false;
    CommitEditor();
    Grid->setCurrentCell(row + 1, ColValue);
    GridClick();
    return true;
}

bool TfrmEditARes::eventFilter(QObject* watched, QEvent* event)
{
    auto inEditor = [this](QObject* o) {
        // The filter sees every object, so the check includes widgets inside the editors, such as
        // a combo box's line edit or the parts of the date editor.
        for (QWidget* e : {static_cast<QWidget*>(EditCell), static_cast<QWidget*>(cmbCell), static_cast<QWidget*>(dtDate)})
            if (o == e || (o->isWidgetType() && e->isAncestorOf(static_cast<QWidget*>(o))))
                return true;
        return false;
    };
    if (m_editor != TCellEditor::None && watched->isWidgetType() && inEditor(watched)) {
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Enter on the picker, or a date typed over the one it shows, confirms that date
            // even when it is the one already shown.
            if (m_editor == TCellEditor::Date && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter ||
                                                  (ke->key() >= Qt::Key_0 && ke->key() <= Qt::Key_9)))
                m_datePicked = true;
            // Returning true keeps Enter from the editor and from the Enter-to-next filter, which
            // this filter precedes.
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                // Enter walks down the attribute rows; on the last one it stays where it is.
                MoveToNextRow();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(event);
            // The combo's list or the calendar takes focus with PopupFocusReason; committing then
            // would store the value before the choice is made.
            if (fe->reason() != Qt::PopupFocusReason)
                CommitEditor();
        }
        // false lets every other key, and the focus-out itself, reach the editor.
        return false;
    }
    // Double clicks on the read-only picker fields open their pickers, as the buttons do.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == cmbProv) {
            sbProvClick();
            return true;
        }
        if (watched == EditJJModelName || watched == EditCJModelName || watched == EditLPModelName) {
            // The field decides the type number, which must agree with the button connections in
            // BuildControls.
            sbModelClick(watched == EditJJModelName ? 5 : watched == EditCJModelName ? 7 : 6);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool EditARes(int ID, int PubID, const QString& PubCode, QWidget* parent)
{
    TfrmEditARes dlg(ID, PubID, PubCode, false, parent);
    // RunEditor runs the dialog and gives the result.
    return RunEditor(dlg);
}

bool ViewARes(int ID, int PubID, const QString& PubCode, QWidget* parent)
{
    TfrmEditARes dlg(ID, PubID, PubCode, true, parent);
    // When the read fails the dialog is not shown.
    if (dlg.ReadyData())
        dlg.exec();
    // Viewing never saves, so the result is always false.
    return false;
}
