#include "registrationlist.h"

#include "likefilter.h"
#include "registrationstore.h"
#include "uDM.h"

#include <QFile>
#include <QtDebug>

namespace RegistrationList {

Result<TRowSet> Read(TDM& dm, const TRegFilter& filter)
{
    QString where;
    SqlParams params;
    if (!filter.Bidder.isEmpty()) {
        where += QStringLiteral(" and DvpID in (select ID from TBuy where Name like ?") + LikeEscapeClause
                 + QStringLiteral(" or Code like ?") + LikeEscapeClause + u')';
        params << LikeContains(filter.Bidder) << LikeContains(filter.Bidder);
    }
    if (!filter.PubNo.isEmpty()) {
        where += QStringLiteral(" and PubNo like ?") + LikeEscapeClause;
        params << LikeContains(filter.PubNo);
    }
    if (filter.Printed == 0 || filter.Printed == 1) {
        where += QStringLiteral(" and ZGQRPrinted=?");
        params << filter.Printed;
    }
    if (filter.Refunded == 0 || filter.Refunded == 1) {
        where += QStringLiteral(" and BZJStu=?");
        params << filter.Refunded;
    }
    return dm.SelectRows(QStringLiteral("select TRegisterMain.*,(Select Name from TBuy where ID=TRegisterMain.DvpID) "
                                        "as DvpName from TRegisterMain where 1=1")
                             + where + QStringLiteral(" Order by RegTime Desc, ID Desc"),
                         params);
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
