#include "uPMCGList.h"

#include "aligngrid.h"
#include "datagrid.h"
#include "designmetrics.h"
#include "formats.h"
#include "gridexport.h"
#include "gridpreview.h"
#include "messages.h"
#include "pubstore.h"
#include "resultstable.h"
#include "uDM.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyle>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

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
    // This window's own widths; the display's table has others.
    Grid->setColumnWidths({31, 73, 174, 74, 34, 74, 85, 74, 92, 30, 39, 90});
    Grid->setColumnElide(1, Qt::ElideMiddle);
    m_wholeWidths = QList<int>(ResultsTable::ColumnCount, 0);
    // A column dragged narrower than its longest figure stops there: the figure stays on one line.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        const int need = m_wholeWidths.value(column);
        if (size < need)
            Grid->horizontalHeader()->resizeSection(column, need);
    });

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
    fitWholeValues(data);
    return data.hasTotals;
}

void TfrmPMCGList::fitWholeValues(const ResultsTable::Data& data)
{
    // The cell delegate's text room is the cell less its grid line and the style's text margin
    // on either side; a pixel more keeps a figure that only just fits from wrapping.
    const QFontMetricsF fm(Grid->font());
    const int pad = 2 * (Grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Grid) + 1) + 1 + 2;
    for (int c = 0; c < ResultsTable::ColumnCount; ++c) {
        int need = 0;
        for (const QStringList& row : data.rows) {
            const QString text = row.value(c);
            if (!text.isEmpty() && (ResultsTable::WholeValues(c) || TextReadsAsNumber(text)))
                need = std::max(need, int(std::ceil(fm.horizontalAdvance(text))) + pad);
        }
        m_wholeWidths[c] = need;
        if (Grid->columnWidth(c) < need)
            Grid->setColumnWidth(c, need);
    }
}

bool ShowPMCGList(QWidget* parent)
{
    TfrmPMCGList dlg(parent);
    if (dlg.ReadyData())
        dlg.exec();
    return true;
}
