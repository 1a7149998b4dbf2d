#pragma once
// Makes the program Chinese also where Qt draws its own texts, whatever the desktop's locale:
// Qt's translations of its standard dialogs and menus ("打开", "取消", "撤销"), Chinese month and
// day names in date pickers, the font stand-ins for the Windows font names, and one default font
// for every window and dialog. Call once after the QApplication exists, before the first window.

void InstallChineseDesktop();

// Whether Qt's own Chinese translations were found and installed.
bool QtChineseTranslationsLoaded();
