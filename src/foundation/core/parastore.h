#pragma once
// The system parameters: the single TPara row read into the record the windows share.

#include "result.h"
#include "sharedstate.h"

class TDM;

namespace ParaStore {
// Re-reads TPara (the data module keeps the row for the fee computations) and maps it field by
// field. The password comes as its stored form. Fails on no row, a failing statement, a missing
// column or a number column that holds no number.
Result<TSysPara> Read(TDM& dm);
} // namespace ParaStore
