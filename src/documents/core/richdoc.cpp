/*
 * Reads and writes a document kept as a ZIP archive in memory: a JSON manifest giving the format
 * name and version, the HTML content, the page settings, pictures under "images/" and an optional
 * background picture. Read opens the archive straight from the bytes and inflates only the entries
 * it accepts, within a per-entry and a total limit. It checks the manifest before it trusts the
 * content, so the status tells a foreign file (OtherFormat) apart from a damaged, newer or
 * over-limit file of this format. Write builds the archive through ZipWriter, and Save hands those
 * bytes to WriteFileAtomic. ToTextDocument and FromTextDocument move a RichDoc into and out of a
 * QTextDocument, registering its pictures as resources on the way in and renaming embedded
 * pictures to archive entry names on the way out.
 */
#include "richdoc.h"

#include "gbktext.h"

#include "richdoccheck.h"

#include <zip.h>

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

#include <memory>

namespace {

const QString kFormatName = QStringLiteral("pm-richdoc");
const QString kManifest = QStringLiteral("manifest.json");
const QString kContent = QStringLiteral("content.html");
const QString kPage = QStringLiteral("page.json");
const QString kImagesDir = QStringLiteral("images/");

// Limits that keep a hostile archive from exhausting memory; real documents stay far below.
constexpr qint64 MaxEntryBytes = 64LL * 1024 * 1024;
// Running sum of the inflated bytes of every entry Read takes in, and also the largest file Load
// will read at all.
constexpr qint64 MaxTotalBytes = 256LL * 1024 * 1024;
// An archive with more entries than this is reported as Damaged before any entry is read.
constexpr int MaxEntries = 5000;

// `detail` is optional; a null pointer means the caller does not want the reason.
void setDetail(QString* detail, const QString& text)
{
    if (detail)
        *detail = text;
}

// A name inside the archive that we accept: "images/<plain>" or "background.<ext>".
bool isPlainPart(const QString& s)
{
    // The part must be a single name with no folder in it. For example, "images/a.png" gives the
    // part "a.png", which passes, while "images/../x" gives "../x", which fails on its '/'.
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

// Any plain name that starts with "background" passes, for example "background.jpg"; the whole
// name is checked, since it has no folder.
bool isBackgroundEntry(const QString& name)
{
    return name.startsWith(QLatin1String("background")) && isPlainPart(name);
}

// zip_discard closes without writing anything back, which is all a read-only archive needs.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// An archive read straight from memory; `bytes` must outlive it.
ZipPtr openArchive(const QByteArray& bytes)
{
    zip_error_t err;
    zip_error_init(&err);
    // With a last argument of 0, libzip does not free `bytes`. If opening fails the source is
    // still ours and is freed here; on success the archive owns it, and zip_discard frees it.
    zip_source_t* src = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &err);
    zip_t* z = src ? zip_open_from_source(src, ZIP_RDONLY, &err) : nullptr;
    if (!z && src)
        zip_source_free(src);
    zip_error_fini(&err);
    return ZipPtr(z);
}

enum class EntryRead { Ok, Failed, TooLarge };

// Reads one entry, inflating no more than `limit` bytes whatever its header declares.
EntryRead readEntry(zip_t* zip, zip_uint64_t index, qint64 limit, QByteArray& out, qint64& total)
{
    zip_stat_t st;
    zip_stat_init(&st);
    // A header that declares more than `limit` is refused before anything is inflated.
    if (zip_stat_index(zip, index, 0, &st) != 0)
        return EntryRead::Failed;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit))
        return EntryRead::TooLarge;
    zip_file_t* f = zip_fopen_index(zip, index, 0);
    if (!f)
        return EntryRead::Failed;
    out.clear();
    char buf[64 * 1024];
    EntryRead result = EntryRead::Ok;
    // Inflates in 64 KiB steps. `total` belongs to the caller and grows across entries, so the
    // whole archive is held to MaxTotalBytes. For example, an entry that declares 1 KB but
    // inflates to 70 MiB stops at the first step that passes 64 MiB.
    while (true) {
        const zip_int64_t n = zip_fread(f, buf, sizeof(buf));
        if (n < 0) {
            result = EntryRead::Failed;
            break;
        }
        if (n == 0)
            break;
        out.append(buf, qsizetype(n));
        total += n;
        // The declared size may lie; the bytes actually inflated are what count.
        if (out.size() > limit || total > MaxTotalBytes) {
            result = EntryRead::TooLarge;
            break;
        }
    }
    zip_fclose(f);
    // On any result other than Ok, nothing partial is handed back.
    if (result != EntryRead::Ok)
        out.clear();
    return result;
}

// Names the type from the bytes themselves, in lower case. "jpeg" becomes "jpg", and bytes Qt
// cannot identify get "png".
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

// Reads with `reader`; a picture Qt refuses for its size (QImageReader::allocationLimit) is
// reported as such, since Qt itself only says it could not read the data.
QImage readPicture(QImageReader& reader, QString* why)
{
    // Size and format come from the header before decoding, so the message can still give the
    // dimensions when read() returns a null image.
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    QImage img = reader.read();
    // Cleared first, so a reason left over from an earlier call never stays with a picture that
    // has been read.
    if (why)
        why->clear();
    // The size message is given only when PictureOverDecodeLimit says the header's size explains
    // the failure; other failures leave `why` empty.
    if (img.isNull() && why && PictureOverDecodeLimit(size, format))
        *why = QStringLiteral("图片过大（%1 × %2 像素），超出本系统可读取的图片上限：解码后不超过 %3 MB。")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(QImageReader::allocationLimit());
    return img;
}

// What is wrong with a file that could not be read, as the messages say it.
QString statusCause(RichDocStatus status)
{
    switch (status) {
    // Ok and NewerVersion have no cause; NotOpenedMessage has its own text for a newer version.
    case RichDocStatus::Ok:
    case RichDocStatus::NewerVersion:
        break;
    case RichDocStatus::Missing:
        return QStringLiteral("文档文件不存在或无法读取");
    case RichDocStatus::OtherFormat:
        return QStringLiteral("该文件不是本系统的文档格式");
    case RichDocStatus::Damaged:
        return QStringLiteral("文档文件已损坏");
    case RichDocStatus::OverLimit:
        return QStringLiteral("该文档超出本系统文档格式的限制（嵌套过深、内容过大、字词过长或引用文档以外的图片）");
    }
    return {};
}

QJsonObject pageToJson(const RichDocPage& p)
{
    QJsonObject o;
    o.insert(QStringLiteral("widthMm"), p.sizeMm.width());
    o.insert(QStringLiteral("heightMm"), p.sizeMm.height());
    o.insert(QStringLiteral("landscape"), p.landscape);
    // The margins are stored in the order left, top, right, bottom, which pageFromJson reads back.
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
    // A missing width or height falls back to 210 × 297 mm. A size at or below 1 mm, or at or
    // above 10000 mm, rejects the whole page, and Read then reports Damaged.
    const double w = o.value(QStringLiteral("widthMm")).toDouble(210.0);
    const double h = o.value(QStringLiteral("heightMm")).toDouble(297.0);
    if (!(w > 1.0 && w < 10000.0 && h > 1.0 && h < 10000.0))
        return false;
    p.sizeMm = QSizeF(w, h);
    p.landscape = o.value(QStringLiteral("landscape")).toBool(false);
    const QJsonArray m = o.value(QStringLiteral("marginsMm")).toArray();
    // Margins are taken only when there are exactly four of them; otherwise `p` keeps the margins
    // it already had.
    if (m.size() == 4)
        p.marginsMm = QMarginsF(m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(), m.at(3).toDouble());
    return true;
}

// Builds an archive in memory; the entries' bytes are kept until the archive is written.
class ZipWriter {
public:
    ZipWriter()
    {
        zip_error_t err;
        zip_error_init(&err);
        // A growable memory source takes the output. zip_source_keep adds a reference, so
        // zip_close does not free the buffer and finish can still read the archive from it.
        m_buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
        if (m_buffer) {
            m_zip = zip_open_from_source(m_buffer, ZIP_TRUNCATE, &err);
            if (m_zip)
                zip_source_keep(m_buffer);   // stays ours after zip_close, to read the result from
            else {
                zip_source_free(m_buffer);
                m_buffer = nullptr;
            }
        }
        zip_error_fini(&err);
    }
    // An archive that was never finished is discarded, and then our reference to the buffer is
    // dropped.
    ~ZipWriter()
    {
        if (m_zip)
            zip_discard(m_zip);
        if (m_buffer)
            zip_source_free(m_buffer);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool ok() const { return m_zip != nullptr; }

    bool add(const QString& name, const QByteArray& bytes)
    {
        if (!m_zip)
            return false;
        // zip_source_buffer with 0 does not copy the data, so the bytes are held in m_kept until
        // zip_close compresses them. The QByteArray's heap data does not move when the list grows.
        m_kept.append(bytes);
        const QByteArray& data = m_kept.constLast();
        zip_source_t* src = zip_source_buffer(m_zip, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src)
            return false;
        const zip_int64_t index = zip_file_add(m_zip, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        // When zip_file_add fails the source is still ours and is freed here; on success the
        // archive owns it.
        if (index < 0) {
            zip_source_free(src);
            return false;
        }
        // Owner read and write, as the files have always been written.
        return zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) == 0
               && zip_file_set_external_attributes(m_zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, 0100600u << 16) == 0;
    }

    // The finished archive; empty when it could not be written.
    QByteArray finish()
    {
        if (!m_zip)
            return {};
        // zip_close compresses every entry into m_buffer. On failure m_zip stays set, so the
        // destructor discards it.
        if (zip_close(m_zip) != 0)
            return {};   // the destructor discards it
        m_zip = nullptr;
        QByteArray out;
        // Reopens the kept source and reads it in full by its stat size. A short read or a missing
        // size gives empty bytes, which Write treats as a failure.
        if (zip_source_open(m_buffer) != 0)
            return {};
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(m_buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            out.resize(qsizetype(st.size));
            if (zip_source_read(m_buffer, out.data(), st.size) != zip_int64_t(st.size))
                out.clear();
        }
        zip_source_close(m_buffer);
        return out;
    }

private:
    zip_source_t* m_buffer = nullptr;
    zip_t* m_zip = nullptr;
    QList<QByteArray> m_kept;
};

} // namespace

namespace RichDocIO {

bool IsRichDoc(const QByteArray& bytes)
{
    RichDoc probe;
    const RichDocStatus s = Read(bytes, probe);
    // Every status Read returns except OtherFormat counts as this format. This includes an archive
    // with too many entries, because that check comes before the manifest is read.
    return s == RichDocStatus::Ok || s == RichDocStatus::NewerVersion || s == RichDocStatus::Damaged
           || s == RichDocStatus::OverLimit;
}

RichDocStatus Read(const QByteArray& bytes, RichDoc& doc, QString* detail)
{
    // Reset first, so that after any error return the caller holds an empty document.
    doc = RichDoc();
    // The ZIP local-header signature turns away files that are not archives without opening them.
    if (!bytes.startsWith("PK\x03\x04")) {
        setDetail(detail, QStringLiteral("not a ZIP archive"));
        return RichDocStatus::OtherFormat;
    }
    const ZipPtr zip = openArchive(bytes);
    if (!zip) {
        setDetail(detail, QStringLiteral("unreadable archive"));
        return RichDocStatus::OtherFormat;
    }
    const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
    if (entries > MaxEntries) {
        setDetail(detail, QStringLiteral("too many entries"));
        return RichDocStatus::Damaged;
    }

    QMap<QString, QByteArray> parts;
    QString overLimit;
    qint64 total = 0;
    for (zip_int64_t index = 0; index < entries; ++index) {
        const char* raw = zip_get_name(zip.get(), zip_uint64_t(index), 0);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        const bool wanted = name == kManifest || name == kContent || name == kPage || isImageEntry(name)
                            || isBackgroundEntry(name);
        // Only known names are read. When a name appears twice, only its first entry is kept.
        if (!wanted || parts.contains(name))
            continue;   // entries of a later version, or stray ones, are skipped
        const qint64 limit = name == kContent ? RichDocLimits::MaxContentBytes : MaxEntryBytes;
        QByteArray content;
        const EntryRead r = readEntry(zip.get(), zip_uint64_t(index), limit, content, total);
        // Oversized content leaves an empty placeholder behind, so the "no content" check below
        // still passes. OverLimit is reported only once the manifest shows the file is ours and
        // not newer.
        if (r == EntryRead::TooLarge && name == kContent) {
            // Still ours or not: the manifest decides below.
            overLimit = QStringLiteral("content larger than %1 bytes").arg(RichDocLimits::MaxContentBytes);
            parts.insert(name, QByteArray());
            continue;
        }
        if (r != EntryRead::Ok) {
            setDetail(detail, QStringLiteral("entry \"%1\" cannot be read").arg(name));
            // A read failure counts as Damaged only when the manifest has already been read or is
            // the failing entry. So a manifest stored after a broken entry gives OtherFormat.
            const bool ours = parts.contains(kManifest) || name == kManifest;
            return ours ? RichDocStatus::Damaged : RichDocStatus::OtherFormat;
        }
        parts.insert(name, content);
    }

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
    // A missing version reads as 0, which is reported as Damaged below.
    const int version = m.value(QStringLiteral("version")).toInt(0);
    if (version > RichDoc::CurrentVersion) {
        setDetail(detail, QStringLiteral("format version %1").arg(version));
        return RichDocStatus::NewerVersion;
    }
    if (version < 1 || !parts.contains(kContent)) {
        setDetail(detail, QStringLiteral("no content"));
        return RichDocStatus::Damaged;
    }
    if (!overLimit.isEmpty()) {
        setDetail(detail, overLimit);
        return RichDocStatus::OverLimit;
    }

    RichDoc out;
    out.version = version;
    out.html = QString::fromUtf8(parts.value(kContent));
    if (parts.contains(kPage) && !pageFromJson(parts.value(kPage), out.page)) {
        setDetail(detail, QStringLiteral("page settings damaged"));
        return RichDocStatus::Damaged;
    }
    // Only picture entries become images, under their archive names, for example "images/a.png".
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        if (isImageEntry(it.key()))
            out.images.insert(it.key(), it.value());
    const QString bg = m.value(QStringLiteral("background")).toString();
    if (!bg.isEmpty()) {
        // The background named by the manifest must itself be an accepted entry name that was read
        // from the archive.
        if (!isBackgroundEntry(bg) || !parts.contains(bg)) {
            setDetail(detail, QStringLiteral("background missing"));
            return RichDocStatus::Damaged;
        }
        out.backgroundName = bg;
        out.background = parts.value(bg);
    }
    const QStringList names = out.images.keys();
    // The HTML is checked against the names of the pictures actually present; any problem it finds
    // is reported as OverLimit.
    const QString problem = RichDocHtmlProblem(out.html, QSet<QString>(names.cbegin(), names.cend()));
    if (!problem.isEmpty()) {
        setDetail(detail, problem);
        return RichDocStatus::OverLimit;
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
    // A file larger than the total limit is not read at all and is reported as OtherFormat.
    if (f.size() > MaxTotalBytes) {
        setDetail(detail, QStringLiteral("file too large"));
        return RichDocStatus::OtherFormat;
    }
    return Read(f.readAll(), doc, detail);
}

QByteArray Write(const RichDoc& doc, QString* error)
{
    ZipWriter zip;
    if (!zip.ok()) {
        if (error)
            *error = QStringLiteral("cannot create archive");
        return {};
    }
    QString bgName;
    // An acceptable stored name is kept; otherwise a name is built from the bytes' type, for
    // example "background.jpg" for JPEG data.
    if (!doc.background.isEmpty()) {
        bgName = isBackgroundEntry(doc.backgroundName) ? doc.backgroundName
                                                       : QStringLiteral("background.") + imageSuffix(doc.background);
    }
    QJsonObject manifest;
    manifest.insert(QStringLiteral("format"), kFormatName);
    manifest.insert(QStringLiteral("version"), RichDoc::CurrentVersion);
    // Always written, empty when there is no background; Read treats an empty name as none.
    manifest.insert(QStringLiteral("background"), bgName);

    bool ok = zip.add(kManifest, QJsonDocument(manifest).toJson(QJsonDocument::Compact))
              && zip.add(kContent, doc.html.toUtf8())
              && zip.add(kPage, QJsonDocument(pageToJson(doc.page)).toJson(QJsonDocument::Compact));
    // Pictures whose keys are not accepted entry names are left out, just as Read would skip them.
    for (auto it = doc.images.cbegin(); ok && it != doc.images.cend(); ++it) {
        if (!isImageEntry(it.key()))
            continue;
        ok = zip.add(it.key(), it.value());
    }
    if (ok && !bgName.isEmpty())
        ok = zip.add(bgName, doc.background);
    // Any failed add, or a failed finish, gives empty bytes, and Save then stops before touching
    // the file.
    const QByteArray out = ok ? zip.finish() : QByteArray();
    if (out.isEmpty()) {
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
    // For a failure, the message says the document opens as an empty one.
    if (status == RichDocStatus::Ok || status == RichDocStatus::NewerVersion)
        return NotOpenedMessage(status);
    return statusCause(status) + QStringLiteral("，按空文档打开！");
}

QString NotOpenedMessage(RichDocStatus status)
{
    // For a failure, the message says the document is not opened and the file stays unchanged.
    switch (status) {
    case RichDocStatus::Ok:
        return {};
    case RichDocStatus::NewerVersion:
        return QStringLiteral("该文档由更高版本的系统生成，请升级后再打开！");
    default:
        return statusCause(status) + QStringLiteral("，不能打开，原文档保持不变！");
    }
}

QImage ReadPictureFile(const QString& fileName, QString* why)
{
    QImageReader reader(fileName);
    // Applies the orientation stored in the file's metadata. ReadPicture, which reads from bytes,
    // does not set this.
    reader.setAutoTransform(true);
    return readPicture(reader, why);
}

QImage ReadPicture(const QByteArray& bytes, QString* why)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readPicture(reader, why);
}

void ToTextDocument(const RichDoc& doc, QTextDocument& target)
{
    // A picture that has no resource, or only an empty one, is looked for in the file system at
    // layout, relative to the working folder. So every name the document shows gets a picture:
    // its own, or a blank pixel where the archive's bytes do not decode or the archive has none.
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    auto addImages = [&] {
        for (auto it = doc.images.cbegin(); it != doc.images.cend(); ++it) {
            QImage img;
            if (!img.loadFromData(it.value()))
                img = blank;
            target.addResource(QTextDocument::ImageResource, QUrl(it.key()), img);
        }
    };
    // The resources are added both before and after setHtml. A picture that does not decode gets
    // the blank pixel instead.
    target.clear();
    addImages();
    target.setHtml(doc.html);
    // Resources are looked up lazily at layout; adding them again after the import keeps them
    // whatever the import did to the resource cache.
    addImages();
    // Every picture the imported HTML names that has no entry in doc.images also gets the blank
    // pixel, so none is looked up on disk.
    const QList<QTextFormat> formats = target.allFormats();
    for (const QTextFormat& f : formats) {
        if (f.isImageFormat() && !doc.images.contains(f.toImageFormat().name()))
            target.addResource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()), blank);
    }
    // A background that does not decode is left out without any error.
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
    // Page settings and background come from `keep`, since the QTextDocument does not carry them.
    RichDoc out;
    out.page = keep.page;
    out.background = keep.background;
    out.backgroundName = keep.backgroundName;

    // Pictures are renamed in a clone, so `source` is never changed; their resources are still
    // looked up on `source`.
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
        // Each original name is resolved once; later spans that show the same picture reuse its
        // entry.
        QString entry = renamed.value(original);
        if (entry.isEmpty()) {
            const QVariant res = source.resource(QTextDocument::ImageResource, QUrl(original));
            QByteArray bytes;
            // Raw bytes are stored as they are, while a QImage or QPixmap resource is stored as
            // PNG.
            if (res.typeId() == QMetaType::QByteArray)
                bytes = res.toByteArray();
            else if (res.typeId() == QMetaType::QImage)
                bytes = pngBytes(res.value<QImage>());
            else if (res.typeId() == QMetaType::QPixmap)
                bytes = pngBytes(res.value<QPixmap>().toImage());
            if (bytes.isEmpty() || QImage::fromData(bytes).isNull())
                continue;   // a picture nobody can load stays a dangling reference
            // A name that is already an accepted and unused entry name is kept. Otherwise the
            // counter rises until a free name is found, for example "C:/pic.jpg" holding JPEG
            // bytes becomes "images/img1.jpg".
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
        // The clone's format is renamed, so the saved HTML points at the archive entry that holds
        // the picture.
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
