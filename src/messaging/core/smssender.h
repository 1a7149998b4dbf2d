#pragma once
// The sending of one text to the target list through the gateway: a 500 ms timer that sends the
// next batch whenever no request is in flight, the balance request (queued while sending or while
// a request is in flight), and the handling of the gateway's replies. At most one request is in
// flight at any time, and each reply settles the batch it answers. The window shows what it
// reports.
//
// A text message cannot be called back, so a send request goes out once: every request is made on
// a connection of its own that is never tried again, and it ends at an absolute deadline however
// slowly the gateway answers. A batch whose request reached the gateway without a readable answer
// (late, cut off, an error page) may have been sent: it is kept apart as possibly sent and goes
// out again only when the operator asks for it.

#include "smsrules.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class TGatewayCall;
struct TGatewayAnswer;

class TSmsSender : public QObject {
    Q_OBJECT
public:
    enum class Tone { Plain, Error, Good };

    explicit TSmsSender(QObject* parent = nullptr);

    void SetGateway(const TSmsGateway& gateway) { m_gateway = gateway; }
    void SetAccount(const TSmsAccount& account) { m_account = account; }
    const TSmsAccount& Account() const { return m_account; }
    void SetText(const QString& text) { m_text = text; }

    // The target list. `SetList` runs the number check (and sets the batch size from the count);
    // it returns the removed lines, last line first.
    const QStringList& List() const { return m_list; }
    QStringList SetList(const QStringList& lines);
    // Removes the given rows without a check (the pop-up delete).
    void RemoveRows(QList<int> rows);

    int BatchSize() const { return m_batchSize; }
    bool Sending() const { return m_timer.isActive(); }
    // A request is in flight; "发送" waits until it is settled.
    bool Pending() const { return m_pending; }
    // The numbers of the send request in flight (empty when none is).
    const QStringList& LastSend() const { return m_lastSend; }
    // The numbers of batches that reached the gateway without a readable answer, in the order
    // sent: they may have been sent, so they are not in the list.
    const QStringList& Unsure() const { return m_unsure; }
    // The operator's choice to send them again: they go back to the head of the list.
    void ResendUnsure();
    // Forgets them (the operator found them sent).
    void ClearUnsure();
    // The time from the start of a request to its end, whatever the gateway does meanwhile.
    void SetRequestTimeout(int ms) { m_timeoutMs = ms; }
    int RequestTimeout() const { return m_timeoutMs; }
    void SetInterval(int ms) { m_timer.setInterval(ms); }

    // "余额刷新": nothing without a complete account; while sending the request waits for the
    // next free tick (only the latest waits).
    void RequestBalance();
    // Starts the timer over the current list; false (nothing starts) while sending or while a
    // request is still in flight.
    bool Start();
    // "中断发送": no further batch goes out. A request in flight is left to finish: its reply
    // settles its batch (back at the head of the list unless the gateway accepted it).
    void Stop();

Q_SIGNALS:
    void StatusChanged(const QString& text, TSmsSender::Tone tone);
    void BalanceChanged(int balance);
    void ListChanged();
    void UnsureChanged();
    void SendingChanged(bool sending);
    void PendingChanged(bool pending);

private:
    enum class Mode { Balance = 1, Send = 2 };
    void Tick();
    void Request(const QUrl& url, Mode mode, const QStringList& batch = {});
    void Settle(const TGatewayAnswer& answer, Mode mode, const QStringList& batch);
    void RestoreLastMobile(Mode mode, const QStringList& batch);
    void SetPending(bool pending);

    QTimer m_timer;
    TSmsGateway m_gateway;
    TSmsAccount m_account;
    QString m_text;
    QStringList m_list;
    QStringList m_lastSend;
    QStringList m_unsure;
    QUrl m_listBuf;
    int m_batchSize = 1;
    bool m_pending = false;
    int m_total = 0;
    int m_progress = 0;
    int m_timeoutMs = 30000;
};
