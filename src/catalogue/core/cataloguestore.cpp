/*
 * Answers the catalogue page's list queries and carries out its deletions and moves of
 * announcements (TPubMain) and lots (TRes) through the TDM data module. The lot functions read a
 * lot's announcement, sale position and status through ReadPlace, and they count dependent rows
 * through Count. A Check function returns a refusal text, empty when the change may go ahead,
 * while a database error comes back as a failure instead. The deleting and moving functions run
 * their SQL inside one DbTransaction and return before Commit on the first failed statement.
 * Attachment files are queued and deleted only after that commit succeeded.
 */
#include "cataloguestore.h"

#include "apppaths.h"
#include "attachmentstore.h"
#include "likefilter.h"
#include "uDM.h"

namespace CatalogueStore {

namespace {

// A lot's announcement (PubID), sale position (PMSort) and status (SaleStu); found stays false and
// the other fields keep -1, 0 and 0 when no TRes row has the ID.
struct TLotPlace {
    bool found = false;
    int pubId = -1;
    int sort = 0;
    int status = 0;
};

// Reads one TRes row by ID; a missing row is a success with found false, so each caller decides
// whether absence is an error.
Result<TLotPlace> ReadPlace(TDM& dm, int lotId)
{
    DbLookup r = dm.LookupValue(QStringLiteral("Select PubID, PMSort, SaleStu from TRes where ID=?"), {lotId});
    if (!r.ok)
        return Fail(r.error);
    TLotPlace p;
    if (!r.found)
        return p;
    p.found = true;
    p.pubId = r.row.value(0).toInt();
    p.sort = r.row.value(1).toInt();
    p.status = r.row.value(2).toInt();
    return p;
}

// Runs a single-value query such as a count(*) and returns the value as an int, or the lookup's
// error.
Result<int> Count(TDM& dm, const QString& sql, const SqlParams& params)
{
    DbLookup r = dm.LookupValue(sql, params);
    if (!r.ok)
        return Fail(r.error);
    return r.value.toInt();
}

} // namespace

Result<TRowSet> ListPubs(TDM& dm, bool includeHistory, const QDate& today)
{
    if (includeHistory)
        return dm.SelectRows(QStringLiteral("Select * from TPubMain Order by ID Desc"));
    // Only announcements whose PubDate is on or after today, with today bound as yyyy-MM-dd text.
    return dm.SelectRows(QStringLiteral("Select * from TPubMain where PubDate>=? Order by ID Desc"),
                         {today.toString(QStringLiteral("yyyy-MM-dd"))});
}

Result<TRowSet> ListLots(TDM& dm, int pubId, const TLotFilter& filter)
{
    QString sql = QStringLiteral("Select TRes.*,(Select Name from TBuy where ID=TRes.ProvID) as ProvName from TRes "
                                 "where PubID=?");
    SqlParams params = {pubId};
    // Each non-empty text filter adds one clause with two placeholders, so two parameters are
    // appended right after it; parameters must stay in the order their clauses are added.
    if (!filter.Provider.isEmpty()) {
        // Asked of the announcement's lots, never of every party.
        sql += QStringLiteral(" and exists (Select 1 from TBuy where ID=TRes.ProvID and (Name like ? escape '\\' "
                              "or Code like ? escape '\\'))");
        params << LikeContains(filter.Provider) << LikeContains(filter.Provider);
    }
    if (!filter.Lot.isEmpty()) {
        sql += QStringLiteral(" and (ResCode like ? escape '\\' or ResName like ? escape '\\')");
        params << LikeContains(filter.Lot) << LikeContains(filter.Lot);
    }
    // -1 means no filter on the type; any value of 0 or above adds an exact match, and the same
    // holds for SaleStu below.
    if (filter.ResType >= 0) {
        sql += QStringLiteral(" and ResType=?");
        params << filter.ResType;
    }
    if (filter.SaleStu >= 0) {
        sql += QStringLiteral(" and SaleStu=?");
        params << filter.SaleStu;
    }
    sql += QStringLiteral(" Order by PMSort Asc");
    return dm.SelectRows(sql, params);
}

Result<TRowSet> ListPaddles(TDM& dm, int pubId, int lotId)
{
    // A paddle is listed when its registration for the announcement covers all lots (AllPP=1) or
    // names this lot in TRegisterResDetail.
    return dm.SelectRows(
        QStringLiteral("select TRegisterMain.HPCode,(Select Name from TBuy where ID=TRegisterMain.DvpID) as DVPName "
                       "from TRegisterMain where PubID=? and (AllPP=1 Or ID in (Select MainID from "
                       "TRegisterResDetail where ResID=?))"),
        {pubId, lotId});
}

Result<QString> CheckDeletePub(TDM& dm, int pubId)
{
    // Lots are checked before registrations; the first reason found is returned and the second
    // count is not run.
    Result<int> lots = Count(dm, QStringLiteral("Select count(*) from TRes where PubID=?"), {pubId});
    if (!lots)
        return Fail(lots.error());
    if (*lots > 0)
        return QStringLiteral("选定的公告下有拍品信息，不能直接删除！");
    Result<int> regs = Count(dm, QStringLiteral("Select count(*) from TRegisterMain where PubID=?"), {pubId});
    if (!regs)
        return Fail(regs.error());
    if (*regs > 0)
        return QStringLiteral("选定的公告下有报名信息，不能直接删除！");
    // Empty string: nothing depends on the announcement, so it may be deleted.
    return QString();
}

Status DeletePub(TDM& dm, int pubId)
{
    // The attachment name is read before the row is deleted, since it cannot be looked up
    // afterwards.
    DbLookup fj = dm.LookupValue(QStringLiteral("Select FJFileName from TPubMain where ID=?"), {pubId});
    if (!fj.ok)
        return Fail(fj.error);
    QString error;
    {
        // The template choices (TPubModel) go before the announcement row; a failure of either
        // returns before Commit, so nothing is committed.
        DbTransaction tx(dm);
        if (!tx.ok())
            return Fail(tx.error());
        if (!dm.Exec(QStringLiteral("Delete from TPubModel where MainID=?"), {pubId}, &error)
            || !dm.Exec(QStringLiteral("Delete from TPubMain where ID=?"), {pubId}, &error))
            return Fail(error);
        if (!tx.Commit())
            return Fail(tx.error());
    }
    // Files are removed only after the commit, so a failed delete leaves the attachment in place;
    // an empty name means there is none.
    const QString name = fj.value.toString();
    if (!name.isEmpty()) {
        TAttachmentStore files(AppFile(QStringLiteral("DB/PubFJ")));
        files.QueueDelete(name);
        files.Commit();
    }
    return {};
}

Result<QString> CheckDeleteLot(TDM& dm, int lotId)
{
    // A lot that no longer exists skips the status check, but the dependent counts still run for
    // its ID.
    Result<TLotPlace> place = ReadPlace(dm, lotId);
    if (!place)
        return Fail(place.error());
    const QString finished = QStringLiteral("选定拍品已经交易结束，不能删除！");
    // Any non-zero status counts as finished here, and so does a TSaleSuccess row.
    if (place->found && place->status != 0)
        return finished;
    Result<int> deals = Count(dm, QStringLiteral("Select count(*) from TSaleSuccess where ResID=?"), {lotId});
    if (!deals)
        return Fail(deals.error());
    if (*deals > 0)
        return finished;
    // Registrations and bids name the lot by its ID; they would be left naming a lot that is gone.
    Result<int> regs = Count(dm, QStringLiteral("Select count(*) from TRegisterResDetail where ResID=?"), {lotId});
    if (!regs)
        return Fail(regs.error());
    if (*regs > 0)
        return QStringLiteral("选定拍品已经有报名记录，不能删除！");
    // Bids are checked last; when none of the four causes applies the result is an empty string.
    Result<int> bids = Count(dm, QStringLiteral("Select count(*) from TSaleDetailed where ResID=?"), {lotId});
    if (!bids)
        return Fail(bids.error());
    return *bids > 0 ? QStringLiteral("选定拍品已经有竞价记录，不能删除！") : QString();
}

Status DeleteLot(TDM& dm, int lotId)
{
    // Deleting a lot that is already gone succeeds with nothing done.
    Result<TLotPlace> place = ReadPlace(dm, lotId);
    if (!place)
        return Fail(place.error());
    if (!place->found)
        return {};
    // The attachment file names are read before their rows are deleted, so the files can still be
    // removed after the commit.
    Result<TRowSet> files = dm.SelectRows(QStringLiteral("Select FileName from TResFJ where MainID=?"), {lotId});
    if (!files)
        return Fail(files.error());
    QString error;
    {
        DbTransaction tx(dm);
        if (!tx.ok())
            return Fail(tx.error());
        // Checked again in the transaction: a registration saved since the question must keep its lot.
        Result<QString> refusal = CheckDeleteLot(dm, lotId);
        if (!refusal)
            return Fail(refusal.error());
        if (!refusal->isEmpty())
            return Fail(*refusal);
        // Dependent rows go before the lot itself, and the last statement closes the gap. For
        // example, deleting position 3 of lots 1..5 moves 4 and 5 to 3 and 4. It uses the PubID
        // and PMSort read at the start.
        if (!dm.Exec(QStringLiteral("Delete from TResPara where ResID=?"), {lotId}, &error)
            || !dm.Exec(QStringLiteral("Delete from TResHP where ResID=?"), {lotId}, &error)
            || !dm.Exec(QStringLiteral("Delete from TResFJ where MainID=?"), {lotId}, &error)
            || !dm.Exec(QStringLiteral("Delete from TRes where ID=?"), {lotId}, &error)
            || !dm.Exec(QStringLiteral("Update TRes Set PMSort=PMSort-1 where PMSort>? and PubID=?"),
                        {place->sort, place->pubId}, &error))
            return Fail(error);
        if (!tx.Commit())
            return Fail(tx.error());
    }
    // Each attachment row names a file under DB/FJImage; all of them are queued and removed in one
    // Commit.
    TAttachmentStore store(AppFile(QStringLiteral("DB/FJImage")));
    for (const QVariantList& row : std::as_const(files->rows))
        store.QueueDelete(row.value(0).toString());
    store.Commit();
    return {};
}

Result<int> ToggleWithdrawn(TDM& dm, int lotId)
{
    Result<TLotPlace> place = ReadPlace(dm, lotId);
    if (!place)
        return Fail(place.error());
    // Only status 0 and status 3 can toggle; a missing lot or any other status is a failure, not a
    // refusal text.
    if (!place->found || (place->status != 0 && place->status != 3))
        return Fail(QStringLiteral("lot %1 is neither pending nor withdrawn").arg(lotId));
    const int next = place->status == 0 ? 3 : 0;
    QString error;
    int affected = 0;
    // The update also matches the status just read. If another change altered it meanwhile, no row
    // is updated and affected stays 0, which is reported as a failure instead of overwriting.
    if (!dm.Exec(QStringLiteral("Update TRes set SaleStu=? where ID=? and SaleStu=?"), {next, lotId, place->status},
                 &error, nullptr, &affected))
        return Fail(error);
    if (affected != 1)
        return Fail(QStringLiteral("lot %1 changed meanwhile").arg(lotId));
    // The new status: 3 after withdrawing, 0 after restoring.
    return next;
}

Result<QString> CheckMoveLot(TDM& dm, int lotId)
{
    Result<TLotPlace> place = ReadPlace(dm, lotId);
    if (!place)
        return Fail(place.error());
    // A missing lot skips the status check; registrations are still counted.
    if (place->found && place->status != 0)
        return QStringLiteral("该拍品已经交易，不能调整！");
    Result<int> regs = Count(dm, QStringLiteral("Select Count(*) from TRegisterResDetail where ResID=?"), {lotId});
    if (!regs)
        return Fail(regs.error());
    return *regs > 0 ? QStringLiteral("该拍品已经有报名记录，不能调整！") : QString();
}

Status MoveLotToPub(TDM& dm, int lotId, int targetPubId)
{
    QString error;
    // Everything from the read of the lot to both updates runs inside this one transaction.
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());
    Result<TLotPlace> place = ReadPlace(dm, lotId);
    if (!place)
        return Fail(place.error());
    if (!place->found)
        return Fail(QStringLiteral("lot %1 is gone").arg(lotId));
    // Moving a lot to its own announcement is a success with nothing changed.
    if (place->pubId == targetPubId)
        return {};
    // The lot goes after the target's last position, so with target positions 1..7 it becomes 8.
    // An announcement without lots gives a null maximum, read as 0, so the lot gets position 1.
    DbLookup max = dm.LookupValue(QStringLiteral("Select Max(PMSort) from TRes where PubID=?"), {targetPubId});
    if (!max.ok)
        return Fail(max.error);
    // The second update closes the gap in the source announcement: moving position 3 out of 1..5
    // turns 4 and 5 into 3 and 4. It runs after PubID changed, so the moved lot is no longer
    // counted in the source.
    if (!dm.Exec(QStringLiteral("Update TRes Set PubID=?, PMSort=? where ID=?"), {targetPubId, max.value.toInt() + 1, lotId},
                 &error)
        || !dm.Exec(QStringLiteral("Update TRes Set PMSort=PMSort-1 where PMSort>? and PubID=?"),
                    {place->sort, place->pubId}, &error))
        return Fail(error);
    if (!tx.Commit())
        return Fail(tx.error());
    return {};
}

Result<bool> MoveLotInOrder(TDM& dm, int lotId, bool up)
{
    QString error;
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());
    Result<TLotPlace> place = ReadPlace(dm, lotId);
    if (!place)
        return Fail(place.error());
    // A missing lot returns false, like a lot without a neighbour.
    if (!place->found)
        return false;
    // The neighbour is the nearest by PMSort strictly below (up) or strictly above, with ties
    // broken by ID. A lot with the same PMSort is never chosen, because the comparison is strict.
    DbLookup next = dm.LookupValue(
        up ? QStringLiteral("Select ID, PMSort from TRes where PubID=? and PMSort<? and ID<>? Order by PMSort Desc, ID Desc LIMIT 1")
           : QStringLiteral("Select ID, PMSort from TRes where PubID=? and PMSort>? and ID<>? Order by PMSort, ID LIMIT 1"),
        {place->pubId, place->sort, lotId});
    if (!next.ok)
        return Fail(next.error);
    if (!next.found)
        return false;
    const int otherId = next.row.value(0).toInt();
    const int otherSort = next.row.value(1).toInt();
    // Swaps the two positions: with the lot at 5 and the neighbour above at 2, the neighbour gets
    // 5 and the lot gets 2.
    if (!dm.Exec(QStringLiteral("Update TRes Set PMSort=? where ID=?"), {place->sort, otherId}, &error)
        || !dm.Exec(QStringLiteral("Update TRes Set PMSort=? where ID=?"), {otherSort, lotId}, &error))
        return Fail(error);
    if (!tx.Commit())
        return Fail(tx.error());
    return true;
}

} // namespace CatalogueStore
