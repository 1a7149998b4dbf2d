#pragma once
// The numbers and addresses bulk messages go to, read from the local database in the order the
// rows were stored. Each list keeps duplicates: a contact listed for two bidders gets two messages.

#include "result.h"

#include <QStringList>

class TDM;

enum class TRecipients {
    AllLinkers,   // every contact person of a bidder
    AllParties,   // every party row (bidders and consignors)
    Registrants,  // the contact persons of the bidders registered for one announcement
    Employees,    // staff
};

// Mobile numbers (`Mobile`); empty numbers are left out except for the registrants' contacts.
Result<QStringList> RecipientMobiles(TDM& dm, TRecipients which, int pubId = -1);
// E-mail addresses (`Email`, staff `EMail`); likewise.
Result<QStringList> RecipientEmails(TDM& dm, TRecipients which, int pubId = -1);

// The lines of a text file (GBK or UTF-8), for the "import from file" buttons.
Result<QStringList> ReadRecipientFile(const QString& fileName);
