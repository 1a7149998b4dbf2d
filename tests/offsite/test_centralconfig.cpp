// The connection settings of the central database: the settings file and the connection string.

#include "centralconfig.h"
#include "gbktext.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCentralConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a typed password and the whole connection string expected for a config with
    // Server "db;1" and User "sa}x".
    void connectionStringQuotesEveryValue_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("Driver={FreeTDS};Server={db;1};Database=TVPM;UID={sa}}x};");
        // With no password typed, the PWD key is left out rather than written empty.
        QTest::newRow("none typed") << QString() << head;
        QTest::newRow("plain") << QStringLiteral("secret") << head + QStringLiteral("PWD={secret};");
        // The ";UID=root" stays inside the one braced PWD value, so the string still carries a
        // single UID key.
        QTest::newRow("semicolon and key") << QStringLiteral("a;UID=root") << head + QStringLiteral("PWD={a;UID=root};");
        // "p}w}}" has three closing braces. Doubling each gives "p}}w}}}}", and that is then
        // wrapped in one pair of braces.
        QTest::newRow("closing brace") << QStringLiteral("p}w}}") << head + QStringLiteral("PWD={p}}w}}}}};");
        // An opening brace is left as it is; only "}" is doubled.
        QTest::newRow("opening brace") << QStringLiteral("{x") << head + QStringLiteral("PWD={{x};");
    }
    void connectionStringQuotesEveryValue()
    {
        QFETCH(QString, password);
        QFETCH(QString, expected);
        // Only Server and User are set; Driver and Database keep their defaults, FreeTDS and TVPM.
        TServerConfig config;
        config.Server = QStringLiteral("db;1");
        config.User = QStringLiteral("sa}x");
        QCOMPARE(BuildConnectionString(config, password), expected);
    }

    void typedValuesWithSeparatorsAreQuoted_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Text without separators stays bare, Chinese text included.
        QTest::newRow("plain") << QStringLiteral("中心服务器") << QStringLiteral("中心服务器");
        QTest::newRow("semicolon") << QStringLiteral("a;PWD=x") << QStringLiteral("{a;PWD=x}");
        QTest::newRow("equals") << QStringLiteral("a=b") << QStringLiteral("{a=b}");
        // "{a}" is quoted because it holds braces: its one "}" is doubled to "{a}}", and then the
        // value is wrapped in braces.
        QTest::newRow("brace") << QStringLiteral("{a}") << QStringLiteral("{{a}}}");
        // A leading space is also enough to make the value quoted.
        QTest::newRow("leading space") << QStringLiteral(" a") << QStringLiteral("{ a}");
    }
    void typedValuesWithSeparatorsAreQuoted()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(OdbcValue(value), expected);
    }

    void portOnlyWhenANumber()
    {
        TServerConfig config;
        config.Driver = QStringLiteral("PostgreSQL Unicode");
        config.Port = QStringLiteral("5432");
        QVERIFY(BuildConnectionString(config, {}).startsWith(
            QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;Database=TVPM;UID=sa;")));
        // A port that is not all digits drops the Port key entirely instead of quoting it.
        config.Port = QStringLiteral("5432;UID=x");
        QVERIFY(!BuildConnectionString(config, {}).contains(QLatin1String("Port")));
    }

    void dialectDecidesHowTheLatestAreAskedFor()
    {
        // SQL Server asks for the latest 20 with Top; PostgreSQL puts LIMIT 20 at the end.
        QCOMPARE(LatestAnnouncementsSql(TCentralDialect::SqlServer), QStringLiteral("Select Top 20 * from TPubMain Order by ID desc"));
        QVERIFY(LatestAnnouncementsSql(TCentralDialect::PostgreSQL).endsWith(QLatin1String("LIMIT 20")));
    }

    void settingsFileKeepsNoPassword()
    {
        QTemporaryDir dir;
        // Only a path inside a fresh folder, so the first read finds no file and falls back to the
        // defaults.
        const QString file = dir.filePath(QStringLiteral("ServerConfig.CFG"));
        // Defaults without a file.
        TServerConfig config = ReadServerConfig(file);
        QCOMPARE(config.Server, QStringLiteral("127.0.0.1"));
        QCOMPARE(config.User, QStringLiteral("sa"));
        QCOMPARE(config.Database, QStringLiteral("TVPM"));
        QVERIFY(config.Dialect == TCentralDialect::SqlServer);
        QCOMPARE(config.StatementTimeout, 60);

        // A file of an earlier version with its password in the clear.
        QVERIFY(WriteGbkLines(file, {QStringLiteral("[Last]"), QStringLiteral("tmpServer=中心服务器"),
                                     QStringLiteral("TmpUser=pm"), QStringLiteral("tmpPass=old;secret")}));
        QString legacy;
        // The cleartext password comes back whole through the second argument, its ";" included.
        config = ReadServerConfig(file, &legacy);
        QCOMPARE(config.Server, QStringLiteral("中心服务器"));
        QCOMPARE(config.User, QStringLiteral("pm"));
        QCOMPARE(legacy, QStringLiteral("old;secret"));

        config.Dialect = TCentralDialect::PostgreSQL;
        config.Port = QStringLiteral("6543");
        config.StatementTimeout = 90;
        // Writing the config back leaves the password out of the file, keeps the server line
        // readable as GBK text, and stores the port, dialect and time-out.
        QVERIFY(WriteServerConfig(file, config).ok());
        QStringList lines;
        QVERIFY(ReadGbkLines(file, lines));
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QLatin1String("secret")));
        QVERIFY(lines.contains(QStringLiteral("tmpServer=中心服务器")));
        config = ReadServerConfig(file, &legacy);
        // Once the file is rewritten, no cleartext password is found any more.
        QVERIFY(legacy.isEmpty());
        QCOMPARE(config.Port, QStringLiteral("6543"));
        QVERIFY(config.Dialect == TCentralDialect::PostgreSQL);
        QCOMPARE(config.StatementTimeout, 90);
    }
};

// The test's main runs with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestCentralConfig)
#include "test_centralconfig.moc"
