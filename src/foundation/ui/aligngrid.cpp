/*
 * Maps the old grid numbering onto QTableWidget: grid row 0 is the horizontal header item, and
 * grid row r of 1 or more is the widget's row r - 1. A cell's own alignment is kept in a custom
 * item role. Column alignments, column elide modes and row colours are kept in lists on the grid.
 * On every paint the delegate reads them back through cellAlignment, columnElide and rowColor. The
 * per-cell setters go through dataItem, which makes missing items on demand and ignores
 * coordinates outside the data rows. Setters that only change the side lists call
 * viewport()->update(), because no item changes to trigger a repaint.
 */
#include "aligngrid.h"

#include "celltext.h"
#include "datagrid.h"
#include "designmetrics.h"

#include <QHeaderView>

namespace {

// While this role is unset the item's data reads invalid, and cellAlignment takes that as "no
// alignment of its own".
constexpr int OwnAlignmentRole = Qt::UserRole + 1;

}

class AlignGridDelegate : public CellTextDelegate {
public:
    explicit AlignGridDelegate(AlignGrid* grid) : CellTextDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        CellTextDelegate::initStyleOption(option, index);
        // The delegate gets model rows, which are one below grid rows: model row 0 is grid row 1.
        option->displayAlignment = m_grid->cellAlignment(index.row() + 1, index.column());
        option->textElideMode = m_grid->columnElide(index.column());
        // The row colour is used only when the cell has no background of its own, so colours set
        // by setCellColor stay on top.
        if (!index.data(Qt::BackgroundRole).isValid()) {
            const QColor c = m_grid->rowColor(index.row() + 1);
            if (c.isValid())
                option->backgroundBrush = c;
        }
    }

private:
    AlignGrid* m_grid;
};

AlignGrid::AlignGrid(QWidget* parent) : QTableWidget(parent)
{
    m_header = new StackedHeaderView(this);
    setHorizontalHeader(m_header);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_delegate = new AlignGridDelegate(this);
    setItemDelegate(m_delegate);
    m_header->setTitleWrap(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    setTabKeyNavigation(false);
}

AlignGrid::~AlignGrid()
{
    // The delegate reads this grid's alignments and colours; they die before the view's base.
    delete m_delegate;
}

int AlignGrid::gridRowCount() const
{
    // The +1 counts the title row, so a grid with no data rows reports 1.
    return rowCount() + 1;
}

void AlignGrid::setGridRowCount(int rows)
{
    // For example, rows 5 gives 4 data rows, and rows 0 or 1 gives none. Colours of removed rows
    // are dropped so that growing the grid again starts uncoloured.
    const int data = std::max(0, rows - 1);
    setRowCount(data);
    while (m_rowColors.size() > data)
        m_rowColors.removeLast();
}

int AlignGrid::gridColumnCount() const
{
    return columnCount();
}

void AlignGrid::setGridColumnCount(int columns)
{
    const int old = columnCount();
    setColumnCount(std::max(0, columns));
    // Each new column gets an empty header item, so later title reads and writes find one. Columns
    // that already existed keep their titles.
    for (int c = old; c < columnCount(); ++c)
        if (!horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
}

QTableWidgetItem* AlignGrid::dataItem(int row, int column, bool create)
{
    // Only data rows pass this check; the title row and out-of-range coordinates give nullptr, so
    // setters called on them do nothing.
    if (row < 1 || row >= gridRowCount() || column < 0 || column >= columnCount())
        return nullptr;
    QTableWidgetItem* it = item(row - 1, column);
    if (!it && create) {
        it = new QTableWidgetItem;
        setItem(row - 1, column, it);
    }
    return it;
}

QString AlignGrid::cell(int row, int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    if (row == 0) {
        const QTableWidgetItem* h = horizontalHeaderItem(column);
        return h ? h->text() : QString();
    }
    if (row < 1 || row >= gridRowCount())
        return {};
    const QTableWidgetItem* it = item(row - 1, column);
    return it ? it->text() : QString();
}

void AlignGrid::setCell(int row, int column, const QString& text)
{
    if (column < 0 || column >= columnCount())
        return;
    if (row == 0) {
        QTableWidgetItem* h = horizontalHeaderItem(column);
        if (!h)
            setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        else
            h->setText(text);
        // The header's size and the view's margins are recomputed and the header repainted, since
        // the title wraps and its new text can need a different height.
        m_header->updateGeometry();
        m_header->viewport()->update();
        updateGeometries();
        return;
    }
    if (QTableWidgetItem* it = dataItem(row, column, true))
        it->setText(text);
}

void AlignGrid::setDefaultCellAlignment(Qt::Alignment alignment)
{
    m_defaultAlignment = alignment;
    viewport()->update();
}

void AlignGrid::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0)
        return;
    // Padding entries are empty alignments, which cellAlignment treats as unset.
    while (m_columnAlignment.size() <= column)
        m_columnAlignment.append(Qt::Alignment());
    m_columnAlignment[column] = alignment;
    viewport()->update();
}

Qt::Alignment AlignGrid::columnAlignment(int column) const
{
    return m_columnAlignment.value(column);
}

void AlignGrid::setCellAlignment(int row, int column, Qt::Alignment alignment)
{
    if (QTableWidgetItem* it = dataItem(row, column, true))
        it->setData(OwnAlignmentRole, int(alignment));
}

Qt::Alignment AlignGrid::cellAlignment(int row, int column) const
{
    if (row == 0)
        return Qt::AlignCenter;
    Qt::Alignment a;
    if (row >= 1 && row < gridRowCount() && column >= 0 && column < columnCount())
        if (const QTableWidgetItem* it = item(row - 1, column))
            if (it->data(OwnAlignmentRole).isValid())
                a = Qt::Alignment(it->data(OwnAlignmentRole).toInt());
    // A level counts only if it carries a horizontal bit, and the next level replaces it whole.
    // Trace: a cell with only AlignTop and a column with AlignRight gives AlignRight, and then
    // AlignRight|AlignVCenter below; the cell's AlignTop is lost.
    if (!(a & Qt::AlignHorizontal_Mask))
        a = columnAlignment(column);
    if (!(a & Qt::AlignHorizontal_Mask))
        a = m_defaultAlignment;
    if (!(a & Qt::AlignVertical_Mask))
        a |= Qt::AlignVCenter;
    return a;
}

void AlignGrid::setCellFont(int row, int column, const QFont& font)
{
    if (QTableWidgetItem* it = dataItem(row, column, true))
        it->setFont(font);
}

void AlignGrid::setCellColor(int row, int column, const QColor& background)
{
    if (QTableWidgetItem* it = dataItem(row, column, true))
        it->setBackground(background.isValid() ? QBrush(background) : QBrush());
}

void AlignGrid::setCellTextColor(int row, int column, const QColor& color)
{
    if (QTableWidgetItem* it = dataItem(row, column, true))
        it->setForeground(color.isValid() ? QBrush(color) : QBrush());
}

void AlignGrid::setRowColor(int row, const QColor& color)
{
    const int data = row - 1;
    // Only existing data rows can be coloured; row 0 and rows past the end are ignored.
    if (data < 0 || data >= rowCount())
        return;
    while (m_rowColors.size() <= data)
        m_rowColors.append(QColor());
    m_rowColors[data] = color;
    viewport()->update();
}

QColor AlignGrid::rowColor(int row) const
{
    // A row that was never coloured reads an invalid QColor, which the delegate leaves to the
    // normal background.
    return m_rowColors.value(row - 1);
}

void AlignGrid::setTitleColor(const QColor& color)
{
    m_header->setTitleColor(color);
}

void AlignGrid::setColumnWidths(const QList<int>& designWidths)
{
    // Widths beyond the column count are ignored, and each width is scaled from design pixels by
    // the grid's font.
    for (int c = 0; c < designWidths.size() && c < columnCount(); ++c)
        setColumnWidth(c, DesignWidth(designWidths.at(c), font()));
}

void AlignGrid::setColumnElide(int column, Qt::TextElideMode mode)
{
    if (column < 0)
        return;
    // Padding uses ElideRight, the same default that columnElide returns.
    while (m_columnElide.size() <= column)
        m_columnElide.append(Qt::ElideRight);
    m_columnElide[column] = mode;
    viewport()->update();
}

Qt::TextElideMode AlignGrid::columnElide(int column) const
{
    return m_columnElide.value(column, Qt::ElideRight);
}

QString AlignGrid::shownText(int row, int column) const
{
    if (row < 1 || row >= gridRowCount() || column < 0 || column >= columnCount())
        return {};
    // The option the view itself would pass to paint, so the text reported here matches the text
    // drawn.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return m_delegate->shownText(model()->index(row - 1, column), option);
}

void AlignGrid::setDefaultRowHeight(int designPixels)
{
    const int pixels = DesignHeight(designPixels, font());
    // The header's minimum is lowered when needed, so that a small design height is not raised to
    // the old minimum.
    verticalHeader()->setMinimumSectionSize(std::min(pixels, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(pixels);
}

int AlignGrid::defaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void ClearAlignGrid(AlignGrid* grid, bool resetColour)
{
    if (!grid)
        return;
    // Only the text of existing items is cleared; fonts, cell colours and alignments stay. Row
    // colours are reset only with resetColour.
    for (int r = 1; r < grid->gridRowCount(); ++r) {
        for (int c = 0; c < grid->gridColumnCount(); ++c)
            if (QTableWidgetItem* it = grid->item(r - 1, c))
                it->setText(QString());
        if (resetColour)
            grid->setRowColor(r, QColor());
    }
}
