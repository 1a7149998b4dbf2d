#include "gridprint.h"

#include "formats.h"
#include "stackedtitle.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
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

// A heading as it fits `width` (before the scale): numbers whole, other texts cut with "…".
QString fitted(const QString& text, const QFont& font, qreal width)
{
    if (TextReadsAsNumber(text))
        return text;
    const QFontMetricsF fm(font);
    if (fm.horizontalAdvance(text) <= width)
        return text;
    return fm.elidedText(text, Qt::ElideRight, std::max<qreal>(0, width));
}

// The lines of a text that is wider than `width` (before the scale): broken between words, and
// inside a word only when the word alone is wider (Chinese breaks between any two characters).
// Measured here once, so that every device prints the same lines.
QStringList wrapped(const QString& text, const QFont& font, qreal width)
{
    if (QFontMetricsF(font).horizontalAdvance(text) <= width)
        return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        const QString piece = text.mid(line.textStart(), line.textLength()).trimmed();
        if (!piece.isEmpty())
            lines.append(piece);
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{text} : lines;
}

// Room for `lines` lines of text of line height `lineHeight`, never less than `least`; a block of
// lines keeps a little air above and below it, clear of the borders.
qreal linesHeight(qsizetype lines, qreal lineHeight, qreal least)
{
    return std::max(least, std::ceil(qreal(lines) * lineHeight) + (lines > 1 ? 6 : 2));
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

    const QFont body = gridFont(BodyFontPx);
    const qreal lineHeight = QFontMetricsF(body).height();
    m_rowHeight = std::max<qreal>(m_data.rowHeight, std::ceil(lineHeight) + 2);
    // A text wider than its column goes over more lines and its row grows: a name cut short
    // names nobody. Numbers and whole columns were made wide enough above.
    const int rows = m_data.dataRowCount();
    const bool footer = !m_data.footer.isEmpty();
    for (int r = 0; r <= rows; ++r) {
        const QStringList& texts = r < rows ? m_data.rows.at(r) : m_data.footer;
        qsizetype most = 1;
        for (const int c : std::as_const(visible)) {
            const QString text = texts.value(c);
            if (text.isEmpty() || m_data.whole.value(c) || TextReadsAsNumber(text))
                continue;
            const QStringList lines = wrapped(text, body, m_width.at(c) - 2 * kPad - kSlack);
            if (lines.size() > 1) {
                m_lines.insert(cellKey(r, c), lines);
                most = std::max(most, lines.size());
            }
        }
        m_rowHeights.append(linesHeight(most, lineHeight, m_rowHeight));
    }

    m_captionHeight = 0;
    if (!m_data.caption.isEmpty()) {
        // The title keeps its size unless it is wider than the page; then it shrinks to the
        // legible minimum and goes over more lines below that.
        const QFont font = gridFont(CaptionFontPx, true);
        const qreal wide = QFontMetricsF(font).horizontalAdvance(m_data.caption);
        const qreal room = m_body.width() - 2 * kPad - kSlack;
        m_captionScale = std::max(MinFontPx / CaptionFontPx, std::min<qreal>(1, room / std::max<qreal>(wide, 1)));
        m_captionLines = wrapped(m_data.caption, font, room / m_captionScale);
        m_captionHeight = linesHeight(m_captionLines.size(), QFontMetricsF(font).height() * m_captionScale,
                                      kCaptionHeight);
    }

    // Pages of rows, each as many as its room holds (at least one).
    const qreal roomForRows = m_body.height() - m_captionHeight - m_data.headerRowCount * m_rowHeight * m_scale;
    const qreal footerHeight = footer ? m_rowHeights.last() * m_scale : 0;
    QList<GridPage> blocks;
    int first = 0;
    do {
        GridPage page;
        page.firstRow = first;
        qreal used = 0;
        while (first < rows && (page.rowCount == 0 || used + m_rowHeights.at(first) * m_scale <= roomForRows)) {
            used += m_rowHeights.at(first) * m_scale;
            ++page.rowCount;
            ++first;
        }
        page.footer = footer && first == rows && used + footerHeight <= roomForRows;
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
        Cell caption;
        caption.box = {QRectF(m_body.left(), top, m_body.width(), m_captionHeight), m_captionLines.join(u'\n'), -1, -1};
        caption.lines = m_captionLines;
        caption.align = 1;
        caption.bold = true;
        caption.border = false;
        caption.fontPx = CaptionFontPx;
        caption.scale = m_captionScale;
        out.append(caption);
        top += m_captionHeight;
    }

    // Titles are fitted to their cells (a column is never narrower than its own lowest title);
    // body cells print every line their text was wrapped to.
    auto textCell = [&](const QRectF& rect, const QString& text, int row, int column, int align, bool bold) {
        Cell cell;
        cell.align = align;
        cell.bold = bold;
        cell.scale = m_scale;
        if (row >= 0)
            cell.lines = m_lines.value(cellKey(row, column), QStringList{text});
        else
            cell.lines = {fitted(text, gridFont(BodyFontPx, bold), rect.width() / m_scale - 2 * kPad - kSlack / 2)};
        cell.box = {rect, cell.lines.join(u'\n'), row, column};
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
        const qreal height = m_rowHeights.at(rowIndex) * m_scale;
        for (int i = 0; i < part.size(); ++i) {
            const int c = part.at(i);
            out.append(textCell(QRectF(left.at(i), top, m_width.at(c) * m_scale, height), texts.value(c), rowIndex, c,
                                m_data.alignments.value(c), false));
        }
        top += height;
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
        const QFont font = gridFont(cell.fontPx, cell.bold);
        painter.setFont(font);
        // The lines as a block in the middle of the cell, each where the layout measured it.
        const qreal lineHeight = QFontMetricsF(font).height();
        const qreal width = r.width() / cell.scale - 2 * kPad;
        qreal y = (r.height() / cell.scale - lineHeight * cell.lines.size()) / 2;
        for (const QString& line : cell.lines) {
            painter.drawText(QRectF(kPad, y, width, lineHeight), qtAlignment(cell.align) | Qt::AlignVCenter | Qt::TextSingleLine,
                             line);
            y += lineHeight;
        }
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
