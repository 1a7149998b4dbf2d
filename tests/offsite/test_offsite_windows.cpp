// The download and upload wizards driven through their controls against a PostgreSQL server
// started for this run.

#include "centralfixture.h"
#include "gbktext.h"
#include "offsiteexchange.h"
#include "pgserver.h"
#include "secretstore.h"
#include "testsupport.h"
#include "uYiDiDownLoad.h"
#include "uYiDiUpLoad.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScopeGuard>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

// Each test drives one of the wizards against the PostgreSQL server held in m_server. m_app gives
// the test a fresh workstation directory, and m_secrets stands in as the secret store, so no test
// leaves local files or stored passwords behind for the next.
class TestOffsiteWindows : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase with the central DDL, then emptied and refilled with the
    // fixture before every test in init, so each test sees the same central rows.
    TPgServer m_server;
    // Recreated in init and dropped in cleanup, so the local database and ServerConfig.CFG never
    // carry over from one test to the next.
    std::unique_ptr<TestAppDir> m_app;
    // Installed as the secret store for the whole run; init removes the central password key, so
    // each test starts without it and the download test can see the wizard put it there.
    TMemorySecretStore m_secrets;
    // Codes handed to the program-end hook instead of quitting the process: empty means the wizard
    // never ended the program, {0} means it ended once with code 0.
    QList<int> m_ends;

    // The settings file as the workstation is set up for this server; the wizard's edits hold
    // the typed server, user and password.
    void writeSettings()
    {
        const TServerConfig c = m_server.Config();
        QVERIFY(WriteGbkLines(m_app->file("ServerConfig.CFG"),
                              {QStringLiteral("[Last]"), QStringLiteral("tmpServer=") + c.Server, QStringLiteral("TmpUser=") + c.User,
                               QStringLiteral("tmpPass=") + QString::fromLatin1(TPgServer::Password),
                               QStringLiteral("Driver=") + c.Driver, QStringLiteral("Port=") + c.Port,
                               QStringLiteral("Database=") + c.Database, QStringLiteral("Dialect=PostgreSQL")}));
    }
    // Runs one query over its own connection to the central server and returns the first column of
    // the first row. It gives a null QVariant when the query fails or finds no rows, and the text
    // "<no connection>" when connecting fails, so an expected number or string cannot match by
    // accident.
    QVariant central(const QString& sql)
    {
        TCentralConnection conn;
        if (!conn.Connect(m_server.Config(), QString::fromLatin1(TPgServer::Password)))
            return QStringLiteral("<no connection>");
        Result<TRowSet> rows = CentralRows(conn.db(), sql);
        return rows && !rows->rows.isEmpty() ? rows->rows.first().value(0) : QVariant();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Start returns an error text, empty on success, which QVERIFY2 prints when the server
        // could not be brought up.
        const QString error = m_server.Start(QStringLiteral(PM_CENTRAL_DDL));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        SetSecretsForTesting(&m_secrets);
        // With the hook in place, a wizard that ends the program only appends its code to m_ends,
        // and the test process keeps running.
        SetProgramEndForTesting([this](int code) { m_ends.append(code); });
    }
    void cleanupTestCase()
    {
        // Hooks are cleared in the reverse order of initTestCase, so none of them points into this
        // object after the run.
        SetProgramEndForTesting(nullptr);
        SetSecretsForTesting(nullptr);
    }
    void init()
    {
        // Psql returns the server's error output, empty on success; the reset runs before the
        // fixture so the fixture's rows land in empty tables.
        QVERIFY(m_server.Psql(CentralReset()).isEmpty());
        QVERIFY(m_server.Psql(CentralFixture()).isEmpty());
        // The directory must exist before writeSettings, which writes into m_app->file.
        m_app = std::make_unique<TestAppDir>();
        QVERIFY(m_app->ok());
        m_ends.clear();
        // Dropping the stored key first means the wizard can find the password only in the
        // settings file written next.
        QVERIFY(m_secrets.Remove(QLatin1String(CentralPasswordKey)).ok());
        writeSettings();
    }
    void cleanup() { m_app.reset(); }

    void downloadThroughTheWizard()
    {
        // A deal of the last auction that never reached the central database.
        QVERIFY(m_app->exec("Insert into TSaleSuccess (PubID, ResID, SaleType) values (500, 501, 1)"));
        // Records every message box and supplies the reply given by answerNext to the next
        // question, so the wizard never blocks on a dialog.
        MessageRecorder messages;
        TfrmYiDiDownLoad wizard;
        // The password of the old settings file moved to the secret store.
        QCOMPARE(Child<QLineEdit>(wizard, "EditPassWord")->text(), QString::fromLatin1(TPgServer::Password));
        QCOMPARE(m_secrets.Values().value(QLatin1String(CentralPasswordKey)), QString::fromLatin1(TPgServer::Password));
        QStringList lines;
        QVERIFY(ReadGbkLines(m_app->file("ServerConfig.CFG"), lines));
        QVERIFY(!lines.join(u'\n').contains(QLatin1String("tmpPass")));

        auto* pages = Child<QStackedWidget>(wizard, "PageControl1");
        // Warned about the results not uploaded: No keeps everything.
        messages.answerNext(false);
        Child<QPushButton>(wizard, "Button2")->click();
        QVERIFY(messages.last().contains(QStringLiteral("尚未上传")));
        // Refusing keeps the wizard on the connection page with the local deal untouched.
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(m_app->count("TSaleSuccess"), 1);

        messages.answerNext(true);
        Child<QPushButton>(wizard, "Button2")->click();
        // On Yes the wizard moves to page 1, whose grid lists the three central announcements of
        // the fixture; column 0 holds the check boxes and column 1 the code, GG-3 coming first.
        QCOMPARE(pages->currentIndex(), 1);
        auto* grid = Child<QTableWidget>(wizard, "DBGrid1");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("GG-3"));

        // With no row checked, Button4 only shows a message and the wizard stays on page 1.
        Child<QPushButton>(wizard, "Button4")->click();
        QCOMPARE(messages.last(), QStringLiteral("请选择至少一个公告！"));
        QCOMPARE(pages->currentIndex(), 1);

        grid->item(0, 0)->setCheckState(Qt::Checked);
        grid->item(2, 0)->setCheckState(Qt::Checked);
        // Rows 0 and 2 are checked; the local TPubMain then holds IDs 1 and 3, read through an
        // ordered subquery so group_concat does not depend on insert order.
        Child<QPushButton>(wizard, "Button4")->click();
        QCOMPARE(messages.last(), QStringLiteral("下载数据完成！\n退出本异地拍卖客户端并重新启动，可查看已经下载的数据！"));
        // A finished download ends the program once with code 0, clears the old local deal and
        // writes an image file under DB/FJImage.
        QCOMPARE(m_ends, QList<int>{0});
        QCOMPARE(m_app->value("Select group_concat(ID) from (Select ID from TPubMain Order by ID)").toString(),
                 QStringLiteral("1,3"));
        QCOMPARE(m_app->count("TSaleSuccess"), 0);
        QVERIFY(QFile::exists(m_app->file("DB/FJImage/71.JPG")));
    }

    void failedConnectionAndCancelKeepTheWorkstation()
    {
        // A local-only bidder row; its count of 1 at the end shows that neither the failed
        // connection test nor the cancel touched local data.
        QVERIFY(m_app->exec("Insert into TBuy (ID, Name) values (99, '本地客户')"));
        MessageRecorder messages;
        TfrmYiDiDownLoad wizard;
        auto* pages = Child<QStackedWidget>(wizard, "PageControl1");
        Child<QLineEdit>(wizard, "EditPassWord")->setText(QStringLiteral("wrong"));
        Child<QPushButton>(wizard, "cmdTest")->click();
        // The failure message starts with a fixed prefix followed by the server's own error text,
        // so only the prefix is compared; the wizard stays on page 0.
        QVERIFY(messages.last().startsWith(QStringLiteral("ERROR:SQL Server 数据库服务失败!\n系统提示错误：")));
        QCOMPARE(pages->currentIndex(), 0);

        Child<QLineEdit>(wizard, "EditPassWord")->setText(QString::fromLatin1(TPgServer::Password));
        Child<QPushButton>(wizard, "cmdTest")->click();
        QCOMPARE(messages.texts().at(messages.size() - 1), QStringLiteral("连接SQL Server 数据库服务成功!"));
        // Only a successful connection test moves the wizard to page 1.
        QCOMPARE(pages->currentIndex(), 1);
        Child<QPushButton>(wizard, "Button6")->click();
        // Button6 is expected to reject the dialog without ending the program.
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
        QCOMPARE(m_app->count("TBuy"), 1);
        QVERIFY(m_ends.isEmpty());
    }

    void hangingServerDuringTheDownload_data()
    {
        // false waits for the statement time-out; true clicks Button8 300 ms into the download.
        QTest::addColumn<bool>("cancel");
        QTest::newRow("statement time-out") << false;
        QTest::newRow("取消") << true;
    }
    void hangingServerDuringTheDownload()
    {
        // The central server stops answering once the download has begun: the wizard stays
        // usable, reports the failure after the statement time-out (or closes at once on
        // "取消"), and the workstation keeps what it had.
        QFETCH(bool, cancel);
        QVERIFY(m_app->exec("Insert into TBuy (ID, Name) values (99, '本地客户')"));
        // A local announcement that must survive, showing the failed or cancelled download did not
        // clear TPubMain.
        QVERIFY(m_app->exec("Insert into TPubMain (ID, PubCode) values (500, 'L-1')"));
        QStringList settings;
        QVERIFY(ReadGbkLines(m_app->file("ServerConfig.CFG"), settings));
        // StatementTimeout is appended before the wizard is built; the time-out row passes only if
        // the failure arrives within 4000 ms of the click.
        QVERIFY(WriteGbkLines(m_app->file("ServerConfig.CFG"), settings << QStringLiteral("StatementTimeout=2")));
        MessageRecorder messages;
        TfrmYiDiDownLoad wizard;
        // Shown so that the isVisible checks below mean something.
        wizard.show();
        Child<QPushButton>(wizard, "Button2")->click();
        auto* pages = Child<QStackedWidget>(wizard, "PageControl1");
        QCOMPARE(pages->currentIndex(), 1);
        Child<QTableWidget>(wizard, "DBGrid1")->item(0, 0)->setCheckState(Qt::Checked);
        // Cleared so the checks see only the messages raised by the download itself.
        messages.clear();

        m_server.Pause(true);
        // The guard resumes the server on every way out, including a failed QCOMPARE returning
        // early, so later tests find a live server.
        auto resume = qScopeGuard([this] { m_server.Pause(false); });
        if (cancel)
            QTimer::singleShot(300, &wizard, [&wizard] { Child<QPushButton>(wizard, "Button8")->click(); });
        QElapsedTimer clock;
        clock.start();
        Child<QPushButton>(wizard, "Button4")->click();
        // 1500 ms allows the 300 ms delay plus margin for the cancel; 4000 ms covers the time-out;
        // the message shows the measured time.
        QVERIFY2(clock.elapsed() < (cancel ? 1500 : 4000), qPrintable(QString::number(clock.elapsed())));
        if (cancel) {
            QCOMPARE(wizard.result(), int(QDialog::Rejected));
            QVERIFY(!wizard.isVisible());
            // A cancel closes the dialog without showing any message.
            QVERIFY(messages.texts().isEmpty());
        } else {
            // A time-out gives exactly one message naming TPubModel, moves to page 2, and leaves
            // the wizard open.
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("读取远端数据TPubModel发生错误！")});
            QCOMPARE(pages->currentIndex(), 2);
            QVERIFY(wizard.isVisible());
        }
        QCOMPARE(m_app->count("TBuy"), 1);
        QCOMPARE(m_app->value("Select group_concat(ID) from TPubMain").toString(), QStringLiteral("500"));
        QVERIFY(m_ends.isEmpty());
    }

    void overlongCentralTextIsRefused()
    {
        // A company name no box of the program holds, which the console's title would take
        // seconds and hundreds of megabytes to draw.
        QVERIFY(m_app->exec("Update TPara set EntName='本地拍卖行'"));
        // The central column is widened to text so it can hold 10,000,000 characters; the expected
        // refusal cites that count and the local limit of 32767.
        QVERIFY(m_server.Psql(QStringLiteral("ALTER TABLE TPara ALTER COLUMN EntName TYPE text; "
                                             "UPDATE TPara SET EntName = repeat('商', 10000000)")).isEmpty());
        auto undo = qScopeGuard([this] {
            // left(EntName, 200) lets the narrowing ALTER succeed on the long value; the guard
            // runs even when a check fails.
            m_server.Psql(QStringLiteral("ALTER TABLE TPara ALTER COLUMN EntName TYPE varchar(200) USING left(EntName, 200)"));
        });
        MessageRecorder messages;
        TfrmYiDiDownLoad wizard;
        wizard.show();
        Child<QPushButton>(wizard, "Button2")->click();
        QCOMPARE(Child<QStackedWidget>(wizard, "PageControl1")->currentIndex(), 1);
        Child<QTableWidget>(wizard, "DBGrid1")->item(0, 0)->setCheckState(Qt::Checked);
        messages.clear();
        Child<QPushButton>(wizard, "Button4")->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral(
                                       "远端数据TPara的EntName过长（10000000个字符，本地最多32767个字符），下载已取消，本地数据保持不变！")});
        QVERIFY(m_ends.isEmpty());
        QCOMPARE(m_app->value("Select EntName from TPara").toString(), QStringLiteral("本地拍卖行"));
        // No announcement was taken, although one row was checked.
        QCOMPARE(m_app->count("TPubMain"), 0);
    }

    void uploadAsksBeforeReplacing()
    {
        // Local results: two announcements, two TRes rows of announcement 1 with SaleStu 1 and 0,
        // one detail row, and one deal on 101 totalling 11.
        QVERIFY(m_app->exec("Insert into TPubMain (ID, PubCode) values (1, 'GG-1'), (3, 'GG-3')"));
        QVERIFY(m_app->exec("Insert into TRes (ID, PubID, ResCode, SaleStu) values (101, 1, 'P1-1', 1), (102, 1, 'P1-2', 0)"));
        QVERIFY(m_app->exec("Insert into TSaleDetailed (PubID, ResID, HPCode, Price, Total) values (1, 101, 101, 11, 11)"));
        QVERIFY(m_app->exec("Insert into TSaleSuccess (PubID, ResID, SaleType, Total) values (1, 101, 1, 11)"));
        // The central server already holds a confirmed deal (EnsureStu 1) of announcement 3
        // totalling 99, and row 102 with SaleStu 2; the existing deal is what makes Button2 ask
        // before replacing.
        QVERIFY(m_server.Psql(QStringLiteral("INSERT INTO TSaleSuccess (PubID, ResID, SaleType, Total, EnsureStu) "
                                             "VALUES (3, 301, 1, 99, 1); UPDATE TRes SET SaleStu=2 WHERE ID=102"))
                    .isEmpty());
        MessageRecorder messages;
        TfrmYiDiUpLoad wizard;
        messages.answerNext(false);
        Child<QPushButton>(wizard, "Button2")->click();
        QCOMPARE(messages.last(), QStringLiteral("系统检测到远端数据库中已经存在选择公告的成交记录！\n"
                                                 "重新上传将复位已经成交确认的数据！您确认要重新上传吗？"));
        // After No, the central data is unchanged: one deal totalling 99 and no detail rows.
        QCOMPARE(central("Select Count(*) || '/' || Sum(Total) from TSaleSuccess").toString(), QStringLiteral("1/99"));
        QCOMPARE(central("Select Count(*) from TSaleDetailed").toInt(), 0);
        QVERIFY(m_ends.isEmpty());

        messages.answerNext(true);
        Child<QPushButton>(wizard, "Button2")->click();
        QCOMPARE(messages.last(), QStringLiteral("数据上传已经完成！"));
        QCOMPARE(m_ends, QList<int>{0});
        // After Yes, only the uploaded deal of announcement 1 remains, with EnsureStu 0, so the
        // confirmed deal of announcement 3 is gone.
        QCOMPARE(central("Select string_agg(PubID || ':' || Total || ':' || EnsureStu, ',') from TSaleSuccess").toString(),
                 QStringLiteral("1:11:0"));
        QCOMPARE(central("Select Count(*) from TSaleDetailed where PubID=1").toInt(), 1);
        // 101 takes the uploaded status 1, 102 keeps its central 2 although the local row has 0,
        // and 201 and 301, absent locally, read 0.
        QCOMPARE(central("Select string_agg(ID || ':' || SaleStu, ',' ORDER BY ID) from TRes").toString(),
                 QStringLiteral("101:1,102:2,201:0,301:0"));
    }
};

// QTEST_MAIN builds a QApplication, which the wizard widgets need.
QTEST_MAIN(TestOffsiteWindows)
#include "test_offsite_windows.moc"
