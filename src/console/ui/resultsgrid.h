#pragma once
// The results summary in a grid (the audience display's results table): a table model over the
// built rows, so that showing a table of thousands of lots costs the rows in view, not one
// widget item per cell.

#include "resultstable.h"

#include <QAbstractTableModel>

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

} // namespace ResultsTable
