#pragma once
// How Tab walks a window, the same in every window of the program, as the clerks know it from
// the old forms:
// - Tab goes through a window's controls as they are read: along a row, then the next row down;
//   a column of controls standing beside another (a group box, a column of buttons) is gone
//   through whole before the one to its right. TabOrderFollowsLayout chains a window so.
// - Tab leaves a grid, a multi-line box (a document's page among them) and a date picker for the
//   next control; inside a grid or a multi-line box Ctrl+Tab does what Tab did there (the next
//   cell, a tab character). The date's parts are reached with the arrow keys, as in the Windows
//   date picker.
// Install once after the QApplication exists, before the first window:
//
//     InstallTabKeys();
//     ...
//     TabOrderFollowsLayout(this);   // at the end of a window's constructor, its layout complete

class QWidget;

void InstallTabKeys();

// Chains the Tab order of `root` and everything below it by its layouts: a grid layout row by row
// and left to right, a box layout in its direction, a form layout row by row; a tab widget's bar
// before its pages. Controls that no layout places (an editor laid over a grid's cell) follow the
// control they sit in; what lies outside any layout keeps its order, after the rest. Hidden
// controls take their place too, so they are in order when they are shown.
void TabOrderFollowsLayout(QWidget* root);

// The control after (or before) `from` that Tab would go to in its window; nullptr when there is
// none but `from` itself.
QWidget* NextInTabChain(QWidget* from, bool forward = true);
