#pragma once
// What the live page reads and writes beside the bids and the deals: the announcement, its lot
// list (whole, or one lot's row after a change), the paddles admitted to a lot and the paddle
// pool, the officer histories, a lot's main picture, the re-auction and the start-price change.
// Every statement binds its values; every function returns the driver's error text on failure.

#include "bidstore.h"
#include "result.h"
#include "rowset.h"

#include <QSet>
#include <QString>
#include <QStringList>

struct TPubHeader {
    int ID = -1;
    QString PubCode, PubTitle, SaleAddress, PMHName;
};

// The drop-down histories of the officer and venue boxes, each sorted, without empty texts.
struct TOfficerHistories {
    QStringList ZCR, PMZC, JDR, JDJG, PMAddress;
};

namespace LiveStore {

// Fails also when there is no such announcement.
Result<TPubHeader> ReadPub(int pubId);
// The meeting name of an announcement; empty when it has none or does not exist.
Result<QString> MeetingName(int pubId);

// The lots of an announcement in sale order, with the columns the lot list shows.
Result<TRowSet> LotList(int pubId);
// The same columns for one lot: a refresh of its row after its status changed. No row when the
// lot is gone.
Result<TRowSet> LotListRow(int lotId);

// The paddles admitted to a lot: registered for the whole announcement or for this lot.
Result<QStringList> AdmittedPaddles(int pubId, int lotId);
// Whether a paddle code is in the pool; one indexed lookup, however large the pool has grown.
Result<bool> PaddleInPool(int hpCode);

Result<TOfficerHistories> OfficerHistories();

// The file name of a lot's main picture; empty when it has none.
Result<QString> MainPictureFile(int lotId);

// Puts a lot that went unsold back to pending; its earlier result row stays.
Status ReopenLot(int lotId);
Status SetStartPrice(int lotId, double moneyStart);

// The template the display opens with: the first by step, 0 when there is none.
Result<int> FirstScreenTemplate();

} // namespace LiveStore
