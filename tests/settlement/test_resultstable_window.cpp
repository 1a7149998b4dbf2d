// "拍卖成果表" on the screen it is used on (built once for 1024 x 768 and once for 1280 x 1024):
// with an auction of a 60-character name the window stays inside the screen, its buttons in view
// and its heading whole over as many lines as it needs; after a short name it narrows again.

#include "chinesedesktop.h"
#include "coretestsupport.h"
#include "datagrid.h"
#include "testsupport.h"
#include "uPMCGList.h"
#include "windowlook.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryFile>
#include <QTest>

namespace {

const QString LongAuction = QStringLiteral("浙江省二〇二六年秋季大型艺术品古玩字画珠宝奇珍机动车及国有建设用地使用权企业产权知识产权综合公开拍卖会第一场次现场竞价会");
const QString ShortAuction = QStringLiteral("春季拍卖会");

QRect OnScreen(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

} // namespace

class TestResultsTableWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestAppDir> app;

    // The window as the user sees it: inside the screen, with its heading whole and its buttons.
    void checkInside(const TfrmPMCGList& w, const QString& heading)
    {
        const QRect area = w.screen()->availableGeometry();
        QVERIFY2(w.minimumSizeHint().width() <= area.width(), qPrintable(QString::number(w.minimumSizeHint().width())));
        QVERIFY2(w.minimumWidth() <= area.width(), qPrintable(QString::number(w.minimumWidth())));
        const QRect frame = w.frameGeometry();
        QVERIFY2(area.contains(frame),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        auto* title = Child<QLabel>(w, "PanelCGTitle");
        QCOMPARE(title->text(), heading);
        // Every line of the heading has its room, inside the window.
        QVERIFY2(title->height() >= title->heightForWidth(title->width()),
                 qPrintable(QStringLiteral("%1 high, needs %2").arg(title->height()).arg(title->heightForWidth(title->width()))));
        QVERIFY(frame.contains(OnScreen(title)));
        for (const char* name : {"Button1", "Button3", "Button2"}) {   // 发送Excel, 打印, 退出
            auto* b = Child<QPushButton>(w, name);
            QVERIFY2(b->isVisible() && frame.contains(OnScreen(b)), name);
        }
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<TestAppDir>();
        QVERIFY(app->ok());
        // The short auction first: the list shows the newest, the long one, on top.
        for (const QString& name : {ShortAuction, LongAuction}) {
            const int pub = app->insert("Insert into TPubMain (PubCode, PMHName) values (?, ?)",
                                        {QStringLiteral("GG-%1").arg(name.size()), name})
                                .toInt();
            const int buyer = app->insert("Insert into TBuy (UserType, Name) values (1, '深圳市前海新兴产业投资发展集团股份有限公司前海分公司')")
                                  .toInt();
            const int lot = app->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, Qty, Unit, SaleStu, MoneyStart, "
                                        "PriceStyle, MoneyUnit) values (?, 1, ?, '城东新区一号地块', 1, '宗', 1, 100, 0, 0)",
                                        {pub, QStringLiteral("2026-TD-%1").arg(pub)})
                                .toInt();
            QVERIFY(app->exec("Insert into TSaleSuccess (PubID, ResID, SaleType, DvpID, Qty, Price, Total) "
                              "values (?, ?, 1, ?, 1, 120, 120)",
                              {pub, lot, buyer}));
        }
    }
    void cleanup() { app.reset(); }

    void staysInsideItsScreenWithALongAuctionName()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(PM_SCREEN_WIDTH, PM_SCREEN_HEIGHT));
        TfrmPMCGList w;
        QVERIFY(w.ReadyData());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        checkInside(w, LongAuction + QStringLiteral("拍卖成果汇总表"));
        if (QTest::currentTestFailed())
            return;

        // The short auction, chosen in the list: the window can be made as narrow as before.
        auto* list = Child<DataGrid>(w, "DBGridEh1");
        QCOMPARE(list->rowCount(), 2);
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                          list->view()->visualRect(list->view()->model()->index(1, 1)).center());
        QCoreApplication::processEvents();
        checkInside(w, ShortAuction + QStringLiteral("拍卖成果汇总表"));
        if (QTest::currentTestFailed())
            return;
        const int narrow = w.minimumSizeHint().width();
        QVERIFY2(narrow < 900, qPrintable(QString::number(narrow)));
        w.resize(narrow, w.height());
        QCoreApplication::processEvents();
        QCOMPARE(w.width(), narrow);
        // And back to the long one at that width: the heading goes over more lines, the window
        // keeps its width.
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                          list->view()->visualRect(list->view()->model()->index(0, 1)).center());
        QCoreApplication::processEvents();
        QCOMPARE(w.width(), narrow);
        checkInside(w, LongAuction + QStringLiteral("拍卖成果汇总表"));
    }
};

int main(int argc, char* argv[])
{
    // One screen of the size this build is for, read by the platform when the application starts.
    QTemporaryFile config(QDir::tempPath() + QStringLiteral("/pm-one-screen-XXXXXX.json"));
    if (!config.open())
        return 1;
    config.write(QStringLiteral(R"({"screens":[{"name":"A","x":0,"y":0,"width":%1,"height":%2}]})")
                     .arg(PM_SCREEN_WIDTH)
                     .arg(PM_SCREEN_HEIGHT)
                     .toUtf8());
    config.flush();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
    QApplication a(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    // The program's own start: its faces, default font and window rules.
    InstallChineseDesktop();
    InstallWindowLook();
    TestResultsTableWindow tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_resultstable_window.moc"
