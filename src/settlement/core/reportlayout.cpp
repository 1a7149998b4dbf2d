#include "reportlayout.h"

#include "formats.h"
#include "printfont.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr qint64 MaxLayoutBytes = 4 * 1024 * 1024;
// An amount shrinks to fit its box down to this size and is never cut; other texts keep their
// size and wrap.
constexpr double MinFontPt = 6;
constexpr double CellPaddingMm = 0.8;
// Air above and below the lines of a text that goes over several lines outside the rows.
constexpr double TextAirMm = 0.5;
// Lines are broken a little short of their box, so that a device whose text comes out a shade
// wider than measured still keeps them inside.
constexpr double WrapSlackMm = 0.3;
constexpr double ReferenceDpi = 1200;
// Two positions on a layout closer than this are the same.
constexpr double SameMm = 0.01;
// The widest amount every number column must hold: 9 integer digits (as many as the fee dialogs
// take), negative. A wider one on a sheet stops the printout with its reason instead.
constexpr double WidestAmount = -999999999.0;

Qt::Alignment alignOf(const QString& text)
{
    const QString a = text.trimmed().toLower();
    if (a == QLatin1String("center") || a == QLatin1String("centre"))
        return Qt::AlignHCenter | Qt::AlignVCenter;
    if (a == QLatin1String("right"))
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

ReportFont fontOf(const QJsonValue& v, const ReportFont& fallback = {})
{
    ReportFont f = fallback;
    if (!v.isObject())
        return f;
    const QJsonObject o = v.toObject();
    f.family = o.value(QLatin1String("family")).toString(f.family);
    f.size = o.value(QLatin1String("size")).toDouble(f.size);
    f.bold = o.value(QLatin1String("bold")).toBool(f.bold);
    f.italic = o.value(QLatin1String("italic")).toBool(f.italic);
    return f;
}

bool rectOf(const QJsonValue& v, QRectF& rect)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return false;
    for (const QJsonValue& n : a)
        if (!n.isDouble())
            return false;
    rect = QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
    return true;
}

bool pointOf(const QJsonValue& v, QPointF& p)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
        return false;
    p = QPointF(a[0].toDouble(), a[1].toDouble());
    return true;
}

Result<ReportItem> itemOf(const QJsonObject& o, int index)
{
    const auto bad = [index](const QString& why) {
        return Fail(QStringLiteral("item %1: %2").arg(index + 1).arg(why));
    };
    ReportItem item;
    const QString kind = o.value(QLatin1String("kind")).toString();
    if (kind == QLatin1String("text"))
        item.kind = ReportItem::Kind::Text;
    else if (kind == QLatin1String("field"))
        item.kind = ReportItem::Kind::Field;
    else if (kind == QLatin1String("line"))
        item.kind = ReportItem::Kind::Line;
    else if (kind == QLatin1String("box"))
        item.kind = ReportItem::Kind::Box;
    else if (kind == QLatin1String("picture"))
        item.kind = ReportItem::Kind::Picture;
    else
        return bad(QStringLiteral("unknown kind \"%1\"").arg(kind));

    item.name = o.value(QLatin1String("name")).toString();
    item.text = o.value(QLatin1String("text")).toString();
    item.source = o.value(QLatin1String("source")).toString();
    item.field = o.value(QLatin1String("field")).toString();
    item.file = o.value(QLatin1String("file")).toString();
    item.width = o.value(QLatin1String("width")).toDouble(item.width);
    item.font = fontOf(o.value(QLatin1String("font")));
    item.align = alignOf(o.value(QLatin1String("align")).toString());
    if (item.kind == ReportItem::Kind::Line) {
        QPointF from, to;
        if (!pointOf(o.value(QLatin1String("from")), from) || !pointOf(o.value(QLatin1String("to")), to))
            return bad(QStringLiteral("a line needs \"from\" and \"to\""));
        item.rect = QRectF(from, to);
    } else if (!rectOf(o.value(QLatin1String("rect")), item.rect)) {
        return bad(QStringLiteral("\"rect\" must be [x, y, width, height]"));
    }
    if (item.kind == ReportItem::Kind::Field && item.source != QLatin1String("para"))
        return bad(QStringLiteral("unknown source \"%1\"").arg(item.source));
    return item;
}

// The device every text is measured on, whatever it is drawn on: lines break and rows grow
// alike in the preview, in a PDF and on any printer.
const QPaintDevice& referenceDevice()
{
    static QImage fine = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(int(ReferenceDpi / 0.0254));
        image.setDotsPerMeterY(int(ReferenceDpi / 0.0254));
        return image;
    }();
    return fine;
}

double toMm(double referenceDots)
{
    return referenceDots / ReferenceDpi * 25.4;
}

QFont qfontOf(const ReportFont& f)
{
    QFont font;
    if (!f.family.isEmpty())
        font.setFamily(f.family);
    // Point sizes are physical: the device sizes them by its resolution.
    font.setPointSizeF(f.size > 0 ? f.size : 10);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return PrintFont(font);
}

// The lines of a text in a box `widthMm` wide: broken between words, inside a word only when the
// word alone is wider (Chinese breaks between any two characters); a line break of the text
// itself is kept.
QStringList wrapLines(const QString& text, const QFont& font, double widthMm)
{
    const double width = std::max(1.0, widthMm / 25.4 * ReferenceDpi);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (const QString& paragraph : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n')) {
        QTextLayout layout(paragraph, font, &referenceDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        const qsizetype before = lines.size();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const QString piece = paragraph.mid(line.textStart(), line.textLength()).trimmed();
            if (!piece.isEmpty())
                lines.append(piece);
        }
        layout.endLayout();
        if (lines.size() == before)
            lines.append(QString());
    }
    return lines;
}

// A text as it goes into a box: its font, its lines and the height they take. An amount stays on
// one line and shrinks to fit, down to MinFontPt; `fits` is false when even that is too wide (it
// is never cut). Any other text keeps its size and goes over as many lines as its width needs.
struct MeasuredText {
    QFont font;
    QStringList lines;   // none for an empty text
    double lineMm = 0;   // distance from one line to the next
    double heightMm = 0; // what the lines need, air included
    bool fits = true;
};

MeasuredText measureText(const QString& text, const ReportFont& f, const QSizeF& boxMm, bool amount, double airMm)
{
    MeasuredText m;
    m.font = qfontOf(f);
    m.lineMm = toMm(QFontMetricsF(m.font, &referenceDevice()).lineSpacing());
    if (text.isEmpty())
        return m;
    m.lines = {text};
    if (amount) {
        for (double size = m.font.pointSizeF();; size = std::max(MinFontPt, size - 0.5)) {
            m.font.setPointSizeF(size);
            const QFontMetricsF fm(m.font, &referenceDevice());
            m.lineMm = toMm(fm.lineSpacing());
            m.heightMm = toMm(fm.height());
            if (toMm(fm.horizontalAdvance(text)) <= boxMm.width() + 0.01 && m.heightMm <= boxMm.height() + 0.01)
                return m;
            if (size <= MinFontPt)
                break;
        }
        m.fits = false;
        return m;
    }
    m.lines = wrapLines(text, m.font, boxMm.width() - WrapSlackMm);
    m.heightMm = m.lines.size() == 1 ? toMm(QFontMetricsF(m.font, &referenceDevice()).height())
                                     : m.lines.size() * m.lineMm + 2 * airMm;
    return m;
}

// Width of a text in millimetres, as measured for every device.
double textWidthMm(const QString& text, const QFont& font)
{
    return toMm(QFontMetricsF(font, &referenceDevice()).horizontalAdvance(text));
}

Result<ReportPage> pageOf(const QJsonObject& o, int index)
{
    ReportPage page;
    page.name = o.value(QLatin1String("name")).toString();
    if (page.name.isEmpty())
        return Fail(QStringLiteral("page %1 has no name").arg(index + 1));
    page.paper = o.value(QLatin1String("paper")).toString(page.paper);
    page.landscape = o.value(QLatin1String("orientation")).toString() == QLatin1String("landscape");
    const QJsonArray margins = o.value(QLatin1String("margins")).toArray();
    if (margins.size() == 4)
        for (int i = 0; i < 4; ++i)
            page.margins[i] = margins[i].toDouble(page.margins[i]);
    const QJsonArray items = o.value(QLatin1String("items")).toArray();
    for (int i = 0; i < items.size(); ++i) {
        Result<ReportItem> item = itemOf(items[i].toObject(), i);
        if (!item)
            return Fail(page.name + QStringLiteral(", ") + item.error());
        page.items.append(*item);
    }
    const QJsonValue detail = o.value(QLatin1String("detail"));
    if (detail.isObject()) {
        const QJsonObject d = detail.toObject();
        ReportDetail& band = page.detail;
        band.present = true;
        band.top = d.value(QLatin1String("top")).toDouble();
        band.bottom = d.value(QLatin1String("bottom")).toDouble();
        band.rowHeight = d.value(QLatin1String("rowHeight")).toDouble(band.rowHeight);
        band.grid = d.value(QLatin1String("grid")).toBool();
        band.font = fontOf(d.value(QLatin1String("font")));
        if (band.rowHeight <= 0 || band.bottom < band.top + band.rowHeight)
            return Fail(page.name + QStringLiteral(": the detail band holds no row"));
        for (const QJsonValue& c : d.value(QLatin1String("columns")).toArray()) {
            const QJsonObject co = c.toObject();
            ReportColumn col;
            col.field = co.value(QLatin1String("field")).toString();
            col.x = co.value(QLatin1String("x")).toDouble();
            col.width = co.value(QLatin1String("width")).toDouble();
            col.format = co.value(QLatin1String("format")).toString();
            col.datePattern = co.value(QLatin1String("date")).toString();
            col.align = alignOf(co.value(QLatin1String("align")).toString());
            // A number is never cut: a column too narrow for the widest amount at the smallest
            // size is refused here rather than printed wrong.
            if (!col.format.isEmpty()) {
                QFont smallest = qfontOf(band.font);
                smallest.setPointSizeF(MinFontPt);
                const QString widest = ReportCellText(col, WidestAmount);
                if (textWidthMm(widest, smallest) > col.width - 2 * CellPaddingMm)
                    return Fail(page.name + QStringLiteral(": column \"%1\" (%2 mm) is too narrow for the amount %3")
                                                .arg(col.field)
                                                .arg(col.width)
                                                .arg(widest));
            }
            band.columns.append(col);
        }
    }
    return page;
}

QPageSize::PageSizeId paperId(const QString& paper)
{
    const QString p = paper.toUpper();
    if (p == QLatin1String("A3"))
        return QPageSize::A3;
    if (p == QLatin1String("A5"))
        return QPageSize::A5;
    if (p == QLatin1String("B5"))
        return QPageSize::B5;
    if (p == QLatin1String("LETTER"))
        return QPageSize::Letter;
    return QPageSize::A4;
}

} // namespace

const ReportPage* ReportLayout::page(const QString& name) const
{
    for (const ReportPage& p : pages)
        if (p.name == name)
            return &p;
    return nullptr;
}

namespace ReportLayoutFile {

Result<ReportLayout> Parse(const QByteArray& json, const QString& folder)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Fail(QStringLiteral("not a layout (%1 at %2)").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject() || !doc.object().value(QLatin1String("pages")).isArray())
        return Fail(QStringLiteral("not a layout: no \"pages\""));
    ReportLayout layout;
    layout.folder = folder;
    const QJsonArray pages = doc.object().value(QLatin1String("pages")).toArray();
    for (int i = 0; i < pages.size(); ++i) {
        Result<ReportPage> page = pageOf(pages[i].toObject(), i);
        if (!page)
            return Fail(page.error());
        layout.pages.append(*page);
    }
    return layout;
}

Result<ReportLayout> Load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    if (file.size() > MaxLayoutBytes)
        return Fail(QStringLiteral("%1: larger than a layout can be").arg(fileName));
    Result<ReportLayout> layout = Parse(file.readAll(), QFileInfo(fileName).absolutePath());
    if (!layout)
        return Fail(fileName + QStringLiteral(": ") + layout.error());
    return layout;
}

} // namespace ReportLayoutFile

QString ReportCellText(const ReportColumn& column, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (!column.datePattern.isEmpty()) {
        QDateTime when = value.toDateTime();
        if (!when.isValid())
            when = DbDateTimeFromText(value.toString());
        if (!when.isValid())
            return value.toString();
        return FormatDateTimePattern(column.datePattern, when);
    }
    if (!column.format.isEmpty()) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? FormatFloat(column.format, v) : value.toString();
    }
    return value.toString();
}

namespace {

// A text of a sheet, where its lines go, in millimetres from the margin corner.
struct PlacedText {
    QRectF mm;
    MeasuredText text;
    Qt::Alignment align;
};

// A line, box or picture of the page where it lands once the texts above it have grown.
struct PlacedShape {
    const ReportItem* item = nullptr;
    QRectF mm;   // lines: from its top-left to its bottom-right corner
};

// One detail row: its cells (placed as if the row stood at 0) and its height.
struct PlannedRow {
    QList<PlacedText> cells;
    double height = 0;
    bool blank = true;
};

// The named page laid out: the texts and shapes every sheet repeats, and the rows of each sheet
// with the top of each row.
struct PlannedPage {
    const ReportPage* page = nullptr;
    QList<PlacedText> texts;
    QList<PlacedShape> shapes;
    QList<PlannedRow> rows;
    QList<QList<QPair<int, double>>> sheets;   // per sheet: row index and its top
};

QSizeF printableMm(const ReportPage& page)
{
    QSizeF paper = QPageSize(paperId(page.paper)).size(QPageSize::Millimeter);
    if (page.landscape)
        paper.transpose();
    return {paper.width() - page.margins[0] - page.margins[2], paper.height() - page.margins[1] - page.margins[3]};
}

// How far a position moves down because texts above it grew: a text that needs more room than
// its box takes it below the box, and whatever starts at or below the box's old bottom moves
// down with it (items side by side with the text stay).
class VerticalFlow {
public:
    double shift(double y) const
    {
        double most = 0;
        for (const auto& [bottom, moved] : m_ends)
            if (bottom <= y + SameMm)
                most = std::max(most, moved);
        return most;
    }
    void add(double oldBottom, double newBottom) { m_ends.append({oldBottom, newBottom - oldBottom}); }

private:
    QList<QPair<double, double>> m_ends;
};

// Lays the named page out: every text measured, the page's items moved down below the texts that
// grew, and the detail rows, grown to their tallest cell, dealt to sheets whole. Nothing of a
// sheet is drawn when anything does not fit.
bool PlanPage(const ReportLayout& layout, const QString& pageName, const ReportData& data, PlannedPage& plan,
              ReportRefusal& why)
{
    const ReportPage* page = layout.page(pageName);
    if (!page) {
        why = {ReportRefusal::Cause::NoPage, pageName, {}};
        return false;
    }
    plan.page = page;
    const ReportDetail& band = page->detail;

    // The band parts the page: what stands above it grows into it from above, what stands at
    // its foot and below grows downwards and, when the page ends, lifts into it from below.
    enum class Zone { Above, Band, Below };
    const auto zoneOf = [&](double y) {
        if (!band.present || y < band.top - SameMm)
            return Zone::Above;
        return y >= band.bottom - SameMm ? Zone::Below : Zone::Band;
    };

    struct Measured {
        const ReportItem* item;
        MeasuredText text;
    };
    QList<Measured> measured;
    for (const ReportItem& item : page->items) {
        if (item.kind != ReportItem::Kind::Text && item.kind != ReportItem::Kind::Field)
            continue;
        const QString text = item.kind == ReportItem::Kind::Field ? data.organiser.value(item.field).toString()
                             : !item.name.isEmpty() && data.texts.contains(item.name) ? data.texts.value(item.name)
                                                                                      : item.text;
        MeasuredText m = measureText(text, item.font, item.rect.size(), TextReadsAsNumber(text), TextAirMm);
        if (!m.fits) {
            why = {ReportRefusal::Cause::TextTooLong, text, item.name};
            return false;
        }
        measured.append({&item, m});
    }
    std::stable_sort(measured.begin(), measured.end(),
                     [](const Measured& a, const Measured& b) { return a.item->rect.top() < b.item->rect.top(); });

    // In order from the top, each text moves down by what grew above it and adds its own growth
    // (texts inside the band only move with its top).
    VerticalFlow above, below;
    for (const Measured& m : measured) {
        const QRectF& box = m.item->rect;
        const Zone zone = zoneOf(box.top());
        if (zone == Zone::Band)
            continue;
        VerticalFlow& flow = zone == Zone::Below ? below : above;
        flow.add(box.bottom(), box.top() + flow.shift(box.top()) + std::max(box.height(), m.text.heightMm));
    }

    // Below the band, what grew past the page's foot lifts the whole part into the band.
    double lift = 0;
    if (band.present) {
        double lowestBefore = band.bottom, lowest = band.bottom;
        for (const ReportItem& item : page->items) {
            const double top = std::min(item.rect.top(), item.rect.bottom());
            const double bottom = std::max(item.rect.top(), item.rect.bottom());
            if (zoneOf(top) != Zone::Below || item.kind == ReportItem::Kind::Text || item.kind == ReportItem::Kind::Field)
                continue;
            lowestBefore = std::max(lowestBefore, bottom);
            lowest = std::max(lowest, bottom + below.shift(bottom));
        }
        for (const Measured& m : measured) {
            const QRectF& box = m.item->rect;
            if (zoneOf(box.top()) != Zone::Below)
                continue;
            lowestBefore = std::max(lowestBefore, box.bottom());
            lowest = std::max(lowest, box.top() + below.shift(box.top()) + std::max(box.height(), m.text.heightMm));
        }
        lift = std::max(0.0, lowest - std::max(printableMm(*page).height(), lowestBefore));
    }
    const double bandTop = band.top + above.shift(band.top);
    const double bandBottom = band.bottom - lift;
    const auto moved = [&](double y) {
        switch (zoneOf(y)) {
        case Zone::Above:
            return y + above.shift(y);
        case Zone::Below:
            return y + below.shift(y) - lift;
        case Zone::Band:
            break;
        }
        return std::min(y + above.shift(band.top), bandBottom);
    };

    for (const Measured& m : measured) {
        const QRectF& box = m.item->rect;
        const double top = moved(box.top());
        plan.texts.append({QRectF(box.left(), top, box.width(), std::max(box.height(), m.text.heightMm)), m.text,
                           m.item->align});
    }
    for (const ReportItem& item : page->items) {
        if (item.kind == ReportItem::Kind::Text || item.kind == ReportItem::Kind::Field)
            continue;
        QRectF mm = item.rect;
        if (item.kind == ReportItem::Kind::Picture)
            mm.moveTop(moved(item.rect.top()));
        else
            mm = QRectF(QPointF(item.rect.left(), moved(item.rect.top())), QPointF(item.rect.right(), moved(item.rect.bottom())));
        plan.shapes.append({&item, mm});
    }

    if (!band.present) {
        plan.sheets.emplaceBack();
        return true;
    }

    // The rows, each as high as its tallest cell.
    for (int r = 0; r < data.rows.rows.size(); ++r) {
        PlannedRow row;
        row.height = band.rowHeight;
        for (const ReportColumn& col : band.columns) {
            const QString text = ReportCellText(col, data.rows.value(r, col.field));
            row.blank = row.blank && text.isEmpty();
            const QSizeF box(col.width - 2 * CellPaddingMm, band.rowHeight);
            MeasuredText m = measureText(text, band.font, box, !col.format.isEmpty(), CellPaddingMm);
            if (!m.fits) {
                why = {ReportRefusal::Cause::CellTooLong, text, col.field};
                return false;
            }
            row.height = std::max(row.height, m.heightMm);
            row.cells.append({QRectF(col.x + CellPaddingMm, 0, box.width(), 0), m, col.align});
        }
        for (PlacedText& cell : row.cells)
            cell.mm.setHeight(row.height);
        plan.rows.append(row);
    }

    // Sheets take whole rows while they hold them. The blank lines that fill a sheet never start
    // one of their own.
    const double room = bandBottom - bandTop;
    if (room < band.rowHeight - SameMm) {
        // The texts around the band grew until not one row is left room: name the one that grew most.
        const Measured* most = nullptr;
        for (const Measured& m : measured)
            if (!most || m.text.heightMm - m.item->rect.height() > most->text.heightMm - most->item->rect.height())
                most = &m;
        why = {ReportRefusal::Cause::TooTall, most ? most->text.lines.join(QString()) : QString(),
               most ? most->item->name : QString()};
        return false;
    }
    int lastFilled = -1;
    for (int r = 0; r < plan.rows.size(); ++r)
        if (!plan.rows.at(r).blank)
            lastFilled = r;
    plan.sheets.emplaceBack();
    double used = 0;
    for (int r = 0; r < plan.rows.size(); ++r) {
        const PlannedRow& row = plan.rows.at(r);
        if (used + row.height > room + SameMm) {
            if (r > lastFilled)
                break;
            if (row.height > room + SameMm) {
                QString tallest;
                QString field;
                double most = -1;
                for (int c = 0; c < row.cells.size(); ++c)
                    if (row.cells.at(c).text.heightMm > most) {
                        most = row.cells.at(c).text.heightMm;
                        tallest = row.cells.at(c).text.lines.join(QString());
                        field = band.columns.at(c).field;
                    }
                why = {ReportRefusal::Cause::TooTall, tallest, field};
                return false;
            }
            plan.sheets.emplaceBack();
            used = 0;
        }
        plan.sheets.last().append({r, bandTop + used});
        used += row.height;
    }
    return true;
}

QPageLayout pageLayoutOf(const ReportPage& page)
{
    return QPageLayout(QPageSize(paperId(page.paper)), page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(page.margins[0], page.margins[1], page.margins[2], page.margins[3]),
                       QPageLayout::Millimeter);
}

// The lines of a text in its box, in the device's dots and points: one line in the middle of its
// box as the layout aligns it, several as a block in the middle, each where it was measured.
void drawText(QPainter& painter, const PlacedText& t, double dotsX, double dotsY)
{
    if (t.text.lines.isEmpty())
        return;
    painter.setFont(t.text.font);
    const int flags = int(t.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    const QRectF& box = t.mm;
    if (t.text.lines.size() == 1) {
        painter.drawText(QRectF(box.x() * dotsX, box.y() * dotsY, box.width() * dotsX, box.height() * dotsY), flags,
                         t.text.lines.first());
        return;
    }
    double y = box.y() + (box.height() - t.text.lines.size() * t.text.lineMm) / 2;
    for (const QString& line : t.text.lines) {
        painter.drawText(QRectF(box.x() * dotsX, y * dotsY, box.width() * dotsX, t.text.lineMm * dotsY), flags, line);
        y += t.text.lineMm;
    }
}

} // namespace

bool ReportFits(const ReportLayout& layout, const QString& pageName, const ReportData& data, QPagedPaintDevice& device,
                ReportRefusal* why)
{
    PlannedPage plan;
    ReportRefusal refusal;
    const bool fits = PlanPage(layout, pageName, data, plan, refusal);
    if (plan.page)
        device.setPageLayout(pageLayoutOf(*plan.page));
    if (why)
        *why = refusal;
    return fits;
}

Result<int> RenderReport(const ReportLayout& layout, const QString& pageName, const ReportData& data,
                         QPagedPaintDevice& device)
{
    PlannedPage plan;
    ReportRefusal why;
    if (!PlanPage(layout, pageName, data, plan, why)) {
        switch (why.cause) {
        case ReportRefusal::Cause::NoPage:
            return Fail(QStringLiteral("the layout has no page \"%1\"").arg(pageName));
        case ReportRefusal::Cause::CellTooLong:
            return Fail(QStringLiteral("\"%1\" does not fit its column %2").arg(why.text, why.field));
        case ReportRefusal::Cause::TooTall:
            return Fail(QStringLiteral("\"%1\" in the column %2 is taller than a sheet").arg(why.text, why.field));
        default:
            return Fail(QStringLiteral("\"%1\" does not fit its box").arg(why.text));
        }
    }
    const ReportPage* page = plan.page;
    const ReportDetail& band = page->detail;
    device.setPageLayout(pageLayoutOf(*page));

    QPainter painter;
    if (!painter.begin(&device))
        return Fail(QStringLiteral("the printer or file cannot be drawn on"));
    const double dotsX = device.logicalDpiX() / 25.4;
    const double dotsY = device.logicalDpiY() / 25.4;

    for (int sheet = 0; sheet < plan.sheets.size(); ++sheet) {
        if (sheet > 0 && !device.newPage()) {
            painter.end();
            return Fail(QStringLiteral("no further page could be started"));
        }
        // Lines and boxes in millimetres from the margin corner: the painter's origin is there.
        painter.save();
        painter.scale(dotsX, dotsY);
        for (const PlacedShape& shape : plan.shapes) {
            const ReportItem& item = *shape.item;
            QPen pen(Qt::black);
            pen.setWidthF(item.width);
            painter.setPen(pen);
            switch (item.kind) {
            case ReportItem::Kind::Text:
            case ReportItem::Kind::Field:
                break;
            case ReportItem::Kind::Line:
                painter.drawLine(shape.mm.topLeft(), shape.mm.bottomRight());
                break;
            case ReportItem::Kind::Box:
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(shape.mm);
                break;
            case ReportItem::Kind::Picture: {
                // Pictures are read from the layout's own folder only.
                const QString name = QFileInfo(item.file).fileName();
                QImageReader reader(layout.folder + QLatin1Char('/') + name);
                reader.setAllocationLimit(64);
                const QImage image = reader.read();
                if (!image.isNull())
                    painter.drawImage(shape.mm, image);
                break;
            }
            }
        }
        if (band.grid) {
            QPen pen(Qt::black);
            pen.setWidthF(0.2);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            for (const auto& [r, top] : plan.sheets.at(sheet))
                for (const ReportColumn& col : band.columns)
                    painter.drawRect(QRectF(col.x, top, col.width, plan.rows.at(r).height));
        }
        painter.restore();

        // Texts in the device's dots, their fonts sized in the device's points.
        painter.setPen(Qt::black);
        for (const PlacedText& t : plan.texts)
            drawText(painter, t, dotsX, dotsY);
        for (const auto& [r, top] : plan.sheets.at(sheet))
            for (PlacedText cell : plan.rows.at(r).cells) {
                cell.mm.moveTop(top);
                drawText(painter, cell, dotsX, dotsY);
            }
    }
    painter.end();
    return int(plan.sheets.size());
}
