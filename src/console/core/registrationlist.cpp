#include "registrationlist.h"

#include "formats.h"
#include "likefilter.h"
#include "registrationstore.h"
#include "uDM.h"

#include <QFile>
#include <QtDebug>

namespace RegistrationList {

namespace {

// The full-text query that finds, in the parties' trigram index, every party whose name or code
// contains `text` (and possibly a few more: the index folds case beyond ASCII, so the exact
// condition is asked as well). Empty when `text` is shorter than the three characters the index
// is made of.
QString PartySearchQuery(const QString& text)
{
    if (text.toUcs4().size() < 3)
        return {};
    return QStringLiteral("{Name Code} : \"") + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The conditions on the printed and refunded states, with their values.
QString stateClause(const TRegFilter& filter, SqlParams& params)
{
    QString where;
    if (filter.Printed == 0 || filter.Printed == 1) {
        where += QStringLiteral(" and ZGQRPrinted=?");
        params << filter.Printed;
    }
    if (filter.Refunded == 0 || filter.Refunded == 1) {
        where += QStringLiteral(" and BZJStu=?");
        params << filter.Refunded;
    }
    return where;
}

// How the bidder's condition is asked when its text is too short for the parties' index.
enum class ShortText {
    PerRegistration,   // of each registration in turn, newest first: a page stops when it is full
    PartiesFirst,      // of every party once, then their registrations: for totals over them all
};

// The conditions of the filter after "from TRegisterMain where 1=1", with their values.
QString filterClause(const TRegFilter& filter, SqlParams& params, ShortText shortText)
{
    QString where;
    if (!filter.Bidder.isEmpty()) {
        const QString like = QStringLiteral("(b.Name like ?") + LikeEscapeClause + QStringLiteral(" or b.Code like ?")
                             + LikeEscapeClause + QLatin1Char(')');
        if (const QString match = PartySearchQuery(filter.Bidder); !match.isEmpty()) {
            // The few parties that match are looked up in their index, and only their
            // registrations are read.
            where += QStringLiteral(" and DvpID in (select rowid from TBuySearch where TBuySearch match ?)");
            params << match;
        } else if (shortText == ShortText::PartiesFirst) {
            where += QStringLiteral(" and DvpID in (select b.ID from TBuy b where ") + like + QLatin1Char(')');
            params << LikeContains(filter.Bidder) << LikeContains(filter.Bidder);
        }
        where += QStringLiteral(" and exists (select 1 from TBuy b where b.ID=TRegisterMain.DvpID and ") + like
                 + QLatin1Char(')');
        params << LikeContains(filter.Bidder) << LikeContains(filter.Bidder);
    }
    if (!filter.PubNo.isEmpty()) {
        // The distinct announcement numbers are few: they are walked in their index, one step
        // per number, and only the registrations of those that match are read.
        where += QStringLiteral(" and PubNo in (with recursive PubNos(No) as (select min(PubNo) from TRegisterMain"
                                " union all select (select min(PubNo) from TRegisterMain where PubNo > PubNos.No)"
                                " from PubNos where PubNos.No is not null)"
                                " select No from PubNos where No like ?")
                 + LikeEscapeClause + QLatin1Char(')');
        params << LikeContains(filter.PubNo);
    }
    return where + stateClause(filter, params);
}

} // namespace

Result<TRowSet> Read(TDM& dm, const TRegFilter& filter, int limit)
{
    SqlParams params;
    const QString select = QStringLiteral("select TRegisterMain.*,(Select Name from TBuy where ID=TRegisterMain.DvpID) "
                                          "as DvpName from TRegisterMain where ");
    const QString order = QStringLiteral(" Order by RegTime Desc, ID Desc");
    QString sql;
    if (limit > 0 && (!PartySearchQuery(filter.Bidder).isEmpty() || !filter.PubNo.isEmpty())) {
        // The registrations of the parties or announcements found are ordered by their keys
        // alone; only the page of them is then read whole.
        const QString from = filter.PubNo.isEmpty() ? QStringLiteral("TRegisterMain")
                                                    : QStringLiteral("TRegisterMain indexed by IX_TRegisterMain_PubNo");
        sql = select + QStringLiteral("ID in (select ID from ") + from + QStringLiteral(" where 1=1")
              + filterClause(filter, params, ShortText::PerRegistration) + order + QStringLiteral(" Limit ?)") + order;
        params << limit;
        return dm.SelectRows(sql, params);
    }
    sql = select + QStringLiteral("1=1") + filterClause(filter, params, ShortText::PerRegistration) + order;
    if (limit > 0) {
        sql += QStringLiteral(" Limit ?");
        params << limit;
    }
    return dm.SelectRows(sql, params);
}

Result<TRegTotals> Totals(TDM& dm, const TRegFilter& filter)
{
    SqlParams params;
    if (filter.Bidder.isEmpty() && filter.PubNo.isEmpty()) {
        // Only the printed and refunded states: the totals the triggers keep per state.
        const QString where = stateClause(filter, params);
        const DbLookup kept = dm.LookupValue(
            QStringLiteral("select Sum(Registrations), Sum(Units) from TRegisterTotals where 1=1") + where, params);
        if (!kept.ok)
            return Fail(kept.error);
        return TRegTotals{kept.row.value(0).toLongLong(), UnitsToWan(kept.row.value(1).toLongLong())};
    }
    // Each deposit rounded to 0.0001 before it is added, as the list's own footer adds them.
    const DbLookup r = dm.LookupValue(
        QStringLiteral("select Count(*), Sum(CAST(round(EarnestMoney*10000) AS INTEGER)) from TRegisterMain where 1=1")
            + filterClause(filter, params, ShortText::PartiesFirst),
        params);
    if (!r.ok)
        return Fail(r.error);
    return TRegTotals{r.row.value(0).toLongLong(), UnitsToWan(r.row.value(1).toLongLong())};
}

Result<TRowSet> ReadLots(TDM& dm, int mainId)
{
    return dm.SelectRows(QStringLiteral("Select * from TRegisterResDetail where MainID=? order by ID"), {mainId});
}

Result<TRowSet> ReadUnions(TDM& dm, int mainId)
{
    return dm.SelectRows(QStringLiteral("Select * from TRegisterUnionDetail where MainID=? order by ID"), {mainId});
}

Status Delete(TDM& dm, int id)
{
    QString error;
    {
        DbTransaction tx(dm);
        if (!tx.ok())
            return Fail(tx.error());
        int affected = 0;
        if (!dm.Exec(QStringLiteral("Delete from TRegisterResDetail where MainID=?"), {id}, &error)
            || !dm.Exec(QStringLiteral("Delete from TRegisterUnionDetail where MainID=?"), {id}, &error)
            || !dm.Exec(QStringLiteral("Delete from TRegisterMain where ID=?"), {id}, &error, nullptr, &affected))
            return Fail(error);
        if (affected == 0)
            return Fail(QStringLiteral("registration %1 is gone").arg(id));
        if (!tx.Commit())
            return Fail(tx.error());
    }
    for (const QString& file : {RegistrationStore::NoticeFile(id), RegistrationStore::PictureFile(id)})
        if (QFile::exists(file) && !QFile::remove(file))
            qWarning() << "file of a deleted registration not removed:" << file;
    return {};
}

Status SetCanBuy(TDM& dm, int id, bool canBuy)
{
    QString error;
    int affected = 0;
    if (!dm.Exec(QStringLiteral("Update TRegisterMain set CanBuy=? where ID=?"), {canBuy ? 1 : 0, id}, &error, nullptr,
                 &affected))
        return Fail(error);
    if (affected == 0)
        return Fail(QStringLiteral("registration %1 is gone").arg(id));
    return {};
}

Status SetRefunded(TDM& dm, int id)
{
    QString error;
    int affected = 0;
    if (!dm.Exec(QStringLiteral("Update TRegisterMain set BZJStu=1 where ID=?"), {id}, &error, nullptr, &affected))
        return Fail(error);
    if (affected == 0)
        return Fail(QStringLiteral("registration %1 is gone").arg(id));
    return {};
}

} // namespace RegistrationList
