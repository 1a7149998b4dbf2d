#pragma once
// The workbook import windows and their openers.
//
//     ShowWTRLoadIn(parent);         // consignors, sheet "委托人"
//     ShowJMRLoadIn(parent);         // bidders, sheet "竞买人"
//     ShowRegisterLoadIn(parent);    // registrations, sheet "报名表"
//     ShowExcelLoadIn(parent);       // paddle numbers, mapped
//     ShowPPLoadIn(pubId, parent);   // lots of an announcement, mapped

#include <QString>
#include <functional>

class QWidget;

bool ShowWTRLoadIn(QWidget* parent = nullptr);
bool ShowJMRLoadIn(QWidget* parent = nullptr);
bool ShowRegisterLoadIn(QWidget* parent = nullptr);
bool ShowExcelLoadIn(QWidget* parent = nullptr);
bool ShowPPLoadIn(int pubId, QWidget* parent = nullptr);

// Hands the consignor, bidder and paddle imports to the catalogue's lists.
void InstallImportWindows();

namespace ImportWindowHooks {
// The open dialog of a workbook, starting in `folder`; empty when cancelled. Tests answer it.
extern std::function<QString(QWidget* parent, const QString& folder)> ChooseWorkbook;
// Opens the written log with the desktop's program for text files.
extern std::function<void(const QString& file)> OpenLog;
}
