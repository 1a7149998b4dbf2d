/*
 * Moves lot and bid rows between the database and plain structs, and writes the bid log. LoadBids
 * reads a lot's bids into TBidRow values, newest first, and BidRowSet turns them into the grid's
 * row set. StoreBid derives price and total through BidAmounts, then numbers the bid and finds its
 * bidder with LookupBidder inside one transaction before it inserts the row. DeleteBid,
 * ChangeBidPaddle and EditBidRow work on a stored row by its ID. Every function that touches the
 * database goes through the global DM.
 */
#include "bidstore.h"

#include "formats.h"
#include "uDM.h"

#include <QSqlQuery>
#include <QVariant>

bool TLotInfo::QtyMissingForTotalBids() const
{
    // True only for a lot bid by totals whose quantity WanToUnits turns into 0; a lot bid by unit
    // price never counts as missing a quantity.
    return PriceStyle == 0 && WanToUnits(Qty) == 0;
}

TLotInfo LotFromRecord(const QSqlRecord& r)
{
    TLotInfo lot;
    // Columns are read by name, so their order in the record does not matter; a column missing
    // from the record gives 0 or an empty string.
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

Result<std::optional<TLotInfo>> ReadLot(int lotId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    QString error;
    auto q = DM->Select(QStringLiteral("Select * from TRes where ID=?"), {lotId}, &error);
    if (!q)
        return Fail(error);
    // No row is not an error: the result holds an empty optional, so callers can tell a missing
    // lot from a failed query.
    if (!q->next())
        return std::optional<TLotInfo>();
    return std::optional<TLotInfo>(LotFromRecord(q->record()));
}

namespace {

TBidRow bidFromRow(const QVariantList& v)
{
    TBidRow b;
    // The indexes follow the column order of the select in LoadBids, so a column added or moved
    // there must be matched here.
    b.ID = v.at(0).toInt();
    b.PubID = v.at(1).toInt();
    b.PubNo = v.at(2).toString();
    b.ResID = v.at(3).toInt();
    b.PMSort = v.at(4).toInt();
    b.DvpID = v.at(5).toInt();
    b.OcrOrder = v.at(6).toInt();
    b.JPTimes = v.at(7).toInt();
    b.HPCode = v.at(8).toInt();
    b.Price = v.at(9).toDouble();
    b.Total = v.at(10).toDouble();
    // OcrTime is stored as text and is parsed back here; StoreBid writes it with DbDateTimeText.
    b.OcrTime = DbDateTimeFromText(v.at(11).toString());
    b.ZCR = v.at(12).toString();
    b.PMZC = v.at(13).toString();
    b.JDR = v.at(14).toString();
    b.JDJG = v.at(15).toString();
    b.PMAddress = v.at(16).toString();
    return b;
}

} // namespace

Result<QList<TBidRow>> LoadBids(int pubId, int lotId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // Ordering by OcrOrder and then ID, both descending, puts the latest bid first, and ID breaks
    // ties between rows with the same sequence number.
    const Result<TRowSet> rows = DM->SelectRows(
        QStringLiteral("Select ID, PubID, PubNo, ResID, PMSort, DvpID, OcrOrder, JPTimes, HPCode, Price, Total, OcrTime, "
                       "ZCR, PMZC, JDR, JDJG, PMAddress from TSaleDetailed "
                       "where PubID=? And ResID=? Order by OcrOrder Desc, ID Desc"),
        {pubId, lotId});
    if (!rows)
        return Fail(rows.error());
    QList<TBidRow> bids;
    bids.reserve(rows->rows.size());
    for (const QVariantList& r : rows->rows)
        bids.append(bidFromRow(r));
    return bids;
}

TRowSet BidRowSet(const QList<TBidRow>& bids)
{
    TRowSet set;
    // The field names and the values appended for each row are in the same order, so the two lists
    // must change together.
    set.fields = {QStringLiteral("ID"), QStringLiteral("OcrOrder"), QStringLiteral("HPCode"), QStringLiteral("Total"),
                  QStringLiteral("Price"), QStringLiteral("OcrTime"), QStringLiteral("JPTimes"), QStringLiteral("ZCR"),
                  QStringLiteral("JDR")};
    set.rows.reserve(bids.size());
    for (const TBidRow& b : bids)
        set.rows.append({b.ID, b.OcrOrder, b.HPCode, b.Total, b.Price, DbDateTimeText(b.OcrTime), b.JPTimes, b.ZCR, b.JDR});
    return set;
}

void BidAmounts(const TLotInfo& lot, double entered, double& price, double& total)
{
    // A display amount in yuan is first scaled to 万元. Example: MoneyUnit 1 with 50000 entered
    // gives 5; with PriceStyle 1 and Qty 10 that makes price 5 and total 50.
    const double amount = lot.InYuan() ? entered / 10000.0 : entered;
    // Any PriceStyle other than 1 is handled as a bid by total.
    if (lot.PriceStyle == 1) {
        price = amount;
        total = lot.Qty * price;
    } else {
        total = amount;
        // A lot bid by total without a quantity cannot be started; never divide by zero here.
        price = lot.QtyMissingForTotalBids() ? 0.0 : total / lot.Qty;
    }
}

Result<int> LookupBidder(int pubId, int hpCode)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    const DbLookup r = DM->LookupValue(QStringLiteral("Select DvpID from TRegisterMain where PubID=? and HPCode=?"),
                                       {pubId, hpCode});
    if (!r.ok)
        return Fail(r.error);
    // A paddle with no registration for the announcement, or one whose DvpID is NULL, gives -1 as
    // a success; only a failed query is a failure.
    return (r.found && !r.value.isNull()) ? r.value.toInt() : -1;
}

Result<TBidRow> StoreBid(const TNewBid& bid)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // The row is filled from the entered bid before the transaction starts; only the sequence
    // numbers, the bidder and the new ID are added inside it.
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

    // The counts and the row go together: the sequence numbers are those of the log as stored.
    DbTransaction trans(*DM);
    if (!trans.ok())
        return Fail(trans.error());
    // Both counts in one pass over the lot's bids: the lot's sequence and this paddle's.
    const DbLookup counts = DM->LookupValue(
        QStringLiteral("Select Count(*), Count(Case when HPCode=? then 1 end) from TSaleDetailed "
                       "where PubID=? and ResID=?"),
        {bid.HPCode, bid.PubID, bid.Lot.ID});
    if (!counts.ok)
        return Fail(counts.error);
    // Both aggregates must come back in one row; anything else is reported as a failure instead of
    // being read as zero counts.
    if (counts.row.size() != 2)
        return Fail(QStringLiteral("bid counts unreadable"));
    // Each count covers the bids stored before this one, so the new row takes count + 1. Example:
    // four bids on the lot, one of them by this paddle, give OcrOrder 5 and JPTimes 2.
    row.OcrOrder = counts.row.at(0).toInt() + 1;
    row.JPTimes = counts.row.at(1).toInt() + 1;

    // The bidder is looked up while the transaction is open; a paddle with no registration stores
    // DvpID -1.
    const Result<int> bidder = LookupBidder(bid.PubID, bid.HPCode);
    if (!bidder)
        return Fail(bidder.error());
    row.DvpID = *bidder;

    QVariant newId;
    QString error;
    if (!DM->Exec(QStringLiteral("Insert into TSaleDetailed (PubID, PubNo, ResID, PMSort, DvpID, OcrOrder, JPTimes, "
                                 "HPCode, Price, Total, OcrTime, ZCR, PMZC, JDR, JDJG, PMAddress) "
                                 "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  {row.PubID, row.PubNo, row.ResID, row.PMSort, row.DvpID, row.OcrOrder, row.JPTimes, row.HPCode,
                   row.Price, row.Total, DbDateTimeText(row.OcrTime), row.ZCR, row.PMZC, row.JDR, row.JDJG,
                   row.PMAddress},
                  &error, &newId))
        return Fail(error);
    if (!trans.Commit())
        return Fail(trans.error());
    // The ID reported by the insert is returned only after the commit has succeeded.
    row.ID = newId.toInt();
    return row;
}

Status DeleteBid(int bidId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    QString error;
    // The Status fails only when the statement itself fails; the number of rows removed is not
    // checked.
    if (!DM->Exec(QStringLiteral("Delete from TSaleDetailed where ID=?"), {bidId}, &error))
        return Fail(error);
    return {};
}

Result<int> ChangeBidPaddle(int bidId, int pubId, int hpCode)
{
    const Result<int> bidder = LookupBidder(pubId, hpCode);
    if (!bidder)
        return bidder;
    QString error;
    // The paddle and its bidder are written in one statement; the bidder returned may be -1 when
    // the new paddle has no registration.
    if (!DM->Exec(QStringLiteral("Update TSaleDetailed Set HPCode=?, DvpID=? where ID=?"), {hpCode, *bidder, bidId},
                  &error))
        return Fail(error);
    return *bidder;
}

Result<TBidRow> EditBidRow(const TBidRow& row, int hpCode, double total, double price)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    const Result<int> bidder = LookupBidder(row.PubID, hpCode);
    if (!bidder)
        return Fail(bidder.error());
    QString error;
    int changed = 0;
    if (!DM->Exec(QStringLiteral("Update TSaleDetailed Set HPCode=?, DvpID=?, Total=?, Price=? where ID=?"),
                  {hpCode, *bidder, total, price, row.ID}, &error, nullptr, &changed))
        return Fail(error);
    // Exactly one row must change; zero changed rows means no bid has this ID, and that is
    // reported as a failure.
    if (changed != 1)
        return Fail(QStringLiteral("bid %1 not found").arg(row.ID));
    // The row returned is the caller's copy with the four written fields replaced; it is not read
    // back from the database.
    TBidRow edited = row;
    edited.HPCode = hpCode;
    edited.DvpID = *bidder;
    edited.Total = total;
    edited.Price = price;
    return edited;
}
