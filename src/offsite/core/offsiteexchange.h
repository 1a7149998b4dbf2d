#pragma once
// The two exchanges of the off-site edition with the central database: the download, which
// replaces the workstation's announcements, lots, registrations and master data with those of the
// chosen central announcements, and the upload, which sends the bids and deals back.
//
// Both run as one transaction on the side they write: a download that fails or is cancelled
// leaves the local database as it was, an upload that fails leaves the central database as it
// was. Every value is bound. The download's files are staged and put in place just before the
// local commit (the files they replace moved aside), and taken out again (the replaced ones put
// back) when the commit fails: a committed row never names a file that is not there.

#include "centralconfig.h"
#include "result.h"
#include "rowset.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QHash>
#include <functional>
#include <optional>
#include <memory>

class TDM;
class DbTransaction;
class QTemporaryDir;

// Receives each progress text as a step begins or ends.
using TExchangeProgress = std::function<void(const QString&)>;

// A failed step: the fixed message the window shows and the cause behind it (the driver's text).
struct TExchangeError {
    QString message;
    QString detail;
};

// An ID read from the central database, when it is a whole number (it names files and links
// rows); nullopt otherwise.
std::optional<qint64> CentralId(const QVariant& value);

// Rows of a central statement with bound values, read whole.
Result<TRowSet> CentralRows(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});

class TOffsiteDownload {
public:
    TOffsiteDownload(TDM& local, const QSqlDatabase& central, TCentralDialect dialect);
    ~TOffsiteDownload();   // rolls back what is not committed

    // Bid and deal rows of this workstation that the central database does not hold yet.
    Result<int> CountUnsentResults();

    // Empties the local tables inside the download's transaction, reporting each table's name.
    bool EmptyLocalTables(const TExchangeProgress& progress);
    // The latest central announcements.
    Result<TRowSet> ReadAnnouncements();
    // Copies the chosen announcements (rows of ReadAnnouncements) with everything they need,
    // commits and puts the downloaded files in place.
    bool Download(const TRowSet& chosen, const TExchangeProgress& progress);
    // Gives up: the local database stays as it was before EmptyLocalTables.
    void Cancel();
    bool InProgress() const;

    const TExchangeError& LastError() const { return m_error; }

    // The tables emptied, in their order.
    static const QStringList& LocalTables();

private:
    struct TStagedFile {
        QString table;
        QString staged;
        QString target;
        QString aside;   // where the file it replaces waits until the commit
        bool placed = false;
    };
    bool fail(const QString& message, const QString& detail);
    bool copyRows(const QString& table, const TRowSet& rows, const QStringList& columns,
                  const std::function<bool(int row, QStringList& cols, QVariantList& values)>& extra = {});
    bool copyQuery(const QString& table, const QString& sql, const QVariantList& params,
                   const QStringList& columns, const QString& readMessage);
    bool stageBlob(const QString& table, const QVariant& blob, const QString& folder, const QString& name);
    bool copyPara();
    // `value` of the central `table`.`column` in its local form; nothing (and the download's
    // error set) when it is not of the local column's type or outside the values it may take.
    std::optional<QVariant> localValue(const QString& table, const QString& column, const QVariant& value);
    bool placeFiles();
    void unplaceFiles();

    TDM& m_local;
    QSqlDatabase m_central;
    TCentralDialect m_dialect;
    std::unique_ptr<DbTransaction> m_trans;
    std::unique_ptr<QTemporaryDir> m_staging;
    QList<TStagedFile> m_files;
    // The attachment files of the rows the download replaces; removed once it is committed.
    QStringList m_replacedFiles;
    TExchangeError m_error;
    QHash<QString, QHash<QString, QString>> m_columnTypes;   // table -> column (lower case) -> declared type
};

class TOffsiteUpload {
public:
    TOffsiteUpload(TDM& local, const QSqlDatabase& central);

    // The IDs of the local announcements.
    Result<QList<qint64>> LocalAnnouncements();
    // Whether the central database holds deal rows of any of these announcements.
    Result<bool> CentralHasDeals(const QList<qint64>& pubIds);
    // Replaces the central bid and deal rows of the announcements with the local ones and sets
    // the status of the central lots that have local deal rows, in one central transaction.
    bool Upload(const QList<qint64>& pubIds, const TExchangeProgress& progress);

    const TExchangeError& LastError() const { return m_error; }

private:
    bool fail(const QString& message, const QString& detail);
    bool copyTable(const QString& table, const QString& fixedColumn);

    TDM& m_local;
    QSqlDatabase m_central;
    TExchangeError m_error;
};
