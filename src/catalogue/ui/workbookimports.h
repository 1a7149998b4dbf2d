#pragma once
// The workbook import windows are built on top of the catalogue, whose lists open them. The
// lists reach them through these forwarders, which the console installs at start-up; without an
// installed window a list leaves its import button disabled.

#include <functional>

class QWidget;

struct WorkbookImportWindows {
    std::function<void(QWidget* parent)> consignors;   // the consignor list's "从Excel导入"
    std::function<void(QWidget* parent)> bidders;      // the bidder list's "从Excel导入"
    std::function<void(QWidget* parent)> paddles;      // the paddle list's "从Excel导入号牌"
};

void SetWorkbookImportWindows(const WorkbookImportWindows& windows);
const WorkbookImportWindows& InstalledWorkbookImports();
