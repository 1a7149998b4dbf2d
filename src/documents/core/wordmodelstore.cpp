/*
 * Reads and writes the TWordModel table of document templates through TDM, returning database
 * errors in the Result instead of showing them. ReadPickList and DecidePick work as a pair: the
 * number of rows the pick list returns decides whether nothing is offered, one template is taken
 * or the user chooses. Read reports a missing row through Found and not as a failure. ReadDocument
 * turns a missing row into a failure that names the ID, then parses the row's content into a rich
 * document.
 */
#include "wordmodelstore.h"
#include "rowsave.h"
#include "lottypes.h"

#include "uDM.h"

namespace WordModelStore {

const QStringList& UseTypeNames()
{
    // The position of each name is its UseType, the same number as TDocKind: index 1, "成交确认书", is
    // SaleEnsure = 1. JobName relies on this order.
    static const QStringList names = {QStringLiteral("最高报价确认书"), QStringLiteral("成交确认书"),
                                      QStringLiteral("竞买资格确认书"), QStringLiteral("服务费收缴核算单")};
    return names;
}

const QStringList& ResTypeShortNames()
{
    return LotTypeShortNames();
}

QString ResTypeLongName(int resType)
{
    // Lot type 0 has its own long name. Any other type uses its short name, bounded by the list's
    // size, so a negative or too-large type gives an empty string.
    if (resType == 0)
        return QStringLiteral("国有建设用地使用权");
    const QStringList& names = ResTypeShortNames();
    return resType > 0 && resType < names.size() ? names.at(resType) : QString();
}

Result<TRowSet> ReadList(TDM& dm)
{
    return dm.SelectRows(QStringLiteral("select ID, ModelName, UseType, ResType, NowUse from TWordModel "
                                        "order by UseType, ModelName, ID"));
}

Result<TRowSet> ReadPickList(TDM& dm, int resType, int useType)
{
    // AnyResType is bound as the second parameter, so templates meant for every lot type are
    // listed with those of the requested type. Only rows with NowUse=1 are included. ID as the
    // last sort key keeps templates with the same name in a fixed order.
    return dm.SelectRows(QStringLiteral("select ID, ModelName, UseType, ResType, NowUse from TWordModel "
                                        "where NowUse=1 and (ResType=? or ResType=?) and UseType=? "
                                        "order by UseType, ModelName, ID"),
                         {resType, AnyResType, useType});
}

TWordModelPick DecidePick(const TRowSet& rows)
{
    // For example, no rows gives None, one row gives Lone and two or more give Choose.
    if (rows.rows.isEmpty())
        return TWordModelPick::None;
    return rows.rows.size() == 1 ? TWordModelPick::Lone : TWordModelPick::Choose;
}

Result<TWordModelRow> Read(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("select ID, ModelName, UseType, ResType, NowUse, ModelContent from TWordModel where ID=?"),
        {id});
    if (!rows)
        return Fail(rows.error());
    TWordModelRow row;
    // No matching row is not an error: the default row comes back with Found false and ID -1, and
    // callers check Found.
    if (rows->rows.isEmpty())
        return row;
    row.ID = rows->value(0, QStringLiteral("ID")).toInt();
    row.Found = true;
    row.ModelName = rows->value(0, QStringLiteral("ModelName")).toString();
    row.UseType = rows->value(0, QStringLiteral("UseType")).toInt();
    row.ResType = rows->value(0, QStringLiteral("ResType")).toInt();
    row.NowUse = rows->value(0, QStringLiteral("NowUse")).toInt();
    row.ModelContent = rows->value(0, QStringLiteral("ModelContent")).toByteArray();
    return row;
}

Result<int> Save(TDM& dm, const TWordModelRow& row)
{
    // The five values fill the insert's placeholders in this order and the update's first five.
    // The update's ID placeholder is taken from row.ID, passed separately.
    const SqlParams values = {row.ModelName, row.UseType, row.ResType, row.NowUse, row.ModelContent};
    return UpdateOrInsert(dm,
                          QStringLiteral("update TWordModel set ModelName=?, UseType=?, ResType=?, NowUse=?, "
                                         "ModelContent=? where ID=?"),
                          QStringLiteral("insert into TWordModel (ModelName, UseType, ResType, NowUse, ModelContent) "
                                         "values (?, ?, ?, ?, ?)"),
                          values, row.ID);
}

Status Delete(TDM& dm, int id)
{
    QString error;
    if (!dm.Exec(QStringLiteral("delete from TWordModel where ID=?"), {id}, &error))
        return Fail(error);
    return {};
}

Result<RichDoc> ReadDocument(TDM& dm, int id)
{
    Result<TWordModelRow> row = Read(dm, id);
    if (!row)
        return Fail(row.error());
    if (!row->Found)
        return Fail(QStringLiteral("no template %1").arg(id));
    RichDoc doc;
    // Empty stored content is returned as an empty document without being parsed, so it never
    // fails as a bad format.
    if (row->ModelContent.isEmpty())
        return doc;
    const RichDocStatus status = RichDocIO::Read(row->ModelContent, doc);
    if (status != RichDocStatus::Ok)
        return Fail(RichDocIO::StatusMessage(status));
    return doc;
}

} // namespace WordModelStore
