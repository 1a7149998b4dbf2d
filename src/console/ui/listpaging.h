#pragma once
// What the console's long lists (results, registrations) need when they show only a page of
// their filter, the newest rows: a title click sorts the whole filter, and the printed list
// holds every row of it. Both work on the filter's rows read whole, in the grid's own order of
// values, so that the page shows the first rows of exactly the order the grid itself sorts by.

#include "datagrid.h"
#include "rowset.h"

#include <memory>

// The first `limit` rows of `all` as the grid's title sort on `column` orders them (stable:
// rows of equal values keep the order they were read in).
TRowSet FirstRowsSorted(const TRowSet& all, const DataGrid& grid, int column, bool ascending, int limit);

// A grid that is never shown, holding `all` under the columns, printed widths and row height of
// `shown` and in its current sort: what printing a list of only some of its rows gives the paper.
std::unique_ptr<DataGrid> WholeListGrid(const DataGrid& shown, const TRowSet& all);
