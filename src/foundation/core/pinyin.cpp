#include "pinyin.h"

#include "gbktext.h"

namespace {

struct InitialStart {
    quint16 code;
    char letter;
};

// First GBK code of each initial in the level-1 block; no pinyin begins with I, U or V.
constexpr InitialStart kStarts[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};
constexpr quint16 kLevel1First = 0xB0A1;
constexpr quint16 kLevel1Last = 0xD7F9;

// The letter whose start is the largest one not above `code`; `code` is at least B0A1.
char letterOf(quint16 code)
{
    char letter = 'A';
    for (const InitialStart& s : kStarts) {
        if (s.code > code)
            break;
        letter = s.letter;
    }
    return letter;
}

// A byte kept as it stands: ASCII as itself, anything else as what GBK makes of it alone.
QString singleByte(char byte)
{
    if (uchar(byte) < 0x80)
        return QString(QChar(uchar(byte)));
    return FromGbk(QByteArray(1, byte));
}

} // namespace

QChar GBKInitial(uchar first, uchar second)
{
    const quint16 code = quint16((first << 8) | second);
    if (code < kLevel1First || code > kLevel1Last)
        return QChar(u' ');
    return QChar(letterOf(code));
}

QString PinyinInitials(const QString& name)
{
    const QByteArray bytes = ToGbk(name);
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        if (b < 0x80) {
            out += QChar(b);
            continue;
        }
        if (i + 1 >= bytes.size()) {
            out += u' ';   // a lead byte cut off at the end names no character
            break;
        }
        out += GBKInitial(b, uchar(bytes.at(i + 1)));
        ++i;
    }
    return out;
}

QString PinyinInitialsUpper(const QString& name)
{
    const QByteArray bytes = ToGbk(name);
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        // Code page 936: a lead byte from 81 to FE takes the next byte as its trail byte.
        if (b < 0x81 || b > 0xFE || i + 1 >= bytes.size()) {
            out += singleByte(char(b));
            continue;
        }
        const quint16 code = quint16((b << 8) | uchar(bytes.at(i + 1)));
        ++i;
        if (code < kLevel1First)
            out += u'A';
        else if (code >= 0xD4D1)
            out += u'Z';
        else
            out += QChar(letterOf(code));
    }
    // Only ASCII letters change case; whatever else was copied stays as it is.
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}
