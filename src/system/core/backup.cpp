#include "backup.h"

#include "restore.h"
#include "uDM.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtDebug>

#include <sqlite3.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace Backup {

namespace {

QString zipError(zip_t* za)
{
    return QString::fromLocal8Bit(zip_strerror(za));
}

// Journal files of the database: the snapshot stands for them.
bool isJournalOf(const QString& name, const QString& dbName)
{
    return name == dbName + QLatin1String("-wal") || name == dbName + QLatin1String("-shm")
        || name == dbName + QLatin1String("-journal");
}

// Adds `file` as `name`, or replaces the entry when the file is newer than it. DOS times in the
// archive keep even seconds only, so the file's time is cut the same way before comparing.
Status putFile(zip_t* za, const QString& file, const QString& name, bool alwaysReplace)
{
    const QByteArray utf8Name = name.toUtf8();
    const QByteArray localFile = QFile::encodeName(file);
    const zip_int64_t existing = zip_name_locate(za, utf8Name.constData(), ZIP_FL_ENC_UTF_8);
    if (existing >= 0 && !alwaysReplace) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(existing), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) {
            qint64 onDisk = QFileInfo(file).lastModified().toSecsSinceEpoch();
            onDisk -= onDisk % 2;
            if (onDisk <= qint64(st.mtime))
                return {};
        }
    }
    zip_source_t* src = zip_source_file(za, localFile.constData(), 0, 0);
    if (!src)
        return Fail(QStringLiteral("%1: %2").arg(file, zipError(za)));
    zip_int64_t index = existing;
    if (existing >= 0) {
        if (zip_file_replace(za, zip_uint64_t(existing), src, 0) != 0) {
            zip_source_free(src);
            return Fail(QStringLiteral("%1: %2").arg(name, zipError(za)));
        }
    } else {
        index = zip_file_add(za, utf8Name.constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            return Fail(QStringLiteral("%1: %2").arg(name, zipError(za)));
        }
    }
    if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, CompressionLevel) != 0)
        return Fail(QStringLiteral("%1: %2").arg(name, zipError(za)));
    return {};
}

// A consistent copy of the database `dbFile` as `target`, read through a connection of its own:
// in write-ahead-log mode it sees the last commit and keeps nobody waiting.
Status snapshotDatabase(const QString& dbFile, const QString& target)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(dbFile).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, &sqlite3_close);
    if (rc != SQLITE_OK)
        return Fail(QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db.get(), 10000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.get(), "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK)
        return Fail(QString::fromUtf8(sqlite3_errmsg(db.get())));
    const QByteArray name = target.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int stepped = sqlite3_step(st);
    sqlite3_finalize(st);
    if (stepped != SQLITE_DONE)
        return Fail(QString::fromUtf8(sqlite3_errmsg(db.get())));
    return {};
}

// A ZIP archive without entries: only the end-of-directory record.
const QByteArray& emptyArchive()
{
    static const QByteArray bytes = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    return bytes;
}

struct ProgressState {
    const Progress* progress;
    qint64 total;
};

void reportProgress(zip_t*, double fraction, void* state)
{
    auto* p = static_cast<ProgressState*>(state);
    (*p->progress)(qint64(fraction * double(p->total)), p->total);
}

QString withSlash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

QString AutoBackupFileName(const QString& appPath, const QDate& day)
{
    QString root = appPath;
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + QStringLiteral("Bak/") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".PMBK");
}

QString ByHandFileName(const QString& appPath, const QDateTime& when)
{
    QString root = appPath;
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + QStringLiteral("Bak/") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".PMBK");
}

QString BeforeRestoreFileName(const QString& appPath, const QDateTime& when)
{
    QString root = appPath;
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + QStringLiteral("Bak/还原前-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".PMBK");
}

QString OpenFailure(const QString& archive, int zipError)
{
    zip_error_t e;
    zip_error_init_with_code(&e, zipError);
    const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return QStringLiteral("%1: %2").arg(archive, why);
}

Status WriteArchive(const QString& dbFolder, const QString& archive, TDM* dm, Kind kind)
{
    return WriteArchive(dbFolder, archive, (dm && dm->IsOpen()) ? dm->FileName() : QString(), {}, kind);
}

Status WriteArchive(const QString& dbFolder, const QString& archive, const QString& openDatabase,
                    const Progress& progress, Kind kind)
{
    const QDir root(dbFolder);
    if (!root.exists())
        return Fail(QStringLiteral("no data folder %1").arg(dbFolder));
    const QString dbFile = openDatabase.isEmpty() ? QString() : QFileInfo(openDatabase).canonicalFilePath();
    const QString dbName = QFileInfo(DatabaseFileName()).fileName();

    // The snapshot of the open database, made before the archive is touched, beside the data
    // folder (on its disk, and where the next start finds it if the backup is cut off).
    QTemporaryDir snapshotDir(root.absolutePath() + QStringLiteral(".snapshot-XXXXXX"));
    QString snapshot;
    if (!dbFile.isEmpty()) {
        if (!snapshotDir.isValid())
            return Fail(QStringLiteral("no folder for the snapshot: %1").arg(snapshotDir.errorString()));
        snapshot = snapshotDir.filePath(dbName);
        if (Status s = snapshotDatabase(dbFile, snapshot); !s)
            return Fail(QStringLiteral("database snapshot: %1").arg(s.error()));
    }

    // The archive is written in a work folder of its own beside the target (owner-only, a name
    // nobody gives a file) and renamed over the target when complete: whatever a cut-off backup
    // leaves lies in that folder, and the next start removes it without touching anything the
    // user keeps beside the archives. An existing archive comes in as a second name of the same
    // file; libzip writes its result to a new file, so the archive itself is never changed.
    const QString targetDir = QFileInfo(archive).absolutePath();
    if (!QFileInfo(targetDir).isDir())
        return Fail(QStringLiteral("%1: no such folder").arg(targetDir));
    QTemporaryDir work(QDir(targetDir).filePath(QLatin1String(WorkFolderPrefix) + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        return Fail(QStringLiteral("%1: %2").arg(targetDir, work.errorString()));
    const QString staged = work.filePath(QFileInfo(archive).fileName());
    const QByteArray stagedName = QFile::encodeName(staged);
    if (QFileInfo::exists(archive)) {
        if (::link(QFile::encodeName(archive).constData(), stagedName.constData()) != 0 && !QFile::copy(archive, staged))
            return Fail(QStringLiteral("%1: cannot be read").arg(archive));
    } else {
        // A new archive starts as an empty one, owner-only: libzip gives its temporary file the
        // mode of the file it replaces, so no byte of the data is ever readable by others.
        const int fd = ::open(stagedName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return Fail(QStringLiteral("%1: %2").arg(archive, QString::fromLocal8Bit(std::strerror(errno))));
        const bool written = ::write(fd, emptyArchive().constData(), size_t(emptyArchive().size())) == emptyArchive().size();
        ::close(fd);
        if (!written)
            return Fail(QStringLiteral("%1: cannot be written").arg(archive));
    }

    int zerr = 0;
    zip_t* za = zip_open(stagedName.constData(), ZIP_CREATE, &zerr);
    if (!za)
        return Fail(OpenFailure(archive, zerr));
    auto abandon = [&](const Status& why) {
        zip_discard(za);
        return why;
    };

    qint64 total = 0;
    if (!snapshot.isEmpty()) {
        // The snapshot is always newer than what an earlier backup of the day holds.
        if (Status s = putFile(za, snapshot, QFileInfo(dbFile).fileName(), true); !s)
            return abandon(s);
        total += QFileInfo(snapshot).size();
    }
    const QString archiveCanonical = QFileInfo(archive).absoluteFilePath();
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QFileInfo info(file);
        if (!dbFile.isEmpty() && info.canonicalFilePath() == dbFile)
            continue;
        if (info.dir() == root && isJournalOf(info.fileName(), dbName))
            continue;
        // A restore's mark, should a cut-off swap have left it behind: not data.
        if (info.dir() == root && info.fileName() == QLatin1String(Restore::FolderMarker))
            continue;
        if (info.absoluteFilePath() == archiveCanonical || info.absoluteFilePath().startsWith(work.path() + u'/'))
            continue;
        if (info.isSymLink())
            continue;
        if (Status s = putFile(za, file, root.relativeFilePath(file), false); !s)
            return abandon(s);
        total += info.size();
    }

    // Who wrote the archive, so that a closing backup never updates one written by hand.
    const QByteArray comment = kind == Kind::OnClose ? QByteArray(OnCloseComment) : QByteArray(ByHandComment);
    if (zip_set_archive_comment(za, comment.constData(), zip_uint16_t(comment.size())) != 0)
        return abandon(Fail(QStringLiteral("%1: %2").arg(archive, zipError(za))));

    ProgressState state{&progress, total};
    if (progress) {
        progress(0, total);
        zip_register_progress_callback_with_state(za, 0.001, &reportProgress, nullptr, &state);
    }
    if (zip_close(za) != 0) {
        const QString why = zipError(za);
        zip_discard(za);
        return Fail(QStringLiteral("%1: %2").arg(archive, why));
    }
    // Archives of earlier versions may have been readable by others.
    ::chmod(stagedName.constData(), 0600);
    if (std::rename(stagedName.constData(), QFile::encodeName(archive).constData()) != 0)
        return Fail(QStringLiteral("%1: %2").arg(archive, QString::fromLocal8Bit(std::strerror(errno))));
    if (progress)
        progress(total, total);
    return {};
}

bool WrittenOnClose(const QString& archive)
{
    int zerr = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &zerr);
    if (!za)
        return false;
    int length = 0;
    const char* comment = zip_get_archive_comment(za, &length, ZIP_FL_ENC_RAW);
    const bool ours = comment && QByteArray(comment, length) == OnCloseComment;
    zip_discard(za);
    return ours;
}

QString OnCloseTarget(const QString& appPath, const QDate& day)
{
    // The day's name, unless an archive that the closing backup did not write holds it (a backup
    // by hand saved under that name, or one of an earlier version that cannot tell): then the
    // closing backup of the day goes beside it.
    const QString first = AutoBackupFileName(appPath, day);
    const QString stem = first.chopped(QStringLiteral(".PMBK").size());
    for (int n = 0;; ++n) {
        const QString name = n == 0 ? first
                                    : stem + QStringLiteral("-自动") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString())
                                        + QStringLiteral(".PMBK");
        if (!QFileInfo::exists(name) || WrittenOnClose(name))
            return name;
    }
}

bool RemoveLeftover(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QFile::remove(path);
    if (!info.exists())
        return true;
    return QDir(path).removeRecursively();
}

void RemoveLeftovers(const QString& appPath)
{
    // Links of these names are listed too (System: also those that lead nowhere), to go as links.
    const QDir::Filters leftovers = QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    const QDir app(appPath);
    for (const QString& name : app.entryList({QStringLiteral("DB.snapshot-*")}, leftovers))
        if (!RemoveLeftover(app.filePath(name)))
            qWarning() << "cannot remove the snapshot" << app.filePath(name);
    // Only the work folders of cut-off backups: every file in Bak/ is the user's to keep.
    const QDir bak(withSlash(appPath) + QStringLiteral("Bak"));
    const QStringList work = bak.entryList({QLatin1String(WorkFolderPrefix) + u'*'}, leftovers);
    for (const QString& name : work) {
        const QFileInfo info(bak.filePath(name));
        if (!info.isDir() && !info.isSymLink())
            continue;
        if (!RemoveLeftover(bak.filePath(name)))
            qWarning() << "cannot remove the work folder of a backup" << bak.filePath(name);
    }
}

} // namespace Backup
