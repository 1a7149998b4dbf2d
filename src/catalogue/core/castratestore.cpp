/*
 * Turns the fee-band editor's typed boxes into a checked TCastRateRecord and reads, stores and
 * deletes TCastRate rows. ParseCastRate checks the bounds and then the buyer's rate, and returns
 * the text the editor shows on failure. An open upper end is stored as CastRateUnbounded, and
 * CastRateBoundText turns that value back into "∞". The reading functions round the stored money
 * columns to whole 万元.
 */
#include "castratestore.h"
#include "rowsave.h"
#include "lottypes.h"

#include "sharedroutines.h"
#include "uDM.h"

#include <cmath>

QStringList CastRateTypeNames()
{
    // The fee-band window spells the last type "其它".
    QStringList names = LotTypeShortNames();
    // The order and length of LotTypeShortNames are kept, so positions still match ResType; only
    // the last entry's text changes.
    names.last() = QStringLiteral("其它");
    return names;
}

QString CastRateBoundText(qint64 bound)
{
    // Only the exact sentinel shows as "∞"; 999999999 shows as its digits.
    return bound == CastRateUnbounded ? CastRateInfinity : QString::number(bound);
}

namespace {

// A bound box's number; nullopt when it is no whole number or above what may be typed.
std::optional<qint64> typedBound(const QString& text)
{
    bool ok = false;
    // Text that is not a whole number after cleaning, such as "12.5", fails toLongLong and is
    // refused, as are negatives and values above 999999999.
    const qint64 v = CleanNumText(text).toLongLong(&ok);
    if (!ok || v < 0 || v > CastRateMaxTyped)
        return std::nullopt;
    return v;
}

double rate(const QString& text)
{
    // Two decimals, as the boxes allow.
    return std::round(CleanNumText(text).toDouble() * 100.0) / 100.0;
}

} // namespace

Result<TCastRateRecord> ParseCastRate(int resType, int marketType, int id, const TCastRateTexts& texts)
{
    const QString tooLarge =
        QStringLiteral("金额上下限不能超过%1万元，没有上限时请使用“∞”！").arg(CastRateMaxTyped);
    // When Max begins with "∞" its text is not parsed, but Min is still checked.
    const bool open = texts.Max.startsWith(CastRateInfinity);
    const std::optional<qint64> min = typedBound(texts.Min);
    if (!min)
        return Fail(tooLarge);
    std::optional<qint64> max = open ? std::optional<qint64>(CastRateUnbounded) : typedBound(texts.Max);
    if (!max)
        return Fail(tooLarge);
    // Equal bounds fail as well. An open band skips this test because its sentinel lies above any
    // bound that may be typed.
    if (!open && *min >= *max)
        return Fail(QStringLiteral("上限必须大于下限"));
    TCastRateRecord band;
    band.Rate = rate(texts.Rate);
    // Only the buyer's rate must be nonzero after rounding, so "0.004" fails; the other three
    // rates may be 0.
    if (band.Rate == 0)
        return Fail(QStringLiteral("收费比例数据必须是一个大于0小于100的数值!"));
    // The record is filled only once every check has passed.
    band.ID = id;
    band.ResType = resType;
    band.MarketType = marketType;
    band.MinMoney = *min;
    band.MaxMoney = *max;
    band.RateZR = rate(texts.RateZR);
    band.BXCust = rate(texts.BXCust);
    band.OtherCust = rate(texts.OtherCust);
    return band;
}

namespace CastRateStore {

Result<TRowSet> ReadList(TDM& dm, int resType, int marketType)
{
    // The casts make the list show whole numbers for the bounds.
    return dm.SelectRows(QStringLiteral("select ID, CAST(MinMoney AS INTEGER) AS MinMoney, "
                                        "CAST(MaxMoney AS INTEGER) AS MaxMoney, Rate, RateZR, BXCust, OtherCust "
                                        "from TCastRate where ResType=? and MarketType=? Order by ID"),
                         {resType, marketType});
}

Result<TCastRateRecord> Read(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select * from TCastRate Where ID=?"), {id});
    if (!rows)
        return Fail(rows.error());
    TCastRateRecord band;
    // With no row, a default band with ID -1 and zero values is returned.
    if (rows->rows.isEmpty())
        return band;
    auto v = [&](const char* field) { return rows->value(0, QLatin1String(field)); };
    band.ID = id;
    band.ResType = v("ResType").toInt();
    band.MarketType = v("MarketType").toInt();
    // Stored doubles are rounded to the nearest whole 万元, so a stored 49.9999 reads as 50.
    band.MinMoney = qint64(std::llround(v("MinMoney").toDouble()));
    band.MaxMoney = qint64(std::llround(v("MaxMoney").toDouble()));
    band.Rate = v("Rate").toDouble();
    band.RateZR = v("RateZR").toDouble();
    band.BXCust = v("BXCust").toDouble();
    band.OtherCust = v("OtherCust").toDouble();
    return band;
}

Result<int> Save(TDM& dm, const TCastRateRecord& band)
{
    const SqlParams values = {band.ResType,  band.MarketType, band.MinMoney, band.MaxMoney,
                              band.Rate,     band.RateZR,     band.BXCust,   band.OtherCust};
    // The values follow the column order both statements share; the ID is passed separately for
    // the where clause.
    return UpdateOrInsert(dm,
                          QStringLiteral("Update TCastRate set ResType=?, MarketType=?, MinMoney=?, MaxMoney=?, Rate=?, "
                                         "RateZR=?, BXCust=?, OtherCust=? where ID=?"),
                          QStringLiteral("Insert into TCastRate (ResType, MarketType, MinMoney, MaxMoney, Rate, RateZR, "
                                         "BXCust, OtherCust) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                          values, band.ID);
}

Status Delete(TDM& dm, int id)
{
    QString error;
    if (!dm.Exec(QStringLiteral("Delete from TCastRate where ID=?"), {id}, &error))
        return Fail(error);
    return {};
}

Result<std::optional<qint64>> MaxUpperBound(TDM& dm, int resType, int marketType)
{
    const DbLookup max = dm.LookupValue(
        QStringLiteral("Select Max(MaxMoney) from TCastRate where ResType=? and MarketType=?"), {resType, marketType});
    if (!max.ok)
        return Fail(max.error);
    // A type with no bands makes Max return NULL, which gives an empty optional; a failed lookup
    // is an error instead.
    if (!max.found || max.value.isNull())
        return std::optional<qint64>();
    return std::optional<qint64>(qint64(std::llround(max.value.toDouble())));
}

} // namespace CastRateStore
