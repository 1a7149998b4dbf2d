// The console and its live page together, as the operator uses them: the page is reached with its
// button, a lot is started, and every paddle, "+", "-" and Enter is typed at the console window
// the way the keyboard delivers it (through the window system to whatever the console focused).
// The audience display is opened and closed through the page's own button menu on a second
// offscreen screen, and must leave the keyboard with the console.

#include "cataloguepage.h"
#include "datagrid.h"
#include "facemodelfile.h"
#include "fontsubst.h"
#include "gbktext.h"
#include "../livebid/livetaborder.h"
#include "numberedit.h"
#include "screenservice.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "twoscreens.h"
#include "uLiveBid.h"
#include "resultspage.h"
#include "uMain.h"
#include "uShowModel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <memory>

// A helper's failed check ends only the helper; this ends the test with it.
#define CHECKED(call)                                                                                        \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

namespace {
QStringList parasLines(const TestAppDir& app)
{
    return FromGbk(ReadAllBytes(app.file(QStringLiteral("DisplayWork/Paras.txt")))).split(QStringLiteral("\r\n"));
}

// The live page's controls, found by the names they carry. A control that is missing or of
// another type lands in `missing`.
class PageControls : public ControlFinder {
public:
    using ControlFinder::ControlFinder;

    DataGrid* const GridRes = named<DataGrid>("GridRes");
    QLabel* const Panel9 = named<QLabel>("Panel9");
    QPushButton* const cmdStart = named<QPushButton>("cmdStart");
    QWidget* const Panel11 = named<QWidget>("Panel11");
    QTableWidget* const GridHP = named<QTableWidget>("GridHP");
    QComboBox* const cmbHP = named<QComboBox>("cmbHP");
    NumberEdit* const EditPrice = named<NumberEdit>("EditPrice");
    NumberEdit* const EditNext = named<NumberEdit>("EditNext");
    QPushButton* const cmdCJ = named<QPushButton>("cmdCJ");
    QPushButton* const cmdSHowXC = named<QPushButton>("cmdSHowXC");
    QMenu* const PopShowXC = named<QMenu>("PopShowXC");
    QAction* const N12 = named<QAction>("N12");
};

} // namespace

class TestConsoleLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void bidTypedAtTheConsole();
    void keysOnlyStepOnTheLivePage();
    void displayOnSecondScreenLeavesTheKeyboardWithTheConsole();
    void tabFollowsTheLiveLayout();
    void lotChangesReachTheOtherPages();

private:
    // Keys as the keyboard sends them: to the console's window, which hands them to its focus.
    void type(const QString& text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void clickLotRow(int row);
    void clickPaddle(const QString& code);
    void startLot(int row);
    void verifyGridFitsItsArea();

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    std::unique_ptr<TfrmMainPM> m_console;
    RecordingScreenService m_screens;
    TLiveBidPage* m_page = nullptr;
    std::unique_ptr<PageControls> m_ui;
    int m_pub = -1, m_lot1 = -1, m_lot2 = -1;
    int m_opening = -1, m_bidding = -1;
    QList<int> m_bidders;
};

void TestConsoleLive::init()
{
    ResetSharedState();
    ScreenService::SetInstance(&m_screens);
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    TestAppDir& a = *m_app;

    QVERIFY(a.exec("Update TPara Set EntName='华辰拍卖', EntAddress='北京路1号', CheckZCRInfo=0, JJHPNoReg=0"));

    // The opening template (first by type) and the bidding template the lots use.
    m_opening = a.insert("Insert into TFaceModel (ModelName, ModelType) values ('系统名称', 0)").toInt();
    TDisplayText org = TDisplayText::NewItem(0, 300);
    org.Text = QStringLiteral("[<主办单位名称>]");
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(m_opening), {org}));
    m_bidding = a.insert("Insert into TFaceModel (ModelName, ModelType) values ('竞价', 5)").toInt();
    QList<TDisplayText> items;
    for (const char* t : {"[<拍品名称>]", "号牌：[<号牌>]", "当前价：[<总价>]", "起拍价：[<起拍价>]"}) {
        TDisplayText d = TDisplayText::NewItem(50, 50 + 60 * int(items.size()));
        d.Text = QString::fromUtf8(t);
        items.append(d);
    }
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(m_bidding), items));

    m_pub = a.insert("Insert into TPubMain (PubCode, PubTitle, PMHName, SaleAddress) values "
                     "('GG-2024-01', '春季公告', '春季拍卖会', '拍卖大厅')").toInt();
    const char* lotSql = "Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, "
                         "MoneyStart, MoneyStep, MoneyUnit, SaleStu, JJModelID, CJModelID, LPModelID) "
                         "values (?,?,?,?,?,0,?,?,?,?,0,0,?,?,?)";
    m_lot1 = a.insert(lotSql, {m_pub, 1, "L-001", "玉壶", 6, 1, "件", 50, 5, m_bidding, m_bidding, m_bidding}).toInt();
    m_lot2 = a.insert(lotSql, {m_pub, 2, "L-002", "山水画", 5, 2, "幅", 100, 10, m_bidding, m_bidding, m_bidding})
                 .toInt();

    // Paddles 1-8 may bid on every lot, 9 only on the first; 20 is in the pool unregistered.
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 20})
        QVERIFY(a.exec("Insert into THP (HPCode) values (?)", {code}));
    for (int code = 1; code <= 9; ++code) {
        m_bidders.append(a.insert("Insert into TBuy (UserType, Name, Code) values (0, ?, ?)",
                                  {QStringLiteral("竞买人%1").arg(code), QStringLiteral("B%1").arg(code)})
                             .toInt());
        const int reg = a.insert("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?,?,?,?)",
                                 {m_bidders.last(), m_pub, code, code <= 8 ? 1 : 0})
                            .toInt();
        if (code == 9)
            QVERIFY(a.exec("Insert into TRegisterResDetail (MainID, ResID) values (?,?)", {reg, m_lot1}));
    }

    m_msgs = std::make_unique<MessageRecorder>(true);
    m_console = std::make_unique<TfrmMainPM>();
    m_page = m_console->findChild<TLiveBidPage*>();
    QVERIFY(m_page);
    m_ui = std::make_unique<PageControls>(m_page);
    QVERIFY2(m_ui->missing.isEmpty(), qPrintable(m_ui->missing.join(u' ')));
    m_console->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_console.get()));
    m_console->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_console.get()));
    QCOMPARE(m_msgs->size(), 0);
}

void TestConsoleLive::cleanup()
{
    if (TfrmSHowModel* display = TfrmSHowModel::DisplayWindow())
        delete display;
    m_ui.reset();
    m_console.reset();
    m_page = nullptr;
    m_msgs.reset();
    m_app.reset();
    m_bidders.clear();
    ScreenService::SetInstance(nullptr);
}

void TestConsoleLive::type(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(m_console->windowHandle(), c.toLatin1());
}

void TestConsoleLive::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_console->windowHandle(), key, modifiers);
}

void TestConsoleLive::clickLotRow(int row)
{
    QTableView* view = m_ui->GridRes->view();
    const QRect cell = view->visualRect(view->model()->index(row, 1));
    QVERIFY(cell.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_ui->GridRes->currentRow(), row);
}

void TestConsoleLive::clickPaddle(const QString& code)
{
    const QList<QTableWidgetItem*> found = m_ui->GridHP->findItems(code, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QTest::mouseClick(m_ui->GridHP->viewport(), Qt::LeftButton, {},
                      m_ui->GridHP->visualItemRect(found.first()).center());
}

void TestConsoleLive::startLot(int row)
{
    QTest::mouseClick(m_console->findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton);
    QCOMPARE(m_console->ActivePage(), 1);
    QVERIFY(m_page->isVisible());
    QVERIFY(m_page->ChoosePub(m_pub));
    QCOMPARE(m_ui->GridRes->rowCount(), 2);
    CHECKED(clickLotRow(row));
    QTest::mouseClick(m_ui->cmdStart, Qt::LeftButton);
    QVERIFY(m_ui->Panel11->isVisible());
    QVERIFY(m_ui->cmdStart->isHidden());
}

void TestConsoleLive::verifyGridFitsItsArea()
{
    // Each cell is the grid's share of its visible area less a few pixels, so the whole square of
    // paddles is in view; a layout made for a stale size cuts off or strands the cells.
    QTableWidget* g = m_ui->GridHP;
    const int n = g->rowCount();
    QVERIFY(n > 0);
    const QSize area = g->viewport()->size();
    QCOMPARE(g->columnWidth(0), qMax(8, area.width() / n - 5));
    QCOMPARE(g->rowHeight(0), qMax(8, area.height() / n - 5));
}

void TestConsoleLive::bidTypedAtTheConsole()
{
    CHECKED(startLot(1));
    QTableWidget* grid = m_ui->GridHP;
    QCOMPARE(grid->rowCount(), 3);   // eight admitted paddles
    QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("8"));
    QVERIFY(!grid->findItems(QStringLiteral("9"), Qt::MatchExactly).size());
    CHECKED(verifyGridFitsItsArea());
    // The page's lists take what room the window has, never the banner's.
    QCoreApplication::processEvents();
    QVERIFY(m_console->findChild<TAAText*>("AAText1")->height() >= m_console->findChild<TAAText*>("AAText1")->sizeHint().height());

    // The console puts the keyboard into the paddle box; the price box holds the start price.
    QCOMPARE(QApplication::focusWidget(), m_ui->cmbHP);
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("100.0000"));
    press(Qt::Key_A, Qt::ControlModifier);

    // A paddle registered for the other lot only is refused and stores nothing.
    type(QStringLiteral("9"));
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_ui->EditPrice);
    press(Qt::Key_Return);
    QCOMPARE(m_msgs->last(), TLiveBidPage::MsgNotAdmitted);
    QCOMPARE(m_app->count("TSaleDetailed"), 0);

    // Back to the paddle box as the operator does with the mouse, then all by keyboard:
    // 100 -> "+" 120 -> "+" 150 -> "-" 120 (2-5-8 steps on the tens), Enter.
    QTest::mouseClick(m_ui->cmbHP->lineEdit(), Qt::LeftButton);
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("3"));
    QCOMPARE(m_ui->cmbHP->currentText(), QStringLiteral("3"));
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_ui->EditPrice);
    type(QStringLiteral("+"));
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("120.0000"));
    press(Qt::Key_Plus, Qt::KeypadModifier);
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("150.0000"));
    press(Qt::Key_Minus);
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("120.0000"));
    m_msgs->clear();
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(m_msgs->size(), 0);

    QCOMPARE(m_app->count("TSaleDetailed"), 1);
    QCOMPARE(m_app->count("TSaleDetailed",
                          "PubID=? and PubNo='GG-2024-01' and ResID=? and PMSort=2 and OcrOrder=1 and JPTimes=1 "
                          "and HPCode=3 and DvpID=? and Total=120 and Price=60 and PMAddress='拍卖大厅'",
                          {m_pub, m_lot2, m_bidders.at(2)}),
             1);
    QCOMPARE(CurTopPrice, 120.0);
    QCOMPARE(m_ui->EditNext->text(), QStringLiteral("150.0000"));
    QVERIFY(m_ui->EditPrice->text().isEmpty());
    QVERIFY(m_ui->cmdCJ->isEnabled());

    // The display's hand-off: the values first, then the template and the lot.
    const QStringList paras = parasLines(*m_app);
    QVERIFY(paras.contains(QStringLiteral("[<号牌>]=3")));
    QVERIFY(paras.contains(QStringLiteral("[<总价>]=120.0000")));
    QVERIFY(paras.contains(QStringLiteral("[<单价>]=60.0000")));
    QVERIFY(paras.contains(QStringLiteral("[<拍品名称>]=山水画")));
    QCOMPARE(ReadAllBytes(m_app->file("DisplayWork/ModelID.txt")),
             QByteArray::number(m_bidding) + "\r\n" + QByteArray::number(m_lot2) + "\r\n");

    // An equal price is refused, a key typed once steps once.
    QTest::mouseClick(m_ui->cmbHP->lineEdit(), Qt::LeftButton);
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("5"));
    press(Qt::Key_Return);
    type(QStringLiteral("120"));
    press(Qt::Key_Return);
    QCOMPARE(m_msgs->last(), QStringLiteral("输入价格错误！本次交易上次拍卖价是 120.00！"));
    QCOMPARE(m_app->count("TSaleDetailed"), 1);
    press(Qt::Key_Equal);
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("150.0000"));
    press(Qt::Key_Return);
    QCOMPARE(m_app->count("TSaleDetailed", "OcrOrder=2 and HPCode=5 and Total=150"), 1);
}

void TestConsoleLive::keysOnlyStepOnTheLivePage()
{
    CHECKED(startLot(0));
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("50.0000"));
    QTest::mouseClick(m_console->findChild<QToolButton*>("cmdPMInput"), Qt::LeftButton);
    QCOMPARE(m_console->ActivePage(), 0);
    type(QStringLiteral("+"));
    press(Qt::Key_Minus, Qt::KeypadModifier);
    QTest::mouseClick(m_console->findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton);
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("50.0000"));
    // Back on the page, with the keyboard in the lot list the mouse clicked last.
    CHECKED(clickLotRow(0));
    QCOMPARE(QApplication::focusWidget(), m_ui->GridRes->view());
    type(QStringLiteral("+"));
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("52.0000"));
    QCOMPARE(m_app->count("TSaleDetailed"), 0);
    QCOMPARE(m_msgs->size(), 0);
}

void TestConsoleLive::displayOnSecondScreenLeavesTheKeyboardWithTheConsole()
{
    CHECKED(startLot(1));
    QTest::mouseClick(m_ui->cmbHP->lineEdit(), Qt::LeftButton);
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    type(QStringLiteral("+"));
    press(Qt::Key_Return);
    QCOMPARE(m_app->count("TSaleDetailed", "HPCode=3 and Total=120"), 1);

    // "显示拍卖现场" pops its menu up; the second entry puts the display on the projector.
    QTest::mouseClick(m_ui->cmdSHowXC, Qt::LeftButton);
    QMenu* menu = m_ui->PopShowXC;
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(m_ui->N12).center());
    QTRY_VERIFY(TfrmSHowModel::DisplayWindow());
    QPointer<TfrmSHowModel> display = TfrmSHowModel::DisplayWindow();
    QTRY_VERIFY(display->isVisible());
    QCOMPARE(display->screen()->name(), QStringLiteral("B"));
    QCOMPARE(display->geometry(), QRect(1280, 0, 1024, 768));
    QCOMPARE(m_ui->cmdSHowXC->text(), QStringLiteral("隐藏拍卖现场"));
    QVERIFY(ShowWindowOpen);
    QTRY_COMPARE(display->ItemTexts(), QStringList{QStringLiteral("华辰拍卖")});
    QTRY_COMPARE(QApplication::activeWindow(), m_console.get());
    QCOMPARE(QGuiApplication::focusWindow(), m_console->windowHandle());

    // The next bid: a click on the paddle proposes the next price, "+" steps it, Enter confirms,
    // and the room sees it.
    CHECKED(clickPaddle(QStringLiteral("7")));
    QCOMPARE(QApplication::focusWidget(), m_ui->EditPrice);
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("150.0000"));
    type(QStringLiteral("+"));
    QCOMPARE(m_ui->EditPrice->text(), QStringLiteral("180.0000"));
    press(Qt::Key_Return);
    QCOMPARE(m_app->count("TSaleDetailed", "OcrOrder=2 and HPCode=7 and Total=180"), 1);
    QTRY_COMPARE(display->CurModelID, m_bidding);
    QTRY_COMPARE(display->ItemTexts(),
                 (QStringList{QStringLiteral("山水画"), QStringLiteral("号牌：7"), QStringLiteral("当前价：180.0000"),
                              QStringLiteral("起拍价：100.0000")}));
    QCOMPARE(QApplication::activeWindow(), m_console.get());

    // "+" of the frame: the console fills the operator's screen and the paddles fill the larger
    // grid; the display stays where it is.
    const QSize before = m_ui->GridHP->viewport()->size();
    QTest::mouseClick(m_console->findChild<QToolButton*>("SpeedButton9"), Qt::LeftButton);
    QTRY_COMPARE(m_console->geometry(), QRect(0, 0, 1280, 1024 - 30));
    QTRY_VERIFY(m_ui->GridHP->viewport()->size() != before);
    CHECKED(verifyGridFitsItsArea());
    QCOMPARE(m_ui->GridHP->rowCount(), 3);
    QCOMPARE(m_ui->GridHP->item(2, 0)->text(), QStringLiteral("7"));
    QCOMPARE(display->geometry(), QRect(1280, 0, 1024, 768));

    // And back to the design size.
    QTest::mouseClick(m_console->findChild<QToolButton*>("SpeedButton9"), Qt::LeftButton);
    QTRY_COMPARE(m_console->size(), QSize(1007, 690));
    CHECKED(verifyGridFitsItsArea());

    // Still typed at the console after all this.
    CHECKED(clickPaddle(QStringLiteral("2")));
    press(Qt::Key_Return);
    QCOMPARE(m_app->count("TSaleDetailed", "OcrOrder=3 and HPCode=2 and Total=200"), 1);
    QTRY_COMPARE(display->ItemTexts().at(1), QStringLiteral("号牌：2"));

    // The same button closes the display, which gives the caption back.
    QTest::mouseClick(m_ui->cmdSHowXC, Qt::LeftButton);
    QTRY_VERIFY(display.isNull());
    QCOMPARE(m_ui->cmdSHowXC->text(), QStringLiteral("显示拍卖现场"));
    QVERIFY(!ShowWindowOpen);
    QVERIFY(!menu->isVisible());
    QCOMPARE(m_msgs->size(), 0);
}

// Inside the console, as on its own: Tab goes through the live page as it is laid out, from the
// announcement's row to the officers' row below it, the lots, the bidding panel, the bid log and
// the bottom bar.
void TestConsoleLive::tabFollowsTheLiveLayout()
{
    auto walk = [this](bool bidding) {
        const QStringList expected = LivePageTabWalk(bidding);
        m_page->findChild<QWidget*>(QStringLiteral("EditPubNo"))->setFocus(Qt::OtherFocusReason);
        QStringList seen{LivePageFocusName(m_page)};
        while (seen.size() < expected.size()) {
            press(Qt::Key_Tab);
            seen.append(LivePageFocusName(m_page));
        }
        QCOMPARE(seen, expected);
    };
    QTest::mouseClick(m_console->findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton);
    QVERIFY(m_page->ChoosePub(m_pub));
    CHECKED(walk(false));

    CHECKED(startLot(0));
    QTRY_VERIFY(m_page->findChild<QWidget*>(QStringLiteral("cmdEditStartPrice"))->isVisible());
    CHECKED(walk(true));
    QCOMPARE(m_msgs->size(), 0);
}

// The catalogue page adds, moves and deletes lots of the announcement the live page is selling,
// the live page knocks one down, the results page gives the deal up: each page shows what the
// others did without the announcement being chosen again, and the lot running on the live page
// keeps its bid and the paddle the clerk has typed.
void TestConsoleLive::lotChangesReachTheOtherPages()
{
    auto* catalogue = m_console->findChild<TCataloguePage*>();
    QVERIFY(catalogue);
    DataGrid* catalogueLots = catalogue->findChild<DataGrid*>(QStringLiteral("DBGridEh2"));
    DataGrid* liveLots = m_ui->GridRes;
    auto codes = [](DataGrid* grid) {
        QStringList c;
        for (int r = 0; r < grid->rowCount(); ++r)
            c.append(grid->value(r, "ResCode").toString());
        return c;
    };
    auto clickBar = [this](const char* name) {
        auto* button = m_console->findChild<QAbstractButton*>(QLatin1String(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    QCOMPARE(catalogue->CurrentPubID(), m_pub);
    QCOMPARE(codes(catalogueLots), QStringList({"L-001", "L-002"}));

    // The second lot runs with a bid; the next paddle is typed but not yet confirmed.
    CHECKED(startLot(1));
    QTest::mouseClick(m_ui->cmbHP->lineEdit(), Qt::LeftButton);
    type(QStringLiteral("3"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QCOMPARE(m_app->count("TSaleDetailed", "ResID=? and HPCode=3 and Total=100", {m_lot2}), 1);
    QTest::mouseClick(m_ui->cmbHP->lineEdit(), Qt::LeftButton);
    type(QStringLiteral("5"));
    auto runningLotKept = [&] {
        QCOMPARE(liveLots->currentID(), m_lot2);
        QVERIFY(!m_ui->Panel11->isHidden());
        QCOMPARE(m_page->Bids().size(), 1);
        QCOMPARE(m_ui->cmbHP->currentText(), QStringLiteral("5"));
    };

    // "添加拍品" on the catalogue page.
    CHECKED(clickBar("cmdPMInput"));
    catalogue->EditLot = [this](int, int pubId, const QString&, QWidget*) {
        return m_app->exec("Insert into TRes (PubID, PMSort, ResCode, ResName, Qty, MoneyStart, MoneyStep) "
                           "values (?, 3, 'L-003', '铜镜', 1, 10, 1)",
                           {pubId});
    };
    CHECKED(clickBar("cmdAddRes"));
    QCOMPARE(codes(catalogueLots), QStringList({"L-001", "L-002", "L-003"}));
    QCOMPARE(codes(liveLots), QStringList({"L-001", "L-002", "L-003"}));
    QCOMPARE(m_ui->Panel9->text(), QStringLiteral("该宗交易将对编号为 [GG-2024-01] 共 3 宗拍品进行拍卖"));
    CHECKED(runningLotKept());

    // "上移", then "删除拍品" of the new lot.
    catalogueLots->setCurrentRow(2);
    CHECKED(clickBar("SpeedButton14"));
    QCOMPARE(codes(liveLots), QStringList({"L-001", "L-003", "L-002"}));
    CHECKED(runningLotKept());
    QCOMPARE(catalogue->CurrentLotID(), m_app->value("Select ID from TRes where ResCode='L-003'").toInt());
    CHECKED(clickBar("cmdDelARes"));
    QCOMPARE(codes(liveLots), QStringList({"L-001", "L-002"}));
    CHECKED(runningLotKept());

    // The hammer on the live page shows on the catalogue page.
    CHECKED(clickBar("SpeedButton4"));
    QTest::mouseClick(m_ui->cmdCJ, Qt::LeftButton);
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lot2}).toInt(), 1);
    QVERIFY(catalogueLots->LocateID(m_lot2));
    QCOMPARE(catalogueLots->currentValue("SaleStu").toInt(), 1);

    // The deal given up on the results page: the lot can be put up again on the live page.
    CHECKED(clickBar("SpeedButton5"));
    auto* results = m_console->findChild<TResultsPage*>();
    QVERIFY(results);
    DataGrid* deals = results->findChild<DataGrid*>(QStringLiteral("DBGridEh6"));
    QVERIFY(deals->LocateID(m_app->value("Select ID from TSaleSuccess where ResID=?", {m_lot2}).toInt()));
    QTest::mouseClick(results->findChild<QPushButton*>(QStringLiteral("cmdFQ")), Qt::LeftButton);
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lot2}).toInt(), 0);
    QVERIFY(catalogueLots->LocateID(m_lot2));
    QCOMPARE(catalogueLots->currentValue("SaleStu").toInt(), 0);
    QCOMPARE(liveLots->currentID(), m_lot2);
    QCOMPARE(liveLots->currentValue("SaleStu").toInt(), 0);
    QCOMPARE(m_ui->cmdStart->text(), QStringLiteral("启动交易"));
    QVERIFY(m_ui->cmdStart->isEnabled());
    QVERIFY(m_msgs->texts().filter(QStringLiteral("错误")).isEmpty());
}

int main(int argc, char* argv[])
{
    UseTwoOffscreenScreens();
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    // The console alone decides when the program ends, as in the program itself.
    QApplication::setQuitOnLastWindowClosed(false);
    TestConsoleLive tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_console_live.moc"
