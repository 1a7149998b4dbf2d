// Printing for real: a print server of the test's own with a PDF printer as the default
// (CupsPdfQueue); a two-page document and list grids (one long enough to be laid out in the
// background) are printed through their windows' "打印" buttons, the PDFs that come out are
// counted, and each window's status line names the printer that took the job.

#include "datagrid.h"
#include "docprinting.h"
#include "gridprintjob.h"
#include "gridpreview.h"
#include "printcheck.h"
#include "testsupport.h"
#include "uPreviewDoc.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

class TestCupsPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void documentPrintsTwoPages();
    void gridPrintsAllItsPages();
    void longGridPrintsAllItsPagesAtOnce();
    void refusedPrintIsTold();

private:
    CupsPdfQueue m_cups;
};

void TestCupsPrint::initTestCase()
{
    const QString unavailable = CupsPdfQueue::Unavailable();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    QString error;
    QVERIFY2(m_cups.start(&error), qPrintable(error));
}

void TestCupsPrint::cleanupTestCase()
{
    m_cups.stop();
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
    QString told;
    WhenModal<TfrmPreviewDoc>([&told](TfrmPreviewDoc* w) {
        Child<QPushButton>(*w, "cmdPrint")->click();
        told = Child<QLabel>(*w, "lblPrinted")->text();
        Child<QPushButton>(*w, "cmdClose")->click();
    });
    QVERIFY(ShowDocPreview(nullptr, 10, doc, {}, {}, QStringLiteral("两页文档")));
    QCOMPARE(messages.size(), 0);
    QCOMPARE(told, QStringLiteral("“两页文档”已交给打印机[%1]打印。").arg(m_cups.queue()));
    const QStringList pdfs = m_cups.waitForNewPdfs();
    QCOMPARE(pdfs.size(), 1);
    QCOMPARE(PdfPageCount(pdfs.first()), 2);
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
    QString told;
    WhenModal<TfrmPreview>([&told](TfrmPreview* w) {
        Child<QPushButton>(*w, "cmdPrint")->click();
        told = Child<QLabel>(*w, "lblPrinted")->text();
        Child<QPushButton>(*w, "cmdClose")->click();
    });
    QVERIFY(PreviewDBGridEh(nullptr, QStringLiteral("报名信息"), &grid));
    QCOMPARE(messages.size(), 0);
    QCOMPARE(told, QStringLiteral("“报名信息”已交给打印机[%1]打印。").arg(m_cups.queue()));
    const QStringList pdfs = m_cups.waitForNewPdfs();
    QCOMPARE(pdfs.size(), 1);
    QCOMPARE(PdfPageCount(pdfs.first()), pages);
}

void TestCupsPrint::longGridPrintsAllItsPagesAtOnce()
{
    // "打印" at once, while the pages are still being laid out in the background: the printer
    // gets every page, the last row and the footer on the last.
    MessageRecorder messages;
    GridPrintData data;
    data.caption = QStringLiteral("成交结果查询统计");
    data.widths = {80, 120};
    data.alignments = {0, 2};
    data.setTitles({QStringLiteral("成交单号"), QStringLiteral("成交|总价(万)")});
    const int rows = GridPrintJob::AtOnceRows + 500;
    for (int i = 1; i <= rows; ++i)
        data.rows.append({QStringLiteral("CJ-%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("%1.0000").arg(i)});
    data.footer = {QStringLiteral("合计"), QStringLiteral("3126250.0000")};
    const int pages = GridPrintLayout(data).pageCount();
    TfrmPreview w(data);
    Child<QPushButton>(w, "cmdPrint")->click();
    QCOMPARE(Child<QLabel>(w, "lblPrinted")->text(), QStringLiteral("“成交结果查询统计”已交给打印机[%1]打印。").arg(m_cups.queue()));
    QCOMPARE(messages.size(), 0);
    const QStringList pdfs = m_cups.waitForNewPdfs();
    QCOMPARE(pdfs.size(), 1);
    QCOMPARE(PdfPageCount(pdfs.first()), pages);
}

void TestCupsPrint::refusedPrintIsTold()
{
    MessageRecorder messages;
    QVERIFY(!PrintOnDefaultPrinter(nullptr, QSizeF(210, 297), QStringLiteral("打印测试"),
                                  [](QPagedPaintDevice&) { return false; }));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("打印机[%1]没有接受打印任务，请检查打印机！").arg(m_cups.queue())});
}

QTEST_MAIN(TestCupsPrint)
#include "test_cupsprint.moc"
