#pragma once
// A string grid with per-column and per-cell alignment, fonts and colours, numbered the way the
// old string grid was: row 0 is the fixed title row (drawn by the stacked header, so "起始|单价"
// shows as "单价" under the band "起始"), rows 1 and below hold the data. Use the grid*/cell
// methods below; QTableWidget's own row numbers start at the first data row.

#include <QColor>
#include <QFont>
#include <QTableWidget>

class AlignGridDelegate;
class StackedHeaderView;

class AlignGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit AlignGrid(QWidget* parent = nullptr);
    ~AlignGrid() override;

    // Rows including the title row (at least 1), and columns.
    int gridRowCount() const;
    void setGridRowCount(int rows);
    int gridColumnCount() const;
    void setGridColumnCount(int columns);

    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);

    // Alignment of a data cell: its own, else its column's, else the grid's. Title cells are
    // always centred.
    void setDefaultCellAlignment(Qt::Alignment alignment);
    Qt::Alignment defaultCellAlignment() const { return m_defaultAlignment; }
    void setColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment columnAlignment(int column) const;   // empty when the column has none
    void setCellAlignment(int row, int column, Qt::Alignment alignment);
    Qt::Alignment cellAlignment(int row, int column) const;   // the one that applies

    void setCellFont(int row, int column, const QFont& font);
    void setCellColor(int row, int column, const QColor& background);
    void setCellTextColor(int row, int column, const QColor& color);
    // Background of a whole data row under its cells' own colours; invalid: the window colour.
    void setRowColor(int row, const QColor& color);
    QColor rowColor(int row) const;

    void setTitleColor(const QColor& color);
    // Widths and row height as designed for the forms' 宋体 face; the grid widens them by its
    // real font's metrics (DesignWidth, DesignHeight). Cells and titles wrap.
    void setColumnWidths(const QList<int>& designWidths);
    void setDefaultRowHeight(int designPixels);
    int defaultRowHeight() const;   // on screen
    // Where a data cell too long for its lines loses characters (default: at the end).
    void setColumnElide(int column, Qt::TextElideMode mode);
    Qt::TextElideMode columnElide(int column) const;
    // What a data cell shows at its current size, lines joined by "\n".
    QString shownText(int row, int column) const;

    StackedHeaderView* titleHeader() const { return m_header; }

private:
    QTableWidgetItem* dataItem(int row, int column, bool create);

    StackedHeaderView* m_header = nullptr;
    AlignGridDelegate* m_delegate = nullptr;
    QList<Qt::TextElideMode> m_columnElide;
    Qt::Alignment m_defaultAlignment = Qt::AlignLeft;
    QList<Qt::Alignment> m_columnAlignment;
    QList<QColor> m_rowColors;   // by data row (grid row - 1)
};

// Empties every cell below the title row (the row count stays); with `resetColour` the rows'
// colours go back to the window colour.
void ClearAlignGrid(AlignGrid* grid, bool resetColour);
