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
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setWordWrap(true);
    grid->setShowGrid(true);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->verticalHeader()->setDefaultSectionSize(36);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const QList<int>& widths = ColumnWidths();
    for (int c = 0; c < ColumnCount; ++c)
        grid->setColumnWidth(c, widths.at(c));
    grid->setRowCount(1);
    const QColor headingColor(227, 255, 221);   // Windows colour value 14548963
    for (int c = 0; c < ColumnCount; ++c) {
        const QString h = Headings().at(c);
        QTableWidgetItem* it = cell(QString(h).replace(u'|', u'\n'), Qt::AlignHCenter);
        it->setData(Qt::UserRole, h);
        it->setBackground(headingColor);
        grid->setItem(0, c, it);
    }
}

void FillGrid(QTableWidget* grid, const Data& data)
{
    if (grid->columnCount() != ColumnCount || !grid->item(0, 0))
        SetupGrid(grid);
    // Sized up front, so a filling stopped by a read error leaves its remaining rows empty.
    const int wanted = data.lotCount == 0 ? 2 : data.lotCount + 2;
    grid->setRowCount(wanted);
    for (int r = 1; r < wanted; ++r)
        for (int c = 0; c < ColumnCount; ++c)
            grid->setItem(r, c, cell(QString(), ColumnAlignment(c)));
    for (int r = 0; r < data.rows.size(); ++r) {
        const QStringList& cells = data.rows.at(r);
        for (int c = 0; c < ColumnCount && c < cells.size(); ++c)
            grid->item(r + 1, c)->setText(cells.at(c));
    }
}

} // namespace ResultsTable
