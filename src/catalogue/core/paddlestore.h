#pragma once
// The paddle pool (`THP`) and the paddles noted for one lot with their bidders' names (`TResHP`):
// the records the paddle windows show, the checks of their saves, and every read and write of
// the two tables.
//
//     std::optional<qint64> code = ParseHPCode(box->text());
//     if (!code) { ShowWarning(QStringLiteral("请输入竞价牌号！"), this); return; }

#include "result.h"
#include "rowset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TDM;

// One paddle of the pool.
struct THPRecord {
    int ID = -1;          // -1: not stored yet
    qint64 HPCode = 0;
    int UseStu = 1;       // 1 "启用", 0 "停用"
};

// The paddle number typed into the editor's box: a whole number above 0 ("005" is 5). Nothing
// typed, "0", "000" and anything that is not a whole number give no paddle.
std::optional<qint64> ParseHPCode(const QString& typed);

// One row of the per-lot paddle list: every paddle of the pool, ticked when it takes part in
// the lot, with the name of the bidder holding it. A pool without paddles gives one row with
// HPCode 0 (no paddle).
struct TResHPRow {
    qint64 HPCode = 0;    // 0: the empty row of an empty pool
    bool Ticked = false;
    QString ClientName;   // as typed; blanks are kept
};

// What stops the save of a lot's paddle list: the first ticked row without a name (blanks do
// not count as a name), else the first name that stands in two rows, ticked or not.
struct TResHPProblem {
    enum Kind { None, MissingName, RepeatedName } kind = None;
    int Row = 0;          // 1-based, of the row without a name
    qint64 HPCode = 0;
    QString Name;         // the repeated name
    // The message the window shows; empty for None.
    QString message() const;
};
TResHPProblem CheckResHP(const QList<TResHPRow>& rows);

namespace PaddleStore {

// Every paddle in number order (fields ID, HPCode, UseStu).
Result<TRowSet> ReadList(TDM& dm);
// The paddles a registration for announcement `pubId` may take: enabled ones that no
// registration of that announcement holds, in number order.
Result<TRowSet> ReadPickList(TDM& dm, int pubId);

// The paddle `id`; without such a row a new paddle (ID -1, enabled).
Result<THPRecord> Read(TDM& dm, int id);
// Stores the paddle (updated, or inserted when it has no row) and returns its ID. The database
// refuses a number the pool already has; a new number for a paddle in use (CheckRenumber) is
// refused too, checked in the same transaction as the write.
Result<int> Save(TDM& dm, const THPRecord& paddle);

enum class TRenumberOutcome {
    Allowed,       // a new paddle, the same number, or nothing names the stored number
    InUse,         // a registration, a bid or a deal names the stored number
    CheckFailed
};
struct TRenumberResult {
    TRenumberOutcome outcome = TRenumberOutcome::Allowed;
    QString error;   // the driver's text of a failure
};
// Whether the paddle `id` may take the number `hpCode`. Registrations, bids and deals name a
// paddle by its number, so a renumbered paddle would leave them naming a number nobody holds.
TRenumberResult CheckRenumber(TDM& dm, int id, qint64 hpCode);

enum class TDeleteOutcome {
    Deleted,
    InUse,          // a registration holds it: it may only be disabled
    CheckFailed,    // the registrations could not be counted; nothing deleted
    DeleteFailed
};
struct TDeleteResult {
    TDeleteOutcome outcome = TDeleteOutcome::Deleted;
    QString error;   // the driver's text of a failure
};
// Whether the paddle `hpCode` may be deleted: Deleted when no registration of any announcement
// holds it, else InUse or CheckFailed.
TDeleteResult CheckDelete(TDM& dm, qint64 hpCode);
// Deletes the paddle `id` (number `hpCode`) after the same check, in one transaction with it.
TDeleteResult Delete(TDM& dm, int id, qint64 hpCode);

// The per-lot list of lot `resId`: one row per paddle of the pool (disabled ones too) in number
// order, ticked with the stored name where the lot has a row for it.
Result<QList<TResHPRow>> ReadResHP(TDM& dm, int resId);
// Every name noted on any lot, sorted, for the name drop-down.
Result<QStringList> ReadClientNames(TDM& dm);
// Writes the list of lot `resId` in one transaction, rows in order up to the first row without a
// paddle: a ticked row updates or inserts the lot's row of its number, an unticked one deletes
// it. The caller has checked the rows with CheckResHP. On failure nothing is changed.
Status SaveResHP(TDM& dm, int resId, const QList<TResHPRow>& rows);

} // namespace PaddleStore
