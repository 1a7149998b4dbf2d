#pragma once
// The result rows (`TSaleSuccess`) after the hammer: the filtered list of the results page with
// the bids of a row's lot, abandoning and restoring a deal. Every statement binds its values.

#include "result.h"
#include "rowset.h"

#include <QDate>
#include <QString>

struct TResultsFilter {
    QDate Start;              // first day listed
    QDate End;                // last day listed, whole
    int ResType = -1;         // lot type 0..13; -1 every type
    int SaleType = 0;         // 1 sale, 2 no sale, 3 abandoned; 0 every result
    QString Buyer;            // the buyer's name or short code contains it (empty: no condition)
    QString CodeOrName;       // the lot code or the lot name contains it (empty: no condition)
};

struct TResultsTotals {
    qint64 Count = 0;
    double Total = 0;          // 万元
    double BuyerFee = 0;       // DVPCustTotal, 元
    double ConsignorFee = 0;   // PRVCustTotal, 元
};

namespace ResultsStore {

// The result rows of the filter, newest first: every column of the row plus the announcement's
// `PubCode`, the buyer's name as `DvpName` and the lot's `ResName` and `Unit`. At most `limit`
// rows when it is above 0; with `beforeId` above 0 only those older than that row (the rows
// that follow it in the list).
Result<TRowSet> List(const TResultsFilter& filter, int limit = 0, int beforeId = 0);

// The `ID` and one listed column (`field`, as List names it) of every row of the filter, newest
// first: what ordering the whole filter by that column takes, without its other columns.
struct TSortValues {
    QList<int> ids;
    QVariantList values;   // the field's value of the row at the same place
};
Result<TSortValues> SortValues(const TResultsFilter& filter, const QString& field);

// The rows of these IDs as List gives them, in the order of `ids`; an ID no longer there is left out.
Result<TRowSet> Rows(const QList<int>& ids);

// The number of rows and the sums of the filter over all its rows, however many are listed.
Result<TResultsTotals> Totals(const TResultsFilter& filter);

// The bids of a lot in an announcement, newest first.
Result<TRowSet> Bids(int pubId, int resId);

// A deal (`SaleType` 1) becomes abandoned (3) and its lot pending again (`SaleStu` 0), together.
// Fails, changing nothing, when the row is not a deal.
Status Abandon(int saleId);

enum class RestoreRefusal {
    None,
    NotAbandoned,    // the row is not an abandoned deal
    LotNotPending,   // the lot was sold, passed or withdrawn since
    LaterResult      // the lot has a result row after this one
};

// An abandoned deal becomes a deal again and its lot sold, together; only while the lot is still
// pending and nothing has happened to it since. A refusal fails with `refusal` set and changes
// nothing; a database failure leaves `refusal` None.
Status Restore(int saleId, RestoreRefusal* refusal = nullptr);

} // namespace ResultsStore
