#pragma once
// Backup archives: a standard ZIP archive of every file below the data folder, named by its
// path relative to that folder with "/" between folders, deflated at level 6, no folder entries.
// The open database goes in as a consistent snapshot under its own file name; its journal files
// never do. Writing into an archive that exists updates it: files it lacks are added, files
// newer on disk replace their entry, nothing is removed. libzip writes the result to a temporary
// file and renames it over the archive, so a failed backup leaves an existing archive whole.

#include "result.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class TDM;

namespace Backup {

inline constexpr int CompressionLevel = 6;

// "Bak/" + the day as "yyyyMMdd" + ".Pmbk" below `appPath`: the backup made on closing.
QString AutoBackupFileName(const QString& appPath, const QDate& day);

// "Bak/还原前-" + `when` as "yyyyMMdd-HHmmss" + ".PMBK" below `appPath`: the data a restore replaced.
QString BeforeRestoreFileName(const QString& appPath, const QDateTime& when);

// Writes or updates `archive` from the files below `dbFolder`. `dm` is the open database kept in
// that folder (its file is taken as a snapshot, never copied live); nullptr when none is open.
Status WriteArchive(const QString& dbFolder, const QString& archive, TDM* dm);

// "`archive`: why" for an archive that libzip could not open with error code `zipError`.
QString OpenFailure(const QString& archive, int zipError);

} // namespace Backup
