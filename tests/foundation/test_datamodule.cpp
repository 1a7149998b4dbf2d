// The data module: lookups, connection checks, the calculated-value evaluator and durability.
#include "calcexpr.h"
#include "schema.h"
#include "sharedstate.h"
#include "coretestsupport.h"
#include "uDM.h"

#include <QFile>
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
    void openRefusesMissingAndForeignFiles_data();
    void openRefusesMissingAndForeignFiles();
    void schemaDefaultsAndDeliveredRows();
    void transactionRollsBack();
    void evaluatorKeepsValuesOutOfTheStatement_data();
    void evaluatorKeepsValuesOutOfTheStatement();
    void evaluatorRefusesWritesAndSecondStatements();
    void committedRowSurvivesKill();
};

void TestDataModule::lookupsOnNoRowNullAndBadSql()
{
    TestAppDir app;
    QVERIFY(app.ok());
    TDM& dm = app.dm();
    QCOMPARE(dm.GetDataBySQL("Select PubCode from TPubMain where ID=?", {12345}), QString());
    QVERIFY(app.exec("Insert into TPubMain (PubCode, PubTitle, SaleDate) values (?, ?, NULL)", {"P1", "T"}));
    QCOMPARE(dm.GetDataBySQL("Select SaleDate from TPubMain"), QString());
    QCOMPARE(dm.GetDataBySQL("Select PubCode from TPubMain"), QString("P1"));
    QCOMPARE(dm.GetDataBySQL("Select Nonsense from Nowhere"), QString());
    QCOMPARE(dm.GetFltDataBySQL("1+"), 0.0);
    QCOMPARE(dm.GetFltDataBySQL("NULL"), 0.0);
    QCOMPARE(dm.GetFltDataBySQL("'abc'"), 0.0);
    QCOMPARE(dm.GetFltDataBySQL("2.5*4"), 10.0);
}

void TestDataModule::itemsSkipEmptyAndKeepOnFailure()
{
    TestAppDir app;
    QVERIFY(app.ok());
    for (const QVariant& v : {QVariant("B"), QVariant(), QVariant(""), QVariant("A"), QVariant("B")})
        QVERIFY(app.exec("Insert into TPubMain (PubCode, SaleAddress) values ('x', ?)", {v}));
    QStringList items{"old"};
    app.dm().GetDataBySQLToItems("Select SaleAddress from TPubMain order by ID", items);
    QCOMPARE(items, (QStringList{"B", "A", "B"}));
    items = QStringList{"kept"};
    app.dm().GetDataBySQLToItems("Select Broken from", items);
    QCOMPARE(items, QStringList{"kept"});
    app.dm().GetDataBySQLToItems("Select SaleAddress from TPubMain where ID<0", items);
    QVERIFY(items.isEmpty());
}

void TestDataModule::boundValuesWithQuotes()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const QString name = "O'Brien\"; drop table TBuy; --";
    QVERIFY(app.exec("Insert into TBuy (Name, Code) values (?, ?)", {name, "C1"}));
    QCOMPARE(app.dm().GetDataBySQL("Select Code from TBuy where Name=?", {name}), QString("C1"));
    QCOMPARE(app.count("TBuy"), 1);
}

void TestDataModule::checkedLookupTellsNoRowFromFailure()
{
    TestAppDir app;
    QVERIFY(app.ok());
    DbLookup none = app.dm().LookupValue("Select BillID from TSaleSuccess where BillID like ?", {"2026-%"});
    QVERIFY(none.ok);
    QVERIFY(!none.found);
    DbLookup bad = app.dm().LookupValue("Select Max(Nope) from TSaleSuccess");
    QVERIFY(!bad.ok);
    QVERIFY(!bad.error.isEmpty());
    app.dm().SetFailPattern("TSaleSuccess");
    QVERIFY(!app.dm().LookupValue("Select count(*) from TSaleSuccess").ok);
}

void TestDataModule::openRefusesMissingAndForeignFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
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
    QCOMPARE(app.count("TPara"), 1);
    QCOMPARE(app.count("TWHBL"), 1);
    QCOMPARE(app.value("Select HPSelectGridColor from TPara").toInt(), DefaultHPSelectGridColor);
    QCOMPARE(app.value("Select SHowHisPubOnStart from TPara").toInt(), 1);
    QVERIFY(app.exec("Insert into TPubMain (PubCode) values ('A')"));
    const QString pubDate = app.value("Select PubDate from TPubMain").toString();
    const QDateTime stamped = QDateTime::fromString(pubDate, "yyyy-MM-dd HH:mm:ss");
    QVERIFY2(qAbs(stamped.secsTo(QDateTime::currentDateTime())) < 120, qPrintable(pubDate));   // local time
    QVERIFY(app.exec("Insert into TRegisterMain (PubID, HPCode) values (1, 7)"));
    QCOMPARE(app.value("Select BZJStu||ZGQRPrinted||CanBuy||AllPP from TRegisterMain").toString(), QString("0011"));
    // IDs are never reused after a delete.
    QVERIFY(app.exec("Delete from TPubMain"));
    const qlonglong id = app.insert("Insert into TPubMain (PubCode) values ('B')").toLongLong();
    QCOMPARE(id, 2LL);
    // V_Sale keeps a deal whose lot has no consignor.
    QVERIFY(app.exec("Insert into TSaleSuccess (ResID, SaleType, Total) values (99, 1, 5)"));
    QCOMPARE(app.count("V_Sale"), 1);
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
        DbTransaction t(app.dm());
        QVERIFY(t.ok());
        QVERIFY(app.exec("Insert into THP (HPCode) values (1)"));
    }
    QCOMPARE(app.count("THP"), 0);
    {
        DbTransaction t(app.dm());
        QVERIFY(app.exec("Insert into THP (HPCode) values (2)"));
        QVERIFY(t.Commit());
    }
    QCOMPARE(app.count("THP"), 1);
}

void TestDataModule::evaluatorKeepsValuesOutOfTheStatement_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << "[<面积>]*2" << "12.5" << "25";
    QTest::newRow("negative number") << "10-[<面积>]" << "-5" << "15";
    QTest::newRow("text outside quotes") << "length([<名称>])" << "ab'c" << "4";
    QTest::newRow("text inside quotes") << "'[<名称>]' || 'x'" << "O'Neil" << "O'Neilx";
    QTest::newRow("injection attempt") << "[<名称>]" << "1; delete from TPara" << "1; delete from TPara";
    QTest::newRow("quote breakout") << "'[<名称>]'" << "'), (select 1" << "'), (select 1";
    QTest::newRow("blank becomes zero") << "[<面积>]+1" << "  " << "1";
}

void TestDataModule::evaluatorKeepsValuesOutOfTheStatement()
{
    QFETCH(QString, expr);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    TestAppDir app;
    QVERIFY(app.ok());
    const QString bound = CalcExpr::ReplacePlaceholders(expr, [&](const QString&) { return value; });
    QCOMPARE(CalcExpr::EvaluateToText(app.dm(), bound), expected);
    QCOMPARE(app.count("TPara"), 1);
}

void TestDataModule::evaluatorRefusesWritesAndSecondStatements()
{
    TestAppDir app;
    QVERIFY(app.ok());
    QCOMPARE(CalcExpr::EvaluateToText(app.dm(), "1; delete from TPara"), QString("0"));
    QCOMPARE(CalcExpr::EvaluateToText(app.dm(), "(1/0"), QString("0"));
    QCOMPARE(CalcExpr::EvaluateToFloat(app.dm(), "abs('x'"), 0.0);
    QCOMPARE(app.count("TPara"), 1);
    // A lot-attribute formula replaces only the first occurrence of its token.
    const QString e = CalcExpr::ReplaceFirstToken("[面积]*[面积]", "[面积]", "3");
    QCOMPARE(e, QString("3*[面积]"));
}

// The child process inserts a row, commits, reports, and is killed with SIGKILL at once.
void TestDataModule::committedRowSurvivesKill()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const QString file = DatabaseFileName();
    app.dm().Close();

    int ready[2];
    QVERIFY(pipe(ready) == 0);
    const pid_t pid = fork();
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
        pause();
        _exit(0);
    }
    ::close(ready[1]);
    char c = 0;
    QCOMPARE(read(ready[0], &c, 1), ssize_t(1));
    ::close(ready[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    QVERIFY(WIFSIGNALED(status));

    TDM again;
    QVERIFY(again.OpenFile(file));
    QCOMPARE(again.GetDataBySQL("Select HPCode from TSaleDetailed where ResID=1"), QString("8"));
}

QTEST_MAIN(TestDataModule)
#include "test_datamodule.moc"
