#include "salestats.h"

#include "lottypes.h"

#include "formats.h"
#include "uDM.h"

#include <algorithm>
#include <numeric>

namespace SaleStats {

const QList<Category>& Level1()
{
    static const QList<Category> list = {
        {1, QStringLiteral("分年度"), QStringLiteral("年度"), QStringLiteral("SaleYear"), 50},
        {2, QStringLiteral("分拍品类型"), QStringLiteral("拍品类型"), QStringLiteral("ResType"), 50},
        {3, QStringLiteral("分竟得人"), QStringLiteral("竞得人"), QStringLiteral("DvpName"), 100},
        {4, QStringLiteral("分交易公告"), QStringLiteral("交易公告"), QStringLiteral("PubCode"), 80},
        {5, QStringLiteral("分提供方"), QStringLiteral("提供方"), QStringLiteral("ProvName"), 100},
    };
    return list;
}

const QList<Category>& Level2()
{
    static const QList<Category> list = {
        {1, QStringLiteral("不分类"), QString(), QString(), 0},
        {2, QStringLiteral("分年度"), QStringLiteral("年度"), QStringLiteral("SaleYear"), 50},
        {3, QStringLiteral("分季度"), QStringLiteral("季度"), QStringLiteral("SaleQuarter"), 50},
        {4, QStringLiteral("分拍品类型"), QStringLiteral("拍品类型"), QStringLiteral("ResType"), 50},
        {5, QStringLiteral("分竟得人"), QStringLiteral("竞得人"), QStringLiteral("DvpName"), 100},
        {6, QStringLiteral("分交易公告"), QStringLiteral("交易公告"), QStringLiteral("PubCode"), 80},
        {7, QStringLiteral("分提供方"), QStringLiteral("提供方"), QStringLiteral("ProvName"), 100},
    };
    return list;
}

static const Category* find(const QList<Category>& list, int tag)
{
    for (const Category& c : list)
        if (c.tag == tag)
            return &c;
    return nullptr;
}

const Category* FindLevel1(int tag) { return find(Level1(), tag); }
const Category* FindLevel2(int tag) { return find(Level2(), tag); }

Result<QString> Statement(int level1Tag, int level2Tag)
{
    const Category* c1 = FindLevel1(level1Tag);
    const Category* c2 = FindLevel2(level2Tag);
    if (!c1 || !c2)
        return Fail(QStringLiteral("unknown category"));
    if (!c2->field.isEmpty() && c2->field == c1->field)
        return Fail(SameCategoryMessage);
    // The deals are grouped by their own keys first (the index holds them all, and the
    // consignor's lot is read once per deal), then each group's name is looked up once and the
    // groups of one name are added up: two parties of one name count as one, as they always
    // have. Looking a name up for every deal made a count grow with every season of data.
    struct TLevel {
        QString key;    // of the deal row `s` (and its lot `r`)
        QString name;   // of that key, `k`
    };
    const auto level = [](const QString& field) -> TLevel {
        if (field == QLatin1String("DvpName"))
            return {QStringLiteral("s.DvpID"), QStringLiteral("(Select Name from TBuy where ID=k%1)")};
        if (field == QLatin1String("PubCode"))
            return {QStringLiteral("s.PubID"), QStringLiteral("(Select PubCode from TPubMain where ID=k%1)")};
        if (field == QLatin1String("ProvName"))
            return {QStringLiteral("r.ProvID"), QStringLiteral("(Select Name from TBuy where ID=k%1)")};
        if (field == QLatin1String("ResType"))
            return {QStringLiteral("s.ResTYpe"), QStringLiteral("k%1")};
        return {QStringLiteral("s.") + field, QStringLiteral("k%1")};
    };
    QList<TLevel> levels{level(c1->field)};
    QStringList captions{c1->caption};
    if (!c2->field.isEmpty()) {
        levels.append(level(c2->field));
        captions.append(c2->caption);
    }
    QString keys, names, group;
    bool lot = false;
    for (int i = 0; i < levels.size(); ++i) {
        const QString n = QString::number(i + 1);
        keys += levels.at(i).key + QStringLiteral(" as k") + n + QLatin1Char(',');
        names += levels.at(i).name.arg(n) + QStringLiteral(" as ") + captions.at(i) + QLatin1Char(',');
        group += (i ? QStringLiteral(",") : QString()) + n;
        lot = lot || levels.at(i).key.startsWith(QLatin1String("r."));
    }
    const QString deals = QStringLiteral("(Select ") + keys
                          + QStringLiteral("Count(*) as n,Sum(s.Total) as t,Sum((s.DVPCustTotal+s.PRVCustTotal)) as f "
                                           "from TSaleSuccess s")
                          + (lot ? QStringLiteral(" left join TRes r on r.ID=s.ResID") : QString())
                          + QStringLiteral(" where s.SaleType=1 Group by ") + group + QLatin1Char(')');
    return QStringLiteral("Select ") + names
           + QStringLiteral("Sum(n) as 宗数,Sum(t) as 成交总金额_万,Sum(f) as 服务费_元 from ") + deals
           + QStringLiteral(" Group by ") + group + QStringLiteral(" Order by ") + group;
}

Result<TRowSet> Count(TDM& dm, int level1Tag, int level2Tag)
{
    const Result<QString> sql = Statement(level1Tag, level2Tag);
    if (!sql)
        return Fail(sql.error());
    return dm.SelectRows(*sql);
}

QString IndicatorCaption(const QString& indicator)
{
    if (indicator == TotalColumn)
        return QStringLiteral("成交总金额(万)");
    if (indicator == FeeColumn)
        return QStringLiteral("服务费(元)");
    return indicator;
}

QString ValueText(const QString& indicator, double value)
{
    return FormatFloat(indicator == CountColumn ? QStringLiteral("0") : QStringLiteral("0.00"), value);
}

const QStringList& LotTypeLongNames()
{
    return ::LotTypeLongNames();
}

QString PreviewTitle(int level1Tag, int level2Tag)
{
    const Category* c1 = FindLevel1(level1Tag);
    const Category* c2 = FindLevel2(level2Tag);
    QString title = QStringLiteral("按[") + (c1 ? c1->caption : QString()) + QLatin1Char(']');
    if (c2 && !c2->field.isEmpty())
        title += QStringLiteral("和[") + c2->caption + QLatin1Char(']');
    return title + QStringLiteral("统计的土地成交信息");
}

QList<ChartPoint> ChartPoints(const TRowSet& rows, bool secondLevel, const QString& indicator)
{
    QList<ChartPoint> points;
    const int valueColumn = rows.fieldIndex(indicator);
    if (valueColumn < 0)
        return points;
    for (const QVariantList& row : rows.rows) {
        ChartPoint p;
        p.label = row.value(0).toString();
        if (secondLevel)
            p.label += row.value(1).toString();
        p.value = RoundHalfAway(row.value(valueColumn).toDouble(), 2);
        points.append(p);
    }
    return points;
}

QList<ChartPoint> CapPoints(const QList<ChartPoint>& points, int limit)
{
    if (limit < 2 || points.size() <= limit)
        return points;
    QList<int> order(points.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&points](int a, int b) { return points.at(a).value > points.at(b).value; });
    QList<bool> kept(points.size(), false);
    for (int i = 0; i < limit - 1; ++i)
        kept[order.at(i)] = true;
    QList<ChartPoint> capped;
    ChartPoint other{OtherLabel, 0};
    for (int i = 0; i < points.size(); ++i) {
        if (kept.at(i))
            capped.append(points.at(i));
        else
            other.value += points.at(i).value;
    }
    other.value = RoundHalfAway(other.value, 2);
    capped.append(other);
    return capped;
}

} // namespace SaleStats
