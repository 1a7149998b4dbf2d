#include "workbook.h"

#include "olestream.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

int TSheet::FieldExists(const QString& caption) const
{
    return columns.indexOf(caption);
}

int TSheet::FindField(const QString& caption) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TColumnType TSheet::ColumnType(int column) const
{
    bool any = false;
    bool allNumbers = true;
    bool allDates = true;
    for (const QList<TCellType>& row : types) {
        const TCellType t = column >= 0 && column < row.size() ? row.at(column) : TCellType::Empty;
        if (t == TCellType::Empty)
            continue;
        any = true;
        allNumbers = allNumbers && t == TCellType::Number;
        allDates = allDates && t == TCellType::Date;
    }
    if (!any)
        return TColumnType::Text;
    if (allNumbers)
        return TColumnType::Number;
    if (allDates)
        return TColumnType::Date;
    return TColumnType::Text;
}

QString TSheet::Cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size())
        return {};
    return rows.at(row).at(column);
}

TCellType TSheet::CellType(int row, int column) const
{
    if (row < 0 || row >= types.size() || column < 0 || column >= types.at(row).size())
        return TCellType::Empty;
    return types.at(row).at(column);
}

int TSheet::SheetRow(int row) const
{
    return row >= 0 && row < sheetRows.size() ? sheetRows.at(row) : row + 2;
}

QString NumberCellText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // A spreadsheet shows 15 significant digits: 1.5*0.1 is 0.15 there, not 0.15000000000000002.
    const double shown = QString::number(value, 'g', 15).toDouble();
    return QString::number(shown, 'f', QLocale::FloatingPointShortest);
}

namespace {

// Bounds of what a workbook may make this program hold. An import sheet of thousands of lots
// with dozens of columns stays far below them; a crafted file reaches them and is refused.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
constexpr qsizetype MaxStreamSize = 32 * 1024 * 1024;
constexpr qsizetype MaxCells = 500000;
constexpr qint64 MaxReadMs = 5000;

const QString MsgNotWorkbook = QStringLiteral("不是有效的 Excel 97-2003 工作簿");
const QString MsgEncrypted = QStringLiteral("工作簿设有密码，请在 Excel 中取消密码后再导入！");

QString Damaged(const char* what)
{
    return MsgNotWorkbook + QStringLiteral("（%1）").arg(QLatin1String(what));
}

bool LooksLikeXlsx(const QString& fileName, const QByteArray& head)
{
    return QFileInfo(fileName).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0
        || head.startsWith(QByteArray("PK\x03\x04", 4));
}

// Record types of the workbook stream.
enum : quint16 {
    RecFormula = 0x0006, RecEof = 0x000A, RecFilePass = 0x002F, RecDateMode = 0x0022,
    RecContinue = 0x003C, RecBoundSheet = 0x0085, RecMulRk = 0x00BD, RecRString = 0x00D6,
    RecXf = 0x00E0, RecSst = 0x00FC, RecLabelSst = 0x00FD, RecNumber = 0x0203, RecLabel = 0x0204,
    RecBoolErr = 0x0205, RecString = 0x0207, RecRk = 0x027E, RecFormat = 0x041E, RecBof = 0x0809,
    // FORMULA under the number the older formats gave it, which some exporters still write.
    RecFormulaOld = 0x0406,
};

// How the numbers of a cell format read: as numbers, dates, dates with a time, times of day, or
// elapsed times ("[h]:mm", shown by the format itself).
enum : quint8 { KindNumber, KindDate, KindDateTime, KindTime, KindElapsed };

quint16 U16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 U32(const char* p) { return qFromLittleEndian<quint32>(p); }
double F64(const char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

struct TRecord {
    quint16 type = 0;
    const char* data = nullptr;
    quint16 size = 0;
};

// The records of the stream from an offset on. Stops at the end or at a record that runs past it.
class TRecords {
public:
    TRecords(const QByteArray& stream, qsizetype pos) : m_s(&stream), m_pos(pos) {}
    bool Next(TRecord& r)
    {
        if (m_pos < 0 || m_pos + 4 > m_s->size())
            return false;
        const char* p = m_s->constData() + m_pos;
        const quint16 size = U16(p + 2);
        if (m_pos + 4 + size > m_s->size()) {
            m_truncated = true;
            return false;
        }
        r = TRecord{U16(p), p + 4, size};
        m_pos += 4 + size;
        return true;
    }
    // The data of the CONTINUE records that follow, consumed.
    void Continues(std::vector<TRecord>& parts)
    {
        TRecords peek = *this;
        TRecord r;
        while (peek.Next(r) && r.type == RecContinue) {
            parts.push_back(r);
            *this = peek;
        }
    }
    bool truncated() const { return m_truncated; }

private:
    const QByteArray* m_s;
    qsizetype m_pos;
    bool m_truncated = false;
};

// Bytes of a record and its continuations read as one, as strings are stored: characters that
// run into the next part start it with a new options byte saying how wide they are.
class TPieces {
public:
    explicit TPieces(std::vector<TRecord> parts) : m_parts(std::move(parts))
    {
        for (const TRecord& part : m_parts)
            m_remaining += part.size;
    }
    explicit TPieces(const char* data, qsizetype size) : m_parts{TRecord{0, data, quint16(size)}}, m_remaining(size) {}

    bool Skip(qint64 n)
    {
        while (n > 0) {
            if (!Available())
                return false;
            const qint64 step = std::min<qint64>(n, Left());
            Advance(step);
            n -= step;
        }
        return true;
    }
    bool Byte(quint8& v)
    {
        if (!Available())
            return false;
        v = quint8(m_parts[m_part].data[m_at]);
        Advance(1);
        return true;
    }
    bool Word(quint16& v)
    {
        quint8 lo = 0, hi = 0;
        if (!Byte(lo) || !Byte(hi))
            return false;
        v = quint16(lo | (hi << 8));
        return true;
    }
    bool DWord(quint32& v)
    {
        quint16 lo = 0, hi = 0;
        if (!Word(lo) || !Word(hi))
            return false;
        v = quint32(lo) | (quint32(hi) << 16);
        return true;
    }
    // `count` characters, one or two bytes wide as `wide` says until a part ends.
    bool Chars(int count, bool wide, QString& out)
    {
        out.clear();
        out.reserve(std::min<qsizetype>(count, m_remaining));
        while (count > 0) {
            // A part may hold only the options byte of the characters that go on in the next.
            while (Left() == 0) {
                if (m_part + 1 >= m_parts.size())
                    return false;
                ++m_part;
                m_at = 0;
                quint8 options = 0;
                if (!Byte(options))
                    return false;
                wide = options & 1;
            }
            const char* p = m_parts[m_part].data + m_at;
            if (wide) {
                if (Left() < 2)
                    return false;
                const int n = int(std::min<qint64>(count, Left() / 2));
                for (int i = 0; i < n; ++i)
                    out.append(QChar(U16(p + 2 * i)));
                Advance(2 * qint64(n));
                count -= n;
            } else {
                const int n = int(std::min<qint64>(count, Left()));
                out.append(QString::fromLatin1(p, n));
                Advance(n);
                count -= n;
            }
        }
        return true;
    }
    // A string with a 16-bit (or 8-bit) length, its options, and its formatting runs and phonetic
    // data skipped.
    bool String(QString& out, bool shortLength = false)
    {
        quint16 count = 0;
        quint8 options = 0;
        if (shortLength) {
            quint8 n = 0;
            if (!Byte(n))
                return false;
            count = n;
        } else if (!Word(count)) {
            return false;
        }
        if (!Byte(options))
            return false;
        quint16 runs = 0;
        quint32 phonetic = 0;
        if ((options & 0x08) && !Word(runs))
            return false;
        if ((options & 0x04) && !DWord(phonetic))
            return false;
        return Chars(count, options & 1, out) && Skip(4 * qint64(runs)) && Skip(phonetic);
    }
    // A string with a 16-bit length and its options only, as cells and formula results hold them.
    // Some writers leave the options byte out of a string of no characters, where it says nothing.
    bool PlainString(QString& out)
    {
        quint16 count = 0;
        quint8 options = 0;
        if (!Word(count))
            return false;
        if (count == 0) {
            out.clear();
            return true;
        }
        return Byte(options) && Chars(count, options & 1, out);
    }
    bool AtEnd() { return !Available(); }

private:
    qint64 Left() const { return m_parts[m_part].size - m_at; }
    void Advance(qint64 n)
    {
        m_at += n;
        m_remaining -= n;
    }
    bool Available()
    {
        while (Left() == 0) {
            if (m_part + 1 >= m_parts.size())
                return false;
            ++m_part;
            m_at = 0;
        }
        return true;
    }

    std::vector<TRecord> m_parts;
    size_t m_part = 0;
    qint64 m_at = 0;
    // Bytes not read yet in this part and the ones after it, kept as reading goes: a table of
    // strings split over many thousand parts must not add them up again for every string.
    qint64 m_remaining = 0;
};

// The kind of a number format by its code: the letters of dates and times outside quoted text,
// escaped characters and bracketed colours or locales ("[h]" and its kin are elapsed times).
quint8 FormatKind(const QString& code)
{
    bool date = false, time = false, month = false, elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inner = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            if (!inner.isEmpty() && inner.count(inner.at(0)) == inner.size()
                && QStringLiteral("hms").contains(inner.at(0)))
                time = elapsed = true;
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('y') || c == QLatin1Char('d')) {
            date = true;
        } else if (c == QLatin1Char('h') || c == QLatin1Char('s')) {
            time = true;
        } else if (c == QLatin1Char('m')) {
            month = true;
        }
    }
    // "m" is the month unless hours or seconds make it the minutes.
    date = date || (month && !time);
    if (date)
        return time ? KindDateTime : KindDate;
    if (elapsed)
        return KindElapsed;
    return time ? KindTime : KindNumber;
}

// The one elapsed-time format among the built-in ones.
constexpr int BuiltInElapsed = 46;
const QString BuiltInElapsedCode = QStringLiteral("[h]:mm:ss");
// Longer codes than a spreadsheet accepts are shown as numbers: the code is walked for each cell.
constexpr qsizetype MaxElapsedCode = 255;

// A number of days as an elapsed-time format shows it: the unit in brackets counts on past the
// day or hour ("[h]:mm" shows 1.5 as "36:00", "[hh]" 12.3 as "295"), the units after it stay
// within the one above. Seconds are rounded to the decimals the format shows of them. Null when
// the section shows no time at all (the brackets stood in another): the number is shown then.
QString ElapsedText(double days, const QString& code)
{
    qsizetype end = 0;   // of the first section, the one for positive numbers
    int decimals = 0;
    for (bool quoted = false; end < code.size(); ++end) {
        const QChar c = code.at(end);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++end;
        else if (c == QLatin1Char(';'))
            break;
        else if (c == QLatin1Char('.') && decimals == 0)
            while (end + 1 < code.size() && code.at(end + 1) == QLatin1Char('0') && decimals < 3) {
                ++decimals;
                ++end;
            }
    }
    end = std::min(end, code.size());   // an escape may stand last
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const qint64 units = std::llround(days * 86400.0 * double(scale));
    const qint64 seconds = units / scale;
    const qint64 totals[3] = {seconds / 3600, seconds / 60, seconds};
    const qint64 withinDay[3] = {seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
    auto unitOf = [](QChar c) { return QStringLiteral("hms").indexOf(c.toLower()); };
    auto padded = [](qint64 value, qsizetype width) {
        return QStringLiteral("%1").arg(value, int(std::min<qsizetype>(width, 2)), 10, QLatin1Char('0'));
    };

    QString text;
    bool shown = false;
    // Decimals of the seconds where the format shows them after the seconds just written.
    auto fraction = [&](qsizetype& i) {
        if (decimals > 0 && i + 1 < end && code.at(i + 1) == QLatin1Char('.')) {
            text += QLatin1Char('.') + QStringLiteral("%1").arg(units % scale, decimals, 10, QLatin1Char('0'));
            i = std::min(end - 1, i + 1 + decimals);
        }
    };
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype close = code.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = close < 0 || close > end ? end : close;
            text += code.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < end)
                text += code.at(++i);
        } else if (c == QLatin1Char('_')) {
            text += QLatin1Char(' ');   // room for the next character
            ++i;
        } else if (c == QLatin1Char('*')) {
            ++i;                        // a fill, which a text has no width for
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i + 1);
            const qsizetype stop = close < 0 || close > end ? end : close;
            const QString inner = code.mid(i + 1, stop - i - 1).toLower();
            i = stop;
            // Colours, locales and conditions show nothing.
            if (inner.isEmpty() || unitOf(inner.at(0)) < 0 || inner.count(inner.at(0)) != inner.size())
                continue;
            text += QStringLiteral("%1").arg(totals[unitOf(inner.at(0))], int(inner.size()), 10, QLatin1Char('0'));
            shown = true;
            if (unitOf(inner.at(0)) == 2)
                fraction(i);
        } else if (unitOf(c) >= 0) {
            qsizetype run = 1;
            while (i + run < end && code.at(i + run).toLower() == c.toLower())
                ++run;
            const int unit = unitOf(c);
            text += padded(withinDay[unit], run);
            shown = true;
            i += run - 1;
            if (unit == 2)
                fraction(i);
        } else {
            text += c;
        }
    }
    return shown ? text : QString();
}

// The formats every workbook has without writing them: the dates and times of Excel's own list,
// with those of its Chinese edition.
quint8 BuiltInKind(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return KindDate;
    if (id == 22)
        return KindDateTime;
    if (id == BuiltInElapsed)
        return KindElapsed;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || id == 45 || id == 47)
        return KindTime;
    return KindNumber;
}

QString ErrorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERROR!");
    }
}

struct TCell {
    quint32 key = 0;       // row * 256 + column
    TCellType type = TCellType::Empty;
    QString text;
};

// A number as the cell's format shows it: a date, a date with a time, a time, an elapsed time
// (by `elapsedCode`, its format), or a number.
void NumberCell(double value, quint8 kind, bool from1904, const QString& elapsedCode, TCell& cell)
{
    if (!std::isfinite(value)) {
        cell.type = TCellType::Error;
        cell.text = ErrorText(0x24);
        return;
    }
    cell.type = TCellType::Number;
    cell.text = NumberCellText(value);
    // Serials past 9999-12-31 or before the epoch are shown as numbers by the spreadsheet too.
    if (kind == KindNumber || value < 0 || value >= 2958466)
        return;
    if (kind == KindElapsed) {
        const QString text = elapsedCode.size() <= MaxElapsedCode ? ElapsedText(value, elapsedCode) : QString();
        if (!text.isNull()) {
            cell.type = TCellType::Text;
            cell.text = text;
        }
        return;
    }
    qint64 days = qint64(std::floor(value));
    qint64 seconds = std::llround((value - double(days)) * 86400.0);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    if (kind == KindTime) {
        cell.type = TCellType::Text;
        cell.text = time.toString(QStringLiteral("hh:mm:ss"));
        return;
    }
    // The 1900 system counts a 29 February 1900 that never was.
    const QDate epoch = from1904 ? QDate(1904, 1, 1) : days >= 61 ? QDate(1899, 12, 30) : QDate(1899, 12, 31);
    const QDate date = epoch.addDays(days);
    cell.type = TCellType::Date;
    cell.text = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (kind == KindDateTime && seconds != 0)
        cell.text += QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
}

void TextCell(const QString& text, TCell& cell)
{
    cell.text = text;
    cell.type = text.isEmpty() ? TCellType::Empty : TCellType::Text;
}

void BoolOrErrorCell(bool error, quint8 value, TCell& cell)
{
    cell.type = error ? TCellType::Error : TCellType::Text;
    cell.text = error ? ErrorText(value) : value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

double RkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

} // namespace

Result<TWorkbook> TWorkbook::Open(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return Fail(LooksLikeXlsx(fileName, {}) ? MsgXlsxRefused : QStringLiteral("文件无法打开：") + f.errorString());
    if (f.size() > MaxFileSize)
        return Fail(QStringLiteral("文件过大，不是导入用的工作簿"));
    return FromBytes(f.readAll(), fileName);
}

Result<TWorkbook> TWorkbook::FromBytes(const QByteArray& file, const QString& fileName)
{
    if (LooksLikeXlsx(fileName, file))
        return Fail(MsgXlsxRefused);
    TWorkbook book;
    book.m_fileName = fileName;
    TOleStatus status = ReadOleStream(file, "Workbook", MaxStreamSize, book.m_stream);
    // Excel 95 keeps its records in "Book", and some writers put those of Excel 97 there too;
    // which of them it holds, its first record says.
    if (status == TOleStatus::NoStream)
        status = ReadOleStream(file, "Book", MaxStreamSize, book.m_stream);
    switch (status) {
    case TOleStatus::Ok: break;
    case TOleStatus::TooLarge: return Fail(QStringLiteral("工作簿过大，不是导入用的工作簿"));
    case TOleStatus::NoStream:   // a compound file of another program, a document say
    case TOleStatus::NotCompound: return Fail(MsgNotWorkbook);
    }
    const Status globals = book.ReadGlobals();
    if (!globals)
        return Fail(globals.error());
    return book;
}

Status TWorkbook::ReadGlobals()
{
    QElapsedTimer clock;
    clock.start();
    const QString timedOut = QStringLiteral("读取工作簿超时，不是导入用的工作簿");
    auto tooMany = [](const char* what, int limit) {
        return QStringLiteral("工作簿的%1过多（超过 %2 个），不是导入用的工作簿").arg(QString::fromUtf8(what)).arg(limit);
    };
    TRecords records(m_stream, 0);
    TRecord r;
    if (!records.Next(r) || r.type != RecBof || r.size < 4)
        return Fail(MsgNotWorkbook);
    if (U16(r.data) != 0x0600 || U16(r.data + 2) != 0x0005) {
        // An older workbook is refused, but one with a password is told so: saving it in the
        // newer format would not open it.
        while (records.Next(r) && r.type != RecEof)
            if (r.type == RecFilePass)
                return Fail(MsgEncrypted);
        return Fail(MsgXlsxRefused);
    }
    QHash<int, QString> formats;
    QList<quint16> xfFormats;
    int formatRecords = 0;
    int sheetRecords = 0;
    quint32 count = 0;
    while (records.Next(r) && r.type != RecEof) {
        if ((++count & 0x3FF) == 0 && clock.elapsed() > MaxReadMs)
            return Fail(timedOut);
        switch (r.type) {
        case RecFilePass:
            return Fail(MsgEncrypted);
        case RecDateMode:
            m_1904 = r.size >= 2 && U16(r.data) == 1;
            break;
        case RecFormat: {
            if (++formatRecords > WorkbookLimits::NumberFormats)
                return Fail(tooMany("数字格式", WorkbookLimits::NumberFormats));
            TPieces p(r.data, r.size);
            quint16 id = 0;
            QString code;
            if (p.Word(id) && p.String(code))
                formats.insert(id, code);
            break;
        }
        case RecXf:
            if (xfFormats.size() >= WorkbookLimits::CellFormats)
                return Fail(tooMany("单元格格式", WorkbookLimits::CellFormats));
            if (r.size >= 4)
                xfFormats.append(U16(r.data + 2));
            break;
        case RecBoundSheet: {
            if (++sheetRecords > WorkbookLimits::Sheets)
                return Fail(tooMany("工作表", WorkbookLimits::Sheets));
            if (r.size < 8)
                return Fail(Damaged("BOUNDSHEET"));
            TPieces p(r.data + 6, r.size - 6);
            TSheetEntry sheet;
            sheet.offset = U32(r.data);
            const quint8 type = quint8(r.data[5]);
            if (!p.String(sheet.name, true))
                return Fail(Damaged("BOUNDSHEET"));
            if (type == 0)   // worksheets; charts and macro sheets hold no table
                m_sheets.append(sheet);
            break;
        }
        case RecSst: {
            std::vector<TRecord> parts{r};
            records.Continues(parts);
            if (r.size < 8)
                return Fail(Damaged("SST"));
            const quint32 unique = U32(r.data + 4);
            parts.front().data += 8;
            parts.front().size -= 8;
            TPieces p(std::move(parts));
            // Each string takes at least three bytes, so the stream bounds the count, not the
            // number the record declares.
            for (quint32 i = 0; i < unique && !p.AtEnd(); ++i) {
                if ((i & 0x3FF) == 0x3FF && clock.elapsed() > MaxReadMs)
                    return Fail(timedOut);
                if (m_strings.size() >= WorkbookLimits::SharedStrings)
                    return Fail(tooMany("共享字符串", WorkbookLimits::SharedStrings));
                QString s;
                if (!p.String(s))
                    return Fail(Damaged("SST"));
                m_strings.append(s);
            }
            break;
        }
        default:
            break;
        }
    }
    if (records.truncated() || r.type != RecEof)
        return Fail(Damaged("EOF"));
    // Each format is read once, however many cell formats name it: a long format code named by
    // every cell format would otherwise be read as many times.
    QHash<int, quint8> kinds;
    for (quint16 id : xfFormats) {
        auto kind = kinds.constFind(id);
        if (kind == kinds.cend())
            kind = kinds.insert(id, formats.contains(id) ? FormatKind(formats.value(id)) : BuiltInKind(id));
        if (*kind == KindElapsed)
            m_elapsedCodes.insert(int(m_xfKinds.size()), formats.value(id, BuiltInElapsedCode));
        m_xfKinds.append(*kind);
    }
    return {};
}

QStringList TWorkbook::SheetNames() const
{
    QStringList names;
    for (const TSheetEntry& s : m_sheets)
        names.append(s.name);
    return names;
}

Result<TSheet> TWorkbook::Sheet(const QString& name) const
{
    // "$" may belong to the sheet's own name ("HK$"), so the exact name wins; only when no sheet
    // has it is the "$" taken for the table-name ending that the fixed imports ask with.
    const auto find = [this](const QString& wanted) -> const TSheetEntry* {
        for (const TSheetEntry& s : m_sheets)
            if (s.name == wanted)
                return &s;
        return nullptr;
    };
    QString wanted = name;
    const TSheetEntry* entry = find(wanted);
    if (!entry && wanted.endsWith(QLatin1Char('$'))) {
        wanted.chop(1);
        entry = find(wanted);
    }
    if (!entry)
        return Fail(QStringLiteral("找不到工作表 [%1]").arg(wanted));
    return ReadSheet(entry->offset, entry->name);
}

Result<TSheet> TWorkbook::ReadSheet(quint32 offset, const QString& name) const
{
    QElapsedTimer clock;
    clock.start();
    TRecords records(m_stream, qsizetype(offset));
    TRecord r;
    if (!records.Next(r) || r.type != RecBof || r.size < 4 || U16(r.data + 2) != 0x0010)
        return Fail(Damaged("BOF"));

    std::vector<TCell> cells;
    auto number = [&](double value, quint16 xf, TCell& cell) {
        const quint8 kind = xf < m_xfKinds.size() ? m_xfKinds.at(xf) : quint8(KindNumber);
        NumberCell(value, kind, m_1904, kind == KindElapsed ? m_elapsedCodes.value(xf) : QString(), cell);
    };
    auto add = [&](quint16 row, quint16 col, TCell&& cell) -> bool {
        if (col > 255)
            return true;   // past the last column a workbook of this format can have
        if (qsizetype(cells.size()) >= MaxCells)
            return false;
        cell.key = quint32(row) * 256 + col;
        cells.push_back(std::move(cell));
        return true;
    };
    const QString tooLarge = QStringLiteral("工作表 [%1] 的单元格过多，不是导入用的数据表").arg(name);

    int depth = 1;         // embedded charts nest their own BOF ... EOF
    int pendingString = -1;  // the formula cell whose text the next STRING record holds
    quint32 count = 0;
    while (depth > 0 && records.Next(r)) {
        if ((++count & 0x3FF) == 0 && clock.elapsed() > MaxReadMs)
            return Fail(QStringLiteral("读取工作表 [%1] 超时").arg(name));
        if (r.type == RecBof) {
            ++depth;
            continue;
        }
        if (r.type == RecEof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        const char* d = r.data;
        TCell cell;
        bool oneCell = true;   // the record is one cell at its row and column
        switch (r.type) {
        case RecLabelSst:
            if (r.size < 10)
                return Fail(Damaged("LABELSST"));
            TextCell(m_strings.value(qsizetype(U32(d + 6))), cell);
            break;
        case RecLabel:
        case RecRString: {
            TPieces p(d + 6, std::max(0, r.size - 6));
            QString text;
            if (r.size < 8 || !p.PlainString(text))
                return Fail(Damaged("LABEL"));
            TextCell(text, cell);
            break;
        }
        case RecNumber:
            if (r.size < 14)
                return Fail(Damaged("NUMBER"));
            number(F64(d + 6), U16(d + 4), cell);
            break;
        case RecRk:
            if (r.size < 10)
                return Fail(Damaged("RK"));
            number(RkValue(U32(d + 6)), U16(d + 4), cell);
            break;
        case RecMulRk: {
            oneCell = false;
            if (r.size < 6)
                return Fail(Damaged("MULRK"));
            const quint16 row = U16(d);
            const quint16 first = U16(d + 2);
            const int n = (r.size - 6) / 6;
            for (int i = 0; i < n; ++i) {
                TCell one;
                number(RkValue(U32(d + 4 + 6 * i + 2)), U16(d + 4 + 6 * i), one);
                if (!add(row, quint16(first + i), std::move(one)))
                    return Fail(tooLarge);
            }
            break;
        }
        case RecBoolErr:
            if (r.size < 8)
                return Fail(Damaged("BOOLERR"));
            BoolOrErrorCell(d[7] != 0, quint8(d[6]), cell);
            break;
        case RecFormula:
        case RecFormulaOld: {
            // The older layout lacks four bytes before the formula's length; the result stands
            // at the same place in both.
            if (r.size < (r.type == RecFormula ? 20 : 18))
                return Fail(Damaged("FORMULA"));
            const char* result = d + 6;
            pendingString = -1;
            if (U16(result + 6) != 0xFFFF)
                number(F64(result), U16(d + 4), cell);
            else if (result[0] == 0)   // text, in the STRING record that follows
                pendingString = int(cells.size());
            else if (result[0] == 1 || result[0] == 2)
                BoolOrErrorCell(result[0] == 2, quint8(result[2]), cell);
            // otherwise an empty text
            break;
        }
        case RecString: {
            oneCell = false;
            std::vector<TRecord> parts{r};
            records.Continues(parts);
            if (pendingString < 0)
                break;
            TPieces p(std::move(parts));
            QString text;
            if (!p.PlainString(text))
                return Fail(Damaged("STRING"));
            TextCell(text, cells[size_t(pendingString)]);
            pendingString = -1;
            break;
        }
        default:
            oneCell = false;
            break;
        }
        if (oneCell && !add(U16(d), U16(d + 2), std::move(cell)))
            return Fail(tooLarge);
        if (pendingString >= int(cells.size()))
            pendingString = -1;   // the formula's cell lay past the last column
    }
    if (depth > 0)
        return Fail(Damaged("EOF"));

    std::stable_sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) { return a.key < b.key; });
    int width = 0;
    for (const TCell& c : cells)
        width = std::max(width, int(c.key % 256) + 1);
    // Rows counted before any is built, so a sheet of scattered cells cannot make a huge table.
    qsizetype dataRows = 0;
    for (size_t i = 0; i < cells.size();) {
        const quint32 row = cells[i].key / 256;
        bool any = false;
        for (; i < cells.size() && cells[i].key / 256 == row; ++i)
            any = any || cells[i].type != TCellType::Empty;
        dataRows += any && row > 0 ? 1 : 0;
    }
    if (dataRows * width > MaxCells)
        return Fail(tooLarge);

    TSheet sheet;
    sheet.name = name;
    for (int c = 0; c < width; ++c)
        sheet.columns.append(QStringLiteral("F%1").arg(c + 1));
    for (size_t i = 0; i < cells.size();) {
        const quint32 row = cells[i].key / 256;
        QStringList texts(width);
        QList<TCellType> types(width, TCellType::Empty);
        bool any = false;
        for (; i < cells.size() && cells[i].key / 256 == row; ++i) {
            // Of two records for one cell the later stands, as it does for the spreadsheet.
            const bool last = i + 1 >= cells.size() || cells[i + 1].key != cells[i].key;
            if (!last)
                continue;
            const int col = int(cells[i].key % 256);
            texts[col] = cells[i].text;
            types[col] = cells[i].type;
            any = any || cells[i].type != TCellType::Empty;
        }
        if (row == 0) {
            for (int c = 0; c < width; ++c)
                if (!texts.at(c).isEmpty())
                    sheet.columns[c] = texts.at(c);
            continue;
        }
        if (!any)
            continue;
        sheet.rows.append(texts);
        sheet.types.append(types);
        sheet.sheetRows.append(int(row) + 1);
    }
    return sheet;
}
