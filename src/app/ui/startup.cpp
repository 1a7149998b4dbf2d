#include "startup.h"

#include "apppaths.h"
#include "attachmentsweep.h"
#include "messages.h"
#include "password.h"
#include "backup.h"
#include "restore.h"
#include "sharedstate.h"
#include "uDM.h"
#include "uInitSys.h"
#include "uMain.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QtDebug>

QString ProgramLockFileName()
{
    return AppPath + QStringLiteral("tavorin-pm.lock");
}

ProgramSession::ProgramSession() = default;

ProgramSession::~ProgramSession()
{
    // The console goes first: it still uses the database while it closes.
    delete m_console;
    m_console = nullptr;
    if (DM == m_dm.get())
        DM = m_previousDM;
    m_dm.reset();
}

bool ProgramSession::fail(const QString& text, const QString& details, bool detailed)
{
    m_failureDetails = details;
    if (detailed)
        ShowMessageDetailed(MsgKind::Error, text, details);
    else
        ShowError(text);
    return false;
}

bool ProgramSession::Start(const StartupOptions& options)
{
    AppPath = options.programFolder.isEmpty() ? ProgramFolder() : options.programFolder;
    if (!AppPath.endsWith(u'/'))
        AppPath += u'/';

    m_lock = std::make_unique<QLockFile>(ProgramLockFileName());
    // A running copy holds the lock however long it runs; only a lock left by a program that
    // has ended is taken over.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const QString lockFile = QDir::toNativeSeparators(ProgramLockFileName());
        if (m_lock->error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host, app;
            m_lock->getLockInfo(&pid, &host, &app);
            return fail(QString::fromUtf8(MsgProgramAlreadyRunning),
                        QStringLiteral("%1\n进程号 %2").arg(lockFile).arg(pid), true);
        }
        return fail(QString::fromUtf8(MsgProgramFolderNotWritable)
                        .arg(QDir::toNativeSeparators(AppPath), QStringLiteral("不能建立文件 %1").arg(lockFile)),
                    lockFile, false);
    }

    if (options.showSplash) {
        TfrmInitSys splash;
        splash.exec();
    }

    // A restore cut off between its two renames (where folders cannot be exchanged at once)
    // is put right before the database is looked for. Runs after the lock: no other copy runs.
    Restore::RecoverInterruptedRestore(AppPath);
    Backup::RemoveLeftovers(AppPath);

    m_dm = std::make_unique<TDM>();
    m_previousDM = DM;
    DM = m_dm.get();
    if (options.beforeOpen)
        options.beforeOpen(*m_dm);
    QString error;
    if (!m_dm->DataModuleCreate(&error)) {
        const QString file = QDir::toNativeSeparators(DatabaseFileName());
        if (m_dm->LastOpenFailure() == DbOpenFailure::CannotWrite)
            return fail(QString::fromUtf8(MsgDatabaseNotWritable).arg(file, error), file + u'\n' + error, false);
        return fail(QString::fromUtf8(MsgDatabaseMissing), file + u'\n' + error, true);
    }

    const Status converted = ConvertStoredAdminPassword(*m_dm);
    if (!converted)
        ShowMessageDetailed(MsgKind::Warning, QString::fromUtf8(MsgPasswordNotConverted), converted.error());

    // Files copied in by an editor or an import that a kill kept from being saved.
    if (const Status swept = AttachmentSweep::RemoveUncommitted(*m_dm); !swept)
        qWarning() << "uncommitted attachments not checked:" << swept.error();

    // Modeless windows (audience display, registration editor) must not keep the program
    // alive: the console alone decides when it ends.
    QApplication::setQuitOnLastWindowClosed(false);
    m_console = new TfrmMainPM;
    frmMainPM = m_console;
    QObject::connect(m_console, &TfrmMainPM::ConsoleClosed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    m_console->show();
    return true;
}
