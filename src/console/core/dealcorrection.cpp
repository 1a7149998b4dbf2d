/*
 * Recomputes and rewrites the amounts of a stored TSaleSuccess row. Read loads the row for
 * display. AutoFees proposes fees from fee bands, either passed in or read for a lot type. Save
 * writes the confirmed total, a price derived from the row's stored quantity, and the five fees.
 */
#include "dealcorrection.h"

#include "uDM.h"

namespace DealCorrection {

double PriceFor(double total, double qty)
{
    // Example: total 30 with quantity 6 gives 5; a quantity of 0 or below gives 30.
    return qty > 0 ? total / qty : total;
}

TDealFees AutoFees(const QList<TFeeBand>& bands, double a, int serverCustStyle, double defaultTLCust)
{
    // The fixed-fee argument of Fees::ForDeal is passed as 0.0, so only the bands decide the
    // buyer's fee here.
    return Fees::ForDeal(bands, a, serverCustStyle, 0.0, defaultTLCust);
}

Result<TDealFees> AutoFees(int resType, double a, int serverCustStyle, double defaultTLCust)
{
    QList<TFeeBand> bands;
    QString error;
    // If the bands cannot be read, that failure is passed on and no fees are computed.
    if (!Fees::ReadBands(resType, bands, &error))
        return Fail(error);
    return AutoFees(bands, a, serverCustStyle, defaultTLCust);
}

Result<TDealRow> Read(int saleId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    const DbLookup r = DM->LookupValue(
        QStringLiteral("Select ID, ResTYpe, Qty, Total, Price, DVPCustTotal, PRVCustTotal, BXCust, TLCust, OtherCust "
                       "from TSaleSuccess where ID=?"),
        {saleId});
    if (!r.ok)
        return Fail(r.error);
    if (!r.found)
        return Fail(QStringLiteral("result row %1 not found").arg(saleId));
    TDealRow d;
    d.ID = r.row.at(0).toInt();
    d.ResTYpe = r.row.at(1).toInt();
    d.Qty = r.row.at(2).toDouble();
    d.Total = r.row.at(3).toDouble();
    d.Price = r.row.at(4).toDouble();
    d.DVPCustTotal = r.row.at(5).toDouble();
    d.PRVCustTotal = r.row.at(6).toDouble();
    d.BXCust = r.row.at(7).toDouble();
    d.TLCust = r.row.at(8).toDouble();
    d.OtherCust = r.row.at(9).toDouble();
    return d;
}

Status Save(int saleId, const TDealCorrection& c)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // The quantity comes from the stored row, not from the correction, so the saved price always
    // follows the row's own quantity.
    const DbLookup qty = DM->LookupValue(QStringLiteral("Select Qty from TSaleSuccess where ID=?"), {saleId});
    if (!qty.ok)
        return Fail(qty.error);
    if (!qty.found)
        return Fail(QStringLiteral("result row %1 not found").arg(saleId));
    QString error;
    int changed = 0;
    if (!DM->Exec(QStringLiteral("Update TSaleSuccess Set Total=?, Price=?, DVPCustTotal=?, PRVCustTotal=?, BXCust=?, "
                                 "TLCust=?, OtherCust=? where ID=?"),
                  {c.Total, PriceFor(c.Total, qty.value.toDouble()), c.DVPCustTotal, c.PRVCustTotal, c.BXCust,
                   c.TLCust, c.OtherCust, saleId},
                  &error, nullptr, &changed))
        return Fail(error);
    if (changed != 1)
        return Fail(QStringLiteral("result row %1 not found").arg(saleId));
    return {};
}

} // namespace DealCorrection
