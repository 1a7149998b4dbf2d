#pragma once
// Passwords the program has to send again (SMS gateway, mail server, remote database) live here,
// never in its ini files. The program's store is the desktop's secret service; where none runs,
// a file in the user's config folder that only its owner may read stands in. Tests swap in the
// in-memory store.

#include "result.h"

#include <QHash>
#include <QString>

class TSecretStore {
public:
    virtual ~TSecretStore() = default;
    // The secret under `key`; an empty string when it is not set.
    virtual Result<QString> Read(const QString& key) = 0;
    virtual Status Write(const QString& key, const QString& value) = 0;
    // Removing a key that is not set succeeds.
    virtual Status Remove(const QString& key) = 0;
};

// The program's store.
TSecretStore& Secrets();
// Replaces the program's store (tests); nullptr restores the real one. The caller keeps ownership.
void SetSecretsForTesting(TSecretStore* store);

// Keeps everything in memory, for tests.
class TMemorySecretStore : public TSecretStore {
public:
    Result<QString> Read(const QString& key) override;
    Status Write(const QString& key, const QString& value) override;
    Status Remove(const QString& key) override;
    const QHash<QString, QString>& Values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};

// A JSON file readable by its owner only (0600), replaced as a whole through a temporary file.
class TFileSecretStore : public TSecretStore {
public:
    explicit TFileSecretStore(QString path);
    Result<QString> Read(const QString& key) override;
    Status Write(const QString& key, const QString& value) override;
    Status Remove(const QString& key) override;
    const QString& Path() const { return m_path; }
    // <user config folder>/tavorin-pm/secrets.json
    static QString DefaultPath();

private:
    Result<QHash<QString, QString>> Load() const;
    Status Save(const QHash<QString, QString>& values) const;
    QString m_path;
};

// The desktop's secret service through QtKeychain (service "tavorin-pm"); when no service is
// available it uses the file store at `fallbackPath`.
class TKeychainSecretStore : public TSecretStore {
public:
    explicit TKeychainSecretStore(QString fallbackPath = TFileSecretStore::DefaultPath());
    Result<QString> Read(const QString& key) override;
    Status Write(const QString& key, const QString& value) override;
    Status Remove(const QString& key) override;
    // True once the secret service failed and the file is in use.
    bool UsingFile() const { return m_useFile; }

private:
    TFileSecretStore m_file;
    bool m_useFile = false;
};

// The service name under which the program's secrets are kept.
inline constexpr const char* kSecretService = "tavorin-pm";
