#include "backupactions.h"

#include "apppaths.h"
#include "backup.h"
#include "endprogram.h"
#include "messages.h"
#include "restore.h"
#include "sharedstate.h"
#include "uDM.h"
#include "uPassInput.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QtDebug>

bool WriteBackup(const QString& archive)
{
    const Status written = Backup::WriteArchive(AppFile(QStringLiteral("DB")), archive, DM);
    if (!written)
        qWarning() << "backup failed:" << written.error();
    return written.ok();
}

bool BackupOnClose(QWidget* parent)
{
    if (SysPara.HintAutoBakOnClose != 1)
        return true;
    if (!WriteBackup(Backup::AutoBackupFileName(AppPath, QDate::currentDate()))) {
        ShowError(MsgBackupFailed, parent);
        return false;
    }
    return true;
}

void BackupByHand(QWidget* parent)
{
    const QString proposed = AppFile(QStringLiteral("Bak/")) + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".PMBK");
    QString name = QFileDialog::getSaveFileName(parent, QStringLiteral(" 存储现场拍卖数据库"), proposed,
                                                QStringLiteral("拍卖数据库备份(*.PMBK)"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".PMBK");
    if (WriteBackup(name))
        ShowInfo(MsgBackupDone, parent);
    else
        ShowError(MsgBackupFailed, parent);
}

void RestoreAndEnd(const QString& archive, QWidget* parent)
{
    Restore::Options options;
    // The data about to be replaced becomes an ordinary archive, so another restore undoes this one.
    options.beforeSwap = []() -> Status {
        const QString copy = Backup::BeforeRestoreFileName(AppPath, QDateTime::currentDateTime());
        QDir().mkpath(QFileInfo(copy).absolutePath());
        const Status written = Backup::WriteArchive(AppFile(QStringLiteral("DB")), copy, DM);
        if (!written)
            return Fail(QStringLiteral("the current data could not be kept as %1: %2").arg(copy, written.error()));
        return {};
    };
    const Status restored = Restore::RestoreArchive(archive, AppPath, [] {
        if (DM)
            DM->Close();
    }, options);
    if (restored) {
        ShowInfo(MsgRestoreDone, parent);
    } else {
        qWarning() << "restore failed:" << restored.error();
        ShowMessageDetailed(MsgKind::Error, MsgRestoreFailed, restored.error(), parent);
    }
    EndProgram(0);
}

void RestoreByHand(QWidget* parent)
{
    if (!CheckManagerPassword(parent))
        return;
    const QString archive = QFileDialog::getOpenFileName(parent, QStringLiteral("选择拍卖数据备份文件"),
                                                         AppFile(QStringLiteral("Bak")),
                                                         QStringLiteral("现场拍卖系统备份(*.PMBK)"));
    if (archive.isEmpty())
        return;
    if (!AskYesNoWarning(MsgRestoreQuestion, parent, true))
        return;
    RestoreAndEnd(archive, parent);
}
