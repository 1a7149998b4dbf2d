/*
 * Keeps one process-wide set of window callbacks, created on first use and replaced whole by each
 * install. Each forwarder calls its callback only when it is set, and otherwise returns false.
 */
#include "screentemplatewindows.h"

namespace {
ScreenTemplateWindows& installed()
{
    static ScreenTemplateWindows windows;
    return windows;
}
}

void SetScreenTemplateWindows(const ScreenTemplateWindows& windows)
{
    installed() = windows;
}

bool ScreenTemplateWindowsInstalled()
{
    return bool(installed().selectOfType);
}

bool PickScreenTemplateOfType(int step, int& id, QString& name, QWidget* parent)
{
    return installed().selectOfType && installed().selectOfType(step, id, name, parent);
}

bool ViewScreenTemplate(int id, QWidget* parent)
{
    return installed().view && installed().view(id, parent);
}
