// "拍卖成果表" on the screen it is used on (built once for 1024 x 768 and once for 1280 x 1024):
// with an auction of a 60-character name the window stays inside the screen, its buttons in view
// and its heading whole over as many lines as it needs; after a short name it narrows again. Its
// table takes the window's width: every column in view, at the opening size and maximised, the
// figures whole on one line and the names whole over the lines of their rows.

#include "chinesedesktop.h"
#include "coretestsupport.h"
#include "aligngrid.h"
#include "datagrid.h"
#include "resultstable.h"
#include "testsupport.h"
#include "uPMCGList.h"
#include "windowlook.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTableView>
#include <QTemporaryFile>
#include <QTest>

namespace {

const QString LongAuction = QStringLiteral("浙江省二〇二六年秋季大型艺术品古玩字画珠宝奇珍机动车及国有建设用地使用权企业产权知识产权综合公开拍卖会第一场次现场竞价会");
const QString ShortAuction = QStringLiteral("春季拍卖会");
const QString LongLot =
    QStringLiteral("上海市浦东新区世纪大道一百号环球金融中心七十二层至七十五层整层办公用房及地下车位十二个与配套设施使用权（商业办公用途）等");
const QString LongBuyer = QStringLiteral("深圳市前海新兴产业投资发展集团股份有限公司前海分公司");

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

    // Why the table does not show every cell of its columns ("" when it does): a column out of
    // the grid's view, a figure broken or cut, a name cut.
    static QString TableFault(const AlignGrid& grid)
    {
        if (grid.horizontalScrollBar()->maximum() > 0)
            return QStringLiteral("the table needs its sideways scroll bar (up to %1)").arg(grid.horizontalScrollBar()->maximum());
        const QHeaderView* h = grid.horizontalHeader();
        for (int c = 0; c < grid.gridColumnCount(); ++c) {
            const int right = h->sectionViewportPosition(c) + h->sectionSize(c);
            if (h->sectionViewportPosition(c) < 0 || right > grid.viewport()->width())
                return QStringLiteral("%1 lies at %2..%3 of 0..%4")
                    .arg(grid.cell(0, c))
                    .arg(h->sectionViewportPosition(c))
                    .arg(right)
                    .arg(grid.viewport()->width());
            for (int r = 1; r < grid.gridRowCount(); ++r) {
                const QString shown = grid.shownText(r, c);
                const bool whole = ResultsTable::WholeValues(c) ? shown == grid.cell(r, c)
                                                                : QString(shown).remove(u'\n') == grid.cell(r, c);
                if (!whole)
                    return QStringLiteral("%1 of row %2 shows \"%3\" of \"%4\"").arg(grid.cell(0, c)).arg(r).arg(shown, grid.cell(r, c));
            }
        }
        return {};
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

    void tableTakesTheWindowsWidth_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("opening size") << false;
        QTest::newRow("maximised") << true;
    }

    void tableTakesTheWindowsWidth()
    {
        QFETCH(bool, maximised);
        // Beside the long auction's lot: one in 元 with the largest figures a land sale brings, one
        // unsold, and one still to sell.
        const int pub = app->value("Select ID from TPubMain where PMHName=?", {LongAuction}).toInt();
        const int buyer = app->insert("Insert into TBuy (UserType, Name) values (0, ?)", {LongBuyer}).toInt();
        const char* lotSql = "Insert into TRes (PubID, PMSort, ResCode, ResName, Qty, Unit, SaleStu, MoneyStart, "
                             "PriceStyle, MoneyUnit) values (?, ?, ?, ?, 12.3456, '平方米', ?, ?, 1, ?)";
        const int yuan = app->insert(lotSql, {pub, 2, "HD2026018-002", LongLot, 1, 1234.5678, 1}).toInt();
        QVERIFY(app->exec("Insert into TSaleSuccess (PubID, ResID, SaleType, DvpID, Qty, Price, Total) "
                          "values (?, ?, 1, ?, 12.3456, 1234.5678, 15241.5679)",
                          {pub, yuan, buyer}));
        const int unsold = app->insert(lotSql, {pub, 3, "HD2026018-003", LongLot, 2, 9876.5432, 0}).toInt();
        QVERIFY(app->exec("Insert into TSaleSuccess (PubID, ResID, SaleType, DvpID, Qty, Price, Total) "
                          "values (?, ?, 2, -1, 0, 0, 0)",
                          {pub, unsold}));
        QVERIFY(app->exec(lotSql, {pub, 4, "HD2026018-004", LongLot, 0, 9876.5432, 0}));
        QVERIFY(app->exec("Update TRes Set ResName=? where PubID=? and PMSort=1", {LongLot, pub}));

        TfrmPMCGList w;
        QVERIFY(w.ReadyData());
        if (maximised)
            w.showMaximized();
        else
            w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        auto* grid = Child<AlignGrid>(w, "Grid");
        QCOMPARE(grid->gridRowCount(), 6);   // the titles, four lots, the totals
        QCOMPARE(grid->cell(2, 8), QStringLiteral("152415679.00元"));
        QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));
        QVERIFY(w.frameGeometry().contains(OnScreen(grid)));
        const QString fault = TableFault(*grid);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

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
