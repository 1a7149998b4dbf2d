#pragma once
// Printed output read back as the user gets it: PDFs through poppler-utils (text, word boxes,
// pictures of pages) and a print server of the test's own with a PDF printer as the default.

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Empty when pdftotext, pdftoppm and pdfinfo are there, else why not.
QString PopplerMissing();

// The text of one page (from 1), or of every page for 0, in reading order.
QString PdfPageText(const QString& pdf, int page = 0);
// The same in the order it was drawn: the lines of a text wrapped within a table cell follow one
// another instead of mixing with the cells beside them.
QString PdfDrawnText(const QString& pdf, int page = 0);
int PdfPageCount(const QString& pdf);
QString PdfTitle(const QString& pdf);

// A word of a page and its box in points from the page's top-left corner.
struct PdfWord {
    QString text;
    QRectF box;
};
QList<PdfWord> PdfWords(const QString& pdf, int page);

// Page `page` (from 1) in grey at `dpi`.
QImage PdfPageImage(const QString& pdf, int page, int dpi);

// The dark pixels inside `rect` of a grey picture: the rows from the first to the last that
// hold one (an empty rectangle when there is none).
QRect InkBounds(const QImage& grey, const QRect& rect);

// cupsd on a loopback port with its own configuration folder and a cups-pdf printer as the
// default (CUPS_SERVER points this process at it). Needs root (cupsd and the cups-pdf backend
// run as root, and cups-pdf takes its per-printer setting only from /etc/cups) and the packages
// of scripts/install-deps.sh.
class CupsPdfQueue {
public:
    ~CupsPdfQueue();
    // Empty when this machine can run the queue, else why not (the test skips).
    static QString Unavailable();
    // Starts the server and the queue; false with the reason.
    bool start(QString* error);
    // The queue's name, which the program sees as the default printer's.
    QString queue() const { return m_queue; }
    void stop();
    // The PDFs cups-pdf made since the last call, once the queue is empty again (one minute at
    // most: cups-pdf renders through Ghostscript).
    QStringList waitForNewPdfs();

private:
    bool run(const QString& program, const QStringList& args, QString* error = nullptr);

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_queue;
    QString m_pdfConfig;
    QStringList m_seen;
    int m_port = 0;
};
