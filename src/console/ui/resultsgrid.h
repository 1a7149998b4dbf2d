#pragma once
// The results summary in a grid (the audience display's results table): a table model over the
// built rows, so that showing a table of thousands of lots costs the rows in view, not one
// widget item per cell.

#include "resultstable.h"

#include <QAbstractTableModel>

class QAbstractItemModel;
class QFont;
class QLabel;
class QTableView;

namespace ResultsTable {

// The headings are the model's horizontal header (display text with the two stacked words on two
// lines, Qt::UserRole the stored heading with its "|"); below them the data rows and the totals.
class TResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TResultsModel(QObject* parent = nullptr);

    void SetData(const Data& data);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Data m_data;
    int m_rows = 0;
};

// Puts the data rows and the totals into the grid below its heading; without any lot the grid
// has one empty row.
void FillGrid(QTableView* grid, const Data& data);
// Sets up an empty grid once: its model, columns, widths, the fixed heading row with its colour
// and alignment, columns the user can size.
void SetupGrid(QTableView* grid);

// For a screen that nobody scrolls (the room's): from now on the grid lays its table out for its
// own size whenever it is filled, shown or resized. The columns share the grid's width in the
// proportions of their designed widths, each at least as wide as its longest amount, code or
// heading word, so that nothing is cut and no figure breaks over two lines; rows are at least
// their designed height and take the lines their names wrap to. The body keeps the grid's own
// face; only a grid given `floorPixels` above 0 (the operator's third-size copy) shrinks it, not
// below that. Rows that do not fit are shown page by page, each page for `pageMilliseconds`, the
// heading on every page and the totals on the last. `title`, when given, stays on one line,
// shrunk to the width when it is longer, with the page mark ("第1/3页") at its right while the
// table has more than one page.
void FitToView(QTableView* grid, QLabel* title = nullptr, int floorPixels = 0, int pageMilliseconds = 10000);
// The rules by which a results table takes a width, shared by the room's screen and the
// results window: the columns share the width in the proportions of their designed widths, none
// narrower than its longest amount, code piece or half a heading line (a name down to two
// characters), and the rows take the lines their names wrap to.
struct TCellPadding {
    int across = 0;   // a column's width less the room its text gets
    int down = 0;     // a row's height less the room its lines get
};
TCellPadding CellPadding(const QTableView* grid);
// The narrowest each column of the table in `model` may be in `font`.
QList<int> ColumnMinimums(const QAbstractItemModel& model, const QFont& font, const TCellPadding& pad);
// `design`'s proportions over `width`, no column below its minimum; empty when the minimums
// alone are wider.
QList<int> ShareWidth(int width, const QList<int>& minimums, const QList<int>& design);
// Each row's height for its wrapped lines, at least `designed`; stops once the sum passes `limit`.
// The columns of whole values are taken to be at least as wide as ColumnMinimums makes them.
QList<int> WrappedRowHeights(const QAbstractItemModel& model, const QFont& font, const TCellPadding& pad,
                             const QList<int>& widths, int designed, int limit);

// Pages of a fitted grid (1 when every row shows at once; 0 for a grid that is not fitted) and
// the one in view.
int PageCount(const QTableView* grid);
int CurrentPage(const QTableView* grid);
// The page mark of a page (0-based) of `pages`.
QString PageMark(int page, int pages);

} // namespace ResultsTable
