#include "resultstable.h"

#include "formats.h"
#include "uDM.h"

#include <QDebug>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

struct LotRow {
    int id = 0;
    QString pmSort, resCode, resName, unit;
    double qty = 0, moneyStart = 0;
    int priceStyle = 0, moneyUnit = 0, saleStu = 0;
    // The lot's result row, when it has one.
    double price = 0, total = 0;
    QString buyer, count;
};

QString money(double wan, bool inWan)
{
    return inWan ? RoundedText(wan, 4) + u'万' : RoundedText(wan * 10000.0, 2) + u'元';
}

QString statusText(int saleStu)
{
    switch (saleStu) {
    case 0: return QStringLiteral("待交易");
    case 1: return QStringLiteral("成交");
    case 2: return QStringLiteral("流拍");
    case 3: return QStringLiteral("撤消");
    default: return {};
    }
}

} // namespace

namespace ResultsTable {

const QStringList& Headings()
{
    static const QStringList h = {
        QStringLiteral("拍卖序号"), QStringLiteral("拍品编码"), QStringLiteral("拍品名称"), QStringLiteral("数量"),
        QStringLiteral("单位"), QStringLiteral("起始|单价"), QStringLiteral("起始|总价"), QStringLiteral("成交|单价"),
        QStringLiteral("成交|总价"), QStringLiteral("竞价次数"), QStringLiteral("交易结果"), QStringLiteral("竞得人")};
    return h;
}

const QList<int>& ColumnWidths()
{
    static const QList<int> w = {36, 73, 174, 74, 41, 74, 78, 74, 87, 38, 54, 100};
    return w;
}

Qt::Alignment ColumnAlignment(int column)
{
    switch (column) {
    case 0: case 4: return Qt::AlignHCenter;
    case 3: case 5: case 6: case 7: case 8: case 9: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

bool WholeValues(int column)
{
    switch (column) {
    case 0: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
        return true;
    default:
        return false;
    }
}

Data Build(TDM& dm, int pubId)
{
    Data out;
    out.title = dm.GetDataBySQL(QStringLiteral("Select PMHName from TPubMain where ID=?"), {pubId})
                + QStringLiteral("拍卖成果汇总表");

    // Two statements for the whole table, however many lots: the lots, then the result row of
    // each lot that has one. Rows are taken straight from the statement into the lots: a row set
    // in between would copy every cell of a table of thousands of lots once more.
    QList<LotRow> list;
    {
        auto q = dm.Select(QStringLiteral("Select ID, PMSort, ResCode, ResName, Qty, Unit, PriceStyle, "
                                          "MoneyStart, MoneyUnit, SaleStu from TRes "
                                          "where SaleStu<3 and PubID=? order by PMSort, ID"),
                           {pubId});
        if (!q)
            return out;
        while (q->next()) {
            LotRow& r = list.emplace_back();
            r.id = q->value(0).toInt();
            r.pmSort = q->value(1).toString();
            r.resCode = q->value(2).toString();
            r.resName = q->value(3).toString();
            r.qty = q->value(4).toDouble();
            r.unit = q->value(5).toString();
            r.priceStyle = q->value(6).toInt();
            r.moneyStart = q->value(7).toDouble();
            r.moneyUnit = q->value(8).toInt();
            r.saleStu = q->value(9).toInt();
        }
        // Half a list is not a list.
        if (q->lastError().isValid()) {
            qWarning() << "results table: lots not read:" << q->lastError().text();
            return out;
        }
    }
    out.lotCount = int(list.size());
    if (list.isEmpty())
        return out;

    // A re-auctioned lot has an older no-sale row beside its sale; an abandoned deal stays as a
    // row of its own: the sale wins, otherwise the newest row. The bid count and the buyer go with
    // that row; a lot without one shows neither. The row is picked in one pass over the
    // announcement's index: with a single max() SQLite takes the other columns from the row that
    // holds it, and the key puts any sale above every other row, then the newest first.
    QHash<int, qsizetype> rowOfLot;
    rowOfLot.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        rowOfLot.insert(list.at(i).id, i);
    {
        auto q = dm.Select(QStringLiteral(
                               "select p.ResID, p.Price, p.Total, "
                               "  coalesce((select b.Name from TBuy b where b.ID=p.DvpID), p.DvpName, ''), "
                               "  (select count(*) from TSaleDetailed d where d.ResID=p.ResID) "
                               "from (select s.ResID, s.Price, s.Total, s.DvpID, s.DvpName, "
                               "        max((s.SaleType=1) * 1099511627776 + s.ID) "
                               "      from TSaleSuccess s where s.PubID=? group by s.ResID) p"),
                           {pubId});
        if (!q)
            return out;
        while (q->next()) {
            const auto it = rowOfLot.constFind(q->value(0).toInt());
            if (it == rowOfLot.cend())
                continue;   // a withdrawn lot
            LotRow& r = list[*it];
            r.price = q->value(1).toDouble();
            r.total = q->value(2).toDouble();
            r.buyer = q->value(3).toString();
            r.count = QString::number(q->value(4).toLongLong());
        }
        if (q->lastError().isValid()) {
            qWarning() << "results table: results not read:" << q->lastError().text();
            return out;
        }
    }

    out.rows.reserve(list.size() + 1);
    qint64 startSum = 0, dealSum = 0;   // whole units of 0.0001 万元
    int dealt = 0;
    bool anyWan = false;
    for (const LotRow& lot : std::as_const(list)) {
        const bool inWan = lot.moneyUnit == 0;
        anyWan = anyWan || inWan;
        QString startUnit;
        double startTotal = 0;
        if (lot.priceStyle == 1) {
            startUnit = money(lot.moneyStart, inWan);
            startTotal = lot.qty * lot.moneyStart;
        } else {
            // A lot priced by its total with no quantity has no unit price to show.
            if (lot.qty != 0)
                startUnit = money(lot.moneyStart / lot.qty, inWan);
            startTotal = lot.moneyStart;
        }
        QStringList& row = out.rows.emplace_back();
        row.reserve(ColumnCount);
        row << lot.pmSort << lot.resCode << lot.resName << RoundedText(lot.qty, 4) << lot.unit << startUnit
            << money(startTotal, inWan) << money(lot.price, inWan) << money(lot.total, inWan) << lot.count
            << statusText(lot.saleStu) << lot.buyer;

        startSum += WanToUnits(startTotal);
        if (lot.saleStu == 1) {
            ++dealt;
            dealSum += WanToUnits(lot.total);
        }
    }

    QStringList totals(ColumnCount);
    totals[0] = QStringLiteral("合计");
    totals[2] = QStringLiteral("成交率:")
                + FormatFloat(QStringLiteral("0.00"), double(dealt) / double(list.size()) * 100.0) + u'%';
    totals[6] = money(UnitsToWan(startSum), anyWan);
    totals[8] = money(UnitsToWan(dealSum), anyWan);
    out.rows.append(totals);
    out.hasTotals = true;
    return out;
}

} // namespace ResultsTable
