/*
 * Builds the print preview for tabular data. It turns a DataGrid or an AlignGrid into print data,
 * lays that data out on A4 in a GridPrintJob owned by the dialog, and shows the pages in a
 * GridPageView with zoom, orientation, print and close. A DataGrid is captured as a snapshot of
 * its columns, rows and on-screen order, and its texts are made by the job through a function. An
 * AlignGrid's texts are copied at once. The view paints from the job, so each time the job is
 * replaced or destroyed the view is detached first.
 */
#include "gridpreview.h"

#include "aligngrid.h"
#include "datagrid.h"
#include "docprinting.h"
#include "gridpageview.h"
#include "gridprintjob.h"
#include "messages.h"
#include "taborder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Every job gets A4 portrait in millimetres; landscape is passed to the job as the orientation,
// not as a different paper.
const QSizeF kPaperMm(210, 297);

} // namespace

GridPrintSnapshot GridPrintSnapshotOf(const QString& title, const DataGrid& grid)
{
    GridPrintSnapshot s;
    GridPrintData& d = s.frame;
    d.caption = title;
    // A grid that reports a row height of zero or less gets 16.
    d.rowHeight = grid.rowHeight() > 0 ? grid.rowHeight() : 16;
    QStringList titles;
    const int columns = grid.columnCount();
    for (int c = 0; c < columns; ++c) {
        const DataGridColumn& col = grid.column(c);
        // A hidden column keeps its place with width 0, so widths, alignments and titles stay
        // lined up by column index.
        d.widths.append(col.Visible ? grid.printWidth(c) : 0);
        Qt::Alignment a = col.Alignment;
        // A column with no alignment of its own takes the alignment of its cell in the first row,
        // when there is one.
        if (!a && grid.model()->rowCount() > 0)
            a = grid.model()->alignment(0, c);
        d.alignments.append(GridAlignmentCode(int(a)));
        titles.append(col.Title);
    }
    d.setTitles(titles);
    if (grid.hasFooter()) {
        for (int c = 0; c < columns; ++c)
            d.footer.append(grid.footerValueText(c));
    }
    s.columns = grid.model()->columns();
    s.rows = grid.model()->rowSet();
    const DataGridSortModel* sorted = grid.sortModel();
    // Each displayed row is mapped through the sort model to its source row: if the sorted grid
    // shows source row 5 first, order[0] is 5, so the snapshot keeps the sort seen on screen.
    s.order.reserve(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r)
        s.order.append(sorted->mapToSource(sorted->index(r, 0)).row());
    return s;
}

GridPrintData GridPrintFromDataGrid(const QString& title, const DataGrid& grid)
{
    // Called without a stop flag, the texts are made here, on the calling thread.
    return GridPrintSnapshotOf(title, grid).texts();
}

GridPrintData GridPrintFromAlignGrid(const QString& title, const AlignGrid& grid)
{
    GridPrintData d;
    d.caption = title;
    d.rowHeight = grid.defaultRowHeight() > 0 ? grid.defaultRowHeight() : 16;
    QStringList titles;
    // Row 0 of the AlignGrid supplies the titles and data starts at row 1, so a grid of 3 rows
    // gives 2 printed rows.
    for (int c = 0; c < grid.gridColumnCount(); ++c) {
        const int w = grid.isColumnHidden(c) ? 0 : grid.columnWidth(c);
        d.widths.append(std::max(w, 0));
        const Qt::Alignment own = grid.columnAlignment(c);
        // A column with no alignment of its own uses the grid's default cell alignment.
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

TfrmPreview::TfrmPreview(const GridPrintData& data, QWidget* parent) : TfrmPreview(parent, data.caption)
{
    // The data is copied into a shared pointer so that setOrientation can give the same texts to a
    // new job.
    m_job = std::make_unique<GridPrintJob>(std::make_shared<const GridPrintData>(data), kPaperMm, m_orientation);
    startJob();
}

TfrmPreview::TfrmPreview(const GridPrintSnapshot& snapshot, QWidget* parent)
    : TfrmPreview(parent, snapshot.frame.caption)
{
    // The snapshot is shared so the job's text function can hold it alive.
    m_snapshot = std::make_shared<const GridPrintSnapshot>(snapshot);
    startJob();
}

// Both public constructors delegate here to build the window, then each creates or starts its own
// job.
TfrmPreview::TfrmPreview(QWidget* parent, const QString& caption)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_caption(caption)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览窗口"));
    // Large enough that a page at its width can be read; never larger than the screen.
    QSize size(1000, 760);
    // For example, an available area of 1280×720 bounds the size to 1152×648, so the window opens
    // at 1000×648.
    if (QScreen* s = screen())
        size = size.boundedTo(s->availableGeometry().size() * 0.9);
    resize(size);
    // Both preview functions create the dialog on the stack, so it must not delete itself on
    // close.
    setAttribute(Qt::WA_DeleteOnClose, false);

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
    m_preview = new GridPageView(this);
    m_preview->setObjectName(QStringLiteral("GridPreviewControl"));
    box->addWidget(m_preview, 1);
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmPreview::Print);
    connect(btnZoomIn, &QToolButton::clicked, m_preview, [this] { m_preview->zoomIn(); });
    connect(btnZoomOut, &QToolButton::clicked, m_preview, [this] { m_preview->zoomOut(); });
    connect(btnPageWidth, &QToolButton::clicked, m_preview, &GridPageView::fitToWidth);
    connect(btnPortrait, &QToolButton::clicked, this, [this] { setOrientation(GridOrientation::Portrait); });
    connect(btnLandscape, &QToolButton::clicked, this, [this] { setOrientation(GridOrientation::Landscape); });
    // Leaving the preview closes the window.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Along the bar to "关闭", then into the pages.
    TabOrderFollowsLayout(this);
}

TfrmPreview::~TfrmPreview()
{
    // The view paints from the job: it lets go first.
    m_preview->setJob(nullptr);
    // The job goes before the snapshot; its text function keeps its own reference to the snapshot.
    m_job.reset();
    m_snapshot.reset();
#ifdef __GLIBC__
    // A long list's texts and rows are freed now and by the caller right after, but the C
    // library keeps freed memory for the process (in every thread's arena): it goes back to the
    // system once the caller is done.
    QTimer::singleShot(0, qApp, [] { malloc_trim(0); });
#endif
}

void TfrmPreview::startJob()
{
    // A job already exists when it was built from data by the constructor or by setOrientation;
    // otherwise it is built from the snapshot, with the snapshot's order giving the row count.
    if (!m_job) {
        // The texts of a grid's rows are made with the layout, on its thread for a long list;
        // once made, another orientation lays out the same texts.
        const std::shared_ptr<const GridPrintSnapshot> snapshot = m_snapshot;
        m_job = std::make_unique<GridPrintJob>(
            [snapshot](const std::atomic_bool& stop) { return snapshot->texts(&stop); }, int(snapshot->order.size()),
            kPaperMm, m_orientation);
    }
    // Each new job is connected in turn; the old job's connection goes away with the old job.
    connect(m_job.get(), &GridPrintJob::pagesAdded, m_preview, &GridPageView::updatePages);
    m_preview->setJob(m_job.get());
}

int TfrmPreview::pageCount() const
{
    return layout().pageCount();
}

const GridPrintLayout& TfrmPreview::layout() const
{
    return m_job->complete();
}

QString TfrmPreview::jobName() const
{
    // With no caption, the job is named after the window title.
    return m_caption.isEmpty() ? windowTitle() : m_caption;
}

void TfrmPreview::setOrientation(GridOrientation orientation)
{
    m_orientation = orientation;
    // The view is detached before the job it paints from is destroyed.
    m_preview->setJob(nullptr);
    std::shared_ptr<const GridPrintData> data = m_job->data();
    m_job.reset();
    // When the old job has its texts, the new job reuses them and the snapshot is dropped;
    // otherwise startJob builds a new job from the snapshot again.
    if (data) {
        m_snapshot.reset();
        m_job = std::make_unique<GridPrintJob>(std::move(data), kPaperMm, m_orientation);
    }
    startJob();
}

bool TfrmPreview::PrintTo(QPrinter& printer) const
{
    const GridPrintLayout& pages = layout();
    // PrintTo prints to a printer the caller supplies, with the paper size of the layout, so
    // landscape pages come out landscape.
    SetUpPrinter(printer, pages.paperSizeMm(), jobName());
    return pages.print(printer);
}

bool TfrmPreview::Print()
{
    const GridPrintLayout& pages = layout();
    QString printer;
    if (!PrintOnDefaultPrinter(
            this, pages.paperSizeMm(), jobName(), [&pages](QPagedPaintDevice& device) { return pages.print(device); },
            &printer))
        return false;
    // The status line names the printer only after the job was handed over.
    lblPrinted->setText(PrintHandedOverMessage.arg(jobName(), printer));
    return true;
}

bool PreviewDBGridEh(QWidget* parent, const QString& title, const DataGrid* grid)
{
    // With no grid, or a grid that is not open, a message is shown and true is still returned.
    if (!grid || !grid->isOpen()) {
        ShowError(QStringLiteral("无查询结果！"), parent);
        return true;
    }
    TfrmPreview w(GridPrintSnapshotOf(title, *grid), parent);
    w.exec();
    return true;
}

bool PreviewAlignGrid(QWidget* parent, const QString& title, const AlignGrid* grid)
{
    // The preview runs modally and true is returned when it closes.
    TfrmPreview w(GridPrintFromAlignGrid(title, *grid), parent);
    w.exec();
    return true;
}
