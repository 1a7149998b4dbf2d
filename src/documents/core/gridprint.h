#pragma once
// A list grid as it goes to paper: its title, columns (width, alignment, stacked title pieces),
// the cell texts as the grid shows them and the footer row. The data is filled from a grid by
// the grid preview (GridPrintFrom* in gridpreview.h); here it is laid out on pages (the title
// rows repeat at the top of every page) and painted.
//
// The layout is in pixels at 96 dpi and independent of the device: the preview at any zoom and
// a printer at any resolution get the same page, scaled once. A wide list is scaled as a whole
// (columns and font together) to the page width, never below a legible font; past that it turns
// to landscape (when the orientation is left to the layout) and then continues on further pages
// of columns, each repeating the key (first) column. A cell never loses a character: a column
// whose numbers or own title do not fit is made wider, and a text (a name) that does not fit
// goes over more lines of its cell, its row growing with it. Pages hold as many rows as fit.

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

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
    // state): widened to their longest value like a column of numbers. Empty: none.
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

    // Lays the data out on paper of `paperMm` (given portrait; A4 unless told) with 20 mm
    // margins, turned as `orientation` asks or, for Auto, landscape only when the list does not
    // fit a portrait page at a legible size.
    explicit GridPrintLayout(const GridPrintData& data, const QSizeF& paperMm = QSizeF(210, 297),
                             GridOrientation orientation = GridOrientation::Auto);

    const GridPrintData& data() const { return m_data; }
    const QList<GridPage>& pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    QSizeF paperSize() const { return m_paper; }     // pixels at 96 dpi, as turned
    QSizeF paperSizeMm() const { return m_paperMm; } // as turned
    bool landscape() const { return m_landscape; }
    qreal scale() const { return m_scale; }           // of the table against its grid
    qreal bodyFontPx() const { return BodyFontPx * m_scale; }
    // The columns of each part; every part but the first starts with the key column.
    const QList<QList<int>>& columnParts() const { return m_parts; }

    // Every text box of page `index`, as paintPage draws them.
    QList<GridTextBox> textBoxes(int index) const;

    // Paints page `index` with the painter in pixels at 96 dpi, the paper's corner at the origin.
    void paintPage(QPainter& painter, int index) const;
    // Sets the device to the paper as turned (margins 0) and prints every page on it.
    bool print(QPagedPaintDevice& device) const;

private:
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
    qreal naturalWidth(int column) const;
    qint64 cellKey(int row, int column) const { return qint64(row) * m_data.columnCount() + column; }

    GridPrintData m_data;
    QSizeF m_paperMm;
    QSizeF m_paper;
    QRectF m_body;
    bool m_landscape = false;
    qreal m_scale = 1;
    qreal m_rowHeight = 16;          // of a row of one line, before the scale
    QList<qreal> m_rowHeights;       // of each data row and last the footer, before the scale
    QHash<qint64, QStringList> m_lines;   // the body cells that go over more than one line
    QStringList m_captionLines;
    qreal m_captionScale = 1;
    QList<qreal> m_width;            // per column before the scale; 0 for a hidden column
    QList<QList<int>> m_parts;
    qreal m_captionHeight = 0;
    QList<GridPage> m_pages;
};
