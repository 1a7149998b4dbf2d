#pragma once
// One object through which windows announce changes to each other. Listeners connect to its
// signals instead of polling shared flags; the flags of sharedstate.h stay as the state, so a
// reader can still ask "is the display open?" and trace what the signals did.

#include <QObject>

class TNotifier : public QObject {
    Q_OBJECT
public:
    // Registrations were added, changed or imported: sets `RegDataChanged` and tells the
    // registration page to reload (queued, so a burst of changes reloads once).
    void RegistrationsChanged();
    // The registration list was reloaded: clears `RegDataChanged`.
    void RegistrationsReloaded();

    // The operator asked the audience display to close: sets `ShowWindowCloseReq`.
    void RequestDisplayClose();
    // The display took the request: clears `ShowWindowCloseReq`.
    void DisplayCloseTaken();
    // The display opened or closed: keeps `ShowWindowOpen`.
    void SetDisplayShown(bool shown);

    // Lots of announcement `pubId` were added, edited, deleted, moved, imported or changed their
    // status. Every page that shows that announcement's lots reads them again, except `source`,
    // the page that made the change and has shown it already.
    void LotsChanged(int pubId, const QObject* source = nullptr);

    // The announcement changed on the live page; an open push panel of the old one closes:
    // sets `PubShowCloseReq`.
    void RequestPubShowClose();
    void PubShowCloseTaken();

Q_SIGNALS:
    void regDataChanged();
    void displayCloseRequested();
    void displayShownChanged(bool shown);
    void pubShowCloseRequested();
    void lotsChanged(int pubId, const QObject* source);
    // A hand-off file of DisplayWork/ was renamed into place (after both files of an update): a
    // display of this process applies it now instead of at its next poll.
    void handoffWritten();

private:
    bool m_regReloadQueued = false;
};

// The notifier of the run (a plain object of the one user-interface thread).
TNotifier& Notifier();
