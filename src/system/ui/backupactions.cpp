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
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QtDebug>

#include <memory>

Status RunBackup(const QString& archive, QWidget* parent, Backup::Kind kind)
{
    const QString folder = AppFile(QStringLiteral("DB"));
    const QString dbFile = (DM && DM->IsOpen()) ? DM->FileName() : QString();

    QProgressDialog dialog(MsgBackingUp, QString(), 0, 1, parent);
    dialog.setObjectName(QStringLiteral("BackupProgress"));
    dialog.setWindowTitle(QStringLiteral("数据备份"));
    dialog.setWindowFlag(Qt::WindowCloseButtonHint, false);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setValue(0);
    dialog.show();

    // The bar counts KiB, so a large data folder still fits its int range.
    auto progress = [&dialog](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(&dialog, [&dialog, done, total] {
            dialog.setMaximum(int(qMax<qint64>(1, total >> 10)));
            dialog.setValue(int(qMin(done, total) >> 10));
        }, Qt::QueuedConnection);
    };
    Status result;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = Backup::WriteArchive(folder, archive, dbFile, progress, kind);
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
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

    QProgressDialog dialog(MsgRestoring, QString(), 0, 1, parent);
    dialog.setObjectName(QStringLiteral("RestoreProgress"));
    dialog.setWindowTitle(QStringLiteral("数据还原"));
    dialog.setWindowFlag(Qt::WindowCloseButtonHint, false);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setValue(0);
    dialog.show();
    // The bar counts KiB, first of the archive's data, then of the copy of the data it replaces.
    auto progress = [&dialog](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(&dialog, [&dialog, done, total] {
            dialog.setMaximum(int(qMax<qint64>(1, total >> 10)));
            dialog.setValue(int(qMin(done, total) >> 10));
        }, Qt::QueuedConnection);
    };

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
    std::unique_ptr<QThread> worker(QThread::create([&] {
        restored = Restore::RestoreArchive(archive, AppPath, release, options, &cause);
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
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
