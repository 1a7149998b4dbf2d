/*
 * Lays out cell text with QTextLayout instead of the style's own wrapping, so the same lines can
 * be painted and reported. fitted() measures the style's text rectangle, works out how many lines
 * fit, and joins FitTextLines' result with LineSeparator. paint() draws that text with wrapping
 * turned off. shownText() runs the same path for an index and turns the separators into "\n".
 */
#include "celltext.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

const QChar ZeroWidthSpace(0x200B);

// Used for elided single lines: every break becomes a space and the inserted zero-width spaces are
// removed.
QString OneLine(QString text)
{
    text.remove(ZeroWidthSpace);
    text.replace(u'\n', u' ');
    text.replace(QChar::LineSeparator, u' ');
    text.replace(QChar::ParagraphSeparator, u' ');
    return text;
}

// Drops the trailing spaces and the line separator that ended a wrapped line.
QString WithoutTrailingBreaks(QString line)
{
    line.remove(ZeroWidthSpace);
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator))
        line.chop(1);
    return line;
}

} // namespace

QStringList FitTextLines(const QString& text, const QFont& font, int width, int maxLines, bool wrap,
                         Qt::TextElideMode mode)
{
    const QFontMetrics fm(font);
    width = std::max(0, width);
    if (!wrap)
        return {fm.elidedText(OneLine(text), mode, width)};

    QString source = text;
    // Newlines become LineSeparator so that QTextLayout makes forced breaks inside one paragraph.
    source.replace(u'\n', QChar::LineSeparator);
    // A code breaks best after its hyphens ("HD2026018-" over "001"), which the line-breaking
    // rules do not offer before a digit; a zero-width space there does, and goes again below.
    static const QRegularExpression hyphen(QStringLiteral("-(?=\\S)"));
    source.replace(hyphen, QStringLiteral("-") + ZeroWidthSpace);
    QTextLayout layout(source, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        starts.append(line.textStart());
    }
    layout.endLayout();
    // With no laid-out line, a single empty line is returned.
    if (starts.isEmpty())
        return {QString()};

    // A maxLines of 0 or below keeps every line.
    const int kept = maxLines > 0 ? std::min<int>(maxLines, starts.size()) : int(starts.size());
    QStringList lines;
    for (int i = 0; i < kept; ++i) {
        // Each line runs up to the start of the next one; the last runs to the end of the text.
        const int end = i + 1 < starts.size() ? starts.at(i + 1) : int(source.size());
        lines.append(WithoutTrailingBreaks(source.mid(starts.at(i), end - starts.at(i))));
    }
    if (kept < starts.size())
        lines.last() = fm.elidedText(OneLine(source.mid(starts.at(kept - 1))), mode, width);
    return lines;
}

CellTextDelegate::CellTextDelegate(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}

QString CellTextDelegate::fitted(const QStyleOptionViewItem& option) const
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The text area and the side margins the style's own item drawing uses.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const bool wrap = option.features & QStyleOptionViewItem::WrapText;
    // Example: a text area 40 px high with 15 px line spacing gives floor(2.67) = 2 lines; an area
    // lower than one line still gets one.
    const int lines = wrap ? std::max(1, int(std::floor(area.height() / QFontMetricsF(option.font).lineSpacing()))) : 1;
    return FitTextLines(option.text, option.font, area.width() - 2 * margin, lines, wrap, option.textElideMode)
        .join(QChar::LineSeparator);
}

void CellTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text = fitted(opt);
    // The lines are laid out already; the style only draws them.
    opt.features &= ~QStyleOptionViewItem::WrapText;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QString CellTextDelegate::shownText(const QModelIndex& index, QStyleOptionViewItem viewOption) const
{
    if (!index.isValid())
        return {};
    // The rectangle is set from the view first, so that fitted() measures the cell at its current
    // size.
    viewOption.rect = m_view->visualRect(index);
    initStyleOption(&viewOption, index);
    QString text = fitted(viewOption);
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}
