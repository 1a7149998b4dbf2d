/*
 * Shows a row set from the data module as a Qt table model. Each column is bound by field name to
 * a field of the row set, each cell is formatted by the column's code list or display pattern, and
 * footer counts and sums are worked out per column. load resets everything: the rows, the footer
 * values, the cached sums and any columns generated from the field names. remapColumns then
 * rebuilds the column-to-field map, and every change to rows or values drops the cached sums.
 * Later rows come from a reader callback, which fetchMore asks one batch at a time and fetchRest
 * asks for everything left. DataGridSortModel sits on top: it sorts on the raw value role with a
 * Chinese collator and colours rows through an optional function.
 */
#include "datagridmodel.h"

#include "formats.h"

#include <QDateTime>
#include <algorithm>
#include <numeric>

// ---------------------------------------------------------------------------------------------
// Values and formats

bool DataGridIsNumber(const QVariant& value)
{
    // Only integer and floating kinds count as numbers. A Bool, or a text holding digits, counts
    // as text, so it sorts and aligns as text.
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

} // namespace

// A Null comes before every value and ties with another Null. Two numbers compare numerically, so
// 9 comes before 10. Any other pair, including a number against a text, compares as text through
// the collator.
int DataGridCompareValues(const QVariant& a, const QVariant& b, const QCollator& collator)
{
    const bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (DataGridIsNumber(a) && DataGridIsNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return collator.compare(a.toString(), b.toString());
}

namespace {

// The order of the lists' title sorts: Chinese texts by their reading.
QCollator listCollator()
{
    // A new collator is built on each call. Each sort model keeps its own, and DataGridSortOrder
    // builds one per sort.
    return QCollator(QLocale(QLocale::Chinese, QLocale::China));
}

// Sorts `order` as the sort model sorts: stable both ways, equal values keeping their order.
template <typename Less>
void stableOrder(QList<int>& order, bool ascending, Less less)
{
    // Descending order swaps the arguments instead of reversing the result, so equal values keep
    // their row order in both directions.
    if (ascending)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&less](int a, int b) { return less(b, a); });
}

// The rank of each text among `names` in the collator's order, equal texts sharing one.
QList<int> collatedRanks(const QStringList& names, const QCollator& collator)
{
    // Indices are sorted by text, then walked in that order, and the rank rises only when a text
    // differs from the one before. So ["b","a","b"] gives ranks [1,0,1].
    QList<int> byText(names.size());
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(), [&](int a, int b) { return collator.compare(names.at(a), names.at(b)) < 0; });
    QList<int> rank(names.size());
    for (int i = 0, r = 0; i < byText.size(); ++i) {
        if (i > 0 && collator.compare(names.at(byText.at(i - 1)), names.at(byText.at(i))) != 0)
            ++r;
        rank[byText.at(i)] = r;
    }
    return rank;
}

} // namespace

QList<int> DataGridSortOrder(const QList<QVariant>& values, bool ascending)
{
    const int n = int(values.size());
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const QCollator collator = listCollator();
    // Nulls are skipped here, so a column of numbers and Nulls still counts as numbers only.
    bool numbers = false, texts = false;
    for (const QVariant& v : values) {
        if (v.isNull())
            continue;
        if (DataGridIsNumber(v))
            numbers = true;
        else
            texts = true;
    }
    if (numbers && texts) {
        // A column that mixes numbers and texts compares the values themselves.
        stableOrder(order, ascending,
                    [&](int a, int b) { return DataGridCompareValues(values.at(a), values.at(b), collator) < 0; });
        return order;
    }
    // A column of one kind compares each row by a key worked out once: the number, or the rank
    // of the text among the column's distinct texts, so that the collator sees each distinct text
    // a few times rather than every row many times. Empty values come first.
    struct TKey {
        // null stays true for a Null row; the comparison below puts such rows first when
        // ascending.
        bool null = true;
        double value = 0;
    };
    std::vector<TKey> keys(static_cast<size_t>(n));
    if (texts) {
        // Rows that share one text (a name looked up once for all its rows) are known by where
        // the text is kept before the text itself is looked for.
        QHash<const QChar*, int> shared;
        QHash<QString, int> distinct;
        shared.reserve(n);
        distinct.reserve(n);
        QStringList names;
        QList<int> textOf(n, -1);
        for (int r = 0; r < n; ++r) {
            const QVariant& v = values.at(r);
            if (v.isNull())
                continue;
            // Only a text the value holds stays where it is; one made of another kind of value
            // is gone after this row.
            const bool held = v.typeId() == QMetaType::QString;
            const QString text = v.toString();
            if (held) {
                // A hit means this row's string shares its characters with an earlier row's, so
                // the earlier index is reused without hashing the text.
                if (const auto known = shared.constFind(text.constData()); known != shared.constEnd()) {
                    textOf[r] = *known;
                    continue;
                }
            }
            auto it = distinct.constFind(text);
            if (it == distinct.constEnd()) {
                // A new text takes the next index in names, so indices run from 0 in order of
                // first appearance.
                it = distinct.insert(text, int(names.size()));
                names.append(text);
            }
            // Only held texts are recorded by address. A converted text's storage is freed after
            // this row, and its address could later match an unrelated text.
            if (held)
                shared.insert(text.constData(), *it);
            textOf[r] = *it;
        }
        // From here on the keys are ranks stored as doubles. Rows whose texts share a rank tie,
        // and the stable sort keeps them in row order.
        const QList<int> rank = collatedRanks(names, collator);
        for (int r = 0; r < n; ++r)
            if (textOf.at(r) >= 0)
                keys[size_t(r)] = {false, double(rank.at(textOf.at(r)))};
    } else {
        // Numbers go in directly as doubles. A column of only Nulls leaves every key null, so the
        // row order stays as it is.
        for (int r = 0; r < n; ++r)
            if (!values.at(r).isNull())
                keys[size_t(r)] = {false, values.at(r).toDouble()};
    }
    stableOrder(order, ascending, [&keys](int a, int b) {
        const TKey& x = keys[size_t(a)];
        const TKey& y = keys[size_t(b)];
        // A Null sorts before any value and ties with another Null. Descending swaps the
        // arguments, which puts Nulls last.
        if (x.null || y.null)
            return x.null && !y.null;
        return x.value < y.value;
    });
    return order;
}

// Doubles print with 15 significant digits, so 0.1+0.2 shows as 0.3 rather than
// 0.30000000000000004. Booleans print as 1 or 0, and timestamps go through DbDateTimeText.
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
    // A Null shows as empty under every pattern, and an empty pattern shows the plain value text.
    if (value.isNull())
        return {};
    if (pattern.isEmpty())
        return DataGridValueText(value);
    if (isDatePattern(pattern)) {
        // A stored timestamp shows its own fields; asking the time zone about each one (under
        // its lock) is what made printing a long list of them slow.
        QDate date;
        QTime time;
        if (value.typeId() != QMetaType::QDateTime && DbDateTimePartsFromText(value.toString(), &date, &time))
            return FormatDateTimePattern(pattern, QDateTime(date, time, Qt::UTC));
        QDateTime dt = value.typeId() == QMetaType::QDateTime ? value.toDateTime()
                                                              : DbDateTimeFromText(value.toString());
        // A text that is not a database timestamp may still be a bare ISO date, which is read as
        // midnight. Any other text is shown unformatted.
        if (!dt.isValid() && value.typeId() != QMetaType::QDateTime) {
            const QDate d = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        return dt.isValid() ? FormatDateTimePattern(pattern, dt) : DataGridValueText(value);
    }
    // A number value is used as it is. A text is trimmed and read as a number, so " 12.5 " is
    // formatted by the pattern, while a text that is not a number is shown plain.
    bool ok = DataGridIsNumber(value);
    double d = ok ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
    return ok ? FormatFloat(pattern, d) : DataGridValueText(value);
}

// Each text becomes a pick entry keyed by its position, so codes({"否","是"}) shows a stored 0 as
// "否" and 1 as "是".
DataGridColumn& DataGridColumn::codes(const QStringList& texts)
{
    KeyList.clear();
    for (int i = 0; i < texts.size(); ++i)
        KeyList.append(QString::number(i));
    PickList = texts;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// DataGridModel

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// --- Columns

void DataGridModel::setColumns(const QList<DataGridColumn>& columns)
{
    // Setting columns explicitly stops load from replacing them with columns built from field
    // names. The reset lets views rebuild their headers.
    beginResetModel();
    m_columns = columns;
    m_autoColumns = false;
    remapColumns();
    endResetModel();
}

void DataGridModel::setColumn(int index, const DataGridColumn& column)
{
    if (index < 0 || index >= m_columns.size())
        return;
    // A new field, alignment or code list changes every cell of the column, so all of it is
    // read again; the number of columns stays.
    m_columns[index] = column;
    remapColumns();
    Q_EMIT headerDataChanged(Qt::Horizontal, index, index);
    if (!m_rows.rows.isEmpty())
        Q_EMIT dataChanged(this->index(0, index), this->index(rowCount() - 1, index));
}

// Field names match without regard to case. The first column bound to the field wins, and -1 means
// no column is.
int DataGridModel::columnIndex(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).Field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataGridModel::setColumnVisible(int index, bool visible)
{
    // Unlike setColumnTitle, this emits no signal.
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns[index].Visible = visible;
}

void DataGridModel::setColumnTitle(int index, const QString& title)
{
    if (index < 0 || index >= m_columns.size())
        return;
    m_columns[index].Title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, index, index);
}

// m_colField[i] is the row-set field of column i, or -1 when the row set has no such field. The
// sums are dropped because they are cached by column position.
void DataGridModel::remapColumns()
{
    dropSums();
    m_colField.clear();
    for (const DataGridColumn& c : std::as_const(m_columns))
        m_colField.append(fieldIndex(c.Field));
}

// --- Rows

bool DataGridModel::setRows(const Result<TRowSet>& rows)
{
    // A failed result empties the grid, marks it not open and keeps the error text. A successful
    // one loads the rows and opens the grid.
    if (!rows) {
        load({}, false, rows.error());
        return false;
    }
    load(*rows, true, {});
    return true;
}

void DataGridModel::clear()
{
    load({}, false, {});
}

// The call is refused when the grid is not open or the row's width differs from the field count,
// so a prepended row always matches the field list.
bool DataGridModel::prependRow(const QVariantList& row)
{
    if (!m_open || row.size() != m_rows.fields.size())
        return false;
    beginInsertRows({}, 0, 0);
    m_rows.rows.prepend(row);
    dropSums();
    endInsertRows();
    return true;
}

// The reader is asked with rest=false for the next batch and with true for everything left. load
// clears it, so it has to be set again after each load.
void DataGridModel::setMoreRows(std::function<QList<QVariantList>(bool rest)> more)
{
    m_more = std::move(more);
}

bool DataGridModel::canFetchMore(const QModelIndex& parent) const
{
    // Rows are fetched only at the top level, only while the grid is open and has a reader, and
    // never from inside a read already running.
    return !parent.isValid() && m_open && m_more && !m_fetching;
}

void DataGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // The reader may show a message on failure, whose event loop must not ask again meanwhile.
    m_fetching = true;
    QList<QVariantList> rows = m_more(false);
    m_fetching = false;
    // An empty batch means the reader has nothing more. Dropping it makes canFetchMore false from
    // then on.
    if (rows.isEmpty()) {
        m_more = nullptr;
        return;
    }
    appendRows(std::move(rows));
}

void DataGridModel::fetchRest()
{
    if (!canFetchMore({}))
        return;
    m_fetching = true;
    QList<QVariantList> rows = m_more(true);
    m_fetching = false;
    // The reader is dropped even when it returned rows, because after the rest there is nothing
    // left to fetch.
    m_more = nullptr;
    appendRows(std::move(rows));
}

void DataGridModel::appendRows(QList<QVariantList> rows)
{
    if (rows.isEmpty())
        return;
    // New rows go after the existing ones; with 10 rows, a batch of 5 is inserted as rows 10 to
    // 14.
    const int first = int(m_rows.rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.rows.append(std::move(rows));
    dropSums();
    endInsertRows();
}

void DataGridModel::load(TRowSet rows, bool open, const QString& error)
{
    // aboutToLoad comes before the reset and loaded after it, so listeners see the whole change
    // bracketed.
    Q_EMIT aboutToLoad();
    beginResetModel();
    m_more = nullptr;
    m_rows = std::move(rows);
    m_open = open;
    m_lastError = error;
    m_footerValues.clear();
    dropSums();
    // Columns are rebuilt from the field names only when none are set or the current ones were
    // generated, and only when the field list changed. A reload with the same fields therefore
    // keeps titles changed since.
    if (m_columns.isEmpty() || m_autoColumns) {
        QStringList current;
        for (const DataGridColumn& c : std::as_const(m_columns))
            current.append(c.Field);
        if (current != m_rows.fields) {
            m_columns.clear();
            for (const QString& f : std::as_const(m_rows.fields))
                m_columns.append(DataGridColumn(f, f, 80));
            // An empty field list leaves no columns and clears the generated mark; the next load
            // finds no columns and generates them again.
            m_autoColumns = !m_rows.fields.isEmpty();
        }
    }
    remapColumns();
    endResetModel();
    Q_EMIT loaded();
}

// The field names are searched on each call, without regard to case; -1 means absent. Column
// lookups use the m_colField map instead.
int DataGridModel::fieldIndex(const QString& field) const
{
    const QStringList& f = m_rows.fields;
    for (int i = 0; i < f.size(); ++i)
        if (f.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataGridModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_colField.size() ? m_colField.at(column) : -1;
}

// --- Cells

QVariant DataGridModel::value(int row, const QString& field) const
{
    // The field is reached by name whether or not a column shows it. QList::value gives an invalid
    // QVariant for a row too short to hold it.
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_rows.rows.size() || f < 0)
        return {};
    return m_rows.rows.at(row).value(f);
}

bool DataGridModel::setValue(int row, const QString& field, const QVariant& value)
{
    const int f = fieldIndex(field);
    // The width check matters here because the value is written, not read.
    if (row < 0 || row >= m_rows.rows.size() || f < 0 || f >= m_rows.rows.at(row).size())
        return false;
    m_rows.rows[row][f] = value;
    dropSums();
    // The whole row is marked changed, because any number of columns may show this field.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

QVariant DataGridModel::value(int row, int column) const
{
    // A column whose field the row set lacks reads as an invalid QVariant, which shows as empty.
    const int f = fieldOfColumn(column);
    if (row < 0 || row >= m_rows.rows.size() || f < 0)
        return {};
    return m_rows.rows.at(row).value(f);
}

QString DataGridModel::codeText(int column, const QVariant& code, bool* found) const
{
    if (found)
        *found = false;
    if (column < 0 || column >= m_columns.size() || code.isNull())
        return {};
    const DataGridColumn& c = m_columns.at(column);
    // The code is turned into text the way values are shown, so an integer 2 and a text "2" both
    // match the key "2". A code not in the list gives an empty text, with *found false.
    const int i = int(c.KeyList.indexOf(DataGridValueText(code)));
    if (i < 0)
        return {};
    if (found)
        *found = true;
    return c.PickList.value(i);
}

QString DataGridModel::displayText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const DataGridColumn& c = m_columns.at(column);
    const QVariant v = value(row, column);
    // A code column shows only the matched pick text, never the raw code, even when nothing
    // matches.
    if (c.isCodeColumn())
        return codeText(column, v);
    return DataGridFormatValue(c.DisplayFormat, v);
}

Qt::Alignment DataGridModel::alignment(int row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return Qt::AlignLeft | Qt::AlignVCenter;
    const DataGridColumn& c = m_columns.at(column);
    // An explicit horizontal alignment wins. Otherwise each cell is aligned by its own value:
    // numbers to the right, and everything else, code columns included, to the left.
    Qt::Alignment h = c.Alignment & Qt::AlignHorizontal_Mask;
    if (!h)
        h = (!c.isCodeColumn() && DataGridIsNumber(value(row, column))) ? Qt::AlignRight : Qt::AlignLeft;
    return h | Qt::AlignVCenter;
}

QString DataGridModel::footerValueText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const DataGridColumn& c = m_columns.at(column);
    // Footer values held for the column's field replace the computed count or sum; load clears
    // them.
    if ((c.Footer == FooterKind::Count || c.Footer == FooterKind::Sum) && m_footerValues.contains(c.Field)) {
        const double v = m_footerValues.value(c.Field).toDouble();
        if (c.FooterFormat.isEmpty())
            return c.Footer == FooterKind::Count ? FormatFloat(QStringLiteral("0"), v) : DataGridValueText(v);
        return FormatFloat(c.FooterFormat, v);
    }
    switch (c.Footer) {
    case FooterKind::None:
        return {};
    case FooterKind::Text:
        return c.FooterText;
    case FooterKind::Count:
        // Counts the rows loaded so far, not rows the reader has still to deliver.
        return FormatFloat(c.FooterFormat.isEmpty() ? QStringLiteral("0") : c.FooterFormat, rowCount());
    case FooterKind::Sum: {
        // Summed in whole units of 0.0001 (one yuan of a 万元 amount), so that a long column of
        // amounts does not drift by the binary fractions of its doubles.
        auto cached = m_sums.constFind(column);
        // Computed once per column and kept until a row change or a remap drops it. Null cells and
        // cells that are not numbers are skipped.
        if (cached == m_sums.constEnd()) {
            qint64 units = 0;
            const int f = fieldOfColumn(column);
            for (const QVariantList& row : m_rows.rows) {
                if (f < 0 || f >= row.size())
                    continue;
                const QVariant& v = row.at(f);
                if (v.isNull())
                    continue;
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok)
                    units += WanToUnits(d);
            }
            cached = m_sums.insert(column, units);
        }
        const double sum = UnitsToWan(*cached);
        return c.FooterFormat.isEmpty() ? DataGridValueText(sum) : FormatFloat(c.FooterFormat, sum);
    }
    }
    return {};
}

QList<int> DataGridModel::sortedRows(int column, bool ascending) const
{
    // Returns row indices in sorted order without moving any row. A column with no field reads as
    // all Null, so the row order stays as it is.
    QList<QVariant> values;
    values.reserve(m_rows.rows.size());
    for (int r = 0; r < rowCount(); ++r)
        values.append(value(r, column));
    return DataGridSortOrder(values, ascending);
}

bool DataGridModel::hasFooter() const
{
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const DataGridColumn& c) { return c.Footer != FooterKind::None; });
}

// --- QAbstractItemModel

int DataGridModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int DataGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    // checkIndex rejects indexes that are out of range or belong to another model before any row
    // is looked up.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(index.row(), index.column()));
    // ValueRole gives the raw stored value, which the sort model sorts on.
    case ValueRole:
        return value(index.row(), index.column());
    default:
        return {};
    }
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal display text comes from the columns; vertical headers and other roles
    // fall to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).Title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------------------------------------
// DataGridSortModel

DataGridSortModel::DataGridSortModel(QObject* parent) : QSortFilterProxyModel(parent), m_collator(listCollator())
{
    // Sorting on raw values keeps numbers in numeric order rather than in the order of their
    // formatted text.
    setSortRole(DataGridModel::ValueRole);
    // Rows are sorted when a title asks for it, not again whenever the model changes.
    setDynamicSortFilter(false);
}

void DataGridSortModel::setRowColorFunction(std::function<QColor(int row)> fn)
{
    // The colour function receives the proxy's row, that is, the row in sorted order. Emitting
    // dataChanged for BackgroundRole makes views repaint the rows already shown.
    m_rowColor = std::move(fn);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

QVariant DataGridSortModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::BackgroundRole && m_rowColor && index.isValid()) {
        const QColor c = m_rowColor(index.row());
        // An invalid colour gives no background, which leaves the view's default.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    return QSortFilterProxyModel::data(index, role);
}

bool DataGridSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Compares the same way as DataGridSortOrder's mixed-kind path, Nulls first.
    return DataGridCompareValues(left.data(sortRole()), right.data(sortRole()), m_collator) < 0;
}
