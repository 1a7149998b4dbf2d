#pragma once
// Cell text that the grids lay out themselves instead of leaving it to the style, so that what a
// cell shows is known: wrapped into the lines that fit where the grid wraps, and cut where the
// column says (the middle of a code, the end of a name) when even that is not enough.

#include <QFont>
#include <QStringList>
#include <QStyledItemDelegate>

class QTableView;

// The lines `text` takes in `font` within `width` pixels. With `wrap` it breaks at word
// boundaries (Chinese text between any two characters), and inside a word that is wider than
// the line; at most `maxLines` lines are kept (0: no limit) and the last one kept loses
// characters by `mode` when text is left over. Without `wrap` it is one line cut by `mode`.
QStringList FitTextLines(const QString& text, const QFont& font, int width, int maxLines, bool wrap,
                         Qt::TextElideMode mode);

// The delegate of the program's table views: draws each cell's text as FitTextLines lays it out
// in the cell's text area and can say what that text is.
class CellTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CellTextDelegate(QTableView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What the cell shows at its current size, its lines joined by "\n". `viewOption` is the
    // view's own item option (QAbstractItemView::initViewItemOption), as paint() gets it.
    QString shownText(const QModelIndex& index, QStyleOptionViewItem viewOption) const;

private:
    QString fitted(const QStyleOptionViewItem& option) const;

    QTableView* m_view;
};
