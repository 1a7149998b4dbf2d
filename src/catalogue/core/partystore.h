#pragma once
// Parties (`TBuy`): consignors (`UserType` 1) and bidders (`UserType` 0) share one table and one
// record. Every read and write of their rows goes through here; the consignor and bidder windows
// differ only in the columns they show and the checks they make.
//
//     Result<TRowSet> rows = PartyStore::List(*DM, TPartyType::Consignor, searchText);
//     Result<TPartyRecord> saved = PartyStore::Save(*DM, record);

#include "result.h"
#include "rowset.h"

#include <QString>

class TDM;

enum class TPartyType { Bidder = 0, Consignor = 1 };

struct TPartyRecord {
    int ID = -1;   // -1: not stored yet
    TPartyType UserType = TPartyType::Consignor;
    QString Name;
    QString Code;
    QString City;
    int AreaClass = 0;
    QString Address;
    QString PostCode;
    QString HomePage;
    QString LinkName;
    QString Tel;
    QString Mobile;
    QString Email;
    QString Bank;
    QString BankNo;
    QString SFCode;
};

// What a consignor lacks before it may be stored, the first missing item only. "Empty" is the
// empty text: blanks count as filled.
enum class TConsignorMissing { Nothing, Name, LinkName, Phone };
TConsignorMissing CheckConsignor(const TPartyRecord& party);

// A consignor as the editor stores it: `UserType` 1, and an empty identity-card number becomes a
// single blank. (The code is the editor's: it follows the name as typed.)
TPartyRecord PrepareConsignor(TPartyRecord party);

namespace PartyStore {

// The parties of one type whose name or code contains `text` (taken literally; all when empty)
// and, unless `areaClass` is -1, of that area class, ordered by code.
Result<TRowSet> List(TDM& dm, TPartyType type, const QString& text = QString(), int areaClass = -1);

// The row `id`; a record with ID -1 when there is none.
Result<TPartyRecord> Read(TDM& dm, int id);

// Updates the row, or inserts it when it has no ID or is gone; the stored record.
Result<TPartyRecord> Save(TDM& dm, const TPartyRecord& party);

// How many lots name the party as their consignor.
Result<int> CountLotsOfProvider(TDM& dm, int id);

// Deletes the row.
Status Delete(TDM& dm, int id);

} // namespace PartyStore
