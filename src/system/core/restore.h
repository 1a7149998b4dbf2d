#pragma once
// Restoring a backup archive over the data folder, staged so that a failure at any point leaves
// the data folder exactly as it was:
//   1. every entry name is checked (relative, no "..", not a link) before anything is written;
//   2. the entries are extracted into a staging folder beside the data folder;
//   3. the database in it must pass SQLite's own checks and hold exactly the program's schema
//      (or an earlier shape of it), with nothing the program does not define;
//   4. the staged database gets the administrator password now in force (a backup made before
//      it was set or changed must not open the guarded commands to anyone), loses SQLite's
//      statistics tables and gets its search index of the parties made anew from the parties;
//   5. the files of the data folder that the archive does not hold are linked into the staging
//      folder, so they stay as they are, as an in-place extraction would leave them;
//   6. everything staged is synced to the disk at once, the caller's database connection is
//      released and the two folders are swapped.
// A restore cut off before the swap leaves only the staging folder behind, which the next
// restore (or the next start) removes.
//
// The folders beside the data folder may be the user's (a data folder kept on another disk has
// neighbours the program never made): the restore marks each folder it makes or moves aside there
// with FolderMarker, and removes or moves back only a folder that holds it. Where someone else's
// folder holds a name the restore would use, it takes the next of "-2" … "-9" instead.

#include "result.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace Restore {

// The folder that holds the data: `appPath` + "DB", or the folder it links to (a data folder
// kept on another disk), which a restore then replaces in its place.
QString DataFolder(const QString& appPath);
// The folders beside the data folder that a restore uses, where nothing else holds the name.
QString StagingFolder(const QString& appPath);
QString PreviousFolder(const QString& appPath);

// The file that marks a folder beside the data folder as one a restore made: its staging folder,
// or the data it moved aside. It never stays in the data folder, and no backup holds it.
inline constexpr char FolderMarker[] = ".pm-restore-folder";
// True when `folder` is a folder (not a link) that a restore marked as its own.
bool MadeByRestore(const QString& folder);

// Why an entry name may not be extracted; empty when it may.
QString EntryNameProblem(const QString& name);

// No archive of ours comes near this; an entry that inflates past it is a bomb.
inline constexpr qint64 DefaultMaxExtractedBytes = qint64(32) << 30;
// A data folder with a picture for every lot of many seasons stays far below this; more entries
// than that are an archive made to keep the restore busy.
inline constexpr qint64 DefaultMaxEntries = 1000000;
// Left free on the disk after the extraction, so the database can still write its journal.
inline constexpr qint64 SpareDiskBytes = qint64(64) << 20;

// Why a restore failed, as far as the user can act on it.
enum class Cause {
    Archive,          // not an archive of this program, damaged, or made to do harm
    TooManyEntries,   // more entries than Options::maxEntries
    DiskFull,         // the disk of the program folder has no room for the extracted data
    Write,            // the program folder could not be written (rights, a failing disk)
    SafetyCopy,       // the data about to be replaced could not be kept (Options::beforeSwap)
};

// Bytes extracted so far of the bytes to extract; called from the thread that restores.
using Progress = std::function<void(qint64 done, qint64 total)>;

struct Options {
    // What the entries may take when extracted, besides the free space of the disk.
    qint64 maxExtractedBytes = DefaultMaxExtractedBytes;
    // The most entries an archive may have.
    qint64 maxEntries = DefaultMaxEntries;
    // The stored form of the administrator password in force (password.h): it replaces the one
    // in the archive's database. Unset: the archive's stays, which only a caller that guards
    // nothing by it may want.
    std::optional<QString> adminPassword;
    Progress progress;
    // Runs once the staged data has passed every check, before the database is released (the
    // copy of the data about to be replaced is made here). A failure stops the restore with the
    // data folder untouched.
    std::function<Status()> beforeSwap;
};

// Restores `archive` over `appPath` + "DB". The whole restore may run on any thread;
// `releaseDatabase` is called on that thread just before the swap and must close every
// connection to the database there. On failure `cause` (optional) receives why.
Status RestoreArchive(const QString& archive, const QString& appPath,
                      const std::function<void()>& releaseDatabase, const Options& options = {},
                      Cause* cause = nullptr);

// Why the database file `fileName` may not be restored (empty when it may); see SchemaShapeProblem.
QString StagedDatabaseProblem(const QString& fileName);

// Puts the data folder back when a restore was cut off between the two renames of a swap
// (only on file systems that cannot exchange two folders at once), and removes the restore's
// leftovers. A folder of those names that no restore marked is left as it is, with a warning;
// only in the program folder, with the data folder missing, is an unmarked "DB.previous" moved
// back, as an earlier release (which marked nothing) left it cut between its renames.
void RecoverInterruptedRestore(const QString& appPath);

} // namespace Restore
