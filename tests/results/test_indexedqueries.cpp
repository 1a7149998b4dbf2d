// The statements of the lists, settlements, lot check and registration numbering that would read
// whole tables once a database holds years of data. Each is run through its store; what SQLite
// prepared on the connection is captured and its query plan must reach every table through an
// index, never by scanning it. A file of the earlier shape gains the indexes when it is opened.
#include "cataloguestore.h"
#include "coretestsupport.h"
#include "fixedimport.h"
#include "lotstore.h"
#include "registrationlist.h"
#include "registrationstore.h"
#include "resultsstore.h"
#include "salestats.h"
#include "schemaupgrade.h"
#include "settlestore.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QSqlDriver>
#include <QtTest>

#include <functional>
#include <sqlite3.h>

namespace {

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    return qstrcmp(h.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(h.constData()) : nullptr;
}

int traced(unsigned, void* ctx, void* p, void*)
{
    static_cast<QStringList*>(ctx)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(p))));
    return 0;
}

// Every plan line of every statement `run` prepared, as "statement => line".
QStringList PlanLines(TDM& dm, const std::function<void()>& run)
{
    sqlite3* db = handleOf(dm.ADOLocal());
    QStringList statements;
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traced, &statements);
    run();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    QStringList lines;
    for (const QString& sql : std::as_const(statements)) {
        if (!sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            continue;
        sqlite3_stmt* st = nullptr;
        const QByteArray explain = "EXPLAIN QUERY PLAN " + sql.toUtf8();
        if (sqlite3_prepare_v2(db, explain.constData(), -1, &st, nullptr) != SQLITE_OK) {
            lines << sql + QStringLiteral(" => not prepared: ") + QString::fromUtf8(sqlite3_errmsg(db));
            continue;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            lines << sql + QStringLiteral(" => ") + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
    }
    return lines;
}

} // namespace

class TestIndexedQueries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        ResetSharedState();
        m_app = std::make_unique<TestAppDir>();
        QVERIFY(m_app->ok());
    }
    void cleanup() { m_app.reset(); }

    void noTableIsScanned_data()
    {
        QTest::addColumn<std::function<void(TDM&)>>("run");
        QTest::addColumn<QStringList>("indexes");   // each must be used

        TResultsFilter month;
        month.Start = QDate(2026, 3, 1);
        month.End = QDate(2026, 3, 31);
        TResultsFilter named = month;
        named.Buyer = QStringLiteral("张");
        named.CodeOrName = QStringLiteral("画");
        QTest::newRow("results page, a page of rows")
            << std::function<void(TDM&)>([month](TDM&) { QVERIFY(ResultsStore::List(month, 500)); })
            << QStringList{"IX_TSaleSuccess_OcrTime"};
        QTest::newRow("results page, names, totals")
            << std::function<void(TDM&)>([named](TDM&) {
                   QVERIFY(ResultsStore::List(named, 500));
                   QVERIFY(ResultsStore::Totals(named));
               })
            << QStringList{"IX_TSaleSuccess_OcrTime"};

        TRegFilter everyone;
        everyone.Refunded = 2;
        TRegFilter bidder;
        bidder.Bidder = QStringLiteral("张");
        QTest::newRow("registration page")
            << std::function<void(TDM&)>([everyone, bidder](TDM& dm) {
                   QVERIFY(RegistrationList::Read(dm, everyone, 500));
                   QVERIFY(RegistrationList::Read(dm, bidder, 500));
               })
            << QStringList{"IX_TRegisterMain_RegTime"};
        TRegFilter namedBidder;
        namedBidder.Bidder = QStringLiteral("张三丰");
        QTest::newRow("registration page, a bidder's name, totals")
            << std::function<void(TDM&)>([namedBidder](TDM& dm) {
                   QVERIFY(RegistrationList::Read(dm, namedBidder, 500));
                   QVERIFY(RegistrationList::Totals(dm, namedBidder));
               })
            << QStringList{"IX_TRegisterMain_Dvp"};
        TRegFilter pubNo;
        pubNo.PubNo = QStringLiteral("GG-0");
        QTest::newRow("registration page, an announcement number, totals")
            << std::function<void(TDM&)>([pubNo](TDM& dm) {
                   QVERIFY(RegistrationList::Read(dm, pubNo, 500));
                   QVERIFY(RegistrationList::Totals(dm, pubNo));
               })
            << QStringList{"IX_TRegisterMain_PubNo"};
        QTest::newRow("registration page, totals of every registration")
            << std::function<void(TDM&)>([everyone](TDM& dm) { QVERIFY(RegistrationList::Totals(dm, everyone)); })
            << QStringList{};
        QTest::newRow("consignor settlement")
            << std::function<void(TDM&)>(
                   [](TDM& dm) { QVERIFY(SettleStore::Deals(dm, SettleSide::Consignor, 1, 2)); })
            << QStringList{"IX_TSaleSuccess_Pub"};
        QTest::newRow("deal statistics by lot type and year")
            << std::function<void(TDM&)>([](TDM& dm) { QVERIFY(SaleStats::Count(dm, 2, 2)); })
            << QStringList{"IX_TSaleSuccess_Stats"};
        QTest::newRow("deal statistics by consignor and year")
            << std::function<void(TDM&)>([](TDM& dm) { QVERIFY(SaleStats::Count(dm, 5, 2)); })
            << QStringList{"IX_TSaleSuccess_Stats"};
        QTest::newRow("deal statistics by announcement and lot type")
            << std::function<void(TDM&)>([](TDM& dm) { QVERIFY(SaleStats::Count(dm, 4, 4)); })
            << QStringList{"IX_TSaleSuccess_Stats"};
        QTest::newRow("deal statistics by buyer")
            << std::function<void(TDM&)>([](TDM& dm) { QVERIFY(SaleStats::Count(dm, 3, 1)); })
            << QStringList{"IX_TSaleSuccess_Stats"};
        QTest::newRow("lot code check")
            << std::function<void(TDM&)>([](TDM& dm) {
                   TLotRecord lot;
                   lot.ResCode = QStringLiteral("a-1");
                   lot.ResName = QStringLiteral("画");
                   QVERIFY(CheckLot(dm, lot, {}));
               })
            << QStringList{"IX_TRes_CodeNoCase"};
        QTest::newRow("lot delete check")
            << std::function<void(TDM&)>([](TDM& dm) { QVERIFY(CatalogueStore::CheckDeleteLot(dm, 1)); })
            << QStringList{"IX_TSaleSuccess_Res"};
        QTest::newRow("registration number")
            << std::function<void(TDM&)>(
                   [](TDM& dm) { QVERIFY(GetNewRegCode(dm, QDateTime(QDate(2026, 3, 5), QTime(9, 0)))); })
            << QStringList{"IX_TRegisterMain_BillSerial"};
        QTest::newRow("registration import")
            << std::function<void(TDM&)>([](TDM& dm) {
                   TSheet sheet;
                   sheet.columns = QStringList{"竞买人名称", "公告号", "竞价号牌", "缴纳保证金_万", "报名编号"};
                   sheet.rows = {{"张三", "GG-01", "101", "1", ""}, {"李四", "GG-01", "102", "1", ""}};
                   sheet.types = {QList<TCellType>(5, TCellType::Text), QList<TCellType>(5, TCellType::Text)};
                   TImportLog log;
                   const auto done = FixedImport::ImportRegistrations(dm, sheet, QDateTime(QDate(2026, 3, 5), QTime(9, 0)), log);
                   QVERIFY(done);
                   QCOMPARE(done->stored, 2);
               })
            << QStringList{"IX_TRegisterMain_Dvp", "IX_TRegisterMain_BillSerial"};
    }

    void noTableIsScanned()
    {
        QFETCH(std::function<void(TDM&)>, run);
        QFETCH(QStringList, indexes);
        TestAppDir& a = *m_app;
        QVERIFY(a.exec("Insert into TPubMain (ID, PubCode) values (1, 'GG-01')"));
        QVERIFY(a.exec("Insert into TBuy (ID, UserType, Name) values (2, 1, '委托人')"));
        const QStringList lines = PlanLines(a.dm(), [&] { run(a.dm()); });
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines) {
            const QString sql = line.section(QStringLiteral(" => "), 0, 0);
            const QString step = line.section(QStringLiteral(" => "), 1);
            QVERIFY2(!step.startsWith(QLatin1String("not prepared")), qPrintable(line));
            // Walking an index in order is what a page of the newest rows is: it stops at the limit.
            const bool pageInIndexOrder = step.contains(QLatin1String(" USING INDEX ")) && sql.contains(QLatin1String(" Limit "));
            // Announcements are a few dozen a season; the registration totals a row per state.
            const bool smallTable = step == QLatin1String("SCAN TPubMain") || step == QLatin1String("SCAN TRegisterTotals");
            // A full-text search is a lookup in the table's own index (":M", a MATCH).
            const bool textSearch = step.contains(QLatin1String(" VIRTUAL TABLE INDEX ")) && step.contains(QLatin1String(":M"));
            // The rows a recursive walk of an index made, one per distinct value.
            const bool walkedValues = step == QLatin1String("SCAN PubNos");
            // The keys a count found among the deals, handed in to look their names up; the lots'
            // consignors a count by consignor reads from their index alone.
            const bool groups = step.startsWith(QLatin1String("SCAN json_each VIRTUAL TABLE")) ||
                                step == QLatin1String("SCAN TRes USING COVERING INDEX IX_TRes_Prov");
            // A select of values alone (counts of subqueries) reads no table.
            const bool noTable = step == QLatin1String("SCAN CONSTANT ROW");
            QVERIFY2(!step.startsWith(QLatin1String("SCAN ")) || pageInIndexOrder || smallTable || textSearch || walkedValues ||
                         groups || noTable,
                     qPrintable(line));
        }
        for (const QString& index : indexes)
            QVERIFY2(lines.join(u'\n').contains(QRegularExpression(QStringLiteral("INDEX ") + index + QStringLiteral("\\b"))),
                     qPrintable(index + QStringLiteral(" unused:\n") + lines.join(u'\n')));
    }

    // The results page picks its rows by their IDs first and reads the names of those rows only:
    // the rows with their names are reached by their keys.
    void resultsPageNamesOnlyItsRows()
    {
        TResultsFilter month;
        month.Start = QDate(2026, 3, 1);
        month.End = QDate(2026, 3, 31);
        const QStringList lines = PlanLines(m_app->dm(), [&] { QVERIFY(ResultsStore::List(month, 500)); });
        const QString plan = lines.join(u'\n');
        QVERIFY2(plan.contains(QLatin1String("SEARCH s USING INTEGER PRIMARY KEY (rowid=?)")), qPrintable(plan));
        QVERIFY2(plan.contains(QLatin1String("LIST SUBQUERY")), qPrintable(plan));
    }

    // Over a range that holds thousands of deals (every season), the newest are read down the
    // table's key from the newest row, stopping at the page's end, and so are the rows that
    // follow a page: no sort of every ID in the range. A month back, among few deals, goes
    // through the time index.
    void newestResultsOfAWideRangeAreReadInKeyOrder()
    {
        QVERIFY(m_app->exec("With recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                            "Insert into TSaleSuccess (BillID, ResID, SaleType, OcrTime) "
                            "select 'B' || i, 1, 1, datetime('2016-01-01', '+' || i || ' days') from n"));
        TResultsFilter seasons;
        seasons.Start = QDate(2016, 1, 1);
        seasons.End = QDate(2026, 12, 31);
        // The plans of the lists' own statements (the rows picked by their IDs), not of the checks before them.
        auto listPlan = [this](const std::function<void()>& run) {
            const QStringList lines = PlanLines(m_app->dm(), run).filter(QStringLiteral("where s.ID in ("));
            return lines.join(u'\n').remove(QRegularExpression(QStringLiteral("^select .* => "), QRegularExpression::MultilineOption));
        };
        const QString wide = listPlan([&] {
            QVERIFY(ResultsStore::List(seasons, 500));
            QVERIFY(ResultsStore::List(seasons, 100, 2500));
        });
        QVERIFY2(!wide.contains(QLatin1String("TEMP B-TREE")), qPrintable(wide));
        QVERIFY2(wide.contains(QLatin1String("SEARCH s USING INTEGER PRIMARY KEY (rowid<?)")), qPrintable(wide));
        TResultsFilter month;
        month.Start = QDate(2020, 3, 1);
        month.End = QDate(2020, 3, 31);
        const QString narrow = listPlan([&] { QVERIFY(ResultsStore::List(month, 500)); });
        QVERIFY2(narrow.contains(QLatin1String("INDEX IX_TSaleSuccess_OcrTime")), qPrintable(narrow));
    }

    // The lists take their rows in index order: a page of the newest needs no sort of them all.
    void newestPageIsReadInIndexOrder()
    {
        TRegFilter everyone;
        everyone.Refunded = 2;
        const QStringList lines = PlanLines(m_app->dm(), [&] { QVERIFY(RegistrationList::Read(m_app->dm(), everyone, 500)); });
        QVERIFY2(!lines.join(u'\n').contains(QLatin1String("TEMP B-TREE")), qPrintable(lines.join(u'\n')));
    }

    void earlierFileGainsTheIndexes()
    {
        const QStringList added = {"IX_TSaleSuccess_OcrTime", "IX_TRegisterMain_RegTime", "IX_TRegisterMain_Dvp",
                                   "IX_TRegisterMain_BillSerial", "IX_TRes_Prov", "IX_TRes_CodeNoCase", "IX_TSaleSuccess_Stats",
                                   "IX_TRegisterMain_PubNo", "IX_TSaleSuccess_Res"};
        for (const QString& index : added)
            QVERIFY(m_app->exec("Drop index " + index));
        QStringList created;
        QVERIFY(UpgradeSchema(m_app->dm().ADOLocal(), &created));
        QCOMPARE(QSet<QString>(created.begin(), created.end()), QSet<QString>(added.begin(), added.end()));
    }

private:
    std::unique_ptr<TestAppDir> m_app;
};

QTEST_MAIN(TestIndexedQueries)
#include "test_indexedqueries.moc"
