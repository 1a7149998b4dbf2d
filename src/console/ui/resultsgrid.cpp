#include "resultsgrid.h"

#include "celltext.h"
#include "datagrid.h"
#include "designmetrics.h"

#include <QBrush>
#include <QHeaderView>
#include <QTableView>

namespace ResultsTable {

namespace {
const QColor HeadingColor(227, 255, 221);   // Windows colour value 14548963
}

TResultsModel::TResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TResultsModel::SetData(const Data& data)
{
    beginResetModel();
    m_data = data;
    // A filling stopped by a read error still has its lots' rows, left empty.
    m_rows = data.lotCount == 0 ? 1 : data.lotCount + 1;
    endResetModel();
}

int TResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const int r = index.row(), c = index.column();
        if (r < m_data.rows.size() && c < m_data.rows.at(r).size())
            return m_data.rows.at(r).at(c);
        return QString();
    }
    case Qt::TextAlignmentRole:
        return int(ColumnAlignment(index.column()) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return QString(Headings().at(section)).replace(u'|', u'\n');
    case Qt::UserRole:
        return Headings().at(section);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return QBrush(HeadingColor);
    default:
        return {};
    }
}

Qt::ItemFlags TResultsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void SetupGrid(QTableView* grid)
{
    auto* model = qobject_cast<TResultsModel*>(grid->model());
    if (!model) {
        model = new TResultsModel(grid);
        grid->setModel(model);
    }
    grid->verticalHeader()->hide();
    grid->setWordWrap(true);
    grid->setShowGrid(true);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFocusPolicy(Qt::NoFocus);
    // Rows, widths and the headings' room as designed, grown for the real face; cells and
    // headings wrap instead of losing characters.
    grid->verticalHeader()->setDefaultSectionSize(DesignHeight(36, grid->font()));
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    if (!qobject_cast<CellTextDelegate*>(grid->itemDelegate()))
        grid->setItemDelegate(new CellTextDelegate(grid));
    // The headings are the grid's header, not its first row: they stay in view while a long
    // announcement scrolls, and the room's operator can drag the columns wider.
    auto* header = qobject_cast<StackedHeaderView*>(grid->horizontalHeader());
    if (!header) {
        header = new StackedHeaderView(grid);
        grid->setHorizontalHeader(header);
    }
    header->show();
    header->setTitleWrap(true);
    header->setTitleColor(HeadingColor);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumHeight(DesignHeight(36, grid->font()));
    const QList<int>& widths = ColumnWidths();
    for (int c = 0; c < ColumnCount; ++c)
        grid->setColumnWidth(c, DesignWidth(widths.at(c), grid->font()));
}

void FillGrid(QTableView* grid, const Data& data)
{
    auto* model = qobject_cast<TResultsModel*>(grid->model());
    if (!model) {
        SetupGrid(grid);
        model = qobject_cast<TResultsModel*>(grid->model());
    }
    // The columns stay as they are (the header keeps its sections over a reset of the same
    // width), so widths the operator dragged survive the next table.
    model->SetData(data);
}

} // namespace ResultsTable
