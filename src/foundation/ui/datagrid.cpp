#include "datagrid.h"

#include "celltext.h"
#include "designmetrics.h"
#include "stackedtitle.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Stacked header

StackedHeaderView::StackedHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignCenter);
    // A band spans several sections, so a change to one of them repaints its neighbours too.
    connect(this, &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
    connect(this, &QHeaderView::sectionMoved, this, [this] { viewport()->update(); });
}

QString StackedHeaderView::titleOf(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
}

int StackedHeaderView::levelCount() const
{
    int levels = 1;
    for (int i = 0; i < count(); ++i)
        if (!isSectionHidden(i))
            levels = std::max(levels, int(titleOf(i).count(u'|')) + 1);
    return levels;
}

int StackedHeaderView::levelHeight() const
{
    return fontMetrics().height() + 8;
}

QStringList StackedHeaderView::SplitTitle(const QString& title, int levels)
{
    return SplitStackedTitle(title, levels);
}

void StackedHeaderView::setTitleColor(const QColor& color)
{
    m_titleColor = color;
    viewport()->update();
}

void StackedHeaderView::setSortMarker(int logicalIndex, Marker marker)
{
    m_markerSection = marker == Marker::None ? -1 : logicalIndex;
    m_marker = m_markerSection < 0 ? Marker::None : marker;
    viewport()->update();
}

void StackedHeaderView::setTitleWrap(bool on)
{
    m_wrap = on;
    updateGeometry();
    viewport()->update();
}

QString StackedHeaderView::fittedTitle(const QString& text, const QRect& textRect) const
{
    const int lines = m_wrap ? std::max(1, textRect.height() / fontMetrics().lineSpacing()) : 1;
    return FitTextLines(text, font(), textRect.width(), lines, m_wrap, Qt::ElideRight).join(u'\n');
}

int StackedHeaderView::ownTitleHeight(int logicalIndex) const
{
    const QStringList parts = titleOf(logicalIndex).split(u'|');
    const int levels = levelCount();
    const QString own = parts.mid(std::min<int>(parts.size(), levels) - 1).join(u'|');
    const int lines = int(FitTextLines(own, font(), sectionSize(logicalIndex) - 6, 0, true, Qt::ElideRight).size());
    return lines * fontMetrics().lineSpacing() + 8;
}

QSize StackedHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    int height = levelCount() * levelHeight();
    if (m_wrap) {
        // The bands keep one line each; the lowest level takes what its longest title needs.
        // A title with fewer levels than the others spans the bands' rows too.
        const int bands = (levelCount() - 1) * levelHeight();
        for (int i = 0; i < count(); ++i)
            if (!isSectionHidden(i)) {
                const int own = ownTitleHeight(i);
                const bool spans = titleOf(i).count(u'|') + 1 < levelCount();
                height = std::max(height, spans ? own : bands + own);
            }
    }
    s.setHeight(height);
    return s;
}

QString StackedHeaderView::shownTitle(int logicalIndex) const
{
    if (logicalIndex < 0 || logicalIndex >= count() || isSectionHidden(logicalIndex))
        return {};
    const QStringList parts = titleOf(logicalIndex).split(u'|');
    const int levels = levelCount();
    const int shown = std::min<int>(parts.size(), levels);
    const int total = height() > 0 ? height() : sizeHint().height();
    const int lh = std::min(levelHeight(), std::max(1, total / levels));
    const int top = (shown - 1) * lh;
    const QRect textRect(3, top, sectionSize(logicalIndex) - 6, total - top);
    return fittedTitle(parts.mid(shown - 1).join(u'|'), textRect);
}

QSize StackedHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    int widest = 0;
    for (const QString& part : titleOf(logicalIndex).split(u'|'))
        widest = std::max(widest, fontMetrics().horizontalAdvance(part));
    return QSize(widest + 12, levelCount() * levelHeight());
}

QRect StackedHeaderView::bandRect(int logicalIndex, const QStringList& parts, int level) const
{
    const QStringList prefix = parts.mid(0, level + 1);
    auto sameBand = [&](int logical) {
        if (isSectionHidden(logical))
            return true;   // zero width: look past it
        const QStringList p = titleOf(logical).split(u'|');
        return p.size() > level + 1 && p.mid(0, level + 1) == prefix;
    };
    int first = visualIndex(logicalIndex), last = first;
    while (first > 0 && sameBand(this->logicalIndex(first - 1)))
        --first;
    while (last < count() - 1 && sameBand(this->logicalIndex(last + 1)))
        ++last;
    // Hidden sections at either end of the run do not belong to it.
    while (first < last && isSectionHidden(this->logicalIndex(first)))
        ++first;
    while (last > first && isSectionHidden(this->logicalIndex(last)))
        --last;
    const int lFirst = this->logicalIndex(first), lLast = this->logicalIndex(last);
    const int x1 = sectionViewportPosition(lFirst);
    const int x2 = sectionViewportPosition(lLast) + sectionSize(lLast);
    return QRect(x1, 0, x2 - x1, 0);
}

void StackedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);

    const int levels = levelCount();
    // A header grown for wrapped titles gives the extra room to the columns' own titles.
    const int lh = std::min(levelHeight(), std::max(1, rect.height() / levels));
    const QStringList parts = titleOf(logicalIndex).split(u'|');
    const int shown = std::min<int>(parts.size(), levels);
    const QColor bg = m_titleColor.isValid() ? m_titleColor : palette().button().color();
    const QColor line = palette().mid().color();
    const QColor fg = palette().buttonText().color();

    for (int level = 0; level < shown; ++level) {
        const int top = rect.top() + level * lh;
        QRect cell;
        QString text;
        if (level == shown - 1) {
            // The column's own title fills everything below its bands.
            cell = QRect(rect.left(), top, rect.width(), rect.bottom() - top + 1);
            text = parts.mid(level).join(u'|');
        } else {
            const QRect band = bandRect(logicalIndex, parts, level);
            cell = QRect(band.left(), top, band.width(), lh);
            text = parts.at(level);
        }
        painter->fillRect(cell, bg);
        painter->setPen(line);
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
        QRect textRect = cell.adjusted(3, 0, -3, 0);
        if (level == shown - 1 && logicalIndex == m_markerSection && m_marker != Marker::None) {
            const int mx = cell.right() - 12, my = cell.center().y() - 2;
            QPolygon tri;
            if (m_marker == Marker::Down)
                tri << QPoint(mx, my) << QPoint(mx + 8, my) << QPoint(mx + 4, my + 5);
            else
                tri << QPoint(mx, my + 5) << QPoint(mx + 8, my + 5) << QPoint(mx + 4, my);
            painter->setBrush(fg);
            painter->setPen(Qt::NoPen);
            painter->drawPolygon(tri);
            textRect.setRight(mx - 2);
        }
        painter->setPen(fg);
        if (level == shown - 1)
            painter->drawText(textRect, Qt::AlignCenter, fittedTitle(text, textRect));
        else
            painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// The table view and the footer

namespace {

class DataGridView : public QTableView {
public:
    explicit DataGridView(DataGrid* grid) : QTableView(grid), m_grid(grid)
    {
        // Which moves of the bar are steps: its arrows, its groove and the wheel over it. Its
        // handle dragged is not, nor a jump to its end.
        connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
            m_barStep = action != QAbstractSlider::SliderToMaximum &&
                        !(action == QAbstractSlider::SliderMove && verticalScrollBar()->isSliderDown());
            if (m_barStep)
                QMetaObject::invokeMethod(this, [this] { m_barStep = false; }, Qt::QueuedConnection);
        });
    }

    QStyleOptionViewItem itemOption() const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_grid->currentRow() >= 0) {
            Q_EMIT m_grid->chosen(m_grid->currentRow());
            e->accept();
            return;
        }
        // Ctrl+End goes to the list's last row, not to the last one read so far.
        if (e->key() == Qt::Key_End && (e->modifiers() & Qt::ControlModifier))
            readRest();
        const QScopedValueRollback stepping(m_stepping, true);
        QTableView::keyPressEvent(e);
    }

    void wheelEvent(QWheelEvent* e) override
    {
        const QScopedValueRollback stepping(m_stepping, true);
        QTableView::wheelEvent(e);
    }

    // The view moving the bar itself, to bring a row into view or for a new range, is a step too.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override
    {
        const QScopedValueRollback stepping(m_stepping, true);
        QTableView::scrollTo(index, hint);
    }

    void updateGeometries() override
    {
        const QScopedValueRollback stepping(m_stepping, true);
        QTableView::updateGeometries();
    }

    // A list that reads its rows as it is scrolled reads the next part when a step brings its
    // end into view; its bar dragged or set to the end brings the list's own end.
    void verticalScrollbarValueChanged(int value) override
    {
        QScrollBar* bar = verticalScrollBar();
        if (value == bar->maximum() && !m_stepping && !m_barStep && model() && model()->canFetchMore({})) {
            readRest();
            bar->setValue(bar->maximum());
            if (bar->value() != value)
                return;   // handled as the bar moved on
        }
        QTableView::verticalScrollbarValueChanged(value);
    }

private:
    void readRest()
    {
        m_grid->readRest();
        // The bar's range follows the new rows now, not at the next layout.
        updateGeometries();
    }

    DataGrid* m_grid;
    bool m_stepping = false;
    bool m_barStep = false;
};

} // namespace

// Cuts each cell where its column says.
class DataGridDelegate : public CellTextDelegate {
public:
    DataGridDelegate(QTableView* view, DataGrid* grid) : CellTextDelegate(view), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        CellTextDelegate::initStyleOption(option, index);
        if (index.column() >= 0 && index.column() < m_grid->columnCount())
            option->textElideMode = m_grid->column(index.column()).Elide;
    }

public:
    // What a cell of `index` takes beside its text: the style's item margins and the
    // delegate's own, as the text is fitted when drawn.
    int sideRoom(const QModelIndex& index, QStyleOptionViewItem option, int height) const
    {
        const int width = 200;
        option.rect = QRect(0, 0, width, height);
        initStyleOption(&option, index);
        const QWidget* widget = option.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        // The grid line takes a pixel of the column, and a text's advance may round up by one.
        const int gridLine = m_grid->view()->showGrid() ? 1 : 0;
        return width - (area.width() - 2 * margin) + gridLine + 1;
    }

private:
    DataGrid* m_grid;
};

class DataGridFooter : public QWidget {
public:
    explicit DataGridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid) {}

    QSize sizeHint() const override { return QSize(100, m_grid->rowHeight()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor bg = palette().button().color();
        p.fillRect(rect(), bg);
        QTableView* v = m_grid->m_view;
        StackedHeaderView* h = m_grid->m_header;
        const int x0 = v->x() + v->viewport()->x() - x();
        p.setClipRect(QRect(x0, 0, v->viewport()->width(), height()));
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QRect cell(x0 + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
            p.setPen(palette().mid().color());
            p.drawLine(cell.topRight(), cell.bottomRight());
            const DataGridColumn& col = m_grid->column(c);
            if (col.Footer == FooterKind::None)
                continue;
            Qt::Alignment a = col.Alignment & Qt::AlignHorizontal_Mask;
            if (!a)
                a = col.Footer == FooterKind::Text ? Qt::AlignLeft : Qt::AlignRight;
            p.setPen(palette().buttonText().color());
            const QRect textRect = cell.adjusted(3, 0, -3, 0);
            p.drawText(textRect, int(a | Qt::AlignVCenter),
                       p.fontMetrics().elidedText(m_grid->footerValueText(c), Qt::ElideRight, textRect.width()));
        }
    }

private:
    DataGrid* m_grid;
};


// ---------------------------------------------------------------------------------------------
// DataGrid

DataGrid::DataGrid(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_model = new DataGridModel(this);
    m_sort = new DataGridSortModel(this);
    m_sort->setSourceModel(m_model);
    m_view = new DataGridView(this);
    m_header = new StackedHeaderView(m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_sort);
    m_view->setFrameShape(QFrame::NoFrame);
    m_delegate = new DataGridDelegate(m_view, this);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(false);   // Tab leaves the grid, as in the old forms
    m_view->setWordWrap(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->setSortingEnabled(false);

    m_footer = new DataGridFooter(this);
    m_footer->setFixedHeight(rowHeight());
    m_footer->hide();

    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    setFocusProxy(m_view);

    // The view has handled a reset before these run (it connected first).
    connect(m_model, &DataGridModel::aboutToLoad, this, &DataGrid::onAboutToLoad);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumnLayout);
    connect(m_model, &DataGridModel::loaded, this, &DataGrid::onLoaded);
    // Rows a list reads on as it is scrolled may hold wider values than those it was fitted to.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (!m_inLoad)
            valuesChanged(first, last - first + 1);
    });
    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section) {
        if (m_headerPressed && m_fit && !m_dragged.contains(section))
            m_dragged.append(section);
    });
    m_view->viewport()->installEventFilter(this);
    m_header->viewport()->installEventFilter(this);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::onCurrentRowChanged);
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT chosen(index.row());
    });
}

DataGrid::~DataGrid()
{
    // The view, its header and the footer read the models; they must go before the models do,
    // not in the order the QObject children happen to be in.
    m_loading = true;
    disconnect(m_model, nullptr, this, nullptr);
    delete m_footer;
    m_footer = nullptr;
    delete m_view;
    m_view = nullptr;
    m_delegate = nullptr;   // the view's child
    m_header = nullptr;
    delete m_sort;
    m_sort = nullptr;
    delete m_model;
    m_model = nullptr;
}

// --- Columns

void DataGrid::changeColumns(const std::function<void()>& change)
{
    const int record = sourceRow(currentRow());
    const bool wasLoading = m_loading;
    m_loading = true;
    dropSort();
    change();
    m_dragged.clear();
    applyColumnLayout();
    if (record >= 0)
        setCurrentRow(m_sort->mapFromSource(m_model->index(record, 0)).row());
    m_loading = wasLoading;
}

void DataGrid::setColumns(const QList<DataGridColumn>& columns)
{
    changeColumns([&] { m_model->setColumns(columns); });
}

int DataGrid::addColumn(const DataGridColumn& column)
{
    QList<DataGridColumn> cols = m_model->followsFields() ? QList<DataGridColumn>() : m_model->columns();
    cols.append(column);
    setColumns(cols);
    return columnCount() - 1;
}

void DataGrid::clearColumns()
{
    setColumns({});
}

int DataGrid::columnCount() const
{
    return m_model->columnCount();
}

const DataGridColumn& DataGrid::column(int index) const
{
    return m_model->column(index);
}

void DataGrid::setColumn(int index, const DataGridColumn& column)
{
    if (index < 0 || index >= columnCount())
        return;
    changeColumns([&] { m_model->setColumn(index, column); });
}

int DataGrid::columnIndex(const QString& field) const
{
    return m_model->columnIndex(field);
}

void DataGrid::setColumnVisible(int index, bool visible)
{
    if (index < 0 || index >= columnCount())
        return;
    m_model->setColumnVisible(index, visible);
    m_view->setColumnHidden(index, !visible);
    refitColumns();
    m_header->updateGeometry();
    m_header->viewport()->update();
    updateFooter();
}

void DataGrid::setColumnTitle(int index, const QString& title)
{
    m_model->setColumnTitle(index, title);
    m_header->viewport()->update();
}

int DataGrid::columnWidth(int index) const
{
    if (index < 0 || index >= columnCount() || m_view->isColumnHidden(index))
        return 0;
    return m_view->columnWidth(index);
}

void DataGrid::applyColumnLayout()
{
    for (int i = 0; i < columnCount(); ++i) {
        m_view->setColumnHidden(i, !column(i).Visible);
        m_header->resizeSection(i, DesignWidth(column(i).Width, m_view->font()));
    }
    // New columns are mostly followed by their rows (a count, a list read anew): measuring the
    // rows still there for them would be measuring them for nothing.
    m_needsValid = false;
    fitSoon();
    m_header->updateGeometry();
    m_header->viewport()->update();
    updateFooter();
}

void DataGrid::setFitToWidth(bool on)
{
    m_fit = on;
    m_header->setTitleWrap(on);
    m_dragged.clear();
    if (on)
        refitColumns();
    else
        applyColumnLayout();
    placeScrollBar();
}

int DataGrid::printWidth(int index) const
{
    if (index < 0 || index >= columnCount() || m_view->isColumnHidden(index))
        return 0;
    // Once the user drags one title, the others keep the widths fitting gave them on screen;
    // on paper they still print at their own.
    if (m_fit && !m_dragged.contains(index))
        return DesignWidth(column(index).Width, m_view->font());
    return m_view->columnWidth(index);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (m_fit && watched == m_view->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
        placeScrollBar();   // also for columns the user sized, which fitColumns leaves
        // A list that gets smaller keeps its current row in view.
        if (m_view->currentIndex().isValid())
            QMetaObject::invokeMethod(this, [this] {
                if (m_view->currentIndex().isValid())
                    m_view->scrollTo(m_view->currentIndex());
            }, Qt::QueuedConnection);
    }
    // Only a drag on the titles is the user's own width; the grid's and Qt's resizes are not.
    if (watched == m_header->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
    }
    return QFrame::eventFilter(watched, event);
}

void DataGrid::measureNeeds()
{
    m_needs = QList<Need>(columnCount());
    m_needsValid = true;
    const QStyleOptionViewItem option = static_cast<DataGridView*>(m_view)->itemOption();
    for (int c = 0; c < columnCount(); ++c) {
        Need& need = m_needs[c];
        const DataGridColumn& col = column(c);
        need.number = !col.DisplayFormat.isEmpty();
        if (m_view->isColumnHidden(c))
            continue;
        need.pad = m_delegate->sideRoom(m_sort->index(0, c), option, rowHeight());
        // Every text of a code is as likely to be shown as any other.
        if (col.isCodeColumn()) {
            const QFontMetrics fm(m_view->font());
            for (const QString& text : col.PickList)
                need.values = std::max(need.values, fm.horizontalAdvance(text) + need.pad);
        }
    }
    measureRows(0, rowCount());
    measureFooters();
}

void DataGrid::measureRows(int first, int count)
{
    // Formatting and measuring every cell of a season's list would slow every load down, so
    // each column measures only the texts that can be its widest: the largest and the smallest
    // number, one date (they are all as wide), and the two longest texts by a count of
    // characters in which a Chinese one counts twice. Rows read in later are measured as they
    // come, and widen what the rows before them needed.
    const QFontMetrics fm(m_view->font());
    const TRowSet& rows = m_model->rowSet();
    const int last = std::min(first + count, int(rows.rows.size()));
    const auto estimate = [](const QString& text) {
        int n = int(text.size());
        for (QChar ch : text)
            if (ch.unicode() >= 0x2E80)
                ++n;
        return n;
    };
    for (int c = 0; c < columnCount() && c < m_needs.size(); ++c) {
        const DataGridColumn& col = column(c);
        const int f = m_model->fieldOfColumn(c);
        if (m_view->isColumnHidden(c) || col.isCodeColumn() || f < 0)
            continue;
        Need& need = m_needs[c];
        int largest = -1, smallest = -1, longest = -1, second = -1, firstShown = -1;
        double largestValue = 0, smallestValue = 0;
        int longestLength = -1, secondLength = -1;
        for (int r = first; r < last; ++r) {
            const QVariantList& row = rows.rows.at(r);
            if (f >= row.size())
                continue;
            const QVariant& v = row.at(f);
            if (v.isNull())
                continue;
            if (firstShown < 0)
                firstShown = r;
            if (DataGridIsNumber(v)) {
                need.number = true;
                const double d = v.toDouble();
                if (largest < 0 || d > largestValue) {
                    largest = r;
                    largestValue = d;
                }
                if (smallest < 0 || d < smallestValue) {
                    smallest = r;
                    smallestValue = d;
                }
            } else if (col.DisplayFormat.isEmpty()) {
                const int length = estimate(v.toString());
                if (length > longestLength) {
                    second = std::exchange(longest, r);
                    secondLength = std::exchange(longestLength, length);
                } else if (length > secondLength) {
                    second = r;
                    secondLength = length;
                }
            }
        }
        QList<int> candidates{largest, smallest, longest, second};
        // A date shown by a pattern is as wide in every row.
        if (!col.DisplayFormat.isEmpty())
            candidates.append(firstShown);
        for (int r : std::as_const(candidates))
            if (r >= 0)
                need.values = std::max(need.values, fm.horizontalAdvance(m_model->displayText(r, c)) + need.pad);
    }
}

void DataGrid::measureFooters()
{
    const QFontMetrics fm(m_view->font());
    const int footerPad = 7;   // the footer's margins beside its text
    for (int c = 0; c < columnCount() && c < m_needs.size(); ++c) {
        const QString footer = footerValueText(c);
        m_needs[c].footer = footer.isEmpty() ? 0 : fm.horizontalAdvance(footer) + footerPad;
    }
}

void DataGrid::valuesChanged(int first, int count)
{
    // Fitted lists take the new values' widths into those they measured; others measure
    // again once they are fitted.
    if (!m_fit || userSized() || !m_needsValid) {
        m_needsValid = false;
    } else {
        measureRows(first, count);
        measureFooters();
    }
    fitColumns();
}

void DataGrid::refitColumns()
{
    m_needsValid = false;
    fitColumns();
}

void DataGrid::fitSoon()
{
    if (!m_fit || m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_fitPending)
            fitColumns();
    }, Qt::QueuedConnection);
}

void DataGrid::fitColumns()
{
    if (!m_fit || userSized() || m_inLoad || columnCount() == 0)
        return;
    m_fitPending = false;
    const QFont font = m_view->font();
    const QFontMetrics fm(font);
    // A title wraps down to two characters a line. A name keeps eight characters before its
    // ellipsis: fewer do not tell one company or lot from the next ("上海…"), so below that
    // the list scrolls sideways instead. A code's text keeps four characters for as long as
    // the other columns can give, then three.
    const int titleFloor = fm.horizontalAdvance(QStringLiteral("成交")) + 8;
    const int nameText = fm.horizontalAdvance(QStringLiteral("成交单价成交单价") + QChar(0x2026));
    const int codeTextFloor = fm.horizontalAdvance(QStringLiteral("成交单价")) + 14;
    const int codeTextLastFloor = fm.horizontalAdvance(QStringLiteral("已成交")) + 14;
    // The header's own minimum would widen the narrowest columns again.
    if (m_header->minimumSectionSize() > titleFloor)
        m_header->setMinimumSectionSize(titleFloor);
    // An empty list has no values to fit its columns to: were its names to give way as in a
    // list with rows, a code column would keep its width beside a name squeezed to two
    // characters. It keeps its designed widths, all of them narrowed alike where the list is
    // narrower than they are: there is nothing to scroll sideways to.
    if (rowCount() == 0) {
        QList<int> widths(columnCount(), 0);
        for (int c = 0; c < columnCount(); ++c)
            if (!m_view->isColumnHidden(c))
                widths[c] = DesignWidth(column(c).Width, font);
        // Narrowed in proportion, those that reach two characters of a title staying there.
        const int room = m_view->viewport()->width();
        QList<bool> atFloor(columnCount(), false);
        for (int round = 0; round < columnCount(); ++round) {
            int floors = 0, others = 0;
            for (int c = 0; c < columnCount(); ++c)
                (atFloor.at(c) ? floors : others) += widths.at(c);
            if (floors + others <= room || others == 0)
                break;
            const double scale = std::max(0.0, double(room - floors) / others);
            bool settled = true;
            for (int c = 0; c < columnCount(); ++c) {
                if (atFloor.at(c) || widths.at(c) == 0)
                    continue;
                widths[c] = int(widths.at(c) * scale);
                if (widths.at(c) <= titleFloor) {
                    widths[c] = titleFloor;
                    atFloor[c] = true;
                    settled = false;
                }
            }
            if (settled)
                break;
        }
        for (int c = 0; c < columnCount(); ++c)
            if (!m_view->isColumnHidden(c))
                m_header->resizeSection(c, widths.at(c));
        m_header->updateGeometry();
        placeScrollBar();
        return;
    }
    if (!m_needsValid)
        measureNeeds();

    struct Fit {
        int index;
        bool yields;     // a text column, which gives up width first
        int floor;       // narrowest it gets while the other columns still can give
        int lastFloor;   // narrowest it ever gets
        int width;
        int need;        // what its widest value and its footer take
    };
    QList<Fit> fits;
    int total = 0;
    for (int c = 0; c < columnCount() && c < m_needs.size(); ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        const DataGridColumn& col = column(c);
        const Need& need = m_needs.at(c);
        const int wants = need.need();
        // Numbers, dates and codes are never cut.
        const bool yields = !need.number && col.Elide != Qt::ElideMiddle;
        Fit f{c, yields, std::max(titleFloor, wants), std::max(titleFloor, wants), 0, wants};
        if (yields && (col.isCodeColumn() || col.Repeated)) {
            // A state or unit shown for a code ("已成交", "万元") stays whole; a long one (the
            // lot types' long names) may be cut, and so may a text shown whole elsewhere.
            f.floor = std::max(titleFloor, std::min(wants, codeTextFloor));
            f.lastFloor = std::max(titleFloor, std::min(wants, codeTextLastFloor));
        } else if (yields) {
            f.floor = f.lastFloor = std::max(titleFloor, std::min(wants, nameText + need.pad));
        }
        f.width = std::max(DesignWidth(col.Width, font), f.floor);
        total += f.width;
        fits.append(f);
    }
    if (fits.isEmpty())
        return;

    const int room = m_view->viewport()->width();
    // Give up width in proportion to what each column can spare: names down to eight characters
    // and codes' texts to four, then the others down to what their values need, then the codes'
    // long texts down to three characters. What still does not fit scrolls.
    enum class Stage { TextColumns, OtherColumns, CodeTexts };
    for (Stage stage : {Stage::TextColumns, Stage::OtherColumns, Stage::CodeTexts}) {
        const int over = total - room;
        if (over <= 0)
            break;
        const bool textColumns = stage != Stage::OtherColumns;
        const auto floorOf = [stage](const Fit& f) {
            return stage == Stage::CodeTexts ? f.lastFloor : f.floor;
        };
        int spare = 0;
        for (const Fit& f : fits)
            if (f.yields == textColumns)
                spare += std::max(0, f.width - floorOf(f));
        if (spare <= 0)
            continue;
        const double share = std::min(1.0, double(over) / spare);
        for (Fit& f : fits) {
            if (f.yields != textColumns)
                continue;
            const int can = std::max(0, f.width - floorOf(f));
            const int give = std::min(can, int(std::ceil(can * share)));
            f.width -= give;
            total -= give;
        }
    }
    // Room left over goes to the text columns up to their widest value, then to the last column.
    if (total < room) {
        int wanted = 0;
        for (const Fit& f : fits)
            if (f.yields)
                wanted += std::max(0, f.need - f.width);
        const double share = wanted > 0 ? std::min(1.0, double(room - total) / wanted) : 0.0;
        for (Fit& f : fits) {
            if (!f.yields)
                continue;
            const int take = int(std::max(0, f.need - f.width) * share);
            f.width += take;
            total += take;
        }
        fits.last().width += room - total;
    }

    for (const Fit& f : fits)
        if (m_header->sectionSize(f.index) != f.width)
            m_header->resizeSection(f.index, f.width);
    m_header->updateGeometry();
    placeScrollBar();
}

void DataGrid::placeScrollBar()
{
    // A list the window keeps shorter than a row and a scroll bar (the live page's lots while
    // bidding) shows its current row rather than the bar over it; the keys still scroll it.
    bool barFits = true;
    if (m_fit) {
        const int below = m_view->height() - 2 * m_view->frameWidth() - m_header->height() - rowHeight();
        barFits = m_header->length() <= m_view->viewport()->width() ||
                  below >= m_view->horizontalScrollBar()->sizeHint().height();
    }
    const Qt::ScrollBarPolicy policy = barFits ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (m_view->horizontalScrollBarPolicy() != policy)
        m_view->setHorizontalScrollBarPolicy(policy);
}

// --- Loading

bool DataGrid::SetRows(const Result<TRowSet>& rows, bool keepCurrentId)
{
    m_keepId = keepCurrentId ? currentID() : -1;
    if (!rows)
        qWarning() << "DataGrid: loading failed:" << rows.error();
    return m_model->setRows(rows);
}

bool DataGrid::PrependRow(const QVariantList& row, const TRowSet& all)
{
    if (m_sortColumn >= 0 || all.fields != m_model->rowSet().fields || m_model->rowCount() + 1 != all.rows.size())
        return SetRows(all);
    m_loading = true;
    const bool added = m_model->prependRow(row);
    if (added)
        setCurrentRow(0);
    m_loading = false;
    if (!added)
        return SetRows(all);
    updateFooter();
    Q_EMIT rowChanged(currentRow());
    return true;
}

void DataGrid::readRest()
{
    m_model->fetchRest();
}

void DataGrid::LoadRows(const QStringList& fields, const QList<QVariantList>& rows)
{
    m_keepId = -1;
    m_model->setRows(TRowSet{fields, rows});
}

void DataGrid::Clear()
{
    m_keepId = -1;
    m_model->clear();
}

bool DataGrid::isOpen() const
{
    return m_model->isOpen();
}

QString DataGrid::lastError() const
{
    return m_model->lastError();
}

void DataGrid::onAboutToLoad()
{
    m_loading = true;
    m_inLoad = true;   // the columns are fitted once the rows are in
    m_widthFields.clear();
    m_widths.clear();
    for (int i = 0; i < columnCount(); ++i) {
        m_widthFields.append(column(i).Field);
        m_widths.append(m_view->isColumnHidden(i) ? -1 : m_view->columnWidth(i));
    }
    dropSort();
}

void DataGrid::onLoaded()
{
    // Widths the user dragged stay while the columns stay the same.
    QStringList fields;
    for (int i = 0; i < columnCount(); ++i)
        fields.append(column(i).Field);
    if (fields == m_widthFields && (!m_fit || userSized()))
        for (int i = 0; i < m_widths.size(); ++i)
            if (m_widths.at(i) > 0)
                m_header->resizeSection(i, m_widths.at(i));
    m_inLoad = false;
    refitColumns();

    const int keepId = std::exchange(m_keepId, -1);
    if (keepId < 0 || !LocateID(keepId))
        setCurrentRow(rowCount() > 0 ? 0 : -1);
    m_loading = false;
    updateFooter();
    Q_EMIT rowChanged(currentRow());
}

// --- Data

int DataGrid::sourceRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    if (m_sort->columnCount() == 0)
        return row;   // nothing to sort by, so nothing was
    return m_sort->mapToSource(m_sort->index(row, 0)).row();
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}

QStringList DataGrid::fieldNames() const
{
    return m_model->rowSet().fields;
}

QVariant DataGrid::value(int row, const QString& field) const
{
    return m_model->value(sourceRow(row), field);
}

bool DataGrid::setValue(int row, const QString& field, const QVariant& value)
{
    const int record = sourceRow(row);
    const bool set = m_model->setValue(record, field, value);
    if (set) {
        valuesChanged(record, 1);
        m_footer->update();
    }
    return set;
}

QVariant DataGrid::value(int row, int column) const
{
    return m_model->value(sourceRow(row), column);
}

QString DataGrid::displayText(int row, int column) const
{
    return m_model->displayText(sourceRow(row), column);
}

QString DataGrid::shownText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount() || m_view->isColumnHidden(column))
        return {};
    return m_delegate->shownText(m_sort->index(row, column), static_cast<DataGridView*>(m_view)->itemOption());
}

QString DataGrid::codeText(int column, const QVariant& code, bool* found) const
{
    return m_model->codeText(column, code, found);
}

QString DataGrid::footerValueText(int column) const
{
    return m_model->footerValueText(column);
}

void DataGrid::setFooterValues(const QHash<QString, QVariant>& byField)
{
    m_model->setFooterValues(byField);
    updateFooter();
    valuesChanged(0, 0);
}

bool DataGrid::hasFooter() const
{
    return m_model->hasFooter();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerWanted = visible;
    updateFooter();
}

void DataGrid::updateFooter()
{
    if (!m_footer)
        return;
    m_footer->setFixedHeight(rowHeight());
    m_footer->setVisible(m_footerWanted && hasFooter());
    m_footer->update();
}

// --- Current row and selection

int DataGrid::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() && i.row() < rowCount() ? i.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    QItemSelectionModel* sm = m_view->selectionModel();
    if (row < 0 || row >= rowCount()) {
        sm->clear();
        return;
    }
    int col = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : -1;
    if (col < 0 || m_view->isColumnHidden(col)) {
        col = 0;
        while (col < columnCount() - 1 && m_view->isColumnHidden(col))
            ++col;
    }
    const QModelIndex index = m_sort->index(row, std::max(0, col));
    sm->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

QVariant DataGrid::currentValue(const QString& field) const
{
    return value(currentRow(), field);
}

int DataGrid::currentID() const
{
    bool ok = false;
    const int id = currentValue(m_idField).toInt(&ok);
    return ok ? id : -1;
}

bool DataGrid::LocateID(int id)
{
    return Locate(m_idField, id);
}

bool DataGrid::Locate(const QString& field, const QVariant& value)
{
    if (m_model->fieldIndex(field) < 0)
        return false;
    const QString wanted = DataGridValueText(value);
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant v = this->value(r, field);
        if (!v.isNull() && DataGridValueText(v) == wanted) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

void DataGrid::setMultiSelect(bool on)
{
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && currentRow() >= 0)
        rows.append(currentRow());
    return rows;
}

QList<int> DataGrid::selectedIDs() const
{
    QList<int> ids;
    for (int r : selectedRows()) {
        bool ok = false;
        const int id = value(r, m_idField).toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

void DataGrid::onCurrentRowChanged()
{
    if (m_loading)
        return;
    Q_EMIT rowChanged(currentRow());
}

// --- Sorting

void DataGrid::onTitleClicked(int section)
{
    switch (m_titleSort) {
    case TitleSort::None:
        break;
    case TitleSort::Toggle:
        sortByColumn(section, m_toggle->flip());
        break;
    case TitleSort::AlwaysAscending:
        sortByColumn(section, true);
        break;
    }
    Q_EMIT titleClicked(section);
}

void DataGrid::sortByColumn(int column, bool ascending)
{
    if (column < 0 || column >= columnCount())
        return;
    // Sorting moves rows, not the current record: stay on it without a row-change signal.
    const int record = sourceRow(currentRow());
    const bool wasLoading = m_loading;
    m_loading = true;
    m_sort->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (record >= 0)
        setCurrentRow(m_sort->mapFromSource(m_model->index(record, 0)).row());
    m_loading = wasLoading;
    m_sortColumn = column;
    m_header->setSortMarker(column, ascending ? Marker::Down : Marker::Up);
    m_footer->update();
}

void DataGrid::dropSort()
{
    m_sort->sort(-1);
    m_sortColumn = -1;
    m_header->setSortMarker(-1, Marker::None);
}

DataGrid::Marker DataGrid::sortMarker() const
{
    return m_header->sortMarker();
}

// --- Look

void DataGrid::setRowColorFunction(std::function<QColor(int row)> fn)
{
    m_sort->setRowColorFunction(std::move(fn));
    m_view->viewport()->update();
}

void DataGrid::setRowHeight(int designPixels)
{
    const int pixels = DesignHeight(designPixels, m_view->font());
    m_view->verticalHeader()->setMinimumSectionSize(std::min(pixels, m_view->verticalHeader()->minimumSectionSize()));
    m_view->verticalHeader()->setDefaultSectionSize(pixels);
    updateFooter();
}

int DataGrid::rowHeight() const
{
    return m_view->verticalHeader()->defaultSectionSize();
}

void DataGrid::setTitleColor(const QColor& color)
{
    m_header->setTitleColor(color);
}
