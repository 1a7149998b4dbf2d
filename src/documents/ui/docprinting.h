#pragma once
// Printing on the system's default printer (through CUPS), one copy, no collation, no job
// title. Without any printer the user is told so instead of nothing happening.

#include <QSizeF>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QWidget;

inline const QString NoPrinterMessage = QStringLiteral("没有可用的打印机！");
// %1: the printer's name.
inline const QString PrintRefusedMessage = QStringLiteral("打印机[%1]没有接受打印任务，请检查打印机！");

// Sets the default printer to the paper (margins 0: the page's margins are the painter's) and
// runs `paint` on it. False, after a message, when there is no printer or painting on it failed.
bool PrintOnDefaultPrinter(QWidget* parent, const QSizeF& paperMm,
                           const std::function<bool(QPagedPaintDevice&)>& paint);
