/*
 * Cuts pieces off the left. Pieces beyond `levels` are dropped: "a|b|c" with 2 levels gives "a",
 * "b". Zero levels give an empty list.
 */
#include "stackedtitle.h"

QStringList SplitStackedTitle(const QString& title, int levels)
{
    QStringList out;
    QString rest = title;
    for (int i = 0; i < levels; ++i) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            out.append(rest);
            continue;
        }
        out.append(rest.left(bar));
        rest = rest.mid(bar + 1);
    }
    return out;
}
