#pragma once
// Interface themes. Theme n (1 沙漠, 2 夜色, 3 蓝天, 4 绿草) is the pair "Img/Skin<n>.skn" (a Qt
// style sheet) and "Img/MainBack<n>.BMP" (the console's background); the active theme is
// whatever lies in "Img/Skin.Skn" and "Img/MainBack.bmp", which the console loads at start.

#include "result.h"

#include <QString>

inline constexpr int ThemeCount = 4;

QString ThemeSkinFile(const QString& appPath, int theme);
QString ThemeBackFile(const QString& appPath, int theme);
QString ActiveSkinFile(const QString& appPath);
QString ActiveBackFile(const QString& appPath);

// Makes theme n the active one by copying its pair into place. Both files are copied to
// temporary names beside the targets first and only then renamed over them, so a missing or
// unreadable theme file changes nothing.
Status ActivateTheme(const QString& appPath, int theme);
