#pragma once
// The program's rich-text document file: document templates, generated documents (<ID>.RVF),
// lot documents in DB/FJImage/ and the blobs of the off-site exchange all use it.
//
// A ZIP archive holding
//   "manifest.json"  {"format": "pm-richdoc", "version": 1, "background": "<entry or empty>"}
//   "content.html"   the document as Qt rich-text HTML; pictures are referenced as "images/<name>"
//   "images/<name>"  the pictures the document shows, as their encoded bytes
//   "background.<ext>" an optional background picture
//   "page.json"      {"widthMm", "heightMm", "landscape", "marginsMm": [left, top, right, bottom]}
// A file in any other form is reported as such and opened as an empty document; it is never
// overwritten unless the caller decides so. A document is read only when it keeps within the
// limits of richdoccheck.h: too deep, too large, a word too long or a picture from outside its
// archive, and it opens as an empty document too, before anything has laid it out.

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

class QTextDocument;

struct RichDocPage {
    QSizeF sizeMm{210.0, 297.0};   // portrait size of the paper
    bool landscape = false;
    QMarginsF marginsMm{20.0, 20.0, 20.0, 20.0};
    bool operator==(const RichDocPage& o) const
    {
        return sizeMm == o.sizeMm && landscape == o.landscape && marginsMm == o.marginsMm;
    }
};

struct RichDoc {
    static constexpr int CurrentVersion = 1;

    int version = CurrentVersion;
    QString html;
    QMap<QString, QByteArray> images;   // entry name ("images/...") -> encoded picture
    QString backgroundName;             // entry name ("background.jpg"), empty without one
    QByteArray background;
    RichDocPage page;

    bool isEmpty() const { return html.isEmpty() && images.isEmpty() && background.isEmpty(); }
};

enum class RichDocStatus {
    Ok,
    Missing,       // no such file or it cannot be read
    OtherFormat,   // not a document of this program (e.g. an old RVF or RTF file)
    NewerVersion,  // written by a later version of the program
    Damaged,       // an archive of ours with a broken or missing part
    OverLimit,     // an archive of ours whose content goes beyond what we show (see richdoccheck.h)
};

namespace RichDocIO {

// Reads a document. On anything but Ok `doc` is an empty document; on Ok it has passed the
// limits and can be laid out.
RichDocStatus Read(const QByteArray& bytes, RichDoc& doc, QString* detail = nullptr);
RichDocStatus Load(const QString& fileName, RichDoc& doc, QString* detail = nullptr);

// Writes a document; an empty result means the archive could not be built.
QByteArray Write(const RichDoc& doc, QString* error = nullptr);
// Writes atomically (temporary file, then rename): a failed save leaves the old file intact.
bool Save(const QString& fileName, const RichDoc& doc, QString* error = nullptr);

// True when the bytes look like a document of this program (cheap check of the manifest).
bool IsRichDoc(const QByteArray& bytes);

// The message shown when a file could not be opened as a document; empty for Ok.
QString StatusMessage(RichDocStatus status);
// The message of an editor that does not open a stored document it could not read: showing it
// empty would let the next save put an empty document in its place. Empty for Ok.
QString NotOpenedMessage(RichDocStatus status);
// Asked by an editor that opened a stored document it could not read as an empty one, before
// its save replaces that document with what the editor holds.
inline const QString UnreadableReplaceQuestion =
    QStringLiteral("原有文档不能读取，保存将以当前内容替换它。是否继续保存？");

// Reads a picture that goes into a document: a file inserted (turned upright as its camera
// says), or the bytes of a background. A null image when it cannot be read; `why` then names the
// cause when it is the picture's size (beyond what the program decodes), and is empty otherwise.
QImage ReadPictureFile(const QString& fileName, QString* why = nullptr);
QImage ReadPicture(const QByteArray& bytes, QString* why = nullptr);

// Puts the document into `target` (its pictures as resources, the background behind the text).
void ToTextDocument(const RichDoc& doc, QTextDocument& target);
// Takes a document from an editor: every picture it shows is stored under "images/", wherever it
// came from (resource, file, inline data); the page settings and background are left as given.
RichDoc FromTextDocument(const QTextDocument& source, const RichDoc& keep = RichDoc());

} // namespace RichDocIO
