#pragma once
// Printing on the system's default printer (through CUPS), one copy, no collation, the job
// named by the document's title. Without any printer the user is told so instead of nothing
// happening.

#include <QSizeF>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

inline const QString NoPrinterMessage = QStringLiteral("没有可用的打印机！");
// %1: the printer's name.
inline const QString PrintRefusedMessage = QStringLiteral("打印机[%1]没有接受打印任务，请检查打印机！");
// Shown in the printing window's status line, since "打印" goes to the printer without a dialog.
// %1: the print job's name, %2: the printer's name.
inline const QString PrintHandedOverMessage = QStringLiteral("“%1”已交给打印机[%2]打印。");

// Sets `printer` to the paper (`paperMm` as it lies: wider than high is landscape; margins 0,
// the page's margins are the painter's), one copy, and names the job.
void SetUpPrinter(QPrinter& printer, const QSizeF& paperMm, const QString& jobName);

// Sets the default printer up as SetUpPrinter does and runs `paint` on it. False, after a
// message, when there is no printer or painting on it failed; on success `printerName` (when
// given) receives the printer's name.
bool PrintOnDefaultPrinter(QWidget* parent, const QSizeF& paperMm, const QString& jobName,
                           const std::function<bool(QPagedPaintDevice&)>& paint, QString* printerName = nullptr);
