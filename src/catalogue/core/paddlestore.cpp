/*
 * Handles the paddle pool (THP) and each lot's paddle list (TResHP): parsing typed numbers,
 * checking the lot list, and reading and writing both tables through TDM. Each write that depends
 * on a check runs inside a DbTransaction: Save with CheckRenumber, Delete with CheckDelete, and
 * SaveResHP over its rows. Any failure returns before Commit. Results come back as Result or
 * Status values, or as outcome structs that carry the driver's error text.
 */
#include "paddlestore.h"
#include "rowsave.h"

#include "sharedroutines.h"
#include "uDM.h"

#include <QSet>

// The cleaned text must parse as a whole 64-bit number above 0: "005" gives 5, while "0", "-3" or
// "12a" give nullopt.
std::optional<qint64> ParseHPCode(const QString& typed)
{
    const QString text = CleanNumText(typed);
    bool ok = false;
    const qint64 code = text.toLongLong(&ok);
    if (!ok || code <= 0)
        return std::nullopt;
    return code;
}

QString TResHPProblem::message() const
{
    switch (kind) {
    case MissingName:
        return QStringLiteral("第%1行，号牌:%2 您选中了该号牌，但没有输入竞价人名称").arg(Row).arg(HPCode);
    case RepeatedName:
        return QStringLiteral("竞价人[%1]的号牌存在重复录入的问题。").arg(Name);
    case None:
        break;
    }
    return {};
}

TResHPProblem CheckResHP(const QList<TResHPRow>& rows)
{
    TResHPProblem p;
    // The first pass looks only for a ticked row whose name is blank, so that problem is reported
    // before any repeated name further down.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).Ticked && rows.at(i).ClientName.trimmed().isEmpty()) {
            p.kind = TResHPProblem::MissingName;
            p.Row = i + 1;
            p.HPCode = rows.at(i).HPCode;
            return p;
        }
    }
    // Unticked rows keep their names, and a name left there still counts: the same bidder must
    // not end up on two paddles when one of them is ticked again later.
    QSet<QString> seen;
    for (const TResHPRow& row : rows) {
        // Names are compared untrimmed here, so "A" and "A " count as two bidders; empty names are
        // skipped whether or not the row is ticked.
        if (row.ClientName.isEmpty())
            continue;
        if (seen.contains(row.ClientName)) {
            p.kind = TResHPProblem::RepeatedName;
            p.Name = row.ClientName;
            return p;
        }
        seen.insert(row.ClientName);
    }
    return p;
}

namespace PaddleStore {

Result<TRowSet> ReadList(TDM& dm)
{
    return dm.SelectRows(QStringLiteral("select ID, HPCode, UseStu from THP Order by HPCode"));
}

Result<TRowSet> ReadPickList(TDM& dm, int pubId)
{
    // The "is not null" filter matters because NOT IN against a subquery that yields a null
    // matches no row, which would leave the pick list empty.
    return dm.SelectRows(QStringLiteral("select ID, HPCode, UseStu from THP where UseStu=1 and HPCode Not in "
                                        "(Select HPCode from TRegisterMain where PubID=? and HPCode is not null) "
                                        "Order by HPCode"),
                         {pubId});
}

Result<THPRecord> Read(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select ID, HPCode, UseStu from THP Where ID=?"), {id});
    if (!rows)
        return Fail(rows.error());
    THPRecord paddle;
    // Without a row the record keeps its defaults: ID -1, number 0, enabled.
    if (!rows->rows.isEmpty()) {
        paddle.ID = id;
        paddle.HPCode = rows->value(0, QStringLiteral("HPCode")).toLongLong();
        paddle.UseStu = rows->value(0, QStringLiteral("UseStu")).toInt();
    }
    return paddle;
}

TRenumberResult CheckRenumber(TDM& dm, int id, qint64 hpCode)
{
    // A paddle that is not stored yet has no old number anything could name.
    if (id < 0)
        return {};
    const DbLookup stored = dm.LookupValue(QStringLiteral("Select HPCode from THP where ID=?"), {id});
    if (!stored.ok)
        return {TRenumberOutcome::CheckFailed, stored.error};
    // When the row is gone or the number is unchanged, no usage check is needed.
    if (!stored.found || stored.value.toLongLong() == hpCode)
        return {};
    // Each table is read only up to the first row that names the number.
    const DbLookup named = dm.LookupValue(
        QStringLiteral("Select exists (Select 1 from TRegisterMain where HPCode=?)"
                       " or exists (Select 1 from TSaleDetailed where HPCode=?)"
                       " or exists (Select 1 from TSaleSuccess where HpCode=?)"),
        {stored.value, stored.value, stored.value});
    if (!named.ok)
        return {TRenumberOutcome::CheckFailed, named.error};
    if (named.value.toLongLong() > 0)
        return {TRenumberOutcome::InUse, {}};
    return {};
}

Result<int> Save(TDM& dm, const THPRecord& paddle)
{
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());
    // The check runs after the transaction opens, so it and the write see the same data. InUse
    // becomes a fixed failure text, and CheckFailed passes the driver's error on.
    const TRenumberResult check = CheckRenumber(dm, paddle.ID, paddle.HPCode);
    if (check.outcome == TRenumberOutcome::InUse)
        return Fail(QStringLiteral("paddle in use keeps its number"));
    if (check.outcome != TRenumberOutcome::Allowed)
        return Fail(check.error);
    Result<int> id = UpdateOrInsert(dm, QStringLiteral("Update THP set HPCode=?, UseStu=? where ID=?"),
                                    QStringLiteral("Insert into THP (HPCode, UseStu) values (?, ?)"),
                                    {paddle.HPCode, paddle.UseStu}, paddle.ID);
    if (!id)
        return id;
    if (!tx.Commit())
        return Fail(tx.error());
    return id;
}

TDeleteResult CheckDelete(TDM& dm, qint64 hpCode)
{
    const DbLookup held = dm.LookupValue(QStringLiteral("Select count(*) from TRegisterMain where HPCode=?"), {hpCode});
    if (!held.ok)
        return {TDeleteOutcome::CheckFailed, held.error};
    if (held.value.toInt() > 0)
        return {TDeleteOutcome::InUse, {}};
    return {};
}

TDeleteResult Delete(TDM& dm, int id, qint64 hpCode)
{
    // The count and the delete share one transaction, so a registration saved in between
    // cannot lose its paddle.
    DbTransaction tx(dm);
    if (!tx.ok())
        return {TDeleteOutcome::CheckFailed, tx.error()};
    // The check is given hpCode and the delete is given id, so the caller must pass the number of
    // that same paddle.
    const TDeleteResult check = CheckDelete(dm, hpCode);
    if (check.outcome != TDeleteOutcome::Deleted)
        return check;
    QString error;
    if (!dm.Exec(QStringLiteral("Delete from THP where ID=?"), {id}, &error))
        return {TDeleteOutcome::DeleteFailed, error};
    if (!tx.Commit())
        return {TDeleteOutcome::DeleteFailed, tx.error()};
    return {};
}

Result<QList<TResHPRow>> ReadResHP(TDM& dm, int resId)
{
    Result<TRowSet> noted =
        dm.SelectRows(QStringLiteral("Select HPCode, ClientName from TResHP where ResID=? Order by ID"), {resId});
    if (!noted)
        return Fail(noted.error());
    Result<TRowSet> pool = dm.SelectRows(QStringLiteral("Select HPCode from THP Order by HPCode"));
    if (!pool)
        return Fail(pool.error());
    // Only the first stored row of each number, in ID order, supplies the name; later rows with
    // the same number are ignored.
    QHash<qint64, QString> names;
    for (const QVariantList& row : noted->rows)
        if (!names.contains(row.value(0).toLongLong()))
            names.insert(row.value(0).toLongLong(), row.value(1).toString());
    QList<TResHPRow> rows;
    // Rows are built from the pool, so a lot row whose number has left the pool is not shown.
    for (const QVariantList& row : pool->rows) {
        TResHPRow r;
        r.HPCode = row.value(0).toLongLong();
        const auto it = names.constFind(r.HPCode);
        if (it != names.constEnd()) {
            r.Ticked = true;
            r.ClientName = it.value();
        }
        rows.append(r);
    }
    // For an empty pool, the one row with HPCode 0 is the marker that SaveResHP stops at.
    if (rows.isEmpty())
        rows.append(TResHPRow());
    return rows;
}

Result<QStringList> ReadClientNames(TDM& dm)
{
    Result<TRowSet> rows =
        dm.SelectRows(QStringLiteral("Select Distinct ClientName from TResHP Order by ClientName"));
    if (!rows)
        return Fail(rows.error());
    QStringList names;
    // Distinct runs in SQL and empty names are dropped afterwards; a null name converts to an
    // empty string and is dropped too.
    for (const QVariantList& row : rows->rows)
        if (!row.value(0).toString().isEmpty())
            names.append(row.value(0).toString());
    return names;
}

Status SaveResHP(TDM& dm, int resId, const QList<TResHPRow>& rows)
{
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());
    QString error;
    for (const TResHPRow& row : rows) {
        // Stops at the placeholder row of an empty pool; no row after it is written.
        if (row.HPCode == 0)
            break;
        // An unticked row deletes the lot's row for that number; when there is none, the delete
        // changes nothing.
        if (!row.Ticked) {
            if (!dm.Exec(QStringLiteral("Delete from TResHP where ResID=? and HPCode=?"), {resId, row.HPCode}, &error))
                return Fail(error);
            continue;
        }
        int affected = 0;
        if (!dm.Exec(QStringLiteral("Update TResHP set ClientName=? where ResID=? and HPCode=?"),
                     {row.ClientName, resId, row.HPCode}, &error, nullptr, &affected))
            return Fail(error);
        // The insert runs only when the update matched no row of this lot and number, so a save
        // repeated with the same rows adds no second row.
        if (affected == 0
            && !dm.Exec(QStringLiteral("Insert into TResHP (ResID, HPCode, ClientName) values (?, ?, ?)"),
                        {resId, row.HPCode, row.ClientName}, &error))
            return Fail(error);
    }
    if (!tx.Commit())
        return Fail(tx.error());
    return {};
}

} // namespace PaddleStore
