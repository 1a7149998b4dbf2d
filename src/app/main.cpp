// The program: the application object, then the start-up session, which runs until the console
// is closed.
#include "fontsubst.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    // The Windows font names of the designs and templates need their stand-ins before the
    // first window draws any text, the splash included.
    InstallFontSubstitutions();

    ProgramSession session;
    if (!session.Start())
        return 0;
    return app.exec();
}
