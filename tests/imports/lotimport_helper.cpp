// Imports the lots of a sheet into a program folder the way the lot import window does, and
// stops for good (to be killed) once `files` pictures lie in the folder's DB/FJImage:
// lotimport_helper <program folder> <workbook> <sheet> <picture folder> <announcement> <files>.
// The announcement's three screen templates are the first three of TFaceModel. When it stops it
// writes "paused" into the program folder. A program of its own, so a test can kill it mid-row.
#include "mappedimport.h"
#include "sharedstate.h"
#include "uDM.h"
#include "workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QtDebug>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 6)
        return 2;
    AppPath = args.at(0);
    if (!AppPath.endsWith(u'/'))
        AppPath += u'/';
    TDM dm;
    QString error;
    if (!dm.OpenFile(DatabaseFileName(), &error)) {
        qWarning() << error;
        return 3;
    }
    const Result<TWorkbook> book = TWorkbook::Open(args.at(1));
    if (!book || !book->Sheet(args.at(2))) {
        qWarning() << "no sheet" << args.at(2);
        return 4;
    }
    const TSheet sheet = *book->Sheet(args.at(2));
    TLotImportSettings s;
    s.pubId = args.at(4).toInt();
    s.resType = 5;
    const TRowSet models = dm.SelectRows(QStringLiteral("Select ID from TFaceModel order by ID limit 3")).value();
    if (models.rows.size() < 3)
        return 5;
    s.biddingModel = models.rows.at(0).at(0).toInt();
    s.dealModel = models.rows.at(1).at(0).toInt();
    s.noSaleModel = models.rows.at(2).at(0).toInt();
    s.fields = LotMapRows();
    AutoMap(s.fields, sheet);
    s.attributes = LotImport::AttributeRows(dm, s.resType).value();
    AutoMap(s.attributes, sheet);
    s.pictureFolder = args.at(3);
    s.pictures = LotImport::PictureNames(args.at(3));
    const int stopAt = args.at(5).toInt();
    const QDir pictures(AppPath + QStringLiteral("DB/FJImage"));
    TImportLog log;
    const Status done = LotImport::Run(dm, sheet, s, log, nullptr, [&](int, int) {
        if (pictures.entryList(QDir::Files).size() >= stopAt) {
            QFile mark(AppPath + QStringLiteral("paused"));
            if (mark.open(QIODevice::WriteOnly))
                mark.close();
            for (;;)
                QThread::sleep(1);
        }
        return true;
    });
    return done ? 0 : 1;
}
