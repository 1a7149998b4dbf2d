/*
 * Keeps one process-wide set of import-window forwarders, which SetWorkbookImportWindows replaces
 * whole and callers read back by reference.
 */
#include "workbookimports.h"

namespace {
WorkbookImportWindows& Installed()
{
    static WorkbookImportWindows windows;
    return windows;
}
} // namespace

void SetWorkbookImportWindows(const WorkbookImportWindows& windows)
{
    Installed() = windows;
}

const WorkbookImportWindows& InstalledWorkbookImports()
{
    return Installed();
}
