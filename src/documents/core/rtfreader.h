#pragma once
// RTF as word processors write it, read into a rich-text document: the features the writer
// writes (text formats, paragraph formats, page breaks, tables with merged cells, PNG and JPEG
// pictures), \u and \'hh text (in the font's own code page or that of its character set, else
// the file's \ansicpg: GBK, Big5, Shift-JIS, Korean, the Windows and Mac code pages of Europe,
// Thai; the Symbol font's bytes as the Greek letters and signs they show). Fields and embedded
// objects show their results, footnotes and endnotes their numbered marks, nested tables the
// paragraphs of their cells within the outer cell. Groups it does not know are skipped, and so
// is text not meant to be read (hidden text, the notes' own text, what follows the document's
// closing brace); nothing is ever fetched, and files from outside are read only up to a size
// limit.

#include <QByteArray>
#include <QList>
#include <QString>

class QTextDocument;

namespace Rtf {

constexpr qint64 MaxFileBytes = 32LL * 1024 * 1024;
// Nested groups kept apart, each with its own state. Mail kept as RTF nests a group for every
// HTML tag (thousands deep); groups deeper still are read as part of the deepest one kept.
constexpr int MaxGroupDepth = 5000;
// Pixels of all pictures of one document together (a quarter of a gigabyte decoded): a handful
// of camera photographs fit, a file of blown-up blank pictures does not. Each picture must also
// keep within what Qt decodes (QImageReader::allocationLimit, 128 MB unless the program sets it).
constexpr qint64 MaxPicturePixels = 64LL * 1024 * 1024;
// What one document holds: characters, and runs of one format, paragraphs and cells together.
// A million characters is some five hundred pages, far more than any document of ours holds; a
// file beyond these would only freeze the window that lays it out.
constexpr qint64 MaxTextChars = 1024 * 1024;
constexpr qint64 MaxPieces = 200000;
// Cells of one table row; word processors stop far below. Further cells join the last one.
constexpr int MaxRowCells = 256;
// Cells of all tables of one document, counted on the grid the tables are laid out on (rows
// times columns, merged and missing cells included). Qt lays a table out at some 80 µs a cell,
// so the largest table taken still lays out in about a second.
constexpr qint64 MaxTableCells = 10000;
// Entries of the font table and of the colour table. Word writes a few dozen.
constexpr int MaxFonts = 10000;
constexpr int MaxColors = 10000;
// Widths and heights a picture or a table column is shown at, in pixels; larger ones (a scale
// of millions in the file) are shown at this size.
constexpr int MaxExtentPixels = 20000;

// A picture the document is read without: which of the text's pictures it is (1 for the
// first), its format as the file names it ("PNG", "WMF"; empty when the file names none), and
// whether it is damaged rather than in a format not shown here.
struct LeftOutPicture {
    int number = 0;
    QString format;
    bool damaged = false;
};

// Reads `rtf` into `out` (emptied first). False, with the reason in `error`, when the bytes
// are not RTF or go beyond the limits above (pasted RTF included); `out` is then empty.
// Pictures become resources of `out`. A picture beyond the limits (the pixel budget, or
// QImageReader::allocationLimit) refuses the file; one that is damaged or in a format Qt does
// not show (WMF, EMF) is left out, and listed in `leftOut`.
bool Read(const QByteArray& rtf, QTextDocument& out, QString* error = nullptr,
          QList<LeftOutPicture>* leftOut = nullptr);
// Whether Read would take `rtf`, with the same reason when not; pictures are measured by their
// headers but not decoded. For checking what is about to be written.
bool Check(const QByteArray& rtf, QString* error = nullptr);
bool ReadFile(const QString& fileName, QTextDocument& out, QString* error = nullptr,
              QList<LeftOutPicture>* leftOut = nullptr);
// A plain text file (UTF-8, or GBK when it is not valid UTF-8), one paragraph per line.
bool ReadTextFile(const QString& fileName, QTextDocument& out, QString* error = nullptr);

} // namespace Rtf
