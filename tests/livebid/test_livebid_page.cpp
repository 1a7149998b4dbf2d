// The live-bidding page driven as the operator drives it: choose an announcement, start a lot,
// bid by grid click and by typed paddle, step with keys, correct, knock down or pass, re-auction.
// Every case checks the rows in the database and the hand-off files on disk byte for byte.
#include "datagrid.h"
#include "formats.h"
#include "gbktext.h"
#include "livetaborder.h"
#include "messages.h"
#include "notifier.h"
#include "numberedit.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uInputAFloat.h"
#include "uLiveBid.h"
#include "uShowModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// The console's key preview: a key pressed on the focused control reaches the page first, and a
// key the page used goes no further.
class KeyPreview : public QObject {
public:
    explicit KeyPreview(TLiveBidPage* page) : m_page(page) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget())
            return m_page->HandleKey(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    TLiveBidPage* m_page;
};

QByteArray gbkFile(const QStringList& lines)
{
    QByteArray b;
    for (const QString& l : lines)
        b += ToGbk(l) + "\r\n";
    return b;
}

int g_displayOpened = 0;
int g_displayTemplate = -1;
bool g_displayOpens = true;
bool fakeOpenDisplay(int initialModelId)
{
    ++g_displayOpened;
    g_displayTemplate = initialModelId;
    return g_displayOpens;
}

QString today()
{
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month(), 2, 10, QChar(u'0')).arg(d.day());
}

} // namespace

// The page's controls, found by the names they carry. A control that is missing or of another
// type lands in `missing`.
class PageControls : public ControlFinder {
public:
    using ControlFinder::ControlFinder;

    QLineEdit* const EditPubNo = named<QLineEdit>("EditPubNo");
    QLineEdit* const EditPubTitle = named<QLineEdit>("EditPubTitle");
    QComboBox* const EditZCR = named<QComboBox>("EditZCR");
    QComboBox* const EditPMZC = named<QComboBox>("EditPMZC");
    QComboBox* const EditJDR = named<QComboBox>("EditJDR");
    QComboBox* const EditJDJG = named<QComboBox>("EditJDJG");
    QComboBox* const EditAddress = named<QComboBox>("EditAddress");
    DataGrid* const GridRes = named<DataGrid>("GridRes");
    QPushButton* const cmdEditStartPrice = named<QPushButton>("cmdEditStartPrice");
    QPushButton* const cmdLPHCP = named<QPushButton>("cmdLPHCP");
    QLabel* const Panel9 = named<QLabel>("Panel9");
    QPushButton* const cmdStart = named<QPushButton>("cmdStart");
    QWidget* const Panel11 = named<QWidget>("Panel11");
    QTableWidget* const GridHP = named<QTableWidget>("GridHP");
    NumberEdit* const EditStep = named<NumberEdit>("EditStep");
    QCheckBox* const chk2580 = named<QCheckBox>("chk2580");
    QComboBox* const cmb2580Unit = named<QComboBox>("cmb2580Unit");
    QPushButton* const cmdDec = named<QPushButton>("cmdDec");
    QComboBox* const cmbHP = named<QComboBox>("cmbHP");
    QToolButton* const SpeedButton16 = named<QToolButton>("SpeedButton16");
    NumberEdit* const EditPrice = named<NumberEdit>("EditPrice");
    QLabel* const lblUnit = named<QLabel>("lblUnit");
    QToolButton* const sbAdd = named<QToolButton>("sbAdd");
    QToolButton* const sbSEPARATOR = named<QToolButton>("sbSEPARATOR");
    NumberEdit* const EditNext = named<NumberEdit>("EditNext");
    QPushButton* const sbPub = named<QPushButton>("sbPub");
    DataGrid* const GridBids = named<DataGrid>("GridBids");
    QWidget* const Panel10 = named<QWidget>("Panel10");
    QToolButton* const SpeedButton20 = named<QToolButton>("SpeedButton20");
    QToolButton* const SpeedButton21 = named<QToolButton>("SpeedButton21");
    QToolButton* const SpeedButton22 = named<QToolButton>("SpeedButton22");
    QPushButton* const cmdCJ = named<QPushButton>("cmdCJ");
    QPushButton* const cmdLowPrice = named<QPushButton>("cmdLowPrice");
    QPushButton* const SpeedButton29 = named<QPushButton>("SpeedButton29");
    QPushButton* const cmdSHowXC = named<QPushButton>("cmdSHowXC");
    QPushButton* const SpeedButton32 = named<QPushButton>("SpeedButton32");
    QPushButton* const cmdPrintXC = named<QPushButton>("cmdPrintXC");
    QMenu* const PopShowXC = named<QMenu>("PopShowXC");
    QAction* const N11 = named<QAction>("N11");
};

class TestLiveBidPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void chooseAnnouncementAndStartLot();
    void startNeedsOfficersWhenAsked();
    void lotBidByTotalWithoutQuantityCannotStart();
    void announcementWithoutLotsClearsThePanel();
    void bidByGridClickAndTypedPaddle();
    void typedPaddleReplacesTheShownOne_data();
    void typedPaddleReplacesTheShownOne();
    void typedPaddleIsNotCompleted();
    void enterOnTheEmptiedPriceBoxChecksPaddleThenPrice();
    void lotTakenUpAgainProposesAboveTheStandingBid_data();
    void lotTakenUpAgainProposesAboveTheStandingBid();
    void tabFollowsTheLayout();
    void lotsChangedElsewhereAreReadAgain();
    void typedPriceReplacesTheProposedOne();
    void invalidBidIsRefusedAndStoresNothing_data();
    void invalidBidIsRefusedAndStoresNothing();
    void poolPaddleWithoutRegistrationWhenAllowed();
    void failedStoreKeepsTheTopPrice();
    void unreadableBidListLeavesNoBidOfAnotherLot();
    void keysStepThePriceOnce();
    void stepButtonsAndPriceCut();
    void smallPricesStepByTheIncrement();
    void deleteTheOnlyBid();
    void newPaddleForTheLatestBid();
    void yuanLotBidsInWholeYuan();
    void hammerWithoutReservePrompt();
    void hammerBelowReserveAsks();
    void hammerFailsWhenBillNumberCannotBeMade();
    void failingLotStatusRollsTheDealBack();
    void noSaleAndReAuction();
    void displayButtonsWriteTheOpeningAndResults();
    void changeTheStartPrice();
    void irreversibleStepsAskWithTheWarningIcon();
    void paddleFontFillsTheSmallerSideOfTheCell();
    void displayMenuOpensBesideTheButton();

private:
    void startLot(int row);
    // An announcement of its own with one lot (start 100, increment 10, by total, one piece),
    // the paddles `codes` admitted to it; chosen on the page.
    int paddlePub(const QList<int>& codes);
    void clickIntoPaddleBox();
    void bid(const QString& paddle, const QString& price);
    QByteArray paras() const { return ReadAllBytes(m_app->file("DisplayWork/Paras.txt")); }
    QByteArray modelId() const { return ReadAllBytes(m_app->file("DisplayWork/ModelID.txt")); }
    int bidCount() { return m_app->count("TSaleDetailed"); }
    QStringList refreshLines(const QString& total, const QString& price, const QString& usd, const QString& hkd,
                             const QString& eur, const QString& paddle) const;

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    std::unique_ptr<TLiveBidPage> m_page;
    std::unique_ptr<PageControls> m_ui;
    std::unique_ptr<KeyPreview> m_keys;
    int m_pub = -1, m_emptyPub = -1;
    int m_lot1 = -1, m_lotYuan = -1, m_lotNoQty = -1, m_lotPassed = -1;
    QList<int> m_bidders;
};

void TestLiveBidPage::init()
{
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    TestAppDir& a = *m_app;

    QVERIFY(a.exec("Update TPara Set EntName='华辰拍卖', EntAddress='北京路1号', BankName='工商银行', BankNo='6222', "
                   "OrderCity='北京市', OrderCitySmp='京', DefaultTLCust=300"));
    QVERIFY(a.dm().ReadPara());
    SysPara.EntName = QStringLiteral("华辰拍卖");
    SysPara.EntAddress = QStringLiteral("北京路1号");
    SysPara.BankName = QStringLiteral("工商银行");
    SysPara.BankNo = QStringLiteral("6222");
    SysPara.OrderCity = QStringLiteral("北京市");
    SysPara.OrderCitySmp = QStringLiteral("京");
    QVERIFY(a.exec("Update TWHBL Set USD=680, HKD=0, EUR=800"));

    m_pub = a.insert("Insert into TPubMain (PubCode, PubTitle, PMHName, SaleAddress) values "
                     "('GG-01', '春季公告', '春季拍卖会', '拍卖大厅')").toInt();
    m_emptyPub = a.insert("Insert into TPubMain (PubCode, PubTitle) values ('GG-02', '空公告')").toInt();
    const char* lotSql = "Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, MoneyStart, "
                         "MoneyStep, MoneyLimit, ServerCust, MoneyUnit, SaleStu, JJModelID, CJModelID, LPModelID) "
                         "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    m_lot1 = a.insert(lotSql, {m_pub, 1, "L-001", "山水画", 5, 0, 2, "幅", 100, 10, 150, 0, 0, 0, 5, 7, 6}).toInt();
    m_lotYuan = a.insert(lotSql, {m_pub, 2, "L-002", "玉壶", 6, 0, 4, "件", 5, 0.1, 5.2, 0, 1, 0, 5, 7, 6}).toInt();
    m_lotNoQty = a.insert(lotSql, {m_pub, 3, "L-003", "旧车", 10, 0, 0, "辆", 1, 0.1, 0, 0, 0, 0, 5, 7, 6}).toInt();
    m_lotPassed = a.insert(lotSql, {m_pub, 4, "L-004", "商铺", 4, 0, 1, "间", 50, 5, 0, 800, 0, 0, 5, 7, 6}).toInt();

    for (int code = 1; code <= 12; ++code)
        QVERIFY(a.exec("Insert into THP (HPCode) values (?)", {code}));
    for (int i = 1; i <= 11; ++i)
        m_bidders.append(a.insert("Insert into TBuy (UserType, Name, Code) values (0, ?, ?)",
                                  {QStringLiteral("竞买人%1").arg(i), QStringLiteral("B%1").arg(i)}).toInt());
    // Paddles 1-10 may bid on every lot; 11 only on the 元 lot; 50 is registered but not in the
    // pool; 12 is in the pool without a registration.
    for (int code = 1; code <= 10; ++code)
        QVERIFY(a.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?,?,?,1)",
                       {m_bidders.at(code - 1), m_pub, code}));
    const int reg11 = a.insert("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?,?,11,0)",
                               {m_bidders.at(10), m_pub}).toInt();
    QVERIFY(a.exec("Insert into TRegisterResDetail (MainID, ResID) values (?,?)", {reg11, m_lotYuan}));
    QVERIFY(a.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?,?,50,1)", {m_bidders.at(0), m_pub}));

    // The worked fee bands for the painting's type.
    QVERIFY(a.exec("Insert into TCastRate (ResType, MarketType, MinMoney, MaxMoney, Rate, RateZR, BXCust, OtherCust) "
                   "values (5, 0, 0, 100, 5, 3, 0.2, 0.1), (5, 0, 100, 1000000000, 3, 2, 0.1, 0)"));
    QVERIFY(a.exec("Insert into TFaceModel (ModelName, ModelType) values ('竞价', 5), ('系统名称', 0)"));
    QVERIFY(a.exec("Insert into TResFJ (MainID, FJType, FileName, AsMainMap) values (?, 0, 'a.JPG', 1)", {m_lot1}));

    m_msgs = std::make_unique<MessageRecorder>(true);
    m_page = std::make_unique<TLiveBidPage>();
    m_ui = std::make_unique<PageControls>(m_page.get());
    QVERIFY2(m_ui->missing.isEmpty(), qPrintable(m_ui->missing.join(u' ')));
    m_page->resize(1200, 800);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    m_keys = std::make_unique<KeyPreview>(m_page.get());
    qApp->installEventFilter(m_keys.get());
    QVERIFY(m_page->ChoosePub(m_pub));
}

void TestLiveBidPage::cleanup()
{
    if (m_keys)
        qApp->removeEventFilter(m_keys.get());
    TLiveBidPage::OpenSmallDisplay = ShowFaceModelSmall;
    m_keys.reset();
    m_ui.reset();
    m_page.reset();
    m_msgs.reset();
    m_app.reset();
    m_bidders.clear();
}

void TestLiveBidPage::startLot(int row)
{
    m_ui->GridRes->setCurrentRow(row);
    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QVERIFY(!m_ui->Panel11->isHidden());
}

void TestLiveBidPage::bid(const QString& paddle, const QString& price)
{
    m_ui->cmbHP->setEditText(paddle);
    m_ui->EditPrice->setText(price);
    m_ui->EditPrice->setFocus();
    QTest::keyClick(m_ui->EditPrice, Qt::Key_Return);
}

int TestLiveBidPage::paddlePub(const QList<int>& codes)
{
    TestAppDir& a = *m_app;
    const int pub = a.insert("Insert into TPubMain (PubCode, PubTitle) values ('GG-03', '秋季公告')").toInt();
    const int lot = a.insert("Insert into TRes (PubID, PMSort, ResCode, ResName, PriceStyle, Qty, MoneyStart, MoneyStep) "
                             "values (?, 1, 'Q-001', '瓷瓶', 0, 1, 100, 10)",
                             {pub}).toInt();
    for (int code : codes) {
        if (a.count("THP", "HPCode=?", {code}) == 0)
            a.exec("Insert into THP (HPCode) values (?)", {code});
        a.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?,?,?,1)",
               {m_bidders.at(code % 11), pub, code});
    }
    if (!m_page->ChoosePub(pub))
        return -1;
    return lot;
}

// Where a click leaves the caret behind the paddle shown.
void TestLiveBidPage::clickIntoPaddleBox()
{
    QLineEdit* box = m_ui->cmbHP->lineEdit();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
}

QStringList TestLiveBidPage::refreshLines(const QString& total, const QString& price, const QString& usd,
                                          const QString& hkd, const QString& eur, const QString& paddle) const
{
    return {"[<MainMapFile>]=" + m_app->file("DB/FJImage/a.JPG"), "[<当前日期>]=" + today(),
            "[<主办单位名称>]=华辰拍卖", "[<主办单位地址>]=北京路1号", "[<开户银行>]=工商银行", "[<拍品总数>]=4",
            "[<银行帐号>]=6222", "[<所属地市>]=北京市", "[<地市简称>]=京", "[<公告号>]=GG-01",
            "[<公告标题>]=春季公告", "[<拍卖会名称>]=春季拍卖会", "[<交易序号>]=1", "[<拍品类型>]=古玩字画",
            "[<起拍价>]=100.0000", "[<总价>]=" + total, "[<单价>]=" + price, "[<增价幅度>]=2、5、8 ",
            "[<美圆总价>]=" + usd, "[<港币总价>]=" + hkd, "[<欧圆总价>]=" + eur,
            "[<号牌>]=" + paddle, "[<单位>]=幅", "[<拍品编码>]=L-001", "[<拍品名称>]=山水画"};
}

void TestLiveBidPage::chooseAnnouncementAndStartLot()
{
    TLiveBidPage& p = *m_page;
    const PageControls& ui = *m_ui;
    QCOMPARE(p.CurPubID(), m_pub);
    QCOMPARE(ui.EditPubNo->text(), QStringLiteral("GG-01"));
    QCOMPARE(ui.EditPubTitle->text(), QStringLiteral("春季公告"));
    QCOMPARE(ui.EditAddress->currentText(), QStringLiteral("拍卖大厅"));
    QCOMPARE(ui.GridRes->rowCount(), 4);
    QCOMPARE(ui.GridRes->displayText(0, 3), QStringLiteral("古玩字画"));
    QCOMPARE(ui.GridRes->displayText(1, 9), QStringLiteral("元"));
    QCOMPARE(CurLotID, m_lot1);
    QCOMPARE(CurLotMainImage, m_app->file("DB/FJImage/a.JPG"));
    QCOMPARE(ui.Panel9->text(), QStringLiteral("该宗交易将对编号为 [GG-01] 共 4 宗拍品进行拍卖"));
    QCOMPARE(ui.cmdStart->text(), QStringLiteral("启动交易"));
    QVERIFY(ui.cmdStart->isEnabled());
    QVERIFY(ui.Panel11->isHidden());
    QVERIFY(!ui.cmdCJ->isEnabled());
    QVERIFY(!ui.cmdLowPrice->isEnabled());
    QVERIFY(ui.cmdEditStartPrice->isEnabled());
    QVERIFY(!ui.cmdLPHCP->isEnabled());
    QCOMPARE(ui.EditNext->text(), QStringLiteral("110.0000"));
    QCOMPARE(ui.EditStep->text(), QStringLiteral("10.00"));
    // The next lot has no main picture: the path of the previous one does not stay.
    ui.GridRes->setCurrentRow(1);
    QVERIFY(CurLotMainImage.isEmpty());
    QCOMPARE(CurLotID, m_lotYuan);
    ui.GridRes->setCurrentRow(0);

    // Eleven admitted paddles: a 4 x 4 grid filled row by row.
    QCOMPARE(p.AdmittedPaddles(), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "50"}));
    QCOMPARE(p.GridRowCount(), 4);
    QCOMPARE(ui.GridHP->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(ui.GridHP->item(1, 0)->text(), QStringLiteral("5"));
    QCOMPARE(ui.GridHP->item(2, 1)->text(), QStringLiteral("10"));
    QCOMPARE(ui.GridHP->item(2, 2)->text(), QStringLiteral("50"));
    QVERIFY(!ui.GridHP->item(3, 3));

    QTest::mouseClick(ui.cmdStart, Qt::LeftButton);
    QVERIFY(m_msgs->texts().isEmpty());
    QVERIFY(!ui.Panel11->isHidden());
    QVERIFY(ui.cmdStart->isHidden());
    QVERIFY(!ui.Panel10->isHidden());
    QVERIFY(ui.cmdLowPrice->isEnabled());
    QVERIFY(!ui.cmdCJ->isEnabled());
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("100.0000"));
    QCOMPARE(ui.cmb2580Unit->currentText(), QStringLiteral("十"));
    QCOMPARE(paras(), gbkFile({"[<MainMapFile>]=" + m_app->file("DB/FJImage/a.JPG"), "[<当前日期>]=" + today(),
                               "[<主办单位名称>]=华辰拍卖", "[<主办单位地址>]=北京路1号", "[<开户银行>]=工商银行",
                               "[<银行帐号>]=6222", "[<所属地市>]=北京市", "[<拍品总数>]=4", "[<地市简称>]=京",
                               "[<公告号>]=GG-01", "[<公告标题>]=春季公告", "[<拍卖会名称>]=春季拍卖会",
                               "[<交易序号>]=1", "[<拍品类型>]=古玩字画", "[<起拍价>]=100.0000",
                               "[<增价幅度>]=2、5、8 ", "[<号牌>]=  ", "[<总价>]=  ", "[<美圆总价>]=  ",
                               "[<港币总价>]=  ", "[<欧圆总价>]=  ", "[<单价>]=  ", "[<单位>]=幅",
                               "[<拍品编码>]=L-001", "[<拍品名称>]=山水画"}));
    QCOMPARE(modelId(), QByteArray("5\r\n") + QByteArray::number(m_lot1) + "\r\n");
}

void TestLiveBidPage::startNeedsOfficersWhenAsked()
{
    SysPara.CheckZCRInfo = 1;
    m_ui->EditZCR->setEditText("张三");
    m_ui->EditPMZC->setEditText("李四");
    m_ui->EditJDR->setEditText("王五");
    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList({TLiveBidPage::MsgNeedOfficers}));
    QVERIFY(m_ui->Panel11->isHidden());
    QVERIFY(!QFile::exists(m_app->file("DisplayWork/Paras.txt")));

    m_ui->EditJDJG->setEditText("公证处");
    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QVERIFY(!m_ui->Panel11->isHidden());
    bid("1", "120");
    QCOMPARE(m_app->value("Select ZCR||'/'||PMZC||'/'||JDR||'/'||JDJG||'/'||PMAddress from TSaleDetailed").toString(),
             QStringLiteral("张三/李四/王五/公证处/拍卖大厅"));

    // Choosing again offers what was used as history and keeps what is typed.
    QVERIFY(m_app->exec("Insert into TSaleDetailed (ZCR, PMAddress) values ('陈六', '')"));
    m_ui->EditZCR->setEditText("新主持");
    QVERIFY(m_page->ChoosePub(m_pub));
    QCOMPARE(m_ui->EditZCR->currentText(), QStringLiteral("新主持"));
    QCOMPARE(m_ui->EditZCR->count(), 2);
    QCOMPARE(m_ui->EditZCR->itemText(0), QStringLiteral("张三"));
    QCOMPARE(m_ui->EditZCR->itemText(1), QStringLiteral("陈六"));
    QCOMPARE(m_ui->EditJDJG->count(), 1);
    QCOMPARE(m_ui->EditAddress->count(), 1);   // empty values are no history
    QCOMPARE(m_ui->EditAddress->currentText(), QStringLiteral("拍卖大厅"));
}

void TestLiveBidPage::lotBidByTotalWithoutQuantityCannotStart()
{
    m_ui->GridRes->setCurrentRow(2);
    QCOMPARE(m_page->CurrentLot().ID, m_lotNoQty);
    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList({TLiveBidPage::MsgQtyMissing}));
    QVERIFY(m_ui->Panel11->isHidden());
    QVERIFY(!QFile::exists(m_app->file("DisplayWork/Paras.txt")));
}

void TestLiveBidPage::announcementWithoutLotsClearsThePanel()
{
    startLot(0);
    QVERIFY(m_page->ChoosePub(m_emptyPub));
    QCOMPARE(m_ui->GridRes->rowCount(), 0);
    QCOMPARE(CurLotID, -1);
    QVERIFY(m_ui->Panel11->isHidden());
    QVERIFY(m_ui->Panel10->isHidden());
    QCOMPARE(m_ui->cmbHP->count(), 0);
    QCOMPARE(m_page->GridRowCount(), 1);
    QVERIFY(!m_ui->GridHP->item(0, 0));
    QVERIFY(!m_ui->cmdCJ->isEnabled());
    QVERIFY(!m_ui->cmdLowPrice->isEnabled());

    // Nothing can be bid without a lot.
    m_ui->cmbHP->setEditText("1");
    m_ui->EditPrice->setText("500");
    m_page->sbPubClick();
    QCOMPARE(bidCount(), 0);
    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QCOMPARE(m_msgs->last(), TLiveBidPage::MsgNoLots);

    // A lot nobody registered for: a 1 x 1 empty grid and an empty paddle box.
    QVERIFY(m_app->exec("Insert into TRes (PubID, PMSort, ResCode, Qty, MoneyStart) values (?, 1, 'E-1', 1, 5)",
                        {m_emptyPub}));
    QVERIFY(m_page->ChoosePub(m_emptyPub));
    QVERIFY(m_page->CurrentLot().IsValid());
    QCOMPARE(m_page->GridRowCount(), 1);
    QVERIFY(!m_ui->GridHP->item(0, 0));
    QCOMPARE(m_ui->cmbHP->currentText(), QString());
    QVERIFY(CurLotMainImage.isEmpty());

    // The lot list that cannot be read is reported.
    m_msgs->clear();
    m_app->dm().SetFailPattern("from TRes where PubID");
    m_page->ChoosePub(m_pub);
    QCOMPARE(m_msgs->texts(), QStringList({Msg::ReadDbError}));
    QCOMPARE(CurLotID, -1);
    QVERIFY(m_ui->Panel11->isHidden());
}

// The auctioneer clicks a paddle, the box proposes the next price with its four decimals, and
// the price actually called is typed over it: by the keys alone, after a click into the box, or
// after coming back to it from another control.
void TestLiveBidPage::typedPriceReplacesTheProposedOne()
{
    const PageControls& ui = *m_ui;
    startLot(0);
    auto clickPaddle = [&](int column) {
        QTest::mouseClick(ui.GridHP->viewport(), Qt::LeftButton, {},
                          ui.GridHP->visualItemRect(ui.GridHP->item(0, column)).center());
    };
    auto storedTotal = [&] { return m_app->value("Select Total from TSaleDetailed Order by OcrOrder Desc").toDouble(); };

    clickPaddle(1);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("110.0000"));
    QCOMPARE(QApplication::focusWidget(), ui.EditPrice);
    QTest::keyClicks(ui.EditPrice, "125");
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("125"));
    QTest::keyClick(ui.EditPrice, Qt::Key_Return);
    QVERIFY(m_msgs->texts().isEmpty());
    QCOMPARE(bidCount(), 1);
    QCOMPARE(storedTotal(), 125.0);

    // Proposed again, then a click into the box where the caret would land behind the decimals.
    clickPaddle(2);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("155.0000"));
    QTest::mouseClick(ui.EditPrice, Qt::LeftButton, {}, QPoint(ui.EditPrice->width() - 4, ui.EditPrice->height() / 2));
    QTest::keyClicks(ui.EditPrice, "160");
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("160"));
    QTest::keyClick(ui.EditPrice, Qt::Key_Return);
    QCOMPARE(bidCount(), 2);
    QCOMPARE(storedTotal(), 160.0);

    // Back to the box from the paddle box, by click and by Tab: what it holds is replaced.
    for (const bool byTab : {false, true}) {
        ui.EditPrice->setText("170.0000");
        ui.cmbHP->setFocus();
        ui.cmbHP->setEditText("4");
        if (byTab) {
            ui.EditPrice->setFocus(Qt::TabFocusReason);
        } else {
            QTest::mouseClick(ui.EditPrice, Qt::LeftButton, {}, QPoint(ui.EditPrice->width() - 4, 4));
        }
        QCOMPARE(QApplication::focusWidget(), ui.EditPrice);
        QTest::keyClicks(ui.EditPrice, byTab ? "190" : "180");
        QCOMPARE(ui.EditPrice->text(), QString::fromLatin1(byTab ? "190" : "180"));
        QTest::keyClick(ui.EditPrice, Qt::Key_Return);
        QCOMPARE(storedTotal(), byTab ? 190.0 : 180.0);
    }
    QCOMPARE(bidCount(), 4);

    // A key the box refuses leaves the old text: Enter then stores nothing and says why, and
    // the next typing replaces the whole text.
    ui.EditPrice->setText("200.0000");
    ui.EditPrice->setFocus();
    ui.EditPrice->end(false);
    QTest::keyClick(ui.EditPrice, Qt::Key_5);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("200.0000"));
    QTest::keyClick(ui.EditPrice, Qt::Key_Return);
    QCOMPARE(m_msgs->texts(), QStringList{TLiveBidPage::MsgPriceRefused});
    QCOMPARE(bidCount(), 4);
    QTest::keyClicks(ui.EditPrice, "205");
    QTest::keyClick(ui.EditPrice, Qt::Key_Return);
    QCOMPARE(bidCount(), 5);
    QCOMPARE(storedTotal(), 205.0);
}

void TestLiveBidPage::bidByGridClickAndTypedPaddle()
{
    TLiveBidPage& p = *m_page;
    const PageControls& ui = *m_ui;
    startLot(0);

    // A click on paddle 2 takes the proposed next price once; the focus moves to the price.
    QTableWidgetItem* cell = ui.GridHP->item(0, 1);
    QTest::mouseClick(ui.GridHP->viewport(), Qt::LeftButton, {}, ui.GridHP->visualItemRect(cell).center());
    QCOMPARE(ui.cmbHP->currentText(), QStringLiteral("2"));
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("110.0000"));
    QVERIFY(p.PricePrefilled());
    QCOMPARE(QApplication::focusWidget(), ui.EditPrice);
    ui.EditPrice->setText("115");
    QTest::mouseClick(ui.GridHP->viewport(), Qt::LeftButton, {},
                      ui.GridHP->visualItemRect(ui.GridHP->item(0, 2)).center());
    QCOMPARE(ui.cmbHP->currentText(), QStringLiteral("3"));
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("115"));
    QTest::mouseClick(ui.GridHP->viewport(), Qt::LeftButton, {}, ui.GridHP->visualItemRect(cell).center());
    QTest::keyClick(ui.EditPrice, Qt::Key_Return);

    QVERIFY(m_msgs->texts().isEmpty());
    QCOMPARE(bidCount(), 1);
    auto q = m_app->dm().Select("Select PubID, PubNo, ResID, PMSort, DvpID, OcrOrder, JPTimes, HPCode, Price, Total, "
                                "OcrTime from TSaleDetailed");
    QVERIFY(q && q->next());
    QCOMPARE(q->value(0).toInt(), m_pub);
    QCOMPARE(q->value(1).toString(), QStringLiteral("GG-01"));
    QCOMPARE(q->value(2).toInt(), m_lot1);
    QCOMPARE(q->value(3).toInt(), 1);
    QCOMPARE(q->value(4).toInt(), m_bidders.at(1));
    QCOMPARE(q->value(5).toInt(), 1);
    QCOMPARE(q->value(6).toInt(), 1);
    QCOMPARE(q->value(7).toInt(), 2);
    QCOMPARE(q->value(8).toDouble(), 57.5);   // bids by total: unit price = total / 2
    QCOMPARE(q->value(9).toDouble(), 115.0);
    QVERIFY(qAbs(DbDateTimeFromText(q->value(10).toString()).secsTo(QDateTime::currentDateTime())) < 60);
    q.reset();
    QCOMPARE(CurTopPrice, 115.0);
    QCOMPARE(ui.EditNext->text(), QStringLiteral("125.0000"));   // 2-5-8 on 十: 115 -> 125
    QVERIFY(ui.EditPrice->text().isEmpty());
    QVERIFY(!p.PricePrefilled());
    QVERIFY(ui.cmdCJ->isEnabled());
    QCOMPARE(ui.GridBids->rowCount(), 1);
    QCOMPARE(paras(), gbkFile(refreshLines("115.0000", "57.5000", "16.9118", "115.0000", "14.3750", "2")));
    QCOMPARE(modelId(), QByteArray("5\r\n") + QByteArray::number(m_lot1) + "\r\n");

    // Typed paddle: Enter in the paddle box moves on to the price, Enter there confirms.
    ui.cmbHP->lineEdit()->clear();
    ui.cmbHP->setFocus();
    QTest::keyClicks(ui.cmbHP->lineEdit(), "3");
    QTest::keyClick(ui.cmbHP->lineEdit(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), ui.EditPrice);
    QTest::keyClicks(ui.EditPrice, "150");
    QTest::keyClick(ui.EditPrice, Qt::Key_Return);
    bid("2", "160");
    bid("2", "170");
    QCOMPARE(bidCount(), 4);
    QCOMPARE(m_app->value("Select group_concat(OcrOrder||':'||HPCode||':'||JPTimes, ' ') from "
                          "(Select * from TSaleDetailed order by ID)").toString(),
             QStringLiteral("1:2:1 2:3:1 3:2:2 4:2:3"));
    QCOMPARE(ui.GridBids->value(0, "OcrOrder").toInt(), 4);   // newest first
    QCOMPARE(CurTopPrice, 170.0);
}

void TestLiveBidPage::typedPaddleReplacesTheShownOne_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<double>("price");
    QTest::newRow("focused by the start") << "start" << 100.0;
    QTest::newRow("click right after the start") << "click" << 100.0;
    QTest::newRow("click after the bid list") << "bid list" << 100.0;
    QTest::newRow("click after a paddle grid click") << "grid" << 110.0;
    QTest::newRow("back by Shift+Tab") << "backtab" << 100.0;
    QTest::newRow("window activated again") << "reactivated" << 100.0;
}

// The paddle box shows the first admitted paddle when the lot starts, or the one clicked in the
// grid. However the clerk comes to it, the paddle typed replaces the one shown: 8 typed over 8
// is paddle 8, not 88, another admitted bidder whose bid the room would see.
void TestLiveBidPage::typedPaddleReplacesTheShownOne()
{
    QFETCH(QString, how);
    QFETCH(double, price);
    const int lot = paddlePub({8, 88});
    QCOMPARE(m_page->AdmittedPaddles(), QStringList({"8", "88"}));
    QLineEdit* box = m_ui->cmbHP->lineEdit();

    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), m_ui->cmbHP);
    QCOMPARE(m_ui->cmbHP->currentText(), QStringLiteral("8"));
    if (how == "click") {
        clickIntoPaddleBox();
    } else if (how == "bid list") {
        QTest::mouseClick(m_ui->GridBids->view()->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), m_ui->GridBids->view());
        clickIntoPaddleBox();
    } else if (how == "grid") {
        QTableWidgetItem* cell = m_ui->GridHP->findItems("88", Qt::MatchExactly).value(0);
        QVERIFY(cell);
        QTest::mouseClick(m_ui->GridHP->viewport(), Qt::LeftButton, {}, m_ui->GridHP->visualItemRect(cell).center());
        QCOMPARE(m_ui->cmbHP->currentText(), QStringLiteral("88"));
        QCOMPARE(QApplication::focusWidget(), m_ui->EditPrice);
        clickIntoPaddleBox();
        QCOMPARE(box->text(), QStringLiteral("88"));
    } else if (how == "backtab") {
        m_ui->SpeedButton16->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(m_ui->SpeedButton16, Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == "reactivated") {
        // The caret put behind the paddle by the arrow keys, then another window in between.
        QTest::keyClick(box, Qt::Key_End);
        QVERIFY(!box->hasSelectedText());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    }
    QCOMPARE(QApplication::focusWidget(), m_ui->cmbHP);
    QVERIFY2(box->selectedText() == box->text(), qPrintable(box->text() + " / " + box->selectedText()));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_8);
    QCOMPARE(m_ui->cmbHP->currentText(), QStringLiteral("8"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_ui->EditPrice);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(m_msgs->texts().isEmpty(), qPrintable(m_msgs->texts().join(u'|')));
    QCOMPARE(m_app->value("Select group_concat(HPCode||'/'||DvpID||'/'||Total) from TSaleDetailed where ResID=?", {lot})
                 .toString(),
             QStringLiteral("8/%1/%2").arg(m_bidders.at(8)).arg(price, 0, 'f', 1));

    // The arrow keys still place the caret: a paddle can be typed on after one.
    clickIntoPaddleBox();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_8);
    QCOMPARE(m_ui->cmbHP->currentText(), QStringLiteral("88"));
}

// The paddle box takes what the clerk typed, never an admitted paddle that begins with it:
// "1" where 10 and 11 are admitted is paddle 1, refused as not admitted, not a bid for 10.
void TestLiveBidPage::typedPaddleIsNotCompleted()
{
    TestAppDir& a = *m_app;
    const int pub = a.insert("Insert into TPubMain (PubCode, PubTitle) values ('GG-04', '冬季公告')").toInt();
    a.insert("Insert into TRes (PubID, PMSort, ResCode, ResName, PriceStyle, Qty, MoneyStart, MoneyStep) "
             "values (?, 1, 'Q-001', '瓷瓶', 0, 1, 100, 10)",
             {pub});
    for (int code : {10, 11})
        QVERIFY(a.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?,?,?,1)",
                       {m_bidders.at(code - 1), pub, code}));
    QVERIFY(m_page->ChoosePub(pub));
    QCOMPARE(m_page->AdmittedPaddles(), QStringList({"10", "11"}));

    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), m_ui->cmbHP);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    QCOMPARE(m_ui->cmbHP->currentText(), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(m_ui->cmbHP->currentText(), QStringLiteral("1"));
    QCOMPARE(QApplication::focusWidget(), m_ui->EditPrice);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(m_msgs->texts(), QStringList{TLiveBidPage::MsgNotAdmitted});
    QCOMPARE(bidCount(), 0);
}

// The bid just taken empties the price box. A paddle typed then, and Enter twice, is checked as
// any bid: first the paddle, then the price, which nobody called; nothing is stored either way.
void TestLiveBidPage::enterOnTheEmptiedPriceBoxChecksPaddleThenPrice()
{
    const int lot = paddlePub({10, 11});
    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "10");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(bidCount(), 1);
    QVERIFY(m_ui->EditPrice->text().isEmpty());
    const QByteArray shown = paras();

    const struct {
        const char* paddle;
        QString message;
    } cases[] = {{"1", TLiveBidPage::MsgNotAdmitted},
                 {"10", QStringLiteral("输入价格错误！本次交易上次拍卖价是 100.00！")}};
    for (const auto& c : cases) {
        m_msgs->clear();
        clickIntoPaddleBox();
        QTest::keyClicks(QApplication::focusWidget(), c.paddle);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_ui->EditPrice);
        QVERIFY(m_ui->EditPrice->text().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_msgs->texts(), QStringList{c.message});
    }
    QCOMPARE(m_app->count("TSaleDetailed", "ResID=?", {lot}), 1);
    QCOMPARE(CurTopPrice, 100.0);
    QCOMPARE(paras(), shown);
}

void TestLiveBidPage::lotTakenUpAgainProposesAboveTheStandingBid_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("standing");   // the stored bid's total in 万元
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<double>("stored");
    // 2-5-8 on the tens of the start price 100: 120 -> 150.
    QTest::newRow("stepped") << 0 << 120.0 << "150.0000" << 150.0;
    // Start 50 万元 stepped at 0.25 (below 10 the increment steps): the bid at the start price.
    QTest::newRow("bid at the start price") << 3 << 50.0 << "52.0000" << 52.0;
    // A 元 lot: 52000 元 stands, 2-5-8 on the thousands of its start 50000 gives 55000.
    QTest::newRow("yuan lot") << 1 << 5.2 << "55000.00" << 5.5;
}

// The program was closed while a lot ran: its bid stands in the database. Started again, the lot
// proposes the price after that bid, and the paddle and Enter, Enter record a bid above it.
void TestLiveBidPage::lotTakenUpAgainProposesAboveTheStandingBid()
{
    QFETCH(int, row);
    QFETCH(double, standing);
    QFETCH(QString, proposed);
    QFETCH(double, stored);
    const int lot = QList<int>{m_lot1, m_lotYuan, m_lotNoQty, m_lotPassed}.at(row);
    QVERIFY(m_app->exec("Insert into TSaleDetailed (PubID, ResID, OcrOrder, JPTimes, HPCode, DvpID, Price, Total) "
                        "values (?, ?, 1, 1, 1, ?, ?, ?)",
                        {m_pub, lot, m_bidders.at(0), standing, standing}));
    QVERIFY(m_page->ChoosePub(m_pub));
    m_ui->GridRes->setCurrentRow(row);
    QCOMPARE(m_page->CurrentLot().ID, lot);

    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QCOMPARE(m_ui->EditPrice->text(), proposed);
    QCOMPARE(m_ui->EditNext->text(), proposed);
    QCOMPARE(QApplication::focusWidget(), m_ui->cmbHP);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(m_msgs->texts().isEmpty(), qPrintable(m_msgs->texts().join(u'|')));
    QCOMPARE(m_app->count("TSaleDetailed", "ResID=? and OcrOrder=2 and HPCode=3 and abs(Total-?)<0.00001",
                          {lot, stored}),
             1);
}

// Tab walks the page as it is laid out, left to right and row by row, before the start and
// while a lot runs; hidden and disabled controls are passed over.
void TestLiveBidPage::tabFollowsTheLayout()
{
    // Round the page and back to its first control.
    auto walk = [this](int presses) {
        m_ui->EditPubNo->setFocus(Qt::OtherFocusReason);
        QStringList seen{LivePageFocusName(m_page.get())};
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.append(LivePageFocusName(m_page.get()));
        }
        return seen;
    };
    const QStringList before = LivePageTabWalk(false) + QStringList{"EditPubNo"};
    QCOMPARE(walk(int(before.size()) - 1), before);

    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QVERIFY(!m_ui->Panel10->isHidden());
    // The lot's buttons go over the bidding panel, shown once the page has laid itself out.
    QTRY_VERIFY(m_ui->cmdEditStartPrice->isVisible());
    const QStringList bidding = LivePageTabWalk(true) + QStringList{"EditPubNo"};
    QCOMPARE(walk(int(bidding.size()) - 1), bidding);
    // Shift+Tab goes the same way back.
    m_ui->EditJDJG->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(LivePageFocusName(m_page.get()), QStringLiteral("EditJDR"));
}

// Another window (an import, the lot editor, the catalogue's moves, a deal given up) changed
// the announcement's lots: the page lists them again. A lot not running is prepared again; a
// running lot goes on with its bids and what the clerk has typed.
void TestLiveBidPage::lotsChangedElsewhereAreReadAgain()
{
    const PageControls& ui = *m_ui;
    const char* addLot = "Insert into TRes (PubID, PMSort, ResCode, ResName, Qty, MoneyStart, MoneyStep) "
                         "values (?, ?, ?, '新拍品', 1, 10, 1)";
    QVERIFY(m_app->exec(addLot, {m_pub, 5, "L-005"}));
    QVERIFY(m_app->exec("Update TRes Set MoneyStart=200 where ID=?", {m_lot1}));
    Notifier().LotsChanged(m_pub);
    QCOMPARE(ui.GridRes->rowCount(), 5);
    QCOMPARE(ui.GridRes->value(4, "ResCode").toString(), QStringLiteral("L-005"));
    QCOMPARE(ui.Panel9->text(), QStringLiteral("该宗交易将对编号为 [GG-01] 共 5 宗拍品进行拍卖"));
    QCOMPARE(CurLotID, m_lot1);
    QCOMPARE(ui.EditNext->text(), QStringLiteral("210.0000"));   // prepared again with its new price

    // Another announcement's lots, or the page's own change, leave the list alone.
    QVERIFY(m_app->exec(addLot, {m_pub, 6, "L-006"}));
    Notifier().LotsChanged(m_emptyPub);
    Notifier().LotsChanged(m_pub, m_page.get());
    QCOMPARE(ui.GridRes->rowCount(), 5);

    // A running lot with a bid, and a paddle and price typed but not yet confirmed.
    startLot(0);
    bid("1", "220");
    ui.cmbHP->setEditText("2");
    ui.EditPrice->setFocus();
    QTest::keyClicks(ui.EditPrice, "250");
    QVERIFY(m_app->exec(addLot, {m_pub, 7, "L-007"}));
    QVERIFY(m_app->exec("Update TRes Set ResName='改名的山水画' where ID=?", {m_lot1}));
    Notifier().LotsChanged(m_pub);
    QCOMPARE(ui.GridRes->rowCount(), 7);
    QCOMPARE(ui.GridRes->currentID(), m_lot1);
    QCOMPARE(ui.Panel9->text(), QStringLiteral("该宗交易将对编号为 [GG-01] 共 7 宗拍品进行拍卖"));
    QVERIFY(!ui.Panel11->isHidden());
    QCOMPARE(m_page->Bids().size(), 1);
    QCOMPARE(CurTopPrice, 220.0);
    QCOMPARE(ui.cmbHP->currentText(), QStringLiteral("2"));
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("250"));
    QCOMPARE(QApplication::focusWidget(), ui.EditPrice);
    QTest::keyClick(ui.EditPrice, Qt::Key_Return);
    QVERIFY2(m_msgs->texts().isEmpty(), qPrintable(m_msgs->texts().join(u'|')));
    QCOMPARE(m_app->count("TSaleDetailed", "ResID=? and OcrOrder=2 and HPCode=2 and Total=250", {m_lot1}), 1);

    // A list that cannot be read says so and keeps what it showed.
    m_app->dm().SetFailPattern("from TRes where PubID");
    Notifier().LotsChanged(m_pub);
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(m_msgs->texts(), QStringList{Msg::ReadDbError});
    QCOMPARE(ui.GridRes->rowCount(), 7);
    QCOMPARE(ui.GridRes->currentID(), m_lot1);
    QVERIFY(!ui.Panel11->isHidden());

    // The running lot moved to another announcement: no other row stands for it, and it runs on.
    m_msgs->clear();
    QVERIFY(m_app->exec("Update TRes Set PubID=? where ID=?", {m_emptyPub, m_lot1}));
    Notifier().LotsChanged(m_pub);
    QCOMPARE(ui.GridRes->rowCount(), 6);
    QCOMPARE(ui.GridRes->currentRow(), -1);
    QCOMPARE(m_page->CurrentLot().ID, m_lot1);
    QVERIFY(!ui.Panel11->isHidden());
    QVERIFY(m_msgs->texts().isEmpty());
}

void TestLiveBidPage::invalidBidIsRefusedAndStoresNothing_data()
{
    QTest::addColumn<QString>("paddle");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::newRow("paddle not admitted to the lot") << "11" << "130" << TLiveBidPage::MsgNotAdmitted;
    QTest::newRow("paddle not in the pool") << "50" << "130" << TLiveBidPage::MsgNotInPool;
    QTest::newRow("text that is no paddle") << "abc" << "130" << TLiveBidPage::MsgNotAdmitted;
    QTest::newRow("price equal to the top") << "3" << "120" << "输入价格错误！本次交易上次拍卖价是 120.00！";
    QTest::newRow("price below the top") << "3" << "119.9999" << "输入价格错误！本次交易上次拍卖价是 120.00！";
    QTest::newRow("empty price") << "3" << "" << "输入价格错误！本次交易上次拍卖价是 120.00！";
}

void TestLiveBidPage::invalidBidIsRefusedAndStoresNothing()
{
    QFETCH(QString, paddle);
    QFETCH(QString, price);
    QFETCH(QString, message);
    startLot(0);
    bid("1", "120");
    const QByteArray before = paras();
    m_msgs->clear();

    bid(paddle, price);
    QCOMPARE(m_msgs->texts(), QStringList({message}));
    QCOMPARE(bidCount(), 1);
    QCOMPARE(CurTopPrice, 120.0);
    QCOMPARE(m_ui->EditPrice->text(), price);
    QCOMPARE(paras(), before);
}

void TestLiveBidPage::poolPaddleWithoutRegistrationWhenAllowed()
{
    SysPara.JJHPNoReg = true;
    startLot(0);
    bid("12", "120");
    QVERIFY(m_msgs->texts().isEmpty());
    QCOMPARE(m_app->value("Select DvpID from TSaleDetailed where HPCode=12").toInt(), -1);
    // A code outside the pool stays refused.
    bid("77", "130");
    QCOMPARE(m_msgs->texts(), QStringList({TLiveBidPage::MsgNotInPool}));
    QCOMPARE(bidCount(), 1);
}

void TestLiveBidPage::failedStoreKeepsTheTopPrice()
{
    startLot(0);
    bid("1", "120");
    const QByteArray before = paras();
    m_app->dm().SetFailPattern("Insert into TSaleDetailed");
    bid("2", "150");
    QCOMPARE(m_msgs->texts(), QStringList({TLiveBidPage::MsgStoreBidFailed}));
    QCOMPARE(bidCount(), 1);
    QCOMPARE(CurTopPrice, 120.0);
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("150"));
    QCOMPARE(paras(), before);

    // Once the database takes it again, the same price goes through.
    m_app->dm().SetFailPattern(QString());
    QTest::keyClick(m_ui->EditPrice, Qt::Key_Return);
    QCOMPARE(bidCount(), 2);
    QCOMPARE(CurTopPrice, 150.0);
}

void TestLiveBidPage::unreadableBidListLeavesNoBidOfAnotherLot()
{
    TLiveBidPage& p = *m_page;
    const PageControls& ui = *m_ui;
    startLot(0);
    bid("1", "120");
    // The shop's bids cannot be read: the painting's bid must not pass for the shop's.
    m_app->dm().SetFailPattern("Order by OcrOrder Desc");
    ui.GridRes->setCurrentRow(3);
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(p.CurrentLot().ID, m_lotPassed);
    QVERIFY(p.Bids().isEmpty());
    QCOMPARE(ui.GridBids->rowCount(), 0);
    QCOMPARE(CurTopPrice, 0.0);
    QTest::mouseClick(ui.cmdStart, Qt::LeftButton);
    QVERIFY(!ui.cmdCJ->isEnabled());
    QTest::mouseClick(ui.SpeedButton22, Qt::LeftButton);
    QVERIFY(FromGbk(paras()).contains("[<总价>]=\r\n"));
    QVERIFY(FromGbk(paras()).contains("[<号牌>]=\r\n"));
    QCOMPARE(m_app->count("TSaleSuccess"), 0);
}

void TestLiveBidPage::keysStepThePriceOnce()
{
    TLiveBidPage& p = *m_page;
    const PageControls& ui = *m_ui;
    startLot(0);
    ui.EditPrice->setFocus();
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("100.0000"));
    QTest::keyClick(ui.EditPrice, Qt::Key_Plus, Qt::ShiftModifier);   // Shift + "="
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("120.0000"));
    QTest::keyClick(ui.EditPrice, Qt::Key_Minus);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("100.0000"));
    QTest::keyClick(ui.EditPrice, Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("120.0000"));
    QTest::keyClick(ui.EditPrice, Qt::Key_Equal);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("150.0000"));
    QTest::keyClick(ui.EditPrice, Qt::Key_Underscore, Qt::ShiftModifier);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("120.0000"));
    // "-" never goes below the start price plus one increment's room.
    QTest::keyClick(ui.EditPrice, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("100.0000"));
    QTest::keyClick(ui.EditPrice, Qt::Key_Minus);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("100.0000"));

    // Enter confirms the stepped price.
    ui.cmbHP->setEditText("4");
    QTest::keyClick(ui.EditPrice, Qt::Key_Plus);
    QTest::keyClick(ui.EditPrice, Qt::Key_Return);
    QCOMPARE(m_app->value("Select Total from TSaleDetailed").toDouble(), 120.0);

    // While the bidding panel is hidden the keys are left alone.
    m_ui->GridRes->setCurrentRow(3);
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
    QVERIFY(!p.HandleKey(&plus));
}

void TestLiveBidPage::stepButtonsAndPriceCut()
{
    TLiveBidPage& p = *m_page;
    const PageControls& ui = *m_ui;
    p.SetCanUseDec(true);
    startLot(0);

    // "+" on an empty box copies the proposed next price; with stepping off it adds the increment.
    ui.EditPrice->clear();
    QTest::mouseClick(ui.sbAdd, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("110.0000"));
    ui.chk2580->setChecked(false);
    QTest::mouseClick(ui.sbAdd, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("120.0000"));
    QTest::mouseClick(ui.sbSEPARATOR, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("110.0000"));
    ui.chk2580->setChecked(true);

    // The cut before any bid: 2-5-8 down from 100 on 十 gives 98, sent to the display.
    ui.EditPrice->setText("100.0000");
    QTest::mouseClick(ui.cmdDec, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("98.0000"));
    const QByteArray cut = paras();
    QVERIFY(cut.contains(ToGbk("[<起始价>]=98.0000\r\n[<起拍价>]=98.0000\r\n")));
    QCOMPARE(FromGbk(cut).split("\r\n", Qt::SkipEmptyParts).size(), 22);
    QCOMPARE(m_app->value("Select MoneyStart from TRes where ID=?", {m_lot1}).toDouble(), 100.0);

    // An emptied box is no price to cut from: the room is never sent a start price of 0.
    ui.EditPrice->clear();
    QTest::mouseClick(ui.cmdDec, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QString());
    QCOMPARE(paras(), cut);

    // A stepped cut that would fall below the latest bid changes nothing and writes nothing.
    bid("1", "110");
    ui.EditPrice->setText("120.0000");
    ui.cmb2580Unit->setCurrentIndex(1);   // 十: one step down from 120 is 100, below the bid
    const QByteArray before = paras();
    QTest::mouseClick(ui.cmdDec, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("120.0000"));
    QCOMPARE(paras(), before);
    QVERIFY(m_msgs->texts().isEmpty());

    // "-" that would fall below the latest bid keeps the price, and its step moves the digit:
    // 1000 on 百 steps to 980, which puts the digit on 十.
    bid("2", "990");
    ui.EditPrice->setText("1000.0000");
    ui.cmb2580Unit->setCurrentIndex(2);
    QTest::mouseClick(ui.sbSEPARATOR, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("1000.0000"));
    QCOMPARE(ui.cmb2580Unit->currentText(), QStringLiteral("十"));
    QTest::mouseClick(ui.sbAdd, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("1020.0000"));
}

// Lots priced below 10 in their unit: 2-5-8 stepping (on by default) has no digit to step there,
// so the increment moves the price and the proposed next price stays above the latest bid.
void TestLiveBidPage::smallPricesStepByTheIncrement()
{
    TLiveBidPage& p = *m_page;
    const PageControls& ui = *m_ui;
    const char* lotSql = "Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, MoneyStart, "
                         "MoneyStep, MoneyLimit, ServerCust, MoneyUnit, SaleStu, JJModelID, CJModelID, LPModelID) "
                         "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    QVERIFY(m_app->insert(lotSql, {m_pub, 5, "L-005", "铜镜", 6, 0, 1, "件", 1, 0.1, 0, 0, 0, 0, 5, 7, 6}).isValid());
    QVERIFY(m_app->insert(lotSql, {m_pub, 6, "L-006", "瓷碗", 6, 0, 1, "件", 0.0005, 0.0001, 0, 0, 1, 0, 5, 7, 6})
                .isValid());
    QVERIFY(p.ChoosePub(m_pub));
    QCOMPARE(ui.GridRes->rowCount(), 6);

    // 1 万元, increment 0.1.
    startLot(4);
    QVERIFY(ui.chk2580->isChecked());
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("1.0000"));
    QCOMPARE(ui.EditNext->text(), QStringLiteral("1.1000"));
    QTest::mouseClick(ui.sbAdd, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("1.1000"));
    ui.EditPrice->setFocus();
    QTest::keyClick(ui.EditPrice, Qt::Key_Plus);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("1.2000"));
    ui.cmbHP->setEditText("1");
    QTest::keyClick(ui.EditPrice, Qt::Key_Return);
    QVERIFY(m_msgs->texts().isEmpty());
    QCOMPARE(ui.EditNext->text(), QStringLiteral("1.3000"));

    // A paddle click takes the proposed price, and Enter bids it.
    QTest::mouseClick(ui.GridHP->viewport(), Qt::LeftButton, {},
                      ui.GridHP->visualItemRect(ui.GridHP->item(0, 1)).center());
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("1.3000"));
    QTest::keyClick(ui.EditPrice, Qt::Key_Return);
    QVERIFY2(m_msgs->texts().isEmpty(), qPrintable(m_msgs->texts().join('|')));
    QCOMPARE(bidCount(), 2);
    QCOMPARE(CurTopPrice, 1.3);
    QCOMPARE(ui.EditNext->text(), QStringLiteral("1.4000"));

    // "-" steps down by the increment, never below the latest bid.
    ui.EditPrice->setText("1.5000");
    QTest::mouseClick(ui.sbSEPARATOR, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("1.4000"));
    QTest::mouseClick(ui.sbSEPARATOR, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("1.3000"));
    QTest::mouseClick(ui.sbSEPARATOR, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("1.3000"));

    // 9.9 rises to 10, from where the digit steps again.
    bid("3", "9.9");
    QCOMPARE(ui.EditNext->text(), QStringLiteral("10.0000"));
    ui.EditPrice->setText("10.0000");
    QTest::mouseClick(ui.sbAdd, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("12.0000"));

    // Deleting the latest bid proposes the bid before it plus the increment.
    m_msgs->answerNext(true);
    QTest::mouseClick(ui.SpeedButton20, Qt::LeftButton);
    QCOMPARE(CurTopPrice, 1.3);
    QCOMPARE(ui.EditNext->text(), QStringLiteral("1.4000"));

    // 5 元, increment 1 元.
    m_msgs->clear();
    startLot(5);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("5.00"));
    QTest::mouseClick(ui.sbAdd, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("6.00"));
    bid("2", "9");
    QVERIFY2(m_msgs->texts().isEmpty(), qPrintable(m_msgs->texts().join('|')));
    QCOMPARE(ui.EditNext->text(), QStringLiteral("10.00"));
    ui.EditPrice->setText("9.00");
    QTest::mouseClick(ui.sbAdd, Qt::LeftButton);
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("10.00"));
}

void TestLiveBidPage::deleteTheOnlyBid()
{
    const PageControls& ui = *m_ui;
    startLot(0);
    bid("1", "110.5");
    QCOMPARE(bidCount(), 1);
    m_msgs->answerNext(true);
    QTest::mouseClick(ui.SpeedButton20, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList({"您确认删除报价总价为110.5万的记录吗？"}));
    QCOMPARE(bidCount(), 0);
    QCOMPARE(CurTopPrice, 100.0);   // the start price
    QCOMPARE(ui.EditNext->text(), QStringLiteral("110.0000"));
    QVERIFY(!ui.cmdCJ->isEnabled());
    QVERIFY(ui.cmdLowPrice->isEnabled());
    QCOMPARE(ui.GridBids->rowCount(), 0);
    QCOMPARE(paras(), gbkFile(refreshLines("", "", "0.0000", "0.0000", "0.0000", "")));

    // The next bid must now exceed the start price.
    m_msgs->clear();
    bid("1", "100");
    QCOMPARE(m_msgs->texts(), QStringList({"输入价格错误！本次交易上次拍卖价是 100.00！"}));
    QCOMPARE(bidCount(), 0);

    // Declining the question keeps the bid.
    bid("1", "105");
    m_msgs->answerNext(false);
    QTest::mouseClick(ui.SpeedButton20, Qt::LeftButton);
    QCOMPARE(bidCount(), 1);
}

void TestLiveBidPage::newPaddleForTheLatestBid()
{
    const PageControls& ui = *m_ui;
    startLot(0);
    bid("2", "120");
    ui.cmbHP->setEditText("11");
    QTest::mouseClick(ui.SpeedButton16, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList({TLiveBidPage::MsgNotAdmitted}));
    QCOMPARE(m_app->value("Select HPCode from TSaleDetailed").toInt(), 2);

    m_msgs->clear();
    ui.cmbHP->setEditText(" 3 ");
    QTest::mouseClick(ui.SpeedButton16, Qt::LeftButton);
    QVERIFY(m_msgs->texts().isEmpty());
    auto q = m_app->dm().Select("Select HPCode, DvpID, JPTimes, OcrOrder from TSaleDetailed");
    QVERIFY(q && q->next());
    QCOMPARE(q->value(0).toInt(), 3);
    QCOMPARE(q->value(1).toInt(), m_bidders.at(2));   // the bidder follows the paddle
    QCOMPARE(q->value(2).toInt(), 1);
    QCOMPARE(q->value(3).toInt(), 1);
    q.reset();
    QCOMPARE(paras(), gbkFile(refreshLines("120.0000", "60.0000", "17.6471", "120.0000", "15.0000", "3")));
}

void TestLiveBidPage::yuanLotBidsInWholeYuan()
{
    const PageControls& ui = *m_ui;
    startLot(1);
    QCOMPARE(ui.lblUnit->text(), QStringLiteral("元"));
    QCOMPARE(ui.EditPrice->text(), QStringLiteral("50000.00"));
    QCOMPARE(ui.EditStep->text(), QStringLiteral("1000.00"));
    QCOMPARE(ui.cmb2580Unit->currentText(), QStringLiteral("千"));
    // The next price keeps the unit's format whether the lot opens, takes a bid or loses one.
    QCOMPARE(ui.EditNext->text(), QStringLiteral("51000.00"));
    bid("11", "52000");
    QVERIFY(m_msgs->texts().isEmpty());
    const double total = m_app->value("Select Total from TSaleDetailed").toDouble();
    QCOMPARE(WanToUnits(total), qint64(52000));
    QCOMPARE(CompareWan(total, 5.2), 0);
    QCOMPARE(m_app->value("Select Price from TSaleDetailed").toDouble(), total / 4);
    QCOMPARE(ui.EditNext->text(), QStringLiteral("55000.00"));
    const QString text = FromGbk(paras());
    QVERIFY(text.contains("[<总价>]=52000.00\r\n[<单价>]=13000.00\r\n"));
    QVERIFY(text.contains("[<美圆总价>]=7,647\r\n[<港币总价>]=52,000\r\n[<欧圆总价>]=6,500\r\n[<号牌>]=11\r\n"));

    // 52000.4 元 is the same whole yuan as the top bid: refused.
    bid("11", "52000.4");
    QCOMPARE(m_msgs->texts(), QStringList({"输入价格错误！本次交易上次拍卖价是 52000.00！"}));

    // 52000 元 is exactly the 5.2 万元 reserve: knocked down without the reserve question.
    m_msgs->clear();
    QTest::mouseClick(ui.cmdCJ, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList({"您确认当前拍卖已经成功完成吗？\n成交竞买人号牌为：11"}));
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lotYuan}).toInt(), 1);
    QVERIFY(FromGbk(paras()).contains("[<成交价>]=52000.00\r\n"));
}

void TestLiveBidPage::hammerWithoutReservePrompt()
{
    const PageControls& ui = *m_ui;
    startLot(0);
    bid("2", "160");
    // The paddle box shows another paddle by now; the deal goes to the latest bid's.
    ui.cmbHP->setEditText("5");
    QTest::mouseClick(ui.cmdCJ, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList({"您确认当前拍卖已经成功完成吗？\n成交竞买人号牌为：2"}));

    QCOMPARE(m_app->count("TSaleSuccess"), 1);
    auto q = m_app->dm().Select("Select * from TSaleSuccess");
    QVERIFY(q && q->next());
    const QSqlRecord r = q->record();
    const QDate d = QDate::currentDate();
    QCOMPARE(r.value("BillID").toString(), QStringLiteral("%1-0001").arg(d.year()));
    QCOMPARE(r.value("PubID").toInt(), m_pub);
    QCOMPARE(r.value("ResID").toInt(), m_lot1);
    QCOMPARE(r.value("PMSort").toInt(), 1);
    QCOMPARE(r.value("ResCode").toString(), QStringLiteral("L-001"));
    QCOMPARE(r.value("ResTYpe").toInt(), 5);
    QCOMPARE(r.value("SaleType").toInt(), 1);
    QCOMPARE(r.value("DvpID").toInt(), m_bidders.at(1));
    QCOMPARE(r.value("HpCode").toInt(), 2);
    QVERIFY(r.value("DvpName").isNull());
    QCOMPARE(r.value("Qty").toDouble(), 2.0);
    QCOMPARE(r.value("Price").toDouble(), 80.0);
    QCOMPARE(r.value("Total").toDouble(), 160.0);
    QCOMPARE(r.value("SaleYear").toString(), QString::number(d.year()));
    QCOMPARE(r.value("SaleMonth").toString(), QStringLiteral("%1").arg(d.month(), 2, 10, QChar(u'0')));
    QCOMPARE(r.value("SaleQuarter").toString(), QStringLiteral("%1季").arg((d.month() - 1) / 3 + 1));
    // Cumulative bands: 100 at 5 % and 60 at 3 % for the buyer, 3 % and 2 % for the consignor.
    QCOMPARE(r.value("DVPCustTotal").toDouble(), 68000.0);
    QCOMPARE(r.value("DVPCustRate").toDouble(), 6.8 / 160);
    QCOMPARE(r.value("PRVCustTotal").toDouble(), 42000.0);
    QCOMPARE(r.value("PRVCustRate").toDouble(), 4.2 / 160);
    QCOMPARE(r.value("BXCust").toDouble(), 1600.0);
    QCOMPARE(r.value("TLCust").toDouble(), 300.0);
    QCOMPARE(r.value("OtherCust").toDouble(), 0.0);
    q.reset();
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lot1}).toInt(), 1);

    QVERIFY(ui.Panel11->isHidden());
    QVERIFY(ui.Panel10->isHidden());
    QVERIFY(!ui.cmdStart->isEnabled());
    QVERIFY(!ui.cmdCJ->isEnabled());
    QVERIFY(!ui.cmdLowPrice->isEnabled());
    QCOMPARE(ui.GridRes->displayText(0, 10), QStringLiteral("已成交"));
    QCOMPARE(ui.GridRes->currentRow(), 0);
    QCOMPARE(paras(), gbkFile({"[<当前日期>]=" + today(), "[<号牌>]=2", "[<成交价>]=160.0000", "[<佣金>]=68000.00",
                               "[<服务费>]=68000.00", "[<总价>]=1668000.00"}));
    QCOMPARE(modelId(), QByteArray("7\r\n") + QByteArray::number(m_lot1) + "\r\n");

    // Selecting the lot again shows it finished.
    ui.GridRes->setCurrentRow(1);
    ui.GridRes->setCurrentRow(0);
    QCOMPARE(ui.cmdStart->text(), QStringLiteral("已交易完成"));
    QVERIFY(!ui.cmdStart->isEnabled());
}

void TestLiveBidPage::hammerBelowReserveAsks()
{
    const PageControls& ui = *m_ui;
    startLot(0);
    bid("3", "149.9999");
    m_msgs->answerNext(true);
    m_msgs->answerNext(false);
    QTest::mouseClick(ui.cmdCJ, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList({"您确认当前拍卖已经成功完成吗？\n成交竞买人号牌为：3",
                                          "最高报价未达到设定的保留成交价：150.00000万\n是否继续确认成交？"}));
    QCOMPARE(m_app->count("TSaleSuccess"), 0);
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lot1}).toInt(), 0);
    QVERIFY(!ui.Panel11->isHidden());
    QVERIFY(ui.cmdCJ->isEnabled());

    // A total equal to the reserve is knocked down without the question.
    bid("4", "150");
    m_msgs->clear();
    QTest::mouseClick(ui.cmdCJ, Qt::LeftButton);
    QCOMPARE(m_msgs->size(), 1);
    QCOMPARE(m_app->value("Select Total from TSaleSuccess").toDouble(), 150.0);
    QCOMPARE(m_app->value("Select HpCode from TSaleSuccess").toInt(), 4);
}

void TestLiveBidPage::hammerFailsWhenBillNumberCannotBeMade()
{
    startLot(0);
    bid("3", "160");
    const QByteArray before = paras();
    m_app->dm().SetFailPattern("Max(CAST");
    QTest::mouseClick(m_ui->cmdCJ, Qt::LeftButton);
    QCOMPARE(m_msgs->last(), TLiveBidPage::MsgPrepareFailed);
    QCOMPARE(m_app->count("TSaleSuccess"), 0);
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lot1}).toInt(), 0);
    QVERIFY(!m_ui->Panel11->isHidden());
    QCOMPARE(paras(), before);
}

void TestLiveBidPage::failingLotStatusRollsTheDealBack()
{
    startLot(0);
    bid("3", "160");
    const QByteArray before = paras();
    m_app->dm().SetFailPattern("Update TRes");
    QTest::mouseClick(m_ui->cmdCJ, Qt::LeftButton);
    QCOMPARE(m_msgs->last(), Msg::TransError);
    QCOMPARE(m_app->count("TSaleSuccess"), 0);
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lot1}).toInt(), 0);
    QVERIFY(!m_ui->Panel11->isHidden());
    QVERIFY(m_ui->cmdCJ->isEnabled());
    QCOMPARE(paras(), before);
    QCOMPARE(modelId(), QByteArray("5\r\n") + QByteArray::number(m_lot1) + "\r\n");

    // The operator tries again once the database takes it.
    m_app->dm().SetFailPattern(QString());
    QTest::mouseClick(m_ui->cmdCJ, Qt::LeftButton);
    QCOMPARE(m_app->count("TSaleSuccess"), 1);
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lot1}).toInt(), 1);
}

void TestLiveBidPage::noSaleAndReAuction()
{
    const PageControls& ui = *m_ui;
    startLot(3);   // the shop with a fixed buyer's fee of 800 yuan
    QTest::mouseClick(ui.cmdLowPrice, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList({"您确认当前拍卖无人应价或未达到保留价（流拍）吗？"}));
    auto q = m_app->dm().Select("Select SaleType, DvpID, HpCode, DvpName, Price, Total, DVPCustTotal, DVPCustRate, "
                                "PRVCustTotal, BXCust, TLCust, OtherCust, BillID from TSaleSuccess");
    QVERIFY(q && q->next());
    QCOMPARE(q->value(0).toInt(), 2);
    QCOMPARE(q->value(1).toInt(), -1);
    QVERIFY(q->value(2).isNull());
    QCOMPARE(q->value(3).toString(), QStringLiteral(" "));
    QCOMPARE(q->value(4).toDouble(), 0.0);
    QCOMPARE(q->value(5).toDouble(), 0.0);
    QCOMPARE(q->value(6).toDouble(), 800.0);
    QCOMPARE(q->value(7).toDouble(), 0.0);
    QCOMPARE(q->value(8).toDouble(), 0.0);
    QCOMPARE(q->value(9).toDouble(), 0.0);
    QCOMPARE(q->value(10).toDouble(), 300.0);
    QCOMPARE(q->value(11).toDouble(), 0.0);
    const QString firstBill = q->value(12).toString();
    q.reset();
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lotPassed}).toInt(), 2);
    QCOMPARE(paras(), gbkFile({"[<当前日期>]=" + today(), "[<拍品类型>]=商铺"}));
    QCOMPARE(modelId(), QByteArray("6\r\n") + QByteArray::number(m_lotPassed) + "\r\n");
    QCOMPARE(ui.GridRes->displayText(3, 10), QStringLiteral("流拍"));
    QVERIFY(ui.cmdLPHCP->isEnabled());
    QVERIFY(!ui.cmdEditStartPrice->isEnabled());
    QVERIFY(!ui.cmdLowPrice->isEnabled());

    // Put up again: pending, ready to start; the earlier result row stays.
    m_msgs->clear();
    QTest::mouseClick(ui.cmdLPHCP, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList({"您确认选定的拍品：商铺 要重新拍卖吗"}));
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lotPassed}).toInt(), 0);
    QCOMPARE(ui.GridRes->displayText(3, 10), QStringLiteral("待交易"));
    QCOMPARE(ui.cmdStart->text(), QStringLiteral("启动交易"));
    QVERIFY(ui.cmdStart->isEnabled());
    QVERIFY(!ui.cmdLPHCP->isEnabled());

    QTest::mouseClick(ui.cmdStart, Qt::LeftButton);
    bid("5", "60");
    QTest::mouseClick(ui.cmdCJ, Qt::LeftButton);
    QCOMPARE(m_app->count("TSaleSuccess"), 2);
    const QString secondBill = m_app->value("Select BillID from TSaleSuccess where SaleType=1").toString();
    QCOMPARE(secondBill.right(4).toInt(), firstBill.right(4).toInt() + 1);
    // The fixed fee is the buyer's fee of the new deal; the display shows it.
    QCOMPARE(paras(), gbkFile({"[<当前日期>]=" + today(), "[<号牌>]=5", "[<成交价>]=60.0000", "[<佣金>]=800.00",
                               "[<服务费>]=800.00", "[<总价>]=600800.00"}));
}

void TestLiveBidPage::displayButtonsWriteTheOpeningAndResults()
{
    const PageControls& ui = *m_ui;
    QTest::mouseClick(ui.SpeedButton32, Qt::LeftButton);
    QCOMPARE(m_msgs->last(), QStringLiteral("大屏幕窗口没有启动！\n由于拍卖成果表显示在大屏幕，需要先启动大屏幕显示。"));
    QVERIFY(!QFile::exists(m_app->file("DisplayWork/PMCG.txt")));

    TLiveBidPage::OpenSmallDisplay = fakeOpenDisplay;
    g_displayOpens = false;
    ui.N11->trigger();
    QCOMPARE(g_displayOpened, 1);
    QVERIFY(!ShowWindowOpen);
    QCOMPARE(ui.cmdSHowXC->text(), QStringLiteral("显示拍卖现场"));

    g_displayOpens = true;
    ui.N11->trigger();
    QCOMPARE(g_displayTemplate, 2);
    QVERIFY(ShowWindowOpen);
    QCOMPARE(ui.cmdSHowXC->text(), QStringLiteral("隐藏拍卖现场"));
    QCOMPARE(paras(), gbkFile({"[<当前日期>]=" + today(), "[<主办单位名称>]=华辰拍卖", "[<主办单位地址>]=北京路1号",
                               "[<开户银行>]=工商银行", "[<银行帐号>]=6222", "[<所属地市>]=北京市", "[<地市简称>]=京",
                               "[<拍卖会名称>]=春季拍卖会"}));
    const int firstTemplate = m_app->value("Select ID from TFaceModel where ModelType=0").toInt();
    QCOMPARE(modelId(), QByteArray::number(firstTemplate) + "\r\n0\r\n");

    QTest::mouseClick(ui.SpeedButton32, Qt::LeftButton);
    QCOMPARE(ReadAllBytes(m_app->file("DisplayWork/PMCG.txt")), QByteArray::number(m_pub) + "\r\n");

    QTest::mouseClick(ui.cmdSHowXC, Qt::LeftButton);
    QVERIFY(!ShowWindowOpen);
    QVERIFY(ShowWindowCloseReq);
    QCOMPARE(ui.cmdSHowXC->text(), QStringLiteral("显示拍卖现场"));
    QVERIFY(ui.SpeedButton21->isEnabled());
    QVERIFY(ui.cmdPrintXC->isEnabled());
    QVERIFY(ui.SpeedButton29->isEnabled());
}

void TestLiveBidPage::changeTheStartPrice()
{
    TLiveBidPage& p = *m_page;
    const PageControls& ui = *m_ui;
    QString prompt, shown;
    auto answer = [&](const QString& text, bool confirm) {
        QTimer::singleShot(0, [&, text, confirm] {
            auto* dlg = qobject_cast<TfrmInputAFloat*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            prompt = dlg->windowTitle();
            shown = dlg->EditFloat->text();
            dlg->EditFloat->setText(text);
            QTest::mouseClick(confirm ? dlg->cmdOK : dlg->cmdCancel, Qt::LeftButton);
        });
    };
    answer("120.5", false);
    QTest::mouseClick(ui.cmdEditStartPrice, Qt::LeftButton);
    QCOMPARE(shown, QStringLiteral("100.0000"));
    QCOMPARE(m_app->value("Select MoneyStart from TRes where ID=?", {m_lot1}).toDouble(), 100.0);

    answer("120.5", true);
    QTest::mouseClick(ui.cmdEditStartPrice, Qt::LeftButton);
    QCOMPARE(prompt, QStringLiteral("请输入新的起拍价格(以万为单位，如果是千，则为小数 比如 0.5000为五千)："));
    QCOMPARE(m_app->value("Select MoneyStart from TRes where ID=?", {m_lot1}).toDouble(), 120.5);
    // The lot is prepared again with the new price, in the list and in the boxes.
    QCOMPARE(ui.GridRes->displayText(0, 7), QStringLiteral("120.5000"));
    QCOMPARE(ui.EditNext->text(), QStringLiteral("130.5000"));
    QCOMPARE(p.CurrentLot().MoneyStart, 120.5);

    // A lot that is not pending keeps its price.
    startLot(3);
    QTest::mouseClick(ui.cmdLowPrice, Qt::LeftButton);
    QVERIFY(!ui.cmdEditStartPrice->isEnabled());
}

QTEST_MAIN(TestLiveBidPage)
// The questions before deleting a bid, knocking down, passing a lot, accepting a deal below the
// reserve and putting a lot up again are warnings; answered No, each leaves everything as it was.
void TestLiveBidPage::irreversibleStepsAskWithTheWarningIcon()
{
    const PageControls& ui = *m_ui;
    QVERIFY(m_app->exec("Update TRes Set MoneyLimit=500 where ID=?", {m_lot1}));
    ui.GridRes->setCurrentRow(1);   // coming back to the painting reads its new reserve
    startLot(0);
    bid("1", "120");
    m_msgs.reset();   // real boxes from here on

    QStringList icons;
    auto answerNo = [&] {
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            icons.append(box->icon() == QMessageBox::Warning ? QStringLiteral("warning") : QStringLiteral("other"));
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("否"))
                    b->click();
        });
    };
    answerNo();
    QTest::mouseClick(ui.SpeedButton20, Qt::LeftButton);
    answerNo();
    QTest::mouseClick(ui.cmdLowPrice, Qt::LeftButton);
    answerNo();
    QTest::mouseClick(ui.cmdCJ, Qt::LeftButton);
    QCOMPARE(icons, QStringList({"warning", "warning", "warning"}));
    QCOMPARE(bidCount(), 1);
    QCOMPARE(m_app->count("TSaleSuccess"), 0);

    // Below the reserve: yes to the hammer, no to the reserve question.
    m_msgs = std::make_unique<MessageRecorder>(true);
    m_msgs->answerNext(true);
    m_msgs->answerNext(false);
    QTest::mouseClick(ui.cmdCJ, Qt::LeftButton);
    QCOMPARE(m_app->count("TSaleSuccess"), 0);
    QVERIFY(ui.Panel11->isVisible());
}

// Each paddle's own font fits the square of the cell's smaller side, nothing taken off it.
void TestLiveBidPage::paddleFontFillsTheSmallerSideOfTheCell()
{
    const PageControls& ui = *m_ui;
    startLot(0);
    QTableWidget* g = ui.GridHP;
    QCOMPARE(g->rowCount(), 4);
    const int side = qMin(g->columnWidth(0), g->rowHeight(0));
    for (const char* code : {"1", "10", "50"}) {
        const QList<QTableWidgetItem*> items = g->findItems(QString::fromLatin1(code), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first()->font().pixelSize(), TLiveBidPage::GetFontSize(g->font(), items.first()->text(), side));
    }
}

void TestLiveBidPage::displayMenuOpensBesideTheButton()
{
    const PageControls& ui = *m_ui;
    QVERIFY(!ShowWindowOpen);
    QTest::mouseClick(ui.cmdSHowXC, Qt::LeftButton);
    QMenu* menu = ui.PopShowXC;
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->pos(), ui.cmdSHowXC->mapToGlobal(QPoint(6, -77)));
    menu->close();
}

#include "test_livebid_page.moc"

