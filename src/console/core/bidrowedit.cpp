/*
 * Converts between a bid row's total and its unit price using the lot quantity, after cleaning the
 * typed text, and gives four decimals.
 */
#include "bidrowedit.h"

#include "formats.h"
#include "sharedroutines.h"

namespace BidRowEdit {

bool CanEdit(double qty)
{
    return qty > 0;
}

QString PriceText(const QString& totalText, double qty)
{
    if (!CanEdit(qty))
        return {};
    // Example: total "12.5" with quantity 5 gives "2.5000".
    return FormatFloat(QStringLiteral("0.0000"), CleanNumText(totalText).toDouble() / qty);
}

QString TotalText(const QString& priceText, double qty)
{
    return FormatFloat(QStringLiteral("0.0000"), CleanNumText(priceText).toDouble() * qty);
}

} // namespace BidRowEdit
