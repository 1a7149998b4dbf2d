/*
 * Each method sets or clears a flag of sharedstate.h and emits the matching signal, so the flags
 * stay readable while listeners react.
 */
#include "notifier.h"

#include "sharedstate.h"

#include <QMetaObject>

TNotifier& Notifier()
{
    static TNotifier notifier;
    return notifier;
}

void TNotifier::RegistrationsChanged()
{
    RegDataChanged = true;
    // While a reload is queued, more changes only set the flag, and the single queued call emits
    // once. If RegistrationsReloaded clears the flag before that call runs, nothing is emitted.
    if (m_regReloadQueued)
        return;
    m_regReloadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_regReloadQueued = false;
            if (RegDataChanged)
                Q_EMIT regDataChanged();
        },
        Qt::QueuedConnection);
}

void TNotifier::RegistrationsReloaded()
{
    RegDataChanged = false;
}

void TNotifier::RequestDisplayClose()
{
    ShowWindowCloseReq = true;
    Q_EMIT displayCloseRequested();
}

void TNotifier::DisplayCloseTaken()
{
    ShowWindowCloseReq = false;
}

void TNotifier::SetDisplayShown(bool shown)
{
    if (ShowWindowOpen == shown)
        return;
    ShowWindowOpen = shown;
    Q_EMIT displayShownChanged(shown);
}

void TNotifier::LotsChanged(int pubId, const QObject* source)
{
    // A negative pubId emits nothing.
    if (pubId >= 0)
        Q_EMIT lotsChanged(pubId, source);
}

void TNotifier::RequestPubShowClose()
{
    PubShowCloseReq = true;
    Q_EMIT pubShowCloseRequested();
}

void TNotifier::PubShowCloseTaken()
{
    PubShowCloseReq = false;
}
