/*
 * Keeps two named SQLite connections: a read-write one for statements and transactions, and a
 * read-only one handed to CalcExpr. OpenFile checks writability, opens the main connection, proves
 * it is this program's database, switches to WAL with full sync, tries the write lock and upgrades
 * the schema, then opens the read-only one. Any failure closes both and records its kind. Exec and
 * LookupValue reuse prepared statements cached by their exact text. DbTransaction rolls back
 * unless Commit ran, and m_failPattern makes matching statements fail with a simulated error.
 */
#include "uDM.h"
#include "schemaupgrade.h"

#include "calcexpr.h"
#include "directrows.h"
#include "sharedstate.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QUrl>
#include <QtDebug>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The destructor of the module this points at sets it back to null.
TDM* DM = nullptr;

namespace {
QAtomicInt g_connectionSerial;

QString uriFor(const QString& fileName, const char* mode)
{
    QString uri = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString(QUrl::FullyEncoded);
    return uri + "?mode=" + mode;
}

// Errors that say the file is a database but cannot be written now.
bool isWriteError(const QSqlError& e)
{
    // The mask reduces an extended code to its primary one: 517 & 0xff gives 5, SQLITE_BUSY. A
    // code that is not a number reads as 0 and counts as no write error.
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_READONLY || code == SQLITE_FULL || code == SQLITE_BUSY
        || code == SQLITE_LOCKED || code == SQLITE_PERM;
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}
} // namespace

// Gives the empty text when nothing is in the way, otherwise the first obstacle found. The checks
// run in order: the file's write right, then the folder's write right, then creating a file in the
// folder.
QString DatabaseWriteProblem(const QString& fileName)
{
    const QFileInfo fi(fileName);
    const QString folder = fi.absolutePath();
    const QByteArray file = QFile::encodeName(fi.absoluteFilePath());
    // A file that does not exist skips this test, so only the folder decides.
    if (fi.exists() && ::access(file.constData(), W_OK) != 0)
        return QStringLiteral("文件不允许写入：%1").arg(systemError(errno));
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("所在文件夹 %1 不允许写入：%2").arg(QDir::toNativeSeparators(folder), systemError(errno));
    // Access rights do not tell everything (a read-only file system, a folder that is not one):
    // the journal is made beside the file, so try making a file there.
    const QByteArray probe = QFile::encodeName(
        folder + QStringLiteral("/.writeprobe-%1").arg(QCoreApplication::applicationPid()));
    // The probe name carries the process id, so two running copies do not share one. It is closed
    // and deleted at once.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return QStringLiteral("所在文件夹 %1 不能新建文件：%2").arg(QDir::toNativeSeparators(folder), systemError(errno));
    ::close(fd);
    ::unlink(probe.constData());
    return {};
}

QString DatabaseFileName()
{
    // Which file this is depends on OffsiteEdition at the time of the call, and AppPath must end
    // in "/".
    return AppPath + (OffsiteEdition ? "DB/YDZYDB.dat" : "DB/ZYDB.dat");
}

TDM::TDM(QObject* parent) : QObject(parent)
{
    // fetchAndAdd returns the old value, so the first module gets "ADOLocal_0" and "ADOLocalRO_0".
    // Several modules can then sit in Qt's connection registry side by side.
    const int n = g_connectionSerial.fetchAndAddRelaxed(1);
    m_connName = QStringLiteral("ADOLocal_%1").arg(n);
    m_roConnName = QStringLiteral("ADOLocalRO_%1").arg(n);
}

TDM::~TDM()
{
    Close();
    if (DM == this)
        DM = nullptr;
}

bool TDM::DataModuleCreate(QString* error)
{
    // A flag that is already set stays set, and an offsite build always sets it; nothing here
    // switches it off.
    OffsiteEdition = OffsiteEdition || BuildIsOffsiteEdition();
    return OpenFile(DatabaseFileName(), error);
}

bool TDM::OpenFile(const QString& fileName, QString* error)
{
    // Dropping the old connections and cached statements first lets the same connection names be
    // registered again below.
    Close();
    m_openFailure = DbOpenFailure::None;
    // Records the message and closes whatever opened so far. The failure kind is set after Close,
    // so callers can write `return fail(...)`.
    auto fail = [&](DbOpenFailure kind, const QString& why) {
        m_lastError = why;
        if (error)
            *error = why;
        Close();
        m_openFailure = kind;
        return false;
    };
    const QFileInfo fi(fileName);
    // A folder with that name counts as not found.
    if (!fi.exists() || !fi.isFile())
        return fail(DbOpenFailure::CannotOpen, QStringLiteral("database file not found: %1").arg(fileName));
    // SQLite would take a write-protected file read-only without a word, and a folder where the
    // journal cannot be made fails later with a vague error: both are told now.
    const QString writeProblem = DatabaseWriteProblem(fileName);
    if (!writeProblem.isEmpty())
        return fail(DbOpenFailure::CannotWrite, writeProblem);

    // Each step runs in its own function, so that no connection handle or query is alive when a
    // failure closes the connections again.
    using Problem = std::optional<std::pair<DbOpenFailure, QString>>;
    // A busy or read-only database becomes CannotWrite; anything else, such as a file that is not
    // SQLite, becomes CannotOpen.
    auto sqlProblem = [](const QSqlError& e) -> Problem {
        return std::pair(isWriteError(e) ? DbOpenFailure::CannotWrite : DbOpenFailure::CannotOpen, e.text());
    };
    const Problem mainProblem = [&]() -> Problem {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connName);
        // A URI with mode=rw opens an existing file only: a missing one is never created.
        db.setDatabaseName(uriFor(fileName, m_openReadOnly ? "ro" : "rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        if (!db.open())
            return sqlProblem(db.lastError());
        m_fileName = fi.absoluteFilePath();
        sqlite3* handle = SqliteHandle(db);
        // SQLite calls busyWait each time it meets a lock, and busyWait decides whether to keep
        // waiting.
        if (handle)
            sqlite3_busy_handler(handle, &TDM::busyWait, this);

        QSqlQuery q(db);
        // Reading the catalogue is what fails on a file that is not a database.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='TPara'"))
            || !q.next())
            return sqlProblem(q.lastError());
        // Exactly one table named TPara marks this program's database. Any other SQLite file is
        // refused as CannotOpen.
        if (q.value(0).toInt() != 1)
            return std::pair(DbOpenFailure::CannotOpen, QStringLiteral("not a database of this program: %1").arg(fileName));
        q.finish();
        // A file that can only be read is opened read-only even with mode=rw, so that is checked
        // once here.
        if (handle && sqlite3_db_readonly(handle, "main") == 1)
            return std::pair(DbOpenFailure::CannotWrite, QStringLiteral("数据库只能以只读方式打开"));
        // Durability: write-ahead log with a full sync on every commit, so a bid or deal the
        // operator saw accepted survives a crash or power cut.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return sqlProblem(q.lastError());
        q.finish();
        if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
            return sqlProblem(q.lastError());
        // The write lock is taken and given back, so a database another program keeps locked is
        // told now rather than at the first bid.
        const bool locked = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        // Ended before the result is checked, so a wait cursor set during the lock attempt is
        // restored on success and failure alike.
        endBusyWait();
        if (!locked)
            return sqlProblem(q.lastError());
        if (!q.exec(QStringLiteral("ROLLBACK")))
            return sqlProblem(q.lastError());
        // The schema upgrade runs only after the lock check has passed, and its error message is
        // reported as CannotOpen.
        if (const Status upgraded = UpgradeSchema(db); !upgraded)
            return std::pair(DbOpenFailure::CannotOpen, upgraded.error());
        return std::nullopt;
    }();
    // On failure, fail's Close runs after the lambda's handles are gone, so removeDatabase finds
    // no query still using the connection.
    if (mainProblem)
        return fail(mainProblem->first, mainProblem->second);

    const Problem readOnlyProblem = [&]() -> Problem {
        QSqlDatabase ro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_roConnName);
        ro.setDatabaseName(uriFor(fileName, "ro"));
        // This connection waits through the driver's own timeout instead of busyWait, so its waits
        // never change the cursor. BusyTimeoutMs bounds both kinds of wait.
        ro.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        if (!ro.open())
            return sqlProblem(ro.lastError());
        // A false answer from CalcExpr fails the whole open and closes the main connection too.
        if (!CalcExpr::GuardConnection(ro.driver()->handle()))
            return std::pair(DbOpenFailure::CannotOpen, QStringLiteral("no SQLite handle on the evaluation connection"));
        return std::nullopt;
    }();
    if (readOnlyProblem)
        return fail(readOnlyProblem->first, readOnlyProblem->second);
    return true;
}

// Returning 0 gives up, and SQLite then reports SQLITE_BUSY; returning 1 retries. Elapsed time
// ends the wait, not count: with 20 ms sleeps, a 1000 ms timeout allows about 50 retries. Count 0
// marks a new lock and restarts the clock.
int TDM::busyWait(void* self, int count)
{
    auto* dm = static_cast<TDM*>(self);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (count == 0) {
        dm->m_busySince = now;
        // The console would look frozen for the wait: say it is waiting.
        if (!dm->m_busyCursor && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            dm->m_busyCursor = true;
        }
    }
    if (now - dm->m_busySince >= BusyTimeoutMs)
        return 0;
    sqlite3_sleep(20);
    return 1;
}

// Override cursors stack, so the flag makes sure the one override set by busyWait is removed
// exactly once.
void TDM::endBusyWait()
{
    if (m_busyCursor) {
        m_busyCursor = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

void TDM::Close()
{
    // Kept statements are finished and dropped before their connection is removed.
    clearStatementCache();
    m_para = QSqlRecord();
    // No rollback is issued here; SQLite discards an open transaction when its connection closes.
    m_inTransaction = false;
    for (const QString& name : {m_connName, m_roConnName}) {
        if (QSqlDatabase::contains(name)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                if (db.isOpen())
                    db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
    m_fileName.clear();
}

bool TDM::IsOpen() const
{
    return QSqlDatabase::contains(m_connName) && QSqlDatabase::database(m_connName, false).isOpen();
}

QSqlDatabase TDM::ADOLocal() const
{
    // Passing false never reopens a connection, so after Close this is an invalid connection.
    return QSqlDatabase::database(m_connName, false);
}

QSqlDatabase TDM::ReadOnlyConnection()
{
    return QSqlDatabase::database(m_roConnName, false);
}

bool TDM::prepareAndExec(QSqlQuery& q, const QString& sql, const SqlParams& params, QString* error)
{
    // Any statement whose text contains the pattern, ignoring case, fails before reaching SQLite.
    // With pattern "insert", "INSERT INTO TBid…" fails.
    if (!m_failPattern.isEmpty() && sql.contains(m_failPattern, Qt::CaseInsensitive)) {
        m_lastError = QStringLiteral("simulated failure: %1").arg(sql);
        if (error)
            *error = m_lastError;
        return false;
    }
    bool ok = q.prepare(sql);
    if (ok) {
        // Binding is positional: params[0] goes to the first "?".
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params.at(i));
        ok = q.exec();
    }
    endBusyWait();
    if (!ok) {
        m_lastError = q.lastError().text();
        if (error)
            *error = m_lastError;
    }
    return ok;
}

namespace {

int statementColumns(const QSqlQuery& q)
{
    // The count comes from the sqlite3_stmt behind the driver's result; -1 when that handle is not
    // an SQLite statement. SQLite updates this count when it re-prepares.
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return -1;
    sqlite3_stmt* st = *static_cast<sqlite3_stmt* const*>(h.constData());
    return st ? sqlite3_column_count(st) : -1;
}

} // namespace

// The returned pointer lives in m_statements and is good until the cache is cleared or the entry
// removed. The key is the exact text, so "select 1" and "Select 1" are two entries.
QSqlQuery* TDM::cachedStatement(const QString& sql, QString* error)
{
    if (!m_failPattern.isEmpty() && sql.contains(m_failPattern, Qt::CaseInsensitive)) {
        m_lastError = QStringLiteral("simulated failure: %1").arg(sql);
        if (error)
            *error = m_lastError;
        return nullptr;
    }
    auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return &it->query;
    QSqlQuery q(ADOLocal());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        // Preparing may itself have waited on a lock, so the wait cursor is ended here as well.
        endBusyWait();
        m_lastError = q.lastError().text();
        if (error)
            *error = m_lastError;
        return nullptr;
    }
    // A handful of statements is all the hot paths use; a caller that builds texts would grow
    // the cache without end, so it is simply emptied when it gets large.
    if (m_statements.size() >= 64)
        clearStatementCache();
    // The column count seen at prepare time is stored for LookupValue to compare later.
    const int columns = statementColumns(q);
    return &m_statements.insert(sql, TKeptStatement{q, columns})->query;
}

// Bound values replace the previous run's. On failure the statement is reset here; on success the
// caller must call finish.
bool TDM::execCached(QSqlQuery& q, const SqlParams& params, QString* error)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    const bool ok = q.exec();
    endBusyWait();
    if (!ok) {
        m_lastError = q.lastError().text();
        if (error)
            *error = m_lastError;
        q.finish();
    }
    return ok;
}

void TDM::clearStatementCache()
{
    for (TKeptStatement& kept : m_statements)
        kept.query.finish();
    m_statements.clear();
}

// Reads only the first row. ok is false with an error when preparing, running or stepping fails.
// ok true with found false means no rows; value is the first column and row holds all columns.
DbLookup TDM::LookupValue(const QString& sql, const SqlParams& params)
{
    DbLookup r;
    QSqlQuery* q = cachedStatement(sql, &r.error);
    if (!q || !execCached(*q, params, &r.error))
        return r;
    // SQLite prepares a kept statement again by itself after a schema change, but the driver
    // keeps the columns it saw first: a "Select *" over a table made anew would be misread.
    if (statementColumns(*q) != m_statements.value(sql).columns) {
        q->finish();
        m_statements.remove(sql);
        q = cachedStatement(sql, &r.error);
        if (!q || !execCached(*q, params, &r.error))
            return r;
    }
    r.ok = true;
    if (q->next()) {
        r.found = true;
        r.value = q->value(0);
        const int columns = q->record().count();
        r.row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            r.row.append(q->value(i));
    } else if (q->lastError().isValid()) {
        r.ok = false;
        r.error = q->lastError().text();
    }
    // Reset at once, so a kept statement never holds the database open for reading.
    q->finish();
    return r;
}

// Failure, no row and NULL all give the empty text; LookupValue tells them apart.
QString TDM::GetDataBySQL(const QString& sql, const SqlParams& params)
{
    const DbLookup r = LookupValue(sql, params);
    if (!r.ok || !r.found || r.value.isNull())
        return {};
    return r.value.toString();
}

double TDM::GetFltDataBySQL(const QString& expression, const SqlParams& params)
{
    // The test pattern gives 0 without evaluating; otherwise CalcExpr evaluates the expression
    // against this module.
    if (!m_failPattern.isEmpty() && expression.contains(m_failPattern, Qt::CaseInsensitive))
        return 0;
    return CalcExpr::EvaluateToFloat(*this, expression, params);
}

// On failure `items` is left untouched; otherwise NULL and empty values are skipped, so "a", NULL,
// "", "b" gives ["a", "b"].
void TDM::GetDataBySQLToItems(const QString& sql, QStringList& items, const SqlParams& params)
{
    QSqlQuery q(ADOLocal());
    q.setForwardOnly(true);
    if (!prepareAndExec(q, sql, params, nullptr))
        return;
    items.clear();
    while (q.next()) {
        const QString s = q.value(0).isNull() ? QString() : q.value(0).toString();
        if (!s.isEmpty())
            items.append(s);
    }
}

bool TDM::Exec(const QString& sql, const SqlParams& params, QString* error, QVariant* lastInsertId,
               int* rowsAffected)
{
    QSqlQuery* q = cachedStatement(sql, error);
    if (!q || !execCached(*q, params, error))
        return false;
    // Both outputs are read before finish resets the statement, and they stay untouched when the
    // statement fails.
    if (lastInsertId)
        *lastInsertId = q->lastInsertId();
    if (rowsAffected)
        *rowsAffected = q->numRowsAffected();
    q->finish();
    return true;
}

// Prepared anew on each call, not cached. The returned query is still active and keeps its read
// open until the caller finishes or drops it.
std::optional<QSqlQuery> TDM::Select(const QString& sql, const SqlParams& params, QString* error)
{
    QSqlQuery q(ADOLocal());
    q.setForwardOnly(true);
    if (!prepareAndExec(q, sql, params, error))
        return std::nullopt;
    return q;
}

// Field names come from the record before stepping. An error part way through discards the rows
// already read.
Result<TRowSet> TDM::SelectRows(const QString& sql, const SqlParams& params)
{
    QString error;
    auto q = Select(sql, params, &error);
    if (!q)
        return Fail(error);
    TRowSet out;
    const QSqlRecord rec = q->record();
    for (int i = 0; i < rec.count(); ++i)
        out.fields.append(rec.fieldName(i));
    while (q->next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row.append(q->value(i));
        out.rows.append(std::move(row));
    }
    if (q->lastError().isValid())
        return Fail(q->lastError().text());
    return out;
}

bool TDM::BeginTrans(QString* error)
{
    // Only one level exists: a second begin is refused without reaching SQLite.
    if (m_inTransaction) {
        m_lastError = QStringLiteral("a transaction is already open");
        if (error)
            *error = m_lastError;
        return false;
    }
    const bool begun = ADOLocal().transaction();
    endBusyWait();
    if (!begun) {
        m_lastError = ADOLocal().lastError().text();
        if (error)
            *error = m_lastError;
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool TDM::CommitTrans(QString* error)
{
    // With no open transaction this gives false and leaves `error` untouched.
    if (!m_inTransaction)
        return false;
    // The pattern is matched against the word "COMMIT", so "comm" triggers it. The transaction is
    // then rolled back, as on a real failure.
    if (!m_failPattern.isEmpty() && QStringLiteral("COMMIT").contains(m_failPattern, Qt::CaseInsensitive)) {
        m_lastError = QStringLiteral("simulated commit failure");
        if (error)
            *error = m_lastError;
        RollbackTrans();
        return false;
    }
    const bool committed = ADOLocal().commit();
    endBusyWait();
    if (!committed) {
        m_lastError = ADOLocal().lastError().text();
        if (error)
            *error = m_lastError;
        // A failed commit is rolled back, so the transaction's changes are lost and
        // m_inTransaction ends false.
        RollbackTrans();
        return false;
    }
    m_inTransaction = false;
    return true;
}

void TDM::RollbackTrans()
{
    if (!m_inTransaction)
        return;
    // The flag is cleared before rolling back, so a failed rollback does not leave the module
    // believing a transaction is open.
    m_inTransaction = false;
    // Some failures (a full disk, an interrupted statement) end the transaction inside SQLite;
    // there is nothing left to roll back then.
    sqlite3* handle = SqliteHandle(ADOLocal());
    // Nonzero autocommit means SQLite has no transaction open.
    if (handle && sqlite3_get_autocommit(handle))
        return;
    if (!ADOLocal().rollback())
        qWarning() << "rollback failed:" << ADOLocal().lastError().text();
}

// Keeps the row with the lowest ID. No rows leaves m_para empty and still returns true; an error
// while stepping returns false.
bool TDM::ReadPara(QString* error)
{
    auto q = Select(QStringLiteral("Select * from TPara order by ID"), {}, error);
    if (!q)
        return false;
    if (!q->next()) {
        m_para = QSqlRecord();
        if (q->lastError().isValid()) {
            if (error)
                *error = q->lastError().text();
            return false;
        }
        return true;
    }
    m_para = q->record();
    return true;
}

double TDM::DefaultTLCust() const
{
    // An empty record, or one without that field, gives 0.
    return m_para.isEmpty() ? 0.0 : m_para.value(QStringLiteral("DefaultTLCust")).toDouble();
}

DbTransaction::DbTransaction(TDM& dm) : m_dm(dm)
{
    // m_ok records whether the transaction actually began; every other member checks it.
    m_ok = m_dm.BeginTrans(&m_error);
}

DbTransaction::~DbTransaction()
{
    // Leaving scope without Commit, through an early return for example, rolls the work back.
    if (m_ok && !m_done)
        m_dm.RollbackTrans();
}

bool DbTransaction::Commit()
{
    if (!m_ok || m_done)
        return false;
    // Marked done before committing: a failed commit has already been rolled back by CommitTrans,
    // so the destructor must not roll back again. A second Commit gives false.
    m_done = true;
    if (!m_dm.CommitTrans(&m_error)) {
        m_ok = false;
        return false;
    }
    return true;
}
