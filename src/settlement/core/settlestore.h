#pragma once
// Reads and writes of the settlement windows: the parties of an announcement (paddles that won
// lots, consignors whose lots were listed), their concluded deals with the settled amounts, and
// the fee adjustments staff make before printing a settlement sheet.

#include "result.h"
#include "rowset.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class TDM;

enum class SettleSide {
    Buyer,      // price plus the buyer's commission
    Consignor   // price less the consignor's commission and fees
};

struct ConsignorFees {
    double commission = 0;   // PRVCustTotal
    double insurance = 0;    // BXCust
    double catalogue = 0;    // TLCust
    double other = 0;        // OtherCust
};

namespace SettleStore {

// The left-hand list: paddles with deals in the announcement (HPCode), or consignors with lots
// in it (ID, Name).
Result<TRowSet> Parties(TDM& dm, SettleSide side, int pubId);

// The concluded deals (SaleType 1) of one paddle (`party` = HPCode) or one consignor (`party` =
// its ID), in lot-code order, with PubCode, BuyerName, ResName, Unit, TotalB (the price in yuan)
// and TotalA (the settled amount in yuan).
Result<TRowSet> Deals(TDM& dm, SettleSide side, int pubId, const QVariant& party);

Status SetBuyerCommission(TDM& dm, int dealId, double yuan);
// The same catalogue fee on every deal named, all or none.
Status SetCatalogueFee(TDM& dm, const QList<int>& dealIds, double yuan);
Status SetConsignorFees(TDM& dm, int dealId, const ConsignorFees& fees);
Result<ConsignorFees> ReadConsignorFees(TDM& dm, int dealId);

// The organiser's fields of the parameters row, which settlement sheets may print. The
// administrator password and the program's settings are never among them.
Result<QMap<QString, QVariant>> OrganiserFields(TDM& dm);
const QStringList& OrganiserFieldNames();

} // namespace SettleStore
