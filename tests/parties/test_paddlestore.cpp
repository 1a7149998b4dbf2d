// The paddle pool and the per-lot paddle list without a window: the typed number, the pick list
// of an announcement, the delete guard, and the checks and one-transaction save of a lot's list.
#include "coretestsupport.h"
#include "paddlestore.h"

#include <QtTest>

// Exercises the paddle store's rules without any window, against a fresh database for each test.
// ParseHPCode turns typed text into a paddle number. PaddleStore's Save, Read, Delete and
// CheckRenumber guard the THP pool, and ReadPickList builds an announcement's pick list.
// CheckResHP, ReadResHP and SaveResHP check, load and store one lot's list in TResHP. Each test
// seeds tables through TestAppDir, calls the store with its dm(), and reads the tables back.
// SetFailPattern makes matching statements fail so the failure paths can be reached. The metatype
// declaration lets QList<TResHPRow> be a data-driven column.
Q_DECLARE_METATYPE(QList<TResHPRow>)

namespace {

// Builds the list from a braced list of rows, so a whole data row can be written inline inside a
// QTest `<<` chain.
QList<TResHPRow> Rows(std::initializer_list<TResHPRow> rows) { return QList<TResHPRow>(rows); }

// The lot's stored rows as "paddle:name", in number order.
QStringList Noted(TestAppDir& app, int resId)
{
    QStringList out;
    // The rows are read straight from TResHP rather than through the store, so a save is judged by
    // what the database holds. Ordering by HPCode keeps the comparison independent of insert
    // order. If the Select yields no query, the list stays empty.
    auto q = app.dm().Select("Select HPCode, ClientName from TResHP where ResID=? Order by HPCode", {resId});
    while (q && q->next())
        out << QStringLiteral("%1:%2").arg(q->value(0).toLongLong()).arg(q->value(1).toString());
    return out;
}

} // namespace

// Each test function gets its own application directory. init creates it, and cleanup clears any
// fail pattern before dropping it, so a failing statement set in one test does not reach the next.
class TestPaddleStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void typedNumber_data();
    void typedNumber();
    void sameNumberTwiceRefused();
    void pickListOffersFreeEnabledPaddles();
    void heldPaddleIsNotDeleted();
    void namedPaddleKeepsItsNumber_data();
    void namedPaddleKeepsItsNumber();
    void failedCountDeletesNothing();

    void checkOfLotList_data();
    void checkOfLotList();
    void lotListSaveTicksAndUnticks();
    void failedLotListSaveChangesNothing();
    void emptyPoolGivesOneEmptyRow();

private:
    std::unique_ptr<TestAppDir> m_app;
};

void TestPaddleStore::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
}

void TestPaddleStore::cleanup()
{
    // A failed QCOMPARE or QVERIFY returns from the test function before that test's own reset of
    // the pattern, so the pattern is cleared here as well.
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
}

void TestPaddleStore::typedNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("code");   // 0: refused
    // Leading zeros and trailing blanks are accepted, so "005" and "12 " give 5 and 12. Empty
    // text, zero in any width and text with a non-digit give no value.
    QTest::newRow("5") << "5" << qint64(5);
    QTest::newRow("005") << "005" << qint64(5);
    QTest::newRow("mask blanks") << "12 " << qint64(12);
    QTest::newRow("nothing") << "" << qint64(0);
    QTest::newRow("0") << "0" << qint64(0);
    QTest::newRow("000") << "000" << qint64(0);
    QTest::newRow("not a number") << "1a" << qint64(0);
}

void TestPaddleStore::typedNumber()
{
    QFETCH(QString, typed);
    QFETCH(qint64, code);
    const std::optional<qint64> parsed = ParseHPCode(typed);
    // value_or(0) folds "no value" into 0. The rows use 0 for refusal because zero, typed as "0"
    // or "000", is itself refused.
    QCOMPARE(parsed.value_or(0), code);
}

void TestPaddleStore::sameNumberTwiceRefused()
{
    THPRecord p;
    p.HPCode = *ParseHPCode("005");
    // p has no ID set, so Save inserts a row, and its Result carries the new row's ID, which the
    // next check reads back.
    Result<int> first = PaddleStore::Save(m_app->dm(), p);
    QVERIFY2(first.ok(), qPrintable(first.error()));
    QCOMPARE(m_app->value("Select HPCode from THP where ID=?", {*first}).toLongLong(), 5);

    // "5" and "005" parse to the same number, so this save collides with the first one even though
    // the typed text differs.
    p.HPCode = *ParseHPCode("5");
    QVERIFY(!PaddleStore::Save(m_app->dm(), p).ok());

    // Changing another paddle to the taken number is refused too; its own number stays.
    THPRecord other;
    other.HPCode = 6;
    Result<int> second = PaddleStore::Save(m_app->dm(), other);
    QVERIFY(second.ok());
    // With the ID set, the next Save updates this row instead of inserting a new one, so the
    // refusal comes from the number clash alone.
    other.ID = *second;
    other.HPCode = 5;
    QVERIFY(!PaddleStore::Save(m_app->dm(), other).ok());
    // The refused update leaves 6 in place, and no third row appears.
    QCOMPARE(m_app->value("Select HPCode from THP where ID=?", {*second}).toLongLong(), 6);
    QCOMPARE(m_app->count("THP"), 2);
}

void TestPaddleStore::pickListOffersFreeEnabledPaddles()
{
    for (int code : {1, 2, 3, 4})
        m_app->insert("Insert into THP (HPCode, UseStu) values (?, ?)", {code, code == 3 ? 0 : 1});
    // Paddle 2 is held in announcement 7, and paddle 4 only in announcement 8.
    m_app->insert("Insert into TRegisterMain (PubID, HPCode) values (7, 2)");
    m_app->insert("Insert into TRegisterMain (PubID, HPCode) values (8, 4)");
    // A registration without a paddle must not hide the whole pool.
    m_app->insert("Insert into TRegisterMain (PubID, HPCode) values (7, NULL)");

    Result<TRowSet> pick = PaddleStore::ReadPickList(m_app->dm(), 7);
    QVERIFY2(pick.ok(), qPrintable(pick.error()));
    QStringList codes;
    for (int i = 0; i < pick->rows.size(); ++i)
        codes << pick->value(i, "HPCode").toString();
    // Worked case for announcement 7: 2 is held there, and 3 is disabled (UseStu 0). Paddle 4 is
    // held only in announcement 8, so it still counts as free here, leaving 1 and 4 in number
    // order.
    QCOMPARE(codes, QStringList({"1", "4"}));

    // Disabling a paddle takes it off the pick list.
    THPRecord one = *PaddleStore::Read(m_app->dm(), m_app->value("Select ID from THP where HPCode=1").toInt());
    one.UseStu = 0;
    QVERIFY(PaddleStore::Save(m_app->dm(), one).ok());
    pick = PaddleStore::ReadPickList(m_app->dm(), 7);
    QCOMPARE(pick->rows.size(), 1);
    QCOMPARE(pick->value(0, "HPCode").toInt(), 4);
}

void TestPaddleStore::heldPaddleIsNotDeleted()
{
    const int held = m_app->insert("Insert into THP (HPCode) values (9)").toInt();
    const int free = m_app->insert("Insert into THP (HPCode) values (10)").toInt();
    m_app->insert("Insert into TRegisterMain (PubID, HPCode) values (3, 9)");

    // Delete takes both the ID and the number. The InUse answer comes from the registration naming
    // number 9, and the count confirms the row stayed.
    QCOMPARE(PaddleStore::Delete(m_app->dm(), held, 9).outcome, PaddleStore::TDeleteOutcome::InUse);
    QCOMPARE(m_app->count("THP", "ID=?", {held}), 1);
    QCOMPARE(PaddleStore::Delete(m_app->dm(), free, 10).outcome, PaddleStore::TDeleteOutcome::Deleted);
    QCOMPARE(m_app->count("THP", "ID=?", {free}), 0);
}

void TestPaddleStore::namedPaddleKeepsItsNumber_data()
{
    QTest::addColumn<QString>("naming");   // a row naming paddle 5; empty: nothing does
    // Registration, bid and deal rows each name paddle 5 by number, and any one of them is
    // expected to block the renumber to 6.
    QTest::newRow("registration") << "Insert into TRegisterMain (PubID, HPCode) values (3, 5)";
    QTest::newRow("bid") << "Insert into TSaleDetailed (PubID, ResID, HPCode) values (3, 1, 5)";
    QTest::newRow("deal") << "Insert into TSaleSuccess (PubID, ResID, HpCode) values (3, 1, 5)";
    QTest::newRow("nothing") << "";
}

void TestPaddleStore::namedPaddleKeepsItsNumber()
{
    QFETCH(QString, naming);
    const int id = m_app->insert("Insert into THP (HPCode) values (5)").toInt();
    if (!naming.isEmpty())
        m_app->insert(naming);
    const bool free = naming.isEmpty();

    THPRecord p = *PaddleStore::Read(m_app->dm(), id);
    p.HPCode = 6;
    // CheckRenumber is asked first, and Save is then expected to give the same verdict, so the dry
    // check and the real save are tested against each other.
    QCOMPARE(PaddleStore::CheckRenumber(m_app->dm(), id, 6).outcome,
             free ? PaddleStore::TRenumberOutcome::Allowed : PaddleStore::TRenumberOutcome::InUse);
    QCOMPARE(PaddleStore::Save(m_app->dm(), p).ok(), free);
    QCOMPARE(m_app->value("Select HPCode from THP where ID=?", {id}).toLongLong(), free ? 6 : 5);

    // Its enabled state stays editable under the same number.
    p.HPCode = free ? 6 : 5;
    p.UseStu = 0;
    QVERIFY(PaddleStore::Save(m_app->dm(), p).ok());
    QCOMPARE(m_app->value("Select UseStu from THP where ID=?", {id}).toInt(), 0);
}

void TestPaddleStore::failedCountDeletesNothing()
{
    const int id = m_app->insert("Insert into THP (HPCode) values (9)").toInt();
    // The first pattern breaks the usage count, so Delete stops with CheckFailed before deleting
    // anything. The second lets the count through but breaks the delete, giving DeleteFailed.
    // Either way, the single row survives.
    m_app->dm().SetFailPattern("from TRegisterMain");
    QCOMPARE(PaddleStore::Delete(m_app->dm(), id, 9).outcome, PaddleStore::TDeleteOutcome::CheckFailed);
    m_app->dm().SetFailPattern("Delete from THP");
    QCOMPARE(PaddleStore::Delete(m_app->dm(), id, 9).outcome, PaddleStore::TDeleteOutcome::DeleteFailed);
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(m_app->count("THP"), 1);
}

void TestPaddleStore::checkOfLotList_data()
{
    QTest::addColumn<QList<TResHPRow>>("rows");
    QTest::addColumn<QString>("message");
    // Each row is {number, ticked, name}. An empty message means no problem.
    QTest::newRow("fine") << Rows({{1, true, "甲"}, {2, false, ""}, {3, true, "乙"}}) << "";
    // The message cites the 1-based row (3) and its paddle (7). A name made only of blanks counts
    // as missing.
    QTest::newRow("ticked without a name, row number")
        << Rows({{1, true, "甲"}, {2, false, ""}, {7, true, "  "}})
        << "第3行，号牌:7 您选中了该号牌，但没有输入竞价人名称";
    QTest::newRow("name on two ticked rows") << Rows({{1, true, "甲"}, {2, true, "甲"}})
                                             << "竞价人[甲]的号牌存在重复录入的问题。";
    // Repeated names are checked across all rows, ticked or not.
    QTest::newRow("repeat across unticked rows") << Rows({{1, false, "甲"}, {2, false, "甲"}})
                                                 << "竞价人[甲]的号牌存在重复录入的问题。";
    // With both faults present, the missing name is reported, even though the repeated pair comes
    // earlier in the list.
    QTest::newRow("missing name reported before a repeat")
        << Rows({{1, true, "甲"}, {2, true, "甲"}, {3, true, ""}})
        << "第3行，号牌:3 您选中了该号牌，但没有输入竞价人名称";
    // Names are compared as stored, so "甲" and "甲 " differ and the list passes.
    QTest::newRow("trailing blank makes another name") << Rows({{1, true, "甲"}, {2, true, "甲 "}}) << "";
}

void TestPaddleStore::checkOfLotList()
{
    QFETCH(QList<TResHPRow>, rows);
    QFETCH(QString, message);
    // The message text is compared, so the empty string stands for the no-problem case.
    QCOMPARE(CheckResHP(rows).message(), message);
}

void TestPaddleStore::lotListSaveTicksAndUnticks()
{
    for (int code : {1, 2, 3})
        m_app->insert("Insert into THP (HPCode) values (?)", {code});
    m_app->insert("Insert into TResHP (ResID, HPCode, ClientName) values (5, 1, '甲')");
    m_app->insert("Insert into TResHP (ResID, HPCode, ClientName) values (5, 2, '乙')");
    m_app->insert("Insert into TResHP (ResID, HPCode, ClientName) values (6, 2, '丙')");

    // The list has one row per pool paddle, in number order: three paddles give three rows. A row
    // is ticked where lot 5 has a stored row, so lot 6's row for paddle 2 does not tick paddle 2
    // here.
    Result<QList<TResHPRow>> rows = PaddleStore::ReadResHP(m_app->dm(), 5);
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    QCOMPARE(rows->size(), 3);
    QVERIFY(rows->at(0).Ticked && rows->at(1).Ticked && !rows->at(2).Ticked);
    QCOMPARE(rows->at(1).ClientName, QString("乙"));

    // Untick 1, rename 2 (blanks kept), tick 3.
    (*rows)[0].Ticked = false;
    (*rows)[1].ClientName = "乙 ";
    (*rows)[2] = {3, true, "丁"};
    // Only lot 5 is rewritten. Unticked paddle 1 is gone, the new name keeps its trailing blank,
    // and paddle 3 is added.
    QVERIFY(PaddleStore::SaveResHP(m_app->dm(), 5, *rows).ok());
    QCOMPARE(Noted(*m_app, 5), QStringList({"2:乙 ", "3:丁"}));
    QCOMPARE(Noted(*m_app, 6), QStringList({"2:丙"}));

    // "全不选": the names stay in their cells, the save deletes every row of the lot, and a name
    // repeated across the unticked rows still stops it.
    for (TResHPRow& r : *rows)
        r.Ticked = false;
    QCOMPARE(CheckResHP(*rows).kind, TResHPProblem::None);
    QVERIFY(PaddleStore::SaveResHP(m_app->dm(), 5, *rows).ok());
    QCOMPARE(Noted(*m_app, 5), QStringList());
    (*rows)[0].ClientName = "丁";
    // Renaming row 0 to 丁 repeats row 2's name, so the check flags the list even with nothing
    // ticked. The check only reads, so lot 6 is unchanged.
    QCOMPARE(CheckResHP(*rows).kind, TResHPProblem::RepeatedName);
    QCOMPARE(Noted(*m_app, 6), QStringList({"2:丙"}));
}

void TestPaddleStore::failedLotListSaveChangesNothing()
{
    for (int code : {1, 2})
        m_app->insert("Insert into THP (HPCode) values (?)", {code});
    m_app->insert("Insert into TResHP (ResID, HPCode, ClientName) values (5, 1, '甲')");
    m_app->dm().SetFailPattern("Insert into TResHP");
    // Row 1 is deleted before row 2's insert fails: the delete must not survive.
    const Status saved = PaddleStore::SaveResHP(m_app->dm(), 5, Rows({{1, false, "甲"}, {2, true, "乙"}}));
    m_app->dm().SetFailPattern(QString());
    QVERIFY(!saved.ok());
    // Lot 5 still holds 1:甲, so the delete of row 1 was undone together with the failed insert.
    QCOMPARE(Noted(*m_app, 5), QStringList({"1:甲"}));
}

void TestPaddleStore::emptyPoolGivesOneEmptyRow()
{
    // With no paddles in THP, ReadResHP still gives one placeholder row numbered 0. Saving that
    // row stores nothing.
    Result<QList<TResHPRow>> rows = PaddleStore::ReadResHP(m_app->dm(), 5);
    QVERIFY(rows.ok());
    QCOMPARE(rows->size(), 1);
    QCOMPARE(rows->at(0).HPCode, qint64(0));
    QVERIFY(PaddleStore::SaveResHP(m_app->dm(), 5, *rows).ok());
    QCOMPARE(m_app->count("TResHP"), 0);
}

QTEST_GUILESS_MAIN(TestPaddleStore)
#include "test_paddlestore.moc"
