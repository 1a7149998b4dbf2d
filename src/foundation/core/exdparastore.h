#pragma once
// Templates of extra lot attributes (`TExdPara`, one per lot type and title) and their ordered
// lines (`TExdParaDetail`): every read and write of the two tables.
//
//     Result<TRowSet> lines = ExdParaStore::ListDetails(*DM, templateId);
//     if (!lines) { qWarning() << lines.error(); ShowError(Msg::ReadDbError, this); return false; }

#include "result.h"
#include "rowset.h"

#include <QString>
#include <QStringList>
#include <optional>

class TDM;

struct TExdParaRecord {
    int ID = -1;          // -1: not stored
    int UseForType = 0;   // lot type 0..13
    QString Title;
};

struct TExdParaDetailRecord {
    int ID = -1;          // -1: not stored
    int MainID = -1;      // the template
    int SortIdx = 0;
    QString PropertyName;
    int PropertyType = 0; // 0 text, 1 number, 2 date
    QString FormatStr;
    QString Unit;
    QString DefaultSelect;   // choices separated by ";"
    int HisSelect = 0;       // 1: earlier values of the attribute are offered
    QString CalcStr;
    int NoNull = -1;         // 1: a value is required; 0 no; -1 no choice made
};

namespace ExdParaStore {

// The 14 short lot-type names the template list shows, index = `UseForType`.
const QStringList& TypeNames();
// "文本", "数字", "日期".
const QStringList& PropertyTypeNames();

// Only 1 makes an attribute required; 0, -1 (no choice) and anything else do not.
inline bool IsRequired(int noNull) { return noNull == 1; }

// Templates by type and title; only those of `lotType` when given.
Result<TRowSet> ListTypes(TDM& dm, std::optional<int> lotType = std::nullopt);
// The lines of a template in their order.
Result<TRowSet> ListDetails(TDM& dm, int mainId);

// A template; a missing one reads as a new one (ID -1, type 0, no title).
Result<TExdParaRecord> ReadType(TDM& dm, int id);
// Updates the row of `rec.ID` when it exists, else inserts one; returns the row's ID.
Result<int> SaveType(TDM& dm, const TExdParaRecord& rec);
// True when the template has lines (it may not be deleted then).
Result<bool> HasDetails(TDM& dm, int mainId);
// Deletes a template that has no lines; a template with lines is refused and stays.
Status DeleteType(TDM& dm, int id);

// A line; a missing one reads as a new one (ID -1).
Result<TExdParaDetailRecord> ReadDetail(TDM& dm, int id);
// The order number of a new line of the template: the largest one plus 1, or 1 for the first.
Result<int> NextSortIdx(TDM& dm, int mainId);
// Updates the row of `rec.ID` when it exists, else inserts one; returns the row's ID. The
// order number is stored as given.
Result<int> SaveDetail(TDM& dm, const TExdParaDetailRecord& rec);
// Deletes a line; the other lines keep their order numbers.
Status DeleteDetail(TDM& dm, int id);

// Moves a line one place up (-1) or down (+1) within its template by exchanging the order
// numbers with the line next to it in the shown order, whatever gap lies between the two.
// False when there is no such neighbour (the first line up, the last one down): nothing changes.
Result<bool> MoveDetail(TDM& dm, int id, int direction);

} // namespace ExdParaStore
