/*
 * Supplies the pieces the benchmarks share: nearest-rank timing statistics and the lines they
 * print, a temporary program folder whose new database becomes the global DM while the object
 * lives, a message hook that records boxes instead of showing them, and probes of resident memory
 * and of the disk's durable-commit cost. BenchAppDir has to exist before anything reads AppPath or
 * DM. BenchMessages has to outlive every step whose boxes it should catch. BenchBuildInChild
 * starts this same executable with "--build", so the calling program must handle that switch
 * itself.
 */
#include "benchsupport.h"

#include "messages.h"
#include "schema.h"
#include "sharedstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstdio>

double BenchStats::percentile(double p) const
{
    // Empty stats give 0 for every percentile, and BenchPrintAgainst treats 0 as "no floor".
    if (ms.isEmpty())
        return 0;
    // Sorting a copy leaves ms in the order the runs were added.
    QList<double> s = ms;
    std::sort(s.begin(), s.end());
    // Nearest rank works like this: with 200 timings, p99 is ceil(198) - 1 = index 197, the 198th
    // fastest. With 5 timings, p50 is ceil(2.5) - 1 = index 2, the middle one. The clamp keeps p =
    // 0 at the fastest run and p = 100 at the slowest.
    const int i = std::clamp(int(std::ceil(p / 100.0 * s.size())) - 1, 0, int(s.size()) - 1);
    return s.at(i);
}

void BenchStats::print(const char* what, int labelWidth) const
{
    std::printf("%-*s n=%4lld  median %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", labelWidth, what, (long long)ms.size(),
                percentile(50), percentile(99), percentile(100));
}

BenchAppDir::BenchAppDir(std::initializer_list<const char*> folders, const QString& templatePath)
    : m_tmp(templatePath)
{
    // After each early return m_ok stays false, which is what ok() reports; the reason is printed
    // here.
    if (!m_tmp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return;
    }
    m_root = QDir(m_tmp.path()).absolutePath() + u'/';
    for (const char* f : folders)
        QDir().mkpath(m_root + QString::fromLatin1(f));
    // AppPath is set and the shared state reset before DatabaseFileName() is asked for the file
    // that is then made and opened.
    AppPath = m_root;
    ResetSharedState();
    QString error;
    if (!CreateDatabaseFile(DatabaseFileName(), &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return;
    }
    m_dm = std::make_unique<TDM>();
    if (!m_dm->OpenFile(DatabaseFileName(), &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return;
    }
    // DM is pointed at m_dm only once the file has opened; on any failure DM is left as it was.
    DM = m_dm.get();
    m_ok = true;
}

BenchAppDir::~BenchAppDir()
{
    // DM is cleared only while it still points at this object's TDM, so a DM set elsewhere in the
    // meantime is left alone.
    if (m_dm && DM == m_dm.get())
        DM = nullptr;
}

BenchMessages::BenchMessages()
{
    // The hook answers true for every kind, so questions get that answer without being recorded.
    SetMessageHook([this](MsgKind kind, const QString& text) {
        if (kind != MsgKind::Question)
            m_texts.append(text);
        return true;
    });
}

BenchMessages::~BenchMessages()
{
    // Removing the hook stops it from appending to m_texts after this object is gone.
    SetMessageHook({});
}

void BenchMessages::report() const
{
    if (!m_texts.isEmpty())
        std::printf("messages shown: %s\n", qPrintable(joined()));
}

long BenchRssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:    12345 kB" gives "12345" after mid(6), trimming and splitting, so
    // the result is 12345 KiB. Without such a line the result is 0.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

BenchStats BenchDurableCommits(const QString& folder, int commits)
{
    BenchStats stats;
    const QString file = QDir(folder).absoluteFilePath(QStringLiteral("durable-floor.db"));
    const QString conn = QStringLiteral("bench-durable-floor");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            // WAL together with synchronous=FULL makes each autocommitted insert below a durable
            // commit.
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
            q.exec(QStringLiteral("CREATE TABLE Bid (ID INTEGER PRIMARY KEY AUTOINCREMENT, PubID INTEGER, PubNo TEXT, "
                                  "ResID INTEGER, PMSort INTEGER, DvpID INTEGER, OcrOrder INTEGER, JPTimes INTEGER, "
                                  "HPCode INTEGER, Price REAL, Total REAL, OcrTime TEXT, ZCR TEXT, PMZC TEXT, JDR TEXT, "
                                  "JDJG TEXT, PMAddress TEXT)"));
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO Bid (PubID, PubNo, ResID, PMSort, DvpID, OcrOrder, JPTimes, HPCode, "
                                       "Price, Total, OcrTime, ZCR, PMZC, JDR, JDJG, PMAddress) "
                                       "VALUES (1,'GG-001',2,3,4,?,1,7,?,?,'2026-01-01 10:00:00','张主持','李主持',"
                                       "'监督人','公证处','拍卖大厅')"));
            for (int i = 0; i < commits; ++i) {
                ins.bindValue(0, i);
                ins.bindValue(1, 100.0 + i);
                ins.bindValue(2, 100.0 + i);
                QElapsedTimer t;
                t.start();
                // A failed insert ends the loop, so only commits that succeeded are counted. A
                // database that does not open leaves the stats empty.
                if (!ins.exec())
                    break;
                stats.add(t.nsecsElapsed());
            }
        }
    }
    QSqlDatabase::removeDatabase(conn);
    // WAL mode leaves -wal and -shm files beside the database, so all three are removed.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    return stats;
}

void BenchPrintAgainst(const BenchStats& stats, const char* what, int labelWidth, const BenchStats& floor)
{
    // A floor with no timings gives 0, and the ratio is then printed as 0. For example, a median
    // of 6 ms against a floor median of 2 ms prints 3.00 commits.
    const double fm = floor.percentile(50), fp = floor.percentile(99);
    std::printf("%-*s n=%4lld  median %7.2f ms (%5.2f commits)  p99 %7.2f ms (%5.2f commits)  max %7.2f ms\n",
                labelWidth, what, (long long)stats.ms.size(), stats.percentile(50),
                fm > 0 ? stats.percentile(50) / fm : 0.0, stats.percentile(99), fp > 0 ? stats.percentile(99) / fp : 0.0,
                stats.percentile(100));
}

bool BenchRun(QSqlQuery& q, const QVariantList& values)
{
    // Values bind by position 0..n-1, so their order must match the placeholders of the prepared
    // statement.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

bool BenchBuildInChild(const QString& dbFile, int scale)
{
    QProcess child;
    // ForwardedChannels makes the child's output appear on this process's console.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--build", dbFile, "--scale", QString::number(scale)});
    // The wait has no time limit; a crash and a nonzero exit code both count as failure.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "building the database failed\n");
        return false;
    }
    return true;
}
