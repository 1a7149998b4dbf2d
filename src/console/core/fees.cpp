/*
 * Turns fee bands into a deal's fees. CountedBands sorts the bands and keeps those below the
 * amount; Cumulative, WholeAmount and Other compute from that list, and ForDeal picks between the
 * two service-fee styles. ReadBands loads a lot type's bands through DM, and the three
 * classic-name routines read them again on every call and zero their outputs before reading.
 */
#include "fees.h"

#include "formats.h"
#include "uDM.h"

#include <QSqlQuery>
#include <algorithm>

namespace Fees {

namespace {

TServerFees fromSums(double buyer, double consignor, double a)
{
    TServerFees f;
    // Sums are in 万元, so ×10000 gives yuan; the rate is fee over amount, both in 万元. Example: 0.05
    // on a=10 gives 500 yuan and rate 0.005. A zero total gives rate 0, so a=0 never divides.
    f.DVPCustTotal = buyer * 10000.0;
    f.PRVCustTotal = consignor * 10000.0;
    f.DVPCustRate = f.DVPCustTotal == 0 ? 0.0 : buyer / a;
    f.PRVCustRate = f.PRVCustTotal == 0 ? 0.0 : consignor / a;
    return f;
}

} // namespace

QList<TFeeBand> CountedBands(QList<TFeeBand> bands, double a)
{
    // Stable, so bands with equal MinMoney keep their given order.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const TFeeBand& x, const TFeeBand& y) { return CompareWan(x.MinMoney, y.MinMoney) < 0; });
    QList<TFeeBand> counted;
    for (const TFeeBand& b : bands) {
        // The list is sorted, so the first band at or above `a` ends the scan. With bands from 0
        // and 100 and a=100, only the first counts.
        if (CompareWan(b.MinMoney, a) >= 0)
            break;
        counted.append(b);
    }
    return counted;
}

TServerFees Cumulative(const QList<TFeeBand>& bands, double a)
{
    double buyer = 0, consignor = 0;
    for (const TFeeBand& b : CountedBands(bands, a)) {
        // The portion is capped at `a`. Example: 1% on 0–100 and 0.5% on 100 up, a=150: 1 + 0.25 =
        // 1.25 万元, that is 12500 yuan.
        const double portion = std::min(a, b.MaxMoney) - b.MinMoney;
        buyer += b.Rate * portion / 100.0;
        consignor += b.RateZR * portion / 100.0;
    }
    return fromSums(buyer, consignor, a);
}

TServerFees WholeAmount(const QList<TFeeBand>& bands, double a)
{
    const QList<TFeeBand> counted = CountedBands(bands, a);
    // No counted band, as for a=0, gives all fees and rates 0.
    if (counted.isEmpty())
        return {};
    const TFeeBand& last = counted.last();
    return fromSums(last.Rate * a / 100.0, last.RateZR * a / 100.0, a);
}

TOtherFees Other(const QList<TFeeBand>& bands, double a, double defaultTLCust)
{
    TOtherFees f;
    f.TLCust = defaultTLCust;
    const QList<TFeeBand> counted = CountedBands(bands, a);
    if (!counted.isEmpty()) {
        const TFeeBand& last = counted.last();
        // The percentage of `a` (万元), then ×10000 for yuan.
        f.BXCust = last.BXCust * a / 100.0 * 10000.0;
        f.OtherCust = last.OtherCust * a / 100.0 * 10000.0;
    }
    return f;
}

TDealFees ForDeal(const QList<TFeeBand>& bands, double a, int serverCustStyle, double fixedServerCust,
                  double defaultTLCust)
{
    TDealFees f;
    // The fixed fee goes in as yuan; the consignor's fee and both rates stay at their defaults of
    // 0.
    if (fixedServerCust > 0.001) {
        f.server.DVPCustTotal = fixedServerCust;
    } else {
        f.server = serverCustStyle == 0 ? Cumulative(bands, a) : WholeAmount(bands, a);
    }
    f.other = Other(bands, a, defaultTLCust);
    return f;
}

bool ReadBands(int resType, QList<TFeeBand>& bands, QString* error)
{
    // Cleared first, so a failed query leaves an empty list.
    bands.clear();
    auto q = DM->Select(QStringLiteral("Select MinMoney, MaxMoney, Rate, RateZR, BXCust, OtherCust from TCastRate "
                                       "where ResType=? and MarketType=0 order by MinMoney Asc"),
                        {resType}, error);
    if (!q)
        return false;
    while (q->next()) {
        TFeeBand b;
        b.MinMoney = q->value(0).toDouble();
        b.MaxMoney = q->value(1).toDouble();
        b.Rate = q->value(2).toDouble();
        b.RateZR = q->value(3).toDouble();
        b.BXCust = q->value(4).toDouble();
        b.OtherCust = q->value(5).toDouble();
        bands.append(b);
    }
    return true;
}

} // namespace Fees

namespace {

bool serverFees(int resType, double a, bool cumulative, double& dvpRate, double& dvpTotal, double& prvRate,
                double& prvTotal)
{
    dvpRate = dvpTotal = prvRate = prvTotal = 0;
    QList<TFeeBand> bands;
    if (!Fees::ReadBands(resType, bands))
        return false;
    const TServerFees f = cumulative ? Fees::Cumulative(bands, a) : Fees::WholeAmount(bands, a);
    dvpRate = f.DVPCustRate;
    dvpTotal = f.DVPCustTotal;
    prvRate = f.PRVCustRate;
    prvTotal = f.PRVCustTotal;
    return true;
}

} // namespace

bool GetServerCustLJ(int resType, double a, double& dvpRate, double& dvpTotal, double& prvRate, double& prvTotal)
{
    return serverFees(resType, a, true, dvpRate, dvpTotal, prvRate, prvTotal);
}

bool GetServerCust(int resType, double a, double& dvpRate, double& dvpTotal, double& prvRate, double& prvTotal)
{
    return serverFees(resType, a, false, dvpRate, dvpTotal, prvRate, prvTotal);
}

bool GetOtherCust(int resType, double a, double& bxCust, double& tlCust, double& otherCust)
{
    bxCust = tlCust = otherCust = 0;
    QList<TFeeBand> bands;
    if (!Fees::ReadBands(resType, bands))
        return false;
    const TOtherFees f = Fees::Other(bands, a, DM->DefaultTLCust());
    bxCust = f.BXCust;
    tlCust = f.TLCust;
    otherCust = f.OtherCust;
    return true;
}
