/*
 * Lists a folder's BMP files, maps each name to a JPEG name, and converts the files one by one,
 * reporting each result through a callback. ListBmpFiles produces the names that ConvertBmpFiles
 * expects, and JpegNameFor sets each target.
 */
#include "bmpconvert.h"

#include "apppaths.h"
#include "sharedroutines.h"

#include <QDir>
#include <QtDebug>

#include <algorithm>

QStringList ListBmpFiles(const QString& folder)
{
    QStringList names;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& name : entries)
        if (name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
            names.append(name);
    // Names that differ only in case are ordered by exact comparison, so "A.bmp" comes before
    // "a.bmp" and the order never depends on the listing.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString JpegNameFor(const QString& bmpName)
{
    // The min keeps chopped within the name on short names. For "x.bmp", three characters go and
    // "x.JPG" results.
    return bmpName.chopped(std::min<qsizetype>(3, bmpName.size())) + QStringLiteral("JPG");
}

int ConvertBmpFiles(const QString& folder, const QStringList& names,
                    const std::function<void(int index, bool converted)>& done)
{
    int converted = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString source = PathInFolder(folder, names.at(i));
        const QString target = PathInFolder(folder, JpegNameFor(names.at(i)));
        // An empty source or target path counts as a failure without calling the converter.
        const bool ok = !source.isEmpty() && !target.isEmpty() && BmpFileToJpegFile(source, target);
        if (ok)
            ++converted;
        else
            qWarning() << "cannot convert" << source;
        if (done)
            done(i, ok);
    }
    return converted;
}
