/*
 * Turns a QTextDocument into RTF text that the reader in rtfreader.h takes back. Writer walks the
 * root frame once and writes paragraphs, runs, pictures and tables into a body. While doing so it
 * collects every font family and colour the text uses into lists, and their positions become the
 * \f and \cf numbers. run then puts the header, font table, colour table and page setup ahead of
 * that body. SaveFile writes a file only after Check has accepted the whole text.
 */
#include "rtfwriter.h"

#include "gbktext.h"
#include "rtfreader.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Rtf {

namespace {

constexpr int TwipsPerPixel = 15;      // 1440 twips an inch at 96 pixels an inch
constexpr int TextWidthTwips = 9638;   // A4 less 20 mm on either side

// A number as a control word's parameter, which readers take as 32 bits: sizes a document may
// hold (a picture scaled up, a column made wide, in twips) go beyond that.
qint64 param(double value)
{
    // NaN and infinities become 0. Other values are clamped to ±INT_MAX before rounding, so 3e9
    // goes out as 2147483647.
    if (!std::isfinite(value))
        return 0;
    return std::llround(std::clamp(value, double(-std::numeric_limits<int>::max()), double(std::numeric_limits<int>::max())));
}

qint64 twips(double pixels)
{
    // For example, 10.5 pixels × 15 = 157.5, which rounds to 158 twips.
    return param(pixels * TwipsPerPixel);
}

QByteArray twipsParam(double pixels)
{
    return QByteArray::number(twips(pixels));
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc) : m_doc(doc)
    {
        // Font 0 must exist before anything else is written, because the header names it with
        // \deff0. Colour 0 is an invalid QColor, which colorIndex returns for automatic colour.
        fontIndex(QStringLiteral("宋体"));
        m_colors.append(QColor());   // \cf0: automatic
    }

    QByteArray run()
    {
        // The body is written first because writing it fills m_fonts and m_colors, which the
        // tables below need.
        writeFrame(m_doc.rootFrame(), false);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset134 ";
            out += hexGbk(m_fonts.at(i));
            out += ";}";
        }
        out += "}\n{\\colortbl;";
        // This starts at 1: the lone ';' already written is entry 0, the automatic colour.
        for (int i = 1; i < m_colors.size(); ++i) {
            const QColor& c = m_colors.at(i);
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                   + QByteArray::number(c.blue()) + ";";
        }
        // A4 in twips is 11906 × 16838, with 1134-twip (20 mm) margins, which leaves the 9638-twip
        // text width that tables are sized to.
        out += "}\n\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n";
        out += m_body;
        out += "}\n";
        return out;
    }

private:
    // Font names go out in the font's code page, as word processors write them.
    static QByteArray hexGbk(const QString& text)
    {
        QByteArray out;
        for (char ch : ToGbk(text)) {
            // The semicolon is escaped too, since it ends a font-table entry. Hex always takes two
            // digits, so byte 0x3B becomes \'3b.
            const uchar c = uchar(ch);
            if (c < 0x80 && c != '\\' && c != '{' && c != '}' && c != ';')
                out += ch;
            else
                out += "\\'" + QByteArray::number(c, 16).rightJustified(2, '0');
        }
        return out;
    }

    static QByteArray escape(const QString& text)
    {
        QByteArray out;
        for (QChar ch : text) {
            const ushort u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == QChar::LineSeparator || u == '\n') {
                out += "\\line ";
            } else if (u == QChar::Nbsp) {
                out += "\\~";
            } else if (u < 0x20) {
                continue;
            } else if (u < 0x80) {
                out += char(u);
            } else {
                out += "\\u" + QByteArray::number(qint16(u)) + "?";
            }
        }
        return out;
    }

    int fontIndex(const QString& family)
    {
        // The index is the position in m_fonts, so a family gets one entry however often it is
        // used.
        int i = int(m_fonts.indexOf(family));
        if (i < 0) {
            m_fonts.append(family);
            i = int(m_fonts.size()) - 1;
        }
        return i;
    }

    int colorIndex(const QColor& color)
    {
        // A new colour is appended only when no existing entry has the same rgb(). The returned
        // index is what \cf refers to.
        if (!color.isValid())
            return 0;
        const QColor c = color.toRgb();
        for (int i = 1; i < m_colors.size(); ++i)
            if (m_colors.at(i).rgb() == c.rgb())
                return i;
        m_colors.append(c);
        return int(m_colors.size()) - 1;
    }

    void writeFrame(QTextFrame* frame, bool inTable)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                // Only a table met outside any table gets rows and cells. A table inside a cell,
                // and any other frame, is walked with the same flag, so its paragraphs come out
                // one after another.
                if (auto* table = qobject_cast<QTextTable*>(child); table && !inTable)
                    writeTable(table);
                else
                    writeFrame(child, inTable);   // a table inside a cell goes out as its text
            } else {
                writeBlock(it.currentBlock(), inTable, false);
            }
        }
    }

    QByteArray paragraphProperties(const QTextBlockFormat& f, bool inTable)
    {
        // \pard\plain resets all properties, so each paragraph must state its own in full.
        QByteArray out = "\\pard\\plain";
        if (inTable)
            out += "\\intbl";
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignHCenter)
            out += "\\qc";
        else if (a & Qt::AlignJustify)
            out += "\\qj";
        else if (a & Qt::AlignRight)
            out += "\\qr";
        else
            out += "\\ql";
        if (f.leftMargin() > 0)
            out += "\\li" + twipsParam(f.leftMargin());
        if (f.rightMargin() > 0)
            out += "\\ri" + twipsParam(f.rightMargin());
        if (f.textIndent() != 0)
            out += "\\fi" + twipsParam(f.textIndent());
        if (f.topMargin() > 0)
            out += "\\sb" + twipsParam(f.topMargin());
        if (f.bottomMargin() > 0)
            out += "\\sa" + twipsParam(f.bottomMargin());
        // Proportional heights near 100% (from 99.5 up to but not including 100.5) are left out as
        // single spacing. Other heights become \sl in 240ths: 150% gives \sl360\slmult1.
        if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight && f.lineHeight() > 0
            && (f.lineHeight() < 99.5 || f.lineHeight() >= 100.5))
            out += "\\sl" + QByteArray::number(param(240 * f.lineHeight() / 100.0)) + "\\slmult1";
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            out += "\\pagebb";
        return out;
    }

    QByteArray characterProperties(const QTextCharFormat& f)
    {
        QByteArray out;
        const QStringList families = f.fontFamilies().toStringList();
        // An empty family list falls back to the document's default font, which is added to the
        // font table on first use.
        const QString family = families.isEmpty() ? m_doc.defaultFont().family() : families.first();
        out += "\\f" + QByteArray::number(fontIndex(family));
        qreal size = f.fontPointSize();
        // \fs takes half points, so 10.5 pt becomes \fs21. If neither the format nor the default
        // font has a size, no \fs is written.
        if (size <= 0)
            size = m_doc.defaultFont().pointSizeF();
        if (size > 0)
            out += "\\fs" + QByteArray::number(param(size * 2));
        if (f.fontWeight() >= QFont::Bold)
            out += "\\b";
        if (f.fontItalic())
            out += "\\i";
        if (f.fontUnderline())
            out += "\\ul";
        if (f.fontStrikeOut())
            out += "\\strike";
        // A colour is written only where the format sets a brush. Text left to the default colour
        // carries no \cf.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            out += "\\cf" + QByteArray::number(colorIndex(f.foreground().color()));
        return out;
    }

    QByteArray picture(const QTextImageFormat& f)
    {
        // The resource may be a QImage, a QPixmap or encoded bytes. Anything else, or bytes that
        // do not decode, yields an empty result and the picture is dropped.
        const QVariant res = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
        QImage img;
        if (res.typeId() == QMetaType::QImage)
            img = res.value<QImage>();
        else if (res.typeId() == QMetaType::QPixmap)
            img = res.value<QPixmap>().toImage();
        else if (res.typeId() == QMetaType::QByteArray)
            img.loadFromData(res.toByteArray());
        if (img.isNull())
            return {};
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        // Every picture is re-encoded as PNG, whatever it was read from. \picw and \pich give the
        // pixel size; the goal sizes give the shown size, so a 200-pixel width becomes 3000 twips.
        img.save(&buf, "PNG");
        const double w = f.width() > 0 ? f.width() : img.width();
        const double h = f.height() > 0 ? f.height() : img.height();
        QByteArray out = "{\\pict\\pngblip\\picw" + QByteArray::number(img.width()) + "\\pich"
                         + QByteArray::number(img.height()) + "\\picwgoal" + twipsParam(w) + "\\pichgoal" + twipsParam(h)
                         + "\n";
        const QByteArray hex = png.toHex();
        // The hex goes out in lines of 128 characters, each holding 64 bytes.
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            out += hex.mid(i, 128);
            out += '\n';
        }
        out += "}";
        return out;
    }

    // `cellEnd`: the cell's last paragraph, closed by \cell instead of \par.
    void writeBlock(const QTextBlock& block, bool inTable, bool cellEnd)
    {
        m_body += paragraphProperties(block.blockFormat(), inTable);
        m_body += characterProperties(block.charFormat());
        m_body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                const QTextImageFormat img = f.toImageFormat();
                // An image fragment can span several characters, one per picture, so the picture
                // is written once for each.
                for (int i = 0; i < frag.length(); ++i)
                    m_body += picture(img);
                continue;
            }
            m_body += "{" + characterProperties(f) + " " + escape(frag.text()) + "}";
        }
        m_body += cellEnd ? "\\cell\n" : "\\par\n";
    }

    void writeCell(const QTextTableCell& cell)
    {
        QList<QTextBlock> blocks;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                // A frame inside a cell is flattened: every block from its first position to its
                // last is taken in order, including the paragraphs of a nested table's cells.
                for (QTextBlock b = child->firstCursorPosition().block(); b.isValid() && b.position() <= child->lastPosition();
                     b = b.next())
                    blocks.append(b);
            } else {
                blocks.append(it.currentBlock());
            }
        }
        // An empty cell still needs its own \cell, or the row's cells would no longer line up with
        // its \cellx edges.
        if (blocks.isEmpty()) {
            m_body += "\\pard\\plain\\intbl\\cell\n";
            return;
        }
        // Only the last paragraph closes the cell; the ones before it end with \par.
        for (int i = 0; i < blocks.size(); ++i)
            writeBlock(blocks.at(i), true, i == blocks.size() - 1);
    }

    void writeTable(QTextTable* table)
    {
        const int rows = table->rows();
        const int columns = table->columns();
        // Column edges: the table's own column widths where it has them, else equal parts.
        QList<qint64> edges;
        const QList<QTextLength> lengths = table->format().columnWidthConstraints();
        qint64 x = 0;
        for (int c = 0; c < columns; ++c) {
            // The default is an equal share: 3 columns get 9638 / 3 = 3212 twips each. A
            // percentage is converted back to pixels for twips(), so 50% gives 4819. No column is
            // narrower than 100 twips.
            qint64 w = TextWidthTwips / columns;
            if (c < lengths.size()) {
                const QTextLength& l = lengths.at(c);
                if (l.type() == QTextLength::FixedLength)
                    w = twips(l.rawValue());
                else if (l.type() == QTextLength::PercentageLength)
                    w = twips(TextWidthTwips * l.rawValue() / 100.0 / TwipsPerPixel);
            }
            // Edges stay 32-bit numbers however wide the columns.
            x = std::min<qint64>(x + std::max<qint64>(w, 100), std::numeric_limits<int>::max());
            edges.append(x);
        }
        const QByteArray border = "\\brdrs\\brdrw10";
        for (int r = 0; r < rows; ++r) {
            m_body += "\\trowd\\trgaph108";
            // Every grid position gets a definition, even ones covered by a merge. \clvmgf/\clvmrg
            // mark the first and the continuing cells of a vertical merge; \clmgf/\clmrg do the
            // same horizontally.
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() == r && cell.rowSpan() > 1)
                    m_body += "\\clvmgf";
                else if (cell.row() != r)
                    m_body += "\\clvmrg";
                if (cell.column() == c && cell.columnSpan() > 1)
                    m_body += "\\clmgf";
                else if (cell.column() != c)
                    m_body += "\\clmrg";
                m_body += "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb" + border + "\\clbrdrr" + border;
                m_body += "\\cellx" + QByteArray::number(edges.at(c));
            }
            m_body += "\n";
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // A position covered by another cell's span gets an empty \cell, so each row holds
                // exactly `columns` cells.
                if (cell.row() == r && cell.column() == c)
                    writeCell(cell);
                else
                    m_body += "\\pard\\plain\\intbl\\cell\n";
            }
            m_body += "\\row\n";
        }
        // This resets paragraph properties so that the paragraph after the table is not read as
        // part of it.
        m_body += "\\pard\\plain\n";
    }

    const QTextDocument& m_doc;
    QStringList m_fonts;
    QList<QColor> m_colors;
    QByteArray m_body;
};

} // namespace

QByteArray Write(const QTextDocument& doc)
{
    return Writer(doc).run();
}

bool SaveFile(const QString& fileName, const QTextDocument& doc, QString* error)
{
    // What is saved must open again: a file beyond the reader's limits (pictures written as PNG
    // take more room than the JPEG they were read from) is refused before anything is written.
    const QByteArray rtf = Write(doc);
    QString problem;
    // Check applies the reader's limits to the whole text, pictures included, without decoding
    // them.
    if (!Check(rtf, &problem)) {
        if (error)
            *error = QStringLiteral("the RTF would not open again (%1)").arg(problem);
        return false;
    }
    // The file is written only once the check has passed.
    return WriteFileAtomic(fileName, rtf, error);
}

} // namespace Rtf
