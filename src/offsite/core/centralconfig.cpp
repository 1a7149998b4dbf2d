#include "centralconfig.h"

#include "gbktext.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlError>

namespace {
const QString Section = QStringLiteral("Last");

QString DialectName(TCentralDialect dialect)
{
    return dialect == TCentralDialect::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLServer");
}
}

TServerConfig ReadServerConfig(const QString& fileName, QString* legacyPassword)
{
    TServerConfig config;
    GbkIniFile ini(fileName);
    if (!ini.Load())
        return config;
    config.Server = ini.ReadString(Section, QStringLiteral("tmpServer"), config.Server);
    config.User = ini.ReadString(Section, QStringLiteral("TmpUser"), config.User);
    config.Driver = ini.ReadString(Section, QStringLiteral("Driver"), config.Driver);
    config.Port = ini.ReadString(Section, QStringLiteral("Port"), config.Port);
    config.Database = ini.ReadString(Section, QStringLiteral("Database"), config.Database);
    const QString dialect = ini.ReadString(Section, QStringLiteral("Dialect"));
    if (dialect.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        config.Dialect = TCentralDialect::PostgreSQL;
    if (legacyPassword)
        *legacyPassword = ini.ReadString(Section, QStringLiteral("tmpPass"));
    return config;
}

Status WriteServerConfig(const QString& fileName, const TServerConfig& config)
{
    GbkIniFile ini(fileName);
    QString error;
    if (!ini.Load(&error))
        return Fail(error);
    // Rewriting the section drops a password an earlier version kept in the clear.
    ini.EraseSection(Section);
    ini.WriteString(Section, QStringLiteral("tmpServer"), config.Server);
    ini.WriteString(Section, QStringLiteral("TmpUser"), config.User);
    ini.WriteString(Section, QStringLiteral("Driver"), config.Driver);
    ini.WriteString(Section, QStringLiteral("Port"), config.Port);
    ini.WriteString(Section, QStringLiteral("Database"), config.Database);
    ini.WriteString(Section, QStringLiteral("Dialect"), DialectName(config.Dialect));
    if (!ini.Save(&error))
        return Fail(error);
    return {};
}

QString QuoteOdbcValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

QString OdbcValue(const QString& value)
{
    static const QRegularExpression special(QStringLiteral("[;{}=]|^\\s|\\s$"));
    return special.match(value).hasMatch() ? QuoteOdbcValue(value) : value;
}

QString BuildConnectionString(const TServerConfig& config, const QString& password)
{
    QString s = QStringLiteral("Driver=") + QuoteOdbcValue(config.Driver) + QLatin1Char(';');
    s += QStringLiteral("Server=") + OdbcValue(config.Server) + QLatin1Char(';');
    // A port is a number; anything else is left out.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (digits.match(config.Port).hasMatch())
        s += QStringLiteral("Port=") + config.Port + QLatin1Char(';');
    s += QStringLiteral("Database=") + OdbcValue(config.Database) + QLatin1Char(';');
    s += QStringLiteral("UID=") + OdbcValue(config.User) + QLatin1Char(';');
    if (!password.isEmpty())
        s += QStringLiteral("PWD=") + QuoteOdbcValue(password) + QLatin1Char(';');
    return s;
}

QString LatestAnnouncementsSql(TCentralDialect dialect)
{
    if (dialect == TCentralDialect::PostgreSQL)
        return QStringLiteral("Select * from TPubMain Order by ID desc LIMIT 20");
    return QStringLiteral("Select Top 20 * from TPubMain Order by ID desc");
}

TCentralConnection::TCentralConnection()
{
    static QAtomicInt serial;
    m_name = QStringLiteral("pm_central_%1").arg(serial.fetchAndAddRelaxed(1));
}

TCentralConnection::~TCentralConnection()
{
    Disconnect();
    QSqlDatabase::removeDatabase(m_name);
}

Status TCentralConnection::Connect(const TServerConfig& config, const QString& password)
{
    Disconnect();
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    if (!db.isValid())
        return Fail(QStringLiteral("QODBC driver not available"));
    db.setDatabaseName(BuildConnectionString(config, password));
    // An unreachable server is reported after a while instead of freezing the wizard.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
    m_dialect = config.Dialect;
    if (!db.open()) {
        const QString error = db.lastError().text();
        db.setDatabaseName(QString());   // the string holds the password
        return Fail(error);
    }
    db.setDatabaseName(QString());
    return {};
}

void TCentralConnection::Disconnect()
{
    if (QSqlDatabase::contains(m_name)) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
}

bool TCentralConnection::IsOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase TCentralConnection::db() const
{
    return QSqlDatabase::database(m_name, false);
}
