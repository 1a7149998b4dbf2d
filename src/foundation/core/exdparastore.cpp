/*
 * Reads and writes extra-attribute templates (TExdPara) and their lines (TExdParaDetail) through
 * the data module's SelectRows, LookupValue and Exec, and returns the database's error text on
 * failure. Saves go through UpdateOrInsert keyed by the record's ID. Reads of a single missing row
 * return a default record rather than an error. DeleteType puts the "no lines" rule into the
 * delete statement itself, and MoveDetail does its renumbering and exchange inside one
 * transaction, so they commit together.
 */
#include "exdparastore.h"
#include "rowsave.h"
#include "lottypes.h"

#include "uDM.h"

namespace ExdParaStore {

const QStringList& TypeNames()
{
    // Templates use the lot types' short names, so entry UseForType of this list names a
    // template's type.
    return LotTypeShortNames();
}

const QStringList& PropertyTypeNames()
{
    // Built once on first call; the position of each name equals its PropertyType value (0, 1, 2).
    static const QStringList names = {QStringLiteral("文本"), QStringLiteral("数字"), QStringLiteral("日期")};
    return names;
}

Result<TRowSet> ListTypes(TDM& dm, std::optional<int> lotType)
{
    // With a type given, UseForType is the same on every row, so the order comes down to Title.
    if (lotType)
        return dm.SelectRows(QStringLiteral("Select * from TExdPara where UseForType=? Order by UseForType,Title"),
                             {*lotType});
    return dm.SelectRows(QStringLiteral("Select * from TExdPara Order by UseForType,Title"));
}

Result<TRowSet> ListDetails(TDM& dm, int mainId)
{
    // ID breaks ties, so lines with equal numbers keep one order on every reload.
    return dm.SelectRows(QStringLiteral("Select * from TExdParaDetail where MainID=? Order by SortIdx, ID"), {mainId});
}

Result<TExdParaRecord> ReadType(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select * from TExdPara where ID=?"), {id});
    if (!rows)
        return Fail(rows.error());
    TExdParaRecord rec;
    // No matching row leaves rec at its defaults (ID -1), so the caller gets a new template rather
    // than an error.
    if (!rows->rows.isEmpty()) {
        rec.ID = rows->value(0, QStringLiteral("ID")).toInt();
        rec.UseForType = rows->value(0, QStringLiteral("UseForType")).toInt();
        rec.Title = rows->value(0, QStringLiteral("Title")).toString();
    }
    return rec;
}

Result<int> SaveType(TDM& dm, const TExdParaRecord& rec)
{
    // The values list holds only the two shared columns; rec.ID is passed separately for the
    // Update's third placeholder, ID=?.
    return UpdateOrInsert(dm,
                          QStringLiteral("Update TExdPara set UseForType=?, Title=? where ID=?"),
                          QStringLiteral("Insert into TExdPara (UseForType, Title) values (?, ?)"),
                          {rec.UseForType, rec.Title}, rec.ID);
}

Result<bool> HasDetails(TDM& dm, int mainId)
{
    // Only whether a row comes back matters, so limit 1 stops at the first line found.
    const DbLookup found = dm.LookupValue(QStringLiteral("Select ID from TExdParaDetail where MainID=? limit 1"), {mainId});
    if (!found.ok)
        return Fail(found.error);
    return found.found;
}

Status DeleteType(TDM& dm, int id)
{
    // The check and the delete are one statement, so a line added meanwhile still keeps it.
    QString error;
    int affected = 0;
    if (!dm.Exec(QStringLiteral("Delete from TExdPara where ID=? and not exists "
                                "(Select 1 from TExdParaDetail where MainID=?)"),
                 {id, id}, &error, nullptr, &affected))
        return Fail(error);
    // Nothing deleted means either no template has this ID or it has lines; the follow-up check
    // tells the two apart, and a missing template counts as success.
    if (affected == 0) {
        Result<bool> lines = HasDetails(dm, id);
        if (!lines)
            return Fail(lines.error());
        if (*lines)
            return Fail(QStringLiteral("template %1 has lines").arg(id));
    }
    return {};
}

namespace {

TExdParaDetailRecord DetailFrom(const TRowSet& rows, int i)
{
    TExdParaDetailRecord rec;
    // Both helpers read row i by field name, as text or as an int.
    auto text = [&](const char* field) { return rows.value(i, QLatin1String(field)).toString(); };
    auto number = [&](const char* field) { return rows.value(i, QLatin1String(field)).toInt(); };
    rec.ID = number("ID");
    rec.MainID = number("MainID");
    rec.SortIdx = number("SortIdx");
    rec.PropertyName = text("PropertyName");
    rec.PropertyType = number("PropertyType");
    rec.FormatStr = text("FormatStr");
    rec.Unit = text("Unit");
    rec.DefaultSelect = text("DefaultSelect");
    rec.HisSelect = number("HisSelect");
    rec.CalcStr = text("CalcStr");
    rec.NoNull = number("NoNull");
    return rec;
}

} // namespace

Result<TExdParaDetailRecord> ReadDetail(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select * from TExdParaDetail where ID=?"), {id});
    if (!rows)
        return Fail(rows.error());
    if (rows->rows.isEmpty())
        return TExdParaDetailRecord();
    return DetailFrom(*rows, 0);
}

Result<int> NextSortIdx(TDM& dm, int mainId)
{
    const DbLookup max = dm.LookupValue(QStringLiteral("Select Max(SortIdx) from TExdParaDetail where MainID=?"), {mainId});
    if (!max.ok)
        return Fail(max.error);
    // Max over no rows is NULL, so a template's first line gets 1; lines numbered 1, 2 and 5 give
    // 6.
    return (max.value.isNull() ? 0 : max.value.toInt()) + 1;
}

Result<int> SaveDetail(TDM& dm, const TExdParaDetailRecord& rec)
{
    const SqlParams values = {rec.MainID,        rec.SortIdx,   rec.PropertyName, rec.PropertyType,
                              rec.FormatStr,     rec.Unit,      rec.DefaultSelect, rec.HisSelect,
                              rec.CalcStr,       rec.NoNull};
    return UpdateOrInsert(dm,
                          QStringLiteral("Update TExdParaDetail set MainID=?, SortIdx=?, PropertyName=?, PropertyType=?, "
                                         "FormatStr=?, Unit=?, DefaultSelect=?, HisSelect=?, CalcStr=?, NoNull=? where ID=?"),
                          QStringLiteral("Insert into TExdParaDetail (MainID, SortIdx, PropertyName, PropertyType, FormatStr, "
                                         "Unit, DefaultSelect, HisSelect, CalcStr, NoNull) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          values, rec.ID);
}

Status DeleteDetail(TDM& dm, int id)
{
    QString error;
    if (!dm.Exec(QStringLiteral("Delete from TExdParaDetail where ID=?"), {id}, &error))
        return Fail(error);
    return {};
}

Result<bool> MoveDetail(TDM& dm, int id, int direction)
{
    // Every read and update below runs inside this transaction, and any early return comes before
    // Commit, so its changes are not stored.
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());
    const DbLookup line = dm.LookupValue(QStringLiteral("Select MainID, SortIdx from TExdParaDetail where ID=?"), {id});
    if (!line.ok)
        return Fail(line.error);
    // An unknown ID is not an error: there is simply nothing to move.
    if (!line.found)
        return false;
    const int mainId = line.row.value(0).toInt();
    int sortIdx = line.row.value(1).toInt();

    // The neighbour in the order the list shows (SortIdx, then ID).
    const QString sql = direction < 0
        ? QStringLiteral("Select ID, SortIdx from TExdParaDetail where MainID=? and (SortIdx<? or (SortIdx=? and ID<?)) "
                         "Order by SortIdx Desc, ID Desc limit 1")
        : QStringLiteral("Select ID, SortIdx from TExdParaDetail where MainID=? and (SortIdx>? or (SortIdx=? and ID>?)) "
                         "Order by SortIdx, ID limit 1");
    const DbLookup other = dm.LookupValue(sql, {mainId, sortIdx, sortIdx, id});
    if (!other.ok)
        return Fail(other.error);
    if (!other.found)
        return false;
    const int otherId = other.row.value(0).toInt();
    int otherIdx = other.row.value(1).toInt();
    QString error;
    // For example, lines with IDs 4 and 9 both numbered 2 would swap 2 for 2 and not move;
    // renumbering first gives them distinct numbers in the same shown order.
    if (otherIdx == sortIdx) {
        // Lines sharing a number (from an import or an older file) cannot swap numbers: number the
        // template's lines 1..n in the order shown first.
        const Result<TRowSet> all =
            dm.SelectRows(QStringLiteral("Select ID from TExdParaDetail where MainID=? Order by SortIdx, ID"), {mainId});
        if (!all)
            return Fail(all.error());
        // The loop also records the new numbers of the moving line and its neighbour, so the
        // exchange below uses those.
        for (int i = 0; i < all->rows.size(); ++i) {
            const int lineId = all->rows.at(i).value(0).toInt();
            if (!dm.Exec(QStringLiteral("Update TExdParaDetail set SortIdx=? where ID=?"), {i + 1, lineId}, &error))
                return Fail(error);
            if (lineId == id)
                sortIdx = i + 1;
            if (lineId == otherId)
                otherIdx = i + 1;
        }
    }
    // The line takes the neighbour's number and the neighbour takes the line's; a line at 3 moving
    // down past one at 7 ends at 7 and the other at 3, keeping the gap.
    if (!dm.Exec(QStringLiteral("Update TExdParaDetail set SortIdx=? where ID=?"), {otherIdx, id}, &error)
        || !dm.Exec(QStringLiteral("Update TExdParaDetail set SortIdx=? where ID=? and MainID=?"),
                    {sortIdx, otherId, mainId}, &error))
        return Fail(error);
    if (!tx.Commit())
        return Fail(tx.error());
    return true;
}

} // namespace ExdParaStore
