/*
 * Runs the update check. TUpdateCheck asks TUpdateListFetcher for the version list. A well-formed
 * list is saved beside the program and compared with SysPara.ClientVerExd, and the user is offered
 * a start of the updater. Each outcome of a fetch, whether failed, rejected or handled, ends with
 * Finished. OnlineUpdate starts the updater directly once an address is set and the updater file
 * exists.
 */
#include "updateoffer.h"

#include "gbktext.h"
#include "messages.h"
#include "sharedstate.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <QtDebug>

TUpdateCheck::TUpdateCheck(QWidget* owner) : QObject(owner), m_owner(owner)
{
    m_fetcher = new TUpdateListFetcher(this);
    connect(m_fetcher, &TUpdateListFetcher::Fetched, this, &TUpdateCheck::fetched);
    connect(m_fetcher, &TUpdateListFetcher::Failed, this, [this](const QString& reason) {
        qInfo() << "update check: no list:" << reason;
        Q_EMIT Finished();
    });
}

// Results of any earlier run are cleared first, so m_lines, m_newer and the flags describe only
// this run. False means the address was empty or the fetcher did not accept it.
bool TUpdateCheck::Start(const QString& baseUrl, const QString& folder, const TUpdateSettings& settings,
                         int timeoutMs)
{
    m_settings = settings;
    m_lines.clear();
    m_newer.clear();
    m_offered = m_started = false;
    if (baseUrl.trimmed().isEmpty()) {
        qInfo() << "update check: no update address set";
        return false;
    }
    const QUrl address = UpdateListAddress(baseUrl, folder);
    if (!m_fetcher->Start(address, settings.AllowPlainHttp, timeoutMs)) {
        qInfo() << "update check: address not used:" << address.toString();
        return false;
    }
    return true;
}

void TUpdateCheck::fetched(const QByteArray& content)
{
    const QList<QByteArray> lines = UpdateListLines(content);
    QString error;
    // A server may answer a missing list with a page of its own: that is no update.
    if (lines.isEmpty() || !UpdateListWellFormed(lines, &error)) {
        qInfo() << "update check: not a list of versions:" << (lines.isEmpty() ? QStringLiteral("empty") : error);
        Q_EMIT Finished();
        return;
    }
    // The list is kept beside the program as the updater reads it.
    if (!WriteFileAtomic(QDir(AppPath).filePath(UpdateListFileName), content, &error)) {
        qWarning() << "update check: cannot save the list:" << error;
        Q_EMIT Finished();
        return;
    }
    for (const QByteArray& line : lines)
        m_lines.append(FromGbk(line));
    m_newer = NewerUpdateFiles(lines, SysPara.ClientVerExd);
    // Nothing is offered without an owner widget. With no newer file, m_offered and m_started both
    // stay false.
    if (!m_newer.isEmpty() && m_owner) {
        m_offered = true;
        if (AskYesNo(MsgNewVersion, m_owner))
            m_started = StartUpdaterProgram(m_settings);
    }
    Q_EMIT Finished();
}

bool StartUpdaterProgram(const TUpdateSettings& settings)
{
    QString error;
    if (!StartUpdater(AppPath, settings.Updater, &error)) {
        qWarning() << "updater not started:" << error;
        return false;
    }
    return true;
}

bool OnlineUpdate(QWidget* owner)
{
    const TUpdateSettings settings = ReadUpdateSettings(AppPath);
    if (settings.BaseURL.isEmpty()) {
        ShowWarning(MsgNoUpdateAddress, owner);
        return false;
    }
    // The updater file must exist before a start is tried; a missing one is named to the user with
    // native separators.
    const QString program = UpdaterPath(AppPath, settings.Updater);
    if (!QFileInfo(program).isFile()) {
        ShowWarning(QStringLiteral("找不到文件：\n") + QDir::toNativeSeparators(program), owner);
        return false;
    }
    return StartUpdaterProgram(settings);
}
