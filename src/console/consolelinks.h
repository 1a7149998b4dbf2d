#pragma once
// Links between the console and the windows it opens.
#include <QAbstractButton>
#include <QPointer>

namespace ConsoleLinks {
// The live page's "显示拍卖现场" button; the audience display resets its caption when it closes.
inline QPointer<QAbstractButton> ShowButton;
}
