#pragma once
// The results summary drawn into a string grid (the audience display's results table).

#include "resultstable.h"

class QTableWidget;

namespace ResultsTable {

// Puts the data rows and the totals into the grid below its heading; without any lot the grid
// has one empty row.
void FillGrid(QTableWidget* grid, const Data& data);
// Sets up an empty grid once: columns, widths, the fixed heading row with its colour and
// alignment, columns the user can size.
void SetupGrid(QTableWidget* grid);

} // namespace ResultsTable
