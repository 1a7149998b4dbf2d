#pragma once
// Rules of the look that every window of the program follows, whichever window builds it:
// - every top-level window carries the property pmWindow=true, so the skin (a style sheet) can
//   style windows that are not dialogs, the plain-widget windows among them;
// - a text box that is filled while the user is not in it shows the start of its text, not its
//   end with half a character cut at the left;
// - a dialog opens wide enough for its whole title beside the program's name.
// Install once after the QApplication exists, before the first window is built.

class QWidget;

void InstallWindowLook();

// Widens the window until each of its text boxes shows its whole text and holds as many digits
// as its length limit allows (up to 40), within the screen. Record editors call it once they
// are filled and about to show.
void WidenToShowFields(QWidget* window);

// Widens the window until its title fits in a title bar beside the program's name.
void WidenToShowTitle(QWidget* window);
