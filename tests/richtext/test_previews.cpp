// The document preview window (paging, zoom box, zoom kept between uses, nothing for an empty
// document) and the grid preview (what a list grid gives the paper, a long list laid out in the
// background as it is shown); printing with no printer.

#include "aligngrid.h"
#include "datagrid.h"
#include "gridpageview.h"
#include "gridprintjob.h"
#include "gridpreview.h"
#include "printcheck.h"
#include "testsupport.h"
#include "uPreviewDoc.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QElapsedTimer>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

struct PreviewControls : ControlFinder {
    explicit PreviewControls(const QWidget* w) : ControlFinder(w) {}
    QComboBox* cmb = named<QComboBox>("cmb");
    QPushButton* first = named<QPushButton>("Button1");
    QPushButton* previous = named<QPushButton>("Button2");
    QPushButton* next = named<QPushButton>("Button3");
    QPushButton* last = named<QPushButton>("Button4");
    QLabel* label = named<QLabel>("Label1");
    QPushButton* print = named<QPushButton>("cmdPrint");
    QPushButton* close = named<QPushButton>("cmdClose");
};

// A document of `pages` pages, one page break before each further page.
void pagedDocument(QTextDocument& doc, int pages)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("第1页"));
    for (int i = 2; i <= pages; ++i) {
        QTextBlockFormat brk;
        brk.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        c.insertBlock(brk);
        c.insertText(QStringLiteral("第%1页").arg(i));
    }
}

void typeZoom(QComboBox* cmb, const QString& text)
{
    cmb->lineEdit()->selectAll();
    cmb->lineEdit()->setText(text);
    QTest::keyClick(cmb->lineEdit(), Qt::Key_Return);
}

// A list longer than a preview lays out at once: codes, amounts and names, some long enough to
// wrap, and a footer.
GridPrintData longList(int rows)
{
    GridPrintData d;
    d.caption = QStringLiteral("成交结果查询统计");
    d.widths = {80, 150, 90, 100};
    d.alignments = {0, 0, 2, 2};
    d.setTitles({QStringLiteral("成交单号"), QStringLiteral("拍品名称"), QStringLiteral("成交|单价(万)"),
                 QStringLiteral("成交|总价(万)")});
    for (int r = 0; r < rows; ++r)
        d.rows.append({QStringLiteral("CJ-%1").arg(r + 1, 6, 10, QLatin1Char('0')),
                       r % 7 == 0 ? QStringLiteral("城东新区第%1号地块国有建设用地使用权连同地上建筑物整体转让").arg(r)
                                  : QStringLiteral("拍品%1").arg(r),
                       QStringLiteral("%1.0000").arg(100 + r), QStringLiteral("%1.5000").arg(1000 + r * 3)});
    d.footer = {QStringLiteral("合计"), QString(), QString(), QStringLiteral("123456789.5000")};
    return d;
}

} // namespace

class TestPreviews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pagingKeepsWithinTheDocument();
    void zoomBoxAndZoomKeptBetweenUses();
    void pageWidthSettlesAtEverySize_data();
    void pageWidthSettlesAtEverySize();
    void emptyDocumentShowsNothing();
    void printingWithoutAPrinterSaysSo();
    void gridPrintDataFromAListGrid();
    void gridPrintDataFromAStringGrid();
    void gridPreviewOfAListNotLoaded();
    void longListIsLaidOutInTheBackground();
    void longListTurnsWhileBeingLaidOut();
    void closingStopsTheLayout();
    void textsOfASortedLongList();
};

void TestPreviews::initTestCase()
{
    // No print server answers here: the machine has no printer for this test.
    qputenv("CUPS_SERVER", "127.0.0.1:9");
}

void TestPreviews::pagingKeepsWithinTheDocument()
{
    QTextDocument doc;
    pagedDocument(doc, 3);
    QStringList labels;
    WhenModal<TfrmPreviewDoc>([&labels](TfrmPreviewDoc* w) {
        PreviewControls ui(w);
        labels << ui.label->text();
        ui.previous->click();
        labels << ui.label->text();
        ui.next->click();
        ui.next->click();
        ui.next->click();
        labels << ui.label->text();
        ui.first->click();
        labels << ui.label->text();
        ui.last->click();
        labels << ui.label->text();
        QCOMPARE(w->windowTitle(), QStringLiteral("文档打印预览"));
        ui.close->click();
    });
    QVERIFY(ShowDocPreview(nullptr, 10, doc));
    QCOMPARE(labels, QStringList({"1 / 3", "1 / 3", "3 / 3", "1 / 3", "3 / 3"}));
}

void TestPreviews::zoomBoxAndZoomKeptBetweenUses()
{
    MessageRecorder messages;
    QTextDocument doc;
    pagedDocument(doc, 1);
    int afterInvalid = 0;
    WhenModal<TfrmPreviewDoc>([&](TfrmPreviewDoc* w) {
        PreviewControls ui(w);
        typeZoom(ui.cmb, QStringLiteral("200%"));
        typeZoom(ui.cmb, QStringLiteral("600%"));
        afterInvalid = w->zoomPercent();
        ui.close->click();
    });
    QVERIFY(ShowDocPreview(nullptr, 10, doc));
    QCOMPARE(afterInvalid, 200);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("请输入数值 10 到 500")});

    // The next document opens at the zoom the last one was left at.
    QTextDocument other;
    pagedDocument(other, 2);
    int zoom = 0;
    QString shown;
    QList<int> clicked;
    WhenModal<TfrmPreviewDoc>([&](TfrmPreviewDoc* w) {
        PreviewControls ui(w);
        zoom = w->zoomPercent();
        shown = ui.cmb->currentText();
        // A click on the page goes to 100 % and the next one back.
        QWidget* page = Child<QWidget>(*w, "rvpp");
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(40, 40));
        clicked << w->zoomPercent();
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(40, 40));
        clicked << w->zoomPercent();
        ui.close->click();
    });
    QVERIFY(ShowDocPreview(nullptr, 10, other));
    QCOMPARE(zoom, 200);
    QCOMPARE(shown, QStringLiteral("200%"));
    QCOMPARE(clicked, QList<int>({100, 200}));
}

void TestPreviews::pageWidthSettlesAtEverySize_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::newRow("portrait") << false;
    QTest::newRow("landscape") << true;
}

void TestPreviews::pageWidthSettlesAtEverySize()
{
    // Fitted to the page's width at every height of the window, the page settles, and a timer
    // of the program goes on firing.
    QFETCH(bool, landscape);
    QTextDocument doc;
    pagedDocument(doc, 1);
    RichDocPage paper;
    paper.landscape = landscape;
    TfrmPreviewDoc w;
    QVERIFY(w.SetSource(doc, {}, paper));
    PreviewControls ui(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    typeZoom(ui.cmb, QStringLiteral("自适应页宽"));
    int zooms = 0;
    connect(ui.cmb, &QComboBox::editTextChanged, &w, [&] { ++zooms; });
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, &w, [&] { ++ticks; });
    timer.start(5);
    QStringList stuck;
    for (int h = 200; h <= 720; h += 3) {
        w.resize(w.width(), h);
        zooms = 0;
        ticks = 0;
        // A few ticks of the timer, however busy the machine; a page that keeps refitting itself
        // lets none through.
        QElapsedTimer waited;
        waited.start();
        while (ticks < 3 && waited.elapsed() < 500)
            QTest::qWait(5);
        if (ticks < 3 || zooms > 20)
            stuck.append(QStringLiteral("%1x%2: %3 ticks, %4 zooms").arg(w.width()).arg(h).arg(ticks).arg(zooms));
        if (stuck.size() >= 5)
            break;
    }
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck.mid(0, 5).join(u'|')));
}

void TestPreviews::emptyDocumentShowsNothing()
{
    QTextDocument empty;
    bool shown = false;
    WhenModal<TfrmPreviewDoc>([&shown](TfrmPreviewDoc* w) {
        shown = true;
        w->reject();
    }, 300);
    QVERIFY(!ShowDocPreview(nullptr, 10, empty));
    QVERIFY(!PrintDoc(nullptr, empty));
    QTest::qWait(400);
    QVERIFY(!shown);
}

void TestPreviews::printingWithoutAPrinterSaysSo()
{
    MessageRecorder messages;
    QTextDocument doc;
    pagedDocument(doc, 2);
    QVERIFY(!PrintDoc(nullptr, doc));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("没有可用的打印机！")});

    GridPrintData data;
    data.widths = {50};
    data.alignments = {0};
    data.setTitles({QStringLiteral("号牌")});
    TfrmPreview grid(data);
    messages.clear();
    QVERIFY(!grid.Print());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("没有可用的打印机！")});
}

void TestPreviews::gridPrintDataFromAListGrid()
{
    DataGrid grid;
    grid.addColumn(DataGridColumn(QStringLiteral("Buyer"), QStringLiteral("成交|竞买人"), 90));
    grid.addColumn(DataGridColumn(QStringLiteral("HPCode"), QStringLiteral("号牌"), 50).align(Qt::AlignHCenter));
    grid.addColumn(DataGridColumn(QStringLiteral("ID"), QStringLiteral("ID"), 40).hidden());
    grid.addColumn(DataGridColumn(QStringLiteral("CanBuy"), QStringLiteral("资格"), 40).codes({"0", "1"}, {"禁用", "√"}));
    grid.addColumn(DataGridColumn(QStringLiteral("Price"), QStringLiteral("成交|价格"), 70)
                       .format(QStringLiteral("0.00")).footerSum(QStringLiteral("0.00")));
    grid.addColumn(DataGridColumn(QStringLiteral("Note"), QStringLiteral("备注"), 60).footerText(QStringLiteral("合计")));
    grid.LoadRows({"ID", "Buyer", "HPCode", "CanBuy", "Price", "Note"},
                  {{1, QStringLiteral("张三"), 8, QStringLiteral("1"), 12.5, QStringLiteral("a")},
                   {2, QStringLiteral("李四"), 9, QStringLiteral("7"), 3.0, QString()},
                   {3, QStringLiteral("王五"), 10, QStringLiteral("0"), 1.25, QString()}});
    grid.setCurrentRow(1);

    const GridPrintData d = GridPrintFromDataGrid(QStringLiteral("成交结果查询统计"), grid);
    QCOMPARE(d.caption, QStringLiteral("成交结果查询统计"));
    QCOMPARE(d.headerRowCount, 2);
    QCOMPARE(d.titles.at(0), QStringList({"成交", "竞买人"}));
    QCOMPARE(d.titles.at(1), QStringList({"号牌", "号牌"}));
    QCOMPARE(d.widths.at(0), grid.columnWidth(0));
    QCOMPARE(d.widths.at(2), 0);
    QCOMPARE(d.alignments.at(1), 1);
    QCOMPARE(d.alignments.at(4), 2);   // numbers stand right
    QCOMPARE(d.dataRowCount(), 3);
    QCOMPARE(d.rows.at(0), QStringList({"张三", "8", "1", "√", "12.50", "a"}));
    // A code without a text prints as stored; the display format applies to every number.
    QCOMPARE(d.rows.at(1).at(3), QStringLiteral("7"));
    QCOMPARE(d.rows.at(1).at(4), QStringLiteral("3.00"));
    QCOMPARE(d.rows.at(2).at(3), QStringLiteral("禁用"));
    QCOMPARE(d.footer.at(4), QStringLiteral("16.75"));
    QCOMPARE(d.footer.at(5), QStringLiteral("合计"));
    // The grid stays on its row.
    QCOMPARE(grid.currentRow(), 1);

    // The footer is printed after the last row.
    GridPrintLayout layout(d);
    QCOMPARE(layout.pageCount(), 1);
    QVERIFY(layout.pages().first().footer);
    QCOMPARE(layout.pages().first().rowCount, 3);
}

void TestPreviews::gridPrintDataFromAStringGrid()
{
    AlignGrid grid;
    grid.setGridColumnCount(3);
    grid.setGridRowCount(3);
    grid.setCell(0, 0, QStringLiteral("序号"));
    grid.setCell(0, 1, QStringLiteral("起始|单价"));
    grid.setCell(0, 2, QStringLiteral("隐藏"));
    grid.setCell(1, 0, QStringLiteral("1"));
    grid.setCell(1, 1, QStringLiteral("5.00"));
    grid.setCell(2, 0, QStringLiteral("2"));
    grid.setColumnWidths({40, 80, 0});
    grid.setColumnAlignment(1, Qt::AlignRight);
    grid.setDefaultCellAlignment(Qt::AlignHCenter);
    const GridPrintData d = GridPrintFromAlignGrid(QStringLiteral("拍卖成果表"), grid);
    QCOMPARE(d.headerRowCount, 2);
    QCOMPARE(d.titles.at(1), QStringList({"起始", "单价"}));
    QCOMPARE(d.widths, QList<int>({grid.columnWidth(0), grid.columnWidth(1), 0}));
    QCOMPARE(d.alignments, QList<int>({1, 2, 1}));
    QCOMPARE(d.rows, QList<QStringList>({{"1", "5.00", ""}, {"2", "", ""}}));
    QVERIFY(d.footer.isEmpty());
}

void TestPreviews::gridPreviewOfAListNotLoaded()
{
    MessageRecorder messages;
    DataGrid grid;
    bool shown = false;
    WhenModal<TfrmPreview>([&shown](TfrmPreview* w) {
        shown = true;
        w->reject();
    }, 300);
    QVERIFY(PreviewDBGridEh(nullptr, QStringLiteral("报名信息"), &grid));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("无查询结果！")});
    QTest::qWait(400);
    QVERIFY(!shown);

    grid.LoadRows({"ID"}, {});
    WhenModal<TfrmPreview>([&shown](TfrmPreview* w) {
        shown = w->windowTitle() == QStringLiteral("打印预览窗口") && w->pageCount() == 1;
        Child<QPushButton>(*w, "cmdClose")->click();
    });
    QVERIFY(PreviewDBGridEh(nullptr, QStringLiteral("报名信息"), &grid));
    QVERIFY(shown);
}

void TestPreviews::longListIsLaidOutInTheBackground()
{
    // The pages come as they are laid out, and in the end they are those of the whole list laid
    // out at once: the same rows on each page, every page printed.
    const GridPrintData data = longList(3 * GridPrintJob::AtOnceRows);
    const GridPrintLayout atOnce(data);
    TfrmPreview w(data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* view = Child<GridPageView>(w, "GridPreviewControl");
    const GridPrintLayout& laidOut = w.layout();   // once the background is through
    QCOMPARE(laidOut.pageCount(), atOnce.pageCount());
    for (int p = 0; p < atOnce.pageCount(); ++p) {
        const GridPage& a = atOnce.pages().at(p);
        const GridPage& b = laidOut.pages().at(p);
        QVERIFY2(a.firstRow == b.firstRow && a.rowCount == b.rowCount && a.footer == b.footer,
                 qPrintable(QStringLiteral("page %1: rows %2+%3 against %4+%5").arg(p + 1).arg(b.firstRow).arg(b.rowCount)
                                .arg(a.firstRow).arg(a.rowCount)));
    }
    QCOMPARE(laidOut.textBoxes(atOnce.pageCount() - 1).size(), atOnce.textBoxes(atOnce.pageCount() - 1).size());
    // The view follows the job's last notice.
    QTRY_COMPARE_WITH_TIMEOUT(view->pageCount(), atOnce.pageCount(), 10000);

    // The last page, scrolled to, is painted in the view.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCOMPARE(view->currentPage(), atOnce.pageCount() - 1);
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 64;
    QVERIFY2(dark > 100, qPrintable(QString::number(dark)));

    // Printed: every page, the footer on the last.
    if (!PopplerMissing().isEmpty())
        QSKIP(qPrintable(PopplerMissing()));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setOutputFileName(dir.filePath(QStringLiteral("long.pdf")));
    QVERIFY(w.PrintTo(printer));
    QCOMPARE(PdfPageCount(printer.outputFileName()), atOnce.pageCount());
    const QString last = PdfPageText(printer.outputFileName(), atOnce.pageCount());
    QVERIFY2(last.contains(QStringLiteral("CJ-006000")) && last.contains(QStringLiteral("123456789.5000")),
             qPrintable(last.right(300)));
}

void TestPreviews::longListTurnsWhileBeingLaidOut()
{
    const GridPrintData data = longList(3 * GridPrintJob::AtOnceRows);
    TfrmPreview w(data);
    w.show();
    // Turned at once, before the background layout is through: the pages are those of the
    // portrait layout, and the view shows them.
    w.setOrientation(GridOrientation::Portrait);
    const GridPrintLayout portrait(data, QSizeF(210, 297), GridOrientation::Portrait);
    QCOMPARE(w.layout().landscape(), false);
    QCOMPARE(w.pageCount(), portrait.pageCount());
    auto* view = Child<GridPageView>(w, "GridPreviewControl");
    QTRY_COMPARE_WITH_TIMEOUT(view->pageCount(), portrait.pageCount(), 10000);
    QCOMPARE(view->orientation(), QPageLayout::Portrait);
    w.setOrientation(GridOrientation::Landscape);
    QCOMPARE(w.pageCount(), GridPrintLayout(data, QSizeF(210, 297), GridOrientation::Landscape).pageCount());
    QTRY_COMPARE_WITH_TIMEOUT(view->orientation(), QPageLayout::Landscape, 10000);
}

void TestPreviews::closingStopsTheLayout()
{
    // A preview closed while its texts are still being made stops making them: the job's end
    // waits for a thread that has given up, not for the whole list.
    std::atomic_bool stopped{false};
    QElapsedTimer waited;
    {
        GridPrintJob job(
            [&](const std::atomic_bool& stop) {
                QElapsedTimer t;
                t.start();
                while (!stop && t.elapsed() < 5000)
                    QThread::msleep(1);
                stopped = bool(stop);
                return GridPrintData{};
            },
            10 * GridPrintJob::AtOnceRows, QSizeF(210, 297), GridOrientation::Auto);
        QCOMPARE(job.pagesReady(), 0);
        waited.start();
    }
    QVERIFY2(stopped, "the texts were made to the end");
    QVERIFY(waited.elapsed() < 5000);
}

void TestPreviews::textsOfASortedLongList()
{
    // The texts of a list longer than one thread's share, sorted on screen: every row in the
    // grid's order with the texts the grid shows.
    DataGrid grid;
    grid.addColumn(DataGridColumn(QStringLiteral("BillID"), QStringLiteral("成交单号"), 80));
    grid.addColumn(DataGridColumn(QStringLiteral("Total"), QStringLiteral("总价"), 80).format(QStringLiteral("0.0000")));
    grid.addColumn(DataGridColumn(QStringLiteral("SaleType"), QStringLiteral("交易结果"), 60)
                       .codes({QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("成交"), QStringLiteral("流拍")}));
    grid.addColumn(DataGridColumn(QStringLiteral("OcrTime"), QStringLiteral("成交时间"), 80).format(QStringLiteral("yyyy-MM-dd")));
    QList<QVariantList> rows;
    for (int i = 0; i < 7000; ++i)
        rows.append({QStringLiteral("CJ-%1").arg(i, 5, 10, QLatin1Char('0')), (i * 7919) % 7000 + 0.25, 1 + i % 3,
                     QStringLiteral("2026-%1-%2 10:00:00").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'))});
    grid.LoadRows({QStringLiteral("BillID"), QStringLiteral("Total"), QStringLiteral("SaleType"), QStringLiteral("OcrTime")}, rows);
    grid.sortByColumn(1, false);
    const GridPrintData d = GridPrintSnapshotOf(QStringLiteral("成交结果"), grid).texts();
    QCOMPARE(d.dataRowCount(), 7000);
    for (int r = 0; r < 7000; ++r)
        for (int c : {0, 1, 3})
            QCOMPARE(d.rows.at(r).at(c), grid.displayText(r, c));
    QCOMPARE(d.rows.at(0).at(1), QStringLiteral("6999.2500"));
    QCOMPARE(d.rows.at(6999).at(1), QStringLiteral("0.2500"));
    // A code without its text prints as stored.
    for (int r = 0; r < 7000; ++r)
        QCOMPARE(d.rows.at(r).at(2), grid.value(r, 2).toInt() == 3 ? QStringLiteral("3") : grid.displayText(r, 2));
}

QTEST_MAIN(TestPreviews)
#include "test_previews.moc"
