#pragma once
// Deal statistics: the concluded deals (SaleType 1 of V_Sale) counted and summed by one or two
// categories chosen from a fixed table. The statement is put together from that table alone,
// never from typed text.

#include "result.h"
#include "rowset.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDM;

namespace SaleStats {

struct Category {
    int tag = 0;       // the button's tag
    QString button;    // "分年度"
    QString caption;   // "年度": the result column's name
    QString field;     // "SaleYear"
    int width = 0;     // column width in pixels
};

// Level 1: tags 1..5 (year, lot type, buyer, announcement, consignor).
const QList<Category>& Level1();
// Level 2: tag 1 "不分类" (no second level, empty field), then 2..7 (year, quarter, lot type,
// buyer, announcement, consignor).
const QList<Category>& Level2();
const Category* FindLevel1(int tag);
const Category* FindLevel2(int tag);

inline const QString SameCategoryMessage = QStringLiteral("一级分类与二级分类不能相同！");
inline const QString CountColumn = QStringLiteral("宗数");
inline const QString TotalColumn = QStringLiteral("成交总金额_万");
inline const QString FeeColumn = QStringLiteral("服务费_元");

// The statement that reads the concluded deals for two tags: each level's key (the deal's own
// value, or the party or announcement ID whose name the level shows) and the two amounts. The
// same category on both levels fails with SameCategoryMessage.
Result<QString> Statement(int level1Tag, int level2Tag);
// The count: a row per value of the levels, in the database's order of those values (an absent
// name first), with the columns named by the levels' captions, CountColumn, TotalColumn and
// FeeColumn; the same rows as grouping the deal view by the levels' fields.
Result<TRowSet> Count(TDM& dm, int level1Tag, int level2Tag);

// What the chart shows of an indicator: its caption as the table titles it ("成交总金额(万)"), and
// a value as the table shows it ("0" for the count, "0.00" for the amounts, which the chart
// rounds to 2 places), never in exponent form.
QString IndicatorCaption(const QString& indicator);
QString ValueText(const QString& indicator, double value);

// The long lot-type names the table shows for codes 0..13.
const QStringList& LotTypeLongNames();

// The preview title: "按[c1]和[c2]统计的土地成交信息" ("和[c2]" only with a second level).
QString PreviewTitle(int level1Tag, int level2Tag);

struct ChartPoint {
    QString label;
    double value = 0;
};
// One point per result row: the level-1 value, directly followed by the level-2 value when
// there is a second level; the indicator's value rounded to 2 places.
QList<ChartPoint> ChartPoints(const TRowSet& rows, bool secondLevel, const QString& indicator);

// A chart stays readable (and cheap to draw) however many rows a count returns: past `limit`
// points the largest limit-1 are kept in their order and the rest are summed into one last
// point "其他".
inline const QString OtherLabel = QStringLiteral("其他");
inline constexpr int MaxChartPoints = 30;
QList<ChartPoint> CapPoints(const QList<ChartPoint>& points, int limit = MaxChartPoints);

} // namespace SaleStats
