#pragma once
// What the benchmark programs share: timings with their percentiles, a temporary program folder
// with a new database opened as the global DM, and the messages the windows would have shown.

#include "uDM.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

// Timings in milliseconds; a percentile is the nearest-rank value, so p100 is the slowest run.
struct BenchStats {
    QList<double> ms;
    void add(qint64 ns) { ms.append(ns / 1e6); }
    double percentile(double p) const;
    // One line: the label left-aligned in `labelWidth` columns, the count, median, p99 and max.
    void print(const char* what, int labelWidth) const;
};

// A temporary AppPath holding `folders` and a database made from the schema, opened as the global
// DM while the object lives. `templatePath` is a QTemporaryDir template (empty: the system's
// temporary folder), so that a run can measure the disk the program will really use.
class BenchAppDir {
public:
    explicit BenchAppDir(std::initializer_list<const char*> folders, const QString& templatePath = {});
    ~BenchAppDir();
    BenchAppDir(const BenchAppDir&) = delete;
    BenchAppDir& operator=(const BenchAppDir&) = delete;

    // False when the folder or the database could not be made; the reason is already printed.
    bool ok() const { return m_ok; }
    QString root() const { return m_root; }   // with trailing "/"
    TDM& dm() { return *m_dm; }

private:
    QTemporaryDir m_tmp;
    QString m_root;
    std::unique_ptr<TDM> m_dm;
    bool m_ok = false;
};

// Records every message box instead of showing it (questions are answered yes and not kept), so
// that a step that failed can say why and no box stops the run.
class BenchMessages {
public:
    BenchMessages();
    ~BenchMessages();
    BenchMessages(const BenchMessages&) = delete;
    BenchMessages& operator=(const BenchMessages&) = delete;

    QString joined() const { return m_texts.join(QStringLiteral(" | ")); }
    // Prints "messages shown: ..." when there were any.
    void report() const;

private:
    QStringList m_texts;
};

class QSqlQuery;

// Runs the prepared `q` with `values` bound in order; prints the error and is false when it fails.
bool BenchRun(QSqlQuery& q, const QVariantList& values);

// Runs this program again as "--build FILE --scale N", whose database making then stays out of
// this process, and waits for it; false when it failed.
bool BenchBuildInChild(const QString& dbFile, int scale);

// Resident size of this process in KiB (0 where /proc cannot be read).
long BenchRssKiB();

// The floor of a durable write on the disk of `folder`: single-row commits of a bid-sized row
// into a scratch database there, with the program's journal mode and sync (WAL, synchronous=FULL).
// The scratch file is removed afterwards. Empty stats when it cannot be made.
BenchStats BenchDurableCommits(const QString& folder, int commits);

// One line like BenchStats::print, followed by the figure in durable commits at the median and p99.
void BenchPrintAgainst(const BenchStats& stats, const char* what, int labelWidth, const BenchStats& floor);
