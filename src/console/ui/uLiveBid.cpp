#include "uLiveBid.h"
#include "lottypes.h"

#include "notifier.h"
#include "datagrid.h"
#include "dealfinish.h"
#include "docdatastore.h"
#include "formats.h"
#include "messages.h"
#include "numberedit.h"
#include "pricestep.h"
#include "secondscreen.h"
#include "sharedroutines.h"
#include "sharedstate.h"
#include "apppaths.h"
#include "uEditASaleDetail.h"
#include "uDM.h"   // DefaultTLCust of the parameter row
#include "uPubSelect.h"
#include "uShowModel.h"
#include "uInputAFloat.h"
#include "uMastPriceEdit.h"
#include "uModelShowForPub.h"
#include "uSaleEnsureEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtDebug>
#include <algorithm>

const QString TLiveBidPage::MsgChoosePub = QStringLiteral("请首先选择公告！");
const QString TLiveBidPage::MsgNoLots = QStringLiteral("选定的公告没有可交易的拍品！");
const QString TLiveBidPage::MsgNeedOfficers =
    QStringLiteral("根据您的参数设置：拍卖主持,拍卖会主持,监督人,监督机构等信息必须输入！");
const QString TLiveBidPage::MsgQtyMissing =
    QStringLiteral("该拍品按总价竞价，但数量为0，无法计算单价！请先在拍品资料中填写数量。");
const QString TLiveBidPage::MsgNotAdmitted =
    QStringLiteral("请输入正确的竞价牌号，输入的牌号不在对应拍品报名人之列！");
const QString TLiveBidPage::MsgNotInPool = QStringLiteral("请输入正确的竞价牌号，输入的牌号未在基本信息中登记！");
const QString TLiveBidPage::MsgStoreBidFailed = QStringLiteral("存储数据到服务器失败，可能与服务器的连接已断开！");
const QString TLiveBidPage::MsgPriceRefused = QStringLiteral("输入的举牌价不正确，请重新输入！");
const QString TLiveBidPage::MsgPrepareFailed =
    QStringLiteral("读取用于存储的数据发生，可能与服务器的连接已经端开！");

bool (*TLiveBidPage::OpenSmallDisplay)(int) = ShowFaceModelSmall;
bool (*TLiveBidPage::OpenScreen2Display)(int) = ShowFaceModelScreen2;

namespace {

const QString StartCaption = QStringLiteral("启动交易");
const QString ShowCaption = QStringLiteral("显示拍卖现场");
const QString HideCaption = QStringLiteral("隐藏拍卖现场");

// Short forms of the lot types as the lists show them.
QStringList lotTypeListNames()
{
    return LotTypeShortNames();
}

QComboBox* historyBox(QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(90);
    return c;
}

// Replaces a history box's items and keeps what is typed in it.
void fillHistory(QComboBox* box, const QStringList& items)
{
    const QString typed = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(typed);
}

QToolButton* toolButton(const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

TLiveBidPage::TLiveBidPage(QWidget* parent) : QWidget(parent)
{
    BuildLayout();
    // The display resets the caption when it closes, however it was closed.
    connect(&Notifier(), &TNotifier::displayShownChanged, this, [this](bool shown) {
        cmdSHowXC->setText(shown ? HideCaption : ShowCaption);
    });
    connect(&Notifier(), &TNotifier::lotsChanged, this, [this](int pubId, const QObject* source) {
        if (source != this && pubId == m_session.PubID())
            ReadLotsAgain();
    });
    ClearLot();
}

TLiveBidPage::~TLiveBidPage() = default;

void TLiveBidPage::BuildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(4);

    // Top bar: the announcement and the officers of the sale.
    auto* top = new QGridLayout;
    EditPubNo = new QLineEdit(this);
    EditPubNo->setReadOnly(true);
    EditPubNo->setToolTip(QStringLiteral("双击选择拍卖公告"));
    EditPubNo->installEventFilter(this);
    sbSelectPub = toolButton(QStringLiteral("..."), this);
    sbSelectPub->setToolTip(QStringLiteral("选择拍卖公告"));
    EditPubTitle = new QLineEdit(this);
    EditPubTitle->setReadOnly(true);
    EditZCR = historyBox(this);
    EditPMZC = historyBox(this);
    EditJDR = historyBox(this);
    EditJDJG = historyBox(this);
    EditAddress = historyBox(this);
    top->addWidget(new QLabel(QStringLiteral("选择拍卖公告"), this), 0, 0);
    auto* pubRow = new QHBoxLayout;
    pubRow->addWidget(EditPubNo, 1);
    pubRow->addWidget(sbSelectPub);
    top->addLayout(pubRow, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("公告标题"), this), 0, 2);
    top->addWidget(EditPubTitle, 0, 3, 1, 3);
    // The venue shares the announcement's row: every row the bar takes is one the running
    // lot's list and the bid log lack at the console's opening size.
    top->addWidget(new QLabel(QStringLiteral("地点"), this), 0, 6);
    top->addWidget(EditAddress, 0, 7);
    top->addWidget(new QLabel(QStringLiteral("拍卖主持"), this), 1, 0);
    top->addWidget(EditZCR, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("拍卖会主持"), this), 1, 2);
    top->addWidget(EditPMZC, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("监督人"), this), 1, 4);
    top->addWidget(EditJDR, 1, 5);
    top->addWidget(new QLabel(QStringLiteral("监督机构"), this), 1, 6);
    top->addWidget(EditJDJG, 1, 7);
    // Room by what the boxes hold: the announcement's code, the officers' names, the venue.
    const int stretch[] = {0, 3, 0, 3, 0, 2, 0, 4};
    for (int c = 0; c < 8; ++c)
        top->setColumnStretch(c, stretch[c]);
    root->addLayout(top);

    // The lots, the bidding panel and the bid log; ArrangeMiddle places them.
    m_middle = new QGridLayout;
    m_middle->setVerticalSpacing(4);
    root->addLayout(m_middle, 1);

    GroupBoxRes = new QGroupBox(QStringLiteral("选定公告对应的可交易资源"), this);
    m_resBox = new QVBoxLayout(GroupBoxRes);
    GridRes = new DataGrid(GroupBoxRes);
    // The numbers, codes and states are as wide as their values (fitting never cuts them); the
    // titles go over two lines instead, and what is left goes to the lot's name.
    GridRes->setColumns({
        DataGridColumn(QStringLiteral("PMSort"), QStringLiteral("交易序号"), 30),
        DataGridColumn(QStringLiteral("ResCode"), QStringLiteral("拍品编码"), 90).elideMiddle(),
        DataGridColumn(QStringLiteral("ResName"), QStringLiteral("拍品名称"), 140),
        DataGridColumn(QStringLiteral("ResType"), QStringLiteral("拍品类型"), 36).codes(lotTypeListNames()),
        DataGridColumn(QStringLiteral("PriceStyle"), QStringLiteral("竞价方式"), 30)
            .codes({QStringLiteral("总价"), QStringLiteral("单价")}),
        DataGridColumn(QStringLiteral("Qty"), QStringLiteral("数量"), 40),
        DataGridColumn(QStringLiteral("Unit"), QStringLiteral("单位"), 30),
        DataGridColumn(QStringLiteral("MoneyStart"), QStringLiteral("起始价(万)"), 50).format(QStringLiteral("0.0000")),
        DataGridColumn(QStringLiteral("MoneyStep"), QStringLiteral("增价幅度(万)"), 50).format(QStringLiteral("0.0000")),
        DataGridColumn(QStringLiteral("MoneyUnit"), QStringLiteral("竞价单位"), 30)
            .codes({QStringLiteral("万元"), QStringLiteral("元")}),
        DataGridColumn(QStringLiteral("SaleStu"), QStringLiteral("交易状态"), 40)
            .codes({QStringLiteral("待交易"), QStringLiteral("已成交"), QStringLiteral("流拍"), QStringLiteral("已撤消")}),
    });
    // The lot list gets small once the bidding panel shows below it: its columns fit its
    // width, so no scroll bar takes a row's room, and it keeps the running lot in view.
    GridRes->setFitToWidth(true);
    m_resBox->addWidget(GridRes, 1);
    m_lotButtons = new QWidget(GroupBoxRes);
    auto* resButtons = new QHBoxLayout(m_lotButtons);
    resButtons->setContentsMargins(0, 0, 0, 0);
    cmdEditStartPrice = new QPushButton(QStringLiteral("修改起拍价格"), m_lotButtons);
    cmdLPHCP = new QPushButton(QStringLiteral("流拍后重拍"), m_lotButtons);
    resButtons->addStretch(1);
    resButtons->addWidget(cmdEditStartPrice);
    resButtons->addWidget(cmdLPHCP);
    m_resBox->addWidget(m_lotButtons);

    GroupBoxBids = new QGroupBox(QStringLiteral("交易明细"), this);
    auto* bidBox = new QVBoxLayout(GroupBoxBids);
    // Slim margins: at the console's opening size every pixel of the column is a bid's row.
    bidBox->setContentsMargins(4, 4, 4, 4);
    GridBids = new DataGrid(GroupBoxBids);
    GridBids->setColumns({
        DataGridColumn(QStringLiteral("OcrOrder"), QStringLiteral("竞价序号"), 60),
        DataGridColumn(QStringLiteral("HPCode"), QStringLiteral("竞价牌号"), 60),
        DataGridColumn(QStringLiteral("Total"), QStringLiteral("  竞拍总价  (万元)"), 100).format(QStringLiteral("0.0000")),
        DataGridColumn(QStringLiteral("Price"), QStringLiteral(" 竞拍单价  (万)"), 100).format(QStringLiteral("0.0000")),
        DataGridColumn(QStringLiteral("OcrTime"), QStringLiteral("竞价时间"), 140)
            .format(QStringLiteral("yyy-MM-dd hh:nn:ss")),
        DataGridColumn(QStringLiteral("JPTimes"), QStringLiteral("举牌次数"), 60),
        // The officers stand whole in the boxes above; the bids' own columns come first.
        DataGridColumn(QStringLiteral("ZCR"), QStringLiteral("主持人"), 70).repeated(),
        DataGridColumn(QStringLiteral("JDR"), QStringLiteral("监督人"), 70).repeated(),
    });
    bidBox->addWidget(GridBids, 1);
    Panel10 = new QWidget(GroupBoxBids);
    auto* corrections = new QHBoxLayout(Panel10);
    corrections->setContentsMargins(0, 0, 0, 0);
    SpeedButton20 = toolButton(QStringLiteral("删除最新记录"), Panel10);
    SpeedButton21 = toolButton(QStringLiteral("修改"), Panel10);
    SpeedButton22 = toolButton(QStringLiteral("最新价格同步"), Panel10);
    corrections->addWidget(SpeedButton20);
    corrections->addWidget(SpeedButton21);
    corrections->addWidget(SpeedButton22);
    corrections->addStretch(1);
    bidBox->addWidget(Panel10);
    // The bid grid shows its amounts and times whole in the narrower column.
    GridBids->setFitToWidth(true);

    // The state of the lot, its start and the bid log, which keeps the column's height so that
    // the last bids are seen without scrolling, before the start and while bidding.
    m_rightColumn = new QWidget(this);
    auto* right = new QVBoxLayout(m_rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    m_rightBox = right;
    Panel9 = new QLabel(this);
    Panel9->setWordWrap(true);
    Panel9->setFrameShape(QFrame::StyledPanel);
    right->addWidget(Panel9);
    cmdStart = new QPushButton(StartCaption, this);
    cmdStart->setMinimumHeight(40);
    right->addWidget(cmdStart);
    right->addWidget(GroupBoxBids, 1);

    Panel11 = new QWidget(this);
    m_biddingBox = new QVBoxLayout(Panel11);
    QVBoxLayout* bidding = m_biddingBox;
    bidding->setContentsMargins(0, 0, 0, 0);
    GridHP = new QTableWidget(Panel11);
    GridHP->horizontalHeader()->hide();
    GridHP->verticalHeader()->hide();
    // The hidden headers inherit the grid's large font, and a header never makes a section
    // smaller than its font would need; the cells must shrink to their share of the grid.
    GridHP->horizontalHeader()->setMinimumSectionSize(1);
    GridHP->verticalHeader()->setMinimumSectionSize(1);
    GridHP->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the boxes below instead of from cell to cell.
    GridHP->setTabKeyNavigation(false);
    GridHP->setSelectionMode(QAbstractItemView::SingleSelection);
    GridHP->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridHP->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridHP->setMinimumSize(160, 64);
    GridHP->setTextElideMode(Qt::ElideNone);
    // The cells are sized from the viewport. A filter on the grid itself would see the grid's
    // resize before the grid has resized its viewport, and lay the cells out for the old size.
    GridHP->viewport()->installEventFilter(this);
    bidding->addWidget(GridHP, 1);

    auto* stepRow = new QHBoxLayout;
    stepRow->addWidget(new QLabel(QStringLiteral("增价幅度"), Panel11));
    EditStep = new NumberEdit(QStringLiteral("9999999.99"), Panel11);
    stepRow->addWidget(EditStep);
    lblUnit2 = new QLabel(QStringLiteral("万元"), Panel11);
    stepRow->addWidget(lblUnit2);
    SpeedButton13 = toolButton(QStringLiteral("刷新"), Panel11);
    SpeedButton13->setToolTip(QStringLiteral("刷新增价幅度/增价模式到投影"));
    stepRow->addWidget(SpeedButton13);
    chk2580 = new QCheckBox(QStringLiteral("2580增价模式"), Panel11);
    chk2580->setChecked(true);
    chk2580->setToolTip(QStringLiteral("选中此项，增价自动按2580模式 比如 5200 5500 5800 6000 类推"));
    stepRow->addWidget(chk2580);
    cmb2580Unit = new QComboBox(Panel11);
    cmb2580Unit->addItems(PriceStep::UnitNames());
    cmb2580Unit->setCurrentIndex(0);
    stepRow->addWidget(cmb2580Unit);
    cmdDec = new QPushButton(QStringLiteral("减价"), Panel11);
    cmdDec->setEnabled(false);
    stepRow->addWidget(cmdDec);
    stepRow->addStretch(1);
    bidding->addLayout(stepRow);

    auto* input = new QGridLayout;
    input->addWidget(new QLabel(QStringLiteral("举牌人"), Panel11), 0, 0);
    cmbHP = new QComboBox(Panel11);
    cmbHP->setEditable(true);
    cmbHP->setInsertPolicy(QComboBox::NoInsert);
    // No completion: with 10 and 11 admitted, a typed "1" must stay paddle 1 (and be refused),
    // not become 10 on the next Enter.
    cmbHP->setCompleter(nullptr);
    cmbHP->installEventFilter(this);
    cmbHP->lineEdit()->installEventFilter(this);
    input->addWidget(cmbHP, 0, 1);
    input->addWidget(new QLabel(QStringLiteral("号"), Panel11), 0, 2);
    SpeedButton16 = toolButton(QStringLiteral("更新号牌"), Panel11);
    input->addWidget(SpeedButton16, 0, 3);
    input->addWidget(new QLabel(QStringLiteral("举牌价"), Panel11), 1, 0);
    EditPrice = new NumberEdit(QStringLiteral("99999999.9999"), Panel11);
    EditPrice->installEventFilter(this);
    input->addWidget(EditPrice, 1, 1);
    lblUnit = new QLabel(QStringLiteral("万元"), Panel11);
    input->addWidget(lblUnit, 1, 2);
    auto* plusMinus = new QHBoxLayout;
    sbAdd = toolButton(QStringLiteral("+"), Panel11);
    sbAdd->setToolTip(QStringLiteral("增价一个增价幅度量"));
    sbSEPARATOR = toolButton(QStringLiteral("-"), Panel11);
    sbSEPARATOR->setToolTip(QStringLiteral("减少一个增价幅度量"));
    plusMinus->addWidget(sbAdd);
    plusMinus->addWidget(sbSEPARATOR);
    input->addLayout(plusMinus, 1, 3);
    input->addWidget(new QLabel(QStringLiteral("下一价位"), Panel11), 2, 0);
    EditNext = new NumberEdit(QStringLiteral("99999999.9999"), Panel11);
    EditNext->setReadOnly(true);
    input->addWidget(EditNext, 2, 1);
    sbPub = new QPushButton(QStringLiteral("确认"), Panel11);
    input->addWidget(sbPub, 2, 3);
    bidding->addLayout(input);
    EditMoneyStart = new NumberEdit(Panel11);
    EditMoneyStart->hide();
    // Watched only now that every control the filter looks at exists: moving a list into its
    // column restyles it, and the filter sees that.
    Panel11->installEventFilter(this);
    GridRes->view()->viewport()->installEventFilter(this);
    GridBids->view()->viewport()->installEventFilter(this);
    m_fitLotList = new QTimer(this);
    m_fitLotList->setSingleShot(true);
    m_fitLotList->setInterval(0);
    connect(m_fitLotList, &QTimer::timeout, this, [this] { FitLotList(); });
    m_resMargins = m_resBox->contentsMargins();
    ArrangeMiddle(false);

    // Bottom bar.
    auto* bottom = new QHBoxLayout;
    cmdCJ = new QPushButton(QStringLiteral("成交"), this);
    cmdLowPrice = new QPushButton(QStringLiteral("无人应价/未达保留价"), this);
    SpeedButton29 = new QPushButton(QStringLiteral("其他拍品关键信息"), this);
    cmdSHowXC = new QPushButton(ShowCaption, this);
    SpeedButton32 = new QPushButton(QStringLiteral("显示拍卖成果汇总表"), this);
    cmdPrintXC = new QPushButton(QStringLiteral("打印"), this);
    for (QPushButton* b : {cmdCJ, cmdLowPrice, SpeedButton29, cmdSHowXC, SpeedButton32, cmdPrintXC})
        bottom->addWidget(b);
    bottom->addStretch(1);
    root->addLayout(bottom);

    PopShowXC = new QMenu(this);
    N11 = PopShowXC->addAction(QStringLiteral("显示为本地小窗口"));
    N12 = PopShowXC->addAction(QStringLiteral("显示到2号大屏幕(投影)"));
    PopPrint = new QMenu(this);
    MenuItem2 = PopPrint->addAction(QStringLiteral("打印成交确认书"));
    MenuItem3 = PopPrint->addAction(QStringLiteral("打印最高报价确认书"));

    connect(sbSelectPub, &QToolButton::clicked, this, [this] { sbSelectPubClick(); });
    connect(GridRes, &DataGrid::rowChanged, this, [this](int) {
        if (!m_quietLotChange)
            dsResNowSaleAfterScroll();
    });
    connect(cmdEditStartPrice, &QPushButton::clicked, this, [this] { cmdEditStartPriceClick(); });
    connect(cmdLPHCP, &QPushButton::clicked, this, [this] { cmdLPHCPClick(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStartClick(); });
    connect(GridHP, &QTableWidget::cellClicked, this, [this](int r, int c) { GridHPClick(r, c); });
    connect(cmbHP->lineEdit(), &QLineEdit::returnPressed, this, [this] { EditPrice->setFocus(); });
    connect(EditPrice, &QLineEdit::returnPressed, this, [this] { sbPubClick(); });
    connect(EditPrice, &QLineEdit::textEdited, this, [this] {
        m_priceProposed = false;
        m_priceRefused = false;
    });
    connect(EditPrice, &QLineEdit::inputRejected, this, [this] {
        m_priceRefused = true;
        QApplication::beep();
        QToolTip::showText(EditPrice->mapToGlobal(QPoint(0, EditPrice->height())), MsgPriceRefused, EditPrice);
    });
    connect(sbPub, &QPushButton::clicked, this, [this] { sbPubClick(); });
    connect(sbAdd, &QToolButton::clicked, this, [this] { sbAddClick(); });
    connect(sbSEPARATOR, &QToolButton::clicked, this, [this] { sbSEPARATORClick(); });
    connect(cmdDec, &QPushButton::clicked, this, [this] { cmdDecClick(); });
    connect(SpeedButton13, &QToolButton::clicked, this, [this] { SpeedButton13Click(); });
    connect(chk2580, &QCheckBox::clicked, this, [this] { chk2580Click(); });
    connect(SpeedButton16, &QToolButton::clicked, this, [this] { SpeedButton16Click(); });
    connect(SpeedButton20, &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
    connect(SpeedButton21, &QToolButton::clicked, this, [this] { SpeedButton21Click(); });
    connect(SpeedButton22, &QToolButton::clicked, this, [this] { SpeedButton22Click(); });
    connect(cmdCJ, &QPushButton::clicked, this, [this] { cmdCJClick(); });
    connect(cmdLowPrice, &QPushButton::clicked, this, [this] { cmdLowPriceClick(); });
    connect(cmdSHowXC, &QPushButton::clicked, this, [this] { cmdSHowXCClick(); });
    connect(SpeedButton32, &QPushButton::clicked, this, [this] { SpeedButton32Click(); });
    connect(SpeedButton29, &QPushButton::clicked, this, [this] {
        // A close request left from an earlier announcement must not close the new chooser.
        Notifier().PubShowCloseTaken();
        ShowModelForPub(m_session.PubID(), CurLotID, m_session.Lot().PMSort, CurLotMainImage, this);
    });
    connect(N11, &QAction::triggered, this, [this] { N11Click(); });
    connect(N12, &QAction::triggered, this, [this] { N12Click(); });
    connect(cmdPrintXC, &QPushButton::clicked, this,
            [this] { PopPrint->popup(cmdPrintXC->mapToGlobal(QPoint(6, cmdPrintXC->height()))); });
    connect(MenuItem2, &QAction::triggered, this, [this] { MenuItem2Click(); });
    connect(MenuItem3, &QAction::triggered, this, [this] { MenuItem3Click(); });

    // Tab follows the layout, left to right and row by row: the announcement's row, the
    // officers' row, the lots, the bidding panel (the lot's buttons, the paddles, the stepping
    // row, then paddle, price and next price with the buttons beside them), the start button
    // and the bid log with its corrections, and the bottom bar. One chain serves both
    // arrangements of the page: what is hidden or disabled is passed over. The lists take the
    // keyboard in their views.
    const QList<QWidget*> tabChain = {
        EditPubNo, sbSelectPub, EditPubTitle, EditAddress, EditZCR, EditPMZC, EditJDR, EditJDJG,
        GridRes->view(), cmdEditStartPrice, cmdLPHCP,
        GridHP, EditStep, SpeedButton13, chk2580, cmb2580Unit, cmdDec,
        cmbHP, SpeedButton16, EditPrice, sbAdd, sbSEPARATOR, EditNext, sbPub,
        cmdStart, GridBids->view(), SpeedButton20, SpeedButton21, SpeedButton22,
        cmdCJ, cmdLowPrice, SpeedButton29, cmdSHowXC, SpeedButton32, cmdPrintXC};
    for (int i = 1; i < tabChain.size(); ++i)
        setTabOrder(tabChain.at(i - 1), tabChain.at(i));

    const std::pair<QObject*, const char*> names[] = {
        {EditPubNo, "EditPubNo"}, {sbSelectPub, "sbSelectPub"}, {EditPubTitle, "EditPubTitle"}, {EditZCR, "EditZCR"},
        {EditPMZC, "EditPMZC"}, {EditJDR, "EditJDR"}, {EditJDJG, "EditJDJG"}, {EditAddress, "EditAddress"},
        {GroupBoxRes, "GroupBoxRes"}, {GridRes, "GridRes"}, {cmdEditStartPrice, "cmdEditStartPrice"},
        {cmdLPHCP, "cmdLPHCP"}, {Panel9, "Panel9"}, {cmdStart, "cmdStart"}, {Panel11, "Panel11"}, {GridHP, "GridHP"},
        {EditStep, "EditStep"}, {lblUnit2, "lblUnit2"}, {SpeedButton13, "SpeedButton13"}, {chk2580, "chk2580"},
        {cmb2580Unit, "cmb2580Unit"}, {cmdDec, "cmdDec"}, {cmbHP, "cmbHP"}, {SpeedButton16, "SpeedButton16"},
        {EditPrice, "EditPrice"}, {lblUnit, "lblUnit"}, {sbAdd, "sbAdd"}, {sbSEPARATOR, "sbSEPARATOR"},
        {EditNext, "EditNext"}, {sbPub, "sbPub"}, {EditMoneyStart, "EditMoneyStart"}, {GroupBoxBids, "GroupBoxBids"},
        {GridBids, "GridBids"}, {Panel10, "Panel10"}, {SpeedButton20, "SpeedButton20"},
        {SpeedButton21, "SpeedButton21"}, {SpeedButton22, "SpeedButton22"}, {cmdCJ, "cmdCJ"},
        {cmdLowPrice, "cmdLowPrice"}, {SpeedButton29, "SpeedButton29"}, {cmdSHowXC, "cmdSHowXC"},
        {SpeedButton32, "SpeedButton32"}, {cmdPrintXC, "cmdPrintXC"}, {PopShowXC, "PopShowXC"}, {N11, "N11"},
        {N12, "N12"}, {PopPrint, "PopPrint"}, {MenuItem2, "MenuItem2"}, {MenuItem3, "MenuItem3"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));
}

bool TLiveBidPage::eventFilter(QObject* watched, QEvent* event)
{
    // A price the program put in the box (the proposed next price, a step) is replaced by what
    // the auctioneer types: the box selects it all when it gets the focus, and a click into it
    // selects it again rather than leaving the caret behind its decimals, where every digit
    // would be refused.
    if (watched == EditPrice) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_selectPriceOnRelease = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            if (!m_selectPriceOnRelease)
                EditPrice->selectAll();
            break;
        case QEvent::MouseButtonRelease:
            if ((m_selectPriceOnRelease || m_priceProposed) && !EditPrice->hasSelectedText())
                EditPrice->selectAll();
            m_selectPriceOnRelease = false;
            break;
        default:
            break;
        }
    }
    // A paddle is typed whole, never edited in its middle: the box shows the lot's first
    // admitted paddle, or the one clicked in the grid, and the paddle the auctioneer types must
    // replace it (8 typed over the 8 shown is paddle 8, not 88). So the box selects its text
    // however it gets the focus, and a click into it selects it again, focused or not; only
    // the arrow keys place the caret.
    if (watched == cmbHP && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason && cmbHP->lineEdit())
        cmbHP->lineEdit()->selectAll();
    if (cmbHP && watched == cmbHP->lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        cmbHP->lineEdit()->selectAll();
    if (watched == EditPubNo && event->type() == QEvent::MouseButtonDblClick) {
        sbSelectPubClick();
        return true;
    }
    if (watched == GridHP->viewport() && event->type() == QEvent::Resize)
        ResetGrid(m_gridN);
    if (watched == Panel11 && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        ArrangeMiddle(event->type() == QEvent::ShowToParent);
    if ((watched == GridRes->view()->viewport() || watched == GridBids->view()->viewport()) &&
        event->type() == QEvent::Resize && m_arrangedForBidding)
        m_fitLotList->start();
    return QWidget::eventFilter(watched, event);
}

namespace {

void MoveInto(QBoxLayout* box, int index, QWidget* w)
{
    if (box->indexOf(w) >= 0)
        return;
    if (QLayout* from = w->parentWidget() ? w->parentWidget()->layout() : nullptr)
        from->removeWidget(w);
    box->insertWidget(index, w);
}

} // namespace

// Before the start the lot list has the left column to itself, to choose from. While a lot
// runs the bidding panel needs that column, and the list, squeezed above it, would show the
// running lot as a sliver: the list spans the page's width instead, a few rows high, where the
// running lot's code, name and prices fit, above the bidding panel and the bid log.
void TLiveBidPage::ArrangeMiddle(bool bidding)
{
    if (m_middle->indexOf(GroupBoxRes) >= 0 && m_arrangedForBidding == bidding)
        return;
    m_arrangedForBidding = bidding;
    for (QWidget* w : {static_cast<QWidget*>(GroupBoxRes), Panel11, m_rightColumn})
        m_middle->removeWidget(w);
    if (bidding) {
        m_middle->addWidget(GroupBoxRes, 0, 0, 1, 2);
        m_middle->addWidget(Panel11, 1, 0);
        m_middle->addWidget(m_rightColumn, 1, 1);
        m_middle->setRowStretch(0, 0);
        m_middle->setColumnStretch(0, 1);
        m_middle->setColumnStretch(1, 1);
        // The lot's state line and buttons go over the bidding panel: beside the list they
        // would take the name's width, under it a lot's row, over the bid log some bids.
        MoveInto(m_biddingBox, 0, Panel9);
        MoveInto(m_biddingBox, 1, m_lotButtons);
        m_resBox->setContentsMargins(2, 2, 2, 2);
    } else {
        m_middle->addWidget(GroupBoxRes, 0, 0, 2, 1);
        m_middle->addWidget(Panel11, 1, 0);
        m_middle->addWidget(m_rightColumn, 0, 1, 2, 1);
        m_middle->setRowStretch(0, 1);
        m_middle->setColumnStretch(0, 3);
        m_middle->setColumnStretch(1, 2);
        MoveInto(m_rightBox, 0, Panel9);
        MoveInto(m_resBox, -1, m_lotButtons);
        m_resBox->setContentsMargins(m_resMargins);
    }
    m_middle->setRowStretch(1, 1);
    FitLotList();
    if (bidding)
        m_fitLotList->start();
}

// While a lot runs the lot list is exactly as high as its titles and the rows it shows need:
// the running lot's, and a few of its neighbours' where the bid log keeps its last eight bids
// in view all the same. Reckoned once the page's layout has settled (the lists' heights feed
// each other while it runs), from the height the page gives both lists together.
void TLiveBidPage::FitLotList()
{
    if (!m_arrangedForBidding) {
        GridRes->setMinimumHeight(0);
        GridRes->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    constexpr int BidRowsKept = 8;
    constexpr int MostLotRows = 5;
    const int lotRow = std::max(1, GridRes->rowHeight());
    const int gridChrome = GridRes->height() - GridRes->view()->viewport()->height();
    int rows = 1;
    if (GridRes->height() == GridRes->minimumHeight() && isVisible()) {
        const int lotChrome = GroupBoxRes->height() - GridRes->view()->viewport()->height();
        const int bidChrome = m_rightColumn->height() - GridBids->view()->viewport()->height();
        // From the lot list's top to the bid log's bottom: the page's own layout fixes both.
        const int both = m_rightColumn->geometry().bottom() - GroupBoxRes->geometry().top() + 1;
        const int spare =
            both - m_middle->verticalSpacing() - lotChrome - bidChrome - BidRowsKept * GridBids->rowHeight();
        rows = std::clamp(spare / lotRow, 1, MostLotRows);
    }
    const int height = gridChrome + rows * lotRow;
    if (GridRes->minimumHeight() != height || GridRes->maximumHeight() != height)
        GridRes->setFixedHeight(height);
}

// ---------------------------------------------------------------------------------------------
// The session's road and the boxes

void TLiveBidPage::TakeBoxes()
{
    m_session.Paddle = cmbHP->currentText();
    m_session.PriceText = EditPrice->text();
    m_session.NextText = EditNext->text();
    m_session.StepText = EditStep->text();
    m_session.MoneyStartText = EditMoneyStart->text();
    m_session.Use2580 = chk2580->isChecked();
    m_session.Unit = cmb2580Unit->currentIndex();
    m_session.Officers = {EditZCR->currentText(), EditPMZC->currentText(), EditJDR->currentText(),
                          EditJDJG->currentText(), EditAddress->currentText()};
}

void TLiveBidPage::ShowBoxes()
{
    auto show = [](QLineEdit* box, const QString& text) {
        if (box->text() != text)
            box->setText(text);
    };
    if (cmbHP->currentText() != m_session.Paddle) {
        const int index = cmbHP->findText(m_session.Paddle);
        if (index >= 0)
            cmbHP->setCurrentIndex(index);
        cmbHP->setEditText(m_session.Paddle);
    }
    if (EditPrice->text() != m_session.PriceText) {
        EditPrice->setText(m_session.PriceText);
        m_priceProposed = !m_session.PriceText.isEmpty();
        m_priceRefused = false;
        if (EditPrice->hasFocus())
            EditPrice->selectAll();
    }
    show(EditNext, m_session.NextText);
    show(EditStep, m_session.StepText);
    show(EditMoneyStart, m_session.MoneyStartText);
    ShowStepDigit();
}

void TLiveBidPage::ShowStepDigit()
{
    if (cmb2580Unit->currentIndex() != m_session.Unit)
        cmb2580Unit->setCurrentIndex(m_session.Unit);
}

bool TLiveBidPage::Sent(const Status& written)
{
    if (written)
        return true;
    qWarning() << "live page: hand-off not written:" << written.error();
    ShowError(Handoff::WriteErrorText, this);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Announcement and lots

void TLiveBidPage::sbSelectPubClick()
{
    int id = -1;
    QString code, title;
    if (!SelectPub(id, code, title, this))
        return;
    ChoosePub(id);
}

bool TLiveBidPage::ChoosePub(int pubId)
{
    const Status chosen = m_session.ChoosePub(pubId);
    if (!chosen) {
        qWarning() << "live page: announcement not read:" << chosen.error();
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    EditPubNo->setText(m_session.Pub().PubCode);
    EditPubTitle->setText(m_session.Pub().PubTitle);
    EditAddress->setEditText(m_session.Pub().SaleAddress);

    RreadyPubResListForSale(pubId);
    ReadyHistories();
    // An open push panel of the previous announcement closes itself.
    Notifier().RequestPubShowClose();
    ReadyWHBL();
    return true;
}

void TLiveBidPage::ReadyHistories()
{
    const Result<TOfficerHistories> h = LiveStore::OfficerHistories();
    if (!h) {
        qWarning() << "live page: officer histories not read:" << h.error();
        return;
    }
    fillHistory(EditZCR, h->ZCR);
    fillHistory(EditPMZC, h->PMZC);
    fillHistory(EditJDR, h->JDR);
    fillHistory(EditJDJG, h->JDJG);
    fillHistory(EditAddress, h->PMAddress);
}

bool TLiveBidPage::RreadyPubResListForSale(int pubId)
{
    Q_UNUSED(pubId);   // the session's announcement
    Result<TRowSet> rows = m_session.ReadLots();
    m_lotRows = rows.valueOr(TRowSet());
    if (!GridRes->SetRows(rows)) {
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    return true;
}

// Another window changed the announcement's lots. A lot that is running goes on untouched (its
// bids, its boxes, what the clerk has typed); only its neighbours in the list and their count
// are new. Any other lot is prepared again, as it may have been edited.
void TLiveBidPage::ReadLotsAgain()
{
    const Result<TRowSet> rows = m_session.ReadLots();
    if (!rows) {
        qWarning() << "live page: lots not read again:" << rows.error();
        ShowError(Msg::ReadDbError, this);
        return;
    }
    m_lotRows = *rows;
    const int lotId = m_session.Lot().ID;
    m_quietLotChange = true;
    GridRes->SetRows(rows);
    const bool located = lotId >= 0 && GridRes->LocateID(lotId);
    // No other row passes for the running lot when it has left the list.
    if (m_session.Started && !located)
        GridRes->setCurrentRow(-1);
    m_quietLotChange = false;
    if (m_session.Started)
        Panel9->setText(m_session.StatusLine());
    else
        dsResNowSaleAfterScroll();
}

void TLiveBidPage::ReadyWHBL()
{
    m_session.ReadRates();
}

void TLiveBidPage::dsResNowSaleAfterScroll()
{
    const int row = GridRes->currentRow();
    if (row < 0) {
        // No lot (an announcement without lots): nothing can be bid until one is chosen.
        ClearLot();
        return;
    }
    const int lotId = GridRes->currentID();
    const int saleStu = GridRes->value(row, QStringLiteral("SaleStu")).toInt();
    cmdLPHCP->setEnabled(saleStu == 2);
    cmdEditStartPrice->setEnabled(saleStu == 0);
    ReadyResSale(lotId);
    CurLotID = lotId;
}

void TLiveBidPage::ClearLot()
{
    m_session.ClearLot();
    CurLotID = -1;
    ShowBids();
    cmbHP->clear();
    cmbHP->setEditText(QString());
    m_gridN = 1;
    ResetGrid(1);
    Panel11->hide();
    Panel10->hide();
    cmdStart->setText(m_session.StartCaption());
    cmdStart->setEnabled(true);
    cmdStart->show();
    cmdCJ->setEnabled(false);
    cmdLowPrice->setEnabled(false);
    cmdLPHCP->setEnabled(false);
    cmdEditStartPrice->setEnabled(false);
    EditPrice->clear();
    m_priceProposed = false;
    m_priceRefused = false;
    EditNext->clear();
    EditStep->clear();
    EditMoneyStart->clear();
    Panel9->clear();
}

void TLiveBidPage::ReadyResSale(int lotId)
{
    cmdCJ->setEnabled(false);
    cmdLowPrice->setEnabled(false);

    TakeBoxes();   // the stepping digit and the officers as the operator left them
    const Status prepared = m_session.PrepareLot(lotId);
    if (!prepared) {
        qWarning() << "live page: lot" << lotId << "not read:" << prepared.error();
        ClearLot();
        return;
    }
    const TLotInfo& lot = m_session.Lot();
    cmdStart->setText(m_session.StartCaption());
    cmdStart->setEnabled(lot.SaleStu == 0);
    cmdStart->show();
    Panel10->hide();
    Panel11->hide();
    // A key refused on the previous lot says nothing about this one's empty box.
    m_priceRefused = false;

    const QString unit = lot.InYuan() ? QStringLiteral("元") : QStringLiteral("万元");
    lblUnit->setText(unit);
    lblUnit2->setText(unit);
    Panel9->setText(m_session.StatusLine());

    cmbHP->clear();
    cmbHP->addItems(m_session.Admitted());
    if (!m_session.Admitted().isEmpty())
        cmbHP->setCurrentIndex(0);
    else
        cmbHP->setEditText(QString());
    ShowBoxes();
    m_gridN = m_session.GridSide();
    ResetGrid(m_gridN);
    GridHP->setCurrentCell(0, 0);

    ShowBids();
    UpdateFinishButtons();
}

void TLiveBidPage::ResetGrid(int n)
{
    n = qMax(1, n);
    const int rowHeight = qMax(8, GridHP->viewport()->height() / n - 5);
    const int colWidth = qMax(8, GridHP->viewport()->width() / n - 5);
    GridHP->clear();
    GridHP->setRowCount(n);
    GridHP->setColumnCount(n);
    for (int i = 0; i < n; ++i) {
        GridHP->setRowHeight(i, rowHeight);
        GridHP->setColumnWidth(i, colWidth);
    }
    QFont font = GridHP->font();
    font.setPixelSize(qMax(12, rowHeight - 34));
    GridHP->setFont(font);
    const QStringList& admitted = m_session.Admitted();
    const int side = qMin(colWidth, rowHeight);
    for (int i = 0; i < admitted.size() && i < n * n; ++i) {
        auto* item = new QTableWidgetItem(admitted.at(i));
        item->setTextAlignment(Qt::AlignCenter);
        QFont f = font;
        f.setPixelSize(GetFontSize(font, admitted.at(i), side));
        item->setFont(f);
        GridHP->setItem(i / n, i % n, item);
    }
}

int TLiveBidPage::GridRowCount() const
{
    return GridHP->rowCount();
}

int TLiveBidPage::GetFontSize(const QFont& font, const QString& text, int side)
{
    // The largest size from 200 down that fits; text size grows with the font size, so a
    // binary search finds the same size as trying each in turn. Cached: every relayout asks
    // again for the same few texts and sides.
    static QHash<QString, int> cache;
    const QString key = font.family() + u'|' + QString::number(font.bold()) + u'|' + text + u'|' + QString::number(side);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    auto fits = [&](int size) {
        QFont f = font;
        f.setPixelSize(size);
        const QFontMetrics fm(f);
        return fm.horizontalAdvance(text) <= side && fm.height() <= side;
    };
    int lo = 8, hi = 200, best = 8;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (fits(mid)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (cache.size() > 4096)
        cache.clear();
    cache.insert(key, best);
    return best;
}

void TLiveBidPage::ReadySaleDetailed()
{
    m_session.ReadBids();
    ShowBids();
    UpdateFinishButtons();
}

void TLiveBidPage::ShowBids()
{
    GridBids->SetRows(BidRowSet(m_session.Bids()));
}

void TLiveBidPage::UpdateFinishButtons()
{
    if (Panel11->isHidden()) {
        cmdCJ->setEnabled(false);
        cmdLowPrice->setEnabled(false);
        return;
    }
    cmdLowPrice->setEnabled(true);
    cmdCJ->setEnabled(!m_session.Bids().isEmpty());
}

void TLiveBidPage::UpdateLotButtons()
{
    cmdLPHCP->setEnabled(m_session.CanReopen());
    cmdEditStartPrice->setEnabled(m_session.CanChangeStartPrice());
}

// Only the lot's own row is read again; the other rows of the list stay as they were read.
void TLiveBidPage::RefreshLotRow(bool prepareAgain)
{
    const int lotId = m_session.Lot().ID;
    const Result<TRowSet> fresh = m_session.LotRow();
    if (!fresh) {
        qWarning() << "live page: lot row not read:" << fresh.error();
    } else if (fresh->fields == m_lotRows.fields) {
        const int idField = m_lotRows.fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < m_lotRows.rows.size(); ++r) {
            if (m_lotRows.rows.at(r).value(idField).toInt() != lotId)
                continue;
            if (fresh->rows.isEmpty())
                m_lotRows.rows.removeAt(r);
            else
                m_lotRows.rows[r] = fresh->rows.first();
            break;
        }
    }
    m_quietLotChange = true;
    GridRes->SetRows(m_lotRows, true);
    m_quietLotChange = false;
    if (prepareAgain)
        dsResNowSaleAfterScroll();
}

// ---------------------------------------------------------------------------------------------
// Bidding

void TLiveBidPage::cmdStartClick()
{
    // No lot is sold on default fees and switches.
    if (SysParaUnreadable) {
        ShowError(Msg::ParaUnreadable, this);
        return;
    }
    TakeBoxes();
    switch (m_session.CheckStart(SysPara.CheckZCRInfo == 1)) {
    case TLiveSession::StartRefusal::NoPub:
        ShowMessage(MsgChoosePub, this);
        return;
    case TLiveSession::StartRefusal::NoLots:
        ShowMessage(MsgNoLots, this);
        return;
    case TLiveSession::StartRefusal::NotStartable:
        return;
    case TLiveSession::StartRefusal::QtyMissing:
        ShowMessage(MsgQtyMissing, this);
        return;
    case TLiveSession::StartRefusal::NeedOfficers:
        ShowMessage(MsgNeedOfficers, this);
        return;
    case TLiveSession::StartRefusal::None:
        break;
    }
    m_session.Start();
    ShowBoxes();
    Panel11->show();
    cmdStart->hide();
    UpdateFinishButtons();
    cmbHP->setFocus();

    if (!Sent(m_session.SendStart()))
        return;
    m_session.CorrectionsShown = true;
    Panel10->show();
}

void TLiveBidPage::GridHPClick(int row, int column)
{
    const QTableWidgetItem* item = GridHP->item(row, column);
    if (!item || item->text().isEmpty())
        return;
    TakeBoxes();
    m_session.PickPaddle(item->text());
    ShowBoxes();
    if (!Panel11->isHidden())
        EditPrice->setFocus();
}

bool TLiveBidPage::PaddleAcceptable(TLiveSession::BidCheck check)
{
    switch (check) {
    case TLiveSession::BidCheck::NotAdmitted:
        ShowMessage(MsgNotAdmitted, this);
        return false;
    case TLiveSession::BidCheck::NotInPool:
        ShowMessage(MsgNotInPool, this);
        return false;
    case TLiveSession::BidCheck::NoLot:
        return false;
    default:
        return true;
    }
}

void TLiveBidPage::sbPubClick()
{
    // The box still holds the price from before the refused key: never a bid nobody called.
    if (m_priceRefused) {
        ShowMessage(MsgPriceRefused, this);
        EditPrice->setFocus();
        EditPrice->selectAll();
        return;
    }
    TakeBoxes();
    const TLiveSession::BidCheck check = m_session.CheckBid(SysPara.JJHPNoReg);
    if (!PaddleAcceptable(check))
        return;
    if (check == TLiveSession::BidCheck::PriceNotAbove) {
        ShowMessage(QStringLiteral("输入价格错误！本次交易上次拍卖价是 ") + FormatFloat(QStringLiteral("0.00"), CurTopPrice) +
                        QStringLiteral("！"),
                    this);
        return;
    }
    const Result<TBidRow> stored = m_session.ConfirmBid(QDateTime::currentDateTime());
    if (!stored) {
        qWarning() << "live page: bid not stored:" << stored.error();
        ShowSaveFailure(MsgStoreBidFailed, stored.error(), this);
        return;
    }
    // The new bid goes on top of the list as it stands; the other rows are unchanged.
    const TRowSet all = BidRowSet(m_session.Bids());
    GridBids->PrependRow(all.rows.value(0), all);
    UpdateFinishButtons();
    ShowBoxes();
    ReadyNewPriceShow();
}

void TLiveBidPage::SpeedButton20Click()
{
    const std::optional<TBidRow> latest = m_session.LatestBid();
    if (!latest)
        return;
    if (!AskYesNoWarning(QStringLiteral("您确认删除报价总价为") + QString::number(latest->Total, 'g', 15) +
                             QStringLiteral("万的记录吗？"),
                         this, true))
        return;
    TakeBoxes();
    const Status deleted = m_session.DeleteLatest();
    if (!deleted) {
        qWarning() << "live page: bid not deleted:" << deleted.error();
        ShowError(Msg::DeleteError, this);
    }
    ShowBids();
    ShowBoxes();
    UpdateFinishButtons();
    ReadyNewPriceShow();
}

void TLiveBidPage::SpeedButton21Click()
{
    const std::optional<TBidRow> latest = m_session.LatestBid();
    if (!latest)
        return;
    const std::optional<TBidRow> edited = EditSaleDetail(*latest, m_session.Admitted(), m_session.Lot().Qty, this);
    if (!edited)
        return;
    TakeBoxes();
    m_session.LatestEdited(*edited);
    ShowBids();
    ShowBoxes();
    ReadyNewPriceShow();
}

void TLiveBidPage::SpeedButton16Click()
{
    if (m_session.Bids().isEmpty())
        return;
    TakeBoxes();
    // The new paddle must be one that could have made the bid, and the bid follows its bidder.
    if (!PaddleAcceptable(m_session.CheckPaddle(SysPara.JJHPNoReg)))
        return;
    const Status changed = m_session.ChangeLatestPaddle();
    if (!changed) {
        qWarning() << "live page: paddle not changed:" << changed.error();
        ShowError(MsgStoreBidFailed, this);
        return;
    }
    ShowBids();
    ReadyNewPriceShow();
}

void TLiveBidPage::SpeedButton22Click()
{
    ReadyNewPriceShow();
}

void TLiveBidPage::cmdLPHCPClick()
{
    if (!m_session.CanReopen())
        return;
    if (!AskYesNoWarning(QStringLiteral("您确认选定的拍品：") + m_session.Lot().ResName + QStringLiteral(" 要重新拍卖吗"),
                         this, true))
        return;
    const Status reopened = m_session.Reopen();
    if (!reopened) {
        qWarning() << "live page: re-auction not stored:" << reopened.error();
        return;
    }
    // The row shows status 0 and the lot is prepared again, as a lot change does.
    RefreshLotRow(true);
    Notifier().LotsChanged(m_session.PubID(), this);
}

void TLiveBidPage::cmdEditStartPriceClick()
{
    if (!m_session.CanChangeStartPrice())
        return;
    double value = m_session.Lot().MoneyStart;
    if (!InputAFloat(QStringLiteral("请输入新的起拍价格(以万为单位，如果是千，则为小数 比如 0.5000为五千)："),
                     QStringLiteral("999999.9999"), value, this))
        return;
    const Status changed = m_session.ChangeStartPrice(value);
    if (!changed) {
        qWarning() << "live page: start price not stored:" << changed.error();
        return;
    }
    RefreshLotRow(true);
    Notifier().LotsChanged(m_session.PubID(), this);
}

// ---------------------------------------------------------------------------------------------
// Price stepping

double TLiveBidPage::GetNext2580(double price)
{
    int unit = cmb2580Unit->currentIndex();
    const double r = PriceStep::Next2580(price, unit);
    cmb2580Unit->setCurrentIndex(unit);
    return r;
}

double TLiveBidPage::GetPrev2580(double price)
{
    int unit = cmb2580Unit->currentIndex();
    const double r = PriceStep::Prev2580(price, unit);
    cmb2580Unit->setCurrentIndex(unit);
    return r;
}

void TLiveBidPage::SetNew2580Unit(double price)
{
    cmb2580Unit->setCurrentIndex(PriceStep::New2580Unit(price));
}

void TLiveBidPage::sbAddClick()
{
    TakeBoxes();
    m_session.Raise();
    ShowBoxes();
}

void TLiveBidPage::sbSEPARATORClick()
{
    TakeBoxes();
    m_session.Lower();
    ShowBoxes();
}

void TLiveBidPage::cmdDecClick()
{
    TakeBoxes();
    if (!m_session.Cut())
        return;
    ShowBoxes();
    if (!Sent(m_session.SendPriceCut(m_session.PriceValue())))
        return;
    m_session.CorrectionsShown = true;
    Panel10->show();
}

void TLiveBidPage::SpeedButton13Click()
{
    ReadyNewPriceShow();
}

void TLiveBidPage::chk2580Click()
{
    ReadyNewPriceShow();
}

bool TLiveBidPage::HandleKey(QKeyEvent* event)
{
    if (!event || Panel11->isHidden())
        return false;
    switch (event->key()) {
    case Qt::Key_Plus:    // keypad plus, or Shift with the main-row "=" key
    case Qt::Key_Equal:   // the main-row plus key without Shift
        sbAddClick();
        return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:   // the main-row minus key with Shift
        sbSEPARATORClick();
        return true;
    default:
        return false;
    }
}

void TLiveBidPage::SetCanUseDec(bool enabled)
{
    cmdDec->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// Finishing

bool TLiveBidPage::FInishASale(int kind)
{
    const bool sale = kind == DealFinish::Sale;
    if (sale && !m_session.LatestBid())
        return false;
    // The fees of the deal come from the parameters; the bids stay stored until they are read.
    if (SysParaUnreadable) {
        ShowError(Msg::ParaUnreadable, this);
        return false;
    }
    if (sale && m_session.BelowReserve()) {
        if (!AskYesNoWarning(QStringLiteral("最高报价未达到设定的保留成交价：") +
                                 FormatFloat(QStringLiteral("0.00000"), m_session.Lot().MoneyLimit) +
                                 QStringLiteral("万\n") + QStringLiteral("是否继续确认成交？"),
                             this, true))
            return false;
    }
    DealFinish::Failure failure = DealFinish::Failure::None;
    const Result<DealFinish::TSaleResult> result =
        m_session.Finish(sale ? DealFinish::Sale : DealFinish::NoSale, SysPara.ServerCustStyle, DM->DefaultTLCust(),
                         QDateTime::currentDateTime(), &failure);
    if (!result) {
        qWarning() << "live page: result not stored:" << result.error();
        ShowSaveFailure(failure == DealFinish::Failure::Prepare ? MsgPrepareFailed : Msg::TransError, result.error(), this);
        return false;
    }
    Panel11->hide();
    return true;
}

void TLiveBidPage::cmdCJClick()
{
    const std::optional<TBidRow> latest = m_session.LatestBid();
    if (!m_session.Lot().IsValid() || !latest)
        return;
    // The confirmation names the paddle of the bid being knocked down, not whatever the paddle
    // box holds by now.
    if (!AskYesNoWarning(QStringLiteral("您确认当前拍卖已经成功完成吗？\n成交竞买人号牌为：") +
                             QString::number(latest->HPCode),
                         this, true))
        return;
    if (!FInishASale(DealFinish::Sale))
        return;
    AfterLotFinished();
    Sent(m_session.SendHammer(*latest));
}

// The lot is finished either way: its bidding panel closes and its row shows the new status.
void TLiveBidPage::AfterLotFinished()
{
    cmdStart->setEnabled(false);
    cmdCJ->setEnabled(false);
    cmdLowPrice->setEnabled(false);
    Panel10->hide();
    RefreshLotRow(false);
    UpdateLotButtons();
    Notifier().LotsChanged(m_session.PubID(), this);
}

void TLiveBidPage::MenuItem2Click()
{
    const TLotInfo& lot = m_session.Lot();
    if (!lot.IsValid()) {
        ShowWarning(QStringLiteral("没有可打印的记录！"), this);
        return;
    }
    if (lot.SaleStu != 1) {
        ShowWarning(QStringLiteral("选定的拍品不是已成交状态！"), this);
        return;
    }
    const Result<int> deal = DocDataStore::LatestSaleOfLot(*DM, lot.ID);
    if (!deal) {
        ShowMessageDetailed(MsgKind::Error, Msg::ReadDataError, deal.error(), this);
        return;
    }
    if (*deal < 0) {
        ShowWarning(QStringLiteral("选定的拍品的成交记录不存在！"), this);
        return;
    }
    ShowSaleEnsureDoc(*deal, true, this);
}

void TLiveBidPage::MenuItem3Click()
{
    if (EditPubNo->text().isEmpty()) {
        ShowWarning(QStringLiteral("您没有选择用于交易的公告！"), this);
        return;
    }
    const TLotInfo& lot = m_session.Lot();
    if (!lot.IsValid()) {
        ShowWarning(QStringLiteral("没有交易的拍品！"), this);
        return;
    }
    const std::optional<TBidRow> latest = m_session.LatestBid();
    if (!latest) {
        ShowWarning(QStringLiteral("还没有竞价记录！"), this);
        return;
    }
    ShowHighPriceDoc(latest->ID, lot.ResCode, lot.ResName, true, this);
}

void TLiveBidPage::cmdLowPriceClick()
{
    if (!m_session.Lot().IsValid())
        return;
    if (!AskYesNoWarning(QStringLiteral("您确认当前拍卖无人应价或未达到保留价（流拍）吗？"), this, true))
        return;
    if (!FInishASale(DealFinish::NoSale))
        return;
    AfterLotFinished();
    Sent(m_session.SendNoSale());
}

// ---------------------------------------------------------------------------------------------
// Display

void TLiveBidPage::ReadyNewPriceShow()
{
    if (!m_session.Lot().IsValid())
        return;
    TakeBoxes();
    Sent(m_session.SendRefresh());
}

void TLiveBidPage::cmdSHowXCClick()
{
    if (ShowWindowOpen) {
        Notifier().RequestDisplayClose();
        Notifier().SetDisplayShown(false);
        return;
    }
    // Beside the button: 6 pixels right of its left edge and 77 pixels above its top, where the
    // menu covers neither the button nor the lot being bid on.
    const QPoint button = cmdSHowXC->mapToGlobal(QPoint(0, 0));
    PopShowXC->popup(QPoint(button.x() + 6, button.y() - 77));
}

void TLiveBidPage::N11Click()
{
    OpenDisplay(OpenSmallDisplay);
}

void TLiveBidPage::N12Click()
{
    if (!UseScreen2())
        return;
    SetFBL();
    OpenDisplay(OpenScreen2Display);
}

// The opening hand-off goes first, so the display finds it at its first poll and replaces the
// initial template with it.
void TLiveBidPage::OpenDisplay(bool (*open)(int initialModelId))
{
    Notifier().DisplayCloseTaken();
    if (!Sent(m_session.SendOpening()))
        return;
    if (!open(2))
        return;
    Notifier().SetDisplayShown(true);
}

void TLiveBidPage::SpeedButton32Click()
{
    if (m_session.PubID() < 0) {
        ShowMessage(MsgChoosePub, this);
        return;
    }
    if (!ShowWindowOpen) {
        ShowMessage(QStringLiteral("大屏幕窗口没有启动！\n由于拍卖成果表显示在大屏幕，需要先启动大屏幕显示。"), this);
        return;
    }
    Sent(m_session.SendResultsSummary());
}
