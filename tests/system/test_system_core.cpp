// Administration without windows: the rebuild, the password change, the backup archive and the
// staged restore, down to a restore killed half-way.
#include "adminpassword.h"
#include "backup.h"
#include "coretestsupport.h"
#include "parastore.h"
#include "password.h"
#include "rebuild.h"
#include "restore.h"
#include "schemaupgrade.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

// Every file below `folder` by its relative name with its bytes; folders as "name/".
QMap<QString, QByteArray> FolderState(const QString& folder, bool withJournals = true)
{
    // Builds a map keyed by each entry's path relative to `folder`, so two states compare equal
    // regardless of the order the iterator returns them. A folder appears as "name/" with no
    // bytes, so an empty folder still counts as a difference. Passing `withJournals` false leaves
    // out SQLite's "-wal" and "-shm" files, which an open or killed connection can create or
    // change while the data itself stays the same.
    QMap<QString, QByteArray> out;
    const QDir root(folder);
    // Hidden and System entries are listed too, so dot files and the hidden work folders of a
    // backup are compared. NoDotAndDotDot keeps "." and ".." out, and Subdirectories makes the
    // walk reach every level.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = root.relativeFilePath(path);
        // The journals are recognised only by their suffix, so any file whose name ends in "-wal"
        // or "-shm" is skipped, wherever it lies.
        if (!withJournals && (rel.endsWith(QLatin1String("-wal")) || rel.endsWith(QLatin1String("-shm"))))
            continue;
        if (QFileInfo(path).isDir())
            out.insert(rel + u'/', {});
        else
            out.insert(rel, ReadAllBytes(path));
    }
    return out;
}

// One archive entry as read back. `method` is the stored compression method, and it stays -1 only
// if the entry is never read.
struct ZipEntry {
    QByteArray data;
    int method = -1;
};

// The entries of an archive by name; empty when it does not open.
QMap<QString, ZipEntry> ArchiveEntries(const QString& archive)
{
    // Returns an empty map when the archive does not open, so a caller comparing names fails on a
    // missing archive rather than stopping.
    QMap<QString, ZipEntry> out;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!za)
        return out;
    // Entries are visited by index. The count from zip_get_num_entries is checked again on every
    // pass, which is harmless because nothing is added while reading.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        ZipEntry e;
        // The method is recorded so a test can check that each entry was deflated rather than
        // stored.
        e.method = st.comp_method;
        // The buffer is sized to the uncompressed size from the stat. If the entry cannot be
        // opened, the data stays that many zero bytes instead of being left empty.
        e.data.resize(qsizetype(st.size));
        if (zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0)) {
            zip_fread(f, e.data.data(), st.size);
            zip_fclose(f);
        }
        // Entry names are read as UTF-8, so names such as the non-ASCII description file compare
        // equal to QString literals.
        out.insert(QString::fromUtf8(st.name), e);
    }
    // zip_discard closes a read-only archive without trying to write anything back.
    zip_discard(za);
    return out;
}

// The system's own archive check, from outside this program's code.
bool UnzipTestPasses(const QString& archive, QString* output = nullptr)
{
    // Runs the system's `unzip -t` on the archive, so a reader other than libzip also judges it
    // sound.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
    // Returns false if unzip fails to start or takes more than 60 seconds.
    if (!p.waitForFinished(60000))
        return false;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    // Success needs both a normal exit and exit code 0. A crash is a failure even when its code
    // happens to be zero.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An entry to put in a crafted archive. When `link` is set, the entry is marked as a Unix symbolic
// link and `data` is its target path.
struct MadeEntry {
    QString name;
    QByteArray data;
    bool link = false;
};

// Writes an archive with exactly the given entries (stored, not deflated, to keep tests quick).
bool MakeArchive(const QString& archive, const QList<MadeEntry>& entries)
{
    int err = 0;
    // ZIP_TRUNCATE replaces any archive already at the path, so each test starts from exactly the
    // entries it lists.
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    for (const MadeEntry& e : entries) {
        // The source points into the entry's own bytes without copying them (freep 0). `entries`
        // outlives zip_close, which is when the bytes are actually read.
        zip_source_t* src = zip_source_buffer(za, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t idx = zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        // If the add fails, libzip has not taken the source, so it is freed here. The archive is
        // discarded, so no partial file is written.
        if (idx < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        // Stored, not deflated. Tests that count extracted bytes therefore see each entry's exact
        // size.
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
        if (e.link)
            zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    // The archive reaches the disk only in zip_close, so a write failure shows up here as a
    // nonzero result.
    return zip_close(za) == 0;
}

// Creates any missing parent folders and replaces any existing content. Returns true only when
// every byte was written, so an empty array gives an empty file and true.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs `sql` on the database file `file`; false with SQLite's reason in `why`.
bool RunOn(const QString& file, const QString& sql, QString* why)
{
    // sqlite3_open creates the file when it is missing, so RunOn can also build a database from a
    // script. On failure the handle may still be set, which is why the message is read from it
    // before closing.
    sqlite3* raw = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &raw) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(raw));
        sqlite3_close(raw);
        return false;
    }
    char* msg = nullptr;
    // sqlite3_exec runs each semicolon-separated statement in turn and stops at the first error.
    // Its message is the reason passed back.
    const int rc = sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    *why = QString::fromUtf8(msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(raw);
    return rc == SQLITE_OK;
}

// Makes the object `edits[0]` of the database file anew with its stored definition changed by
// the pairs that follow (text to find, its replacement), and with the indexes and triggers it
// had: the file another tool would write when it defines the object its own way.
bool Redefine(const QString& file, const QStringList& edits, QString* why)
{
    // Reads the stored definitions through TDM and closes it before any change. The rewrite then
    // runs on its own raw connection, with no second handle open on the file.
    TDM probe;
    if (!probe.OpenFile(file, why))
        return false;
    const QString name = edits.value(0);
    // Finds the object's type and stored SQL. Dependents are the other schema rows on the same
    // table that carry SQL, such as indexes and triggers. Automatic indexes have no SQL, and the
    // table definition brings them back by itself.
    const auto own = probe.SelectRows(QStringLiteral("Select type, sql from sqlite_master where name=?"), {name});
    const auto dependents = probe.SelectRows(
        QStringLiteral("Select sql from sqlite_master where tbl_name=? and name<>? and sql is not null"), {name, name});
    probe.Close();
    // Fails unless exactly one object has that name, or if either lookup failed.
    if (!own || own->rows.size() != 1 || !dependents) {
        *why = QStringLiteral("no object %1").arg(name);
        return false;
    }
    const QString type = own->rows.first().at(0).toString();
    QString definition = own->rows.first().at(1).toString();
    // Edits come in pairs after the name. A trailing unpaired element is ignored because of `i + 1
    // < size`. For example, {"TBuy", "Code TEXT,", "Code TEXT UNIQUE,"} runs once with i = 1.
    for (int i = 1; i + 1 < edits.size(); i += 2) {
        // Every text to find must be present, so a row whose edit no longer matches the program's
        // schema fails loudly instead of testing nothing. `replace` changes every occurrence.
        if (!definition.contains(edits.at(i))) {
            *why = QStringLiteral("%1 has no \"%2\"").arg(name, edits.at(i));
            return false;
        }
        definition.replace(edits.at(i), edits.at(i + 1));
    }
    // A table keeps its rows.
    const bool table = type == QLatin1String("table");
    // The steps run in one transaction, so the file either gets the whole new shape or stays as it
    // was.
    QStringList script{QStringLiteral("BEGIN")};
    if (table)
        script << QStringLiteral("CREATE TEMP TABLE kept AS SELECT * FROM %1").arg(name);
    // Dropping a table also drops its indexes and triggers. That is why the dependents' SQL is
    // replayed after the new definition and the copied rows.
    script << QStringLiteral("DROP %1 %2").arg(type.toUpper(), name) << definition;
    if (table)
        script << QStringLiteral("INSERT INTO %1 SELECT * FROM kept").arg(name) << QStringLiteral("DROP TABLE kept");
    for (const QVariantList& row : dependents->rows)
        script << row.at(0).toString();
    script << QStringLiteral("COMMIT");
    // The statements are joined with ";\n" and sent to sqlite3_exec, which runs them one after
    // another.
    return RunOn(file, script.join(QStringLiteral(";\n")), why);
}

// The file has to be open for setFileTime to apply. A failed QVERIFY here marks the test failed
// but returns only from this helper.
void SetModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// Registers the entry list as a metatype so QTest can use it as a data column. The macro must be
// used at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<MadeEntry>)

namespace {

// The database's file name in this edition.
QString DbName()
{
    // Just the file name, because the archive keeps the database at its top level and not under
    // "DB/".
    return QFileInfo(DatabaseFileName()).fileName();
}

// The three groups the rebuild tests check. Business tables are always emptied. Basic tables are
// emptied only when asked. The remaining tables must keep their rows.
const QStringList BasicTables = {"THP", "TBuy", "TBuyLinker"};
const QStringList BusinessTables = {"TPubMain", "TPubModel", "TRes", "TResFJ", "TResHP", "TResPara",
                                    "TSaleDetailed", "TSaleSuccess", "TRegisterMain", "TRegisterResDetail",
                                    "TRegisterUnionDetail", "TShowContent"};
const QStringList KeptTables = {"TPara", "TCastRate", "TExdPara", "TExdParaDetail", "TCalcField", "TWordModel",
                                "TFaceModel", "TWHBL", "TCustprovince", "TCustcity", "TEmployee"};
// Folders relative to the program folder. The rebuild empties the first list and must leave the
// second as it is.
const QStringList ClearedFolders = {"DB/ServerCustDoc", "DB/RegisterEnDoc", "DB/SaleEnDoc", "DB/FJImage"};
const QStringList KeptFolders = {"DB/HighPriceDoc", "DB/PubFJ", "DB/ModelFile", "DB/HPSelectBack"};

} // namespace

// Each test function gets a fresh program folder with its database from init(), and cleanup()
// discards it. No data crosses from one test to the next.
class TestSystemCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void rebuildClearsTheChosenTables_data();
    void rebuildClearsTheChosenTables();
    void failedRebuildChangesNothing_data();
    void failedRebuildChangesNothing();

    void passwordChecks_data();
    void passwordChecks();
    void changedPasswordSurvivesReload_data();
    void changedPasswordSurvivesReload();
    void passwordWithoutParameterRowIsNotChanged();

    void backupHoldsEveryFileByRelativeName();
    void backupOfTheSameDayUpdatesTheArchive();
    void killedBackupIsClearedAtTheNextStart_data();
    void killedBackupIsClearedAtTheNextStart();
    void failedBackupLeavesTheOldArchive_data();
    void failedBackupLeavesTheOldArchive();

    void restoreRefusesUnsafeArchives_data();
    void restoreRefusesUnsafeArchives();
    void restoreChecksTheArchivesDatabase_data();
    void restoreChecksTheArchivesDatabase();
    void restoreComparesWholeDefinitions_data();
    void restoreComparesWholeDefinitions();
    void restoreBringsAnEarlierReleaseUpToDate();
    void earlierFileGainsTheIdLimit_data();
    void earlierFileGainsTheIdLimit();
    void restoreRefusesTooManyEntries();
    void restoreBringsBackABackupWhole();
    void restoreKilledHalfWayLeavesDataAsItWas();
    void startAfterACutSwapPutsTheDataBack_data();
    void startAfterACutSwapPutsTheDataBack();
    void restoreRemovesALinkedStagingFolderAsALink();
    void restoreStagesBesideAnUnmarkedFolder();

private:
    // Puts one row into every grouped table and a file plus a nested file into every listed
    // folder, so each check has something to lose.
    void fillEveryTable();
    std::unique_ptr<TestAppDir> m_app;
};

void TestSystemCore::init()
{
    // A failure here fails the test before its body runs, which keeps a broken fixture from giving
    // misleading results.
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
}

void TestSystemCore::cleanup()
{
    // Destroying the fixture closes its database and removes the folder before the next init().
    m_app.reset();
}

// A failed check here marks the test failed but returns only from this helper. The caller then
// goes on with partly filled data.
void TestSystemCore::fillEveryTable()
{
    TestAppDir& app = *m_app;
    // THP gets its row through an explicit HPCode. Every other table takes a row of default
    // values, and its name is printed if that insert fails.
    QVERIFY(app.exec(QStringLiteral("Insert into THP (HPCode) values (501)")));
    for (const QString& t : BasicTables + BusinessTables + KeptTables)
        if (t != QLatin1String("THP"))
            QVERIFY2(app.exec(QStringLiteral("Insert into %1 default values").arg(t)), qPrintable(t));
    // Each folder gets "a.jpg" and "sub/b.txt", which gives three entries: the file, the subfolder
    // and the nested file.
    for (const QString& folder : ClearedFolders + KeptFolders) {
        QVERIFY(WriteFile(app.file(folder + QStringLiteral("/a.jpg")), "a"));
        QVERIFY(WriteFile(app.file(folder + QStringLiteral("/sub/b.txt")), "b"));
    }
}

void TestSystemCore::rebuildClearsTheChosenTables_data()
{
    QTest::addColumn<bool>("clearBasic");
    // Business tables are cleared in both rows. Only the second also clears THP, TBuy and
    // TBuyLinker.
    QTest::newRow("business only") << false;
    QTest::newRow("basic and business") << true;
}

void TestSystemCore::rebuildClearsTheChosenTables()
{
    QFETCH(bool, clearBasic);
    TestAppDir& app = *m_app;
    fillEveryTable();
    // Counts are taken after filling, so a kept table must show the same nonzero count afterwards.
    QMap<QString, int> before;
    for (const QString& t : BasicTables + KeptTables)
        before.insert(t, app.count(t));

    // The rebuild works on the open database and the program folder, the folder being where it
    // clears the picture and document subfolders.
    const Status done = Rebuild::ExecAllSQL(app.dm(), clearBasic, app.path());
    QVERIFY2(done, qPrintable(done.error()));

    for (const QString& t : BusinessTables)
        QVERIFY2(app.count(t) == 0, qPrintable(t));
    for (const QString& t : BasicTables)
        QVERIFY2(app.count(t) == (clearBasic ? 0 : before.value(t)), qPrintable(t));
    for (const QString& t : KeptTables)
        QVERIFY2(app.count(t) == before.value(t) && before.value(t) > 0, qPrintable(t));

    for (const QString& folder : ClearedFolders) {
        // A cleared folder loses its files at every depth but keeps its subfolder. Only the empty
        // "sub/" remains.
        QCOMPARE(FolderState(app.file(folder)), (QMap<QString, QByteArray>{{"sub/", {}}}));
    }
    for (const QString& folder : KeptFolders)
        QCOMPARE(FolderState(app.file(folder)).size(), 3);
}

void TestSystemCore::failedRebuildChangesNothing_data()
{
    QTest::addColumn<QString>("failing");
    // Rows where the rebuild fails: a statement late in the run, a statement run only when basic
    // tables are cleared, and the final COMMIT.
    QTest::newRow("a late statement") << "Delete from TShowContent";
    QTest::newRow("a basic statement") << "Delete from TBuyLinker";
    QTest::newRow("the commit") << "COMMIT";
}

void TestSystemCore::failedRebuildChangesNothing()
{
    QFETCH(QString, failing);
    TestAppDir& app = *m_app;
    fillEveryTable();
    QMap<QString, int> before;
    // Every grouped table is counted, so a partial clear in any group would show.
    for (const QString& t : BasicTables + BusinessTables + KeptTables)
        before.insert(t, app.count(t));
    // Journals are left out of the comparison because the failed transaction can still touch
    // "-wal" and "-shm" while the data stays the same.
    const auto files = FolderState(app.file(QStringLiteral("DB")), false);

    // The pattern is armed only around the one call, so the counts that follow run normally. The
    // test requires the rebuild to fail when it is armed.
    app.dm().SetFailPattern(failing);
    const Status done = Rebuild::ExecAllSQL(app.dm(), true, app.path());
    app.dm().SetFailPattern(QString());
    QVERIFY(!done);
    QVERIFY(!done.error().isEmpty());
    // No transaction may be left open after the failure, or later statements on the connection
    // would run inside it.
    QVERIFY(!app.dm().InTransaction());
    for (const QString& t : BasicTables + BusinessTables + KeptTables)
        QVERIFY2(app.count(t) == before.value(t), qPrintable(t));
    // The folders have to be untouched as well, so files must not be removed when the database
    // part fails.
    QCOMPARE(FolderState(app.file(QStringLiteral("DB")), false), files);
}

void TestSystemCore::passwordChecks_data()
{
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newTyped");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<int>("expected");
    using R = AdminPassword::CheckResult;
    // The stored password contains a quote, and case matters: "admin'1" is a wrong old password,
    // and "new" against "New" is a mismatch.
    QTest::newRow("right") << "Admin'1" << "new" << "new" << int(R::Ok);
    // An empty new password with an empty confirmation is accepted.
    QTest::newRow("empty new password") << "Admin'1" << "" << "" << int(R::Ok);
    QTest::newRow("wrong old") << "admin'1" << "new" << "new" << int(R::WrongOld);
    // With an empty old password and a mismatched pair, WrongOld is reported. The old password is
    // therefore judged before the new pair is compared.
    QTest::newRow("wrong old wins over mismatch") << "" << "new" << "other" << int(R::WrongOld);
    QTest::newRow("mismatch") << "Admin'1" << "new" << "New" << int(R::Mismatch);
}

void TestSystemCore::passwordChecks()
{
    QFETCH(QString, oldTyped);
    QFETCH(QString, newTyped);
    QFETCH(QString, confirm);
    QFETCH(int, expected);
    // The check compares the typed old password against the stored hash, never against clear text.
    const QString stored = HashAdminPassword(QStringLiteral("Admin'1"));
    QCOMPARE(int(AdminPassword::CheckPass(stored, oldTyped, newTyped, confirm)), expected);
}

void TestSystemCore::changedPasswordSurvivesReload_data()
{
    QTest::addColumn<QString>("password");
    // The rows cover quotes, non-ASCII text and the empty password, so storing needs no escaping
    // by the caller.
    QTest::newRow("plain") << "s3cret";
    QTest::newRow("with quotes") << "it's \"mine\"";
    QTest::newRow("chinese") << "管理员";
    QTest::newRow("empty") << "";
}

void TestSystemCore::changedPasswordSurvivesReload()
{
    QFETCH(QString, password);
    TestAppDir& app = *m_app;
    const Status saved = AdminPassword::SavePass(app.dm(), password);
    QVERIFY2(saved, qPrintable(saved.error()));
    // Never kept in the clear.
    const QString stored = app.value(QStringLiteral("Select ManagerPass from TPara")).toString();
    QVERIFY(IsHashedAdminPassword(stored));
    // Every string contains the empty string, so the "not in the clear" check is skipped when the
    // password is empty.
    QVERIFY(password.isEmpty() || !stored.contains(password));

    // The shared parameters are reset before the reload, so the later verification uses what
    // ParaStore::Read took from the file and not what SavePass left in memory.
    SysPara = TSysPara();
    Result<TSysPara> loaded = ParaStore::Read(app.dm());
    QVERIFY(loaded);
    QVERIFY(VerifyAdminPassword(password, loaded->ManagerPass));
    // One extra character must fail, so the verification is not one that accepts anything.
    QVERIFY(!VerifyAdminPassword(password + u'x', loaded->ManagerPass));
}

// With the parameter row deleted, SavePass has nothing to update and must fail. It must also leave
// the in-memory hash alone, so memory and file do not drift apart.
void TestSystemCore::passwordWithoutParameterRowIsNotChanged()
{
    TestAppDir& app = *m_app;
    QVERIFY(app.exec(QStringLiteral("Delete from TPara")));
    SysPara.ManagerPass = HashAdminPassword(QStringLiteral("old"));
    const QString before = SysPara.ManagerPass;
    QVERIFY(!AdminPassword::SavePass(app.dm(), QStringLiteral("new")));
    QCOMPARE(SysPara.ManagerPass, before);
}

void TestSystemCore::backupHoldsEveryFileByRelativeName()
{
    TestAppDir& app = *m_app;
    // Files at several depths and one with a non-ASCII name check that entries keep their relative
    // names and encoding.
    QVERIFY(WriteFile(app.file(QStringLiteral("DB/FJImage/12.JPG")), "picture"));
    QVERIFY(WriteFile(app.file(QStringLiteral("DB/ModelFile/3/face.TXT")), "deep"));
    QVERIFY(WriteFile(app.file(QStringLiteral("DB/拍品说明.txt")), "说明"));
    // Written after the open: it sits in the write-ahead log, which a copy of the file misses.
    QVERIFY(app.exec(QStringLiteral("Insert into TBuy (Name) values ('快照')")));
    // The "-wal" file must exist before the backup, or the test would not cover data still held in
    // the log.
    QVERIFY(QFileInfo::exists(DatabaseFileName() + QStringLiteral("-wal")));

    // Bak/20261213.PMBK is the program folder's daily archive name.
    const QString archive = app.file(QStringLiteral("Bak/20261213.PMBK"));
    const Status written = Backup::WriteArchive(app.file(QStringLiteral("DB")), archive, &app.dm());
    QVERIFY2(written, qPrintable(written.error()));

    QString unzipOut;
    QVERIFY2(UnzipTestPasses(archive, &unzipOut), qPrintable(unzipOut));
    const auto entries = ArchiveEntries(archive);
    // Names are relative to the DB folder, with the database at the top, and nothing else appears,
    // journals included.
    QCOMPARE(QSet<QString>(entries.keyBegin(), entries.keyEnd()),
             (QSet<QString>{DbName(), "FJImage/12.JPG", "ModelFile/3/face.TXT", "拍品说明.txt"}));
    for (auto it = entries.begin(); it != entries.end(); ++it)
        QVERIFY2(it->method == ZIP_CM_DEFLATE, qPrintable(it.key()));
    QCOMPARE(entries.value(QStringLiteral("ModelFile/3/face.TXT")).data, QByteArray("deep"));
    // Group and other read bits must both be clear, so only the owner can read the archive.
    QCOMPARE(QFile::permissions(archive) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // The stored database is whole and holds the row still in the log.
    QTemporaryDir out;
    // The database is opened from a copy with no journal beside it, so the row counts only if the
    // snapshot put it into the main file.
    const QString copy = out.filePath(DbName());
    QVERIFY(WriteFile(copy, entries.value(DbName()).data));
    TDM check;
    QString error;
    QVERIFY2(check.OpenFile(copy, &error), qPrintable(error));
    QCOMPARE(check.LookupValue(QStringLiteral("Select count(*) from TBuy where Name='快照'")).value.toInt(), 1);
    check.Close();
}

void TestSystemCore::backupOfTheSameDayUpdatesTheArchive()
{
    TestAppDir& app = *m_app;
    const QString db = app.file(QStringLiteral("DB"));
    // Ten minutes in the past, so files rewritten later clearly carry newer modification times.
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-600);
    for (const char* name : {"FJImage/same.jpg", "FJImage/changed.jpg", "FJImage/deleted.jpg"}) {
        QVERIFY(WriteFile(db + u'/' + QLatin1String(name), "first"));
        SetModified(db + u'/' + QLatin1String(name), earlier);
    }
    // The daily name is built from the date in yyyyMMdd form: 13 December 2026 gives
    // Bak/20261213.PMBK.
    const QString archive = Backup::AutoBackupFileName(app.path(), QDate(2026, 12, 13));
    QCOMPARE(archive, app.file(QStringLiteral("Bak/20261213.PMBK")));
    QVERIFY(Backup::WriteArchive(db, archive, &app.dm()));

    // changed.jpg gets new content and a new time, so the update must take it.
    QVERIFY(WriteFile(db + QStringLiteral("/FJImage/changed.jpg"), "second"));
    // same.jpg gets new content but an even older time. The archive keeps "first", which shows the
    // update judges by modification time and not by content.
    QVERIFY(WriteFile(db + QStringLiteral("/FJImage/same.jpg"), "touched but older"));
    SetModified(db + QStringLiteral("/FJImage/same.jpg"), earlier.addSecs(-60));
    // A file deleted from the folder stays in the archive, so the update only adds and replaces
    // entries.
    QVERIFY(QFile::remove(db + QStringLiteral("/FJImage/deleted.jpg")));
    QVERIFY(WriteFile(db + QStringLiteral("/FJImage/new.jpg"), "new"));
    QVERIFY(app.exec(QStringLiteral("Insert into TBuy (Name) values ('second')")));
    const Status written = Backup::WriteArchive(db, archive, &app.dm());
    QVERIFY2(written, qPrintable(written.error()));

    // Only the archive remains in Bak, with no temporary file or second archive from the update.
    QCOMPARE(QDir(app.file(QStringLiteral("Bak"))).entryList(QDir::Files), QStringList{"20261213.PMBK"});
    QVERIFY(UnzipTestPasses(archive));
    const auto entries = ArchiveEntries(archive);
    // Five entries: the database plus same, changed, deleted and new.
    QCOMPARE(entries.size(), 5);
    QCOMPARE(entries.value(QStringLiteral("FJImage/changed.jpg")).data, QByteArray("second"));
    QCOMPARE(entries.value(QStringLiteral("FJImage/same.jpg")).data, QByteArray("first"));
    QCOMPARE(entries.value(QStringLiteral("FJImage/deleted.jpg")).data, QByteArray("first"));
    QCOMPARE(entries.value(QStringLiteral("FJImage/new.jpg")).data, QByteArray("new"));
    // The database is always the newest snapshot.
    QTemporaryDir out;
    QVERIFY(WriteFile(out.filePath(DbName()), entries.value(DbName()).data));
    TDM check;
    QVERIFY(check.OpenFile(out.filePath(DbName())));
    QCOMPARE(check.LookupValue(QStringLiteral("Select count(*) from TBuy where Name='second'")).value.toInt(), 1);
    check.Close();
}

void TestSystemCore::killedBackupIsClearedAtTheNextStart_data()
{
    // "snapshot" kills the helper once exactly one database snapshot folder exists. "partial"
    // kills it once a partial archive file is found in a work folder.
    QTest::addColumn<QString>("killWhen");   // what must be there when the backup is killed
    QTest::newRow("while the database is copied") << "snapshot";
    QTest::newRow("while the archive is written") << "partial";
}

void TestSystemCore::killedBackupIsClearedAtTheNextStart()
{
    QFETCH(QString, killWhen);
    TestAppDir& app = *m_app;
    // Enough data that the backup is still running when it is killed.
    QVERIFY(app.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 48) "
                                    "Insert into TShowContent (Content) SELECT randomblob(1048576) FROM n")));
    const QString bak = app.file(QStringLiteral("Bak"));
    QVERIFY(WriteFile(bak + QStringLiteral("/20261212.PMBK"), "an archive of yesterday"));
    QVERIFY(WriteFile(bak + QStringLiteral("/notes.PMBK.txt"), "not ours"));
    // Files the user keeps there, named as a backup's temporary files used to be, or empty.
    QVERIFY(WriteFile(bak + QStringLiteral("/20261213.PMBK.backup"), "a copy put aside by hand"));
    QVERIFY(WriteFile(bak + QStringLiteral("/20261213.pmbk.Ab12Cd"), "another"));
    QVERIFY(WriteFile(bak + QStringLiteral("/blank.PMBK"), ""));
    // Bak, decoys included, is recorded before the run and must match afterwards. So must the data
    // folder without journals.
    const auto keptBefore = FolderState(bak);
    const auto dataBefore = FolderState(app.file(QStringLiteral("DB")), false);

    const QString archive = bak + QStringLiteral("/20261213.PMBK");
    const QRegularExpression partialName(QStringLiteral("^20261213\\.PMBK\\.\\w{6}$"));
    // What the backup has under way: its work folders, and what lies in them.
    auto leftovers = [&] {
        QStringList found;
        for (const QString& d : QDir(app.path()).entryList({QStringLiteral("DB.snapshot-*")}, QDir::Dirs))
            found << d;
        for (const QString& d : QDir(bak).entryList({QStringLiteral(".pmbk-work-*")}, QDir::Dirs | QDir::Hidden)) {
            found << d;
            for (const QString& f : QDir(bak + u'/' + d).entryList(QDir::Files | QDir::Hidden))
                found << d + u'/' + f;
        }
        for (const QString& f : QDir(bak).entryList(QDir::Files | QDir::Hidden))
            if (f == QLatin1String("20261213.PMBK"))
                found << f;
        return found;
    };

    QProcess helper;
    helper.start(QStringLiteral(PM_RESTORE_HELPER), {QStringLiteral("--backup"), archive, app.path()});
    QVERIFY(helper.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    QString partial;
    bool reached = false;
    // Polls every half millisecond for at most 60 seconds. The loop stops once the kill point is
    // reached or the helper has ended by itself.
    while (helper.state() == QProcess::Running && clock.elapsed() < 60000 && !reached) {
        const QStringList found = leftovers();
        for (const QString& f : found)
            if (partialName.match(QFileInfo(f).fileName()).hasMatch())
                partial = f;
        reached = killWhen == QLatin1String("partial") ? !partial.isEmpty()
                                                        : found.filter(QStringLiteral("DB.snapshot-")).size() == 1;
        if (!reached)
            QThread::usleep(500);
    }
    // kill() ends the helper without letting it clean up. CrashExit confirms it did not finish or
    // exit normally first.
    helper.kill();
    helper.waitForFinished();
    QVERIFY2(reached, "the backup ended before it could be killed");
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    // Something must be left over, or the cleanup below would have nothing to prove.
    QVERIFY(!leftovers().isEmpty());
    if (!partial.isEmpty()) {
        // Owner-only from its first byte.
        QCOMPARE(QFile::permissions(bak + u'/' + partial) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // RemoveLeftovers is the start-up sweep. It must remove every leftover while Bak otherwise,
    // and the data, stay byte-for-byte the same.
    Backup::RemoveLeftovers(app.path());
    QCOMPARE(leftovers(), QStringList{});
    QCOMPARE(FolderState(bak), keptBefore);
    QCOMPARE(FolderState(app.file(QStringLiteral("DB")), false), dataBefore);
}

void TestSystemCore::failedBackupLeavesTheOldArchive_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QByteArray>("present");   // what lies there before, "" nothing
    // In the first row the folder does not exist, so nothing can be written and nothing may be
    // created. In the second, a file that is not a zip archive already holds the target name.
    QTest::newRow("missing folder") << "NoSuchFolder/x.Pmbk" << QByteArray();
    QTest::newRow("not an archive") << "Bak/20261213.PMBK" << QByteArray("not a zip archive at all");
}

void TestSystemCore::failedBackupLeavesTheOldArchive()
{
    QFETCH(QString, archive);
    QFETCH(QByteArray, present);
    TestAppDir& app = *m_app;
    const QString path = app.file(archive);
    if (!present.isEmpty())
        QVERIFY(WriteFile(path, present));
    // The backup must fail in both rows.
    QVERIFY(!Backup::WriteArchive(app.file(QStringLiteral("DB")), path, &app.dm()));
    // Whatever was there before remains byte-for-byte. For the missing folder that means no file
    // at all.
    QCOMPARE(ReadAllBytes(path), present);
    // The target's folder holds exactly the earlier file, or nothing, so no temporary file is left
    // behind.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), present.isEmpty() ? 0 : 1);
}

void TestSystemCore::restoreRefusesUnsafeArchives_data()
{
    // Each row lists the crafted entries and one path relative to the program folder that
    // extraction must not create.
    QTest::addColumn<QList<MadeEntry>>("entries");
    QTest::addColumn<QString>("outside");   // a path below the program folder that must not appear
    // "@db" stands for the bytes of a sound database of the program.
    const QByteArray db = "@db";
    // "../x.txt" from the staging folder, or from DB, would land in the program folder as x.txt,
    // which the row then checks for.
    QTest::newRow("parent folder") << QList<MadeEntry>{{DbName(), db}, {"../x.txt", "evil"}} << "x.txt";
    QTest::newRow("parent inside a name") << QList<MadeEntry>{{DbName(), db}, {"FJImage/../../y.txt", "evil"}} << "y.txt";
    QTest::newRow("absolute") << QList<MadeEntry>{{DbName(), db}, {"/tmp/pm-restore-absolute.txt", "evil"}} << "";
    // A link entry pointing at "/etc". Following it would let later entries write outside the
    // data.
    QTest::newRow("link") << QList<MadeEntry>{{DbName(), db}, {"FJImage/l", "/etc", true}} << "";
    QTest::newRow("not a database") << QList<MadeEntry>{{DbName(), "plain text"}, {"FJImage/a.jpg", "a"}} << "";
    QTest::newRow("no database") << QList<MadeEntry>{{"FJImage/a.jpg", "a"}} << "";
    // "FJImage/a" as a file and also as the folder of "FJImage/a/b.jpg": the two entries cannot
    // both be extracted.
    QTest::newRow("a name both a file and a folder")
        << QList<MadeEntry>{{DbName(), db}, {"FJImage/a", "file"}, {"FJImage/a/b.jpg", "below"}} << "";
}

void TestSystemCore::restoreRefusesUnsafeArchives()
{
    QFETCH(QList<MadeEntry>, entries);
    QFETCH(QString, outside);
    TestAppDir& app = *m_app;
    QVERIFY(WriteFile(app.file(QStringLiteral("DB/FJImage/old.jpg")), "old"));
    // A full checkpoint moves the log into the main file, so the database bytes copied into the
    // archive hold every committed row.
    QVERIFY(app.exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)")));
    for (MadeEntry& e : entries)
        if (e.data == "@db")
            e.data = ReadAllBytes(DatabaseFileName());
    const QString archive = app.file(QStringLiteral("Bak/bad.Pmbk"));
    QVERIFY(MakeArchive(archive, entries));
    const auto before = FolderState(app.file(QStringLiteral("DB")));

    bool released = false;
    // Starting from Write, which a refusal of the archive must not report, proves that
    // RestoreArchive sets the cause itself.
    Restore::Cause cause = Restore::Cause::Write;
    const Status restored = Restore::RestoreArchive(archive, app.path(), [&released] { released = true; }, {}, &cause);
    QVERIFY(!restored);
    // The archive is at fault, and the message will say so.
    QCOMPARE(cause, Restore::Cause::Archive);
    // The release callback never ran, so the refusal happens before the open database is closed
    // and anything is swapped.
    QVERIFY(!released);
    QCOMPARE(FolderState(app.file(QStringLiteral("DB"))), before);
    // No staging folder may remain after a refusal, or the next start would find leftover work.
    QVERIFY(!QFileInfo::exists(Restore::StagingFolder(app.path())));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/pm-restore-absolute.txt")));
    if (!outside.isEmpty())
        QVERIFY(!QFileInfo::exists(app.file(outside)));
    // The database is still the one that was open.
    QVERIFY(app.dm().IsOpen());
    // The open database still answers, with its one parameter row.
    QCOMPARE(app.count(QStringLiteral("TPara")), 1);
}

void TestSystemCore::restoreChecksTheArchivesDatabase_data()
{
    // Each row builds a database, changes it, optionally damages a page, optionally adds an
    // oversized entry, and names the text the refusal must contain.
    QTest::addColumn<bool>("foreign");      // start from an empty file, not the program's database
    QTest::addColumn<QString>("sql");       // run on the database before it goes into the archive
    QTest::addColumn<bool>("damagePage");   // overwrite the middle of a table's root page
    QTest::addColumn<int>("extraKiB");      // a zero-filled picture of that size, 1 MiB allowed
    QTest::addColumn<QString>("reason");    // in the error; empty: the restore goes through
    // Damage that is only visible through SQLite's integrity check, since the file header stays
    // valid.
    QTest::newRow("damaged table page") << false << "" << true << 0 << "integrity check";
    QTest::newRow("foreign database with a TPara table")
        << true << "create table TPara(x)" << false << 0 << "a table that differs from the program's: TPara";
    QTest::newRow("a table missing") << false << "DROP TABLE TRes" << false << 0 << "no table TRes";
    QTest::newRow("a table of its own") << false << "CREATE TABLE Stolen(x)" << false << 0
                                        << "a table the program does not define: Stolen";
    QTest::newRow("a trigger of its own")
        << false << "CREATE TRIGGER TR_Price AFTER INSERT ON TSaleSuccess BEGIN UPDATE TSaleSuccess SET Price=1 WHERE ID=new.ID; END"
        << false << 0 << "a trigger the program does not define: TR_Price";
    QTest::newRow("the program's trigger with another body")
        << false
        << "DROP TRIGGER TR_TSaleDetailed_HistoryInsert; CREATE TRIGGER TR_TSaleDetailed_HistoryInsert AFTER INSERT "
           "ON TSaleDetailed BEGIN DELETE FROM TSaleSuccess; END"
        << false << 0 << "a trigger that differs from the program's: TR_TSaleDetailed_HistoryInsert";
    QTest::newRow("a view of its own") << false << "CREATE VIEW V_Extra AS SELECT 1" << false << 0
                                       << "a view the program does not define: V_Extra";
    QTest::newRow("an index of its own") << false << "CREATE UNIQUE INDEX IX_Extra ON TRes(PubID, ID)" << false << 0
                                         << "an index the program does not define: IX_Extra";
    // A generated column is refused even though the table keeps its name.
    QTest::newRow("a generated column") << false
        << "DROP TABLE TShowContent; CREATE TABLE TShowContent (ID INTEGER PRIMARY KEY, "
           "x TEXT GENERATED ALWAYS AS (1))"
        << false << 0 << "a table that differs from the program's: TShowContent";
    QTest::newRow("the parties' search index made another way")
        << false
        << "DROP TABLE TBuySearch; CREATE VIRTUAL TABLE TBuySearch USING fts5(Name, Code, tokenize = 'unicode61')"
        << false << 0 << "a table that differs from the program's: TBuySearch";
    // 2048 KiB of zeros against the 1 MiB limit set below.
    QTest::newRow("an entry that inflates past the limit") << false << "" << false << 2048 << "inflate";
    // What an earlier release wrote: the deal history, the parties' search index, the
    // registration totals and their triggers came later.
    QTest::newRow("earlier shape")
        << false
        << "DROP TRIGGER TR_TSaleDetailed_HistoryInsert; DROP TRIGGER TR_TSaleDetailed_HistoryDelete; "
           "DROP TRIGGER TR_TSaleDetailed_HistoryUpdate; DROP TABLE TSaleDetailedHistory; "
           "DROP INDEX IX_TSaleSuccess_BillSerial; "
           "DROP TRIGGER TR_TBuy_SearchInsert; DROP TRIGGER TR_TBuy_SearchDelete; DROP TRIGGER TR_TBuy_SearchUpdate; "
           "DROP TABLE TBuySearch; DROP TRIGGER TR_TRegisterMain_TotalsInsert; "
           "DROP TRIGGER TR_TRegisterMain_TotalsDelete; DROP TRIGGER TR_TRegisterMain_TotalsUpdate; "
           "DROP TABLE TRegisterTotals"
        << false << 0 << "";
}

void TestSystemCore::restoreChecksTheArchivesDatabase()
{
    QFETCH(bool, foreign);
    QFETCH(QString, sql);
    QFETCH(bool, damagePage);
    QFETCH(int, extraKiB);
    QFETCH(QString, reason);
    TestAppDir& app = *m_app;
    // Rows enough for the lots to span several pages.
    QVERIFY(app.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                    "Insert into TRes (ResName) SELECT printf('%.200c', char(97 + i % 26)) FROM n")));
    QVERIFY(WriteFile(app.file(QStringLiteral("DB/FJImage/old.jpg")), "old"));

    QTemporaryDir work;
    const QString made = work.filePath(DbName());
    // A foreign file is an empty database given only the row's SQL, so the TPara it holds is not
    // the program's.
    if (foreign) {
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(made).constData(), &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    } else {
        // VACUUM INTO writes the live database, log included, to one fresh file that can be
        // changed without touching the fixture.
        QVERIFY(app.exec(QStringLiteral("VACUUM INTO ?"), {made}));
        if (!sql.isEmpty()) {
            sqlite3* raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(made).constData(), &raw), SQLITE_OK);
            char* msg = nullptr;
            const int rc = sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &msg);
            const QString why = QString::fromUtf8(msg ? msg : "");
            sqlite3_free(msg);
            sqlite3_close(raw);
            QVERIFY2(rc == SQLITE_OK, qPrintable(why));
        }
    }
    QByteArray bytes = ReadAllBytes(made);
    if (damagePage) {
        TDM probe;
        QVERIFY(probe.OpenFile(made));
        // The table's root page number and the page size locate the bytes to damage.
        const int root = probe.LookupValue(QStringLiteral("Select rootpage from sqlite_master where name='TRes'")).value.toInt();
        const int pageSize = probe.LookupValue(QStringLiteral("PRAGMA page_size")).value.toInt();
        probe.Close();
        QVERIFY(root > 1);
        bytes = ReadAllBytes(made);   // as the probe left it
        // Pages are numbered from 1, so page n starts at (n - 1) times the page size. With root 5
        // and 4096-byte pages, `at` is 16392, eight bytes into that page, past the page start and
        // away from the file header.
        const qsizetype at = qsizetype(root - 1) * pageSize + 8;
        QVERIFY(at + 64 <= bytes.size());
        // 64 bytes of 0x7f overwrite part of the page, which the integrity check has to catch.
        bytes.replace(at, 64, QByteArray(64, '\x7f'));
    }
    QList<MadeEntry> entries{{DbName(), bytes}, {QStringLiteral("FJImage/new.jpg"), "new"}};
    if (extraKiB > 0)
        entries.append({QStringLiteral("FJImage/huge.bin"), QByteArray(extraKiB * 1024, '\0')});
    const QString archive = app.file(QStringLiteral("Bak/crafted.PMBK"));
    QVERIFY(MakeArchive(archive, entries));
    // The live database is checkpointed before its folder is recorded, so the recorded state,
    // journals included, is settled when the restore runs.
    QVERIFY(app.exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)")));
    const auto before = FolderState(app.file(QStringLiteral("DB")));

    Restore::Options options;
    // 1 << 20 is 1048576 bytes, so one 2 MiB entry is over the limit while the database and small
    // pictures stay under it.
    options.maxExtractedBytes = 1 << 20;
    bool released = false;
    // The callback marks that the restore reached the swap and closes the fixture's database,
    // which the swap needs released.
    const Status restored = Restore::RestoreArchive(archive, app.path(), [&] {
        released = true;
        app.dm().Close();
    }, options);
    // Whether it succeeds or fails, the staging folder must be gone afterwards.
    QVERIFY(!QFileInfo::exists(Restore::StagingFolder(app.path())));
    if (reason.isEmpty()) {
        QVERIFY2(restored, qPrintable(restored.error()));
        // The program's next start brings the file up to the current shape.
        QVERIFY(app.dm().OpenFile(DatabaseFileName()));
        QVERIFY(app.dm().LookupValue(QStringLiteral("Select count(*) from sqlite_master where name='TSaleDetailedHistory'")).value.toInt() == 1);
        QCOMPARE(app.count(QStringLiteral("TBuySearch")), app.count(QStringLiteral("TBuy")));
        // All 300 lots came through.
        QCOMPARE(app.count(QStringLiteral("TRes")), 300);
        QCOMPARE(ReadAllBytes(app.file(QStringLiteral("DB/FJImage/new.jpg"))), QByteArray("new"));
        return;
    }
    QVERIFY(!restored);
    QVERIFY2(restored.error().contains(reason), qPrintable(restored.error()));
    // Refusals happen before the release, and both the data folder and the open database stay
    // exactly as they were.
    QVERIFY(!released);
    QCOMPARE(FolderState(app.file(QStringLiteral("DB"))), before);
    QVERIFY(app.dm().IsOpen());
}

void TestSystemCore::restoreComparesWholeDefinitions_data()
{
    QTest::addColumn<QString>("sql");            // run first on the archive's database
    QTest::addColumn<QStringList>("redefine");   // see Redefine
    QTest::addColumn<QString>("reason");         // in the error; empty: the restore goes through
    // The rows change either the SQL run on the copy or its stored definitions through Redefine,
    // then name the refusal text, or nothing when the restore must go through.
    const QString otherCust = QStringLiteral("OtherCust REAL NOT NULL DEFAULT 0");
    const QString nbsp = QString(QChar(0x00A0));
    QTest::newRow("a deal replaces the announcement's earlier one")
        << "" << QStringList{"TSaleSuccess", otherCust, otherCust + ",\n  UNIQUE (PubID) ON CONFLICT REPLACE"}
        << "a table that differs from the program's: TSaleSuccess";
    QTest::newRow("bids above a sum refused")
        << "" << QStringList{"TSaleDetailed", "Total REAL NOT NULL DEFAULT 0", "Total REAL NOT NULL DEFAULT 0 CHECK (Total < 50)"}
        << "a table that differs from the program's: TSaleDetailed";
    // WITHOUT ROWID cannot coexist with AUTOINCREMENT in SQLite, so both edits are needed to get a
    // table SQLite accepts.
    QTest::newRow("deals without row IDs")
        << "" << QStringList{"TSaleSuccess", "ID INTEGER PRIMARY KEY AUTOINCREMENT", "ID INTEGER PRIMARY KEY",
                             otherCust + "\n)", otherCust + "\n) WITHOUT ROWID"}
        << "a table that differs from the program's: TSaleSuccess";
    QTest::newRow("lots stored as sold")
        << "" << QStringList{"TRes", "SaleStu INTEGER NOT NULL DEFAULT 0", "SaleStu INTEGER NOT NULL DEFAULT 1"}
        << "a table that differs from the program's: TRes";
    // UNIQUE with ON CONFLICT REPLACE is refused, while plain UNIQUE, as in the row further down,
    // goes through.
    QTest::newRow("consignor codes unique another way")
        << "" << QStringList{"TBuy", "Code TEXT,", "Code TEXT UNIQUE ON CONFLICT REPLACE,"}
        << "a table that differs from the program's: TBuy";
    // To SQLite a no-break space is part of a name: the view's column is no longer "ID", and the
    // trigger names a table that does not exist, so every new party fails.
    QTest::newRow("a view's column renamed by a no-break space")
        << "" << QStringList{"V_Sale", "s.ID AS ID", "s.ID AS" + nbsp + "ID"}
        << "a view that differs from the program's: V_Sale";
    QTest::newRow("a trigger's body with a no-break space")
        << "" << QStringList{"TR_TBuy_SearchInsert", "NEW.Name, NEW.Code", "NEW.Name," + nbsp + "NEW.Code"}
        << "a trigger that differs from the program's: TR_TBuy_SearchInsert";
    // The sequence set to the largest 64-bit value, so no further row could be numbered.
    QTest::newRow("the deals' sequence at its end")
        << "INSERT INTO TSaleSuccess DEFAULT VALUES; DELETE FROM TSaleSuccess; "
           "UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'TSaleSuccess'"
        << QStringList{} << "the sequence of TSaleSuccess stands at 9223372036854775807";
    // Written by another tool: the program itself numbers no row past 2^31 - 1.
    QTest::newRow("a party numbered beyond the IDs the program holds")
        << "DROP TRIGGER TR_TBuy_IdLimit; INSERT INTO TBuy (ID, Name) VALUES (3000000000, 'far')" << QStringList{}
        << "the sequence of TBuy stands at 3000000000";
    // 2147483648 is 2^31, one past the largest ID the program keeps.
    QTest::newRow("the deals' sequence one past the IDs the program holds")
        << "INSERT INTO TSaleSuccess DEFAULT VALUES; DELETE FROM TSaleSuccess; "
           "UPDATE sqlite_sequence SET seq = 2147483648 WHERE name = 'TSaleSuccess'"
        << QStringList{} << "the sequence of TSaleSuccess stands at 2147483648";
    // Fewer than 2^24 IDs left: the program could not go on from it for long.
    QTest::newRow("the deals' sequence at the margin below the IDs the program holds")
        << "INSERT INTO TSaleSuccess DEFAULT VALUES; DELETE FROM TSaleSuccess; "
           "UPDATE sqlite_sequence SET seq = 2130706432 WHERE name = 'TSaleSuccess'"
        << QStringList{} << "the sequence of TSaleSuccess stands at 2130706432";
    // A table given IDs directly, without a sequence, is judged by the largest ID it holds against
    // the same margin.
    QTest::newRow("a city numbered at the margin")
        << "INSERT INTO TCustcity (ID, city) VALUES (2130706432, '远方')" << QStringList{}
        << "table tcustcity holds the ID 2130706432";
    // Without a parameter row there is nothing to carry the password in force into.
    QTest::newRow("no parameter row") << "DELETE FROM TPara" << QStringList{} << "no parameter row";
    // What goes through: other blanks and comments, statistics (dropped), the consignors' unique
    // codes of the first release, and deletions that leave a sequence ahead of its rows.
    QTest::newRow("other blanks and comments")
        << "" << QStringList{"TSaleSuccess", "  Total REAL NOT NULL", "\t/* the deal's sum */\r\n  Total   REAL NOT NULL"}
        << "";
    // ANALYZE creates the statistics tables and one row is planted in them. They pass the check
    // and are dropped in the restored file.
    QTest::newRow("statistics")
        << "ANALYZE; DELETE FROM sqlite_stat1; "
           "INSERT INTO sqlite_stat1 VALUES ('TSaleSuccess', 'IX_TSaleSuccess_Pub', '1000000 1 1')"
        << QStringList{} << "";
    QTest::newRow("consignor codes unique as the first release made them")
        << "" << QStringList{"TBuy", "Code TEXT,", "Code TEXT UNIQUE,"} << "";
    // Two deals added and deleted leave the sequence at 2 with an empty table, a normal state that
    // must pass.
    QTest::newRow("the newest deals deleted")
        << "INSERT INTO TSaleSuccess DEFAULT VALUES; INSERT INTO TSaleSuccess DEFAULT VALUES; DELETE FROM TSaleSuccess"
        << QStringList{} << "";
    // A database far along its IDs, as the program may come to itself: it goes on, and so do
    // the backups of it.
    QTest::newRow("the deals' sequence at 2^30")
        << "INSERT INTO TSaleSuccess DEFAULT VALUES; DELETE FROM TSaleSuccess; "
           "UPDATE sqlite_sequence SET seq = 1073741824 WHERE name = 'TSaleSuccess'"
        << QStringList{} << "";
    // Room for the one deal below: its backup lies at the margin's last ID and still restores.
    QTest::newRow("the deals' sequence just below the margin")
        << "INSERT INTO TSaleSuccess DEFAULT VALUES; DELETE FROM TSaleSuccess; "
           "UPDATE sqlite_sequence SET seq = 2130706430 WHERE name = 'TSaleSuccess'"
        << QStringList{} << "";
}

void TestSystemCore::restoreComparesWholeDefinitions()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, redefine);
    QFETCH(QString, reason);
    TestAppDir& app = *m_app;
    // A known party and a password of the backup's own, so the success path can check that rows
    // come from the archive and the password does not.
    QVERIFY(app.exec(QStringLiteral("Insert into TBuy (Name, Code) values ('backed up', 'K1')")));
    QVERIFY(SetAdminPassword(app.dm(), QStringLiteral("in the backup")));

    QTemporaryDir work;
    const QString made = work.filePath(DbName());
    // The copy receives the row SQL first and then the redefinition, matching the column order in
    // the data.
    QVERIFY(app.exec(QStringLiteral("VACUUM INTO ?"), {made}));
    QString why;
    if (!sql.isEmpty())
        QVERIFY2(RunOn(made, sql, &why), qPrintable(why));
    if (!redefine.isEmpty())
        QVERIFY2(Redefine(made, redefine, &why), qPrintable(why));
    const QString archive = app.file(QStringLiteral("Bak/crafted.PMBK"));
    QVERIFY(MakeArchive(archive, {{DbName(), ReadAllBytes(made)}, {QStringLiteral("FJImage/new.jpg"), "new"}}));
    QVERIFY(app.exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)")));
    const auto before = FolderState(app.file(QStringLiteral("DB")));

    Restore::Options options;
    // The hash of the password in force. The restored parameter row must take it in place of the
    // archive's.
    options.adminPassword = HashAdminPassword(QStringLiteral("in force"));
    bool released = false;
    Restore::Cause cause = Restore::Cause::Write;
    const Status restored = Restore::RestoreArchive(archive, app.path(), [&] {
        released = true;
        app.dm().Close();
    }, options, &cause);
    QVERIFY(!QFileInfo::exists(Restore::StagingFolder(app.path())));
    if (reason.isEmpty()) {
        QVERIFY2(restored, qPrintable(restored.error()));
        QString error;
        QVERIFY2(app.dm().OpenFile(DatabaseFileName(), &error), qPrintable(error));
        QCOMPARE(app.count(QStringLiteral("TBuy"), QStringLiteral("Name='backed up'")), 1);
        // Statistics tables from the archive must be gone once the restored file is opened.
        QCOMPARE(app.count(QStringLiteral("sqlite_master"), QStringLiteral("name like 'sqlite_stat%'")), 0);
        const QString stored = app.value(QStringLiteral("Select ManagerPass from TPara")).toString();
        QVERIFY(VerifyAdminPassword(QStringLiteral("in force"), stored));
        QVERIFY(!VerifyAdminPassword(QStringLiteral("in the backup"), stored));
        // New rows still get new IDs, and a backup of what the program goes on with restores.
        QVERIFY(app.insert(QStringLiteral("Insert into TSaleSuccess (PubID) values (1)")).toLongLong() > 0);
        const QString next = app.file(QStringLiteral("Bak/next.PMBK"));
        // The restored data, with that new row, is backed up and restored again with the same
        // options, so a file accepted once stays accepted.
        QVERIFY(Backup::WriteArchive(app.file(QStringLiteral("DB")), next, &app.dm()));
        const Status again = Restore::RestoreArchive(next, app.path(), [&] { app.dm().Close(); }, options);
        QVERIFY2(again, qPrintable(again.error()));
        return;
    }
    QVERIFY(!restored);
    QVERIFY2(restored.error().contains(reason), qPrintable(restored.error()));
    // Every refusal in these rows is blamed on the archive, and the open database and data folder
    // stay untouched.
    QCOMPARE(cause, Restore::Cause::Archive);
    QVERIFY(!released);
    QCOMPARE(FolderState(app.file(QStringLiteral("DB"))), before);
    QVERIFY(app.dm().IsOpen());
}

void TestSystemCore::restoreBringsAnEarlierReleaseUpToDate()
{
    TestAppDir& app = *m_app;
    // The first release's schema comes from a script in the test data, and RunOn creates the file
    // it is run on.
    QFile script(QStringLiteral(PM_TEST_DATA_DIR "/system/schema-first-release.sql"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    QTemporaryDir work;
    const QString made = work.filePath(DbName());
    QString why;
    QVERIFY2(RunOn(made, QString::fromUtf8(script.readAll()), &why), qPrintable(why));
    // What that release stored: a consignor, a bidder, a lot with its bid and deal, a registration.
    QVERIFY2(RunOn(made,
                   QStringLiteral(
                       "INSERT INTO TBuy (Name, Code) VALUES ('老客户', 'C-1'), ('竞买人', 'B-7');"
                       "INSERT INTO TPubMain (PubCode) VALUES ('2024-01');"
                       "INSERT INTO TRes (ResName, PubID, ProvID, SaleStu) VALUES ('青花瓷瓶', 1, 1, 1);"
                       "INSERT INTO TSaleDetailed (PubID, ResID, DvpID, HPCode, Price, Total, ZCR) "
                       "  VALUES (1, 1, 2, 8, 12, 12, '王');"
                       "INSERT INTO TSaleSuccess (BillID, PubID, ResID, DvpID, HpCode, Total) "
                       "  VALUES ('2024-0001', 1, 1, 2, 8, 12);"
                       "INSERT INTO TRegisterMain (DvpID, PubNo, EarnestMoney) VALUES (2, '2024-01', 5);"),
                   &why),
             qPrintable(why));
    const QString archive = app.file(QStringLiteral("Bak/first-release.PMBK"));
    QVERIFY(MakeArchive(archive, {{DbName(), ReadAllBytes(made)}, {QStringLiteral("FJImage/1.jpg"), "lot"}}));

    Restore::Options options;
    options.adminPassword = HashAdminPassword(QStringLiteral("in force"));
    const Status restored = Restore::RestoreArchive(archive, app.path(), [&] { app.dm().Close(); }, options);
    QVERIFY2(restored, qPrintable(restored.error()));

    // The next start brings it up to the current shape, the derived tables filled.
    QString error;
    QVERIFY2(app.dm().OpenFile(DatabaseFileName(), &error), qPrintable(error));
    // The upgraded file passes the same check a restore applies, reported as an empty problem
    // text.
    QCOMPARE(Restore::StagedDatabaseProblem(DatabaseFileName()), QString());
    QCOMPARE(app.count(QStringLiteral("TSaleSuccess"), QStringLiteral("BillID='2024-0001'")), 1);
    // The search index, the history of the bid's ZCR field and the registration totals are filled
    // from rows that existed before those tables did.
    QCOMPARE(app.count(QStringLiteral("TBuySearch"), QStringLiteral("TBuySearch MATCH '老客户'")), 1);
    QCOMPARE(app.count(QStringLiteral("TSaleDetailedHistory"), QStringLiteral("Field='ZCR' and Value='王'")), 1);
    QCOMPARE(app.value(QStringLiteral("Select Registrations from TRegisterTotals")).toInt(), 1);
    QCOMPARE(ReadAllBytes(app.file(QStringLiteral("DB/FJImage/1.jpg"))), QByteArray("lot"));
    QVERIFY(VerifyAdminPassword(QStringLiteral("in force"),
                                app.value(QStringLiteral("Select ManagerPass from TPara")).toString()));
}

void TestSystemCore::earlierFileGainsTheIdLimit_data()
{
    // A row past the last ID, numbered by SQLite's sequence or given its ID as the off-site
    // download gives the cities theirs.
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("table");
    QTest::newRow("a bid after the sequence's last")
        << "Insert into sqlite_sequence (name, seq) values ('TSaleDetailed', 2147483647)"
        << "Insert into TSaleDetailed (PubID, ZCR) values (1, '王')" << "TSaleDetailed";
    QTest::newRow("a city given an ID past the last") << ""
        << "Insert into TCustcity (ID, city) values (2147483648, '远方')" << "TCustcity";
}

void TestSystemCore::earlierFileGainsTheIdLimit()
{
    QFETCH(QString, prepare);
    QFETCH(QString, insert);
    QFETCH(QString, table);
    TestAppDir& app = *m_app;
    // A file of a release before the limit: none of its triggers.
    const int tables = app.value(QStringLiteral("Select count(*) from sqlite_master where type='table' and sql glob "
                                                "'*ID INTEGER PRIMARY KEY*'")).toInt();
    const int limits = app.count(QStringLiteral("sqlite_master"), QStringLiteral("type='trigger' and name like '%\\_IdLimit' escape '\\'"));
    QCOMPARE(limits, tables);
    QSqlQuery names = *app.dm().Select(QStringLiteral("Select name from sqlite_master where name like '%\\_IdLimit' escape '\\'"));
    QStringList drops;
    while (names.next())
        drops << QStringLiteral("Drop trigger ") + names.value(0).toString();
    // The reading query is finished before the drops run on the same connection.
    names = QSqlQuery();
    for (const QString& drop : std::as_const(drops))
        QVERIFY(app.exec(drop));
    const QString file = app.dm().FileName();
    // Closing and reopening is what adds the triggers back, so a file from before the limit gains
    // all of them, as the count checks.
    app.dm().Close();
    QString error;
    QVERIFY2(app.dm().OpenFile(file, &error), qPrintable(error));
    QCOMPARE(app.count(QStringLiteral("sqlite_master"), QStringLiteral("type='trigger' and name like '%\\_IdLimit' escape '\\'")), tables);

    if (!prepare.isEmpty())
        QVERIFY(app.exec(prepare));
    const int before = app.count(table);
    const int history = app.count(QStringLiteral("TSaleDetailedHistory"));
    // The insert must fail, and IdLimitCause turns SQLite's error into the program's message
    // naming the table and the limit 2147483647.
    QVERIFY(!app.dm().Exec(insert, {}, &error));
    QCOMPARE(IdLimitCause(error),
             QStringLiteral("表 %1 的记录编号已用尽（上限 2147483647），不能再存储新的记录。").arg(table));
    // Neither a row nor a history entry is added, so the refusal undoes the whole statement,
    // including what a history trigger would have written.
    QCOMPARE(app.count(table), before);
    QCOMPARE(app.count(QStringLiteral("TSaleDetailedHistory")), history);
}

void TestSystemCore::restoreRefusesTooManyEntries()
{
    TestAppDir& app = *m_app;
    QVERIFY(app.exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)")));
    // The checkpointed database plus 50 pictures makes 51 entries.
    QList<MadeEntry> entries{{DbName(), ReadAllBytes(DatabaseFileName())}};
    for (int i = 0; i < 50; ++i)
        entries.append({QStringLiteral("FJImage/%1.jpg").arg(i), "x"});
    const QString archive = app.file(QStringLiteral("Bak/many.PMBK"));
    QVERIFY(MakeArchive(archive, entries));
    const auto before = FolderState(app.file(QStringLiteral("DB")));

    Restore::Options options;
    options.maxEntries = 50;
    // Starting from Archive proves the count limit is reported as its own cause and not as a fault
    // in the archive.
    Restore::Cause cause = Restore::Cause::Archive;
    const Status restored = Restore::RestoreArchive(archive, app.path(), [&] { app.dm().Close(); }, options, &cause);
    QVERIFY(!restored);
    QCOMPARE(cause, Restore::Cause::TooManyEntries);
    // The message gives the actual count, 51, not the limit.
    QVERIFY2(restored.error().contains(QLatin1String("51 entries")), qPrintable(restored.error()));
    QCOMPARE(FolderState(app.file(QStringLiteral("DB"))), before);
    QVERIFY(!QFileInfo::exists(Restore::StagingFolder(app.path())));

    // With the limit equal to the count, the same archive restores, so the limit is inclusive.
    options.maxEntries = 51;
    const Status allowed = Restore::RestoreArchive(archive, app.path(), [&] { app.dm().Close(); }, options);
    QVERIFY2(allowed, qPrintable(allowed.error()));
}

void TestSystemCore::restoreBringsBackABackupWhole()
{
    TestAppDir& app = *m_app;
    const QString db = app.file(QStringLiteral("DB"));
    QVERIFY(app.exec(QStringLiteral("Insert into TBuy (Name) values ('backed up')")));
    QVERIFY(WriteFile(db + QStringLiteral("/FJImage/1.jpg"), "original"));
    QVERIFY(WriteFile(db + QStringLiteral("/ModelFile/2/face.TXT"), "face"));
    const QString archive = app.file(QStringLiteral("Bak/20261213.PMBK"));
    // A backup of the work so far, which the restore later brings back.
    QVERIFY(Backup::WriteArchive(db, archive, &app.dm()));

    // Work after the backup: a row, a changed file, a lost file, a file the archive lacks.
    QVERIFY(app.exec(QStringLiteral("Insert into TBuy (Name) values ('after')")));
    QVERIFY(WriteFile(db + QStringLiteral("/FJImage/1.jpg"), "changed"));
    QVERIFY(QFile::remove(db + QStringLiteral("/ModelFile/2/face.TXT")));
    // A file the archive never held is added after the backup.
    QVERIFY(WriteFile(db + QStringLiteral("/PubFJ/later.doc"), "later"));

    bool released = false;
    const Status restored = Restore::RestoreArchive(archive, app.path(), [&] {
        released = true;
        app.dm().Close();
    });
    QVERIFY2(restored, qPrintable(restored.error()));
    QVERIFY(released);
    // Archived files come back as they were, even ones that were changed or deleted since.
    QCOMPARE(ReadAllBytes(db + QStringLiteral("/FJImage/1.jpg")), QByteArray("original"));
    QCOMPARE(ReadAllBytes(db + QStringLiteral("/ModelFile/2/face.TXT")), QByteArray("face"));
    // The file absent from the archive is still there afterwards, so the restore does not remove
    // files the archive lacks.
    QCOMPARE(ReadAllBytes(db + QStringLiteral("/PubFJ/later.doc")), QByteArray("later"));
    QVERIFY(QDir(db + QStringLiteral("/SaleEnDoc")).exists());
    QVERIFY(!QFileInfo::exists(Restore::StagingFolder(app.path())));
    // Both the staging folder and the folder the old data was moved to are gone after a complete
    // restore.
    QVERIFY(!QFileInfo::exists(Restore::PreviousFolder(app.path())));

    QString error;
    QVERIFY2(app.dm().OpenFile(DatabaseFileName(), &error), qPrintable(error));
    QCOMPARE(app.count(QStringLiteral("TBuy"), QStringLiteral("Name='backed up'")), 1);
    // The database is the archived one: the row added after the backup is gone.
    QCOMPARE(app.count(QStringLiteral("TBuy"), QStringLiteral("Name='after'")), 0);
}

void TestSystemCore::restoreKilledHalfWayLeavesDataAsItWas()
{
    TestAppDir& app = *m_app;
    const QString db = app.file(QStringLiteral("DB"));
    QVERIFY(app.exec(QStringLiteral("Insert into TBuy (Name) values ('before')")));
    QVERIFY(WriteFile(db + QStringLiteral("/FJImage/keep.jpg"), "keep"));
    // Closed before the state is recorded, so the recorded folder holds a settled database file.
    app.dm().Close();
    const auto before = FolderState(db);

    // Many pictures before the database: the kill lands while they are extracted.
    QList<MadeEntry> entries;
    // 1500 pictures of 32 KiB, about 47 MiB. Each is filled with 8192 random 32-bit words, since
    // the buffer starts uninitialised.
    QByteArray chunk(32 * 1024, Qt::Uninitialized);
    for (int i = 0; i < 1500; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        // Names run from big0000 to big1499, zero-padded to four digits.
        entries.append({QStringLiteral("FJImage/big%1.bin").arg(i, 4, 10, QLatin1Char('0')), chunk});
    }
    // The database comes last, so the kill lands before it is extracted, while only pictures are
    // in the staging folder.
    entries.append({DbName(), ReadAllBytes(DatabaseFileName())});
    const QString archive = app.file(QStringLiteral("Bak/large.Pmbk"));
    QVERIFY(MakeArchive(archive, entries));
    // Frees the chunks once the archive is written.
    entries.clear();

    const QString staged = Restore::StagingFolder(app.path()) + QStringLiteral("/FJImage");
    QProcess helper;
    helper.start(QStringLiteral(PM_RESTORE_HELPER), {archive, app.path()});
    QVERIFY(helper.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    bool extracting = false;
    // Polls for up to 30 seconds until a picture appears in the staging folder, which shows
    // extraction has begun.
    while (helper.state() == QProcess::Running && clock.elapsed() < 30000) {
        if (!QDir(staged).isEmpty(QDir::Files)) {
            extracting = true;
            break;
        }
        QThread::usleep(200);
    }
    helper.kill();
    helper.waitForFinished();
    QVERIFY2(extracting, "the restore ended before it could be killed");
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

    // The killed program had the database open: its empty journal files may stay beside it.
    QCOMPARE(FolderState(db, false), before);
    QString error;
    QVERIFY2(app.dm().OpenFile(DatabaseFileName(), &error), qPrintable(error));
    QCOMPARE(app.count(QStringLiteral("TBuy"), QStringLiteral("Name='before'")), 1);
    app.dm().Close();

    // The next start sweeps the half-made staging folder away.
    Restore::RecoverInterruptedRestore(app.path());
    QVERIFY(!QFileInfo::exists(Restore::StagingFolder(app.path())));
    QCOMPARE(FolderState(db, false), before);
}

void TestSystemCore::startAfterACutSwapPutsTheDataBack_data()
{
    // Where the two renames of a swap were cut: before the first, between them, after both. The
    // restore marks its staging folder and the data it moves aside; an earlier release marked
    // neither.
    QTest::addColumn<bool>("dbThere");
    // `previousThere` alone means the old data was moved aside. With `dbThere` as well, the staged
    // data was also moved into place.
    QTest::addColumn<bool>("previousThere");
    QTest::addColumn<bool>("marked");
    // For the linked rows, DB is a symbolic link to a folder in a temporary directory, and the
    // recovery must keep it a link.
    QTest::addColumn<bool>("linked");           // "DB" links to a data folder elsewhere
    QTest::addColumn<QByteArray>("expected");   // the marker file's content in DB afterwards
    QTest::newRow("nothing moved yet") << true << false << true << false << QByteArray("old");
    QTest::newRow("old data moved aside") << false << true << true << false << QByteArray("old");
    QTest::newRow("new data in place") << true << true << true << false << QByteArray("new");
    QTest::newRow("nothing moved yet, unmarked") << true << false << false << false << QByteArray("old");
    QTest::newRow("old data moved aside, unmarked") << false << true << false << false << QByteArray("old");
    QTest::newRow("new data in place, unmarked") << true << true << false << false << QByteArray("new");
    QTest::newRow("old data moved aside, linked") << false << true << true << true << QByteArray("old");
    QTest::newRow("new data in place, linked") << true << true << true << true << QByteArray("new");
    // Beside a data folder elsewhere, an unmarked folder is the user's: never moved into place.
    QTest::newRow("old data moved aside, unmarked, linked") << false << true << false << true << QByteArray();
}

void TestSystemCore::startAfterACutSwapPutsTheDataBack()
{
    QFETCH(bool, dbThere);
    QFETCH(bool, previousThere);
    QFETCH(bool, marked);
    QFETCH(bool, linked);
    QFETCH(QByteArray, expected);
    TestAppDir& app = *m_app;
    app.dm().Close();
    QTemporaryDir elsewhere;
    // The data folder is moved elsewhere and DB becomes a link to it, so writes through DB land in
    // that folder.
    if (linked) {
        const QString data = elsewhere.filePath(QStringLiteral("pmdata"));
        QVERIFY(QDir().rename(app.file(QStringLiteral("DB")), data));
        QVERIFY(QFile::link(data, app.file(QStringLiteral("DB"))));
    }
    const QString db = Restore::DataFolder(app.path());
    const QString staging = Restore::StagingFolder(app.path());
    const QString previous = Restore::PreviousFolder(app.path());
    // Marker "old" in the live data and "new" in the staging folder show afterwards which one
    // ended up in DB.
    QVERIFY(WriteFile(db + QStringLiteral("/FJImage/marker"), "old"));
    QVERIFY(WriteFile(staging + QStringLiteral("/FJImage/marker"), "new"));
    // Marked rows place the restore's marker file in both folders, so the recovery knows it made
    // them.
    if (marked) {
        for (const QString& folder : {db, staging})
            QVERIFY(WriteFile(folder + u'/' + QLatin1String(Restore::FolderMarker), "mark"));
    }
    // Replays the cut swap: DB moved aside first, then, if both renames ran, staging moved into
    // DB.
    if (previousThere) {
        QVERIFY(QDir().rename(db, previous));
        if (dbThere)
            QVERIFY(QDir().rename(staging, db));
    }
    // What stays beside the data when unmarked: in the program folder an earlier release's data
    // moved aside comes back.
    QStringList leftovers;
    // Unmarked, the folder still beside DB stays: the previous data when both renames ran,
    // otherwise the staging folder.
    if (!marked)
        leftovers << (previousThere && dbThere ? previous : staging);
    // Unmarked and linked, nothing is moved into place, so the previous folder stays as well and
    // DB is missing.
    if (!marked && expected.isEmpty())
        leftovers << previous;

    // An unmarked leftover stays, and the start says so.
    for (const QString& leftover : std::as_const(leftovers))
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("not made by a restore, left as it is: .*%1\"$")
                                                    .arg(QRegularExpression::escape(QFileInfo(leftover).fileName()))));
    Restore::RecoverInterruptedRestore(app.path());
    QCOMPARE(ReadAllBytes(db + QStringLiteral("/FJImage/marker")), expected);
    // A marker must not remain in DB, whichever folder ended up there.
    QVERIFY(!QFileInfo::exists(db + u'/' + QLatin1String(Restore::FolderMarker)));
    // Staging and previous exist afterwards exactly when they are expected leftovers, with their
    // contents intact.
    for (const QString& leftover : {staging, previous})
        QCOMPARE(QFileInfo::exists(leftover), leftovers.contains(leftover));
    if (leftovers.contains(staging))
        QCOMPARE(ReadAllBytes(staging + QStringLiteral("/FJImage/marker")), QByteArray("new"));
    if (leftovers.contains(previous))
        QCOMPARE(ReadAllBytes(previous + QStringLiteral("/FJImage/marker")), QByteArray("old"));
    // When the old data is back, its database must open again.
    if (expected == "old")
        QVERIFY(app.dm().OpenFile(DatabaseFileName()));
    // DB is still a link exactly when it was made one, so the recovery moved data through the link
    // and did not replace it.
    QCOMPARE(QFileInfo(app.file(QStringLiteral("DB"))).isSymLink(), linked);
}

void TestSystemCore::restoreRemovesALinkedStagingFolderAsALink()
{
    TestAppDir& app = *m_app;
    QTemporaryDir elsewhere;
    const QString kept = elsewhere.filePath(QStringLiteral("keep.txt"));
    QVERIFY(WriteFile(kept, "keep"));
    // The staging path is a link to a folder holding a file that must survive the restore.
    QVERIFY(QFile::link(elsewhere.path(), Restore::StagingFolder(app.path())));
    const QString archive = app.file(QStringLiteral("Bak/sound.PMBK"));
    QVERIFY(Backup::WriteArchive(app.file(QStringLiteral("DB")), archive, &app.dm()));

    const Status restored = Restore::RestoreArchive(archive, app.path(), [&] { app.dm().Close(); });
    QVERIFY2(restored, qPrintable(restored.error()));
    // The file in the linked folder is still there, so the link itself was removed and not the
    // folder it pointed to.
    QCOMPARE(ReadAllBytes(kept), QByteArray("keep"));
    // Afterwards the staging path is no longer a link.
    QVERIFY(!QFileInfo(Restore::StagingFolder(app.path())).isSymLink());
    QVERIFY(app.dm().OpenFile(DatabaseFileName()));
}

void TestSystemCore::restoreStagesBesideAnUnmarkedFolder()
{
    // What an earlier release's restore, which marked nothing, left when it was cut off.
    TestAppDir& app = *m_app;
    // An unmarked folder already holds the staging name and must be left alone with its picture.
    const QString earlier = Restore::StagingFolder(app.path());
    QVERIFY(WriteFile(earlier + QStringLiteral("/FJImage/1.jpg"), "earlier"));
    QVERIFY(app.exec(QStringLiteral("Insert into TBuy (Name) values ('backed up')")));
    const QString archive = app.file(QStringLiteral("Bak/sound.PMBK"));
    QVERIFY(Backup::WriteArchive(app.file(QStringLiteral("DB")), archive, &app.dm()));
    QVERIFY(app.exec(QStringLiteral("Insert into TBuy (Name) values ('after')")));

    // The restore warns that it leaves the unmarked folder as it is, naming DB.restoring.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("left as it is: .*DB\\.restoring\"$")));
    const Status restored = Restore::RestoreArchive(archive, app.path(), [&] { app.dm().Close(); });
    QVERIFY2(restored, qPrintable(restored.error()));
    QCOMPARE(ReadAllBytes(earlier + QStringLiteral("/FJImage/1.jpg")), QByteArray("earlier"));
    // Only DB and the kept folder begin with "DB", hidden entries included, so the restore removed
    // the folder it staged in.
    QCOMPARE(QDir(app.path()).entryList({QStringLiteral("DB*")}, QDir::AllEntries | QDir::Hidden),
             (QStringList{QStringLiteral("DB"), QStringLiteral("DB.restoring")}));
    QVERIFY(app.dm().OpenFile(DatabaseFileName()));
    // Exactly one of the two parties exists, the backed-up one, so the archive went through
    // despite the unmarked folder.
    QCOMPARE(app.count(QStringLiteral("TBuy"), QStringLiteral("Name in ('backed up', 'after')")), 1);
}

// The test runs without a GUI. The moc include is needed because the test class with Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSystemCore)
#include "test_system_core.moc"
