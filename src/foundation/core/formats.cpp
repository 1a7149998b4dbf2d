#include "formats.h"

#include <cmath>

namespace {

// Digits of |value| to 15 significant places (the precision the stored REAL amounts carry),
// as an integer part and a fraction part, rounded at `decimals` places halves away from zero.
void roundedDigits(double value, int decimals, QString& intPart, QString& fracPart)
{
    intPart = QStringLiteral("0");
    fracPart = QString(decimals, u'0');
    if (!std::isfinite(value) || value == 0)
        return;
    const QString e = QString::number(std::fabs(value), 'e', 14);   // d.dddddddddddddde±XX
    const int ePos = e.indexOf(u'e');
    QString digits = e.left(ePos);
    digits.remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    int intDigits = exponent + 1;
    if (intDigits < 1) {
        digits.prepend(QString(1 - intDigits, u'0'));
        intDigits = 1;
    }
    const int keep = intDigits + decimals;
    if (digits.size() < keep + 1)
        digits.append(QString(keep + 1 - digits.size(), u'0'));
    const bool roundUp = digits.at(keep) >= u'5';
    digits.truncate(keep);
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0) {
            if (digits.at(i) == u'9') {
                digits[i] = u'0';
                --i;
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(u'1');
            ++intDigits;
        }
    }
    intPart = digits.left(intDigits);
    fracPart = digits.mid(intDigits);
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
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
    QString ip, fp;
    roundedDigits(value, decimals, ip, fp);
    QString r = ip;
    if (decimals > 0)
        r += u'.' + fp;
    if (value < 0 && !isZeroText(ip, fp))
        r.prepend(u'-');
    return r;
}

double RoundHalfAway(double value, int decimals)
{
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

QDateTime DbDateTimeFromText(const QString& text)
{
    QDateTime dt = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    return dt;
}

qint64 WanToUnits(double wan)
{
    return RoundedText(wan * 10000.0, 0).toLongLong();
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
