/*
 * Holds the two name lists, each built once on its first call; a type's position in either list is
 * the same.
 */
#include "lottypes.h"

const QStringList& LotTypeShortNames()
{
    static const QStringList names = {
        QStringLiteral("土地"),     QStringLiteral("探矿权"),   QStringLiteral("采矿权"),   QStringLiteral("房产"),
        QStringLiteral("商铺"),     QStringLiteral("古玩字画"), QStringLiteral("珠宝奇珍"), QStringLiteral("艺术品"),
        QStringLiteral("生产资源"), QStringLiteral("废旧物品"), QStringLiteral("机动车"),   QStringLiteral("企业产权"),
        QStringLiteral("知识产权"), QStringLiteral("其他")};
    return names;
}

const QStringList& LotTypeLongNames()
{
    static const QStringList names = [] {
        QStringList n = LotTypeShortNames();
        // Only position 0 gets a different long name; the others are copied from the short list,
        // so indexes still match.
        n[0] = QStringLiteral("国有建设用地使用权");
        return n;
    }();
    return names;
}
