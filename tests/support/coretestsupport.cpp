/*
 * Builds a program folder fixture: the constructor makes a temporary folder with the expected
 * subfolders and an Update.ini, points the global AppPath at it, creates a database from the
 * schema, opens it and installs it as the global DM, and the destructor puts both globals back.
 * ok() is true only when every step succeeded; exec, insert, value and count go through m_dm, so
 * the caller must check ok() first. Two small helpers read a file's bytes and encode an image in
 * memory.
 */
#include "coretestsupport.h"

#include "schema.h"
#include "sharedstate.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlQuery>

TestAppDir::TestAppDir()
{
    // No temporary folder: return with ok() false and both globals untouched.
    if (!m_dir.isValid())
        return;
    const QString root = path();
    for (const char* f : {"DB", "DB/PubFJ", "DB/FJImage", "DB/RegisterEnDoc", "DB/ModelFile", "DB/HPSelectBack",
                          "DB/HighPriceDoc", "DB/SaleEnDoc", "DB/ServerCustDoc", "DisplayWork", "Img", "Help",
                          "BasicExcel", "BasicBackImg", "Bak"})
        QDir().mkpath(root + QString::fromLatin1(f));
    // A console that lives long enough to check for updates asks a closed port on this machine,
    // never a host outside it.
    if (QFile ini(root + QStringLiteral("Update.ini")); ini.open(QIODevice::WriteOnly))
        ini.write("[Update]\r\nBaseURL=https://127.0.0.1:9\r\n");
    // The old value is kept for the destructor, which restores it whatever step failed.
    m_previousAppPath = AppPath;
    AppPath = root;
    QString error;
    if (!CreateDatabaseFile(DatabaseFileName(), &error)) {
        qWarning() << "test database:" << error;
        return;
    }
    m_dm = std::make_unique<TDM>();
    if (!m_dm->OpenFile(DatabaseFileName(), &error)) {
        qWarning() << "test database open:" << error;
        return;
    }
    // DM changes only once the database is open.
    m_previousDM = DM;
    DM = m_dm.get();
    m_ok = true;
}

TestAppDir::~TestAppDir()
{
    // DM is put back only if it still points at this database, so one replaced by someone else is
    // left alone.
    if (DM == m_dm.get())
        DM = m_previousDM;
    m_dm.reset();
    AppPath = m_previousAppPath;
}

QString TestAppDir::path() const
{
    // The trailing "/" lets file() append a relative name directly, e.g. "Help/About.ini".
    return QDir(m_dir.path()).absolutePath() + u'/';
}

QString TestAppDir::file(const QString& relative) const
{
    return path() + relative;
}

bool TestAppDir::exec(const QString& sql, const SqlParams& params)
{
    QString error;
    if (!m_dm->Exec(sql, params, &error)) {
        qWarning() << "SQL failed:" << sql << error;
        return false;
    }
    return true;
}

QVariant TestAppDir::insert(const QString& sql, const SqlParams& params)
{
    QString error;
    QVariant id;
    // The new row's ID comes back through the last argument; a failure gives an empty QVariant.
    if (!m_dm->Exec(sql, params, &error, &id)) {
        qWarning() << "SQL failed:" << sql << error;
        return {};
    }
    return id;
}

QVariant TestAppDir::value(const QString& sql, const SqlParams& params)
{
    const DbLookup r = m_dm->LookupValue(sql, params);
    // A failure is only logged; the caller's comparison then reports it.
    if (!r.ok)
        qWarning() << "SQL failed:" << sql << r.error;
    return r.value;
}

int TestAppDir::count(const QString& table, const QString& where, const SqlParams& params)
{
    // Table and condition are pasted into the SQL text; params bind only placeholders in the
    // condition, so count("TWHBL") runs "SELECT count(*) FROM TWHBL".
    QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return value(sql, params).toInt();
}

QByteArray ReadAllBytes(const QString& fileName)
{
    QFile f(fileName);
    // A missing or unreadable file gives an empty array.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray ImageBytes(const QImage& image, const char* format)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return out;
}

