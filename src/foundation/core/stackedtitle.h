#pragma once
// Column titles that stack over several heading rows: "成交|号牌" is "成交" above "号牌".

#include <QString>
#include <QStringList>

// The title cut at its "|" into `levels` pieces; a title with fewer pieces repeats its last one
// downwards, so a single title fills every row of its column.
QStringList SplitStackedTitle(const QString& title, int levels);
