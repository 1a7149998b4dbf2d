#include "resultsstore.h"

#include "directrows.h"
#include "formats.h"
#include "likefilter.h"
#include "uDM.h"

#include <QHash>
#include <QSet>

namespace ResultsStore {

namespace {

// The first and the last time (excluded) of the filter's days. Stored times are "yyyy-MM-dd
// hh:mm:ss": a bare day sorts before every time of that day, so the end day is included whole
// and the next day's midnight is not.
SqlParams dayBounds(const TResultsFilter& filter)
{
    return {filter.Start.toString(QStringLiteral("yyyy-MM-dd")), filter.End.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
}

// The conditions of the filter after "from TSaleSuccess s", with their values.
QString filterClause(const TResultsFilter& filter, SqlParams& params)
{
    QString sql = QStringLiteral(" where s.OcrTime>=? and s.OcrTime<?");
    params = dayBounds(filter);
    if (filter.ResType >= 0) {
        sql += QStringLiteral(" and s.ResTYpe=?");
        params.append(filter.ResType);
    }
    if (filter.SaleType > 0) {
        sql += QStringLiteral(" and s.SaleType=?");
        params.append(filter.SaleType);
    }
    // The name conditions are asked of each row in the date range, never of every party or lot.
    if (!filter.Buyer.isEmpty()) {
        sql += QStringLiteral(" and exists (Select 1 from TBuy b where b.ID=s.DvpID and (b.Name like ?") +
               LikeEscapeClause + QStringLiteral(" Or b.[Code] like ?") + LikeEscapeClause + QStringLiteral("))");
        const QString p = LikeContains(filter.Buyer);
        params << p << p;
    }
    if (!filter.CodeOrName.isEmpty()) {
        sql += QStringLiteral(" and (s.ResCode like ?") + LikeEscapeClause +
               QStringLiteral(" Or exists (Select 1 from TRes r where r.ID=s.ResID and r.ResName like ?") +
               LikeEscapeClause + QStringLiteral("))");
        const QString p = LikeContains(filter.CodeOrName);
        params << p << p;
    }
    return sql;
}

// The columns listed, as the list has always had them: the row's own, then the names looked up
// for it. The row's own DvpName column is left out: the buyer's name is shown under that name,
// and two columns of one name would hide it.
struct TListedColumn {
    const char* name;
    // A name looked up for the row: the column of the table whose row the key names. Null: the
    // row's own column of that name.
    const char* table = nullptr;
    const char* column = nullptr;
    const char* key = nullptr;
};
constexpr TListedColumn ListedColumns[] = {
    {"ID"}, {"BillID"}, {"PubID"}, {"PMSort"}, {"ResID"}, {"ResCode"}, {"ResTYpe"}, {"SaleType"}, {"DvpID"},
    {"HpCode"}, {"Qty"}, {"Price"}, {"Total"}, {"OcrTime"}, {"SaleYear"}, {"SaleMonth"}, {"SaleQuarter"},
    {"DVPCustRate"}, {"DVPCustTotal"}, {"PRVCustRate"}, {"PRVCustTotal"}, {"BXCust"}, {"TLCust"}, {"OtherCust"},
    {"PubCode", "TPubMain", "PubCode", "PubID"},
    {"DvpName", "TBuy", "[Name]", "DvpID"},
    {"ResName", "TRes", "ResName", "ResID"},
    {"Unit", "TRes", "Unit", "ResID"},
};

QString columnExpression(const TListedColumn& c)
{
    if (!c.table)
        return QStringLiteral("s.") + QLatin1String(c.name);
    return QStringLiteral("(Select %1 from %2 where ID=s.%3) as %4")
        .arg(QLatin1String(c.column), QLatin1String(c.table), QLatin1String(c.key), QLatin1String(c.name));
}

QString selectList()
{
    QStringList out;
    for (const TListedColumn& c : ListedColumns)
        out.append(columnExpression(c));
    return out.join(QStringLiteral(", "));
}

// How the rows of the filter are reached, newest ID first. A range that holds many deals, with
// few deals after it (every season, the last months), is read down the table's own key from
// the newest row, stopping at the limit; a smaller range, or one far back, through the time
// index, its IDs sorted. Both give the same rows in the same order.
QString tableFor(const TResultsFilter& filter)
{
    constexpr int Many = 2000;
    const SqlParams days = dayBounds(filter);
    const DbLookup r = DM->LookupValue(
        QStringLiteral("select exists (select 1 from TSaleSuccess where OcrTime>=? and OcrTime<? limit 1 offset ?), "
                       "exists (select 1 from TSaleSuccess where OcrTime>=? limit 1 offset ?)"),
        {days.at(0), days.at(1), Many - 1, days.at(1), Many - 1});
    const bool byKey = r.ok && r.row.value(0).toInt() == 1 && r.row.value(1).toInt() == 0;
    return byKey ? QStringLiteral(" from TSaleSuccess s not indexed") : QStringLiteral(" from TSaleSuccess s");
}

} // namespace

Result<TRowSet> List(const TResultsFilter& filter, int limit, int beforeId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // The page's rows are picked first, by their IDs alone, and only they get their names: looked
    // up in the one statement, every deal of the range would have its names read before the
    // newest ones are kept.
    SqlParams params;
    QString page = QStringLiteral("select s.ID") + tableFor(filter) + filterClause(filter, params);
    if (beforeId > 0) {
        page += QStringLiteral(" and s.ID<?");
        params.append(beforeId);
    }
    page += QStringLiteral(" Order by s.ID desc");
    if (limit > 0) {
        page += QStringLiteral(" Limit ?");
        params.append(limit);
    }
    return DM->SelectRows(QStringLiteral("select ") + selectList() + QStringLiteral(" from TSaleSuccess s where s.ID in (") +
                              page + QStringLiteral(") Order by s.ID desc"),
                          params);
}

Result<TSortValues> SortValues(const TResultsFilter& filter, const QString& field)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    const TListedColumn* column = nullptr;
    for (const TListedColumn& c : ListedColumns)
        if (field.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            column = &c;
    if (!column)
        return Fail(QStringLiteral("no listed column %1").arg(field));
    // Every row of the filter is read: straight from the database, by columns rather than a
    // list for each row, and a looked-up name by its key, the name itself read once for all the
    // rows of that key (over every season, a party's name for each of its deals).
    SqlParams params;
    const QString sql = QStringLiteral("select s.ID, s.") + QLatin1String(column->table ? column->key : column->name) +
                        tableFor(filter) + filterClause(filter, params) + QStringLiteral(" Order by s.ID desc");
    const Result<QList<QVariantList>> read = SelectColumnsDirect(*DM, sql, params);
    if (!read)
        return Fail(read.error());
    TSortValues out;
    out.ids.reserve(read->at(0).size());
    for (const QVariant& id : read->at(0))
        out.ids.append(id.toInt());
    out.values = read->at(1);
    if (!column->table)
        return out;
    QSet<qint64> keys;
    for (const QVariant& key : std::as_const(out.values))
        if (!key.isNull())
            keys.insert(key.toLongLong());
    QStringList list;
    list.reserve(keys.size());
    for (const qint64 key : std::as_const(keys))
        list.append(QString::number(key));
    const Result<QList<QVariantList>> names = SelectColumnsDirect(
        *DM, QStringLiteral("select t.ID, t.%1 from json_each(?) j join %2 t on t.ID=j.value")
                 .arg(QLatin1String(column->column), QLatin1String(column->table)),
        {QLatin1Char('[') + list.join(u',') + QLatin1Char(']')});
    if (!names)
        return Fail(names.error());
    QHash<qint64, QVariant> nameOf;
    nameOf.reserve(names->at(0).size());
    for (qsizetype i = 0; i < names->at(0).size(); ++i)
        nameOf.insert(names->at(0).at(i).toLongLong(), names->at(1).at(i));
    // A key that names no row has no name, as the list's own statement gives it.
    const QVariant none = NullValue();
    for (QVariant& value : out.values)
        value = value.isNull() ? none : nameOf.value(value.toLongLong(), none);
    return out;
}

Result<TRowSet> Rows(const QList<int>& ids)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    QStringList keys;
    keys.reserve(ids.size());
    for (int id : ids)
        keys.append(QString::number(id));
    Result<TRowSet> read = DM->SelectRows(QStringLiteral("select ") + selectList() +
                                              QStringLiteral(" from TSaleSuccess s where s.ID in (select value from json_each(?))"),
                                          {QLatin1Char('[') + keys.join(u',') + QLatin1Char(']')});
    if (!read)
        return read;
    QHash<int, qsizetype> at;
    for (qsizetype i = 0; i < read->rows.size(); ++i)
        at.insert(read->rows.at(i).value(0).toInt(), i);
    TRowSet out;
    out.fields = read->fields;
    out.rows.reserve(read->rows.size());
    for (int id : ids)
        if (const auto i = at.constFind(id); i != at.constEnd())
            out.rows.append(read->rows.at(*i));
    return out;
}

Result<TResultsTotals> Totals(const TResultsFilter& filter)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // Each amount rounded to 0.0001 before it is added, as the list's own footer adds them.
    QString sql = QStringLiteral(
        "select Count(*), Sum(CAST(round(s.Total*10000) AS INTEGER)), "
        "Sum(CAST(round(s.DVPCustTotal*10000) AS INTEGER)), Sum(CAST(round(s.PRVCustTotal*10000) AS INTEGER)) "
        "from TSaleSuccess s");
    SqlParams params;
    sql += filterClause(filter, params);
    const DbLookup r = DM->LookupValue(sql, params);
    if (!r.ok)
        return Fail(r.error);
    TResultsTotals t;
    t.Count = r.row.value(0).toLongLong();
    t.Total = UnitsToWan(r.row.value(1).toLongLong());
    t.BuyerFee = UnitsToWan(r.row.value(2).toLongLong());
    t.ConsignorFee = UnitsToWan(r.row.value(3).toLongLong());
    return t;
}

Result<TRowSet> Bids(int pubId, int resId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    return DM->SelectRows(QStringLiteral("Select * from TSaleDetailed where PubID=? And ResID=? Order by OcrOrder Desc"),
                          {pubId, resId});
}

namespace {

struct TSaleState {
    int ResID = -1;
    int SaleType = 0;
};

Result<TSaleState> readState(int saleId)
{
    const DbLookup r = DM->LookupValue(QStringLiteral("Select ResID, SaleType from TSaleSuccess where ID=?"), {saleId});
    if (!r.ok)
        return Fail(r.error);
    if (!r.found)
        return Fail(QStringLiteral("result row %1 not found").arg(saleId));
    return TSaleState{r.row.at(0).toInt(), r.row.at(1).toInt()};
}

// Sets the row's result and its lot's status in the open transaction.
Status setBoth(int saleId, int saleType, int resId, int saleStu)
{
    QString error;
    if (!DM->Exec(QStringLiteral("Update TSaleSuccess Set SaleType=? where ID=?"), {saleType, saleId}, &error))
        return Fail(error);
    int changed = 0;
    if (!DM->Exec(QStringLiteral("Update TRes Set SaleStu=? where ID=?"), {saleStu, resId}, &error, nullptr, &changed))
        return Fail(error);
    if (changed != 1)
        return Fail(QStringLiteral("lot %1 not found").arg(resId));
    return {};
}

} // namespace

Status Abandon(int saleId)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    DbTransaction trans(*DM);
    if (!trans.ok())
        return Fail(trans.error());
    const Result<TSaleState> state = readState(saleId);
    if (!state)
        return Fail(state.error());
    if (state->SaleType != 1)
        return Fail(QStringLiteral("result row %1 is not a deal").arg(saleId));
    if (const Status s = setBoth(saleId, 3, state->ResID, 0); !s)
        return s;
    if (!trans.Commit())
        return Fail(trans.error());
    return {};
}

Status Restore(int saleId, RestoreRefusal* refusal)
{
    auto refuse = [refusal](RestoreRefusal why, const QString& text) -> Status {
        if (refusal)
            *refusal = why;
        return Fail(text);
    };
    if (refusal)
        *refusal = RestoreRefusal::None;
    if (!DM)
        return Fail(QStringLiteral("no database"));
    DbTransaction trans(*DM);
    if (!trans.ok())
        return Fail(trans.error());
    const Result<TSaleState> state = readState(saleId);
    if (!state)
        return Fail(state.error());
    if (state->SaleType != 3)
        return refuse(RestoreRefusal::NotAbandoned, QStringLiteral("result row %1 is not abandoned").arg(saleId));
    const DbLookup lot = DM->LookupValue(
        QStringLiteral("Select SaleStu, (Select Count(*) from TSaleSuccess where ResID=TRes.ID and ID>?) "
                       "from TRes where ID=?"),
        {saleId, state->ResID});
    if (!lot.ok)
        return Fail(lot.error);
    if (!lot.found)
        return Fail(QStringLiteral("lot %1 not found").arg(state->ResID));
    if (lot.row.at(1).toInt() > 0)
        return refuse(RestoreRefusal::LaterResult, QStringLiteral("lot %1 has a later result").arg(state->ResID));
    if (lot.row.at(0).toInt() != 0)
        return refuse(RestoreRefusal::LotNotPending, QStringLiteral("lot %1 is not pending").arg(state->ResID));
    if (const Status s = setBoth(saleId, 1, state->ResID, 1); !s)
        return s;
    if (!trans.Commit())
        return Fail(trans.error());
    return {};
}

} // namespace ResultsStore
