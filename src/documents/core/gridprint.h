#pragma once
// A list grid as it goes to paper: its title, columns (width, alignment, stacked title pieces),
// the cell texts as the grid shows them and the footer row. The data is filled from a grid by
// the grid preview (GridPrintFrom* in gridpreview.h); here it is laid out on pages (the title
// rows repeat at the top of every page) and painted.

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

    int columnCount() const { return int(widths.size()); }
    int dataRowCount() const { return int(rows.size()); }

    // Sets the columns' titles: the title rows are as many as the most "|"-separated pieces of
    // any title, and each title is cut into that many pieces by SplitStackedTitle.
    void setTitles(const QStringList& columnTitles);
};

// Number of title rows a column title needs: its "|" plus 1.
int GridTitleRowCount(const QString& title);
// The title's text per title row: the part before the first "|" for each row until no "|" is
// left, then the rest for this and every further row ("成交|号牌" over 3 rows: 成交, 号牌, 号牌).

// Alignment code of a Qt alignment: left 0, centre 1, right 2.
int GridAlignmentCode(int qtAlignment);

struct GridPage {
    int firstRow = 0;
    int rowCount = 0;
    bool footer = false;   // the footer row follows this page's rows
};

class GridPrintLayout {
public:
    // Lays the data out on paper of `paperMm` (portrait A4 unless told) with 20 mm margins.
    explicit GridPrintLayout(const GridPrintData& data, const QSizeF& paperMm = QSizeF(210, 297));

    const QList<GridPage>& pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    QSizeF paperSize() const { return m_paper; }   // pixels at 96 dpi

    // Paints page `index` with the painter in pixels at 96 dpi, the paper's corner at the origin.
    void paintPage(QPainter& painter, int index) const;
    // Every page on the device (printer or PDF writer set to the paper, margins 0).
    bool print(QPagedPaintDevice& device) const;

private:
    void paintTitles(QPainter& painter, qreal top) const;
    void paintRow(QPainter& painter, const QStringList& cells, qreal top) const;

    GridPrintData m_data;
    QSizeF m_paper;
    QRectF m_body;
    QList<qreal> m_x;        // left edge of each column (scaled); hidden columns have width 0
    QList<qreal> m_w;
    qreal m_captionHeight = 0;
    QList<GridPage> m_pages;
};
