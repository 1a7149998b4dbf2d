// The list model without any widget: cell texts and alignment under the column rules, the sort
// order of the sorting model, footer sums, and model consistency through loads, sorts and clears.

#include "datagridmodel.h"
#include "sharedstate.h"
#include "sorttoggle.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// IDs are numbered from 1 in input order: {x, y} gives rows {1, x} and {2, y}.
TRowSet oneField(const QString& field, const QVariantList& values)
{
    TRowSet set;
    set.fields = {QStringLiteral("ID"), field};
    for (int i = 0; i < values.size(); ++i)
        set.rows.append({i + 1, values.at(i)});
    return set;
}

// Each row shown by the sort model is mapped back to its source row and read by its ID, so the
// result lists the display order as IDs.
QList<int> idsShown(const QAbstractItemModel& m, const DataGridModel& source, const QSortFilterProxyModel& sort)
{
    QList<int> ids;
    for (int r = 0; r < m.rowCount(); ++r)
        ids.append(source.value(sort.mapToSource(sort.index(r, 0)).row(), QStringLiteral("ID")).toInt());
    return ids;
}

} // namespace

// Each slot with a _data partner runs once for each row that partner adds; QtTest pairs them by
// name.
class TestGridModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cellTextAndAlignment_data();
    void cellTextAndAlignment();
    void sortOrder_data();
    void sortOrder();
    void footerSums_data();
    void footerSums();
    void loadsFailuresAndColumnsFollowingFields();
    void staysConsistentThroughLoadsSortsAndClears();
    void programToggleIsTheSharedFlag();
};

void TestGridModel::cellTextAndAlignment_data()
{
    QTest::addColumn<DataGridColumn>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");   // horizontal part

    // Only the horizontal part is compared, because the model's alignment can also carry vertical
    // flags.
    const auto right = int(Qt::AlignRight), left = int(Qt::AlignLeft);
    // The code list maps stored values to texts; a number 1 and a text "2" both match their codes,
    // and an unknown or empty value shows nothing.
    const DataGridColumn state = DataGridColumn("V", "状态").codes({"0", "1", "2"}, {"待交易", "已成交", "流拍"});
    QTest::newRow("code as number") << state << QVariant(1) << "已成交" << left;
    QTest::newRow("code as text") << state << QVariant("2") << "流拍" << left;
    QTest::newRow("unknown code") << state << QVariant(7) << "" << left;
    QTest::newRow("empty code") << state << QVariant() << "" << left;
    // With only texts given, the codes are their positions: 0 gives "未退".
    QTest::newRow("codes in order") << DataGridColumn("V", "退").codes(QStringList{"未退", "已退"}) << QVariant(0)
                                    << "未退" << left;
    QTest::newRow("four decimals") << DataGridColumn("V", "总价").format("0.0000") << QVariant(2.5) << "2.5000"
                                   << right;
    QTest::newRow("number pattern on a numeric text")
        << DataGridColumn("V", "总价").format("0.00") << QVariant("12.5") << "12.50" << left;
    QTest::newRow("thousands, zero shows nothing") << DataGridColumn("V", "金额").format("#,###") << QVariant(0.0)
                                                   << "" << right;
    QTest::newRow("thousands") << DataGridColumn("V", "金额").format("#,###") << QVariant(1234567) << "1,234,567"
                               << right;
    // With no pattern, 0.30000000000000004 is shown to 15 significant digits, which gives "0.3".
    QTest::newRow("no pattern, 15 digits") << DataGridColumn("V", "x") << QVariant(0.1 + 0.2) << "0.3" << right;
    QTest::newRow("date from stored text") << DataGridColumn("V", "时间").format("yyyy-MM-dd hh:nn")
                                           << QVariant("2024-03-05 10:11:12") << "2024-03-05 10:11" << left;
    QTest::newRow("date and seconds from stored text") << DataGridColumn("V", "时间").format("yyy-MM-dd hh:nn:ss")
                                                       << QVariant(" 2024-12-31 23:59:59 ") << "2024-12-31 23:59:59" << left;
    // An hour the stored form cannot hold is read as the general parser reads it.
    QTest::newRow("date from a stored text at hour 24") << DataGridColumn("V", "时间").format("yyyy-MM-dd hh:nn")
                                                        << QVariant("2024-03-05 24:00:00") << "2024-03-06 00:00" << left;
    QTest::newRow("date from a bare date") << DataGridColumn("V", "日期").format("yyyy-MM-dd")
                                           << QVariant("2024-03-05") << "2024-03-05" << left;
    // Text that does not read as a date is shown unchanged.
    QTest::newRow("date pattern on other text") << DataGridColumn("V", "日期").format("yyyy-MM-dd")
                                                << QVariant("未定") << "未定" << left;
    // A column's own alignment overrides the right alignment numbers otherwise get.
    QTest::newRow("column's own alignment") << DataGridColumn("V", "x").align(Qt::AlignCenter) << QVariant(5) << "5"
                                            << int(Qt::AlignHCenter);
}

void TestGridModel::cellTextAndAlignment()
{
    QFETCH(DataGridColumn, column);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(int, align);
    DataGridModel m;
    m.setColumns({column});
    QVERIFY(m.setRows(oneField(QStringLiteral("V"), {value})));
    const QModelIndex cell = m.index(0, 0);
    QCOMPARE(cell.data().toString(), text);
    QCOMPARE(int(cell.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask), align);
    // ValueRole gives the raw value back unchanged, whatever the displayed text.
    QCOMPARE(cell.data(DataGridModel::ValueRole), value);
}

void TestGridModel::sortOrder_data()
{
    QTest::addColumn<QVariantList>("values");   // IDs 1, 2, ...
    QTest::addColumn<QList<int>>("ascending");
    QTest::addColumn<QList<int>>("descending");
    const QVariant null;
    // Ascending: empty ID 3, then 2.5 (ID 4), 9 (ID 1), 10 (ID 2), compared as numbers; descending
    // reverses that and puts the empty value last.
    QTest::newRow("numbers as numbers, empty first")
        << QVariantList{9, 10, null, 2.5} << QList<int>{3, 4, 1, 2} << QList<int>{2, 1, 4, 3};
    // By pinyin 阿 (a) comes before 李 (li), 王 (wang) and 张 (zhang), giving IDs 3, 2, 4, 1.
    QTest::newRow("Chinese by pinyin")
        << QVariantList{"张三", "李四", "阿明", "王五"} << QList<int>{3, 2, 4, 1} << QList<int>{1, 4, 2, 3};
    // Ties keep the load order in both directions: the two "b" rows stay 1 then 5 even when
    // descending.
    QTest::newRow("equal values keep their order")
        << QVariantList{"b", null, "a", null, "b"} << QList<int>{2, 4, 3, 1, 5} << QList<int>{1, 5, 3, 2, 4};
    // A number against a text compares as texts: "10" comes before "9".
    QTest::newRow("number against text")
        << QVariantList{10, "9", 2} << QList<int>{3, 1, 2} << QList<int>{2, 1, 3};
}

void TestGridModel::sortOrder()
{
    QFETCH(QVariantList, values);
    QFETCH(QList<int>, ascending);
    QFETCH(QList<int>, descending);
    DataGridModel m;
    m.setColumns({DataGridColumn("ID", "ID"), DataGridColumn("V", "值")});
    DataGridSortModel sort;
    sort.setSourceModel(&m);
    QVERIFY(m.setRows(oneField(QStringLiteral("V"), values)));

    QList<int> loaded;
    // IDs 1..n in load order.
    for (int i = 1; i <= values.size(); ++i)
        loaded.append(i);
    sort.sort(1, Qt::AscendingOrder);
    QCOMPARE(idsShown(sort, m, sort), ascending);
    // Stable against the order shown, so start over from the loaded one.
    sort.sort(-1);
    QCOMPARE(idsShown(sort, m, sort), loaded);
    sort.sort(1, Qt::DescendingOrder);
    QCOMPARE(idsShown(sort, m, sort), descending);
}

void TestGridModel::footerSums_data()
{
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("sum");
    QTest::newRow("binary fractions") << QVariantList{0.1, 0.2} << "0.0000" << "0.3000";
    // 9 + 2.5 = 11.5; the empty value adds nothing.
    QTest::newRow("empty values count as nothing") << QVariantList{9, QVariant(), 2.5} << "0.0000" << "11.5000";
    // "1.5" + 1 = 2.5; the text "x" is not a number and is skipped.
    QTest::newRow("numeric texts count") << QVariantList{"1.5", "x", 1} << "0.00" << "2.50";
    QTest::newRow("no rows") << QVariantList{} << "0.0000" << "0.0000";
    QTest::newRow("nothing for a zero under #,###") << QVariantList{} << "#,###" << "";
    QTest::newRow("negative amounts") << QVariantList{-0.0001, 0.0003} << "0.0000" << "0.0002";
    // Ten thousand times one yuan in 万元 is exactly 1; a plain double sum is 0.999999999999906.
    QTest::newRow("whole units") << QVariantList(10000, 0.0001) << "" << "1";
}

void TestGridModel::footerSums()
{
    QFETCH(QVariantList, values);
    QFETCH(QString, pattern);
    QFETCH(QString, sum);
    DataGridModel m;
    // The count footer puts the row count where its 0 stands; the third column shows the same
    // field but has no footer, so its footer text is empty.
    m.setColumns({DataGridColumn("ID", "编号").footerCount("共0条"), DataGridColumn("V", "金额").footerSum(pattern),
                  DataGridColumn("V", "x")});
    QVERIFY(m.hasFooter());
    QVERIFY(m.setRows(oneField(QStringLiteral("V"), values)));
    QCOMPARE(m.footerValueText(1), sum);
    QCOMPARE(m.footerValueText(0), QStringLiteral("共%1条").arg(values.size()));
    QCOMPARE(m.footerValueText(2), QString());
}

void TestGridModel::loadsFailuresAndColumnsFollowingFields()
{
    DataGridModel m;
    QVERIFY(!m.isOpen());

    // Without columns of its own the model shows the fields, and follows them to the next load.
    QVERIFY(m.setRows(TRowSet{{"ID", "Name"}, {{1, "a"}}}));
    QVERIFY(m.isOpen());
    QCOMPARE(m.columnCount(), 2);
    QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QVERIFY(m.setRows(TRowSet{{"ID", "Name", "Total"}, {{1, "a", 2}}}));
    QCOMPARE(m.columnCount(), 3);
    QVERIFY(m.followsFields());

    // A changed column does not stop that; columns set by the window do.
    m.setColumn(2, DataGridColumn("Total", "总价").format("0.00"));
    QCOMPARE(m.index(0, 2).data().toString(), QStringLiteral("2.00"));
    QVERIFY(m.followsFields());
    // After columns are set explicitly, the next load with two fields keeps the single column, and
    // "name" still finds the field "Name".
    m.setColumns({DataGridColumn("name", "名称")});
    QVERIFY(m.setRows(TRowSet{{"ID", "Name"}, {{1, "b"}, {2, "c"}}}));
    QCOMPARE(m.columnCount(), 1);
    QCOMPARE(m.index(1, 0).data().toString(), QStringLiteral("c"));   // field names without regard to case
    QCOMPARE(m.value(1, QStringLiteral("id")).toInt(), 2);
    QCOMPARE(m.columnIndex(QStringLiteral("NAME")), 0);

    // A failed read leaves no rows, not open, with the reason; the next good read clears it.
    QVERIFY(!m.setRows(Fail(QStringLiteral("disk I/O error"))));
    QVERIFY(!m.isOpen());
    QCOMPARE(m.lastError(), QStringLiteral("disk I/O error"));
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.columnCount(), 1);
    QVERIFY(m.setRows(TRowSet{{"ID", "Name"}, {}}));
    QVERIFY(m.isOpen());
    QVERIFY(m.lastError().isEmpty());
    // clear() closes the model without leaving an error.
    m.clear();
    QVERIFY(!m.isOpen());
    QVERIFY(m.lastError().isEmpty());
}

void TestGridModel::staysConsistentThroughLoadsSortsAndClears()
{
    DataGridModel m;
    DataGridSortModel sort;
    sort.setSourceModel(&m);
    // Each tester checks the model's indexes and signals on every change and reports failures
    // through QtTest.
    QAbstractItemModelTester modelTester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester sortTester(&sort, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Totals run from n down to 1 and names step by 7 through the alphabet, so neither column is
    // loaded already sorted.
    auto rows = [](int n) {
        TRowSet set{{"ID", "Name", "Total"}, {}};
        for (int i = 0; i < n; ++i)
            set.rows.append({i + 1, QString(QChar(u'a' + (i * 7) % 26)), n - i});
        return set;
    };
    m.setColumns({DataGridColumn("Name", "名称"), DataGridColumn("Total", "总价").format("0.00")});
    QVERIFY(m.setRows(rows(4)));
    sort.sort(0, Qt::AscendingOrder);
    QVERIFY(m.setRows(rows(2)));     // fewer
    QVERIFY(m.setRows(rows(30)));    // more
    sort.sort(1, Qt::DescendingOrder);
    // With 30 rows the largest Total is 30, which the "0.00" pattern shows as "30.00".
    QCOMPARE(sort.index(0, 1).data().toString(), QStringLiteral("30.00"));
    m.setColumnTitle(1, QStringLiteral("成交|总价"));
    m.setColumn(0, DataGridColumn("ID", "编号"));
    sort.sort(-1);
    QVERIFY(!m.setRows(Fail(QStringLiteral("gone"))));
    QVERIFY(m.setRows(rows(3)));
    // Empty columns and a clear bring the model back to following the fields, so five rows give
    // three columns.
    m.setColumns({});
    m.clear();
    QVERIFY(m.setRows(rows(5)));   // columns follow the fields again
    QCOMPARE(sort.columnCount(), 3);
    sort.sort(2, Qt::AscendingOrder);
    // The smallest Total is 1, and with the columns taken from the fields it has no pattern, so it
    // shows as "1".
    QCOMPARE(sort.index(0, 2).data().toString(), QStringLiteral("1"));
}

void TestGridModel::programToggleIsTheSharedFlag()
{
    // Windows still read GridSortAsc after a title click: it is the program toggle's state.
    GridSortAsc = false;
    TSortToggle& toggle = TSortToggle::program();
    // From false, flip() returns the new state true and writes it to GridSortAsc.
    QCOMPARE(toggle.flip(), true);
    QCOMPARE(GridSortAsc, true);
    GridSortAsc = false;
    // ascending() reads the shared flag back, so a direct write to GridSortAsc is seen.
    QCOMPARE(toggle.ascending(), false);
}

QTEST_GUILESS_MAIN(TestGridModel)
#include "test_gridmodel.moc"
