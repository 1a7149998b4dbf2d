// Restores one archive over a program folder the way the console does, closing its database
// before the swap: restore_helper <archive> <program folder>; or writes a backup of the folder's
// data with its database open: restore_helper --backup <archive> <program folder>. Exit code 0
// when it was done. A program of its own, so a test can kill it half-way.
#include "backup.h"
#include "restore.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QCoreApplication>
#include <QtDebug>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool backup = !args.isEmpty() && args.first() == QLatin1String("--backup");
    if (backup)
        args.removeFirst();
    if (args.size() != 2)
        return 2;
    AppPath = args.at(1);
    if (!AppPath.endsWith(u'/'))
        AppPath += u'/';
    TDM dm;
    QString error;
    if (!dm.OpenFile(DatabaseFileName(), &error)) {
        qWarning() << error;
        return 3;
    }
    // The console carries the password in force into the restored data; so does this.
    Restore::Options options;
    if (const DbLookup pass = dm.LookupValue(QStringLiteral("Select ManagerPass from TPara")); pass.found)
        options.adminPassword = pass.value.toString();
    const Status done = backup ? Backup::WriteArchive(AppPath + QStringLiteral("DB"), args.at(0), &dm)
                               : Restore::RestoreArchive(args.at(0), AppPath, [&dm] { dm.Close(); }, options);
    if (!done) {
        qWarning() << done.error();
        return 1;
    }
    return 0;
}
