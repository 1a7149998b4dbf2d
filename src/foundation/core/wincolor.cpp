/*
 * Converts between QColor and the packed integer holding red, green and blue bytes.
 */
#include "wincolor.h"

QColor ColorFromWinValue(int value)
{
    const quint32 v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int WinValueFromColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}
