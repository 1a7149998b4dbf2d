// Start-up: title, data module, then the console.
#include "messages.h"
#include "sharedstate.h"
#include "apppaths.h"
#include "uDM.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    AppPath = ProgramFolder();

    DM = new TDM(&app);
    if (!DM->DataModuleCreate()) {
        ShowMessage(QString::fromUtf8(MsgDatabaseMissing));
        return 0;
    }
    return 0;
}
