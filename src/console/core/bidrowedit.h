#pragma once
// The two amount boxes of the bid-row editor follow each other: a typed total gives the unit
// price, a typed unit price the total, each shown as "0.0000" (万元). The editor is not opened
// for a lot without a quantity, where neither could be derived.

#include <QString>

namespace BidRowEdit {

bool CanEdit(double qty);
QString PriceText(const QString& totalText, double qty);
QString TotalText(const QString& priceText, double qty);

} // namespace BidRowEdit
