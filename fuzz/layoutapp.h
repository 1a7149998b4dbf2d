#pragma once
// The initialisation of targets that lay text out: layout needs fonts, fonts need an
// application; no screen is needed.

#include <QGuiApplication>

inline int StartLayoutApplication(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}
