#pragma once
// Colours stored as Windows colour values: 0x00BBGGRR, red in the lowest byte. 5951908
// (0x5AD1A4) is red 164, green 209, blue 90.

#include <QColor>

QColor ColorFromWinValue(int value);
int WinValueFromColor(const QColor& color);
