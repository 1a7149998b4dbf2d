/*
 * Reads, checks, saves and deletes bidders with their contact rows, leaving the TBuy row itself to
 * PartyStore. Read builds a TBidderRecord from the party row and its TBuyLinker rows. Save runs in
 * one DbTransaction: it writes the party row over the row as stored, deletes the removed contacts,
 * then updates or inserts each remaining contact under the bidder's ID. Delete repeats CheckDelete
 * inside its own transaction, so the guard counts and the deletes see the same data. Every failure
 * returns before Commit is reached.
 */
#include "bidderstore.h"

#include "partystore.h"
#include "uDM.h"

TBidderMissing CheckBidder(const TBidderRecord& bidder)
{
    // The name is checked first, so a bidder with neither a name nor a contact reports only Name.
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

// An empty identity card becomes a single space; any other text passes through unchanged.
QString idCard(const QString& sfCode) { return sfCode.isEmpty() ? QStringLiteral(" ") : sfCode; }

} // namespace

Result<TRowSet> ReadList(TDM& dm, const QString& search, int areaClass)
{
    return PartyStore::List(dm, TPartyType::Bidder, search, areaClass);
}

Result<TBidderRecord> Read(TDM& dm, int id)
{
    Result<TPartyRecord> row = PartyStore::Read(dm, id);
    // A negative ID from PartyStore::Read is taken to mean there is no such row: a blank record
    // with ID -1 is returned and no contacts are read.
    if (!row)
        return Fail(row.error());
    TBidderRecord bidder;
    if (row->ID < 0)
        return bidder;
    // The ID comes from the argument, so the record keeps the ID it was asked for.
    bidder.ID = id;
    bidder.Name = row->Name;
    bidder.Code = row->Code;
    bidder.City = row->City;
    bidder.AreaClass = row->AreaClass;
    bidder.Address = row->Address;
    bidder.PostCode = row->PostCode;
    bidder.HomePage = row->HomePage;

    Result<TRowSet> linkers = dm.SelectRows(QStringLiteral("Select * from TBuyLinker where MainID=? Order by ID"), {id});
    if (!linkers)
        return Fail(linkers.error());
    for (int i = 0; i < linkers->rows.size(); ++i) {
        // Reads column `name` of contact row i as text.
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
    // Works on a copy so the returned record can carry new IDs while the caller's record stays as
    // it was.
    TBidderRecord stored = bidder;
    QString error;
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());

    // The row as stored, so that the columns of the old single-contact form and an identity card
    // it already has are written back unchanged.
    TPartyRecord row;
    // Only a stored bidder (ID > 0) is read first; a new one starts from a default TPartyRecord.
    if (bidder.ID > 0) {
        Result<TPartyRecord> old = PartyStore::Read(dm, bidder.ID);
        if (!old)
            return Fail(old.error());
        row = *old;
    }
    row.UserType = TPartyType::Bidder;
    row.Name = bidder.Name;
    row.Code = bidder.Code;
    row.City = bidder.City;
    row.AreaClass = bidder.AreaClass;
    row.Address = bidder.Address;
    row.PostCode = bidder.PostCode;
    row.HomePage = bidder.HomePage;
    // Uses the row's own SFCode, since the bidder record has none: a stored card is kept, and an
    // empty one is written as " ".
    row.SFCode = idCard(row.SFCode);
    Result<TPartyRecord> savedRow = PartyStore::Save(dm, row);
    if (!savedRow)
        return Fail(savedRow.error());
    // The ID the party save returns, which a new bidder gets only here, is the MainID every
    // contact below is stamped with.
    stored.ID = savedRow->ID;

    // MainID in the condition means an ID belonging to another bidder deletes nothing; deletions
    // run before the updates and inserts.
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
            // An update that touches no row, for example contact ID 7 with no such row, falls
            // through to the insert and gets a new ID.
            linkerUpdated = affected > 0;
        }
        if (!linkerUpdated) {
            QVariant newId;
            if (!dm.Exec(QStringLiteral("Insert into TBuyLinker (MainID, Name, Duty, Email, WorkTel, Mobile, Fax, "
                                        "SFCode, Address, PostCode) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         linker, &error, &newId))
                return Fail(error);
            // The inserted row's ID replaces -1 in the returned record.
            l.ID = newId.toInt();
        }
    }
    if (!tx.Commit())
        return Fail(tx.error());
    return stored;
}

TDeleteResult CheckDelete(TDM& dm, int id)
{
    // One query sums direct and joint registrations, so a use of either kind gives InRegistration.
    const DbLookup registered = dm.LookupValue(
        QStringLiteral("Select (Select count(*) from TRegisterMain where DvpID=?) + "
                       "(Select count(*) from TRegisterUnionDetail where DvpID=?)"),
        {id, id});
    if (!registered.ok)
        return {TDeleteOutcome::CheckFailed, registered.error};
    if (registered.value.toInt() > 0)
        return {TDeleteOutcome::InRegistration, {}};
    // Deals are counted only when there is no registration; the first use found is the result.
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
    // The check runs inside the transaction, before any delete.
    const TDeleteResult check = CheckDelete(dm, id);
    if (check.outcome != TDeleteOutcome::Deleted)
        return check;
    QString error;
    // The contacts go first, then the party row.
    if (!dm.Exec(QStringLiteral("Delete from TBuyLinker where MainID=?"), {id}, &error))
        return {TDeleteOutcome::DeleteFailed, error};
    if (const Status removed = PartyStore::Delete(dm, id); !removed)
        return {TDeleteOutcome::DeleteFailed, removed.error()};
    if (!tx.Commit())
        return {TDeleteOutcome::DeleteFailed, tx.error()};
    return {};
}

} // namespace BidderStore
