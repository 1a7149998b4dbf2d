#include "backupactions.h"

#include "apppaths.h"
#include "backup.h"
#include "endprogram.h"
#include "messages.h"
#include "restore.h"
#include "sharedroutines.h"
#include "sharedstate.h"
#include "uDM.h"
#include "uPassInput.h"

#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QtDebug>

namespace {

// The bar of a backup or a restore. It stays up until the work is over, whatever is pressed: the
// work cannot be stopped half-way, and while the bar is up nothing else of the program takes
// input. A deal hammered during a restore would be lost when the data is swapped, a password
// changed would be put back by it, and a second backup or restore would run over the first.
class WorkProgress : public QProgressDialog {
public:
    WorkProgress(const QString& label, QWidget* parent) : QProgressDialog(label, QString(), 0, 1, parent) {}

    void reject() override {}   // Esc

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }   // the window's close box
};

// The modal bar of a backup or a restore, shown at once; its close button is off as well.
void ShowProgress(QProgressDialog& dialog, const char* name, const QString& title)
{
    dialog.setObjectName(QLatin1String(name));
    dialog.setWindowTitle(title);
    dialog.setWindowFlag(Qt::WindowCloseButtonHint, false);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setValue(0);
    dialog.show();
}

// Moves the bar from the working thread. It counts KiB, so a large data folder still fits its
// int range.
Backup::Progress ProgressOf(QProgressDialog& dialog)
{
    return [&dialog](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(&dialog, [&dialog, done, total] {
            dialog.setMaximum(int(qMax<qint64>(1, total >> 10)));
            dialog.setValue(int(qMin(done, total) >> 10));
        }, Qt::QueuedConnection);
    };
}

} // namespace

Status RunBackup(const QString& archive, QWidget* parent, Backup::Kind kind)
{
    const QString folder = AppFile(QStringLiteral("DB"));
    const QString dbFile = (DM && DM->IsOpen()) ? DM->FileName() : QString();

    WorkProgress dialog(MsgBackingUp, parent);
    ShowProgress(dialog, "BackupProgress", QStringLiteral("数据备份"));
    const Backup::Progress progress = ProgressOf(dialog);
    Status result;
    RunOffThread([&] { result = Backup::WriteArchive(folder, archive, dbFile, progress, kind); });
    if (!result)
        qWarning() << "backup failed:" << result.error();
    return result;
}

bool WriteBackup(const QString& archive)
{
    return RunBackup(archive, nullptr).ok();
}

bool BackupOnClose(QWidget* parent)
{
    if (SysPara.HintAutoBakOnClose != 1)
        return true;
    if (!RunBackup(Backup::OnCloseTarget(AppPath, QDate::currentDate()), parent, Backup::Kind::OnClose)) {
        ShowError(MsgBackupFailed, parent);
        return false;
    }
    return true;
}

void BackupByHand(QWidget* parent)
{
    const QString proposed = Backup::ByHandFileName(AppPath, QDateTime::currentDateTime());
    QString name = QFileDialog::getSaveFileName(parent, QStringLiteral(" 存储现场拍卖数据库"), proposed,
                                                QStringLiteral("拍卖数据库备份(*.PMBK)"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".PMBK");
    if (RunBackup(name, parent))
        ShowInfo(MsgBackupDone, parent);
    else
        ShowError(MsgBackupFailed, parent);
}

QString RestoreFailedMessage(Restore::Cause cause)
{
    switch (cause) {
    case Restore::Cause::Archive:
        break;
    case Restore::Cause::TooManyEntries:
        return MsgRestoreFailedTooManyEntries.arg(Restore::DefaultMaxEntries);
    case Restore::Cause::DiskFull:
        return MsgRestoreFailedDiskFull;
    case Restore::Cause::Write:
        return MsgRestoreFailedWrite;
    case Restore::Cause::SafetyCopy:
        return MsgRestoreFailedSafetyCopy;
    }
    return MsgRestoreFailed;
}

void RestoreAndEnd(const QString& archive, QWidget* parent)
{
    const QString folder = AppFile(QStringLiteral("DB"));
    const QString dbFile = (DM && DM->IsOpen()) ? DM->FileName() : QString();

    WorkProgress dialog(MsgRestoring, parent);
    ShowProgress(dialog, "RestoreProgress", QStringLiteral("数据还原"));
    // First of the archive's data, then of the copy of the data it replaces.
    const Backup::Progress progress = ProgressOf(dialog);

    Restore::Options options;
    options.progress = progress;
    // The password that guarded this restore stays in force after it.
    options.adminPassword = SysPara.ManagerPass;
    // The data about to be replaced becomes an ordinary archive, so another restore undoes this one.
    options.beforeSwap = [folder, dbFile, progress]() -> Status {
        const QString copy = Backup::BeforeRestoreFileName(AppPath, QDateTime::currentDateTime());
        QDir().mkpath(QFileInfo(copy).absolutePath());
        const Status written = Backup::WriteArchive(folder, copy, dbFile, progress);
        if (!written)
            return Fail(QStringLiteral("the current data could not be kept as %1: %2").arg(copy, written.error()));
        return {};
    };
    // The connection belongs to the window's thread: it is closed there, while the restore waits.
    auto release = [&dialog] {
        QMetaObject::invokeMethod(&dialog, [] {
            if (DM)
                DM->Close();
        }, Qt::BlockingQueuedConnection);
    };

    Status restored;
    Restore::Cause cause = Restore::Cause::Archive;
    RunOffThread([&] { restored = Restore::RestoreArchive(archive, AppPath, release, options, &cause); });
    dialog.hide();

    if (restored) {
        ShowInfo(MsgRestoreDone, parent);
    } else {
        qWarning() << "restore failed:" << restored.error();
        ShowMessageDetailed(MsgKind::Error, RestoreFailedMessage(cause), restored.error(), parent);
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
