#pragma once
// The results summary drawn into a string grid (the audience display's results table).

#include "resultstable.h"

class QTableWidget;

namespace ResultsTable {

// Puts headings (row 0), data rows and totals into the grid: 12 columns, row 0 the heading row.
// Without any lot the grid has the heading row and one empty row.
void FillGrid(QTableWidget* grid, const Data& data);
// Sets up an empty grid once: columns, widths, heading row with its colour and alignment.
void SetupGrid(QTableWidget* grid);

} // namespace ResultsTable
