#pragma once
// The SMTP server of the mail tests: smtpserver.py on loopback, started once per test program,
// saving each message as JSON in a temporary folder.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

// One server process for the test program's life.
class TSmtpServer {
public:
    bool start(const QStringList& credentials, bool smtpUtf8 = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SMTPUTF8"), smtpUtf8 ? QStringLiteral("1") : QStringLiteral("0"));
        m_process.setProcessEnvironment(env);
        // The system interpreter, which has the Debian package's aiosmtpd.
        m_process.setProgram(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                               : QStringLiteral("python3"));
        m_process.setArguments(QStringList{QStringLiteral(PM_SMTP_SERVER), m_dir.path()} + credentials);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000) || !m_process.waitForReadyRead(10000))
            return false;
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0;
    }
    ~TSmtpServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    int port() const { return m_port; }
    void clear()
    {
        for (const QString& f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(f));
    }
    QList<QJsonObject> messages() const
    {
        QList<QJsonObject> list;
        for (const QString& f : QDir(m_dir.path()).entryList({"*.json"}, QDir::Files, QDir::Name)) {
            QFile file(m_dir.filePath(f));
            file.open(QIODevice::ReadOnly);
            list.append(QJsonDocument::fromJson(file.readAll()).object());
        }
        return list;
    }
    // A message to a "stall…" address has reached the end of its DATA.
    bool stalled() const { return QFile::exists(QDir(m_dir.path()).filePath("stalled")); }
    int connections() const
    {
        QFile f(m_dir.filePath("connections"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toInt() : 0;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

