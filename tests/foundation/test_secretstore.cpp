/*
 * Checks three stores that keep named text values through Read, Write and Remove: one held in
 * memory, one kept in a file, and a keychain store that falls back to the same kind of file. Each
 * operation returns a result tested with ok(), and Read also gives value(). The file store must
 * keep the file owner-only, replace it without leaving other files, and refuse to overwrite a file
 * it cannot read. Secrets() gives the program's store, which SetSecretsForTesting replaces until
 * it is given nullptr.
 */
#include <QDir>
// The secret store: the in-memory stand-in, the owner-only file, and the real store falling back
// to that file where no secret service runs (as on a build machine).
#include "secretstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Returns the permission bits of path, or -1 when stat fails; used to check for owner read and
// write only (0600).
static int UnixMode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

class TestSecretStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void memoryStore();
    void fileRoundTripAndPermissions();
    void fileStoreRefusesDamagedFile();
    void realStoreFallsBackToFile();
    void testStoreReplacesProgramStore();
};

void TestSecretStore::memoryStore()
{
    TMemorySecretStore s;
    // A missing key reads as an empty string rather than as a failure.
    QCOMPARE(s.Read("a").value(), QString());
    QVERIFY(s.Write("a", "x").ok());
    QCOMPARE(s.Read("a").value(), QString("x"));
    QVERIFY(s.Remove("a").ok());
    // Removing a key that is already gone still succeeds.
    QVERIFY(s.Remove("a").ok());
    QCOMPARE(s.Read("a").value(), QString());
}

void TestSecretStore::fileRoundTripAndPermissions()
{
    QTemporaryDir dir;
    // The "sub" directory does not exist yet, so the first Write must create it.
    const QString path = dir.filePath("sub/secrets.json");
    {
        TFileSecretStore s(path);
        QCOMPARE(s.Read("sms").value(), QString());  // no file yet
        // Quotes, a semicolon, a newline and non-ASCII text check that the value comes back byte
        // for byte.
        QVERIFY(s.Write("sms", "p&ss;=\"密码\"\n").ok());
        QVERIFY(s.Write("smtp", "other").ok());
    }
    QCOMPARE(UnixMode(path), 0600);
    TFileSecretStore again(path);
    QCOMPARE(again.Read("sms").value(), QString("p&ss;=\"密码\"\n"));
    QVERIFY(again.Remove("sms").ok());
    QCOMPARE(again.Read("sms").value(), QString());
    QCOMPARE(again.Read("smtp").value(), QString("other"));
    QCOMPARE(UnixMode(path), 0600);
    // Nothing left beside it: the file was replaced through a temporary file.
    QCOMPARE(QDir(dir.filePath("sub")).entryList(QDir::Files), QStringList{"secrets.json"});
}

void TestSecretStore::fileStoreRefusesDamagedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.json");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    TFileSecretStore s(path);
    // A file that cannot be parsed makes Read fail instead of reporting an empty value.
    QVERIFY(!s.Read("a").ok());
    // A write must not wipe what it cannot read.
    QVERIFY(!s.Write("a", "b").ok());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("{not json"));
}

void TestSecretStore::realStoreFallsBackToFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.json");
    TKeychainSecretStore s(path);
    QVERIFY(s.Write("db", "secret").ok());
    // Only the fallback file can be checked here, so the test is skipped when the keychain took
    // the value.
    if (!s.UsingFile())
        QSKIP("a desktop secret service runs here; the fallback cannot be shown");
    QVERIFY(QFile::exists(path));
    QCOMPARE(s.Read("db").value(), QString("secret"));
    QVERIFY(s.Remove("db").ok());
    QCOMPARE(s.Read("db").value(), QString());
}

void TestSecretStore::testStoreReplacesProgramStore()
{
    TMemorySecretStore fake;
    SetSecretsForTesting(&fake);
    QVERIFY(Secrets().Write("k", "v").ok());
    QCOMPARE(fake.Values().value("k"), QString("v"));
    SetSecretsForTesting(nullptr);
    // After nullptr, Secrets() again gives a store other than the test one.
    QVERIFY(&Secrets() != &fake);
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "test_secretstore.moc"
