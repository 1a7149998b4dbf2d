/*
 * Creates a new SQLite database file from the schema script held in the foundation resource.
 * SchemaScript reads the script and returns empty text when the resource cannot be opened.
 * CreateDatabaseFile runs the script in one transaction on a temporary file, limits that file to
 * its owner, then renames it to the requested name.
 */
#include "schema.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

static void initFoundationResources()
{
    // The resource must be registered before the ":/foundation" path below can be opened.
    Q_INIT_RESOURCE(foundation);
}

QString SchemaScript()
{
    initFoundationResources();
    QFile f(QStringLiteral(":/foundation/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool CreateDatabaseFile(const QString& fileName, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (QFileInfo::exists(fileName))
        return fail(QStringLiteral("file exists already: %1").arg(fileName));
    const QString script = SchemaScript();
    if (script.isEmpty())
        return fail(QStringLiteral("schema script missing"));

    // Build under a temporary name, then move into place, so a half-made file never appears.
    const QString tmp = fileName + QStringLiteral(".new");
    // Removing a leftover ".new" file ensures the open creates an empty database instead of
    // running the script on old tables.
    QFile::remove(tmp);
    sqlite3* db = nullptr;
    const QByteArray tmpName = QFile::encodeName(tmp);
    if (sqlite3_open_v2(tmpName.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // A failed open can still allocate a handle, which must be closed; sqlite3_close accepts a
        // null pointer.
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot create");
        sqlite3_close(db);
        return fail(why);
    }
    char* msg = nullptr;
    // The newline ends any trailing "--" comment in the script, so COMMIT is not swallowed by it.
    const QByteArray sql = "BEGIN;" + script.toUtf8() + "\nCOMMIT;";
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg);
    QString why;
    if (rc != SQLITE_OK)
        why = QString::fromUtf8(msg ? msg : "schema failed");
    sqlite3_free(msg);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        QFile::remove(tmp);
        return fail(why);
    }
    // The permissions are set before the rename, so the file never appears under its final name
    // readable by others.
    QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile::rename does not overwrite an existing target, so a file created meanwhile under that
    // name is kept.
    if (!QFile::rename(tmp, fileName)) {
        QFile::remove(tmp);
        return fail(QStringLiteral("cannot move the new database into place: %1").arg(fileName));
    }
    return true;
}
