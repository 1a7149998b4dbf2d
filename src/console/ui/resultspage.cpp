/*
 * Runs the console's deal-results page: a filter bar, the deal list, action buttons below it and
 * the bids of the selected deal. A query reads only the first rows of the filter; when the list
 * comes back full, the footer is filled from totals read for the whole filter. With 显示全部 checked,
 * more rows are read as the list scrolls. A title click then re-sorts the whole filter by fetching
 * only that column's values. Changes to a row (abandon, restore, correction) update that row where
 * it stands rather than re-running the query. The other windows are reached through the
 * replaceable callbacks in Openers, and a button whose callback is empty stays disabled.
 */
#include "resultspage.h"
#include "lottypes.h"

#include "datagrid.h"
#include "gridpreview.h"
#include "listpaging.h"
#include "messages.h"
#include "notifier.h"
#include "uEditARes.h"
#include "uMastPriceEdit.h"
#include "uSaleEnsureEdit.h"
#include "uServerCustDoc.h"
#include "uSucDataRepair.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

const QString TResultsPage::MsgReadError = QStringLiteral("读取成交数据发生错误！");
const QString TResultsPage::MsgUpdateError = QStringLiteral("更新数据发生错误，更新失败！");
const QString TResultsPage::MsgRestoreRefused =
    QStringLiteral("该拍品在放弃成交后已重新交易或状态已改变，不能恢复成交！");
const QString TResultsPage::MsgNothingToPrint = QStringLiteral("没有可打印的记录！");

namespace {

const QString kFQAbandon = QStringLiteral("放弃成交");
const QString kFQRestore = QStringLiteral("恢复成交");
const QString kTitle = QStringLiteral("成交结果查询统计");

QStringList lotTypeNames()
{
    return LotTypeShortNames();
}

} // namespace

// Built once, on the first call. It returns a reference, so any entry can be replaced or emptied
// later; UpdateButtons and the click handlers test each entry before using it.
TResultsPage::TOpeners& TResultsPage::Openers()
{
    static TOpeners openers = [] {
        TOpeners o;
        o.ViewARes = [](int resId, int pubId, const QString& pubCode, QWidget* parent) {
            ViewARes(resId, pubId, pubCode, parent);
        };
        o.PreviewGrid = [](const DataGrid* grid, const QString& title, QWidget* parent) {
            PreviewDBGridEh(parent, title, grid);
        };
        o.ShowSaleEnsureDoc = [](int saleId, bool generate, QWidget* parent) {
            ShowSaleEnsureDoc(saleId, generate, parent);
        };
        o.EditServerCustDoc = [](int saleId, bool generate, QWidget* parent) {
            EditServerCustDoc(saleId, generate, parent);
        };
        o.ShowHighPriceDoc = [](int bidId, const QString& resCode, const QString& resName, bool generate,
                                QWidget* parent) { ShowHighPriceDoc(bidId, resCode, resName, generate, parent); };
        return o;
    }();
    return openers;
}

// Both the grid and its buttons must exist before UpdateButtons runs. With no current row,
// currentSaleType is 0, so the deal-only buttons start disabled.
TResultsPage::TResultsPage(QWidget* parent) : TConsolePage(kTitle, parent)
{
    BuildLayout();
    UpdateButtons();
}

void TResultsPage::BuildLayout()
{
    // Filter bar.
    auto* filters = new QHBoxLayout;
    body()->addLayout(filters);
    // Each call adds a caption in front of the widget that is added next, so the calls must stay
    // in the layout's order.
    auto label = [this, filters](const char* text) { filters->addWidget(new QLabel(QString::fromUtf8(text), this)); };
    const QDate today = QDate::currentDate();
    label("成交时间");
    // The date range defaults to the last 30 days, ending today.
    dtStart = new QDateEdit(today.addDays(-30), this);
    dtStart->setCalendarPopup(true);
    dtStart->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    filters->addWidget(dtStart);
    label("~");
    dtEnd = new QDateEdit(today, this);
    dtEnd->setCalendarPopup(true);
    dtEnd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    filters->addWidget(dtEnd);
    label("拍品类型");
    cmbResType = new QComboBox(this);
    // "全部" is appended after the lot types and selected. ReadySaleSuccess relies on it being the
    // last item.
    cmbResType->addItems(lotTypeNames() << QStringLiteral("全部"));
    cmbResType->setCurrentIndex(cmbResType->count() - 1);
    filters->addWidget(cmbResType);
    label("交易结果");
    cmbSaleStu = new QComboBox(this);
    // The positions matter: ReadySaleSuccess turns index i into sale type i+1. That gives 成交=1,
    // 流拍=2 and 放弃成交=3, the codes of the SaleType column. Index 3 ("全部") sets no sale type.
    cmbSaleStu->addItems({QStringLiteral("成交"), QStringLiteral("流拍"), QStringLiteral("放弃成交"), QStringLiteral("全部")});
    cmbSaleStu->setCurrentIndex(3);
    filters->addWidget(cmbSaleStu);
    label("竞买人");
    EditDvpName = new QLineEdit(this);
    EditDvpName->setMaximumWidth(110);
    filters->addWidget(EditDvpName);
    label("拍品编码/名称");
    EditCodePos = new QLineEdit(this);
    EditCodePos->setMaximumWidth(130);
    filters->addWidget(EditCodePos);
    cmdQuery = new QPushButton(QStringLiteral("查询/刷新(&Q)"), this);
    filters->addWidget(cmdQuery);
    chkShowAll = new QCheckBox(QStringLiteral("显示全部"), this);
    filters->addWidget(chkShowAll);
    filters->addStretch(1);

    // Result list and its buttons. The buttons stand in a row below the list rather than in a
    // column beside it, so that the list keeps the page's whole width for its amounts.
    auto* middle = new QVBoxLayout;
    body()->addLayout(middle, 3);
    DBGridEh6 = new DataGrid(this);
    DBGridEh6->setTitleSort(DataGrid::TitleSort::Toggle);
    DBGridEh6->setColumns({
        DataGridColumn(QStringLiteral("BillID"), QStringLiteral("成交单号"), 80).elideMiddle().footerText(QStringLiteral("合计")),
        DataGridColumn(QStringLiteral("PubCode"), QStringLiteral("公告/批次"), 90).elideMiddle(),
        DataGridColumn(QStringLiteral("PMSort"), QStringLiteral("交易序号"), 60),
        DataGridColumn(QStringLiteral("ResTYpe"), QStringLiteral("拍品类型"), 70).codes(lotTypeNames()),
        DataGridColumn(QStringLiteral("ResCode"), QStringLiteral("拍品编码"), 80).elideMiddle().footerCount(QStringLiteral("0条")),
        DataGridColumn(QStringLiteral("ResName"), QStringLiteral("拍品名称"), 120),
        DataGridColumn(QStringLiteral("Qty"), QStringLiteral("数量"), 70).format(QStringLiteral("0.0000")),
        DataGridColumn(QStringLiteral("Unit"), QStringLiteral("单位"), 40),
        DataGridColumn(QStringLiteral("SaleType"), QStringLiteral("交易结果"), 60)
            .codes({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                   {QStringLiteral("成交"), QStringLiteral("流拍"), QStringLiteral("放弃")}),
        DataGridColumn(QStringLiteral("HpCode"), QStringLiteral("成交|号牌"), 50),
        DataGridColumn(QStringLiteral("DvpName"), QStringLiteral("成交|竞买人"), 90),
        DataGridColumn(QStringLiteral("Price"), QStringLiteral("成交|单价(万)"), 80).format(QStringLiteral("0.0000")),
        DataGridColumn(QStringLiteral("Total"), QStringLiteral("成交|总价(万)"), 80)
            .format(QStringLiteral("0.0000"))
            .footerSum(QStringLiteral("0.0000")),
        DataGridColumn(QStringLiteral("DVPCustTotal"), QStringLiteral("服务费(元)|竞买人"), 80)
            .format(QStringLiteral("0.00"))
            .footerSum(QStringLiteral("0.00")),
        DataGridColumn(QStringLiteral("PRVCustTotal"), QStringLiteral("服务费(元)|提供方"), 80)
            .format(QStringLiteral("0.00"))
            .footerSum(QStringLiteral("0.00")),
        DataGridColumn(QStringLiteral("OcrTime"), QStringLiteral("成交时间"), 80).format(QStringLiteral("yyyy-MM-dd")),
    });
    // The amounts and the buyer stay in view at the console's size; names give way first.
    DBGridEh6->setFitToWidth(true);
    // Rows with SaleType 1 are white and rows with 2 are light blue. Any other value returns an
    // invalid QColor, which leaves the row's colour to the grid.
    DBGridEh6->setRowColorFunction([this](int row) -> QColor {
        switch (DBGridEh6->value(row, QStringLiteral("SaleType")).toInt()) {
        case 1:
            return Qt::white;
        case 2:
            return QColor(166, 202, 240);
        default:
            return {};
        }
    });
    middle->addWidget(DBGridEh6, 1);

    auto* right = new QHBoxLayout;
    middle->addLayout(right);
    cmdFQ = new QPushButton(kFQAbandon, this);
    cmdDetail = new QPushButton(QStringLiteral("拍品详情"), this);
    cmdPrint = new QPushButton(QStringLiteral("打印列表"), this);
    cmdCJQR = new QPushButton(QStringLiteral("打印成交确认书"), this);
    cmdEditFWF = new QPushButton(QStringLiteral("核对校正"), this);
    cmdFWFBill = new QPushButton(QStringLiteral("打印服务费收缴核算单"), this);
    for (QPushButton* b : {cmdFQ, cmdDetail, cmdPrint, cmdCJQR, cmdEditFWF, cmdFWFBill})
        right->addWidget(b);
    right->addStretch(1);

    // Bids of the selected row's lot.
    GroupBoxBids = new QGroupBox(QStringLiteral("选定交易记录交易明细"), this);
    auto* bids = new QHBoxLayout(GroupBoxBids);
    DBGridEh7 = new DataGrid(GroupBoxBids);
    DBGridEh7->setColumns({
        DataGridColumn(QStringLiteral("OcrOrder"), QStringLiteral("竞价序号"), 60),
        DataGridColumn(QStringLiteral("HPCode"), QStringLiteral("竞价牌号"), 60),
        DataGridColumn(QStringLiteral("Total"), QStringLiteral("竞拍总价(万元)"), 100).format(QStringLiteral("0.0000")),
        DataGridColumn(QStringLiteral("Price"), QStringLiteral("竞拍单价(万)"), 100).format(QStringLiteral("0.0000")),
        DataGridColumn(QStringLiteral("OcrTime"), QStringLiteral("竞价时间"), 140)
            .format(QStringLiteral("yyy-MM-dd hh:nn:ss")),
        DataGridColumn(QStringLiteral("JPTimes"), QStringLiteral("举牌次数"), 60),
        DataGridColumn(QStringLiteral("ZCR"), QStringLiteral("主持人"), 70),
        DataGridColumn(QStringLiteral("JDR"), QStringLiteral("监督人"), 70),
        DataGridColumn(QStringLiteral("JDJG"), QStringLiteral("监督机构"), 90),
    });
    bids->addWidget(DBGridEh7, 1);
    Button2 = new QPushButton(QStringLiteral("打印最高报价确认书"), GroupBoxBids);
    bids->addWidget(Button2, 0, Qt::AlignTop);
    body()->addWidget(GroupBoxBids, 2);

    // Every filter control re-runs the whole query. Toggling 显示全部 also changes how many rows the
    // first read takes.
    connect(cmdQuery, &QPushButton::clicked, this, [this] { cmdQueryClick(); });
    connect(cmbResType, &QComboBox::activated, this, [this] { cmdQueryClick(); });
    connect(cmbSaleStu, &QComboBox::activated, this, [this] { cmdQueryClick(); });
    connect(EditDvpName, &QLineEdit::returnPressed, this, [this] { cmdQueryClick(); });
    connect(EditCodePos, &QLineEdit::returnPressed, this, [this] { cmdQueryClick(); });
    connect(chkShowAll, &QCheckBox::toggled, this, [this] { cmdQueryClick(); });
    connect(DBGridEh6, &DataGrid::rowChanged, this, [this] { dsSaleSuccessAfterScroll(); });
    // Connected after the grid has its columns. SortWholeFilter reads the grid's sort state, so it
    // depends on the grid handling the click before this slot runs.
    connect(DBGridEh6, &DataGrid::titleClicked, this, &TResultsPage::SortWholeFilter);
    connect(cmdFQ, &QPushButton::clicked, this, [this] { cmdFQClick(); });
    connect(cmdDetail, &QPushButton::clicked, this, [this] { cmdDetailClick(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(cmdCJQR, &QPushButton::clicked, this, [this] { cmdCJQRClick(); });
    connect(cmdEditFWF, &QPushButton::clicked, this, [this] { cmdEditFWFClick(); });
    connect(cmdFWFBill, &QPushButton::clicked, this, [this] { cmdFWFBillClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // Gives each widget its member's name as its object name.
    const std::pair<QObject*, const char*> names[] = {
        {dtStart, "dtStart"},       {dtEnd, "dtEnd"},         {cmbResType, "cmbResType"},
        {cmbSaleStu, "cmbSaleStu"}, {EditDvpName, "EditDvpName"}, {EditCodePos, "EditCodePos"},
        {cmdQuery, "cmdQuery"},     {chkShowAll, "chkShowAll"}, {DBGridEh6, "DBGridEh6"}, {cmdFQ, "cmdFQ"},
        {cmdDetail, "cmdDetail"},   {cmdPrint, "cmdPrint"},   {cmdCJQR, "cmdCJQR"},
        {cmdEditFWF, "cmdEditFWF"}, {cmdFWFBill, "cmdFWFBill"}, {GroupBoxBids, "GroupBoxBids"},
        {DBGridEh7, "DBGridEh7"},   {Button2, "Button2"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));
}

bool TResultsPage::ReadySaleSuccess(const QString& buyer, const QString& codeOrName)
{
    // Fields are filled only for the combos that have a real choice selected; choosing "全部" leaves
    // ResType or SaleType as TResultsFilter initialises them.
    TResultsFilter f;
    f.Start = dtStart->date();
    f.End = dtEnd->date();
    // The last item of both lists is "全部".
    if (cmbResType->currentIndex() < cmbResType->count() - 1)
        f.ResType = cmbResType->currentIndex();
    if (cmbSaleStu->currentIndex() < cmbSaleStu->count() - 1)
        f.SaleType = cmbSaleStu->currentIndex() + 1;
    f.Buyer = buyer;
    f.CodeOrName = codeOrName;
    // "显示全部" shows the first screen at once and reads on as the list is scrolled.
    const bool readOn = chkShowAll->isChecked();
    // The first read is FetchedRows long when reading on, otherwise ListedRows. A result that
    // comes back this long may have more rows behind it.
    const int first = readOn ? FetchedRows : ListedRows;
    const Result<TRowSet> rows = ResultsStore::List(f, first);
    // The filter and the reading state are reset before the result is checked. A failed query
    // therefore also drops an earlier sort's ids and stops further reads.
    m_filter = f;
    m_partial = false;
    m_readOn = false;
    m_sortedIds.clear();
    // On failure the grid is still handed the failed result, and m_partial is already false, so no
    // stale totals are shown.
    if (!rows) {
        ShowRows(rows, false);
        qWarning() << "results page: list not read:" << rows.error();
        ShowError(MsgReadError, this);
        return false;
    }
    // The footer counts and sums every row of the filter, not only those listed.
    if (rows->rows.size() >= first) {
        const Result<TResultsTotals> totals = ResultsStore::Totals(f);
        if (!totals) {
            ShowRows(rows, false);
            qWarning() << "results page: totals not read:" << totals.error();
            ShowError(MsgReadError, this);
            return false;
        }
        m_partial = true;
        m_totals = *totals;
        m_readOn = readOn;
    }
    ShowRows(rows, false);
    ReadOnAsScrolled();
    return true;
}

void TResultsPage::ShowRows(const Result<TRowSet>& rows, bool keepCurrentId)
{
    DBGridEh6->SetRows(rows, keepCurrentId);
    // Footer values are overridden only for a partial list. A complete list keeps the sums and
    // counts that the columns declare, computed by the grid over its own rows.
    if (rows && m_partial)
        ShowTotals();
}

void TResultsPage::ShowTotals()
{
    DBGridEh6->setFooterValues({{QStringLiteral("ResCode"), m_totals.Count},
                                {QStringLiteral("Total"), m_totals.Total},
                                {QStringLiteral("DVPCustTotal"), m_totals.BuyerFee},
                                {QStringLiteral("PRVCustTotal"), m_totals.ConsignorFee}});
}

// Reached from titleClicked. It only acts when the grid now sorts by the clicked column.
void TResultsPage::SortWholeFilter(int column)
{
    // A list that holds its whole filter was sorted whole by the grid itself.
    if (!m_partial || DBGridEh6->sortColumn() != column)
        return;
    // The marker's Down state is taken as ascending. The same flag is passed to DataGridSortOrder
    // and sortByColumn, so both orders agree.
    const bool ascending = DBGridEh6->sortMarker() == DataGrid::Marker::Down;
    // The whole filter is put in order by the column's values alone; only the rows shown are
    // read whole.
    const Result<ResultsStore::TSortValues> values = ResultsStore::SortValues(m_filter, DBGridEh6->column(column).Field);
    if (!values) {
        qWarning() << "results page: list not read for sorting:" << values.error();
        ShowError(MsgReadError, this);
        return;
    }
    // In exactly the order the grid sorts its own rows by.
    const QList<int> order = DataGridSortOrder(values->values, ascending);
    // With 显示全部 checked, every sorted id is kept for later reads. Otherwise only the first
    // ListedRows ids are kept, matching a list that never reads on. For example, 5000 matches and
    // ListedRows of 200 keep 200 ids.
    const int kept = m_readOn ? int(order.size()) : std::min(int(order.size()), ListedRows);
    QList<int> ids;
    ids.reserve(kept);
    for (int i = 0; i < kept; ++i)
        ids.append(values->ids.at(order.at(i)));
    // Only the first page of ids is read in full. The rest stay in m_sortedIds, and NextRows reads
    // them in slices.
    const Result<TRowSet> first = ResultsStore::Rows(ids.mid(0, m_readOn ? FetchedRows : ListedRows));
    if (!first) {
        qWarning() << "results page: sorted rows not read:" << first.error();
        ShowError(MsgReadError, this);
        return;
    }
    m_sortedIds = ids;
    // The next read starts after the ids just shown. It is capped by the id count, so a short
    // filter does not start past the end.
    m_nextSorted = int(std::min<qsizetype>(ids.size(), m_readOn ? FetchedRows : ListedRows));
    ShowRows(first, true);
    // The rows arrive in id-list order. Sorting them again in the grid sets its marker and order
    // to match the whole-filter order.
    DBGridEh6->sortByColumn(column, ascending);
    ReadOnAsScrolled();
}

// m_moreToRead is reset on every call. A list that does not read on keeps any callback installed
// earlier, but NextRows then returns nothing.
void TResultsPage::ReadOnAsScrolled()
{
    m_moreToRead = m_readOn;
    if (m_readOn)
        DBGridEh6->model()->setMoreRows([this](bool rest) { return NextRows(rest); });
}

// Called by the grid's model as the list scrolls. With rest true it returns every remaining row
// and ends reading.
QList<QVariantList> TResultsPage::NextRows(bool rest)
{
    if (!m_moreToRead)
        return {};
    Result<TRowSet> rows = TRowSet{};
    // A limit of 0 is passed when the rest is wanted.
    const int limit = rest ? 0 : FetchedRows;
    if (m_sortedIds.isEmpty()) {
        // In the list's own order the next rows are those older than the oldest listed.
        const TRowSet& listed = DBGridEh6->model()->rowSet();
        // The last listed row's ID is where the next read continues. If it is 0 or less, or the
        // list is empty, rows stays an empty set and reading stops.
        const int oldest = listed.value(int(listed.rows.size()) - 1, QStringLiteral("ID")).toInt();
        if (oldest > 0)
            rows = ResultsStore::List(m_filter, limit, oldest);
        // Reading goes on only after a full block. For example, with FetchedRows 100, a read of
        // 100 rows allows another read, while 37 rows end it.
        m_moreToRead = !rest && rows && rows->rows.size() >= FetchedRows;
    } else {
        // Takes the next slice of sorted ids. A length of -1 takes all the rest when rest is true.
        const QList<int> ids = m_sortedIds.mid(m_nextSorted, rest ? -1 : FetchedRows);
        rows = ResultsStore::Rows(ids);
        m_nextSorted += int(ids.size());
        // The position advances by the slice actually taken, so a short last slice ends reading
        // exactly.
        m_moreToRead = m_nextSorted < m_sortedIds.size();
    }
    if (!rows) {
        // A failed read stops all further reads until the next query or sort.
        m_moreToRead = false;
        qWarning() << "results page: further rows not read:" << rows.error();
        ShowError(MsgReadError, this);
        return {};
    }
    return rows->rows;
}

bool TResultsPage::cmdQueryClick()
{
    return ReadySaleSuccess(EditDvpName->text(), EditCodePos->text());
}

// Returns 0 when no row is current, which disables every deal-only button.
int TResultsPage::currentSaleType() const
{
    return DBGridEh6->currentRow() < 0 ? 0 : DBGridEh6->currentValue(QStringLiteral("SaleType")).toInt();
}

// Bids are looked up by the deal's PubID and ResID. A failed read is only logged, and the bids
// grid still gets the failed result.
void TResultsPage::dsSaleSuccessAfterScroll()
{
    if (DBGridEh6->currentRow() < 0) {
        DBGridEh7->Clear();
    } else {
        const Result<TRowSet> bids = ResultsStore::Bids(DBGridEh6->currentValue(QStringLiteral("PubID")).toInt(),
                                                        DBGridEh6->currentValue(QStringLiteral("ResID")).toInt());
        if (!bids)
            qWarning() << "results page: bids not read:" << bids.error();
        DBGridEh7->SetRows(bids);
    }
    UpdateButtons();
}

// cmdFQ's text is set here from the sale type, and cmdFQClick picks restore or abandon from that
// text. Any change of row or sale type must therefore pass through here.
void TResultsPage::UpdateButtons()
{
    const TOpeners& open = Openers();
    const int saleType = currentSaleType();
    const bool deal = saleType == 1;
    cmdCJQR->setEnabled(deal && bool(open.ShowSaleEnsureDoc));
    cmdFWFBill->setEnabled(deal && bool(open.EditServerCustDoc));
    cmdEditFWF->setEnabled(deal);
    cmdFQ->setEnabled(deal || saleType == 3);
    cmdFQ->setText(saleType == 3 ? kFQRestore : kFQAbandon);
    cmdDetail->setEnabled(bool(open.ViewARes));
    cmdPrint->setEnabled(bool(open.PreviewGrid));
    Button2->setEnabled(bool(open.ShowHighPriceDoc));
}

// Called only after the store change has succeeded.
void TResultsPage::ShowSaleType(int saleType)
{
    // The row changes where it stands; the list is not read again, so its footer stays that of
    // the filter as loaded.
    const int row = DBGridEh6->currentRow();
    if (row < 0)
        return;
    DBGridEh6->setValue(row, QStringLiteral("SaleType"), saleType);
    // Refreshes the bids and the buttons, so cmdFQ now shows the opposite action for the same row.
    dsSaleSuccessAfterScroll();
    // The deal's lot is pending again or sold again: the pages listing its lots show it.
    Notifier().LotsChanged(DBGridEh6->value(row, QStringLiteral("PubID")).toInt(), this);
}

void TResultsPage::cmdFQClick()
{
    const int id = DBGridEh6->currentID();
    if (id < 0)
        return;
    // Sale type 3 shows 恢复成交 here, so the text decides the branch.
    if (cmdFQ->text().contains(QStringLiteral("恢复"))) {
        if (!AskYesNoWarning(QStringLiteral("您确认选定成交记录恢复成交吗？"), this))
            return;
        ResultsStore::RestoreRefusal refusal = ResultsStore::RestoreRefusal::None;
        const Status restored = ResultsStore::Restore(id, &refusal);
        if (!restored) {
            qWarning() << "results page: deal not restored:" << restored.error();
            // A restore the store refuses because of the lot's later state gets its own warning.
            // Any other failure gets the generic update error.
            if (refusal != ResultsStore::RestoreRefusal::None)
                ShowWarning(MsgRestoreRefused, this);
            else
                ShowError(MsgUpdateError, this);
            return;
        }
        ShowSaleType(1);
    } else {
        if (!AskYesNoWarning(QStringLiteral("您确认选定成交记录放弃成交吗？\n放弃成交后，将不能再做服务费调整打印，成交确认书打印等操作！"),
                             this))
            return;
        const Status abandoned = ResultsStore::Abandon(id);
        if (!abandoned) {
            qWarning() << "results page: deal not abandoned:" << abandoned.error();
            ShowError(MsgUpdateError, this);
            return;
        }
        ShowSaleType(3);
    }
}

void TResultsPage::cmdEditFWFClick()
{
    const int id = DBGridEh6->currentID();
    if (id < 0)
        return;
    if (RepairSaleData(id, this))
        ShowCorrectedRow(id);
}

void TResultsPage::ShowCorrectedRow(int id)
{
    // The correction changes a deal's amounts and fees, none of what the filter asks about, so
    // the list shows what reading it again would show of that row and its sums; read again, it
    // would start over at its first row, without the sort or the rows read on that the clerk
    // had, and the bids below would be another deal's.
    const int row = DBGridEh6->currentRow();
    // Gives up if the current row no longer holds the corrected deal once the dialog closes. row
    // was read before this check.
    if (DBGridEh6->currentID() != id)
        return;
    const Result<TRowSet> stored = ResultsStore::Rows({id});
    if (!stored || stored->rows.isEmpty()) {
        qWarning() << "results page: corrected row not read:" << (stored ? QStringLiteral("gone") : stored.error());
        ShowError(MsgReadError, this);
        return;
    }
    // Fields are matched by name and only changed values are written, so untouched cells are not
    // set again.
    for (int f = 0; f < stored->fields.size(); ++f) {
        const QString& field = stored->fields.at(f);
        if (DBGridEh6->value(row, field) != stored->rows.first().at(f))
            DBGridEh6->setValue(row, field, stored->rows.first().at(f));
    }
    // Totals are re-read only for a partial list, since a complete list's footer comes from the
    // grid's own rows. If they cannot be read, the old totals stay and the bids are still
    // refreshed.
    if (m_partial) {
        const Result<TResultsTotals> totals = ResultsStore::Totals(m_filter);
        if (!totals) {
            qWarning() << "results page: totals not read:" << totals.error();
            ShowError(MsgReadError, this);
        } else {
            m_totals = *totals;
            ShowTotals();
        }
    }
    dsSaleSuccessAfterScroll();
}

void TResultsPage::cmdDetailClick()
{
    if (DBGridEh6->currentRow() < 0 || !Openers().ViewARes)
        return;
    Openers().ViewARes(DBGridEh6->currentValue(QStringLiteral("ResID")).toInt(),
                       DBGridEh6->currentValue(QStringLiteral("PubID")).toInt(),
                       DBGridEh6->currentValue(QStringLiteral("PubCode")).toString(), this);
}

void TResultsPage::cmdPrintClick()
{
    if (!Openers().PreviewGrid)
        return;
    // A complete list prints as shown. A partial one reads the filter again with no row limit.
    if (!m_partial) {
        Openers().PreviewGrid(DBGridEh6, kTitle, this);
        return;
    }
    // The page shows only the newest rows; the printed list holds every row its footer counts.
    const Result<TRowSet> all = ResultsStore::List(m_filter);
    if (!all) {
        qWarning() << "results page: list not read for printing:" << all.error();
        ShowError(MsgReadError, this);
        return;
    }
    // The grid built for printing is destroyed when this method returns, after the preview call.
    const std::unique_ptr<DataGrid> whole = WholeListGrid(*DBGridEh6, *all);
    Openers().PreviewGrid(whole.get(), kTitle, this);
}

void TResultsPage::cmdCJQRClick()
{
    if (DBGridEh6->currentRow() < 0) {
        ShowMessage(MsgNothingToPrint, this);
        return;
    }
    // Passes false for the generate flag, while the service-fee bill and the highest-bid
    // confirmation pass true.
    if (Openers().ShowSaleEnsureDoc)
        Openers().ShowSaleEnsureDoc(DBGridEh6->currentID(), false, this);
}

void TResultsPage::cmdFWFBillClick()
{
    if (DBGridEh6->currentRow() < 0 || !Openers().EditServerCustDoc)
        return;
    Openers().EditServerCustDoc(DBGridEh6->currentID(), true, this);
}

void TResultsPage::Button2Click()
{
    if (DBGridEh6->currentRow() < 0 || DBGridEh7->rowCount() == 0) {
        ShowMessage(MsgNothingToPrint, this);
        return;
    }
    if (!Openers().ShowHighPriceDoc)
        return;
    // The confirmation is always for the first row of the bids grid, whichever bid row was
    // selected before.
    DBGridEh7->setCurrentRow(0);
    Openers().ShowHighPriceDoc(DBGridEh7->currentID(), DBGridEh6->currentValue(QStringLiteral("ResCode")).toString(),
                               DBGridEh6->currentValue(QStringLiteral("ResName")).toString(), true, this);
}
