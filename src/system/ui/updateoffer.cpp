#include "updateoffer.h"

#include "gbktext.h"
#include "messages.h"
#include "sharedstate.h"

#include <QDir>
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

bool TUpdateCheck::Start(const QString& baseUrl, const QString& folder, const TUpdateSettings& settings,
                         int timeoutMs)
{
    m_settings = settings;
    m_lines.clear();
    m_newer.clear();
    m_offered = m_started = false;
    const QUrl address = UpdateListAddress(baseUrl, folder);
    if (!m_fetcher->Start(address, settings.AllowPlainHttp, timeoutMs)) {
        qInfo() << "update check: address not used:" << address.toString();
        return false;
    }
    return true;
}

void TUpdateCheck::fetched(const QByteArray& content)
{
    // The list is kept beside the program as the updater reads it.
    QString error;
    if (!WriteFileAtomic(QDir(AppPath).filePath(UpdateListFileName), content, &error)) {
        qWarning() << "update check: cannot save the list:" << error;
        Q_EMIT Finished();
        return;
    }
    const QList<QByteArray> lines = UpdateListLines(content);
    for (const QByteArray& line : lines)
        m_lines.append(FromGbk(line));
    m_newer = NewerUpdateFiles(lines, SysPara.ClientVerExd);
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
