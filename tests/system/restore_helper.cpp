// Restores one archive over a program folder the way the console does, closing its database
// before the swap: restore_helper <archive> <program folder>. Exit code 0 when it was restored.
#include "restore.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QCoreApplication>
#include <QtDebug>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    AppPath = QString::fromLocal8Bit(argv[2]);
    if (!AppPath.endsWith(u'/'))
        AppPath += u'/';
    TDM dm;
    QString error;
    if (!dm.OpenFile(DatabaseFileName(), &error)) {
        qWarning() << error;
        return 3;
    }
    const Status restored = Restore::RestoreArchive(QString::fromLocal8Bit(argv[1]), AppPath, [&dm] { dm.Close(); });
    if (!restored) {
        qWarning() << restored.error();
        return 1;
    }
    return 0;
}
