#include "gridprint.h"

#include "chunkedwork.h"
#include "formats.h"
#include "printfont.h"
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
constexpr int kScanChunk = 4096;    // rows one thread scans for the widest figures at a time

qreal mmToPx(qreal mm)
{
    return mm / 25.4 * kDpi;
}

// Sized in pixels of the layout, never in points: the painter's one scale to the device then
// sizes the text with the page. Unhinted, so that widths measured here hold on any device; for
// paper, so that the PDF's text keeps the codes it shows.
QFont gridFont(qreal px, bool bold = false)
{
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return PrintFont(f);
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

// TextReadsAsNumber where a glance tells: without a digit nothing reads as a number, and
// letters, digits and signs with a digit among them read as a code or a number. -1 where only
// the full pattern tells (a digit among other characters).
int numberAtAGlance(const QString& text)
{
    bool digit = false, plain = true;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        digit = digit || (u >= u'0' && u <= u'9');
        plain = plain && u >= u'!' && u <= u'~';
    }
    return !digit ? 0 : plain ? 1 : -1;
}

bool readsAsNumber(const QString& text)
{
    const int glance = numberAtAGlance(text);
    return glance >= 0 ? glance == 1 : TextReadsAsNumber(text);
}

// Widths of the short texts of a list (numbers, codes, units) by the advances of their
// characters, each character measured once: a list of many thousand rows is measured in a
// fraction of the time that shaping every text would take. Only a text near a limit is
// measured whole.
class TextWidths {
public:
    explicit TextWidths(const QFont& font) : m_metrics(font) {}

    qreal approx(const QString& text)
    {
        qreal sum = 0;
        for (const QChar ch : text) {
            if (ch.isSurrogate())
                return m_metrics.horizontalAdvance(text);
            auto it = m_advance.constFind(ch.unicode());
            if (it == m_advance.cend())
                it = m_advance.insert(ch.unicode(), m_metrics.horizontalAdvance(ch));
            sum += *it;
        }
        return sum;
    }
    qreal exact(const QString& text) const { return m_metrics.horizontalAdvance(text); }
    // Whether the text fits `width` on one line.
    bool fits(const QString& text, qreal width)
    {
        return approx(text) <= width || exact(text) <= width;
    }

private:
    QFontMetricsF m_metrics;
    QHash<char16_t, qreal> m_advance;
};

// The widest of a column's figures: the texts whose advances come near the widest are kept and
// measured whole at the end.
class WidestText {
public:
    void consider(const QString& text, qreal approx)
    {
        if (approx < m_widest - kNear)
            return;
        if (approx > m_widest) {
            m_widest = approx;
            m_near.removeIf([this](const QPair<QString, qreal>& t) { return t.second < m_widest - kNear; });
        }
        if (m_near.size() < kKept && std::none_of(m_near.cbegin(), m_near.cend(), [&](const QPair<QString, qreal>& t) {
                return t.first == text;
            }))
            m_near.append({text, approx});
    }
    void merge(const WidestText& other)
    {
        for (const auto& t : other.m_near)
            consider(t.first, t.second);
    }
    bool found() const { return m_widest >= 0; }
    qreal width(const TextWidths& measure) const
    {
        qreal width = m_widest;
        for (const auto& t : m_near)
            width = std::max(width, measure.exact(t.first));
        return width;
    }

private:
    static constexpr qreal kNear = 1.0;
    static constexpr int kKept = 16;
    qreal m_widest = -1;
    QList<QPair<QString, qreal>> m_near;
};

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

GridPrintLayout::GridPrintLayout() : m_data(std::make_shared<const GridPrintData>()) {}

GridPrintLayout::GridPrintLayout(const GridPrintData& data, const QSizeF& paperMm, GridOrientation orientation)
{
    *this = Geometry(std::make_shared<const GridPrintData>(data), paperMm, orientation);
    appendRows(measureRows(0, m_data->dataRowCount()));
}

GridPrintLayout GridPrintLayout::Geometry(std::shared_ptr<const GridPrintData> data, const QSizeF& paperMm,
                                          GridOrientation orientation)
{
    GridPrintLayout layout;
    layout.m_data = data ? std::move(data) : std::make_shared<const GridPrintData>();
    layout.layOutColumns(paperMm, orientation);
    return layout;
}

void GridPrintLayout::layOutColumns(const QSizeF& paperMm, GridOrientation orientation)
{
    const GridPrintData& d = *m_data;
    const QSizeF portraitMm(std::min(paperMm.width(), paperMm.height()), std::max(paperMm.width(), paperMm.height()));
    const qreal margin = mmToPx(kMarginMm);

    // What each column asks for, before the scale: `least` is what its figures (numbers, codes,
    // a whole column's values) and its own lowest heading need, `natural` its designed width,
    // never below that, and `filled` as much of that as its widest text fills.
    const QFont body = gridFont(BodyFontPx);
    const QFontMetricsF boldMetrics(gridFont(BodyFontPx, true));
    TextWidths measure(body);
    // The widest figure and the widest text of each column, a long list's rows scanned on every
    // core.
    struct Widest {
        WidestText figure, text;
    };
    const int rows = d.dataRowCount();
    QList<QList<Widest>> scanned((rows + kScanChunk - 1) / kScanChunk);
    // Names repeat down a list: the full number pattern, which the threads would queue for,
    // is asked once a name on each.
    auto consider = [&](Widest& widest, const QString& text, int c, TextWidths& widths, QHash<QString, bool>& asked) {
        if (text.isEmpty())
            return;
        const qreal approx = widths.approx(text);
        widest.text.consider(text, approx);
        bool figure = d.whole.value(c);
        if (!figure) {
            const int glance = numberAtAGlance(text);
            if (glance >= 0) {
                figure = glance == 1;
            } else {
                auto it = asked.constFind(text);
                if (it == asked.cend())
                    it = asked.insert(text, TextReadsAsNumber(text));
                figure = *it;
            }
        }
        if (figure)
            widest.figure.consider(text, approx);
    };
    RunChunked(int(scanned.size()), [&](int chunk) {
        TextWidths widths(body);
        QHash<QString, bool> asked;
        QList<Widest> found(d.columnCount());
        const int end = std::min(rows, (chunk + 1) * kScanChunk);
        for (int r = chunk * kScanChunk; r < end; ++r) {
            const QStringList& texts = d.rows.at(r);
            for (int c = 0; c < texts.size() && c < found.size(); ++c)
                if (d.widths.value(c) > 0)
                    consider(found[c], texts.at(c), c, widths, asked);
        }
        scanned[chunk] = std::move(found);
    });
    QList<qreal> least, natural, filled, content;
    for (int c = 0; c < d.columnCount(); ++c) {
        const int given = d.widths.value(c);
        if (given <= 0) {
            least.append(0);
            natural.append(0);
            filled.append(0);
            content.append(0);
            m_width.append(0);
            continue;
        }
        m_visible.append(c);
        Widest widest;
        for (const QList<Widest>& chunk : std::as_const(scanned)) {
            widest.figure.merge(chunk.at(c).figure);
            widest.text.merge(chunk.at(c).text);
        }
        QHash<QString, bool> asked;
        consider(widest, d.footer.value(c), c, measure, asked);
        // The column's own (lowest) title is not cut either: a heading cut to "…" names nothing.
        const QString title = d.titles.value(c).value(d.headerRowCount - 1);
        qreal need = boldMetrics.horizontalAdvance(title);
        if (widest.figure.found())
            need = std::max(need, widest.figure.width(measure));
        least.append(need + 2 * kPad + kSlack);
        natural.append(std::max<qreal>(given, least.last()));
        content.append(widest.text.found() ? widest.text.width(measure) + 2 * kPad + kSlack : 0);
        filled.append(std::clamp(content.last(), least.last(), natural.last()));
        m_width.append(natural.last());
    }
    auto sum = [&](const QList<qreal>& widths) {
        qreal total = 0;
        for (const int c : std::as_const(m_visible))
            total += widths.at(c);
        return total;
    };
    const qreal total = sum(natural);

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

    // Still too wide at the legible font: the columns are narrowed so that a row's cells stay on
    // one sheet. Each keeps what its texts fill, and the room that frees goes first to the texts
    // that would otherwise go over more lines (long names), up to their length, and what is left
    // back to the others in proportion to what they gave up. When the texts fill more than the
    // sheet, every column gives up width in proportion to its own, none below what its figures
    // and heading need, and a name goes over more lines of its cell.
    const qreal fullRoom = m_body.width() / m_scale;
    const qreal room = fullRoom + 0.01;   // what the columns may take, rounding aside
    if (total > room) {
        const qreal filledTotal = sum(filled);
        if (filledTotal <= room) {
            qreal spare = fullRoom - filledTotal;
            qreal wanted = 0;
            for (const int c : std::as_const(m_visible))
                wanted += std::max<qreal>(0, content.at(c) - filled.at(c));
            const qreal toTexts = wanted > 0 ? std::min<qreal>(1, spare / wanted) : 0;
            spare -= wanted * toTexts;
            const qreal back = total > filledTotal ? spare / (total - filledTotal) : 0;
            for (const int c : std::as_const(m_visible))
                m_width[c] = filled.at(c) + std::max<qreal>(0, content.at(c) - filled.at(c)) * toTexts +
                             (natural.at(c) - filled.at(c)) * back;
        } else if (sum(least) <= room) {
            QList<bool> atLeast(d.columnCount(), false);
            qreal k = 1;
            for (bool pinned = true; pinned;) {
                pinned = false;
                qreal fixed = 0, free = 0;
                for (const int c : std::as_const(m_visible))
                    (atLeast.at(c) ? fixed : free) += atLeast.at(c) ? least.at(c) : filled.at(c);
                k = free > 0 ? (fullRoom - fixed) / free : 1;
                for (const int c : std::as_const(m_visible))
                    if (!atLeast.at(c) && filled.at(c) * k < least.at(c)) {
                        atLeast[c] = true;
                        pinned = true;
                    }
            }
            for (const int c : std::as_const(m_visible))
                m_width[c] = atLeast.at(c) ? least.at(c) : filled.at(c) * k;
        } else {
            // The figures alone are wider than the sheet: at their least, the columns continue
            // on further pages, each starting with the key column, so that no sheet holds
            // values without the row they belong to.
            for (const int c : std::as_const(m_visible))
                m_width[c] = least.at(c);
        }
    }

    // Column parts: all visible columns when they fit, else as many as fit after the key column.
    if (sum(m_width) <= room || m_visible.size() < 2) {
        m_parts.append(m_visible);
    } else {
        const int key = m_visible.first();
        QList<int> part{key};
        qreal inPart = m_width.at(key);
        for (int i = 1; i < m_visible.size(); ++i) {
            const int c = m_visible.at(i);
            if (inPart + m_width.at(c) > room && part.size() > 1) {
                m_parts.append(part);
                part = {key};
                inPart = m_width.at(key);
            }
            part.append(c);
            inPart += m_width.at(c);
        }
        m_parts.append(part);
    }

    m_lineHeight = QFontMetricsF(body).height();
    m_rowHeight = std::max<qreal>(d.rowHeight, std::ceil(m_lineHeight) + 2);

    m_captionHeight = 0;
    if (!d.caption.isEmpty()) {
        // The title keeps its size unless it is wider than the page; then it shrinks to the
        // legible minimum and goes over more lines below that.
        const QFont font = gridFont(CaptionFontPx, true);
        const qreal wide = QFontMetricsF(font).horizontalAdvance(d.caption);
        const qreal captionRoom = m_body.width() - 2 * kPad - kSlack;
        m_captionScale =
            std::max(MinFontPx / CaptionFontPx, std::min<qreal>(1, captionRoom / std::max<qreal>(wide, 1)));
        m_captionLines = wrapped(d.caption, font, captionRoom / m_captionScale);
        m_captionHeight = linesHeight(m_captionLines.size(), QFontMetricsF(font).height() * m_captionScale,
                                      kCaptionHeight);
    }
    m_roomForRows = m_body.height() - m_captionHeight - d.headerRowCount * m_rowHeight * m_scale;
}

GridPrintLayout::RowBatch GridPrintLayout::measureRows(int first, int count) const
{
    RowBatch batch;
    batch.first = first;
    const GridPrintData& d = *m_data;
    const int rows = d.dataRowCount();
    if (first < 0 || first > rows)
        return batch;
    const int end = int(std::min<qint64>(rows, qint64(first) + std::max(0, count)));
    const QFont body = gridFont(BodyFontPx);
    TextWidths measure(body);
    // A text wider than its column goes over more lines and its row grows: a name cut short
    // names nobody. Figures and whole columns were given the width they need.
    auto measureRow = [&](const QStringList& texts, int r) {
        qsizetype most = 1;
        for (const int c : std::as_const(m_visible)) {
            const QString text = texts.value(c);
            if (text.isEmpty() || d.whole.value(c))
                continue;
            const qreal room = m_width.at(c) - 2 * kPad - kSlack;
            if (measure.fits(text, room) || readsAsNumber(text))
                continue;
            const QStringList lines = wrapped(text, body, room);
            if (lines.size() > 1) {
                batch.lines.insert(cellKey(r, c), lines);
                most = std::max(most, lines.size());
            }
        }
        batch.heights.append(linesHeight(most, m_lineHeight, m_rowHeight));
    };
    for (int r = first; r < end; ++r)
        measureRow(d.rows.at(r), r);
    if (end == rows)
        measureRow(d.footer, rows);
    return batch;
}

void GridPrintLayout::appendRows(const RowBatch& batch)
{
    if (m_complete || batch.first != rowsMeasured())
        return;
    m_rowHeights.append(batch.heights);
    m_lines.insert(batch.lines);
    // Blocks of rows, each as many as a page's room holds (at least one).
    const int rows = m_data->dataRowCount();
    const int measured = std::min(rows, rowsMeasured());
    for (; m_nextRow < measured; ++m_nextRow) {
        const qreal height = m_rowHeights.at(m_nextRow) * m_scale;
        if (m_block.rowCount > 0 && m_blockUsed + height > m_roomForRows) {
            closeBlock(m_block);
            m_block = GridPage{m_nextRow, 0, false, 0};
            m_blockUsed = 0;
        }
        m_blockUsed += height;
        ++m_block.rowCount;
    }
    if (rowsMeasured() <= rows)
        return;
    // The footer closes the last page when it still fits there, else it has a page of its own.
    const bool footer = !m_data->footer.isEmpty();
    m_block.footer = footer && m_blockUsed + m_rowHeights.at(rows) * m_scale <= m_roomForRows;
    closeBlock(m_block);
    if (footer && !m_block.footer)
        closeBlock(GridPage{rows, 0, true, 0});
    m_complete = true;
}

void GridPrintLayout::closeBlock(const GridPage& block)
{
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
    const GridPrintData& data = *m_data;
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
    const int levels = data.headerRowCount;
    auto piece = [&](int column, int level) { return data.titles.value(column).value(level); };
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
                                data.alignments.value(c), false));
        }
        top += height;
    };
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r)
        row(data.rows.at(r), r);
    if (page.footer)
        row(data.footer, data.dataRowCount());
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

void GridPrintLayout::setUpDevice(QPagedPaintDevice& device) const
{
    const QSizeF portrait(std::min(m_paperMm.width(), m_paperMm.height()),
                          std::max(m_paperMm.width(), m_paperMm.height()));
    QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter),
                       m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

bool GridPrintLayout::print(QPagedPaintDevice& device) const
{
    setUpDevice(device);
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
