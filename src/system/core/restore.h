#pragma once
// Restoring a backup archive over the data folder, staged so that a failure at any point leaves
// the data folder exactly as it was:
//   1. every entry name is checked (relative, no "..", not a link) before anything is written;
//   2. the entries are extracted into a staging folder beside the data folder;
//   3. the database in it must pass SQLite's own checks and hold exactly the program's schema
//      (or an earlier shape of it), with nothing the program does not define;
//   4. the files of the data folder that the archive does not hold are linked into the staging
//      folder, so they stay as they are, as an in-place extraction would leave them;
//   5. the caller's database connection is released and the two folders are swapped.
// A restore cut off before the swap leaves only the staging folder behind, which the next
// restore (or the next start) removes.

#include "result.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace Restore {

// The folders beside `DB` that a restore uses.
QString StagingFolder(const QString& appPath);
QString PreviousFolder(const QString& appPath);

// Why an entry name may not be extracted; empty when it may.
QString EntryNameProblem(const QString& name);

// No archive of ours comes near this; an entry that inflates past it is a bomb.
inline constexpr qint64 DefaultMaxExtractedBytes = qint64(32) << 30;
// Left free on the disk after the extraction, so the database can still write its journal.
inline constexpr qint64 SpareDiskBytes = qint64(64) << 20;

struct Options {
    // What the entries may take when extracted, besides the free space of the disk.
    qint64 maxExtractedBytes = DefaultMaxExtractedBytes;
    // Runs once the staged data has passed every check, before the database is released (the
    // copy of the data about to be replaced is made here). A failure stops the restore with the
    // data folder untouched.
    std::function<Status()> beforeSwap;
};

// Restores `archive` over `appPath` + "DB". `releaseDatabase` runs just before the swap and must
// close every connection to the database there.
Status RestoreArchive(const QString& archive, const QString& appPath,
                      const std::function<void()>& releaseDatabase, const Options& options = {});

// Why the database file `fileName` may not be restored (empty when it may); see SchemaShapeProblem.
QString StagedDatabaseProblem(const QString& fileName);

// Puts the data folder back when a restore was cut off between the two renames of a swap
// (only on file systems that cannot exchange two folders at once), and removes leftovers.
void RecoverInterruptedRestore(const QString& appPath);

} // namespace Restore
