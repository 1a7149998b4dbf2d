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
    // The deal rows are read on their own; a name is looked up only when a level groups by it
    // (joining every name to every deal, as the deal view does, doubles the time of a count).
    const auto source = [](const QString& field) -> QString {
        if (field == QLatin1String("DvpName"))
            return QStringLiteral("(Select Name from TBuy where ID=s.DvpID)");
        if (field == QLatin1String("PubCode"))
            return QStringLiteral("(Select PubCode from TPubMain where ID=s.PubID)");
        if (field == QLatin1String("ProvName"))
            return QStringLiteral("(Select Name from TBuy where ID=(Select ProvID from TRes where ID=s.ResID))");
        if (field == QLatin1String("ResType"))
            return QStringLiteral("s.ResTYpe");
        return QStringLiteral("s.") + field;
    };
    QString select = QStringLiteral("Select ") + source(c1->field) + QStringLiteral(" as ") + c1->caption;
    QString group = QStringLiteral("1");
    if (!c2->field.isEmpty()) {
        select += QLatin1Char(',') + source(c2->field) + QStringLiteral(" as ") + c2->caption;
        group += QStringLiteral(",2");
    }
    return select + QStringLiteral(",Count(*) as 宗数,Sum(s.Total) as 成交总金额_万")
           + QStringLiteral(",Sum((s.DVPCustTotal+s.PRVCustTotal)) as 服务费_元")
           + QStringLiteral(" from TSaleSuccess s where s.SaleType=1 Group by ") + group + QStringLiteral(" Order by ")
           + group;
}

Result<TRowSet> Count(TDM& dm, int level1Tag, int level2Tag)
{
    const Result<QString> sql = Statement(level1Tag, level2Tag);
    if (!sql)
        return Fail(sql.error());
    return dm.SelectRows(*sql);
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
