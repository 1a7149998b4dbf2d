#pragma once
// The catalogue page's lists and the changes it makes to announcements and lots: deleting them,
// withdrawing and restoring a lot, moving it in the sale order or to another announcement. Each
// change is one transaction; attachment files go only after it committed.
//
// The checks come apart from the changes so the page can ask its question in between:
//
//     Result<QString> refusal = CatalogueStore::CheckDeleteLot(*DM, id);
//     if (!refusal->isEmpty()) { ShowWarning(*refusal); return; }
//     if (AskYesNoWarning(...)) Status done = CatalogueStore::DeleteLot(*DM, id);

#include "result.h"
#include "rowset.h"

#include <QDate>
#include <QString>

class TDM;

// The filters of the lot list; -1 is "全部".
struct TLotFilter {
    QString Provider;   // part of the consignor's name or code
    QString Lot;        // part of the lot's code or name
    int ResType = -1;
    int SaleStu = -1;
};

namespace CatalogueStore {

// The announcements, newest first; without `includeHistory` only those dated `today` or later.
Result<TRowSet> ListPubs(TDM& dm, bool includeHistory, const QDate& today = QDate::currentDate());
// The lots of an announcement in sale order with their consignor's name (`ProvName`).
Result<TRowSet> ListLots(TDM& dm, int pubId, const TLotFilter& filter = {});
// The paddles admitted to a lot: `HPCode` and the bidder's name (`DVPName`).
Result<TRowSet> ListPaddles(TDM& dm, int pubId, int lotId);

// Why the announcement may not be deleted; empty when it may.
Result<QString> CheckDeletePub(TDM& dm, int pubId);
// Deletes the announcement with its template choices; then its attachment file.
Status DeletePub(TDM& dm, int pubId);

// Why the lot may not be deleted (sold or passed, listed by a registration, bid on); empty when
// it may.
Result<QString> CheckDeleteLot(TDM& dm, int lotId);
// Deletes the lot with its attribute, per-lot paddle and attachment rows and closes the gap in
// the sale order, after the same check in the same transaction; then the attachment files.
Status DeleteLot(TDM& dm, int lotId);

// Withdraws a pending lot (status 0 to 3) or restores a withdrawn one (3 to 0); the new status.
// Any other status is refused.
Result<int> ToggleWithdrawn(TDM& dm, int lotId);

// Why the lot may not move to another announcement; empty when it may.
Result<QString> CheckMoveLot(TDM& dm, int lotId);
// Moves the lot to the end of announcement `targetPubId` and closes the gap it leaves.
Status MoveLotToPub(TDM& dm, int lotId, int targetPubId);

// Swaps the lot's sale position with its nearest neighbour before (`up`) or after it in the
// announcement; false when there is none.
Result<bool> MoveLotInOrder(TDM& dm, int lotId, bool up);

} // namespace CatalogueStore
