#include "resultsstore.h"

#include "likefilter.h"
#include "uDM.h"

namespace ResultsStore {

Result<TRowSet> List(const TResultsFilter& filter)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    // The row's own DvpName column is left out: the buyer's name is shown under that name, and
    // two columns of one name would hide it.
    QString sql = QStringLiteral(
        "select s.ID, s.BillID, s.PubID, s.PMSort, s.ResID, s.ResCode, s.ResTYpe, s.SaleType, s.DvpID, s.HpCode, "
        "s.Qty, s.Price, s.Total, s.OcrTime, s.SaleYear, s.SaleMonth, s.SaleQuarter, s.DVPCustRate, "
        "s.DVPCustTotal, s.PRVCustRate, s.PRVCustTotal, s.BXCust, s.TLCust, s.OtherCust, "
        "(Select PubCode from TPubMain where ID=s.PubID) as PubCode, "
        "(Select [Name] from TBuy where ID=s.DvpID) as DvpName, "
        "(Select ResName from TRes where ID=s.ResID) as ResName, "
        "(Select Unit from TRes where ID=s.ResID) as Unit "
        "from TSaleSuccess s where s.OcrTime>=? and s.OcrTime<?");
    // Stored times are "yyyy-MM-dd hh:mm:ss": a bare day sorts before every time of that day, so
    // the end day is included whole and the next day's midnight is not.
    SqlParams params = {filter.Start.toString(QStringLiteral("yyyy-MM-dd")),
                        filter.End.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
    if (filter.ResType >= 0) {
        sql += QStringLiteral(" and s.ResTYpe=?");
        params.append(filter.ResType);
    }
    if (filter.SaleType > 0) {
        sql += QStringLiteral(" and s.SaleType=?");
        params.append(filter.SaleType);
    }
    if (!filter.Buyer.isEmpty()) {
        sql += QStringLiteral(" and s.DvpID in (Select ID from TBuy where Name like ?") + LikeEscapeClause +
               QStringLiteral(" Or [Code] like ?") + LikeEscapeClause + u')';
        const QString p = LikeContains(filter.Buyer);
        params << p << p;
    }
    if (!filter.CodeOrName.isEmpty()) {
        sql += QStringLiteral(" and (s.ResCode like ?") + LikeEscapeClause +
               QStringLiteral(" Or s.ResID in (Select ID from TRes where ResName like ?") + LikeEscapeClause +
               QStringLiteral("))");
        const QString p = LikeContains(filter.CodeOrName);
        params << p << p;
    }
    sql += QStringLiteral(" Order by s.ID desc");
    return DM->SelectRows(sql, params);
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
