/*
 * Saves one row, updating by ID and inserting when the ID is not positive or the update matched
 * nothing.
 */
#include "rowsave.h"

Result<int> UpdateOrInsert(TDM& dm, const QString& updateSql, const QString& insertSql, const SqlParams& values,
                           int id)
{
    QString error;
    if (id > 0) {
        int affected = 0;
        if (!dm.Exec(updateSql, SqlParams(values) << id, &error, nullptr, &affected))
            return Fail(error);
        // Zero rows means the row is gone, so it is inserted anew.
        if (affected > 0)
            return id;
    }
    QVariant newId;
    if (!dm.Exec(insertSql, values, &error, &newId))
        return Fail(error);
    return newId.toInt();
}
