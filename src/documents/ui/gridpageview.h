#pragma once
// The pages of a printed list on the screen, one below the other, each painted only while it is
// in view and with the same painter the printer gets: a list of thousands of pages costs no more
// to show than its first, and pages still being laid out appear as they come. Zooms in and out
// and fits the page to the view's width.

#include <QAbstractScrollArea>
#include <QPageLayout>

class GridPrintJob;

class GridPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { FitToWidth, CustomZoom };

    explicit GridPageView(QWidget* parent = nullptr);

    // The pages to show (none for null); the view follows the job as it lays out more.
    void setJob(const GridPrintJob* job);
    int pageCount() const { return m_pages; }   // laid out so far
    ZoomMode zoomMode() const { return m_mode; }
    qreal zoomFactor() const { return m_zoom; }   // screen pixels per pixel of the page at 96 dpi
    QPageLayout::Orientation orientation() const;
    // The page at the middle of the view, from 0.
    int currentPage() const;

public Q_SLOTS:
    void fitToWidth();
    void zoomIn(qreal factor = 1.25);
    void zoomOut(qreal factor = 1.25);
    void setZoomFactor(qreal zoom);
    // Reads the job again: more pages, or its first.
    void updatePages();

Q_SIGNALS:
    // The zoom or the pages changed.
    void previewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeF pageSize() const;   // on the screen, at the zoom
    void setZoom(qreal zoom, ZoomMode mode);
    void updateScrollBars();

    const GridPrintJob* m_job = nullptr;
    ZoomMode m_mode = FitToWidth;
    qreal m_zoom = 1;
    int m_pages = 0;
};
