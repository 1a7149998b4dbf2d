// The data module: lookups, connection checks, the calculated-value evaluator and durability.
#include "calcexpr.h"
#include "schema.h"
#include "sharedstate.h"
#include "coretestsupport.h"
#include "uDM.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestDataModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookupsOnNoRowNullAndBadSql();
    void itemsSkipEmptyAndKeepOnFailure();
    void boundValuesWithQuotes();
    void checkedLookupTellsNoRowFromFailure();
    void keptStatementsHoldNothingOpen();
    void openRefusesMissingAndForeignFiles_data();
    void openRefusesMissingAndForeignFiles();
    void schemaDefaultsAndDeliveredRows();
    void transactionRollsBack();
    void evaluatorKeepsValuesOutOfTheStatement_data();
    void evaluatorKeepsValuesOutOfTheStatement();
    void evaluatorRefusesWritesAndSecondStatements();
    void evaluatorNeverShowsThePassword_data();
    void evaluatorNeverShowsThePassword();
    void valuesBecomeParameters_data();
    void valuesBecomeParameters();
    void runawayExpressionsStopAndTheNextIsFilled_data();
    void runawayExpressionsStopAndTheNextIsFilled();
    void readOnlyOrLockedDatabaseIsToldAtOpen();
    void writeProblemOfAFolderThatIsNone();
    void busyDatabaseFailsAWriteAfterTheTimeout();
    void committedRowSurvivesKill();
};

void TestDataModule::lookupsOnNoRowNullAndBadSql()
{
    TestAppDir app;
    QVERIFY(app.ok());
    TDM& dm = app.dm();
    // GetDataBySQL gives back an empty string for a missing row, here and for a NULL column and a
    // broken statement below, so its result cannot tell these cases apart; LookupValue is the call
    // that can.
    QCOMPARE(dm.GetDataBySQL("Select PubCode from TPubMain where ID=?", {12345}), QString());
    QVERIFY(app.exec("Insert into TPubMain (PubCode, PubTitle, SaleDate) values (?, ?, NULL)", {"P1", "T"}));
    QCOMPARE(dm.GetDataBySQL("Select SaleDate from TPubMain"), QString());
    QCOMPARE(dm.GetDataBySQL("Select PubCode from TPubMain"), QString("P1"));
    QCOMPARE(dm.GetDataBySQL("Select Nonsense from Nowhere"), QString());
    // GetFltDataBySQL takes a bare expression, as "2.5*4" giving 10 shows; an unfinished
    // expression, NULL and text that is no number all give 0.0.
    QCOMPARE(dm.GetFltDataBySQL("1+"), 0.0);
    QCOMPARE(dm.GetFltDataBySQL("NULL"), 0.0);
    QCOMPARE(dm.GetFltDataBySQL("'abc'"), 0.0);
    QCOMPARE(dm.GetFltDataBySQL("2.5*4"), 10.0);
}

void TestDataModule::itemsSkipEmptyAndKeepOnFailure()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // Five rows are stored: "B", NULL, an empty string, "A" and "B" again. NULL and the empty
    // string are skipped, the duplicate "B" is kept, and the earlier "old" entry is replaced, not
    // added to.
    for (const QVariant& v : {QVariant("B"), QVariant(), QVariant(""), QVariant("A"), QVariant("B")})
        QVERIFY(app.exec("Insert into TPubMain (PubCode, SaleAddress) values ('x', ?)", {v}));
    QStringList items{"old"};
    app.dm().GetDataBySQLToItems("Select SaleAddress from TPubMain order by ID", items);
    QCOMPARE(items, (QStringList{"B", "A", "B"}));
    items = QStringList{"kept"};
    // A statement that fails leaves the list as it was, while a valid query with no rows clears
    // it.
    app.dm().GetDataBySQLToItems("Select Broken from", items);
    QCOMPARE(items, QStringList{"kept"});
    app.dm().GetDataBySQLToItems("Select SaleAddress from TPubMain where ID<0", items);
    QVERIFY(items.isEmpty());
}

void TestDataModule::boundValuesWithQuotes()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // The name holds a single quote, a double quote, a statement separator and a comment opener.
    // As a bound value it is stored and found as written, and a count of one row shows that
    // nothing in it ran as a statement.
    const QString name = "O'Brien\"; drop table TBuy; --";
    QVERIFY(app.exec("Insert into TBuy (Name, Code) values (?, ?)", {name, "C1"}));
    QCOMPARE(app.dm().GetDataBySQL("Select Code from TBuy where Name=?", {name}), QString("C1"));
    QCOMPARE(app.count("TBuy"), 1);
}

void TestDataModule::checkedLookupTellsNoRowFromFailure()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // LookupValue tells the outcomes apart: ok without found for no row, not ok with an error text
    // for a bad statement, and not ok for a statement on the table once SetFailPattern has been
    // given that table's name.
    DbLookup none = app.dm().LookupValue("Select BillID from TSaleSuccess where BillID like ?", {"2026-%"});
    QVERIFY(none.ok);
    QVERIFY(!none.found);
    DbLookup bad = app.dm().LookupValue("Select Max(Nope) from TSaleSuccess");
    QVERIFY(!bad.ok);
    QVERIFY(!bad.error.isEmpty());
    app.dm().SetFailPattern("TSaleSuccess");
    QVERIFY(!app.dm().LookupValue("Select count(*) from TSaleSuccess").ok);
}

// The data module keeps its prepared statements between calls. A kept statement must not hold
// the table (a later DROP would fail as "locked"), must follow a table made anew with other
// columns, and must not outlive the connection.
void TestDataModule::keptStatementsHoldNothingOpen()
{
    TestAppDir app;
    QVERIFY(app.ok());
    TDM& dm = app.dm();
    QVERIFY(app.exec("Create table TKept (ID INTEGER PRIMARY KEY, Name TEXT)"));
    QVERIFY(app.exec("Insert into TKept (Name) values ('a'), ('b')"));
    const QString read = QStringLiteral("Select * from TKept where ID=?");
    // The second pass runs the same text and so goes through the kept statement; row holds every
    // selected column in order.
    for (int i = 0; i < 2; ++i) {
        const DbLookup r = dm.LookupValue(read, {2});
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.row, (QVariantList{2, QStringLiteral("b")}));
    }

    QString error;
    // The DROP goes through the data module itself, so it succeeds only if no kept statement still
    // holds TKept.
    QVERIFY2(dm.Exec(QStringLiteral("Drop table TKept"), {}, &error), qPrintable(error));
    QVERIFY(app.exec("Create table TKept (ID INTEGER PRIMARY KEY, Code INTEGER, Name TEXT)"));
    QVERIFY(app.exec("Insert into TKept (ID, Code, Name) values (2, 7, 'c')"));
    // Same text after the table is made anew with three columns: the row must carry all three
    // values, so what is kept must follow the new layout.
    const DbLookup again = dm.LookupValue(read, {2});
    QVERIFY2(again.ok, qPrintable(again.error));
    QCOMPARE(again.row, (QVariantList{2, 7, QStringLiteral("c")}));

    // A failed run leaves the statement usable for the next call.
    QVERIFY(!dm.Exec(QStringLiteral("Insert into TKept (ID, Code, Name) values (?, 1, 'x')"), {2}, &error));
    // ID 2 already exists, so the insert before fails as a duplicate; the same text with ID 3 must
    // then succeed.
    QVERIFY(dm.Exec(QStringLiteral("Insert into TKept (ID, Code, Name) values (?, 1, 'x')"), {3}, &error));

    // Closing with statements kept neither fails nor leaves the connection in use.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
    // With failOnWarning set just before, any "still in use" warning while closing fails the test.
    dm.Close();
    QVERIFY(!dm.IsOpen());
}

void TestDataModule::openRefusesMissingAndForeignFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    // Rows give a file that does not exist, a 33-byte text file and a zero-byte file; create says
    // whether the file is written before the open.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("text file") << QByteArray("not a database at all, just text\r\n") << true;
    QTest::newRow("empty file") << QByteArray() << true;
}

void TestDataModule::openRefusesMissingAndForeignFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QTemporaryDir dir;
    const QString file = dir.filePath("ZYDB.dat");
    if (create) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    TDM dm;
    QString error;
    // OpenFile must refuse each with an error text. The size check shows the file was not written
    // to, e.g. the text file stays 33 bytes and the empty file stays empty rather than being set
    // up as a new database.
    QVERIFY(!dm.OpenFile(file, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QFile::exists(file), create);   // a missing file is never created by the attempt
    if (create)
        QCOMPARE(QFile(file).size(), qint64(content.size()));
}

void TestDataModule::schemaDefaultsAndDeliveredRows()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // A fresh database holds exactly one TPara row and one TWHBL row, with the defaults checked
    // below.
    QCOMPARE(app.count("TPara"), 1);
    QCOMPARE(app.count("TWHBL"), 1);
    QCOMPARE(app.value("Select HPSelectGridColor from TPara").toInt(), DefaultHPSelectGridColor);
    QCOMPARE(app.value("Select SHowHisPubOnStart from TPara").toInt(), 1);
    QVERIFY(app.exec("Insert into TPubMain (PubCode) values ('A')"));
    const QString pubDate = app.value("Select PubDate from TPubMain").toString();
    const QDateTime stamped = QDateTime::fromString(pubDate, "yyyy-MM-dd HH:mm:ss");
    // PubDate is filled on insert; the 120-second bound leaves room for a slow run, and a stamp in
    // another zone would miss it wherever the offset is two minutes or more.
    QVERIFY2(qAbs(stamped.secsTo(QDateTime::currentDateTime())) < 120, qPrintable(pubDate));   // local time
    QVERIFY(app.exec("Insert into TRegisterMain (PubID, HPCode) values (1, 7)"));
    // The four flag defaults joined as text read 0, 0, 1, 1.
    QCOMPARE(app.value("Select BZJStu||ZGQRPrinted||CanBuy||AllPP from TRegisterMain").toString(), QString("0011"));
    // IDs are never reused after a delete.
    QVERIFY(app.exec("Delete from TPubMain"));
    // Row 1 was deleted, so the next row must take ID 2, not 1 again.
    const qlonglong id = app.insert("Insert into TPubMain (PubCode) values ('B')").toLongLong();
    QCOMPARE(id, 2LL);
    // V_Sale keeps a deal whose lot has no consignor.
    QVERIFY(app.exec("Insert into TSaleSuccess (ResID, SaleType, Total) values (99, 1, 5)"));
    QCOMPARE(app.count("V_Sale"), 1);
    // The database file must be readable neither by its group nor by others.
    QFile::Permissions p = QFile::permissions(DatabaseFileName());
    QVERIFY(!(p & QFile::ReadOther) && !(p & QFile::ReadGroup));
    QString error;
    QVERIFY(!CreateDatabaseFile(DatabaseFileName(), &error));   // never overwritten
}

void TestDataModule::transactionRollsBack()
{
    TestAppDir app;
    QVERIFY(app.ok());
    {
        // No Commit here: leaving the scope rolls back the insert made through app.exec, which
        // must share the data module's connection for that to undo it.
        DbTransaction t(app.dm());
        QVERIFY(t.ok());
        QVERIFY(app.exec("Insert into THP (HPCode) values (1)"));
    }
    QCOMPARE(app.count("THP"), 0);
    {
        DbTransaction t(app.dm());
        QVERIFY(app.exec("Insert into THP (HPCode) values (2)"));
        // Only an explicit Commit keeps the row.
        QVERIFY(t.Commit());
    }
    QCOMPARE(app.count("THP"), 1);
}

void TestDataModule::evaluatorKeepsValuesOutOfTheStatement_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // Each row gives an expression, the value put in place of its placeholder and the text
    // expected. The value never becomes part of the SQL: "ab'c" gives length 4, not a syntax error
    // from the stray quote.
    QTest::newRow("number") << "[<面积>]*2" << "12.5" << "25";
    QTest::newRow("negative number") << "10-[<面积>]" << "-5" << "15";
    QTest::newRow("text outside quotes") << "length([<名称>])" << "ab'c" << "4";
    QTest::newRow("text inside quotes") << "'[<名称>]' || 'x'" << "O'Neil" << "O'Neilx";
    QTest::newRow("injection attempt") << "[<名称>]" << "1; delete from TPara" << "1; delete from TPara";
    QTest::newRow("quote breakout") << "'[<名称>]'" << "'), (select 1" << "'), (select 1";
    // A blank value counts as zero, so blank plus 1 gives 1.
    QTest::newRow("blank becomes zero") << "[<面积>]+1" << "  " << "1";
    QTest::newRow("split literal") << "'ab[<名称>]cd'" << "X'Y" << "abX'Ycd";
    QTest::newRow("number inside quotes stays text") << "'n=[<数量>]'" << "3" << "n=3";
    QTest::newRow("whole number joined to text") << "[<数量>] || '件'" << "120" << "120件";
    // 120/7 gives the real quotient 17.142857142857142, not the whole-number 17.
    QTest::newRow("real quotient of a value") << "[<总价>]/7" << "120" << "17.142857142857142";
    QTest::newRow("real quotient of literals") << "25/2 + 0*[<a>]" << "1" << "12.5";
    QTest::newRow("comment opener inside a literal") << "'--' || [<a>]" << "5" << "--5";
    QTest::newRow("quote inside a comment") << "/* it's */ [<a>]" << "x'y" << "x'y";
    // The placeholder after "--" lies in a comment and is left alone, so the result is just 7.
    QTest::newRow("placeholder in a comment stays") << "7 -- [<a>]" << "1); delete from TPara; --" << "7";
    QTest::newRow("double-quoted text") << "\"[<名称>]\"" << "a\"b" << "a\"b";
}

void TestDataModule::evaluatorKeepsValuesOutOfTheStatement()
{
    QFETCH(QString, expr);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    TestAppDir app;
    QVERIFY(app.ok());
    // Every placeholder gets the same value here; the TPara count afterwards shows that no text in
    // the value deleted its row.
    const QString bound = CalcExpr::ReplacePlaceholders(expr, [&](const QString&) { return value; });
    QCOMPARE(CalcExpr::EvaluateToText(app.dm(), bound), expected);
    QCOMPARE(app.count("TPara"), 1);
}

void TestDataModule::evaluatorRefusesWritesAndSecondStatements()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // A second statement, an unclosed parenthesis and an unfinished call each give "0" or 0.0, and
    // TPara keeps its row.
    QCOMPARE(CalcExpr::EvaluateToText(app.dm(), "1; delete from TPara"), QString("0"));
    QCOMPARE(CalcExpr::EvaluateToText(app.dm(), "(1/0"), QString("0"));
    QCOMPARE(CalcExpr::EvaluateToFloat(app.dm(), "abs('x'"), 0.0);
    QCOMPARE(app.count("TPara"), 1);
    // A lot-attribute formula replaces only the first occurrence of its token.
    const QString e = CalcExpr::ReplaceFirstToken("[面积]*[面积]", "[面积]", "3");
    // The first call turns only the leading token into 3; the next turns the remaining one into 4,
    // so 3*4 gives "12".
    QVERIFY(e.endsWith("*[面积]"));
    QVERIFY(!e.startsWith("[面积]"));
    QCOMPARE(CalcExpr::EvaluateToText(app.dm(), CalcExpr::ReplaceFirstToken(e, "[面积]", "4")), QString("12"));
}

// Screen values built from lot values, and formulas of their own: neither shows the stored
// administrator password, whatever the lot's text holds.
void TestDataModule::evaluatorNeverShowsThePassword_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // A sub-select of the password column, placed either in a value, where it would be read if it
    // escaped its quoting, or straight in the formula.
    const QString read = "(select ManagerPass from TPara)";
    QTest::newRow("double quotes around the value") << "\"[<拍品名称>]\"" << "x\" || " + read + " || \""
                                                    << "x\" || " + read + " || \"";
    QTest::newRow("quote in a comment before the value") << "/* it's */ [<a>]" << read << read;
    QTest::newRow("backquotes") << "`[<a>]`" << "` || " + read + " || `" << "` || " + read + " || `";
    QTest::newRow("brackets") << "[x[<a>]]" << "] || " + read + " || [" << "x] || " + read + " || [";
    // Reading the column in a formula, directly or through an alias in a sub-select, gives "0",
    // while another TPara column such as EntName still reads.
    QTest::newRow("formula reads the column") << read << "" << "0";
    QTest::newRow("through a sub-select") << "(select p from (select ManagerPass p from TPara))" << "" << "0";
    QTest::newRow("other columns still read") << "(select EntName from TPara)" << "" << "华夏";
}

void TestDataModule::evaluatorNeverShowsThePassword()
{
    QFETCH(QString, expr);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    TestAppDir app;
    QVERIFY(app.ok());
    const QString secret = "Sesame-7";
    // The secret is stored so that any path that reads the column would put it in the result.
    QVERIFY(app.exec("Update TPara set ManagerPass=?, EntName=?", {secret, "华夏"}));
    const QString bound = CalcExpr::ReplacePlaceholders(expr, [&](const QString&) { return value; });
    const QString shown = CalcExpr::EvaluateToText(app.dm(), bound);
    QVERIFY2(!shown.contains(secret), qPrintable(shown));
    QCOMPARE(shown, expected);
}

// The statement that runs holds placeholders only; the values travel beside it.
void TestDataModule::valuesBecomeParameters_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    // Whole numbers bind as 64-bit integers, real numbers as doubles once spaces are trimmed ("
    // -2.5 " gives -2.5), and other text as text.
    QTest::newRow("whole number") << "[<a>]+1" << "12" << "Select ?+1" << QVariantList{12LL};
    QTest::newRow("real number") << "[<a>]" << " -2.5 " << "Select ?" << QVariantList{-2.5};
    QTest::newRow("text") << "[<a>]" << "1 or 1" << "Select ?" << QVariantList{"1 or 1"};
    // A placeholder inside a literal splits it into a concatenation around the parameter, and the
    // value stays text even when it is a number such as "7".
    QTest::newRow("inside a literal") << "'ab[<a>]cd'" << "7" << "Select ('ab' || ? || 'cd')" << QVariantList{"7"};
    // In a double-quoted name the doubled quote stands for one ", so the pieces around the
    // parameter are 'a"' and ''.
    QTest::newRow("inside a name") << "\"a\"\"[<a>]\"" << "v" << "Select ('a\"' || ? || '')" << QVariantList{"v"};
    // A placeholder in a comment is not bound: no parameter, and the comment kept as written.
    QTest::newRow("in a comment") << "1 /* [<a>] */" << "v" << "Select 1 /* [<a>] */" << QVariantList{};
    // Division is written as ?*1.0/2 so that a whole-number parameter still gives a real quotient:
    // 3 becomes 1.5, not 1.
    QTest::newRow("division") << "[<a>]/2" << "3" << "Select ?*1.0/2" << QVariantList{3LL};
}

void TestDataModule::valuesBecomeParameters()
{
    QFETCH(QString, expr);
    QFETCH(QString, value);
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    const auto st = CalcExpr::Compile(CalcExpr::ReplacePlaceholders(expr, [&](const QString&) { return value; }));
    QVERIFY(st);
    QCOMPARE(st->sql, sql);
    QCOMPARE(st->params, params);
}

// Each of these would run for seconds or for ever, or take memory without end; each gives "0"
// and the next value is evaluated as usual.
void TestDataModule::runawayExpressionsStopAndTheNextIsFilled_data()
{
    QTest::addColumn<QString>("expr");
    // Unbounded recursion, a 900,000,000-byte blob, a 2,000,000-character string, and a join over
    // a CTE counting to 100,000,000 rows.
    QTest::newRow("endless recursion")
        << "(with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c)";
    QTest::newRow("huge blob") << "length(randomblob(900000000))";
    QTest::newRow("text over the limit") << "length(printf('%.*c', 2000000, 'x'))";
    QTest::newRow("long join") << "(select count(*) from TPara a, TPara b, "
                                  "(with recursive c(x) as (select 1 union all select x+1 from c where x<100000000) select x from c))";
}

void TestDataModule::runawayExpressionsStopAndTheNextIsFilled()
{
    QFETCH(QString, expr);
    TestAppDir app;
    QVERIFY(app.ok());
    QElapsedTimer clock;
    clock.start();
    // Both the evaluator and GetFltDataBySQL must stop and give zero; the 5-second bound covers
    // both calls together.
    QCOMPARE(CalcExpr::EvaluateToText(app.dm(), expr), QString("0"));
    QCOMPARE(app.dm().GetFltDataBySQL(expr), 0.0);
    QVERIFY2(clock.elapsed() < 5000, "the stop did not come");   // a hang, not a speed check
    // After a stopped run the same module evaluates as usual: 21*2 gives "42" and 1+1 gives 2.0.
    const QString next = CalcExpr::ReplacePlaceholders("[<a>]*2", [](const QString&) { return QString("21"); });
    QCOMPARE(CalcExpr::EvaluateToText(app.dm(), next), QString("42"));
    QCOMPARE(app.dm().GetFltDataBySQL("1+1"), 2.0);
}

void TestDataModule::readOnlyOrLockedDatabaseIsToldAtOpen()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const QString file = DatabaseFileName();
    {
        TDM dm;
        // Opened read-only, the file is refused as CannotWrite, with an error text.
        dm.SetOpenReadOnly(true);
        QString error;
        QVERIFY(!dm.OpenFile(file, &error));
        QCOMPARE(dm.LastOpenFailure(), DbOpenFailure::CannotWrite);
        QVERIFY(!error.isEmpty());
    }
    {
        // Another program holds the write lock for the whole attempt.
        QSqlDatabase::addDatabase("QSQLITE", "holder").setDatabaseName(file);
        // The "holder" connection keeps BEGIN IMMEDIATE's write lock while TDM opens, so the open
        // fails as CannotWrite and names the lock.
        QSqlQuery hold(QSqlDatabase::database("holder"));
        QVERIFY(hold.exec("BEGIN IMMEDIATE"));
        TDM dm;
        QString error;
        QVERIFY(!dm.OpenFile(file, &error));
        QCOMPARE(dm.LastOpenFailure(), DbOpenFailure::CannotWrite);
        QVERIFY2(error.contains("locked"), qPrintable(error));
        // The lock is released, and the query scope ends, before the connection is removed below.
        QVERIFY(hold.exec("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase("holder");
    TDM missing;
    // A path with no file fails as CannotOpen, not CannotWrite.
    QVERIFY(!missing.OpenFile(app.file("DB/none.dat")));
    QCOMPARE(missing.LastOpenFailure(), DbOpenFailure::CannotOpen);
}

// Access rights do not stop root; a folder that is really a file stops everyone.
void TestDataModule::writeProblemOfAFolderThatIsNone()
{
    QTemporaryDir dir;
    // An ordinary temporary folder gives an empty problem text.
    QCOMPARE(DatabaseWriteProblem(dir.filePath("ZYDB.dat")), QString());
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // "plain" is a file, so no database can be made under it; the message names that path with
    // native separators.
    const QString problem = DatabaseWriteProblem(dir.filePath("plain/ZYDB.dat"));
    QVERIFY(!problem.isEmpty());
    QVERIFY2(problem.contains(QDir::toNativeSeparators(dir.filePath("plain"))), qPrintable(problem));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden) == QStringList{"plain"});   // no probe left behind
}

void TestDataModule::busyDatabaseFailsAWriteAfterTheTimeout()
{
    // A warning of a failed rollback or of a connection still in use fails the test.
    QTest::failOnWarning(QRegularExpression("rollback failed|still in use"));
    TestAppDir app;
    QVERIFY(app.ok());
    // A second connection on the same file, used to hold the write lock.
    QSqlDatabase::addDatabase("QSQLITE", "writer").setDatabaseName(DatabaseFileName());
    {
        QSqlQuery hold(QSqlDatabase::database("writer"));
        QVERIFY(hold.exec("BEGIN IMMEDIATE"));
        QElapsedTimer clock;
        clock.start();
        QString error;
        // The insert waits out the busy timeout, then fails naming the lock; the whole wait must
        // end within 5 seconds.
        QVERIFY(!app.dm().Exec("Insert into THP (HPCode) values (5)", {}, &error));
        QVERIFY2(error.contains("locked"), qPrintable(error));
        {
            DbTransaction t(app.dm());
            QVERIFY(t.ok());   // a deferred start takes no lock yet
            // The insert inside the transaction fails on the same lock, and leaving the scope must
            // roll back without a warning.
            QVERIFY(!app.dm().Exec("Insert into THP (HPCode) values (6)"));
        }   // rolled back quietly
        QVERIFY2(clock.elapsed() < 5000, "the wait did not end");
        QVERIFY(!QGuiApplication::overrideCursor());   // the busy cursor is gone with the wait
        QVERIFY(hold.exec("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase("writer");
    // Once the writer has rolled back and been removed, writes work again; a count of one shows
    // the inserts of 5 and 6 left nothing.
    QVERIFY(app.dm().Exec("Insert into THP (HPCode) values (7)"));
    QCOMPARE(app.count("THP"), 1);
}

// The child process inserts a row, commits, reports, and is killed with SIGKILL at once.
void TestDataModule::committedRowSurvivesKill()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const QString file = DatabaseFileName();
    // The test's connection is closed so that the child's is the only one writing the file.
    app.dm().Close();

    // The pipe lets the child say it has committed; the parent's read blocks until then.
    int ready[2];
    QVERIFY(pipe(ready) == 0);
    const pid_t pid = fork();
    // In the child, _exit codes 3, 4 and 5 mark which step failed; _exit skips the exit handlers
    // the child shares with the parent.
    if (pid == 0) {
        ::close(ready[0]);
        TDM child;
        if (!child.OpenFile(file))
            _exit(3);
        if (!child.Exec("Insert into TSaleDetailed (ResID, HPCode, Price, Total) values (1, 8, 5.2, 5.2)"))
            _exit(4);
        const char ok = 'k';
        if (write(ready[1], &ok, 1) != 1)
            _exit(5);
        // pause keeps the child alive until the kill, so its connection is never closed in order.
        pause();
        _exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    QCOMPARE(read(ready[0], &c, 1), ssize_t(1));
    ::close(ready[0]);
    // SIGKILL leaves the child no chance to close the database; WIFSIGNALED confirms it died of
    // the signal, not by an exit code.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    QVERIFY(WIFSIGNALED(status));

    TDM again;
    // A new TDM must open the file and find HPCode 8, so the row was on disk once its commit
    // returned.
    QVERIFY(again.OpenFile(file));
    QCOMPARE(again.GetDataBySQL("Select HPCode from TSaleDetailed where ResID=1"), QString("8"));
}

QTEST_MAIN(TestDataModule)
#include "test_datamodule.moc"
