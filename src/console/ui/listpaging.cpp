/*
 * Both helpers take a filter's rows read whole and the columns of a shown grid: one returns the
 * first rows of a column sort, the other a hidden grid that holds every row for printing.
 */
#include "listpaging.h"

#include "datagridmodel.h"

#include <QHeaderView>

TRowSet FirstRowsSorted(const TRowSet& all, const DataGrid& grid, int column, bool ascending, int limit)
{
    // A model that is never shown sorts under the grid's columns, so rows compare the way the grid
    // compares them.
    DataGridModel model;
    model.setColumns(grid.model()->columns());
    model.setRows(all);
    const QList<int> sorted = model.sortedRows(column, ascending);
    TRowSet out;
    out.fields = all.fields;
    // A limit of zero or less keeps every row; 1200 rows with a limit of 500 give 500.
    const int n = limit > 0 ? std::min(limit, int(sorted.size())) : int(sorted.size());
    out.rows.reserve(n);
    for (int r = 0; r < n; ++r)
        out.rows.append(all.rows.at(sorted.at(r)));
    return out;
}

std::unique_ptr<DataGrid> WholeListGrid(const DataGrid& shown, const TRowSet& all)
{
    auto grid = std::make_unique<DataGrid>();
    grid->setColumns(shown.model()->columns());
    grid->SetRows(all);
    // What the shown list would print, not what fitting the screen left of each column.
    for (int c = 0; c < shown.columnCount(); ++c)
        if (shown.printWidth(c) > 0)
            grid->header()->resizeSection(c, shown.printWidth(c));
    grid->view()->verticalHeader()->setDefaultSectionSize(shown.rowHeight());
    if (shown.sortColumn() >= 0)
        grid->sortByColumn(shown.sortColumn(), shown.sortMarker() == DataGrid::Marker::Down);
    return grid;
}
