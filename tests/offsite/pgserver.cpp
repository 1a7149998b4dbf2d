/*
 * Runs a throwaway PostgreSQL server in a temporary folder for tests, driving initdb, pg_ctl and
 * psql as child processes. Start must come first: it creates the cluster, picks a port, starts the
 * server, creates the TVPM database and loads the given DDL. Psql, Config and Pause then rely on
 * the port and data folder that Start set. run, Start and Psql return an empty string on success
 * and an error text otherwise. When the test runs as root, the server tools run as nobody, because
 * PostgreSQL refuses to run its server as root.
 */
#include "pgserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <csignal>
#include <unistd.h>

QString TPgServer::bin(const QString& name) const
{
    // Tries fixed install folders in order and falls back to the bare name, which QProcess then
    // looks up on the PATH.
    for (const char* dir : {"/usr/lib/postgresql/15/bin/", "/usr/lib/postgresql/16/bin/", "/usr/bin/"}) {
        const QString path = QLatin1String(dir) + name;
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return name;
}

QString TPgServer::run(const QString& program, const QStringList& args, bool asServerUser, int timeoutMs) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL=C keeps the tool output in the returned error text untranslated, and PGPASSWORD
    // answers the password check that initdb sets up with scram-sha-256.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("PGPASSWORD"), QString::fromLatin1(Password));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(m_dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Only the tools that own the data folder drop to nobody; psql runs as the current user and
    // connects over TCP.
    if (asServerUser && m_asNobody)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), program} + args);
    else
        p.start(program, args);
    // On timeout the process is killed and waited for before its output is read, so no child is
    // left running.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return program + QStringLiteral(" did not finish: ") + QString::fromLocal8Bit(p.readAll());
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
    return {};
}

QString TPgServer::Start(const QString& ddlFile)
{
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    m_asNobody = ::geteuid() == 0;
    m_data = m_dir.filePath(QStringLiteral("data"));
    const QString pwFile = m_dir.filePath(QStringLiteral("pw"));
    {
        QFile pw(pwFile);
        if (!pw.open(QIODevice::WriteOnly))
            return pw.errorString();
        // initdb reads the superuser password from this file through --pwfile.
        pw.write(QByteArray(Password) + '\n');
    }
    if (m_asNobody) {
        // nobody must own the whole folder so that initdb can create the data folder and pg_ctl
        // can write the log there.
        if (QString e = run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), m_dir.path()}, false); !e.isEmpty())
            return e;
    }
    if (QString e = run(bin(QStringLiteral("initdb")),
                        {QStringLiteral("-D"), m_data, QStringLiteral("-U"), QStringLiteral("postgres"),
                         QStringLiteral("--pwfile=") + pwFile, QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
                         QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                        true);
        !e.isEmpty())
        return e;
    {
        // A free port: the kernel's choice for a listener that is closed again at once.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return QStringLiteral("no free port");
        m_port = probe.serverPort();
    }
    // -k puts the Unix socket in the temporary folder, the server listens only on loopback, and
    // the durability settings are turned off for speed.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                           "-c synchronous_commit=off -c full_page_writes=off")
                                .arg(m_port)
                                .arg(m_dir.path());
    // -w makes pg_ctl wait until the server has started before it returns.
    if (QString e = run(bin(QStringLiteral("pg_ctl")),
                        {QStringLiteral("-D"), m_data, QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
                         QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("start")},
                        true);
        !e.isEmpty())
        return e;
    // Set before the database steps, so Stop still shuts the server down if those steps fail.
    m_running = true;
    const QStringList connect = {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                 QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                                 QStringLiteral("-U"), QStringLiteral("postgres")};
    // The quotes keep the name upper-case, since PostgreSQL folds unquoted names to lower case.
    if (QString e = run(bin(QStringLiteral("psql")),
                        connect + QStringList{QStringLiteral("-d"), QStringLiteral("postgres"), QStringLiteral("-c"),
                                              QStringLiteral("CREATE DATABASE \"TVPM\"")},
                        false);
        !e.isEmpty())
        return e;
    // ON_ERROR_STOP makes psql exit non-zero at the first failing statement of the DDL, so run
    // reports it.
    return run(bin(QStringLiteral("psql")),
               connect + QStringList{QStringLiteral("-d"), QStringLiteral("TVPM"), QStringLiteral("-f"), ddlFile}, false);
}

QString TPgServer::Psql(const QString& sql) const
{
    return run(bin(QStringLiteral("psql")),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("TVPM"),
                QStringLiteral("-c"), sql},
               false);
}

void TPgServer::Stop()
{
    if (!m_running)
        return;
    // Cleared first, so a second Stop does nothing even if pg_ctl fails; a failure here is only
    // logged.
    m_running = false;
    // Immediate mode stops the server without a shutdown checkpoint.
    const QString e = run(bin(QStringLiteral("pg_ctl")),
                          {QStringLiteral("-D"), m_data, QStringLiteral("-m"), QStringLiteral("immediate"),
                           QStringLiteral("-w"), QStringLiteral("stop")},
                          true);
    if (!e.isEmpty())
        qWarning().noquote() << e;
}

// Matches what Start set up: loopback, the port it chose, the postgres user and the TVPM database.
TServerConfig TPgServer::Config() const
{
    TServerConfig config;
    config.Driver = QStringLiteral("PostgreSQL Unicode");
    config.Server = QStringLiteral("127.0.0.1");
    config.Port = QString::number(m_port);
    config.User = QStringLiteral("postgres");
    config.Database = QStringLiteral("TVPM");
    config.Dialect = TCentralDialect::PostgreSQL;
    return config;
}

void TPgServer::Pause(bool paused) const
{
    // If the pid file is missing or unreadable, or holds no valid pid, the server is left as it
    // is.
    QFile pidFile(QDir(m_data).filePath(QStringLiteral("postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    if (postmaster <= 0)
        return;
    QList<qint64> pids{postmaster};
    // Finds only the direct children of the postmaster, by the parent pid each /proc entry
    // reports.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its ")".
        const QByteArray line = stat.readAll();
        // The +2 skips the ")" and the blank after it, so field 0 is the state and field 1 is the
        // parent pid.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest.at(1).toLongLong() == postmaster)
            pids.append(entry.toLongLong());
    }
    // Each pid found gets the same signal: SIGSTOP freezes the postmaster and its children, and
    // SIGCONT resumes them.
    for (qint64 pid : pids)
        ::kill(pid_t(pid), paused ? SIGSTOP : SIGCONT);
}
