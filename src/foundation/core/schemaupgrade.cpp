#include "schemaupgrade.h"

#include "schema.h"

#include <QHash>
#include <QRegularExpression>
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

// SQLite's blanks between tokens. U+00A0 and the other Unicode spaces are not among them: to
// SQLite they are part of a name.
bool isSqlBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\f' || u == u'\r';
}

bool isSqlWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x80 || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
        || u == u'_' || u == u'$';
}

// The tokens of a statement as SQLite reads it: blanks and comments only part them; quoted
// strings and names stay whole, with whatever they hold.
QStringList sqlTokens(const QString& sql)
{
    QStringList tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (isSqlBlank(c)) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar closing = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    break;
                if (sql.at(j) == closing) {
                    // A doubled quote stands for itself; brackets have no escape.
                    if (closing != u']' && j + 1 < n && sql.at(j + 1) == closing) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            tokens << sql.mid(i, j - i);
            i = j;
        } else if (isSqlWordChar(c)) {
            qsizetype j = i;
            while (j < n && isSqlWordChar(sql.at(j)))
                ++j;
            tokens << sql.mid(i, j - i);
            i = j;
        } else {
            tokens << QString(c);
            ++i;
        }
    }
    return tokens;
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

    // A derived table is filled again whenever it or one of the triggers that write it is new:
    // without them it may have missed writes.
    QList<const TDerived*> refill;
    for (const TDerived& d : derivedTables) {
        const QString table = QString::fromLatin1(d.table);
        const bool sourceThere = present.contains(QString::fromLatin1(d.source).toLower());
        for (const TSchemaObject& o : missing) {
            if (o.name.compare(table, Qt::CaseInsensitive) == 0
                || (o.type == QLatin1String("trigger")
                    && o.table.compare(QString::fromLatin1(d.source), Qt::CaseInsensitive) == 0
                    && sqlTokens(o.sql).contains(table, Qt::CaseInsensitive))) {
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

// True when a table's definition numbers its rows by "ID INTEGER PRIMARY KEY", as the schema
// script spells it (a definition passes only as the script or an earlier release wrote it). The
// tables FTS5 keeps the parties' index in spell it "id": their numbers are the index's own.
bool hasIdKey(const QStringList& tokens)
{
    static const QStringList key{QStringLiteral("ID"), QStringLiteral("INTEGER"), QStringLiteral("PRIMARY"),
                                 QStringLiteral("KEY")};
    for (qsizetype i = 0; i + key.size() <= tokens.size(); ++i)
        if (tokens.mid(i, key.size()) == key)
            return true;
    return false;
}

QString withArticle(const QString& type)
{
    return (type == QLatin1String("index") ? QStringLiteral("an ") : QStringLiteral("a ")) + type;
}

// Definitions that earlier releases created and the script no longer does. The upgrade leaves a
// definition as it is, so a database (and a backup) of those releases still holds them.
const char* const earlierForms[] = {
    // The consignors' codes were unique until two consignors could share one.
    "CREATE TABLE TBuy (\n"
    "  ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "  UserType INTEGER NOT NULL DEFAULT 0,\n"
    "  Name TEXT DEFAULT '',\n"
    "  Code TEXT UNIQUE,\n"
    "  City TEXT DEFAULT '',\n"
    "  AreaClass INTEGER NOT NULL DEFAULT 0,\n"
    "  Address TEXT DEFAULT '', PostCode TEXT DEFAULT '', HomePage TEXT DEFAULT '',\n"
    "  LinkName TEXT DEFAULT '', Tel TEXT DEFAULT '', Mobile TEXT DEFAULT '', Email TEXT DEFAULT '',\n"
    "  Bank TEXT DEFAULT '', BankNo TEXT DEFAULT '', SFCode TEXT DEFAULT ''\n"
    ")",
};

// One definition the program accepts for an object: the script's today or an earlier release's.
struct TAcceptedForm {
    QString type;
    QString name;
    QString table;
    QStringList tokens;
    QStringList autoIndexes;   // of a table: the names of the indexes SQLite makes for it, sorted
};

// The autoindexes SQLite keeps for `table`, by name, sorted.
Result<QStringList> autoIndexesOf(sqlite3* db, const QString& table)
{
    const Result<QList<QStringList>> rows =
        selectText(db, "SELECT lower(name) FROM sqlite_master WHERE type = 'index' AND sql IS NULL "
                       "AND lower(tbl_name) = lower(?) ORDER BY lower(name)", &table);
    if (!rows)
        return Fail(rows.error());
    QStringList out;
    for (const QStringList& r : *rows)
        out << r.at(0);
    return out;
}

Result<QList<TAcceptedForm>> formsIn(sqlite3* db, const char* where, const QString* bind = nullptr)
{
    const QByteArray sql = QByteArray("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL AND ")
        + where;
    const Result<QList<QStringList>> rows = selectText(db, sql.constData(), bind);
    if (!rows)
        return Fail(rows.error());
    QList<TAcceptedForm> forms;
    for (const QStringList& r : *rows) {
        TAcceptedForm f{r.at(0), r.at(1), r.at(2), sqlTokens(r.at(3)), {}};
        if (f.type == QLatin1String("table")) {
            const Result<QStringList> autos = autoIndexesOf(db, f.name);
            if (!autos)
                return Fail(autos.error());
            f.autoIndexes = *autos;
        }
        forms.append(f);
    }
    return forms;
}

bool execSql(sqlite3* db, const QByteArray& sql, QString* error)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(msg ? msg : "statement failed");
    sqlite3_free(msg);
    return false;
}

// Every definition the program accepts, by lower-case name: the script's, made in `mem`, and each
// earlier form, made there in place of the script's and taken back again.
Result<QMultiHash<QString, TAcceptedForm>> acceptedForms(sqlite3* mem)
{
    QMultiHash<QString, TAcceptedForm> out;
    const Result<QList<TAcceptedForm>> current = formsIn(mem, "1");
    if (!current)
        return Fail(current.error());
    for (const TAcceptedForm& f : *current)
        out.insert(f.name.toLower(), f);
    for (const char* earlier : earlierForms) {
        const QStringList tokens = sqlTokens(QString::fromUtf8(earlier));
        // "CREATE [UNIQUE] <type> <name>"
        const int at = tokens.value(1).compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) == 0 ? 2 : 1;
        const QString type = tokens.value(at).toLower();
        const QString name = tokens.value(at + 1);
        QString error;
        if (!execSql(mem, "SAVEPOINT earlier", &error))
            return Fail(error);
        const QByteArray drop = QStringLiteral("DROP %1 IF EXISTS %2").arg(type.toUpper(), name).toUtf8();
        Result<QList<TAcceptedForm>> made = Fail(QString());
        if (execSql(mem, drop, &error) && execSql(mem, earlier, &error))
            made = formsIn(mem, "lower(name) = lower(?)", &name);
        else
            made = Fail(QStringLiteral("an earlier form of %1: %2").arg(name, error));
        execSql(mem, "ROLLBACK TO earlier; RELEASE earlier", &error);
        if (!made)
            return Fail(made.error());
        for (const TAcceptedForm& f : *made)
            out.insert(f.name.toLower(), f);
    }
    return out;
}

// SQLite's statistics tables; a restore drops them (see the restore), so their rows never steer
// the program's queries.
bool isStatTable(const QString& name)
{
    static const QStringList names{QStringLiteral("sqlite_stat1"), QStringLiteral("sqlite_stat2"),
                                   QStringLiteral("sqlite_stat3"), QStringLiteral("sqlite_stat4")};
    return names.contains(name.toLower());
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
    const Result<QMultiHash<QString, TAcceptedForm>> accepted = acceptedForms(mem->get());
    if (!accepted)
        return accepted.error();

    const Result<QList<QStringList>> present =
        selectText(handle, "SELECT type, name, tbl_name, sql IS NULL, ifnull(sql, '') FROM sqlite_master ORDER BY rowid");
    if (!present)
        return present.error();
    QSet<QString> tables;
    QHash<QString, QStringList> autoIndexesWanted;   // lower-case table -> its form's autoindexes
    QSet<QString> autoIncrementTables;
    QSet<QString> idTables;   // numbered by an "ID INTEGER PRIMARY KEY", by SQLite or by the program
    QHash<QString, QStringList> autoIndexesFound;
    for (const QStringList& r : *present) {
        const QString& type = r.at(0);
        const QString& name = r.at(1);
        const bool noSql = r.at(3) == QLatin1String("1");
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
            // SQLite's own: the indexes behind UNIQUE and PRIMARY KEY constraints, the sequence
            // of AUTOINCREMENT and the statistics. Anything else under that prefix, or any of
            // them in another shape, was put there by editing the catalogue.
            if (type == QLatin1String("index") && noSql && name.startsWith(QLatin1String("sqlite_autoindex_"))) {
                autoIndexesFound[r.at(2).toLower()].append(name.toLower());
                continue;
            }
            const bool sequence = type == QLatin1String("table") && name == QLatin1String("sqlite_sequence");
            if (sequence || (type == QLatin1String("table") && isStatTable(name))) {
                // The statistics tables are dropped by the restore, whatever their shape.
                if (sequence && !accepted->contains(name))
                    return QStringLiteral("a table the program does not define: %1").arg(name);
                if (sequence && sqlTokens(r.at(4)) != accepted->value(name).tokens)
                    return QStringLiteral("a table that differs from SQLite's own: %1").arg(name);
                continue;
            }
            return QStringLiteral("%1 the program does not define: %2").arg(withArticle(type), name);
        }
        const QList<TAcceptedForm> forms = accepted->values(name.toLower());
        bool knownType = false;
        const TAcceptedForm* match = nullptr;
        const QStringList tokens = sqlTokens(r.at(4));
        for (const TAcceptedForm& f : forms) {
            if (f.type != type)
                continue;
            knownType = true;
            if (!noSql && f.tokens == tokens && f.table.compare(r.at(2), Qt::CaseInsensitive) == 0) {
                match = &f;
                break;
            }
        }
        if (!knownType)
            return QStringLiteral("%1 the program does not define: %2").arg(withArticle(type), name);
        if (!match)
            return QStringLiteral("%1 that differs from the program's: %2").arg(withArticle(type), name);
        if (type == QLatin1String("table")) {
            tables.insert(name.toLower());
            autoIndexesWanted.insert(name.toLower(), match->autoIndexes);
            if (tokens.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
                autoIncrementTables.insert(name.toLower());
            if (hasIdKey(tokens))
                idTables.insert(name.toLower());
        }
    }
    for (auto it = autoIndexesFound.begin(); it != autoIndexesFound.end(); ++it) {
        std::sort(it->begin(), it->end());
        if (!tables.contains(it.key()) || autoIndexesWanted.value(it.key()) != *it)
            return QStringLiteral("an index the program does not define: %1").arg(it->first());
    }
    for (auto it = autoIndexesWanted.cbegin(); it != autoIndexesWanted.cend(); ++it)
        if (!it->isEmpty() && !autoIndexesFound.contains(it.key()))
            return QStringLiteral("table %1 lacks the index %2").arg(it.key(), it->first());

    // IDs are never reused, so a sequence runs ahead of its table's rows. The program must be
    // able to go on from what it restores: a sequence or an ID near the end of the IDs it holds
    // would have its table refuse new rows soon after. A sound database stays far below that.
    if (!autoIncrementTables.isEmpty()) {
        const Result<QList<QStringList>> hasSequence =
            selectText(handle, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'");
        if (!hasSequence)
            return hasSequence.error();
        if (hasSequence->value(0).value(0) != QLatin1String("0")) {
            const Result<QList<QStringList>> sequences =
                selectText(handle, "SELECT name, typeof(seq), seq FROM sqlite_sequence");
            if (!sequences)
                return sequences.error();
            for (const QStringList& s : *sequences) {
                if (!autoIncrementTables.contains(s.at(0).toLower()))
                    return QStringLiteral("a sequence for a table the program does not number: %1").arg(s.at(0));
                bool ok = false;
                const qint64 seq = s.at(2).toLongLong(&ok);
                if (s.at(1) != QLatin1String("integer") || !ok || seq < 0 || seq > MaxRestoredId)
                    return QStringLiteral("the sequence of %1 stands at %2, beyond %3")
                        .arg(s.at(0), s.at(2))
                        .arg(MaxRestoredId);
            }
        }
    }
    for (const QString& t : std::as_const(idTables)) {
        const QByteArray sql = QStringLiteral("SELECT ifnull(max(rowid), 0) FROM \"%1\"").arg(t).toUtf8();
        const Result<QList<QStringList>> top = selectText(handle, sql.constData());
        if (!top)
            return top.error();
        if (top->value(0).value(0).toLongLong() > MaxRestoredId)
            return QStringLiteral("table %1 holds the ID %2, beyond %3").arg(t, top->value(0).value(0)).arg(MaxRestoredId);
    }
    for (const char* t : firstTables)
        if (!tables.contains(QString::fromLatin1(t).toLower()))
            return QStringLiteral("no table %1").arg(QLatin1String(t));
    return {};
}

Status RebuildSearchIndex(sqlite3* handle)
{
    const Result<QList<QStringList>> present =
        selectText(handle, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'TBuySearch'");
    if (!present)
        return Fail(present.error());
    if (present->value(0).value(0) == QLatin1String("0"))
        return {};
    // The program's definition, the format the FTS5 module of this SQLite writes and the tables
    // it keeps the index in, read from an index it has just made.
    Result<SqliteHandle> mem = scratchSchema();
    if (!mem)
        return Fail(mem.error());
    const Result<QList<QStringList>> made = selectText(
        mem->get(), "SELECT (SELECT sql FROM sqlite_master WHERE name = 'TBuySearch'), "
                    "(SELECT v FROM TBuySearch_config WHERE k = 'version')");
    if (!made)
        return Fail(made.error());
    const Result<QList<QStringList>> shadows = selectText(
        mem->get(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'TBuySearch\\_%' ESCAPE '\\'");
    if (!shadows)
        return Fail(shadows.error());
    const TDerived* search = std::find_if(std::begin(derivedTables), std::end(derivedTables), [](const TDerived& d) {
        return qstrcmp(d.table, "TBuySearch") == 0;
    });

    // An index whose settings are damaged cannot even be dropped; with nothing but the format the
    // module expects in them it can. They are a table of the index, which SQLite guards against
    // writes unless told otherwise: here for these statements only.
    int defensive = 0;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    QString error;
    auto run = [&](const QList<QByteArray>& statements) {
        for (const QByteArray& sql : statements)
            if (!execSql(handle, sql, &error))
                return false;
        return true;
    };
    bool rebuilt = run({"SAVEPOINT search_index", "DELETE FROM TBuySearch_config",
                        "INSERT INTO TBuySearch_config (k, v) VALUES ('version', "
                            + QByteArray::number(made->value(0).value(1).toLongLong()) + ")"});
    if (rebuilt && !run({"DROP TABLE TBuySearch"})) {
        // FTS5 reads the index's structure as it opens it, and the drop opens it: with that record
        // damaged or the index's rows gone it cannot be dropped. Its own tables and its row in the
        // schema are then taken out directly (nothing else refers to them) and the schema is read
        // again; the file is the staged copy that no other connection sees.
        const QString dropError = error;
        QList<QByteArray> remove;
        for (const QStringList& shadow : *shadows)
            remove << QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(shadow.value(0)).toUtf8();
        remove << "PRAGMA writable_schema = ON" << "DELETE FROM sqlite_master WHERE type = 'table' AND name = 'TBuySearch'"
               << "PRAGMA writable_schema = RESET";
        rebuilt = run(remove);
        if (!rebuilt)
            error = QStringLiteral("%1; removing it: %2").arg(dropError, error);
    }
    if (rebuilt)
        rebuilt = run({made->value(0).value(0).toUtf8(), search->fill, "RELEASE search_index"});
    if (!rebuilt) {
        QString ignored;
        execSql(handle, "ROLLBACK TO search_index; RELEASE search_index", &ignored);
        // The schema as the rollback left it, should the index's row have been taken out.
        execSql(handle, "PRAGMA writable_schema = RESET", &ignored);
    }
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, defensive, nullptr);
    if (!rebuilt)
        return Fail(QStringLiteral("search index: %1").arg(error));
    return {};
}

QString IdLimitCause(const QString& error)
{
    // The words the schema's ID-limit triggers raise, followed by the table.
    static const QRegularExpression raised(QStringLiteral("记录编号已用尽（上限 %1）：(\\w+)").arg(MaxStoredId));
    const QRegularExpressionMatch m = raised.match(error);
    if (!m.hasMatch())
        return {};
    return QStringLiteral("表 %1 的记录编号已用尽（上限 %2），不能再存储新的记录。").arg(m.captured(1)).arg(MaxStoredId);
}
