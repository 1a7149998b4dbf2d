#pragma once
// Short codes of party names: each Chinese character becomes the upper-case initial of its
// pinyin. Works on the GBK code of each character, using the start codes of each initial in the
// GB2312 level-1 block (those characters are ordered by pinyin); other characters have no
// initial there.

#include <QChar>
#include <QString>

// The initial of one GBK double-byte character (first byte high): "A".."Z", or a blank for
// codes below B0A1 or above D7F9 (symbols, full-width forms, level-2 characters and the
// extension characters outside rows B0-D7). Only the code range is looked at.
QChar GBKInitial(uchar first, uchar second);

// Single-byte characters are kept as they are, each double-byte character becomes its initial
// or a blank: "北京abc" gives "BJabc".
QString PinyinInitials(const QString& name);

// The bidder editor's variant: codes below B0A1 count as "A" and codes from D4D1 on (level 2
// included) as "Z", and the whole result is upper-cased: "北京abc" gives "BJABC".
QString PinyinInitialsUpper(const QString& name);
