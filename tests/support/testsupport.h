#pragma once
// Fixtures of the window tests: a recorder that answers message boxes and helpers for modal
// dialogs, on top of the core fixtures.

#include "coretestsupport.h"
#include "messages.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QWidget>
#include <functional>

// Records every message box and answers questions from a queue (default `defaultAnswer`).
class MessageRecorder {
public:
    explicit MessageRecorder(bool defaultAnswer = true);
    ~MessageRecorder();
    void answerNext(bool answer) { m_answers.append(answer); }
    // Always answers the question `text` with `answer`, leaving the queue to the others.
    void answerAlways(const QString& text, bool answer) { m_fixed.insert(text, answer); }
    QStringList texts() const;
    QString last() const { return m_records.isEmpty() ? QString() : m_records.last().second; }
    int size() const { return int(m_records.size()); }
    bool contains(const QString& text) const { return texts().contains(text); }
    void clear() { m_records.clear(); }
    QList<QPair<MsgKind, QString>> records() const { return m_records; }

private:
    MessageHook m_previous;
    QList<QPair<MsgKind, QString>> m_records;
    QList<bool> m_answers;
    QHash<QString, bool> m_fixed;
    bool m_default;
};

// Polls for the application's modal dialog until `wanted` accepts it, then runs `act` on it; see
// WhenModal.
void WhenModalWidget(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> act, int timeoutMs);

// Runs `act` on the modal dialog of type T once it is up, from the event loop the caller enters
// next (the dialog's exec(), or a wait). Keys reach a dialog's focused control only once it is
// the active window, so it also waits for that, one second at most. After `timeoutMs` without
// such a dialog, or once the test function that armed it has ended, it stops looking. When a
// check inside `act` fails, every modal dialog still open is closed, so the test ends with that
// failure instead of waiting in exec() for its time limit.
template <class T, class F>
void WhenModal(F act, int timeoutMs = 5000)
{
    WhenModalWidget([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                    [act](QWidget* w) { act(qobject_cast<T*>(w)); }, timeoutMs);
}

// Finds a window's controls by the names they carry. A test lists them as members initialised
// with `named<T>("name")`; a control that is missing or of another type (or every control, when
// there is no window) lands in `missing`.
class ControlFinder {
public:
    explicit ControlFinder(const QWidget* window) : m_window(window) {}
    QStringList missing;

protected:
    template <class T>
    T* named(const char* name)
    {
        T* found = m_window ? m_window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        if (!found)
            missing.append(QString::fromLatin1(name));
        return found;
    }

private:
    const QWidget* m_window;
};

// A control of a window, found by its name; a missing one ends the run with its name.
template <class T>
T* Child(const QObject& window, const char* name)
{
    T* child = window.findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("%s has no %s", window.metaObject()->className(), name);
    return child;
}
