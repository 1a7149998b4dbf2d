#pragma once
// The second monitor: attaching it, its mode, and the paddle self-selection window.

#include "messages.h"

#include <QRect>
#include <QString>

class QScreen;
class QWidget;

// Shown when the second display cannot be used.
inline const QString MsgNoScreen2 = Msg::NoScreen2;

// Attaches the second display once per run; false when there is no second screen.
bool UseScreen2();
// Sets the second display's mode once per run.
void SetFBL();
// Opens the paddle self-selection window on the second screen unless it is open.
void ReadySelectHP();

// The screen the audience sees: right of the primary one when there are several, else any other
// than the primary; nullptr with one screen.
QScreen* SecondScreen();
// Where a 1024 x 768 window on the second screen goes: its top left corner on that screen, or
// right of the primary screen when there is none.
QRect SecondScreenWindowRect();
// The mouse limits: the primary screen, or the primary and the second screen together.
// Both refresh PrimaryScreenRect and DualScreenRect from the screens present now.
void ConfineMouseToPrimary();
void ConfineMouseToDual();

// The display and the self-selection window are for the room; the keyboard stays with the
// operator. Where the desktop activates such a window anyway (some window managers, the
// offscreen test platform), the activation is handed straight back to the window that had it.
void KeepKeyboardFocusAway(QWidget* window);
