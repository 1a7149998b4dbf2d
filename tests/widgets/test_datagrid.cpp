// The list grid: loading with the loading mark, sorting through the shared toggle, stacked
// titles, footers, code columns and formats; and the string grid with ClearAlignGrid.

#include "aligngrid.h"
#include "datagrid.h"
#include "sharedstate.h"
#include "testsupport.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// What a list store would read: four sales in ID order, those the filter keeps.
Result<TRowSet> sales(const std::function<bool(const QVariantList&)>& where = {})
{
    // A default QVariant is the empty value; row 3's Total is empty, which the sorts and sums
    // below rely on.
    const QVariant null;
    const QList<QVariantList> all{{1, "2024-0001", "b", 9, 1, "2024-03-05 10:11:12"},
                                  {2, "2024-0002", "a", 10, 0, "2024-03-06 08:00:00"},
                                  {3, "2024-0003", "c", null, 5, "2024-03-07 09:30:00"},
                                  {4, "2024-0004", "O'Brien", 2.5, 1, "2024-03-08 12:00:00"}};
    // Column names first, then the rows the filter keeps; with no filter all four stay.
    TRowSet set{{"ID", "BillID", "Name", "Total", "SaleStu", "OcrTime"}, {}};
    for (const QVariantList& row : all)
        if (!where || where(row))
            set.rows.append(row);
    return set;
}

// The same four sales in reverse, IDs 4, 3, 2, 1.
Result<TRowSet> salesDescending()
{
    TRowSet set = *sales();
    std::reverse(set.rows.begin(), set.rows.end());
    return set;
}

Result<TRowSet> salesWithIds(const QList<int>& ids)
{
    return sales([&](const QVariantList& row) { return ids.contains(row.at(0).toInt()); });
}

// Reads the ID of each row as displayed, top to bottom, so the result reflects any sort.
QList<int> idsInOrder(const DataGrid& g)
{
    QList<int> ids;
    for (int r = 0; r < g.rowCount(); ++r)
        ids.append(g.value(r, QStringLiteral("ID")).toInt());
    return ids;
}

// Clicks the middle of the column's title, 4 pixels above the header's bottom edge, which lies in
// the lowest level when titles are stacked.
void clickTitle(DataGrid& g, int column)
{
    StackedHeaderView* h = g.header();
    const QPoint p(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() - 4);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, p);
}

} // namespace

// Each private slot is a QTest case; init runs before each one.
class TestDataGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void showsTheStoresRows();
    void rowChangedOnceAfterLoadNotDuring();
    void failedLoadIsNotOpen();
    void reloadStaysOnCurrentId();
    void prependedRowLooksLikeAReload();

    void titleClickTogglesSharedSortAndMarker();
    void titleSortWithAToggleOfItsOwn();
    void pageWithFixedAscendingSort();
    void sortKeepsCurrentRecordQuietly();
    void sortOrderOfAWholeListIsTheGridsOwn_data();
    void sortOrderOfAWholeListIsTheGridsOwn();

    void codeColumnsAndFormats_data();
    void codeColumnsAndFormats();
    void footers();

    void splitTitle_data();
    void splitTitle();
    void stackedTitlesMergeSharedBand();

    void chooseByDoubleClickAndEnter();
    void multiSelectGivesIds();

    void modelsStayConsistentThroughGridUse();

    void alignGridCellsAndClear();

};

void TestDataGrid::init()
{
    // Title-sort tests flip this program-wide toggle and expect it to start from false, so the
    // first toggle click sorts ascending.
    GridSortAsc = false;
}

void TestDataGrid::showsTheStoresRows()
{
    DataGrid g;
    g.addColumn(DataGridColumn("Name", "名称"));
    QVERIFY(g.SetRows(salesWithIds({4})));
    QVERIFY(g.isOpen());
    QCOMPARE(g.rowCount(), 1);
    QCOMPARE(g.currentID(), 4);
    // Only ID 4 is kept, so row 0 shows its Name.
    QCOMPARE(g.displayText(0, 0), QStringLiteral("O'Brien"));
    // Field names match without regard to case, as the old datasets did.
    QCOMPARE(g.value(0, QStringLiteral("total")).toDouble(), 2.5);
}

void TestDataGrid::rowChangedOnceAfterLoadNotDuring()
{
    DataGrid g;
    g.addColumn(DataGridColumn("BillID", "单号"));
    QList<int> seen;
    QList<bool> loadingSeen;
    QList<int> rowCounts;
    // Records, at each rowChanged, the row, whether the grid was still loading and how many rows
    // it held.
    connect(&g, &DataGrid::rowChanged, this, [&](int row) {
        seen.append(row);
        loadingSeen.append(g.isLoading());
        rowCounts.append(g.rowCount());
    });
    QVERIFY(g.SetRows(sales()));
    // One signal for row 0, sent after loading ended with all four rows in place.
    QCOMPARE(seen, QList<int>{0});
    QCOMPARE(loadingSeen, QList<bool>{false});
    QCOMPARE(rowCounts, QList<int>{4});

    seen.clear();
    g.setCurrentRow(2);
    QCOMPARE(seen, QList<int>{2});
    QCOMPARE(g.currentID(), 3);

    // An empty result still tells the page once that there is no row.
    seen.clear();
    QVERIFY(g.SetRows(salesWithIds({})));
    QCOMPARE(seen, QList<int>{-1});
    QCOMPARE(g.currentID(), -1);

    // Rows put straight into the model are announced the same way.
    seen.clear();
    loadingSeen.clear();
    // Rows set on the model directly still raise rowChanged through the grid, again after loading.
    QVERIFY(g.model()->setRows(salesWithIds({2, 3})));
    QCOMPARE(seen, QList<int>{0});
    QCOMPARE(loadingSeen, QList<bool>{false});
    QCOMPARE(g.currentID(), 2);
}

void TestDataGrid::failedLoadIsNotOpen()
{
    DataGrid g;
    QVERIFY(g.SetRows(sales()));
    QVERIFY(g.LocateID(3));
    QSignalSpy changed(&g, &DataGrid::rowChanged);
    // A failed load returns false, leaves the grid closed and empty, keeps the error text, and
    // tells the page once that there is no row.
    QVERIFY(!g.SetRows(Fail(QStringLiteral("database is locked")), true));
    QVERIFY(!g.isOpen());
    QCOMPARE(g.lastError(), QStringLiteral("database is locked"));
    QCOMPARE(g.rowCount(), 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), -1);
}

void TestDataGrid::reloadStaysOnCurrentId()
{
    DataGrid g;
    QVERIFY(g.SetRows(sales()));
    QVERIFY(g.LocateID(3));
    QSignalSpy changed(&g, &DataGrid::rowChanged);
    // With true as the second argument the grid stays on the current ID: ID 3 is at row 2,
    // reported once.
    QVERIFY(g.SetRows(sales(), true));
    QCOMPARE(g.currentID(), 3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);

    // The row moved, and the grid follows it.
    QVERIFY(g.SetRows(salesWithIds({1, 3}), true));
    QCOMPARE(g.currentRow(), 1);
    QCOMPARE(g.currentID(), 3);

    // Gone: the first row. Without asking, always the first row.
    QVERIFY(g.SetRows(salesWithIds({2, 4}), true));
    QCOMPARE(g.currentID(), 2);
    QVERIFY(g.LocateID(4));
    // Without true the grid goes to the first row even though ID 4 is still there.
    QVERIFY(g.SetRows(sales()));
    QCOMPARE(g.currentID(), 1);
}

// A new row on top must leave the grid as a whole reload with that row would: on the new row,
// told once, footer summed again; where the grid cannot know, it reloads whole.
void TestDataGrid::prependedRowLooksLikeAReload()
{
    DataGrid g;
    g.setColumns({DataGridColumn("BillID", "单号").footerText("合计"),
                  DataGridColumn("Total", "总价").format("0.0000").footerSum("0.0000")});
    // rest holds IDs 3, 2, 1, the list without its newest row; row 1, ID 2, is made current before
    // the prepend.
    const TRowSet withFour = *salesDescending();
    TRowSet rest = withFour;
    rest.rows.removeFirst();
    QVERIFY(g.SetRows(rest));
    g.setCurrentRow(1);
    QList<int> seen;
    QList<bool> loadingSeen;
    connect(&g, &DataGrid::rowChanged, this, [&](int row) {
        seen.append(row);
        loadingSeen.append(g.isLoading());
    });

    // The prepended row becomes current at row 0, reported once after loading, and the footer is
    // summed again: 9 + 10 + 2.5 = 21.5, the empty value adding nothing.
    QVERIFY(g.PrependRow(withFour.rows.first(), withFour));
    QCOMPARE(idsInOrder(g), (QList<int>{4, 3, 2, 1}));
    QCOMPARE(g.currentID(), 4);
    QCOMPARE(seen, QList<int>{0});
    QCOMPARE(loadingSeen, QList<bool>{false});
    QCOMPARE(g.footerValueText(1), QStringLiteral("21.5000"));

    // A grid that does not hold the rest of the list takes the whole list.
    QVERIFY(g.SetRows(salesWithIds({1})));
    QVERIFY(g.PrependRow(withFour.rows.first(), withFour));
    QCOMPARE(idsInOrder(g), (QList<int>{4, 3, 2, 1}));

    // So does a sorted one: the new row would otherwise land out of the sort order.
    QVERIFY(g.SetRows(rest));
    // Sorting ascending by BillID, and the check below shows the prepend drops the sort and shows
    // the whole list in its own order.
    g.sortByColumn(0, true);
    QVERIFY(g.PrependRow(withFour.rows.first(), withFour));
    QCOMPARE(idsInOrder(g), (QList<int>{4, 3, 2, 1}));
    QCOMPARE(g.sortColumn(), -1);
    QCOMPARE(g.currentID(), 4);
}

// Clicks titles with the shared toggle: each click flips GridSortAsc and sorts that column
// accordingly, marking the sorted section.
void TestDataGrid::titleClickTogglesSharedSortAndMarker()
{
    DataGrid g;
    g.setTitleSort(DataGrid::TitleSort::Toggle);
    g.addColumn(DataGridColumn("Name", "名称"));
    g.addColumn(DataGridColumn("Total", "总价").format("0.00"));
    g.resize(400, 200);
    g.show();
    QVERIFY(g.SetRows(sales()));
    QSignalSpy clicked(&g, &DataGrid::titleClicked);

    // Numbers sort as numbers (9 before 10), empty values first.
    clickTitle(g, 1);
    QCOMPARE(GridSortAsc, true);
    // Ascending by Total with the empty value first: ID 3 (empty), 4 (2.5), 1 (9), 2 (10).
    QCOMPARE(idsInOrder(g), (QList<int>{3, 4, 1, 2}));
    QCOMPARE(g.sortColumn(), 1);
    // Ascending shows the Down marker, and descending shows Up below.
    QCOMPARE(g.sortMarker(), DataGrid::Marker::Down);

    clickTitle(g, 1);
    QCOMPARE(GridSortAsc, false);
    QCOMPARE(idsInOrder(g), (QList<int>{2, 1, 4, 3}));
    QCOMPARE(g.sortMarker(), DataGrid::Marker::Up);

    // The toggle is shared: the next click on another column continues from it.
    clickTitle(g, 0);
    QCOMPARE(GridSortAsc, true);
    // The first name in ascending order is "a", not "O'Brien", so upper case does not come first
    // as plain code order would.
    QCOMPARE(g.value(0, QStringLiteral("Name")).toString(), QStringLiteral("a"));
    QCOMPARE(g.header()->sortMarkerSection(), 0);
    QCOMPARE(clicked.count(), 3);

    // The next load drops the sort and its marker.
    QVERIFY(g.SetRows(sales(), true));
    QCOMPARE(idsInOrder(g), (QList<int>{1, 2, 3, 4}));
    QCOMPARE(g.sortColumn(), -1);
    QCOMPARE(g.sortMarker(), DataGrid::Marker::None);
}

// A toggle of the grid's own starts at true, so the first click flips it to false and sorts
// descending.
void TestDataGrid::titleSortWithAToggleOfItsOwn()
{
    bool ascending = true;
    TSortToggle own(ascending);
    DataGrid g;
    g.setTitleSort(DataGrid::TitleSort::Toggle, own);
    g.addColumn(DataGridColumn("Total", "总价"));
    g.show();
    QVERIFY(g.SetRows(sales()));
    clickTitle(g, 0);
    QCOMPARE(ascending, false);
    QCOMPARE(idsInOrder(g), (QList<int>{2, 1, 4, 3}));
    QCOMPARE(GridSortAsc, false);   // the program's toggle is not this list's
}

// Every click sorts ascending with the Down marker, whatever came before; the rows start in
// descending ID order.
void TestDataGrid::pageWithFixedAscendingSort()
{
    DataGrid g;
    g.setTitleSort(DataGrid::TitleSort::AlwaysAscending);
    g.addColumn(DataGridColumn("BillID", "单号"));
    g.show();
    QVERIFY(g.SetRows(salesDescending()));
    for (int i = 0; i < 2; ++i) {
        clickTitle(g, 0);
        QCOMPARE(idsInOrder(g), (QList<int>{1, 2, 3, 4}));
        QCOMPARE(g.sortMarker(), DataGrid::Marker::Down);
    }
    QCOMPARE(GridSortAsc, false);   // the shared toggle is not this list's
}

// Sorting moves ID 2, name "a", from row 1 to row 0; the grid follows it without raising
// rowChanged.
void TestDataGrid::sortKeepsCurrentRecordQuietly()
{
    DataGrid g;
    QVERIFY(g.SetRows(sales()));
    QVERIFY(g.LocateID(2));
    QSignalSpy changed(&g, &DataGrid::rowChanged);
    g.sortByColumn(g.columnIndex(QStringLiteral("Name")), true);   // a, b, c, O'Brien
    QCOMPARE(g.currentID(), 2);
    QCOMPARE(g.currentRow(), 0);
    QCOMPARE(changed.count(), 0);
}

void TestDataGrid::sortOrderOfAWholeListIsTheGridsOwn_data()
{
    // Each row builds 60 values from fixed patterns: typed empty QString values at set steps,
    // names picked by index modulo the list size (i = 2 gives index 3), whole and fractional
    // numbers, numbers mixed with numeric text, and 20 byte strings of one digit.
    QTest::addColumn<QVariantList>("values");
    // Names that repeat, some held as one shared text, as a list's looked-up names are.
    const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                            QStringLiteral("Zhang"), QStringLiteral("阿里巴巴"), QString(), QStringLiteral("李四")};
    QVariantList texts, shared, numbers, mixed;
    const QVariant null(QMetaType::fromType<QString>());
    for (int i = 0; i < 60; ++i) {
        const QString name = names.at((i * 5) % names.size());
        // Constructing from data and size gives each text storage of its own, unlike the shared
        // column, where rows hold the same list entries.
        texts.append(i % 9 == 0 ? null : QVariant(QString(name.data(), name.size())));   // a copy of its own
        shared.append(i % 11 == 0 ? null : QVariant(names.at((i * 3) % names.size())));
        numbers.append(i % 7 == 0 ? null : QVariant(i % 4 == 0 ? QVariant(qlonglong(i % 5)) : QVariant(double(i % 6) / 2)));
        mixed.append(i % 3 == 0 ? QVariant(qlonglong(i)) : (i % 3 == 1 ? QVariant(QString::number(i * 7)) : null));
    }
    QVariantList bytes;
    for (int i = 0; i < 20; ++i)
        bytes.append(QVariant(QByteArray::number((i * 7) % 5)));
    QTest::newRow("texts") << texts;
    QTest::newRow("texts shared by several rows") << shared;
    QTest::newRow("numbers, whole and not") << numbers;
    QTest::newRow("numbers and texts") << mixed;
    QTest::newRow("byte strings") << bytes;
}

// IDs are the row indexes 0 to n-1, so the free sort function, the model's sortedRows and the
// grid's displayed IDs can be compared as lists directly.
void TestDataGrid::sortOrderOfAWholeListIsTheGridsOwn()
{
    // A long list sorts its whole filter without a grid; the rows must come in exactly the order
    // the grid's own title sort gives them, equal values in the order they were read.
    QFETCH(QVariantList, values);
    TRowSet rows{{"ID", "Value"}, {}};
    for (int i = 0; i < values.size(); ++i)
        rows.rows.append({i, values.at(i)});
    DataGrid g;
    g.addColumn(DataGridColumn("Value", "值"));
    for (bool ascending : {true, false}) {
        // Reloading before each direction makes each sort start from the read order rather than
        // the previous sort.
        QVERIFY(g.SetRows(rows));   // sorted from the order read, as the whole list is
        g.sortByColumn(0, ascending);
        QCOMPARE(DataGridSortOrder(values, ascending), idsInOrder(g));
        QCOMPARE(g.model()->sortedRows(0, ascending), idsInOrder(g));
    }
}

void TestDataGrid::codeColumnsAndFormats_data()
{
    QTest::addColumn<DataGridColumn>("column");
    // SaleStu is 1, 0, 5, 1 and Total 9, 10, empty, 2.5 for IDs 1 to 4.
    QTest::addColumn<QStringList>("shown");   // rows by ID 1..4
    // Codes map 0 to 3 to their texts; 5 has no text, so its cell is empty.
    QTest::newRow("code column, unknown code empty")
        << DataGridColumn("SaleStu", "交易状态").codes({"0", "1", "2", "3"}, {"待交易", "已成交", "流拍", "已撤消"})
        << QStringList{"已成交", "待交易", "", "已成交"};
    // With one list each text's index is its code: 0 and 1.
    QTest::newRow("codes in order")
        << DataGridColumn("SaleStu", "状态").codes(QStringList{"未退", "已退"})
        << QStringList{"已退", "未退", "", "已退"};
    QTest::newRow("number pattern") << DataGridColumn("Total", "总价").format("0.0000")
                                    << QStringList{"9.0000", "10.0000", "", "2.5000"};
    QTest::newRow("no pattern") << DataGridColumn("Total", "总价") << QStringList{"9", "10", "", "2.5"};
    // The date pattern is applied to the stored date-time text, leaving only the date.
    QTest::newRow("date pattern") << DataGridColumn("OcrTime", "成交时间").format("yyyy-MM-dd")
                                  << QStringList{"2024-03-05", "2024-03-06", "2024-03-07", "2024-03-08"};
    // A column naming no field shows empty cells rather than failing.
    QTest::newRow("unknown field") << DataGridColumn("NoSuchField", "x") << QStringList{"", "", "", ""};
}

void TestDataGrid::codeColumnsAndFormats()
{
    QFETCH(DataGridColumn, column);
    QFETCH(QStringList, shown);
    DataGrid g;
    g.addColumn(column);
    QVERIFY(g.SetRows(sales()));
    QStringList got;
    for (int r = 0; r < g.rowCount(); ++r)
        got.append(g.view()->model()->index(r, 0).data().toString());
    QCOMPARE(got, shown);
}

void TestDataGrid::footers()
{
    DataGrid g;
    g.setColumns({DataGridColumn("BillID", "成交单号").footerText("合计"),
                  DataGridColumn("Name", "名称").footerCount("0条"),
                  DataGridColumn("Total", "总价(万)").format("0.0000").footerSum("0.0000"),
                  DataGridColumn("Total", "总价").footerSum("#,###"),
                  DataGridColumn("SaleStu", "状态")});
    QVERIFY(g.hasFooter());
    QVERIFY(g.SetRows(sales()));
    QCOMPARE(g.footerValueText(0), QStringLiteral("合计"));
    QCOMPARE(g.footerValueText(1), QStringLiteral("4条"));
    // "#,###" in the next column rounds the same 21.5 to 22.
    QCOMPARE(g.footerValueText(2), QStringLiteral("21.5000"));   // the empty value counts as nothing
    QCOMPARE(g.footerValueText(3), QStringLiteral("22"));
    QCOMPARE(g.footerValueText(4), QString());

    // Sums of amounts that do not add up exactly in binary still show the right figure.
    g.LoadRows({"BillID", "Name", "Total"}, {{"x", "a", 0.1}, {"y", "b", 0.2}});
    QCOMPARE(g.footerValueText(2), QStringLiteral("0.3000"));
    QCOMPARE(g.footerValueText(1), QStringLiteral("2条"));

    // "#,###" shows nothing for a sum of 0.
    g.LoadRows({"BillID", "Name", "Total"}, {});
    QCOMPARE(g.footerValueText(3), QString());
    QCOMPARE(g.footerValueText(1), QStringLiteral("0条"));

    // The sums follow the rows: one changed, one put on top, more read on.
    g.LoadRows({"ID", "BillID", "Name", "Total"}, {{1, "x", "a", 1.5}, {2, "y", "b", 2.25}});
    QCOMPARE(g.footerValueText(2), QStringLiteral("3.7500"));
    QVERIFY(g.setValue(1, QStringLiteral("Total"), 10.0));
    QCOMPARE(g.footerValueText(2), QStringLiteral("11.5000"));
    TRowSet all = g.model()->rowSet();
    const QVariantList top{3, "z", "c", 0.0001};
    all.rows.prepend(top);
    QVERIFY(g.PrependRow(top, all));
    QCOMPARE(g.footerValueText(2), QStringLiteral("11.5001"));
    bool more = true;
    // std::exchange makes the first call return one row and every later call none.
    g.model()->setMoreRows([&more](bool) {
        return std::exchange(more, false) ? QList<QVariantList>{{4, "w", "d", 100.0}} : QList<QVariantList>{};
    });
    g.readRest();
    QCOMPARE(g.rowCount(), 4);
    QCOMPARE(g.footerValueText(2), QStringLiteral("111.5001"));
    QCOMPARE(g.footerValueText(1), QStringLiteral("4条"));
}

void TestDataGrid::splitTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QStringList>("parts");
    // A title splits at "|" into one part per level; a shorter title repeats its last part, a
    // plain title fills each level, and parts beyond the level count are dropped.
    QTest::newRow("band and column") << "成交|号牌" << 2 << QStringList{"成交", "号牌"};
    QTest::newRow("last part repeats") << "成交|号牌" << 3 << QStringList{"成交", "号牌", "号牌"};
    QTest::newRow("plain title fills every level") << "成交单号" << 2 << QStringList{"成交单号", "成交单号"};
    QTest::newRow("more parts than levels") << "a|b|c" << 2 << QStringList{"a", "b"};
}

void TestDataGrid::splitTitle()
{
    QFETCH(QString, title);
    QFETCH(int, levels);
    QFETCH(QStringList, parts);
    QCOMPARE(StackedHeaderView::SplitTitle(title, levels), parts);
}

void TestDataGrid::stackedTitlesMergeSharedBand()
{
    DataGrid g;
    // No title has more than one "|", so the header has two levels; the hidden column takes no
    // space.
    g.setColumns({DataGridColumn("BillID", "成交单号", 60), DataGridColumn("HpCode", "成交|号牌", 40),
                  DataGridColumn("DvpName", "成交|竞买人", 200), DataGridColumn("Fee", "服务费(元)|竞买人", 120),
                  DataGridColumn("ID", "隐藏|x", 50).hidden()});
    const QColor titleColor(227, 255, 221);
    g.setTitleColor(titleColor);
    g.resize(600, 200);
    g.show();
    StackedHeaderView* h = g.header();
    QCOMPARE(h->levelCount(), 2);
    QVERIFY(h->height() >= 2 * h->levelHeight());

    const QImage img = h->grab().toImage();
    const int lh = h->height() / 2;
    // Any pixel not of the title colour counts as a drawn line; lh is the height of one level.
    auto isLine = [&](int x, int y) { return img.pixelColor(x, y) != titleColor; };
    // Between "成交|号牌" and "成交|竞买人": one merged band above, separate cells below.
    const int inner = h->sectionViewportPosition(2) - 1;
    QVERIFY(!isLine(inner, lh / 2));
    QVERIFY(isLine(inner, lh + lh / 2));
    // A different band starts with its own cell.
    const int bandEdge = h->sectionViewportPosition(3) - 1;
    QVERIFY(isLine(bandEdge, lh / 2));
    // A plain title runs the whole height: no level line inside it (looked for beside its text).
    QVERIFY(!isLine(2, lh - 1) && !isLine(2, lh));
}

// A click then double-click on row 1 gives one chosen signal with that row and makes ID 2 current;
// Return on row 3 chooses it too.
void TestDataGrid::chooseByDoubleClickAndEnter()
{
    DataGrid g;
    g.addColumn(DataGridColumn("BillID", "单号"));
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QVERIFY(g.SetRows(sales()));
    QSignalSpy chosen(&g, &DataGrid::chosen);
    QTableView* v = g.view();
    const QRect r = v->visualRect(v->model()->index(1, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toInt(), 1);
    QCOMPARE(g.currentID(), 2);

    g.setCurrentRow(3);
    QTest::keyClick(v, Qt::Key_Return);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.at(1).at(0).toInt(), 3);
}

void TestDataGrid::multiSelectGivesIds()
{
    DataGrid g;
    g.addColumn(DataGridColumn("BillID", "单号"));
    g.setMultiSelect(true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QVERIFY(g.SetRows(sales()));
    QTableView* v = g.view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(3, 0)).center());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, v->visualRect(v->model()->index(1, 0)).center());
    // Row 3 clicked, then row 1 added with Ctrl: rows come back in row order, 1 and 3, as IDs 2
    // and 4.
    QCOMPARE(g.selectedRows(), (QList<int>{1, 3}));
    QCOMPARE(g.selectedIDs(), (QList<int>{2, 4}));

    // Without multi-select a Ctrl-click selects only the clicked row.
    g.setMultiSelect(false);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(0, 0)).center());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, v->visualRect(v->model()->index(2, 0)).center());
    QCOMPARE(g.selectedIDs(), (QList<int>{3}));
}

// Both testers fail the test on any inconsistency the model or its sort model reports while the
// grid sorts, reloads with fewer and more rows, adds and replaces columns and clears.
void TestDataGrid::modelsStayConsistentThroughGridUse()
{
    DataGrid g;
    QAbstractItemModelTester modelTester(g.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester sortTester(g.sortModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    g.setTitleSort(DataGrid::TitleSort::Toggle);
    g.setColumns({DataGridColumn("Name", "名称"), DataGridColumn("Total", "总价").footerSum("0.00")});
    g.show();
    QVERIFY(g.SetRows(sales()));
    QVERIFY(g.LocateID(3));
    clickTitle(g, 1);
    QCOMPARE(g.currentID(), 3);
    QVERIFY(g.SetRows(salesWithIds({3, 4}), true));   // fewer
    QCOMPARE(g.currentID(), 3);
    clickTitle(g, 0);
    // Adding a column drops the sort but keeps ID 3 current.
    g.addColumn(DataGridColumn("BillID", "单号"));
    QCOMPARE(g.currentID(), 3);
    QCOMPARE(g.sortColumn(), -1);
    QVERIFY(g.SetRows(sales(), true));                // more
    g.setColumn(0, DataGridColumn("OcrTime", "时间").format("yyyy-MM-dd"));
    // Row of ID 3 shows its date, proving the replaced column reads the new field and the current
    // record survived.
    QCOMPARE(g.displayText(g.currentRow(), 0), QStringLiteral("2024-03-07"));
    g.Clear();
    QCOMPARE(g.currentRow(), -1);
    // After Clear there is no current row and the sum footer shows 0 in its pattern.
    QCOMPARE(g.footerValueText(1), QStringLiteral("0.00"));
}

// Checks the string grid: a "|" in a title row adds a second title level; alignment comes from the
// cell's own setting, then the column's, then the grid's left default, with titles centred;
// ClearAlignGrid(false) empties the body cells only, and true also clears row colours.
void TestDataGrid::alignGridCellsAndClear()
{
    AlignGrid g;
    g.setGridColumnCount(3);
    g.setGridRowCount(3);
    g.setCell(0, 0, QStringLiteral("拍卖序号"));
    g.setCell(0, 1, QStringLiteral("起始|单价"));
    g.setCell(0, 2, QStringLiteral("起始|总价"));
    g.setColumnAlignment(1, Qt::AlignRight);
    g.setCell(1, 0, QStringLiteral("1"));
    g.setCell(1, 1, QStringLiteral("1.5000万"));
    g.setCell(2, 2, QStringLiteral("合计"));
    g.setCellAlignment(2, 1, Qt::AlignCenter);
    g.setRowColor(1, QColor(166, 202, 240));

    QCOMPARE(g.gridRowCount(), 3);
    QCOMPARE(g.cell(0, 1), QStringLiteral("起始|单价"));
    QCOMPARE(g.cell(1, 1), QStringLiteral("1.5000万"));
    QCOMPARE(g.titleHeader()->levelCount(), 2);
    QVERIFY(g.cellAlignment(0, 1) & Qt::AlignHCenter);   // titles centred
    QVERIFY(g.cellAlignment(1, 1) & Qt::AlignRight);     // the column's
    QVERIFY(g.cellAlignment(2, 1) & Qt::AlignHCenter);   // the cell's own
    QVERIFY(g.cellAlignment(1, 0) & Qt::AlignLeft);      // the grid's

    ClearAlignGrid(&g, false);
    QCOMPARE(g.gridRowCount(), 3);
    // The title row, the row count and the row colour survive the clear without true.
    QCOMPARE(g.cell(0, 1), QStringLiteral("起始|单价"));   // the title row stays
    QCOMPARE(g.cell(1, 1), QString());
    QCOMPARE(g.cell(2, 2), QString());
    QCOMPARE(g.rowColor(1), QColor(166, 202, 240));
    ClearAlignGrid(&g, true);
    QVERIFY(!g.rowColor(1).isValid());
}

QTEST_MAIN(TestDataGrid)
#include "test_datagrid.moc"
