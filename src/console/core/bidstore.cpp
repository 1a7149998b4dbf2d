#include "bidstore.h"

#include "formats.h"
#include "uDM.h"

#include <QSqlQuery>
#include <QVariant>

bool TLotInfo::QtyMissingForTotalBids() const
{
    return PriceStyle == 0 && WanToUnits(Qty) == 0;
}

TLotInfo LotFromRecord(const QSqlRecord& r)
{
    TLotInfo lot;
    lot.ID = r.value(QStringLiteral("ID")).toInt();
    lot.PubID = r.value(QStringLiteral("PubID")).toInt();
    lot.PMSort = r.value(QStringLiteral("PMSort")).toInt();
    lot.ResCode = r.value(QStringLiteral("ResCode")).toString();
    lot.ResName = r.value(QStringLiteral("ResName")).toString();
    lot.ResType = r.value(QStringLiteral("ResType")).toInt();
    lot.PriceStyle = r.value(QStringLiteral("PriceStyle")).toInt();
    lot.Qty = r.value(QStringLiteral("Qty")).toDouble();
    lot.Unit = r.value(QStringLiteral("Unit")).toString();
    lot.MoneyStart = r.value(QStringLiteral("MoneyStart")).toDouble();
    lot.MoneyStep = r.value(QStringLiteral("MoneyStep")).toDouble();
    lot.MoneyLimit = r.value(QStringLiteral("MoneyLimit")).toDouble();
    lot.ServerCust = r.value(QStringLiteral("ServerCust")).toDouble();
    lot.MoneyUnit = r.value(QStringLiteral("MoneyUnit")).toInt();
    lot.SaleStu = r.value(QStringLiteral("SaleStu")).toInt();
    lot.JJModelID = r.value(QStringLiteral("JJModelID")).toInt();
    lot.CJModelID = r.value(QStringLiteral("CJModelID")).toInt();
    lot.LPModelID = r.value(QStringLiteral("LPModelID")).toInt();
    return lot;
}

bool ReadLot(int lotId, TLotInfo& lot, bool* found, QString* error)
{
    if (found)
        *found = false;
    auto q = DM->Select(QStringLiteral("Select * from TRes where ID=?"), {lotId}, error);
    if (!q)
        return false;
    if (!q->next())
        return false;
    lot = LotFromRecord(q->record());
    if (found)
        *found = true;
    return true;
}

namespace {

TBidRow bidFromQuery(const QSqlQuery& q)
{
    TBidRow b;
    b.ID = q.value(0).toInt();
    b.PubID = q.value(1).toInt();
    b.PubNo = q.value(2).toString();
    b.ResID = q.value(3).toInt();
    b.PMSort = q.value(4).toInt();
    b.DvpID = q.value(5).toInt();
    b.OcrOrder = q.value(6).toInt();
    b.JPTimes = q.value(7).toInt();
    b.HPCode = q.value(8).toInt();
    b.Price = q.value(9).toDouble();
    b.Total = q.value(10).toDouble();
    b.OcrTime = DbDateTimeFromText(q.value(11).toString());
    b.ZCR = q.value(12).toString();
    b.PMZC = q.value(13).toString();
    b.JDR = q.value(14).toString();
    b.JDJG = q.value(15).toString();
    b.PMAddress = q.value(16).toString();
    return b;
}

} // namespace

bool LoadBids(int pubId, int lotId, QList<TBidRow>& bids, QString* error)
{
    bids.clear();
    auto q = DM->Select(QStringLiteral("Select ID, PubID, PubNo, ResID, PMSort, DvpID, OcrOrder, JPTimes, HPCode, "
                                       "Price, Total, OcrTime, ZCR, PMZC, JDR, JDJG, PMAddress from TSaleDetailed "
                                       "where PubID=? And ResID=? Order by OcrOrder Desc, ID Desc"),
                        {pubId, lotId}, error);
    if (!q)
        return false;
    while (q->next())
        bids.append(bidFromQuery(*q));
    return true;
}

void BidAmounts(const TLotInfo& lot, double entered, double& price, double& total)
{
    const double amount = lot.InYuan() ? entered / 10000.0 : entered;
    if (lot.PriceStyle == 1) {
        price = amount;
        total = lot.Qty * price;
    } else {
        total = amount;
        // A lot bid by total without a quantity cannot be started; never divide by zero here.
        price = lot.QtyMissingForTotalBids() ? 0.0 : total / lot.Qty;
    }
}

bool LookupBidder(int pubId, int hpCode, int& dvpId, QString* error)
{
    const DbLookup r = DM->LookupValue(QStringLiteral("Select DvpID from TRegisterMain where PubID=? and HPCode=?"),
                                       {pubId, hpCode});
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    dvpId = (r.found && !r.value.isNull()) ? r.value.toInt() : -1;
    return true;
}

bool StoreBid(const TNewBid& bid, TBidRow& stored, QString* error)
{
    TBidRow row;
    row.PubID = bid.PubID;
    row.PubNo = bid.PubNo;
    row.ResID = bid.Lot.ID;
    row.PMSort = bid.Lot.PMSort;
    row.HPCode = bid.HPCode;
    row.OcrTime = bid.When;
    row.ZCR = bid.ZCR;
    row.PMZC = bid.PMZC;
    row.JDR = bid.JDR;
    row.JDJG = bid.JDJG;
    row.PMAddress = bid.PMAddress;
    BidAmounts(bid.Lot, bid.Entered, row.Price, row.Total);

    const DbLookup before = DM->LookupValue(
        QStringLiteral("Select Count(*) from TSaleDetailed where PubID=? and ResID=?"), {bid.PubID, bid.Lot.ID});
    if (!before.ok) {
        if (error)
            *error = before.error;
        return false;
    }
    row.OcrOrder = before.value.toInt() + 1;

    const DbLookup times = DM->LookupValue(
        QStringLiteral("Select Count(*) from TSaleDetailed where ResID=? and PubID=? and HPCode=?"),
        {bid.Lot.ID, bid.PubID, bid.HPCode});
    if (!times.ok) {
        if (error)
            *error = times.error;
        return false;
    }
    row.JPTimes = times.value.toInt() + 1;

    if (!LookupBidder(bid.PubID, bid.HPCode, row.DvpID, error))
        return false;

    QVariant newId;
    if (!DM->Exec(QStringLiteral("Insert into TSaleDetailed (PubID, PubNo, ResID, PMSort, DvpID, OcrOrder, JPTimes, "
                                 "HPCode, Price, Total, OcrTime, ZCR, PMZC, JDR, JDJG, PMAddress) "
                                 "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {row.PubID, row.PubNo, row.ResID, row.PMSort, row.DvpID, row.OcrOrder, row.JPTimes, row.HPCode,
                   row.Price, row.Total, DbDateTimeText(row.OcrTime), row.ZCR, row.PMZC, row.JDR, row.JDJG,
                   row.PMAddress},
                  error, &newId))
        return false;
    row.ID = newId.toInt();
    stored = row;
    return true;
}

bool DeleteBid(int bidId, QString* error)
{
    return DM->Exec(QStringLiteral("Delete from TSaleDetailed where ID=?"), {bidId}, error);
}

bool ChangeBidPaddle(int bidId, int pubId, int hpCode, int& dvpId, QString* error)
{
    int bidder = -1;
    if (!LookupBidder(pubId, hpCode, bidder, error))
        return false;
    if (!DM->Exec(QStringLiteral("Update TSaleDetailed Set HPCode=?, DvpID=? where ID=?"), {hpCode, bidder, bidId},
                  error))
        return false;
    dvpId = bidder;
    return true;
}
