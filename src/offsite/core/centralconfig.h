#pragma once
// The connection to the central database of the off-site edition: its settings file, the ODBC
// connection string and the one place where the central server's SQL dialect differs.
//
// "ServerConfig.CFG" [Last] keeps the server and the login name; the password lives in the
// desktop's secret store, never in the file.

#include "result.h"

#include <QSqlDatabase>
#include <QString>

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

// The wizard's own connection to the central database, removed with the object.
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
    QSqlDatabase db() const;
    TCentralDialect Dialect() const { return m_dialect; }

private:
    QString m_name;
    TCentralDialect m_dialect = TCentralDialect::SqlServer;
};
