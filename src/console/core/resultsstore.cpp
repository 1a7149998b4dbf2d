#include "resultsstore.h"

#include "formats.h"
#include "likefilter.h"
#include "uDM.h"

namespace ResultsStore {

namespace {

// The conditions of the filter after "from TSaleSuccess s", with their values.
QString filterClause(const TResultsFilter& filter, SqlParams& params)
{
    // Stored times are "yyyy-MM-dd hh:mm:ss": a bare day sorts before every time of that day, so
    // the end day is included whole and the next day's midnight is not.
    QString sql = QStringLiteral(" where s.OcrTime>=? and s.OcrTime<?");
    params = {filter.Start.toString(QStringLiteral("yyyy-MM-dd")),
              filter.End.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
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

} // namespace

Result<TRowSet> List(const TResultsFilter& filter, int limit)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // The row's own DvpName column is left out: the buyer's name is shown under that name, and
    // two columns of one name would hide it.
    // The page's rows are picked first, by their IDs alone, and only they get their names: looked
    // up in the one statement, every deal of the range would have its names read before the
    // newest ones are kept.
    SqlParams params;
    QString page = QStringLiteral("select s.ID from TSaleSuccess s") + filterClause(filter, params) +
                   QStringLiteral(" Order by s.ID desc");
    if (limit > 0) {
        page += QStringLiteral(" Limit ?");
        params.append(limit);
    }
    const QString sql = QStringLiteral(
        "select s.ID, s.BillID, s.PubID, s.PMSort, s.ResID, s.ResCode, s.ResTYpe, s.SaleType, s.DvpID, s.HpCode, "
        "s.Qty, s.Price, s.Total, s.OcrTime, s.SaleYear, s.SaleMonth, s.SaleQuarter, s.DVPCustRate, "
        "s.DVPCustTotal, s.PRVCustRate, s.PRVCustTotal, s.BXCust, s.TLCust, s.OtherCust, "
        "(Select PubCode from TPubMain where ID=s.PubID) as PubCode, "
        "(Select [Name] from TBuy where ID=s.DvpID) as DvpName, "
        "(Select ResName from TRes where ID=s.ResID) as ResName, "
        "(Select Unit from TRes where ID=s.ResID) as Unit "
        "from TSaleSuccess s where s.ID in (") + page + QStringLiteral(") Order by s.ID desc");
    return DM->SelectRows(sql, params);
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
