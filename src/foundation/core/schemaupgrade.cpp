#include "schemaupgrade.h"

#include "schema.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace {

struct TSchemaObject {
    QString type;   // table, index, view, trigger
    QString name;
    QString table;  // the table an index or trigger belongs to
    QString sql;
};

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// A scratch database in memory made from the schema script: the script stays the one
// description of the schema.
Result<SqliteHandle> scratchSchema()
{
    const QByteArray script = SchemaScript().toUtf8();
    if (script.isEmpty())
        return Fail(QStringLiteral("schema script missing"));
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open(":memory:", &raw);
    SqliteHandle mem(raw);
    if (opened != SQLITE_OK)
        return Fail(QStringLiteral("no scratch database for the schema"));
    char* msg = nullptr;
    if (sqlite3_exec(mem.get(), script.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        const QString error = QString::fromUtf8(msg ? msg : "schema script failed");
        sqlite3_free(msg);
        return Fail(error);
    }
    return mem;
}

// The rows of a statement with one bound text (when `bind` is not null), each column as text.
Result<QList<QStringList>> selectText(sqlite3* db, const char* sql, const QString* bind = nullptr)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return Fail(QString::fromUtf8(sqlite3_errmsg(db)));
    if (bind) {
        const QByteArray utf8 = bind->toUtf8();
        sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    QList<QStringList> rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        rows.append(row);
    }
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (!error.isEmpty())
        return Fail(error);
    return rows;
}

const char* const catalogueQuery = "SELECT type, name, tbl_name, sql FROM sqlite_master "
                                   "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid";

// The objects of the schema script in the order the script creates them.
Result<QList<TSchemaObject>> scriptObjects()
{
    Result<SqliteHandle> mem = scratchSchema();
    if (!mem)
        return Fail(mem.error());
    const Result<QList<QStringList>> rows = selectText(mem->get(), catalogueQuery);
    if (!rows)
        return Fail(rows.error());
    QList<TSchemaObject> objects;
    for (const QStringList& r : *rows)
        objects.append({r.at(0), r.at(1), r.at(2), r.at(3)});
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
    {"TBuySearch", "TBuy", "INSERT INTO TBuySearch (rowid, Name, Code) SELECT ID, Name, Code FROM TBuy"},
    {"TRegisterTotals", "TRegisterMain",
     "INSERT INTO TRegisterTotals (ZGQRPrinted, BZJStu, Registrations, Units) "
     "SELECT ZGQRPrinted, BZJStu, count(*), sum(CAST(round(EarnestMoney * 10000) AS INTEGER)) FROM TRegisterMain "
     "GROUP BY ZGQRPrinted, BZJStu"},
};

bool isVirtualTable(const QString& sql)
{
    return sql.startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive);
}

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
        // The tables a virtual table keeps its data in came with it.
        if (present.contains(o.name.toLower()))
            continue;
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
        if (isVirtualTable(o.sql)) {
            if (!q.exec(QStringLiteral("SELECT lower(name) FROM sqlite_master")))
                return rollback(q.lastError().text());
            while (q.next())
                present.insert(q.value(0).toString());
            q.finish();
        }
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

namespace {

// The tables every database of this program has had since its first release: a file without
// one of them is not a backup of ours, whatever else it holds.
const char* const firstTables[] = {
    "TPara", "TCastRate", "TExdPara", "TExdParaDetail", "TCalcField", "TWordModel", "TFaceModel", "THP",
    "TWHBL", "TCustprovince", "TCustcity", "TEmployee", "TBuy", "TBuyLinker", "TPubMain", "TPubModel",
    "TRes", "TResPara", "TResFJ", "TResHP", "TRegisterMain", "TRegisterResDetail", "TRegisterUnionDetail",
    "TSaleDetailed", "TSaleSuccess", "TShowContent"};

// A column list as "name" (generated columns marked), lower case, in table order.
Result<QStringList> columnsOf(sqlite3* db, const QString& table)
{
    const Result<QList<QStringList>> rows =
        selectText(db, "SELECT lower(name), hidden FROM pragma_table_xinfo(?) ORDER BY cid", &table);
    if (!rows)
        return Fail(rows.error());
    QStringList out;
    for (const QStringList& r : *rows)
        out << (r.at(1) == QLatin1String("0") ? r.at(0) : r.at(0) + QStringLiteral(" (generated)"));
    return out;
}

QString withArticle(const QString& type)
{
    return (type == QLatin1String("index") ? QStringLiteral("an ") : QStringLiteral("a ")) + type;
}

QString sameText(const QString& sql)
{
    return sql.simplified();
}

} // namespace

QString SchemaShapeProblem(sqlite3* handle)
{
    if (!handle)
        return QStringLiteral("no database");
    const Result<QList<QStringList>> integrity = selectText(handle, "PRAGMA integrity_check(20)");
    if (!integrity)
        return QStringLiteral("integrity check: %1").arg(integrity.error());
    if (integrity->size() != 1 || integrity->first().value(0) != QLatin1String("ok")) {
        QStringList lines;
        for (const QStringList& r : *integrity)
            lines << r.value(0);
        return QStringLiteral("integrity check: %1").arg(lines.join(QStringLiteral("; ")));
    }
    const Result<QList<QStringList>> foreignKeys = selectText(handle, "PRAGMA foreign_key_check");
    if (!foreignKeys)
        return QStringLiteral("foreign key check: %1").arg(foreignKeys.error());
    if (!foreignKeys->isEmpty())
        return QStringLiteral("foreign key check: a row of %1 points to a missing row of %2")
            .arg(foreignKeys->first().value(0), foreignKeys->first().value(2));

    Result<SqliteHandle> mem = scratchSchema();
    if (!mem)
        return mem.error();
    const Result<QList<QStringList>> wantedRows = selectText(mem->get(), catalogueQuery);
    if (!wantedRows)
        return wantedRows.error();
    QHash<QString, QStringList> wanted;   // lower-case name -> type, name, table, sql
    for (const QStringList& r : *wantedRows)
        wanted.insert(r.at(1).toLower(), r);

    const Result<QList<QStringList>> present =
        selectText(handle, "SELECT type, name, tbl_name, ifnull(sql, '') FROM sqlite_master ORDER BY rowid");
    if (!present)
        return present.error();
    QSet<QString> tables;
    for (const QStringList& r : *present) {
        const QString& type = r.at(0);
        const QString& name = r.at(1);
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
            // SQLite's own: the indexes behind UNIQUE constraints and its bookkeeping tables.
            // Anything else under that prefix was put there by editing the catalogue.
            const bool autoIndex = type == QLatin1String("index") && r.at(3).isEmpty()
                && name.startsWith(QLatin1String("sqlite_autoindex_"));
            const bool bookkeeping = type == QLatin1String("table")
                && (name == QLatin1String("sqlite_sequence") || name.startsWith(QLatin1String("sqlite_stat")));
            if (autoIndex || bookkeeping)
                continue;
            return QStringLiteral("%1 the program does not define: %2").arg(withArticle(type), name);
        }
        const auto it = wanted.constFind(name.toLower());
        if (it == wanted.constEnd() || it->at(0) != type)
            return QStringLiteral("%1 the program does not define: %2").arg(withArticle(type), name);
        if (type == QLatin1String("table") && isVirtualTable(it->at(3))) {
            // Its columns are its module's to declare: the text that made it says what it is.
            if (sameText(r.at(3)) != sameText(it->at(3)))
                return QStringLiteral("a table that differs from the program's: %1").arg(name);
            tables.insert(name.toLower());
        } else if (type == QLatin1String("table")) {
            if (!r.at(3).startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
                return QStringLiteral("a table of another kind: %1").arg(name);
            const Result<QStringList> have = columnsOf(handle, name);
            const Result<QStringList> want = columnsOf(mem->get(), it->at(1));
            if (!have || !want)
                return have ? want.error() : have.error();
            if (*have != *want)
                return QStringLiteral("table %1 has the columns (%2) instead of (%3)")
                    .arg(name, have->join(QStringLiteral(", ")), want->join(QStringLiteral(", ")));
            tables.insert(name.toLower());
        } else if (sameText(r.at(3)) != sameText(it->at(3))) {
            return QStringLiteral("%1 that differs from the program's: %2").arg(withArticle(type), name);
        }
    }
    for (const char* t : firstTables)
        if (!tables.contains(QString::fromLatin1(t).toLower()))
            return QStringLiteral("no table %1").arg(QLatin1String(t));
    return {};
}
