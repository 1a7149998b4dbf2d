#pragma once
// The fourteen lot types; a name's position is the lot's `ResType`.

#include <QStringList>

// As lists, filters and templates show them: "土地" … "其他".
const QStringList& LotTypeShortNames();
// As the lot editor, the display and the statistics name them: "国有建设用地使用权" … "其他".
const QStringList& LotTypeLongNames();
