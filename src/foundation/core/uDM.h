#pragma once
// The data module: the one connection to the local database and the lookups every window uses.
//
// Values always travel as bound parameters ("?" in the SQL text, values in `params`), never
// spliced into the statement. The three classic lookups swallow errors, as their callers expect;
// the checked forms (`LookupValue`, `Exec`, `Select`) tell "no row" from "failed" for callers whose
// result drives a write, a delete or a serial number.

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "result.h"
#include "rowset.h"

using SqlParams = QVariantList;

// Why a database could not be opened: the program tells an installation fault (no file, not a
// database) from a database it can read but not write.
enum class DbOpenFailure { None, CannotOpen, CannotWrite };

struct DbLookup {
    bool ok = false;      // the statement ran
    bool found = false;   // it returned a row
    QVariant value;       // first column of the first row (may be Null)
    QVariantList row;     // every column of the first row
    QString error;        // the driver's text when !ok
};

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // Opens AppPath + "DB/ZYDB.dat" (off-site: "DB/YDZYDB.dat"). A missing file is never
    // created; a file that is not a database of this program fails. Returns false with `error`.
    bool DataModuleCreate(QString* error = nullptr);
    // Opens a given database file (tests, tools). Same checks as DataModuleCreate.
    bool OpenFile(const QString& fileName, QString* error = nullptr);
    // The kind of the last failure of OpenFile / DataModuleCreate.
    DbOpenFailure LastOpenFailure() const { return m_openFailure; }
    void Close();
    bool IsOpen() const;
    QString FileName() const { return m_fileName; }

    // The connection every dataset and command of the program uses.
    QSqlDatabase ADOLocal() const;

    // First column of the first row as text; empty on no row, Null or any error.
    QString GetDataBySQL(const QString& sql, const SqlParams& params = {});
    // "Select " + expression as a number; 0 on Null or any error. Runs read-only.
    double GetFltDataBySQL(const QString& expression, const SqlParams& params = {});
    // Non-empty first-column values in query order; the list is cleared only when the query opened.
    void GetDataBySQLToItems(const QString& sql, QStringList& items, const SqlParams& params = {});

    // Checked forms.
    DbLookup LookupValue(const QString& sql, const SqlParams& params = {});
    bool Exec(const QString& sql, const SqlParams& params = {}, QString* error = nullptr,
              QVariant* lastInsertId = nullptr, int* rowsAffected = nullptr);
    // A prepared and executed SELECT positioned before its first row; nullopt on failure.
    std::optional<QSqlQuery> Select(const QString& sql, const SqlParams& params = {},
                                    QString* error = nullptr);
    // Every row of a SELECT read into memory; a statement that fails part-way through its rows
    // fails whole (half a list is not a list).
    Result<TRowSet> SelectRows(const QString& sql, const SqlParams& params = {});

    bool BeginTrans(QString* error = nullptr);
    bool CommitTrans(QString* error = nullptr);
    void RollbackTrans();
    bool InTransaction() const { return m_inTransaction; }

    // The TPara row ("Select * from TPara"), re-read by the console's parameter load.
    bool ReadPara(QString* error = nullptr);
    const QSqlRecord& dsPara() const { return m_para; }
    double DefaultTLCust() const;

    // A second, read-only connection to the same file: calculated values are evaluated there,
    // so no expression can change stored data.
    QSqlDatabase ReadOnlyConnection();

    // Test hook: statements matching this text fail as if the database refused them.
    void SetFailPattern(const QString& substring) { m_failPattern = substring; }
    // Test hook: the next open takes the file read-only, as the system does with a write-protected
    // file (which root, who runs the tests, never meets).
    void SetOpenReadOnly(bool readOnly) { m_openReadOnly = readOnly; }

    // How long a write waits for another program's write to end before it fails.
    static constexpr int BusyTimeoutMs = 1000;

    QString LastError() const { return m_lastError; }

private:
    static int busyWait(void* self, int count);
    void endBusyWait();
    bool prepareAndExec(QSqlQuery& q, const QString& sql, const SqlParams& params, QString* error);
    // The statement of `sql` on the main connection, prepared once and kept: the bid path runs
    // the same few statements over and over, and preparing them each time cost more than
    // running them. nullptr when the simulated failure matches or the statement does not prepare.
    QSqlQuery* cachedStatement(const QString& sql, QString* error);
    bool execCached(QSqlQuery& q, const SqlParams& params, QString* error);
    void clearStatementCache();

    QString m_connName;
    QString m_roConnName;
    QString m_fileName;
    QSqlRecord m_para;
    bool m_inTransaction = false;
    QString m_failPattern;
    QString m_lastError;
    DbOpenFailure m_openFailure = DbOpenFailure::None;
    bool m_openReadOnly = false;
    qint64 m_busySince = 0;
    bool m_busyCursor = false;
    struct TKeptStatement {
        QSqlQuery query;
        int columns = -1;   // as prepared; SQLite may prepare it again after a schema change
    };
    QHash<QString, TKeptStatement> m_statements;
};

// The data module of the run; created after the splash window, before the console.
extern TDM* DM;

// Rolls back unless committed: one transaction per user action that writes more than one row.
class DbTransaction {
public:
    explicit DbTransaction(TDM& dm);
    ~DbTransaction();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    bool Commit();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
private:
    TDM& m_dm;
    bool m_ok = false;
    bool m_done = false;
    QString m_error;
};

// Message shown when the database cannot be opened; the program ends after it.
inline const char* const MsgDatabaseMissing =
    "请确认您的程序是否安装正确，或者没有安装MDAC数据访问组件！";
// Message shown when the database opens but cannot be written: %1 the file, %2 the cause.
inline const char* const MsgDatabaseNotWritable = "数据库文件不能写入：%1\n%2";

// Why the database file or its folder cannot be written (the journal lives beside the file);
// empty when both can. Checks the access rights and makes and removes a file in the folder.
QString DatabaseWriteProblem(const QString& fileName);

// File name of the database below AppPath for the current edition.
QString DatabaseFileName();
