// pm-helpshots <folder>: the pictures of the walkthrough "Help/PMLC.htm". A fresh program folder
// is assembled, the program started on it offscreen, and one sale taken through its windows;
// each window on the way is saved as <folder>/<name>.png. scripts/help-shots.sh writes them
// into the source tree; the tests write them into the build folder and check them.
#include "chinesedesktop.h"
#include "saleroad.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: pm-helpshots <folder>\n");
        return 2;
    }
    InstallChineseDesktop();
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out));
        return 1;
    }
    QTemporaryDir folder;
    QString error;
    if (!folder.isValid() || !AssembleProgramFolder(folder.path(), QStringLiteral("standard"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ProgramSession session;
    StartupOptions options;
    options.programFolder = folder.path();
    options.showSplash = false;
    if (!session.Start(options)) {
        std::fprintf(stderr, "the program did not start: %s\n", qPrintable(session.FailureDetails()));
        return 1;
    }
    int failed = 0;
    TSaleRoad road([&](const QString& name, QWidget* window) {
        if (!window->grab().save(QDir(out).filePath(name + QStringLiteral(".png")), "PNG"))
            ++failed;
    });
    if (!road.Run(*session.Console())) {
        std::fprintf(stderr, "the sale did not go through: %s\n", qPrintable(road.Failure));
        return 1;
    }
    if (failed) {
        std::fprintf(stderr, "%d pictures not written\n", failed);
        return 1;
    }
    return 0;
}
