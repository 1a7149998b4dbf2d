/*
 * Reads the update settings from "Update.ini", builds and vets the address of the version list,
 * fetches that list asynchronously, checks its lines, picks the file names newer than the
 * installed version, and starts the updater program. ReadUpdateSettings supplies the base address
 * and the http allowance, which UpdateListAddress and UpdateAddressAllowed turn into a request for
 * TUpdateListFetcher. The fetcher hands back bytes through Fetched or Failed, and UpdateListLines,
 * UpdateListWellFormed and NewerUpdateFiles turn those bytes into names. The fetcher holds one
 * reply at a time; its timer and size guard abort that reply and set flags that finish reads to
 * choose the failure message.
 */
#include "updatecheck.h"

#include "gbktext.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>

TUpdateSettings ReadUpdateSettings(const QString& appPath)
{
    GbkIniFile ini(QDir(appPath).filePath(QStringLiteral("Update.ini")));
    QString error;
    // A file that cannot be loaded is only logged; the keys are still read, so the settings hold
    // whatever the ini object yields for them then.
    if (!ini.Load(&error))
        qWarning() << "cannot read the update settings:" << error;
    const QString section = QStringLiteral("Update");
    TUpdateSettings s;
    s.BaseURL = ini.ReadString(section, QStringLiteral("BaseURL")).trimmed();
    s.AllowPlainHttp = ini.ReadBool(section, QStringLiteral("AllowPlainHttp"), false);
    // A key set to blanks trims to empty and falls back to the default name as well, not only a
    // missing key.
    s.Updater = ini.ReadString(section, QStringLiteral("Updater"), DefaultUpdaterName).trimmed();
    if (s.Updater.isEmpty())
        s.Updater = DefaultUpdaterName;
    return s;
}

std::optional<QString> UpdateBaseAddress(const QString& appPath)
{
    const QString base = ReadUpdateSettings(appPath).BaseURL;
    if (base.isEmpty())
        return std::nullopt;
    return base;
}

QUrl UpdateListAddress(const QString& baseUrl, const QString& folder)
{
    QString base = baseUrl.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    // StrictMode makes QUrl reject malformed input instead of repairing it, so a bad base yields
    // an invalid URL that UpdateAddressAllowed refuses.
    return QUrl(base + u'/' + folder + u'/' + UpdateListFileName, QUrl::StrictMode);
}

bool UpdateAddressAllowed(const QUrl& address, bool allowPlainHttp)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    return scheme == u"https" || (allowPlainHttp && scheme == u"http");
}

QList<QByteArray> UpdateListLines(const QByteArray& content)
{
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const char c = content.at(i);
        // CR alone, LF alone and CRLF each end one line; skipping the LF after a CR keeps CRLF
        // from adding an empty line. Example: "a\r\nb\n\nc" gives "a", "b", "", "c".
        if (c == '\r' || c == '\n') {
            lines.append(line);
            line.clear();
            if (c == '\r' && i + 1 < content.size() && content.at(i + 1) == '\n')
                ++i;
        } else {
            line.append(c);
        }
    }
    // Only text after the last line end is added here, so content ending in a line end gets no
    // trailing empty entry, and empty content gives no lines.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

bool UpdateListWellFormed(const QList<QByteArray>& lines, QString* why)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        // Blank lines are skipped but still counted in i, so the line number in `why` matches the
        // file.
        if (line.trimmed().isEmpty())
            continue;
        // Example: "1234567890 x.dat" passes; "1234567890   " fails for lack of a name, and
        // "12345x7890 x.dat" fails on its sixth byte.
        bool ok = line.size() > 10 && !line.mid(10).trimmed().isEmpty();
        for (qsizetype k = 0; ok && k < 10; ++k)
            ok = line.at(k) >= '0' && line.at(k) <= '9';
        if (!ok) {
            if (why)
                *why = QStringLiteral("line %1 is not a version stamp and a file name: %2")
                           .arg(i + 1)
                           .arg(QString::fromLatin1(line.left(40).toPercentEncoding(" ./<>")));
            return false;
        }
    }
    return true;
}

QStringList NewerUpdateFiles(const QList<QByteArray>& lines, const QString& clientVerExd)
{
    // The installed version is turned into GBK bytes so it compares in the same encoding as the
    // list's stamps.
    const QByteArray installed = ToGbk(clientVerExd);
    QStringList names;
    // Walking from the last line, a repeated name is kept at its occurrence nearest the end, and
    // the result is in reverse file order.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QByteArray& line = lines.at(i);
        const QByteArray stamp = line.left(10);
        // QByteArray compares as unsigned bytes, as the stamps are meant to be compared.
        if (!(stamp > installed))
            continue;
        const QString name = FromGbk(line.mid(10));
        // A line of exactly ten bytes gives an empty name and is passed over here.
        if (name.isEmpty() || names.contains(name))
            continue;
        names.append(name);
    }
    return names;
}

// ---------------------------------------------------------------------------------------------

TUpdateListFetcher::TUpdateListFetcher(QObject* parent) : QObject(parent)
{
    // Manager and timer are children of the fetcher and go with it; the one single-shot timer
    // serves every Start.
    m_manager = new QNetworkAccessManager(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The reply may already be gone when the timer fires; abort makes the reply emit finished,
        // so finish reports the time-out through m_timedOut.
        if (m_reply) {
            m_timedOut = true;
            m_reply->abort();
        }
    });
}

TUpdateListFetcher::~TUpdateListFetcher()
{
    if (m_reply) {
        // Disconnecting first keeps the abort's finished signal from reaching finish on an object
        // being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

bool TUpdateListFetcher::Start(const QUrl& address, bool allowPlainHttp, int timeoutMs)
{
    // One fetch at a time: Start while a reply is pending returns false.
    if (m_reply || !UpdateAddressAllowed(address, allowPlainHttp))
        return false;
    QNetworkRequest request(address);
    // Never from https down to http, whatever the server answers.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Reset per fetch so a time-out or oversize of an earlier fetch does not colour this one.
    m_timedOut = m_tooLarge = false;
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Either the bytes received or the announced total past the limit stops the download; an
        // unknown total (-1) never trips it.
        if ((received > UpdateListLimit || total > UpdateListLimit) && m_reply) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &TUpdateListFetcher::finish);
    // The time-out counts from the request, not from the last byte, so a slow but steady download
    // is still cut off.
    m_timer->start(timeoutMs);
    return true;
}

void TUpdateListFetcher::finish()
{
    m_timer->stop();
    QNetworkReply* reply = m_reply;
    // Cleared before any signal, so Running is false inside Fetched or Failed and a slot may call
    // Start again.
    m_reply = nullptr;
    if (!reply)
        return;
    // The reply is still read below and is the sender of finished, so it is freed later rather
    // than at once.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply also carries a network error, so the own flags are tested first to report
    // the real cause.
    if (m_timedOut) {
        Q_EMIT Failed(QStringLiteral("no answer within the time-out"));
        return;
    }
    if (m_tooLarge) {
        Q_EMIT Failed(QStringLiteral("more than %1 bytes").arg(UpdateListLimit));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Q_EMIT Failed(reply->errorString());
        return;
    }
    // Status 0 means no HTTP status was set and is accepted; any other status but 200, such as
    // 204, fails even without a network error.
    if (status != 0 && status != 200) {
        Q_EMIT Failed(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    Q_EMIT Fetched(reply->readAll());
}

// ---------------------------------------------------------------------------------------------

QString UpdaterPath(const QString& appPath, const QString& updater)
{
    // Example: updater "bin/../PServerUpdate" under "/opt/app" gives "/opt/app/PServerUpdate".
    if (QDir::isAbsolutePath(updater))
        return QDir::cleanPath(updater);
    return QDir::cleanPath(QDir(appPath).filePath(updater));
}

bool StartUpdater(const QString& appPath, const QString& updater, QString* error)
{
    const QString program = UpdaterPath(appPath, updater);
    const QFileInfo info(program);
    // Checked beforehand so the error names the path that was looked for.
    if (!info.isFile() || !info.isExecutable()) {
        if (error)
            *error = QStringLiteral("no updater program at %1").arg(program);
        return false;
    }
    // An argument list and no shell: nothing in the path is interpreted.
    if (!QProcess::startDetached(program, {}, QDir(appPath).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot start %1").arg(program);
        return false;
    }
    return true;
}
