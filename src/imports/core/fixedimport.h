#pragma once
// The imports of workbooks filled in from the delivered templates: consignors, bidders (each
// with one contact) and registrations. Each reads one sheet of a fixed name whose first row holds
// fixed captions, and adds a row for every sheet row whose party or registration does not exist
// yet. Every sheet row is stored in a transaction of its own; a row that is skipped or refused
// goes into the log and the import goes on.
//
//     Result<TImportOutcome> done = FixedImport::ImportParties(*DM, sheet, TPartyType::Bidder, log);
//     if (!done) ShowWarning(done.error());      // a required caption is missing: nothing stored

#include "importlog.h"
#include "partystore.h"
#include "result.h"
#include "workbook.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDM;

enum class TFixedImport { Consignors, Bidders, Registrations };

// The texts and the sheet layout of one kind of fixed-sheet import.
struct TFixedSheetKind {
    QString windowCaption;
    QString chooseButton;
    QString sheet;            // the sheet's name
    QString readError;        // shown, followed by CR and the reader's text, when the sheet is not there
    QStringList required;     // captions, in the order they are checked
};
const TFixedSheetKind& FixedSheetKind(TFixedImport kind);

struct TImportOutcome {
    int stored = 0;            // rows added (registrations only)
    bool stopped = false;      // registrations: an unknown announcement stopped the import
};

namespace FixedImport {

// Consignors (`TBuy` `UserType` 1) or bidders (`UserType` 0 and one `TBuyLinker`). A name that
// any party already has, and a row without a name, are skipped. Fails, storing nothing, with the
// missing-caption message.
Result<TImportOutcome> ImportParties(TDM& dm, const TSheet& sheet, TPartyType type, TImportLog& log);

// Registrations (`TRegisterMain`), with bidders and paddles that do not exist yet. A first pass
// looks up every announcement code; any unknown one stops the import before anything is stored.
// `now` numbers rows without a registration number (the registration editor's next number).
Result<TImportOutcome> ImportRegistrations(TDM& dm, const TSheet& sheet, const QDateTime& now, TImportLog& log);

} // namespace FixedImport
