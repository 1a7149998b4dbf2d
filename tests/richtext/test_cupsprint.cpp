// Printing for real: a print server of the test's own (cupsd on a loopback port with its own
// configuration folder) with a PDF printer (cups-pdf) as the default; a two-page document and
// a list grid are printed through their windows' "打印" buttons and the PDFs that come out are
// counted. Needs root (cupsd and the cups-pdf backend run as root, and cups-pdf takes its
// per-printer setting only from /etc/cups) and the packages of scripts/install-deps.sh.

#include "datagrid.h"
#include "docprinting.h"
#include "gridpreview.h"
#include "testsupport.h"
#include "uPreviewDoc.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <unistd.h>

namespace {

const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
const QString kBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");

bool writeFile(const QString& name, const QByteArray& text)
{
    QFile f(name);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

} // namespace

class TestCupsPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void documentPrintsTwoPages();
    void gridPrintsAllItsPages();
    void refusedPrintIsTold();

private:
    bool run(const QString& program, const QStringList& args);
    // The PDFs cups-pdf made since the last call, once the queue is empty again (one minute at
    // most: cups-pdf renders through Ghostscript).
    QStringList waitForNewPdfs();
    int pdfPages(const QString& file);

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_queue;
    QString m_pdfConfig;
    QStringList m_seen;
    int m_port = 0;
};

bool TestCupsPrint::run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(program), qPrintable(args.join(' ')), p.readAll().constData());
        return false;
    }
    return true;
}

void TestCupsPrint::initTestCase()
{
    if (geteuid() != 0)
        QSKIP("the print server of this test needs root");
    for (const QString& needed : {QStringLiteral("/usr/sbin/cupsd"), kBackend, kPpd})
        if (!QFile::exists(needed))
            QSKIP(qPrintable(needed + QStringLiteral(" is missing (scripts/install-deps.sh installs it)")));
    for (const char* tool : {"lpadmin", "pdfinfo"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QLatin1String(tool) + QStringLiteral(" is missing (scripts/install-deps.sh installs it)")));

    QVERIFY(m_dir.isValid());
    // The filters run as the lp user and must reach the printer's files.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QDir root(m_dir.path());
    for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state", "log", "out", "pdfspool"})
        QVERIFY(root.mkpath(QLatin1String(sub)));
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_port = probe.serverPort();
    }
    const QByteArray dir = m_dir.path().toUtf8();
    QVERIFY(writeFile(root.filePath(QStringLiteral("etc/cupsd.conf")),
                      "Listen 127.0.0.1:" + QByteArray::number(m_port) + "\n"
                      "LogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n"));
    QVERIFY(writeFile(root.filePath(QStringLiteral("etc/cups-files.conf")),
                      "ServerRoot " + dir + "/etc\nRequestRoot " + dir + "/spool\nTempDir " + dir + "/spool/tmp\n"
                      "CacheDir " + dir + "/cache\nStateDir " + dir + "/state\n"
                      "AccessLog " + dir + "/log/access_log\nErrorLog " + dir + "/log/error_log\n"
                      "PageLog " + dir + "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                      "User lp\nGroup lp\nSystemGroup root\n"));
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
                  {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("etc/cupsd.conf")),
                   QStringLiteral("-s"), root.filePath(QStringLiteral("etc/cups-files.conf"))});
    QVERIFY(m_cupsd.waitForStarted());
    bool listening = false;
    for (int i = 0; i < 100 && !listening; ++i) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        listening = s.waitForConnected(100);
        if (!listening)
            QTest::qWait(100);
    }
    QVERIFY2(listening, m_cupsd.readAll().constData());

    // The queue's own cups-pdf setting sends its PDFs into the test's folder.
    m_queue = QStringLiteral("pmtest%1").arg(m_port);
    m_pdfConfig = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(m_queue);
    QVERIFY(writeFile(m_pdfConfig, "Out " + dir + "/out\nAnonDirName " + dir + "/out\nSpool " + dir + "/pdfspool\n"
                                   "Grp root\nLog " + dir + "/log\n"));
    qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(m_port));
    QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                            QStringLiteral("cups-pdf:/") + m_queue, QStringLiteral("-P"), kPpd}));
    QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), m_queue}));
}

void TestCupsPrint::cleanupTestCase()
{
    if (!m_queue.isEmpty())
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_queue});
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    if (!m_pdfConfig.isEmpty())
        QFile::remove(m_pdfConfig);
}

QStringList TestCupsPrint::waitForNewPdfs()
{
    const QDir out(m_dir.filePath(QStringLiteral("out")));
    QStringList fresh;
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
    m_seen += fresh;
    QStringList paths;
    for (const QString& f : fresh)
        paths.append(out.filePath(f));
    return paths;
}

int TestCupsPrint::pdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(30000);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

void TestCupsPrint::documentPrintsTwoPages()
{
    MessageRecorder messages;
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("第一页"));
    QTextBlockFormat brk;
    brk.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(brk);
    c.insertText(QStringLiteral("第二页"));
    WhenModal<TfrmPreviewDoc>([](TfrmPreviewDoc* w) {
        Child<QPushButton>(*w, "cmdPrint")->click();
        Child<QPushButton>(*w, "cmdClose")->click();
    });
    QVERIFY(ShowDocPreview(nullptr, 10, doc));
    QCOMPARE(messages.size(), 0);
    const QStringList pdfs = waitForNewPdfs();
    QCOMPARE(pdfs.size(), 1);
    QCOMPARE(pdfPages(pdfs.first()), 2);
}

void TestCupsPrint::gridPrintsAllItsPages()
{
    MessageRecorder messages;
    DataGrid grid;
    grid.addColumn(DataGridColumn(QStringLiteral("HPCode"), QStringLiteral("号牌"), 60));
    grid.addColumn(DataGridColumn(QStringLiteral("Name"), QStringLiteral("成交|竞买人"), 120));
    QList<QVariantList> rows;
    for (int i = 1; i <= 100; ++i)
        rows.append({i, QStringLiteral("竞买人%1").arg(i)});
    grid.LoadRows({QStringLiteral("HPCode"), QStringLiteral("Name")}, rows);
    const int pages = GridPrintLayout(GridPrintFromDataGrid(QStringLiteral("报名信息"), grid)).pageCount();
    QVERIFY(pages >= 2);
    WhenModal<TfrmPreview>([](TfrmPreview* w) {
        Child<QPushButton>(*w, "cmdPrint")->click();
        Child<QPushButton>(*w, "cmdClose")->click();
    });
    QVERIFY(PreviewDBGridEh(nullptr, QStringLiteral("报名信息"), &grid));
    QCOMPARE(messages.size(), 0);
    const QStringList pdfs = waitForNewPdfs();
    QCOMPARE(pdfs.size(), 1);
    QCOMPARE(pdfPages(pdfs.first()), pages);
}

void TestCupsPrint::refusedPrintIsTold()
{
    MessageRecorder messages;
    QVERIFY(!PrintOnDefaultPrinter(nullptr, QSizeF(210, 297), [](QPagedPaintDevice&) { return false; }));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("打印机[%1]没有接受打印任务，请检查打印机！").arg(m_queue)});
}

QTEST_MAIN(TestCupsPrint)
#include "test_cupsprint.moc"
