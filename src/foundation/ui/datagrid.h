#pragma once
// The list grid every list window uses: a view of a DataGridModel (the rows a store read and the
// column definitions), with stacked titles ("成交|号牌" drawn as "号牌" under the band "成交"), a
// footer row of sums and counts, title-click sorting of the loaded rows, and the "loading" mark
// that keeps row-change handlers quiet while the list is re-read.
//
//     grid = new DataGrid(this);
//     grid->setTitleSort(DataGrid::TitleSort::Toggle);
//     grid->addColumn(DataGridColumn("BillID", "成交单号", 90).footerText("合计"));
//     grid->addColumn(DataGridColumn("SaleType", "交易结果").codes({"1", "2", "3"}, {"成交", "流拍", "放弃"}));
//     grid->addColumn(DataGridColumn("Total", "成交|总价(万)").format("0.0000").footerSum("0.0000"));
//     connect(grid, &DataGrid::rowChanged, this, &Page::ShowDetails);
//     connect(grid, &DataGrid::chosen, this, &Page::EditCurrent);
//     if (!grid->SetRows(SaleStore::List(*DM, pubId))) ShowError(Msg::ReadDataError);
//
// The grid neither reads nor writes the database; row numbers in its interface are the rows as
// shown, in their current sort.

#include "datagridmodel.h"
#include "result.h"
#include "rowset.h"
#include "sorttoggle.h"

#include <QColor>
#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <QVariant>
#include <algorithm>
#include <functional>

class DataGridDelegate;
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

    // Titles too long for their column go on over more lines, and the header grows to hold
    // them, instead of being cut.
    void setTitleWrap(bool on);
    bool titleWrap() const { return m_wrap; }
    // The column's own title (its lowest level) as drawn, lines joined by "\n".
    QString shownTitle(int logicalIndex) const;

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
    // The lowest level's text fitted into its text area.
    QString fittedTitle(const QString& text, const QRect& textRect) const;
    int ownTitleHeight(int logicalIndex) const;   // what the lowest level needs

    QColor m_titleColor;
    bool m_wrap = false;
    int m_markerSection = -1;
    Marker m_marker = Marker::None;
};

class DataGrid : public QFrame {
    Q_OBJECT
public:
    enum class TitleSort {
        None,             // a title click only emits titleClicked
        Toggle,           // flips the shared toggle and sorts by its new state (every list but one)
        AlwaysAscending   // always ascending (the paddle list)
    };
    using Marker = StackedHeaderView::Marker;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // The rows and columns shown; a store's result may go straight into it (setRows), which
    // shows the first row as a load through SetRows does.
    DataGridModel* model() const { return m_model; }
    // The shown order of the model's rows.
    DataGridSortModel* sortModel() const { return m_sort; }

    // --- Columns. Without any defined column, loading shows one column per result column,
    //     titled by its name (change them afterwards with setColumn). A change of columns drops
    //     the sort and stays on the current record.
    void setColumns(const QList<DataGridColumn>& columns);
    int addColumn(const DataGridColumn& column);   // returns its index
    void clearColumns();
    int columnCount() const;
    const DataGridColumn& column(int index) const;
    void setColumn(int index, const DataGridColumn& column);
    int columnIndex(const QString& field) const;   // first column showing the field, -1 if none
    void setColumnVisible(int index, bool visible);
    void setColumnTitle(int index, const QString& title);
    // Current width on screen (the user may have resized it); 0 for a hidden column. A
    // column's Width is as designed for the forms' 宋体 face and starts out widened by the
    // real font's metrics (DesignWidth).
    int columnWidth(int index) const;

    // --- Fitting the columns to the grid's width (off unless asked for). Number, date and
    //     code columns are at least as wide as their widest value and footer, titles go over
    //     more lines where a column is narrower than its title, and when the columns do not
    //     all fit, text columns give up width first (a name down to eight characters, a code's
    //     text later down to three), then the others down to what their values need; what
    //     still does not fit scrolls sideways. Room left over widens the text columns up to
    //     their widest value, then the last column. A column the user drags ends the
    //     fitting until the columns change. A fitted list that gets smaller keeps its current
    //     row in view; one too short for a row and its scroll bar leaves the bar out. Rows read
    //     in later are measured as they come. An empty list keeps its designed widths, narrowed
    //     alike where it is narrower than they are.
    void setFitToWidth(bool on);
    bool fitToWidth() const { return m_fit; }
    // The width a printed list gives the column: the designed width (or the one the user
    // dragged), not what fitting the screen took from it; 0 for a hidden column.
    int printWidth(int index) const;

    // --- Loading. The sort of the previous rows is dropped. While loading, rowChanged is held
    //     back; once the rows are in (or the read failed) it is emitted once for the current
    //     row, which is the first (-1 without rows).
    // Rows a store read. A failed read empties the grid (not open) and keeps its error text.
    // `keepCurrentId` stays on the current row's ID when it is still there (a refresh).
    bool SetRows(const Result<TRowSet>& rows, bool keepCurrentId = false);
    // One new row on top of the loaded ones, as if the list were loaded again with it: the
    // grid goes to it and tells the row change once. `all` is the whole list with the new row
    // first; a sorted grid, a closed one, or one that did not hold the rest of `all`, is loaded
    // again whole from it instead.
    bool PrependRow(const QVariantList& row, const TRowSet& all);
    // A list that reads its rows as it is scrolled (DataGridModel::setMoreRows) reads every row
    // still to come; Ctrl+End and the scroll bar dragged to its end do so.
    void readRest();
    // Rows computed in code instead of read from the database.
    void LoadRows(const QStringList& fields, const QList<QVariantList>& rows);
    void Clear();                          // no rows, not open
    bool isOpen() const;                   // the last load succeeded
    bool isLoading() const { return m_loading; }
    QString lastError() const;

    // --- Data of the loaded rows, in the order shown.
    int rowCount() const;
    QStringList fieldNames() const;
    QVariant value(int row, const QString& field) const;   // Null when out of range or unknown
    QVariant value(int row, int column) const;              // the column's field
    bool setValue(int row, const QString& field, const QVariant& value);   // one shown cell
    QString displayText(int row, int column) const;         // the cell's whole text
    // What the cell shows at the column's current width: displayText, cut where the column
    // says when it does not fit ("" for a hidden column).
    QString shownText(int row, int column) const;
    // The footer cell's text ("" when the column has none or its value is empty).
    QString footerValueText(int column) const;
    bool hasFooter() const;                 // some column has a footer
    // The count and sums of all rows by field, for a list that loads only some (until the next load).
    void setFooterValues(const QHash<QString, QVariant>& byField);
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

    // --- Title-click sorting of the loaded rows (never a new query). Toggle flips `toggle`,
    //     by default the one all the program's lists share.
    void setTitleSort(TitleSort mode, TSortToggle& toggle = TSortToggle::program())
    {
        m_titleSort = mode;
        m_toggle = &toggle;
    }
    TitleSort titleSort() const { return m_titleSort; }
    void sortByColumn(int column, bool ascending);   // stays on the current record
    int sortColumn() const { return m_sortColumn; }  // -1: the loaded order
    Marker sortMarker() const;

    // --- Look.
    // Background of a row that is not selected; an invalid colour leaves the grid's own.
    void setRowColorFunction(std::function<QColor(int row)> fn);
    void setRowHeight(int designPixels);    // as designed; grown by the real line spacing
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
    friend class DataGridFooter;
    void applyColumnLayout();
    void fitColumns();     // with the values measured last
    void refitColumns();   // after the values changed
    void fitSoon();        // once the events at hand are handled, unless fitted before
    void placeScrollBar();
    void measureNeeds();                        // every row, and the footer
    void measureRows(int first, int count);     // these rows' values, beside those measured
    void measureFooters();
    void valuesChanged(int first, int count);   // rows added or changed: measured and fitted
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeColumns(const std::function<void()>& change);
    void dropSort();
    void onAboutToLoad();
    void onLoaded();
    void onTitleClicked(int section);
    void onCurrentRowChanged();
    void updateFooter();
    int sourceRow(int row) const;   // the model's row of a shown row, -1 if none

    DataGridModel* m_model = nullptr;
    DataGridSortModel* m_sort = nullptr;
    QTableView* m_view = nullptr;
    DataGridDelegate* m_delegate = nullptr;
    StackedHeaderView* m_header = nullptr;
    DataGridFooter* m_footer = nullptr;
    bool m_loading = false;
    bool m_footerWanted = true;
    int m_keepId = -1;               // the ID to stay on through the load under way
    QStringList m_widthFields;       // the columns whose widths are kept through a load
    QList<int> m_widths;
    QString m_idField = QStringLiteral("ID");
    TitleSort m_titleSort = TitleSort::None;
    TSortToggle* m_toggle = &TSortToggle::program();
    int m_sortColumn = -1;
    bool m_fit = false;
    // The columns the user dragged: fitting stops once there is one, and they print at that width.
    QList<int> m_dragged;
    bool userSized() const { return !m_dragged.isEmpty(); }
    bool m_headerPressed = false;
    bool m_inLoad = false;
    // What each column's widest value and footer take, and whether it shows numbers; measured
    // again when the rows are loaded or the columns change, and for the rows added or changed.
    struct Need {
        int values = 0;
        int footer = 0;
        int pad = 0;   // what a cell takes beside its text
        bool number = false;
        int need() const { return std::max(values, footer); }
    };
    QList<Need> m_needs;
    bool m_needsValid = false;
    bool m_fitPending = false;
};
