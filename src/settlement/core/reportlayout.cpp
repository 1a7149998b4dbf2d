#include "reportlayout.h"

#include "formats.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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

QFont qfontOf(const ReportFont& f, QPaintDevice& device)
{
    QFont font;
    if (!f.family.isEmpty())
        font.setFamily(f.family);
    // Point sizes are physical: let the painter scale them by the device's resolution.
    font.setPointSizeF(f.size > 0 ? f.size : 10);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    Q_UNUSED(device);
    return font;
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

Result<int> RenderReport(const ReportLayout& layout, const QString& pageName, const ReportData& data,
                         QPagedPaintDevice& device)
{
    const ReportPage* page = layout.page(pageName);
    if (!page)
        return Fail(QStringLiteral("the layout has no page \"%1\"").arg(pageName));

    device.setPageLayout(QPageLayout(QPageSize(paperId(page->paper)),
                                     page->landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(page->margins[0], page->margins[1], page->margins[2], page->margins[3]),
                                     QPageLayout::Millimeter));

    const ReportDetail& band = page->detail;
    const int perSheet = band.present ? qMax(1, int((band.bottom - band.top) / band.rowHeight + 1e-6)) : 0;
    const int rows = int(data.rows.rows.size());
    const int sheets = band.present && rows > 0 ? (rows + perSheet - 1) / perSheet : 1;

    QPainter painter;
    if (!painter.begin(&device))
        return Fail(QStringLiteral("the printer or file cannot be drawn on"));
    // Draw in millimetres from the margin corner: the painter's origin is there already.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    painter.scale(dotsPerMm, device.logicalDpiY() / 25.4);
    // Fonts are sized in points of the device; undo the scale for them.
    const auto drawText = [&](const QRectF& mm, const QString& text, const ReportFont& f, Qt::Alignment align) {
        painter.save();
        painter.setFont(qfontOf(f, device));
        painter.scale(1.0 / dotsPerMm, 1.0 / (device.logicalDpiY() / 25.4));
        const QRectF px(mm.x() * dotsPerMm, mm.y() * device.logicalDpiY() / 25.4, mm.width() * dotsPerMm,
                        mm.height() * device.logicalDpiY() / 25.4);
        painter.drawText(px, int(align) | Qt::TextWordWrap, text);
        painter.restore();
    };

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
                drawText(item.rect, !item.name.isEmpty() && data.texts.contains(item.name) ? data.texts.value(item.name)
                                                                                            : item.text,
                         item.font, item.align);
                break;
            case ReportItem::Kind::Field:
                drawText(item.rect, data.organiser.value(item.field).toString(), item.font, item.align);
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
        if (!band.present)
            continue;
        QPen pen(Qt::black);
        pen.setWidthF(0.2);
        painter.setPen(pen);
        const int first = sheet * perSheet;
        const int last = qMin(rows, first + perSheet);
        for (int r = first; r < last; ++r) {
            const double y = band.top + (r - first) * band.rowHeight;
            for (const ReportColumn& col : band.columns) {
                const QRectF cell(col.x, y, col.width, band.rowHeight);
                if (band.grid)
                    painter.drawRect(cell);
                drawText(cell.adjusted(0.8, 0, -0.8, 0), ReportCellText(col, data.rows.value(r, col.field)), band.font,
                         col.align);
            }
        }
    }
    painter.end();
    return sheets;
}
