// pm-assemble <AppDir> <standard|offsite>
#include "assets.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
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
        if (!CreateDatabaseFile(db, &error)) {
            std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(error));
            return 1;
        }
    }
    QString error;
    if (!WriteDeliveredAssets(dir, &error)) {
        std::fprintf(stderr, "cannot write the delivered pictures: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
