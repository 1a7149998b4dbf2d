#include "datagrid.h"

#include <cmath>

#include "formats.h"
#include "sharedstate.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Values and formats

bool DataGridIsNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

namespace {

bool isDatePattern(const QString& pattern)
{
    // Number patterns use only 0 # . , and literal text such as "条"; date patterns always hold
    // at least one of these letters.
    for (QChar c : pattern)
        if (c == u'y' || c == u'M' || c == u'd' || c == u'h' || c == u'n' || c == u's')
            return true;
    return false;
}

int compareValues(const QVariant& a, const QVariant& b, const QCollator& collator)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);   // empty values first, as the database sorts them
    if (DataGridIsNumber(a) && DataGridIsNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return collator.compare(a.toString(), b.toString());
}

} // namespace

QString DataGridValueText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return DbDateTimeText(value.toDateTime());
    default:
        return value.toString();
    }
}

QString DataGridFormatValue(const QString& pattern, const QVariant& value)
{
    if (value.isNull())
        return {};
    if (pattern.isEmpty())
        return DataGridValueText(value);
    if (isDatePattern(pattern)) {
        QDateTime dt = value.typeId() == QMetaType::QDateTime ? value.toDateTime()
                                                              : DbDateTimeFromText(value.toString());
        if (!dt.isValid() && value.typeId() != QMetaType::QDateTime) {
            const QDate d = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        return dt.isValid() ? FormatDateTimePattern(pattern, dt) : DataGridValueText(value);
    }
    bool ok = DataGridIsNumber(value);
    double d = ok ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
    return ok ? FormatFloat(pattern, d) : DataGridValueText(value);
}

DataGridColumn& DataGridColumn::codes(const QStringList& texts)
{
    KeyList.clear();
    for (int i = 0; i < texts.size(); ++i)
        KeyList.append(QString::number(i));
    PickList = texts;
    return *this;
}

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
    QStringList out;
    QString rest = title;
    for (int i = 0; i < levels; ++i) {
        const int bar = rest.indexOf(u'|');
        if (bar < 0) {
            out.append(rest);
            continue;
        }
        out.append(rest.left(bar));
        rest = rest.mid(bar + 1);
    }
    return out;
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

QSize StackedHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(levelCount() * levelHeight());
    return s;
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
    const int lh = std::max(1, rect.height() / levels);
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
        painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// Model

class DataGridModel : public QAbstractTableModel {
public:
    explicit DataGridModel(DataGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_grid->m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return m_grid->displayText(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignmentOf(index.row(), index.column()));
        case Qt::BackgroundRole:
            if (m_grid->m_rowColor) {
                const QColor c = m_grid->m_rowColor(index.row());
                if (c.isValid())
                    return c;
            }
            return {};
        case Qt::UserRole:
            return m_grid->value(index.row(), index.column());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < m_grid->m_columns.size())
            return m_grid->m_columns.at(section).Title;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::Alignment alignmentOf(int row, int column) const
    {
        const DataGridColumn& c = m_grid->m_columns.at(column);
        Qt::Alignment h = c.Alignment & Qt::AlignHorizontal_Mask;
        if (!h) {
            const QVariant v = m_grid->value(row, column);
            h = (!c.isCodeColumn() && DataGridIsNumber(v)) ? Qt::AlignRight : Qt::AlignLeft;
        }
        return h | Qt::AlignVCenter;
    }

    void setData(const QStringList& f, QList<QVariantList> r)
    {
        beginResetModel();
        fields = f;
        rows = std::move(r);
        remapColumns();
        endResetModel();
    }

    void columnsChanged()
    {
        beginResetModel();
        remapColumns();
        endResetModel();
    }

    void remapColumns()
    {
        colField.clear();
        for (const DataGridColumn& c : m_grid->m_columns)
            colField.append(m_grid->fieldIndex(c.Field));
    }

    void reorder(const QList<int>& order)
    {
        beginResetModel();
        QList<QVariantList> sorted;
        sorted.reserve(order.size());
        for (int i : order)
            sorted.append(rows.at(i));
        rows = std::move(sorted);
        endResetModel();
    }

    QStringList fields;
    QList<QVariantList> rows;
    QList<int> colField;

private:
    DataGrid* m_grid;
};

// ---------------------------------------------------------------------------------------------
// The table view and the footer

namespace {

class DataGridView : public QTableView {
public:
    explicit DataGridView(DataGrid* grid) : QTableView(grid), m_grid(grid) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_grid->currentRow() >= 0) {
            Q_EMIT m_grid->chosen(m_grid->currentRow());
            e->accept();
            return;
        }
        QTableView::keyPressEvent(e);
    }

private:
    DataGrid* m_grid;
};

} // namespace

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
        for (int c = 0; c < m_grid->m_columns.size(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QRect cell(x0 + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
            p.setPen(palette().mid().color());
            p.drawLine(cell.topRight(), cell.bottomRight());
            const DataGridColumn& col = m_grid->m_columns.at(c);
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
    m_view = new DataGridView(this);
    m_header = new StackedHeaderView(m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setFrameShape(QFrame::NoFrame);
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

    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::onCurrentRowChanged);
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT chosen(index.row());
    });
}

DataGrid::~DataGrid()
{
    // The view, its header and the footer read this grid's columns and rows; they must go
    // before those members do, not later with the QObject children.
    m_loading = true;
    delete m_footer;
    m_footer = nullptr;
    delete m_view;
    m_view = nullptr;
    m_header = nullptr;
    delete m_model;
    m_model = nullptr;
}

// --- Columns

void DataGrid::setColumns(const QList<DataGridColumn>& columns)
{
    m_columns = columns;
    m_autoColumns = false;
    m_sortColumn = -1;
    m_header->setSortMarker(-1, Marker::None);
    const int row = currentRow();
    m_model->columnsChanged();
    applyColumnLayout();
    if (row >= 0) {
        const bool wasLoading = m_loading;
        m_loading = true;
        setCurrentRow(row);
        m_loading = wasLoading;
    }
}

int DataGrid::addColumn(const DataGridColumn& column)
{
    QList<DataGridColumn> cols = m_columns;
    if (m_autoColumns)
        cols.clear();
    cols.append(column);
    setColumns(cols);
    return int(m_columns.size()) - 1;
}

void DataGrid::clearColumns()
{
    setColumns({});
}

int DataGrid::columnCount() const
{
    return int(m_columns.size());
}

const DataGridColumn& DataGrid::column(int index) const
{
    return m_columns.at(index);
}

void DataGrid::setColumn(int index, const DataGridColumn& column)
{
    if (index < 0 || index >= m_columns.size())
        return;
    const bool autoCols = m_autoColumns;
    QList<DataGridColumn> cols = m_columns;
    cols[index] = column;
    setColumns(cols);
    m_autoColumns = autoCols;   // still follows the statement's result columns
}

int DataGrid::columnIndex(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).Field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataGrid::setColumnVisible(int index, bool visible)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns[index].Visible = visible;
    m_view->setColumnHidden(index, !visible);
    m_header->updateGeometry();
    m_header->viewport()->update();
    updateFooter();
}

void DataGrid::setColumnTitle(int index, const QString& title)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns[index].Title = title;
    Q_EMIT m_model->headerDataChanged(Qt::Horizontal, index, index);
    m_header->viewport()->update();
}

int DataGrid::columnWidth(int index) const
{
    if (index < 0 || index >= m_columns.size() || m_view->isColumnHidden(index))
        return 0;
    return m_view->columnWidth(index);
}

void DataGrid::applyColumnLayout()
{
    for (int i = 0; i < m_columns.size(); ++i) {
        m_view->setColumnHidden(i, !m_columns.at(i).Visible);
        m_header->resizeSection(i, m_columns.at(i).Width);
    }
    m_header->updateGeometry();
    m_header->viewport()->update();
    updateFooter();
}

int DataGrid::fieldIndex(const QString& field) const
{
    const QStringList& f = m_model->fields;
    for (int i = 0; i < f.size(); ++i)
        if (f.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataGrid::fieldOfColumn(int column) const
{
    if (column < 0 || column >= m_model->colField.size())
        return -1;
    return m_model->colField.at(column);
}

// --- Loading

bool DataGrid::Load(const QString& sql, const SqlParams& params)
{
    m_sql = sql;
    m_params = params;
    m_hasStatement = true;
    return loadStatement(-1);
}

bool DataGrid::Reload()
{
    if (!m_hasStatement)
        return false;
    return loadStatement(currentID());
}

bool DataGrid::loadStatement(int keepId)
{
    m_loading = true;
    m_lastError.clear();

    QStringList fields;
    QList<QVariantList> rows;
    bool ok = false;
    if (!DM) {
        m_lastError = QStringLiteral("no database");
    } else {
        QString error;
        auto q = DM->Select(m_sql, m_params, &error);
        if (!q) {
            m_lastError = error;
        } else {
            const QSqlRecord rec = q->record();
            for (int i = 0; i < rec.count(); ++i)
                fields.append(rec.fieldName(i));
            while (q->next()) {
                QVariantList row;
                row.reserve(rec.count());
                for (int i = 0; i < rec.count(); ++i)
                    row.append(q->value(i));
                rows.append(row);
            }
            // A statement can fail part-way through its rows; half a list is not a list.
            if (q->lastError().isValid())
                m_lastError = q->lastError().text();
            else
                ok = true;
        }
    }
    if (!ok) {
        qWarning() << "DataGrid: loading failed:" << m_lastError;
        fields.clear();
        rows.clear();
    }
    setRows(fields, rows, ok, keepId);
    return ok;
}

void DataGrid::LoadRows(const QStringList& fields, const QList<QVariantList>& rows)
{
    m_hasStatement = false;
    setRows(fields, rows, true, -1);
}

bool DataGrid::SetRows(const Result<TRowSet>& rows, bool keepCurrentId)
{
    const int keepId = keepCurrentId ? currentID() : -1;
    m_hasStatement = false;
    if (!rows) {
        m_lastError = rows.error();
        qWarning() << "DataGrid: loading failed:" << m_lastError;
        setRows({}, {}, false, keepId);
        return false;
    }
    m_lastError.clear();
    setRows(rows->fields, rows->rows, true, keepId);
    return true;
}

void DataGrid::setRows(const QStringList& fields, const QList<QVariantList>& rows, bool open, int keepId)
{
    m_loading = true;
    // Widths the user dragged stay while the columns stay the same.
    QList<int> widths;
    for (int i = 0; i < m_columns.size(); ++i)
        widths.append(m_view->isColumnHidden(i) ? -1 : m_view->columnWidth(i));

    bool rebuild = false;
    if (m_columns.isEmpty() || m_autoColumns) {
        QStringList current;
        for (const DataGridColumn& c : m_columns)
            current.append(c.Field);
        if (current != fields) {
            m_columns.clear();
            for (const QString& f : fields)
                m_columns.append(DataGridColumn(f, f, 80));
            m_autoColumns = !fields.isEmpty();
            rebuild = true;
        }
    }

    m_sortColumn = -1;
    m_header->setSortMarker(-1, Marker::None);
    m_model->setData(fields, rows);
    applyColumnLayout();
    if (!rebuild)
        for (int i = 0; i < widths.size() && i < m_columns.size(); ++i)
            if (widths.at(i) > 0)
                m_header->resizeSection(i, widths.at(i));
    m_open = open;

    if (keepId < 0 || !LocateID(keepId))
        setCurrentRow(rowCount() > 0 ? 0 : -1);
    m_loading = false;
    updateFooter();
    Q_EMIT rowChanged(currentRow());
}

void DataGrid::Clear()
{
    m_hasStatement = false;
    setRows({}, {}, false, -1);
}

// --- Data

int DataGrid::rowCount() const
{
    return int(m_model->rows.size());
}

QStringList DataGrid::fieldNames() const
{
    return m_model->fields;
}

QVariant DataGrid::value(int row, const QString& field) const
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_model->rows.size() || f < 0)
        return {};
    return m_model->rows.at(row).value(f);
}

QVariant DataGrid::value(int row, int column) const
{
    const int f = fieldOfColumn(column);
    if (row < 0 || row >= m_model->rows.size() || f < 0)
        return {};
    return m_model->rows.at(row).value(f);
}

QString DataGrid::codeText(int column, const QVariant& code, bool* found) const
{
    if (found)
        *found = false;
    if (column < 0 || column >= m_columns.size())
        return {};
    const DataGridColumn& c = m_columns.at(column);
    if (code.isNull())
        return {};
    const int i = int(c.KeyList.indexOf(DataGridValueText(code)));
    if (i < 0)
        return {};
    if (found)
        *found = true;
    return c.PickList.value(i);
}

QString DataGrid::displayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const DataGridColumn& c = m_columns.at(column);
    const QVariant v = value(row, column);
    if (c.isCodeColumn())
        return codeText(column, v);
    return DataGridFormatValue(c.DisplayFormat, v);
}

QString DataGrid::footerValueText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const DataGridColumn& c = m_columns.at(column);
    switch (c.Footer) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return c.FooterText;
    case FooterKind::Count:
        return FormatFloat(c.FooterFormat.isEmpty() ? QStringLiteral("0") : c.FooterFormat, rowCount());
    case FooterKind::Sum: {
        // Summed in whole units of 0.0001 (one yuan of a 万元 amount), so that a long column of
        // amounts does not drift by the binary fractions of its doubles.
        qint64 units = 0;
        for (int r = 0; r < rowCount(); ++r) {
            const QVariant v = value(r, column);
            if (v.isNull())
                continue;
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok)
                units += std::llround(d * 10000.0);
        }
        const double sum = double(units) / 10000.0;
        return c.FooterFormat.isEmpty() ? DataGridValueText(sum) : FormatFloat(c.FooterFormat, sum);
    }
    }
    return {};
}

bool DataGrid::hasFooter() const
{
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const DataGridColumn& c) { return c.Footer != FooterKind::None; });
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
        while (col < m_columns.size() - 1 && m_view->isColumnHidden(col))
            ++col;
    }
    const QModelIndex index = m_model->index(row, std::max(0, col));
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
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    const QString wanted = DataGridValueText(value);
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant v = m_model->rows.at(r).value(f);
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
        GridSortAsc = !GridSortAsc;
        sortByColumn(section, GridSortAsc);
        break;
    case TitleSort::AlwaysAscending:
        sortByColumn(section, true);
        break;
    }
    Q_EMIT titleClicked(section);
}

void DataGrid::sortByColumn(int column, bool ascending)
{
    if (column < 0 || column >= m_columns.size())
        return;
    const int f = fieldOfColumn(column);
    const int current = currentRow();
    QList<int> order(rowCount());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    if (f >= 0) {
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        const auto& rows = m_model->rows;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compareValues(rows.at(a).value(f), rows.at(b).value(f), collator);
            return ascending ? c < 0 : c > 0;
        });
    }
    // Sorting moves rows, not the current record: stay on it without a row-change signal.
    const bool wasLoading = m_loading;
    m_loading = true;
    m_model->reorder(order);
    if (current >= 0)
        setCurrentRow(int(order.indexOf(current)));
    m_loading = wasLoading;
    m_sortColumn = column;
    m_header->setSortMarker(column, ascending ? Marker::Down : Marker::Up);
    m_footer->update();
}

DataGrid::Marker DataGrid::sortMarker() const
{
    return m_header->sortMarker();
}

// --- Look

void DataGrid::setRowColorFunction(std::function<QColor(int row)> fn)
{
    m_rowColor = std::move(fn);
    m_view->viewport()->update();
}

void DataGrid::setRowHeight(int pixels)
{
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
