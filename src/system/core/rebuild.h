#pragma once
// The system rebuild: empties the business data (and on request the basic data) and the record
// folders that belong to it. Everything that was never entered by hand during trials stays:
// parameters, fee bands, templates, extra attributes, exchange rates, regions, staff.

#include "result.h"

#include <QStringList>

class TDM;

namespace Rebuild {

// The statements in the order they run. A statement that starts with "B_" belongs to the basic
// data and runs, without those two characters, only when the basic data is cleared.
const QStringList& ListSQL();
// The folders below the program folder whose files a rebuild deletes (the folders stay).
const QStringList& ClearedFolders();

// The statements that run for the choice, already stripped of their "B_" mark.
QStringList StatementsFor(bool clearBasic);

// Runs the statements in one transaction; only once it is committed are the files in the
// cleared folders below `appPath` deleted. A failing statement rolls everything back and
// nothing is deleted; the failure carries the database's text.
Status ExecAllSQL(TDM& dm, bool clearBasic, const QString& appPath);

} // namespace Rebuild
