#include "testsupport.h"

#include "schema.h"
#include "sharedstate.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

MessageRecorder::MessageRecorder(bool defaultAnswer) : m_default(defaultAnswer)
{
    m_previous = SetMessageHook([this](MsgKind kind, const QString& text) {
        m_records.append({kind, text});
        if (kind != MsgKind::Question)
            return true;
        if (const auto fixed = m_fixed.constFind(text); fixed != m_fixed.constEnd())
            return *fixed;
        return m_answers.isEmpty() ? m_default : m_answers.takeFirst();
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageHook(std::move(m_previous));
}

QStringList MessageRecorder::texts() const
{
    QStringList r;
    for (const auto& rec : m_records)
        r.append(rec.second);
    return r;
}

void WhenModalWidget(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> act, int timeoutMs)
{
    auto* poll = new QTimer;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, wanted, act, timeoutMs] {
        QWidget* dlg = QApplication::activeModalWidget();
        const bool ready = dlg && wanted(dlg) && (dlg->isActiveWindow() || clock.elapsed() > 1000);
        if (ready || clock.elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
        }
        if (ready)
            act(dlg);
    });
    poll->start(10);
}
