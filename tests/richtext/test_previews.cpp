// The document preview window (paging, zoom box, zoom kept between uses, nothing for an empty
// document) and the grid preview (what a list grid gives the paper); printing with no printer.

#include "aligngrid.h"
#include "datagrid.h"
#include "gridpreview.h"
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

QTEST_MAIN(TestPreviews)
#include "test_previews.moc"
