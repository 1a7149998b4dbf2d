// The exchange with the central database, against a PostgreSQL server started for this run and
// reached through the PostgreSQL ODBC driver, as the production server is through FreeTDS.

#include "centralconfig.h"
#include "centralfixture.h"
#include "coretestsupport.h"
#include "offsiteexchange.h"
#include "pgserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>
#include <QtTest>

#include <atomic>
#include <dlfcn.h>

// Every sync of a whole file system, the program's way of putting many files on the disk at once.
static std::atomic<int> fileSystemSyncs{0};

// Replaces syncfs for the whole test process: each call is counted and then passed on to the next
// definition after this one, found with dlsym(RTLD_NEXT). The download test reads the count at
// commit time to learn whether files were synced before the rows naming them were committed.
extern "C" int syncfs(int fd)
{
    ++fileSystemSyncs;
    // The lookup happens once, on the first call; in C++ a function-local static is initialised in
    // a thread-safe way.
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "syncfs"));
    return real(fd);
}

// One PostgreSQL server serves every test of the class. Before each test, init resets the central
// tables, loads the fixture, makes a fresh workstation folder and opens a new connection, so each
// test starts from the same central rows.
class TestOffsiteExchange : public QObject {
    Q_OBJECT

private:
    // Started in initTestCase and stopped by its destructor when the test object goes away.
    TPgServer m_server;
    // Both are made anew in init and dropped in cleanup.
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<TCentralConnection> m_central;

    // Returns the first column of the first row of a central query, or a null QVariant when there
    // are no rows. On failure it logs the SQL and returns "<error>", so a comparison fails and
    // shows why.
    QVariant central(const QString& sql)
    {
        Result<TRowSet> rows = CentralRows(m_central->db(), sql);
        if (!rows) {
            qWarning() << sql << rows.error();
            return QStringLiteral("<error>");
        }
        return rows->rows.isEmpty() ? QVariant() : rows->rows.first().value(0);
    }
    // Keeps the listed rows whose ID is in ids, with the same fields and in listed order. It
    // stands for the user's choice in the list.
    TRowSet chosen(const TRowSet& listed, const QList<int>& ids)
    {
        TRowSet rows;
        rows.fields = listed.fields;
        for (int r = 0; r < listed.rows.size(); ++r)
            if (ids.contains(listed.value(r, QStringLiteral("ID")).toInt()))
                rows.rows.append(listed.rows.at(r));
        return rows;
    }
    // What the workstation holds before a download: its own announcement, a party, a deal row
    // that the central database has never seen, and an attachment file.
    void seedLocal()
    {
        // The one local TPara row gets two values that a download must replace from the central
        // row; verifyLocalUnchanged checks both afterwards.
        QVERIFY(m_app->exec("Update TPara set EntName='本地拍卖行', OrderCity='宁波'"));
        QVERIFY(m_app->exec("Insert into TPubMain (ID, PubCode, PMHName) values (500, 'L-1', '本地公告')"));
        QVERIFY(m_app->exec("Insert into TRes (ID, PubID, ResCode, ResName) values (501, 500, 'L1', '本地拍品')"));
        QVERIFY(m_app->exec("Insert into TBuy (ID, Name) values (99, '本地客户')"));
        // A deal row that the download's emptying removes; after a failed download it must still
        // be there.
        QVERIFY(m_app->exec("Insert into TSaleSuccess (PubID, ResID, SaleType, Total) values (500, 501, 1, 8)"));
        // A workstation picture named 1.JPG; central attachments are stored under central IDs,
        // such as 71.JPG.
        QFile keep(m_app->file("DB/FJImage/1.JPG"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("old");
    }
    // Checks that the workstation still holds exactly what seedLocal put there. This means the
    // same row counts and values, only 1.JPG among the attachments, an empty ModelFile folder and
    // no hidden .download-* folder left in DB.
    void verifyLocalUnchanged()
    {
        QCOMPARE(m_app->count("TPubMain"), 1);
        QCOMPARE(m_app->value("Select PMHName from TPubMain where ID=500").toString(), QStringLiteral("本地公告"));
        QCOMPARE(m_app->count("TRes"), 1);
        QCOMPARE(m_app->count("TBuy"), 1);
        QCOMPARE(m_app->count("TSaleSuccess"), 1);
        QCOMPARE(m_app->value("Select EntName from TPara").toString(), QStringLiteral("本地拍卖行"));
        QCOMPARE(QDir(m_app->file("DB/FJImage")).entryList(QDir::Files), QStringList{QStringLiteral("1.JPG")});
        QCOMPARE(QDir(m_app->file("DB/ModelFile")).entryList(QDir::Files), QStringList());
        // QDir::Hidden is needed because these folder names start with a dot.
        QCOMPARE(QDir(m_app->file("DB")).entryList({QStringLiteral(".download-*")}, QDir::Dirs | QDir::Hidden), QStringList());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // If the server cannot start, QtTest skips every other test of the class, because
        // initTestCase failed.
        const QString error = m_server.Start(QStringLiteral(PM_CENTRAL_DDL));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void init()
    {
        // Reset first, then the fixture, so rows an earlier test added to or removed from the
        // central tables are back.
        QVERIFY(m_server.Psql(CentralReset()).isEmpty());
        const QString fixture = m_server.Psql(CentralFixture());
        QVERIFY2(fixture.isEmpty(), qPrintable(fixture));
        m_app = std::make_unique<TestAppDir>();
        QVERIFY(m_app->ok());
        m_central = std::make_unique<TCentralConnection>();
        // The password holds ";", "}" and "=", so this connect goes through the quoting of the
        // connection string on every test.
        Status connected = m_central->Connect(m_server.Config(), QString::fromLatin1(TPgServer::Password));
        QVERIFY2(connected.ok(), qPrintable(connected.error()));
    }

    void cleanup()
    {
        // Dropped in the reverse of init's order.
        m_central.reset();
        m_app.reset();
    }

    void wrongPasswordIsRefused()
    {
        TCentralConnection other;
        // A prefix of the real password must be refused, and the connection must not count as open
        // afterwards.
        Status refused = other.Connect(m_server.Config(), QStringLiteral("p;w}d"));
        QVERIFY(!refused.ok());
        QVERIFY(!other.IsOpen());
    }

    void downloadCopiesTheChosenAnnouncementsWithWhatTheyNeed()
    {
        seedLocal();
        // The dialect passed here decides how the latest announcements are asked for; these tests
        // use PostgreSQL throughout.
        TOffsiteDownload download(m_app->dm(), m_central->db(), TCentralDialect::PostgreSQL);
        QStringList progress;
        // One progress line per local table, TBuy first, so the count matches LocalTables().
        QVERIFY(download.EmptyLocalTables([&](const QString& t) { progress << t; }));
        QCOMPARE(progress.size(), TOffsiteDownload::LocalTables().size());
        QCOMPARE(progress.first(), QStringLiteral("正在清除客户端数据表：TBuy"));

        Result<TRowSet> listed = download.ReadAnnouncements();
        QVERIFY2(listed.ok(), qPrintable(listed.error()));
        QCOMPARE(listed->rows.size(), 3);
        // All three fixture announcements are listed, and the newest, ID 3, comes first.
        QCOMPARE(listed->value(0, QStringLiteral("ID")).toInt(), 3);   // newest first

        progress.clear();
        // What lies on disk at the moment the local rows are committed, and whether it was
        // synced to the disk by then.
        struct AtCommit {
            QString picture;
            QStringList seen;
            QList<int> syncs;
        } atCommit{m_app->file("DB/FJImage/71.JPG"), {}, {}};
        // Taken just before the download, so any sync during it raises the count above this value.
        const int syncsBefore = fileSystemSyncs;
        // The QSQLITE driver's handle() is a QVariant holding a sqlite3 pointer, and constData
        // points at that pointer. Dereferencing it gives the raw handle of the workstation's
        // SQLite database.
        sqlite3* handle = *static_cast<sqlite3* const*>(m_app->dm().ADOLocal().driver()->handle().constData());
        // SQLite calls this just before each commit. It records the hex of the picture's bytes and
        // the sync count at that moment. Returning 0 lets the commit go ahead, while a nonzero
        // return would turn it into a rollback.
        sqlite3_commit_hook(handle, [](void* state) {
            auto* s = static_cast<AtCommit*>(state);
            s->seen << QString::fromLatin1(ReadAllBytes(s->picture).toHex());
            s->syncs << fileSystemSyncs;
            return 0;
        }, &atCommit);
        // Announcements 1 and 3 are chosen, and 2 is left out.
        const bool downloaded = download.Download(chosen(*listed, {1, 3}), [&](const QString& t) { progress << t; });
        // The hook is removed at once, since atCommit lives on this stack and later commits must
        // not write into it.
        sqlite3_commit_hook(handle, nullptr, nullptr);
        QVERIFY2(downloaded, qPrintable(download.LastError().message + download.LastError().detail));
        // Exactly one commit was seen, and by then 71.JPG already held its central bytes.
        QCOMPARE(atCommit.seen, QStringList{QStringLiteral("ffd8ff01")});
        // If no commit was seen, value(0) gives 0, which also fails this check.
        QVERIFY2(atCommit.syncs.value(0) > syncsBefore, "the files were not on the disk before the rows naming them");
        QCOMPARE(progress.first(), QStringLiteral("开始处理公告数据"));
        QCOMPARE(progress.last(), QStringLiteral("开始下载基本信息\\基本参数"));

        // Only the chosen announcements, their lots and their registrations, under central IDs.
        auto ids = [&](const char* sql) {
            QStringList out;
            std::optional<QSqlQuery> q = m_app->dm().Select(QString::fromLatin1(sql));
            while (q && q->next())
                out << q->value(0).toString();
            return out.join(QLatin1Char(','));
        };
        QCOMPARE(ids("Select ID from TPubMain Order by ID"), QStringLiteral("1,3"));
        // Lots 101 and 102 belong to announcement 1 and lot 301 to announcement 3; announcement
        // 2's lot 201 is not copied.
        QCOMPARE(ids("Select ID from TRes Order by ID"), QStringLiteral("101,102,301"));
        QCOMPARE(ids("Select ID from TResPara Order by ID"), QStringLiteral("61"));
        QCOMPARE(ids("Select ID from TPubModel Order by ID"), QStringLiteral("51"));
        QCOMPARE(ids("Select ID from TResHP Order by ID"), QStringLiteral("81"));
        QCOMPARE(ids("Select ID from TRegisterMain Order by ID"), QStringLiteral("91,93"));
        QCOMPARE(ids("Select ID from TRegisterResDetail Order by ID"), QStringLiteral("95"));
        QCOMPARE(ids("Select ID from TRegisterUnionDetail Order by ID"), QStringLiteral("97"));
        // Every party once, whatever the number of chosen announcements; the local one is gone.
        QCOMPARE(ids("Select ID from TBuy Order by ID"), QStringLiteral("10,11,12"));
        // The identity number arrives as its exact digit string.
        QCOMPARE(m_app->value("Select SFCode from TBuy where ID=10").toString(), QStringLiteral("330101199001011234"));
        QCOMPARE(ids("Select Mobile from TBuyLinker where MainID=10"), QStringLiteral("13900000000"));
        QCOMPARE(ids("Select PropertyName from TExdParaDetail where MainID=4"), QStringLiteral("排量"));
        // MaxMoney shows as "1000000000.0" when concatenated in SQLite, so it was stored as a real
        // number.
        QCOMPARE(ids("Select MaxMoney || '/' || BXCust || '/' || OtherCust || '/' || TLCust from TCastRate"),
                 QStringLiteral("1000000000.0/0.5/1.5/2.0"));
        QCOMPARE(ids("Select HPCode from THP Order by ID"), QStringLiteral("101,102"));
        // No deal rows come down from the central database, and the local one was emptied.
        QCOMPARE(m_app->count("TSaleSuccess"), 0);
        // Dates are stored locally as text in the form "YYYY-MM-DD HH:MM:SS".
        QCOMPARE(m_app->value("Select PubDate from TPubMain where ID=1").toString(), QStringLiteral("2026-03-01 09:30:00"));
        QCOMPARE(m_app->value("Select FaceStyle from TRes where ID=101").toInt(), 2);
        // The template content is compared byte for byte, as a blob.
        QCOMPARE(m_app->value("Select ModelContent from TWordModel where ID=8").toByteArray(), QByteArray("{\\rtf1}"));
        // The parameters the central row carries; the rest of the local row stays.
        QCOMPARE(m_app->value("Select EntName || '/' || OrderCity || '/' || HPSelectGridColor || '/' || SaleBillFormat from TPara")
                     .toString(),
                 QStringLiteral("中心拍卖行/杭州/255/yyyy-nnnn"));
        // The central values are merged into the one existing local row, not added as a second
        // row.
        QCOMPARE(m_app->count("TPara"), 1);

        // Files are named by the central ID and the kind of the attachment, never by the
        // central file name.
        QCOMPARE(ids("Select FileName from TResFJ Order by ID"), QStringLiteral("71.JPG,72.rvf"));
        QCOMPARE(ReadAllBytes(m_app->file("DB/FJImage/71.JPG")), QByteArray::fromHex("FFD8FF01"));
        QCOMPARE(ReadAllBytes(m_app->file("DB/FJImage/72.rvf")), QByteArray::fromHex("504B0304"));
        // 73.JPG belongs to announcement 2, which was not chosen. Nothing appears at the
        // workstation's top level under a central name either.
        QVERIFY(!QFile::exists(m_app->file("DB/FJImage/73.JPG")));
        QVERIFY(!QFile::exists(m_app->file("evil.exe")));
        QCOMPARE(ReadAllBytes(m_app->file("DB/ModelFile/9.JPG")), QByteArray::fromHex("FFD8FFE0AA00"));
        QCOMPARE(QString::fromUtf8(ReadAllBytes(m_app->file("DB/ModelFile/9.TXT"))), QStringLiteral("文本项"));
        // The hidden staging folders are gone after a successful download too.
        QCOMPARE(QDir(m_app->file("DB")).entryList({QStringLiteral(".download-*")}, QDir::Dirs | QDir::Hidden), QStringList());
        QVERIFY(!download.InProgress());
    }

    // With no central parameter row, downloading announcement 2 keeps the local row and both of
    // its values.
    void emptyCentralParametersKeepTheLocalRow()
    {
        QVERIFY(m_server.Psql(QStringLiteral("DELETE FROM TPara")).isEmpty());
        QVERIFY(m_app->exec("Update TPara set EntName='本地拍卖行', HPSelectGridColor=123"));
        TOffsiteDownload download(m_app->dm(), m_central->db(), TCentralDialect::PostgreSQL);
        QVERIFY(download.EmptyLocalTables({}));
        Result<TRowSet> listed = download.ReadAnnouncements();
        QVERIFY(listed.ok());
        QVERIFY(download.Download(chosen(*listed, {2}), {}));
        QCOMPARE(m_app->count("TPara"), 1);
        QCOMPARE(m_app->value("Select EntName || '/' || HPSelectGridColor from TPara").toString(),
                 QStringLiteral("本地拍卖行/123"));
    }

    void failedOrCancelledDownloadLeavesTheWorkstation_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // An empty fault means the test cancels instead of downloading; an empty undo means there
        // is no schema change to put back.
        QTest::addColumn<QString>("undo");   // puts the central schema back afterwards
        // A table read after the attachments and templates have been staged.
        QTest::newRow("central read fails late") << QStringLiteral("ALTER TABLE THP RENAME TO THP_gone")
                                                 << QStringLiteral("读取数据THP发生错误！")
                                                 << QStringLiteral("ALTER TABLE THP_gone RENAME TO THP");
        // A lot the local database refuses (lot numbers are unique there).
        QTest::newRow("local store fails") << QStringLiteral("UPDATE TRes SET ResCode='P1-1' WHERE ID=301")
                                           << QStringLiteral("存储数据TRes发生错误！") << QString();
        QTest::newRow("cancelled") << QString() << QString() << QString();
        // The files are in place by then, one of them over a picture of the workstation's own.
        QTest::newRow("local commit fails") << QStringLiteral("local:COMMIT") << QStringLiteral("存储数据TPara发生错误！")
                                            << QString();
        // Central values that do not fit the local columns: the parameters would otherwise be
        // unreadable at the next start, or run the sale on a fee style nobody chose.
        QTest::newRow("text in a number column")
            << QStringLiteral("ALTER TABLE TPara ALTER COLUMN ServerCustStyle TYPE varchar(20); "
                              "UPDATE TPara SET ServerCustStyle='abc'")
            << QStringLiteral("远端数据TPara的ServerCustStyle取值不正确（abc），下载已取消，本地数据保持不变！")
            << QStringLiteral("ALTER TABLE TPara ALTER COLUMN ServerCustStyle TYPE integer USING 0");
        // A number that fits the column type but is not an allowed fee style is refused like text
        // is.
        QTest::newRow("fee style out of range") << QStringLiteral("UPDATE TPara SET ServerCustStyle=7")
            << QStringLiteral("远端数据TPara的ServerCustStyle取值不正确（7），下载已取消，本地数据保持不变！") << QString();
        QTest::newRow("negative colour") << QStringLiteral("UPDATE TPara SET HPSelectGridColor=-5")
            << QStringLiteral("远端数据TPara的HPSelectGridColor取值不正确（-5），下载已取消，本地数据保持不变！") << QString();
        // Qty takes the fraction 2.5 without complaint; only PMSort, a whole-number column
        // locally, is reported once it holds 1.5.
        QTest::newRow("fraction in a whole-number column") << QStringLiteral("UPDATE TRes SET Qty=2.5, PMSort=1 WHERE ID=301; "
                                                                           "ALTER TABLE TRes ALTER COLUMN PMSort TYPE double precision; "
                                                                           "UPDATE TRes SET PMSort=1.5 WHERE ID=301")
            << QStringLiteral("远端数据TRes的PMSort取值不正确（1.5），下载已取消，本地数据保持不变！")
            << QStringLiteral("ALTER TABLE TRes ALTER COLUMN PMSort TYPE integer USING 0");
        // One character more than the lot editor's box holds.
        QTest::newRow("a lot name longer than its box") << QStringLiteral("ALTER TABLE TRes ALTER COLUMN ResName TYPE text; "
                                                                          "UPDATE TRes SET ResName=repeat('拍', 32768) WHERE ID=301")
            << QStringLiteral("远端数据TRes的ResName过长（32768个字符，本地最多32767个字符），下载已取消，本地数据保持不变！")
            << QStringLiteral("ALTER TABLE TRes ALTER COLUMN ResName TYPE varchar(200) USING left(ResName, 200)");
    }
    // Whatever the fault, the workstation must end exactly as seedLocal left it. The download
    // object is scoped so its destructor runs before those checks.
    void failedOrCancelledDownloadLeavesTheWorkstation()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, undo);
        seedLocal();
        // A "local:" fault is raised by the workstation's own database through SetFailPattern,
        // while every other fault is SQL run on the central server.
        const bool localFault = fault.startsWith(QLatin1String("local:"));
        const QString clash = m_app->file("DB/FJImage/71.JPG");
        // Puts the workstation's own file at the path 71.JPG, where the download writes its
        // attachment, to check that a failed commit brings the own file back.
        if (localFault) {
            QFile own(clash);
            QVERIFY(own.open(QIODevice::WriteOnly) && own.write("own") == 3);
            own.close();
            // mid(6) strips "local:", which leaves "COMMIT".
            m_app->dm().SetFailPattern(fault.mid(6));
        } else if (!fault.isEmpty()) {
            QVERIFY(m_server.Psql(fault).isEmpty());
        }
        {
            TOffsiteDownload download(m_app->dm(), m_central->db(), TCentralDialect::PostgreSQL);
            QVERIFY(download.EmptyLocalTables({}));
            // TBuy reads empty here, yet verifyLocalUnchanged finds its row again later, because
            // the emptying is part of a transaction that the failure or the cancel undoes.
            QCOMPARE(m_app->count("TBuy"), 0);   // inside the transaction
            Result<TRowSet> listed = download.ReadAnnouncements();
            QVERIFY(listed.ok());
            if (fault.isEmpty()) {
                download.Cancel();
            } else {
                QVERIFY(!download.Download(chosen(*listed, {1, 3}), {}));
                QCOMPARE(download.LastError().message, message);
                // The detail carries the underlying error text beside the fixed message.
                QVERIFY(!download.LastError().detail.isEmpty());
            }
            QVERIFY(!download.InProgress());
        }
        // The fail pattern is cleared before the checks, so their own statements are not made to
        // fail.
        m_app->dm().SetFailPattern(QString());
        if (localFault) {
            QCOMPARE(ReadAllBytes(clash), QByteArray("own"));
            // Removed so that verifyLocalUnchanged finds only 1.JPG.
            QVERIFY(QFile::remove(clash));
        }
        verifyLocalUnchanged();
        // The undo runs only after the local checks, and puts the central column types back.
        if (!undo.isEmpty())
            QVERIFY(m_server.Psql(undo).isEmpty());
    }

    void reDownloadRemovesReplacedAttachments()
    {
        // Each call is a full run: empty the local tables, list the announcements, then download
        // the chosen ones.
        auto download = [this](const QList<int>& ids) {
            TOffsiteDownload d(m_app->dm(), m_central->db(), TCentralDialect::PostgreSQL);
            QVERIFY(d.EmptyLocalTables({}));
            Result<TRowSet> listed = d.ReadAnnouncements();
            QVERIFY(listed.ok());
            QVERIFY2(d.Download(chosen(*listed, ids), {}), qPrintable(d.LastError().detail));
        };
        // An empty 1.JPG that no row names; it survives both downloads, so removal covers only
        // files that rows named.
        QFile stray(m_app->file("DB/FJImage/1.JPG"));  // no row names it
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();
        download({1, 3});
        QCOMPARE(QDir(m_app->file("DB/FJImage")).entryList(QDir::Files),
                 (QStringList{"1.JPG", "71.JPG", "72.rvf"}));
        // Again, with announcement 2 instead of 3: the attachment of lot 301 goes with its row,
        // the one downloaded again stays.
        download({1, 2});
        // 72.rvf of lot 301 is gone, 73.JPG of announcement 2 is added, and 71.JPG is kept.
        QCOMPARE(QDir(m_app->file("DB/FJImage")).entryList(QDir::Files),
                 (QStringList{"1.JPG", "71.JPG", "73.JPG"}));
        // The ordered subquery fixes the order in which group_concat joins the names.
        QCOMPARE(m_app->value("Select group_concat(FileName) from (Select FileName from TResFJ Order by ID)").toString(),
                 QStringLiteral("71.JPG,73.JPG"));
    }

    void hangingServerEndsTheDownload_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("statement time-out") << false;
        QTest::newRow("cancelled") << true;
    }
    void hangingServerEndsTheDownload()
    {
        // The server stops answering in the middle of the download: the step fails after the
        // statement time-out (or at once when cancelled) and the local database stays as it was.
        QFETCH(bool, cancel);
        // A separate connection with a 2-second statement time-out, so the shared m_central keeps
        // its own settings.
        TServerConfig config = m_server.Config();
        config.StatementTimeout = 2;
        TCentralConnection conn;
        QVERIFY(conn.Connect(config, QString::fromLatin1(TPgServer::Password)).ok());
        seedLocal();
        // Resumes the server however the test leaves, a failed QVERIFY included; a server left
        // stopped would hang every later test.
        auto resume = qScopeGuard([this] { m_server.Pause(false); });
        QElapsedTimer clock;
        {
            TOffsiteDownload download(m_app->dm(), conn.db(), TCentralDialect::PostgreSQL);
            QVERIFY(download.EmptyLocalTables({}));
            Result<TRowSet> listed = download.ReadAnnouncements();
            QVERIFY(listed.ok());
            // The server is stopped when the registration step begins, after the earlier steps
            // have already read their rows.
            const bool ok = download.Download(chosen(*listed, {1, 3}), [&](const QString& step) {
                if (step != QStringLiteral("开始下载报名信息"))
                    return;
                m_server.Pause(true);
                clock.start();
                if (cancel)
                    QTimer::singleShot(300, [&conn] { conn.Cancel(); });
            });
            QVERIFY(!ok);
            // The limits are 300 ms plus slack when cancelled, and the 2-second time-out plus
            // slack otherwise.
            QVERIFY2(clock.elapsed() < (cancel ? 1500 : 4000), qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(download.LastError().message, QStringLiteral("读取远端数据TRegisterMain发生错误！"));
            if (cancel)
                QCOMPARE(download.LastError().detail, MsgCentralCancelled);
            QVERIFY(!download.InProgress());
            // The connection is given up: nothing more is sent on it.
            QVERIFY(!conn.IsOpen());
            QVERIFY(!CentralRows(conn.db(), QStringLiteral("Select 1")).ok());
        }
        verifyLocalUnchanged();
    }

    // A central ID must be a whole number, given as an integer, a double with no fraction or a
    // plain digit string. An expected value of -1 stands for refused, through value_or.
    void centralIdsMustBeWholeNumbers_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("expected");   // -1: refused
        QTest::newRow("int") << QVariant(12) << qint64(12);
        // 5000000000 is beyond 32-bit range, so it must come back as a 64-bit value.
        QTest::newRow("bigint") << QVariant(qint64(5000000000)) << qint64(5000000000);
        QTest::newRow("whole double") << QVariant(12.0) << qint64(12);
        QTest::newRow("fraction") << QVariant(12.5) << qint64(-1);
        QTest::newRow("digits") << QVariant(QStringLiteral("12")) << qint64(12);
        // IDs name attachment files such as 71.JPG, so text such as "../12" must not pass.
        QTest::newRow("path") << QVariant(QStringLiteral("../12")) << qint64(-1);
        QTest::newRow("trailing text") << QVariant(QStringLiteral("12.JPG")) << qint64(-1);
        QTest::newRow("space") << QVariant(QStringLiteral(" 12")) << qint64(-1);
        QTest::newRow("empty") << QVariant(QString()) << qint64(-1);
        QTest::newRow("null") << QVariant() << qint64(-1);
    }
    void centralIdsMustBeWholeNumbers()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, expected);
        std::optional<qint64> id = CentralId(value);
        QCOMPARE(id.value_or(-1), expected);
    }

    void uploadReplacesTheDealRowsOfEveryAnnouncement()
    {
        // The workstation ran announcements 1 and 3: lot 101 sold, lot 301 withdrawn after its
        // no-sale row, lot 102 still pending.
        QVERIFY(m_app->exec("Insert into TPubMain (ID, PubCode) values (1, 'GG-1'), (3, 'GG-3')"));
        QVERIFY(m_app->exec("Insert into TRes (ID, PubID, ResCode, SaleStu) values (101, 1, 'P1-1', 1), "
                            "(102, 1, 'P1-2', 0), (301, 3, 'P3-1', 3)"));
        // Two bids on lot 101, by parties 10 and 11; lot 101 is sold to 11.
        QVERIFY(m_app->exec("Insert into TSaleDetailed (PubID, PubNo, ResID, PMSort, DvpID, OcrOrder, HPCode, Price, Total, "
                            "OcrTime, JPTimes, ZCR, PMAddress) values "
                            "(1, 'GG-1', 101, 1, 10, 1, 101, 11, 11, '2026-03-15 10:01:00', 1, '主持人', '大厅'), "
                            "(1, 'GG-1', 101, 1, 11, 2, 102, 12, 12, '2026-03-15 10:02:00', 2, '主持人', '大厅')"));
        QVERIFY(m_app->exec("Insert into TSaleSuccess (PubID, BillID, ResID, PMSort, ResCode, ResTYpe, SaleType, DvpID, HpCode, "
                            "DvpName, Qty, Price, Total, OcrTime, SaleYear, DVPCustRate, DVPCustTotal, BXCust, TLCust, OtherCust) "
                            "values (1, '2026-0001', 101, 1, 'P1-1', 0, 1, 11, 102, '李四', 1, 12, 12, '2026-03-15 10:03:00', "
                            "'2026', 5, 0.6, 0.1, 0.2, 0.3), "
                            "(3, '2026-0002', 301, 1, 'P3-1', 0, 2, -1, NULL, NULL, 1, 0, 0, '2026-09-15 10:00:00', '2026', "
                            "0, 0, 0, 0, 0)"));
        // Earlier uploads: announcement 3 only, and announcement 2 of another workstation.
        QVERIFY(m_server.Psql(QStringLiteral(
                    "UPDATE TRes SET SaleStu=2 WHERE ID=102; "
                    "INSERT INTO TSaleSuccess (PubID, ResID, SaleType, Total, EnsureStu) VALUES (3, 301, 1, 99, 1), (2, 201, 1, 7, 1); "
                    "INSERT INTO TSaleDetailed (PubID, ResID, Price) VALUES (3, 301, 99), (2, 201, 7)"))
                    .isEmpty());

        TOffsiteUpload upload(m_app->dm(), m_central->db());
        Result<QList<qint64>> pubs = upload.LocalAnnouncements();
        QVERIFY(pubs.ok());
        // The IDs of the local announcements, in ascending order.
        QCOMPARE(*pubs, (QList<qint64>{1, 3}));
        Result<bool> has = upload.CentralHasDeals(*pubs);
        QVERIFY(has.ok());
        // Announcement 1 has no central deals, so the true result comes from 3, as the next check
        // with {1} alone confirms.
        QVERIFY(*has);   // found under the second announcement
        QVERIFY(!*upload.CentralHasDeals({1}));

        {
            TOffsiteDownload check(m_app->dm(), m_central->db(), TCentralDialect::PostgreSQL);
            // Two TSaleSuccess rows and two TSaleDetailed rows give 4. The object is scoped so it
            // is gone before the upload.
            QCOMPARE(check.CountUnsentResults().valueOr(-1), 4);   // two deals, two bids
        }

        QStringList progress;
        QVERIFY2(upload.Upload(*pubs, [&](const QString& t) { progress << t; }), qPrintable(upload.LastError().detail));
        // Exactly two progress messages: one when the detail rows are done and one when the deal
        // rows begin.
        QCOMPARE(progress, (QStringList{QStringLiteral("上传交易明细数据完成！"), QStringLiteral("开始上传成交记录数据！")}));

        // Announcement 3's earlier 99 row is gone, leaving one row per announcement, and both
        // carry EnsureStu 0.
        QCOMPARE(central("Select Count(*) from TSaleSuccess where PubID in (1,3)").toInt(), 2);
        QCOMPARE(central("Select Count(*) from TSaleSuccess where PubID in (1,3) and EnsureStu=0").toInt(), 2);
        // The two bids of lot 101; announcement 3's earlier bid of 99 is gone.
        QCOMPARE(central("Select Count(*) from TSaleDetailed where PubID in (1,3)").toInt(), 2);
        // Every shared column of the deal rows, dates as dates.
        QCOMPARE(central("Select BillID || '/' || HpCode || '/' || DvpName || '/' || DVPCustTotal || '/' || BXCust || '/' "
                         "|| TLCust || '/' || OtherCust || '/' || SaleYear || '/' || to_char(OcrTime, 'YYYY-MM-DD HH24:MI') "
                         "from TSaleSuccess where ResID=101")
                     .toString(),
                 QStringLiteral("2026-0001/102/李四/0.6/0.1/0.2/0.3/2026/2026-03-15 10:03"));
        QCOMPARE(central("Select ZCR || '/' || PMAddress || '/' || JPTimes from TSaleDetailed where OcrOrder=2").toString(),
                 QStringLiteral("主持人/大厅/2"));
        // A local NULL party name stays NULL on the central side.
        QVERIFY(central("Select DvpName from TSaleSuccess where ResID=301").isNull());
        // Lots take the local lot's status; lots without local deal rows keep theirs.
        QCOMPARE(central("Select string_agg(ID || ':' || SaleStu, ',' ORDER BY ID) from TRes").toString(),
                 QStringLiteral("101:1,102:2,201:0,301:3"));
        // Another announcement's rows stay.
        QCOMPARE(central("Select Count(*) from TSaleSuccess where PubID=2").toInt(), 1);
        QCOMPARE(central("Select Count(*) from TSaleDetailed where PubID=2").toInt(), 1);

        TOffsiteDownload check(m_app->dm(), m_central->db(), TCentralDialect::PostgreSQL);
        // After the upload, the same count reports nothing unsent.
        QCOMPARE(check.CountUnsentResults().valueOr(-1), 0);
    }

    // The server is stopped when the deal step begins, after the detail step. The upload must fail
    // within the 2-second time-out plus slack, and must commit nothing.
    void hangingServerEndsTheUpload()
    {
        QVERIFY(m_app->exec("Insert into TPubMain (ID, PubCode) values (3, 'GG-3')"));
        QVERIFY(m_app->exec("Insert into TSaleDetailed (PubID, ResID, Price, Total) values (3, 301, 5, 5)"));
        QVERIFY(m_app->exec("Insert into TSaleSuccess (PubID, ResID, SaleType, Total) values (3, 301, 1, 5)"));
        QVERIFY(m_server.Psql(QStringLiteral(
                    "INSERT INTO TSaleSuccess (PubID, ResID, SaleType, Total, EnsureStu) VALUES (3, 301, 1, 99, 1)"))
                    .isEmpty());
        TServerConfig config = m_server.Config();
        config.StatementTimeout = 2;
        TCentralConnection conn;
        QVERIFY(conn.Connect(config, QString::fromLatin1(TPgServer::Password)).ok());
        auto resume = qScopeGuard([this] { m_server.Pause(false); });
        QElapsedTimer clock;
        TOffsiteUpload upload(m_app->dm(), conn.db());
        const bool ok = upload.Upload({3}, [&](const QString& step) {
            if (step == QStringLiteral("开始上传成交记录数据！")) {
                m_server.Pause(true);
                clock.start();
            }
        });
        QVERIFY(!ok);
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(upload.LastError().message, QStringLiteral("读取远程拍卖交易详细记录表发生错误！"));
        // Resumed here so the central checks below can run on m_central; the scope guard alone
        // would resume only when the test leaves.
        m_server.Pause(false);
        // Nothing of the upload was committed.
        QCOMPARE(central("Select string_agg(Total || '/' || EnsureStu, ',') from TSaleSuccess").toString(),
                 QStringLiteral("99/1"));
        // The upload's bid of 5 never reached the central database.
        QCOMPARE(central("Select Count(*) from TSaleDetailed").toInt(), 0);
    }

    void failedUploadLeavesTheCentralDatabase()
    {
        QVERIFY(m_app->exec("Insert into TPubMain (ID, PubCode) values (3, 'GG-3')"));
        QVERIFY(m_app->exec("Insert into TRes (ID, PubID, ResCode, SaleStu) values (301, 3, 'P3-1', 1)"));
        QVERIFY(m_app->exec("Insert into TSaleDetailed (PubID, ResID, Price, Total) values (3, 301, 5, 5)"));
        QVERIFY(m_app->exec("Insert into TSaleSuccess (PubID, ResID, SaleType, Total) values (3, 301, 1, 5000000)"));
        // The CHECK constraint makes the central database refuse the local total of 5000000, so
        // storing the upload fails.
        QVERIFY(m_server.Psql(QStringLiteral(
                    "ALTER TABLE TSaleSuccess ADD CONSTRAINT total_limit CHECK (Total < 1000000); "
                    "INSERT INTO TSaleSuccess (PubID, ResID, SaleType, Total, EnsureStu) VALUES (3, 301, 1, 99, 1); "
                    "INSERT INTO TSaleDetailed (PubID, ResID, Price) VALUES (3, 301, 99)"))
                    .isEmpty());
        TOffsiteUpload upload(m_app->dm(), m_central->db());
        QVERIFY(!upload.Upload({3}, {}));
        QCOMPARE(upload.LastError().message, QStringLiteral("存储数据发生错误！"));
        // The earlier central rows are left as they were.
        QCOMPARE(central("Select Total || '/' || EnsureStu from TSaleSuccess").toString(), QStringLiteral("99/1"));
        QCOMPARE(central("Select string_agg(Price::text, ',') from TSaleDetailed").toString(), QStringLiteral("99"));
        // The lot keeps its central status 0, though it is 1 locally.
        QCOMPARE(central("Select SaleStu from TRes where ID=301").toInt(), 0);
        // The constraint is dropped so later tests can store totals of any size.
        QVERIFY(m_server.Psql(QStringLiteral("ALTER TABLE TSaleSuccess DROP CONSTRAINT total_limit")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOffsiteExchange)
#include "test_offsite_exchange.moc"
