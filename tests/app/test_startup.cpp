// The start-up order with the message boxes recorded: what stops the program before the console
// opens, and what it takes over, converts or clears away on the way.
#include "password.h"
#include "sharedroutines.h"
#include "sharedstate.h"
#include "startup.h"
#include "testsupport.h"
#include "uDM.h"
#include "uMain.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsTheConsole();
    void readOnlyDatabaseIsRefused();
    void missingDatabaseGivesTheInstallationMessage();
    void secondCopyIsRefused();
    void lockOfAnEndedCopyIsTakenOver();
    void scrambledPasswordIsConvertedOnce();
    void leftoversThatAreLinksGoAsLinks_data();
    void leftoversThatAreLinksGoAsLinks();
    void notedPictureARowFindsStays();
};

namespace {
StartupOptions optionsFor(const TestAppDir& app)
{
    StartupOptions o;
    o.programFolder = app.path();
    o.showSplash = false;
    return o;
}
} // namespace

// A successful start must return true, put the console into the global frmMainPM and show it,
// create the program lock file, and raise no message box.
void TestStartup::startsTheConsole()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    ProgramSession session;
    QVERIFY(session.Start(optionsFor(app)));
    QVERIFY(session.Console());
    QCOMPARE(frmMainPM, session.Console());
    QVERIFY(session.Console()->isVisible());
    QVERIFY(QFile::exists(ProgramLockFileName()));
    QVERIFY(messages.texts().isEmpty());
    // The delivered database has no password, stored as a hash like any other.
    QVERIFY(IsHashedAdminPassword(SysPara.ManagerPass));
    QVERIFY(VerifyAdminPassword(QString(), SysPara.ManagerPass));
}

// The beforeOpen hook runs on the data module before the database is opened, so forcing read-only
// here makes start-up fail at the write check, with exactly one message and no console.
void TestStartup::readOnlyDatabaseIsRefused()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    ProgramSession session;
    StartupOptions o = optionsFor(app);
    o.beforeOpen = [](TDM& dm) { dm.SetOpenReadOnly(true); };
    QVERIFY(!session.Start(o));
    QVERIFY(!session.Console());
    QVERIFY(!frmMainPM);
    QCOMPARE(messages.size(), 1);
    const QString file = QDir::toNativeSeparators(DatabaseFileName());
    // The message must begin with the fixed prefix, then the database path in native separators,
    // then a newline.
    QVERIFY2(messages.last().startsWith(QStringLiteral("数据库文件不能写入：") + file + u'\n'), qPrintable(messages.last()));
    // Longer than prefix, newline and path together means at least one character of cause follows
    // the newline.
    QVERIFY(messages.last().size() > QStringLiteral("数据库文件不能写入：\n").size() + file.size());   // a cause follows
}

// With the database file deleted, Start must fail with the installation message alone and put the
// file's path first in FailureDetails.
void TestStartup::missingDatabaseGivesTheInstallationMessage()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const QString file = DatabaseFileName();
    app.dm().Close();
    QVERIFY(QFile::remove(file));
    MessageRecorder messages;
    ProgramSession session;
    QVERIFY(!session.Start(optionsFor(app)));
    QVERIFY(!frmMainPM);
    QCOMPARE(messages.texts(), QStringList{QString::fromUtf8(MsgDatabaseMissing)});
    QVERIFY2(session.FailureDetails().startsWith(QDir::toNativeSeparators(file) + u'\n'), qPrintable(session.FailureDetails()));
    // Start must not create a new database file in place of the missing one.
    QVERIFY(!QFile::exists(file));
}

// The braces scope the first session, so it ends before the third start; the second start is
// refused while the first one still holds the lock.
void TestStartup::secondCopyIsRefused()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    {
        ProgramSession first;
        QVERIFY(first.Start(optionsFor(app)));
        ProgramSession second;
        QVERIFY(!second.Start(optionsFor(app)));
        QVERIFY(!second.Console());
        QCOMPARE(messages.texts(), QStringList{QString::fromUtf8(MsgProgramAlreadyRunning)});
        // Both sessions run in this process, so the pid that the details must name is the test's
        // own.
        QVERIFY(second.FailureDetails().contains(QString::number(QCoreApplication::applicationPid())));
        QCOMPARE(frmMainPM, first.Console());   // the running copy is left alone
    }
    // Once the first copy has ended, the program starts again.
    messages.clear();
    ProgramSession again;
    QVERIFY(again.Start(optionsFor(app)));
    QVERIFY(messages.texts().isEmpty());
}

// A child process takes the lock and leaves with _exit, so the lock file stays behind with the pid
// of a process that has ended. Start must take that lock over without any message.
void TestStartup::lockOfAnEndedCopyIsTakenOver()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // Only the file name of ProgramLockFileName is kept and appended straight to app.path(), the
    // same program folder that optionsFor hands to Start.
    const QString lockFile = app.path() + QFileInfo(ProgramLockFileName()).fileName();
    const pid_t pid = fork();
    if (pid == 0) {
        QLockFile lock(lockFile);
        _exit(lock.tryLock(0) ? 0 : 1);   // ends without giving the lock back, as a crash would
    }
    int status = 0;
    // Exit status 0 shows that the child really did get the lock before ending.
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFile::exists(lockFile));

    MessageRecorder messages;
    ProgramSession session;
    QVERIFY(session.Start(optionsFor(app)));
    QVERIFY(messages.texts().isEmpty());
}

// The stored password is first set to the scrambled form. The first start must replace it with a
// hash that still verifies the same password, and the second start must leave that hash untouched.
void TestStartup::scrambledPasswordIsConvertedOnce()
{
    TestAppDir app;
    QVERIFY(app.ok());
    QVERIFY(app.exec("Update TPara set ManagerPass=?", {ScrambleText(QStringLiteral("Pass2010"))}));
    MessageRecorder messages;
    {
        ProgramSession session;
        QVERIFY(session.Start(optionsFor(app)));
    }
    const QString stored = app.value("Select ManagerPass from TPara").toString();
    QVERIFY(IsHashedAdminPassword(stored));
    QVERIFY(VerifyAdminPassword(QStringLiteral("Pass2010"), stored));
    // The in-memory parameters hold the same stored form as the table.
    QCOMPARE(SysPara.ManagerPass, stored);
    {
        ProgramSession session;
        QVERIFY(session.Start(optionsFor(app)));
    }
    // An identical string shows that the second start did not rewrite the stored hash.
    QCOMPARE(app.value("Select ManagerPass from TPara").toString(), stored);
    QVERIFY(messages.texts().isEmpty());
}

void TestStartup::leftoversThatAreLinksGoAsLinks_data()
{
    // Names of what a cut-off backup or restore leaves, relative to the program folder.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dataFolder");   // false: "DB" is missing, as between a swap's renames
    QTest::newRow("work folder of a backup") << "Bak/.pmbk-work-a1B2c3" << true;
    QTest::newRow("snapshot of a backup") << "DB.snapshot-a1B2c3" << true;
    QTest::newRow("staging folder of a restore") << "DB.restoring" << true;
    QTest::newRow("data moved aside by a restore") << "DB.previous" << true;
    // Never moved into place: what it leads to is not data the restore moved aside.
    QTest::newRow("data moved aside by a restore, the data folder missing") << "DB.previous" << false;
}

// Each leftover name is made a symbolic link to a folder outside the program folder that holds
// keep.txt. Two starts must remove the link itself and never touch what it points to.
void TestStartup::leftoversThatAreLinksGoAsLinks()
{
    QFETCH(QString, name);
    QFETCH(bool, dataFolder);
    TestAppDir app;
    QVERIFY(app.ok());
    // The data module is closed before the data folder is deleted, so start-up then finds no data
    // folder at all.
    if (!dataFolder) {
        app.dm().Close();
        QVERIFY(QDir(app.file(QStringLiteral("DB"))).removeRecursively());
    }
    QTemporaryDir elsewhere;
    const QString kept = elsewhere.filePath(QStringLiteral("data/keep.txt"));
    QVERIFY(QDir().mkpath(QFileInfo(kept).absolutePath()));
    QFile file(kept);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("keep") == 4);
    file.close();
    // Bak is created so the backup work-folder link has a parent folder; the other names sit
    // directly in the program folder.
    QVERIFY(QDir().mkpath(app.file(QStringLiteral("Bak"))));
    QVERIFY(QFile::link(QFileInfo(kept).absolutePath(), app.file(name)));

    MessageRecorder messages;
    // A second start checks that what the first start cleared away, or refused, gives the same
    // outcome again.
    for (int start = 0; start < 2; ++start) {
        ProgramSession session;
        // Start succeeds exactly when the data folder exists.
        QCOMPARE(session.Start(optionsFor(app)), dataFolder);
    }
    QCOMPARE(ReadAllBytes(kept), QByteArray("keep"));
    if (!dataFolder) {
        const QFileInfo db(app.file(QStringLiteral("DB")));
        QVERIFY2(!db.exists() && !db.isSymLink(), "the linked folder was moved into the data folder's place");
        // Each of the two refused starts shows the installation message once, so it appears twice.
        QCOMPARE(messages.texts(), QStringList(2, QString::fromUtf8(MsgDatabaseMissing)));
        return;
    }
    // QFileInfo::exists follows links and is false for a link whose target is gone, so isSymLink
    // is checked as well to prove that the link itself was removed.
    QVERIFY(!QFileInfo(app.file(name)).isSymLink());
    QVERIFY(!QFileInfo::exists(app.file(name)));
    QVERIFY(messages.texts().isEmpty());
}

// The row names 'Äpfel.jpg' while the file on disk is 'äpfel.jpg'. The hand-written note lists
// that file and one that no row names. After start only the file the row finds may remain.
void TestStartup::notedPictureARowFindsStays()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // insert returns the new row's id, which becomes MainID of the picture row.
    const int lot = app.insert("Insert into TRes (ResCode, ResName) values ('L-1', '苹果')").toInt();
    QVERIFY(app.exec("Insert into TResFJ (MainID, FJName, FileName) values (?, '苹果', 'Äpfel.jpg')", {lot}));
    // The picture lies under another case of its name, where the row still finds it; a note
    // written by hand names it as well as a picture no row names.
    const QDir folder(app.file(QStringLiteral("DB/FJImage")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    for (const QString& name : {QStringLiteral("äpfel.jpg"), QStringLiteral("20260101080000.JPG")}) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("jpg") == 3);
    }
    QFile note(folder.filePath(QStringLiteral(".uncommitted")));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.write(QStringLiteral("+äpfel.jpg\n+20260101080000.JPG\n").toUtf8());
    note.close();

    MessageRecorder messages;
    ProgramSession session;
    QVERIFY(session.Start(optionsFor(app)));
    // Hidden is included so the dot-named note would show if it were left. The single entry proves
    // that both the note and the unnamed picture were removed.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("äpfel.jpg")});
    // The content is unchanged, so the kept picture was left in place and not rewritten.
    QCOMPARE(ReadAllBytes(folder.filePath(QStringLiteral("äpfel.jpg"))), QByteArray("jpg"));
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
