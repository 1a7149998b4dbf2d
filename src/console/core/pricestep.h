#pragma once
// Price stepping on the live page: the fixed increment and 2-5-8 stepping, in which one chosen
// digit of the price runs through 2, 5, 8 and 0 with a carry into the digits left of it
// (5200, 5500, 5800, 6000, 6200 ...).
//
// Prices are in the lot's display unit (万元 or 元). The stepping digit is an index u into the
// list "元", "十", "百" ... "百亿": the digit worth 10^u of the price. Functions that may move the
// digit take it by reference.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace PriceStep {

// The items of the stepping-digit list, index 0 ("元") to 10 ("百亿").
QStringList UnitNames();
inline constexpr int UnitCount = 11;

// The digit to step for a price: the second digit of prices of 100 and more, the ones below.
int New2580Unit(double price);

// Next and previous price of 2-5-8 stepping on digit `unit`; a carry that adds or drops a digit
// moves `unit` to suit the new price. Prices whose chosen digit is their leading digit (or lies
// left of it) do not move.
double Next2580(double price, int& unit);
double Prev2580(double price, int& unit);

// Amounts of the price boxes compared in whole units of 0.0001 万元: a 元 value is turned into
// 万元 first, so 52000 元 and 5.2 万元 are the same amount.
qint64 Units(double displayValue, bool yuanUnit);
// A value as the price boxes show it: "0.00" in 元, "0.0000" in 万元.
QString FormatForUnit(double displayValue, bool yuanUnit);

// "+" on a non-empty price box and the proposed next price after a bid: the stepped price, or
// the price plus the increment when stepping is off or would leave the price where it is
// (prices below 10, or a digit chosen left of the leading one).
double Raised(double price, double increment, bool use2580, int& unit);
// The step down: the stepped price, or the price less the increment when stepping is off or
// would not lower the price.
double Reduced(double price, double increment, bool use2580, int& unit);

// "-": nullopt when the box must stay as it is. Lowering needs room for one fixed increment
// above the start price in both modes; in 2-5-8 mode a price below the top bid is refused, though
// the step has moved `unit` as a step does.
std::optional<double> Lowered(double price, double increment, double startPrice, double topPrice,
                              bool use2580, bool yuanUnit, int& unit);

// "减价": nullopt when nothing may happen. The cut never goes below the top bid, and a fixed
// cut never reaches zero.
std::optional<double> Cut(double price, double increment, double topPrice, bool use2580,
                          bool yuanUnit, int& unit);

} // namespace PriceStep
