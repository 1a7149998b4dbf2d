#include "testsupport.h"

#include "schema.h"
#include "sharedstate.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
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

namespace {

// Which test function (and data row) is running, so a watch knows when the test that armed it is
// over.
QByteArray CurrentTest()
{
    const char* function = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    return QByteArray(function ? function : "") + '/' + QByteArray(tag ? tag : "");
}

// A failed check inside a watch returns from it early and leaves its dialog open, so exec() would
// never return and the test would wait out the whole time limit. Closing every modal dialog lets
// each exec() return and the test end with the failure it found.
void CloseModalsOfFailedTest()
{
    if (!QTest::currentTestFailed())
        return;
    for (int guard = 0; guard < 50; ++guard) {
        QWidget* top = QApplication::activeModalWidget();
        if (!top)
            break;
        qWarning("Closing %s left open by a failed check", top->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
        if (QApplication::activeModalWidget() == top)
            top->hide();
    }
}

} // namespace

void WhenModalWidget(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> act, int timeoutMs)
{
    auto* poll = new QTimer;
    QElapsedTimer clock;
    clock.start();
    const QByteArray armedBy = CurrentTest();
    QObject::connect(poll, &QTimer::timeout, [poll, clock, wanted, act, timeoutMs, armedBy] {
        // A watch whose test ended early (a failed check before its dialog came) must not act on
        // the next test's dialog with the old test's steps and variables.
        if (CurrentTest() != armedBy) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        QWidget* dlg = QApplication::activeModalWidget();
        const bool ready = dlg && wanted(dlg) && (dlg->isActiveWindow() || clock.elapsed() > 1000);
        if (ready || clock.elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
        }
        if (ready) {
            const auto closeOnFailure = qScopeGuard(CloseModalsOfFailedTest);
            act(dlg);
        }
    });
    poll->start(10);
}
