#include "uDM.h"
#include "schemaupgrade.h"

#include "sharedstate.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QtDebug>

TDM* DM = nullptr;

namespace {
QAtomicInt g_connectionSerial;

QString uriFor(const QString& fileName, const char* mode)
{
    QString uri = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toString(QUrl::FullyEncoded);
    return uri + "?mode=" + mode;
}
} // namespace

QString DatabaseFileName()
{
    return AppPath + (OffsiteEdition ? "DB/YDZYDB.dat" : "DB/ZYDB.dat");
}

TDM::TDM(QObject* parent) : QObject(parent)
{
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
    OffsiteEdition = OffsiteEdition || BuildIsOffsiteEdition();
    return OpenFile(DatabaseFileName(), error);
}

bool TDM::OpenFile(const QString& fileName, QString* error)
{
    Close();
    auto fail = [&](const QString& why) {
        m_lastError = why;
        if (error)
            *error = why;
        Close();
        return false;
    };
    const QFileInfo fi(fileName);
    if (!fi.exists() || !fi.isFile())
        return fail(QStringLiteral("database file not found: %1").arg(fileName));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connName);
        // A URI with mode=rw opens an existing file only: a missing one is never created.
        db.setDatabaseName(uriFor(fileName, "rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            return fail(db.lastError().text());
        m_fileName = fi.absoluteFilePath();

        QSqlQuery q(db);
        // Reading the catalogue is what fails on a file that is not a database.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='TPara'"))
            || !q.next())
            return fail(q.lastError().text());
        if (q.value(0).toInt() != 1)
            return fail(QStringLiteral("not a database of this program: %1").arg(fileName));
        q.finish();
        // Durability: write-ahead log with a full sync on every commit, so a bid or deal the
        // operator saw accepted survives a crash or power cut.
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return fail(q.lastError().text());
        q.finish();
        if (!q.exec(QStringLiteral("PRAGMA synchronous=FULL")))
            return fail(q.lastError().text());
        if (const Status upgraded = UpgradeSchema(db); !upgraded)
            return fail(upgraded.error());
    }
    {
        QSqlDatabase ro = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_roConnName);
        ro.setDatabaseName(uriFor(fileName, "ro"));
        ro.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!ro.open())
            return fail(ro.lastError().text());
    }
    return true;
}

void TDM::Close()
{
    m_para = QSqlRecord();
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
    return QSqlDatabase::database(m_connName, false);
}

QSqlDatabase TDM::ReadOnlyConnection()
{
    return QSqlDatabase::database(m_roConnName, false);
}

bool TDM::prepareAndExec(QSqlQuery& q, const QString& sql, const SqlParams& params, QString* error)
{
    if (!m_failPattern.isEmpty() && sql.contains(m_failPattern, Qt::CaseInsensitive)) {
        m_lastError = QStringLiteral("simulated failure: %1").arg(sql);
        if (error)
            *error = m_lastError;
        return false;
    }
    bool ok = q.prepare(sql);
    if (ok) {
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params.at(i));
        ok = q.exec();
    }
    if (!ok) {
        m_lastError = q.lastError().text();
        if (error)
            *error = m_lastError;
    }
    return ok;
}

DbLookup TDM::LookupValue(const QString& sql, const SqlParams& params)
{
    DbLookup r;
    QSqlQuery q(ADOLocal());
    q.setForwardOnly(true);
    if (!prepareAndExec(q, sql, params, &r.error))
        return r;
    r.ok = true;
    if (q.next()) {
        r.found = true;
        r.value = q.value(0);
    } else if (q.lastError().isValid()) {
        r.ok = false;
        r.error = q.lastError().text();
    }
    return r;
}

QString TDM::GetDataBySQL(const QString& sql, const SqlParams& params)
{
    const DbLookup r = LookupValue(sql, params);
    if (!r.ok || !r.found || r.value.isNull())
        return {};
    return r.value.toString();
}

double TDM::GetFltDataBySQL(const QString& expression, const SqlParams& params)
{
    QSqlQuery q(ReadOnlyConnection());
    q.setForwardOnly(true);
    if (!prepareAndExec(q, QStringLiteral("Select ") + expression, params, nullptr) || !q.next())
        return 0;
    const QVariant v = q.value(0);
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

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
    QSqlQuery q(ADOLocal());
    if (!prepareAndExec(q, sql, params, error))
        return false;
    if (lastInsertId)
        *lastInsertId = q.lastInsertId();
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

std::optional<QSqlQuery> TDM::Select(const QString& sql, const SqlParams& params, QString* error)
{
    QSqlQuery q(ADOLocal());
    q.setForwardOnly(true);
    if (!prepareAndExec(q, sql, params, error))
        return std::nullopt;
    return q;
}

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
    if (m_inTransaction) {
        m_lastError = QStringLiteral("a transaction is already open");
        if (error)
            *error = m_lastError;
        return false;
    }
    if (!ADOLocal().transaction()) {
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
    if (!m_inTransaction)
        return false;
    if (!m_failPattern.isEmpty() && QStringLiteral("COMMIT").contains(m_failPattern, Qt::CaseInsensitive)) {
        m_lastError = QStringLiteral("simulated commit failure");
        if (error)
            *error = m_lastError;
        RollbackTrans();
        return false;
    }
    if (!ADOLocal().commit()) {
        m_lastError = ADOLocal().lastError().text();
        if (error)
            *error = m_lastError;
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
    if (!ADOLocal().rollback())
        qWarning() << "rollback failed:" << ADOLocal().lastError().text();
    m_inTransaction = false;
}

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
    return m_para.isEmpty() ? 0.0 : m_para.value(QStringLiteral("DefaultTLCust")).toDouble();
}

DbTransaction::DbTransaction(TDM& dm) : m_dm(dm)
{
    m_ok = m_dm.BeginTrans(&m_error);
}

DbTransaction::~DbTransaction()
{
    if (m_ok && !m_done)
        m_dm.RollbackTrans();
}

bool DbTransaction::Commit()
{
    if (!m_ok || m_done)
        return false;
    m_done = true;
    if (!m_dm.CommitTrans(&m_error)) {
        m_ok = false;
        return false;
    }
    return true;
}
