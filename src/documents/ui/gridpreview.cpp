#include "gridpreview.h"

#include "aligngrid.h"
#include "datagrid.h"
#include "docprinting.h"
#include "messages.h"
#include "taborder.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QSizeF kPaperMm(210, 297);

} // namespace

GridPrintData GridPrintFromDataGrid(const QString& title, const DataGrid& grid)
{
    GridPrintData d;
    d.caption = title;
    d.rowHeight = grid.rowHeight() > 0 ? grid.rowHeight() : 16;
    QStringList titles;
    const int columns = grid.columnCount();
    for (int c = 0; c < columns; ++c) {
        const DataGridColumn& col = grid.column(c);
        d.widths.append(col.Visible ? grid.printWidth(c) : 0);
        Qt::Alignment a = col.Alignment;
        if (!a && grid.model()->rowCount() > 0)
            a = grid.model()->alignment(0, c);
        d.alignments.append(GridAlignmentCode(int(a)));
        titles.append(col.Title);
    }
    d.setTitles(titles);
    // The cells as the grid shows them (every column's display format); a code column shows
    // its text, and a code without one prints as it is stored.
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            QString text = grid.displayText(r, c);
            if (grid.column(c).isCodeColumn()) {
                bool found = false;
                const QVariant code = grid.value(r, c);
                const QString coded = grid.codeText(c, code, &found);
                text = found ? coded : DataGridValueText(code);
            }
            cells.append(text);
        }
        d.rows.append(cells);
    }
    if (grid.hasFooter()) {
        for (int c = 0; c < columns; ++c)
            d.footer.append(grid.footerValueText(c));
    }
    return d;
}

GridPrintData GridPrintFromAlignGrid(const QString& title, const AlignGrid& grid)
{
    GridPrintData d;
    d.caption = title;
    d.rowHeight = grid.defaultRowHeight() > 0 ? grid.defaultRowHeight() : 16;
    QStringList titles;
    for (int c = 0; c < grid.gridColumnCount(); ++c) {
        const int w = grid.isColumnHidden(c) ? 0 : grid.columnWidth(c);
        d.widths.append(std::max(w, 0));
        const Qt::Alignment own = grid.columnAlignment(c);
        d.alignments.append(own ? GridAlignmentCode(int(own)) : GridAlignmentCode(int(grid.defaultCellAlignment())));
        titles.append(grid.cell(0, c));
    }
    d.setTitles(titles);
    for (int r = 1; r < grid.gridRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.gridColumnCount(); ++c)
            cells.append(grid.cell(r, c));
        d.rows.append(cells);
    }
    return d;
}

TfrmPreview::TfrmPreview(const GridPrintData& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_data(data), m_layout(data, kPaperMm)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览窗口"));
    // Large enough that a page at its width can be read; never larger than the screen.
    QSize size(1000, 760);
    if (QScreen* s = screen())
        size = size.boundedTo(s->availableGeometry().size() * 0.9);
    resize(size);
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_printer = new QPrinter(QPrinter::ScreenResolution);
    SetUpPrinter(*m_printer, m_layout.paperSizeMm(), jobName());

    auto* box = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    cmdPrint = new QPushButton(QStringLiteral("打印"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* b : {cmdPrint, cmdClose})
        b->setAutoDefault(false);
    auto tool = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        return b;
    };
    btnZoomIn = tool("btnZoomIn", QStringLiteral("放大"));
    btnZoomOut = tool("btnZoomOut", QStringLiteral("缩小"));
    btnPageWidth = tool("btnPageWidth", QStringLiteral("适合页宽"));
    btnPortrait = tool("btnPortrait", QStringLiteral("纵向"));
    btnLandscape = tool("btnLandscape", QStringLiteral("横向"));
    bar->addWidget(cmdPrint);
    for (QToolButton* b : {btnZoomIn, btnZoomOut, btnPageWidth, btnPortrait, btnLandscape})
        bar->addWidget(b);
    bar->addStretch(1);
    lblPrinted = new QLabel(this);
    lblPrinted->setObjectName(QStringLiteral("lblPrinted"));
    bar->addWidget(lblPrinted);
    bar->addWidget(cmdClose);
    box->addLayout(bar);
    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName(QStringLiteral("GridPreviewControl"));
    // Fitted to the page's width, a page about as high as the view needs the vertical scroll bar
    // only while the bar is hidden: showing it narrows the page, which then fits, which hides it
    // again, and the preview refits without end and starves every timer. The bar's room is kept
    // for good, so the width the page is fitted to never changes with it.
    if (auto* view = m_preview->findChild<QGraphicsView*>())
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_preview->fitToWidth();
    box->addWidget(m_preview, 1);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &TfrmPreview::paintOn);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmPreview::Print);
    connect(btnZoomIn, &QToolButton::clicked, m_preview, [this] { m_preview->zoomIn(); });
    connect(btnZoomOut, &QToolButton::clicked, m_preview, [this] { m_preview->zoomOut(); });
    connect(btnPageWidth, &QToolButton::clicked, m_preview, &QPrintPreviewWidget::fitToWidth);
    connect(btnPortrait, &QToolButton::clicked, this, [this] { setOrientation(GridOrientation::Portrait); });
    connect(btnLandscape, &QToolButton::clicked, this, [this] { setOrientation(GridOrientation::Landscape); });
    // Leaving the preview closes the window.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Along the bar to "关闭", then into the pages.
    TabOrderFollowsLayout(this);
}

TfrmPreview::~TfrmPreview()
{
    delete m_preview;
    delete m_printer;
}

int TfrmPreview::pageCount() const
{
    return m_layout.pageCount();
}

QString TfrmPreview::jobName() const
{
    return m_data.caption.isEmpty() ? windowTitle() : m_data.caption;
}

void TfrmPreview::setOrientation(GridOrientation orientation)
{
    m_orientation = orientation;
    relayout();
}

void TfrmPreview::relayout()
{
    m_layout = GridPrintLayout(m_data, kPaperMm, m_orientation);
    SetUpPrinter(*m_printer, m_layout.paperSizeMm(), jobName());
    m_preview->updatePreview();
}

void TfrmPreview::paintOn(QPrinter* printer)
{
    m_layout.print(*printer);
}

bool TfrmPreview::PrintTo(QPrinter& printer) const
{
    SetUpPrinter(printer, m_layout.paperSizeMm(), jobName());
    return m_layout.print(printer);
}

bool TfrmPreview::Print()
{
    QString printer;
    if (!PrintOnDefaultPrinter(
            this, m_layout.paperSizeMm(), jobName(), [this](QPagedPaintDevice& device) { return m_layout.print(device); },
            &printer))
        return false;
    lblPrinted->setText(PrintHandedOverMessage.arg(jobName(), printer));
    return true;
}

bool PreviewDBGridEh(QWidget* parent, const QString& title, const DataGrid* grid)
{
    if (!grid || !grid->isOpen()) {
        ShowError(QStringLiteral("无查询结果！"), parent);
        return true;
    }
    TfrmPreview w(GridPrintFromDataGrid(title, *grid), parent);
    w.exec();
    return true;
}

bool PreviewAlignGrid(QWidget* parent, const QString& title, const AlignGrid* grid)
{
    TfrmPreview w(GridPrintFromAlignGrid(title, *grid), parent);
    w.exec();
    return true;
}
