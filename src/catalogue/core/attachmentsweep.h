#pragma once
// What a killed program leaves in the attachment folders: files an editor or an import copied in
// for a record whose save never committed. TAttachmentStore notes every file it brings in until
// the save commits or is abandoned; at the next start those notes are checked against the rows.

#include "result.h"

class TDM;

namespace AttachmentSweep {

// Removes each noted file of DB/FJImage and DB/PubFJ that no row names (a file a row names
// stays, whatever the note says: the save committed before the kill), and the temporary files of
// cut-off copies; then clears the notes. Run at the start, before any window opens. On a read
// error nothing more is removed and the notes stay for the next start.
Status RemoveUncommitted(TDM& dm);

} // namespace AttachmentSweep
