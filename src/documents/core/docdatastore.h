#pragma once
// The records the generated documents are filled from, read in one place: the bid row of the
// highest-bid confirmation, the deal row of the deal confirmation and the service-fee sheet, the
// registration of the qualification notice, with their lot, announcement and lot attributes.

#include "result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TDM;

struct TDocPub {
    QString PubCode, PubTitle, SaleAddress;
    QDateTime PubDate, SaleDate;   // invalid when not set
};

struct TDocLot {
    int ID = -1;
    QString ResCode, ResName, Unit;
    QString ProvName;              // the consignor's name, empty without consignor
    int ResType = 0;
    int PMSort = 0;
    int PriceStyle = 0;            // 0 bids are totals, otherwise unit prices
    int MoneyUnit = 0;             // 0 万元, 1 yuan
    double Qty = 0, MoneyStart = 0, MoneyStep = 0;   // amounts in 万元
};

struct TDocAttr {
    QString Name, Value;
};

// A bid row of TSaleDetailed.
struct THighPriceData {
    bool Found = false;
    int ID = -1, ResID = -1, PubID = -1, PMSort = 0;
    QString HPCode;
    double Price = 0, Total = 0;
    QString JDJG, JDR, PMZC, ZCR;
    QString TopBidderName;         // the name listed for the paddle on this lot, else the bidder
                                   // registered on the paddle for the announcement, else empty
    TDocLot Lot;
    TDocPub Pub;
    QList<TDocAttr> Attrs;
};

// A deal row of TSaleSuccess.
struct TDealDocData {
    bool Found = false;
    int ID = -1, ResID = -1, PubID = -1, PMSort = 0;
    QString BillID, ResCode, HPCode;
    QString BuyerName;             // the buying party's current name
    double Price = 0, Total = 0;   // 万元
    QDateTime OcrTime;
    double DVPCustRate = 0, DVPCustTotal = 0, PRVCustRate = 0, PRVCustTotal = 0;   // fees in yuan
    TDocLot Lot;
    TDocPub Pub;
    QList<TDocAttr> Attrs;
};

// A registration (TRegisterMain) with its lots and joint bidders.
struct TRegisterNoticeData {
    bool Found = false;
    int ID = -1, PubID = -1;
    QString BillID, HPCode;
    QString BidderName;
    QStringList LotCodes, LotNames;   // in the order the registration lists them
    int LotType = 0;                  // the type the notice names and picks its template by
    QStringList JointBidders;
    int ZGQRPrinted = 0;
    TDocPub Pub;
};

namespace DocDataStore {

// Each read fails when a statement fails or when the row names a lot that does not exist; a
// missing row itself reads as Found false. A missing announcement reads as empty values.
Result<THighPriceData> ReadHighPrice(TDM& dm, int bidId);
Result<TDealDocData> ReadDeal(TDM& dm, int dealId);
Result<TRegisterNoticeData> ReadRegisterNotice(TDM& dm, int registrationId);

// The lot's latest deal row that is a sale (SaleType 1); -1 when it has none.
Result<int> LatestSaleOfLot(TDM& dm, int lotId);

// Marks the registration's qualification notice as printed.
Status MarkNoticePrinted(TDM& dm, int registrationId);

} // namespace DocDataStore
