#include "smssender.h"

#include <QTcpSocket>
#include <algorithm>
#include <functional>

// What became of one gateway request.
struct TGatewayAnswer {
    enum class Kind {
        NotSent,   // no connection was made: the gateway never saw the request
        Answered,  // a complete HTTP response
        Unknown,   // the request went out, but no complete response came back in time
    };
    Kind kind = Kind::NotSent;
    int status = 0;
    QByteArray body;  // at most SmsReplyLimit bytes
};

// One HTTP GET on a connection of its own, closed after the answer ("Connection: close"). It is
// made here rather than through the network access layer because that layer sends a GET again by
// itself when a connection drops before the answer, and a text message sent twice cannot be
// called back. It ends at the deadline counted from its start, however the gateway trickles.
class TGatewayCall : public QObject {
public:
    TGatewayCall(const QUrl& url, int deadlineMs, std::function<void(const TGatewayAnswer&)> done, QObject* parent)
        : QObject(parent), m_done(std::move(done)), m_socket(new QTcpSocket(this))
    {
        // The request target as browsers and the network access layer write it.
        QUrl target = url;
        QUrl::FormattingOptions format = QUrl::RemoveFragment | QUrl::RemoveUserInfo | QUrl::FullyEncoded
            | QUrl::RemoveScheme | QUrl::RemoveAuthority;
        if (target.path().isEmpty())
            target.setPath(QStringLiteral("/"));
        else
            format |= QUrl::NormalizePathSegments;
        m_request = "GET " + target.toEncoded(format) + " HTTP/1.1\r\nHost: "
            + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1()
            + "\r\nAccept: */*\r\nUser-Agent: Mozilla/5.0\r\nConnection: close\r\n\r\n";

        // What is not read yet stays with the system, not in this program's memory.
        m_socket->setReadBufferSize(64 * 1024);
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { Finish(Outcome()); });
        connect(m_socket, &QTcpSocket::connected, this, [this] {
            m_sent = true;
            m_socket->write(m_request);
        });
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { Read(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            Read();
            m_closed = true;
            Finish(Outcome());
        });
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                return;   // the disconnection settles it
            Read();
            m_closed = true;
            Finish(Outcome());
        });
        m_deadline.start(deadlineMs);
        m_socket->connectToHost(url.host(), quint16(url.port(80)));
    }

    ~TGatewayCall() override { m_socket->disconnect(this); }

private:
    // How much of the head of a response is read before it counts as no answer.
    static constexpr qsizetype HeadLimit = 16 * 1024;

    void Read()
    {
        if (m_finished)
            return;
        while (m_socket->bytesAvailable() > 0) {
            const qsizetype room = (m_headDone ? SmsReplyLimit + 64 : HeadLimit) - m_raw.size();
            if (room <= 0)
                break;
            m_raw += m_socket->read(room);
            if (!m_headDone && !ReadHead())
                return;
            if (m_headDone && BodyComplete()) {
                Finish(TGatewayAnswer{TGatewayAnswer::Kind::Answered, m_status, m_body});
                return;
            }
        }
        if (!m_headDone && m_raw.size() >= HeadLimit)
            Finish(Outcome());
    }

    // Takes the status line and the headers off `m_raw` once they are complete; false when they
    // make no HTTP response.
    bool ReadHead()
    {
        const qsizetype end = m_raw.indexOf("\r\n\r\n");
        if (end < 0)
            return true;
        const QList<QByteArray> lines = m_raw.left(end).split('\n');
        const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
        bool ok = false;
        m_status = statusLine.value(1).toInt(&ok);
        if (!statusLine.first().startsWith("HTTP/") || !ok) {
            Finish(Outcome());
            return false;
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                m_length = value.toLongLong(&ok) >= 0 && ok ? value.toLongLong() : -1;
            else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
                m_chunked = true;
        }
        m_raw.remove(0, end + 4);
        m_headDone = true;
        // Answers that carry no body by definition.
        if (m_status / 100 == 1 || m_status == 204 || m_status == 304)
            m_length = 0;
        return true;
    }

    // Decodes what arrived of the body; true once it is complete (or as long as a reply is read).
    bool BodyComplete()
    {
        if (m_chunked) {
            for (;;) {
                if (m_chunkLeft > 0) {
                    const qint64 take = std::min<qint64>(m_chunkLeft, m_raw.size());
                    m_body += m_raw.left(take);
                    m_raw.remove(0, take);
                    m_chunkLeft -= take;
                    if (m_body.size() >= SmsReplyLimit) {
                        m_body.truncate(SmsReplyLimit);
                        return true;
                    }
                    if (m_chunkLeft > 0)
                        return false;
                    m_chunkLeft = -2;
                }
                if (m_chunkLeft == -2) {   // the line break after a chunk's data
                    if (m_raw.size() < 2)
                        return false;
                    m_raw.remove(0, 2);
                    m_chunkLeft = -1;
                }
                const qsizetype lineEnd = m_raw.indexOf("\r\n");
                if (lineEnd < 0)
                    return false;
                bool ok = false;
                const qint64 size = m_raw.left(lineEnd).split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0)
                    return false;   // no readable answer: the deadline or the connection's end settles it
                m_raw.remove(0, lineEnd + 2);
                if (size == 0)
                    return true;
                m_chunkLeft = size;
            }
        }
        m_body = m_raw.left(SmsReplyLimit);
        if (m_body.size() >= SmsReplyLimit)
            return true;
        if (m_length >= 0)
            return m_body.size() >= m_length;
        return m_closed;   // the body runs to the end of the connection
    }

    // The outcome when the call ends without a complete answer (or on the connection's end).
    TGatewayAnswer Outcome()
    {
        if (m_headDone && !m_chunked && m_length < 0 && m_closed)
            return TGatewayAnswer{TGatewayAnswer::Kind::Answered, m_status, m_body};
        return TGatewayAnswer{m_sent ? TGatewayAnswer::Kind::Unknown : TGatewayAnswer::Kind::NotSent, 0, {}};
    }

    void Finish(const TGatewayAnswer& answer)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_deadline.stop();
        m_socket->abort();
        const auto done = std::move(m_done);
        deleteLater();
        done(answer);
    }

    std::function<void(const TGatewayAnswer&)> m_done;
    QTcpSocket* m_socket;
    QTimer m_deadline;
    QByteArray m_request;
    QByteArray m_raw;
    QByteArray m_body;
    int m_status = 0;
    qint64 m_length = -1;
    bool m_chunked = false;
    qint64 m_chunkLeft = -1;   // bytes of the current chunk to come; -1 a size line, -2 its line break
    bool m_headDone = false;
    bool m_sent = false;
    bool m_closed = false;
    bool m_finished = false;
};

TSmsSender::TSmsSender(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &TSmsSender::Tick);
}

QStringList TSmsSender::SetList(const QStringList& lines)
{
    m_list = lines;
    const QStringList removed = CheckAllMobileCode(m_list);
    m_batchSize = BatchSizeForCount(int(m_list.size()));
    Q_EMIT ListChanged();
    return removed;
}

void TSmsSender::RemoveRows(QList<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        if (row >= 0 && row < m_list.size())
            m_list.removeAt(row);
    Q_EMIT ListChanged();
}

void TSmsSender::ResendUnsure()
{
    if (m_unsure.isEmpty())
        return;
    m_list = m_unsure + m_list;
    m_unsure.clear();
    Q_EMIT UnsureChanged();
    Q_EMIT ListChanged();
}

void TSmsSender::ClearUnsure()
{
    if (m_unsure.isEmpty())
        return;
    m_unsure.clear();
    Q_EMIT UnsureChanged();
}

void TSmsSender::RequestBalance()
{
    if (!m_account.complete() || m_gateway.host.isEmpty())
        return;
    const QUrl url = SmsBalanceUrl(m_gateway, m_account);
    if (Sending() || m_pending) {
        m_listBuf = url;
        return;
    }
    Request(url, Mode::Balance);
}

bool TSmsSender::Start()
{
    if (Sending() || m_pending)
        return false;
    m_total = int(m_list.size());
    m_progress = 1;
    m_timer.start();
    Q_EMIT SendingChanged(true);
    return true;
}

void TSmsSender::Stop()
{
    const bool was = m_timer.isActive();
    m_timer.stop();
    if (was)
        Q_EMIT SendingChanged(false);
}

void TSmsSender::SetPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    Q_EMIT PendingChanged(pending);
}

void TSmsSender::Tick()
{
    if (m_pending)
        return;
    if (!m_listBuf.isEmpty()) {
        const QUrl url = m_listBuf;
        m_listBuf.clear();
        Request(url, Mode::Balance);
        return;
    }
    m_batchSize = BatchSizeForRemaining(int(m_list.size()), m_batchSize);
    const QStringList batch = TakeBatch(m_list, m_batchSize);
    if (batch.isEmpty()) {
        Q_EMIT StatusChanged(QStringLiteral("发送完毕"), Tone::Plain);
        Stop();
        return;
    }
    Q_EMIT ListChanged();
    m_progress = qMin(m_progress + m_batchSize, m_total);
    Q_EMIT StatusChanged(QStringLiteral("正在发送 %1 / %2 当前速度并行发送%3条/次(秒)")
                             .arg(m_progress).arg(m_total).arg(m_batchSize),
                         Tone::Plain);
    Request(SmsSendUrl(m_gateway, m_account, batch, m_text), Mode::Send, batch);
}

void TSmsSender::Request(const QUrl& url, Mode mode, const QStringList& batch)
{
    m_lastSend = batch;
    SetPending(true);
    // The batch travels with its own request: whatever else happened meanwhile, the answer
    // settles exactly these numbers.
    new TGatewayCall(url, m_timeoutMs,
                     [this, mode, batch](const TGatewayAnswer& answer) { Settle(answer, mode, batch); }, this);
}

void TSmsSender::Settle(const TGatewayAnswer& answer, Mode mode, const QStringList& batch)
{
    // Only a gateway code in a successful HTTP answer is an answer; an error page saying "1" is
    // not an acceptance.
    const bool answered = answer.kind == TGatewayAnswer::Kind::Answered && answer.status / 100 == 2;
    const TSmsReply parsed = answered ? ParseSmsReply(answer.body) : TSmsReply{};
    if (!parsed.answered && mode == Mode::Send && answer.kind != TGatewayAnswer::Kind::NotSent) {
        // The gateway got the request and may have sent the messages: sending them again is for
        // the operator to decide, not for the next tick.
        Q_EMIT StatusChanged(SmsPossiblySent, Tone::Error);
        m_unsure += batch;
        Q_EMIT UnsureChanged();
        Stop();
    } else if (!parsed.answered) {
        // No connection at all: the numbers go back, sending stops, none is lost.
        Q_EMIT StatusChanged(SmsNoInternet, Tone::Error);
        RestoreLastMobile(mode, batch);
        Stop();
    } else if (parsed.code < 0) {
        Q_EMIT StatusChanged(SmsErrorText(parsed.code), Tone::Error);
        RestoreLastMobile(mode, batch);
        Stop();
    } else if (mode == Mode::Balance) {
        Q_EMIT BalanceChanged(parsed.code);
        Q_EMIT StatusChanged(QStringLiteral("帐户余额：%1 条").arg(parsed.code), Tone::Good);
        if (parsed.code < 100)
            m_batchSize = 1;
    }
    m_lastSend.clear();
    SetPending(false);
    // A balance asked for while this request was in flight, with no sending to carry it.
    if (!Sending() && !m_listBuf.isEmpty()) {
        const QUrl url = m_listBuf;
        m_listBuf.clear();
        Request(url, Mode::Balance);
    }
}

void TSmsSender::RestoreLastMobile(Mode mode, const QStringList& batch)
{
    if (mode == Mode::Send && !batch.isEmpty()) {
        m_list = batch + m_list;
        Q_EMIT ListChanged();
    }
}
