#pragma once
// The fee computation of a deal: buyer's and consignor's service fees from the fee bands of the
// lot's type (cumulative over the bands, or the whole amount at the rate of its band), insurance
// and other fees from the last counted band, and the catalogue fee from the parameters.
//
// Amounts are in 万元, fees in yuan, band rates in percent, the returned rates fractions. The
// pure functions take the bands as data; the readers fetch them for a lot type. The hammer and
// the deal correction both go through here.

#include <QList>
#include <QString>

struct TFeeBand {
    double MinMoney = 0;   // 万元
    double MaxMoney = 0;   // 万元; 1000000000 means no upper limit
    double Rate = 0;       // buyer, percent
    double RateZR = 0;     // consignor, percent
    double BXCust = 0;     // insurance, percent
    double OtherCust = 0;  // withheld taxes and other fees, percent
};

struct TServerFees {
    double DVPCustRate = 0;   // fraction
    double DVPCustTotal = 0;  // yuan
    double PRVCustRate = 0;
    double PRVCustTotal = 0;
};

struct TOtherFees {
    double BXCust = 0;     // yuan
    double TLCust = 0;     // yuan: the catalogue fee as stored in the parameters
    double OtherCust = 0;  // yuan
};

struct TDealFees {
    TServerFees server;
    TOtherFees other;
};

namespace Fees {

// Bands that count for amount `a` (MinMoney strictly below a), in ascending MinMoney.
QList<TFeeBand> CountedBands(QList<TFeeBand> bands, double a);

// Cumulative style (ServerCustStyle 0): each counted band charges its rate on its own portion.
TServerFees Cumulative(const QList<TFeeBand>& bands, double a);
// Whole-amount style: the whole amount at the rates of the last counted band.
TServerFees WholeAmount(const QList<TFeeBand>& bands, double a);
// Insurance and other fees at the last counted band; the catalogue fee whatever the amount.
TOtherFees Other(const QList<TFeeBand>& bands, double a, double defaultTLCust);

// Everything a result row carries. A fixed buyer's fee above 0.001 yuan replaces the band fees
// of both parties (consignor's fee and both rates 0).
TDealFees ForDeal(const QList<TFeeBand>& bands, double a, int serverCustStyle, double fixedServerCust,
                  double defaultTLCust);

// The bands of a lot type (MarketType 0) in ascending MinMoney; false with `error` on failure.
bool ReadBands(int resType, QList<TFeeBand>& bands, QString* error = nullptr);

} // namespace Fees

// The three routines by their classic names: they read the bands on every call and return false
// when the bands cannot be read (outputs are then 0).
bool GetServerCustLJ(int resType, double a, double& dvpRate, double& dvpTotal, double& prvRate,
                     double& prvTotal);
bool GetServerCust(int resType, double a, double& dvpRate, double& dvpTotal, double& prvRate,
                   double& prvTotal);
bool GetOtherCust(int resType, double a, double& bxCust, double& tlCust, double& otherCust);
