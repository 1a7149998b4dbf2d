// The program: the application object, then the start-up session, which runs until the console
// is closed.
#include "chinesedesktop.h"
#include "startup.h"
#include "taborder.h"
#include "windowlook.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    // Qt's own texts in Chinese, the font stand-ins and the default font, before the first
    // window draws any text, the splash included.
    InstallChineseDesktop();
    InstallWindowLook();
    // Tab leaves grids, memos and date pickers in every window.
    InstallTabKeys();

    ProgramSession session;
    if (!session.Start())
        return 0;
    return app.exec();
}
