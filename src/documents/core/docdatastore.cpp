/*
 * Reads the records the generated documents are filled from, each by its id through the TDM's
 * parameterised selects, and turns them into the plain structs of the header. Each public reader
 * first reads its own row and returns a record with Found false when the id has no row. It then
 * fills in the related data: the bid and deal readers share readLotPubAttrs (lot by ResID,
 * announcement by PubID, lot attributes), while the registration reader reads the announcement,
 * its listed lots and its joint bidders. A failing statement is passed up at once as a failed
 * Result, so a partly filled record never reaches a caller.
 */
#include "docdatastore.h"

#include "formats.h"
#include "uDM.h"

namespace {

// Reads the named column of row 0 only, so every caller must first make sure the row set is not
// empty.
QString text(const TRowSet& rs, const char* field)
{
    return rs.value(0, QLatin1String(field)).toString();
}

double number(const TRowSet& rs, const char* field)
{
    return rs.value(0, QLatin1String(field)).toDouble();
}

int integer(const TRowSet& rs, const char* field)
{
    return rs.value(0, QLatin1String(field)).toInt();
}

// An empty text gives an invalid QDateTime without calling DbDateTimeFromText, which keeps unset
// dates invalid, as the structs expect.
QDateTime when(const TRowSet& rs, const char* field)
{
    const QString t = text(rs, field);
    return t.isEmpty() ? QDateTime() : DbDateTimeFromText(t);
}

// Unlike readPub, a missing lot is an error, so a bid or deal row naming a lot that no longer
// exists fails as a whole. ProvName comes from a subselect on TBuy matched on ProvID.
Result<TDocLot> readLot(TDM& dm, int lotId)
{
    Result<TRowSet> rs = dm.SelectRows(
        QStringLiteral("select T.ID, T.ResCode, T.ResName, T.Unit, T.ResType, T.PMSort, T.PriceStyle, "
                       "T.MoneyUnit, T.Qty, T.MoneyStart, T.MoneyStep, "
                       "(select B.Name from TBuy B where B.ID=T.ProvID) as ProvName from TRes T where T.ID=?"),
        {lotId});
    if (!rs)
        return Fail(rs.error());
    if (rs->rows.isEmpty())
        return Fail(QStringLiteral("no lot %1").arg(lotId));
    TDocLot lot;
    lot.ID = integer(*rs, "ID");
    lot.ResCode = text(*rs, "ResCode");
    lot.ResName = text(*rs, "ResName");
    lot.Unit = text(*rs, "Unit");
    lot.ProvName = text(*rs, "ProvName");
    lot.ResType = integer(*rs, "ResType");
    lot.PMSort = integer(*rs, "PMSort");
    lot.PriceStyle = integer(*rs, "PriceStyle");
    lot.MoneyUnit = integer(*rs, "MoneyUnit");
    lot.Qty = number(*rs, "Qty");
    lot.MoneyStart = number(*rs, "MoneyStart");
    lot.MoneyStep = number(*rs, "MoneyStep");
    return lot;
}

// A missing announcement is not an error: it gives a default TDocPub with empty texts and invalid
// dates.
Result<TDocPub> readPub(TDM& dm, int pubId)
{
    Result<TRowSet> rs = dm.SelectRows(
        QStringLiteral("select PubCode, PubTitle, PubDate, SaleDate, SaleAddress from TPubMain where ID=?"), {pubId});
    if (!rs)
        return Fail(rs.error());
    TDocPub pub;
    if (rs->rows.isEmpty())
        return pub;
    pub.PubCode = text(*rs, "PubCode");
    pub.PubTitle = text(*rs, "PubTitle");
    pub.SaleAddress = text(*rs, "SaleAddress");
    pub.PubDate = when(*rs, "PubDate");
    pub.SaleDate = when(*rs, "SaleDate");
    return pub;
}

// Reads every attribute row in ID order, so the attribute tokens come out in the order they were
// stored; a lot without attributes gives an empty list.
Result<QList<TDocAttr>> readAttrs(TDM& dm, int lotId)
{
    Result<TRowSet> rs =
        dm.SelectRows(QStringLiteral("select ParaName, ParaValue from TResPara where ResID=? order by ID"), {lotId});
    if (!rs)
        return Fail(rs.error());
    QList<TDocAttr> attrs;
    for (int r = 0; r < rs->rows.size(); ++r)
        attrs.append({rs->value(r, QStringLiteral("ParaName")).toString(),
                      rs->value(r, QStringLiteral("ParaValue")).toString()});
    return attrs;
}

// Lot, announcement and attributes of a bid or deal row.
template <class T>
Status readLotPubAttrs(TDM& dm, T& data)
{
    // The steps run lot, announcement, attributes, and the first failure stops the rest. T must
    // provide ResID, PubID, Lot, Pub and Attrs, and ResID and PubID must be set before the call.
    Result<TDocLot> lot = readLot(dm, data.ResID);
    if (!lot)
        return Fail(lot.error());
    data.Lot = *lot;
    Result<TDocPub> pub = readPub(dm, data.PubID);
    if (!pub)
        return Fail(pub.error());
    data.Pub = *pub;
    Result<QList<TDocAttr>> attrs = readAttrs(dm, data.ResID);
    if (!attrs)
        return Fail(attrs.error());
    data.Attrs = *attrs;
    return {};
}

} // namespace

namespace DocDataStore {

Result<THighPriceData> ReadHighPrice(TDM& dm, int bidId)
{
    Result<TRowSet> rs = dm.SelectRows(
        QStringLiteral("select ID, ResID, PubID, PMSort, HPCode, Price, Total, JDJG, JDR, PMZC, ZCR "
                       "from TSaleDetailed where ID=?"),
        {bidId});
    if (!rs)
        return Fail(rs.error());
    THighPriceData data;
    // A bid id without a row is not an error: the default record goes back with Found false and
    // ids of -1.
    if (rs->rows.isEmpty())
        return data;
    data.Found = true;
    data.ID = integer(*rs, "ID");
    data.ResID = integer(*rs, "ResID");
    data.PubID = integer(*rs, "PubID");
    data.PMSort = integer(*rs, "PMSort");
    data.HPCode = text(*rs, "HPCode");
    data.Price = number(*rs, "Price");
    data.Total = number(*rs, "Total");
    data.JDJG = text(*rs, "JDJG");
    data.JDR = text(*rs, "JDR");
    data.PMZC = text(*rs, "PMZC");
    data.ZCR = text(*rs, "ZCR");
    // Called only after ResID and PubID are filled in, since the lot and the announcement are read
    // by them.
    if (Status s = readLotPubAttrs(dm, data); !s)
        return Fail(s.error());
    // The paddle code is passed as the column's own value, not as the converted text in
    // data.HPCode.
    const DbLookup name = dm.LookupValue(
        QStringLiteral("select ClientName from TResHP where ResID=? and HPCode=? order by ID limit 1"),
        {data.ResID, rs->value(0, QStringLiteral("HPCode"))});
    // ok false means the statement itself failed; a lookup that runs but matches no row is handled
    // by found below.
    if (!name.ok)
        return Fail(name.error);
    data.TopBidderName = name.value.toString();
    if (!name.found) {
        // The per-lot list is filled only by the off-site download; on site the paddle's holder
        // is the bidder registered on it for the announcement.
        const DbLookup registered = dm.LookupValue(
            QStringLiteral("select B.Name from TRegisterMain R join TBuy B on B.ID=R.DvpID "
                           "where R.PubID=? and R.HPCode=? order by R.ID limit 1"),
            {data.PubID, rs->value(0, QStringLiteral("HPCode"))});
        if (!registered.ok)
            return Fail(registered.error);
        data.TopBidderName = registered.value.toString();
    }
    return data;
}

Result<TDealDocData> ReadDeal(TDM& dm, int dealId)
{
    // The deal row has an unused DvpName column of its own: the buyer's name is read under a
    // name that cannot be confused with it.
    Result<TRowSet> rs = dm.SelectRows(
        QStringLiteral("select S.ID, S.BillID, S.PubID, S.PMSort, S.ResID, S.ResCode, S.HpCode, S.Price, S.Total, "
                       "S.OcrTime, S.DVPCustRate, S.DVPCustTotal, S.PRVCustRate, S.PRVCustTotal, "
                       "(select B.Name from TBuy B where B.ID=S.DvpID) as BuyerName "
                       "from TSaleSuccess S where S.ID=?"),
        {dealId});
    if (!rs)
        return Fail(rs.error());
    TDealDocData data;
    // As in ReadHighPrice, a missing deal row returns Found false rather than failing.
    if (rs->rows.isEmpty())
        return data;
    data.Found = true;
    data.ID = integer(*rs, "ID");
    data.BillID = text(*rs, "BillID");
    data.PubID = integer(*rs, "PubID");
    data.PMSort = integer(*rs, "PMSort");
    data.ResID = integer(*rs, "ResID");
    data.ResCode = text(*rs, "ResCode");
    // The deal table's column is read under the name HpCode, unlike the HPCode of the bid and
    // registration tables.
    data.HPCode = text(*rs, "HpCode");
    data.Price = number(*rs, "Price");
    data.Total = number(*rs, "Total");
    data.OcrTime = when(*rs, "OcrTime");
    data.DVPCustRate = number(*rs, "DVPCustRate");
    data.DVPCustTotal = number(*rs, "DVPCustTotal");
    data.PRVCustRate = number(*rs, "PRVCustRate");
    data.PRVCustTotal = number(*rs, "PRVCustTotal");
    data.BuyerName = text(*rs, "BuyerName");
    // Needs ResID and PubID from the row above, so it has to come after them.
    if (Status s = readLotPubAttrs(dm, data); !s)
        return Fail(s.error());
    return data;
}

Result<TRegisterNoticeData> ReadRegisterNotice(TDM& dm, int registrationId)
{
    Result<TRowSet> rs = dm.SelectRows(
        QStringLiteral("select R.ID, R.BillID, R.PubID, R.HPCode, R.ZGQRPrinted, "
                       "(select B.Name from TBuy B where B.ID=R.DvpID) as BidderName "
                       "from TRegisterMain R where R.ID=?"),
        {registrationId});
    if (!rs)
        return Fail(rs.error());
    TRegisterNoticeData data;
    // A missing registration returns Found false; the announcement and lot lists are then not
    // read.
    if (rs->rows.isEmpty())
        return data;
    data.Found = true;
    data.ID = integer(*rs, "ID");
    data.BillID = text(*rs, "BillID");
    data.PubID = integer(*rs, "PubID");
    data.HPCode = text(*rs, "HPCode");
    data.ZGQRPrinted = integer(*rs, "ZGQRPrinted");
    data.BidderName = text(*rs, "BidderName");

    // Only the announcement is read here; a registration is not tied to one lot, so
    // readLotPubAttrs does not apply.
    Result<TDocPub> pub = readPub(dm, data.PubID);
    if (!pub)
        return Fail(pub.error());
    data.Pub = *pub;

    // A listed lot that no longer exists counts as type 0; the last listed lot gives the type.
    Result<TRowSet> lots = dm.SelectRows(
        QStringLiteral("select D.ResCode, D.ResName, coalesce((select T.ResType from TRes T where T.ID=D.ResID), 0) "
                       "as LotType from TRegisterResDetail D where D.MainID=? order by D.ID"),
        {data.ID});
    if (!lots)
        return Fail(lots.error());
    // Rows with an empty code are still appended, keeping the code and name lists the same length.
    // LotType is overwritten on each row, so with types 3 then 7 it ends as 7.
    for (int r = 0; r < lots->rows.size(); ++r) {
        data.LotCodes.append(lots->value(r, QStringLiteral("ResCode")).toString());
        data.LotNames.append(lots->value(r, QStringLiteral("ResName")).toString());
        data.LotType = lots->value(r, QStringLiteral("LotType")).toInt();
    }
    // True when at least one code is non-empty: codes ["", ""] count as listing no lots and lead
    // to the announcement-wide lookup below.
    bool listsLots = false;
    for (const QString& code : std::as_const(data.LotCodes))
        listsLots = listsLots || !code.isEmpty();
    if (!listsLots) {
        // A registration for every lot takes the type of the announcement's first lot.
        const DbLookup type =
            dm.LookupValue(QStringLiteral("select ResType from TRes where PubID=? order by ID limit 1"),
                           {data.PubID});
        if (!type.ok)
            return Fail(type.error);
        // When the announcement has no lots at all, the type falls back to the fixed value 5.
        data.LotType = type.found ? type.value.toInt() : 5;
    }

    // Joint bidders keep their ID order, which RegisterNoticeTokens follows when joining them
    // after the main bidder.
    Result<TRowSet> joint = dm.SelectRows(
        QStringLiteral("select DvpName from TRegisterUnionDetail where MainID=? order by ID"), {data.ID});
    if (!joint)
        return Fail(joint.error());
    for (int r = 0; r < joint->rows.size(); ++r)
        data.JointBidders.append(joint->value(r, QStringLiteral("DvpName")).toString());
    return data;
}

// The highest ID counts as the latest row; -1 stands for no sale, so callers must test for it
// before reading a deal.
Result<int> LatestSaleOfLot(TDM& dm, int lotId)
{
    // A lot passed or abandoned before its sale has older rows of other kinds.
    const DbLookup id = dm.LookupValue(
        QStringLiteral("select ID from TSaleSuccess where ResID=? and SaleType=1 order by ID desc limit 1"), {lotId});
    if (!id.ok)
        return Fail(id.error);
    return id.found ? id.value.toInt() : -1;
}

Status MarkNoticePrinted(TDM& dm, int registrationId)
{
    QString error;
    // Exec reports its failure text through the out parameter, which becomes the failed Status.
    if (!dm.Exec(QStringLiteral("update TRegisterMain set ZGQRPrinted=1 where ID=?"), {registrationId}, &error))
        return Fail(error);
    return {};
}

} // namespace DocDataStore
