#pragma once
// Finishing the bidding on a lot: the bill number, the result row (`TSaleSuccess`) with its fees,
// and the lot's status, stored together in one transaction.

#include "bidstore.h"
#include "fees.h"
#include "result.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace DealFinish {

enum Kind { Sale = 0, NoSale = 2 };

// The bill number after the largest serial of the year: "2024-0041" is followed by "2024-0042";
// serials keep at least four digits.
QString BillIDAfter(int year, qint64 lastSerial);

// Quarter text of a month: "1季" to "4季".
QString QuarterText(int month);

enum class Failure { None, Prepare, Store };

struct TFinishInput {
    Kind kind = Sale;
    int PubID = -1;
    TLotInfo Lot;
    std::optional<TBidRow> Latest;   // required for a sale
    int ServerCustStyle = 0;
    double DefaultTLCust = 0;
    QDateTime When;
};

struct TSaleResult {
    int ID = -1;
    QString BillID;
    int DvpID = -1;
    int HpCode = 0;
    double Price = 0;
    double Total = 0;
    TDealFees Fees;
};

} // namespace DealFinish

// The next bill number of the year of `when`: the largest numeric serial of that year plus 1.
// Fails when the lookup fails; the caller stops then rather than store an empty number.
Result<QString> GetNewSECode(const QDateTime& when);

namespace DealFinish {

// Prepares and stores the result row and the lot status in one transaction. On failure `failure`
// says whether preparing (bill number, fee bands) or storing failed; nothing is stored then.
Result<TSaleResult> StoreResult(const TFinishInput& in, Failure* failure = nullptr);

} // namespace DealFinish
