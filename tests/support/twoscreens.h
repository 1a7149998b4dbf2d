#pragma once
// Test programs of the audience display run on the offscreen platform with two screens: the
// operator's screen "A" (1280 x 1024) and the projector "B" (1024 x 768) to its right.

#include "fontsubst.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryFile>
#include <QTest>

inline void UseTwoOffscreenScreens()
{
    // Kept until the program ends; the platform reads it when the application starts.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/pm-two-screens-XXXXXX.json"));
    if (config.open()) {
        config.write(R"({"screens":[{"name":"A","x":0,"y":0,"width":1280,"height":1024},)"
                     R"({"name":"B","x":1280,"y":0,"width":1024,"height":768}]})");
        config.flush();
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
}

#define PM_TWO_SCREEN_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char* argv[])                                                                         \
    {                                                                                                        \
        UseTwoOffscreenScreens();                                                                            \
        QApplication app(argc, argv);                                                                        \
        InstallFontSubstitutions();                                                                          \
        TestObject tc;                                                                                       \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
