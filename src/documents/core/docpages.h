#pragma once
// A rich-text document laid out into pages for the preview and the printer: 20 mm margins on
// every side of an A4 sheet unless the document says otherwise, a background picture drawn once
// at the top left of the first page's text area. Pages are laid out in pixels at 96 dpi and
// painted scaled onto any device, so the preview and the paper break the lines alike.

#include "richdoc.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

class DocPages {
public:
    static constexpr qreal LayoutDpi = 96.0;

    DocPages(const QTextDocument& source, const QImage& background = {}, const RichDocPage& page = {});
    ~DocPages();

    // 0 for a document without content: it is neither shown nor printed.
    int pageCount() const { return m_pageCount; }
    QSizeF paperSize() const { return m_paper; }   // pixels at 96 dpi
    QRectF bodyRect() const { return m_body; }     // the text area inside the margins

    // Paints page `index` (from 0) with the painter's units in pixels at 96 dpi, the paper's top
    // left at the origin.
    void paintPage(QPainter& painter, int index) const;

    // Prints every page on the device (a printer or a PDF writer set to the paper). False when
    // there is nothing to print or the device cannot be painted on.
    bool print(QPagedPaintDevice& device) const;

private:
    std::unique_ptr<QTextDocument> m_doc;
    QImage m_background;
    QSizeF m_paper;
    QRectF m_body;
    int m_pageCount = 0;
};

// What the zoom box of the document preview asks for.
struct ZoomRequest {
    enum Kind { Percent, PageWidth, FullPage, Invalid } kind = Invalid;
    int percent = 0;
};
constexpr int ZoomMin = 10;
constexpr int ZoomMax = 500;
// "自适应页宽", "整页显示", or a whole number 10..500 with one optional trailing "%".
ZoomRequest ParseZoomText(const QString& text);

// The paper's size in millimetres as laid (landscape turns it).
QSizeF PaperSizeMm(const RichDocPage& page);
