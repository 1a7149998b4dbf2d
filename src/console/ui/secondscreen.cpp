#include "secondscreen.h"

#include "messages.h"
#include "screenservice.h"
#include "sharedstate.h"
#include "uAutoSelectHP.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

QRect primaryRect()
{
    QScreen* p = QGuiApplication::primaryScreen();
    return p ? p->geometry() : QRect(0, 0, 1024, 768);
}

void refreshMouseRects()
{
    PrimaryScreenRect = primaryRect();
    const QRect second = SecondScreenWindowRect();
    DualScreenRect = PrimaryScreenRect.united(QRect(second.topLeft(), QSize(1024, 768)));
    if (QScreen* s = SecondScreen())
        DualScreenRect = PrimaryScreenRect.united(s->geometry());
}

// Remembers the last window with the keyboard focus other than its own and gives the
// activation back to it whenever its own window is activated.
class FocusReturner : public QObject {
public:
    explicit FocusReturner(QWidget* owner) : QObject(owner), m_owner(owner)
    {
        m_last = QGuiApplication::focusWindow();
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
            // Its own message boxes are not where the keyboard belongs either, nor a menu, which
            // is gone by the time the keyboard would be handed back to it.
            if (w && w != m_owner->windowHandle() && w->transientParent() != m_owner->windowHandle()
                && w->type() != Qt::Popup)
                m_last = w;
        });
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_owner && event->type() == QEvent::WindowActivate && m_last) {
            QPointer<QWindow> back = m_last;
            QTimer::singleShot(0, this, [back] {
                if (back && back->isVisible())
                    back->requestActivate();
            });
        }
        return false;
    }

private:
    QWidget* m_owner;
    QPointer<QWindow> m_last;
};

} // namespace

void KeepKeyboardFocusAway(QWidget* window)
{
    new FocusReturner(window);
}

QScreen* SecondScreen()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!primary || screens.size() < 2)
        return nullptr;
    const QRect p = primary->geometry();
    QScreen* best = nullptr;
    // The projector is set up to the right of the operator's screen; prefer the nearest one there.
    for (QScreen* s : screens) {
        if (s == primary)
            continue;
        const QRect g = s->geometry();
        if (g.left() >= p.left() + p.width()) {
            if (!best || g.left() < best->geometry().left()
                || (g.left() == best->geometry().left() && std::abs(g.top() - p.top())
                                                             < std::abs(best->geometry().top() - p.top())))
                best = s;
        }
    }
    if (best)
        return best;
    for (QScreen* s : screens)
        if (s != primary)
            return s;
    return nullptr;
}

QRect SecondScreenWindowRect()
{
    if (QScreen* s = SecondScreen())
        return QRect(s->geometry().topLeft(), QSize(1024, 768));
    const QRect p = primaryRect();
    return QRect(QPoint(p.left() + p.width(), p.top()), QSize(1024, 768));
}

void ConfineMouseToPrimary()
{
    refreshMouseRects();
    ScreenService::Instance().ConfineCursor(PrimaryScreenRect);
}

void ConfineMouseToDual()
{
    refreshMouseRects();
    ScreenService::Instance().ConfineCursor(DualScreenRect);
}

bool UseScreen2()
{
    if (Screen2Attached)
        return true;
    // The desktop attaches monitors itself; all that is left to check is that one is there.
    if (!SecondScreen()) {
        ShowWarningTitled(QStringLiteral("友情提示"), MsgNoScreen2);
        return false;
    }
    refreshMouseRects();
    Screen2Attached = true;
    return true;
}

void SetFBL()
{
    if (Screen2ModeSet)
        return;
    // Changing the projector's mode is optional here; where the desktop does not allow it the
    // next call tries again, as when the stored settings could not be read.
    if (ScreenService::Instance().SetSecondScreenMode(QSize(1024, 768)))
        Screen2ModeSet = true;
}

void ReadySelectHP()
{
    if (SelectHPWindowOpen)
        return;
    ShowAutoSelectHP();
}
