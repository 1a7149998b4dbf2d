#pragma once
// The rules of a settlement sheet, apart from any window: splitting the deals into pages of N
// rows, the blank lines that fill a printed sheet, the footer sums, and the named texts the
// sheet's layout prints.

#include "rowset.h"
#include "settlestore.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

struct ReportRefusal;

namespace SettleSheet {

inline constexpr int PrintedLines = 24;
inline constexpr int MinRowsPerPage = 10;
inline constexpr int MaxRowsPerPage = 100;

// One page of the list: the rows at positions [first, first + count).
struct PageRange {
    int first = 0;
    int count = 0;
};

// Pages of `perPage` rows over `rows` rows in list order; always at least one page (an empty
// list has one empty page). Pages follow row positions, so equal, empty or odd lot codes never
// split or repeat a page.
QList<PageRange> Pages(int rows, int perPage);
QString PageCountText(int pages);   // "共 n 页"

// The rows of `all` on one page (all rows when `range` is null).
TRowSet RowsOf(const TRowSet& all, const PageRange* range);

// The rows to print: `shown` followed by blank rows up to PrintedLines. Only the printout gets
// them; the list and the database never do.
TRowSet PaddedForPrint(const TRowSet& shown);

struct Sums {
    double price = 0;        // TotalB, yuan
    double commission = 0;   // DVPCustTotal (buyer) / PRVCustTotal (consignor)
    double insurance = 0;    // BXCust
    double catalogue = 0;    // TLCust
    double other = 0;        // OtherCust
    double settled = 0;      // TotalA
    int count = 0;
};
Sums SumRows(const TRowSet& rows, SettleSide side);

// A money sum as the footers and the sheet show it: "#,###" (whole yuan, grouped, empty for 0).
QString SumText(double yuan);
// The settled sum in words, read from the sum itself rounded to whole yuan as printed.
QString SumInWords(double yuan);

struct SheetInput {
    SettleSide side = SettleSide::Buyer;
    QString pubTitle;
    QString firstBillId;      // BillID of the first row shown
    QString firstBuyerName;   // BuyerName of the first row shown
    QString consignorName;    // the chosen consignor (consignor sheet)
    QString hpCode;           // the chosen paddle (buyer sheet)
    QDate today;
    Sums sums;
};
// The named texts of the sheet's first page ("Text3", "Text5", ...), only those the side prints.
QMap<QString, QString> SheetTexts(const SheetInput& input);

// The layout file of each side below the program folder.
QString LayoutFile(SettleSide side);   // "BasicExcel/JS_A.rav" / "BasicExcel/JS_B.rav"
inline const QString SheetPageName = QStringLiteral("Report1.Page1");
// What the operator reads when a sheet cannot be printed whole: "结算单不能打印！" and, on the
// next line, why in words, naming the sum or the column. `captions` names the detail columns
// by their fields ("TotalB" 成交价).
inline const QString CannotPrint = QStringLiteral("结算单不能打印！");
QString CannotPrintMessage(const ReportRefusal& why, SettleSide side, const QMap<QString, QString>& captions);
// The print job's name: the sheet's title ("拍卖成交结算单（买受人）" / "拍卖成交结算单（委托人）").
QString JobName(SettleSide side);

} // namespace SettleSheet
