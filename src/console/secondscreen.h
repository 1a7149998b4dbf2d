#pragma once
// The second monitor: attaching it, its mode, and the paddle self-selection window.

// Attaches the second display once per run; false when there is no second screen.
bool UseScreen2();
// Sets the second display's mode once per run.
void SetFBL();
// Opens the paddle self-selection window on the second screen unless it is open.
void ReadySelectHP();
