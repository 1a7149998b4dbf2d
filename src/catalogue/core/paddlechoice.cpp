/*
 * Runs the editor's side of a file handshake with the self-selection window: Start writes the
 * announcement ID to the request file and makes this editor the owner, TakeAnswer reads and checks
 * the answer file, and Finish writes "INIT" and ends the selection. Ownership is one file-scope
 * pointer shared by every editor, so only the editor that started last reads answers or sends
 * "INIT". The destructor clears the pointer, so a destroyed editor never stays the owner.
 * TakeAnswer removes every answer file it reads, whatever the file held.
 */
#include "paddlechoice.h"

#include "apppaths.h"
#include "gbktext.h"
#include "registrationstore.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtDebug>

namespace {

// The editor whose selection is running; one user-interface thread, so a plain pointer.
TPaddleSelfSelect* g_owner = nullptr;

// An answer is one short line; anything far larger is not one.
constexpr qint64 MaxAnswerBytes = 4096;

// The DisplayWork folder is created first because the request path lies inside it; a failed write
// is only logged, and the caller goes on as if the request was sent.
void WriteRequest(const QString& line)
{
    QString error;
    if (!EnsureFolder(AppFile(QStringLiteral("DisplayWork")))
        || !WriteGbkLines(PaddleChoice::DisplayWorkPath(), {line}, &error))
        qWarning() << "self-selection request not written:" << line << error;
}

} // namespace

namespace PaddleChoice {

QString DisplayWorkPath()
{
    return AppFile(QStringLiteral("DisplayWork/") + QLatin1String(DisplayWorkFile));
}

QString HPSelectedPath()
{
    return AppFile(QStringLiteral("DisplayWork/") + QLatin1String(HPSelectedFile));
}

} // namespace PaddleChoice

TPaddleSelfSelect::TPaddleSelfSelect() = default;

TPaddleSelfSelect::~TPaddleSelfSelect()
{
    // Only the owner clears the pointer; a selection started by another editor keeps running.
    if (g_owner == this)
        g_owner = nullptr;
}

void TPaddleSelfSelect::RemoveLeftOverAnswer()
{
    if (!g_owner)
        QFile::remove(PaddleChoice::HPSelectedPath());
}

void TPaddleSelfSelect::Start(int pubId)
{
    // An answer still lying there belongs to the selection this one replaces.
    if (g_owner != this)
        QFile::remove(PaddleChoice::HPSelectedPath());
    g_owner = this;
    m_pubId = pubId;
    WriteRequest(QString::number(pubId));
}

bool TPaddleSelfSelect::Running()
{
    return g_owner != nullptr;
}

bool TPaddleSelfSelect::Owns() const
{
    return g_owner == this;
}

PaddleChoice::TAnswer TPaddleSelfSelect::TakeAnswer(TDM& dm, QString* paddle)
{
    using PaddleChoice::TAnswer;
    if (!Owns())
        return TAnswer::None;
    const QString file = PaddleChoice::HPSelectedPath();
    const QFileInfo fi(file);
    if (!fi.isFile())
        return TAnswer::None;
    QStringList lines;
    // An oversized file is not read but is still removed on the next line, so it gives Rejected
    // instead of being met again on the next call.
    const bool read = fi.size() <= MaxAnswerBytes && ReadGbkLines(file, lines);
    // The file is removed before its content is judged, so a bad answer is never read twice.
    QFile::remove(file);
    if (!read || lines.isEmpty())
        return TAnswer::Rejected;

    const QString text = lines.first().trimmed();
    // Nine digits at most keeps toInt inside a 32-bit int: "123456789" passes, a ten-digit text is
    // Rejected. Leading zeros pass, and "007" is handed back as "7".
    bool digits = !text.isEmpty() && text.size() <= 9;
    for (QChar c : text)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits)
        return TAnswer::Rejected;
    const int code = text.toInt();
    // The check uses the announcement stored by Start. A failed query rejects the answer, and that
    // answer is not read again because its file is already gone.
    const Result<bool> free = RegistrationStore::PaddleFree(dm, m_pubId, code);
    if (!free) {
        qWarning() << "paddle of the self-selection not checked:" << free.error();
        return TAnswer::Rejected;
    }
    if (!*free)
        return TAnswer::Rejected;
    if (paddle)
        *paddle = QString::number(code);
    return TAnswer::Accepted;
}

void TPaddleSelfSelect::Finish()
{
    if (!Owns())
        return;
    // "INIT" is written before ownership is dropped, and only by the owner.
    WriteRequest(QStringLiteral("INIT"));
    g_owner = nullptr;
}
