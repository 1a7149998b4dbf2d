#pragma once
// Screen templates on disk: the text-item record and the ".TXT" item file of a TFaceModel row.
//
// One line per item, 19 "Key=Value<TAB>" pairs in a fixed order, GBK with CRLF. The format has
// no escaping: the writer takes TABs and line breaks out of texts, and the reader takes a key
// only where a field begins, so a text such as "see FontName=Arial" reads back as written.
// Hand-edited files (keys in any order, keys missing) still read. Nothing here touches a window
// or the database.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TDisplayText {
    int ID = 0;
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    QString Text;
    QString FontName;
    int FontSize = 0;
    int FontColor = 0;       // Windows colour value 0x00BBGGRR
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool UseShadow = false;
    int ShadowColor = 0;
    int LabelType = 0;       // only 0 is drawn; other values are carried
    QString FieldName;       // carried, never read
    int DataType = 0;        // carried, never read
    bool HShowCenter = false;
    bool HAlign = false;
    bool Selected = false;   // designer only, never stored

    // The item the designer creates with its box starting at (x, y), in design pixels.
    static TDisplayText NewItem(int x, int y);

    bool operator==(const TDisplayText& o) const;
};

namespace FaceModelFile {

// The 19 keys of a line, in writing order.
const QStringList& Keys();

// The value of `key` in `line`: the first "key=" (case-sensitive) at the start of the line or
// right after a TAB, up to the next TAB; "0" when the key is missing, empty when no TAB follows.
QString GetAItemInContent(const QString& key, const QString& line);
// A text as the writer stores it: without TABs and line breaks, which the format cannot carry.
QString CleanText(const QString& text);

// One line into an item. An integer key whose value is not a whole number (empty included) makes
// the line fail with `error`. Missing keys give 0, "0" or false.
std::optional<TDisplayText> ParseLine(const QString& line, QString* error = nullptr);

// The item's line without line end: the 19 pairs, each followed by a TAB.
QString ItemLine(const TDisplayText& item);

// Every line of a file, in order; fails on the first line that does not parse.
bool ParseLines(const QStringList& lines, QList<TDisplayText>& items, QString* error = nullptr);

// Reads and parses an item file. A missing, unreadable, oversized or malformed file fails.
bool Load(const QString& fileName, QList<TDisplayText>& items, QString* error = nullptr);
// Writes the items (an empty list gives an empty file), replacing the file atomically.
bool Save(const QString& fileName, const QList<TDisplayText>& items, QString* error = nullptr);

// DB/ModelFile/<ID>.TXT and DB/ModelFile/<ID>.JPG below AppPath (the spelling the program writes).
QString ItemFileName(int modelId);
QString BackFileName(int modelId);
// The existing file for a template, found without regard to case (files may come from the
// off-site download); empty when there is none.
QString FindItemFile(int modelId);
QString FindBackFile(int modelId);

// Windows colour value (red in the low byte) to a colour.
QColor ColorFromWin(int value);
int ColorToWin(const QColor& color);

} // namespace FaceModelFile
