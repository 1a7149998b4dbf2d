#pragma once
// Printed sheets described by layout files instead of code: a JSON document that names pages
// and places texts, lines, boxes, pictures and a band of detail rows on them, in millimetres
// from the page's top-left margin corner. The program fills a page by name: it overrides named
// texts, hands over the detail rows and a few organiser fields, and draws onto any paged device
// (a printer, a PDF writer). No scripting: a layout can only place what it names.
//
//     {
//       "pages": [{
//         "name": "Report1.Page1", "paper": "A4", "orientation": "portrait",
//         "margins": [15, 15, 15, 15],
//         "items": [
//           {"kind": "text", "name": "Text3", "rect": [0, 0, 180, 10], "text": "XXXX",
//            "font": {"family": "SimSun", "size": 16, "bold": true}, "align": "center"},
//           {"kind": "field", "source": "para", "field": "EntName", "rect": [0, 12, 180, 6]},
//           {"kind": "line", "from": [0, 20], "to": [180, 20], "width": 0.3},
//           {"kind": "box", "rect": [0, 22, 180, 200], "width": 0.3},
//           {"kind": "picture", "file": "logo.jpg", "rect": [0, 0, 20, 20]}
//         ],
//         "detail": {"top": 40, "bottom": 230, "rowHeight": 7, "grid": true,
//                    "font": {"size": 10},
//                    "columns": [{"field": "ResCode", "x": 0, "width": 30, "align": "left"},
//                                {"field": "TotalB", "x": 30, "width": 40, "format": "#,###", "align": "right"},
//                                {"field": "OcrTime", "x": 70, "width": 30, "date": "yyyy-MM-dd"}]}
//       }]
//     }
//
// Kinds: "text" (fixed text, or the program's text when it names the item), "field" (a field of
// the organiser source "para"), "line", "box", "picture" (a file relative to the layout's
// folder; a missing picture draws nothing). Alignment: "left", "center", "right". Paper: "A4",
// "A3", "A5", "B5", "Letter". Every item of a page is drawn on each sheet the detail rows fill.
//
// Nothing printed is cut. An amount stays on one line and shrinks to fit its box (a page whose
// amount does not fit at the smallest size is refused). Any other text keeps its size and goes
// over more lines: a row of the band grows to its tallest cell, and a text of the page grows
// below its box, moving down what stands below it (above the band, the band's top; below the
// band, towards the paper's foot and, past it, up into the band). A sheet takes whole rows.

#include "result.h"
#include "rowset.h"

#include <QList>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QVariant>

class QPagedPaintDevice;

struct ReportFont {
    QString family;   // empty: the program's normal font
    double size = 10;
    bool bold = false;
    bool italic = false;
};

struct ReportItem {
    enum class Kind { Text, Field, Line, Box, Picture };
    Kind kind = Kind::Text;
    QString name;      // text items: the name the program sets
    QString text;      // text items: the layout's own text
    QString source;    // field items: "para"
    QString field;     // field items
    QString file;      // pictures
    QRectF rect;       // mm; lines use its top-left and bottom-right corners
    double width = 0.2;   // line width, mm
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

struct ReportColumn {
    QString field;
    double x = 0;
    double width = 0;
    QString format;       // number pattern ("#,###", "0.00"); empty: the value as text
    QString datePattern;  // date pattern for a date or date-time value
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

struct ReportDetail {
    bool present = false;
    double top = 0;
    double bottom = 0;
    double rowHeight = 6;
    bool grid = false;    // cell borders
    ReportFont font;
    QList<ReportColumn> columns;
};

struct ReportPage {
    QString name;
    QString paper = QStringLiteral("A4");
    bool landscape = false;
    double margins[4] = {10, 10, 10, 10};   // left, top, right, bottom, mm
    QList<ReportItem> items;
    ReportDetail detail;
};

struct ReportLayout {
    QString folder;   // pictures are found relative to it
    QList<ReportPage> pages;
    const ReportPage* page(const QString& name) const;
};

// What the program hands to a page.
struct ReportData {
    QMap<QString, QString> texts;      // named text items; a name the page lacks is skipped
    TRowSet rows;                      // the detail band's rows
    QMap<QString, QVariant> organiser; // the "para" source
};

namespace ReportLayoutFile {
// Reads a layout; a missing, oversized or malformed file fails with the reason.
Result<ReportLayout> Load(const QString& fileName);
Result<ReportLayout> Parse(const QByteArray& json, const QString& folder);
}

// Why a page cannot be printed whole.
struct ReportRefusal {
    enum class Cause {
        None,
        NoPage,        // the layout has no page of that name (`text`)
        TextTooLong,   // a number of the page (`text`, in the item `field`) is too wide for its box
        CellTooLong,   // a number of a detail row (`text`) is too wide for its column (`field`)
        TooTall        // a detail row, its text (`text`) in the column `field` wrapped, is taller
                       // than a sheet holds
    };
    Cause cause = Cause::None;
    QString text;
    QString field;
};

// Lays the named page out as RenderReport does (it sets the device's paper) and tells whether it
// can be printed whole, drawing nothing; false with the reason in `why`.
bool ReportFits(const ReportLayout& layout, const QString& pageName, const ReportData& data, QPagedPaintDevice& device,
                ReportRefusal* why = nullptr);

// Draws the named page onto `device`, as many sheets as the detail rows need (at least one; blank
// rows only fill the last), and returns the number of sheets. A page the layout lacks, or one
// that cannot be printed whole, fails without drawing anything.
Result<int> RenderReport(const ReportLayout& layout, const QString& pageName, const ReportData& data,
                         QPagedPaintDevice& device);

// Text of one detail cell, as the band prints it.
QString ReportCellText(const ReportColumn& column, const QVariant& value);
