#pragma once
// The list grid every list window uses: a table of the rows of one statement, with columns
// defined in code, stacked titles ("成交|号牌" drawn as "号牌" under the band "成交"), a footer
// row of sums and counts, code columns shown as texts, title-click sorting of the loaded rows,
// and the "loading" mark that keeps row-change handlers quiet while the list is re-read.
//
//     grid = new DataGrid(this);
//     grid->setTitleSort(DataGrid::TitleSort::Toggle);
//     grid->addColumn(DataGridColumn("BillID", "成交单号", 90).footerText("合计"));
//     grid->addColumn(DataGridColumn("SaleType", "交易结果").codes({"1", "2", "3"}, {"成交", "流拍", "放弃"}));
//     grid->addColumn(DataGridColumn("Total", "成交|总价(万)").format("0.0000").footerSum("0.0000"));
//     connect(grid, &DataGrid::rowChanged, this, &Page::ShowDetails);
//     connect(grid, &DataGrid::chosen, this, &Page::EditCurrent);
//     if (!grid->Load("Select * from V_Sale where PubID=?", {pubId})) ShowError(Msg::ReadDataError);
//
// Rows are read into memory when loaded; the grid never writes to the database.

#include "result.h"
#include "rowset.h"
#include "uDM.h"

#include <QColor>
#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <QVariant>
#include <functional>

class DataGridModel;
class DataGridFooter;

// A horizontal header that draws titles containing "|" as stacked levels: the part before the
// first "|" is a band over the rest, and neighbouring columns with the same band share one merged
// band cell. A title without "|" fills its column's whole height. It also draws the grid's sort
// marker: a down triangle for ascending, an up triangle for descending.
class StackedHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit StackedHeaderView(QWidget* parent = nullptr);

    // Number of title levels: the most "|" in any visible title, plus 1.
    int levelCount() const;
    int levelHeight() const;
    // The title's texts per level, by the rule of the print preview: the part before the first
    // "|" for each level until none is left, then the rest for every further level.
    static QStringList SplitTitle(const QString& title, int levels);

    void setTitleColor(const QColor& color);   // invalid: the palette's button colour
    QColor titleColor() const { return m_titleColor; }

    enum class Marker { None, Down, Up };
    void setSortMarker(int logicalIndex, Marker marker);   // -1 / None clears it
    int sortMarkerSection() const { return m_markerSection; }
    Marker sortMarker() const { return m_marker; }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QString titleOf(int logicalIndex) const;
    QRect bandRect(int logicalIndex, const QStringList& parts, int level) const;

    QColor m_titleColor;
    int m_markerSection = -1;
    Marker m_marker = Marker::None;
};

enum class FooterKind { None, Text, Sum, Count };

// One column of a DataGrid. The capitalised members are the settings; the lower-case methods set
// them and return the column, so a definition reads as one expression.
struct DataGridColumn {
    QString Field;                 // result column, matched without regard to case
    QString Title;                 // may hold "|" for stacked titles
    int Width = 80;                // pixels
    Qt::Alignment Alignment;       // empty: numbers right, everything else left
    bool Visible = true;
    QStringList KeyList;           // codes as the field's text ("0", "1", ...)
    QStringList PickList;          // the text shown for the code at the same position
    QString DisplayFormat;         // number pattern ("0.0000", "#,###") or date pattern ("yyyy-MM-dd")
    FooterKind Footer = FooterKind::None;
    QString FooterText;            // Footer == Text
    QString FooterFormat;          // number pattern for Sum and Count ("0.00", "0条", "共0条")

    DataGridColumn() = default;
    DataGridColumn(const QString& field, const QString& title, int width = 80)
        : Field(field), Title(title), Width(width) {}

    DataGridColumn& width(int w) { Width = w; return *this; }
    DataGridColumn& align(Qt::Alignment a) { Alignment = a; return *this; }
    DataGridColumn& hidden(bool h = true) { Visible = !h; return *this; }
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

class DataGrid : public QFrame {
    Q_OBJECT
public:
    enum class TitleSort {
        None,             // a title click only emits titleClicked
        Toggle,           // flips the shared GridSortAsc and sorts by it (every list but one)
        AlwaysAscending   // always ascending (the paddle list)
    };
    using Marker = StackedHeaderView::Marker;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // --- Columns. Without any defined column, loading shows one column per result column,
    //     titled by its name (change them afterwards with setColumn).
    void setColumns(const QList<DataGridColumn>& columns);
    int addColumn(const DataGridColumn& column);   // returns its index
    void clearColumns();
    int columnCount() const;
    const DataGridColumn& column(int index) const;
    void setColumn(int index, const DataGridColumn& column);
    int columnIndex(const QString& field) const;   // first column showing the field, -1 if none
    void setColumnVisible(int index, bool visible);
    void setColumnTitle(int index, const QString& title);
    // Current width on screen (the user may have resized it); 0 for a hidden column.
    int columnWidth(int index) const;

    // --- Loading. The sort of the previous rows is dropped. While loading, rowChanged is held
    //     back; once the rows are in (or the statement failed) it is emitted once for the current
    //     row, which is the first (-1 without rows).
    bool Load(const QString& sql, const SqlParams& params = {});
    // The last statement again, staying on the current row's ID when it is still there.
    bool Reload();
    // Rows computed in code instead of read from the database.
    void LoadRows(const QStringList& fields, const QList<QVariantList>& rows);
    // Rows a store read. A failed read empties the grid (not open) and keeps its error text.
    // `keepCurrentId` stays on the current row's ID when it is still there (a refresh).
    bool SetRows(const Result<TRowSet>& rows, bool keepCurrentId = false);
    void Clear();                          // no rows, not open
    bool isOpen() const { return m_open; } // the last load succeeded
    bool isLoading() const { return m_loading; }
    QString lastError() const { return m_lastError; }

    // --- Data of the loaded rows, in the order shown.
    int rowCount() const;
    QStringList fieldNames() const;
    QVariant value(int row, const QString& field) const;   // Null when out of range or unknown
    QVariant value(int row, int column) const;              // the column's field
    QString displayText(int row, int column) const;         // as the cell shows it
    // The footer cell's text ("" when the column has none or its value is empty).
    QString footerValueText(int column) const;
    bool hasFooter() const;                 // some column has a footer
    // Texts for a code under a column's key list; `found` false when no key matches.
    QString codeText(int column, const QVariant& code, bool* found = nullptr) const;

    // --- Current row and selection.
    int currentRow() const;                 // -1 without rows
    void setCurrentRow(int row);
    QVariant currentValue(const QString& field) const;
    void setIdField(const QString& field) { m_idField = field; }   // "ID" unless told
    int currentID() const;                  // -1 without a current row or an integer ID
    bool LocateID(int id);
    bool Locate(const QString& field, const QVariant& value);
    void setMultiSelect(bool on);           // drag and Ctrl-click select several rows
    QList<int> selectedRows() const;        // ascending; the current row when nothing is selected
    QList<int> selectedIDs() const;

    // --- Title-click sorting of the loaded rows (never a new query).
    void setTitleSort(TitleSort mode) { m_titleSort = mode; }
    TitleSort titleSort() const { return m_titleSort; }
    void sortByColumn(int column, bool ascending);   // stays on the current record
    int sortColumn() const { return m_sortColumn; }  // -1: the statement's order
    Marker sortMarker() const;

    // --- Look.
    // Background of a row that is not selected; an invalid colour leaves the grid's own.
    void setRowColorFunction(std::function<QColor(int row)> fn);
    void setRowHeight(int pixels);
    int rowHeight() const;
    void setTitleColor(const QColor& color);
    void setFooterVisible(bool visible);    // shown automatically when a column has a footer

    QTableView* view() const { return m_view; }
    StackedHeaderView* header() const { return m_header; }

Q_SIGNALS:
    void rowChanged(int row);
    void chosen(int row);            // double click on a row, or Enter in the grid
    void titleClicked(int column);   // after any sorting it caused

private:
    friend class DataGridModel;
    friend class DataGridFooter;
    void applyColumnLayout();
    bool loadStatement(int keepId);
    void setRows(const QStringList& fields, const QList<QVariantList>& rows, bool open, int keepId);
    void onTitleClicked(int section);
    void onCurrentRowChanged();
    void updateFooter();
    int fieldIndex(const QString& field) const;
    int fieldOfColumn(int column) const;

    DataGridModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    StackedHeaderView* m_header = nullptr;
    DataGridFooter* m_footer = nullptr;
    QList<DataGridColumn> m_columns;
    bool m_autoColumns = false;
    bool m_open = false;
    bool m_loading = false;
    bool m_footerWanted = true;
    QString m_lastError;
    QString m_sql;
    SqlParams m_params;
    bool m_hasStatement = false;
    QString m_idField = QStringLiteral("ID");
    TitleSort m_titleSort = TitleSort::None;
    int m_sortColumn = -1;
    std::function<QColor(int)> m_rowColor;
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
