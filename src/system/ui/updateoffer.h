#pragma once
// The console's update check and its "在线升级" button: the list of versions is fetched once,
// in the background, and when it names files newer than the installed version the user is
// offered the updater. Every failure on the way is only logged: the check never disturbs the
// start.

#include "updatecheck.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

inline const QString MsgNewVersion = QStringLiteral("系统检测到拍卖管理软件存在新版本，是否立即升级更新？");

class TUpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit TUpdateCheck(QWidget* owner);

    // Fetches `baseUrl` + "/" + `folder` + "/UpdateCnt.txt"; false when the address is refused
    // by the settings (nothing is fetched and Finished is not sent).
    bool Start(const QString& baseUrl, const QString& folder, const TUpdateSettings& settings,
               int timeoutMs = UpdateFetchTimeoutMs);

    // The downloaded lines and the names of the newer files of the last run.
    QStringList ListBoxML() const { return m_lines; }
    QStringList ListUpdateFiles() const { return m_newer; }
    // Whether the user was asked, and whether the updater was then started.
    bool Offered() const { return m_offered; }
    bool UpdaterStarted() const { return m_started; }

Q_SIGNALS:
    void Finished();

private:
    void fetched(const QByteArray& content);

    QPointer<QWidget> m_owner;
    TUpdateListFetcher* m_fetcher = nullptr;
    TUpdateSettings m_settings;
    QStringList m_lines;
    QStringList m_newer;
    bool m_offered = false;
    bool m_started = false;
};

// Starts the configured updater beside the program; when it is missing nothing happens (the
// reason is logged). True when it was started.
bool StartUpdaterProgram(const TUpdateSettings& settings);

// "在线升级": without an update address says so; with one starts the updater, or says
// "找不到文件：" with its path when it is missing. True when it was started.
bool OnlineUpdate(QWidget* owner);
