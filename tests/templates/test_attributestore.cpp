// The store of extra-attribute templates and their lines against a fresh database: the order
// numbers of new lines, moves (also across a gap left by a delete), the refused delete of a
// template that still has lines, and what an unanswered "required" stores.
#include "coretestsupport.h"
#include "exdparastore.h"

#include <QtTest>

// Each test slot gets its own TestAppDir: Qt Test runs init before every slot and cleanup after
// it, so row ids, counts and sort numbers never carry over from one test to the next.
class TestAttributeStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newLinesNumberedAfterTheLargest();
    void moveSwapsWithTheShownNeighbour_data();
    void moveSwapsWithTheShownNeighbour();
    void templateWithLinesIsNotDeleted();
    void lineRoundTripKeepsUnansweredRequired();
    void typeFilter();
    void failuresReachTheCaller();

private:
    int addTemplate(int type, const QString& title);
    int addLine(int mainId, const QString& name, int sortIdx);
    // Names of the template's lines in the shown order, each with its number: "a1 b2 c4".
    QString order(int mainId);

    std::unique_ptr<TestAppDir> m_app;
};

void TestAttributeStore::init()
{
    m_app = std::make_unique<TestAppDir>();
    // A failed QVERIFY in init fails the current test before its body runs, so no test works on a
    // half-made directory.
    QVERIFY(m_app->ok());
}

void TestAttributeStore::cleanup()
{
    m_app.reset();
}

// Goes through ExdParaStore::SaveType rather than raw SQL, so the store's own insert path is used,
// and qFatal ends the whole run if it fails. Callers can therefore use the returned id without
// checking it.
int TestAttributeStore::addTemplate(int type, const QString& title)
{
    TExdParaRecord t;
    t.UseForType = type;
    t.Title = title;
    Result<int> id = ExdParaStore::SaveType(m_app->dm(), t);
    if (!id)
        qFatal("template not stored: %s", qPrintable(id.error()));
    return *id;
}

// Stores the line with the caller's SortIdx as given; the store is not asked to number it, which
// lets tests build gaps and out-of-order numbers on purpose.
int TestAttributeStore::addLine(int mainId, const QString& name, int sortIdx)
{
    TExdParaDetailRecord d;
    d.MainID = mainId;
    d.PropertyName = name;
    d.SortIdx = sortIdx;
    Result<int> id = ExdParaStore::SaveDetail(m_app->dm(), d);
    if (!id)
        qFatal("line not stored: %s", qPrintable(id.error()));
    return *id;
}

// A failed listing returns the error text in place of the order, so the QCOMPARE that follows
// fails and shows the store's message. Name and number are joined with no separator: line "a" with
// SortIdx 1 gives "a1".
QString TestAttributeStore::order(int mainId)
{
    Result<TRowSet> rows = ExdParaStore::ListDetails(m_app->dm(), mainId);
    if (!rows)
        return rows.error();
    QStringList out;
    for (int i = 0; i < rows->rows.size(); ++i)
        out << rows->value(i, QStringLiteral("PropertyName")).toString()
                   + rows->value(i, QStringLiteral("SortIdx")).toString();
    return out.join(u' ');
}

void TestAttributeStore::newLinesNumberedAfterTheLargest()
{
    const int land = addTemplate(0, QStringLiteral("土地"));
    const int car = addTemplate(10, QStringLiteral("车"));
    // An empty template starts at 1.
    QCOMPARE(*ExdParaStore::NextSortIdx(m_app->dm(), land), 1);
    addLine(land, QStringLiteral("a"), 1);
    addLine(land, QStringLiteral("b"), 7);
    addLine(land, QStringLiteral("c"), 3);
    addLine(car, QStringLiteral("x"), 50);
    // The largest of its own template, not the count and not another template's.
    QCOMPARE(*ExdParaStore::NextSortIdx(m_app->dm(), land), 8);
    QCOMPARE(*ExdParaStore::NextSortIdx(m_app->dm(), car), 51);
    // The listing is ordered by SortIdx, not by insertion: c3 comes before b7.
    QCOMPARE(order(land), QStringLiteral("a1 c3 b7"));
}

void TestAttributeStore::moveSwapsWithTheShownNeighbour_data()
{
    // Columns: the moved line's name, -1 for up or +1 for down, whether MoveDetail reports a
    // change, and the expected order afterwards.
    QTest::addColumn<QString>("moved");
    QTest::addColumn<int>("direction");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QString>("after");
    // Lines a1 b2 d4 (c3 was deleted) and, in another template, z3.
    QTest::newRow("first up: nothing") << "a" << -1 << false << "a1 b2 d4";
    QTest::newRow("last down: nothing") << "d" << 1 << false << "a1 b2 d4";
    // The two lines exchange their numbers rather than closing the gap: b takes d's 4 and d takes
    // b's 2, and 3 stays free.
    QTest::newRow("down across the gap") << "b" << 1 << true << "a1 d2 b4";
    QTest::newRow("up across the gap") << "d" << -1 << true << "a1 d2 b4";
    QTest::newRow("down without a gap") << "a" << 1 << true << "b1 a2 d4";
    QTest::newRow("up without a gap") << "b" << -1 << true << "b1 a2 d4";
}

void TestAttributeStore::moveSwapsWithTheShownNeighbour()
{
    QFETCH(QString, moved);
    QFETCH(int, direction);
    QFETCH(bool, moves);
    QFETCH(QString, after);
    const int t = addTemplate(0, QStringLiteral("土地"));
    // The other template's line z gets 3, the number freed by deleting c. A move that matched rows
    // by SortIdx alone, without MainID, would show up here.
    const int other = addTemplate(0, QStringLiteral("别的"));
    // MoveDetail and DeleteDetail take row ids, so each name is mapped to the id its insert
    // returned.
    QHash<QString, int> ids;
    for (const auto& [name, idx] : {std::pair{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}})
        ids[QLatin1String(name)] = addLine(t, QLatin1String(name), idx);
    const int z = addLine(other, QStringLiteral("z"), 3);
    QVERIFY(ExdParaStore::DeleteDetail(m_app->dm(), ids.value(QStringLiteral("c"))));
    QCOMPARE(order(t), QStringLiteral("a1 b2 d4"));

    Result<bool> r = ExdParaStore::MoveDetail(m_app->dm(), ids.value(moved), direction);
    // The Result itself must succeed in every row; only its value says whether anything moved.
    // Edge moves succeed with false.
    QVERIFY2(r, qPrintable(r.error()));
    QCOMPARE(*r, moves);
    QCOMPARE(order(t), after);
    // Numbers of another template are never touched, whatever they are.
    QCOMPARE(order(other), QStringLiteral("z3"));
    // Reads the stored number straight from the table, so a change hidden by ListDetails would
    // still be caught.
    QCOMPARE(m_app->value(QStringLiteral("Select SortIdx from TExdParaDetail where ID=?"), {z}).toInt(), 3);
}

void TestAttributeStore::templateWithLinesIsNotDeleted()
{
    const int t = addTemplate(0, QStringLiteral("土地"));
    const int line = addLine(t, QStringLiteral("面积"), 1);
    QCOMPARE(*ExdParaStore::HasDetails(m_app->dm(), t), true);
    // The refusal must leave the row in place, which the count confirms.
    QVERIFY(!ExdParaStore::DeleteType(m_app->dm(), t));
    QCOMPARE(m_app->count(QStringLiteral("TExdPara")), 1);

    // Once the only line is gone, HasDetails turns false and the same DeleteType succeeds.
    QVERIFY(ExdParaStore::DeleteDetail(m_app->dm(), line));
    QCOMPARE(*ExdParaStore::HasDetails(m_app->dm(), t), false);
    QVERIFY(ExdParaStore::DeleteType(m_app->dm(), t));
    QCOMPARE(m_app->count(QStringLiteral("TExdPara")), 0);
}

void TestAttributeStore::lineRoundTripKeepsUnansweredRequired()
{
    const int t = addTemplate(0, QStringLiteral("土地"));
    TExdParaDetailRecord d;
    d.MainID = t;
    d.SortIdx = 1;
    d.PropertyName = QStringLiteral("面积");
    d.PropertyType = 1;
    d.FormatStr = QStringLiteral("999999999.99");
    d.Unit = QStringLiteral("亩");
    d.DefaultSelect = QStringLiteral("10;20");
    d.HisSelect = 1;
    d.CalcStr = QStringLiteral("[长]*[宽]");
    // -1 is the unanswered state; IsRequired treats it as not required, and the read-back must
    // keep -1 rather than turn it into 0.
    d.NoNull = -1;
    Result<int> id = ExdParaStore::SaveDetail(m_app->dm(), d);
    QVERIFY(id);
    Result<TExdParaDetailRecord> back = ExdParaStore::ReadDetail(m_app->dm(), *id);
    QVERIFY(back);
    QCOMPARE(back->NoNull, -1);
    QVERIFY(!ExdParaStore::IsRequired(back->NoNull));
    QCOMPARE(back->PropertyName, d.PropertyName);
    QCOMPARE(back->FormatStr, d.FormatStr);
    QCOMPARE(back->Unit, d.Unit);
    QCOMPARE(back->DefaultSelect, d.DefaultSelect);
    QCOMPARE(back->HisSelect, 1);
    QCOMPARE(back->CalcStr, d.CalcStr);
    QCOMPARE(back->PropertyType, 1);

    // An edit keeps the row and its number.
    back->NoNull = 1;
    // Saving a record that carries its id updates that row and returns the same id; the count of 1
    // shows no second row was inserted.
    QCOMPARE(*ExdParaStore::SaveDetail(m_app->dm(), *back), *id);
    QVERIFY(ExdParaStore::IsRequired(ExdParaStore::ReadDetail(m_app->dm(), *id)->NoNull));
    QCOMPARE(m_app->count(QStringLiteral("TExdParaDetail")), 1);
    // A line that is gone reads as a new one.
    QCOMPARE(ExdParaStore::ReadDetail(m_app->dm(), 999)->ID, -1);
}

void TestAttributeStore::typeFilter()
{
    // Inserted with type 3 first, so the type-0 template coming first in the full list shows
    // ListTypes orders by UseForType and not by insertion.
    addTemplate(3, QStringLiteral("乙"));
    addTemplate(0, QStringLiteral("甲"));
    addTemplate(3, QStringLiteral("丙"));
    Result<TRowSet> all = ExdParaStore::ListTypes(m_app->dm());
    QVERIFY(all);
    QCOMPARE(all->rows.size(), 3);
    QCOMPARE(all->value(0, QStringLiteral("UseForType")).toInt(), 0);
    Result<TRowSet> houses = ExdParaStore::ListTypes(m_app->dm(), 3);
    QVERIFY(houses);
    QCOMPARE(houses->rows.size(), 2);
    // A type with no templates gives an empty row set, not a failed Result.
    QCOMPARE(ExdParaStore::ListTypes(m_app->dm(), 7)->rows.size(), 0);
}

void TestAttributeStore::failuresReachTheCaller()
{
    const int t = addTemplate(0, QStringLiteral("土地"));
    const int a = addLine(t, QStringLiteral("a"), 1);
    addLine(t, QStringLiteral("b"), 2);
    // The neighbour's update fails after the moved line's went through: the move is one
    // transaction, so both numbers stay as they were.
    m_app->dm().SetFailPattern(QStringLiteral("where ID=? and MainID=?"));
    QVERIFY(!ExdParaStore::MoveDetail(m_app->dm(), a, 1));
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(order(t), QStringLiteral("a1 b2"));
    // NextSortIdx reads Max(SortIdx), so failing that query must give a failed Result rather than
    // a number.
    m_app->dm().SetFailPattern(QStringLiteral("Max(SortIdx)"));
    QVERIFY(!ExdParaStore::NextSortIdx(m_app->dm(), t));
    m_app->dm().SetFailPattern(QString());
}

QTEST_GUILESS_MAIN(TestAttributeStore)
#include "test_attributestore.moc"
