#pragma once
// The screen-template catalogue: the list of `TFaceModel` rows, how many lots and announcements
// use a template, and its delete.

#include "result.h"
#include "rowset.h"

#include <optional>

class TDM;

namespace FaceModelCatalogue {

// Every template, or those of one step, by step and name.
Result<TRowSet> List(TDM& dm, std::optional<int> step = std::nullopt);

struct TUse {
    int Lots = 0;            // lots naming it as their bidding, deal or no-sale template
    int Announcements = 0;   // announcements that ticked it
    bool any() const { return Lots > 0 || Announcements > 0; }
};
Result<TUse> UseCount(TDM& dm, int modelId);

// Deletes the template in one transaction: its row, the announcements' rows naming it, and the
// lots' references to it (set to 0, no template). Its item and background files go only after
// the commit; one that cannot be removed is logged and left behind.
Status Delete(TDM& dm, int modelId);

} // namespace FaceModelCatalogue
