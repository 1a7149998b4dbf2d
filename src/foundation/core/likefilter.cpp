/*
 * Builds LIKE patterns from typed text: an escape character goes before each "%", "_" and escape
 * character, so "50%" becomes "50\%".
 */
#include "likefilter.h"

QString LikeEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char(LikeEscapeChar))
            out += QLatin1Char(LikeEscapeChar);
        out += c;
    }
    return out;
}

QString LikeContains(const QString& text)
{
    return QLatin1Char('%') + LikeEscaped(text) + QLatin1Char('%');
}

QString LikeStartsWith(const QString& text)
{
    return LikeEscaped(text) + QLatin1Char('%');
}
