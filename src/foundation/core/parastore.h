#pragma once
// The system parameters: the single TPara row read into the record the windows share.

#include "result.h"
#include "sharedstate.h"

#include <optional>

class TDM;

namespace ParaStore {
// Re-reads TPara (the data module keeps the row for the fee computations) and maps it field by
// field. The password comes as its stored form. Fails on no row, a failing statement, a missing
// column or a number column that holds no number.
Result<TSysPara> Read(TDM& dm);
} // namespace ParaStore

// The parameter row as the system parameters dialog edits it (not the password nor the version).
struct TParaRecord {
    int ID = -1;   // -1 until the row exists
    QString EntName, EntAddress, OrderCity, OrderCitySmp, BankName, BankNo;
    int ServerCustStyle = 0;
    double DefaultTLCust = 0;   // whole yuan
    bool CheckZCRInfo = false;
    bool SHowHisPubOnStart = true;
    bool CanUseDec = false;
    bool JJHPNoReg = false;
    bool HintAutoBakOnClose = true;
    int HPSelectGridColor = DefaultHPSelectGridColor;   // Windows value 0x00BBGGRR
};

namespace ParaStore {
// The first parameter row (by ID); none when the table is empty.
Result<std::optional<TParaRecord>> ReadRecord(TDM& dm);
// Writes the first row, or makes the row when the table is empty.
Status SaveRecord(TDM& dm, const TParaRecord& p);

// The background picture of the paddle self-selection screen, its folder and name found without
// regard to case; empty when there is none.
QString BackPictureFile();
// Where a new background picture is written.
QString BackPictureTarget();
// Copies `source` byte for byte to the target; other spellings of the name are removed, so the
// screen cannot show an older picture.
Status SaveBackPicture(const QString& source);
} // namespace ParaStore
