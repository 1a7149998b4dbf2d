#include "resultsgrid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

QTableWidgetItem* cell(const QString& text, Qt::Alignment align)
{
    auto* it = new QTableWidgetItem(text);
    it->setTextAlignment(align | Qt::AlignVCenter);
    it->setFlags(Qt::ItemIsEnabled);
    return it;
}

} // namespace

namespace ResultsTable {

void SetupGrid(QTableWidget* grid)
{
    grid->setColumnCount(ColumnCount);
    grid->verticalHeader()->hide();
    grid->setWordWrap(true);
    grid->setShowGrid(true);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->verticalHeader()->setDefaultSectionSize(36);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The headings are the grid's header, not its first row: they stay in view while a long
    // announcement scrolls, and the room's operator can drag the columns wider.
    QHeaderView* header = grid->horizontalHeader();
    header->show();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setFixedHeight(2 * 36);
    const QColor headingColor(227, 255, 221);   // Windows colour value 14548963
    for (int c = 0; c < ColumnCount; ++c) {
        const QString h = Headings().at(c);
        QTableWidgetItem* it = cell(QString(h).replace(u'|', u'\n'), Qt::AlignHCenter);
        it->setData(Qt::UserRole, h);
        it->setBackground(headingColor);
        grid->setHorizontalHeaderItem(c, it);
    }
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(227, 255, 221); "
                                         "border: 1px solid #a0a0a0; }"));
    const QList<int>& widths = ColumnWidths();
    for (int c = 0; c < ColumnCount; ++c)
        grid->setColumnWidth(c, widths.at(c));
    grid->setRowCount(0);
}

void FillGrid(QTableWidget* grid, const Data& data)
{
    if (grid->columnCount() != ColumnCount || !grid->horizontalHeaderItem(0))
        SetupGrid(grid);
    // Sized up front, so a filling stopped by a read error leaves its remaining rows empty.
    const int wanted = data.lotCount == 0 ? 1 : data.lotCount + 1;
    grid->setUpdatesEnabled(false);
    grid->setRowCount(wanted);
    for (int r = 0; r < wanted; ++r) {
        const QStringList* cells = r < data.rows.size() ? &data.rows.at(r) : nullptr;
        for (int c = 0; c < ColumnCount; ++c)
            grid->setItem(r, c, cell(cells && c < cells->size() ? cells->at(c) : QString(), ColumnAlignment(c)));
    }
    grid->setUpdatesEnabled(true);
}

} // namespace ResultsTable
