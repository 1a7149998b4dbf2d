#pragma once
// State shared by the windows of the one process. Everything here lives on the
// user-interface thread; windows meet through these flags rather than through calls.

#include <QRect>
#include <QString>

struct TSysPara {
    QString ManagerPass;   // the stored form (a salted hash); see password.h
    QString EntName, EntAddress, OrderCity, OrderCitySmp, BankName, BankNo;
    QString ClientVerExd;
    bool CanUseDec = false;
    bool JJHPNoReg = false;
    int CheckZCRInfo = 0;
    int ServerCustStyle = 0;
    int HintAutoBakOnClose = 0;
    int SHowHisPubOnStart = 0;
    int HPSelectGridColor = 0;  // Windows colour value 0x00BBGGRR
};

// Windows colour value of the paddle grid before the parameters are loaded: RGB(164, 209, 90).
inline constexpr int DefaultHPSelectGridColor = 5951908;

// The program folder with a trailing "/". Tests point it at a temporary folder.
extern QString AppPath;
extern TSysPara SysPara;

extern double CurTopPrice;     // highest bid of the lot on the live page, in its display unit
extern int CurLotID;           // -1 when no lot is current
extern QString CurLotMainImage;

extern bool ShowWindowOpen;
extern bool ShowWindowCloseReq;
extern bool SelectHPWindowOpen;
extern bool PubShowCloseReq;
extern bool RegDataChanged;
extern bool GridSortAsc;

extern QRect PrimaryScreenRect;
extern QRect DualScreenRect;
extern bool Screen2Attached;
extern bool Screen2ModeSet;

// True while the parameter row could not be read (the last read failed): `SysPara` then holds
// defaults or older values, so what the parameters guard (the administrator password, the fees)
// is refused rather than run on them.
extern bool SysParaUnreadable;

extern QString UpdateBaseURL;
extern QString UpdateFolder;

// Fixed when the program is built; tests may switch it to check what each edition shows.
extern bool OffsiteEdition;
bool BuildIsOffsiteEdition();

// Puts every item back to its value before first use (the console does this when created).
void ResetSharedState();
