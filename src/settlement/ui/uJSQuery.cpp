/*
 * One dialog serves both settlement sides, chosen at construction and kept in m_side. Picking an
 * announcement (button or double-click on its fields) calls SetPub, which clears the deals,
 * reloads the party grid through ReadyParties, then loads the current party's deals through
 * ReadyDetail into m_all, splits them into m_pages and shows the page m_page. Fee adjustments
 * write through SettleStore and reload with the page kept. PrintSheet builds the sheet from the
 * rows the deal grid shows, refuses it when it does not fit, and otherwise hands the drawing to
 * the replaceable printer held in sheetPrinter.
 */
#include "uJSQuery.h"

#include "apppaths.h"
#include "datagrid.h"
#include "messages.h"
#include "reportlayout.h"
#include "taborder.h"
#include "uCustEditProv.h"
#include "uDM.h"
#include "uInputAFloat.h"
#include "uPubSelect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Shown when an adjustment is asked for while the deal grid has no rows.
const QString NoRowsChosen = QStringLiteral("没有选定的记录！");
const QString AdjustError = QStringLiteral("存储数据过程中出现错误！");
// The fee prompts take as many integer digits as the fee dialog.
const QString FeeMask = QStringLiteral("999999999.99");

// The preview emits paintRequested whenever it needs pages, so draw may run more than once. One
// failure sets drawn to false for good, and error keeps the last failure's text. The preview's own
// result is not consulted: closing it without printing still returns true when every drawing
// worked.
bool PreviewAndPrint(const std::function<Result<int>(QPagedPaintDevice&)>& draw, const QString& jobName,
                     QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    bool drawn = true;
    QString error;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* p) {
        const Result<int> sheets = draw(*p);
        if (!sheets) {
            drawn = false;
            error = sheets.error();
        }
    });
    preview.exec();
    if (!drawn)
        ShowMessageDetailed(MsgKind::Error, SettleSheet::CannotPrint, error, parent);
    return drawn;
}

// Function-local static holding the current printer; it starts as PreviewAndPrint on first use.
SheetPrinter& sheetPrinter()
{
    static SheetPrinter printer = PreviewAndPrint;
    return printer;
}

} // namespace

// Returns the printer in place so a caller can put it back later. An empty function reinstates the
// default: SetSheetPrinter(nullptr) makes PreviewAndPrint current again.
SheetPrinter SetSheetPrinter(SheetPrinter printer)
{
    // Copied before the assignment below, which would otherwise overwrite what is returned.
    SheetPrinter previous = sheetPrinter();
    sheetPrinter() = printer ? std::move(printer) : SheetPrinter(PreviewAndPrint);
    return previous;
}

TfrmJSQuery::TfrmJSQuery(SettleSide side, QWidget* parent) : QDialog(parent), m_side(side)
{
    const bool buyer = side == SettleSide::Buyer;
    setWindowTitle(buyer ? QStringLiteral("买方结算管理") : QStringLiteral("卖方结算查询"));
    resize(1000, 620);

    // Left: the announcement and its paddles or consignors.
    auto* pubBox = new QGroupBox(QStringLiteral("公告选择"), this);
    sbSelectPub = new QPushButton(QStringLiteral("..."), pubBox);
    sbSelectPub->setObjectName(QStringLiteral("sbSelectPub"));
    sbSelectPub->setToolTip(QStringLiteral("选择公告(拍卖会)"));
    // Not an auto-default button, so it does not become the dialog's default for the Return key.
    sbSelectPub->setAutoDefault(false);
    EditPubNo = new QLineEdit(pubBox);
    EditPubNo->setObjectName(QStringLiteral("EditPubNo"));
    EditPubTitle = new QLineEdit(pubBox);
    EditPubTitle->setObjectName(QStringLiteral("EditPubTitle"));
    // Both fields are display only; the event filter turns a double-click on either into the
    // announcement picker.
    for (QLineEdit* e : {EditPubNo, EditPubTitle}) {
        e->setReadOnly(true);
        e->installEventFilter(this);
    }
    auto* pubRow = new QHBoxLayout;
    pubRow->addWidget(EditPubNo, 1);
    pubRow->addWidget(sbSelectPub);
    auto* pubLayout = new QVBoxLayout(pubBox);
    pubLayout->addLayout(pubRow);
    pubLayout->addWidget(EditPubTitle);
    connect(sbSelectPub, &QPushButton::clicked, this, &TfrmJSQuery::sbSelectPubClick);

    auto* partyBox = new QGroupBox(buyer ? QStringLiteral("公告对应成交号牌与顾客") : QStringLiteral("公告对应拍品委托人"), this);
    DBGridEh2 = new DataGrid(partyBox);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setTitleSort(DataGrid::TitleSort::Toggle);
    // The visible key column is HPCode for buyers and Name for consignors; ReadyDetail reads the
    // same column to decide whether a party is chosen.
    if (buyer)
        DBGridEh2->setColumns({DataGridColumn(QStringLiteral("HPCode"), QStringLiteral("号牌"), 120)
                                   .align(Qt::AlignCenter)
                                   .footerCount(QStringLiteral("共0条"))});
    else
        DBGridEh2->setColumns(
            {DataGridColumn(QStringLiteral("Name"), QStringLiteral("委托人"), 160).footerCount(QStringLiteral("共0条"))});
    (new QVBoxLayout(partyBox))->addWidget(DBGridEh2);
    // Every change of the current party reloads its deals, except while ReadyParties is refilling
    // the grid.
    connect(DBGridEh2, &DataGrid::rowChanged, this, [this](int) { ReadyDetail(); });

    auto* left = new QVBoxLayout;
    left->addWidget(pubBox);
    left->addWidget(partyBox, 1);

    // Right: paging bar and the deals.
    auto* dealBox = new QGroupBox(buyer ? QStringLiteral("选定公告中，选定号牌成功竞拍以下拍品")
                                        : QStringLiteral("选定公告中，选定委托人成功拍出以下拍品"),
                                  this);
    chkFY = new QCheckBox(QStringLiteral("启用自动分页"), dealBox);
    chkFY->setObjectName(QStringLiteral("chkFY"));
    EditRecPerPage = new QSpinBox(dealBox);
    EditRecPerPage->setObjectName(QStringLiteral("EditRecPerPage"));
    EditRecPerPage->setRange(SettleSheet::MinRowsPerPage, SettleSheet::MaxRowsPerPage);
    // The default rows per page differ by side; both lie inside the range set above.
    EditRecPerPage->setValue(buyer ? 21 : 22);
    // valueChanged fires only when the value is committed, so typing 25 does not reload first for
    // 2.
    EditRecPerPage->setKeyboardTracking(false);
    cmbPageIdx = new QComboBox(dealBox);
    cmbPageIdx->setObjectName(QStringLiteral("cmbPageIdx"));
    // Display only: the page shown is set from ResetPage, and moving between pages goes through
    // the two buttons.
    cmbPageIdx->setEnabled(false);
    Label1 = new QLabel(SettleSheet::PageCountText(1), dealBox);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* prev = new QPushButton(QStringLiteral("前一页"), dealBox);
    prev->setObjectName(QStringLiteral("Button1"));
    auto* next = new QPushButton(QStringLiteral("下一页"), dealBox);
    next->setObjectName(QStringLiteral("Button2"));
    auto* paging = new QHBoxLayout;
    paging->addWidget(chkFY);
    paging->addWidget(EditRecPerPage);
    paging->addWidget(new QLabel(QStringLiteral("第"), dealBox));
    paging->addWidget(cmbPageIdx);
    paging->addWidget(new QLabel(QStringLiteral("页"), dealBox));
    paging->addWidget(Label1);
    paging->addStretch(1);
    paging->addWidget(prev);
    paging->addWidget(next);
    // Both reload from the database with keepPage false, so the view goes back to the first page.
    connect(chkFY, &QCheckBox::clicked, this, [this] { ReadyDetail(); });
    connect(EditRecPerPage, &QSpinBox::valueChanged, this, [this] { ReadyDetail(); });
    connect(prev, &QPushButton::clicked, this, [this] { PageStep(-1); });
    connect(next, &QPushButton::clicked, this, [this] { PageStep(1); });

    DBGridEh1 = new DataGrid(dealBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitleSort(DataGrid::TitleSort::Toggle);
    DBGridEh1->setRowHeight(32);
    // Multi-selection only for consignors, where AdjustCatalogueFee writes to every selected deal.
    DBGridEh1->setMultiSelect(!buyer);
    const QString money = QStringLiteral("#,###");
    // BuyerName is hidden for consignors, so the count footer moves to ResName on that side. The
    // commission column reads DVPCustTotal or PRVCustTotal by side, and the three fee columns are
    // hidden for buyers. PrintSheet uses the text after the last '|' of a title as the column's
    // caption.
    DBGridEh1->setColumns({
        DataGridColumn(QStringLiteral("BuyerName"), QStringLiteral("买受人"), 100)
            .hidden(!buyer)
            .footerCount(QStringLiteral("共0条")),
        DataGridColumn(QStringLiteral("ResCode"), QStringLiteral("拍品编码"), 90).elideMiddle(),
        buyer ? DataGridColumn(QStringLiteral("ResName"), QStringLiteral("拍品名称"), 160)
              : DataGridColumn(QStringLiteral("ResName"), QStringLiteral("拍品名称"), 160).footerCount(QStringLiteral("共0条")),
        DataGridColumn(QStringLiteral("TotalB"), QStringLiteral("成交价"), 100).format(money).footerSum(money),
        DataGridColumn(QStringLiteral("OcrTime"), QStringLiteral("成交时间"), 90).hidden(),
        DataGridColumn(buyer ? QStringLiteral("DVPCustTotal") : QStringLiteral("PRVCustTotal"), QStringLiteral("佣金"), 80)
            .format(money)
            .footerSum(money),
        DataGridColumn(QStringLiteral("BXCust"), QStringLiteral("应交费用|保险费"), 70).format(money).footerSum(money).hidden(buyer),
        DataGridColumn(QStringLiteral("TLCust"), QStringLiteral("应交费用|图录费"), 70).format(money).footerSum(money).hidden(buyer),
        DataGridColumn(QStringLiteral("OtherCust"), QStringLiteral("应交费用|其它费"), 70).format(money).footerSum(money).hidden(buyer),
        DataGridColumn(QStringLiteral("TotalA"), buyer ? QStringLiteral("总价") : QStringLiteral("结算金额"), 110)
            .format(money)
            .footerSum(money),
    });
    // Every amount stays in view and whole; the names give way first.
    DBGridEh1->setFitToWidth(true);
    auto* dealLayout = new QVBoxLayout(dealBox);
    dealLayout->addLayout(paging);
    dealLayout->addWidget(DBGridEh1, 1);

    // Bottom bar.
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    // Each bottom button is non-auto-default, calls a member slot and is added left to right after
    // the stretch; the button is returned so a tooltip can be set on it.
    const auto button = [&](const char* name, const QString& caption, void (TfrmJSQuery::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button("cmdFQ", QStringLiteral("结算打印"), &TfrmJSQuery::PrintSheet);
    if (buyer) {
        button("SpeedButton1", QStringLiteral("刷新号牌"), &TfrmJSQuery::RefreshPaddles)
            ->setToolTip(QStringLiteral("交易现场，本号牌可能随时更新"));
        button("SpeedButton3", QStringLiteral("调整佣金"), &TfrmJSQuery::AdjustCommission);
    } else {
        button("SpeedButton3", QStringLiteral("批量调整图录费"), &TfrmJSQuery::AdjustCatalogueFee)
            ->setToolTip(QStringLiteral("拖动选择一批记录，设置图录费为一指定数值"));
        button("SpeedButton4", QStringLiteral("调整费用"), &TfrmJSQuery::AdjustFees);
    }
    auto* close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(dealBox, 3);
    auto* v = new QVBoxLayout(this);
    v->addLayout(columns, 1);
    v->addLayout(bar);
    // The announcement's button opens the window, as before; from it Tab goes on as the window reads.
    TabOrderFollowsLayout(this);
    // Focus starts on the picker button, the first step of the work.
    sbSelectPub->setFocus();
}

bool TfrmJSQuery::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the double-click, so the read-only field does not also handle it.
    if ((watched == EditPubNo || watched == EditPubTitle) && event->type() == QEvent::MouseButtonDblClick) {
        sbSelectPubClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmJSQuery::sbSelectPubClick()
{
    int id = -1;
    QString code, title;
    // SetPub runs only when the picker returns true; cancelling keeps the current announcement and
    // its deals.
    if (SelectPub(id, code, title, this))
        SetPub(id, code, title);
}

void TfrmJSQuery::SetPub(int id, const QString& code, const QString& title)
{
    // m_pubId stays -1 until an announcement is set; RefreshPaddles checks for that.
    m_pubId = id;
    EditPubNo->setText(code);
    EditPubTitle->setText(title);
    // Nothing of the previous announcement may stay to be printed under the new title.
    ClearDetail();
    // Parties are loaded before the deals so ReadyDetail reads the new list's current row.
    ReadyParties();
    ReadyDetail();
}

void TfrmJSQuery::ReadyParties()
{
    // Moving through the reloaded list must not load deals for every row it passes.
    m_loadingParties = true;
    const Result<TRowSet> parties = SettleStore::Parties(*DM, m_side, m_pubId);
    // A failed read is only logged; no message box appears.
    if (!DBGridEh2->SetRows(parties))
        qWarning("settlement: the party list cannot be read: %s", qPrintable(parties.error()));
    // Cleared before returning, so the caller's ReadyDetail is the only deal load for the new
    // list.
    m_loadingParties = false;
}

void TfrmJSQuery::ReadyDetail(bool keepPage)
{
    if (m_loadingParties)
        return;
    const bool buyer = m_side == SettleSide::Buyer;
    const QString shownKey = DBGridEh2->currentValue(buyer ? QStringLiteral("HPCode") : QStringLiteral("Name")).toString();
    // A closed grid, no current row or an empty key clears the deals rather than querying with an
    // empty party.
    if (!DBGridEh2->isOpen() || DBGridEh2->currentRow() < 0 || shownKey.isEmpty()) {
        ClearDetail();
        return;
    }
    // The key passed to Deals is HPCode for buyers and the hidden ID for consignors, matching the
    // parameters Deals binds.
    const QVariant party = DBGridEh2->currentValue(buyer ? QStringLiteral("HPCode") : QStringLiteral("ID"));
    const Result<TRowSet> rows = SettleStore::Deals(*DM, m_side, m_pubId, party);
    if (!rows) {
        // The previous party's rows must not stay to be printed under this party.
        ClearDetail();
        ShowMessageDetailed(MsgKind::Error, Msg::ReadDbError, rows.error(), this);
        return;
    }
    m_all = *rows;
    m_detailLoaded = true;
    m_pages = SettleSheet::Pages(int(m_all.rows.size()), EditRecPerPage->value());
    Label1->setText(SettleSheet::PageCountText(int(m_pages.size())));
    // keepPage clamps the old page into the new count: page index 3 with only two pages now gives
    // 1. An empty page list bounds to 0.
    const int page = keepPage ? qBound(0, m_page, int(m_pages.size()) - 1) : 0;
    // The page box is refilled with 1 to n, matching the indexes of m_pages.
    cmbPageIdx->clear();
    for (int i = 1; i <= m_pages.size(); ++i)
        cmbPageIdx->addItem(QString::number(i));
    ResetPage(page);
}

void TfrmJSQuery::ClearDetail()
{
    // Clearing m_detailLoaded makes PrintSheet refuse until deals load again.
    m_all = TRowSet();
    m_pages.clear();
    m_page = 0;
    m_detailLoaded = false;
    cmbPageIdx->clear();
    Label1->setText(SettleSheet::PageCountText(1));
    DBGridEh1->Clear();
}

void TfrmJSQuery::ResetPage(int page)
{
    m_page = page;
    cmbPageIdx->setCurrentIndex(page);
    // A single page or paging switched off passes a null range, and the grid gets all of m_all.
    const bool paged = chkFY->isChecked() && m_pages.size() > 1;
    DBGridEh1->SetRows(SettleSheet::RowsOf(m_all, paged ? &m_pages.at(page) : nullptr));
}

void TfrmJSQuery::PageStep(int delta)
{
    // Ignored with paging off or no deals loaded.
    if (!chkFY->isChecked() || m_pages.isEmpty())
        return;
    // Clamped at both ends: on the first page, a step of -1 stays at 0 and nothing reloads.
    const int page = qBound(0, m_page + delta, int(m_pages.size()) - 1);
    if (page != m_page)
        ResetPage(page);
}

void TfrmJSQuery::RefreshPaddles()
{
    // A negative ID means no announcement is chosen yet.
    if (m_pubId < 0) {
        ShowWarning(QStringLiteral("请首先选择公告！"), this);
        return;
    }
    // The paddle shown is remembered so the refreshed list can return to it; it is located only
    // when a value was read.
    const QVariant current = DBGridEh2->currentValue(QStringLiteral("HPCode"));
    ReadyParties();
    if (current.isValid())
        DBGridEh2->Locate(QStringLiteral("HPCode"), current);
    // Loads the deals of whatever row is current after the relocation.
    ReadyDetail();
}

void TfrmJSQuery::AdjustCommission()
{
    if (DBGridEh1->rowCount() == 0) {
        ShowWarning(NoRowsChosen, this);
        return;
    }
    // The ID is taken before the prompt because the reload below replaces the grid rows; LocateID
    // then returns to the same deal.
    const int id = DBGridEh1->currentID();
    double value = DBGridEh1->currentValue(QStringLiteral("DVPCustTotal")).toDouble();
    // Nothing is written unless InputAFloat returns true; the prompt starts from the current
    // commission.
    if (!InputAFloat(QStringLiteral("请输入新的佣金："), FeeMask, value, this))
        return;
    const Status saved = SettleStore::SetBuyerCommission(*DM, id, value);
    if (!saved) {
        ShowMessageDetailed(MsgKind::Error, AdjustError, saved.error(), this);
        return;
    }
    // The page stays where it was after the reload.
    ReadyDetail(true);
    DBGridEh1->LocateID(id);
}

void TfrmJSQuery::AdjustCatalogueFee()
{
    if (DBGridEh1->rowCount() == 0) {
        ShowWarning(NoRowsChosen, this);
        return;
    }
    // Every selected deal gets the one value, written in a single transaction; the prompt is
    // seeded from the current row's fee.
    const QList<int> ids = DBGridEh1->selectedIDs();
    double value = DBGridEh1->currentValue(QStringLiteral("TLCust")).toDouble();
    if (!InputAFloat(QStringLiteral("请输入新的图录费："), FeeMask, value, this))
        return;
    const Status saved = SettleStore::SetCatalogueFee(*DM, ids, value);
    if (!saved) {
        ShowMessageDetailed(MsgKind::Error, AdjustError, saved.error(), this);
        return;
    }
    ReadyDetail(true);
}

void TfrmJSQuery::AdjustFees()
{
    // An empty grid returns without a warning, unlike the other two adjustments.
    if (DBGridEh1->rowCount() == 0)
        return;
    const int id = DBGridEh1->currentID();
    // Reloads only when the dialog reports the fees were stored.
    if (EditCustProv(id, this)) {
        ReadyDetail(true);
        DBGridEh1->LocateID(id);
    }
}

void TfrmJSQuery::PrintSheet()
{
    const bool buyer = m_side == SettleSide::Buyer;
    // Deals must have loaded successfully since the last clear.
    if (!m_detailLoaded) {
        ShowWarning(buyer ? QStringLiteral("请首先选择公告与号牌！") : QStringLiteral("请首先选择公告与委托人！"), this);
        return;
    }
    // The sheet is copied from what the deal grid shows, in its current sort order. With paging on
    // that is only the current page, so each page is printed separately.
    TRowSet shown;
    shown.fields = DBGridEh1->fieldNames();
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        QVariantList row;
        for (const QString& f : shown.fields)
            row.append(DBGridEh1->value(r, f));
        shown.rows.append(row);
    }

    // The layout file depends on the side.
    const QString file = AppFile(SettleSheet::LayoutFile(m_side));
    const Result<ReportLayout> layout = ReportLayoutFile::Load(file);
    if (!layout) {
        ShowMessageDetailed(MsgKind::Error, QStringLiteral("结算单格式文件不能读取！"), layout.error(), this);
        return;
    }
    // A failed organiser read is not reported; data.organiser is then left at its default.
    const auto organiser = SettleStore::OrganiserFields(*DM);

    SettleSheet::SheetInput in;
    in.side = m_side;
    in.pubTitle = EditPubTitle->text();
    in.firstBillId = shown.value(0, QStringLiteral("BillID")).toString();
    in.firstBuyerName = shown.value(0, QStringLiteral("BuyerName")).toString();
    in.consignorName = DBGridEh2->currentValue(QStringLiteral("Name")).toString();
    in.hpCode = DBGridEh2->currentValue(QStringLiteral("HPCode")).toString();
    in.today = QDate::currentDate();
    in.sums = SettleSheet::SumRows(shown, m_side);

    ReportData data;
    data.texts = SettleSheet::SheetTexts(in);
    data.rows = SettleSheet::PaddedForPrint(shown);
    if (organiser)
        data.organiser = *organiser;

    // A sheet that cannot be printed whole is refused with its reason before a preview opens,
    // laid out on a printer as the preview's own.
    ReportRefusal why;
    // Probed at the same high resolution that PreviewAndPrint uses, so the fit check matches the
    // preview's layout.
    QPrinter probe(QPrinter::HighResolution);
    if (!ReportFits(*layout, SettleSheet::SheetPageName, data, probe, &why)) {
        QMap<QString, QString> captions;
        // Maps each field to its caption after the last '|': BXCust gets "保险费" from "应交费用|保险费".
        for (int c = 0; c < DBGridEh1->columnCount(); ++c)
            captions.insert(DBGridEh1->column(c).Field, DBGridEh1->column(c).Title.section(QLatin1Char('|'), -1));
        const QString message = SettleSheet::CannotPrintMessage(why, m_side, captions);
        qWarning("settlement: sheet not printed: %s", qPrintable(message));
        ShowError(message, this);
        return;
    }
    // The drawing captures layout and data by reference, so a printer must finish using it before
    // it returns.
    sheetPrinter()(
        [&](QPagedPaintDevice& device) { return RenderReport(*layout, SettleSheet::SheetPageName, data, device); },
        SettleSheet::JobName(m_side), this);
}

// Returns true whatever the dialog's result.
bool ShowJSQuery(QWidget* parent)
{
    TfrmJSQuery dlg(SettleSide::Buyer, parent);
    dlg.exec();
    return true;
}

// The consignor counterpart of ShowJSQuery; it also returns true in every case.
bool ShowJSQueryB(QWidget* parent)
{
    TfrmJSQuery dlg(SettleSide::Consignor, parent);
    dlg.exec();
    return true;
}
