#pragma once
// Correcting a stored deal after the fact: its total and fees, with the fees computed again from
// the bands of the lot type on request. The computation is the hammer's own; unlike the hammer
// it never applies the lot's fixed buyer's fee, and the correction stores no rates.

#include "fees.h"
#include "result.h"

#include <QString>

// The result row as the correction shows it.
struct TDealRow {
    int ID = -1;
    int ResTYpe = 0;
    double Qty = 0;
    double Total = 0;          // 万元
    double Price = 0;          // 万元
    double DVPCustTotal = 0;   // yuan, as the fees below
    double PRVCustTotal = 0;
    double BXCust = 0;
    double TLCust = 0;
    double OtherCust = 0;
};

// What the user confirmed.
struct TDealCorrection {
    double Total = 0;
    double DVPCustTotal = 0;
    double PRVCustTotal = 0;
    double BXCust = 0;
    double TLCust = 0;
    double OtherCust = 0;
};

namespace DealCorrection {

// The unit price that goes with a corrected total: total / quantity, or the total itself when
// the row has no quantity.
double PriceFor(double total, double qty);

// The fees of amount `a` (万元) from the bands alone, as "自动计算" fills them in.
TDealFees AutoFees(const QList<TFeeBand>& bands, double a, int serverCustStyle, double defaultTLCust);
// The same with the bands of a lot type read from the database.
Result<TDealFees> AutoFees(int resType, double a, int serverCustStyle, double defaultTLCust);

Result<TDealRow> Read(int saleId);
// Writes total, price and the five fees; the rates stay as they were.
Status Save(int saleId, const TDealCorrection& c);

} // namespace DealCorrection
