#pragma once
// Saving one edited row: an update of the stored row, or an insert when there is none.

#include "result.h"
#include "uDM.h"

// With `id` > 0, runs `updateSql` with `values` followed by `id` and returns `id` when a row
// changed. A new row (`id` <= 0), or one that has gone meanwhile, is inserted with `insertSql`
// and `values`; its new ID is returned.
Result<int> UpdateOrInsert(TDM& dm, const QString& updateSql, const QString& insertSql, const SqlParams& values,
                           int id);
