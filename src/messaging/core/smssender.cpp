#include "smssender.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <memory>

TSmsSender::TSmsSender(QObject* parent) : QObject(parent), m_net(new QNetworkAccessManager(this))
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
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply* reply = m_net->get(request);
    // A gateway answers with a few characters; more than the limit is not kept, and the page
    // is not read further.
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        body->append(reply->read(SmsReplyLimit - body->size()));
        if (body->size() >= SmsReplyLimit)
            reply->abort();
    });
    // The batch travels with its own request: whatever else happened meanwhile, the reply
    // settles exactly these numbers.
    connect(reply, &QNetworkReply::finished, this, [this, reply, mode, batch, body] {
        reply->deleteLater();
        if (reply->bytesAvailable() > 0 && body->size() < SmsReplyLimit)
            body->append(reply->read(SmsReplyLimit - body->size()));
        Settle(reply, *body, mode, batch);
    });
}

void TSmsSender::Settle(QNetworkReply* reply, const QByteArray& body, Mode mode, const QStringList& batch)
{
    // A request that got no HTTP answer at all (refused, cut off, timed out) is treated like an
    // answer that is not a gateway code: its numbers go back and sending stops, so none is lost.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const TSmsReply parsed = answered ? ParseSmsReply(body) : TSmsReply{};
    if (!parsed.answered) {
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
