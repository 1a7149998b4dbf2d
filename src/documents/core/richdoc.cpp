#include "richdoc.h"

#include "gbktext.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>

namespace {

const QString kFormatName = QStringLiteral("pm-richdoc");
const QString kManifest = QStringLiteral("manifest.json");
const QString kContent = QStringLiteral("content.html");
const QString kPage = QStringLiteral("page.json");
const QString kImagesDir = QStringLiteral("images/");

// Limits that keep a hostile archive from exhausting memory; real documents stay far below.
constexpr qint64 MaxEntryBytes = 64LL * 1024 * 1024;
constexpr qint64 MaxTotalBytes = 256LL * 1024 * 1024;
constexpr int MaxEntries = 5000;

void setDetail(QString* detail, const QString& text)
{
    if (detail)
        *detail = text;
}

// A name inside the archive that we accept: "images/<plain>" or "background.<ext>".
bool isPlainPart(const QString& s)
{
    if (s.isEmpty() || s == u"." || s == u"..")
        return false;
    for (const QChar c : s)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return true;
}

bool isImageEntry(const QString& name)
{
    return name.startsWith(kImagesDir) && isPlainPart(name.mid(kImagesDir.size()));
}

bool isBackgroundEntry(const QString& name)
{
    return name.startsWith(QLatin1String("background")) && isPlainPart(name);
}

bool readEntry(QuaZip& zip, QByteArray& out, qint64& total)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info) || qint64(info.uncompressedSize) > MaxEntryBytes)
        return false;
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    out.clear();
    char buf[64 * 1024];
    while (true) {
        const qint64 n = f.read(buf, sizeof(buf));
        if (n < 0) {
            f.close();
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, n);
        total += n;
        // The declared size may lie; the bytes actually inflated are what count.
        if (out.size() > MaxEntryBytes || total > MaxTotalBytes) {
            f.close();
            return false;
        }
    }
    f.close();
    return f.getZipError() == UNZ_OK;
}

QString imageSuffix(const QByteArray& bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    const QByteArray fmt = QImageReader::imageFormat(&b).toLower();
    if (fmt.isEmpty())
        return QStringLiteral("png");
    return fmt == "jpeg" ? QStringLiteral("jpg") : QString::fromLatin1(fmt);
}

QByteArray pngBytes(const QImage& img)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

QJsonObject pageToJson(const RichDocPage& p)
{
    QJsonObject o;
    o.insert(QStringLiteral("widthMm"), p.sizeMm.width());
    o.insert(QStringLiteral("heightMm"), p.sizeMm.height());
    o.insert(QStringLiteral("landscape"), p.landscape);
    o.insert(QStringLiteral("marginsMm"), QJsonArray{p.marginsMm.left(), p.marginsMm.top(),
                                                     p.marginsMm.right(), p.marginsMm.bottom()});
    return o;
}

bool pageFromJson(const QByteArray& bytes, RichDocPage& p)
{
    QJsonParseError err;
    const QJsonDocument d = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !d.isObject())
        return false;
    const QJsonObject o = d.object();
    const double w = o.value(QStringLiteral("widthMm")).toDouble(210.0);
    const double h = o.value(QStringLiteral("heightMm")).toDouble(297.0);
    if (!(w > 1.0 && w < 10000.0 && h > 1.0 && h < 10000.0))
        return false;
    p.sizeMm = QSizeF(w, h);
    p.landscape = o.value(QStringLiteral("landscape")).toBool(false);
    const QJsonArray m = o.value(QStringLiteral("marginsMm")).toArray();
    if (m.size() == 4)
        p.marginsMm = QMarginsF(m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(), m.at(3).toDouble());
    return true;
}

bool writeEntry(QuaZip& zip, const QString& name, const QByteArray& bytes)
{
    QuaZipFile f(&zip);
    QuaZipNewInfo info(name);
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.open(QIODevice::WriteOnly, info))
        return false;
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    return ok && f.getZipError() == ZIP_OK;
}

} // namespace

namespace RichDocIO {

bool IsRichDoc(const QByteArray& bytes)
{
    RichDoc probe;
    const RichDocStatus s = Read(bytes, probe);
    return s == RichDocStatus::Ok || s == RichDocStatus::NewerVersion || s == RichDocStatus::Damaged;
}

RichDocStatus Read(const QByteArray& bytes, RichDoc& doc, QString* detail)
{
    doc = RichDoc();
    if (!bytes.startsWith("PK\x03\x04")) {
        setDetail(detail, QStringLiteral("not a ZIP archive"));
        return RichDocStatus::OtherFormat;
    }
    QByteArray data = bytes;
    QBuffer buffer(&data);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        setDetail(detail, QStringLiteral("unreadable archive"));
        return RichDocStatus::OtherFormat;
    }
    if (zip.getEntriesCount() > MaxEntries) {
        setDetail(detail, QStringLiteral("too many entries"));
        return RichDocStatus::Damaged;
    }

    QMap<QString, QByteArray> parts;
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        const bool wanted = name == kManifest || name == kContent || name == kPage || isImageEntry(name)
                            || isBackgroundEntry(name);
        if (!wanted)
            continue;   // entries of a later version, or stray ones, are skipped
        QByteArray content;
        if (!readEntry(zip, content, total)) {
            setDetail(detail, QStringLiteral("entry \"%1\" cannot be read").arg(name));
            const bool ours = parts.contains(kManifest) || name == kManifest;
            return ours ? RichDocStatus::Damaged : RichDocStatus::OtherFormat;
        }
        parts.insert(name, content);
    }
    zip.close();

    if (!parts.contains(kManifest)) {
        setDetail(detail, QStringLiteral("no manifest"));
        return RichDocStatus::OtherFormat;
    }
    QJsonParseError err;
    const QJsonDocument manifest = QJsonDocument::fromJson(parts.value(kManifest), &err);
    if (err.error != QJsonParseError::NoError || !manifest.isObject()
        || manifest.object().value(QStringLiteral("format")).toString() != kFormatName) {
        setDetail(detail, QStringLiteral("not a document manifest"));
        return RichDocStatus::OtherFormat;
    }
    const QJsonObject m = manifest.object();
    const int version = m.value(QStringLiteral("version")).toInt(0);
    if (version > RichDoc::CurrentVersion) {
        setDetail(detail, QStringLiteral("format version %1").arg(version));
        return RichDocStatus::NewerVersion;
    }
    if (version < 1 || !parts.contains(kContent)) {
        setDetail(detail, QStringLiteral("no content"));
        return RichDocStatus::Damaged;
    }

    RichDoc out;
    out.version = version;
    out.html = QString::fromUtf8(parts.value(kContent));
    if (parts.contains(kPage) && !pageFromJson(parts.value(kPage), out.page)) {
        setDetail(detail, QStringLiteral("page settings damaged"));
        return RichDocStatus::Damaged;
    }
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        if (isImageEntry(it.key()))
            out.images.insert(it.key(), it.value());
    const QString bg = m.value(QStringLiteral("background")).toString();
    if (!bg.isEmpty()) {
        if (!isBackgroundEntry(bg) || !parts.contains(bg)) {
            setDetail(detail, QStringLiteral("background missing"));
            return RichDocStatus::Damaged;
        }
        out.backgroundName = bg;
        out.background = parts.value(bg);
    }
    doc = std::move(out);
    return RichDocStatus::Ok;
}

RichDocStatus Load(const QString& fileName, RichDoc& doc, QString* detail)
{
    doc = RichDoc();
    QFile f(fileName);
    if (!QFileInfo(fileName).isFile() || !f.open(QIODevice::ReadOnly)) {
        setDetail(detail, f.errorString());
        return RichDocStatus::Missing;
    }
    if (f.size() > MaxTotalBytes) {
        setDetail(detail, QStringLiteral("file too large"));
        return RichDocStatus::OtherFormat;
    }
    return Read(f.readAll(), doc, detail);
}

QByteArray Write(const RichDoc& doc, QString* error)
{
    QByteArray out;
    QBuffer buffer(&out);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate)) {
        if (error)
            *error = QStringLiteral("cannot create archive");
        return {};
    }
    QString bgName;
    if (!doc.background.isEmpty()) {
        bgName = isBackgroundEntry(doc.backgroundName) ? doc.backgroundName
                                                       : QStringLiteral("background.") + imageSuffix(doc.background);
    }
    QJsonObject manifest;
    manifest.insert(QStringLiteral("format"), kFormatName);
    manifest.insert(QStringLiteral("version"), RichDoc::CurrentVersion);
    manifest.insert(QStringLiteral("background"), bgName);

    bool ok = writeEntry(zip, kManifest, QJsonDocument(manifest).toJson(QJsonDocument::Compact))
              && writeEntry(zip, kContent, doc.html.toUtf8())
              && writeEntry(zip, kPage, QJsonDocument(pageToJson(doc.page)).toJson(QJsonDocument::Compact));
    for (auto it = doc.images.cbegin(); ok && it != doc.images.cend(); ++it) {
        if (!isImageEntry(it.key()))
            continue;
        ok = writeEntry(zip, it.key(), it.value());
    }
    if (ok && !bgName.isEmpty())
        ok = writeEntry(zip, bgName, doc.background);
    zip.close();
    if (!ok || zip.getZipError() != ZIP_OK) {
        if (error)
            *error = QStringLiteral("cannot write archive");
        return {};
    }
    return out;
}

bool Save(const QString& fileName, const RichDoc& doc, QString* error)
{
    const QByteArray bytes = Write(doc, error);
    if (bytes.isEmpty())
        return false;
    return WriteFileAtomic(fileName, bytes, error);
}

QString StatusMessage(RichDocStatus status)
{
    switch (status) {
    case RichDocStatus::Ok:
        return {};
    case RichDocStatus::Missing:
        return QStringLiteral("文档文件不存在或无法读取，按空文档打开！");
    case RichDocStatus::OtherFormat:
        return QStringLiteral("该文件不是本系统的文档格式，按空文档打开！");
    case RichDocStatus::NewerVersion:
        return QStringLiteral("该文档由更高版本的系统生成，请升级后再打开！");
    case RichDocStatus::Damaged:
        return QStringLiteral("文档文件已损坏，按空文档打开！");
    }
    return {};
}

void ToTextDocument(const RichDoc& doc, QTextDocument& target)
{
    auto addImages = [&] {
        for (auto it = doc.images.cbegin(); it != doc.images.cend(); ++it) {
            QImage img;
            if (img.loadFromData(it.value()))
                target.addResource(QTextDocument::ImageResource, QUrl(it.key()), img);
        }
    };
    target.clear();
    addImages();
    target.setHtml(doc.html);
    // Resources are looked up lazily at layout; adding them again after the import keeps them
    // whatever the import did to the resource cache.
    addImages();
    if (!doc.background.isEmpty()) {
        QImage bg;
        if (bg.loadFromData(doc.background)) {
            QTextFrameFormat f = target.rootFrame()->frameFormat();
            f.setBackground(QBrush(bg));
            target.rootFrame()->setFrameFormat(f);
        }
    }
}

RichDoc FromTextDocument(const QTextDocument& source, const RichDoc& keep)
{
    RichDoc out;
    out.page = keep.page;
    out.background = keep.background;
    out.backgroundName = keep.backgroundName;

    std::unique_ptr<QTextDocument> copy(source.clone());
    // Collect first: changing formats while walking fragments would invalidate the walk.
    struct Span { int pos; int len; QTextImageFormat fmt; };
    QList<Span> spans;
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.isValid() && frag.charFormat().isImageFormat())
                spans.append({frag.position(), frag.length(), frag.charFormat().toImageFormat()});
        }
    }
    QMap<QString, QString> renamed;   // original name -> entry name
    int counter = 0;
    for (const Span& s : spans) {
        const QString original = s.fmt.name();
        QString entry = renamed.value(original);
        if (entry.isEmpty()) {
            const QVariant res = source.resource(QTextDocument::ImageResource, QUrl(original));
            QByteArray bytes;
            if (res.typeId() == QMetaType::QByteArray)
                bytes = res.toByteArray();
            else if (res.typeId() == QMetaType::QImage)
                bytes = pngBytes(res.value<QImage>());
            else if (res.typeId() == QMetaType::QPixmap)
                bytes = pngBytes(res.value<QPixmap>().toImage());
            if (bytes.isEmpty() || QImage::fromData(bytes).isNull())
                continue;   // a picture nobody can load stays a dangling reference
            if (isImageEntry(original) && !out.images.contains(original))
                entry = original;
            else {
                do
                    entry = QStringLiteral("images/img%1.%2").arg(++counter).arg(imageSuffix(bytes));
                while (out.images.contains(entry));
            }
            out.images.insert(entry, bytes);
            renamed.insert(original, entry);
        }
        if (entry != original) {
            QTextCursor c(copy.get());
            c.setPosition(s.pos);
            c.setPosition(s.pos + s.len, QTextCursor::KeepAnchor);
            QTextImageFormat f = s.fmt;
            f.setName(entry);
            c.setCharFormat(f);
        }
    }
    out.html = copy->toHtml();
    return out;
}

} // namespace RichDocIO
