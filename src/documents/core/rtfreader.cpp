#include "rtfreader.h"

#include "gbktext.h"
#include "richdoccheck.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace Rtf {

namespace {

constexpr int TwipsPerPixel = 15;

// Not a code page: the bytes of a symbol font (\fcharset2) stand for its glyphs and are kept as
// they are, one character a byte.
constexpr int SymbolBytes = -2;
// Not a code page either: the font named Symbol, whose bytes are Greek letters and mathematical
// signs ("a" is α). Word also writes its characters as \u61440 and up (U+F000 + the byte).
constexpr int AdobeSymbol = -3;

// The Symbol font's characters from 0x20 on, as Unicode; 0 where the font has none. Its pieces of
// tall brackets, integrals and arrows are Unicode's bracket pieces (23A0 and on), its serif and
// sans-serif ©, ® and ™ the plain signs.
constexpr char16_t SymbolChars[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0};

// A byte of the Symbol font as its character; one the font has none for stays as it is.
QChar symbolChar(uchar b)
{
    const char16_t c = b >= 0x20 ? SymbolChars[b - 0x20] : 0;
    return c ? QChar(c) : QChar(b);
}

// The code page of a font's character set as Word and LibreOffice write it; 0 where the set
// names none of its own (1, the default set) or is one no converter here knows, so the file's
// code page holds. The Mac sets of East Asia use the same double-byte codes as Windows.
int charsetCodePage(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return SymbolBytes;
    case 77: return 10000;
    case 78: case 128: return 932;
    case 79: case 129: return 949;
    case 80: case 134: return 936;
    case 81: case 136: return 950;
    case 85: return 10006;
    case 86: return 10081;
    case 88: return 10029;
    case 89: return 10007;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

// The name the platform's converters (ICU behind QStringDecoder) know a code page by; empty for
// one outside this list, whatever number a file gives. GBK and UTF-8 are decoded apart.
QByteArray converterName(int codePage)
{
    switch (codePage) {
    case 437: case 737: case 775: case 850: case 852: case 855: case 857: case 860: case 861:
    case 862: case 863: case 864: case 865: case 866: case 869:
        return "cp" + QByteArray::number(codePage);
    case 874: return "windows-874";
    case 932: return "windows-31j";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 10000: return "macintosh";
    case 10006: return "x-mac-greek";
    case 10007: return "x-mac-cyrillic";
    case 10029: return "x-mac-centraleurroman";
    case 10081: return "x-mac-turkish";
    case 20127: return "US-ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    default: break;
    }
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    if (codePage >= 28591 && codePage <= 28606)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    return {};
}

// The first byte of a two-byte character in the double-byte code pages.
bool isLeadByte(int codePage, uchar b)
{
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936: case 949: case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

// Whether `bytes` end in the first byte of a two-byte character whose second byte is still to come.
bool endsInLeadByte(int codePage, const QByteArray& bytes)
{
    if (!isLeadByte(codePage, 0x81) && !isLeadByte(codePage, 0xA1))
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (!isLeadByte(codePage, uchar(bytes.at(i))))
            continue;
        if (i + 1 == bytes.size())
            return true;
        ++i;
    }
    return false;
}

// --- What is read, before it goes into the document.
struct Run {
    QString text;
    QTextCharFormat format;
    // A picture instead of text when not empty: its encoded bytes, decoded only once the whole
    // file has kept within the limits.
    QByteArray picture;
    const char* pictureFormat = nullptr;
    QSizeF imageSize;
    int pictureNumber = 0;   // among the text's pictures, for saying which one is left out
    // A footnote's or endnote's reference mark instead of text when not negative: which of the
    // document's marks it is. Its number is known only once the note after it has been read.
    int noteMark = -1;
    bool isPicture() const { return !picture.isEmpty(); }
};

struct Para {
    QTextBlockFormat format;
    QTextCharFormat mark;   // the paragraph's own character format
    QList<Run> runs;
    bool empty() const { return runs.isEmpty(); }
};

struct CellDef {
    int right = 0;     // \cellx
    bool hFirst = false, hCont = false, vFirst = false, vCont = false;
};

struct Row {
    QList<CellDef> defs;
    QList<QList<Para>> cells;
};

struct Item {
    bool table = false;
    Para para;
    QList<Row> rows;
};

// FieldInst: a field's instruction (SYMBOL 183 \f "Symbol"), kept to be read when the field ends.
enum class Dest { Text, Skip, FontTable, ColorTable, Picture, FieldInst };

// Word processors keep separate formats for Latin, East Asian and right-to-left text. The plain
// control words (\f, \fs, \b, \i, \ul) give the Latin ones; the associated ones (\af, \afs,
// \ab, \ai, \aul) give those of the script that the last \loch, \hich, \dbch, \rtlch or \ltrch
// named. Text takes the formats of its own script; where a script has none of its own, the
// Latin ones hold.
enum class Script { Latin, EastAsian, Complex };

struct ScriptFormat {
    int font = -1;
    std::optional<int> halfPoints;
    std::optional<bool> bold, italic, underline;
};

struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    bool hidden = false;
    int color = 0;
    Script associated = Script::Latin;   // what \af and its kin apply to
    ScriptFormat eastAsian, complex;
};

// The script a character is written in; nothing for spaces, digits and punctuation, which go
// with the text around them.
std::optional<Script> scriptOf(char16_t c)
{
    if ((c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF)
        || (c >= 0xD840 && c <= 0xD8BF)   // lead surrogates of the supplementary ideographs
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF))
        return Script::EastAsian;
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF))
        return Script::Complex;
    if (QChar(c).isLetter())
        return Script::Latin;
    return std::nullopt;
}

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    int sl = 0;
    bool slMult = false;
    bool pageBreakBefore = false;
    bool inTable = false;
};

struct Group {
    Dest dest = Dest::Text;
    CharState chars;
    ParaState para;
    int uc = 1;
    bool starred = false;   // "\*" seen: an unknown destination is skipped
    bool destinationSet = false;
    // Within a group skipped but for one part of it: the word that opens that part, and where
    // its text goes. \upr holds its text twice, and only the copy in \ud is Unicode; an
    // embedded object shows its \result, the picture or text it was last seen as.
    const char* resumeWord = nullptr;
    Dest resumeDest = Dest::Text;
    bool note = false;            // within a footnote or endnote, whose \ftnalt says which
    bool nestedRowProps = false;  // within a nested table row's properties (\nesttableprops)
};

// How the reference marks of footnotes or of endnotes are numbered.
enum class NoteStyle { Arabic, LowerRoman, UpperRoman, LowerAlpha, UpperAlpha, Chicago };

struct NoteNumbering {
    NoteStyle style = NoteStyle::Arabic;
    int start = 1;
};

struct NoteMark {
    bool endnote = false;
    NoteNumbering footnotes, endnotes;   // in force where the mark stands
};

// Word's numbering of the styles: Roman numerals beyond 3999 repeat the "m"; letters run a to z,
// then aa to zz; the Chicago manual's signs likewise. Numbers below 1 are written in digits.
QString noteNumber(qint64 n, NoteStyle style)
{
    if (n < 1 || style == NoteStyle::Arabic)
        return QString::number(n);
    if (style == NoteStyle::LowerRoman || style == NoteStyle::UpperRoman) {
        static const std::pair<int, const char*> parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                            {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                            {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
        QString out;
        for (const auto& [value, text] : parts)
            for (; n >= value; n -= value)
                out += QLatin1String(text);
        return style == NoteStyle::UpperRoman ? out.toUpper() : out;
    }
    const int signs = style == NoteStyle::Chicago ? 4 : 26;
    const qint64 index = (n - 1) % signs;
    const qsizetype times = qsizetype((n - 1) / signs + 1);
    QChar sign;
    if (style == NoteStyle::Chicago)
        sign = QChar(u"*\u2020\u2021\u00A7"[index]);
    else
        sign = QChar(char16_t((style == NoteStyle::LowerAlpha ? u'a' : u'A') + index));
    return QString(times, sign);
}

// The characters noteNumber gives, without making them: a hostile start number must not make them.
qint64 noteNumberLength(qint64 n, NoteStyle style)
{
    if (n < 1 || style == NoteStyle::Arabic)
        return QString::number(n).size();
    if (style == NoteStyle::LowerRoman || style == NoteStyle::UpperRoman)
        return n / 1000 + 15;   // at most "dccclxxxviii" below the thousands
    return (n - 1) / (style == NoteStyle::Chicago ? 4 : 26) + 1;
}

// A field being read: the depth of its group, its instruction, and what the document showed when
// the field began and when its result began.
struct Field {
    qsizetype depth = 0;
    QString instruction;
    qint64 from = 0;
    std::optional<qint64> resultFrom;
};

struct FontDef {
    QString name;
    int charset = -1;
    int codePage = 0;   // \cpg, where the font names one
};

// Destinations whose text is not the document's: left out with everything in them.
const QSet<QByteArray>& skippedDestinations()
{
    static const QSet<QByteArray> skipped = {
        "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
        "footerf", "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator",
        "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore", "pgdsctbl",
        "nonshppict", "objdata", "filetbl", "annotation", "atnid", "atnauthor",
        "pn", "bkmkstart", "bkmkend", "template", "userprops", "docvar",
        "mmathPr", "pgptbl", "wgrffmtfilter", "fchars", "lchars", "blipuid",
        // Entries of the table of contents and the index, and the text Word writes for readers
        // that know no nested tables, beside the nested table itself.
        "tc", "tcn", "xe", "nonesttables",
        // List definitions, which some writers put in the text instead of in \listtable.
        "list", "listlevel", "leveltext", "levelnumbers", "listname", "listoverride", "listpicture"};
    // \listtext and \pntext are not among them: they hold a list item's own number or
    // bullet, which this reader keeps as text since it does not number lists itself.
    return skipped;
}

bool isDestination(const QByteArray& w)
{
    return w == "fonttbl" || w == "colortbl" || w == "pict" || w == "footnote" || w == "fldinst" || w == "object"
           || skippedDestinations().contains(w);
}

// A cell on a table's grid, with the paragraphs it shows: its own, then those of the cells
// merged into it.
struct Placed {
    int row, col, rowSpan, colSpan;
    QList<const QList<Para>*> content;
};

void join(Placed& cell, const QList<Para>& content)
{
    if (std::any_of(content.begin(), content.end(), [](const Para& p) { return !p.empty(); }))
        cell.content.append(&content);
}

// Places a table's cells on the grid of the distinct right edges of all rows' cells (in
// `edges`), or by cell order when the edges do not line up. Returns the grid's columns: those of
// the edges, and more where a row's cells reach beyond them, so that no cell is lost.
int placeCells(const Item& item, QList<int>& edges, QList<Placed>& placed)
{
    edges.clear();
    placed.clear();
    for (const Row& row : item.rows)
        for (const CellDef& d : row.defs)
            edges.append(d.right);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Rows whose edges never line up would make a column of every edge: lay such a table out
    // by cell order instead.
    if (edges.size() > MaxRowCells)
        edges.clear();
    int columns = int(edges.size());
    QMap<int, int> openVertical;   // start column -> index in `placed` of the cell being merged down
    for (int r = 0; r < item.rows.size(); ++r) {
        const Row& row = item.rows.at(r);
        int col = 0;
        qint64 prevRight = std::numeric_limits<qint64>::min();   // below any edge, -2^31 included
        int last = -1;   // index in `placed` of the cell the row's previous cell went into
        QMap<int, int> stillOpen;
        for (int i = 0; i < row.cells.size(); ++i) {
            const QList<Para>& content = row.cells.at(i);
            const CellDef d = i < row.defs.size() ? row.defs.at(i) : CellDef{};
            int span = 1;
            if (i < row.defs.size()) {
                if (!edges.isEmpty() && d.right == prevRight && last >= 0) {
                    // No width of its own (Word writes such a cell after one it merged with):
                    // it takes no column, which would push the row's later cells off the grid.
                    join(placed[last], content);
                    continue;
                }
                // The grid columns between the previous cell's edge and this one's.
                const int startCol = int(std::upper_bound(edges.begin(), edges.end(), prevRight) - edges.begin());
                const int endCol = int(std::lower_bound(edges.begin(), edges.end(), d.right) - edges.begin());
                col = std::max(col, startCol);
                span = std::max(1, endCol - col + 1);
                prevRight = d.right;
            }
            if (d.hCont && !placed.isEmpty() && placed.last().row == r) {
                last = int(placed.size()) - 1;
                placed[last].colSpan = col + span - placed[last].col;
                join(placed[last], content);
            } else if (d.vCont && openVertical.contains(col)) {
                last = openVertical.value(col);
                placed[last].rowSpan = r - placed[last].row + 1;
                stillOpen.insert(col, last);
                join(placed[last], content);
            } else {
                placed.append({r, col, 1, span, {&content}});
                last = int(placed.size()) - 1;
                if (d.vFirst)
                    stillOpen.insert(col, last);
            }
            col += span;
            columns = std::max(columns, col);
        }
        openVertical = stillOpen;
    }
    return columns;
}

class Reader {
public:
    // `decodePictures` false: pictures are measured but not decoded, and stand in the document
    // as one object character each (what a decoded picture is in its plain text).
    Reader(const QByteArray& in, QTextDocument& out, bool decodePictures = true)
        : m_in(in), m_out(out), m_decodePictures(decodePictures)
    {
    }

    bool run(QString* error, QList<LeftOutPicture>* leftOut = nullptr)
    {
        if (!m_in.startsWith("{\\rtf")) {
            setError(error, QStringLiteral("not RTF"));
            return false;
        }
        m_groups.append(Group());
        const qsizetype n = m_in.size();
        while (m_pos < n && m_error.isEmpty()) {
            const char ch = m_in.at(m_pos);
            if (ch == '{') {
                ++m_pos;
                flushBytes();
                m_skipChars = 0;
                m_fresh = true;
                if (m_overflow > 0 || m_groups.size() >= MaxGroupDepth) {
                    ++m_overflow;
                    m_overflowStarred = false;
                    continue;
                }
                Group g = m_groups.last();
                g.starred = false;
                g.destinationSet = false;
                m_groups.append(g);
            } else if (ch == '}') {
                ++m_pos;
                flushBytes();
                m_skipChars = 0;
                m_fresh = false;
                if (m_overflow > 0) {
                    if (m_overflowSkip == m_overflow)
                        m_overflowSkip = 0;
                    --m_overflow;
                    m_overflowStarred = false;
                    continue;
                }
                closeGroup();
                // The document ends with its group: many files have a NUL or stray bytes after it.
                if (m_groups.size() <= 1)
                    break;
            } else if (ch == '\\') {
                controlWord();
            } else if (ch == '\r' || ch == '\n') {
                ++m_pos;
            } else {
                ++m_pos;
                m_fresh = false;
                textByte(ch);
            }
        }
        flushBytes();
        if (!m_groups.isEmpty() && !m_para.empty())
            endParagraph(false);
        closeTable();
        numberNotes();
        checkTableCells();
        if (!m_error.isEmpty()) {
            setError(error, m_error);
            return false;
        }
        build();
        if (!m_error.isEmpty()) {
            setError(error, m_error);
            return false;
        }
        // Laying out an unbroken word takes time that grows with the square of its length.
        const QString problem = RichDocWordProblem(m_out.toPlainText());
        if (!problem.isEmpty()) {
            setError(error, problem);
            return false;
        }
        if (leftOut) {
            // Damaged pictures are found while building, after those of other formats.
            std::sort(m_leftOut.begin(), m_leftOut.end(),
                      [](const LeftOutPicture& a, const LeftOutPicture& b) { return a.number < b.number; });
            *leftOut = m_leftOut;
        }
        return true;
    }

private:
    static void setError(QString* error, const QString& text)
    {
        if (error)
            *error = text;
    }

    Group& g() { return m_groups.last(); }
    const Group& g() const { return m_groups.last(); }

    // --- Text.
    void textByte(char ch)
    {
        if (m_overflowSkip > 0)
            return;
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        switch (g().dest) {
        case Dest::Skip:
            return;
        case Dest::Picture:
            if (std::isxdigit(uchar(ch)))
                m_pictHex += ch;
            return;
        case Dest::ColorTable:
            if (ch == ';') {
                if (m_colors.size() >= MaxColors) {
                    fail(QStringLiteral("more than %1 colours in the colour table").arg(MaxColors));
                    return;
                }
                m_colors.append(m_colorComplete ? m_color : QColor());
                m_color = QColor(0, 0, 0);
                m_colorComplete = false;
            }
            return;
        case Dest::FontTable:
            if (ch == ';') {
                flushBytes();
                if (FontDef* font = fontEntry(m_fontNumber))
                    font->name = m_fontName.trimmed();
                m_fontName.clear();
            } else {
                m_bytes += ch;
            }
            return;
        case Dest::Text:
            m_bytes += ch;
            return;
        case Dest::FieldInst:
            instructionChar(QChar(uchar(ch)));
            return;
        }
    }

    void appendText(const QString& text)
    {
        if (text.isEmpty())
            return;
        if (g().dest == Dest::FontTable) {
            m_fontName += text;
            return;
        }
        if (g().dest != Dest::Text || g().chars.hidden)
            return;
        // Spaces and punctuation at the start go with the script the writer announced, later
        // ones with the text before them.
        Script script = g().chars.associated;
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const std::optional<Script> s = scriptOf(text.at(i).unicode());
            if (!s || *s == script)
                continue;
            appendRun(text.mid(start, i - start), script);
            start = i;
            script = *s;
        }
        appendRun(text.mid(start), script);
    }

    void appendRun(const QString& text, Script script) { appendRun(text, charFormat(script)); }

    void appendRun(const QString& text, const QTextCharFormat& f)
    {
        if (text.isEmpty())
            return;
        m_chars += text.size();
        if (m_chars > MaxTextChars)
            fail(QStringLiteral("more than %1 characters").arg(MaxTextChars));
        if (!m_para.runs.isEmpty() && !m_para.runs.last().isPicture() && m_para.runs.last().noteMark < 0
            && m_para.runs.last().format == f) {
            m_para.runs.last().text += text;
        } else {
            countPiece();
            Run run;
            run.text = text;
            run.format = f;
            m_para.runs.append(run);
        }
    }

    // The code page of the bytes in force: the character set of the font (in the font table, the
    // font being defined; in text, the East Asian font after \dbch, else the font), else the
    // file's \ansicpg; where neither has a converter here, Windows' Western code page.
    int codePage()
    {
        int font;
        if (g().dest == Dest::FontTable) {
            font = m_fontNumber;
        } else {
            const CharState& cs = g().chars;
            font = cs.associated == Script::EastAsian && cs.eastAsian.font >= 0 && m_fonts.contains(cs.eastAsian.font)
                       ? cs.eastAsian.font
                       : cs.font >= 0 ? cs.font : m_defaultFont;
        }
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.cend()) {
            const int fromFont = fontCodePage(*it);
            if (fromFont != 0 && canDecode(fromFont))
                return fromFont;
        }
        return canDecode(m_codePage) ? m_codePage : 1252;
    }

    // The code page a font's bytes are in: its own \cpg, else that of its character set.
    // OpenSymbol is written with the character set of the text's language (\fcharset128 in a
    // Japanese document), but its bullets are Western bytes (\'96 for its dash).
    int fontCodePage(const FontDef& font)
    {
        if (font.name.compare(QLatin1String("OpenSymbol"), Qt::CaseInsensitive) == 0
            || font.name.compare(QLatin1String("StarSymbol"), Qt::CaseInsensitive) == 0)
            return 1252;
        if (isSymbolFont(font.name))
            return AdobeSymbol;
        if (font.codePage != 0 && canDecode(font.codePage))
            return font.codePage;
        return charsetCodePage(font.charset);
    }

    static bool isSymbolFont(const QString& name) { return name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0; }

    bool canDecode(int codePage)
    {
        return codePage == 936 || codePage == 65001 || codePage == SymbolBytes || codePage == AdobeSymbol || decoder(codePage);
    }

    // One converter per code page, made when first needed; none for a code page without one.
    QStringDecoder* decoder(int codePage)
    {
        auto it = m_decoders.find(codePage);
        if (it == m_decoders.end()) {
            std::unique_ptr<QStringDecoder> made;
            const QByteArray name = converterName(codePage);
            if (!name.isEmpty()) {
                made = std::make_unique<QStringDecoder>(name.constData(), QStringDecoder::Flag::Stateless);
                if (!made->isValid())
                    made.reset();
            }
            it = m_decoders.emplace(codePage, std::move(made)).first;
        }
        return it->second.get();
    }

    QString decode(const QByteArray& bytes, int codePage)
    {
        switch (codePage) {
        case 936:
            return FromGbk(bytes);
        case 65001:
            return QString::fromUtf8(bytes);
        case SymbolBytes:
            return QString::fromLatin1(bytes);
        case AdobeSymbol: {
            QString text(bytes.size(), Qt::Uninitialized);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                text[i] = symbolChar(uchar(bytes.at(i)));
            return text;
        }
        default:
            if (QStringDecoder* d = decoder(codePage))
                return d->decode(bytes);
            return QString::fromLatin1(bytes);
        }
    }

    // Text arrives a byte or a \u at a time; it is gathered and stored a run at a time.
    // `keepLead`: a first byte of a two-byte character waits for its second byte (a control word
    // that only changes the format may come between them); otherwise it is a character cut in
    // two and stands as U+FFFD.
    void flushBytes(bool keepLead = false)
    {
        stageBytes(keepLead);
        if (m_text.isEmpty())
            return;
        const QString text = m_text;
        m_text.clear();
        appendText(text);
    }

    void stageBytes(bool keepLead = false)
    {
        if (m_bytes.isEmpty())
            return;
        if (m_groups.isEmpty()) {
            m_bytes.clear();
            return;
        }
        const int cp = codePage();
        QByteArray lead;
        if (endsInLeadByte(cp, m_bytes)) {
            lead = m_bytes.right(1);
            m_bytes.chop(1);
        }
        m_text += decode(m_bytes, cp);
        m_bytes.clear();
        if (keepLead)
            m_bytes = lead;
        else if (!lead.isEmpty())
            m_text += QChar(QChar::ReplacementCharacter);
        checkStaged();
    }

    // Characters that a control word stands for, after the text before it.
    void insertChars(const QString& text)
    {
        flushBytes();
        appendText(text);
    }

    void checkStaged()
    {
        if (m_chars + m_text.size() > MaxTextChars)
            fail(QStringLiteral("more than %1 characters").arg(MaxTextChars));
    }

    // --- Control words.
    void controlWord()
    {
        ++m_pos;   // the backslash
        if (m_pos >= m_in.size())
            return;
        const char c = m_in.at(m_pos);
        if (c != '*')
            m_fresh = false;
        if (!std::isalpha(uchar(c))) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && std::isalpha(uchar(m_in.at(m_pos))))
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        std::optional<int> param;
        if (m_pos < m_in.size() && (m_in.at(m_pos) == '-' || std::isdigit(uchar(m_in.at(m_pos))))) {
            const qsizetype ps = m_pos;
            ++m_pos;
            while (m_pos < m_in.size() && std::isdigit(uchar(m_in.at(m_pos))) && m_pos - ps < 11)
                ++m_pos;
            bool ok = false;
            const int v = m_in.mid(ps, m_pos - ps).toInt(&ok);
            if (ok)
                param = v;
        }
        if (m_pos < m_in.size() && m_in.at(m_pos) == ' ')
            ++m_pos;
        if (word != "bin" && m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        if (word != "u" && word != "bin")
            flushBytes(true);
        apply(word, param);
    }

    void controlSymbol(char c)
    {
        if (m_overflowSkip > 0) {
            if (c == '\'')
                m_pos += m_in.mid(m_pos, 2).size();
            return;
        }
        switch (c) {
        case '\'': {
            const QByteArray hex = m_in.mid(m_pos, 2);
            m_pos += hex.size();
            if (m_skipChars > 0) {
                --m_skipChars;
                return;
            }
            bool ok = false;
            const int v = hex.toInt(&ok, 16);
            if (!ok)
                return;
            if (g().dest == Dest::Text || g().dest == Dest::FontTable)
                m_bytes += char(v);
            else if (g().dest == Dest::FieldInst)
                instructionChar(QChar(uchar(v)));
            return;
        }
        case '*':
            // It marks an optional destination only right after the brace. An older word
            // processor wrote it after a font change, in front of a character style: taken
            // there, it left out all the text of the group.
            if (m_fresh) {
                if (m_overflow > 0)
                    m_overflowStarred = true;
                else
                    g().starred = true;
            }
            return;
        case '\r':
        case '\n':
            flushBytes();
            endParagraph(false);
            return;
        default:
            break;
        }
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            // A byte of the text like any other: in Shift-JIS and Big5 it may be the second byte
            // of a character.
            if (g().dest == Dest::Text || g().dest == Dest::FontTable)
                m_bytes += c;
            else if (g().dest == Dest::FieldInst)
                instructionChar(QChar(uchar(c)));
            return;
        case '~':
            insertChars(QString(QChar::Nbsp));
            return;
        case '_':
            insertChars(QString(QChar(0x2011)));
            return;
        case '-':
            insertChars(QString(QChar(QChar::SoftHyphen)));
            return;
        default:
            flushBytes();
            return;
        }
    }

    void setDestination(Dest d)
    {
        g().dest = d;
        g().destinationSet = true;
    }

    void apply(const QByteArray& w, std::optional<int> param)
    {
        const int p = param.value_or(1);
        // Passed over wherever it stands, so that binary bytes are never read as RTF.
        if (w == "bin") {
            readBinary(p);
            return;
        }
        if (m_overflow > 0 && !takenBeyondDepth(w, p))
            return;
        Group& gr = g();
        // The most frequent word of Chinese text first.
        if (w == "u" && (gr.dest == Dest::Text || gr.dest == Dest::FontTable)) {
            unicode(p);
            return;
        }
        if (gr.dest == Dest::Skip) {
            if (gr.resumeWord && w == gr.resumeWord) {
                setDestination(gr.resumeDest);
                gr.resumeWord = nullptr;
            } else if (w == "ftnalt" && gr.note && m_markOfNote >= 0) {
                m_noteMarks[m_markOfNote].endnote = true;
            }
            return;
        }
        if (gr.dest == Dest::FieldInst) {
            if (w == "u") {
                instructionChar(QChar(ushort(p < 0 ? p + 65536 : p)));
                m_skipChars = gr.uc;
            } else if (w == "uc") {
                gr.uc = std::max(0, p);
            } else if (isDestination(w) || (gr.starred && !gr.destinationSet)) {
                setDestination(Dest::Skip);
            }
            return;
        }
        CharState& cs = gr.chars;
        ParaState& ps = gr.para;
        // Destinations.
        if (w == "fonttbl") {
            setDestination(Dest::FontTable);
            return;
        }
        if (w == "colortbl") {
            setDestination(Dest::ColorTable);
            m_color = QColor(0, 0, 0);
            m_colorComplete = false;
            return;
        }
        if (w == "pict") {
            setDestination(Dest::Picture);
            m_pictHex.clear();
            m_pictFormat.clear();
            m_pictW = m_pictH = m_pictGoalW = m_pictGoalH = 0;
            m_pictScaleX = m_pictScaleY = 100;
            m_pictBinary.clear();
            return;
        }
        if (w == "upr" || w == "object") {
            gr.resumeWord = w == "upr" ? "ud" : "result";
            gr.resumeDest = gr.dest;
            setDestination(Dest::Skip);
            return;
        }
        if (w == "footnote") {
            // The last mark before it is this note's, a footnote's unless \ftnalt follows.
            gr.note = true;
            m_markOfNote = m_markBeforeNote;
            m_markBeforeNote = -1;
            setDestination(Dest::Skip);
            return;
        }
        if (w == "field") {
            if (gr.dest == Dest::Text && (m_fields.isEmpty() || m_fields.last().depth != m_groups.size()))
                m_fields.append({m_groups.size(), {}, shown(), std::nullopt});
            return;
        }
        if (w == "fldinst") {
            setDestination(gr.dest == Dest::Text && !m_fields.isEmpty() ? Dest::FieldInst : Dest::Skip);
            return;
        }
        if (w == "fldrslt") {
            // What the field showed when it was last updated: text like any other, starred or not.
            gr.destinationSet = true;
            if (!m_fields.isEmpty() && !m_fields.last().resultFrom)
                m_fields.last().resultFrom = shown();
            return;
        }
        if (w == "nesttableprops") {
            // The properties of a nested table's row, and with some writers the row's text too.
            gr.destinationSet = true;
            gr.nestedRowProps = true;
            return;
        }
        if (skippedDestinations().contains(w)) {
            setDestination(Dest::Skip);
            return;
        }
        if (gr.starred && !gr.destinationSet && w != "shppict") {
            // An optional destination this reader does not know.
            setDestination(Dest::Skip);
            return;
        }
        if (gr.dest == Dest::ColorTable) {
            if (w == "red") m_color.setRed(std::clamp(p, 0, 255));
            else if (w == "green") m_color.setGreen(std::clamp(p, 0, 255));
            else if (w == "blue") m_color.setBlue(std::clamp(p, 0, 255));
            m_colorComplete = true;
            return;
        }
        if (gr.dest == Dest::Picture) {
            if (w == "pngblip") m_pictFormat = "PNG";
            else if (w == "jpegblip") m_pictFormat = "JPEG";
            else if (w == "wmetafile") m_pictFormat = "WMF";
            else if (w == "emfblip") m_pictFormat = "EMF";
            else if (w == "macpict") m_pictFormat = "PICT";
            else if (w == "dibitmap" || w == "wbitmap") m_pictFormat = "BMP";
            else if (w == "picw") m_pictW = p;
            else if (w == "pich") m_pictH = p;
            else if (w == "picwgoal") m_pictGoalW = p;
            else if (w == "pichgoal") m_pictGoalH = p;
            else if (w == "picscalex") m_pictScaleX = p;
            else if (w == "picscaley") m_pictScaleY = p;
            return;
        }
        if (gr.dest == Dest::FontTable) {
            if (w == "f") {
                m_fontNumber = p;
                m_fontName.clear();
            } else if (w == "fcharset") {
                if (FontDef* font = fontEntry(m_fontNumber))
                    font->charset = p;
            } else if (w == "cpg") {
                if (FontDef* font = fontEntry(m_fontNumber))
                    font->codePage = p;
            } else if (w == "u") {
                unicode(p);
            }
            return;
        }

        // Document settings.
        if (w == "ansicpg") { m_codePage = p; return; }
        if (w == "mac") { m_codePage = 10000; return; }
        if (w == "pc") { m_codePage = 437; return; }
        if (w == "pca") { m_codePage = 850; return; }
        if (w == "deff") { m_defaultFont = p; return; }
        if (noteNumbering(w, param)) return;
        if (w == "uc") { gr.uc = std::max(0, p); return; }
        if (w == "u") { unicode(p); return; }

        // Characters.
        if (w == "plain") { cs = CharState(); return; }
        if (w == "loch" || w == "hich" || w == "ltrch") { cs.associated = Script::Latin; return; }
        if (w == "dbch") { cs.associated = Script::EastAsian; return; }
        if (w == "rtlch") { cs.associated = Script::Complex; return; }
        if (w == "af" || w == "afs" || w == "ab" || w == "ai" || w == "aul" || w == "aulnone") {
            associated(cs, w, p);
            return;
        }
        if (w == "f") { cs.font = p; return; }
        if (w == "fs") { cs.halfPoints = p > 0 ? p : 24; return; }
        if (w == "b") { cs.bold = p != 0; return; }
        if (w == "i") { cs.italic = p != 0; return; }
        if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") {
            cs.underline = p != 0;
            return;
        }
        if (w == "ulnone") { cs.underline = false; return; }
        if (w == "strike") { cs.strike = p != 0; return; }
        if (w == "cf") { cs.color = p; return; }
        if (w == "v") { cs.hidden = p != 0; return; }

        // Paragraphs.
        if (w == "pard") { ps = ParaState(); return; }
        if (w == "ql") { ps.align = Qt::AlignLeft; return; }
        if (w == "qr") { ps.align = Qt::AlignRight; return; }
        if (w == "qc") { ps.align = Qt::AlignHCenter; return; }
        if (w == "qj") { ps.align = Qt::AlignJustify; return; }
        if (w == "li") { ps.li = p; return; }
        if (w == "ri") { ps.ri = p; return; }
        if (w == "fi") { ps.fi = p; return; }
        if (w == "sb") { ps.sb = p; return; }
        if (w == "sa") { ps.sa = p; return; }
        if (w == "sl") { ps.sl = p; return; }
        if (w == "slmult") { ps.slMult = p != 0; return; }
        if (w == "pagebb") { ps.pageBreakBefore = true; return; }
        if (w == "intbl") { ps.inTable = true; return; }

        // Breaks and special characters.
        if (w == "par") {
            // A hidden paragraph mark joins its paragraph to the next, as Word shows it.
            if (!cs.hidden)
                endParagraph(false);
            return;
        }
        if (w == "page") { endParagraph(true); return; }
        if (w == "sect") {
            // A section break ends its paragraph, as a paragraph mark does; right after one it
            // adds no empty paragraph (the break stands in the paragraph the mark began).
            if (!m_para.empty() || !m_afterParagraphEnd)
                endParagraph(false);
            m_afterParagraphEnd = false;
            return;
        }
        if (w == "line") { insertChars(QString(QChar::LineSeparator)); return; }
        if (w == "tab") { insertChars(QStringLiteral("\t")); return; }
        if (w == "emdash") { insertChars(QString(QChar(0x2014))); return; }
        if (w == "endash") { insertChars(QString(QChar(0x2013))); return; }
        if (w == "bullet") { insertChars(QString(QChar(0x2022))); return; }
        if (w == "lquote") { insertChars(QString(QChar(0x2018))); return; }
        if (w == "rquote") { insertChars(QString(QChar(0x2019))); return; }
        if (w == "ldblquote") { insertChars(QString(QChar(0x201C))); return; }
        if (w == "rdblquote") { insertChars(QString(QChar(0x201D))); return; }
        // A footnote's or endnote's reference mark; the note itself is left out.
        if (w == "chftn") {
            if (!cs.hidden)
                noteMark();
            return;
        }

        // Tables. A nested table is kept as the paragraphs of its cells, one after the other in
        // the cell that holds it; the definition of its rows must not change the outer table's.
        if (w == "nestcell") { endParagraph(false); return; }
        if (w == "nestrow" || gr.nestedRowProps) return;
        if (w == "trowd") { m_defs.clear(); m_def = CellDef(); return; }
        if (w == "clmgf") { m_def.hFirst = true; return; }
        if (w == "clmrg") { m_def.hCont = true; return; }
        if (w == "clvmgf") { m_def.vFirst = true; return; }
        if (w == "clvmrg") { m_def.vCont = true; return; }
        if (w == "cellx") {
            m_def.right = p;
            if (m_defs.size() < MaxRowCells)
                m_defs.append(m_def);
            m_def = CellDef();
            return;
        }
        if (w == "cell") { endCell(); return; }
        if (w == "row") { endRow(); return; }
    }

    // The numbering of footnotes (\ftnn..., \ftnstart) or endnotes (\aftnn..., \aftnstart), for the
    // document or (\sftnn..., \saftnn...) from the section on. East Asian styles are numbered in
    // digits. Whether `w` was one of these.
    bool noteNumbering(const QByteArray& w, std::optional<int> param)
    {
        QByteArrayView k(w);
        if (k.startsWith("sftn") || k.startsWith("saftn"))
            k = k.sliced(1);
        const bool endnotes = k.startsWith("aftn");
        if (endnotes)
            k = k.sliced(1);
        NoteNumbering& n = endnotes ? m_endnoteNumbering : m_footnoteNumbering;
        if (k == "ftnstart") {
            n.start = param.value_or(1);
            return true;
        }
        if (!k.startsWith("ftnn"))
            return false;
        k = k.sliced(4);
        n.style = k == "rlc"   ? NoteStyle::LowerRoman
                  : k == "ruc" ? NoteStyle::UpperRoman
                  : k == "alc" ? NoteStyle::LowerAlpha
                  : k == "auc" ? NoteStyle::UpperAlpha
                  : k == "chi" ? NoteStyle::Chicago
                               : NoteStyle::Arabic;
        return true;
    }

    void noteMark()
    {
        flushBytes();
        NoteMark mark;
        mark.footnotes = m_footnoteNumbering;
        mark.endnotes = m_endnoteNumbering;
        m_markBeforeNote = int(m_noteMarks.size());
        Run run;
        run.format = charFormat();
        run.noteMark = int(m_noteMarks.size());
        m_noteMarks.append(mark);
        // Counted as one character until its number is known.
        if (++m_chars > MaxTextChars)
            fail(QStringLiteral("more than %1 characters").arg(MaxTextChars));
        countPiece();
        m_para.runs.append(run);
    }

    // Footnotes and endnotes each numbered on their own, in the style in force at their marks.
    void numberNotes()
    {
        qint64 next[2] = {0, 0};
        bool started[2] = {false, false};
        for (const NoteMark& mark : std::as_const(m_noteMarks)) {
            const int kind = mark.endnote ? 1 : 0;
            const NoteNumbering& numbering = mark.endnote ? mark.endnotes : mark.footnotes;
            if (!started[kind]) {
                next[kind] = numbering.start;
                started[kind] = true;
            }
            const qint64 number = next[kind]++;
            m_chars += noteNumberLength(number, numbering.style) - 1;
            if (m_chars > MaxTextChars) {
                fail(QStringLiteral("more than %1 characters").arg(MaxTextChars));
                return;
            }
            m_noteTexts.append(noteNumber(number, numbering.style));
        }
    }

    // What the document shows so far, to tell whether a field's result showed anything.
    qint64 shown() const { return m_chars + m_pictureCount; }

    void instructionChar(QChar c)
    {
        // Only the field's name and arguments are read; a longer instruction is no SYMBOL field.
        if (!m_fields.isEmpty() && m_fields.last().instruction.size() < 1024)
            m_fields.last().instruction += c;
    }

    void endField()
    {
        const Field field = m_fields.takeLast();
        if (!m_groups.isEmpty() && shown() == field.resultFrom.value_or(field.from))
            symbolField(field.instruction);
    }

    // SYMBOL 183 \f "Symbol" \s 10 shows the character itself, whatever its result holds; a
    // result left empty (written so by some word processors) must not lose it.
    void symbolField(const QString& instruction)
    {
        QStringList args;
        for (qsizetype i = 0; i < instruction.size();) {
            if (instruction.at(i).isSpace()) {
                ++i;
            } else if (instruction.at(i) == u'"') {
                qsizetype end = instruction.indexOf(u'"', i + 1);
                if (end < 0)
                    end = instruction.size();
                args.append(instruction.mid(i + 1, end - i - 1));
                i = end + 1;
            } else {
                qsizetype end = i;
                while (end < instruction.size() && !instruction.at(end).isSpace())
                    ++end;
                args.append(instruction.mid(i, end - i));
                i = end;
            }
        }
        if (args.size() < 2 || args.at(0).compare(QLatin1String("SYMBOL"), Qt::CaseInsensitive) != 0)
            return;
        bool ok = false;
        const uint code = args.at(1).startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                              ? args.at(1).mid(2).toUInt(&ok, 16)
                              : args.at(1).toUInt(&ok);
        if (!ok || code < 0x20 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return;
        QString font;
        double points = 0;
        bool unicode = false;
        for (qsizetype i = 2; i < args.size(); ++i) {
            if (args.at(i).compare(QLatin1String("\\f"), Qt::CaseInsensitive) == 0 && i + 1 < args.size())
                font = args.at(++i);
            else if (args.at(i).compare(QLatin1String("\\s"), Qt::CaseInsensitive) == 0 && i + 1 < args.size())
                points = args.at(++i).toDouble();
            else if (args.at(i).compare(QLatin1String("\\u"), Qt::CaseInsensitive) == 0)
                unicode = true;
        }
        if (g().dest != Dest::Text || g().chars.hidden)
            return;
        const CharState& cs = g().chars;
        const QString fontName = font.isEmpty() ? m_fonts.value(cs.font >= 0 ? cs.font : m_defaultFont).name : font;
        const char32_t c = code;
        QString text;
        if (isSymbolFont(fontName) && (code <= 0xFF || (code >= 0xF020 && code <= 0xF0FF)))
            text = symbolChar(uchar(code & 0xFF));
        else if (unicode || code > 0xFF)
            text = QString::fromUcs4(&c, 1);
        else
            text = QChar(code);   // a byte of a picture font, kept as the bytes of such fonts are
        QTextCharFormat f = charFormat();
        if (!font.isEmpty())
            f.setFontFamilies({font});
        if (points > 0 && points <= 1638)   // the largest size Word takes
            f.setFontPointSize(points);
        appendRun(text, f);
    }

    // Groups deeper than those kept apart share the deepest one's state: their formats are not
    // applied, and a destination or hidden text there is left out up to its group's end.
    // Whether `w` is still to be applied.
    bool takenBeyondDepth(const QByteArray& w, int p)
    {
        if (m_overflowSkip > 0)
            return false;
        if (m_overflowStarred || isDestination(w) || (w == "v" && p != 0)) {
            m_overflowSkip = m_overflow;
            return false;
        }
        static const QSet<QByteArray> text = {"u", "par", "page", "line", "tab", "emdash", "endash", "bullet",
                                              "lquote", "rquote", "ldblquote", "rdblquote", "chftn", "sect",
                                              "cell", "nestcell", "row", "nestrow"};
        return text.contains(w);
    }

    void fail(const QString& reason)
    {
        if (m_error.isEmpty())
            m_error = reason;
    }

    // The font of number `n`, made when new; none when the font table is full.
    FontDef* fontEntry(int n)
    {
        auto it = m_fonts.find(n);
        if (it == m_fonts.end()) {
            if (m_fonts.size() >= MaxFonts) {
                fail(QStringLiteral("more than %1 fonts in the font table").arg(MaxFonts));
                return nullptr;
            }
            it = m_fonts.insert(n, FontDef());
        }
        return &it.value();
    }

    // Qt makes every cell of a table's grid, merged and missing ones too, and lays each out.
    void checkTableCells()
    {
        qint64 cells = 0;
        QList<int> edges;
        QList<Placed> placed;
        for (const Item& item : std::as_const(m_items))
            if (item.table)
                cells += qint64(item.rows.size()) * placeCells(item, edges, placed);
        if (cells > MaxTableCells)
            fail(QStringLiteral("more than %1 table cells").arg(MaxTableCells));
    }

    void countPiece()
    {
        if (++m_pieces > MaxPieces)
            fail(QStringLiteral("more than %1 paragraphs, cells and runs of text").arg(MaxPieces));
    }

    void associated(CharState& cs, const QByteArray& w, int p)
    {
        if (cs.associated == Script::Latin) {
            // Associated with Latin text they are the plain formats.
            if (w == "af") cs.font = p;
            else if (w == "afs") cs.halfPoints = p > 0 ? p : 24;
            else if (w == "ab") cs.bold = p != 0;
            else if (w == "ai") cs.italic = p != 0;
            else cs.underline = w == "aul" && p != 0;
            return;
        }
        ScriptFormat& sf = cs.associated == Script::EastAsian ? cs.eastAsian : cs.complex;
        if (w == "af") sf.font = p;
        else if (w == "afs") sf.halfPoints = p > 0 ? p : 24;
        else if (w == "ab") sf.bold = p != 0;
        else if (w == "ai") sf.italic = p != 0;
        else sf.underline = w == "aul" && p != 0;
    }

    void unicode(int value)
    {
        stageBytes();
        const ushort u = ushort(value < 0 ? value + 65536 : value);
        if (u >= 0xF020 && u <= 0xF0FF && g().dest == Dest::Text && codePage() == AdobeSymbol)
            m_text += symbolChar(uchar(u & 0xFF));
        else
            m_text += QChar(u);
        m_skipChars = g().uc;
        checkStaged();
    }

    void readBinary(int count)
    {
        if (count <= 0)
            return;
        const qsizetype n = std::min<qsizetype>(count, m_in.size() - m_pos);
        if (g().dest == Dest::Picture && m_overflowSkip == 0)
            m_pictBinary = m_in.mid(m_pos, n);
        m_pos += n;
    }

    void closeGroup()
    {
        const Group closing = m_groups.takeLast();
        if (!m_fields.isEmpty() && m_fields.last().depth > m_groups.size())
            endField();
        if (closing.dest == Dest::Picture && (m_groups.isEmpty() || g().dest != Dest::Picture))
            endPicture();
        if (closing.dest == Dest::FontTable && !m_fontName.isEmpty() && (m_groups.isEmpty() || g().dest != Dest::FontTable)) {
            if (FontDef* font = fontEntry(m_fontNumber))
                font->name = m_fontName.trimmed();
            m_fontName.clear();
        }
        m_skipChars = 0;
    }

    void endPicture()
    {
        QByteArray data = m_pictBinary.isEmpty() ? QByteArray::fromHex(m_pictHex) : m_pictBinary;
        m_pictHex.clear();
        m_pictBinary.clear();
        // A picture of hidden text, or of a destination other than the text, is not one the
        // reader would miss.
        if (m_groups.isEmpty() || g().dest != Dest::Text || g().chars.hidden)
            return;
        const int number = ++m_pictureCount;
        if (m_pictFormat != "PNG" && m_pictFormat != "JPEG") {
            m_leftOut.append({number, QString::fromLatin1(m_pictFormat), false});
            return;
        }
        // The size in the picture's header is what decoding allocates: count it before decoding.
        const char* format = m_pictFormat == "PNG" ? "PNG" : "JPEG";
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        const QSize declared = reader.size();
        if (!declared.isValid()) {
            m_leftOut.append({number, QString::fromLatin1(format), true});
            return;
        }
        // Qt decodes no picture beyond its allocation limit: one that would be lost there is
        // refused here, with its size, as the one that makes the document too large.
        if (PictureOverDecodeLimit(declared, reader.imageFormat())) {
            fail(QStringLiteral("a picture of %1 × %2 pixels, more than %3 MB decoded")
                     .arg(declared.width())
                     .arg(declared.height())
                     .arg(QImageReader::allocationLimit()));
            return;
        }
        m_pixels += qint64(declared.width()) * declared.height();
        if (m_pixels > MaxPicturePixels) {
            fail(QStringLiteral("pictures larger than %1 pixels together").arg(MaxPicturePixels));
            return;
        }
        countPiece();
        QSizeF size(declared);
        if (m_pictGoalW > 0 && m_pictGoalH > 0) {
            // Goal and scale are each a 32-bit number in the file: their product is not.
            const qint64 scaleX = m_pictScaleX > 0 ? m_pictScaleX : 100;
            const qint64 scaleY = m_pictScaleY > 0 ? m_pictScaleY : 100;
            size = QSizeF(double(m_pictGoalW * scaleX) / 100.0 / TwipsPerPixel,
                          double(m_pictGoalH * scaleY) / 100.0 / TwipsPerPixel);
        }
        size = QSizeF(std::clamp(size.width(), 1.0, double(MaxExtentPixels)),
                      std::clamp(size.height(), 1.0, double(MaxExtentPixels)));
        Run run;
        run.picture = data;
        run.pictureFormat = format;
        run.imageSize = size;
        run.pictureNumber = number;
        run.format = charFormat();
        m_para.runs.append(run);
    }

    // --- Formats from the state.
    QTextCharFormat charFormat(std::optional<Script> script = std::nullopt) const
    {
        const CharState cs = m_groups.isEmpty() ? CharState() : m_groups.last().chars;
        const ScriptFormat none;
        const Script s = script.value_or(cs.associated);
        const ScriptFormat& own = s == Script::EastAsian ? cs.eastAsian : s == Script::Complex ? cs.complex : none;
        QTextCharFormat f;
        const int font = own.font >= 0 ? own.font : cs.font >= 0 ? cs.font : m_defaultFont;
        const QString name = m_fonts.value(font).name;
        if (!name.isEmpty())
            f.setFontFamilies({name});
        f.setFontPointSize(own.halfPoints.value_or(cs.halfPoints) / 2.0);
        if (own.bold.value_or(cs.bold))
            f.setFontWeight(QFont::Bold);
        if (own.italic.value_or(cs.italic))
            f.setFontItalic(true);
        if (own.underline.value_or(cs.underline))
            f.setFontUnderline(true);
        if (cs.strike)
            f.setFontStrikeOut(true);
        if (cs.color > 0 && cs.color < m_colors.size() && m_colors.at(cs.color).isValid())
            f.setForeground(m_colors.at(cs.color));
        return f;
    }

    QTextBlockFormat blockFormat(const ParaState& ps) const
    {
        QTextBlockFormat f;
        f.setAlignment(ps.align == Qt::AlignLeft || ps.align == Qt::AlignRight ? ps.align | Qt::AlignAbsolute : ps.align);
        if (ps.li)
            f.setLeftMargin(double(ps.li) / TwipsPerPixel);
        if (ps.ri)
            f.setRightMargin(double(ps.ri) / TwipsPerPixel);
        if (ps.fi)
            f.setTextIndent(double(ps.fi) / TwipsPerPixel);
        if (ps.sb)
            f.setTopMargin(double(ps.sb) / TwipsPerPixel);
        if (ps.sa)
            f.setBottomMargin(double(ps.sa) / TwipsPerPixel);
        if (ps.sl > 0 && ps.slMult && ps.sl != 240)
            f.setLineHeight(qRound(ps.sl * 100.0 / 240), QTextBlockFormat::ProportionalHeight);
        if (ps.pageBreakBefore)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        return f;
    }

    // --- Structure.
    void endParagraph(bool pageBreakAfter)
    {
        if (m_groups.isEmpty())
            return;
        flushBytes();
        countPiece();
        const ParaState& ps = g().para;
        m_para.format = blockFormat(ps);
        m_para.mark = charFormat();
        if (m_breakNext) {
            m_para.format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            m_breakNext = false;
        }
        if (ps.inTable) {
            m_cellParas.append(m_para);
        } else {
            closeTable();
            Item item;
            item.para = m_para;
            m_items.append(item);
        }
        m_para = Para();
        m_breakNext = pageBreakAfter;
        m_afterParagraphEnd = true;
    }

    void endCell()
    {
        flushBytes();
        countPiece();
        if (!m_para.empty() || m_cellParas.isEmpty()) {
            m_para.format = blockFormat(g().para);
            m_para.mark = charFormat();
            m_cellParas.append(m_para);
        }
        m_para = Para();
        if (m_rowCells.size() < MaxRowCells)
            m_rowCells.append(m_cellParas);
        else
            m_rowCells.last().append(m_cellParas);
        m_cellParas.clear();
        m_afterParagraphEnd = true;
    }

    void endRow()
    {
        flushBytes();
        if (!m_para.empty() || !m_cellParas.isEmpty())
            endCell();
        Row row;
        row.defs = m_defs;
        row.cells = m_rowCells;
        m_rowCells.clear();
        if (!m_tableOpen) {
            Item item;
            item.table = true;
            m_items.append(item);
            m_tableOpen = true;
        }
        m_items.last().rows.append(row);
        m_afterParagraphEnd = true;
    }

    void closeTable()
    {
        if (!m_rowCells.isEmpty())
            endRow();
        m_tableOpen = false;
    }

    // --- Into the document.
    void insertParagraph(QTextCursor& c, const Para& p, bool first)
    {
        if (first) {
            c.setBlockFormat(p.format);
            // A table cell keeps its spans in its first block's character format: merge, never set.
            c.mergeBlockCharFormat(p.mark);
        } else {
            c.insertBlock(p.format, p.mark);
        }
        for (const Run& r : p.runs) {
            if (r.noteMark >= 0) {
                c.insertText(m_noteTexts.value(r.noteMark), r.format);
                continue;
            }
            if (!r.isPicture()) {
                c.insertText(r.text, r.format);
                continue;
            }
            if (!m_decodePictures) {
                c.insertText(QString(QChar::ObjectReplacementCharacter), r.format);
                continue;
            }
            QImage image;
            if (!image.loadFromData(r.picture, r.pictureFormat)) {
                // A damaged picture costs the document that picture only; the caller says which.
                m_leftOut.append({r.pictureNumber, QString::fromLatin1(r.pictureFormat), true});
                continue;
            }
            const QString name = QStringLiteral("rtf/image%1.png").arg(++m_imageCount);
            m_out.addResource(QTextDocument::ImageResource, QUrl(name), image);
            QTextImageFormat f;
            f.merge(r.format);
            f.setName(name);
            f.setWidth(r.imageSize.width());
            f.setHeight(r.imageSize.height());
            c.insertImage(f);
        }
    }

    void insertTable(QTextCursor& c, const Item& item)
    {
        QList<int> edges;
        QList<Placed> placed;
        const int columns = placeCells(item, edges, placed);
        const int rows = int(item.rows.size());
        if (rows == 0 || columns == 0)
            return;

        QTextTableFormat tf;
        tf.setCellSpacing(0);
        tf.setCellPadding(2);
        tf.setBorder(1);
        tf.setBorderBrush(QBrush(Qt::black));
        tf.setBorderCollapse(true);
        QList<QTextLength> widths;
        qint64 prev = 0;   // edges run from -2^31 to 2^31: their differences need 33 bits
        for (int e : edges) {
            widths.append(QTextLength(QTextLength::FixedLength,
                                      double(std::clamp<qint64>((e - prev) / TwipsPerPixel, 1, MaxExtentPixels))));
            prev = e;
        }
        if (widths.size() == columns)
            tf.setColumnWidthConstraints(widths);
        QTextTable* table = c.insertTable(rows, columns, tf);
        for (const Placed& p : placed) {
            const int rs = std::min(p.rowSpan, rows - p.row);
            const int cs = std::min(p.colSpan, columns - p.col);
            if (rs > 1 || cs > 1)
                table->mergeCells(p.row, p.col, rs, cs);
        }
        for (const Placed& p : placed) {
            QTextCursor cc = table->cellAt(p.row, p.col).firstCursorPosition();
            bool first = true;
            for (const QList<Para>* content : p.content)
                for (const Para& para : *content) {
                    insertParagraph(cc, para, first);
                    first = false;
                }
        }
        c.movePosition(QTextCursor::End);
    }

    void build()
    {
        m_out.clear();
        // One edit block: outside one every insertion lays out its whole paragraph again to place
        // the cursor, which makes a paragraph of many runs take time with the square of its runs.
        const bool undo = m_out.isUndoRedoEnabled();
        m_out.setUndoRedoEnabled(false);
        QTextCursor c(&m_out);
        c.beginEditBlock();
        bool first = true;
        bool afterTable = false;
        for (const Item& item : std::as_const(m_items)) {
            if (item.table) {
                insertTable(c, item);
                afterTable = true;
                continue;
            }
            // The paragraph after a table is the empty block Qt keeps behind it.
            insertParagraph(c, item.para, first || afterTable);
            first = false;
            afterTable = false;
        }
        c.endEditBlock();
        m_out.setUndoRedoEnabled(undo);
    }

    const QByteArray& m_in;
    QTextDocument& m_out;
    const bool m_decodePictures;
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
    qsizetype m_pos = 0;
    QList<Group> m_groups;
    QByteArray m_bytes;
    QString m_text;   // decoded, not yet stored
    int m_skipChars = 0;
    int m_codePage = 1252;
    int m_defaultFont = 0;
    QMap<int, FontDef> m_fonts;
    int m_fontNumber = 0;
    QString m_fontName;
    QList<QColor> m_colors;
    QColor m_color;
    bool m_colorComplete = false;
    QByteArray m_pictFormat;   // as the file names it; empty when it names none
    QByteArray m_pictHex;
    QByteArray m_pictBinary;
    int m_pictW = 0, m_pictH = 0;
    qint64 m_pictGoalW = 0, m_pictGoalH = 0, m_pictScaleX = 100, m_pictScaleY = 100;
    int m_imageCount = 0;
    int m_pictureCount = 0;               // pictures of the text so far
    QList<LeftOutPicture> m_leftOut;
    NoteNumbering m_footnoteNumbering;
    NoteNumbering m_endnoteNumbering{NoteStyle::LowerRoman, 1};   // Word's, unless the file says
    QList<NoteMark> m_noteMarks;          // in the order of the text
    int m_markBeforeNote = -1;            // the last mark, while no note has followed it
    int m_markOfNote = -1;                // that of the note being read
    QStringList m_noteTexts;              // each mark's number, once all notes are read
    QList<Field> m_fields;                // open fields, innermost last
    bool m_afterParagraphEnd = false;     // a paragraph, cell or row ended last, not a section
    bool m_fresh = false;                 // nothing but "\*" since the last "{"
    // Groups opened beyond MaxGroupDepth, and from which of them on everything is skipped (0:
    // none); whether the innermost began with "\*".
    int m_overflow = 0;
    int m_overflowSkip = 0;
    bool m_overflowStarred = false;

    Para m_para;
    qint64 m_pixels = 0;                  // of the pictures read so far
    qint64 m_chars = 0;
    qint64 m_pieces = 0;
    QString m_error;                      // a limit broken: the reading stops
    bool m_breakNext = false;
    QList<Para> m_cellParas;
    QList<QList<Para>> m_rowCells;
    QList<CellDef> m_defs;
    CellDef m_def;
    bool m_tableOpen = false;
    QList<Item> m_items;
};

bool readLimited(const QString& fileName, QByteArray& bytes, QString* error)
{
    QFile f(fileName);
    if (!QFileInfo(fileName).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (f.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("file too large");
        return false;
    }
    bytes = f.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("file too large");
        return false;
    }
    return true;
}

} // namespace

bool Read(const QByteArray& rtf, QTextDocument& out, QString* error, QList<LeftOutPicture>* leftOut)
{
    out.clear();
    if (rtf.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("file too large");
        return false;
    }
    Reader reader(rtf, out);
    if (!reader.run(error, leftOut)) {
        out.clear();
        return false;
    }
    return true;
}

bool Check(const QByteArray& rtf, QString* error)
{
    if (rtf.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("file too large");
        return false;
    }
    QTextDocument scratch;
    scratch.setUndoRedoEnabled(false);
    return Reader(rtf, scratch, false).run(error);
}

bool ReadFile(const QString& fileName, QTextDocument& out, QString* error, QList<LeftOutPicture>* leftOut)
{
    QByteArray bytes;
    if (!readLimited(fileName, bytes, error))
        return false;
    return Read(bytes, out, error, leftOut);
}

bool ReadTextFile(const QString& fileName, QTextDocument& out, QString* error)
{
    QByteArray bytes;
    if (!readLimited(fileName, bytes, error))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = FromGbk(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    out.clear();
    out.setPlainText(text);
    return true;
}

} // namespace Rtf
