// The results summary in the display's grid: headings in a fixed header row, columns the user
// can size, data rows below.

#include "celltext.h"
#include "datagrid.h"
#include "designmetrics.h"
#include "resultsgrid.h"
#include "testsupport.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

class TestResultsGrid : public QObject {
    Q_OBJECT
private slots:
    void gridShape();
    void rowsBelowTheHeading();
    void columnWidthsSurviveTheNextTable();
    void headingStaysWhenRowsScroll();
    void codesAndHeadingsWrapWhole();
};

namespace {

// Each cell holds "row-column", so any cell shows where it came from; the totals row has only 合计
// in column 0, and lotCount is set separately so a test can make it disagree with the rows.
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

QString cell(const QTableView& grid, int row, int column)
{
    return grid.model()->index(row, column).data().toString();
}

// Masks off the vertical flags so only the horizontal alignment is compared.
int horizontalAlignment(const QVariant& alignment)
{
    return alignment.toInt() & Qt::AlignHorizontal_Mask;
}

} // namespace

// SetupGrid alone gives the 12 columns, their widths and the header formatting, with no rows yet.
void TestResultsGrid::gridShape()
{
    QTableView grid;
    ResultsTable::SetupGrid(&grid);
    const QAbstractItemModel* m = grid.model();
    QVERIFY(m);
    QCOMPARE(m->columnCount(), 12);
    QCOMPARE(m->rowCount(), 0);
    // Widths are design widths scaled to the grid's font, so they are compared through DesignWidth
    // rather than as pixels.
    QCOMPARE(grid.columnWidth(2), DesignWidth(174, grid.font()));
    QVERIFY(!grid.horizontalHeader()->isHidden());
    // The raw heading keeps | as its line separator under UserRole, while the shown heading turns
    // it into a line break.
    QCOMPARE(m->headerData(5, Qt::Horizontal, Qt::UserRole).toString(), QStringLiteral("起始|单价"));
    QCOMPARE(m->headerData(5, Qt::Horizontal).toString(), QStringLiteral("起始\n单价"));
    QCOMPARE(qvariant_cast<QBrush>(m->headerData(0, Qt::Horizontal, Qt::BackgroundRole)).color(), QColor(227, 255, 221));
    // Headings are centred even where the column's data is right-aligned, as column 3 is.
    QCOMPARE(horizontalAlignment(m->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole)), int(Qt::AlignHCenter));
    QCOMPARE(ResultsTable::ColumnAlignment(3), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(ResultsTable::ColumnAlignment(11), Qt::Alignment(Qt::AlignLeft));
    for (int c = 0; c < ResultsTable::ColumnCount; ++c)
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(c), QHeaderView::Interactive);
}

void TestResultsGrid::rowsBelowTheHeading()
{
    QTableView grid;
    // Even with no lots the grid gets one row, with all of its cells empty.
    ResultsTable::FillGrid(&grid, data(0, false));
    QCOMPARE(grid.model()->rowCount(), 1);
    for (int c = 0; c < ResultsTable::ColumnCount; ++c)
        QVERIFY(cell(grid, 0, c).isEmpty());

    ResultsTable::FillGrid(&grid, data(4, true));
    // There is one row more than there are lots whether or not totals exist: 4 lots plus totals
    // make 5, and 7 make 8 below.
    QCOMPARE(grid.model()->rowCount(), 5);
    QCOMPARE(cell(grid, 0, 0), QStringLiteral("0-0"));
    QCOMPARE(cell(grid, 3, 11), QStringLiteral("3-11"));
    QCOMPARE(cell(grid, 4, 0), QStringLiteral("合计"));
    QCOMPARE(horizontalAlignment(grid.model()->index(2, 7).data(Qt::TextAlignmentRole)), int(Qt::AlignRight));

    // A filling stopped by a read error: the lots' rows are there, empty, without totals.
    ResultsTable::Data stopped = data(0, false);
    stopped.lotCount = 3;
    ResultsTable::FillGrid(&grid, stopped);
    // Three lots plus one makes 4 rows, all of them empty, because the row count follows lotCount,
    // not the rows that were read.
    QCOMPARE(grid.model()->rowCount(), 4);
    QVERIFY(cell(grid, 3, 0).isEmpty());
}

void TestResultsGrid::columnWidthsSurviveTheNextTable()
{
    // The operator widened a column for a long name: the next table keeps it.
    QTableView grid;
    ResultsTable::FillGrid(&grid, data(3, true));
    QCOMPARE(grid.columnWidth(2), DesignWidth(174, grid.font()));
    // A width set by the user through the header must outlast a refill, while the untouched column
    // 3 keeps its design width.
    grid.horizontalHeader()->resizeSection(2, 260);
    ResultsTable::FillGrid(&grid, data(7, true));
    QCOMPARE(grid.columnWidth(2), 260);
    QCOMPARE(grid.columnWidth(3), DesignWidth(74, grid.font()));
    QCOMPARE(grid.model()->rowCount(), 8);
}

void TestResultsGrid::headingStaysWhenRowsScroll()
{
    QTableView grid;
    grid.resize(900, 300);
    // With 200 rows in a 300-pixel view, scrolling to the bottom moves the first visible row well
    // past row 100.
    ResultsTable::FillGrid(&grid, data(200, true));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QPoint headingPos = grid.horizontalHeader()->mapTo(&grid, QPoint(0, 0));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QVERIFY(grid.rowAt(0) > 100);   // the first visible row is far down the list
    QVERIFY(grid.horizontalHeader()->isVisible());
    // The heading is the view's own header, not a model row, so it stays in place while the rows
    // scroll.
    QCOMPARE(grid.horizontalHeader()->mapTo(&grid, QPoint(0, 0)), headingPos);
}

namespace {

// The view's own item option, as its delegate gets it when painting.
class ShownGrid : public QTableView {
public:
    // initViewItemOption is protected, hence the subclass; the delegate gives the text it would
    // paint, and a delegate of any other type gives an empty string.
    QString shown(int row, int column) const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        auto* delegate = qobject_cast<CellTextDelegate*>(itemDelegate());
        return delegate ? delegate->shownText(model()->index(row, column), option) : QString();
    }
};

} // namespace

void TestResultsGrid::codesAndHeadingsWrapWhole()
{
    ShownGrid grid;
    ResultsTable::Data d = data(2, true);
    d.rows[0][1] = QStringLiteral("HD2026018-001");
    d.rows[1][1] = QStringLiteral("HD2026018-002");
    ResultsTable::FillGrid(&grid, d);
    grid.resize(1024, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    for (int r = 0; r < 2; ++r)
        QCOMPARE(grid.shown(r, 1).remove(u'\n'), d.rows[r][1]);
    auto* header = qobject_cast<StackedHeaderView*>(grid.horizontalHeader());
    QVERIFY(header);
    for (int c = 0; c < ResultsTable::ColumnCount; ++c) {
        const QString shown = header->shownTitle(c);
        QVERIFY2(!shown.contains(QChar(0x2026)), qPrintable(shown));
        // A heading may break into lines but is never cut short: joining the lines gives the
        // heading with its | separators removed.
        QCOMPARE(QString(shown).remove(u'\n'), ResultsTable::Headings().at(c).split(u'|').join(QString()));
    }
}

QTEST_MAIN(TestResultsGrid)
#include "test_resultsgrid.moc"
