#pragma once
// Fixtures shared by every test program, the core ones among them: a fresh program folder with a
// database made from the schema, helpers that turn database errors into test failures so that
// nothing fails unseen, and test pictures. Nothing here needs a window.

#include "uDM.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class QImage;

// A temporary AppPath with the delivered folders and a new database, opened as the global DM.
class TestAppDir {
public:
    TestAppDir();
    ~TestAppDir();
    bool ok() const { return m_ok; }
    QString path() const;               // with trailing "/"
    QString file(const QString& relative) const;
    TDM& dm() { return *m_dm; }

    // Runs a statement or fails the test (QFAIL cannot be used in a constructor; use QVERIFY).
    bool exec(const QString& sql, const SqlParams& params = {});
    QVariant insert(const QString& sql, const SqlParams& params = {});   // returns the new ID
    QVariant value(const QString& sql, const SqlParams& params = {});   // first column, first row
    int count(const QString& table, const QString& where = {}, const SqlParams& params = {});

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDM> m_dm;
    TDM* m_previousDM = nullptr;
    QString m_previousAppPath;
    bool m_ok = false;
};

// Reads a file's raw bytes (empty when missing).
QByteArray ReadAllBytes(const QString& fileName);

// An image encoded in memory as a file of `format` ("JPG", "PNG", ...) would hold it.
QByteArray ImageBytes(const QImage& image, const char* format);

