/*
 * Lists, counts the uses of, and deletes screen-template rows in TFaceModel through TDM, reporting
 * any database failure as a Fail with its error. UseCount makes two separate counts. Delete clears
 * every reference in one transaction and only then removes the template's files from DB/ModelFile.
 */
#include "facemodelcatalogue.h"

#include "facemodelfile.h"
#include "uDM.h"

#include <QDebug>
#include <QFile>

namespace FaceModelCatalogue {

Result<TRowSet> List(TDM& dm, std::optional<int> step)
{
    if (step)
        return dm.SelectRows(QStringLiteral("select * from TFaceModel where ModelType=? Order by ModelType,ModelName"),
                             {*step});
    return dm.SelectRows(QStringLiteral("select * from TFaceModel Order by ModelType,ModelName"));
}

Result<TUse> UseCount(TDM& dm, int modelId)
{
    // Counts matching TRes rows, so a lot that names the template in two columns still counts
    // once.
    const DbLookup lots = dm.LookupValue(
        QStringLiteral("Select Count(*) from TRes where JJModelID=? or CJModelID=? or LPModelID=?"),
        {modelId, modelId, modelId});
    if (!lots.ok)
        return Fail(lots.error);
    const DbLookup pubs =
        dm.LookupValue(QStringLiteral("Select Count(Distinct MainID) from TPubModel where ModelID=?"), {modelId});
    if (!pubs.ok)
        return Fail(pubs.error);
    TUse use;
    use.Lots = lots.value.toInt();
    use.Announcements = pubs.value.toInt();
    return use;
}

Status Delete(TDM& dm, int modelId)
{
    {
        DbTransaction tx(dm);
        if (!tx.ok())
            return Fail(tx.error());
        QString error;
        const SqlParams id{modelId};
        // The || chain stops at the first failing statement, which leaves its message in error;
        // the statements after it are not run.
        if (!dm.Exec(QStringLiteral("Delete from TFaceModel where ID=?"), id, &error)
            || !dm.Exec(QStringLiteral("Delete from TPubModel where ModelID=?"), id, &error)
            || !dm.Exec(QStringLiteral("Update TRes set JJModelID=0 where JJModelID=?"), id, &error)
            || !dm.Exec(QStringLiteral("Update TRes set CJModelID=0 where CJModelID=?"), id, &error)
            || !dm.Exec(QStringLiteral("Update TRes set LPModelID=0 where LPModelID=?"), id, &error))
            return Fail(error);
        if (!tx.Commit())
            return Fail(tx.error());
    }
    // Runs only after the commit, once the transaction's scope has closed; an empty file name is
    // skipped.
    for (const QString& file : {FaceModelFile::FindBackFile(modelId), FaceModelFile::FindItemFile(modelId)})
        if (!file.isEmpty() && !QFile::remove(file))
            qWarning() << "template" << modelId << "deleted, its file stays:" << file;
    return {};
}

} // namespace FaceModelCatalogue
