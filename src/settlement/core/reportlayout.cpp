#include "reportlayout.h"

#include "formats.h"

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

namespace {

constexpr qint64 MaxLayoutBytes = 4 * 1024 * 1024;
// A text shrinks to fit its box down to this size, then is cut with "…"; a number is never cut.
constexpr double MinFontPt = 6;
constexpr double CellPaddingMm = 0.8;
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

QFont qfontOf(const ReportFont& f)
{
    QFont font;
    if (!f.family.isEmpty())
        font.setFamily(f.family);
    // Point sizes are physical: the device sizes them by its resolution.
    font.setPointSizeF(f.size > 0 ? f.size : 10);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// A text as it is drawn in its box: the font it shrank to, the text (cut with "…" when even
// the smallest size did not hold it) and the drawing flags. `fits` is false for a number that
// does not fit at the smallest size: it is never cut.
struct FittedText {
    QFont font;
    QString text;
    int flags = 0;
    bool fits = true;
};

FittedText fitText(const QString& text, const ReportFont& f, Qt::Alignment align, const QSizeF& box,
                   bool mayWrap, const QPaintDevice& device)
{
    const bool number = TextReadsAsNumber(text);
    FittedText out;
    out.font = qfontOf(f);
    out.text = text;
    const auto holds = [&](const QString& t) {
        const QFontMetricsF fm(out.font, &device);
        const QRectF need = fm.boundingRect(QRectF(0, 0, box.width(), 1e6), out.flags, t);
        return need.width() <= box.width() + 0.01 && need.height() <= box.height() + 0.01;
    };
    for (double size = out.font.pointSizeF();; size = std::max(MinFontPt, size - 0.5)) {
        out.font.setPointSizeF(size);
        // A box of two lines or more takes a text over several lines; a detail row is one line.
        const bool wrap = mayWrap && !number && box.height() >= 2 * QFontMetricsF(out.font, &device).lineSpacing();
        out.flags = int(align) | (wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
        if (text.isEmpty() || holds(text))
            return out;
        if (size <= MinFontPt)
            break;
    }
    if (number) {
        out.fits = false;
        return out;
    }
    const QChar ellipsis(0x2026);
    int lo = 0, hi = int(text.size()) - 1;   // the longest start that holds with "…"
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (holds(text.left(mid) + ellipsis))
            lo = mid;
        else
            hi = mid - 1;
    }
    out.text = text.left(lo) + ellipsis;
    return out;
}

// Width of a text in millimetres, measured at a fixed fine resolution.
double textWidthMm(const QString& text, const QFont& font)
{
    static QImage fine = [] {
        QImage image(1, 1, QImage::Format_Mono);
        image.setDotsPerMeterX(int(1200 / 0.0254));
        image.setDotsPerMeterY(int(1200 / 0.0254));
        return image;
    }();
    return QFontMetricsF(font, &fine).horizontalAdvance(text) / 1200 * 25.4;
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

// A text of a sheet in the device's dots, fitted into its box.
struct Placed {
    QRectF px;
    FittedText fit;
};

// The named page laid out on `device`: its sheets and every text of every sheet, fitted.
struct PlannedPage {
    const ReportPage* page = nullptr;
    int perSheet = 0;
    int rows = 0;
    int sheets = 0;
    double dotsX = 0;
    double dotsY = 0;
    QList<QList<Placed>> texts;
};

// Sets the page's paper on `device` and fits every text of every sheet before anything is drawn,
// so that a number that cannot be printed whole stops the printout before its first sheet.
bool PlanPage(const ReportLayout& layout, const QString& pageName, const ReportData& data, QPagedPaintDevice& device,
              PlannedPage& plan, ReportRefusal& why)
{
    const ReportPage* page = layout.page(pageName);
    if (!page) {
        why = {ReportRefusal::Cause::NoPage, pageName, {}};
        return false;
    }
    plan.page = page;

    device.setPageLayout(QPageLayout(QPageSize(paperId(page->paper)),
                                     page->landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(page->margins[0], page->margins[1], page->margins[2], page->margins[3]),
                                     QPageLayout::Millimeter));

    const ReportDetail& band = page->detail;
    plan.perSheet = band.present ? qMax(1, int((band.bottom - band.top) / band.rowHeight + 1e-6)) : 0;
    plan.rows = int(data.rows.rows.size());
    plan.sheets = band.present && plan.rows > 0 ? (plan.rows + plan.perSheet - 1) / plan.perSheet : 1;

    plan.dotsX = device.logicalDpiX() / 25.4;
    plan.dotsY = device.logicalDpiY() / 25.4;
    QList<QList<Placed>>& texts = plan.texts;
    texts = QList<QList<Placed>>(plan.sheets);
    const auto place = [&](int sheet, const QRectF& mm, const QString& text, const ReportFont& f, Qt::Alignment align,
                           bool mayWrap) {
        const QRectF px(mm.x() * plan.dotsX, mm.y() * plan.dotsY, mm.width() * plan.dotsX, mm.height() * plan.dotsY);
        texts[sheet].append({px, fitText(text, f, align, px.size(), mayWrap, device)});
        return texts[sheet].last().fit.fits;
    };
    for (int sheet = 0; sheet < plan.sheets; ++sheet) {
        for (const ReportItem& item : page->items) {
            bool fits = true;
            if (item.kind == ReportItem::Kind::Text)
                fits = place(sheet, item.rect,
                             !item.name.isEmpty() && data.texts.contains(item.name) ? data.texts.value(item.name) : item.text,
                             item.font, item.align, true);
            else if (item.kind == ReportItem::Kind::Field)
                fits = place(sheet, item.rect, data.organiser.value(item.field).toString(), item.font, item.align, true);
            if (!fits) {
                why = {ReportRefusal::Cause::TextTooLong, texts[sheet].last().fit.text, item.name};
                return false;
            }
        }
        const int first = sheet * plan.perSheet;
        for (int r = first; band.present && r < qMin(plan.rows, first + plan.perSheet); ++r) {
            const double y = band.top + (r - first) * band.rowHeight;
            for (const ReportColumn& col : band.columns) {
                const QRectF cell(col.x, y, col.width, band.rowHeight);
                if (!place(sheet, cell.adjusted(CellPaddingMm, 0, -CellPaddingMm, 0),
                           ReportCellText(col, data.rows.value(r, col.field)), band.font, col.align, false)) {
                    why = {ReportRefusal::Cause::CellTooLong, texts[sheet].last().fit.text, col.field};
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

bool ReportFits(const ReportLayout& layout, const QString& pageName, const ReportData& data, QPagedPaintDevice& device,
                ReportRefusal* why)
{
    PlannedPage plan;
    ReportRefusal refusal;
    const bool fits = PlanPage(layout, pageName, data, device, plan, refusal);
    if (why)
        *why = refusal;
    return fits;
}

Result<int> RenderReport(const ReportLayout& layout, const QString& pageName, const ReportData& data,
                         QPagedPaintDevice& device)
{
    PlannedPage plan;
    ReportRefusal why;
    if (!PlanPage(layout, pageName, data, device, plan, why)) {
        switch (why.cause) {
        case ReportRefusal::Cause::NoPage:
            return Fail(QStringLiteral("the layout has no page \"%1\"").arg(pageName));
        case ReportRefusal::Cause::CellTooLong:
            return Fail(QStringLiteral("\"%1\" does not fit its column %2").arg(why.text, why.field));
        default:
            return Fail(QStringLiteral("\"%1\" does not fit its box").arg(why.text));
        }
    }
    const ReportPage* page = plan.page;
    const ReportDetail& band = page->detail;
    const int perSheet = plan.perSheet;
    const int rows = plan.rows;
    const int sheets = plan.sheets;
    const double dotsX = plan.dotsX;
    const double dotsY = plan.dotsY;
    const QList<QList<Placed>>& texts = plan.texts;

    QPainter painter;
    if (!painter.begin(&device))
        return Fail(QStringLiteral("the printer or file cannot be drawn on"));
    // Draw in millimetres from the margin corner: the painter's origin is there already.
    painter.scale(dotsX, dotsY);

    for (int sheet = 0; sheet < sheets; ++sheet) {
        if (sheet > 0 && !device.newPage()) {
            painter.end();
            return Fail(QStringLiteral("no further page could be started"));
        }
        for (const ReportItem& item : page->items) {
            QPen pen(Qt::black);
            pen.setWidthF(item.width);
            painter.setPen(pen);
            switch (item.kind) {
            case ReportItem::Kind::Text:
            case ReportItem::Kind::Field:
                break;
            case ReportItem::Kind::Line:
                painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
                break;
            case ReportItem::Kind::Box:
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(item.rect);
                break;
            case ReportItem::Kind::Picture: {
                // Pictures are read from the layout's own folder only.
                const QString name = QFileInfo(item.file).fileName();
                QImageReader reader(layout.folder + QLatin1Char('/') + name);
                reader.setAllocationLimit(64);
                const QImage image = reader.read();
                if (!image.isNull())
                    painter.drawImage(item.rect, image);
                break;
            }
            }
        }
        if (band.present && band.grid) {
            QPen pen(Qt::black);
            pen.setWidthF(0.2);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const int first = sheet * perSheet;
            for (int r = first; r < qMin(rows, first + perSheet); ++r)
                for (const ReportColumn& col : band.columns)
                    painter.drawRect(QRectF(col.x, band.top + (r - first) * band.rowHeight, col.width, band.rowHeight));
        }
        // Texts in the device's dots, their fonts sized in the device's points.
        painter.save();
        painter.resetTransform();
        painter.setPen(Qt::black);
        for (const Placed& t : texts.at(sheet)) {
            if (t.fit.text.isEmpty())
                continue;
            painter.setFont(t.fit.font);
            painter.drawText(t.px, t.fit.flags, t.fit.text);
        }
        painter.restore();
    }
    painter.end();
    return sheets;
}
