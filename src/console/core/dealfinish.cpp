#include "dealfinish.h"

#include "formats.h"
#include "uDM.h"

#include <QVariant>

namespace DealFinish {

QString BillIDAfter(int year, qint64 lastSerial)
{
    return QString::number(year) + u'-' + QString::number(lastSerial + 1).rightJustified(4, u'0');
}

QString QuarterText(int month)
{
    return QString::number((month - 1) / 3 + 1) + QStringLiteral("季");
}

} // namespace DealFinish

bool GetNewSECode(QString& billId, const QDateTime& when, QString* error)
{
    billId.clear();
    const int year = when.date().year();
    const QString prefix = QString::number(year) + u'-';
    // The range keeps the bill index usable; the serial is compared as a number so that a year
    // past 9999 bills still counts on from the largest one.
    const DbLookup r = DM->LookupValue(
        QStringLiteral("Select Max(CAST(substr(BillID, 6) AS INTEGER)) from TSaleSuccess "
                       "where BillID >= ? and BillID < ? and length(BillID) > 5 "
                       "and substr(BillID, 6) NOT GLOB '*[^0-9]*'"),
        {prefix, QString::number(year) + u'.'});
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    const qint64 last = r.value.isNull() ? 0 : r.value.toLongLong();
    billId = DealFinish::BillIDAfter(year, last);
    return true;
}

namespace DealFinish {

bool StoreResult(const TFinishInput& in, TSaleResult& result, Failure& failure, QString* error)
{
    failure = Failure::None;
    TSaleResult res;
    const bool sale = in.kind == Sale;
    if (sale && !in.Latest) {
        failure = Failure::Prepare;
        if (error)
            *error = QStringLiteral("no bid to knock down");
        return false;
    }
    if (!GetNewSECode(res.BillID, in.When, error)) {
        failure = Failure::Prepare;
        return false;
    }
    if (sale) {
        res.DvpID = in.Latest->DvpID;
        res.HpCode = in.Latest->HPCode;
        res.Price = in.Latest->Price;
        res.Total = in.Latest->Total;
    }
    QList<TFeeBand> bands;
    if (!Fees::ReadBands(in.Lot.ResType, bands, error)) {
        failure = Failure::Prepare;
        return false;
    }
    res.Fees = Fees::ForDeal(bands, res.Total, in.ServerCustStyle, in.Lot.ServerCust, in.DefaultTLCust);

    const QDate day = in.When.date();
    const SqlParams values = {
        res.BillID, in.PubID, in.Lot.PMSort, in.Lot.ID, in.Lot.ResCode, in.Lot.ResType, sale ? 1 : 2, res.DvpID,
        sale ? QVariant(res.HpCode) : QVariant(),
        sale ? QVariant() : QVariant(QStringLiteral(" ")),
        in.Lot.Qty, res.Price, res.Total, DbDateTimeText(in.When),
        QString::number(day.year()).rightJustified(4, u'0'), QString::number(day.month()).rightJustified(2, u'0'),
        QuarterText(day.month()),
        res.Fees.server.DVPCustRate, res.Fees.server.DVPCustTotal, res.Fees.server.PRVCustRate,
        res.Fees.server.PRVCustTotal, res.Fees.other.BXCust, res.Fees.other.TLCust, res.Fees.other.OtherCust};

    DbTransaction trans(*DM);
    if (!trans.ok()) {
        failure = Failure::Store;
        if (error)
            *error = trans.error();
        return false;
    }
    QVariant newId;
    if (!DM->Exec(QStringLiteral("Insert into TSaleSuccess (BillID, PubID, PMSort, ResID, ResCode, ResTYpe, SaleType, "
                                 "DvpID, HpCode, DvpName, Qty, Price, Total, OcrTime, SaleYear, SaleMonth, SaleQuarter, "
                                 "DVPCustRate, DVPCustTotal, PRVCustRate, PRVCustTotal, BXCust, TLCust, OtherCust) "
                                 "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  values, error, &newId)) {
        failure = Failure::Store;
        return false;
    }
    int changed = 0;
    if (!DM->Exec(QStringLiteral("Update TRes Set SaleStu=? where ID=?"), {sale ? 1 : 2, in.Lot.ID}, error, nullptr,
                  &changed)) {
        failure = Failure::Store;
        return false;
    }
    if (changed != 1) {
        failure = Failure::Store;
        if (error)
            *error = QStringLiteral("lot %1 not found").arg(in.Lot.ID);
        return false;
    }
    if (!trans.Commit()) {
        failure = Failure::Store;
        if (error)
            *error = trans.error();
        return false;
    }
    res.ID = newId.toInt();
    result = res;
    return true;
}

} // namespace DealFinish
