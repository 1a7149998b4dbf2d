#include "entertonext.h"

#include "taborder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

EnterToNextControl::EnterToNextControl(QWidget* window) : QObject(window), m_window(window)
{
    // Key events go to the focused control first; only an application-wide filter sees them
    // before the control and again when they propagate up to the dialog.
    qApp->installEventFilter(this);
}

EnterToNextControl* EnterToNextControl::install(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* existing = window->findChild<EnterToNextControl*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new EnterToNextControl(window);
}

static bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

static bool isMemo(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

bool EnterToNextControl::counts(const QWidget* focused, int key, Qt::KeyboardModifiers modifiers)
{
    if (!isEnterKey(key))
        return false;
    if (isMemo(focused))
        return modifiers.testFlag(Qt::ControlModifier);
    return true;
}

QWidget* EnterToNextControl::nextControl(QWidget* from)
{
    // The same way Tab goes, so Enter and Tab never part.
    return NextInTabChain(from, true);
}

void EnterToNextControl::moveOnLater(QWidget* from)
{
    // Posted, like the old dialog message: the control finishes its own handling of the key
    // first. If that handling moved the focus somewhere else, that choice stands.
    QPointer<QWidget> origin(from);
    QMetaObject::invokeMethod(
        this,
        [this, origin] {
            if (!origin || !m_window || QApplication::focusWidget() != origin)
                return;
            if (QWidget* next = nextControl(origin))
                next->setFocus(Qt::TabFocusReason);
        },
        Qt::QueuedConnection);
}

bool EnterToNextControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType())
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (!isEnterKey(ke->key()))
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != m_window)
        return false;

    if (w == m_window) {
        // An Enter that no control took has propagated up to the dialog, which would press
        // its default button now. Enter here means "next field", never "confirm".
        if (QApplication::focusWidget() == m_window && counts(m_window, ke->key(), ke->modifiers()))
            moveOnLater(m_window);
        return true;
    }

    if (w != QApplication::focusWidget())
        return false;   // an intermediate parent on the way up
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        // Enter on a focused button presses that button, as it always has on Windows.
        if (button->autoDefault() || button->isDefault())
            return false;
        button->click();
        return true;
    }
    if (qobject_cast<QAbstractItemView*>(w))
        return false;   // grids and lists act on Enter themselves
    if (counts(w, ke->key(), ke->modifiers()))
        moveOnLater(w);
    return false;
}
