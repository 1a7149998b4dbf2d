/*
 * Reads the rows behind the display's placeholders, and the free paddles of an announcement,
 * through TDM::SelectRows. Each function turns a failed query into a Fail carrying the query's
 * error, and otherwise copies the result columns into plain structs by position. No state is kept
 * between calls. Each select must list its columns in the same order as the v.at(0), v.at(1), …
 * reads below it.
 */
#include "displaystore.h"

#include "uDM.h"

namespace DisplayStore {

Result<QList<TLotAttribute>> LotAttributes(TDM& dm, int lotId)
{
    // Ordered by ID, which is the order ApplyLotAttributes fills placeholders and appends to
    // listPara.
    Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("Select ParaName, ParaValue, Unit from TResPara where ResID=? order by ID"), {lotId});
    if (!rows)
        return Fail(rows.error());
    QList<TLotAttribute> out;
    out.reserve(rows->rows.size());
    for (const QVariantList& v : std::as_const(rows->rows))
        out.append({v.at(0).toString(), v.at(1).toString(), v.at(2).toString()});
    return out;
}

Result<TLotMoney> LotMoney(TDM& dm, int lotId)
{
    Result<TRowSet> rows =
        dm.SelectRows(QStringLiteral("Select MoneyUnit, MoneyStart, MoneyStep from TRes where ID=?"), {lotId});
    if (!rows)
        return Fail(rows.error());
    TLotMoney m;
    // A lot with no row is not an error: Found stays false and every amount stays 0 with MoneyUnit
    // 0, which the display shows as 万元.
    if (!rows->rows.isEmpty()) {
        const QVariantList& v = rows->rows.first();
        m.Found = true;
        m.MoneyUnit = v.at(0).toInt();
        m.MoneyStart = v.at(1).toDouble();
        m.MoneyStep = v.at(2).toDouble();
    }
    return m;
}

Result<QList<TCalcFieldRow>> CalcFields(TDM& dm)
{
    // Ordered by ID, which is the order ApplyCalcValues evaluates and fills them.
    Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("Select PropertyName, PropertyType, FormatStr, Unit, CalcStr from TCalcField order by ID"));
    if (!rows)
        return Fail(rows.error());
    QList<TCalcFieldRow> out;
    out.reserve(rows->rows.size());
    for (const QVariantList& v : std::as_const(rows->rows))
        out.append({v.at(0).toString(), v.at(1).toInt(), v.at(2).toString(), v.at(3).toString(), v.at(4).toString()});
    return out;
}

Result<QStringList> FreePaddles(TDM& dm, int pubId)
{
    // Registrations without a paddle hold NULL, which would empty a plain NOT IN altogether.
    Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("select HPCode from THP where UseStu=1 and HPCode not in "
                       "(Select HPCode from TRegisterMain where PubID=? and HPCode is not null) "
                       "order by HPCode"),
        {pubId});
    if (!rows)
        return Fail(rows.error());
    QStringList codes;
    codes.reserve(rows->rows.size());
    for (const QVariantList& v : std::as_const(rows->rows))
        codes.append(v.at(0).toString());
    return codes;
}

} // namespace DisplayStore
