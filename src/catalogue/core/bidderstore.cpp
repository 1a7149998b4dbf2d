#include "bidderstore.h"

#include "likefilter.h"
#include "uDM.h"

TBidderMissing CheckBidder(const TBidderRecord& bidder)
{
    if (bidder.Name.isEmpty())
        return TBidderMissing::Name;
    if (bidder.Linkers.isEmpty())
        return TBidderMissing::Contact;
    return TBidderMissing::Nothing;
}

QStringList BidderAreaFilterNames()
{
    return {QStringLiteral("本市"), QStringLiteral("国内其他地区"), QStringLiteral("境外(含港、澳、台)"),
            QStringLiteral("全部")};
}

QStringList BidderAreaClassNames()
{
    return {QStringLiteral("本省市"), QStringLiteral("其他省市"), QStringLiteral("境外(含港、澳、台)")};
}

namespace BidderStore {

namespace {

QString idCard(const QString& sfCode) { return sfCode.isEmpty() ? QStringLiteral(" ") : sfCode; }

} // namespace

Result<TRowSet> ReadList(TDM& dm, const QString& search, int areaClass)
{
    QString sql = QStringLiteral("select ID, Name, Code, City, AreaClass, Address, PostCode, HomePage "
                                 "from TBuy where UserType=0");
    SqlParams params;
    if (!search.isEmpty()) {
        sql += QStringLiteral(" and (Name like ?") + LikeEscapeClause + QStringLiteral(" or Code like ?")
               + LikeEscapeClause + u')';
        params << LikeContains(search) << LikeContains(search);
    }
    if (areaClass >= 0) {
        sql += QStringLiteral(" and AreaClass=?");
        params << areaClass;
    }
    sql += QStringLiteral(" Order by Code");
    return dm.SelectRows(sql, params);
}

Result<TBidderRecord> Read(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select * from TBuy Where ID=?"), {id});
    if (!rows)
        return Fail(rows.error());
    TBidderRecord bidder;
    if (rows->rows.isEmpty())
        return bidder;
    auto text = [&](const char* field) { return rows->value(0, QLatin1String(field)).toString(); };
    bidder.ID = id;
    bidder.Name = text("Name");
    bidder.Code = text("Code");
    bidder.City = text("City");
    bidder.AreaClass = rows->value(0, QStringLiteral("AreaClass")).toInt();
    bidder.Address = text("Address");
    bidder.PostCode = text("PostCode");
    bidder.HomePage = text("HomePage");

    Result<TRowSet> linkers = dm.SelectRows(QStringLiteral("Select * from TBuyLinker where MainID=? Order by ID"), {id});
    if (!linkers)
        return Fail(linkers.error());
    for (int i = 0; i < linkers->rows.size(); ++i) {
        auto field = [&](const char* name) { return linkers->value(i, QLatin1String(name)).toString(); };
        TBuyLinkerRecord l;
        l.ID = linkers->value(i, QStringLiteral("ID")).toInt();
        l.MainID = id;
        l.Name = field("Name");
        l.Duty = field("Duty");
        l.Email = field("Email");
        l.WorkTel = field("WorkTel");
        l.Mobile = field("Mobile");
        l.Fax = field("Fax");
        l.SFCode = field("SFCode");
        l.Address = field("Address");
        l.PostCode = field("PostCode");
        bidder.Linkers.append(l);
    }
    return bidder;
}

Result<TBidderRecord> Save(TDM& dm, const TBidderRecord& bidder, const QList<int>& deletedLinkerIds)
{
    const SqlParams values = {bidder.Name,    bidder.Code,    bidder.City,    bidder.Address,
                              bidder.PostCode, bidder.AreaClass, bidder.HomePage};
    TBidderRecord stored = bidder;
    QString error;
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());

    bool updated = false;
    if (bidder.ID > 0) {
        int affected = 0;
        // The identity card of the old single-contact form stays when it has one.
        if (!dm.Exec(QStringLiteral("Update TBuy set Name=?, Code=?, City=?, Address=?, PostCode=?, AreaClass=?, "
                                    "HomePage=?, UserType=0, SFCode=CASE WHEN SFCode IS NULL OR SFCode='' "
                                    "THEN ' ' ELSE SFCode END where ID=?"),
                     SqlParams(values) << bidder.ID, &error, nullptr, &affected))
            return Fail(error);
        updated = affected > 0;
    }
    if (!updated) {
        QVariant newId;
        if (!dm.Exec(QStringLiteral("Insert into TBuy (Name, Code, City, Address, PostCode, AreaClass, HomePage, "
                                    "UserType, SFCode) values (?, ?, ?, ?, ?, ?, ?, 0, ' ')"),
                     values, &error, &newId))
            return Fail(error);
        stored.ID = newId.toInt();
    }

    for (int id : deletedLinkerIds)
        if (!dm.Exec(QStringLiteral("Delete from TBuyLinker where ID=? and MainID=?"), {id, stored.ID}, &error))
            return Fail(error);
    for (TBuyLinkerRecord& l : stored.Linkers) {
        l.MainID = stored.ID;
        l.SFCode = idCard(l.SFCode);
        const SqlParams linker = {l.MainID, l.Name, l.Duty, l.Email, l.WorkTel, l.Mobile,
                                  l.Fax,    l.SFCode, l.Address, l.PostCode};
        bool linkerUpdated = false;
        if (l.ID > 0) {
            int affected = 0;
            if (!dm.Exec(QStringLiteral("Update TBuyLinker set MainID=?, Name=?, Duty=?, Email=?, WorkTel=?, Mobile=?, "
                                        "Fax=?, SFCode=?, Address=?, PostCode=? where ID=?"),
                         SqlParams(linker) << l.ID, &error, nullptr, &affected))
                return Fail(error);
            linkerUpdated = affected > 0;
        }
        if (!linkerUpdated) {
            QVariant newId;
            if (!dm.Exec(QStringLiteral("Insert into TBuyLinker (MainID, Name, Duty, Email, WorkTel, Mobile, Fax, "
                                        "SFCode, Address, PostCode) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         linker, &error, &newId))
                return Fail(error);
            l.ID = newId.toInt();
        }
    }
    if (!tx.Commit())
        return Fail(tx.error());
    return stored;
}

TDeleteResult CheckDelete(TDM& dm, int id)
{
    const DbLookup registered = dm.LookupValue(
        QStringLiteral("Select (Select count(*) from TRegisterMain where DvpID=?) + "
                       "(Select count(*) from TRegisterUnionDetail where DvpID=?)"),
        {id, id});
    if (!registered.ok)
        return {TDeleteOutcome::CheckFailed, registered.error};
    if (registered.value.toInt() > 0)
        return {TDeleteOutcome::InRegistration, {}};
    const DbLookup dealt = dm.LookupValue(QStringLiteral("Select count(*) from TSaleSuccess where DvpID=?"), {id});
    if (!dealt.ok)
        return {TDeleteOutcome::CheckFailed, dealt.error};
    if (dealt.value.toInt() > 0)
        return {TDeleteOutcome::InDeal, {}};
    return {};
}

TDeleteResult Delete(TDM& dm, int id)
{
    DbTransaction tx(dm);
    if (!tx.ok())
        return {TDeleteOutcome::CheckFailed, tx.error()};
    const TDeleteResult check = CheckDelete(dm, id);
    if (check.outcome != TDeleteOutcome::Deleted)
        return check;
    QString error;
    if (!dm.Exec(QStringLiteral("Delete from TBuyLinker where MainID=?"), {id}, &error)
        || !dm.Exec(QStringLiteral("Delete from TBuy where ID=? and UserType=0"), {id}, &error))
        return {TDeleteOutcome::DeleteFailed, error};
    if (!tx.Commit())
        return {TDeleteOutcome::DeleteFailed, tx.error()};
    return {};
}

} // namespace BidderStore
