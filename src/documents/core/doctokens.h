#pragma once
// The values each generated document fills its placeholders with: one builder per document,
// records in, placeholder/value pairs out, in the order the document lists them. Nothing here
// reads the database or shows a window.

#include "docdatastore.h"
#include "placeholderfill.h"

#include <QDate>
#include <functional>

struct TSysPara;

// An amount in yuan given as a number text, in upper-case Chinese with "元" after the whole
// part: "12345.67" gives "壹万贰仟叁佰肆拾伍元陆角柒分", "0.5" gives "伍角", "0" gives "零元".
QString YuanInWords(const QString& numberText);
// An amount in 万元 read in whole yuan, followed by "元": 500.25 gives "伍佰万贰仟伍佰元".
QString WanInWords(double wan);

// An amount in 万元 shown in the lot's unit: "0.0000" + "万元", or (unit 1) × 10000 "0.00" + "元".
QString MoneyInUnit(double wan, int moneyUnit);

// The organiser's lines every document starts with: date, name, address, bank, account, city and
// the city's short name.
TDocTokens CommonTokens(const TSysPara& para, const QDate& today);

// The lot's attributes as placeholder lines, after a document's own lines.
TDocTokens AttributeTokens(const QList<TDocAttr>& attrs);

TDocTokens HighPriceTokens(const THighPriceData& bid, const TSysPara& para, const QDate& today);

TDocTokens SaleEnsureTokens(const TDealDocData& deal, const TSysPara& para, const QDate& today,
                            const QDate& contractDate);

TDocTokens RegisterNoticeTokens(const TRegisterNoticeData& reg, const TSysPara& para, const QDate& today,
                                const QString& venue);

// Who pays the service fee the sheet is made for.
enum class TFeePayer { Buyer, Consignor, Ask };
// Buyer when only the buyer's fee is due, Ask when both are, otherwise the consignor. A fee is
// due when it comes to at least one whole yuan.
TFeePayer DecideFeePayer(const TDealDocData& deal);

// `askBuyerPays` is called only when both fees are due; true makes the sheet the buyer's.
TDocTokens ServerCustTokens(const TDealDocData& deal, const TSysPara& para, const QDate& today,
                            const std::function<bool()>& askBuyerPays);
