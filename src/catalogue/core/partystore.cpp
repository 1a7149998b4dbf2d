/*
 * Checks and stores parties in TBuy, where consignors and bidders share one table and UserType
 * tells them apart. A consignor goes through CheckConsignor, then PrepareConsignor, then
 * PartyStore::Save. List and Read supply the list and the editor. CountLotsOfProvider counts the
 * lots that name a party, and Delete itself checks nothing.
 */
#include "partystore.h"

#include "rowsave.h"
#include "likefilter.h"
#include "uDM.h"

// Checks run in a fixed order and report only the first gap; either phone number alone passes the
// last one. Nothing is trimmed, so blank-only text counts as filled.
TConsignorMissing CheckConsignor(const TPartyRecord& party)
{
    if (party.Name.isEmpty())
        return TConsignorMissing::Name;
    if (party.LinkName.isEmpty())
        return TConsignorMissing::LinkName;
    if (party.Tel.isEmpty() && party.Mobile.isEmpty())
        return TConsignorMissing::Phone;
    return TConsignorMissing::Nothing;
}

TPartyRecord PrepareConsignor(TPartyRecord party)
{
    party.UserType = TPartyType::Consignor;
    // An empty SFCode is stored as a single space, so the stored value is never empty.
    if (party.SFCode.isEmpty())
        party.SFCode = QStringLiteral(" ");
    return party;
}

namespace PartyStore {

Result<TRowSet> List(TDM& dm, TPartyType type, const QString& text, int areaClass)
{
    QString sql = QStringLiteral("select * from TBuy where UserType=?");
    SqlParams params = {int(type)};
    // The text matches Name or Code anywhere, through the LikeContains pattern with backslash as
    // the LIKE escape character; an areaClass below 0 applies no area filter.
    if (!text.isEmpty()) {
        sql += QStringLiteral(" and (Name like ? escape '\\' or Code like ? escape '\\')");
        const QString pattern = LikeContains(text);
        params << pattern << pattern;
    }
    if (areaClass >= 0) {
        sql += QStringLiteral(" and AreaClass=?");
        params << areaClass;
    }
    sql += QStringLiteral(" Order by Code");
    return dm.SelectRows(sql, params);
}

Result<TPartyRecord> Read(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select * from TBuy Where ID=?"), {id});
    if (!rows)
        return Fail(rows.error());
    TPartyRecord p;
    // Without a row the default record is returned as it is.
    if (rows->rows.isEmpty())
        return p;
    auto text = [&](const char* f) { return rows->value(0, QLatin1String(f)).toString(); };
    p.ID = id;
    // Only a stored 1 reads as Consignor; any other value, null included, reads as Bidder.
    p.UserType = rows->value(0, QStringLiteral("UserType")).toInt() == 1 ? TPartyType::Consignor : TPartyType::Bidder;
    p.Name = text("Name");
    p.Code = text("Code");
    p.City = text("City");
    p.AreaClass = rows->value(0, QStringLiteral("AreaClass")).toInt();
    p.Address = text("Address");
    p.PostCode = text("PostCode");
    p.HomePage = text("HomePage");
    p.LinkName = text("LinkName");
    p.Tel = text("Tel");
    p.Mobile = text("Mobile");
    p.Email = text("Email");
    p.Bank = text("Bank");
    p.BankNo = text("BankNo");
    p.SFCode = text("SFCode");
    return p;
}

Result<TPartyRecord> Save(TDM& dm, const TPartyRecord& party)
{
    // The values follow the column order of both statements; the ID is passed separately for the
    // update.
    const SqlParams values = {int(party.UserType), party.Name,     party.Code,   party.City,   party.AreaClass,
                              party.Address,       party.PostCode, party.HomePage, party.LinkName, party.Tel,
                              party.Mobile,        party.Email,    party.Bank,   party.BankNo, party.SFCode};
    TPartyRecord stored = party;
    const Result<int> saved = UpdateOrInsert(
        dm,
        QStringLiteral("Update TBuy set UserType=?, Name=?, Code=?, City=?, AreaClass=?, Address=?, "
                       "PostCode=?, HomePage=?, LinkName=?, Tel=?, Mobile=?, Email=?, Bank=?, BankNo=?, "
                       "SFCode=? where ID=?"),
        QStringLiteral("Insert into TBuy (UserType, Name, Code, City, AreaClass, Address, PostCode, HomePage, "
                       "LinkName, Tel, Mobile, Email, Bank, BankNo, SFCode) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        values, party.ID);
    if (!saved)
        return Fail(saved.error());
    // The copy takes the ID that UpdateOrInsert reports, so a newly inserted party comes back with
    // its new ID.
    stored.ID = *saved;
    return stored;
}

Result<int> CountLotsOfProvider(TDM& dm, int id)
{
    DbLookup r = dm.LookupValue(QStringLiteral("Select count(*) from TRes where ProvID=?"), {id});
    if (!r.ok)
        return Fail(r.error);
    return r.value.toInt();
}

// The row is deleted whatever still refers to it; a caller that must keep a provider's lots valid
// checks CountLotsOfProvider first.
Status Delete(TDM& dm, int id)
{
    QString error;
    if (!dm.Exec(QStringLiteral("Delete from TBuy where ID=?"), {id}, &error))
        return Fail(error);
    return {};
}

} // namespace PartyStore
