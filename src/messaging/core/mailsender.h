#pragma once
// Sends one message per address over one SMTP connection, on a worker thread. Progress and the
// end of the run arrive as signals; `Stop` ends the run within about a second, also in the middle
// of a message to a server that has stopped answering.

#include "mailrules.h"

#include <QObject>
#include <QThread>
#include <atomic>

// Below this many bytes a second for `lowSpeedSeconds` the server counts as stalled.
inline constexpr int MailLowSpeedBytes = 1;

struct TMailRun {
    TMailSettings settings;
    QStringList addresses;
    QString subject;
    QStringList body;
    int lowSpeedSeconds = 30;
};

struct TMailOutcome {
    bool completed = false;  // every address was handled
    bool stopped = false;    // "中断发送" ended it
    QString error;           // the mail client's error text when the run failed
    int sent = 0;
    QStringList skipped;     // empty or malformed addresses, in list order
};
Q_DECLARE_METATYPE(TMailOutcome)

class TMailSender : public QObject {
    Q_OBJECT
public:
    explicit TMailSender(QObject* parent = nullptr);
    ~TMailSender() override;  // stops and waits for a run still going

    // Starts a run on the worker thread; false when one is still going.
    bool Start(const TMailRun& run);
    void Stop() { m_stop = true; }
    // From Start until the run's end, before Finished is emitted.
    bool Running() const { return m_running; }
    // Waits for the end of the run (the finished signal may still be queued).
    void Wait();

    // Runs on the calling thread; used by the worker and by tests.
    static TMailOutcome Send(const TMailRun& run, const std::atomic<bool>& stop,
                             const std::function<void(int index, int last, const QString& address)>& progress);

Q_SIGNALS:
    // After the message for the address at `index` went out: "正在发送... (index/last) address".
    void Progress(int index, int last, const QString& address);
    void Finished(const TMailOutcome& outcome);

private:
    QThread* m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
};
