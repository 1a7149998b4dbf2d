#pragma once
// The results summary of an announcement: one row per lot (start and deal prices, bid count,
// result, buyer), a totals row and the deal rate. The audience display shows it full screen;
// the results window of the documents side fills a table of the same shape.

#include <QList>
#include <QString>
#include <QStringList>

class TDM;

namespace ResultsTable {

inline constexpr int ColumnCount = 12;

// Headings of row 0; columns 5 to 8 carry two stacked words separated by "|".
const QStringList& Headings();
// Column widths in pixels.
const QList<int>& ColumnWidths();
// Qt alignment flags per column.
Qt::Alignment ColumnAlignment(int column);
// Columns whose every value is read as one piece: sale number, quantity, unit, the four amounts,
// bid count and result. A figure broken over two lines, or cut, reads as another figure.
bool WholeValues(int column);

struct Data {
    QString title;
    QList<QStringList> rows;   // data rows (12 cells each), then the totals row when `hasTotals`
    int lotCount = 0;          // lots listed (below the heading: lotCount + 1 rows, 1 without lots)
    bool hasTotals = false;    // the filling reached its end (the operation's result)
};

// Fills the table for an announcement, lots ordered by PMSort. A lot with several result rows
// shows its sale row, else its newest row; deal sums count dealt lots only. A read error stops
// the filling before any row is written (`hasTotals` false; `lotCount` tells how many lots were
// listed when only the results could not be read).
Data Build(TDM& dm, int pubId);

} // namespace ResultsTable
