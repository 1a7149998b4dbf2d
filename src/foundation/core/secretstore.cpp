/*
 * Implements three interchangeable secret stores and the program-wide accessor. The memory store
 * is a plain hash. The file store rereads the whole JSON file on every call and rewrites it whole
 * on every change, so nothing is cached between calls. The keychain store asks the desktop service
 * through blocking jobs, and once the service reports it cannot answer, that object uses its file
 * store from then on. Secrets() returns the test store while one is set, and otherwise one
 * keychain store that is made lazily and kept for the process.
 */
#include "secretstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <qt6keychain/keychain.h>

#include <memory>

// ---- memory ----

Result<QString> TMemorySecretStore::Read(const QString& key) { return m_values.value(key); }

Status TMemorySecretStore::Write(const QString& key, const QString& value)
{
    m_values.insert(key, value);
    return {};
}

Status TMemorySecretStore::Remove(const QString& key)
{
    m_values.remove(key);
    return {};
}

// ---- file ----

TFileSecretStore::TFileSecretStore(QString path) : m_path(std::move(path)) {}

QString TFileSecretStore::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tavorin-pm/secrets.json");
}

// A missing file is an empty store, so Read of any key yields an empty string and the first Write
// creates the file. A stored value that is not a JSON string reads as empty.
Result<QHash<QString, QString>> TFileSecretStore::Load() const
{
    QHash<QString, QString> values;
    QFile f(m_path);
    if (!f.exists())
        return values;
    if (!f.open(QIODevice::ReadOnly))
        return Fail(f.errorString());
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return Fail(QStringLiteral("%1: %2").arg(m_path, err.errorString()));
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        values.insert(it.key(), it.value().toString());
    return values;
}

Status TFileSecretStore::Save(const QHash<QString, QString>& values) const
{
    const QFileInfo info(m_path);
    QDir dir = info.absoluteDir();
    // The folder is narrowed to its owner only when this call creates it; an existing folder keeps
    // its permissions.
    if (!dir.exists()) {
        if (!dir.mkpath(QStringLiteral(".")))
            return Fail(QStringLiteral("cannot create %1").arg(dir.path()));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QJsonObject obj;
    for (auto it = values.begin(); it != values.end(); ++it)
        obj.insert(it.key(), it.value());
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return Fail(f.errorString());
    // Narrow the temporary file before a byte of the secrets reaches it.
    if (!f.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return Fail(f.errorString());
    f.write(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    if (!f.commit())
        return Fail(f.errorString());
    return {};
}

Result<QString> TFileSecretStore::Read(const QString& key)
{
    auto values = Load();
    if (!values)
        return Fail(values.error());
    return values->value(key);
}

Status TFileSecretStore::Write(const QString& key, const QString& value)
{
    auto values = Load();
    if (!values)
        return Fail(values.error());
    values->insert(key, value);
    return Save(*values);
}

Status TFileSecretStore::Remove(const QString& key)
{
    auto values = Load();
    if (!values)
        return Fail(values.error());
    // An absent key leaves the file untouched, so removing a key from a store that has no file
    // does not create one.
    if (!values->contains(key))
        return {};
    values->remove(key);
    return Save(*values);
}

// ---- desktop secret service ----

namespace {

// Runs a keychain job to its end; the jobs report through signals only.
void RunJob(QKeychain::Job& job)
{
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input is held back while the job runs, but timers and other events are still handled
    // during the wait.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool NoService(QKeychain::Error e)
{
    // Only these errors move the object to the file; any other error is returned to the caller,
    // and the object keeps using the service.
    return e == QKeychain::NoBackendAvailable || e == QKeychain::OtherError
           || e == QKeychain::NotImplemented;
}

}  // namespace

TKeychainSecretStore::TKeychainSecretStore(QString fallbackPath) : m_file(std::move(fallbackPath))
{
    // The jobs need an event loop; without an application object only the file can serve.
    m_useFile = QCoreApplication::instance() == nullptr;
}

Result<QString> TKeychainSecretStore::Read(const QString& key)
{
    if (!m_useFile) {
        QKeychain::ReadPasswordJob job(QString::fromLatin1(kSecretService));
        job.setKey(key);
        RunJob(job);
        if (job.error() == QKeychain::NoError)
            return job.textData();
        // A missing entry keeps the service in use and falls through to the file. A switch to the
        // file made here lasts for the life of this object.
        if (job.error() != QKeychain::EntryNotFound) {
            if (!NoService(job.error()))
                return Fail(job.errorString());
            m_useFile = true;
        }
    }
    // Also consulted when the service lacks the key: it may have been kept while none ran.
    return m_file.Read(key);
}

Status TKeychainSecretStore::Write(const QString& key, const QString& value)
{
    if (!m_useFile) {
        QKeychain::WritePasswordJob job(QString::fromLatin1(kSecretService));
        job.setKey(key);
        job.setTextData(value);
        RunJob(job);
        if (job.error() == QKeychain::NoError) {
            m_file.Remove(key);  // no stale copy left behind in the file
            return {};
        }
        if (!NoService(job.error()))
            return Fail(job.errorString());
        m_useFile = true;
    }
    return m_file.Write(key, value);
}

Status TKeychainSecretStore::Remove(const QString& key)
{
    if (!m_useFile) {
        QKeychain::DeletePasswordJob job(QString::fromLatin1(kSecretService));
        job.setKey(key);
        RunJob(job);
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
            if (!NoService(job.error()))
                return Fail(job.errorString());
            m_useFile = true;
        }
    }
    // The file copy is removed even after the service removed its entry, because a run with no
    // service may have stored the key in the file.
    return m_file.Remove(key);
}

// ---- the program's store ----

namespace {
TSecretStore* g_testStore = nullptr;
}

TSecretStore& Secrets()
{
    // A store set through SetSecretsForTesting wins and is never owned or deleted here.
    if (g_testStore)
        return *g_testStore;
    // Built on the first call and kept for the process. Its constructor looks for an application
    // object, so a first call made before one exists leaves it on the file for good.
    static std::unique_ptr<TKeychainSecretStore> real;
    if (!real)
        real = std::make_unique<TKeychainSecretStore>();
    return *real;
}

void SetSecretsForTesting(TSecretStore* store) { g_testStore = store; }
