/*
 * SelectPub always reports that nothing was chosen and never changes its three outputs.
 */
#include "uPubSelect.h"

bool SelectPub(int&, QString&, QString&, QWidget*) { return false; }
