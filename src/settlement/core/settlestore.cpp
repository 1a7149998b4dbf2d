/*
 * Runs the SQL behind the settlement windows through TDM: SelectRows for reads into a TRowSet and
 * Exec for updates, each with positional ? parameters bound in the order they appear in the text.
 * Every function returns a Result or Status, and a false from Exec becomes Fail carrying the
 * message Exec wrote. Deal rows come back with TotalA and TotalB already computed in SQL, so
 * callers do no arithmetic on amounts. SetCatalogueFee is the only write wrapped in a transaction.
 */
#include "settlestore.h"

#include "uDM.h"

namespace {

// Lot code order first, then the deal's ID, so that equal codes keep a stable order.
// The deal row has a DvpName column of its own that the hammer leaves empty, and a row set finds the
// first column of a name: the buyer's name is read under a name that cannot be confused with it.
const QString DealColumns = QStringLiteral(
    "Select TSaleSuccess.*, (Select PubCode from TPubMain where ID=TSaleSuccess.PubID) as PubCode, "
    "(Select Name from TBuy where ID=TSaleSuccess.DvpID) as BuyerName, "
    "(Select ResName from TRes where ID=TSaleSuccess.ResID) as ResName, Total*10000 as TotalB, ");

// Turns Exec's bool and error text into a Status: Fail with the text on false, otherwise a
// default-constructed Status.
Status statusOf(bool ok, const QString& error)
{
    if (!ok)
        return Fail(error);
    return {};
}

}

namespace SettleStore {

Result<TRowSet> Parties(TDM& dm, SettleSide side, int pubId)
{
    // Buyer side lists the THP rows whose HPCode has at least one SaleType 1 deal in the
    // announcement, ordered by HPCode.
    if (side == SettleSide::Buyer)
        return dm.SelectRows(QStringLiteral("Select THP.* from THP where HPCode in (Select HPCode from TSaleSuccess "
                                            "where PubID=? and SaleType=1) Order by HPCode"),
                             {pubId});
    // Consignor side lists TBuy rows with UserType 1 whose ID is the ProvID of some lot in the
    // announcement, ordered by Name.
    return dm.SelectRows(QStringLiteral("Select * from TBuy where UserType=1 and ID in (Select ProvID from TRes "
                                        "where PubID=?) Order by Name"),
                         {pubId});
}

Result<TRowSet> Deals(TDM& dm, SettleSide side, int pubId, const QVariant& party)
{
    // Buyer TotalA is the price plus the buyer's commission: Total 2 with DVPCustTotal 3000 gives
    // TotalB 20000 and TotalA 23000.
    if (side == SettleSide::Buyer)
        return dm.SelectRows(DealColumns
                                 + QStringLiteral("(Total*10000+DVPCustTotal) as TotalA, "
                                                  "(Select Unit from TRes where ID=TSaleSuccess.ResID) as Unit "
                                                  "from TSaleSuccess where SaleType=1 and PubID=? and HPCode=? "
                                                  "Order by ResCode, ID"),
                             {pubId, party});
    // Consignor TotalA subtracts all four fees: Total 2 with fees 2000, 100, 50 and 0 gives TotalA
    // 17850. pubId is bound twice because the text has two placeholders for it, in front of party.
    return dm.SelectRows(DealColumns
                             + QStringLiteral("(Total*10000-PRVCustTotal-BXCust-TLCust-OtherCust) as TotalA, "
                                              "(Select Unit from TRes where ID=TSaleSuccess.ResID) as Unit "
                                              "from TSaleSuccess where SaleType=1 and PubID=? and "
                                              "ResID in (Select ID from TRes where PubID=? and ProvID=?) "
                                              "Order by ResCode, ID"),
                         {pubId, pubId, party});
}

Status SetBuyerCommission(TDM& dm, int dealId, double yuan)
{
    QString error;
    const bool ok = dm.Exec(QStringLiteral("Update TSaleSuccess set DVPCustTotal=? where ID=?"), {yuan, dealId}, &error);
    return statusOf(ok, error);
}

Status SetCatalogueFee(TDM& dm, const QList<int>& dealIds, double yuan)
{
    // The first failing update returns before Commit; an empty ID list runs no update and goes
    // straight to the commit.
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());
    for (int id : dealIds) {
        QString error;
        if (!dm.Exec(QStringLiteral("Update TSaleSuccess set TLCust=? where ID=?"), {yuan, id}, &error))
            return Fail(error);
    }
    return statusOf(tx.Commit(), tx.error());
}

Status SetConsignorFees(TDM& dm, int dealId, const ConsignorFees& fees)
{
    QString error;
    const bool ok = dm.Exec(QStringLiteral("Update TSaleSuccess set PRVCustTotal=?, BXCust=?, TLCust=?, OtherCust=? "
                                           "where ID=?"),
                            {fees.commission, fees.insurance, fees.catalogue, fees.other, dealId}, &error);
    return statusOf(ok, error);
}

Result<ConsignorFees> ReadConsignorFees(TDM& dm, int dealId)
{
    const Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("Select PRVCustTotal, BXCust, TLCust, OtherCust from TSaleSuccess where ID=?"), {dealId});
    if (!rows)
        return Fail(rows.error());
    // A deal ID that matches no row is an error, not a set of zero fees.
    if (rows->rows.isEmpty())
        return Fail(QStringLiteral("no deal row %1").arg(dealId));
    ConsignorFees fees;
    fees.commission = rows->value(0, QStringLiteral("PRVCustTotal")).toDouble();
    fees.insurance = rows->value(0, QStringLiteral("BXCust")).toDouble();
    fees.catalogue = rows->value(0, QStringLiteral("TLCust")).toDouble();
    fees.other = rows->value(0, QStringLiteral("OtherCust")).toDouble();
    return fees;
}

const QStringList& OrganiserFieldNames()
{
    // Built once on first call. ReadyData and OrganiserFields read columns by these names, so they
    // must match the column list of the Select in OrganiserFields.
    static const QStringList names = {QStringLiteral("EntName"),   QStringLiteral("EntAddress"),
                                      QStringLiteral("OrderCity"), QStringLiteral("OrderCitySmp"),
                                      QStringLiteral("BankName"),  QStringLiteral("BankNo")};
    return names;
}

Result<QMap<QString, QVariant>> OrganiserFields(TDM& dm)
{
    // Only the first row by ID is used.
    const Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("Select EntName, EntAddress, OrderCity, OrderCitySmp, BankName, BankNo from TPara Order by ID"));
    if (!rows)
        return Fail(rows.error());
    QMap<QString, QVariant> fields;
    // When the table has no row, every name still gets a key, holding an empty string, so callers
    // always find all six fields.
    for (const QString& name : OrganiserFieldNames())
        fields.insert(name, rows->rows.isEmpty() ? QVariant(QString()) : rows->value(0, name));
    return fields;
}

} // namespace SettleStore
