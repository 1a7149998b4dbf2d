#include "backup.h"

#include "uDM.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtDebug>

#include <zip.h>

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

} // namespace

QString AutoBackupFileName(const QString& appPath, const QDate& day)
{
    QString root = appPath;
    if (!root.endsWith(u'/'))
        root += u'/';
    return root + QStringLiteral("Bak/") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".Pmbk");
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

Status WriteArchive(const QString& dbFolder, const QString& archive, TDM* dm)
{
    const QDir root(dbFolder);
    if (!root.exists())
        return Fail(QStringLiteral("no data folder %1").arg(dbFolder));
    const QString dbFile = (dm && dm->IsOpen()) ? QFileInfo(dm->FileName()).canonicalFilePath() : QString();
    const QString dbName = QFileInfo(DatabaseFileName()).fileName();

    // The snapshot of the open database, made before the archive is touched.
    QTemporaryDir snapshotDir;
    QString snapshot;
    if (!dbFile.isEmpty()) {
        if (!snapshotDir.isValid())
            return Fail(QStringLiteral("no temporary folder: %1").arg(snapshotDir.errorString()));
        snapshot = snapshotDir.filePath(dbName);
        QString error;
        if (!dm->Exec(QStringLiteral("VACUUM INTO ?"), {snapshot}, &error))
            return Fail(QStringLiteral("database snapshot: %1").arg(error));
    }

    int zerr = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &zerr);
    if (!za) {
        return Fail(OpenFailure(archive, zerr));
    }
    auto abandon = [za](const Status& why) {
        zip_discard(za);
        return why;
    };

    if (!snapshot.isEmpty()) {
        // The snapshot is always newer than what an earlier backup of the day holds.
        if (Status s = putFile(za, snapshot, QFileInfo(dbFile).fileName(), true); !s)
            return abandon(s);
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
        if (info.absoluteFilePath() == archiveCanonical)
            continue;
        if (info.isSymLink())
            continue;
        if (Status s = putFile(za, file, root.relativeFilePath(file), false); !s)
            return abandon(s);
    }

    if (zip_close(za) != 0) {
        const QString why = zipError(za);
        zip_discard(za);
        return Fail(QStringLiteral("%1: %2").arg(archive, why));
    }
    // Backups hold every record: readable by their owner only.
    if (QFileInfo::exists(archive))
        QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
    return {};
}

} // namespace Backup
