#pragma once
// Calculated screen values (`TCalcField`): every read and write of the table for the list and
// its editor. The display reads the rows it evaluates through its own store.

#include "result.h"
#include "rowset.h"

#include <QString>

class TDM;

struct TCalcFieldRecord {
    int ID = -1;            // -1: not stored
    QString PropertyName;   // shown through the placeholder "[<" + name + ">]"
    int PropertyType = 0;   // 0 text, 1 number (formatted with FormatStr), 2 date (as text)
    QString FormatStr;
    QString Unit;
    QString CalcStr;        // the expression after "Select "
};

namespace CalcFieldStore {

// Every row by name.
Result<TRowSet> List(TDM& dm);
// A row; a missing one reads as a new one (ID -1, type text).
Result<TCalcFieldRecord> Read(TDM& dm, int id);
// Updates the row of `rec.ID` when it exists, else inserts one; returns the row's ID.
Result<int> Save(TDM& dm, const TCalcFieldRecord& rec);
Status Delete(TDM& dm, int id);

} // namespace CalcFieldStore
