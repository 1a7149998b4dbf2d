/*
 * Gives the shared items their starting values and provides a reset for the per-session ones.
 * OffsiteEdition takes the build flag during static initialisation.
 */
#include "sharedstate.h"

QString AppPath;
TSysPara SysPara;

double CurTopPrice = 0;
int CurLotID = -1;
QString CurLotMainImage;

bool ShowWindowOpen = false;
bool ShowWindowCloseReq = false;
bool SelectHPWindowOpen = false;
bool PubShowCloseReq = false;
bool RegDataChanged = false;
bool GridSortAsc = false;

QRect PrimaryScreenRect;
QRect DualScreenRect;
bool Screen2Attached = false;
bool Screen2ModeSet = false;

bool SysParaUnreadable = false;

QString UpdateBaseURL;
QString UpdateFolder;

bool BuildIsOffsiteEdition()
{
#ifdef PM_OFFSITE_EDITION
    return true;
#else
    return false;
#endif
}

bool OffsiteEdition = BuildIsOffsiteEdition();

void ResetSharedState()
{
    // AppPath, GridSortAsc, the screen rectangles, the update paths and OffsiteEdition are left as
    // they are. Value-initialisation makes the grid colour 0, so the default is put back on the
    // next line.
    SysPara = TSysPara{};
    SysPara.HPSelectGridColor = DefaultHPSelectGridColor;
    SysParaUnreadable = false;
    CurTopPrice = 0;
    CurLotID = -1;
    CurLotMainImage.clear();
    ShowWindowOpen = ShowWindowCloseReq = SelectHPWindowOpen = false;
    PubShowCloseReq = RegDataChanged = false;
    Screen2Attached = Screen2ModeSet = false;
}
