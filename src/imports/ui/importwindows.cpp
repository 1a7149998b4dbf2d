/*
 * Sets the hooks' default answers, the real open dialog and opening the log with the shell, and
 * hands the consignor, bidder and paddle windows to the catalogue through
 * SetWorkbookImportWindows.
 */
#include "importwindows.h"

#include "messages.h"
#include "sharedroutines.h"
#include "workbookimports.h"
#include "importlog.h"

#include <QFileDialog>

// The dialog's title and file filter come from ImportMsg; getOpenFileName returns an empty string
// when cancelled.
std::function<QString(QWidget*, const QString&)> ImportWindowHooks::ChooseWorkbook =
    [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, ImportMsg::ChooseTitle, folder,
                                            ImportMsg::ChooseFilter);
    };

std::function<void(const QString&)> ImportWindowHooks::OpenLog = [](const QString& file) { ShellOpen(file); };

void InstallImportWindows()
{
    // Only three openers are given; registrations and lots are opened elsewhere.
    WorkbookImportWindows windows;
    windows.consignors = [](QWidget* parent) { ShowWTRLoadIn(parent); };
    windows.bidders = [](QWidget* parent) { ShowJMRLoadIn(parent); };
    windows.paddles = [](QWidget* parent) { ShowExcelLoadIn(parent); };
    SetWorkbookImportWindows(windows);
}
