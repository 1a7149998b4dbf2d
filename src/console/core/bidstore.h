#pragma once
// The lot and bid rows of the live page: reading a lot, the bid log (`TSaleDetailed`) of a lot,
// storing an accepted bid and the two corrections of the latest bid (delete, new paddle).
// All statements take their values as bound parameters.

#include "result.h"
#include "rowset.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <optional>

// One lot (`TRes` row) as the live page uses it.
struct TLotInfo {
    int ID = -1;
    int PubID = -1;
    int PMSort = 0;
    QString ResCode;
    QString ResName;
    int ResType = 0;
    int PriceStyle = 0;   // 0 bids are totals, 1 bids are unit prices
    double Qty = 0;
    QString Unit;
    double MoneyStart = 0;   // 万元
    double MoneyStep = 0;    // 万元
    double MoneyLimit = 0;   // reserve, 万元
    double ServerCust = 0;   // fixed buyer's fee, yuan (0: the bands decide)
    int MoneyUnit = 0;       // 0 shown in 万元, 1 in 元
    int SaleStu = 0;
    int JJModelID = 0;
    int CJModelID = 0;
    int LPModelID = 0;

    bool IsValid() const { return ID >= 0; }
    bool InYuan() const { return MoneyUnit == 1; }
    // A stored 万元 amount in the lot's display unit.
    double ToDisplay(double wan) const { return InYuan() ? wan * 10000.0 : wan; }
    // A bid by total needs a quantity to derive the unit price from.
    bool QtyMissingForTotalBids() const;
};

TLotInfo LotFromRecord(const QSqlRecord& r);
// Reads one lot; nullopt when there is no such lot.
Result<std::optional<TLotInfo>> ReadLot(int lotId);

// One bid row (`TSaleDetailed`).
struct TBidRow {
    int ID = -1;
    int PubID = -1;
    QString PubNo;
    int ResID = -1;
    int PMSort = 0;
    int DvpID = -1;
    int OcrOrder = 0;
    int JPTimes = 0;
    int HPCode = 0;
    double Price = 0;   // 万元
    double Total = 0;   // 万元
    QDateTime OcrTime;
    QString ZCR, PMZC, JDR, JDJG, PMAddress;

    // The amount the top price follows: the unit price for bids by unit price, else the total.
    double TopAmount(int priceStyle) const { return priceStyle == 1 ? Price : Total; }
};

// The bids of a lot, newest first.
Result<QList<TBidRow>> LoadBids(int pubId, int lotId);
// The bid list's rows, newest first, with the fields its grid shows.
TRowSet BidRowSet(const QList<TBidRow>& bids);

// Unit price and total in 万元 from an amount entered in the lot's display unit.
void BidAmounts(const TLotInfo& lot, double entered, double& price, double& total);

// What the operator entered for one bid, with the officer and venue boxes.
struct TNewBid {
    int PubID = -1;
    QString PubNo;
    TLotInfo Lot;
    int HPCode = 0;
    double Entered = 0;   // display unit
    QDateTime When;
    QString ZCR, PMZC, JDR, JDJG, PMAddress;
};

// Stores one accepted bid: sequence, the paddle's bid count on the lot and its bidder are worked
// out here, in the transaction that stores the row. Returns the row as written, with its new ID.
Result<TBidRow> StoreBid(const TNewBid& bid);

// The bidder registered with a paddle for an announcement; -1 when none.
Result<int> LookupBidder(int pubId, int hpCode);

Status DeleteBid(int bidId);

// Gives a stored bid another paddle; its bidder is looked up again for that paddle and returned.
Result<int> ChangeBidPaddle(int bidId, int pubId, int hpCode);

// The bid-row editor's save: paddle, total and unit price of a stored bid, with the bidder
// looked up again for the paddle, in one statement. Returns the row as stored.
Result<TBidRow> EditBidRow(const TBidRow& row, int hpCode, double total, double price);
