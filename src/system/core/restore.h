#pragma once
// Restoring a backup archive over the data folder, staged so that a failure at any point leaves
// the data folder exactly as it was:
//   1. every entry name is checked (relative, no "..", not a link) before anything is written;
//   2. the entries are extracted into a staging folder beside the data folder;
//   3. the database in it must open as a database of this program;
//   4. the files of the data folder that the archive does not hold are linked into the staging
//      folder, so they stay as they are, as an in-place extraction would leave them;
//   5. the caller's database connection is released and the two folders are swapped.
// A restore cut off before the swap leaves only the staging folder behind, which the next
// restore (or the next start) removes.

#include "result.h"

#include <QString>
#include <functional>

namespace Restore {

// The folders beside `DB` that a restore uses.
QString StagingFolder(const QString& appPath);
QString PreviousFolder(const QString& appPath);

// Why an entry name may not be extracted; empty when it may.
QString EntryNameProblem(const QString& name);

// Restores `archive` over `appPath` + "DB". `releaseDatabase` runs just before the swap and must
// close every connection to the database there.
Status RestoreArchive(const QString& archive, const QString& appPath,
                      const std::function<void()>& releaseDatabase);

// Puts the data folder back when a restore was cut off between the two renames of a swap
// (only on file systems that cannot exchange two folders at once), and removes leftovers.
void RecoverInterruptedRestore(const QString& appPath);

} // namespace Restore
