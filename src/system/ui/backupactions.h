#pragma once
// The console's backup and restore commands: the file dialogs, the messages and the end of the
// program after a restore. The archive work itself is in backup.h and restore.h.

#include "backup.h"
#include "restore.h"
#include "result.h"

#include <QString>

class QWidget;

// The backup made when the console closes, when the parameters ask for it: today's archive in
// "Bak/", never one that "数据备份" wrote (Backup::OnCloseTarget). False when it failed; the error was shown and the console stays open.
bool BackupOnClose(QWidget* parent);
// "数据备份": asks where (proposing a new name with the time of day), writes the archive and
// tells the outcome.
void BackupByHand(QWidget* parent);
// "数据还原": the administrator password, the archive, a question; then the restore, and the
// program ends whatever the outcome.
void RestoreByHand(QWidget* parent);

// Writes the archive of the data folder under `archive` (the work of every backup) on a thread of
// its own, showing "正在备份数据…" with a bar by bytes; the window's events keep being handled
// meanwhile, and the call returns when the archive is written or has failed.
Status RunBackup(const QString& archive, QWidget* parent, Backup::Kind kind = Backup::Kind::ByHand);
// RunBackup without a parent window; true when written.
bool WriteBackup(const QString& archive);
// Restores `archive`, keeping the data it replaces as an archive in "Bak/" (see
// Backup::BeforeRestoreFileName) and the administrator password in force; tells the outcome and
// ends the program. The work runs on a thread of its own behind "正在还原数据…", as a backup does.
void RestoreAndEnd(const QString& archive, QWidget* parent);
// What a failed restore says: the archive's fault in the fixed words, any other cause named.
QString RestoreFailedMessage(Restore::Cause cause);

inline const QString MsgBackingUp = QStringLiteral("正在备份数据…");
inline const QString MsgBackupFailed = QStringLiteral("备份文件发生错误，确认目标位置可写入！");
inline const QString MsgBackupDone = QStringLiteral("数据文件备份成功！");
inline const QString MsgRestoreQuestion =
    QStringLiteral("还原将以备份文件中的数据替换当前全部数据，当前数据将另存为备份。是否继续？");
inline const QString MsgRestoreDone = QStringLiteral("还原数据成功，软件将关闭，请手工重新启动系统。");
inline const QString MsgRestoring = QStringLiteral("正在还原数据…");
inline const QString MsgRestoreFailed =
    QStringLiteral("数据文件还原失败，确认选择的文件是本系统备份文件，或该备份文件已损坏！\n软件将关闭，请手工重新启动系统。");
inline const QString MsgRestoreFailedDiskFull = QStringLiteral(
    "数据文件还原失败：磁盘空间不足，备份文件无法解压。当前数据保持不变，请清理磁盘后再还原。\n软件将关闭，请手工重新启动系统。");
inline const QString MsgRestoreFailedSafetyCopy = QStringLiteral(
    "数据文件还原失败：当前数据无法另存到备份目录 Bak，请确认该目录可写入且磁盘空间充足。当前数据保持不变。\n"
    "软件将关闭，请手工重新启动系统。");
inline const QString MsgRestoreFailedWrite = QStringLiteral(
    "数据文件还原失败：程序目录无法写入（没有写入权限或磁盘故障）。当前数据保持不变。\n软件将关闭，请手工重新启动系统。");
// %1: the most entries an archive may hold.
inline const QString MsgRestoreFailedTooManyEntries = QStringLiteral(
    "数据文件还原失败：备份文件包含的文件超过 %1 个，不是本系统的备份文件。当前数据保持不变。\n软件将关闭，请手工重新启动系统。");
