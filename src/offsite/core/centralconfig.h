#pragma once
// The connection to the central database of the off-site edition: its settings file, the ODBC
// connection string and the one place where the central server's SQL dialect differs.
//
// "ServerConfig.CFG" [Last] keeps the server and the login name; the password lives in the
// desktop's secret store, never in the file.

#include "result.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

// SQL Server (the production central database, through FreeTDS) and PostgreSQL differ only in
// how a query asks for its first rows.
enum class TCentralDialect { SqlServer, PostgreSQL };

struct TServerConfig {
    QString Server = QStringLiteral("127.0.0.1");   // tmpServer
    QString User = QStringLiteral("sa");            // TmpUser
    // Settings without an edit on the wizards; the defaults reach the production server.
    QString Driver = QStringLiteral("FreeTDS");
    QString Port;                                   // empty: the driver's own default
    QString Database = QStringLiteral("TVPM");
    TCentralDialect Dialect = TCentralDialect::SqlServer;
    // Seconds a central statement (and the login) may take before the exchange gives up on the
    // server: key StatementTimeout.
    int StatementTimeout = 60;
};

inline const char* const ServerConfigFile = "ServerConfig.CFG";
// The key of the central database's password in the secret store.
inline const char* const CentralPasswordKey = "ServerConfig.CFG/Last/tmpPass";

// Reads [Last]; absent keys keep their defaults. A password left in the file by an earlier
// version comes back in `legacyPassword` (empty when there is none).
TServerConfig ReadServerConfig(const QString& fileName, QString* legacyPassword = nullptr);
// Writes [Last] without any password (and drops one left by an earlier version).
Status WriteServerConfig(const QString& fileName, const TServerConfig& config);

// One value of an ODBC connection string: in braces, a "}" inside doubled, so that ";", "=" or
// "}" in a typed value cannot end it or add a key.
QString QuoteOdbcValue(const QString& value);
// A typed value as the connection string carries it: in braces whenever it holds a character
// that could end it or start another key (";", "=", braces, spaces at either end), bare
// otherwise, because the PostgreSQL driver reads braces literally everywhere but in PWD.
QString OdbcValue(const QString& value);
// "Driver={..};Server=..;[Port=n;]Database=..;UID=..;[PWD={..};]": the password always in braces
// and only when one is typed, the port only when it is a number.
QString BuildConnectionString(const TServerConfig& config, const QString& password);

// The statement listing the latest 20 central announcements, newest first.
QString LatestAnnouncementsSql(TCentralDialect dialect);

struct TCentralWorker;

// The wizard's own connection to the central database, removed with the object. It lives on a
// thread of its own, and every statement runs there while the caller waits with its events
// going on (progress shown, "取消" usable): a server that stops answering costs the statement
// time-out, never a frozen window. A connection that did not answer in time (or whose wait was
// cancelled) is given up; its thread ends by itself once the server lets go of it.
class TCentralConnection {
public:
    TCentralConnection();
    ~TCentralConnection();
    TCentralConnection(const TCentralConnection&) = delete;
    TCentralConnection& operator=(const TCentralConnection&) = delete;

    // Disconnects, then connects with the settings; the error is the driver's text.
    Status Connect(const TServerConfig& config, const QString& password);
    void Disconnect();
    bool IsOpen() const;
    // The handle to pass to the exchange; its statements go through `RunCentral`.
    QSqlDatabase db() const;
    TCentralDialect Dialect() const { return m_dialect; }
    // A statement is being waited for.
    bool Busy() const;
    // Stops waiting for the statement in flight: it fails with `MsgCentralCancelled`, and the
    // connection is given up.
    void Cancel();

private:
    std::shared_ptr<TCentralWorker> m_worker;
    TCentralDialect m_dialect = TCentralDialect::SqlServer;
};

inline const QString MsgCentralCancelled = QStringLiteral("操作已取消");

// Runs `job` on the thread of the connection `db` belongs to and waits for it (see
// TCentralConnection); a handle of another connection runs it at once. A given-up job finishes
// later on its own, so it must own everything it uses: values and shared results, never
// references to the caller's locals.
Status RunCentral(const QSqlDatabase& db, const std::function<Status(QSqlDatabase&)>& job);

enum class TCentralStep { Begin, Commit, Rollback };
// A transaction step on the central database, through `RunCentral`.
Status CentralTransaction(const QSqlDatabase& db, TCentralStep step);
