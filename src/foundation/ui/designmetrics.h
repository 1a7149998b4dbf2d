#pragma once
// Pixel sizes from the program's window designs turned into sizes for the face that really
// draws the text. The designs measured their columns, rows and windows in a 宋体 face at the
// same pixel size, whose digits and Latin letters are half an em wide, its Chinese characters
// one em, and its lines one em apart. The CJK faces that stand in for it here are wider in
// their Latin letters and have taller lines, so a column sized for "HDPM-2026-018" in 宋体
// no longer holds it. Every designed size goes through these, so one rule fits every window.

#include <QFont>
#include <QSize>

class QWidget;

// How much wider the font sets text than the design face of its pixel size (never below 1).
double DesignWidthFactor(const QFont& font);
// How much taller its lines are than the design face's (never below 1).
double DesignHeightFactor(const QFont& font);

int DesignWidth(int designPixels, const QFont& font);
int DesignHeight(int designPixels, const QFont& font);

// The window's designed width in its own font and its designed height, never below what its
// layout needs and never beyond the screen's free area; the window is resized to it.
void ResizeToDesign(QWidget* window, int designWidth, int designHeight);
