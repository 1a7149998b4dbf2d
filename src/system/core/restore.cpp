#include "restore.h"

#include "backup.h"

#include "schemaupgrade.h"
#include "sharedroutines.h"
#include "uDM.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtDebug>

#include <sqlite3.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Restore {

namespace {

QString withSlash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString sysError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool isLinkEntry(zip_t* za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0)
        return false;
    if (opsys != ZIP_OPSYS_UNIX)
        return false;
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

QString diskFull(const QString& target)
{
    return QStringLiteral("the disk is full: %1").arg(target);
}

// Counts the bytes extracted and hands them to the progress callback about every half percent.
struct ProgressCount {
    const Progress& report;
    qint64 total = 0;
    qint64 done = 0;
    qint64 reported = -1;
    void add(qint64 n)
    {
        done += n;
        if (report && (reported < 0 || done - reported >= qMax<qint64>(1, total / 200) || done >= total)) {
            reported = done;
            report(qMin(done, total), total);
        }
    }
};

// Extracts one entry, counting what it writes against `budget`: the sizes in an archive's
// directory are the archive's word only. Nothing is synced here: the whole staging folder is
// synced once before the swap.
Status extractEntry(zip_t* za, zip_uint64_t index, const QString& target, qint64& budget, ProgressCount& count,
                    Cause& cause)
{
    cause = Cause::Write;
    // A name that is a file in one entry and a folder in another is the archive's fault.
    auto causeOfPathError = [] { return errno == ENOTDIR || errno == EISDIR || errno == EEXIST ? Cause::Archive : Cause::Write; };
    errno = 0;
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        cause = causeOfPathError();
        return Fail(QStringLiteral("cannot make the folder of %1").arg(target));
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(za, index, 0));
    if (!in) {
        cause = Cause::Archive;
        return Fail(QStringLiteral("%1: %2").arg(target, QString::fromLocal8Bit(zip_strerror(za))));
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        cause = errno == ENOSPC ? Cause::DiskFull : causeOfPathError();
        return Fail(QStringLiteral("%1: %2").arg(target, out.errorString()));
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            cause = Cause::Archive;
            return Fail(QStringLiteral("%1: %2").arg(target, QString::fromLocal8Bit(zip_file_strerror(in.get()))));
        }
        if (n == 0)
            break;
        budget -= n;
        if (budget < 0) {
            cause = Cause::Archive;
            return Fail(QStringLiteral("the archive inflates past the bytes allowed: %1").arg(target));
        }
        if (out.write(buffer.constData(), n) != n || !out.flush()) {
            if (errno == ENOSPC) {
                cause = Cause::DiskFull;
                return Fail(diskFull(target));
            }
            return Fail(QStringLiteral("%1: %2").arg(target, out.errorString()));
        }
        count.add(n);
    }
    return {};
}

// Writes every file and folder of the file system that holds `folder` to the disk, then the
// folder itself: one call instead of one per extracted file, which on a journalling file
// system costs a commit each.
Status syncFolderTree(const QString& folder, Cause& cause)
{
    int error = SyncFileSystemOf(folder);
    if (error == 0)
        error = SyncFolder(folder);
    if (error != 0) {
        cause = error == ENOSPC || error == EDQUOT ? Cause::DiskFull : Cause::Write;
        return Fail(QStringLiteral("cannot write %1 to the disk: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error))));
    }
    return {};
}

// Makes a rename inside `folder` last.
void syncFolder(const QString& folder)
{
    if (const int error = SyncFolder(folder))
        qWarning() << "cannot sync the folder" << folder << std::strerror(error);
}

// The files below `from` that `to` does not hold yet, hard-linked (copied where links cannot be
// made) into `to`. The database's journal files are left out: they belong to the old database.
Status keepOtherFiles(const QString& from, const QString& to, const QString& dbName)
{
    const QDir src(from);
    QDirIterator it(src.absolutePath(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = src.relativeFilePath(file);
        if (rel == dbName + QLatin1String("-wal") || rel == dbName + QLatin1String("-shm")
            || rel == dbName + QLatin1String("-journal"))
            continue;
        const QString target = withSlash(to) + rel;
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return Fail(QStringLiteral("cannot make the folder of %1").arg(target));
        if (QFileInfo(file).isSymLink()) {
            if (!QFile::link(QFileInfo(file).symLinkTarget(), target))
                return Fail(QStringLiteral("cannot keep the link %1").arg(file));
            continue;
        }
        if (::link(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0)
            continue;
        if (!QFile::copy(file, target))
            return Fail(QStringLiteral("cannot keep %1").arg(file));
    }
    // Empty folders stay too.
    QDirIterator dirs(src.absolutePath(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext()) {
        const QString d = dirs.next();
        if (!QDir().mkpath(withSlash(to) + src.relativeFilePath(d)))
            return Fail(QStringLiteral("cannot make the folder %1").arg(d));
    }
    return {};
}

// Exchanges the two folders in one step where the file system can.
bool exchangeFolders(const QString& a, const QString& b)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(),
                       RENAME_EXCHANGE) == 0;
}

// The names a restore gives a folder beside the data folder: `first`, then "-2" … "-9" for when
// someone else's folder holds it.
QStringList namesFrom(const QString& first)
{
    QStringList names{first};
    for (int n = 2; n <= 9; ++n)
        names << first + QStringLiteral("-%1").arg(n);
    return names;
}

// The folders beside the data folder lie in the program folder unless "DB" links elsewhere: only
// there is a link of those names the restore's own to remove (the program folder is the
// program's); beside a data folder elsewhere it is the user's.
bool besideInProgramFolder(const QString& appPath)
{
    return !QFileInfo(withSlash(appPath) + QStringLiteral("DB")).isSymLink();
}

QString markerOf(const QString& folder)
{
    return withSlash(folder) + QLatin1String(FolderMarker);
}

// Marks `folder` as the restore's own, on the disk before anything is moved.
bool mark(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(markerOf(folder)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    static const char text[] = "made by a restore of the auction program; removed with its folder\n";
    const bool written = ::write(fd, text, sizeof text - 1) == ssize_t(sizeof text - 1) && ::fsync(fd) == 0;
    ::close(fd);
    return written && SyncFolder(folder) == 0;
}

// Takes the mark off the data folder again; a marker left there would make a copy of the folder
// under one of the restore's names pass for the restore's own.
void unmark(const QString& folder)
{
    const QString marker = markerOf(folder);
    if (QFileInfo(marker).isSymLink() || !QFileInfo::exists(marker))
        return;
    if (!QFile::remove(marker))
        qWarning() << "cannot remove" << marker;
}

// The first name from `first` on that is free for a folder of this restore: its own leftover
// there is removed first, and in the program folder a link of that name goes as a link; someone
// else's folder, file or link is passed by. Empty with `error` when none is left.
QString freeName(const QString& first, bool inProgramFolder, QString* error)
{
    for (const QString& name : namesFrom(first)) {
        const QFileInfo info(name);
        if (!info.exists() && !info.isSymLink())
            return name;
        if ((info.isSymLink() && inProgramFolder) || MadeByRestore(name)) {
            if (Backup::RemoveLeftover(name))
                return name;
            *error = QStringLiteral("cannot remove %1").arg(name);
            return {};
        }
        qWarning() << "restore: not made by a restore, left as it is:" << name;
    }
    *error = QStringLiteral("no free name beside the data folder from %1 on").arg(first);
    return {};
}

Status checkDatabase(const QString& fileName)
{
    if (const QString problem = StagedDatabaseProblem(fileName); !problem.isEmpty())
        return Fail(QStringLiteral("the archive's database: %1").arg(problem));
    TDM probe;
    QString error;
    if (!probe.OpenFile(fileName, &error))
        return Fail(QStringLiteral("the archive's database does not open: %1").arg(error));
    probe.Close();
    return {};
}

Cause causeOfSqliteError(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return Cause::DiskFull;
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return Cause::Write;
    default:
        return Cause::Archive;
    }
}

// The changes a checked database gets before it replaces the data: SQLite's statistics go (they
// steer every query's plan and the file is outside input), the parties' search index is made
// anew, and the administrator password in force replaces the archive's. One transaction.
Status prepareDatabase(const QString& fileName, const std::optional<QString>& adminPassword, Cause& cause)
{
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, &sqlite3_close);
    auto failed = [&](int code, const QString& what) -> Status {
        cause = causeOfSqliteError(code);
        const QString why = QStringLiteral("the archive's database, %1: %2")
                                .arg(what, QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code)));
        if (raw && !sqlite3_get_autocommit(raw))
            sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return Fail(why);
    };
    if (rc != SQLITE_OK)
        return failed(rc, QStringLiteral("open"));
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_exec(raw, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if ((rc = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failed(rc, QStringLiteral("begin"));

    QStringList stats;
    {
        sqlite3_stmt* st = nullptr;
        if ((rc = sqlite3_prepare_v2(raw, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'sqlite\\_stat%' ESCAPE '\\'",
                                     -1, &st, nullptr)) != SQLITE_OK)
            return failed(rc, QStringLiteral("statistics"));
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            stats << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return failed(rc, QStringLiteral("statistics"));
    }
    for (const QString& table : std::as_const(stats)) {
        // The name passed the shape check: one of SQLite's own statistics tables.
        const QByteArray drop = QStringLiteral("DROP TABLE \"%1\"").arg(table).toUtf8();
        if ((rc = sqlite3_exec(raw, drop.constData(), nullptr, nullptr, nullptr)) != SQLITE_OK)
            return failed(rc, QStringLiteral("drop %1").arg(table));
    }

    // The parties' search index is made anew from the parties: SQLite's checks do not look into
    // it, and one damaged in the archive would refuse every new or renamed party.
    if (Status s = RebuildSearchIndex(raw); !s) {
        cause = Cause::Archive;
        sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
        return Fail(QStringLiteral("the archive's database, %1").arg(s.error()));
    }

    if (adminPassword) {
        sqlite3_stmt* st = nullptr;
        if ((rc = sqlite3_prepare_v2(raw, "UPDATE TPara SET ManagerPass = ?", -1, &st, nullptr)) != SQLITE_OK)
            return failed(rc, QStringLiteral("password"));
        const QByteArray stored = adminPassword->toUtf8();
        sqlite3_bind_text(st, 1, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            return failed(rc, QStringLiteral("password"));
        if (sqlite3_changes(raw) < 1) {
            sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            cause = Cause::Archive;
            return Fail(QStringLiteral("the archive's database has no parameter row"));
        }
    }
    if ((rc = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failed(rc, QStringLiteral("commit"));
    db.reset();
    // A write-ahead log the archive brought along has been taken into the file by now.
    return {};
}

} // namespace

QString DataFolder(const QString& appPath)
{
    const QString db = withSlash(appPath) + QStringLiteral("DB");
    const QFileInfo info(db);
    if (!info.isSymLink())
        return db;
    // A link that leads nowhere is a restore cut off between its renames beside the real folder.
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.symLinkTarget() : real;
}

QString StagingFolder(const QString& appPath)
{
    return DataFolder(appPath) + QStringLiteral(".restoring");
}

QString PreviousFolder(const QString& appPath)
{
    return DataFolder(appPath) + QStringLiteral(".previous");
}

bool MadeByRestore(const QString& folder)
{
    const QFileInfo info(folder);
    const QFileInfo marker(markerOf(folder));
    return info.isDir() && !info.isSymLink() && marker.isFile() && !marker.isSymLink();
}

QString StagedDatabaseProblem(const QString& fileName)
{
    sqlite3* raw = nullptr;
    // Read and write: a write-ahead log that came with it is taken in, as the program would.
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, &sqlite3_close);
    if (rc != SQLITE_OK)
        return QStringLiteral("does not open: %1").arg(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    // The file is outside input until it has passed: nothing in it runs while it is read.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return SchemaShapeProblem(db.get());
}

QString EntryNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("an entry without a name");
    if (name.contains(QChar(0)))
        return QStringLiteral("a name with a NUL character");
    if (name.startsWith(u'/') || name.startsWith(u'\\') || (name.size() >= 2 && name.at(1) == u':'))
        return QStringLiteral("an absolute name: %1").arg(name);
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    for (const QString& part : parts)
        if (part == QLatin1String(".."))
            return QStringLiteral("a name that leaves the folder: %1").arg(name);
    return {};
}

Status RestoreArchive(const QString& archive, const QString& appPath,
                      const std::function<void()>& releaseDatabase, const Options& options, Cause* cause)
{
    // A data folder that `DB` links to stays where it is: the restored data takes its place there.
    const QString dbFolder = DataFolder(appPath);
    const bool inProgramFolder = besideInProgramFolder(appPath);
    const QString dbName = QFileInfo(DatabaseFileName()).fileName();
    Cause why = Cause::Archive;
    auto fail = [&](Cause c, const QString& text) -> Status {
        if (cause)
            *cause = c;
        return Fail(text);
    };

    int zerr = 0;
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &zerr));
    if (!za)
        return fail(Cause::Archive, Backup::OpenFailure(archive, zerr));

    // Every name is checked before anything is written.
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count > options.maxEntries)
        return fail(Cause::TooManyEntries,
                    QStringLiteral("the archive has %1 entries, more than the %2 allowed").arg(count).arg(options.maxEntries));
    bool hasDatabase = false;
    qint64 declared = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za.get(), zip_uint64_t(i), 0);
        if (!raw)
            return fail(Cause::Archive, QString::fromLocal8Bit(zip_strerror(za.get())));
        const QString name = QString::fromUtf8(raw);
        if (const QString problem = EntryNameProblem(name); !problem.isEmpty())
            return fail(Cause::Archive, problem);
        if (isLinkEntry(za.get(), zip_uint64_t(i)))
            return fail(Cause::Archive, QStringLiteral("a link: %1").arg(name));
        hasDatabase = hasDatabase || name == dbName;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            declared += qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
    }
    if (!hasDatabase)
        return fail(Cause::Archive, QStringLiteral("the archive holds no %1").arg(dbName));

    // The staging folder lies on the disk of the data folder.
    QStorageInfo disk(QFileInfo(dbFolder).absolutePath());
    disk.refresh();
    const qint64 freeSpace = disk.isValid() ? disk.bytesAvailable() - SpareDiskBytes : options.maxExtractedBytes;
    qint64 budget = qMin(options.maxExtractedBytes, freeSpace);
    if (declared > options.maxExtractedBytes)
        return fail(Cause::Archive, QStringLiteral("the archive would inflate to %1 bytes, more than the %2 allowed")
                                        .arg(declared)
                                        .arg(options.maxExtractedBytes));
    if (declared > freeSpace)
        return fail(Cause::DiskFull, QStringLiteral("the disk is full: the archive needs %1 bytes, %2 are free")
                                         .arg(declared)
                                         .arg(qMax<qint64>(0, freeSpace)));

    // The staging folder: a leftover of a restore that was cut off goes first, someone else's
    // folder of that name is passed by. It is made new and marked before anything goes in.
    QString error;
    const QString staging = freeName(StagingFolder(appPath), inProgramFolder, &error);
    if (staging.isEmpty())
        return fail(Cause::Write, error);
    if (!QDir().mkdir(staging))
        return fail(Cause::Write, QStringLiteral("cannot make %1").arg(staging));
    auto discard = [&](Cause c, const Status& status) {
        Backup::RemoveLeftover(staging);
        return fail(c, status.error());
    };
    if (!mark(staging))
        return discard(Cause::Write, Fail(QStringLiteral("cannot mark %1").arg(staging)));

    ProgressCount progress{options.progress, declared};
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(za.get(), zip_uint64_t(i), 0));
        // The mark is the restore's, never data.
        if (name == QLatin1String(FolderMarker))
            continue;
        const QString target = withSlash(staging) + name;
        if (name.endsWith(u'/')) {
            if (!QDir().mkpath(target))
                return discard(Cause::Write, Fail(QStringLiteral("cannot make %1").arg(target)));
            continue;
        }
        if (Status s = extractEntry(za.get(), zip_uint64_t(i), target, budget, progress, why); !s) {
            if (budget < 0 && freeSpace < options.maxExtractedBytes)
                return discard(Cause::DiskFull, Fail(diskFull(target)));
            return discard(why, s);
        }
    }
    za.reset();

    const QString stagedDb = withSlash(staging) + dbName;
    if (Status s = checkDatabase(stagedDb); !s)
        return discard(Cause::Archive, s);
    if (Status s = prepareDatabase(stagedDb, options.adminPassword, why); !s)
        return discard(why, s);
    // The database holds every record: readable by its owner only.
    QFile::setPermissions(stagedDb, QFile::ReadOwner | QFile::WriteOwner);
    const bool dataThere = QFileInfo::exists(dbFolder);
    if (dataThere) {
        if (Status s = keepOtherFiles(dbFolder, staging, dbName); !s)
            return discard(Cause::Write, s);
    }
    if (options.beforeSwap) {
        if (Status s = options.beforeSwap(); !s)
            return discard(Cause::SafetyCopy, s);
    }
    // Everything staged is on the disk before it takes the data folder's place, so a power cut
    // after the swap finds the restored data whole.
    if (Status s = syncFolderTree(staging, why); !s)
        return discard(why, s);

    // The data about to be replaced is marked too: whichever way the swap is cut off, what lies
    // beside the data folder afterwards is the restore's own.
    if (dataThere && !mark(dbFolder)) {
        unmark(dbFolder);
        return discard(Cause::Write, Fail(QStringLiteral("cannot mark %1").arg(dbFolder)));
    }

    if (releaseDatabase)
        releaseDatabase();

    const QString parent = QFileInfo(dbFolder).absolutePath();
    if (!dataThere) {
        if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(dbFolder).constData()) != 0)
            return discard(Cause::Write, Fail(QStringLiteral("cannot move %1 into place: %2").arg(staging, sysError())));
        syncFolder(parent);
        unmark(dbFolder);
        return {};
    }
    if (exchangeFolders(staging, dbFolder)) {
        syncFolder(parent);
        unmark(dbFolder);
        // The staging folder now holds the old data.
        if (!Backup::RemoveLeftover(staging))
            qWarning() << "cannot remove the old data folder" << staging;
        return {};
    }
    // Two renames; a cut between them is put right by RecoverInterruptedRestore.
    const QString previous = freeName(PreviousFolder(appPath), inProgramFolder, &error);
    if (previous.isEmpty()) {
        unmark(dbFolder);
        return discard(Cause::Write, Fail(error));
    }
    if (::rename(QFile::encodeName(dbFolder).constData(), QFile::encodeName(previous).constData()) != 0) {
        const QString failure = sysError();
        unmark(dbFolder);
        return discard(Cause::Write, Fail(QStringLiteral("cannot move %1 aside: %2").arg(dbFolder, failure)));
    }
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(dbFolder).constData()) != 0) {
        const QString failure = sysError();
        ::rename(QFile::encodeName(previous).constData(), QFile::encodeName(dbFolder).constData());
        unmark(dbFolder);
        return discard(Cause::Write, Fail(QStringLiteral("cannot move %1 into place: %2").arg(staging, failure)));
    }
    syncFolder(parent);
    unmark(dbFolder);
    if (!Backup::RemoveLeftover(previous))
        qWarning() << "cannot remove the old data folder" << previous;
    return {};
}

void RecoverInterruptedRestore(const QString& appPath)
{
    const QString dbFolder = DataFolder(appPath);
    const bool inProgramFolder = besideInProgramFolder(appPath);
    const QStringList staged = namesFrom(StagingFolder(appPath));
    const QStringList aside = namesFrom(PreviousFolder(appPath));
    auto missing = [&] { return !QFileInfo::exists(dbFolder) && !QFileInfo(dbFolder).isSymLink(); };
    auto putBack = [&](const QString& from) {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(dbFolder).constData()) != 0)
            qWarning() << "cannot put the data folder back from" << from << sysError();
        else
            syncFolder(QFileInfo(dbFolder).absolutePath());
    };
    // Cut between the two renames: the data lies aside, marked. Only a folder the restore moved
    // aside comes back; a link of that name is not data of ours.
    if (missing()) {
        for (const QString& folder : aside) {
            if (MadeByRestore(folder)) {
                putBack(folder);
                break;
            }
        }
    }
    // An earlier release marked nothing: in the program folder, with nothing else to start
    // from, the data it moved aside comes back as that release would have put it back.
    if (missing() && inProgramFolder) {
        const QFileInfo earlier(aside.first());
        if (earlier.isDir() && !earlier.isSymLink())
            putBack(aside.first());
    }
    // A swap cut off after its renames leaves its mark in the data folder.
    const bool dataThere = QFileInfo::exists(dbFolder);
    if (dataThere && QFileInfo(dbFolder).isDir())
        unmark(dbFolder);
    for (const QString& leftover : staged + aside) {
        const QFileInfo info(leftover);
        if (!info.exists() && !info.isSymLink())
            continue;
        if ((info.isSymLink() && inProgramFolder) || MadeByRestore(leftover)) {
            // Without the data folder this may be all there is to start from again.
            if (dataThere && !Backup::RemoveLeftover(leftover))
                qWarning() << "cannot remove" << leftover;
        } else {
            qWarning() << "not made by a restore, left as it is:" << leftover;
        }
    }
}

} // namespace Restore
