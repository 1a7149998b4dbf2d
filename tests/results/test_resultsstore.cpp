// The stores behind the results page, the deal correction, the bid-row editor and the parameters
// dialog, against a fresh database: which rows the filters list, abandoning and restoring a deal
// as one change of row and lot, the deal row a printed confirmation belongs to, the corrected
// fees and price, and the parameter row and background picture as they are written.
#include "bidrowedit.h"
#include "bidstore.h"
#include "coretestsupport.h"
#include "dealcorrection.h"
#include "docdatastore.h"
#include "parastore.h"
#include "resultsstore.h"
#include "sharedstate.h"
#include "wincolor.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

// Tests the stores behind the results list, deal correction, bid editing and the parameter dialog,
// each against a fresh database built in `init`. That database holds one announcement, two lots
// and two buyers. One lot name contains `_` and `%`, and one buyer name contains a quote. The
// `sale` helper inserts deal rows directly, and `listed` reduces a `ResultsStore::List` call to
// its IDs, in newest-ID-first order. `SaleType` 1, 2 and 3 are used here as deal, no-sale and
// abandoned. A lot's `SaleStu` starts at 1 and moves to 0 when its deal is abandoned. `cleanup`
// drops the database after each test, so no test sees another's rows.
class TestResultsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dateBoundsTakeTheEndDayWhole_data();
    void dateBoundsTakeTheEndDayWhole();
    void filtersNarrowEachOther_data();
    void filtersNarrowEachOther();
    void listShowsTheBuyersNameNotTheRowsOwn();
    void pageIsTheNewestRowsOfTheWholeFilter_data();
    void pageIsTheNewestRowsOfTheWholeFilter();

    void abandonAndRestoreMoveRowAndLotTogether();
    void restoreIsRefusedOnceTheLotMovedOn_data();
    void restoreIsRefusedOnceTheLotMovedOn();
    void failedLotUpdateLeavesTheRowAsItWas();
    void printedConfirmationTakesTheLatestSaleRow();

    void autoFeesOfTheWorkedExample_data();
    void autoFeesOfTheWorkedExample();
    void correctionStoresPriceFromQuantityAndKeepsRates_data();
    void correctionStoresPriceFromQuantityAndKeepsRates();

    void bidRowAmountsFollowEachOther_data();
    void bidRowAmountsFollowEachOther();
    void editedBidFollowsItsPaddlesBidder();

    void parameterRowIsMadeWhenMissingAndRoundTrips();
    void windowsColourValues_data();
    void windowsColourValues();
    void backgroundPictureIsFoundWithoutCaseAndCopiedExactly();

private:
    int sale(const QString& when, int saleType, int lot, int buyer = -1, double total = 0, double fee = 0);
    QList<int> listed(const TResultsFilter& f) const;
    TResultsFilter days(const QString& start, const QString& end) const;

    std::unique_ptr<TestAppDir> m_app;
    int m_pub = -1, m_lotA = -1, m_lotB = -1;
    int m_buyerA = -1, m_buyerB = -1;
};

void TestResultsStore::init()
{
    // Resets shared state before the new database is made, so the stores read this test's
    // connection and parameters.
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    TestAppDir& a = *m_app;
    m_pub = a.insert("Insert into TPubMain (PubCode, PubTitle) values ('GG-01', '春季公告')").toInt();
    const char* lotSql = "Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, Qty, Unit, SaleStu) "
                         "values (?,?,?,?,?,?,?,?)";
    // Both lots start with `SaleStu` 1, which is the state that an abandon moves to 0.
    m_lotA = a.insert(lotSql, {m_pub, 1, "L-001", "山水画", 5, 2, "幅", 1}).toInt();
    m_lotB = a.insert(lotSql, {m_pub, 2, "L-002", "玉壶_100%", 6, 1, "件", 1}).toInt();
    m_buyerA = a.insert("Insert into TBuy (UserType, Name, Code) values (0, '张三', 'ZS')").toInt();
    // The doubled quote stores the name as 李四's, which lets the filter tests search text
    // containing a quote.
    m_buyerB = a.insert("Insert into TBuy (UserType, Name, Code) values (0, '李四''s', 'LS')").toInt();
}

void TestResultsStore::cleanup()
{
    // Destroying the app directory after each test means every test starts from an empty set of
    // deal rows.
    m_app.reset();
}

int TestResultsStore::sale(const QString& when, int saleType, int lot, int buyer, double total, double fee)
{
    // `ResCode` and `ResTYpe` are copied from the lot by subselects, so they are null when the lot
    // does not exist. The consignor fee is always half of `fee`, the quantity is 1, and the buyer
    // defaults to -1, meaning no buyer.
    return m_app
        ->insert("Insert into TSaleSuccess (BillID, PubID, ResID, ResCode, ResTYpe, SaleType, DvpID, Qty, Total, "
                 "DVPCustTotal, PRVCustTotal, OcrTime) "
                 "values ('B', ?, ?, (Select ResCode from TRes where ID=?), (Select ResType from TRes where ID=?), "
                 "?, ?, 1, ?, ?, ?, ?)",
                 {m_pub, lot, lot, lot, saleType, buyer, total, fee, fee / 2, when})
        .toInt();
}

QList<int> TestResultsStore::listed(const TResultsFilter& f) const
{
    const Result<TRowSet> rows = ResultsStore::List(f);
    if (!rows) {
        qWarning() << rows.error();
        // A failed list returns {-999} instead of an empty list, so an error can never pass as an
        // expected "nothing listed".
        return {-999};
    }
    QList<int> ids;
    for (int r = 0; r < rows->rows.size(); ++r)
        ids.append(rows->value(r, "ID").toInt());
    return ids;
}

TResultsFilter TestResultsStore::days(const QString& start, const QString& end) const
{
    TResultsFilter f;
    // ISO date strings such as "2024-03-10" give whole-day bounds. Time cut-offs are left to the
    // store.
    f.Start = QDate::fromString(start, Qt::ISODate);
    f.End = QDate::fromString(end, Qt::ISODate);
    return f;
}

void TestResultsStore::dateBoundsTakeTheEndDayWhole_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("listed");
    QTest::newRow("day before the start") << "2024-03-09 23:59:59" << false;
    QTest::newRow("start at midnight") << "2024-03-10 00:00:00" << true;
    QTest::newRow("end day 23:59:59") << "2024-03-20 23:59:59" << true;
    // The end date is taken as a whole day: 23:59:59 on the 20th is listed, and midnight starting
    // the 21st is not.
    QTest::newRow("next day 00:00") << "2024-03-21 00:00:00" << false;
}

void TestResultsStore::dateBoundsTakeTheEndDayWhole()
{
    QFETCH(QString, when);
    QFETCH(bool, listed);
    const int id = sale(when, 1, m_lotA);
    // The filter has only dates set, so the single row is either the whole result or absent from
    // it.
    QCOMPARE(this->listed(days("2024-03-10", "2024-03-20")), listed ? QList<int>{id} : QList<int>{});
}

void TestResultsStore::filtersNarrowEachOther_data()
{
    QTest::addColumn<int>("resType");
    QTest::addColumn<int>("saleType");
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("codeOrName");
    QTest::addColumn<QList<int>>("expected");   // positions in the fixture below, newest first

    // Fixture: 0 deal A to 张三, 1 no-sale B, 2 abandoned B to 李四's, 3 deal A outside the dates
    // to 张三.
    QTest::newRow("everything in the dates") << -1 << 0 << "" << "" << QList<int>{2, 1, 0};
    // `SaleType` 0 in a filter means any type, while 3 keeps only abandoned rows.
    QTest::newRow("abandoned only") << -1 << 3 << "" << "" << QList<int>{2};
    QTest::newRow("no-sales only") << -1 << 2 << "" << "" << QList<int>{1};
    QTest::newRow("lot type 6") << 6 << 0 << "" << "" << QList<int>{2, 1};
    QTest::newRow("lot name, the old deal stays out") << -1 << 0 << "" << "山水" << QList<int>{0};
    QTest::newRow("lot code") << -1 << 0 << "" << "L-002" << QList<int>{2, 1};
    // `_` and `%` are matched literally. "_100%" finds lot B's name and no other.
    QTest::newRow("wildcards are taken as typed") << -1 << 0 << "" << "_100%" << QList<int>{2, 1};
    // The deal rows belong to lot A, whose code and name contain no "%", so a literal "%" leaves
    // nothing.
    QTest::newRow("percent alone matches no name without one") << -1 << 1 << "" << "%" << QList<int>{};
    QTest::newRow("buyer by name") << -1 << 0 << "张" << "" << QList<int>{0};
    QTest::newRow("buyer by code") << -1 << 0 << "LS" << "" << QList<int>{2};
    // The search string's quote must reach the query intact to match the stored 李四's.
    QTest::newRow("buyer with a quote") << -1 << 0 << "四's" << "" << QList<int>{2};
    // The filters are combined with AND: 张三 bought only lot A rows, so adding lot B's code empties
    // the list.
    QTest::newRow("buyer and lot together") << -1 << 0 << "张三" << "L-002" << QList<int>{};
}

void TestResultsStore::filtersNarrowEachOther()
{
    QFETCH(int, resType);
    QFETCH(int, saleType);
    QFETCH(QString, buyer);
    QFETCH(QString, codeOrName);
    QFETCH(QList<int>, expected);
    // The IDs rise in insertion order while the list runs newest ID first. The fourth row is dated
    // January, outside every range used here.
    const QList<int> ids = {sale("2024-03-11 10:00:00", 1, m_lotA, m_buyerA), sale("2024-03-12 10:00:00", 2, m_lotB),
                            sale("2024-03-13 10:00:00", 3, m_lotB, m_buyerB),
                            sale("2024-01-01 10:00:00", 1, m_lotA, m_buyerA)};
    TResultsFilter f = days("2024-03-10", "2024-03-20");
    f.ResType = resType;
    f.SaleType = saleType;
    f.Buyer = buyer;
    f.CodeOrName = codeOrName;
    QList<int> want;
    for (int i : expected)
        want.append(ids.at(i));
    QCOMPARE(listed(f), want);
}

void TestResultsStore::listShowsTheBuyersNameNotTheRowsOwn()
{
    const int id = sale("2024-03-11 10:00:00", 1, m_lotA, m_buyerA);
    // Blanks the row's own name column, so the expected 张三 can only come from looking up the
    // buyer.
    QVERIFY(m_app->exec("Update TSaleSuccess Set DvpName=' ' where ID=?", {id}));
    const Result<TRowSet> rows = ResultsStore::List(days("2024-03-11", "2024-03-11"));
    QVERIFY2(rows, qPrintable(rows.error()));
    QCOMPARE(rows->rows.size(), 1);
    // Only one `DvpName` column comes back, compared without case, so the looked-up name does not
    // sit beside the row's own.
    QCOMPARE(rows->fields.filter(QRegularExpression("^DvpName$", QRegularExpression::CaseInsensitiveOption)).size(), 1);
    QCOMPARE(rows->value(0, "DvpName").toString(), QStringLiteral("张三"));
    QCOMPARE(rows->value(0, "PubCode").toString(), QStringLiteral("GG-01"));
    QCOMPARE(rows->value(0, "ResName").toString(), QStringLiteral("山水画"));
    QCOMPARE(rows->value(0, "Unit").toString(), QStringLiteral("幅"));
}

void TestResultsStore::pageIsTheNewestRowsOfTheWholeFilter_data()
{
    QTest::addColumn<bool>("many");   // thousands of deals in the range, few after it
    QTest::addColumn<int>("resType");
    QTest::addColumn<int>("saleType");
    QTest::addColumn<QString>("buyer");
    QTest::addColumn<QString>("codeOrName");
    QTest::addColumn<int>("limit");
    QTest::newRow("a page of the range") << false << -1 << 0 << "" << "" << 7;
    QTest::newRow("the whole range") << false << -1 << 0 << "" << "" << 0;
    QTest::newRow("a page wider than the range") << false << -1 << 0 << "" << "" << 500;
    QTest::newRow("deals of a type") << false << 6 << 1 << "" << "" << 4;
    QTest::newRow("a buyer's name") << false << -1 << 0 << "张" << "" << 3;
    QTest::newRow("a buyer's code, all") << false << -1 << 0 << "LS" << "" << 0;
    QTest::newRow("a lot's name") << false << -1 << 0 << "" << "山水" << 5;
    QTest::newRow("buyer and lot code") << false << -1 << 1 << "李" << "L-002" << 2;
    QTest::newRow("nothing found") << false << -1 << 0 << "无此人" << "" << 5;
    QTest::newRow("many: a page") << true << -1 << 0 << "" << "" << 500;
    QTest::newRow("many: the whole range") << true << -1 << 0 << "" << "" << 0;
    QTest::newRow("many: deals of a type") << true << 6 << 1 << "" << "" << 500;
    QTest::newRow("many: a buyer's name") << true << -1 << 0 << "张" << "" << 500;
    QTest::newRow("many: a lot's name") << true << -1 << 2 << "" << "玉壶" << 100;
}

// The page holds exactly the rows, columns and order the list has always had: all of them from
// one statement with every name looked up, newest ID first, cut at the limit; the rows read on
// after it, a part at a time, are the rest of that list; the sort values and the rows read by
// their IDs are those of the same rows. Times and IDs run in different orders, and some deals
// have no buyer or a lot that is gone.
void TestResultsStore::pageIsTheNewestRowsOfTheWholeFilter()
{
    QFETCH(bool, many);
    QFETCH(int, resType);
    QFETCH(int, saleType);
    QFETCH(QString, buyer);
    QFETCH(QString, codeOrName);
    QFETCH(int, limit);
    // The -1 and 999999 entries give rows with no buyer and with an unknown buyer ID, so every
    // name lookup must cope with a missing match.
    const int buyers[] = {m_buyerA, m_buyerB, -1, 999999};
    const int lots[] = {m_lotA, m_lotB, m_lotB, 999999};
    for (int i = 0; i < 40; ++i) {
        // Days follow (i×7) mod 25, so times jump back and forth while the IDs keep rising. The
        // list therefore cannot rely on time order.
        const QString when = QDateTime(QDate(2024, 3, 1 + (i * 7) % 25), QTime(10, i % 60)).toString("yyyy-MM-dd hh:mm:ss");
        const int lot = lots[i % 4];
        const int id = sale(when, 1 + i % 3, lot, buyers[(i / 2) % 4], 1.25 * i, 10.5 * i);
        // The subselects in `sale` leave code and type null for the missing lot, so they are set
        // by hand. This keeps those rows within the type-6 and code filters.
        if (lot == 999999)
            QVERIFY(m_app->exec("Update TSaleSuccess Set ResCode='L-0099', ResTYpe=6 where ID=?", {id}));
    }
    // Adds 3030 rows through a recursive CTE. Rows 3001 to 3030 fall on 2024-03-25, after the
    // range, and the rest are spread over days 0 to 18 after 2024-03-04.
    if (many) {
        // 3,000 more in the range (a whole season's list) and a few after it.
        QVERIFY(m_app->exec("With recursive n(i) as (select 1 union all select i+1 from n where i<3030) "
                            "Insert into TSaleSuccess (BillID, PubID, ResID, ResCode, ResTYpe, SaleType, DvpID, Qty, Total, "
                            "DVPCustTotal, PRVCustTotal, OcrTime) "
                            "select 'M' || i, ?, case i % 3 when 0 then ? else ? end, case i % 3 when 0 then 'L-001' "
                            "else 'L-002' end, 5 + i % 2, 1 + i % 3, case i % 5 when 0 then ? when 1 then ? else -1 end, "
                            "1, i * 0.5, i, i / 2.0, case when i > 3000 then '2024-03-25 09:00:00' "
                            "else date('2024-03-04', '+' || (i * 7 % 19) || ' days') || printf(' %02d:00:00', i % 24) end "
                            "from n",
                            {m_pub, m_lotA, m_lotB, m_buyerA, m_buyerB}));
    }
    TResultsFilter f = days("2024-03-04", "2024-03-22");
    f.ResType = resType;
    f.SaleType = saleType;
    f.Buyer = buyer;
    f.CodeOrName = codeOrName;

    // A reference query for the list: every column, names looked up by subselect, the end day
    // taken up to the next midnight, ID descending, and an optional LIMIT. `List` must return
    // exactly what this returns.
    auto asItWas = [&](int rows) {
        SqlParams params = {"2024-03-04", "2024-03-23"};
        QString sql = "select s.ID, s.BillID, s.PubID, s.PMSort, s.ResID, s.ResCode, s.ResTYpe, s.SaleType, s.DvpID, "
                      "s.HpCode, s.Qty, s.Price, s.Total, s.OcrTime, s.SaleYear, s.SaleMonth, s.SaleQuarter, s.DVPCustRate, "
                      "s.DVPCustTotal, s.PRVCustRate, s.PRVCustTotal, s.BXCust, s.TLCust, s.OtherCust, "
                      "(Select PubCode from TPubMain where ID=s.PubID) as PubCode, "
                      "(Select [Name] from TBuy where ID=s.DvpID) as DvpName, "
                      "(Select ResName from TRes where ID=s.ResID) as ResName, "
                      "(Select Unit from TRes where ID=s.ResID) as Unit "
                      "from TSaleSuccess s where s.OcrTime>=? and s.OcrTime<?";
        if (resType >= 0) {
            sql += " and s.ResTYpe=?";
            params << resType;
        }
        if (saleType > 0) {
            sql += " and s.SaleType=?";
            params << saleType;
        }
        if (!buyer.isEmpty()) {
            sql += " and exists (Select 1 from TBuy b where b.ID=s.DvpID and (b.Name like ? Or b.Code like ?))";
            params << "%" + buyer + "%" << "%" + buyer + "%";
        }
        if (!codeOrName.isEmpty()) {
            sql += " and (s.ResCode like ? Or exists (Select 1 from TRes r where r.ID=s.ResID and r.ResName like ?))";
            params << "%" + codeOrName + "%" << "%" + codeOrName + "%";
        }
        sql += " Order by s.ID desc";
        if (rows > 0) {
            sql += " Limit ?";
            params << rows;
        }
        return DM->SelectRows(sql, params);
    };
    const Result<TRowSet> before = asItWas(limit);
    QVERIFY2(before, qPrintable(before.error()));
    const Result<TRowSet> page = ResultsStore::List(f, limit);
    QVERIFY2(page, qPrintable(page.error()));
    QCOMPARE(page->fields, before->fields);
    QCOMPARE(page->rows, before->rows);
    QVERIFY(limit == 0 || page->rows.size() <= limit);
    const QByteArray tag = QTest::currentDataTag();
    // Only these tags have more matching rows than the limit, so only here must the page be full.
    if (tag == "a page of the range" || tag == "many: a page")
        QCOMPARE(page->rows.size(), limit);

    // Read on from the page, part by part, the rows are the rest of the whole list.
    const Result<TRowSet> whole = asItWas(0);
    QVERIFY2(whole, qPrintable(whole.error()));
    if (many)
        QVERIFY(whole->rows.size() > 500);
    TRowSet readOn = *page;
    // With no limit, the following pages are read 97 rows at a time so that several parts are
    // still needed.
    const int step = limit > 0 ? limit : 97;
    // Each following page is asked for rows after the last ID read so far. The cap of 1000 parts
    // stops a store that repeats rows from looping forever.
    for (int parts = 0; readOn.rows.size() < whole->rows.size() && parts < 1000; ++parts) {
        const Result<TRowSet> next =
            ResultsStore::List(f, step, readOn.value(int(readOn.rows.size()) - 1, "ID").toInt());
        QVERIFY2(next, qPrintable(next.error()));
        QVERIFY(!next->rows.isEmpty());
        readOn.rows.append(next->rows);
    }
    QCOMPARE(readOn.rows, whole->rows);
    if (!whole->rows.isEmpty()) {
        // Reading after the last row of the whole list must give nothing, not wrap around or fail.
        const Result<TRowSet> after = ResultsStore::List(f, step, whole->value(int(whole->rows.size()) - 1, "ID").toInt());
        QVERIFY(after && after->rows.isEmpty());
    }

    // The sort values of the whole filter, and rows read back by their IDs in a given order.
    const Result<ResultsStore::TSortValues> names = ResultsStore::SortValues(f, "dvpname");
    QVERIFY2(names, qPrintable(names.error()));
    QCOMPARE(names->ids.size(), whole->rows.size());
    QCOMPARE(names->values.size(), whole->rows.size());
    QList<int> ids;
    QList<QVariantList> expected;
    for (int r = 0; r < whole->rows.size(); ++r) {
        QCOMPARE(names->ids.at(r), whole->value(r, "ID").toInt());
        QCOMPARE(names->values.at(r), whole->value(r, "DvpName"));
        if (r % 3 == 0) {
            // Prepending every third row reverses their order, so `Rows` must follow the order of
            // the given IDs rather than ID order.
            ids.prepend(whole->value(r, "ID").toInt());
            expected.prepend(whole->rows.at(r));
        }
    }
    // An ID with no row is skipped silently, leaving `expected` unchanged.
    ids.insert(ids.size() / 2, 999999);   // gone: left out
    const Result<TRowSet> byId = ResultsStore::Rows(ids);
    QVERIFY2(byId, qPrintable(byId.error()));
    QCOMPARE(byId->fields, whole->fields);
    QCOMPARE(byId->rows, expected);
    // A sort name that is not a single column is refused rather than run as SQL.
    QVERIFY(!ResultsStore::SortValues(f, "ID; drop table TSaleSuccess"));
}

void TestResultsStore::abandonAndRestoreMoveRowAndLotTogether()
{
    const int id = sale("2024-03-11 10:00:00", 1, m_lotA, m_buyerA);
    auto state = [&] {
        return qMakePair(m_app->value("Select SaleType from TSaleSuccess where ID=?", {id}).toInt(),
                         m_app->value("Select SaleStu from TRes where ID=?", {m_lotA}).toInt());
    };
    const Status abandoned = ResultsStore::Abandon(id);
    QVERIFY2(abandoned, qPrintable(abandoned.error()));
    // Abandoning moves the row to type 3 and its lot's `SaleStu` from 1 to 0 in the same call.
    QCOMPARE(state(), qMakePair(3, 0));
    // Only a deal can be abandoned.
    QVERIFY(!ResultsStore::Abandon(id));
    QCOMPARE(state(), qMakePair(3, 0));

    const Status restored = ResultsStore::Restore(id);
    QVERIFY2(restored, qPrintable(restored.error()));
    // Restoring puts back both values: type 1 and `SaleStu` 1.
    QCOMPARE(state(), qMakePair(1, 1));
    ResultsStore::RestoreRefusal why = ResultsStore::RestoreRefusal::None;
    QVERIFY(!ResultsStore::Restore(id, &why));
    QCOMPARE(why, ResultsStore::RestoreRefusal::NotAbandoned);
}

void TestResultsStore::restoreIsRefusedOnceTheLotMovedOn_data()
{
    QTest::addColumn<int>("laterType");    // 0: no later row
    QTest::addColumn<int>("lotStatus");    // the lot's status now
    QTest::addColumn<int>("refusal");
    // Any later row for the lot, whether a deal or a no-sale, blocks a restore whatever the lot's
    // status now is. A lot that is only withdrawn is refused for its status.
    QTest::newRow("sold again") << 1 << 1 << int(ResultsStore::RestoreRefusal::LaterResult);
    QTest::newRow("passed afterwards") << 2 << 2 << int(ResultsStore::RestoreRefusal::LaterResult);
    QTest::newRow("passed, then put up again") << 2 << 0 << int(ResultsStore::RestoreRefusal::LaterResult);
    QTest::newRow("withdrawn meanwhile") << 0 << 3 << int(ResultsStore::RestoreRefusal::LotNotPending);
}

void TestResultsStore::restoreIsRefusedOnceTheLotMovedOn()
{
    QFETCH(int, laterType);
    QFETCH(int, lotStatus);
    QFETCH(int, refusal);
    const int id = sale("2024-03-11 10:00:00", 1, m_lotA, m_buyerA);
    QVERIFY(ResultsStore::Abandon(id));
    // The later row is dated after the abandoned one and is for the same lot.
    if (laterType)
        sale("2024-03-12 10:00:00", laterType, m_lotA, m_buyerB);
    QVERIFY(m_app->exec("Update TRes Set SaleStu=? where ID=?", {lotStatus, m_lotA}));

    ResultsStore::RestoreRefusal why = ResultsStore::RestoreRefusal::None;
    QVERIFY(!ResultsStore::Restore(id, &why));
    QCOMPARE(int(why), refusal);
    // A refused restore leaves the abandoned row and the lot's status exactly as the test set
    // them.
    QCOMPARE(m_app->value("Select SaleType from TSaleSuccess where ID=?", {id}).toInt(), 3);
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lotA}).toInt(), lotStatus);
}

void TestResultsStore::failedLotUpdateLeavesTheRowAsItWas()
{
    const int id = sale("2024-03-11 10:00:00", 1, m_lotA, m_buyerA);
    // Every statement matching "Update TRes" now fails. The abandon must then fail without leaving
    // the deal row changed on its own.
    m_app->dm().SetFailPattern("Update TRes");
    QVERIFY(!ResultsStore::Abandon(id));
    m_app->dm().SetFailPattern({});
    QCOMPARE(m_app->value("Select SaleType from TSaleSuccess where ID=?", {id}).toInt(), 1);
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lotA}).toInt(), 1);

    QVERIFY(ResultsStore::Abandon(id));
    m_app->dm().SetFailPattern("Update TRes");
    // `why` starts as `LaterResult` so the check below proves that a database failure overwrites
    // it with `None` and does not pass as a refusal.
    ResultsStore::RestoreRefusal why = ResultsStore::RestoreRefusal::LaterResult;
    QVERIFY(!ResultsStore::Restore(id, &why));
    m_app->dm().SetFailPattern({});
    QCOMPARE(why, ResultsStore::RestoreRefusal::None);
    QCOMPARE(m_app->value("Select SaleType from TSaleSuccess where ID=?", {id}).toInt(), 3);
    // The row stays abandoned and the lot stays at 0, so the failed restore leaves both unchanged.
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lotA}).toInt(), 0);
}

void TestResultsStore::printedConfirmationTakesTheLatestSaleRow()
{
    // A lot with no rows yields -1 as a success and not as an error.
    const Result<int> none = DocDataStore::LatestSaleOfLot(m_app->dm(), m_lotA);
    QVERIFY(none);
    QCOMPARE(*none, -1);

    sale("2024-03-11 10:00:00", 2, m_lotA);
    sale("2024-03-12 10:00:00", 3, m_lotA, m_buyerA);
    const int sold = sale("2024-03-13 10:00:00", 1, m_lotA, m_buyerB);
    // A later row for lot B must not be taken. Among lot A's no-sale, abandoned and deal rows, the
    // newest is the deal.
    sale("2024-03-13 11:00:00", 1, m_lotB, m_buyerB);
    const Result<int> found = DocDataStore::LatestSaleOfLot(m_app->dm(), m_lotA);
    QVERIFY2(found, qPrintable(found.error()));
    QCOMPARE(*found, sold);
}

void TestResultsStore::autoFeesOfTheWorkedExample_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("buyer");
    QTest::addColumn<double>("consignor");
    QTest::addColumn<double>("insurance");
    QTest::addColumn<double>("other");
    // Cumulative at 150: the buyer fee is 100×5 + 50×3 = 650 and the consignor fee is 100×3 + 50×2
    // = 400, each stored ×100. With whole-amount style (1), the upper band rates alone apply:
    // 150×3 and 150×2.
    QTest::newRow("150 cumulative") << 150.0 << 0 << 65000.0 << 40000.0 << 1500.0 << 0.0;
    QTest::newRow("150 whole amount") << 150.0 << 1 << 45000.0 << 30000.0 << 1500.0 << 0.0;
    // An amount of exactly 100 falls in the lower band: 100×5, insurance 0.2 and other 0.1, giving
    // 50000, 2000 and 1000.
    QTest::newRow("100 cumulative") << 100.0 << 0 << 50000.0 << 30000.0 << 2000.0 << 1000.0;
    QTest::newRow("nothing") << 0.0 << 0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void TestResultsStore::autoFeesOfTheWorkedExample()
{
    QFETCH(double, amount);
    QFETCH(int, style);
    QFETCH(double, buyer);
    QFETCH(double, consignor);
    QFETCH(double, insurance);
    QFETCH(double, other);
    QVERIFY(m_app->exec("Insert into TCastRate (ResType, MarketType, MinMoney, MaxMoney, Rate, RateZR, BXCust, "
                        "OtherCust) values (5, 0, 0, 100, 5, 3, 0.2, 0.1), (5, 0, 100, 1000000000, 3, 2, 0.1, 0), "
                        "(5, 1, 0, 1000000000, 9, 9, 9, 9)"));
    const Result<TDealFees> f = DealCorrection::AutoFees(5, amount, style, 300);
    QVERIFY2(f, qPrintable(f.error()));
    QCOMPARE(f->server.DVPCustTotal, buyer);
    QCOMPARE(f->server.PRVCustTotal, consignor);
    QCOMPARE(f->other.BXCust, insurance);
    QCOMPARE(f->other.OtherCust, other);
    // `TLCust` is the value passed in, 300, and is not computed from the bands.
    QCOMPARE(f->other.TLCust, 300.0);
}

void TestResultsStore::correctionStoresPriceFromQuantityAndKeepsRates_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    QTest::newRow("quantity 4") << 4.0 << 30.0;
    // With quantity 4 the price is 120/4 = 30. With quantity 0 the price is the whole total, 120,
    // instead of a division by zero.
    QTest::newRow("quantity 0") << 0.0 << 120.0;
}

void TestResultsStore::correctionStoresPriceFromQuantityAndKeepsRates()
{
    QFETCH(double, qty);
    QFETCH(double, price);
    const int id = sale("2024-03-11 10:00:00", 1, m_lotA, m_buyerA, 100, 500);
    QVERIFY(m_app->exec("Update TSaleSuccess Set Qty=?, DVPCustRate=0.05, PRVCustRate=0.03 where ID=?", {qty, id}));
    // The values are total, buyer fee, consignor fee, insurance, `TLCust` and other fee, in the
    // order the checks below read them back.
    const Status saved = DealCorrection::Save(id, {120, 6000, 3000, 100, 300, 50});
    QVERIFY2(saved, qPrintable(saved.error()));
    const Result<TDealRow> row = DealCorrection::Read(id);
    QVERIFY2(row, qPrintable(row.error()));
    QCOMPARE(row->Total, 120.0);
    QCOMPARE(row->Price, price);
    QCOMPARE(row->DVPCustTotal, 6000.0);
    QCOMPARE(row->PRVCustTotal, 3000.0);
    QCOMPARE(row->BXCust, 100.0);
    QCOMPARE(row->TLCust, 300.0);
    QCOMPARE(row->OtherCust, 50.0);
    // The rates set beforehand survive the save; only the totals and price are written.
    QCOMPARE(m_app->value("Select DVPCustRate from TSaleSuccess where ID=?", {id}).toDouble(), 0.05);
    QCOMPARE(m_app->value("Select PRVCustRate from TSaleSuccess where ID=?", {id}).toDouble(), 0.03);
    // Saving to an ID with no row fails instead of reporting success.
    QVERIFY(!DealCorrection::Save(id + 100, {}));
}

void TestResultsStore::bidRowAmountsFollowEachOther_data()
{
    QTest::addColumn<bool>("fromTotal");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("derived");
    QTest::newRow("total 10, quantity 4") << true << "10" << 4.0 << "2.5000";
    QTest::newRow("unit price 3, quantity 4") << false << "3" << 4.0 << "12.0000";
    QTest::newRow("blank total") << true << "" << 4.0 << "0.0000";
    // Surrounding blanks are ignored: 7.5/3 gives 2.5000. A blank total counts as 0. Results are
    // always shown with four decimals.
    QTest::newRow("total with blanks") << true << " 7.5 " << 3.0 << "2.5000";
}

void TestResultsStore::bidRowAmountsFollowEachOther()
{
    QFETCH(bool, fromTotal);
    QFETCH(QString, typed);
    QFETCH(double, qty);
    QFETCH(QString, derived);
    QCOMPARE(fromTotal ? BidRowEdit::PriceText(typed, qty) : BidRowEdit::TotalText(typed, qty), derived);
    QVERIFY(BidRowEdit::CanEdit(qty));
    // A quantity of 0 cannot be edited, since a price could not be derived from it.
    QVERIFY(!BidRowEdit::CanEdit(0));
}

void TestResultsStore::editedBidFollowsItsPaddlesBidder()
{
    TestAppDir& a = *m_app;
    QVERIFY(a.exec("Insert into TRegisterMain (DvpID, PubID, HPCode) values (?, ?, 1), (?, ?, 2)",
                   {m_buyerA, m_pub, m_buyerB, m_pub}));
    // Paddle 2 of another announcement belongs to nobody here.
    const int otherPub = a.insert("Insert into TPubMain (PubCode) values ('GG-02')").toInt();
    // Paddle 3 exists only for another announcement, so an edit to paddle 3 must find no bidder
    // here.
    QVERIFY(a.exec("Insert into TRegisterMain (DvpID, PubID, HPCode) values (?, ?, 3)", {m_buyerB, otherPub}));
    const int bidId = a.insert("Insert into TSaleDetailed (PubID, ResID, DvpID, OcrOrder, JPTimes, HPCode, Price, "
                               "Total, OcrTime) values (?, ?, ?, 1, 1, 1, 50, 100, '2024-03-11 10:00:00')",
                               {m_pub, m_lotA, m_buyerA}).toInt();
    const Result<QList<TBidRow>> bids = LoadBids(m_pub, m_lotA);
    QVERIFY(bids && bids->size() == 1);

    const struct {
        int paddle;
        int bidder;
    } cases[] = {{2, m_buyerB}, {3, -1}, {1, m_buyerA}};
    for (const auto& c : cases) {
        const Result<TBidRow> edited = EditBidRow(bids->first(), c.paddle, 12, 6);
        QVERIFY2(edited, qPrintable(edited.error()));
        QCOMPARE(edited->DvpID, c.bidder);
        QCOMPARE(a.value("Select DvpID from TSaleDetailed where ID=?", {bidId}).toInt(), c.bidder);
        QCOMPARE(a.value("Select HPCode from TSaleDetailed where ID=?", {bidId}).toInt(), c.paddle);
    }
    // The amounts from the last edit are stored, and the order, count and time of the bid are left
    // as they were.
    QCOMPARE(a.value("Select Total from TSaleDetailed where ID=?", {bidId}).toDouble(), 12.0);
    QCOMPARE(a.value("Select Price from TSaleDetailed where ID=?", {bidId}).toDouble(), 6.0);
    QCOMPARE(a.value("Select OcrOrder || '/' || JPTimes || '/' || OcrTime from TSaleDetailed where ID=?", {bidId})
                 .toString(),
             QStringLiteral("1/1/2024-03-11 10:00:00"));
}

void TestResultsStore::parameterRowIsMadeWhenMissingAndRoundTrips()
{
    TestAppDir& a = *m_app;
    QVERIFY(a.exec("Delete from TPara"));
    // With no parameter row, reading succeeds and returns an empty optional rather than an error.
    const Result<std::optional<TParaRecord>> empty = ParaStore::ReadRecord(a.dm());
    QVERIFY(empty);
    QVERIFY(!empty->has_value());

    TParaRecord p;
    p.EntName = "华辰拍卖";
    p.EntAddress = "北京路1号";
    p.OrderCity = "北京市";
    p.OrderCitySmp = "京";
    p.BankName = "工商银行";
    p.BankNo = "6222";
    p.ServerCustStyle = 1;
    p.DefaultTLCust = 25;
    p.CheckZCRInfo = true;
    p.SHowHisPubOnStart = false;
    p.CanUseDec = true;
    p.JJHPNoReg = true;
    p.HintAutoBakOnClose = false;
    p.HPSelectGridColor = 0x123456;
    QVERIFY(ParaStore::SaveRecord(a.dm(), p));
    // Saving with no row present creates exactly one.
    QCOMPARE(a.count("TPara"), 1);

    auto same = [](const TParaRecord& x, const TParaRecord& y) {
        return x.EntName == y.EntName && x.EntAddress == y.EntAddress && x.OrderCity == y.OrderCity &&
               x.OrderCitySmp == y.OrderCitySmp && x.BankName == y.BankName && x.BankNo == y.BankNo &&
               x.ServerCustStyle == y.ServerCustStyle && x.DefaultTLCust == y.DefaultTLCust &&
               x.CheckZCRInfo == y.CheckZCRInfo && x.SHowHisPubOnStart == y.SHowHisPubOnStart &&
               x.CanUseDec == y.CanUseDec && x.JJHPNoReg == y.JJHPNoReg &&
               x.HintAutoBakOnClose == y.HintAutoBakOnClose && x.HPSelectGridColor == y.HPSelectGridColor;
    };
    Result<std::optional<TParaRecord>> back = ParaStore::ReadRecord(a.dm());
    QVERIFY(back && back->has_value());
    QVERIFY(same(**back, p));

    // Every switch flipped the other way, saved over the same row; the console's reading agrees.
    p.ServerCustStyle = 0;
    p.CheckZCRInfo = false;
    p.SHowHisPubOnStart = true;
    p.CanUseDec = false;
    p.JJHPNoReg = false;
    p.HintAutoBakOnClose = true;
    p.EntName = "甲";
    QVERIFY(ParaStore::SaveRecord(a.dm(), p));
    // A second save overwrites the one row rather than adding another.
    QCOMPARE(a.count("TPara"), 1);
    back = ParaStore::ReadRecord(a.dm());
    QVERIFY(back && back->has_value());
    QVERIFY(same(**back, p));
    const Result<TSysPara> sys = ParaStore::Read(a.dm());
    QVERIFY2(sys, qPrintable(sys.error()));
    QCOMPARE(sys->EntName, QStringLiteral("甲"));
    QCOMPARE(sys->HPSelectGridColor, 0x123456);
    // The default `TLCust` that the data module reports reflects the saved 25.
    QCOMPARE(a.dm().DefaultTLCust(), 25.0);
}

void TestResultsStore::windowsColourValues_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("default grid colour") << 5951908 << QColor(164, 209, 90);
    // The value holds red in the low byte and blue in the high byte, so 0x0000FF is red. The
    // default 5951908 is 0x5AD1A4, which reads as red 164, green 209 and blue 90.
    QTest::newRow("pure red") << 0x0000FF << QColor(255, 0, 0);
    QTest::newRow("pure blue") << 0xFF0000 << QColor(0, 0, 255);
    QTest::newRow("white") << 0xFFFFFF << QColor(255, 255, 255);
}

void TestResultsStore::windowsColourValues()
{
    QFETCH(int, value);
    QFETCH(QColor, colour);
    QCOMPARE(ColorFromWinValue(value), colour);
    // The conversion has to work in both directions for each value.
    QCOMPARE(WinValueFromColor(colour), value);
}

void TestResultsStore::backgroundPictureIsFoundWithoutCaseAndCopiedExactly()
{
    TestAppDir& a = *m_app;
    // A fresh directory holds no picture, so the lookup returns an empty path.
    QVERIFY(ParaStore::BackPictureFile().isEmpty());
    // A picture delivered under another spelling of folder and name is found.
    QVERIFY(QDir(a.file("DB/HPSelectBack")).removeRecursively());
    QVERIFY(QDir().mkpath(a.file("DB/hpselectback")));
    QFile old(a.file("DB/hpselectback/hpselectback.jpg"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(ImageBytes(QImage(4, 4, QImage::Format_RGB32), "JPG"));
    old.close();
    QCOMPARE(ParaStore::BackPictureFile(), old.fileName());

    // A new picture goes to our own spelling and is found before it: the chosen bytes exactly, and
    // no second spelling beside it.
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes = ImageBytes(image, "JPG");
    // Bytes a decoder ignores are appended, so an exact match proves the file was copied byte for
    // byte and not re-encoded.
    bytes.append("trailing bytes a decoder ignores");
    const QString source = a.file("chosen.jpeg");
    QFile src(source);
    QVERIFY(src.open(QIODevice::WriteOnly));
    src.write(bytes);
    src.close();
    const Status saved = ParaStore::SaveBackPicture(source);
    QVERIFY2(saved, qPrintable(saved.error()));
    // The store's own spelling is preferred over the lower-case copy found earlier, and it is also
    // the path that saving writes to.
    QCOMPARE(ParaStore::BackPictureFile(), a.file("DB/HPSelectBack/HPSelectBack.JPG"));
    QCOMPARE(ParaStore::BackPictureTarget(), ParaStore::BackPictureFile());
    QCOMPARE(ReadAllBytes(ParaStore::BackPictureFile()), bytes);
    // An empty file with a lower-case extension is placed beside the saved one. The next save must
    // leave only the store's own spelling.
    QFile lower(a.file("DB/HPSelectBack/HPSelectBack.jpg"));
    QVERIFY(lower.open(QIODevice::WriteOnly));
    lower.close();
    QVERIFY(ParaStore::SaveBackPicture(source));
    QCOMPARE(QDir(a.file("DB/HPSelectBack")).entryList(QDir::Files), QStringList{"HPSelectBack.JPG"});

    // A source that does not exist fails and leaves the saved picture's bytes as they were.
    QVERIFY(!ParaStore::SaveBackPicture(a.file("missing.jpg")));
    QCOMPARE(ReadAllBytes(ParaStore::BackPictureFile()), bytes);
}

QTEST_GUILESS_MAIN(TestResultsStore)
#include "test_resultsstore.moc"
