#pragma once
// Fee bands (`TCastRate`): per lot type, an amount range in 万元 with the buyer's, consignor's,
// insurance and other-fee rates in percent. The fee computation of the hammer reads the same rows
// (ResType = the lot type, MarketType 0, bounds in 万元, rates in percent).
//
//     Result<TCastRateRecord> band = ParseCastRate(type, 0, id, texts);
//     if (!band) { ShowWarning(band.error(), this); return; }

#include "result.h"
#include "rowset.h"

#include <QString>
#include <QStringList>
#include <optional>

class TDM;

// The stored upper bound of a band without one, shown as "∞".
inline constexpr qint64 CastRateUnbounded = 1000000000;
// The largest bound that may be typed; only "∞" goes above it.
inline constexpr qint64 CastRateMaxTyped = 999999999;
inline const QString CastRateInfinity = QStringLiteral("∞");

// The fourteen lot types; an entry's position is its `ResType`.
QStringList CastRateTypeNames();

struct TCastRateRecord {
    int ID = -1;          // -1: not stored yet
    int ResType = 0;
    int MarketType = 0;
    qint64 MinMoney = 0;  // 万元
    qint64 MaxMoney = 0;  // 万元; CastRateUnbounded for none
    double Rate = 0;      // percent
    double RateZR = 0;
    double BXCust = 0;
    double OtherCust = 0;
};

// A bound as the window shows it: the number, or "∞" for the open end.
QString CastRateBoundText(qint64 bound);

// The editor's boxes as typed.
struct TCastRateTexts {
    QString Min, Max, Rate, RateZR, BXCust, OtherCust;
};
// The band the boxes describe, checked in the editor's order: a bound above CastRateMaxTyped
// (unless the upper one begins with "∞"), the lower bound not below the upper one, a buyer's
// rate of 0. The failure's text is the message the editor shows.
Result<TCastRateRecord> ParseCastRate(int resType, int marketType, int id, const TCastRateTexts& texts);

namespace CastRateStore {

// The bands of a type in the order they were made (fields ID, MinMoney, MaxMoney, Rate, RateZR,
// BXCust, OtherCust).
Result<TRowSet> ReadList(TDM& dm, int resType, int marketType = 0);
// The band `id`; without such a row a new band (ID -1, zero values).
Result<TCastRateRecord> Read(TDM& dm, int id);
// Stores the band (updated, or inserted when it has no row); returns its ID. TLCust is left alone.
Result<int> Save(TDM& dm, const TCastRateRecord& band);
Status Delete(TDM& dm, int id);
// The largest upper bound of the type's bands, for "M"; nullopt when the type has none.
Result<std::optional<qint64>> MaxUpperBound(TDM& dm, int resType, int marketType = 0);

} // namespace CastRateStore
