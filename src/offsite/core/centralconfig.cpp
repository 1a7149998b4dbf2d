/*
 * Reads and writes the [Last] section of a GBK settings file, builds an ODBC connection string
 * with typed values escaped, and runs each central statement on a thread of its own per
 * connection. Connect makes a TCentralWorker, registers it under its connection name, starts a
 * detached thread that runs the worker's job queue, and opens the QODBC database as the first job.
 * RunCentral finds the worker by the handle's connection name, and Await posts the job, then runs
 * a local event loop until the job reports back, a timer fires, or Cancel or Disconnect quits it.
 * A wait that ends without a reply gives the worker up for good. Only one wait per worker can be
 * in progress at a time.
 */
#include "centralconfig.h"

#include "gbktext.h"

#include <QAtomicInt>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlError>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {
const QString Section = QStringLiteral("Last");

QString DialectName(TCentralDialect dialect)
{
    return dialect == TCentralDialect::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLServer");
}
}

// A file that cannot be loaded yields the defaults. Absent keys also keep the defaults, because
// each current value is passed as the fallback.
TServerConfig ReadServerConfig(const QString& fileName, QString* legacyPassword)
{
    TServerConfig config;
    GbkIniFile ini(fileName);
    if (!ini.Load())
        return config;
    config.Server = ini.ReadString(Section, QStringLiteral("tmpServer"), config.Server);
    config.User = ini.ReadString(Section, QStringLiteral("TmpUser"), config.User);
    config.Driver = ini.ReadString(Section, QStringLiteral("Driver"), config.Driver);
    config.Port = ini.ReadString(Section, QStringLiteral("Port"), config.Port);
    config.Database = ini.ReadString(Section, QStringLiteral("Database"), config.Database);
    // Only a positive value replaces the default: with StatementTimeout=0 or -5, the timeout stays
    // 60.
    const int timeout = ini.ReadInteger(Section, QStringLiteral("StatementTimeout"), config.StatementTimeout);
    if (timeout > 0)
        config.StatementTimeout = timeout;
    // The comparison ignores case, so "postgresql" selects PostgreSQL. Any other text, or no key
    // at all, leaves SqlServer.
    const QString dialect = ini.ReadString(Section, QStringLiteral("Dialect"));
    if (dialect.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        config.Dialect = TCentralDialect::PostgreSQL;
    // The plain-text password is read only when the caller asks for it.
    if (legacyPassword)
        *legacyPassword = ini.ReadString(Section, QStringLiteral("tmpPass"));
    return config;
}

// The file is loaded first so that its other sections are kept when it is saved. A load or save
// failure returns that step's error text.
Status WriteServerConfig(const QString& fileName, const TServerConfig& config)
{
    GbkIniFile ini(fileName);
    QString error;
    if (!ini.Load(&error))
        return Fail(error);
    // Rewriting the section drops a password an earlier version kept in the clear.
    ini.EraseSection(Section);
    ini.WriteString(Section, QStringLiteral("tmpServer"), config.Server);
    ini.WriteString(Section, QStringLiteral("TmpUser"), config.User);
    ini.WriteString(Section, QStringLiteral("Driver"), config.Driver);
    ini.WriteString(Section, QStringLiteral("Port"), config.Port);
    ini.WriteString(Section, QStringLiteral("Database"), config.Database);
    // Written as the name that ReadServerConfig compares against, so the value survives a round
    // trip.
    ini.WriteString(Section, QStringLiteral("Dialect"), DialectName(config.Dialect));
    ini.WriteInteger(Section, QStringLiteral("StatementTimeout"), config.StatementTimeout);
    if (!ini.Save(&error))
        return Fail(error);
    return {};
}

// Only "}" needs doubling inside braces. For example, a}b;c becomes {a}}b;c}.
QString QuoteOdbcValue(const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

QString OdbcValue(const QString& value)
{
    // Matches ";", "{", "}" or "=" anywhere, or whitespace at either end. "srv1" stays bare, while
    // " srv" or "a=b" is braced.
    static const QRegularExpression special(QStringLiteral("[;{}=]|^\\s|\\s$"));
    return special.match(value).hasMatch() ? QuoteOdbcValue(value) : value;
}

QString BuildConnectionString(const TServerConfig& config, const QString& password)
{
    // The driver name is always braced. With the defaults the string starts "Driver={FreeTDS};".
    QString s = QStringLiteral("Driver=") + QuoteOdbcValue(config.Driver) + QLatin1Char(';');
    s += QStringLiteral("Server=") + OdbcValue(config.Server) + QLatin1Char(';');
    // A port is a number; anything else is left out.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    // "1433" is added as "Port=1433;". An empty port, "1433x" or a six-digit value adds no Port
    // key at all.
    if (digits.match(config.Port).hasMatch())
        s += QStringLiteral("Port=") + config.Port + QLatin1Char(';');
    s += QStringLiteral("Database=") + OdbcValue(config.Database) + QLatin1Char(';');
    s += QStringLiteral("UID=") + OdbcValue(config.User) + QLatin1Char(';');
    if (!password.isEmpty())
        s += QStringLiteral("PWD=") + QuoteOdbcValue(password) + QLatin1Char(';');
    return s;
}

// Only the way of taking the first 20 rows differs: LIMIT at the end for PostgreSQL, Top after
// Select for SQL Server.
QString LatestAnnouncementsSql(TCentralDialect dialect)
{
    if (dialect == TCentralDialect::PostgreSQL)
        return QStringLiteral("Select * from TPubMain Order by ID desc LIMIT 20");
    return QStringLiteral("Select Top 20 * from TPubMain Order by ID desc");
}

// ---- the connection's thread ----------------------------------------------------------------

struct TCentralWorker {
    // The registry key and also the QSqlDatabase connection name. Connect makes it unique from a
    // counter.
    QString name;
    // The length of Await's timer in milliseconds. Connect sets it to StatementTimeout times 1000.
    int timeoutMs = 60000;
    QSqlDatabase db;                 // made and used on the worker's thread only
    // Set by the connect job on the worker's thread and read by IsOpen on the caller's, hence
    // atomic.
    std::atomic<bool> open{false};
    // Set by Await when a wait ends without a reply, and never cleared. Run then skips every
    // queued job, and Await refuses new ones.
    std::atomic<bool> givenUp{false};
    // The caller's side (its thread only): the wait in progress and whether it was cancelled.
    QPointer<QEventLoop> waiting;
    // Set by Cancel or Disconnect just before they quit the loop, so that Await reports the
    // cancellation message instead of the timeout.
    bool cancelled = false;

    // Guards jobs, quit, and every replacement of db, which db() reads from the caller's thread.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool quit = false;

    // The lock is released before notifying, so the woken thread does not block on it at once.
    void Post(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }
    // Runs jobs in the order they were posted. The loop breaks only when quit is set and the queue
    // is empty, so jobs posted before Stop still get their turn unless the worker was given up. On
    // exit, db is swapped out under the mutex so that db() returns an invalid handle from then on.
    // The database is then rolled back, closed and removed on this thread, the one its connect job
    // added it on.
    void Run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return quit || !jobs.empty(); });
                if (jobs.empty())
                    break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            if (givenUp)
                continue;  // nobody waits for it any more
            job();
        }
        QSqlDatabase last;
        {
            std::lock_guard lock(mutex);
            last = db;
            db = QSqlDatabase();
        }
        if (last.isValid()) {
            last.rollback();  // whatever a given-up statement left open
            last.close();
        }
        // The last handle is dropped first, because QSqlDatabase::removeDatabase expects no handle
        // to still refer to the connection.
        last = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // Only requests the end. Run ends on its own thread once the queue is drained.
    void Stop()
    {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_one();
    }
};

namespace {

// The registry holds weak pointers, so it never keeps a worker alive. A finished worker's entry
// just stops resolving.
std::mutex RegistryMutex;
QHash<QString, std::weak_ptr<TCentralWorker>>& Registry()
{
    static QHash<QString, std::weak_ptr<TCentralWorker>> registry;
    return registry;
}

// Returns an empty pointer when no worker is registered under the name or the worker is already
// gone.
std::shared_ptr<TCentralWorker> WorkerOf(const QString& name)
{
    std::lock_guard lock(RegistryMutex);
    return Registry().value(name).lock();
}

// What the worker hands back; the caller may have stopped waiting by then.
struct TCentralReply {
    // Shared by the waiting caller and the job. The mutex orders the job's write of the result
    // against the caller's check of done and its clearing of loop.
    std::mutex mutex;
    QPointer<QEventLoop> loop;
    bool done = false;
    Status result;
};

// Gives up at once for a worker already given up, and refuses a second wait while one is in
// progress on the same worker.
Status Await(const std::shared_ptr<TCentralWorker>& worker, const std::function<Status(QSqlDatabase&)>& job)
{
    if (worker->givenUp)
        return Fail(QStringLiteral("the central database did not answer; connect again"));
    if (worker->waiting)
        return Fail(QStringLiteral("another central statement is still running"));
    QEventLoop loop;
    auto reply = std::make_shared<TCentralReply>();
    reply->loop = &loop;
    TCentralWorker* w = worker.get();
    // The raw pointer w stays valid while the job runs, because the thread's lambda holds the
    // shared worker until Run returns.
    worker->Post([w, reply, job] {
        Status result = job(w->db);
        std::lock_guard lock(reply->mutex);
        reply->result = std::move(result);
        reply->done = true;
        // A queued call, so quit runs on the caller's thread inside its own exec. If the caller
        // has already stopped waiting, loop is null and nothing is posted.
        if (reply->loop)
            QMetaObject::invokeMethod(reply->loop, "quit", Qt::QueuedConnection);
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(worker->timeoutMs);
    // Published so that Busy, Cancel and Disconnect can find this loop and quit it.
    worker->waiting = &loop;
    worker->cancelled = false;
    {
        std::unique_lock lock(reply->mutex);
        // A job that finished before this point is not waited for. One finishing later finds loop
        // set and posts a quit that exec then delivers.
        if (!reply->done) {
            lock.unlock();
            // AllEvents keeps the window painting and taking input, including the click that calls
            // Cancel.
            loop.exec(QEventLoop::AllEvents);
        }
    }
    worker->waiting = nullptr;
    std::lock_guard lock(reply->mutex);
    // Cleared under the mutex so that a job ending after this point does not post to the destroyed
    // loop.
    reply->loop = nullptr;
    // A job that completed just as the timer fired is still reported as done, with its own result.
    if (reply->done)
        return reply->result;
    // The statement goes on on its thread until the server lets go; nothing after it will run.
    worker->givenUp = true;
    if (worker->cancelled)
        return Fail(MsgCentralCancelled);
    // For example, a timeoutMs of 60000 reads "within 60 s".
    return Fail(QStringLiteral("the central database did not answer within %1 s").arg(worker->timeoutMs / 1000));
}

}  // namespace

// A handle whose name has no registered worker runs the job at once on the caller's thread, on a
// copy of the handle. This covers a handle of another connection, or one whose connection was
// disconnected.
Status RunCentral(const QSqlDatabase& db, const std::function<Status(QSqlDatabase&)>& job)
{
    if (std::shared_ptr<TCentralWorker> worker = WorkerOf(db.connectionName()))
        return Await(worker, job);
    QSqlDatabase direct = db;
    return job(direct);
}

// Maps the step to transaction(), commit() or rollback() on the worker's thread. A false result
// returns the driver's last error text.
Status CentralTransaction(const QSqlDatabase& db, TCentralStep step)
{
    return RunCentral(db, [step](QSqlDatabase& d) -> Status {
        const bool ok = step == TCentralStep::Begin ? d.transaction()
                        : step == TCentralStep::Commit ? d.commit() : d.rollback();
        if (!ok)
            return Fail(d.lastError().text());
        return {};
    });
}

// ---- the connection -------------------------------------------------------------------------

TCentralConnection::TCentralConnection() = default;

TCentralConnection::~TCentralConnection()
{
    // The worker's thread may still be running afterwards; it owns its own share of the worker.
    Disconnect();
}

Status TCentralConnection::Connect(const TServerConfig& config, const QString& password)
{
    // The previous worker is released first, so each object has at most one worker.
    Disconnect();
    static QAtomicInt serial;
    auto worker = std::make_shared<TCentralWorker>();
    // The names run pm_central_0, pm_central_1, and so on. A given-up worker that is still being
    // torn down therefore never shares a name with the new one.
    worker->name = QStringLiteral("pm_central_%1").arg(serial.fetchAndAddRelaxed(1));
    // 60 seconds gives 60000 ms. A setting of 0 or below is raised to 1 second.
    worker->timeoutMs = qMax(1, config.StatementTimeout) * 1000;
    {
        std::lock_guard lock(RegistryMutex);
        Registry().insert(worker->name, worker);
    }
    // The thread keeps its worker alive until it ends, which may be after this object is gone.
    std::thread([worker] { worker->Run(); }).detach();
    m_worker = worker;
    m_dialect = config.Dialect;
    const QString connection = BuildConnectionString(config, password);
    TCentralWorker* w = worker.get();
    // The open runs as a job so that addDatabase and open happen on the worker's thread. The
    // 15-second login timeout is separate from the wait's own timer.
    return Await(worker, [w, connection](QSqlDatabase&) -> Status {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), w->name);
        {
            std::lock_guard lock(w->mutex);
            // Stored under the mutex because db() copies it from the caller's thread.
            w->db = d;
        }
        if (!d.isValid())
            return Fail(QStringLiteral("QODBC driver not available"));
        d.setDatabaseName(connection);
        // An unreachable server is reported after a while instead of holding the connection.
        d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
        const bool opened = d.open();
        const QString error = opened ? QString() : d.lastError().text();
        d.setDatabaseName(QString());  // the string holds the password
        if (!opened)
            return Fail(error);
        // Set only after a successful open. After a failed Connect the worker stays held, and
        // IsOpen returns false.
        w->open = true;
        return {};
    });
}

void TCentralConnection::Disconnect()
{
    if (!m_worker)
        return;
    {
        std::lock_guard lock(RegistryMutex);
        // Removed from the registry first, so that later RunCentral calls on the old handle no
        // longer reach this worker.
        Registry().remove(m_worker->name);
    }
    if (m_worker->waiting) {
        // A wait in progress ends as cancelled, and Await then gives the worker up. Its remaining
        // queued jobs are skipped.
        m_worker->cancelled = true;
        m_worker->waiting->quit();
    }
    m_worker->open = false;
    m_worker->Stop();
    m_worker.reset();
}

bool TCentralConnection::IsOpen() const
{
    // False after a given-up wait, even while the thread still holds an open database.
    return m_worker && m_worker->open && !m_worker->givenUp;
}

QSqlDatabase TCentralConnection::db() const
{
    // A handle for its name only: every use goes through RunCentral onto the worker's thread.
    if (!m_worker)
        return QSqlDatabase();
    // Read under the worker's mutex, because Run swaps db out under the same mutex as it ends.
    std::lock_guard lock(m_worker->mutex);
    return m_worker->db;
}

bool TCentralConnection::Busy() const
{
    return m_worker && m_worker->waiting;
}

void TCentralConnection::Cancel()
{
    if (!Busy())
        return;
    // cancelled is set before quitting, so Await returns the cancellation message rather than the
    // timeout text.
    m_worker->cancelled = true;
    m_worker->waiting->quit();
}
