#pragma once
// A PostgreSQL server of the test run's own: made in a temporary folder with initdb, started on a
// free loopback port with pg_ctl and stopped again, holding the central tables of central.sql in
// the database "TVPM". PostgreSQL refuses to run as root, so a run as root starts it as "nobody".

#include "centralconfig.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TPgServer {
public:
    // The superuser's password holds ";", "}" and "=", so that every connection of the tests
    // goes through the quoting of the connection string.
    static constexpr const char* Password = "p;w}d=1{x";

    ~TPgServer() { Stop(); }
    // Empty on success, otherwise what went wrong.
    QString Start(const QString& ddlFile);
    void Stop();
    int Port() const { return m_port; }
    // The settings that reach the server through the PostgreSQL ODBC driver.
    TServerConfig Config() const;
    // Runs SQL through psql (fixtures, faults); empty on success.
    QString Psql(const QString& sql) const;
    // Stops (SIGSTOP) or resumes every process of the server: a server that hangs with its
    // connections open.
    void Pause(bool paused) const;

private:
    QString run(const QString& program, const QStringList& args, bool asServerUser, int timeoutMs = 60000) const;
    QString bin(const QString& name) const;

    QTemporaryDir m_dir;
    QString m_data;
    int m_port = 0;
    bool m_running = false;
    bool m_asNobody = false;
};
