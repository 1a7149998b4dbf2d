#include "mailsender.h"

#include <curl/curl.h>

#include <QDateTime>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = size_t(up->data.size() - up->pos);
    const size_t n = qMin(room, left);
    std::memcpy(buffer, up->data.constData() + up->pos, n);
    up->pos += qsizetype(n);
    return n;
}

// The sockets of one run. A server that stops answering would hold libcurl's goodbye (QUIT) for
// minutes when the handle is cleaned up, on a handle no callback can stop; a run that ends
// early shuts its sockets down first, so that nothing waits on that server any more.
struct TRunSockets {
    const std::atomic<bool>* stop = nullptr;
    QList<curl_socket_t> open;
    void ShutDown()
    {
        for (curl_socket_t s : open)
            ::shutdown(s, SHUT_RDWR);
    }
};

curl_socket_t OpenSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    const curl_socket_t s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (s != CURL_SOCKET_BAD)
        static_cast<TRunSockets*>(user)->open.append(s);
    return s;
}

int CloseSocket(void* user, curl_socket_t s)
{
    static_cast<TRunSockets*>(user)->open.removeAll(s);
    return ::close(s);
}

// Called by libcurl about once a second, also while it waits for a server's answer: a stop
// request ends the transfer there instead of after the server's own time-out.
int AbortOnStop(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* sockets = static_cast<TRunSockets*>(user);
    if (!sockets->stop->load())
        return 0;
    sockets->ShutDown();
    return 1;
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// Collects what the server said while the connection was set up (its EHLO answer included).
int KeepServerLines(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type == CURLINFO_HEADER_IN)
        static_cast<QByteArray*>(user)->append(data, qsizetype(size));
    return 0;
}

// The server, TLS, login and time-out settings of a run's connection. Port 465 speaks TLS from
// the start; elsewhere STARTTLS is used when the server offers it, and demanded before a login
// unless the settings allow a plain local server. (libcurl copies the strings it is given.)
void SetConnection(CURL* curl, const TMailSettings& s, int lowSpeedSeconds, TRunSockets& sockets)
{
    const int port = ParseSmtpPort(s.port);
    const QByteArray url = (port == 465 ? "smtps://" : "smtp://") + s.smtp.trimmed().toUtf8() + ':'
                           + QByteArray::number(port);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops answering mid-message ends the run instead of holding it.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(MailLowSpeedBytes));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(lowSpeedSeconds));
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &sockets);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &sockets);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortOnStop);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sockets);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     long(s.authentication && !s.relaxTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, s.relaxTls ? 0L : 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, s.relaxTls ? 0L : 2L);
    if (s.authentication) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, s.user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, s.pass.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
}

// Whether the server lists SMTPUTF8 in its EHLO answer: a connection of its own that says NOOP
// and goes. False when the server cannot be asked.
bool ServerOffersSmtpUtf8(const TMailSettings& s, const std::atomic<bool>& stop)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    TRunSockets sockets;
    sockets.stop = &stop;
    SetConnection(curl, s, 30, sockets);
    QByteArray said;
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, KeepServerLines);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &said);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK)
        sockets.ShutDown();
    curl_easy_cleanup(curl);
    for (const QByteArray& line : said.split('\n')) {
        const QByteArray l = line.trimmed().toUpper();
        if (l.startsWith("250") && l.mid(4).split(' ').value(0) == "SMTPUTF8")
            return rc == CURLE_OK;
    }
    return false;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

TMailSender::TMailSender(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<TMailOutcome>();
}

TMailSender::~TMailSender()
{
    Stop();
    Wait();
    delete m_thread;
}

void TMailSender::Wait()
{
    if (m_thread)
        m_thread->wait();
}

bool TMailSender::Start(const TMailRun& run)
{
    if (Running())
        return false;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    m_stop = false;
    m_running = true;
    m_thread = QThread::create([this, run] {
        const TMailOutcome outcome = Send(run, m_stop, [this](int i, int last, const QString& a) {
            Q_EMIT Progress(i, last, a);
        });
        m_running = false;
        Q_EMIT Finished(outcome);
    });
    m_thread->start();
    return true;
}

TMailOutcome TMailSender::Send(const TMailRun& run, const std::atomic<bool>& stop,
                               const std::function<void(int, int, const QString&)>& progress)
{
    static CurlGlobal global;
    TMailOutcome outcome;
    const TMailSettings& s = run.settings;
    // The sender goes into MAIL FROM and two headers: a line break in it would let a pasted
    // text add commands or recipients, so it gets the recipients' rule before anything connects.
    const QString sender = s.email.trimmed();
    // Addresses beyond ASCII go out only to a server that offers SMTPUTF8; it is asked first,
    // and only when there is such an address.
    bool utf8 = false;
    QStringList everyAddress = run.addresses;
    everyAddress.append(sender);
    for (const QString& a : std::as_const(everyAddress))
        if (!IsMailAddress(a.trimmed()) && IsMailAddress(a.trimmed(), true)) {
            utf8 = ServerOffersSmtpUtf8(s, stop);
            break;
        }
    if (!IsMailAddress(sender, utf8)) {
        outcome.error = MsgBadSender;
        return outcome;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        outcome.error = QStringLiteral("cannot start the mail client");
        return outcome;
    }
    TRunSockets sockets;
    sockets.stop = &stop;
    SetConnection(curl, s, run.lowSpeedSeconds, sockets);
    const QByteArray from = '<' + sender.toUtf8() + '>';
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);

    const int n = int(run.addresses.size());
    bool failed = false;
    for (int i = 0; i < n; ++i) {
        if (stop) {
            outcome.stopped = true;
            break;
        }
        const QString address = run.addresses.at(i).trimmed();
        if (!IsMailAddress(address, utf8)) {
            outcome.skipped.append(run.addresses.at(i));
            continue;
        }
        Upload upload;
        upload.data = BuildMailMessage({sender, address, run.subject, run.body});
        const QByteArray rcptText = '<' + address.toUtf8() + '>';
        curl_slist* rcpt = curl_slist_append(nullptr, rcptText.constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));
        errbuf[0] = 0;
        const CURLcode rc = curl_easy_perform(curl);
        curl_slist_free_all(rcpt);
        if (rc == CURLE_ABORTED_BY_CALLBACK || (rc != CURLE_OK && stop)) {
            outcome.stopped = true;  // the message cut off here counts as not sent
            break;
        }
        if (rc != CURLE_OK) {
            outcome.error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc));
            failed = true;
            break;
        }
        ++outcome.sent;
        progress(i, n - 1, address);
    }
    outcome.completed = !failed && !outcome.stopped;
    if (!outcome.completed)
        sockets.ShutDown();
    curl_easy_cleanup(curl);  // says QUIT on the connection kept between the messages
    return outcome;
}
