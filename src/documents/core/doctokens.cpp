/*
 * Builds the placeholder/value lists for the generated documents from the records DocDataStore
 * reads and the organiser's system parameters. Each builder starts from CommonTokens and appends
 * further pairs through add, which wraps each name with PlaceholderOf, so the list keeps the order
 * of the calls. Amounts are kept in 万元 and shown in the lot's unit by MoneyInUnit and wordsInUnit,
 * while the commission and fee amounts are already in yuan. Lot attributes are appended last by
 * each builder that uses them. The fee-sheet builder relies on DecideFeePayer and calls the
 * caller's question only when both fees are due.
 */
#include "doctokens.h"

#include "chinesemoney.h"
#include "formats.h"
#include "sharedstate.h"
#include "wordmodelstore.h"

namespace {

const QString kYuan = QStringLiteral("元");

// An invalid date gives an empty text; month and day are zero-padded, unlike shortDate's day.
QString longDate(const QDateTime& when)
{
    return when.isValid() ? FormatDateTimePattern(QStringLiteral("yyyy年MM月dd日"), when) : QString();
}

QString shortDate(const QDate& day)
{
    return day.isValid() ? FormatDateTimePattern(QStringLiteral("yyyy年MM月d日"), QDateTime(day, QTime(0, 0)))
                         : QString();
}

void add(TDocTokens& t, const char* name, const QString& value)
{
    t.append({PlaceholderOf(QString::fromUtf8(name)), value});
}

// An amount in 万元 in words, in the lot's unit.
QString wordsInUnit(double wan, int moneyUnit)
{
    // With unit 1, 1.5 万元 becomes "15000.00" yuan before being read in words; any other unit reads
    // the 万元 amount directly.
    return moneyUnit == 1 ? YuanInWords(FormatFloat(QStringLiteral("0.00"), wan * 10000.0)) : WanInWords(wan);
}

// The announcement's and the lot's lines shared by the highest-bid and the deal confirmation,
// from the announcement code up to the lot's name.
void addPubAndLot(TDocTokens& t, const TDocPub& pub, const TDocLot& lot)
{
    add(t, "公告号", pub.PubCode);
    add(t, "公告标题", pub.PubTitle);
    add(t, "公告日期", longDate(pub.PubDate));
    add(t, "拍卖日期", longDate(pub.SaleDate));
    add(t, "拍卖地点", pub.SaleAddress);
    add(t, "拍品类型", WordModelStore::ResTypeLongName(lot.ResType));
    add(t, "拍品编码", lot.ResCode);
    add(t, "拍卖序号", QString::number(lot.PMSort));
    add(t, "拍品名称", lot.ResName);
}

// A commission in words as a template reads it with its own "元" after the placeholder: a whole
// amount without a unit word ("叁仟", nothing for 0); an amount with 角 or 分 reads right only
// with the "元" inside, so it is given whole and takes the template's "元" with it.
TDocToken commissionWords(const char* name, const QString& yuanText)
{
    // Both branches read the same two-decimal text: "3000" becomes "3000.00" and takes the first
    // branch, while "3000.5" becomes "3000.50" and takes the second.
    const QString fixed = FormatFloat(QStringLiteral("0.00"), yuanText.toDouble());
    if (fixed.endsWith(QStringLiteral(".00")))
        return {PlaceholderOf(QString::fromUtf8(name)), NumToChineseUpper(fixed)};
    return {PlaceholderOf(QString::fromUtf8(name)), YuanInWords(fixed), true};
}

bool feeDue(double yuan)
{
    // Rounded half away from zero: 0.49 yuan rounds to 0 and is not due, 0.5 rounds to 1 and is.
    return RoundHalfAway(yuan, 0) >= 1.0;
}

} // namespace

QString YuanInWords(const QString& numberText)
{
    // A text that is not a number gives an empty result.
    bool ok = false;
    const double value = numberText.trimmed().toDouble(&ok);
    if (!ok)
        return {};
    // Read the whole part and the whole amount from the same rounded text, so that the whole
    // part's words are a prefix of the amount's words and "元" can go between them.
    const QString fixed = FormatFloat(QStringLiteral("0.00"), value);
    const qsizetype dot = fixed.indexOf(u'.');
    const QString full = NumToChineseUpper(fixed);
    const QString whole = NumToChineseUpper(dot < 0 ? fixed : fixed.left(dot));
    // The words for zero are empty, so "0" gives 零元.
    if (full.isEmpty())
        return QStringLiteral("零") + kYuan;
    // With no whole part, as in "0.5", the words are returned without 元; a full reading that does
    // not start with the whole part's words is also returned unchanged.
    if (whole.isEmpty() || !full.startsWith(whole))
        return full;
    return whole + kYuan + full.mid(whole.size());
}

QString WanInWords(double wan)
{
    // Empty words, as for 0, are replaced by 零 so the result always ends in 元.
    const QString words = MoneyWanToChinese(wan);
    return (words.isEmpty() ? QStringLiteral("零") : words) + kYuan;
}

QString MoneyInUnit(double wan, int moneyUnit)
{
    // With unit 1, 1.5 gives "15000.00元"; any other unit gives "1.5000万元".
    return moneyUnit == 1 ? FormatFloat(QStringLiteral("0.00"), wan * 10000.0) + kYuan
                          : FormatFloat(QStringLiteral("0.0000"), wan) + QStringLiteral("万元");
}

TDocTokens CommonTokens(const TSysPara& para, const QDate& today)
{
    TDocTokens t;
    // The date comes first, which SaleEnsureTokens relies on when it takes the first entry.
    add(t, "当前日期", shortDate(today));
    add(t, "主办单位名称", para.EntName);
    add(t, "主办单位地址", para.EntAddress);
    add(t, "开户银行", para.BankName);
    add(t, "银行帐号", para.BankNo);
    add(t, "所属地市", para.OrderCity);
    add(t, "地市简称", para.OrderCitySmp);
    return t;
}

TDocTokens AttributeTokens(const QList<TDocAttr>& attrs)
{
    TDocTokens t;
    // Attribute names become placeholders as they are stored, with no check against the document's
    // own names.
    for (const TDocAttr& a : attrs)
        t.append({PlaceholderOf(a.Name), a.Value});
    return t;
}

TDocTokens HighPriceTokens(const THighPriceData& bid, const TSysPara& para, const QDate& today)
{
    const TDocLot& lot = bid.Lot;
    const int unit = lot.MoneyUnit;
    TDocTokens t = CommonTokens(para, today);
    add(t, "交易序号", QString::number(bid.PMSort));
    addPubAndLot(t, bid.Pub, lot);
    add(t, "数量", FormatFloat(QStringLiteral("0.0000"), lot.Qty));
    add(t, "单位", lot.Unit);
    add(t, "起拍价", MoneyInUnit(lot.MoneyStart, unit));
    add(t, "总价", MoneyInUnit(bid.Total, unit));
    add(t, "单价", MoneyInUnit(bid.Price, unit));
    add(t, "增价幅度", MoneyInUnit(lot.MoneyStep, unit));
    // Unit-price lots (PriceStyle not 0) report the unit price as the highest bid, and total-price
    // lots the total.
    add(t, "最高应价", MoneyInUnit(lot.PriceStyle != 0 ? bid.Price : bid.Total, unit));
    add(t, "最高单价", MoneyInUnit(bid.Price, unit));
    add(t, "最高总价", MoneyInUnit(bid.Total, unit));
    add(t, "号牌", bid.HPCode);
    add(t, "最高应价号牌", bid.HPCode);
    add(t, "监督机构", bid.JDJG);
    add(t, "监督人", bid.JDR);
    add(t, "拍卖会主持人", bid.PMZC);
    add(t, "拍卖主持人", bid.ZCR);
    add(t, "最高应价人", bid.TopBidderName);
    t += AttributeTokens(bid.Attrs);
    return t;
}

TDocTokens SaleEnsureTokens(const TDealDocData& deal, const TSysPara& para, const QDate& today,
                            const QDate& contractDate)
{
    const TDocLot& lot = deal.Lot;
    const int unit = lot.MoneyUnit;
    TDocTokens common = CommonTokens(para, today);
    TDocTokens t;
    // Takes the current-date line so the contract date can follow it directly, ahead of the other
    // common lines.
    t.append(common.takeFirst());
    add(t, "合同签订日期", shortDate(contractDate));
    t += common;
    add(t, "交易序号", QString::number(deal.PMSort));
    add(t, "交易单号", deal.BillID);
    addPubAndLot(t, deal.Pub, lot);
    add(t, "提供方", lot.ProvName);
    add(t, "数量", FormatFloat(QStringLiteral("0.0000"), lot.Qty));
    add(t, "单位", lot.Unit);

    const bool byTotal = lot.PriceStyle == 0;
    // Bidding by totals on a lot without quantity leaves no unit price to state.
    const bool unitKnown = !byTotal || lot.Qty != 0.0;
    const double highest = byTotal ? deal.Total : deal.Price;
    // A total-price lot with MoneyStart 50 万元 and Qty 100 gives startUnit 0.5 万元 and startTotal
    // 50; a unit-price lot with the same values gives startUnit 50 and startTotal 5000.
    const double startUnit = !unitKnown ? 0.0 : byTotal ? lot.MoneyStart / lot.Qty : lot.MoneyStart;
    const double startTotal = byTotal ? lot.MoneyStart : lot.MoneyStart * lot.Qty;
    const double dealUnit = !unitKnown ? 0.0 : byTotal ? deal.Total / lot.Qty : deal.Price;

    QString startUnitText, startUnitWords, dealUnitText, dealUnitWords;
    // Without a known unit price, all four unit-price texts stay empty.
    if (unitKnown) {
        // In the example above startUnit is 0.5 万元, below 1, so it shows as "5000.00元".
        if (unit == 0 && byTotal && CompareWan(startUnit, 1.0) < 0) {
            // Unit prices below 10,000 yuan read better in yuan, even on a lot kept in 万元.
            const QString dealYuan = FormatFloat(QStringLiteral("0.0000"), dealUnit * 10000.0);
            startUnitText = FormatFloat(QStringLiteral("0.00"), startUnit * 10000.0) + kYuan;
            startUnitWords = YuanInWords(FormatFloat(QStringLiteral("0.0000"), startUnit * 10000.0));
            dealUnitText = dealYuan + kYuan;
            dealUnitWords = YuanInWords(dealYuan);
        } else {
            startUnitText = MoneyInUnit(startUnit, unit);
            startUnitWords = wordsInUnit(startUnit, unit);
            dealUnitText = MoneyInUnit(dealUnit, unit);
            dealUnitWords = wordsInUnit(dealUnit, unit);
        }
    }

    add(t, "起拍价", MoneyInUnit(lot.MoneyStart, unit));
    add(t, "总价", MoneyInUnit(deal.Total, unit));
    add(t, "单价", MoneyInUnit(deal.Price, unit));
    add(t, "增价幅度", MoneyInUnit(lot.MoneyStep, unit));
    add(t, "最高应价", MoneyInUnit(highest, unit));
    add(t, "起始单价", startUnitText);
    add(t, "起始单价大写", startUnitWords);
    add(t, "起始总价", MoneyInUnit(startTotal, unit));
    add(t, "起始总价大写", wordsInUnit(startTotal, unit));
    add(t, "成交单价", dealUnitText);
    add(t, "成交单价大写", dealUnitWords);
    add(t, "最高单价", MoneyInUnit(deal.Price, unit));
    add(t, "最高总价", MoneyInUnit(deal.Total, unit));
    add(t, "成交总价", MoneyInUnit(deal.Total, unit));
    add(t, "成交总价大写", wordsInUnit(deal.Total, unit));

    add(t, "号牌", deal.HPCode);
    add(t, "最高应价号牌", deal.HPCode);
    add(t, "竞得人", deal.BuyerName);
    // Fees are formatted as yuan whatever the lot's MoneyUnit is.
    const QString buyerFee = FormatFloat(QStringLiteral("0.00"), deal.DVPCustTotal);
    const QString consignorFee = FormatFloat(QStringLiteral("0.00"), deal.PRVCustTotal);
    add(t, "竞买人佣金比例", FormatFloat(QStringLiteral("0.00"), deal.DVPCustRate * 100.0) + QStringLiteral("%"));
    add(t, "竞买人佣金金额", buyerFee);
    t.append(commissionWords("竞买人佣金金额大写", buyerFee));
    add(t, "提供方佣金比例", FormatFloat(QStringLiteral("0.00"), deal.PRVCustRate * 100.0) + QStringLiteral("%"));
    add(t, "提供方佣金金额", consignorFee);
    t.append(commissionWords("提供方佣金金额大写", consignorFee));
    t += AttributeTokens(deal.Attrs);
    return t;
}

TDocTokens RegisterNoticeTokens(const TRegisterNoticeData& reg, const TSysPara& para, const QDate& today,
                                const QString& venue)
{
    // Joins with a full-width comma and skips nothing, so all-empty codes join to an empty text.
    auto joined = [](const QStringList& items) {
        QString out;
        for (const QString& item : items) {
            if (!out.isEmpty())
                out += QStringLiteral("，");
            out += item;
        }
        return out;
    };
    QString applicants = reg.BidderName;
    // The main bidder always comes first, with joint bidders after it separated by an ASCII comma.
    for (const QString& joint : reg.JointBidders)
        applicants += u',' + joint;
    QString codes = joined(reg.LotCodes);
    QString names = joined(reg.LotNames);
    // No codes counts as a registration for every lot: the code reads 全部 and the names stay empty.
    if (codes.isEmpty()) {
        codes = QStringLiteral("全部");
        names.clear();
    }

    TDocTokens t = CommonTokens(para, today);
    add(t, "报名人", applicants);
    add(t, "拍品编码", codes);
    add(t, "拍品名称", names);
    add(t, "拍品类型", WordModelStore::ResTypeLongName(reg.LotType));
    add(t, "公告号", reg.Pub.PubCode);
    add(t, "公告标题", reg.Pub.PubTitle);
    add(t, "公告日期", longDate(reg.Pub.PubDate));
    add(t, "拍卖日期", longDate(reg.Pub.SaleDate));
    // The venue is the caller's text and is used in place of the announcement's SaleAddress.
    add(t, "拍卖地点", venue);
    add(t, "号牌", reg.HPCode);
    return t;
}

TFeePayer DecideFeePayer(const TDealDocData& deal)
{
    const bool buyer = feeDue(deal.DVPCustTotal);
    const bool consignor = feeDue(deal.PRVCustTotal);
    // When neither fee is due the result is Consignor, the same as when only the consignor's fee
    // is due.
    if (buyer && consignor)
        return TFeePayer::Ask;
    return buyer ? TFeePayer::Buyer : TFeePayer::Consignor;
}

TDocTokens ServerCustTokens(const TDealDocData& deal, const TSysPara& para, const QDate& today,
                            const std::function<bool()>& askBuyerPays)
{
    const TDocLot& lot = deal.Lot;
    TDocTokens t = CommonTokens(para, today);
    add(t, "拍品编码", lot.ResCode);
    add(t, "拍品名称", lot.ResName);
    add(t, "拍品类型", WordModelStore::ResTypeLongName(lot.ResType));
    add(t, "公告号", deal.Pub.PubCode);
    add(t, "公告标题", deal.Pub.PubTitle);
    add(t, "公告日期", longDate(deal.Pub.PubDate));
    add(t, "拍卖日期", longDate(deal.Pub.SaleDate));
    add(t, "拍卖地点", deal.Pub.SaleAddress);
    add(t, "号牌", deal.HPCode);
    add(t, "成交金额", MoneyInUnit(deal.Total, lot.MoneyUnit));
    add(t, "成交金额大写", wordsInUnit(deal.Total, lot.MoneyUnit));

    TFeePayer payer = DecideFeePayer(deal);
    if (payer == TFeePayer::Ask)
        payer = askBuyerPays && askBuyerPays() ? TFeePayer::Buyer : TFeePayer::Consignor;
    const bool buyer = payer == TFeePayer::Buyer;
    const QString fee = FormatFloat(QStringLiteral("0.00"), buyer ? deal.DVPCustTotal : deal.PRVCustTotal);
    // The paying party's name is the buyer's name for the buyer and the lot's consignor name
    // otherwise, which stays empty when the lot has no consignor.
    add(t, "缴款单位", buyer ? deal.BuyerName : lot.ProvName);
    add(t, "缴纳金额", fee + kYuan);
    add(t, "缴纳金额大写", YuanInWords(fee));
    t += AttributeTokens(deal.Attrs);
    return t;
}
