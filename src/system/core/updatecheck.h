#pragma once
// The update check: the list of available versions on the update server, which of its files
// are newer than the installed version, and where the updater program lies.
//
// "UpdateCnt.txt" is ANSI (GBK) text, one entry a line: bytes 1 to 10 a version stamp, the rest
// the name of a file of that version. Stamps have one fixed form, so byte order is version
// order. The names are only counted: nothing downloaded is ever used as a path or a command.

#include "result.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
#include <QNetworkReply>
class QTimer;

// Where the update check looks and what it starts; read from "Update.ini" in the program folder
// (section [Update]), each key with its default when missing.
struct TUpdateSettings {
    QString BaseURL;          // key BaseURL: the update server's base address; none by default
    bool AllowPlainHttp = false;   // key AllowPlainHttp=1: an "http:" address may be used
    QString Updater;          // key Updater: the updater program; relative names are below AppPath
};

inline const QString DefaultUpdaterName = QStringLiteral("PServerUpdate");
inline const QString UpdateListFileName = QStringLiteral("UpdateCnt.txt");
// How long the download of the list may take before the check gives up without a word.
inline constexpr int UpdateFetchTimeoutMs = 20000;
// A list larger than this is not a list of versions; the download stops there.
inline constexpr qint64 UpdateListLimit = 256 * 1024;

TUpdateSettings ReadUpdateSettings(const QString& appPath);

// The update address, or none when "Update.ini" sets no BaseURL. Without one no server is ever
// asked: the check is not made, and whatever would open under the address says
// `MsgNoUpdateAddress` instead.
std::optional<QString> UpdateBaseAddress(const QString& appPath);
inline const QString MsgNoUpdateAddress = QStringLiteral("未设置升级地址，请在 Update.ini 中设置 BaseURL！");

// base + "/" + folder + "/UpdateCnt.txt"; a trailing "/" of the base is not doubled.
QUrl UpdateListAddress(const QString& baseUrl, const QString& folder);
// Only https, or http when the settings allow it; anything else (file:, ftp:, no host) is refused.
bool UpdateAddressAllowed(const QUrl& address, bool allowPlainHttp);

// The lines of a downloaded list as bytes: CRLF, LF or CR ends, no trailing empty line.
QList<QByteArray> UpdateListLines(const QByteArray& content);

// A downloaded list is taken only when every line that is not blank is a version stamp of ten
// digits followed by a file name; anything else (an error page, a truncated file) is no list.
// `why` names the first line that fails.
bool UpdateListWellFormed(const QList<QByteArray>& lines, QString* why = nullptr);

// The names of the files newer than `clientVerExd`, taken from the last line to the first: a
// line whose stamp (its first 10 bytes) sorts after the installed stamp byte for byte (an equal
// stamp is not newer) adds its name once. A line with a newer stamp but no name names no file
// and is passed over.
QStringList NewerUpdateFiles(const QList<QByteArray>& lines, const QString& clientVerExd);

// Fetches the list once, asynchronously, and reports the downloaded bytes or a failure. The
// request gives up after the time-out or beyond `UpdateListLimit` bytes; TLS certificates are
// checked (Qt's default) and no redirect may lead from https to http.
class TUpdateListFetcher : public QObject {
    Q_OBJECT
public:
    explicit TUpdateListFetcher(QObject* parent = nullptr);
    ~TUpdateListFetcher() override;
    // False (and nothing is fetched) when the address is not allowed.
    bool Start(const QUrl& address, bool allowPlainHttp, int timeoutMs = UpdateFetchTimeoutMs);
    bool Running() const { return m_reply != nullptr; }

Q_SIGNALS:
    void Fetched(const QByteArray& content);
    void Failed(const QString& reason);

private:
    void finish();

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_timer = nullptr;
    bool m_timedOut = false;
    bool m_tooLarge = false;
};

// Starts the updater without a shell and without arguments, in the program folder. False, and
// nothing started, when the program is missing or not executable.
bool StartUpdater(const QString& appPath, const QString& updater, QString* error = nullptr);
// The full path of the configured updater.
QString UpdaterPath(const QString& appPath, const QString& updater);
