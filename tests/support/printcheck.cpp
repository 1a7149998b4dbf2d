/*
 * Reads printed output back through external tools: pdftotext and pdfinfo give a PDF's text, word
 * boxes, page count and title, and pdftoppm renders a page to a grey picture that InkBounds scans
 * for dark pixels. CupsPdfQueue runs a private cupsd on a free loopback port with its
 * configuration in a temporary folder, adds a cups-pdf queue writing into that folder and makes it
 * the default. start() must succeed before queue() and waitForNewPdfs() are of use; stop(), also
 * run by the destructor, deletes the queue, ends the server and removes the queue's file under
 * /etc/cups.
 */
#include "printcheck.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextDocumentFragment>
#include <unistd.h>

namespace {

// Fixed system paths of the cups-pdf printer description and backend; Unavailable() requires both.
const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");

// Waits up to two minutes and returns standard output only; a tool that fails or cannot start
// yields empty or partial text, not an error.
QByteArray output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return p.readAllStandardOutput();
}

// Page 3 gives "-f 3 -l 3", first and last page both 3; 0 or less gives no arguments, so the tool
// covers every page.
QStringList pageArgs(int page)
{
    if (page <= 0)
        return {};
    return {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
}

bool writeFile(const QString& name, const QByteArray& text)
{
    QFile f(name);
    // True only if the file opened and every byte was written; Truncate drops any older content.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

} // namespace

QString PopplerMissing()
{
    // Checks each tool on PATH in turn and names the first one missing.
    for (const char* tool : {"pdftotext", "pdftoppm", "pdfinfo"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QLatin1String(tool) + QStringLiteral(" is missing (scripts/install-deps.sh installs poppler-utils)");
    return {};
}

QString PdfPageText(const QString& pdf, int page)
{
    // The output name "-" makes pdftotext write to standard output.
    return QString::fromUtf8(output(QStringLiteral("pdftotext"), pageArgs(page) + QStringList{pdf, QStringLiteral("-")}));
}

QString PdfDrawnText(const QString& pdf, int page)
{
    // -raw keeps the text in the order of the page's content stream.
    return QString::fromUtf8(
        output(QStringLiteral("pdftotext"), pageArgs(page) + QStringList{QStringLiteral("-raw"), pdf, QStringLiteral("-")}));
}

int PdfPageCount(const QString& pdf)
{
    // Takes the "Pages:" line and skips its 6 characters, so "Pages:   3" gives 3; -1 when no such
    // line came, e.g. when pdfinfo failed.
    for (const QByteArray& line : output(QStringLiteral("pdfinfo"), {pdf}).split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString PdfTitle(const QString& pdf)
{
    // "Title:" is also 6 characters long; no such line gives an empty title.
    for (const QByteArray& line : output(QStringLiteral("pdfinfo"), {pdf}).split('\n'))
        if (line.startsWith("Title:"))
            return QString::fromUtf8(line.mid(6).trimmed());
    return {};
}

QList<PdfWord> PdfWords(const QString& pdf, int page)
{
    // -bbox makes pdftotext write HTML with one word element per word carrying its box.
    const QString html = QString::fromUtf8(
        output(QStringLiteral("pdftotext"), pageArgs(page) + QStringList{QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
    // Static, so compiled once; groups 1 to 4 are the coordinates, group 5 the word.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        // The word arrives HTML-escaped, so it is passed through QTextDocumentFragment to turn
        // entities such as &amp; back into characters.
        words.append({QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(), QRectF(from, to)});
    }
    return words;
}

QImage PdfPageImage(const QString& pdf, int page, int dpi)
{
    // The folder is deleted on return, after the picture has been read into memory.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    // -singlefile writes base + ".pgm" without a page-number suffix, and -gray makes it a grey
    // picture.
    output(QStringLiteral("pdftoppm"), pageArgs(page) + QStringList{QStringLiteral("-gray"), QStringLiteral("-r"),
                                                                   QString::number(dpi), QStringLiteral("-singlefile"),
                                                                   pdf, base});
    // If pdftoppm produced nothing, the result is a null image.
    return QImage(base + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

QRect InkBounds(const QImage& grey, const QRect& rect)
{
    // Clipped to the picture, so scan lines are read only inside it.
    const QRect r = rect.intersected(grey.rect());
    // top -1 means no ink yet, and left starts past the right edge and right at -1, so the first
    // dark pixel sets both.
    int top = -1, bottom = -1, left = r.right() + 1, right = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = r.left(); x <= r.right(); ++x)
            if (line[x] < 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    // Dark pixels at (5,10) and (8,12) give the rectangle from (5,10) to (8,12), 4 wide and 3
    // high.
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

CupsPdfQueue::~CupsPdfQueue()
{
    // A test that ends early does not leave cupsd running or the queue's file in /etc/cups.
    stop();
}

QString CupsPdfQueue::Unavailable()
{
    if (geteuid() != 0)
        return QStringLiteral("the print server of this test needs root");
    for (const QString& needed : {QStringLiteral("/usr/sbin/cupsd"), kBackend, kPpd})
        if (!QFile::exists(needed))
            return needed + QStringLiteral(" is missing (scripts/install-deps.sh installs it)");
    for (const char* tool : {"lpadmin", "lpstat", "pdfinfo"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QLatin1String(tool) + QStringLiteral(" is missing (scripts/install-deps.sh installs it)");
    return {};
}

// Stdout and stderr are merged, so the reason holds both; a timeout after 60 s or a nonzero exit
// gives false, and the command line and its output go into *error when error is given.
bool CupsPdfQueue::run(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (error)
            *error = program + u' ' + args.join(u' ') + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool CupsPdfQueue::start(QString* error)
{
    // Writes through error without a check, so start() needs a non-null pointer.
    const auto fail = [error](const QString& why) {
        *error = why;
        return false;
    };
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    // The filters run as the lp user and must reach the printer's files.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::ExeOther);
    QDir root(m_dir.path());
    // The folders cups-files.conf names, plus "out" and "pdfspool" for cups-pdf.
    for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state", "log", "out", "pdfspool"})
        if (!root.mkpath(QLatin1String(sub)))
            return fail(QStringLiteral("cannot make ") + QLatin1String(sub));
    {
        // Port 0 lets the system choose a free port; the probe is closed at the end of this block
        // so cupsd can bind it.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return fail(QStringLiteral("no free port"));
        m_port = probe.serverPort();
    }
    const QByteArray dir = m_dir.path().toUtf8();
    // cupsd.conf listens only on loopback at that port with access open to all; cups-files.conf
    // keeps every server folder in the temporary folder while using the installed filters and
    // data.
    const bool written =
        writeFile(root.filePath(QStringLiteral("etc/cupsd.conf")),
                  "Listen 127.0.0.1:" + QByteArray::number(m_port) + "\n"
                  "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n")
        && writeFile(root.filePath(QStringLiteral("etc/cups-files.conf")),
                     "ServerRoot " + dir + "/etc\nRequestRoot " + dir + "/spool\nTempDir " + dir + "/spool/tmp\n"
                     "CacheDir " + dir + "/cache\nStateDir " + dir + "/state\n"
                     "AccessLog " + dir + "/log/access_log\nErrorLog " + dir + "/log/error_log\n"
                     "PageLog " + dir + "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                     "User lp\nGroup lp\nSystemGroup root\n");
    if (!written)
        return fail(QStringLiteral("cannot write the server's configuration"));
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so this QProcess owns it and stop() can end it.
    m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
                  {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("etc/cupsd.conf")),
                   QStringLiteral("-s"), root.filePath(QStringLiteral("etc/cups-files.conf"))});
    if (!m_cupsd.waitForStarted())
        return fail(QStringLiteral("cupsd does not start"));
    bool listening = false;
    // Up to 100 tries, each a connect of at most 100 ms plus a 100 ms wait, about 20 s in all.
    for (int i = 0; i < 100 && !listening; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        listening = s.waitForConnected(100);
        if (!listening)
            QTest::qWait(100);
    }
    if (!listening)
        return fail(QString::fromLocal8Bit(m_cupsd.readAll()));

    // The queue's own cups-pdf setting sends its PDFs into the test's folder.
    m_queue = QStringLiteral("pmtest%1").arg(m_port);
    m_pdfConfig = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(m_queue);
    // Out and AnonDirName both point at "out", so the PDFs land there.
    if (!writeFile(m_pdfConfig, "Out " + dir + "/out\nAnonDirName " + dir + "/out\nSpool " + dir + "/pdfspool\n"
                                "Grp root\nLog " + dir + "/log\n"))
        return fail(QStringLiteral("cannot write ") + m_pdfConfig);
    // Set in this process's environment, so lpadmin, lpstat and the program's own printing all
    // reach the private server.
    qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(m_port));
    // The second lpadmin, which makes the queue the default, runs only if creating and enabling it
    // succeeded.
    return run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                           QStringLiteral("cups-pdf:/") + m_queue, QStringLiteral("-P"), kPpd},
               error)
        && run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), m_queue}, error);
}

void CupsPdfQueue::stop()
{
    // The queue is deleted while the server still runs; a failure here is ignored.
    if (!m_queue.isEmpty())
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_queue});
    m_queue.clear();
    // Asks cupsd to end, then kills it after 10 s.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    // The queue's file lives in /etc/cups and would outlast the temporary folder.
    if (!m_pdfConfig.isEmpty())
        QFile::remove(m_pdfConfig);
    m_pdfConfig.clear();
}

QStringList CupsPdfQueue::waitForNewPdfs()
{
    const QDir out(m_dir.filePath(QStringLiteral("out")));
    QStringList fresh;
    // Up to 600 rounds of 100 ms plus the lpstat call, about a minute; it stops once an unseen PDF
    // exists and lpstat -o lists no pending job.
    for (int i = 0; i < 600; ++i) {
        fresh.clear();
        for (const QString& f : out.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
            if (!m_seen.contains(f))
                fresh.append(f);
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), m_queue});
        lpstat.waitForFinished(10000);
        if (!fresh.isEmpty() && lpstat.readAllStandardOutput().trimmed().isEmpty())
            break;
        QTest::qWait(100);
    }
    // Remembered, so the next call returns only newer files; after a timeout the last round's
    // findings, possibly none, are returned.
    m_seen += fresh;
    QStringList paths;
    for (const QString& f : fresh)
        paths.append(out.filePath(f));
    return paths;
}
