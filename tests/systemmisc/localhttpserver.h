#pragma once
// A real HTTP server on the loopback interface for the update-check tests: it answers GET
// requests from a table of paths, with 404 for anything else, and can be told to hold a
// request without answering (to run a client into its time-out).

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

class LocalHttpServer : public QTcpServer {
public:
    LocalHttpServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    bool start() { return listen(QHostAddress::LocalHost, 0); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    void put(const QString& path, const QByteArray& body) { m_files.insert(path, body); }
    void silentOn(const QString& path) { m_silent.insert(path, true); }
    QStringList requests;

private:
    void serve(QTcpSocket* s)
    {
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(s);
        const QString path = first.size() >= 2 ? QString::fromLatin1(first.at(1)) : QString();
        requests.append(path);
        if (m_silent.contains(path))
            return;
        const bool found = m_files.contains(path);
        const QByteArray body = found ? m_files.value(path) : QByteArray("not here");
        QByteArray reply = found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
        reply += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n" + body;
        s->write(reply);
        s->disconnectFromHost();
    }

    QHash<QString, QByteArray> m_files;
    QHash<QString, bool> m_silent;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
