#pragma once
// What the registration page reads and changes: the filtered list of registrations, the lots and
// joint bidders of one, its delete, the bidding right and the deposit refund.

#include "result.h"
#include "rowset.h"

#include <QString>

class TDM;

// The page's filters. The two drop-downs keep their item index: 0 and 1 filter, 2 is "全部".
struct TRegFilter {
    QString Bidder;      // the bidder's name or short code contains it
    QString PubNo;       // the announcement number contains it
    int Printed = 2;     // "未打印", "已打印", "全部"
    int Refunded = 0;    // "未退", "已退", "全部"
};

struct TRegTotals {
    qint64 Count = 0;
    double EarnestMoney = 0;   // 万元
};

namespace RegistrationList {

// The registrations the filters let through, newest first, with the bidder's name as DvpName;
// at most `limit` when it is above 0.
Result<TRowSet> Read(TDM& dm, const TRegFilter& filter, int limit = 0);
// The number and the deposits of all registrations the filters let through.
Result<TRegTotals> Totals(TDM& dm, const TRegFilter& filter);
Result<TRowSet> ReadLots(TDM& dm, int mainId);
Result<TRowSet> ReadUnions(TDM& dm, int mainId);

// Deletes the registration with its lots and joint bidders in one transaction; its notice and
// picture files go once the rows are gone (a file that cannot be removed is only logged).
Status Delete(TDM& dm, int id);

// `CanBuy` 1 (may bid) or 0.
Status SetCanBuy(TDM& dm, int id, bool canBuy);
// The deposit was refunded: `BZJStu` 1. There is no way back.
Status SetRefunded(TDM& dm, int id);

} // namespace RegistrationList
