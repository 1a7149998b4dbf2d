// pm-assemble <AppDir> <standard|offsite>
#include "assets.h"
#include "delivered.h"
#include "schema.h"
#include "starter.h"
#include "uDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {

// A new database of the standard edition gets the example templates (the off-site edition takes
// its templates from the central database); when they cannot be written the file goes again, so
// the next run starts over instead of delivering a database without them.
bool CreateDeliveredDatabase(const QString& db, const QString& dir, bool withStarters, QString* error)
{
    if (!CreateDatabaseFile(db, error))
        return false;
    if (!withStarters)
        return true;
    bool ok = false;
    {
        TDM dm;
        ok = dm.OpenFile(db, error) && WriteStarterTemplates(dm, dir, error);
        dm.Close();
    }
    if (!ok) {
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(db + QLatin1String(suffix));
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    // The tool runs at build time, without a desktop: pictures and documents are drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: pm-assemble <AppDir> <standard|offsite>\n");
        return 2;
    }
    const QString dir = QDir(args.at(1)).absolutePath() + u'/';
    const bool offsite = args.at(2) == u"offsite";

    const QStringList folders = {
        "DB", "DB/PubFJ", "DB/FJImage", "DB/RegisterEnDoc", "DB/ModelFile", "DB/HPSelectBack",
        "DB/HighPriceDoc", "DB/SaleEnDoc", "DB/ServerCustDoc",
        "DisplayWork", "Img", "Help", "BasicExcel", "BasicBackImg", "Bak"};
    for (const QString& f : folders) {
        if (!QDir().mkpath(dir + f)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(dir + f));
            return 1;
        }
    }
    const QString db = dir + (offsite ? "DB/YDZYDB.dat" : "DB/ZYDB.dat");
    if (!QFileInfo::exists(db)) {
        QString error;
        if (!CreateDeliveredDatabase(db, dir, !offsite, &error)) {
            std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(error));
            return 1;
        }
    }
    QString error;
    if (!WriteDeliveredAssets(dir, &error)) {
        std::fprintf(stderr, "cannot write the delivered pictures: %s\n", qPrintable(error));
        return 1;
    }
    if (!WriteDeliveredFiles(dir, &error)) {
        std::fprintf(stderr, "cannot write the delivered files: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
