#include "uPMCGList.h"

#include "aligngrid.h"
#include "datagrid.h"
#include "designmetrics.h"
#include "gridexport.h"
#include "gridpreview.h"
#include "messages.h"
#include "pubstore.h"
#include "resultsgrid.h"
#include "resultstable.h"
#include "uDM.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

// This window's own widths; the display's table has others.
const QList<int> DesignedWidths = {31, 73, 174, 74, 34, 74, 85, 74, 92, 30, 39, 90};

} // namespace

TfrmPMCGList::TfrmPMCGList(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("拍卖成果表"));
    setSizeGripEnabled(true);

    auto* pubBox = new QGroupBox(QStringLiteral("拍卖公告列表"), this);
    DBGridEh1 = new DataGrid(pubBox);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitleSort(DataGrid::TitleSort::Toggle);
    DBGridEh1->setColumns({DataGridColumn(QStringLiteral("PubCode"), QStringLiteral("公告号"), 90).elideMiddle(),
                           DataGridColumn(QStringLiteral("PMHName"), QStringLiteral("公告主题"), 140)});
    // The list is narrow beside the table: its columns fit its width, the code whole and the
    // announcement's name to at least eight characters, instead of the name lying out of sight.
    DBGridEh1->setFitToWidth(true);
    (new QVBoxLayout(pubBox))->addWidget(DBGridEh1);
    connect(DBGridEh1, &DataGrid::rowChanged, this, [this](int row) {
        if (row >= 0)
            ReadyCountData(DBGridEh1->currentID());
    });

    PanelCGTitle = new QLabel(QStringLiteral("XXXX拍卖会拍卖成果汇总表"), this);
    PanelCGTitle->setObjectName(QStringLiteral("PanelCGTitle"));
    PanelCGTitle->setAlignment(Qt::AlignCenter);
    // An auction's name may be long: on one line it made the window wider than the screen.
    PanelCGTitle->setWordWrap(true);
    QFont big = PanelCGTitle->font();
    big.setPointSize(14);
    big.setBold(true);
    PanelCGTitle->setFont(big);

    Grid = new AlignGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setGridColumnCount(ResultsTable::ColumnCount);
    Grid->setGridRowCount(2);
    for (int c = 0; c < ResultsTable::ColumnCount; ++c) {
        Grid->setCell(0, c, ResultsTable::Headings().at(c));
        Grid->setColumnAlignment(c, ResultsTable::ColumnAlignment(c));
    }
    Grid->setTitleColor(QColor(227, 255, 221));
    Grid->setDefaultRowHeight(36);
    Grid->setWordWrap(true);
    Grid->setColumnWidths(DesignedWidths);
    Grid->setColumnElide(1, Qt::ElideMiddle);
    // The fitting keeps each column as wide as its figures need; the header's own minimum (the
    // widest glyph of the face) would widen the narrow ones past the view's edge.
    Grid->horizontalHeader()->setMinimumSectionSize(1);
    m_minimums = QList<int>(ResultsTable::ColumnCount, 0);
    // A column dragged narrower than its longest figure stops there: the figure stays on one line.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_fitting)
            return;
        const int need = m_minimums.value(column);
        if (size < need)
            Grid->horizontalHeader()->resizeSection(column, need);
        if (m_headerPressed) {
            m_userSized = true;
            fitTable();
        }
    });
    Grid->viewport()->installEventFilter(this);
    Grid->horizontalHeader()->viewport()->installEventFilter(this);

    auto* excel = new QPushButton(QStringLiteral("发送Excel"), this);
    excel->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(QStringLiteral("打印"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    exit->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* b : {excel, Button3, exit})
        b->setAutoDefault(false);
    connect(excel, &QPushButton::clicked, this, [this] { ExportAlignGridToExcel(PanelCGTitle->text(), Grid); });
    connect(Button3, &QPushButton::clicked, this, [this] {
        // Amounts, quantities, units and states print whole, whatever room the window's face gave
        // their columns.
        GridPrintData data = GridPrintFromAlignGrid(PanelCGTitle->text(), *Grid);
        data.widths = printWidths();
        for (int c = 0; c < data.columnCount(); ++c)
            data.whole.append(ResultsTable::WholeValues(c));
        TfrmPreview preview(data, this);
        preview.exec();
    });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(PanelCGTitle);
    right->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(excel);
    buttons->addWidget(Button3);
    buttons->addWidget(exit);
    right->addLayout(buttons);
    auto* h = new QHBoxLayout(this);
    // The table gets the room its columns ask for; the announcement list keeps the rest.
    h->addWidget(pubBox, 1);
    h->addLayout(right, 5);
    ResizeToDesign(this, 1037, 480);
}

bool TfrmPMCGList::ReadyData()
{
    const Result<TRowSet> pubs = PubStore::ReadList(*DM);
    if (!DBGridEh1->SetRows(pubs)) {
        ShowMessageDetailed(MsgKind::Error, Msg::ReadDbError, pubs.error(), this);
        return false;
    }
    return true;
}

bool TfrmPMCGList::ReadyCountData(int pubId)
{
    const ResultsTable::Data data = ResultsTable::Build(*DM, pubId);
    PanelCGTitle->setText(data.title);
    ClearAlignGrid(Grid, false);
    const int rows = int(data.rows.size());
    Grid->setGridRowCount(qMax(2, rows + 1));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < ResultsTable::ColumnCount && c < data.rows.at(r).size(); ++c)
            Grid->setCell(r + 1, c, data.rows.at(r).at(c));
    fitTable();
    return data.hasTotals;
}

void TfrmPMCGList::fitTable()
{
    if (m_fitting)
        return;
    const QScopedValueRollback fitting(m_fitting, true);
    const ResultsTable::TCellPadding pad = ResultsTable::CellPadding(Grid);
    m_minimums = ResultsTable::ColumnMinimums(*Grid->model(), Grid->font(), pad);
    QHeaderView* header = Grid->horizontalHeader();
    QList<int> widths;
    for (int c = 0; c < Grid->columnCount(); ++c)
        widths.append(std::max(header->sectionSize(c), m_minimums.value(c)));
    if (!m_userSized) {
        // Rows grown for their names may bring the scroll bar, which narrows the view: the table
        // is fitted again for the width left when that happens.
        widths = ResultsTable::ShareWidth(Grid->viewport()->width(), m_minimums, DesignedWidths);
        // Too narrow for every figure whole: the table scrolls sideways.
        if (widths.isEmpty())
            widths = m_minimums;
    }
    for (int c = 0; c < widths.size(); ++c)
        if (header->sectionSize(c) != widths.at(c))
            header->resizeSection(c, widths.at(c));
    const QList<int> heights =
        ResultsTable::WrappedRowHeights(*Grid->model(), Grid->font(), pad, widths, Grid->defaultRowHeight(), INT_MAX);
    for (int r = 0; r < heights.size(); ++r)
        Grid->verticalHeader()->resizeSection(r, heights.at(r));
    header->updateGeometry();
}

QList<int> TfrmPMCGList::printWidths() const
{
    QList<int> widths;
    for (int c = 0; c < Grid->columnCount(); ++c)
        widths.append(m_userSized ? Grid->columnWidth(c)
                                  : std::max(DesignWidth(DesignedWidths.value(c), Grid->font()), m_minimums.value(c)));
    return widths;
}

bool TfrmPMCGList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid->viewport() && event->type() == QEvent::Resize)
        fitTable();
    // Only a drag on the titles is the user's own width; the fitting's resizes are not.
    if (watched == Grid->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowPMCGList(QWidget* parent)
{
    TfrmPMCGList dlg(parent);
    if (dlg.ReadyData())
        dlg.exec();
    return true;
}
