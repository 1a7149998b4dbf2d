/*
 * Reads and writes a screen template's item file in GBK, one line per TDisplayText of TAB-ended
 * key=value fields. ItemLine writes every field, and ParseLine reads each one back by key through
 * GetAItemInContent. A saved line therefore parses back to its item, except that TAB, CR and LF
 * are dropped from its texts and Selected always comes back false. Load checks that the file
 * exists and is not oversized before reading it. ParseLines fails the whole file on its first bad
 * line and leaves the caller's items untouched.
 */
#include "facemodelfile.h"

#include "apppaths.h"
#include "gbktext.h"
#include "wincolor.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A designer template holds a few dozen lines; anything this large is not an item file and is
// refused rather than read into memory.
constexpr qint64 MaxItemFileBytes = 16 * 1024 * 1024;

// Ends every field, the last one included; GetAItemInContent needs that TAB to find where a value
// stops.
const QString kTab = QStringLiteral("\t");

// Decimal text as the original reader took it: leading blanks, an optional sign, digits, and a
// value inside the 32-bit range. Anything else is not an integer.
std::optional<int> parseInt(const QString& text)
{
    // Only spaces are skipped, and nothing may follow the digits: " 12" gives 12, while "12 ",
    // "1.5" and "" give nullopt.
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i >= n)
        return std::nullopt;
    qint64 v = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
        // Stopping at INT_MAX + 1 keeps v from overflowing and still lets "-2147483648" through;
        // "2147483648" passes this check and is refused below.
        if (v > qint64(INT_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v < INT_MIN || v > INT_MAX)
        return std::nullopt;
    return int(v);
}

QString boolText(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// A new designer label 173 wide and 44 high at (x, y), in 32-point 宋体, with ID 0, already
// selected.
TDisplayText TDisplayText::NewItem(int x, int y)
{
    TDisplayText t;
    t.ID = 0;
    t.Left = x;
    t.Top = y;
    t.Right = x + 173;
    t.Bottom = y + 44;
    t.Text = QStringLiteral("文本标签");
    t.FontName = QStringLiteral("宋体");
    t.FontSize = 32;
    t.FontColor = 255;
    t.ShadowColor = 0;
    t.LabelType = 0;
    t.DataType = 0;
    t.Selected = true;
    return t;
}

bool TDisplayText::operator==(const TDisplayText& o) const
{
    // Every field is compared, Selected included, so the same item selected and unselected is
    // unequal.
    return ID == o.ID && Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom
        && Text == o.Text && FontName == o.FontName && FontSize == o.FontSize && FontColor == o.FontColor
        && FontBold == o.FontBold && FontItalic == o.FontItalic && FontUnderline == o.FontUnderline
        && UseShadow == o.UseShadow && ShadowColor == o.ShadowColor && LabelType == o.LabelType
        && FieldName == o.FieldName && DataType == o.DataType && HShowCenter == o.HShowCenter
        && HAlign == o.HAlign && Selected == o.Selected;
}

namespace FaceModelFile {

// The field keys, in the same order ItemLine writes them.
const QStringList& Keys()
{
    static const QStringList keys = {
        QStringLiteral("ID"), QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Right"),
        QStringLiteral("Bottom"), QStringLiteral("Text"), QStringLiteral("FontName"), QStringLiteral("FontSize"),
        QStringLiteral("FontColor"), QStringLiteral("FontBold"), QStringLiteral("FontItalic"),
        QStringLiteral("FontUnderline"), QStringLiteral("UseShadow"), QStringLiteral("ShadowColor"),
        QStringLiteral("LabelType"), QStringLiteral("FieldName"), QStringLiteral("DataType"),
        QStringLiteral("HShowCenter"), QStringLiteral("HAlign")};
    return keys;
}

// Returns "0" when the key is absent and an empty text when no TAB follows its value. A missing
// integer field therefore reads as 0, a missing text as "0", and an unterminated integer fails.
// Example: key "Top" in "Left=5\tTop=9\t" gives "9".
QString GetAItemInContent(const QString& key, const QString& line)
{
    // A key counts only where a field begins (the start of the line or just after a TAB), so a
    // text that mentions "FontSize=" is not mistaken for the font size.
    const QString probe = key + u'=';
    qsizetype at = 0;
    while ((at = line.indexOf(probe, at)) >= 0) {
        if (at == 0 || line.at(at - 1) == u'\t')
            break;
        // Moving on by one character lets a real field start later in the line be found after a
        // false match inside a value.
        ++at;
    }
    if (at < 0)
        return QStringLiteral("0");
    const qsizetype from = at + probe.size();
    const qsizetype tab = line.indexOf(u'\t', from);
    if (tab < 0)
        return {};
    return line.mid(from, tab - from);
}

QString CleanText(const QString& text)
{
    QString t = text;
    t.remove(u'\t');
    t.remove(u'\r');
    t.remove(u'\n');
    return t;
}

// Fields are found by key, not by position, so their order in the line does not matter. The first
// integer field that fails sets ok to false, and error then gets its key and up to 40 characters
// of its value. The integer fields after it are skipped.
std::optional<TDisplayText> ParseLine(const QString& line, QString* error)
{
    TDisplayText t;
    bool ok = true;
    auto integer = [&](const char* key, int& field) {
        if (!ok)
            return;
        const QString value = GetAItemInContent(QString::fromLatin1(key), line);
        const std::optional<int> v = parseInt(value);
        if (!v) {
            ok = false;
            if (error)
                *error = QStringLiteral("\"%1\" is not an integer: \"%2\"").arg(QString::fromLatin1(key), value.left(40));
            return;
        }
        field = *v;
    };
    auto text = [&](const char* key, QString& field) { field = GetAItemInContent(QString::fromLatin1(key), line); };
    auto boolean = [&](const char* key, bool& field) {
        // Only exactly "1" is true; "0", an absent key and any other text are false.
        field = GetAItemInContent(QString::fromLatin1(key), line) == u"1";
    };

    // Reading order of the original reader; it only matters for which error is reported first.
    integer("ID", t.ID);
    text("Text", t.Text);
    integer("Left", t.Left);
    integer("Top", t.Top);
    integer("Right", t.Right);
    integer("Bottom", t.Bottom);
    text("FontName", t.FontName);
    integer("FontSize", t.FontSize);
    integer("FontColor", t.FontColor);
    boolean("FontBold", t.FontBold);
    boolean("FontItalic", t.FontItalic);
    boolean("FontUnderline", t.FontUnderline);
    boolean("UseShadow", t.UseShadow);
    integer("ShadowColor", t.ShadowColor);
    integer("LabelType", t.LabelType);
    text("FieldName", t.FieldName);
    integer("DataType", t.DataType);
    boolean("HShowCenter", t.HShowCenter);
    boolean("HAlign", t.HAlign);
    if (!ok)
        return std::nullopt;
    // The file has no Selected field, so parsed items always start unselected.
    t.Selected = false;
    return t;
}

QString ItemLine(const TDisplayText& t)
{
    QString s;
    s.reserve(256 + t.Text.size());
    auto pair = [&](const char* key, const QString& value) {
        s += QLatin1String(key);
        s += u'=';
        s += value;
        s += kTab;
    };
    pair("ID", QString::number(t.ID));
    pair("Left", QString::number(t.Left));
    pair("Top", QString::number(t.Top));
    pair("Right", QString::number(t.Right));
    pair("Bottom", QString::number(t.Bottom));
    // TAB would end the value early and a line break would split the item across lines, so
    // CleanText strips them from every text field.
    pair("Text", CleanText(t.Text));
    pair("FontName", CleanText(t.FontName));
    pair("FontSize", QString::number(t.FontSize));
    pair("FontColor", QString::number(t.FontColor));
    pair("FontBold", boolText(t.FontBold));
    pair("FontItalic", boolText(t.FontItalic));
    pair("FontUnderline", boolText(t.FontUnderline));
    pair("UseShadow", boolText(t.UseShadow));
    pair("ShadowColor", QString::number(t.ShadowColor));
    pair("LabelType", QString::number(t.LabelType));
    pair("FieldName", CleanText(t.FieldName));
    pair("DataType", QString::number(t.DataType));
    pair("HShowCenter", boolText(t.HShowCenter));
    pair("HAlign", boolText(t.HAlign));
    return s;
}

bool ParseLines(const QStringList& lines, QList<TDisplayText>& items, QString* error)
{
    QList<TDisplayText> out;
    out.reserve(lines.size());
    // The error reads "line N: reason", with N counted from 1; items is assigned only once every
    // line has parsed.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString why;
        std::optional<TDisplayText> t = ParseLine(lines.at(i), &why);
        if (!t) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        }
        out.append(std::move(*t));
    }
    items = std::move(out);
    return true;
}

bool Load(const QString& fileName, QList<TDisplayText>& items, QString* error)
{
    const QFileInfo fi(fileName);
    if (!fi.isFile()) {
        if (error)
            *error = QStringLiteral("no item file");
        return false;
    }
    if (fi.size() > MaxItemFileBytes) {
        if (error)
            *error = QStringLiteral("item file too large");
        return false;
    }
    QStringList lines;
    if (!ReadGbkLines(fileName, lines, error))
        return false;
    return ParseLines(lines, items, error);
}

bool Save(const QString& fileName, const QList<TDisplayText>& items, QString* error)
{
    QStringList lines;
    lines.reserve(items.size());
    for (const TDisplayText& t : items)
        lines.append(ItemLine(t));
    return WriteGbkLines(fileName, lines, error);
}

// The upper-case name to write under DB/ModelFile, for example 7.TXT for template 7; FindItemFile
// looks up the same name through FindFileNoCase.
QString ItemFileName(int modelId)
{
    return AppFile(QStringLiteral("DB/ModelFile/%1.TXT").arg(modelId));
}

QString BackFileName(int modelId)
{
    return AppFile(QStringLiteral("DB/ModelFile/%1.JPG").arg(modelId));
}

QString FindItemFile(int modelId)
{
    return FindFileNoCase(AppFile(QStringLiteral("DB/ModelFile")), QStringLiteral("%1.TXT").arg(modelId));
}

QString FindBackFile(int modelId)
{
    return FindFileNoCase(AppFile(QStringLiteral("DB/ModelFile")), QStringLiteral("%1.JPG").arg(modelId));
}

// Converts a stored color integer to and from QColor through the wincolor helpers.
QColor ColorFromWin(int value)
{
    return ColorFromWinValue(value);
}

int ColorToWin(const QColor& color)
{
    return WinValueFromColor(color);
}

} // namespace FaceModelFile
