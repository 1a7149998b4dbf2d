/*
 * Closes the bidding on a lot by writing a TSaleSuccess row and setting the lot's SaleStu. For a
 * sale, StoreResult takes price, total, paddle and bidder from the latest bid, then computes fees
 * from the bands of the lot type. Inside one transaction it then draws the next bill number with
 * GetNewSECode, inserts the result row and updates TRes. BillIDAfter and QuarterText format the
 * bill number and the quarter column.
 */
#include "dealfinish.h"

#include "formats.h"
#include "uDM.h"

#include <QVariant>

namespace DealFinish {

QString BillIDAfter(int year, qint64 lastSerial)
{
    // rightJustified pads but never cuts: after serial 12344 the next number is "2024-12345",
    // which is longer than four digits.
    return QString::number(year) + u'-' + QString::number(lastSerial + 1).rightJustified(4, u'0');
}

QString QuarterText(int month)
{
    // Example: month 5 gives (5 - 1) / 3 + 1 = 2, so "2季".
    return QString::number((month - 1) / 3 + 1) + QStringLiteral("季");
}

} // namespace DealFinish

Result<QString> GetNewSECode(const QDateTime& when)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    const int year = when.date().year();
    // For a four-digit year the prefix is five characters, which is why the query compares
    // substr(BillID, 1, 5) and reads the serial from position 6.
    const QString prefix = QString::number(year) + u'-';
    // The terms match the serial index of the schema word for word, so the largest serial of the
    // year is read from one index entry however many deals the year holds. Serials with anything
    // but digits are not bill numbers of ours; a year past 9999 bills counts on from the largest.
    const DbLookup r = DM->LookupValue(
        QStringLiteral("Select Max(CAST(substr(BillID, 6) AS INTEGER)) from TSaleSuccess "
                       "where substr(BillID, 1, 5) = ? and length(BillID) > 5 "
                       "and substr(BillID, 6) NOT GLOB '*[^0-9]*'"),
        {prefix});
    if (!r.ok)
        return Fail(r.error);
    // NULL means the year has no numeric bill yet, so the first bill of the year gets serial 0001.
    const qint64 last = r.value.isNull() ? 0 : r.value.toLongLong();
    return DealFinish::BillIDAfter(year, last);
}

namespace DealFinish {

Result<TSaleResult> StoreResult(const TFinishInput& in, Failure* failure)
{
    // Every failure goes through this lambda, so the caller's Failure is set to the matching kind
    // along with the error.
    auto fail = [&](Failure kind, const QString& error) -> Result<TSaleResult> {
        if (failure)
            *failure = kind;
        return Fail(error);
    };
    if (failure)
        *failure = Failure::None;
    if (!DM)
        return fail(Failure::Prepare, QStringLiteral("no database"));
    TSaleResult res;
    // For a no-sale the amounts stay 0, so the fees below are computed for a total of 0.
    const bool sale = in.kind == Sale;
    if (sale && !in.Latest)
        return fail(Failure::Prepare, QStringLiteral("no bid to knock down"));
    if (sale) {
        res.DvpID = in.Latest->DvpID;
        res.HpCode = in.Latest->HPCode;
        res.Price = in.Latest->Price;
        res.Total = in.Latest->Total;
    }
    QList<TFeeBand> bands;
    QString error;
    if (!Fees::ReadBands(in.Lot.ResType, bands, &error))
        return fail(Failure::Prepare, error);
    res.Fees = Fees::ForDeal(bands, res.Total, in.ServerCustStyle, in.Lot.ServerCust, in.DefaultTLCust);

    // The bill number is taken inside the transaction that stores it: no other writer can take
    // the same serial in between.
    DbTransaction trans(*DM);
    if (!trans.ok())
        return fail(Failure::Store, trans.error());
    const Result<QString> bill = GetNewSECode(in.When);
    // A failure to get a bill number is reported as Prepare, even though it happens after the
    // transaction has begun.
    if (!bill)
        return fail(Failure::Prepare, bill.error());
    res.BillID = *bill;

    const QDate day = in.When.date();
    // A sale row is stored with SaleType 1 and a no-sale row with 2, not the Kind values 0 and 2.
    // A no-sale row gets a NULL HpCode and a single space as DvpName. Year and month are
    // zero-padded to 4 and 2 digits.
    const SqlParams values = {
        res.BillID, in.PubID, in.Lot.PMSort, in.Lot.ID, in.Lot.ResCode, in.Lot.ResType, sale ? 1 : 2, res.DvpID,
        sale ? QVariant(res.HpCode) : QVariant(),
        sale ? QVariant() : QVariant(QStringLiteral(" ")),
        in.Lot.Qty, res.Price, res.Total, DbDateTimeText(in.When),
        QString::number(day.year()).rightJustified(4, u'0'), QString::number(day.month()).rightJustified(2, u'0'),
        QuarterText(day.month()),
        res.Fees.server.DVPCustRate, res.Fees.server.DVPCustTotal, res.Fees.server.PRVCustRate,
        res.Fees.server.PRVCustTotal, res.Fees.other.BXCust, res.Fees.other.TLCust, res.Fees.other.OtherCust};

    QVariant newId;
    if (!DM->Exec(QStringLiteral("Insert into TSaleSuccess (BillID, PubID, PMSort, ResID, ResCode, ResTYpe, SaleType, "
                                 "DvpID, HpCode, DvpName, Qty, Price, Total, OcrTime, SaleYear, SaleMonth, SaleQuarter, "
                                 "DVPCustRate, DVPCustTotal, PRVCustRate, PRVCustTotal, BXCust, TLCust, OtherCust) "
                                 "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  values, &error, &newId))
        return fail(Failure::Store, error);
    int changed = 0;
    if (!DM->Exec(QStringLiteral("Update TRes Set SaleStu=? where ID=?"), {sale ? 1 : 2, in.Lot.ID}, &error, nullptr,
                  &changed))
        return fail(Failure::Store, error);
    // The lot must exist: if the status update changes no row, the finish fails before the commit.
    if (changed != 1)
        return fail(Failure::Store, QStringLiteral("lot %1 not found").arg(in.Lot.ID));
    if (!trans.Commit())
        return fail(Failure::Store, trans.error());
    // The new ID is set only after a successful commit.
    res.ID = newId.toInt();
    return res;
}

} // namespace DealFinish
