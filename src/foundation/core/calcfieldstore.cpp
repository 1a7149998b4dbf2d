/*
 * Reads and writes TCalcField rows through the data module. It can list them, read one row into a
 * record, save a record by update-or-insert and delete a row by ID. Each failure of the data
 * module is passed back as a failed result carrying its error text.
 */
#include "calcfieldstore.h"

#include "rowsave.h"
#include "uDM.h"

namespace CalcFieldStore {

Result<TRowSet> List(TDM& dm)
{
    return dm.SelectRows(QStringLiteral("Select * from TCalcField Order by PropertyName"));
}

Result<TCalcFieldRecord> Read(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select * from TCalcField where ID=?"), {id});
    if (!rows)
        return Fail(rows.error());
    TCalcFieldRecord rec;
    // When the ID has no row, the record keeps its defaults (ID -1, type 0, empty texts), so the
    // editor sees a missing row as a new one.
    if (!rows->rows.isEmpty()) {
        rec.ID = rows->value(0, QStringLiteral("ID")).toInt();
        rec.PropertyName = rows->value(0, QStringLiteral("PropertyName")).toString();
        rec.PropertyType = rows->value(0, QStringLiteral("PropertyType")).toInt();
        rec.FormatStr = rows->value(0, QStringLiteral("FormatStr")).toString();
        rec.Unit = rows->value(0, QStringLiteral("Unit")).toString();
        rec.CalcStr = rows->value(0, QStringLiteral("CalcStr")).toString();
    }
    return rec;
}

Result<int> Save(TDM& dm, const TCalcFieldRecord& rec)
{
    // These values follow the column order of both the update and the insert. The ID for the
    // update's final placeholder goes to UpdateOrInsert separately.
    const SqlParams values = {rec.PropertyName, rec.PropertyType, rec.FormatStr, rec.Unit, rec.CalcStr};
    return UpdateOrInsert(dm,
                          QStringLiteral("Update TCalcField set PropertyName=?, PropertyType=?, FormatStr=?, Unit=?, "
                                         "CalcStr=? where ID=?"),
                          QStringLiteral("Insert into TCalcField (PropertyName, PropertyType, FormatStr, Unit, CalcStr) "
                                         "values (?, ?, ?, ?, ?)"),
                          values, rec.ID);
}

Status Delete(TDM& dm, int id)
{
    QString error;
    if (!dm.Exec(QStringLiteral("Delete from TCalcField where ID=?"), {id}, &error))
        return Fail(error);
    return {};
}

} // namespace CalcFieldStore
