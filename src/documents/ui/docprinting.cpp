/*
 * Sets up a QPrinter for a paper size and a job name, and prints on the system default printer
 * through a paint function supplied by the caller. PrintOnDefaultPrinter uses SetUpPrinter, so
 * printing from either path gets the same page layout, and each of its failures shows a message
 * before it returns false.
 */
#include "docprinting.h"

#include "messages.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

void SetUpPrinter(QPrinter& printer, const QSizeF& paperMm, const QString& jobName)
{
    // For example, 297×210 mm counts as landscape: QPageSize gets 210×297 and the orientation is
    // landscape, so the page size is always given upright.
    const bool landscape = paperMm.width() > paperMm.height();
    QPageLayout layout(QPageSize(landscape ? paperMm.transposed() : paperMm, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
    // Full-page mode with zero margins puts the painter's origin at the corner of the paper.
    layout.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(layout);
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setCollateCopies(false);
    printer.setDocName(jobName);
}

bool PrintOnDefaultPrinter(QWidget* parent, const QSizeF& paperMm, const QString& jobName,
                           const std::function<bool(QPagedPaintDevice&)>& paint, QString* printerName)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        ShowError(NoPrinterMessage, parent);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    SetUpPrinter(printer, paperMm, jobName);
    if (!paint(printer)) {
        qWarning("Printing on %s failed", qPrintable(info.printerName()));
        ShowError(PrintRefusedMessage.arg(info.printerName()), parent);
        return false;
    }
    // printerName is written only on success.
    if (printerName)
        *printerName = info.printerName();
    return true;
}
