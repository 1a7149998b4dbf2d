/*
 * Reports that no second screen is attached; setting its mode and opening the paddle
 * self-selection window do nothing.
 */
#include "secondscreen.h"

bool UseScreen2() { return false; }
void SetFBL() {}
void ReadySelectHP() {}
