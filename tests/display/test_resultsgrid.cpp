// The results summary in the display's grid: headings in a fixed header row, columns the user
// can size, data rows below.

#include "resultsgrid.h"
#include "testsupport.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

class TestResultsGrid : public QObject {
    Q_OBJECT
private slots:
    void gridShape();
    void rowsBelowTheHeading();
    void headingStaysWhenRowsScroll();
};

namespace {

ResultsTable::Data data(int lots, bool totals)
{
    ResultsTable::Data d;
    d.lotCount = lots;
    d.hasTotals = totals;
    for (int i = 0; i < lots; ++i) {
        QStringList row;
        for (int c = 0; c < ResultsTable::ColumnCount; ++c)
            row << QStringLiteral("%1-%2").arg(i).arg(c);
        d.rows << row;
    }
    if (totals) {
        QStringList row(ResultsTable::ColumnCount);
        row[0] = QStringLiteral("合计");
        d.rows << row;
    }
    return d;
}

} // namespace

void TestResultsGrid::gridShape()
{
    QTableWidget grid;
    ResultsTable::SetupGrid(&grid);
    QCOMPARE(grid.columnCount(), 12);
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.columnWidth(2), 174);
    QVERIFY(!grid.horizontalHeader()->isHidden());
    QCOMPARE(grid.horizontalHeaderItem(5)->data(Qt::UserRole).toString(), QStringLiteral("起始|单价"));
    QCOMPARE(grid.horizontalHeaderItem(5)->text(), QStringLiteral("起始\n单价"));
    QCOMPARE(grid.horizontalHeaderItem(0)->background().color(), QColor(227, 255, 221));
    QCOMPARE(grid.horizontalHeaderItem(3)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    QCOMPARE(ResultsTable::ColumnAlignment(3), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(ResultsTable::ColumnAlignment(11), Qt::Alignment(Qt::AlignLeft));
    for (int c = 0; c < ResultsTable::ColumnCount; ++c)
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(c), QHeaderView::Interactive);
}

void TestResultsGrid::rowsBelowTheHeading()
{
    QTableWidget grid;
    ResultsTable::FillGrid(&grid, data(0, false));
    QCOMPARE(grid.rowCount(), 1);
    for (int c = 0; c < ResultsTable::ColumnCount; ++c)
        QVERIFY(grid.item(0, c)->text().isEmpty());

    ResultsTable::FillGrid(&grid, data(4, true));
    QCOMPARE(grid.rowCount(), 5);
    QCOMPARE(grid.item(0, 0)->text(), QStringLiteral("0-0"));
    QCOMPARE(grid.item(3, 11)->text(), QStringLiteral("3-11"));
    QCOMPARE(grid.item(4, 0)->text(), QStringLiteral("合计"));
    QCOMPARE(grid.item(2, 7)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));

    // A filling stopped by a read error: the lots' rows are there, empty, without totals.
    ResultsTable::Data stopped = data(0, false);
    stopped.lotCount = 3;
    ResultsTable::FillGrid(&grid, stopped);
    QCOMPARE(grid.rowCount(), 4);
    QVERIFY(grid.item(3, 0)->text().isEmpty());
}

void TestResultsGrid::headingStaysWhenRowsScroll()
{
    QTableWidget grid;
    grid.resize(900, 300);
    ResultsTable::FillGrid(&grid, data(200, true));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QPoint headingPos = grid.horizontalHeader()->mapTo(&grid, QPoint(0, 0));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QVERIFY(grid.rowAt(0) > 100);   // the first visible row is far down the list
    QVERIFY(grid.horizontalHeader()->isVisible());
    QCOMPARE(grid.horizontalHeader()->mapTo(&grid, QPoint(0, 0)), headingPos);
}

QTEST_MAIN(TestResultsGrid)
#include "test_resultsgrid.moc"
