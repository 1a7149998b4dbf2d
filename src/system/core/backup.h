#pragma once
// Backup archives: a standard ZIP archive of every file below the data folder, named by its
// path relative to that folder with "/" between folders, deflated at level 6, no folder entries.
// The open database goes in as a consistent snapshot under its own file name; its journal files
// never do. Writing into an archive that exists updates it: files it lacks are added, files
// newer on disk replace their entry, nothing is removed. The result is written in a work folder
// beside the archive and renamed over it, so a failed backup leaves an existing archive whole.
// Archives are readable by their owner only from their first byte on.
//
// The snapshot is read through a connection of its own, so a backup may run on any thread while
// the program keeps its database open; it lies in "<data folder>.snapshot-XXXXXX" beside the
// data folder until the archive is written.

#include "result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

class TDM;

namespace Backup {

inline constexpr int CompressionLevel = 6;

// Who wrote an archive; kept in its ZIP comment.
enum class Kind { ByHand, OnClose };
inline constexpr char OnCloseComment[] = "Tavorin PM backup on closing";
inline constexpr char ByHandComment[] = "Tavorin PM backup";

// Work folders of backups under way, beside the archive: "<folder>/" + this + six characters.
inline constexpr char WorkFolderPrefix[] = ".pmbk-work-";

// "Bak/" + the day as "yyyyMMdd" + ".PMBK" below `appPath`: the backup of the day made on closing.
QString AutoBackupFileName(const QString& appPath, const QDate& day);
// Where the closing backup of `day` goes: the day's name, or, when an archive that no closing
// backup wrote holds that name, "yyyyMMdd-自动.PMBK" (then "-自动-2" …) beside it.
QString OnCloseTarget(const QString& appPath, const QDate& day);
// True when `archive` is one that a closing backup wrote.
bool WrittenOnClose(const QString& archive);

// "Bak/" + `when` as "yyyyMMdd-HHmmss" + ".PMBK" below `appPath`: the name "数据备份" proposes,
// a new one each time, so a backup by hand is never updated by the closing backup.
QString ByHandFileName(const QString& appPath, const QDateTime& when);

// "Bak/还原前-" + `when` as "yyyyMMdd-HHmmss" + ".PMBK" below `appPath`: the data a restore replaced.
QString BeforeRestoreFileName(const QString& appPath, const QDateTime& when);

// Bytes written so far of the bytes to write; called from the thread that writes.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Writes or updates `archive` from the files below `dbFolder`. `openDatabase` is the file of the
// database the program keeps open in that folder (taken as a snapshot, never copied live);
// empty when none is open.
Status WriteArchive(const QString& dbFolder, const QString& archive, const QString& openDatabase,
                    const Progress& progress = {}, Kind kind = Kind::ByHand);
// The same for the database `dm` (nullptr or closed: none is open).
Status WriteArchive(const QString& dbFolder, const QString& archive, TDM* dm, Kind kind = Kind::ByHand);

// Removes what a backup cut off by a crash or a kill left: snapshots beside the data folder of
// `appPath` and the work folders in its "Bak/"; no file of "Bak/" itself. Only while no other
// copy of the program runs.
void RemoveLeftovers(const QString& appPath);

// Removes the leftover folder `path` with everything below it. A link of that name is removed as
// a link: what it points to is not the program's to empty. True when nothing is left of it.
bool RemoveLeftover(const QString& path);

// "`archive`: why" for an archive that libzip could not open with error code `zipError`.
QString OpenFailure(const QString& archive, int zipError);

} // namespace Backup
