// The live page in the console while a lot runs, as the clerk sees it on the operator's screen
// (1280 x 1024) and on a 1024 x 768 one, at the size the console opens at and maximised: the
// running lot's row with its code, name and start price, the paddles, the price boxes, the bid
// log and the hammer buttons, all at once and without scrolling; once the lot is knocked down
// or passed, the lot list back at its full height. The lot has a long code and a name of 60
// Chinese characters. Set PM_LIVEFIT_SHOTS to a folder to keep a picture of each.

#include "chinesedesktop.h"
#include "datagrid.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "twoscreens.h"
#include "uLiveBid.h"
#include "uMain.h"
#include "windowlook.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

namespace {

const QChar Ellipsis(0x2026);
const QString LongCode = QStringLiteral("HDPM2026018-GYJSYD-0007");
QString LongLotName()
{
    const QString name = QStringLiteral("北京市朝阳区东三环中路甲十八号院国有建设用地使用权（商业金融用地）"
                                        "及地上建筑物与附属设施整体转让项目第一标段全部资产权益");
    return name.left(60);
}

QScreen* ScreenNamed(const QString& name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// The widget's rectangle in the console's co-ordinates.
QRect InConsole(const QWidget* w, const QWidget* console)
{
    return QRect(w->mapTo(console, QPoint(0, 0)), w->size());
}

} // namespace

class TestLiveBidFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void runningLotInView_data();
    void runningLotInView();

private:
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    int m_pub = -1;
    int m_runningLot = -1;
};

void TestLiveBidFit::init()
{
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    TestAppDir& a = *m_app;
    QVERIFY(a.exec("Update TPara Set CheckZCRInfo=0"));
    QCOMPARE(LongLotName().size(), 60);
    m_pub = a.insert("Insert into TPubMain (PubCode, PubTitle, SaleAddress) values ('HDPM-2026-018', "
                     "'二〇二六年秋季国有建设用地使用权公开拍卖会', '北京国际饭店会议中心第三多功能厅')")
                .toInt();
    const int model = a.insert("Insert into TFaceModel (ModelName, ModelType) values ('竞价', 5)").toInt();
    // Twelve lots; the clerk runs the seventh, so the list must bring it into view.
    for (int i = 1; i <= 12; ++i) {
        const QString code = i == 7 ? LongCode : QStringLiteral("HDPM2026018-%1").arg(i, 4, 10, QChar(u'0'));
        const int id = a.insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, "
                                "MoneyStart, MoneyStep, MoneyUnit, SaleStu, JJModelID, CJModelID, LPModelID) "
                                "values (?, ?, ?, ?, 0, 0, 12345.67, '平方米', 98765.4321, 123.4567, 0, 0, ?, ?, ?)",
                                {m_pub, i, code, LongLotName(), model, model, model})
                           .toInt();
        if (i == 7)
            m_runningLot = id;
    }
    // Ten admitted paddles: a 4 x 4 grid.
    for (int code = 101; code <= 110; ++code) {
        const int buyer = a.insert("Insert into TBuy (UserType, Name, Code) values (0, ?, ?)",
                                   {QStringLiteral("竞买人%1").arg(code), QStringLiteral("B%1").arg(code)})
                              .toInt();
        QVERIFY(a.exec("Insert into THP (HPCode) values (?)", {code}));
        QVERIFY(a.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?, ?, ?, 1)",
                       {buyer, m_pub, code}));
    }
    m_msgs = std::make_unique<MessageRecorder>(true);
}

void TestLiveBidFit::cleanup()
{
    m_msgs.reset();
    m_app.reset();
}

void TestLiveBidFit::runningLotInView_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("sold");
    for (const char* screen : {"A", "B"})
        for (bool maximised : {false, true})
            for (bool sold : {true, false})
                QTest::addRow("%s, screen %s, %s", maximised ? "maximised" : "opening size", screen,
                              sold ? "sold" : "not sold")
                    << screen << maximised << sold;
}

void TestLiveBidFit::runningLotInView()
{
    QFETCH(QString, screen);
    QFETCH(bool, maximised);
    QFETCH(bool, sold);

    QScreen* s = ScreenNamed(screen);
    QVERIFY(s);
    TfrmMainPM console;
    console.setScreen(s);
    const QRect g = s->geometry();
    console.move(g.x() + (g.width() - console.width()) / 2, g.y() + (g.height() - console.height()) / 2);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QCOMPARE(console.size(), QSize(999, 656));
    if (maximised) {
        Child<QWidget>(console, "SpeedButton9");   // the console's own "+"
        console.SpeedButton9Click();
        QCOMPARE(console.size(), QSize(g.width(), g.height() - 30));
    }
    console.SpeedButton4Click();
    auto* live = console.findChild<TLiveBidPage*>();
    QVERIFY(live);
    QVERIFY(live->ChoosePub(m_pub));
    auto* lots = Child<DataGrid>(*live, "GridRes");
    QVERIFY(lots->Locate(QStringLiteral("ID"), m_runningLot));
    QTest::mouseClick(Child<QPushButton>(*live, "cmdStart"), Qt::LeftButton);
    QTRY_VERIFY(Child<QWidget>(*live, "Panel11")->isVisible());
    // A few bids, so that the log has rows to show.
    for (const char* price : {"98800", "99000", "99500"}) {
        Child<QLineEdit>(*live, "EditPrice")->setText(QString::fromLatin1(price));
        live->sbPubClick();
    }
    QVERIFY2(m_msgs->texts().isEmpty(), qPrintable(m_msgs->texts().join(u'|')));
    // The lot list takes its rows once the page's layout has settled.
    QTest::qWait(200);
    const QString shots = qEnvironmentVariable("PM_LIVEFIT_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        console.grab().save(QStringLiteral("%1/live-%2-%3.png").arg(shots, maximised ? "max" : "open", screen));
    }

    // The running lot's row, whole in height, in the list's view.
    const int row = lots->currentRow();
    QCOMPARE(lots->value(row, QStringLiteral("ID")).toInt(), m_runningLot);
    QTableView* view = lots->view();
    const QRect viewport = view->viewport()->rect();
    auto cellFault = [&](const QString& field) -> QString {
        const int c = lots->columnIndex(field);
        const QRect cell = view->visualRect(view->model()->index(row, c));
        if (!viewport.contains(cell))
            return QStringLiteral("%1's cell %2,%3 %4x%5 lies outside the list's view %6x%7")
                .arg(field)
                .arg(cell.x())
                .arg(cell.y())
                .arg(cell.width())
                .arg(cell.height())
                .arg(viewport.width())
                .arg(viewport.height());
        return {};
    };
    for (const QString& field : {QStringLiteral("ResCode"), QStringLiteral("ResName"), QStringLiteral("MoneyStart")}) {
        const QString fault = cellFault(field);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    const int codeColumn = lots->columnIndex(QStringLiteral("ResCode"));
    QCOMPARE(lots->shownText(row, codeColumn), LongCode);
    const int startColumn = lots->columnIndex(QStringLiteral("MoneyStart"));
    QCOMPARE(lots->shownText(row, startColumn), QStringLiteral("98765.4321"));
    const QString name = lots->shownText(row, lots->columnIndex(QStringLiteral("ResName")));
    QVERIFY2(name == LongLotName() || (name.endsWith(Ellipsis) && LongLotName().startsWith(name.chopped(1)) &&
                                       name.size() - 1 >= 20),
             qPrintable(QStringLiteral("the name shows as \"%1\"").arg(name)));

    // Everything the clerk works with lies within the console, none of it squeezed below what
    // it needs; the boxes show their prices whole.
    const QRect page = InConsole(live, &console);
    QVERIFY(console.rect().contains(page));
    for (const char* name : {"GridHP", "cmbHP", "EditPrice", "EditNext", "sbPub", "sbAdd", "sbSEPARATOR", "GridBids",
                             "cmdCJ", "cmdLowPrice", "SpeedButton20"}) {
        auto* w = Child<QWidget>(*live, name);
        QVERIFY2(w->isVisible(), name);
        const QRect r = InConsole(w, &console);
        QVERIFY2(page.contains(r), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside the page %6,%7 %8x%9")
                                                  .arg(QString::fromLatin1(name))
                                                  .arg(r.x())
                                                  .arg(r.y())
                                                  .arg(r.width())
                                                  .arg(r.height())
                                                  .arg(page.x())
                                                  .arg(page.y())
                                                  .arg(page.width())
                                                  .arg(page.height())));
        const QSize least = w->minimumSizeHint();
        QVERIFY2(w->width() >= least.width() && w->height() >= least.height(),
                 qPrintable(QStringLiteral("%1 is %2x%3, needs %4x%5")
                                .arg(QString::fromLatin1(name))
                                .arg(w->width())
                                .arg(w->height())
                                .arg(least.width())
                                .arg(least.height())));
    }
    for (const char* name : {"EditPrice", "EditNext"}) {
        auto* box = Child<QLineEdit>(*live, name);
        box->setText(QStringLiteral("99999999.9999"));
        QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= box->width() - 8, name);
    }
    // The paddles are big enough to read and click.
    auto* paddles = Child<QTableWidget>(*live, "GridHP");
    QCOMPARE(paddles->rowCount(), 4);
    QVERIFY2(paddles->rowHeight(0) >= 20 && paddles->columnWidth(0) >= 40,
             qPrintable(QStringLiteral("paddle cells %1x%2").arg(paddles->columnWidth(0)).arg(paddles->rowHeight(0))));
    // The bid log shows its latest bids whole.
    auto* bids = Child<DataGrid>(*live, "GridBids");
    QCOMPARE(bids->rowCount(), 3);
    const QRect lastBid = bids->view()->visualRect(bids->view()->model()->index(2, 0));
    QVERIFY(bids->view()->viewport()->rect().contains(lastBid));
    for (const char* field : {"HPCode", "Total"}) {
        const int c = bids->columnIndex(QLatin1String(field));
        const QRect cell = bids->view()->visualRect(bids->view()->model()->index(0, c));
        QVERIFY2(bids->view()->viewport()->rect().contains(cell), field);
        QCOMPARE(bids->shownText(0, c), bids->displayText(0, c));
    }

    // The lot ends, knocked down or not: the list has its column back, to choose the next lot from.
    QTest::mouseClick(Child<QPushButton>(*live, sold ? "cmdCJ" : "cmdLowPrice"), Qt::LeftButton);
    QTRY_VERIFY(Child<QWidget>(*live, "Panel11")->isHidden());
    QTRY_VERIFY(view->viewport()->height() >= 8 * lots->rowHeight());
    QTest::qWait(50);
    if (!shots.isEmpty())
        console.grab().save(QStringLiteral("%1/live-%2-%3-%4.png")
                                .arg(shots, maximised ? "max" : "open", screen, sold ? "sold" : "unsold"));
    const int stateColumn = lots->columnIndex(QStringLiteral("SaleStu"));
    QCOMPARE(lots->shownText(lots->currentRow(), stateColumn), sold ? QStringLiteral("已成交") : QStringLiteral("流拍"));
    for (const char* name : {"Panel9", "cmdEditStartPrice", "GridBids"})
        QVERIFY2(Child<QWidget>(*live, name)->isVisible(), name);
    QVERIFY(InConsole(Child<QWidget>(*live, "cmdEditStartPrice"), &console).top() > InConsole(lots, &console).bottom());
}

int main(int argc, char* argv[])
{
    UseTwoOffscreenScreens();
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    InstallChineseDesktop();
    InstallWindowLook();
    TestLiveBidFit tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_livebid_fit.moc"
