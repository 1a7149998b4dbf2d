/*
 * Lays out a private copy of a rich-text document into fixed-size pages at 96 dpi and paints them
 * one at a time, either with a preview painter or scaled onto a paged device. The constructor
 * turns the page's size and margins from millimetres into the paper and body rectangles and
 * adjusts the copy for paper. It then sets the layout's page size to the body, so the layout's
 * page count is the number of body-height slices paintPage draws. paintPage shifts the painter so
 * that one slice of the layout lands in the body rectangle, and print calls it once for each
 * device page after scaling to the device's dpi.
 */
#include "docpages.h"

#include "printfont.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>

namespace {

qreal mmToPx(qreal mm)
{
    // For example, 210 mm gives 210 / 25.4 × 96 ≈ 793.7 px.
    return mm / 25.4 * DocPages::LayoutDpi;
}

} // namespace

QSizeF PaperSizeMm(const RichDocPage& page)
{
    return page.landscape ? page.sizeMm.transposed() : page.sizeMm;
}

DocPages::DocPages(const QTextDocument& source, const QImage& background, const RichDocPage& page)
    : m_doc(source.clone()), m_background(background)
{
    const QSizeF mm = PaperSizeMm(page);
    m_paper = QSizeF(mmToPx(mm.width()), mmToPx(mm.height()));
    // With 20 mm margins on a 210 mm wide sheet, each margin is ≈ 75.6 px and the body is ≈ 793.7
    // − 151.2 = 642.5 px wide.
    m_body = QRectF(QPointF(mmToPx(page.marginsMm.left()), mmToPx(page.marginsMm.top())),
                    QPointF(m_paper.width() - mmToPx(page.marginsMm.right()),
                            m_paper.height() - mmToPx(page.marginsMm.bottom())));
    // The page margins are the document's margins on paper; the editor's own inner margin and a
    // tiled background brush belong to the screen.
    QTextFrameFormat root = m_doc->rootFrame()->frameFormat();
    root.setMargin(0);
    root.setPadding(0);
    root.clearBackground();
    m_doc->rootFrame()->setFrameFormat(root);
    // Laid out in the fonts it is printed in, so that the preview breaks the lines as the paper.
    UsePrintFonts(*m_doc);
    // Paginating on the body size is what makes index × body height the start of each page in
    // paintPage.
    m_doc->setPageSize(m_body.size());
    // An empty source gives 0 pages, even though the layout itself would still report at least one
    // page.
    m_pageCount = source.isEmpty() ? 0 : m_doc->pageCount();
}

DocPages::~DocPages() = default;

void DocPages::paintPage(QPainter& painter, int index) const
{
    // An index out of range paints nothing.
    if (index < 0 || index >= m_pageCount)
        return;
    painter.save();
    // Clipping to the body keeps the next page's lines and an oversized background out of the
    // margins. The background is drawn before the shift by top, so only page 0 shows it.
    painter.setClipRect(m_body, Qt::IntersectClip);
    painter.translate(m_body.topLeft());
    if (index == 0 && !m_background.isNull())
        painter.drawImage(QPointF(0, 0), m_background);
    // With a body 971 px high, page 2 starts at y = 1942 in the single tall layout.
    const qreal top = index * m_body.height();
    painter.translate(0, -top);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(0, top, m_body.width(), m_body.height());
    // Text is drawn black whatever the painter's or the application's palette says.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    m_doc->documentLayout()->draw(&painter, ctx);
    painter.restore();
}

bool DocPages::print(QPagedPaintDevice& device) const
{
    if (m_pageCount <= 0)
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The device's origin is the paper's corner (margins 0): the page margins are ours.
    const qreal sx = device.logicalDpiX() / LayoutDpi;
    const qreal sy = device.logicalDpiY() / LayoutDpi;
    painter.scale(sx, sy);
    for (int i = 0; i < m_pageCount; ++i) {
        // The device starts on its first page, so a new page is requested only before the second
        // and later ones.
        if (i > 0 && !device.newPage())
            return false;
        paintPage(painter, i);
    }
    return painter.end();
}

// "150%" and "150" both give Percent 150; "abc" gives Invalid with 0; "5" gives Invalid with 5, so
// the caller can still see what was typed.
ZoomRequest ParseZoomText(const QString& text)
{
    QString t = text.trimmed();
    if (t == QStringLiteral("自适应页宽"))
        return {ZoomRequest::PageWidth, 0};
    if (t == QStringLiteral("整页显示"))
        return {ZoomRequest::FullPage, 0};
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    bool ok = false;
    int n = t.toInt(&ok);
    if (!ok)
        n = 0;
    if (n < ZoomMin || n > ZoomMax)
        return {ZoomRequest::Invalid, n};
    return {ZoomRequest::Percent, n};
}
