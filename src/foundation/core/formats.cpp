#include "formats.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The digits of |value| to 15 significant places (the precision the stored REAL amounts carry),
// rounded at `decimals` places halves away from zero: the integer part's digits, then the
// fraction's, in `digits`; the integer part's length in `intLen`. Worked on characters, because
// lists and tables format tens of thousands of amounts.
using DigitBuffer = QVarLengthArray<char, 96>;

void roundedDigits(double value, int decimals, DigitBuffer& digits, int& intLen)
{
    digits.clear();
    decimals = std::max(decimals, 0);
    if (!std::isfinite(value) || value == 0) {
        digits.append('0');
        digits.resize(1 + decimals);
        std::fill(digits.begin() + 1, digits.end(), '0');
        intLen = 1;
        return;
    }
    char sci[32];   // d.dddddddddddddde±XX
    const auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
    const char* e = std::find(sci, res.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e + 1 < res.ptr && e[1] == '+' ? 2 : 1), res.ptr, exponent);
    intLen = exponent + 1;
    if (intLen < 1) {
        digits.resize(1 - intLen);
        std::fill(digits.begin(), digits.end(), '0');
        intLen = 1;
    }
    for (const char* c = sci; c < e; ++c)
        if (*c != '.')
            digits.append(*c);
    const int keep = intLen + decimals;
    while (digits.size() < keep + 1)
        digits.append('0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.prepend('1');
            ++intLen;
        }
    }
}

bool allZeros(const DigitBuffer& digits)
{
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

// The same digits as texts, for the number patterns.
void roundedDigits(double value, int decimals, QString& intPart, QString& fracPart)
{
    DigitBuffer digits;
    int intLen = 0;
    roundedDigits(value, decimals, digits, intLen);
    intPart = QString::fromLatin1(digits.constData(), intLen);
    fracPart = QString::fromLatin1(digits.constData() + intLen, digits.size() - intLen);
}

bool isZeroText(const QString& intPart, const QString& fracPart)
{
    for (QChar c : intPart + fracPart)
        if (c != u'0')
            return false;
    return true;
}

} // namespace

QString RoundedText(double value, int decimals)
{
    DigitBuffer digits;
    int intLen = 0;
    roundedDigits(value, decimals, digits, intLen);
    const bool negative = value < 0 && !allZeros(digits);
    QString r(int(negative) + digits.size() + (decimals > 0 ? 1 : 0), Qt::Uninitialized);
    QChar* out = r.data();
    if (negative)
        *out++ = u'-';
    for (int i = 0; i < digits.size(); ++i) {
        if (i == intLen)
            *out++ = u'.';
        *out++ = QLatin1Char(digits[i]);
    }
    return r;
}

double RoundHalfAway(double value, int decimals)
{
    // A whole number (a count, most amounts of a list) is its own rounding to any decimals; going
    // through its text costs more than the rest of adding up a long list. -0 reads back as 0.
    if (decimals >= 0 && value == std::floor(value) && std::abs(value) < 1.0e15)
        return value + 0.0;
    return RoundedText(value, decimals).toDouble();
}

QString FormatFloat(const QString& pattern, double value)
{
    // Split the pattern into literal prefix, the digit section and literal suffix.
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return pattern;
    const QString prefix = pattern.left(first);
    const QString suffix = pattern.mid(last + 1);
    const QString digits = pattern.mid(first, last - first + 1);
    const int dot = digits.indexOf(u'.');
    const QString intDigits = dot < 0 ? digits : digits.left(dot);
    const QString fracDigits = dot < 0 ? QString() : digits.mid(dot + 1);
    const bool grouping = intDigits.contains(u',');
    const int minInt = int(intDigits.count(u'0'));
    const int maxFrac = int(fracDigits.count(u'0') + fracDigits.count(u'#'));
    // Zeros are always shown up to the last "0" of the fraction section.
    const QString shownFrac = fracDigits.left(fracDigits.lastIndexOf(u'0') + 1);
    const int minFrac = int(shownFrac.count(u'0') + shownFrac.count(u'#'));

    QString ip, fp;
    roundedDigits(value, maxFrac, ip, fp);
    const bool negative = value < 0 && !isZeroText(ip, fp);

    // Integer digits: drop a lone "0" when the pattern does not ask for it.
    if (ip == u"0" && minInt == 0)
        ip.clear();
    if (ip.size() < minInt)
        ip.prepend(QString(minInt - ip.size(), u'0'));
    if (grouping && ip.size() > 3) {
        QString g;
        int count = 0;
        for (int i = ip.size() - 1; i >= 0; --i) {
            g.prepend(ip.at(i));
            if (++count % 3 == 0 && i > 0)
                g.prepend(u',');
        }
        ip = g;
    }
    while (fp.size() > minFrac && fp.endsWith(u'0'))
        fp.chop(1);
    QString body = ip;
    if (!fp.isEmpty())
        body += u'.' + fp;
    return (negative ? QStringLiteral("-") : QString()) + prefix + body + suffix;
}

QString FormatDateTimePattern(const QString& pattern, const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
    QString out;
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        int run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        switch (c.unicode()) {
        case 'y':
            out += run >= 3 ? QString::number(d.year()).rightJustified(4, u'0') : two(d.year() % 100);
            break;
        case 'M':
            out += run >= 2 ? two(d.month()) : QString::number(d.month());
            break;
        case 'd':
            out += run >= 2 ? two(d.day()) : QString::number(d.day());
            break;
        case 'h':
            out += run >= 2 ? two(t.hour()) : QString::number(t.hour());
            break;
        case 'n':
            out += run >= 2 ? two(t.minute()) : QString::number(t.minute());
            break;
        case 's':
            out += run >= 2 ? two(t.second()) : QString::number(t.second());
            break;
        default:
            out += QString(run, c);
            break;
        }
        i += run;
    }
    return out;
}

QString DbDateTimeText(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool DbDateTimePartsFromText(const QString& text, QDate* date, QTime* time)
{
    const QString t = text.trimmed();
    if (t.size() != 19 || t.at(4) != u'-' || t.at(7) != u'-' || t.at(10) != u' ' || t.at(13) != u':' ||
        t.at(16) != u':')
        return false;
    bool digits = true;
    auto number = [&](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            const char16_t c = t.at(i).unicode();
            digits = digits && c >= u'0' && c <= u'9';
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const QDate d(number(0, 4), number(5, 2), number(8, 2));
    const QTime h(number(11, 2), number(14, 2), number(17, 2));
    if (!digits || !d.isValid() || !h.isValid())
        return false;
    *date = d;
    *time = h;
    return true;
}

QDateTime DbDateTimeFromText(const QString& text)
{
    // The stored form is read directly: the general parser takes microseconds a value, which a
    // list of every season's deals, printed, feels. Anything else goes to the parser, which also
    // has the last word on an impossible date or time.
    QDate date;
    QTime time;
    if (DbDateTimePartsFromText(text, &date, &time)) {
        const QDateTime dt(date, time);
        if (dt.isValid())
            return dt;
    }
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    return dt;
}

qint64 WanToUnits(double wan)
{
    // Past the range of whole units an amount saturates instead of reading as 0, so a reserve
    // too large to reach still counts as not reached.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    const double units = wan * 10000.0;
    if (std::isnan(units) || units >= 9.2e18)
        return most;
    if (units <= -9.2e18)
        return -most;
    // An amount of whole units, as every stored amount of four places is, is the unit nearest
    // to it; going through its text costs more than the rest of adding up a long list. Only an
    // amount near a half unit needs the text's rounding.
    const double nearest = std::round(units);
    if (std::abs(units) < 1.0e15 && std::abs(units - nearest) < 1.0e-6)
        return qint64(nearest);
    return RoundedText(units, 0).toLongLong();
}

double UnitsToWan(qint64 units)
{
    return double(units) / 10000.0;
}

int CompareWan(double a, double b)
{
    const qint64 ua = WanToUnits(a), ub = WanToUnits(b);
    return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

bool TextReadsAsNumber(const QString& text)
{
    // A number or date with at most a short word before it and a unit after it, or a code of
    // letters, digits and signs with a digit in it.
    static const QRegularExpression number(QStringLiteral(
        "^\\s*(?:[^0-9\\s]{0,4}[-+]?[0-9][0-9,.:/\\- ]*[^0-9\\s]{0,2}|[!-~]*[0-9][!-~]*)\\s*$"));
    return number.match(text).hasMatch();
}
