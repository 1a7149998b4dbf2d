#pragma once
// Fixtures shared by the test programs: a fresh program folder with a database made from the
// schema, a recorder that answers message boxes, helpers that turn database errors into test
// failures so that nothing fails unseen, and helpers for test pictures and modal dialogs.

#include "messages.h"
#include "uDM.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QImage;

// A temporary AppPath with the delivered folders and a new database, opened as the global DM.
class TestAppDir {
public:
    TestAppDir();
    ~TestAppDir();
    bool ok() const { return m_ok; }
    QString path() const;               // with trailing "/"
    QString file(const QString& relative) const;
    TDM& dm() { return *m_dm; }

    // Runs a statement or fails the test (QFAIL cannot be used in a constructor; use QVERIFY).
    bool exec(const QString& sql, const SqlParams& params = {});
    QVariant insert(const QString& sql, const SqlParams& params = {});   // returns the new ID
    QVariant value(const QString& sql, const SqlParams& params = {});   // first column, first row
    int count(const QString& table, const QString& where = {}, const SqlParams& params = {});

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    TDM* m_previousDM = nullptr;
    QString m_previousAppPath;
    bool m_ok = false;
};

// Records every message box and answers questions from a queue (default `defaultAnswer`).
class MessageRecorder {
public:
    explicit MessageRecorder(bool defaultAnswer = true);
    ~MessageRecorder();
    void answerNext(bool answer) { m_answers.append(answer); }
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
    bool m_default;
};

// Reads a file's raw bytes (empty when missing).
QByteArray ReadAllBytes(const QString& fileName);

// An image encoded in memory as a file of `format` ("JPG", "PNG", ...) would hold it.
QByteArray ImageBytes(const QImage& image, const char* format);

// Polls for the application's modal dialog until `wanted` accepts it, then runs `act` on it; see
// WhenModal.
void WhenModalWidget(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> act, int timeoutMs);

// Runs `act` on the modal dialog of type T once it is up, from the event loop the caller enters
// next (the dialog's exec(), or a wait). Keys reach a dialog's focused control only once it is
// the active window, so it also waits for that, one second at most. After `timeoutMs` without
// such a dialog it stops looking.
template <class T, class F>
void WhenModal(F act, int timeoutMs = 5000)
{
    WhenModalWidget([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                    [act](QWidget* w) { act(qobject_cast<T*>(w)); }, timeoutMs);
}
