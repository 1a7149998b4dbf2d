#include "schemaupgrade.h"

#include "schema.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <sqlite3.h>

namespace {

struct TSchemaObject {
    QString type;   // table, index, view, trigger
    QString name;
    QString table;  // the table an index or trigger belongs to
    QString sql;
};

// The objects of the schema script in the order the script creates them, read back from a
// scratch database in memory: the script stays the one description of the schema.
Result<QList<TSchemaObject>> scriptObjects()
{
    const QByteArray script = SchemaScript().toUtf8();
    if (script.isEmpty())
        return Fail(QStringLiteral("schema script missing"));
    sqlite3* mem = nullptr;
    if (sqlite3_open(":memory:", &mem) != SQLITE_OK) {
        sqlite3_close(mem);
        return Fail(QStringLiteral("no scratch database for the schema"));
    }
    QList<TSchemaObject> objects;
    QString error;
    char* msg = nullptr;
    if (sqlite3_exec(mem, script.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        error = QString::fromUtf8(msg ? msg : "schema script failed");
    } else {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(mem,
                               "SELECT type, name, tbl_name, sql FROM sqlite_master "
                               "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                               -1, &st, nullptr)
            == SQLITE_OK) {
            auto text = [&](int col) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
            };
            while (sqlite3_step(st) == SQLITE_ROW)
                objects.append({text(0), text(1), text(2), text(3)});
        } else {
            error = QString::fromUtf8(sqlite3_errmsg(mem));
        }
        sqlite3_finalize(st);
    }
    sqlite3_free(msg);
    sqlite3_close(mem);
    if (!error.isEmpty())
        return Fail(error);
    return objects;
}

// Derived tables and how a new one is filled from what the file already holds.
struct TDerived {
    const char* table;
    const char* source;
    const char* fill;
};

const TDerived derivedTables[] = {
    {"TSaleDetailedHistory", "TSaleDetailed",
     "INSERT INTO TSaleDetailedHistory (Field, Value, Uses) "
     "SELECT f, v, count(*) FROM ("
     " SELECT 'ZCR' AS f, ZCR AS v FROM TSaleDetailed UNION ALL SELECT 'PMZC', PMZC FROM TSaleDetailed"
     " UNION ALL SELECT 'JDR', JDR FROM TSaleDetailed UNION ALL SELECT 'JDJG', JDJG FROM TSaleDetailed"
     " UNION ALL SELECT 'PMAddress', PMAddress FROM TSaleDetailed)"
     " WHERE v IS NOT NULL AND v <> '' GROUP BY f, v ORDER BY f, v"},
};

int createOrder(const QString& type)
{
    if (type == QLatin1String("table"))
        return 0;
    if (type == QLatin1String("index"))
        return 1;
    if (type == QLatin1String("view"))
        return 2;
    return 3;   // triggers last: nothing the upgrade itself writes may fire them
}

} // namespace

Status UpgradeSchema(const QSqlDatabase& db, QStringList* created)
{
    if (created)
        created->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master")))
        return Fail(q.lastError().text());
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString());
    q.finish();

    const Result<QList<TSchemaObject>> wanted = scriptObjects();
    if (!wanted)
        return Fail(wanted.error());
    QList<TSchemaObject> missing;
    for (const TSchemaObject& o : *wanted)
        if (!present.contains(o.name.toLower()))
            missing.append(o);
    if (missing.isEmpty())
        return {};
    std::stable_sort(missing.begin(), missing.end(), [](const TSchemaObject& a, const TSchemaObject& b) {
        return createOrder(a.type) < createOrder(b.type);
    });

    // A derived table is filled again whenever it or one of its triggers is new: without its
    // triggers it may have missed writes.
    QList<const TDerived*> refill;
    for (const TDerived& d : derivedTables) {
        const QString table = QString::fromLatin1(d.table);
        const bool sourceThere = present.contains(QString::fromLatin1(d.source).toLower());
        for (const TSchemaObject& o : missing) {
            if (o.name.compare(table, Qt::CaseInsensitive) == 0
                || (o.type == QLatin1String("trigger") && o.table.compare(QString::fromLatin1(d.source),
                                                                            Qt::CaseInsensitive) == 0)) {
                if (sourceThere)
                    refill.append(&d);
                break;
            }
        }
    }

    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return Fail(q.lastError().text());
    auto rollback = [&](const QString& why) -> Status {
        QSqlQuery r(db);
        r.exec(QStringLiteral("ROLLBACK"));
        return Fail(why);
    };
    QStringList names;
    bool filled = false;
    for (const TSchemaObject& o : missing) {
        if (!filled && createOrder(o.type) > 0) {
            for (const TDerived* d : refill) {
                if (!q.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(d->table))
                    || !q.exec(QString::fromLatin1(d->fill)))
                    return rollback(q.lastError().text());
            }
            filled = true;
        }
        if (!q.exec(o.sql))
            return rollback(QStringLiteral("%1: %2").arg(o.name, q.lastError().text()));
        names.append(o.name);
    }
    if (!filled) {
        for (const TDerived* d : refill)
            if (!q.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(d->table))
                || !q.exec(QString::fromLatin1(d->fill)))
                return rollback(q.lastError().text());
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollback(q.lastError().text());
    if (created)
        *created = names;
    return {};
}
