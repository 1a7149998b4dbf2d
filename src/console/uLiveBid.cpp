/*
 * The live-bidding page uses no keys, reports a one-row grid, and ignores the grid size and the
 * "减价" setting.
 */
#include "uLiveBid.h"

TLiveBidPage::TLiveBidPage(QWidget* parent) : QWidget(parent) {}
bool TLiveBidPage::HandleKey(QKeyEvent*) { return false; }
void TLiveBidPage::ResetGrid(int) {}
int TLiveBidPage::GridRowCount() const { return 1; }
void TLiveBidPage::SetCanUseDec(bool) {}
