#include "gridprint.h"

#include "stackedtitle.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace {

constexpr qreal kDpi = 96.0;
constexpr qreal kMarginMm = 20.0;

qreal mmToPx(qreal mm)
{
    return mm / 25.4 * kDpi;
}

QFont gridFont(qreal points, bool bold = false)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    f.setBold(bold);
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

GridPrintLayout::GridPrintLayout(const GridPrintData& data, const QSizeF& paperMm) : m_data(data)
{
    m_paper = QSizeF(mmToPx(paperMm.width()), mmToPx(paperMm.height()));
    const qreal margin = mmToPx(kMarginMm);
    m_body = QRectF(margin, margin, m_paper.width() - 2 * margin, m_paper.height() - 2 * margin);

    // Columns wider than the paper together are narrowed in proportion.
    qreal total = 0;
    for (int w : m_data.widths)
        total += std::max(w, 0);
    const qreal scale = total > m_body.width() ? m_body.width() / total : 1.0;
    qreal x = m_body.left();
    for (int w : m_data.widths) {
        m_x.append(x);
        m_w.append(std::max(w, 0) * scale);
        x += m_w.last();
    }

    m_captionHeight = m_data.caption.isEmpty() ? 0 : 36;
    const qreal rowH = std::max(m_data.rowHeight, 8);
    const qreal room = m_body.height() - m_captionHeight - m_data.headerRowCount * rowH;
    const int perPage = std::max(1, int(room / rowH));
    const int rows = m_data.dataRowCount();
    const bool footer = !m_data.footer.isEmpty();
    int first = 0;
    do {
        GridPage page;
        page.firstRow = first;
        page.rowCount = std::min(perPage, rows - first);
        first += page.rowCount;
        page.footer = footer && first == rows && page.rowCount < perPage;
        m_pages.append(page);
    } while (first < rows);
    if (footer && !m_pages.last().footer)
        m_pages.append(GridPage{rows, 0, true});
}

void GridPrintLayout::paintPage(QPainter& painter, int index) const
{
    if (index < 0 || index >= m_pages.size())
        return;
    const GridPage& page = m_pages.at(index);
    painter.save();
    painter.setPen(QPen(Qt::black, 0.8));
    qreal top = m_body.top();
    if (m_captionHeight > 0) {
        painter.setFont(gridFont(14, true));
        painter.drawText(QRectF(m_body.left(), top, m_body.width(), m_captionHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter, m_data.caption);
        top += m_captionHeight;
    }
    paintTitles(painter, top);
    top += m_data.headerRowCount * m_data.rowHeight;
    painter.setFont(gridFont(9));
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) {
        paintRow(painter, m_data.rows.at(r), top);
        top += m_data.rowHeight;
    }
    if (page.footer)
        paintRow(painter, m_data.footer, top);
    painter.restore();
}

void GridPrintLayout::paintRow(QPainter& painter, const QStringList& cells, qreal top) const
{
    for (int c = 0; c < m_data.columnCount(); ++c) {
        if (m_w.at(c) <= 0)
            continue;
        const QRectF cell(m_x.at(c), top, m_w.at(c), m_data.rowHeight);
        painter.drawRect(cell);
        const QString text = c < cells.size() ? cells.at(c) : QString();
        painter.drawText(cell.adjusted(2, 0, -2, 0),
                         qtAlignment(m_data.alignments.value(c)) | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

void GridPrintLayout::paintTitles(QPainter& painter, qreal top) const
{
    painter.setFont(gridFont(9, true));
    const int levels = m_data.headerRowCount;
    const qreal rowH = m_data.rowHeight;
    auto piece = [&](int column, int level) { return m_data.titles.value(column).value(level); };
    // A title's cell runs down over the rows that repeat its text; neighbouring columns whose
    // titles agree down to a level share that level's cell (the band over stacked titles).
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
    for (int level = 0; level < levels; ++level) {
        for (int c = 0; c < m_data.columnCount();) {
            if (m_w.at(c) <= 0 || !starts(c, level)) {
                ++c;
                continue;
            }
            const int down = span(c, level);
            qreal width = m_w.at(c);
            int next = c + 1;
            while (next < m_data.columnCount()) {
                if (m_w.at(next) <= 0) {
                    ++next;
                    continue;
                }
                if (!starts(next, level) || span(next, level) != down || !sameDownTo(c, next, level)
                    || level + down >= levels)
                    break;
                width = m_x.at(next) + m_w.at(next) - m_x.at(c);
                ++next;
            }
            const QRectF cell(m_x.at(c), top + level * rowH, width, down * rowH);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine, piece(c, level));
            c = next;
        }
    }
}

bool GridPrintLayout::print(QPagedPaintDevice& device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.scale(device.logicalDpiX() / kDpi, device.logicalDpiY() / kDpi);
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !device.newPage())
            return false;
        paintPage(painter, i);
    }
    return painter.end();
}
