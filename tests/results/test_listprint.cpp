// Printed lists read back from their PDFs: the results page's list, a wide list, the auction
// results table and the deal statistics go through the grid print preview into PDFs at several
// printer resolutions (and through a real print server) and must give the same legible text,
// every amount and every name whole and every text inside its cell; they print their columns
// at the widths the lists were designed with, whatever the screen made of them, narrowed to the
// sheet when that is too wide, so that a row's cells stay on one sheet.

#include "aligngrid.h"
#include "cataloguepage.h"
#include "datagrid.h"
#include "designmetrics.h"
#include "fontsubst.h"
#include "formats.h"
#include "gridpageview.h"
#include "gridpreview.h"
#include "printcheck.h"
#include "registrationpage.h"
#include "resultstable.h"
#include "resultspage.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uPMCGList.h"
#include "uSaleCount.h"

#include <QHeaderView>
#include <QMenu>
#include <QPrinter>
#include <QScopeGuard>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <algorithm>

namespace {

constexpr qreal kPtPerPx = 72.0 / 96.0;

// The cells' texts that read as numbers (the amounts, counts and dates of the list).
QStringList numbersOf(const GridPrintData& data)
{
    QStringList numbers;
    QList<QStringList> rows = data.rows;
    rows.append(data.footer);
    for (const QStringList& row : rows)
        for (int c = 0; c < row.size() && c < data.columnCount(); ++c)
            if (data.widths.at(c) > 0 && !row.at(c).isEmpty() && TextReadsAsNumber(row.at(c)))
                numbers.append(row.at(c));
    return numbers;
}

// What one PDF of a list shows.
struct Printed {
    QStringList outside;     // words drawn outside every text box of their page
    QStringList missing;     // numbers of the data not found whole in the text
    double bodyHeightPt = 0; // median height of the words in body rows
};

Printed readBack(const QString& pdf, const GridPrintLayout& layout, const GridPrintData& data)
{
    Printed out;
    QList<double> heights;
    for (int page = 0; page < layout.pageCount(); ++page) {
        const QList<GridTextBox> boxes = layout.textBoxes(page);
        for (const PdfWord& w : PdfWords(pdf, page + 1)) {
            const QRectF px(w.box.topLeft() / kPtPerPx, w.box.bottomRight() / kPtPerPx);
            const auto inside = std::find_if(boxes.cbegin(), boxes.cend(), [&](const GridTextBox& b) {
                return b.rect.adjusted(-1, -1, 1, 1).contains(px);
            });
            if (inside == boxes.cend()) {
                out.outside.append(QStringLiteral("%1 on page %2").arg(w.text).arg(page + 1));
                continue;
            }
            if (inside->row >= 0 && inside->row < data.dataRowCount())
                heights.append(w.box.height());
        }
    }
    const QString text = PdfPageText(pdf);
    QStringList tokens = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // A blank inside a number ("600 条") is not always written out as one.
    const QString unspaced = QString(text).remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString& n : numbersOf(data))
        if (!tokens.contains(n.simplified()) && !text.contains(n)
            && !unspaced.contains(QString(n).remove(QRegularExpression(QStringLiteral("\\s")))))
            out.missing.append(n);
    std::sort(heights.begin(), heights.end());
    out.bodyHeightPt = heights.isEmpty() ? 0 : heights.at(heights.size() / 2);
    return out;
}

// Prints through the preview's own path into a PDF at `dpi`.
QString printPdf(const TfrmPreview& preview, int dpi, const QString& file)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(dpi);
    printer.setOutputFileName(file);
    return preview.PrintTo(printer) ? file : QString();
}

// The picture of a body cell at `dpi`, its borders left out, and its page (from 1).
QRect cellPixels(const GridPrintLayout& layout, int row, int column, int dpi, int* page)
{
    for (int p = 0; p < layout.pageCount(); ++p)
        for (const GridTextBox& b : layout.textBoxes(p))
            if (b.row == row && b.column == column) {
                *page = p + 1;
                const qreal k = dpi / 96.0;
                return QRectF(b.rect.topLeft() * k, b.rect.bottomRight() * k).toAlignedRect().adjusted(4, 4, -4, -4);
            }
    return {};
}

// The body cells (and the caption) whose text the PDF does not show whole inside their own box:
// the words drawn in each box, read line by line, must give the text the list gave the paper.
QStringList notWholeInTheirCells(const QString& pdf, const GridPrintLayout& layout)
{
    const GridPrintData& data = layout.data();
    const auto bare = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
    QStringList faults;
    for (int page = 0; page < layout.pageCount(); ++page) {
        const QList<GridTextBox> boxes = layout.textBoxes(page);
        QList<QList<PdfWord>> inside(boxes.size());
        for (const PdfWord& w : PdfWords(pdf, page + 1)) {
            const QPointF centre = w.box.center() / kPtPerPx;
            for (int i = 0; i < boxes.size(); ++i)
                if (boxes.at(i).rect.contains(centre)) {
                    inside[i].append(w);
                    break;
                }
        }
        for (int i = 0; i < boxes.size(); ++i) {
            const GridTextBox& b = boxes.at(i);
            if (b.column >= 0 && b.row < 0)
                continue;   // a heading
            const QString wanted = b.column < 0                  ? data.caption
                                   : b.row < data.dataRowCount() ? data.rows.at(b.row).value(b.column)
                                                                 : data.footer.value(b.column);
            // Reading order: lines from the top, words of a line from the left.
            QList<PdfWord> words = inside.at(i);
            std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
                if (std::abs(a.box.center().y() - b.box.center().y()) > std::min(a.box.height(), b.box.height()) / 2)
                    return a.box.center().y() < b.box.center().y();
                return a.box.left() < b.box.left();
            });
            QString got;
            for (const PdfWord& w : std::as_const(words))
                got += w.text;
            if (bare(got) != bare(wanted))
                faults.append(QStringLiteral("page %1 row %2 column %3: \"%4\" printed \"%5\"")
                                  .arg(page + 1)
                                  .arg(b.row)
                                  .arg(b.column)
                                  .arg(wanted, got));
        }
    }
    return faults;
}

// The cells (and the caption) whose ink on the pages of `served` does not stand where it stands
// on the same pages of `own`, at 150 dpi within a few pixels (the two renderers smooth glyphs
// differently; a line more or less is several times that).
QStringList inkedDifferently(const QString& own, const QString& served, const GridPrintLayout& layout)
{
    constexpr int dpi = 150;
    QStringList faults;
    for (int page = 0; page < layout.pageCount(); ++page) {
        const QImage ours = PdfPageImage(own, page + 1, dpi);
        QImage paper = PdfPageImage(served, page + 1, dpi);
        // A printer takes a landscape page on portrait paper, turned.
        if (layout.landscape() && paper.width() < paper.height())
            paper = paper.transformed(QTransform().rotate(90));
        for (const GridTextBox& b : layout.textBoxes(page)) {
            if (b.column >= 0 && b.row < 0)
                continue;
            const qreal k = dpi / 96.0;
            const QRect cell = QRectF(b.rect.topLeft() * k, b.rect.bottomRight() * k).toAlignedRect().adjusted(3, 3, -3, -3);
            const QRect a = InkBounds(ours, cell);
            const QRect p = InkBounds(paper, cell);
            const auto near = [](int x, int y) { return std::abs(x - y) <= 4; };
            if (a.isEmpty() != p.isEmpty()
                || (!a.isEmpty()
                    && !(near(a.left(), p.left()) && near(a.right(), p.right()) && near(a.top(), p.top())
                         && near(a.bottom(), p.bottom()))))
                faults.append(QStringLiteral("page %1 row %2 column %3: ink at %4,%5 %6x%7 on paper, %8,%9 %10x%11 in the PDF")
                                  .arg(page + 1)
                                  .arg(b.row)
                                  .arg(b.column)
                                  .arg(p.x())
                                  .arg(p.y())
                                  .arg(p.width())
                                  .arg(p.height())
                                  .arg(a.x())
                                  .arg(a.y())
                                  .arg(a.width())
                                  .arg(a.height()));
        }
    }
    return faults;
}

// Long names as the house has them: a lot and an auction of 60 characters, companies of 26.
const QString LongLot = QStringLiteral("杂项拍卖品及浙江省杭州市西湖区文三路与学院路交叉口东北角地块国有建设用地使用权连同地上建筑物和附属设施整体转让项目第二批");
const QString LongAuction = QStringLiteral("浙江省二〇二六年秋季大型艺术品古玩字画珠宝奇珍机动车及国有建设用地使用权企业产权知识产权综合公开拍卖会第一场次现场竞价会");
const QStringList LongCompanies{QStringLiteral("深圳市前海新兴产业投资发展集团股份有限公司前海分公司"),
                                QStringLiteral("北京中关村科技园区海淀园创新发展投资有限公司朝阳分部")};

} // namespace

class TestListPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void resultsListReadsTheSameAtEveryResolution();
    void wideListTurnsOrContinuesOnPagesOfColumns_data();
    void wideListTurnsOrContinuesOnPagesOfColumns();
    void previewTurnsAndZoomsThePage();
    void previewSettlesAtEverySize_data();
    void previewSettlesAtEverySize();
    void resultsTableAndStatisticsPrintWhole();
    void longListPrintsAndSortsItsWholeFilter_data();
    void longListPrintsAndSortsItsWholeFilter();
    void longTextsWrapNumbersStayWhole();
    void resultsTableKeepsFiguresAndUnitsWhole();
    void longNamesPrintWhole_data();
    void longNamesPrintWhole();
    void printedWidthsAreTheDesignedOnes_data();
    void printedWidthsAreTheDesignedOnes();
    void resultsListFitsTheSheet_data();
    void resultsListFitsTheSheet();

private:
    // The list of the results page with `deals` deals of nine-digit amounts, printed through
    // its "打印" button; `act` gets the open preview.
    void withResultsPreview(int deals, const std::function<void(TfrmPreview&, const DataGrid&)>& act);
    void checkPrinted(const QString& pdf, const GridPrintLayout& layout, const GridPrintData& data, double* height);
    // Clicks a window's print button and checks what its preview prints against `data`.
    void printsWhole(QPushButton& print, const GridPrintData& data, const QString& name);

    // An auction of the long names: `deals` lots sold to the two companies in turn, both
    // registered for it, all today; with `longAmounts` at prices of nine digits before the point.
    void insertLongNamedSale(int deals, bool longAmounts = false);
    // The results page over that auction, shown and loaded.
    void showLongNamedResults(TResultsPage& page, int deals, bool longAmounts);

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    CupsPdfQueue m_cups;
    QString m_cupsMissing;
    QTemporaryDir m_out;
    int m_pub = -1;
    int m_longPub = -1;   // the auction of insertLongNamedSale
};

void TestListPrint::initTestCase()
{
    const QString poppler = PopplerMissing();
    if (!poppler.isEmpty())
        QSKIP(qPrintable(poppler));
    m_cupsMissing = CupsPdfQueue::Unavailable();
    if (m_cupsMissing.isEmpty())
        QVERIFY2(m_cups.start(&m_cupsMissing), qPrintable(m_cupsMissing));
}

void TestListPrint::cleanupTestCase()
{
    m_cups.stop();
}

void TestListPrint::init()
{
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_pub = m_app->insert("Insert into TPubMain (PubCode, PubTitle, PMHName) values ('GG-2026-01', '春季公告', '春季土地拍卖会')")
                .toInt();
    m_msgs = std::make_unique<MessageRecorder>(true);
}

void TestListPrint::cleanup()
{
    m_msgs.reset();
    m_app.reset();
}

void TestListPrint::withResultsPreview(int deals, const std::function<void(TfrmPreview&, const DataGrid&)>& act)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const int buyer = m_app->insert("Insert into TBuy (UserType, Name, Code) values (0, '欧阳建国房地产开发有限公司', 'OY')").toInt();
    for (int i = 1; i <= deals; ++i) {
        const int lot = m_app
                            ->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, Qty, Unit, SaleStu, "
                                     "MoneyStart) values (?,?,?,?,0,?,'平方米',1,1)",
                                     {m_pub, i, QStringLiteral("2026-TD-%1").arg(i, 3, 10, QLatin1Char('0')),
                                      QStringLiteral("城东新区%1号地块国有建设用地使用权").arg(i), 123456789.1234})
                            .toInt();
        QVERIFY(m_app->exec("Insert into TSaleSuccess (BillID, PubID, ResID, ResCode, ResTYpe, SaleType, DvpID, HpCode, "
                            "Qty, Price, Total, DVPCustTotal, PRVCustTotal, OcrTime, SaleYear) values "
                            "(?, ?, ?, (Select ResCode from TRes where ID=?), 0, 1, ?, 88, 123456789.1234, ?, ?, ?, ?, ?, '2026')",
                            {QStringLiteral("2026-%1").arg(i, 4, 10, QLatin1Char('0')), m_pub, lot, lot, buyer,
                             100000000 + i + 0.1234, 987654321.0 + i / 10000.0, 123456789.12, 98765432.1, now}));
    }
    TResultsPage page;
    page.resize(1200, 700);
    page.show();
    QVERIFY(page.ReadySaleSuccess());
    bool shown = false;
    WhenModal<TfrmPreview>([&](TfrmPreview* w) {
        shown = true;
        act(*w, *Child<DataGrid>(page, "DBGridEh6"));
        Child<QPushButton>(*w, "cmdClose")->click();
    });
    QTest::mouseClick(Child<QPushButton>(page, "cmdPrint"), Qt::LeftButton);
    QVERIFY(shown);
}

void TestListPrint::checkPrinted(const QString& pdf, const GridPrintLayout& layout, const GridPrintData& data,
                                 double* height)
{
    QVERIFY2(!pdf.isEmpty(), "nothing printed");
    QCOMPARE(PdfPageCount(pdf), layout.pageCount());
    const Printed p = readBack(pdf, layout, data);
    QVERIFY2(p.outside.isEmpty(), qPrintable(p.outside.mid(0, 10).join(u'|')));
    QVERIFY2(p.missing.isEmpty(), qPrintable(p.missing.mid(0, 10).join(u'|')));
    // Legible: 6 pt at least (a word's box is about its font's size), and no larger than a 9 pt
    // font's box.
    QVERIFY2(p.bodyHeightPt >= 6 && p.bodyHeightPt <= 9 * 1.5, qPrintable(QString::number(p.bodyHeightPt)));
    if (height)
        *height = p.bodyHeightPt;
}

void TestListPrint::printsWhole(QPushButton& print, const GridPrintData& data, const QString& name)
{
    bool shown = false;
    WhenModal<TfrmPreview>([&](TfrmPreview* p) {
        shown = true;
        checkPrinted(printPdf(*p, 600, m_out.filePath(name + QStringLiteral(".pdf"))), p->layout(), data, nullptr);
        Child<QPushButton>(*p, "cmdClose")->click();
    });
    print.click();
    QVERIFY(shown);
}

void TestListPrint::resultsListReadsTheSameAtEveryResolution()
{
    withResultsPreview(30, [&](TfrmPreview& w, const DataGrid& grid) {
        const GridPrintLayout& layout = w.layout();
        const GridPrintData data = GridPrintFromDataGrid(QStringLiteral("成交结果查询统计"), grid);
        QVERIFY(layout.bodyFontPx() >= GridPrintLayout::MinFontPx);
        QList<double> heights;
        QString at300;
        for (int dpi : {300, 600, 1200}) {
            const QString pdf = printPdf(w, dpi, m_out.filePath(QStringLiteral("results-%1.pdf").arg(dpi)));
            double h = 0;
            checkPrinted(pdf, layout, data, &h);
            if (QTest::currentTestFailed())
                return;
            heights.append(h);
            if (dpi == 300)
                at300 = pdf;
            QCOMPARE(PdfTitle(pdf), QStringLiteral("成交结果查询统计"));   // the print job's name
        }
        for (double h : heights)
            QVERIFY2(std::abs(h - heights.first()) <= 0.03 * heights.first(),
                     qPrintable(QStringLiteral("%1 against %2").arg(h).arg(heights.first())));

        // Through the print server: the same pages with text of the same height on paper.
        if (!m_cupsMissing.isEmpty()) {
            qWarning("not printed through a print server: %s", qPrintable(m_cupsMissing));
            return;
        }
        QVERIFY(w.Print());
        const QStringList served = m_cups.waitForNewPdfs();
        QCOMPARE(served.size(), 1);
        QCOMPARE(PdfPageCount(served.first()), layout.pageCount());
        const int total = data.columnCount() - 4;   // 成交|总价(万)
        QCOMPARE(data.titles.at(total).last(), QStringLiteral("总价(万)"));
        int onPage = 0;
        const QRect cell = cellPixels(layout, 0, total, 300, &onPage);
        const QRect own = InkBounds(PdfPageImage(at300, onPage, 300), cell);
        QImage paper = PdfPageImage(served.first(), onPage, 300);
        // A printer takes a landscape page on portrait paper, turned.
        if (layout.landscape() && paper.width() < paper.height())
            paper = paper.transformed(QTransform().rotate(90));
        const QRect viaServer = InkBounds(paper, cell);
        QVERIFY(own.height() > 0);
        QVERIFY2(std::abs(viaServer.height() - own.height()) <= std::max(1.0, 0.05 * own.height()),
                 qPrintable(QStringLiteral("%1 px against %2 px").arg(viaServer.height()).arg(own.height())));
    });
}

void TestListPrint::wideListTurnsOrContinuesOnPagesOfColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("parts");
    // 16 columns of 70 px do not fit portrait at 6 pt, but landscape.
    QTest::newRow("left to the list") << 70 << 1000.0 << int(GridOrientation::Auto) << true << 1;
    // Asked for portrait, the columns give up width down to their figures.
    QTest::newRow("portrait asked") << 70 << 1000.0 << int(GridOrientation::Portrait) << false << 1;
    // 16 columns of 130 px fit neither at 6 pt: landscape, the columns narrowed.
    QTest::newRow("too wide for landscape") << 130 << 1000.0 << int(GridOrientation::Auto) << true << 1;
    // Amounts of twelve digits do not fit landscape even at their own width: pages of columns.
    QTest::newRow("figures too wide for landscape") << 130 << 123456789012.0 << int(GridOrientation::Auto) << true << 2;
}

void TestListPrint::wideListTurnsOrContinuesOnPagesOfColumns()
{
    QFETCH(int, width);
    QFETCH(double, amount);
    QFETCH(int, orientation);
    QFETCH(bool, landscape);
    QFETCH(int, parts);
    GridPrintData data;
    data.caption = QStringLiteral("宽列表打印");
    QStringList titles;
    for (int c = 0; c < 16; ++c) {
        data.widths.append(width);
        data.alignments.append(c == 0 ? 0 : 2);
        titles.append(c == 0 ? QStringLiteral("拍品编码") : QStringLiteral("金额|第%1列").arg(c));
    }
    data.setTitles(titles);
    for (int r = 0; r < 40; ++r) {
        QStringList row{QStringLiteral("K%1").arg(r, 3, 10, QLatin1Char('0'))};
        for (int c = 1; c < 16; ++c)
            row.append(FormatFloat(QStringLiteral("0.00"), amount + r * 16 + c + 0.25));
        data.rows.append(row);
    }
    TfrmPreview w(data);
    w.setOrientation(GridOrientation(orientation));
    const GridPrintLayout& layout = w.layout();
    QCOMPARE(layout.landscape(), landscape);
    QCOMPARE(layout.columnParts().size(), parts);
    QVERIFY(layout.bodyFontPx() >= GridPrintLayout::MinFontPx);
    const QString pdf = printPdf(w, 600, m_out.filePath(QStringLiteral("wide.pdf")));
    checkPrinted(pdf, layout, data, nullptr);
    if (QTest::currentTestFailed())
        return;
    // Every page of columns repeats the key column of its rows.
    for (int page = 0; page < layout.pageCount(); ++page) {
        const GridPage& p = layout.pages().at(page);
        QCOMPARE(layout.columnParts().at(p.columnPart).first(), 0);
        const QString text = PdfPageText(pdf, page + 1);
        QVERIFY2(text.contains(data.rows.at(p.firstRow).first()), qPrintable(text.left(200)));
    }
}

void TestListPrint::previewTurnsAndZoomsThePage()
{
    GridPrintData data;
    data.caption = QStringLiteral("宽列表打印");
    QStringList titles;
    for (int c = 0; c < 16; ++c) {
        data.widths.append(70);
        data.alignments.append(0);
        titles.append(QStringLiteral("第%1列").arg(c));
    }
    data.setTitles(titles);
    // Rows for two landscape pages, which a portrait page holds at its smaller scale.
    for (int r = 0; r < 60; ++r)
        data.rows.append(titles);
    TfrmPreview w(data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Opens at a size where a page at its width can be read.
    QVERIFY(w.width() >= 900 || w.width() >= int(w.screen()->availableGeometry().width() * 0.85));
    auto* control = Child<GridPageView>(w, "GridPreviewControl");
    QCOMPARE(control->zoomMode(), GridPageView::FitToWidth);
    QVERIFY(w.layout().landscape());
    QCOMPARE(control->pageCount(), 2);

    Child<QToolButton>(w, "btnPortrait")->click();
    QVERIFY(!w.layout().landscape());
    QCOMPARE(w.layout().columnParts().size(), 1);
    QCOMPARE(control->pageCount(), 1);
    QCOMPARE(control->orientation(), QPageLayout::Portrait);

    const qreal fit = control->zoomFactor();
    Child<QToolButton>(w, "btnZoomIn")->click();
    QVERIFY(control->zoomFactor() > fit);
    QCOMPARE(control->zoomMode(), GridPageView::CustomZoom);
    Child<QToolButton>(w, "btnPageWidth")->click();
    QCOMPARE(control->zoomMode(), GridPageView::FitToWidth);

    Child<QToolButton>(w, "btnLandscape")->click();
    QVERIFY(w.layout().landscape());
    QCOMPARE(control->pageCount(), 2);
    QCOMPARE(control->orientation(), QPageLayout::Landscape);
}

void TestListPrint::previewSettlesAtEverySize_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("pages");
    QTest::newRow("portrait") << 5 << 40 << false << 1;
    QTest::newRow("one landscape page") << 16 << 8 << true << 1;
    QTest::newRow("pages of columns") << 40 << 8 << true << 2;
}

void TestListPrint::previewSettlesAtEverySize()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(bool, landscape);
    QFETCH(int, pages);
    GridPrintData data;
    data.caption = QStringLiteral("报名信息");
    QStringList titles;
    for (int c = 0; c < columns; ++c) {
        data.widths.append(70);
        data.alignments.append(0);
        titles.append(QStringLiteral("第%1列").arg(c));
    }
    data.setTitles(titles);
    for (int r = 0; r < rows; ++r)
        data.rows.append(titles);
    TfrmPreview w(data);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.layout().landscape(), landscape);
    QCOMPARE(w.pageCount(), pages);
    auto* control = Child<GridPageView>(w, "GridPreviewControl");
    int refits = 0;
    connect(control, &GridPageView::previewChanged, &w, [&] { ++refits; });
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, &w, [&] { ++ticks; });
    timer.start(5);
    QStringList stuck;
    for (int h = 300; h <= 720; h += 3) {
        w.resize(w.width(), h);
        ticks = 0;
        refits = 0;
        // A few ticks of the timer, however busy the machine; a preview that keeps refitting
        // itself lets none through.
        QElapsedTimer waited;
        waited.start();
        while (ticks < 3 && waited.elapsed() < 500)
            QTest::qWait(5);
        if (ticks < 3 || refits > 20)
            stuck.append(QStringLiteral("%1x%2: %3 ticks, %4 refits").arg(w.width()).arg(h).arg(ticks).arg(refits));
        if (stuck.size() >= 5)
            break;
    }
    QVERIFY2(stuck.isEmpty(), qPrintable(stuck.mid(0, 5).join(u'|')));
}

void TestListPrint::resultsTableAndStatisticsPrintWhole()
{
    for (int i = 1; i <= 12; ++i) {
        const int lot = m_app
                            ->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, Qty, Unit, SaleStu, "
                                     "MoneyStart, PriceStyle, MoneyUnit) values (?,?,?,?,?,1,'宗',1,?,0,0)",
                                     {m_pub, i, QStringLiteral("2026-TD-%1").arg(i, 3, 10, QLatin1Char('0')),
                                      QStringLiteral("城东新区%1号地块国有建设用地使用权出让").arg(i), i % 3, 123456789.1234})
                            .toInt();
        const int buyer = m_app->insert("Insert into TBuy (UserType, Name) values (0, ?)",
                                        {QStringLiteral("竞得人公司%1").arg(i)})
                              .toInt();
        QVERIFY(m_app->exec("Insert into TSaleSuccess (BillID, PubID, ResID, ResCode, ResTYpe, SaleType, DvpID, Qty, "
                            "Price, Total, DVPCustTotal, PRVCustTotal, OcrTime, SaleYear) values "
                            "(?, ?, ?, 'x', ?, 1, ?, 1, ?, ?, 123456789.12, 1234.5, '2026-03-01 10:00:00', '2026')",
                            {QStringLiteral("B%1").arg(i), m_pub, lot, i % 3, buyer, 987654321.1234 + i,
                             987654321.1234 + i}));
    }
    {
        TfrmPMCGList w;
        QVERIFY(w.ReadyData());
        auto* grid = Child<AlignGrid>(w, "Grid");
        QCOMPARE(grid->gridRowCount(), 14);
        printsWhole(*Child<QPushButton>(w, "Button3"),
                    GridPrintFromAlignGrid(QStringLiteral("春季土地拍卖会拍卖成果汇总表"), *grid), QStringLiteral("table"));
        if (QTest::currentTestFailed())
            return;
    }
    {
        TfrmSaleCount w;
        w.resize(870, 524);
        w.show();
        Child<QRadioButton>(w, "sbLevel2_4")->click();   // by year and lot type
        Child<QPushButton>(w, "Button1")->click();
        auto* grid = Child<DataGrid>(w, "DBGridEh2");
        QCOMPARE(grid->rowCount(), 3);
        printsWhole(*Child<QPushButton>(w, "Button4"),
                    GridPrintFromDataGrid(QStringLiteral("按[年度]和[拍品类型]统计的土地成交信息"), *grid),
                    QStringLiteral("stats"));
    }
}

void TestListPrint::longListPrintsAndSortsItsWholeFilter_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("results") << "results";
    QTest::newRow("registrations") << "registrations";
}

void TestListPrint::longListPrintsAndSortsItsWholeFilter()
{
    // 600 rows of today, the oldest with the smallest amount: the page lists the newest 500.
    QFETCH(QString, page);
    const bool results = page == QLatin1String("results");
    constexpr int rows = 600;
    const int party = m_app->insert("Insert into TBuy (UserType, Name, Code) values (0, '欧阳建国', 'OY')").toInt();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (results) {
        const int lot = m_app->insert("Insert into TRes (PubID, ResCode, ResName, Unit) values (?, 'L-1', '地块', '宗')", {m_pub})
                            .toInt();
        QVERIFY(m_app->exec("With recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                            "Insert into TSaleSuccess (BillID, PubID, ResID, ResCode, ResTYpe, SaleType, DvpID, HpCode, "
                            "Qty, Price, Total, OcrTime) select printf('CJ-%04d', i), ?, ?, 'L-1', 0, 1, ?, 8, 1, "
                            "i * 0.5, i * 0.5, ? || printf(' %02d:%02d:00', i / 60 % 24, i % 60) from n",
                            {rows, m_pub, lot, party, today}));
    } else {
        QVERIFY(m_app->exec("With recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                            "Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, HPCode, RegTime, EarnestMoney) "
                            "select printf('BM-%04d', i), ?, ?, 'GG-2026-01', i, "
                            "datetime('2026-01-01', '+' || i || ' minutes'), i * 0.5 from n",
                            {rows, party, m_pub}));
    }
    const QString billPattern = results ? QStringLiteral("CJ-(\\d{4})") : QStringLiteral("BM-(\\d{4})");
    // 0.5 × (1 + … + 600)
    const QString sum = QStringLiteral("90150.0000");
    const QString count = results ? QStringLiteral("600条") : QStringLiteral("600 条");

    std::unique_ptr<TConsolePage> shown;
    DataGrid* grid = nullptr;
    std::function<void()> print;
    if (results) {
        auto p = std::make_unique<TResultsPage>();
        QVERIFY(p->ReadySaleSuccess());
        grid = Child<DataGrid>(*p, "DBGridEh6");
        QPushButton* button = Child<QPushButton>(*p, "cmdPrint");
        print = [button] { QTest::mouseClick(button, Qt::LeftButton); };
        shown = std::move(p);
    } else {
        auto p = std::make_unique<TRegistrationPage>();
        p->Button3Click();
        grid = Child<DataGrid>(*p, "DBGridEh8");
        TRegistrationPage* raw = p.get();
        print = [raw] { raw->PrintList(); };   // the console's "打印列表"
        shown = std::move(p);
    }
    shown->resize(1200, 700);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    const int amount = grid->columnIndex(results ? QStringLiteral("Total") : QStringLiteral("Earnestmoney"));
    const int counted = grid->columnIndex(results ? QStringLiteral("ResCode") : QStringLiteral("DvpName"));
    QCOMPARE(grid->rowCount(), 500);
    QCOMPARE(grid->footerValueText(counted), count);
    QCOMPARE(grid->footerValueText(amount), sum);

    // The printed list, read back from its PDF: its bill numbers in the order printed.
    auto printed = [&](const QString& name) {
        QString pdf;
        int pages = 0;
        int parts = 0;   // a wide list continues on pages of columns, each with the bill numbers
        WhenModal<TfrmPreview>([&](TfrmPreview* w) {
            pdf = printPdf(*w, 300, m_out.filePath(name));
            pages = w->layout().pageCount();
            parts = int(w->layout().columnParts().size());
            Child<QPushButton>(*w, "cmdClose")->click();
        });
        print();
        QStringList bills;
        if (pdf.isEmpty()) {
            QTest::qFail("nothing printed", __FILE__, __LINE__);
            return bills;
        }
        if (PdfPageCount(pdf) != pages) {
            QTest::qFail(qPrintable(QStringLiteral("%1 pages, laid out %2").arg(PdfPageCount(pdf)).arg(pages)), __FILE__, __LINE__);
            return bills;
        }
        const QString text = PdfPageText(pdf);
        QRegularExpressionMatchIterator it = QRegularExpression(billPattern).globalMatch(text);
        while (it.hasNext())
            bills.append(it.next().captured(0));
        if (bills.size() != rows * parts) {
            QTest::qFail(qPrintable(QStringLiteral("%1 bill numbers on %2 pages of columns").arg(bills.size()).arg(parts)),
                         __FILE__, __LINE__);
            return bills;
        }
        // The footer, once, counting and adding up what was printed.
        if (text.count(count) != 1 || text.count(sum) != 1)
            QTest::qFail(qPrintable(QStringLiteral("footer: ") + text.right(300)), __FILE__, __LINE__);
        // Each row once, in the order its pages print.
        QStringList once;
        for (const QString& b : std::as_const(bills))
            if (once.isEmpty() || !once.contains(b))
                once.append(b);
        return once;
    };
    QStringList bills = printed(QStringLiteral("long-%1.pdf").arg(page));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bills.size(), rows);
    QVERIFY2(bills.first().endsWith(QLatin1String("0600")) && bills.last().endsWith(QLatin1String("0001")),
             qPrintable(bills.first() + QLatin1Char(' ') + bills.last()));

    // A click on the amount's title sorts the whole filter: ascending, the page starts with the
    // oldest row, which was not among the 500 listed.
    QHeaderView* header = grid->header();
    auto clickTitle = [&] {
        const QPoint at(header->sectionViewportPosition(amount) + header->sectionSize(amount) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    clickTitle();
    if (grid->sortMarker() != DataGrid::Marker::Down)
        clickTitle();
    QCOMPARE(grid->sortMarker(), DataGrid::Marker::Down);
    QCOMPARE(grid->rowCount(), 500);
    QCOMPARE(grid->displayText(0, amount), QStringLiteral("0.5000"));
    QCOMPARE(grid->displayText(499, amount), QStringLiteral("250.0000"));
    QCOMPARE(grid->footerValueText(counted), count);
    QCOMPARE(grid->footerValueText(amount), sum);
    // Descending: the newest again, largest first.
    clickTitle();
    QCOMPARE(grid->sortMarker(), DataGrid::Marker::Up);
    QCOMPARE(grid->displayText(0, amount), QStringLiteral("300.0000"));
    QCOMPARE(grid->displayText(499, amount), QStringLiteral("50.5000"));

    // Printed in the order shown, every row still.
    clickTitle();
    bills = printed(QStringLiteral("long-sorted-%1.pdf").arg(page));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(bills.size(), rows);
    QVERIFY2(bills.first().endsWith(QLatin1String("0001")) && bills.last().endsWith(QLatin1String("0600")),
             qPrintable(bills.first() + QLatin1Char(' ') + bills.last()));
    QCOMPARE(m_msgs->size(), 0);
}

void TestListPrint::longTextsWrapNumbersStayWhole()
{
    GridPrintData data;
    data.caption = QStringLiteral("一个很长很长的列表标题，长到一行放不下时先缩小字号，再放不下就分成几行，"
                                  "绝不越出纸面也绝不压住下面的表头和数据行的任何一个字").repeated(2);
    data.widths = {40, 40};
    data.alignments = {0, 2};
    data.setTitles({QStringLiteral("拍品名称"), QStringLiteral("金额")});
    data.rows = {{QStringLiteral("城东新区一号地块国有建设用地使用权"), QStringLiteral("123456789.1234")},
                 {QStringLiteral("2026-TD-001"), QStringLiteral("成交率:25.00%")}};
    data.footer = {QStringLiteral("合计"), QStringLiteral("246913578.2468")};
    const GridPrintLayout layout(data);
    const QList<GridTextBox> boxes = layout.textBoxes(0);
    auto boxOf = [&](int row, int column) {
        for (const GridTextBox& b : boxes)
            if (b.row == row && b.column == column)
                return b;
        return GridTextBox{};
    };
    // The name goes over several lines of its cell, whole, and its row grows for them; the rows
    // below start where it ends.
    const GridTextBox name = boxOf(0, 0);
    QVERIFY2(name.text.count(u'\n') >= 2, qPrintable(name.text));
    QCOMPARE(QString(name.text).remove(u'\n'), data.rows.at(0).at(0));
    QVERIFY(!name.text.contains(QChar(0x2026)));
    QCOMPARE(boxOf(0, 1).rect, QRectF(name.rect.right(), name.rect.top(), boxOf(0, 1).rect.width(), name.rect.height()));
    QVERIFY(name.rect.height() > 2 * boxOf(1, 0).rect.height());
    QCOMPARE(boxOf(1, 0).rect.top(), name.rect.bottom());
    QCOMPARE(boxOf(2, 0).rect.top(), boxOf(1, 0).rect.bottom());
    // Numbers, codes and a rate stay on one line, whole, in a column made wider.
    QCOMPARE(boxOf(1, 0).text, QStringLiteral("2026-TD-001"));
    QCOMPARE(boxOf(0, 1).text, QStringLiteral("123456789.1234"));
    QCOMPARE(boxOf(1, 1).text, QStringLiteral("成交率:25.00%"));
    QCOMPARE(boxOf(2, 1).text, QStringLiteral("246913578.2468"));
    // A column marked whole keeps a unit or a state on one line as it does a number.
    GridPrintData units = data;
    units.setTitles({QStringLiteral("单位"), QStringLiteral("金额")});
    units.rows = {{QStringLiteral("平方米"), QStringLiteral("1")}, {QStringLiteral("待交易"), QStringLiteral("2")}};
    units.widths = {20, 40};
    units.whole = {true, true};
    const GridPrintLayout whole(units);
    for (const GridTextBox& b : whole.textBoxes(0))
        if (b.row >= 0 && b.row < units.dataRowCount())
            QCOMPARE(b.text, units.rows.at(b.row).at(b.column));
    // The caption shrinks and then goes over more lines, above the headings; a heading wider
    // than its grid column is not cut.
    const GridTextBox caption = boxes.first();
    QCOMPARE(caption.column, -1);
    QVERIFY2(caption.text.contains(u'\n'), qPrintable(caption.text));
    QCOMPARE(QString(caption.text).remove(u'\n'), data.caption);
    QVERIFY(caption.rect.bottom() <= boxOf(-1, 0).rect.top());
    QCOMPARE(boxOf(-1, 0).text, QStringLiteral("拍品名称"));
    const TfrmPreview preview(data);
    const QString pdf = printPdf(preview, 1200, m_out.filePath(QStringLiteral("wrapped.pdf")));
    checkPrinted(pdf, layout, data, nullptr);
    const QStringList faults = notWholeInTheirCells(pdf, layout);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestListPrint::resultsTableKeepsFiguresAndUnitsWhole()
{
    // Long amounts in both units, an odd quantity and a unit of three characters.
    for (int i = 1; i <= 4; ++i) {
        const bool wan = i % 2 == 1;
        const int lot = m_app
                            ->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, Qty, Unit, SaleStu, MoneyStart, "
                                     "PriceStyle, MoneyUnit) values (?,?,?,?,12345.6789,'平方米',1,?,?,?)",
                                     {m_pub, i, QStringLiteral("2026-TD-%1").arg(i, 3, 10, QLatin1Char('0')),
                                      QStringLiteral("城东新区%1号地块").arg(i), wan ? 123456789.123 : 4.0, i % 2,
                                      wan ? 0 : 1})
                            .toInt();
        const int buyer = m_app->insert("Insert into TBuy (UserType, Name) values (0, ?)",
                                        {QStringLiteral("竞得人公司%1").arg(i)})
                              .toInt();
        QVERIFY(m_app->exec("Insert into TSaleSuccess (PubID, ResID, SaleType, DvpID, Qty, Price, Total) "
                            "values (?, ?, 1, ?, 1, ?, ?)",
                            {m_pub, lot, buyer, wan ? 987654321.1234 : 4.0, wan ? 987654321.1234 : 4.0}));
    }
    // The forms' face, as the program sets it at start.
    const QFont appFont = QApplication::font();
    QApplication::setFont(DefaultFormFont());
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(appFont); });
    TfrmPMCGList w;
    QVERIFY(w.ReadyData());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* grid = Child<AlignGrid>(w, "Grid");
    QCOMPARE(grid->gridRowCount(), 6);
    QCOMPARE(grid->cell(1, 5), QStringLiteral("123456789.1230万"));
    QCOMPARE(grid->cell(1, 3), QStringLiteral("12345.6789"));
    QCOMPARE(grid->cell(2, 8), QStringLiteral("40000.00元"));

    // In the window every figure and unit stays on one line, whole, also in a column the user
    // drags narrow.
    auto checkWindow = [&] {
        for (int r = 1; r < grid->gridRowCount(); ++r)
            for (int c = 0; c < grid->gridColumnCount(); ++c) {
                if (!ResultsTable::WholeValues(c) || grid->cell(r, c).isEmpty())
                    continue;
                QVERIFY2(grid->shownText(r, c) == grid->cell(r, c),
                         qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(grid->shownText(r, c))));
            }
    };
    checkWindow();
    if (QTest::currentTestFailed())
        return;
    grid->horizontalHeader()->resizeSection(8, 20);
    grid->horizontalHeader()->resizeSection(4, 10);
    checkWindow();
    if (QTest::currentTestFailed())
        return;

    // On paper too: every amount, quantity and unit whole in the PDF's text.
    bool shown = false;
    WhenModal<TfrmPreview>([&](TfrmPreview* p) {
        shown = true;
        const QString pdf = printPdf(*p, 600, m_out.filePath(QStringLiteral("pmcg-whole.pdf")));
        QVERIFY(!pdf.isEmpty());
        const QString text = PdfPageText(pdf);
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(text));
        QCOMPARE(words.count(QStringLiteral("平方米")), 4);
        for (int r = 1; r < grid->gridRowCount(); ++r)
            for (int c : {3, 5, 6, 7, 8})
                if (!grid->cell(r, c).isEmpty())
                    QVERIFY2(words.contains(grid->cell(r, c)), qPrintable(grid->cell(r, c) + u'\n' + text));
        Child<QPushButton>(*p, "cmdClose")->click();
    });
    Child<QPushButton>(w, "Button3")->click();
    QVERIFY(shown);
}

void TestListPrint::insertLongNamedSale(int deals, bool longAmounts)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const int pub = m_app
                        ->insert("Insert into TPubMain (PubCode, PubTitle, PMHName) values ('GG-2026-09', '秋季公告', ?)",
                                 {LongAuction})
                        .toInt();
    m_longPub = pub;
    QList<int> buyers;
    for (int i = 0; i < LongCompanies.size(); ++i) {
        buyers.append(m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, ?, ?)",
                                    {LongCompanies.at(i), QStringLiteral("GS%1").arg(i)})
                          .toInt());
        QVERIFY(m_app->exec("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, HPCode, RegTime, EarnestMoney) "
                            "values (?, ?, ?, 'GG-2026-09', ?, ?, 50)",
                            {QStringLiteral("BM202612-%1").arg(i + 1, 4, 10, QLatin1Char('0')), buyers.last(), pub, i + 1,
                             now}));
    }
    QVERIFY(m_app->exec("With recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                        "Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, Qty, Unit, SaleStu, MoneyStart, "
                        "PriceStyle, MoneyUnit) select ?, i, printf('2026-TD-%03d', i), ?, 0, 1, '宗', 1, 100, 0, 0 from n",
                        {deals, pub, LongLot}));
    QVERIFY(m_app->exec("Insert into TSaleSuccess (BillID, PubID, ResID, ResCode, ResTYpe, SaleType, DvpID, HpCode, Qty, "
                        "Price, Total, DVPCustTotal, PRVCustTotal, OcrTime, SaleYear) "
                        "select printf('CJ-%04d', PMSort), PubID, ID, ResCode, 0, 1, "
                        "case PMSort % 2 when 1 then ? else ? end, 1 + PMSort % 2, 1, ?, ?, ?, ?, ?, '2026' "
                        "from TRes where PubID=?",
                        {buyers.at(0), buyers.at(1), longAmounts ? 987654321.1234 : 120.0,
                         longAmounts ? 987654321.1234 : 120.0, longAmounts ? 123456789.12 : 1000.0,
                         longAmounts ? 98765432.1 : 500.0, now, pub}));
}

void TestListPrint::showLongNamedResults(TResultsPage& page, int deals, bool longAmounts)
{
    insertLongNamedSale(deals, longAmounts);
    if (QTest::currentTestFailed())
        return;
    page.resize(1200, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(page.ReadySaleSuccess());
}

void TestListPrint::longNamesPrintWhole_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("orientation");
    const QStringList companies = LongCompanies;
    const QList<QPair<QString, QString>> turns{{QString(), QString()},
                                               {QStringLiteral(", portrait"), QStringLiteral("portrait")},
                                               {QStringLiteral(", landscape"), QStringLiteral("landscape")}};
    for (const auto& [suffix, turn] : turns) {
        const int o = turn.isEmpty() ? int(GridOrientation::Auto)
                                     : turn == u"portrait" ? int(GridOrientation::Portrait) : int(GridOrientation::Landscape);
        QTest::addRow("results page%s", qPrintable(suffix)) << "results" << (QStringList{LongLot} + companies) << o;
        QTest::addRow("registration page%s", qPrintable(suffix)) << "registrations" << companies << o;
        QTest::addRow("auction results table%s", qPrintable(suffix))
            << "table" << (QStringList{LongAuction + QStringLiteral("拍卖成果汇总表"), LongLot} + companies) << o;
        QTest::addRow("deal statistics by buyer%s", qPrintable(suffix)) << "statistics" << companies << o;
        QTest::addRow("catalogue page%s", qPrintable(suffix)) << "catalogue" << QStringList{LongLot} << o;
    }
}

void TestListPrint::longNamesPrintWhole()
{
    QFETCH(QString, list);
    QFETCH(QStringList, names);
    QFETCH(int, orientation);
    insertLongNamedSale(4, true);
    if (QTest::currentTestFailed())
        return;

    std::unique_ptr<QWidget> window;
    std::function<void()> print;
    if (list == u"results") {
        auto page = std::make_unique<TResultsPage>();
        QVERIFY(page->ReadySaleSuccess());
        QPushButton* button = Child<QPushButton>(*page, "cmdPrint");
        print = [button] { QTest::mouseClick(button, Qt::LeftButton); };
        window = std::move(page);
    } else if (list == u"registrations") {
        auto page = std::make_unique<TRegistrationPage>();
        page->Button3Click();
        TRegistrationPage* raw = page.get();
        print = [raw] { raw->PrintList(); };   // the console's "打印列表"
        window = std::move(page);
    } else if (list == u"table") {
        auto w = std::make_unique<TfrmPMCGList>();
        QVERIFY(w->ReadyData());   // the newest announcement, the long one, comes first
        QPushButton* button = Child<QPushButton>(*w, "Button3");
        print = [button] { QTest::mouseClick(button, Qt::LeftButton); };
        window = std::move(w);
    } else if (list == u"catalogue") {
        auto page = std::make_unique<TCataloguePage>();
        page->ReadyPubList();
        page->RreadyPubResList(m_longPub);
        QAction* action = Child<QMenu>(*page, "PopupMenu1")->findChild<QAction*>(QStringLiteral("N25"));   // "打印"
        QVERIFY(action);
        print = [action] { action->trigger(); };
        window = std::move(page);
    } else {
        auto w = std::make_unique<TfrmSaleCount>();
        QPushButton* button = Child<QPushButton>(*w, "Button4");
        print = [button] { QTest::mouseClick(button, Qt::LeftButton); };
        window = std::move(w);
    }
    window->resize(1200, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (list == u"statistics") {
        Child<QRadioButton>(*window, "sbLevel1_3")->click();   // "分竟得人"
        Child<QPushButton>(*window, "Button1")->click();
    }

    bool shown = false;
    QString served;
    WhenModal<TfrmPreview>([&](TfrmPreview* w) {
        shown = true;
        const auto close = qScopeGuard([w] { Child<QPushButton>(*w, "cmdClose")->click(); });
        if (orientation != int(GridOrientation::Auto))
            w->setOrientation(GridOrientation(orientation));
        const GridPrintLayout& layout = w->layout();
        // Every column on each sheet, or the first column on every sheet.
        for (const QList<int>& part : layout.columnParts())
            QCOMPARE(part.first(), layout.columnParts().first().first());
        // The names reached the paper's data as the window shows them.
        QStringList given{layout.data().caption};
        for (const QStringList& row : layout.data().rows)
            given += row;
        for (const QString& name : std::as_const(names))
            QVERIFY2(given.contains(name), qPrintable(name));
        const QString pdf = printPdf(*w, 600, m_out.filePath(QStringLiteral("names-%1-%2.pdf").arg(list).arg(orientation)));
        checkPrinted(pdf, layout, layout.data(), nullptr);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!PdfPageText(pdf).contains(QChar(0x2026)), qPrintable(PdfPageText(pdf)));
        const QStringList faults = notWholeInTheirCells(pdf, layout);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The same on the printer, through the print server. Its PDF no longer names its
        // characters, so its pictures are held against those of the preview's own PDF: each
        // cell inked alike.
        if (!m_cupsMissing.isEmpty() || orientation != int(GridOrientation::Auto))
            return;
        Child<QPushButton>(*w, "cmdPrint")->click();
        const QStringList pdfs = m_cups.waitForNewPdfs();
        QCOMPARE(pdfs.size(), 1);
        QCOMPARE(PdfPageCount(pdfs.first()), layout.pageCount());
        const QStringList onPaper = inkedDifferently(pdf, pdfs.first(), layout);
        QVERIFY2(onPaper.isEmpty(), qPrintable(onPaper.join(u'\n')));
    });
    print();
    QVERIFY(shown);
    if (!m_cupsMissing.isEmpty())
        qWarning("not printed through a print server: %s", qPrintable(m_cupsMissing));
    QCOMPARE(m_msgs->size(), 0);
}

void TestListPrint::printedWidthsAreTheDesignedOnes_data()
{
    QTest::addColumn<int>("deals");
    QTest::addColumn<bool>("drag");
    QTest::newRow("all rows shown") << 30 << false;
    QTest::newRow("all rows shown, one column dragged") << 30 << true;
    QTest::newRow("newest 500 of 600 shown") << 600 << false;
    QTest::newRow("newest 500 of 600 shown, one column dragged") << 600 << true;
}

void TestListPrint::printedWidthsAreTheDesignedOnes()
{
    QFETCH(int, deals);
    QFETCH(bool, drag);
    TResultsPage page;
    showLongNamedResults(page, deals, false);
    if (QTest::currentTestFailed())
        return;
    QCoreApplication::processEvents();
    auto* grid = Child<DataGrid>(page, "DBGridEh6");
    QCOMPARE(grid->rowCount(), std::min(deals, int(TResultsPage::ListedRows)));
    const QFont font = grid->view()->font();
    auto designed = [&](int c) { return grid->column(c).Visible ? DesignWidth(grid->column(c).Width, font) : 0; };
    // The list is fitted to the page: on screen its columns are not at their designed widths.
    int fitted = 0;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->column(c).Visible && grid->columnWidth(c) != designed(c))
            ++fitted;
    QVERIFY2(fitted > 0, "the screen fitting left every column as designed");

    const int name = grid->columnIndex(QStringLiteral("ResName"));
    int dragged = -1;
    if (drag) {
        // The user drags the right edge of "拍品名称" 60 pixels to the right.
        QHeaderView* header = grid->header();
        const QPoint edge(header->sectionViewportPosition(name) + header->sectionSize(name) - 1, header->height() / 2);
        const int before = header->sectionSize(name);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(header->viewport(), edge + QPoint(30, 0));
        QTest::mouseMove(header->viewport(), edge + QPoint(60, 0));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, edge + QPoint(60, 0));
        dragged = header->sectionSize(name);
        QCOMPARE(dragged, before + 60);
    }

    QList<int> expected;
    for (int c = 0; c < grid->columnCount(); ++c)
        expected.append(c == name && drag ? dragged : designed(c));
    bool shown = false;
    WhenModal<TfrmPreview>([&](TfrmPreview* w) {
        shown = true;
        const auto close = qScopeGuard([w] { Child<QPushButton>(*w, "cmdClose")->click(); });
        QCOMPARE(w->layout().data().dataRowCount(), deals);
        QCOMPARE(w->layout().data().widths, expected);
    });
    QTest::mouseClick(Child<QPushButton>(page, "cmdPrint"), Qt::LeftButton);
    QVERIFY(shown);
}

void TestListPrint::resultsListFitsTheSheet_data()
{
    QTest::addColumn<int>("deals");
    QTest::addColumn<bool>("longAmounts");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("onePart");       // every column on each sheet
    QTest::addColumn<int>("sheetsBefore");   // when the columns went on sheets of their own; 0: not compared
    QTest::newRow("30 deals") << 30 << true << int(GridOrientation::Auto) << true << 0;
    QTest::newRow("30 deals, portrait") << 30 << false << int(GridOrientation::Portrait) << true << 0;
    // 9 rows a sheet, and the last columns on a second sheet of each.
    QTest::newRow("600 deals") << 600 << true << int(GridOrientation::Auto) << true << 134;
    // Five amounts of nine digits and their sums are wider than a portrait sheet at the legible
    // font: the columns continue on a second sheet, which repeats the bill numbers.
    QTest::newRow("600 deals, portrait") << 600 << true << int(GridOrientation::Portrait) << false << 0;
}

void TestListPrint::resultsListFitsTheSheet()
{
    // Lots and buyers of long names: every cell of a row on the sheet of its first cell, every
    // name and amount whole.
    QFETCH(int, deals);
    QFETCH(bool, longAmounts);
    QFETCH(int, orientation);
    QFETCH(bool, onePart);
    QFETCH(int, sheetsBefore);
    TResultsPage page;
    showLongNamedResults(page, deals, longAmounts);
    if (QTest::currentTestFailed())
        return;
    const auto bare = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
    bool shown = false;
    WhenModal<TfrmPreview>([&](TfrmPreview* w) {
        shown = true;
        const auto close = qScopeGuard([w] { Child<QPushButton>(*w, "cmdClose")->click(); });
        if (orientation != int(GridOrientation::Auto))
            w->setOrientation(GridOrientation(orientation));
        const GridPrintLayout& layout = w->layout();
        const GridPrintData& data = layout.data();
        QCOMPARE(data.dataRowCount(), deals);
        QCOMPARE(layout.landscape(), orientation != int(GridOrientation::Portrait));
        QCOMPARE(layout.columnParts().size() == 1, onePart);
        QVERIFY(layout.bodyFontPx() >= GridPrintLayout::MinFontPx);
        const QString pdf = printPdf(*w, 300, m_out.filePath(QStringLiteral("fits-%1-%2.pdf").arg(deals).arg(orientation)));
        checkPrinted(pdf, layout, data, nullptr);
        if (QTest::currentTestFailed())
            return;
        const QStringList faults = notWholeInTheirCells(pdf, layout);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(u'\n')));
        // Every column's heading on the first sheet (or on the first sheet of its part).
        const QStringList sheets = PdfPageText(pdf).split(QLatin1Char('\f'));
        QVERIFY(sheets.size() >= layout.pageCount());
        for (int p = 0; p < layout.columnParts().size(); ++p)
            for (const int c : layout.columnParts().at(p))
                QVERIFY2(bare(sheets.at(p)).contains(bare(data.titles.at(c).last())),
                         qPrintable(QStringLiteral("sheet %1 lacks the heading %2").arg(p + 1).arg(data.titles.at(c).last())));
        // Each sheet holds the first column's value of every row it prints: no sheet of values
        // apart from the rows they belong to.
        for (int p = 0; p < layout.pageCount(); ++p) {
            const GridPage& at = layout.pages().at(p);
            const QString text = bare(sheets.at(p));
            QVERIFY2(at.rowCount > 0 || at.footer, qPrintable(QStringLiteral("sheet %1 is empty").arg(p + 1)));
            for (int r = at.firstRow; r < at.firstRow + at.rowCount; ++r)
                QVERIFY2(text.contains(data.rows.at(r).first()),
                         qPrintable(QStringLiteral("sheet %1 lacks %2").arg(p + 1).arg(data.rows.at(r).first())));
            if (at.footer)
                QVERIFY2(text.contains(data.footer.first()), qPrintable(QStringLiteral("sheet %1").arg(p + 1)));
        }
        if (sheetsBefore > 0)
            QVERIFY2(2 * layout.pageCount() <= sheetsBefore,
                     qPrintable(QStringLiteral("%1 sheets, %2 before").arg(layout.pageCount()).arg(sheetsBefore)));
    });
    QTest::mouseClick(Child<QPushButton>(page, "cmdPrint"), Qt::LeftButton);
    QVERIFY(shown);
}

QTEST_MAIN(TestListPrint)
#include "test_listprint.moc"
