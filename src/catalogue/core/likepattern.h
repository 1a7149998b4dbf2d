#pragma once
// The pattern of a bound "like ? escape '\'" that finds `text` anywhere in a value, with "%",
// "_" and "\" in the text taken literally.

#include <QString>

inline QString LikeContainsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}
