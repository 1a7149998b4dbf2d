#pragma once
// Bidders (`TBuy` rows with UserType 0) with their contact persons (`TBuyLinker`): the records
// the bidder windows show, the checks of a save, the list with its filters, and the delete with
// its guards. A bidder and its contacts are stored and deleted together, in one transaction.
//
//     Result<TBidderRecord> stored = BidderStore::Save(*DM, bidder, deletedContactIds);
//     if (!stored) { qWarning() << stored.error(); ShowError(Msg::TransError, this); return false; }

#include "result.h"
#include "rowset.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDM;

struct TBuyLinkerRecord {
    int ID = -1;        // -1: not stored yet
    int MainID = -1;    // the bidder; the save stamps it
    QString Name, Duty, Email, WorkTel, Mobile, Fax;
    QString SFCode;     // identity card; an empty one is stored as " "
    QString Address, PostCode;   // not shown by the contact dialog; kept as read
};

struct TBidderRecord {
    int ID = -1;        // -1: not stored yet
    QString Name, Code, City;
    int AreaClass = 0;  // 0 "本省市", 1 "其他省市", 2 "境外(含港、澳、台)"
    QString Address, PostCode, HomePage;
    QList<TBuyLinkerRecord> Linkers;
};

// What stops a bidder's save, the first only: no name, then no contact.
enum class TBidderMissing { Nothing, Name, Contact };
TBidderMissing CheckBidder(const TBidderRecord& bidder);

// The area classes of the list's filter, by position: "本市", "国内其他地区",
// "境外(含港、澳、台)", "全部" (the last means no filter).
QStringList BidderAreaFilterNames();
// The same three codes in the editor.
QStringList BidderAreaClassNames();

namespace BidderStore {

// Bidders ordered by code whose name or code contains `search` (empty: all) and, unless
// `areaClass` is -1, of that area class (every column of TBuy).
Result<TRowSet> ReadList(TDM& dm, const QString& search = {}, int areaClass = -1);

// The bidder `id` with its contacts in the order made; without such a row a new bidder.
Result<TBidderRecord> Read(TDM& dm, int id);

// Stores the bidder and its contacts in one transaction: the bidder row is updated (its contact
// columns of the old single-contact form and an identity card it already has are left alone), or
// inserted when it has no row; the contacts `deletedLinkerIds` are deleted, every other contact
// is updated or inserted under the bidder's ID. Returns the stored record with the IDs filled in;
// on failure nothing is stored.
Result<TBidderRecord> Save(TDM& dm, const TBidderRecord& bidder, const QList<int>& deletedLinkerIds);

enum class TDeleteOutcome {
    Deleted,
    InRegistration,   // a registration names it as the bidder or as a joint bidder
    InDeal,           // a deal row names it
    CheckFailed,      // the uses could not be counted; nothing deleted
    DeleteFailed
};
struct TDeleteResult {
    TDeleteOutcome outcome = TDeleteOutcome::Deleted;
    QString error;
};
// Whether the bidder `id` may be deleted: Deleted when nothing names it, else the first use
// found (registrations and joint registrations, then deals) or CheckFailed.
TDeleteResult CheckDelete(TDM& dm, int id);
// Deletes the bidder `id` with its contacts in one transaction, unless a registration, a joint
// registration or a deal row names it.
TDeleteResult Delete(TDM& dm, int id);

} // namespace BidderStore
