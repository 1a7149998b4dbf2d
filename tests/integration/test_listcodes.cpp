// Codes in the console's lists as the operator sees them at the windows' first size, in the
// program's own face: two announcements and six lots whose codes differ only in their last
// characters must be told apart on the catalogue page, the live page and in the results table,
// whose titles are never cut either.

#include "aligngrid.h"
#include "chinesedesktop.h"
#include "datagrid.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uLiveBid.h"
#include "uMain.h"
#include "uPMCGList.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// The character a cut text ends with; no results-table title may contain it.
const QString Ellipsis = QString(QChar(0x2026));

QString OneLine(QString s)
{
    // Line breaks are dropped so that a code or title wrapped over lines compares equal to its
    // one-line text; `s` is taken by value, so the caller's string keeps its breaks.
    return s.remove(u'\n');
}

// The painted window is not empty: more than one colour in it.
bool Painted(QWidget* w)
{
    // The window's grab is sampled every third pixel in both directions against its top-left
    // pixel. A 300 x 200 window gives about 100 x 67 samples, and one differing sample is enough;
    // a null grab or a single flat colour counts as not painted.
    const QImage img = w->grab().toImage();
    if (img.isNull())
        return false;
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

class TestListCodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void cataloguePageTellsCodesApart();
    void livePageTellsCodesApart();
    void resultsTableTellsCodesApartAndKeepsItsTitles();

private:
    // Each row's code in the column is shown whole at the column's first width.
    void verifyWhole(const DataGrid* grid, const QString& field, const QStringList& codes);

    // `cleanup` resets these in reverse order, so the console goes before the messages and the
    // database directory it was built on.
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    std::unique_ptr<TfrmMainPM> m_console;
    // The announcements' IDs as the inserts return them; -1 before `init`.
    int m_pub17 = -1, m_pub18 = -1;
    QStringList m_lots;
};

void TestListCodes::init()
{
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    // The parameter row is changed before the console is made.
    QVERIFY(m_app->exec("Update TPara Set SHowHisPubOnStart=1"));
    m_pub17 = m_app->insert("Insert into TPubMain (PubCode, PMHName, PubTitle) values "
                            "('HDPM-2026-017', '春季艺术品拍卖会', '春季公告')").toInt();
    m_pub18 = m_app->insert("Insert into TPubMain (PubCode, PMHName, PubTitle) values "
                            "('HDPM-2026-018', '秋季艺术品拍卖会', '秋季公告')").toInt();
    m_lots.clear();
    for (int i = 1; i <= 6; ++i) {
        // Padding to three digits gives HD2026018-001 to HD2026018-006, codes alike up to their
        // last character.
        const QString code = QStringLiteral("HD2026018-%1").arg(i, 3, 10, QLatin1Char('0'));
        m_lots << code;
        QVERIFY(m_app->exec("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, "
                            "MoneyStart, MoneyStep, MoneyUnit, SaleStu) values (?,?,?,?,6,0,1,'件',?,1,0,?)",
                            {m_pub18, i, code, QStringLiteral("清代青花瓷瓶%1号").arg(i), 10 * i, i <= 2 ? 1 : 0}));
    }
    m_msgs = std::make_unique<MessageRecorder>(true);
    m_console = std::make_unique<TfrmMainPM>();
    m_console->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_console.get()));
}

void TestListCodes::cleanup()
{
    m_console.reset();
    m_msgs.reset();
    m_app.reset();
}

void TestListCodes::verifyWhole(const DataGrid* grid, const QString& field, const QStringList& codes)
{
    // A failing QVERIFY or QCOMPARE here returns from `verifyWhole` only, not from the test that
    // called it.
    const int column = grid->columnIndex(field);
    QVERIFY(column >= 0);
    QCOMPARE(grid->rowCount(), codes.size());
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString code = grid->displayText(r, column);
        // Each row must show one of the expected codes, in any order, which is why the two
        // announcements can be listed in either order.
        QVERIFY(codes.contains(code));
        // The painted text must equal the full display text, so nothing was cut at the column's
        // width.
        QCOMPARE(grid->shownText(r, column), code);
    }
}

void TestListCodes::cataloguePageTellsCodesApart()
{
    QCOMPARE(m_console->ActivePage(), 0);   // where the console starts
    DataGrid* pubs = m_console->findChild<DataGrid*>("DBGridEh1");
    DataGrid* lots = m_console->findChild<DataGrid*>("DBGridEh2");
    QVERIFY(pubs && lots);
    QVERIFY(pubs->isVisible());
    verifyWhole(pubs, QStringLiteral("PubCode"), {QStringLiteral("HDPM-2026-017"), QStringLiteral("HDPM-2026-018")});

    // Announcement 18 is selected before Button5 is clicked, and the lot grid must then hold its
    // six lots.
    QVERIFY(pubs->LocateID(m_pub18));
    QTest::mouseClick(m_console->findChild<QPushButton*>("Button5"), Qt::LeftButton);
    verifyWhole(lots, QStringLiteral("ResCode"), m_lots);
    QVERIFY(Painted(lots));
}

void TestListCodes::livePageTellsCodesApart()
{
    QTest::mouseClick(m_console->findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton);
    auto* page = m_console->findChild<TLiveBidPage*>();
    QVERIFY(page && page->isVisible());
    QVERIFY(page->ChoosePub(m_pub18));
    auto* lots = page->findChild<DataGrid*>("GridRes");
    QVERIFY(lots);
    verifyWhole(lots, QStringLiteral("ResCode"), m_lots);
    QVERIFY(Painted(lots));
}

void TestListCodes::resultsTableTellsCodesApartAndKeepsItsTitles()
{
    // Opened as the operator opens it, from the console's menu.
    bool checked = false;
    // The callback runs once the results dialog opens modally from the menu item triggered below.
    // The scope guard rejects the dialog on every way out, a failed check included, so the modal
    // call returns.
    WhenModal<TfrmPMCGList>([&](TfrmPMCGList* w) {
        auto close = qScopeGuard([w] { w->reject(); });
        auto* pubs = w->findChild<DataGrid*>("DBGridEh1");
        auto* grid = w->findChild<AlignGrid*>("Grid");
        QVERIFY(pubs && grid);
        verifyWhole(pubs, QStringLiteral("PubCode"), {QStringLiteral("HDPM-2026-018"), QStringLiteral("HDPM-2026-017")});
        // A failure inside `verifyWhole` only returned from it, so the callback stops here itself.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(pubs->LocateID(m_pub18));
        // Pending events are handled so the results grid can refill for announcement 18 before it
        // is counted.
        QCoreApplication::processEvents();
        QCOMPARE(grid->gridRowCount(), 1 + 6 + 1);   // titles, lots, totals
        QVERIFY(Painted(grid));

        for (int r = 1; r <= 6; ++r) {
            const QString code = grid->cell(r, 1);
            QVERIFY(m_lots.contains(code));
            QCOMPARE(OneLine(grid->shownText(r, 1)), code);
        }
        for (int c = 0; c < grid->gridColumnCount(); ++c) {
            const QString shown = grid->titleHeader()->shownTitle(c);
            QVERIFY2(!shown.contains(Ellipsis), qPrintable(shown));
            // The header cell's text is split on '|' and only its last part is compared; for "A|B"
            // the shown title must read "B".
            QCOMPARE(OneLine(shown), grid->cell(0, c).split(u'|').last());
        }
        checked = true;
    });
    QAction* item = m_console->findChild<QAction*>("N20");
    QVERIFY(item);
    item->trigger();
    // Still false if the dialog never opened or the callback returned early.
    QVERIFY(checked);
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The faces and the form font of the program itself.
    InstallChineseDesktop();
    TestListCodes tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_listcodes.moc"
