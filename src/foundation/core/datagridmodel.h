#pragma once
// What a list shows: the rows a store read (a TRowSet) and the column definitions that turn them
// into cells (code-to-text, number and date formats, alignment, footers). DataGrid is a view of
// a DataGridModel; a window (or a test) may fill the model directly with a store's result:
//
//     grid->model()->setRows(SaleStore::List(*DM, pubId));
//
// Title-click sorting happens in a DataGridSortModel over it, never in the rows themselves, so
// the model's row numbers are always the store's order.

#include "result.h"
#include "rowset.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QColor>
#include <QHash>
#include <QSortFilterProxyModel>
#include <functional>

enum class FooterKind { None, Text, Sum, Count };

// One column of a list. The capitalised members are the settings; the lower-case methods set
// them and return the column, so a definition reads as one expression.
struct DataGridColumn {
    QString Field;                 // result column, matched without regard to case
    QString Title;                 // may hold "|" for stacked titles
    int Width = 80;                // pixels as designed; the grid widens them for its real font
    Qt::Alignment Alignment;       // empty: numbers right, everything else left
    bool Visible = true;
    QStringList KeyList;           // codes as the field's text ("0", "1", ...)
    QStringList PickList;          // the text shown for the code at the same position
    QString DisplayFormat;         // number pattern ("0.0000", "#,###") or date pattern ("yyyy-MM-dd")
    FooterKind Footer = FooterKind::None;
    QString FooterText;            // Footer == Text
    QString FooterFormat;          // number pattern for Sum and Count ("0.00", "0条", "共0条")
    // Where a text too long for the cell loses characters. Codes that share a long prefix
    // ("HD2026018-001", "HD2026018-002") keep their differing tail with ElideMiddle.
    Qt::TextElideMode Elide = Qt::ElideRight;
    // A text the window shows elsewhere whole (the officers repeated on every bid of the live
    // page): when the list is short of width it is cut to a few characters, as a code's long
    // text is, before a name is cut or the list has to scroll.
    bool Repeated = false;

    DataGridColumn() = default;
    DataGridColumn(const QString& field, const QString& title, int width = 80)
        : Field(field), Title(title), Width(width) {}

    DataGridColumn& width(int w) { Width = w; return *this; }
    DataGridColumn& align(Qt::Alignment a) { Alignment = a; return *this; }
    DataGridColumn& hidden(bool h = true) { Visible = !h; return *this; }
    DataGridColumn& elide(Qt::TextElideMode mode) { Elide = mode; return *this; }
    // For columns of record codes: cut in the middle, so the end that tells rows apart stays.
    DataGridColumn& elideMiddle() { return elide(Qt::ElideMiddle); }
    DataGridColumn& repeated() { Repeated = true; return *this; }
    // Code-to-text column; a code not in `keys` shows an empty cell.
    DataGridColumn& codes(const QStringList& keys, const QStringList& texts) { KeyList = keys; PickList = texts; return *this; }
    // Codes 0, 1, 2, ... in order.
    DataGridColumn& codes(const QStringList& texts);
    DataGridColumn& format(const QString& pattern) { DisplayFormat = pattern; return *this; }
    DataGridColumn& footerText(const QString& text) { Footer = FooterKind::Text; FooterText = text; return *this; }
    DataGridColumn& footerSum(const QString& pattern = {}) { Footer = FooterKind::Sum; FooterFormat = pattern; return *this; }
    DataGridColumn& footerCount(const QString& pattern = QStringLiteral("0")) { Footer = FooterKind::Count; FooterFormat = pattern; return *this; }

    bool isCodeColumn() const { return !KeyList.isEmpty(); }
};

// Display text of a value under a column's format: a date pattern formats a date-time (stored
// as text), a number pattern formats a number; otherwise the value's own text (numbers with up
// to 15 significant digits).
QString DataGridFormatValue(const QString& pattern, const QVariant& value);
// The value's plain text as a dataset field would give it.
QString DataGridValueText(const QVariant& value);
// True for a value the database gave as a number: it sorts as one, stands right-aligned, and
// goes to a spreadsheet as one.
bool DataGridIsNumber(const QVariant& value);
// Order of two values in an ascending sort (<0, 0, >0): empty values first, as the database
// sorts them; two numbers by value; anything else as texts under the collator.
int DataGridCompareValues(const QVariant& a, const QVariant& b, const QCollator& collator);

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The field's value as read, for sorting and for code that wants more than the shown text.
    static constexpr int ValueRole = Qt::UserRole;

    explicit DataGridModel(QObject* parent = nullptr);

    // --- Columns. Without any defined column, the rows bring one column per field, titled by
    //     its name; those follow the fields of every later load until columns are set.
    void setColumns(const QList<DataGridColumn>& columns);
    // Changes one column; columns that follow the fields keep doing so.
    void setColumn(int index, const DataGridColumn& column);
    const QList<DataGridColumn>& columns() const { return m_columns; }
    const DataGridColumn& column(int index) const { return m_columns.at(index); }
    int columnIndex(const QString& field) const;   // first column showing the field, -1 if none
    void setColumnVisible(int index, bool visible);
    void setColumnTitle(int index, const QString& title);
    bool followsFields() const { return m_autoColumns; }

    // --- Rows. One reset per call, between aboutToLoad and loaded. A failed read leaves no rows,
    //     not open, and keeps the error text.
    bool setRows(const Result<TRowSet>& rows);
    // Puts one row of the loaded fields in front of the others (a new bid on top of the log);
    // false, and nothing changed, when the model is not open or the row does not fit its fields.
    bool prependRow(const QVariantList& row);
    // For a list read a part at a time as it is scrolled: `more` gives the rows (of the loaded
    // fields) that follow those loaded, the next part or, with `rest`, every one left; none once
    // every row is in. The views ask for a part when their last row comes into view
    // (canFetchMore, fetchMore); fetchRest reads the rest at once. The next load ends it.
    void setMoreRows(std::function<QList<QVariantList>(bool rest)> more);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void fetchRest();
    void clear();                                   // no rows, not open
    bool isOpen() const { return m_open; }          // the last load succeeded
    QString lastError() const { return m_lastError; }
    const TRowSet& rowSet() const { return m_rows; }
    int fieldIndex(const QString& field) const;     // without regard to case, -1 if none
    int fieldOfColumn(int column) const;            // -1 when the column's field is not loaded

    // --- Cells, by row in the order loaded.
    QVariant value(int row, const QString& field) const;   // Null when out of range or unknown
    QVariant value(int row, int column) const;
    // Changes one loaded cell, as a list does that shows a change it stored without reading
    // itself again; false for an unknown row or field.
    bool setValue(int row, const QString& field, const QVariant& value);
    QString displayText(int row, int column) const;
    // Texts for a code under a column's key list; `found` false when no key matches.
    QString codeText(int column, const QVariant& code, bool* found = nullptr) const;
    Qt::Alignment alignment(int row, int column) const;
    // The footer cell's text ("" when the column has none or its value is empty). Sums add up
    // in whole units of 0.0001.
    QString footerValueText(int column) const;
    bool hasFooter() const;
    // Footer values by field, for a list that loads only some of its rows and is given the
    // count and sums of all of them; they stand for the loaded rows' own until the next load.
    void setFooterValues(const QHash<QString, QVariant>& byField) { m_footerValues = byField; }
    // The order of the loaded rows that a title sort on `column` gives (DataGridSortModel's):
    // the model's row numbers, in the order shown.
    QList<int> sortedRows(int column, bool ascending) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void aboutToLoad();
    void loaded();

private:
    void load(TRowSet rows, bool open, const QString& error);
    void remapColumns();

    TRowSet m_rows;
    QList<DataGridColumn> m_columns;
    QList<int> m_colField;   // field index of each column
    bool m_autoColumns = false;
    bool m_open = false;
    QString m_lastError;
    QHash<QString, QVariant> m_footerValues;
    void appendRows(QList<QVariantList> rows);
    void dropSums() const { m_sums.clear(); }

    std::function<QList<QVariantList>(bool rest)> m_more;
    bool m_fetching = false;
    // Each summed column's sum of the loaded rows in units of 0.0001, worked out when first
    // asked: the footer is painted far more often than the rows change.
    mutable QHash<int, qint64> m_sums;
};

// The order a title sort gives the values (their positions in `values`): stable, ascending or
// descending by DataGridCompareValues under the lists' collator, as DataGridSortModel sorts.
QList<int> DataGridSortOrder(const QList<QVariant>& values, bool ascending);

// Title-click sorting of a DataGridModel: sorts by the fields' values (not their shown texts)
// with DataGridCompareValues under a Chinese collator; a sort is stable, so rows with equal
// values stay in the order they had. sort(-1) goes back to the loaded order.
class DataGridSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit DataGridSortModel(QObject* parent = nullptr);

    // Background of a row by its shown position; an invalid colour leaves the view's own.
    void setRowColorFunction(std::function<QColor(int row)> fn);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QCollator m_collator;
    std::function<QColor(int)> m_rowColor;
};
