/*
 * Reads and writes the tables behind the live session through DM with bound parameters. Each
 * function first checks that DM exists and fails with "no database" otherwise. It then turns a
 * failed query into a failed result carrying the store's error. Lookups that find no row return an
 * empty or zero value instead of failing, except ReadPub, which treats a missing announcement as
 * an error.
 */
#include "livestore.h"

#include "uDM.h"

namespace LiveStore {

namespace {

// LotList and LotListRow share this column list, so a single row from LotListRow matches the
// layout of the full list.
const QString lotColumns = QStringLiteral(
    "ID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, MoneyStart, MoneyStep, MoneyUnit, SaleStu");

Status noDatabase()
{
    return Fail(QStringLiteral("no database"));
}

} // namespace

Result<TPubHeader> ReadPub(int pubId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    const Result<TRowSet> rows = DM->SelectRows(
        QStringLiteral("Select PubCode, PubTitle, SaleAddress, PMHName from TPubMain where ID=?"), {pubId});
    if (!rows)
        return Fail(rows.error());
    if (rows->rows.isEmpty())
        return Fail(QStringLiteral("announcement %1 not found").arg(pubId));
    // The indexes follow the order of the Select list above.
    const QVariantList& r = rows->rows.first();
    TPubHeader pub;
    pub.ID = pubId;
    pub.PubCode = r.at(0).toString();
    pub.PubTitle = r.at(1).toString();
    pub.SaleAddress = r.at(2).toString();
    pub.PMHName = r.at(3).toString();
    return pub;
}

Result<QString> MeetingName(int pubId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    const DbLookup r = DM->LookupValue(QStringLiteral("Select PMHName from TPubMain where ID=?"), {pubId});
    if (!r.ok)
        return Fail(r.error);
    // An announcement that is not found gives an empty name, not a failure.
    return r.found ? r.value.toString() : QString();
}

Result<TRowSet> LotList(int pubId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    return DM->SelectRows(QStringLiteral("Select ") + lotColumns + QStringLiteral(" from TRes where PubID=? Order by PMSort Asc"),
                          {pubId});
}

Result<TRowSet> LotListRow(int lotId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    return DM->SelectRows(QStringLiteral("Select ") + lotColumns + QStringLiteral(" from TRes where ID=?"), {lotId});
}

Result<QStringList> AdmittedPaddles(int pubId, int lotId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // A paddle is admitted when its registration covers every lot (AllPP=1) or lists this lot in
    // TRegisterResDetail. Rows whose HPCode is null are skipped.
    const Result<TRowSet> rows = DM->SelectRows(
        QStringLiteral("Select HPCode from TRegisterMain where PubID=? and (AllPP=1 Or ID in (Select MainID from "
                       "TRegisterResDetail where ResID=?)) Order by HPCode Asc"),
        {pubId, lotId});
    if (!rows)
        return Fail(rows.error());
    QStringList codes;
    codes.reserve(rows->rows.size());
    for (const QVariantList& r : rows->rows)
        if (!r.at(0).isNull())
            codes.append(r.at(0).toString());
    return codes;
}

Result<bool> PaddleInPool(int hpCode)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    const DbLookup r = DM->LookupValue(QStringLiteral("Select 1 from THP where HPCode=? LIMIT 1"), {hpCode});
    if (!r.ok)
        return Fail(r.error);
    // Any matching row makes the paddle part of the pool. The selected value itself is not used.
    return r.found;
}

Result<TOfficerHistories> OfficerHistories()
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // The history table holds each distinct text once with the number of bids carrying it, kept
    // in step with the bid log by the schema's triggers; the log itself is never scanned here.
    const Result<TRowSet> rows = DM->SelectRows(
        QStringLiteral("Select Field, Value from TSaleDetailedHistory where Uses > 0 and Value <> '' "
                       "Order by Field, Value"));
    if (!rows)
        return Fail(rows.error());
    TOfficerHistories h;
    // Rows whose Field is not one of the five officer fields are ignored. The Order by gives each
    // list in sorted order.
    for (const QVariantList& r : rows->rows) {
        const QString field = r.at(0).toString();
        const QString value = r.at(1).toString();
        if (field == QLatin1String("ZCR"))
            h.ZCR.append(value);
        else if (field == QLatin1String("PMZC"))
            h.PMZC.append(value);
        else if (field == QLatin1String("JDR"))
            h.JDR.append(value);
        else if (field == QLatin1String("JDJG"))
            h.JDJG.append(value);
        else if (field == QLatin1String("PMAddress"))
            h.PMAddress.append(value);
    }
    return h;
}

Result<QString> MainPictureFile(int lotId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // Among the attachments flagged as the main picture, the one with the lowest ID is taken. A
    // lot without one gives an empty name.
    const DbLookup r = DM->LookupValue(
        QStringLiteral("Select FileName from TResFJ where MainID=? and AsMainMap<>0 order by ID LIMIT 1"), {lotId});
    if (!r.ok)
        return Fail(r.error);
    return r.found ? r.value.toString() : QString();
}

Status ReopenLot(int lotId)
{
    if (!DM)
        return noDatabase();
    QString error;
    // Setting SaleStu back to 0 makes the lot pending again.
    if (!DM->Exec(QStringLiteral("Update TRes Set SaleStu=0 where ID=?"), {lotId}, &error))
        return Fail(error);
    return {};
}

Status SetStartPrice(int lotId, double moneyStart)
{
    if (!DM)
        return noDatabase();
    QString error;
    if (!DM->Exec(QStringLiteral("Update TRes Set MoneyStart=? where ID=?"), {moneyStart, lotId}, &error))
        return Fail(error);
    return {};
}

Result<int> FirstScreenTemplate()
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // The template with the lowest ModelType is picked, with ties going to the lowest ID. An empty
    // table gives 0.
    const DbLookup r =
        DM->LookupValue(QStringLiteral("Select ID from TFaceModel Order by ModelType Asc, ID Asc LIMIT 1"));
    if (!r.ok)
        return Fail(r.error);
    return r.found ? r.value.toInt() : 0;
}

} // namespace LiveStore
