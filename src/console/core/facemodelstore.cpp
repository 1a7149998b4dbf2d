#include "facemodelstore.h"

#include "apppaths.h"
#include "gbktext.h"
#include "uDM.h"

#include <QFileInfo>

namespace {

quint64 g_generation = 0;

// A designer template holds a few dozen lines; anything this large is not an item file.
constexpr qint64 MaxItemFileBytes = 16 * 1024 * 1024;

} // namespace

TFileStamp TFileStamp::Of(const QString& path)
{
    TFileStamp s;
    if (path.isEmpty())
        return s;
    const QFileInfo fi(path);
    if (!fi.isFile())
        return s;
    s.path = path;
    s.size = fi.size();
    s.modified = fi.lastModified();
    return s;
}

namespace FaceModelStore {

Result<TFaceModelRow> ReadRow(TDM& dm, int modelId)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select ModelName, ModelType, IncludePIC, PICLeft, PICTop, "
                                                        "PICWidth, PICHeight from TFaceModel where ID=?"),
                                         {modelId});
    if (!rows)
        return Fail(rows.error());
    TFaceModelRow r;
    r.ID = modelId;
    if (rows->rows.isEmpty()) {
        // A missing row reads as empty fields, its picture area all zeros.
        r.Pic = QRect(0, 0, 0, 0);
        return r;
    }
    const QVariantList& v = rows->rows.first();
    r.Found = true;
    r.ModelName = v.at(0).toString();
    r.ModelType = v.at(1).toInt();
    r.IncludePIC = v.at(2).toInt();
    r.Pic = QRect(v.at(3).toInt(), v.at(4).toInt(), v.at(5).toInt(), v.at(6).toInt());
    return r;
}

Result<int> SaveRow(TDM& dm, const TFaceModelRow& row)
{
    bool exists = false;
    if (row.ID >= 0) {
        const DbLookup r = dm.LookupValue(QStringLiteral("Select ID from TFaceModel where ID=?"), {row.ID});
        if (!r.ok)
            return Fail(r.error);
        exists = r.found;
    }
    const SqlParams values{row.ModelType, row.ModelName, row.IncludePIC, row.Pic.left(), row.Pic.top(),
                           row.Pic.width(), row.Pic.height()};
    QString error;
    int id = row.ID;
    if (exists) {
        SqlParams params = values;
        params.append(row.ID);
        if (!dm.Exec(QStringLiteral("Update TFaceModel set ModelType=?, ModelName=?, IncludePIC=?, PICLeft=?, "
                                    "PICTop=?, PICWidth=?, PICHeight=? where ID=?"),
                     params, &error))
            return Fail(error);
    } else {
        QVariant newId;
        if (!dm.Exec(QStringLiteral("Insert into TFaceModel (ModelType, ModelName, IncludePIC, PICLeft, PICTop, "
                                    "PICWidth, PICHeight) values (?, ?, ?, ?, ?, ?, ?)"),
                     values, &error, &newId))
            return Fail(error);
        if (!newId.isValid())
            return Fail(QStringLiteral("no ID for the new template row"));
        id = newId.toInt();
    }
    ++g_generation;
    return id;
}

TFaceTemplate Load(TDM& dm, int modelId)
{
    TFaceTemplate t;
    t.ModelID = modelId;
    t.Generation = g_generation;
    Result<TFaceModelRow> row = ReadRow(dm, modelId);
    if (row) {
        t.RowRead = true;
        t.Row = *row;
    } else {
        t.Error = row.error();
        t.Row.ID = modelId;
    }
    t.BackFile = FaceModelFile::FindBackFile(modelId);
    t.BackStamp = TFileStamp::Of(t.BackFile);
    const QString txt = FaceModelFile::FindItemFile(modelId);
    t.ItemStamp = TFileStamp::Of(txt);
    if (txt.isEmpty())
        return t;
    QString error;
    if (t.ItemStamp.size > MaxItemFileBytes) {
        if (t.Error.isEmpty())
            t.Error = QStringLiteral("item file too large");
        return t;
    }
    if (!ReadGbkLines(txt, t.Lines, &error)) {
        if (t.Error.isEmpty())
            t.Error = error;
        return t;
    }
    for (qsizetype i = 0; i < t.Lines.size(); ++i) {
        std::optional<TDisplayText> item = FaceModelFile::ParseLine(t.Lines.at(i), &error);
        if (!item) {
            // The items before the bad line stay: the load went that far.
            if (t.Error.isEmpty())
                t.Error = QStringLiteral("line %1: %2").arg(i + 1).arg(error);
            return t;
        }
        t.Items.append(std::move(*item));
    }
    return t;
}

quint64 Generation()
{
    return g_generation;
}

bool StillCurrent(const TFaceTemplate& tpl)
{
    // A row that could not be read may read at the next try; a broken item file reads the same
    // way until it changes, so reading it again at every bid only repeats the failure.
    if (!tpl.RowRead || tpl.Generation != g_generation)
        return false;
    // Without a file the name it would be written under is watched, so a new file is noticed.
    auto unchanged = [](const TFileStamp& kept, const QString& written) {
        return TFileStamp::Of(kept.path.isEmpty() ? written : kept.path) == kept;
    };
    return unchanged(tpl.ItemStamp, FaceModelFile::ItemFileName(tpl.ModelID))
        && unchanged(tpl.BackStamp, FaceModelFile::BackFileName(tpl.ModelID));
}

} // namespace FaceModelStore
