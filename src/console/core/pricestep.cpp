#include "pricestep.h"

#include "formats.h"

#include <cmath>

namespace PriceStep {

namespace {

// The price times 10000 as decimal digits, so the last four are the decimal places. Rounded
// halves to even, which is how the stored amounts were always turned into these digits.
QString digitsOf(double price)
{
    const double scaled = std::nearbyint(std::fabs(price) * 10000.0);
    return QString::number(qint64(scaled));
}

double fromDigits(const QString& digits)
{
    return double(digits.toLongLong()) / 10000.0;
}

double roundedTo4(double price)
{
    return std::nearbyint(price * 10000.0) / 10000.0;
}

// Compared in the same ten-thousandths the stepping works in.
bool above(double a, double b)
{
    return std::nearbyint(a * 10000.0) > std::nearbyint(b * 10000.0);
}

} // namespace

QStringList UnitNames()
{
    return {QStringLiteral("元"), QStringLiteral("十"), QStringLiteral("百"), QStringLiteral("千"),
            QStringLiteral("万"), QStringLiteral("十万"), QStringLiteral("百万"), QStringLiteral("千万"),
            QStringLiteral("亿"), QStringLiteral("十亿"), QStringLiteral("百亿")};
}

int New2580Unit(double price)
{
    const QString s = digitsOf(price);
    const int k = s.size() > 4 ? int(s.size()) - 4 : 0;
    const int unit = k > 1 ? k - 2 : 0;
    return qMin(unit, UnitCount - 1);
}

double Next2580(double price, int& unit)
{
    if (!(price > 0))
        return roundedTo4(price);
    const QString s = digitsOf(price);
    const int p = int(s.size()) - 4 - unit;   // 1-based position of the stepping digit
    if (p <= 1)
        return roundedTo4(price);
    const int d = s.at(p - 1).digitValue();
    qint64 prefix = s.left(p - 1).toLongLong();
    int nd;
    if (d <= 1)
        nd = 2;
    else if (d <= 4)
        nd = 5;
    else if (d <= 7)
        nd = 8;
    else {
        nd = 0;
        ++prefix;
    }
    const QString text = QString::number(prefix) + QChar(u'0' + nd) + s.mid(p);
    const double result = fromDigits(text);
    if (text.size() > s.size())
        unit = New2580Unit(result);
    return result;
}

double Prev2580(double price, int& unit)
{
    if (!(price > 0))
        return roundedTo4(price);
    QString s = digitsOf(price);
    const int len = int(s.size());
    const int p = len - 4 - unit;
    if (p <= 1)
        return roundedTo4(price);
    const int d = s.at(p - 1).digitValue();
    qint64 prefix = s.left(p - 1).toLongLong();
    int nd;
    if (d == 1 || d == 2)
        nd = 0;
    else if (d >= 3 && d <= 5)
        nd = 2;
    else if (d >= 6 && d <= 8)
        nd = 5;
    else if (d == 9)
        nd = 8;
    else {
        nd = 8;
        --prefix;
        if (prefix == 0) {
            // 1000 on 百 becomes 980: the lower digits move one place down.
            prefix = 9;
            s.chop(1);
        }
    }
    const QString text = QString::number(prefix) + QChar(u'0' + nd) + s.mid(p);
    const double result = fromDigits(text);
    if (text.size() != len)
        unit = New2580Unit(result);
    return result;
}

qint64 Units(double displayValue, bool yuanUnit)
{
    return WanToUnits(yuanUnit ? displayValue / 10000.0 : displayValue);
}

QString FormatForUnit(double displayValue, bool yuanUnit)
{
    return FormatFloat(yuanUnit ? QStringLiteral("0.00") : QStringLiteral("0.0000"), displayValue);
}

double Raised(double price, double increment, bool use2580, int& unit)
{
    if (use2580) {
        const double stepped = Next2580(price, unit);
        if (above(stepped, price))
            return stepped;
    }
    // 2-5-8 stepping leaves prices below 10 where they are (the leading digit is the one it
    // would step): the fixed increment keeps the proposed price above the latest bid.
    return price + increment;
}

double Reduced(double price, double increment, bool use2580, int& unit)
{
    if (use2580) {
        const double stepped = Prev2580(price, unit);
        if (above(price, stepped))
            return stepped;
    }
    return price - increment;
}

std::optional<double> Lowered(double price, double increment, double startPrice, double topPrice,
                              bool use2580, bool yuanUnit, int& unit)
{
    if (Units(price - increment, yuanUnit) < Units(startPrice, yuanUnit))
        return std::nullopt;
    // The step moves the digit even when its price falls below the top bid: only the box keeps
    // its value, and the next step works on the digit the prices have reached.
    const double b = Reduced(price, increment, use2580, unit);
    if (use2580 && Units(b, yuanUnit) < Units(topPrice, yuanUnit))
        return std::nullopt;
    return b;
}

std::optional<double> Cut(double price, double increment, double topPrice, bool use2580,
                          bool yuanUnit, int& unit)
{
    int u = unit;
    const double b = Reduced(price, increment, use2580, u);
    // A cut never reaches the room as a start price of nothing, whichever way it steps (an
    // emptied price box steps down to 0 in 2-5-8 mode as well).
    if (Units(b, yuanUnit) < Units(topPrice, yuanUnit) || Units(b, yuanUnit) <= 0)
        return std::nullopt;
    unit = u;
    return b;
}

} // namespace PriceStep
