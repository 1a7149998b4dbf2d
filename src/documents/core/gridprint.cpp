#include "gridprint.h"

#include "formats.h"
#include "stackedtitle.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kDpi = 96.0;
constexpr qreal kMarginMm = 20.0;
constexpr qreal kPad = 3.0;         // between a cell's border and its text, before the scale
constexpr qreal kSlack = 2.0;       // room for the small differences of glyph widths between devices
constexpr qreal kCaptionHeight = 36.0;

qreal mmToPx(qreal mm)
{
    return mm / 25.4 * kDpi;
}

// Sized in pixels of the layout, never in points: the painter's one scale to the device then
// sizes the text with the page. Unhinted, so that widths measured here hold on any device.
QFont gridFont(qreal px, bool bold = false)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

Qt::Alignment qtAlignment(int code)
{
    switch (code) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// The text as it fits `width` (before the scale): numbers whole, other texts cut with "…".
QString fitted(const QString& text, const QFont& font, qreal width)
{
    if (TextReadsAsNumber(text))
        return text;
    const QFontMetricsF fm(font);
    if (fm.horizontalAdvance(text) <= width)
        return text;
    return fm.elidedText(text, Qt::ElideRight, std::max<qreal>(0, width));
}

} // namespace

int GridTitleRowCount(const QString& title)
{
    return int(title.count(QLatin1Char('|'))) + 1;
}

int GridAlignmentCode(int qtAlignment)
{
    if (qtAlignment & Qt::AlignHCenter)
        return 1;
    if (qtAlignment & Qt::AlignRight)
        return 2;
    return 0;
}

void GridPrintData::setTitles(const QStringList& columnTitles)
{
    headerRowCount = 1;
    for (const QString& t : columnTitles)
        headerRowCount = std::max(headerRowCount, GridTitleRowCount(t));
    titles.clear();
    for (const QString& t : columnTitles)
        titles.append(SplitStackedTitle(t, headerRowCount));
}

qreal GridPrintLayout::naturalWidth(int column) const
{
    const int given = m_data.widths.value(column);
    if (given <= 0)
        return 0;
    qreal width = given;
    const QFontMetricsF fm(gridFont(BodyFontPx));
    const bool whole = m_data.whole.value(column);
    auto widen = [&](const QString& text) {
        if (!text.isEmpty() && (whole || TextReadsAsNumber(text)))
            width = std::max(width, fm.horizontalAdvance(text) + 2 * kPad + kSlack);
    };
    for (const QStringList& row : m_data.rows)
        widen(row.value(column));
    widen(m_data.footer.value(column));
    // The column's own (lowest) title is not cut either: a heading cut to "…" names nothing.
    const QString title = m_data.titles.value(column).value(m_data.headerRowCount - 1);
    width = std::max(width, QFontMetricsF(gridFont(BodyFontPx, true)).horizontalAdvance(title) + 2 * kPad + kSlack);
    return width;
}

GridPrintLayout::GridPrintLayout(const GridPrintData& data, const QSizeF& paperMm, GridOrientation orientation)
    : m_data(data)
{
    const QSizeF portraitMm(std::min(paperMm.width(), paperMm.height()), std::max(paperMm.width(), paperMm.height()));
    const qreal margin = mmToPx(kMarginMm);

    qreal total = 0;
    for (int c = 0; c < m_data.columnCount(); ++c) {
        m_width.append(naturalWidth(c));
        total += m_width.last();
    }
    const qreal minScale = MinFontPx / BodyFontPx;
    auto fitScale = [&](qreal bodyWidth) { return total > bodyWidth ? bodyWidth / total : 1.0; };
    const qreal portraitBody = mmToPx(portraitMm.width()) - 2 * margin;
    if (orientation == GridOrientation::Auto)
        m_landscape = fitScale(portraitBody) < minScale;
    else
        m_landscape = orientation == GridOrientation::Landscape;

    m_paperMm = m_landscape ? portraitMm.transposed() : portraitMm;
    m_paper = QSizeF(mmToPx(m_paperMm.width()), mmToPx(m_paperMm.height()));
    m_body = QRectF(margin, margin, m_paper.width() - 2 * margin, m_paper.height() - 2 * margin);
    m_scale = std::max(minScale, fitScale(m_body.width()));

    // Column parts: all visible columns when they fit, else as many as fit after the key column.
    QList<int> visible;
    for (int c = 0; c < m_data.columnCount(); ++c)
        if (m_width.at(c) > 0)
            visible.append(c);
    const qreal room = m_body.width() / m_scale + 0.01;
    if (total <= room || visible.size() < 2) {
        m_parts.append(visible);
    } else {
        const int key = visible.first();
        QList<int> part{key};
        qreal used = m_width.at(key);
        for (int i = 1; i < visible.size(); ++i) {
            const int c = visible.at(i);
            if (used + m_width.at(c) > room && part.size() > 1) {
                m_parts.append(part);
                part = {key};
                used = m_width.at(key);
            }
            part.append(c);
            used += m_width.at(c);
        }
        m_parts.append(part);
    }

    const QFontMetricsF fm(gridFont(BodyFontPx));
    m_rowHeight = std::max<qreal>(m_data.rowHeight, std::ceil(fm.height()) + 2);
    m_captionHeight = m_data.caption.isEmpty() ? 0 : kCaptionHeight;
    const qreal rowH = m_rowHeight * m_scale;
    const qreal roomForRows = m_body.height() - m_captionHeight - m_data.headerRowCount * rowH;
    const int perPage = std::max(1, int(roomForRows / rowH));
    const int rows = m_data.dataRowCount();
    const bool footer = !m_data.footer.isEmpty();
    QList<GridPage> blocks;
    int first = 0;
    do {
        GridPage page;
        page.firstRow = first;
        page.rowCount = std::min(perPage, rows - first);
        first += page.rowCount;
        page.footer = footer && first == rows && page.rowCount < perPage;
        blocks.append(page);
    } while (first < rows);
    if (footer && !blocks.last().footer)
        blocks.append(GridPage{rows, 0, true});
    for (const GridPage& block : blocks)
        for (int part = 0; part < m_parts.size(); ++part) {
            GridPage page = block;
            page.columnPart = part;
            m_pages.append(page);
        }
}

QList<GridPrintLayout::Cell> GridPrintLayout::cells(int index) const
{
    QList<Cell> out;
    if (index < 0 || index >= m_pages.size())
        return out;
    const GridPage& page = m_pages.at(index);
    const QList<int>& part = m_parts.at(page.columnPart);
    QList<qreal> left;
    qreal x = m_body.left();
    for (int c : part) {
        left.append(x);
        x += m_width.at(c) * m_scale;
    }
    const qreal rowH = m_rowHeight * m_scale;
    qreal top = m_body.top();

    if (m_captionHeight > 0) {
        // The title keeps its size unless it is wider than the page; then it shrinks to the
        // legible minimum and is cut below that.
        Cell caption;
        caption.box = {QRectF(m_body.left(), top, m_body.width(), m_captionHeight), m_data.caption, -1, -1};
        caption.align = 1;
        caption.bold = true;
        caption.border = false;
        caption.fontPx = CaptionFontPx;
        const qreal wide = QFontMetricsF(gridFont(CaptionFontPx, true)).horizontalAdvance(m_data.caption);
        const qreal room = m_body.width() - 2 * kPad - kSlack;
        caption.scale = std::max(MinFontPx / CaptionFontPx, std::min<qreal>(1, room / std::max<qreal>(wide, 1)));
        caption.box.text = fitted(m_data.caption, gridFont(CaptionFontPx, true), room / caption.scale);
        out.append(caption);
        top += m_captionHeight;
    }

    auto textCell = [&](const QRectF& rect, const QString& text, int row, int column, int align, bool bold) {
        Cell cell;
        cell.align = align;
        cell.bold = bold;
        cell.scale = m_scale;
        // A whole column's values made it wide enough for each (naturalWidth); titles are fitted.
        const bool whole = row >= 0 && m_data.whole.value(column);
        cell.box = {rect,
                    whole ? text
                          : fitted(text, gridFont(BodyFontPx, bold), rect.width() / m_scale - 2 * kPad - kSlack / 2),
                    row, column};
        return cell;
    };

    // A title's cell runs down over the rows that repeat its text; neighbouring columns whose
    // titles agree down to a level share that level's cell (the band over stacked titles).
    const int levels = m_data.headerRowCount;
    auto piece = [&](int column, int level) { return m_data.titles.value(column).value(level); };
    auto span = [&](int column, int level) {
        int end = level + 1;
        while (end < levels && piece(column, end) == piece(column, level))
            ++end;
        return end - level;
    };
    auto starts = [&](int column, int level) { return level == 0 || piece(column, level) != piece(column, level - 1); };
    auto sameDownTo = [&](int a, int b, int level) {
        for (int l = 0; l <= level; ++l)
            if (piece(a, l) != piece(b, l))
                return false;
        return true;
    };
    // The key column repeated on a later part stands apart from the band next to it.
    const bool repeatedKey = page.columnPart > 0;
    for (int level = 0; level < levels; ++level) {
        for (int i = 0; i < part.size();) {
            const int c = part.at(i);
            if (!starts(c, level)) {
                ++i;
                continue;
            }
            const int down = span(c, level);
            qreal width = m_width.at(c) * m_scale;
            int next = i + 1;
            while (next < part.size() && !(repeatedKey && i == 0)) {
                const int n = part.at(next);
                if (!starts(n, level) || span(n, level) != down || !sameDownTo(c, n, level) || level + down >= levels)
                    break;
                width = left.at(next) + m_width.at(n) * m_scale - left.at(i);
                ++next;
            }
            out.append(textCell(QRectF(left.at(i), top + level * rowH, width, down * rowH), piece(c, level), -1, c, 1,
                                true));
            i = next;
        }
    }
    top += levels * rowH;

    auto row = [&](const QStringList& texts, int rowIndex) {
        for (int i = 0; i < part.size(); ++i) {
            const int c = part.at(i);
            out.append(textCell(QRectF(left.at(i), top, m_width.at(c) * m_scale, rowH), texts.value(c), rowIndex, c,
                                m_data.alignments.value(c), false));
        }
        top += rowH;
    };
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r)
        row(m_data.rows.at(r), r);
    if (page.footer)
        row(m_data.footer, m_data.dataRowCount());
    return out;
}

QList<GridTextBox> GridPrintLayout::textBoxes(int index) const
{
    QList<GridTextBox> boxes;
    for (const Cell& c : cells(index))
        boxes.append(c.box);
    return boxes;
}

void GridPrintLayout::paintPage(QPainter& painter, int index) const
{
    painter.save();
    painter.setPen(QPen(Qt::black, 0.8 * std::max<qreal>(m_scale, 0.75)));
    painter.setBrush(Qt::NoBrush);
    for (const Cell& cell : cells(index)) {
        const QRectF& r = cell.box.rect;
        if (cell.border)
            painter.drawRect(r);
        if (cell.box.text.isEmpty())
            continue;
        painter.save();
        painter.translate(r.topLeft());
        painter.scale(cell.scale, cell.scale);
        painter.setFont(gridFont(cell.fontPx, cell.bold));
        const QRectF inner(kPad, 0, r.width() / cell.scale - 2 * kPad, r.height() / cell.scale);
        painter.drawText(inner, qtAlignment(cell.align) | Qt::AlignVCenter | Qt::TextSingleLine, cell.box.text);
        painter.restore();
    }
    painter.restore();
}

bool GridPrintLayout::print(QPagedPaintDevice& device) const
{
    const QSizeF portrait(std::min(m_paperMm.width(), m_paperMm.height()),
                          std::max(m_paperMm.width(), m_paperMm.height()));
    QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter),
                       m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The one scale from the layout's pixels to the device's dots.
    painter.scale(device.logicalDpiX() / kDpi, device.logicalDpiY() / kDpi);
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !device.newPage())
            return false;
        paintPage(painter, i);
    }
    return painter.end();
}
