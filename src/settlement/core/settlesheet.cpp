#include "settlesheet.h"

#include "chinesemoney.h"
#include "formats.h"

#include <cmath>

namespace SettleSheet {

QList<PageRange> Pages(int rows, int perPage)
{
    perPage = qMax(1, perPage);
    QList<PageRange> pages;
    for (int first = 0; first < rows; first += perPage)
        pages.append({first, qMin(perPage, rows - first)});
    if (pages.isEmpty())
        pages.append({0, 0});
    return pages;
}

QString PageCountText(int pages)
{
    return QStringLiteral("共 %1 页").arg(pages);
}

TRowSet RowsOf(const TRowSet& all, const PageRange* range)
{
    if (!range)
        return all;
    TRowSet page;
    page.fields = all.fields;
    page.rows = all.rows.mid(range->first, range->count);
    return page;
}

TRowSet PaddedForPrint(const TRowSet& shown)
{
    TRowSet printed = shown;
    const QVariantList blank(shown.fields.size());
    while (printed.rows.size() < PrintedLines)
        printed.rows.append(blank);
    return printed;
}

Sums SumRows(const TRowSet& rows, SettleSide side)
{
    Sums sums;
    const QString commission = side == SettleSide::Buyer ? QStringLiteral("DVPCustTotal") : QStringLiteral("PRVCustTotal");
    for (int r = 0; r < rows.rows.size(); ++r) {
        sums.price += rows.value(r, QStringLiteral("TotalB")).toDouble();
        sums.commission += rows.value(r, commission).toDouble();
        sums.insurance += rows.value(r, QStringLiteral("BXCust")).toDouble();
        sums.catalogue += rows.value(r, QStringLiteral("TLCust")).toDouble();
        sums.other += rows.value(r, QStringLiteral("OtherCust")).toDouble();
        sums.settled += rows.value(r, QStringLiteral("TotalA")).toDouble();
        ++sums.count;
    }
    return sums;
}

QString SumText(double yuan)
{
    return FormatFloat(QStringLiteral("#,###"), yuan);
}

QString SumInWords(double yuan)
{
    return MoneyToChineseUpper(RoundHalfAway(yuan, 0));
}

QMap<QString, QString> SheetTexts(const SheetInput& in)
{
    QMap<QString, QString> texts;
    texts.insert(QStringLiteral("Text3"), in.pubTitle);
    texts.insert(QStringLiteral("Text5"), in.firstBillId);
    texts.insert(QStringLiteral("Text26"), in.today.toString(QStringLiteral("yyyy-MM-dd")));
    texts.insert(QStringLiteral("Text14"), SumText(in.sums.price));
    texts.insert(QStringLiteral("Text16"), SumText(in.sums.commission));
    texts.insert(QStringLiteral("Text17"), SumText(in.sums.settled));
    texts.insert(QStringLiteral("Text24"), SumInWords(in.sums.settled));
    if (in.side == SettleSide::Buyer) {
        texts.insert(QStringLiteral("Text9"), in.firstBuyerName);
        texts.insert(QStringLiteral("Text25"), in.hpCode);
    } else {
        texts.insert(QStringLiteral("Text9"), in.consignorName);
        texts.insert(QStringLiteral("Text29"), SumText(in.sums.insurance));
        texts.insert(QStringLiteral("Text30"), SumText(in.sums.catalogue));
        texts.insert(QStringLiteral("Text31"), SumText(in.sums.other));
    }
    return texts;
}

QString LayoutFile(SettleSide side)
{
    return side == SettleSide::Buyer ? QStringLiteral("BasicExcel/JS_A.rav") : QStringLiteral("BasicExcel/JS_B.rav");
}

QString JobName(SettleSide side)
{
    return side == SettleSide::Buyer ? QStringLiteral("拍卖成交结算单（买受人）") : QStringLiteral("拍卖成交结算单（委托人）");
}

} // namespace SettleSheet
