// The example document templates of a fresh program folder as the house first prints them: one
// sale goes down the first-sale road, then each of the four document windows generates its
// document from its example template and "打印" hands it to a print server of the test's own
// with a PDF printer as the default; the window must tell the operator which printer took the
// job. The printer's PDF keeps no text (Ghostscript renders the glyphs), so the same pages are
// also printed into a PDF file of Qt's own, whose text is read back line by line.

#include "docpages.h"
#include "docprinting.h"
#include "printcheck.h"
#include "saleroad.h"
#include "sharedstate.h"
#include "startup.h"
#include "testsupport.h"
#include "richdoceditor.h"
#include "uDM.h"
#include "uMain.h"
#include "uMastPriceEdit.h"
#include "uRegZGEnsureEdit.h"
#include "uSaleEnsureEdit.h"
#include "uServerCustDoc.h"

#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

class TestStarterPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void printedDocumentIsWhole_data();
    void printedDocumentIsWhole();

private:
    CupsPdfQueue m_cups;
    QTemporaryDir m_folder;
    std::unique_ptr<ProgramSession> m_session;
    TSaleRoad m_road;
};

void TestStarterPrint::initTestCase()
{
    const QString unavailable = CupsPdfQueue::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    const QString poppler = PopplerMissing();
    if (!poppler.isEmpty())
        QSKIP(qPrintable(poppler));
    QString error;
    QVERIFY2(m_cups.start(&error), qPrintable(error));

    ResetSharedState();
    QVERIFY(m_folder.isValid());
    QVERIFY2(AssembleProgramFolder(m_folder.path(), QStringLiteral("standard"), &error), qPrintable(error));
    m_session = std::make_unique<ProgramSession>();
    StartupOptions options;
    options.programFolder = m_folder.path();
    options.showSplash = false;
    QVERIFY(m_session->Start(options));
    QVERIFY2(m_road.Run(*m_session->Console()), qPrintable(m_road.Failure));
}

void TestStarterPrint::cleanupTestCase()
{
    m_session.reset();
    m_cups.stop();
}

// Each document with the lines that close it (and its title), each a whole line of the page.
void TestStarterPrint::printedDocumentIsWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("wholeLines");
    const QString date = QStringLiteral("\\d{4}年\\d{2}月\\d{1,2}日");
    const QString house = QStringLiteral("华辰拍卖有限公司");
    QTest::newRow("成交确认书") << "deal" << QStringList{"成交确认书", "签订日期：" + date};
    QTest::newRow("最高报价确认书") << "highPrice" << QStringList{"最高报价确认书", house, date};
    QTest::newRow("竞买资格确认书") << "registration" << QStringList{"竞买资格确认书", house + "（盖章）", date};
    QTest::newRow("服务费收缴核算单") << "serviceFee" << QStringList{"服务费收缴核算单", date};
}

void TestStarterPrint::printedDocumentIsWhole()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, wholeLines);
    MessageRecorder messages;
    TfrmMainPM* console = m_session->Console();
    TDM& dm = *DM;

    QTemporaryDir out;
    const QString ownPdf = out.filePath("pages.pdf");
    bool ownPrinted = false;
    QString told, job, shown;
    // The window generates its document when it opens (the deal confirmation was generated and
    // saved on the road), then "打印" prints it straight away.
    auto print = [&](TfrmGeneratedDoc* w) {
        QTextDocument* doc = Child<RichDocEditor>(*w, "RichDocEditor1")->document();
        QTRY_VERIFY(!doc->isEmpty());
        shown = doc->toPlainText();
        job = w->JobName();
        const RichDocEditor* editor = Child<RichDocEditor>(*w, "RichDocEditor1");
        const DocPages pages(*doc, editor->background(), editor->page());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ownPdf);
        SetUpPrinter(printer, PaperSizeMm(editor->page()), job);
        ownPrinted = pages.print(printer);
        Child<QPushButton>(*w, "Button2")->click();
        const auto* status = w->findChild<QLabel*>("lblPrinted");
        told = status ? status->text() : QStringLiteral("(no status line)");
        w->reject();
    };
    if (kind == "deal") {
        WhenModal<TfrmSaleEnsureEdit>(print);
        QVERIFY(ShowSaleEnsureDoc(m_road.DealID, false, console));
    } else if (kind == "highPrice") {
        const int bid = dm.GetDataBySQL("Select ID from TSaleDetailed where ResID=?", {m_road.LotID}).toInt();
        WhenModal<TfrmuMastPriceEdit>(print);
        QVERIFY(ShowHighPriceDoc(bid, m_road.LotCode, QString(), true, console));
    } else if (kind == "registration") {
        const int reg = dm.GetDataBySQL("Select ID from TRegisterMain where PubID=?", {m_road.PubID}).toInt();
        WhenModal<TfrmRegZGEnsureEdit>(print);
        QVERIFY(EditRegZGEnsureDoc(reg, true, console));
    } else {
        WhenModal<TfrmServerCustDoc>(print);
        QVERIFY(EditServerCustDoc(m_road.DealID, true, console));
    }
    // Taken first, so that a failure below leaves no job behind for the next document.
    const QStringList pdfs = m_cups.waitForNewPdfs();
    QVERIFY2(!shown.isEmpty(), qPrintable(messages.texts().join(u'|')));
    QCOMPARE(told, PrintHandedOverMessage.arg(job, m_cups.queue()));
    QCOMPARE(pdfs.size(), 1);
    QVERIFY(ownPrinted);
    QCOMPARE(PdfPageCount(pdfs.first()), PdfPageCount(ownPdf));
    const QString text = PdfPageText(ownPdf);
    for (const QString& stray : {QStringLiteral("t;"), QStringLiteral("&gt"), QStringLiteral("&lt"),
                                 QStringLiteral("&amp"), QStringLiteral("[<")})
        QVERIFY2(!text.contains(stray), qPrintable(stray + "\n" + text));
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        lines << line.simplified();
    for (const QString& whole : wholeLines) {
        const QRegularExpression re(u'^' + whole + u'$');
        QVERIFY2(lines.indexOf(re) >= 0, qPrintable(whole + "\n" + text));
    }
}

int main(int argc, char** argv)
{
    QApplication a(argc, argv);
    TestStarterPrint t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_starterprint.moc"
