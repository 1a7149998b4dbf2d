#pragma once
// A list grid as it goes to paper: its title, columns (width, alignment, stacked title pieces),
// the cell texts as the grid shows them and the footer row. The data is filled from a grid by
// the grid preview (GridPrintFrom* in gridpreview.h); here it is laid out on pages (the title
// rows repeat at the top of every page) and painted.
//
// The layout is in pixels at 96 dpi and independent of the device: the preview at any zoom and
// a printer at any resolution get the same page, scaled once. A row's cells all stand on one
// sheet: a list wider than the page is first scaled as a whole (columns and font together) to
// the page width, down to a legible font; past that it turns to landscape (when the orientation
// is left to the layout), and what is still too wide is narrowed: each column keeps what its
// texts fill, the room that frees goes first to the texts that would otherwise wrap (long
// names), and when the texts fill more than the sheet every column gives up width in proportion
// to its own, a column of numbers or codes never below its widest value and a heading never
// below its own width. Only a list whose figures alone are wider than the sheet at the legible
// font continues on further pages of columns, each repeating the key (first) column. A cell never
// loses a character: a text (a name) that does not fit goes over more lines of its cell, its row
// growing with it. Pages hold as many rows as fit.
//
// The rows can go onto pages a batch at a time (measureRows on any thread, appendRows under the
// caller's lock), so that a long list shows its first pages before the last are laid out.

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

class QPagedPaintDevice;
class QPainter;

struct GridPrintData {
    QString caption;                  // printed above the table on every page
    int rowHeight = 16;               // pixels at 96 dpi
    int headerRowCount = 1;
    QList<int> widths;                // pixels; 0 for a hidden column, which is not printed
    QList<int> alignments;            // 0 left, 1 centre, 2 right
    QList<QStringList> titles;        // per column, headerRowCount pieces
    QList<QStringList> rows;          // data rows, one text per column
    QStringList footer;               // empty without a footer, else one text per column
    // Columns whose values are never shortened, numbers or not (a unit such as "平方米", a
    // state): kept as wide as their longest value like a column of numbers. Empty: none.
    QList<bool> whole;

    int columnCount() const { return int(widths.size()); }
    int dataRowCount() const { return int(rows.size()); }

    // Sets the columns' titles: the title rows are as many as the most "|"-separated pieces of
    // any title, and each title is cut into that many pieces by SplitStackedTitle.
    void setTitles(const QStringList& columnTitles);
};

// Number of title rows a column title needs: its "|" plus 1.
int GridTitleRowCount(const QString& title);

// Alignment code of a Qt alignment: left 0, centre 1, right 2.
int GridAlignmentCode(int qtAlignment);

enum class GridOrientation { Auto, Portrait, Landscape };

struct GridPage {
    int firstRow = 0;
    int rowCount = 0;
    bool footer = false;   // the footer row follows this page's rows
    int columnPart = 0;    // which of the column parts (0 when every column fits one page)
};

// One text box of a page: the caption, a title cell or a body cell, in pixels at 96 dpi from
// the paper's corner, with the text as printed (its lines joined by "\n"; a title cut with "…"
// when it had to be).
struct GridTextBox {
    QRectF rect;
    QString text;
    int row = -1;      // data row (dataRowCount() for the footer); -1 for the caption and titles
    int column = -1;   // -1 for the caption
};

class GridPrintLayout {
public:
    static constexpr qreal BodyFontPx = 12;      // 9 pt
    static constexpr qreal MinFontPx = 8;        // 6 pt: nothing is scaled below it
    static constexpr qreal CaptionFontPx = 19;   // about 14 pt

    // No data and no pages.
    GridPrintLayout();
    // Lays the data out on paper of `paperMm` (given portrait; A4 unless told) with 20 mm
    // margins, turned as `orientation` asks or, for Auto, landscape only when the list does not
    // fit a portrait page at a legible size without narrowing its columns.
    explicit GridPrintLayout(const GridPrintData& data, const QSizeF& paperMm = QSizeF(210, 297),
                             GridOrientation orientation = GridOrientation::Auto);

    // Only what every page shares (paper, columns, scale, caption); the rows follow with
    // appendRows(measureRows(...)) until complete().
    static GridPrintLayout Geometry(std::shared_ptr<const GridPrintData> data, const QSizeF& paperMm,
                                    GridOrientation orientation);

    // Rows measured for the page: their heights and the lines of the cells that wrap. The
    // footer, after the last row, is measured with the batch that reaches it.
    struct RowBatch {
        int first = 0;
        QList<qreal> heights;                 // before the scale, the footer's last
        QHash<qint64, QStringList> lines;     // by cell key
    };
    // Reads only the data and what the geometry fixed: safe on another thread while this layout
    // is being read or appended to under a lock.
    RowBatch measureRows(int first, int count) const;
    // Adds the batch that follows the rows measured so far; pages are made as they fill.
    void appendRows(const RowBatch& batch);
    int rowsMeasured() const { return int(m_rowHeights.size()); }   // the footer counts as a row
    bool complete() const { return m_complete; }

    const GridPrintData& data() const { return *m_data; }
    std::shared_ptr<const GridPrintData> sharedData() const { return m_data; }
    const QList<GridPage>& pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    QSizeF paperSize() const { return m_paper; }     // pixels at 96 dpi, as turned
    QSizeF paperSizeMm() const { return m_paperMm; } // as turned
    bool landscape() const { return m_landscape; }
    qreal scale() const { return m_scale; }           // of the table against its grid
    qreal bodyFontPx() const { return BodyFontPx * m_scale; }
    // Each visible column's printed width, before the scale (0 for a hidden column).
    const QList<qreal>& columnWidths() const { return m_width; }
    // The columns of each part; every part but the first starts with the key column.
    const QList<QList<int>>& columnParts() const { return m_parts; }

    // Every text box of page `index`, as paintPage draws them.
    QList<GridTextBox> textBoxes(int index) const;

    // Paints page `index` with the painter in pixels at 96 dpi, the paper's corner at the origin.
    void paintPage(QPainter& painter, int index) const;
    // Sets the device to the paper as turned (margins 0) and prints every page on it.
    bool print(QPagedPaintDevice& device) const;
    // The device set to the paper as turned, margins 0.
    void setUpDevice(QPagedPaintDevice& device) const;

private:
    void layOutColumns(const QSizeF& paperMm, GridOrientation orientation);
    void closeBlock(const GridPage& block);

    struct Cell {
        GridTextBox box;
        QStringList lines;           // as printed, one or more
        int align = 0;
        bool bold = false;
        bool border = true;
        qreal fontPx = BodyFontPx;   // before the table's scale
        qreal scale = 1;             // the painter's scale for this box
    };
    QList<Cell> cells(int index) const;
    qint64 cellKey(int row, int column) const { return qint64(row) * m_data->columnCount() + column; }

    std::shared_ptr<const GridPrintData> m_data;
    QSizeF m_paperMm;
    QSizeF m_paper;
    QRectF m_body;
    bool m_landscape = false;
    qreal m_scale = 1;
    qreal m_rowHeight = 16;          // of a row of one line, before the scale
    qreal m_lineHeight = 0;          // of one line of body text, before the scale
    QList<int> m_visible;            // the columns printed
    QList<qreal> m_width;            // per column before the scale; 0 for a hidden column
    QList<QList<int>> m_parts;
    QStringList m_captionLines;
    qreal m_captionScale = 1;
    qreal m_captionHeight = 0;
    qreal m_roomForRows = 0;         // on each page, after the caption and titles, scaled

    QList<qreal> m_rowHeights;       // of each data row and last the footer, before the scale
    QHash<qint64, QStringList> m_lines;   // the body cells that go over more than one line
    GridPage m_block;                // the block of rows being filled
    qreal m_blockUsed = 0;           // its height so far, scaled
    int m_nextRow = 0;               // the first row not yet on a block
    bool m_complete = false;
    QList<GridPage> m_pages;
};
