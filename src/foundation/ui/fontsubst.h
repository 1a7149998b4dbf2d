#pragma once
// The Windows Chinese font names that templates, documents and window designs ask for
// ("宋体", "黑体", "楷体_GB2312" and their English names) resolved onto the CJK fonts installed
// here (Noto Serif/Sans CJK SC, AR PL UKai CN). Call once after the QApplication exists and
// before the first window is built.

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions();

// The font of the program's forms, 宋体 at 9 points, and so of every dialog and menu: with the
// substitutions installed it resolves to the CJK serif face, digits and Latin letters included,
// instead of a Latin face with CJK glyphs borrowed from whichever face has them.
QFont DefaultFormFont();

// The installed families a Windows family name falls back to, best first (for tests and logs).
QStringList FontSubstitutesFor(const QString& windowsFamily);
