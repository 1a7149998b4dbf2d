// Start-up: title, splash, data module, then the console, which runs until it is closed.
#include "apppaths.h"
#include "chinesedesktop.h"
#include "messages.h"
#include "sharedstate.h"
#include "uDM.h"
#include "uInitSys.h"
#include "uMain.h"

#include <QApplication>
#include <QtDebug>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    // Qt's own texts in Chinese, the font stand-ins and the default font, before the first
    // window draws any text, the splash included.
    InstallChineseDesktop();

    {
        TfrmInitSys splash;
        splash.exec();
    }

    AppPath = ProgramFolder();

    DM = new TDM(&app);
    QString error;
    if (!DM->DataModuleCreate(&error)) {
        qWarning() << "cannot open the database:" << error;
        ShowMessage(QString::fromUtf8(MsgDatabaseMissing));
        return 0;
    }

    // Modeless windows (audience display, registration editor) must not keep the program
    // alive: the console alone decides when it ends.
    QApplication::setQuitOnLastWindowClosed(false);
    frmMainPM = new TfrmMainPM;
    QObject::connect(frmMainPM, &TfrmMainPM::ConsoleClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    frmMainPM->show();

    const int rc = app.exec();
    delete frmMainPM;
    delete DM;
    return rc;
}
