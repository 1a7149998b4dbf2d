#pragma once
// Upper-case Chinese numeral texts printed beside amounts on contracts and settlement sheets.
// Pure functions: no state, no files, no database.

#include <QString>

// The numeral text of a number given as text, with 角 and 分 for the decimals and no currency
// word: "12345.67" gives "壹万贰仟叁佰肆拾伍陆角柒分", "0" the empty text, "-5" gives "欠伍".
// Text that is not a number gives the empty text.
QString NumToChineseUpper(const QString& numberText);

// An amount in 万元 read in yuan, with the words 亿 and 万 and without the final "元", which the
// caller appends: 12345 gives "壹亿贰仟叁佰肆拾伍万", 12.3456 gives "壹拾贰万叁仟肆佰伍拾陆",
// 0 the empty text. Worked out from the amount in whole yuan, so a fraction that rounds up
// carries into the 万 (12.99999 gives "壹拾叁万").
QString MoneyWanToChinese(double wan);

// The cheque text of an amount in yuan, from 亿 down to 分, always ending with "整":
// 1680.32 gives "壹仟陆佰捌拾元零叁角贰分整", 0 gives "零元整". Amounts below 0 get "负" in
// front; amounts of 1,000,000,000,000 yuan or more (or not finite) give the empty text.
QString MoneyToChineseUpper(double yuan);
