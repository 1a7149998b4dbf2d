#include "gridpageview.h"

#include "gridprintjob.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 12;              // around and between the pages, screen pixels
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8;

} // namespace

GridPageView::GridPageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // Fitted to the width, a page about as high as the view would need the vertical bar only
    // while it is hidden: showing it narrows the page, which then fits and hides it again. Its
    // room is kept for good, so the width the page is fitted to never changes with it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void GridPageView::setJob(const GridPrintJob* job)
{
    m_job = job;
    verticalScrollBar()->setValue(0);
    updatePages();
}

QPageLayout::Orientation GridPageView::orientation() const
{
    return m_job && m_job->landscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QSizeF GridPageView::pageSize() const
{
    const QSizeF paper = m_job ? m_job->paperSize() : QSizeF(794, 1123);
    return paper * m_zoom;
}

int GridPageView::currentPage() const
{
    const qreal step = pageSize().height() + kGap;
    const qreal middle = verticalScrollBar()->value() + viewport()->height() / 2.0 - kGap;
    return std::clamp(int(middle / std::max<qreal>(step, 1)), 0, std::max(0, m_pages - 1));
}

void GridPageView::updatePages()
{
    const int pages = m_job ? m_job->pagesReady() : 0;
    const bool first = m_pages == 0 && pages > 0;
    m_pages = pages;
    // The paper is known with the first page; fitting waits for it.
    if (m_mode == FitToWidth && (first || pages == 0))
        fitToWidth();
    updateScrollBars();
    viewport()->update();
    Q_EMIT previewChanged();
}

void GridPageView::fitToWidth()
{
    const qreal width = m_job ? m_job->paperSize().width() : 794;
    setZoom((viewport()->width() - 2 * kGap) / std::max<qreal>(width, 1), FitToWidth);
}

void GridPageView::zoomIn(qreal factor)
{
    setZoom(m_zoom * factor, CustomZoom);
}

void GridPageView::zoomOut(qreal factor)
{
    setZoom(m_zoom / factor, CustomZoom);
}

void GridPageView::setZoomFactor(qreal zoom)
{
    setZoom(zoom, CustomZoom);
}

void GridPageView::setZoom(qreal zoom, ZoomMode mode)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_mode = mode;
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    // The same place of the list stays in the middle of the view.
    QScrollBar* bar = verticalScrollBar();
    const qreal middle = (bar->value() + viewport()->height() / 2.0) / m_zoom;
    m_zoom = zoom;
    updateScrollBars();
    bar->setValue(int(std::lround(middle * m_zoom - viewport()->height() / 2.0)));
    viewport()->update();
    Q_EMIT previewChanged();
}

void GridPageView::updateScrollBars()
{
    const QSizeF page = pageSize();
    const int width = int(std::ceil(page.width() - 0.01)) + 2 * kGap;
    const int height = m_pages * (int(std::ceil(page.height())) + kGap) + kGap;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
}

void GridPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_mode == FitToWidth)
        fitToWidth();
    updateScrollBars();
}

void GridPageView::paintEvent(QPaintEvent* event)
{
    if (!m_job || m_pages == 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QSizeF page = pageSize();
    const int step = int(std::ceil(page.height())) + kGap;
    const int width = int(std::ceil(page.width() - 0.01)) + 2 * kGap;
    const qreal left = std::max(kGap, (viewport()->width() - width) / 2 + kGap) - horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    // Only the pages in view are painted, each from the layout as it stands.
    const int first = std::max(0, (top + dirty.top() - kGap) / std::max(step, 1));
    for (int i = first; i < m_pages; ++i) {
        const QRectF rect(left, kGap + qreal(i) * step - top, page.width(), page.height());
        if (rect.top() > dirty.bottom())
            break;
        painter.fillRect(rect.translated(2, 2), palette().shadow());
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect);
        painter.translate(rect.topLeft());
        painter.scale(m_zoom, m_zoom);
        m_job->paintPage(painter, i);
        painter.restore();
    }
}
