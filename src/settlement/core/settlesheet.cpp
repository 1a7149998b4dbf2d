/*
 * Works out a settlement sheet's content outside any window. Pages splits the list into position
 * ranges, RowsOf takes one range, and PaddedForPrint adds blank lines for the printout only.
 * SumRows totals the rows once per side, and SheetTexts turns those totals and the header data
 * into the layout's named texts through SumText and SumInWords. CannotPrintMessage turns a
 * layout's ReportRefusal into the operator's two-line message.
 */
#include "settlesheet.h"

#include "chinesemoney.h"
#include "formats.h"
#include "reportlayout.h"

#include <cmath>

namespace SettleSheet {

QList<PageRange> Pages(int rows, int perPage)
{
    // Clamping to at least 1 keeps the loop advancing; with 0 or a negative value it would never
    // end. For example, 25 rows at 10 per page give {0,10}, {10,10}, {20,5}.
    perPage = qMax(1, perPage);
    QList<PageRange> pages;
    for (int first = 0; first < rows; first += perPage)
        pages.append({first, qMin(perPage, rows - first)});
    // With zero rows the loop never runs, so a single {0,0} page keeps every caller's page list
    // non-empty.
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
    // QList::mid clips at the end, so a range past the last row yields fewer rows or none rather
    // than failing.
    page.rows = all.rows.mid(range->first, range->count);
    return page;
}

TRowSet PaddedForPrint(const TRowSet& shown)
{
    TRowSet printed = shown;
    // Each blank row has one null QVariant per field, so it lines up with the real columns. A page
    // already at or past PrintedLines gets no blank rows.
    const QVariantList blank(shown.fields.size());
    while (printed.rows.size() < PrintedLines)
        printed.rows.append(blank);
    return printed;
}

Sums SumRows(const TRowSet& rows, SettleSide side)
{
    Sums sums;
    // Only the commission column depends on the side; the other five sums read the same columns
    // for buyer and consignor.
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
    // The sum is rounded to whole yuan before it is spelled out, so 1234.5 is read as 1235.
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
    // Text9 names the buyer or the consignor. Only the buyer sheet gets the paddle in Text25, and
    // only the consignor sheet gets the insurance, catalogue and other-fee sums.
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

QString CannotPrintMessage(const ReportRefusal& why, SettleSide side, const QMap<QString, QString>& captions)
{
    // The sums of the sheet's named texts, by what they add up.
    const QMap<QString, QString> sums = {
        {QStringLiteral("Text14"), QStringLiteral("成交价合计")},
        {QStringLiteral("Text16"), QStringLiteral("佣金合计")},
        {QStringLiteral("Text17"), side == SettleSide::Buyer ? QStringLiteral("总价合计") : QStringLiteral("结算金额合计")},
        {QStringLiteral("Text29"), QStringLiteral("保险费合计")},
        {QStringLiteral("Text30"), QStringLiteral("图录费合计")},
        {QStringLiteral("Text31"), QStringLiteral("其它费合计")}};
    QString cause;
    switch (why.cause) {
    case ReportRefusal::Cause::NoPage:
        cause = QStringLiteral("结算单格式文件中没有“%1”页。").arg(why.text);
        break;
    case ReportRefusal::Cause::TextTooLong:
        // For a field missing from `sums`, value() returns an empty string, so the message starts
        // directly with the quoted text.
        cause = sums.value(why.field) + QStringLiteral("“%1”比结算单格式为它留出的位置宽，缩到最小字号也放不下。").arg(why.text);
        break;
    case ReportRefusal::Cause::CellTooLong:
        cause = QStringLiteral("“%1”比结算单的“%2”栏宽，缩到最小字号也放不下。")
                    .arg(why.text, captions.value(why.field, why.field));
        break;
    case ReportRefusal::Cause::TooTall: {
        // The whole text would make the message as long as the sheet.
        const QString start = why.text.size() > 20 ? why.text.left(20) + QChar(0x2026) : why.text;
        cause = QStringLiteral("“%1”折行后比一页结算单还高，放不下。").arg(start);
        break;
    }
    case ReportRefusal::Cause::None:
        // With no cause, the message is the bare headline, with no second line.
        return CannotPrint;
    }
    return CannotPrint + QLatin1Char('\n') + cause;
}

QString JobName(SettleSide side)
{
    return side == SettleSide::Buyer ? QStringLiteral("拍卖成交结算单（买受人）") : QStringLiteral("拍卖成交结算单（委托人）");
}

} // namespace SettleSheet
