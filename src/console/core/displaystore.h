#pragma once
// What the audience display and the paddle self-selection window read from the database besides
// the templates: a lot's extra attributes, its start price and increment, the calculated screen
// values and the free paddles of an announcement.

#include "result.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDM;

struct TLotAttribute {
    QString ParaName, ParaValue, Unit;
};

struct TLotMoney {
    bool Found = false;   // without a lot row everything reads as 0 in 万元
    int MoneyUnit = 0;
    double MoneyStart = 0;
    double MoneyStep = 0;
};

struct TCalcFieldRow {
    QString PropertyName;
    int PropertyType = 0;   // 1: a number, formatted with FormatStr
    QString FormatStr, Unit, CalcStr;
};

namespace DisplayStore {

Result<QList<TLotAttribute>> LotAttributes(TDM& dm, int lotId);
Result<TLotMoney> LotMoney(TDM& dm, int lotId);
Result<QList<TCalcFieldRow>> CalcFields(TDM& dm);
// Enabled paddles not yet registered for the announcement, ascending.
Result<QStringList> FreePaddles(TDM& dm, int pubId);

} // namespace DisplayStore
