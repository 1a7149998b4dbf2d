// The settlement, results-table and statistics windows driven through their controls.
#include "aligngrid.h"
#include "datagrid.h"
#include "fontsubst.h"
#include "numberedit.h"
#include "printcheck.h"
#include "testsupport.h"
#include "uCustEditProv.h"
#include "uInputAFloat.h"
#include "uJSQuery.h"
#include "uPMCGList.h"
#include "uSaleCount.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPdfWriter>
#include <QPieSeries>
#include <QProcess>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

namespace {

// Runs the poppler `pdftotext` tool in layout mode with "-" as the output file, so the page text
// comes back on standard output. It waits up to 30 seconds and decodes the output as UTF-8. If the
// tool is absent or produces nothing, the result is an empty string, so a later `contains` check
// fails rather than crashing.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// `text` as the PDF's text gives it back when drawn in `font`. Qt's PDF writer names each glyph
// after the first character that the face maps to it, so an ideograph that a CJK face draws with
// the glyph of a radical (the Noto CJK faces: 金 and ⾦, 民 and ⺠) reads back as the radical. Every
// other character must come back as it was drawn.
QString AsPdfText(const QString& text, const QFont& font)
{
    // Asking for the face that covers Simplified Chinese makes the glyph lookups below use the
    // same face the sheet draws CJK text with.
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    QHash<quint32, QChar> radicalOf;
    // U+2E80 to U+2FDF spans the CJK Radicals Supplement and Kangxi Radicals blocks. Each radical
    // there that the face draws with a real glyph is recorded against that glyph.
    for (char16_t u = 0x2E80; u <= 0x2FDF; ++u) {
        const QList<quint32> glyph = raw.glyphIndexesForString(QString(QChar(u)));
        // Glyph 0 is the face's missing-glyph, so radicals the face lacks are skipped. The first
        // radical seen for a glyph wins, so when two radicals share a glyph the lower code point
        // is the one the text maps to.
        if (!glyph.isEmpty() && glyph.first() != 0 && !radicalOf.contains(glyph.first()))
            radicalOf.insert(glyph.first(), QChar(u));
    }
    QString out = text;
    // Each character whose glyph also draws a radical is swapped for that radical; for example, if
    // 金 and ⾦ share a glyph, 金 becomes ⾦. Characters with no such glyph are left as they are.
    for (QChar& c : out) {
        const QList<quint32> glyph = raw.glyphIndexesForString(QString(c));
        if (!glyph.isEmpty() && radicalOf.contains(glyph.first()))
            c = radicalOf.value(glyph.first());
    }
    return out;
}

// The rules drawn on a page (grid, boxes and lines), in pixels: each run of ink longer than any
// glyph draws, one pixel across.
QList<QRect> RulesOf(const QImage& grey, int dpi)
{
    // At the 300 dpi used below, 6 / 25.4 × 300 = 70.87, so a run must be at least 70 pixels long
    // to count as a rule.
    const int longest = int(6 / 25.4 * dpi);   // no glyph is 6 mm long
    QList<QRect> rules;
    // Holds one counter per column. A vertical run is extended row by row and closed on the first
    // light pixel in that column.
    QList<int> down(grey.width(), 0);           // the dark run ending at the row before, per column
    // The loop goes one row past the bottom with a null line, so every pixel reads light there.
    // That closes vertical runs that reach the last row.
    for (int y = 0; y <= grey.height(); ++y) {
        const uchar* line = y < grey.height() ? grey.constScanLine(y) : nullptr;
        int across = 0;
        // Likewise x runs one past the right edge to close a horizontal run touching it. That
        // extra step skips the column bookkeeping, since `down` has only `width` entries.
        for (int x = 0; x <= grey.width(); ++x) {
            const bool dark = line && x < grey.width() && line[x] < 128;
            if (dark) {
                ++across;
            } else {
                // Each horizontal rule is recorded one pixel high in its own row. A rule three
                // pixels thick therefore yields three rectangles on consecutive rows.
                if (across >= longest)
                    rules.append(QRect(x - across, y, across, 1));
                across = 0;
            }
            if (x == grey.width())
                continue;
            if (dark) {
                ++down[x];
            } else {
                // The vertical run ended at the row before `y`, so it started at `y - down[x]`.
                if (down[x] >= longest)
                    rules.append(QRect(x, y - down[x], 1, down[x]));
                down[x] = 0;
            }
        }
    }
    return rules;
}

// Looks up the settlement query window's controls by their object names, in declaration order
// after the base is constructed. The buyer test checks `missing` is empty before using any of
// them.
struct JSControls : ControlFinder {
    using ControlFinder::ControlFinder;
    DataGrid* const parties = named<DataGrid>("DBGridEh2");
    DataGrid* const deals = named<DataGrid>("DBGridEh1");
    QCheckBox* const chkFY = named<QCheckBox>("chkFY");
    QSpinBox* const perPage = named<QSpinBox>("EditRecPerPage");
    QComboBox* const pageIdx = named<QComboBox>("cmbPageIdx");
    QLabel* const pages = named<QLabel>("Label1");
    QPushButton* const prev = named<QPushButton>("Button1");
    QPushButton* const next = named<QPushButton>("Button2");
    QPushButton* const print = named<QPushButton>("cmdFQ");
};

}

// Each test starts from a fresh `TestAppDir` holding one announcement row. The sheet printer is
// replaced by a hook that writes a PDF and records the job title and file. `cleanup` removes the
// hook and the directory.
class TestSettlementWindows : public QObject {
    Q_OBJECT
    TestAppDir* app = nullptr;
    // ID of the announcement inserted in `init`. Every `deal` row is filed under it.
    int pub = -1;
    // Path of the last PDF the hook wrote. It is cleared in `init`, and by tests just before a
    // print they expect to be refused, so an empty path means nothing printed.
    QString printedPdf;
    QString printedJob;

    // Inserts a lot under `pub` and a sale row for it on paddle `hp`, returning the sale row's ID.
    // The lot type is `hp % 3`, so paddles 1, 2, 3 give types 1, 2, 0. The shown totals scale
    // `totalWan` by 10,000, as the tests' footers bear out (three deals of 1 sum to 30,000). A
    // `prov` of -1 is stored as given.
    int deal(const QString& code, int hp, double totalWan, double buyerFee, int prov = -1, double tl = 0)
    {
        const int lot = app->insert(QStringLiteral("Insert into TRes (PubID, ResCode, ResName, ProvID) values (?,?,?,?)"),
                                    {pub, code, QStringLiteral("拍品") + code, prov})
                            .toInt();
        return app->insert(QStringLiteral("Insert into TSaleSuccess (PubID, ResID, ResCode, HPCode, Total, DVPCustTotal, "
                                          "TLCust, SaleType, BillID, SaleYear, ResType) values (?,?,?,?,?,?,?,1,?,'2026',?)"),
                           {pub, lot, code, hp, totalWan, buyerFee, tl, QStringLiteral("B-") + code, hp % 3})
            .toInt();
    }

private Q_SLOTS:
    // The copied layout files must sit under the test's own `BasicExcel` folder. The failure test
    // edits these copies there, leaving the source layouts untouched.
    void init()
    {
        app = new TestAppDir;
        QVERIFY(app->ok());
        pub = app->insert(QStringLiteral("Insert into TPubMain (PubCode, PubTitle, PMHName) values ('P1', '秋拍公告', '秋季拍卖会')"))
                  .toInt();
        QVERIFY(QDir().mkpath(app->file(QStringLiteral("BasicExcel"))));
        for (const char* name : {"JS_A.rav", "JS_B.rav"})
            QVERIFY(QFile::copy(QStringLiteral(PM_LAYOUT_DIR "/") + QLatin1String(name),
                                app->file(QStringLiteral("BasicExcel/")) + QLatin1String(name)));
        printedPdf.clear();
        // The default hook draws the sheet into a `QPdfWriter`. It returns the draw's result as a
        // bool, so a sheet that fails to draw reports failure to the window.
        SetSheetPrinter([this](const std::function<Result<int>(QPagedPaintDevice&)>& draw, const QString& job, QWidget*) {
            printedJob = job;
            // The directory is static so files from earlier prints stay readable until the test
            // binary exits. Names carry the millisecond clock so successive prints get separate
            // files.
            static QTemporaryDir dir;
            printedPdf = dir.filePath(QStringLiteral("sheet%1.pdf").arg(QDateTime::currentMSecsSinceEpoch()));
            QPdfWriter writer(printedPdf);
            return bool(draw(writer));
        });
    }
    void cleanup()
    {
        // The hook captures `this` and must be removed before the fixture state goes.
        SetSheetPrinter(nullptr);
        delete app;
    }

    // Paddle 8 gets 45 deals and paddle 7 gets one. The paging and printing are then driven
    // through the window's buttons, starting with a print before any announcement is chosen, which
    // must be refused with a message.
    void buyerPagesAndPrints()
    {
        MessageRecorder messages;
        for (int hp : {7, 8})
            QVERIFY(app->exec(QStringLiteral("Insert into THP (HPCode) values (?)"), {hp}));
        // Zero-padding to two digits gives L01 to L45, so the codes sort in the same order as the
        // numbers.
        for (int i = 1; i <= 45; ++i)
            deal(QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0')), 8, 1, 100);
        deal(QStringLiteral("Z1"), 7, 2, 50);

        TfrmJSQuery w(SettleSide::Buyer);
        JSControls c(&w);
        QVERIFY2(c.missing.isEmpty(), qPrintable(c.missing.join(',')));
        c.print->click();
        QCOMPARE(messages.last(), QStringLiteral("请首先选择公告与号牌！"));

        w.SetPub(pub, QStringLiteral("P1"), QStringLiteral("秋季拍卖会"));
        QCOMPARE(c.parties->rowCount(), 2);
        c.parties->setCurrentRow(1);   // paddle 8
        QCOMPARE(c.deals->rowCount(), 45);
        // At 21 rows a page, 45 rows take ceil(45 / 21) = 3 pages (21, 21, 3). The label counts
        // pages even before paging is switched on.
        QCOMPARE(c.pages->text(), QStringLiteral("共 3 页"));

        c.chkFY->click();
        QCOMPARE(c.deals->rowCount(), 21);
        c.next->click();
        c.next->click();
        // Three clicks from page 1 would reach page 4. The last click must leave the index at 3.
        c.next->click();   // not past the last page
        QCOMPARE(c.pageIdx->currentText(), QStringLiteral("3"));
        QCOMPARE(c.deals->rowCount(), 3);
        // Page 3 starts at row 2 × 21 + 1 = 43, so it holds L43, L44 and L45.
        QCOMPARE(c.deals->value(0, QStringLiteral("ResCode")).toString(), QStringLiteral("L43"));
        // Three deals with a total of 1 each show 3 × 1 × 10,000 = 30,000.
        QCOMPARE(c.deals->footerValueText(c.deals->columnIndex(QStringLiteral("TotalB"))), QStringLiteral("30,000"));

        // The page prints with blank lines; the list keeps its three rows.
        c.print->click();
        QVERIFY(!printedPdf.isEmpty());
        QCOMPARE(printedJob, QStringLiteral("拍卖成交结算单（买受人）"));
        const QString text = PdfText(printedPdf);
        QVERIFY(text.contains(QStringLiteral("L45")));
        // L42 is the last row of page 2. Its absence shows only the displayed page is printed.
        QVERIFY(!text.contains(QStringLiteral("L42")));
        QVERIFY(text.contains(QStringLiteral("秋季拍卖会")));
        QVERIFY(text.contains(QStringLiteral("叁万零叁佰元整")));   // 30000 + 3 × 100
        QCOMPARE(c.deals->rowCount(), 3);

        // Fewer rows per page than the minimum is not offered; 42 rows by 21 is two pages.
        c.perPage->setValue(23);
        // At 23 rows a page, 45 rows make two pages (23 and 22). Showing 23 rows means page 1 is
        // displayed, and Previous cannot go below page 1.
        QCOMPARE(c.pages->text(), QStringLiteral("共 2 页"));
        QCOMPARE(c.deals->rowCount(), 23);
        c.prev->click();
        QCOMPARE(c.pageIdx->currentText(), QStringLiteral("1"));
    }

    // Both sheets printed as the program prints them (its own fonts, a printer's resolution),
    // read back from the PDF: every name, code and amount whole in the text, no text over another
    // or over a rule of the sheet, a long name wrapped at the sheet's size in a row that grew,
    // whole rows on each sheet under the repeated page, and blank lines that only fill a sheet.
    void sheetsPrintEveryTextWhole_data()
    {
        // Each row fixes the side, the number of lots and whether the texts are long. Thirty lots
        // with long names must spread over more than one sheet, while a single lot must fit on
        // one.
        QTest::addColumn<bool>("buyer");
        QTest::addColumn<int>("lots");
        QTest::addColumn<bool>("longTexts");
        QTest::newRow("buyer, one lot") << true << 1 << true;
        QTest::newRow("consignor, one lot") << false << 1 << true;
        QTest::newRow("buyer, many lots") << true << 30 << true;
        QTest::newRow("consignor, many lots") << false << 30 << true;
        QTest::newRow("buyer, short names") << true << 1 << false;
        QTest::newRow("consignor, short names") << false << 1 << false;
    }
    void sheetsPrintEveryTextWhole()
    {
        QFETCH(bool, buyer);
        QFETCH(int, lots);
        QFETCH(bool, longTexts);
        // The checks read the PDF back with poppler tools. Without them the test is skipped, not
        // failed.
        const QString poppler = PopplerMissing();
        if (!poppler.isEmpty())
            QSKIP(qPrintable(poppler));
        const QFont before = QApplication::font();
        // The scope guard restores the application font even when a `QVERIFY` returns early. This
        // keeps later tests from running in the form font.
        const auto restoreFont = qScopeGuard([&] { QApplication::setFont(before); });
        // Substitutions are installed before the form font is set, so the sheet resolves its faces
        // as the program does.
        InstallFontSubstitutions();
        QApplication::setFont(DefaultFormFont());

        const QString lotName = QStringLiteral("清乾隆粉彩描金缠枝莲纹赏瓶一对及民国时期紫檀木雕花底座两件附原装锦盒与收藏证书及历代名家题跋手卷一轴共计");
        const QString party = buyer ? QStringLiteral("北京某某国际艺术品投资管理有限公司暨上海某某文化传播有限公司联合体代表人张三丰及其委托代理人李四光先生与王小二女士共九人")
                                    : QStringLiteral("浙江省杭州市西湖区某某收藏家协会会员王五及其配偶赵六共同委托的家族收藏品信托管理委员会全体成员代表人及其继承人陈七周八等");
        const QString title = QStringLiteral("二〇二六年秋季中国古代书画、瓷器杂项、近现代名家书画及当代艺术品专场拍卖会公告（第一批次）及补充公告之拍卖图录与竞买须知");
        const QString address = QStringLiteral("某某省某某市某某区某某大道一千二百三十四号某某国际金融中心大厦东塔五十八层整层及五十九层东侧办公区（邮编：310000）");
        // A long lot name becomes "（第NN件）拍品" appended to `lotName`, which adds 8 characters. Every
        // long text is therefore exactly 60 characters; these checks keep the strings from
        // drifting.
        QCOMPARE(lotName.size() + 8, 60);
        for (const QString& t : {party, title, address})
            QCOMPARE(t.size(), 60);
        QVERIFY(app->exec(QStringLiteral("Update TPara set EntName=?, EntAddress=?, BankName=?, BankNo=?"),
                          {QStringLiteral("某某国际拍卖有限公司"), longTexts ? address : QStringLiteral("某市某路1号"),
                           QStringLiteral("中国某某银行股份有限公司某某市某某支行营业部"), QStringLiteral("6222 0212 3456 7890 123")}));

        MessageRecorder messages;
        // User type 0 is used for the buyer side and 1 for the consignor side. The returned ID
        // ties the party to the lots below.
        const int partyId = app->insert(QStringLiteral("Insert into TBuy (Name, UserType) values (?, ?)"),
                                        {longTexts ? party : QStringLiteral("张三"), buyer ? 0 : 1})
                                .toInt();
        QVERIFY(app->exec(QStringLiteral("Insert into THP (HPCode) values (8)")));
        QStringList codes, names;
        for (int i = 1; i <= lots; ++i) {
            // Long codes like HD2026019-001 are 13 characters, as checked below.
            codes << (longTexts ? QStringLiteral("HD2026019-%1").arg(i, 3, 10, QLatin1Char('0')) : QStringLiteral("A%1").arg(i));
            names << (longTexts ? QStringLiteral("%1（第%2件）拍品").arg(lotName).arg(i, 2, 10, QLatin1Char('0')) : QStringLiteral("瓷瓶"));
            // A total of 1234.5678 shows as 12,345,678. On the consignor side the party is the
            // lot's `ProvID`; on the buyer side it is the sale's `DvpID`, set next.
            const int id = deal(codes.last(), 8, 1234.5678, 1234567, buyer ? -1 : partyId);
            QVERIFY(app->exec(QStringLiteral("Update TRes set ResName=? where ResCode=?"), {names.last(), codes.last()}));
            QVERIFY(app->exec(QStringLiteral("Update TSaleSuccess set DvpID=?, PRVCustTotal=1234567, BXCust=12345, "
                                             "OtherCust=123456 where ID=?"),
                              {buyer ? partyId : -1, id}));
        }
        if (longTexts)
            QCOMPARE(codes.first().size(), 13);

        TfrmJSQuery w(buyer ? SettleSide::Buyer : SettleSide::Consignor);
        JSControls c(&w);
        w.SetPub(pub, QStringLiteral("P1"), longTexts ? title : QStringLiteral("秋拍"));
        c.parties->setCurrentRow(0);
        QCOMPARE(c.deals->rowCount(), lots);
        // This hook prints through a high-resolution `QPrinter` to PDF, so the layout is computed
        // at a printer's resolution rather than the `QPdfWriter` default.
        SetSheetPrinter([this](const std::function<Result<int>(QPagedPaintDevice&)>& draw, const QString&, QWidget*) {
            static QTemporaryDir dir;
            printedPdf = dir.filePath(QStringLiteral("sheet%1.pdf").arg(QDateTime::currentMSecsSinceEpoch()));
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printedPdf);
            return bool(draw(printer));
        });
        c.print->click();
        // The print must finish without any message box, and the message texts are shown if it
        // does not.
        QVERIFY2(messages.size() == 0, qPrintable(messages.texts().join(u'|')));
        QVERIFY(!printedPdf.isEmpty());

        // What the PDF's text gives back for a text drawn in the sheet's font (see AsPdfText).
        const QFont font = DefaultFormFont();
        // `bare` strips all whitespace and maps ideographs to the radicals the PDF reads back. A
        // name wrapped over several lines then still matches as one run of text.
        const auto bare = [&](const QString& t) { return AsPdfText(QString(t).remove(QRegularExpression(QStringLiteral("\\s"))), font); };
        // The announcement's title under the label that names it.
        QStringList everyPage = {bare(QStringLiteral("公告标题：") + (longTexts ? title : QStringLiteral("秋拍"))),
                                 bare(QStringLiteral("拍品编码")),
                                 bare(longTexts ? party : QStringLiteral("张三")), bare(QStringLiteral("某某国际拍卖有限公司")),
                                 bare(QStringLiteral("中国某某银行股份有限公司某某市某某支行营业部")),
                                 QStringLiteral("6222021234567890123")};
        if (longTexts)
            everyPage << bare(address);
        // The sums, each page's, of every lot.
        const double settled = buyer ? 12345678.0 + 1234567 : 12345678.0 - 1234567 - 12345 - 123456;
        // Each sheet must carry the grand total, the settled total and the settled total in words
        // across all lots, for example ×30 with thirty lots.
        everyPage << SettleSheet::SumText(12345678.0 * lots) << SettleSheet::SumText(settled * lots)
                  << bare(SettleSheet::SumInWords(settled * lots));

        const int pages = PdfPageCount(printedPdf);
        QVERIFY(pages >= 1);
        if (lots == 1)
            QCOMPARE(pages, 1);
        else
            QVERIFY2(pages > 1, "thirty lots with names over several lines fill more than one sheet");
        // Zero means the lot has not yet been seen whole. Otherwise the entry holds the page that
        // carried its code, name and amounts in one unbroken run.
        QList<int> pageOfLot(lots, 0);
        const double ptPerMm = 72 / 25.4;
        for (int page = 1; page <= pages; ++page) {
            const QString text = bare(PdfDrawnText(printedPdf, page));
            for (const QString& t : everyPage)
                QVERIFY2(text.contains(t), qPrintable(QStringLiteral("page %1 lacks %2 in: %3").arg(page).arg(t, text)));
            // A row prints whole on one sheet: its code, its name in one piece and its amounts
            // (the bill number above repeats the first code on every sheet).
            const QString amounts = buyer ? SettleSheet::SumText(12345678) + SettleSheet::SumText(1234567) + SettleSheet::SumText(settled)
                                          : SettleSheet::SumText(12345678) + SettleSheet::SumText(1234567) + SettleSheet::SumText(12345)
                                                + SettleSheet::SumText(123456) + SettleSheet::SumText(settled);
            for (int i = 0; i < lots; ++i)
                if (text.contains(codes.at(i) + bare(names.at(i)) + amounts)) {
                    // A lot found whole on two pages fails here, so repeated rows are caught as
                    // well as missing ones.
                    QVERIFY2(pageOfLot.at(i) == 0, qPrintable(codes.at(i) + QStringLiteral(" printed twice")));
                    pageOfLot[i] = page;
                }

            // Nothing over anything: no two words share ink, none leaves the page's margins, and no
            // rule of the sheet (grid, box or line) runs through a word.
            const QList<PdfWord> words = PdfWords(printedPdf, page);
            QVERIFY(!words.isEmpty());
            // The page is taken to be 210 × 297 mm with 15 mm margins: 180 × 267 mm remain, about
            // 510 × 757 points.
            const QRectF printable(15 * ptPerMm, 15 * ptPerMm, 180 * ptPerMm, 267 * ptPerMm);
            // Shrinking each box by half a point keeps words that only touch from counting as
            // overlaps.
            const auto inner = [](const QRectF& r) { return r.adjusted(0.5, 0.5, -0.5, -0.5); };
            for (int a = 0; a < words.size(); ++a) {
                // Widening the margin box by half a point likewise allows for rounding in the
                // reported boxes.
                QVERIFY2(printable.adjusted(-0.5, -0.5, 0.5, 0.5).contains(words.at(a).box),
                         qPrintable(words.at(a).text + QStringLiteral(" outside the margins")));
                for (int b = a + 1; b < words.size(); ++b)
                    QVERIFY2(!inner(words.at(a).box).intersects(inner(words.at(b).box)),
                             qPrintable(QStringLiteral("“%1” runs over “%2” on page %3").arg(words.at(a).text, words.at(b).text).arg(page)));
            }
            // At 300 dpi a point is 300 / 72 ≈ 4.17 pixels, and rules must be at least 70 pixels
            // long.
            const int dpi = 300;
            const QImage image = PdfPageImage(printedPdf, page, dpi);
            QVERIFY(!image.isNull());
            const QList<QRect> rules = RulesOf(image, dpi);
            const double pxPerPt = dpi / 72.0;
            for (const PdfWord& word : words) {
                // Word boxes come in points. They are scaled to pixels so they can be tested
                // against the rules found on the rendered image.
                const QRectF px(inner(word.box).topLeft() * pxPerPt, inner(word.box).bottomRight() * pxPerPt);
                for (const QRect& rule : rules)
                    QVERIFY2(!px.intersects(QRectF(rule)),
                             qPrintable(QStringLiteral("a rule runs through “%1” on page %2").arg(word.text).arg(page)));
            }

            // Names keep the sheet's size: a line of a name is as high as the code beside it.
            const auto heightOf = [&](const QString& start) {
                for (const PdfWord& word : words)
                    if (word.text.startsWith(start))
                        return word.box.height();
                return 0.0;
            };
            if (longTexts && pageOfLot.first() == page)
                QCOMPARE(qRound(heightOf(bare(lotName.left(4))) * 10), qRound(heightOf(codes.first()) * 10));

            // A sheet of short names holds the designed 24 lines, blank ones filling it.
            if (!longTexts) {
                // Only rules between the bottom of the column header and the top of the sum row
                // count. Both limits are taken in pixels from the words' boxes.
                double titleBottom = 0, sumTop = 0;
                for (const PdfWord& word : words) {
                    if (word.text == QStringLiteral("拍品编码"))
                        titleBottom = word.box.bottom() * pxPerPt;
                    if (word.text == QStringLiteral("合计"))
                        sumTop = word.box.top() * pxPerPt;
                }
                // Rows of pixels that hold a rule across the whole table (a rule is about 3 pixels thick).
                QList<int> across;
                // A rule wider than half the page in that band runs across the table. Each
                // one-pixel row of a thick rule enters once.
                for (const QRect& rule : rules)
                    if (rule.height() == 1 && rule.width() > image.width() / 2 && rule.y() > titleBottom && rule.y() < sumTop
                        && !across.contains(rule.y()))
                        across.append(rule.y());
                std::sort(across.begin(), across.end());
                int lines = 0;
                for (int i = 0; i < across.size(); ++i)
                    lines += i == 0 || across.at(i) > across.at(i - 1) + 1;
                // N printed lines between the header and the sum row are bounded by N + 1 rules.
                QCOMPARE(lines, SettleSheet::PrintedLines + 1);
            }
        }
        for (int i = 0; i < lots; ++i)
            QVERIFY2(pageOfLot.at(i) > 0, qPrintable(codes.at(i) + QStringLiteral(" is not whole on any sheet")));
        // Lots run on in their order, sheet after sheet.
        QVERIFY(std::is_sorted(pageOfLot.cbegin(), pageOfLot.cend()));
    }

    // Paddle 8 has one deal under the first announcement. A second announcement is inserted with
    // none.
    void anotherAnnouncementDropsTheDeals()
    {
        MessageRecorder messages;
        QVERIFY(app->exec(QStringLiteral("Insert into THP (HPCode) values (8)")));
        deal(QStringLiteral("A1"), 8, 1, 100);
        const int empty = app->insert(QStringLiteral("Insert into TPubMain (PubCode, PMHName) values ('P2', '空公告')")).toInt();
        TfrmJSQuery w(SettleSide::Buyer);
        JSControls c(&w);
        w.SetPub(pub, QStringLiteral("P1"), QStringLiteral("秋季拍卖会"));
        QCOMPARE(c.deals->rowCount(), 1);
        // An announcement without deals shows none, and nothing of the first one prints under its title.
        w.SetPub(empty, QStringLiteral("P2"), QStringLiteral("空公告"));
        QCOMPARE(c.deals->rowCount(), 0);
        c.print->click();
        // `printedPdf` was cleared in `init`, so an empty path shows the print was refused rather
        // than printing the first announcement's rows.
        QVERIFY(printedPdf.isEmpty());
        QCOMPARE(messages.last(), QStringLiteral("请首先选择公告与号牌！"));
    }

    // The buyer's name must come from the buyer row reached through `DvpID`, because the sale
    // row's own name is null.
    void buyerNameShownAndPrinted()
    {
        MessageRecorder messages;
        const int buyer = app->insert(QStringLiteral("Insert into TBuy (Name, UserType) values ('买受甲', 0)")).toInt();
        for (int hp : {8, 9})
            QVERIFY(app->exec(QStringLiteral("Insert into THP (HPCode) values (?)"), {hp}));
        // Written as the hammer writes a deal: the buyer's ID, and the row's own name column left empty.
        for (int hp : {8, 9}) {
            const int id = deal(QStringLiteral("N%1").arg(hp), hp, 1, 100);
            QVERIFY(app->exec(QStringLiteral("Update TSaleSuccess set DvpID=?, DvpName=NULL where ID=?"), {buyer, id}));
        }
        TfrmJSQuery w(SettleSide::Buyer);
        JSControls c(&w);
        w.SetPub(pub, QStringLiteral("P1"), QStringLiteral("秋季拍卖会"));
        c.parties->setCurrentRow(0);
        // Each paddle has exactly one deal, so row 0 is the paddle 8 deal.
        QCOMPARE(c.deals->rowCount(), 1);
        int nameColumn = -1;
        // The column is found by its title rather than its position, so reordering the columns
        // does not break the check.
        for (int i = 0; i < c.deals->columnCount(); ++i)
            if (c.deals->column(i).Title == QStringLiteral("买受人"))
                nameColumn = i;
        QVERIFY(nameColumn >= 0);
        QCOMPARE(c.deals->displayText(0, nameColumn), QStringLiteral("买受甲"));
        c.print->click();
        QVERIFY(!printedPdf.isEmpty());
        QVERIFY(PdfText(printedPdf).contains(QStringLiteral("买受甲")));

        // A reload that fails leaves nothing of the previous paddle to print.
        QVERIFY(app->exec(QStringLiteral("Alter table TRes rename to TResGone")));
        // Both are cleared so that `messages.last()` and an empty path below refer only to the
        // failing reload and the print after it.
        messages.clear();
        printedPdf.clear();
        c.parties->setCurrentRow(1);
        QCOMPARE(messages.last(), QStringLiteral("读取数据库发生错误！"));
        QCOMPARE(c.deals->rowCount(), 0);
        c.print->click();
        QVERIFY(printedPdf.isEmpty());
        QCOMPARE(messages.last(), QStringLiteral("请首先选择公告与号牌！"));
    }

    void sheetThatCannotPrintSaysWhyBeforeAnyPreview_data()
    {
        QTest::addColumn<bool>("buyer");
        QTest::addColumn<double>("totalWan");
        // In these failing rows the layout's page is renamed so the sheet cannot find its page.
        QTest::addColumn<QString>("page");   // the page name the layout file holds
        QTest::addColumn<QString>("cause");  // empty: the sheet prints
        QTest::newRow("prints") << true << 12.5 << "Report1.Page1" << QString();
        // A total of 9,999,999,999,999 shows as 9,999,999,999,999 × 10,000 =
        // 99,999,999,999,990,000, which the message quotes.
        QTest::newRow("buyer, amount wider than its place")
            << true << 9999999999999.0 << "Report1.Page1" << QStringLiteral("成交价合计“99,999,999,999,990,000”比结算单");
        QTest::newRow("consignor, amount wider than its place")
            << false << 9999999999999.0 << "Report1.Page1" << QStringLiteral("成交价合计“99,999,999,999,990,000”比结算单");
        QTest::newRow("layout without the sheet's page")
            << true << 12.5 << "Report1.Page2" << QStringLiteral("结算单格式文件中没有“Report1.Page1”页。");
    }
    void sheetThatCannotPrintSaysWhyBeforeAnyPreview()
    {
        QFETCH(bool, buyer);
        QFETCH(double, totalWan);
        QFETCH(QString, page);
        QFETCH(QString, cause);
        MessageRecorder messages;
        // With the hook removed, printing goes through the program's own preview, which
        // `WhenModal` below can observe.
        SetSheetPrinter(nullptr);   // the program's own preview
        const QString file = app->file(buyer ? QStringLiteral("BasicExcel/JS_A.rav") : QStringLiteral("BasicExcel/JS_B.rav"));
        QFile layout(file);
        QVERIFY(layout.open(QIODevice::ReadOnly));
        QByteArray json = layout.readAll();
        layout.close();
        // The quoted page name is replaced in the copied layout. For the rows that keep
        // "Report1.Page1" the file is rewritten unchanged.
        json.replace("\"Report1.Page1\"", "\"" + page.toUtf8() + "\"");
        QVERIFY(layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A short write would leave a truncated layout and make the failure come from the file
        // instead of the sheet.
        QVERIFY(layout.write(json) == json.size());
        layout.close();

        const int consignor = app->insert(QStringLiteral("Insert into TBuy (Name, UserType) values ('委托甲', 1)")).toInt();
        QVERIFY(app->exec(QStringLiteral("Insert into THP (HPCode) values (8)")));
        deal(QStringLiteral("L01"), 8, totalWan, 100, consignor);

        TfrmJSQuery w(buyer ? SettleSide::Buyer : SettleSide::Consignor);
        JSControls c(&w);
        w.SetPub(pub, QStringLiteral("P1"), QStringLiteral("秋季拍卖会"));
        c.parties->setCurrentRow(0);
        QCOMPARE(c.deals->rowCount(), 1);
        bool previewed = false;
        // The handler records that a preview opened and rejects it, so the click returns.
        WhenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* d) {
            previewed = true;
            d->reject();
        }, 2000);
        c.print->click();
        if (cause.isEmpty()) {
            QVERIFY(previewed);
            QCOMPARE(messages.size(), 0);
            return;
        }
        QVERIFY2(!previewed, qPrintable(QStringLiteral("a preview opened before: ") + messages.texts().join(u'|')));
        QCOMPARE(messages.size(), 1);
        // The single message holds a headline line and then the cause. The cause is matched by its
        // start because the rest of it is not fixed here.
        const QStringList lines = messages.last().split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("结算单不能打印！"));
        QVERIFY2(lines.size() == 2 && lines.last().startsWith(cause), qPrintable(messages.last()));
    }

    // Paddle 5 has one deal with a total of 10 and a buyer fee of 5000.
    void commissionAdjustmentRecomputesTheTotal()
    {
        MessageRecorder messages;
        QVERIFY(app->exec(QStringLiteral("Insert into THP (HPCode) values (5)")));
        const int id = deal(QStringLiteral("A1"), 5, 10, 5000);
        TfrmJSQuery w(SettleSide::Buyer);
        JSControls c(&w);
        // Before an announcement is chosen there is no row to adjust, and the button must say so.
        Child<QPushButton>(w, "SpeedButton3")->click();
        QCOMPARE(messages.last(), QStringLiteral("没有选定的记录！"));
        w.SetPub(pub, QStringLiteral("P1"), QStringLiteral("秋季拍卖会"));
        // The handler is registered before the click, so it answers the input dialog the click
        // opens.
        WhenModal<TfrmInputAFloat>([](TfrmInputAFloat* d) {
            d->EditFloat->setText(QStringLiteral("123456789.5"));   // nine integer digits are accepted
            d->cmdOK->click();
        });
        Child<QPushButton>(w, "SpeedButton3")->click();
        QCOMPARE(app->value(QStringLiteral("Select DVPCustTotal from TSaleSuccess where ID=?"), {id}).toDouble(), 123456789.5);
        // The buyer total is the price plus the fee: 10 × 10,000 + 123,456,789.5.
        QCOMPARE(c.deals->value(0, QStringLiteral("TotalA")).toDouble(), 100000 + 123456789.5);
    }

    void catalogueFeeOnTheSelectedRows()
    {
        MessageRecorder messages;
        const int prov = app->insert(QStringLiteral("Insert into TBuy (Name, UserType) values ('委托甲', 1)")).toInt();
        // Three consignor deals on paddle 1, each with a catalogue fee of 10.
        const QList<int> ids = {deal(QStringLiteral("C1"), 1, 1, 0, prov, 10), deal(QStringLiteral("C2"), 1, 1, 0, prov, 10),
                                deal(QStringLiteral("C3"), 1, 1, 0, prov, 10)};
        TfrmJSQuery w(SettleSide::Consignor);
        JSControls c(&w);
        w.SetPub(pub, QStringLiteral("P1"), QStringLiteral("秋季拍卖会"));
        QCOMPARE(c.deals->rowCount(), 3);
        // `selectRow` selects row 0, and the second call adds row 2 without clearing it, leaving
        // the middle row unselected.
        c.deals->view()->selectRow(0);
        c.deals->view()->selectionModel()->select(c.deals->view()->model()->index(2, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        WhenModal<TfrmInputAFloat>([](TfrmInputAFloat* d) {
            d->EditFloat->setText(QStringLiteral("88"));
            d->cmdOK->click();
        });
        Child<QPushButton>(w, "SpeedButton3")->click();
        const auto fee = [&](int id) {
            return app->value(QStringLiteral("Select TLCust from TSaleSuccess where ID=?"), {id}).toDouble();
        };
        // Only the two selected rows take the new fee of 88; the middle row keeps 10.
        QCOMPARE(fee(ids[0]), 88.0);
        QCOMPARE(fee(ids[1]), 10.0);
        QCOMPARE(fee(ids[2]), 88.0);

        // The consignor's fee dialog: a failed save says so and keeps the dialog open.
        TfrmCustEditProv dlg(ids[1]);
        // Loading the middle deal shows its fee of 10 with two decimals.
        QVERIFY(dlg.ReadyData());
        QCOMPARE(Child<NumberEdit>(dlg, "EditTLCust")->text(), QStringLiteral("10.00"));
        Child<NumberEdit>(dlg, "EditBXCust")->setText(QStringLiteral("20"));
        QVERIFY(dlg.SaveData());
        QCOMPARE(app->value(QStringLiteral("Select BXCust from TSaleSuccess where ID=?"), {ids[1]}).toDouble(), 20.0);
        // Dropping the table makes the next save fail.
        QVERIFY(app->exec(QStringLiteral("Drop table TSaleSuccess")));
        messages.clear();
        // The failed save must return false and raise exactly one message.
        QVERIFY(!dlg.SaveData());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});
    }

    void resultsTableWindow()
    {
        // One deal on paddle 3 with a total of 12. Its lot is then marked with a sale status,
        // quantity and start price.
        deal(QStringLiteral("R1"), 3, 12, 0);
        QVERIFY(app->exec(QStringLiteral("Update TRes set SaleStu=1, Qty=1, MoneyStart=10")));
        TfrmPMCGList w;
        QVERIFY(w.ReadyData());
        // The title is the announcement's name with the suffix for a results summary table.
        QCOMPARE(Child<QLabel>(w, "PanelCGTitle")->text(), QStringLiteral("秋季拍卖会拍卖成果汇总表"));
        auto* grid = Child<AlignGrid>(w, "Grid");
        // Three grid rows: the header, R1 and the total row. With the single lot sold, the rate is
        // 100.00%.
        QCOMPARE(grid->gridRowCount(), 3);
        QCOMPARE(grid->cell(1, 1), QStringLiteral("R1"));
        QCOMPARE(grid->cell(2, 0), QStringLiteral("合计"));
        QCOMPARE(grid->cell(2, 2), QStringLiteral("成交率:100.00%"));
        QVERIFY(Child<QPushButton>(w, "Button3")->isEnabled());   // the grid print preview
    }

    void statisticsTableAndCharts()
    {
        MessageRecorder messages;
        // With paddles 1, 2 and 3, the lot types are 1, 2 and 0, and the totals are 10, 20 and
        // 30.004.
        deal(QStringLiteral("S1"), 1, 10, 100);
        deal(QStringLiteral("S2"), 2, 20, 200);
        deal(QStringLiteral("S3"), 3, 30.004, 300);   // types follow the paddle: 1, 2, 0
        TfrmSaleCount w;
        w.resize(870, 524);
        w.show();
        // Both levels are set to year, which the count must refuse with a message.
        Child<QRadioButton>(w, "sbLevel2_2")->click();   // year and year
        Child<QPushButton>(w, "Button1")->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("一级分类与二级分类不能相同！")});

        Child<QRadioButton>(w, "sbLevel1_2")->click();   // lot type by year
        Child<QPushButton>(w, "Button1")->click();
        auto* grid = Child<DataGrid>(w, "DBGridEh2");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->displayText(0, 0), QStringLiteral("国有建设用地使用权"));   // type 0 as its long name
        QCOMPARE(grid->displayText(1, 0), QStringLiteral("探矿权"));
        // Footer column 2 counts the three deals; column 3 sums 10 + 20 + 30.004 = 60.004, shown
        // with four decimals.
        QCOMPARE(grid->footerValueText(2), QStringLiteral("3"));
        QCOMPARE(grid->footerValueText(3), QStringLiteral("60.0040"));

        auto* kind = Child<QComboBox>(w, "cmbMapType");
        auto* item = Child<QComboBox>(w, "cmbCountItem");
        // The chart is drawn when its page is shown, not by the count.
        QVERIFY(w.chart()->series().isEmpty());
        Child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        QCOMPARE(w.chart()->series().size(), 1);
        item->setCurrentIndex(1);   // 成交总金额_万
        for (int k = 0; k < 3; ++k) {
            kind->setCurrentIndex(k);
            QChart* chart = w.chart();
            QCOMPARE(chart->series().size(), 1);
            QAbstractSeries* s = chart->series().first();
            if (k == 0) {
                auto* bars = qobject_cast<QBarSeries*>(s);
                QVERIFY(bars);
                // The first bar belongs to type 0, the first grid row, whose 30.004 rounds to
                // 30.00.
                QCOMPARE(bars->barSets().first()->at(0), 30.0);   // rounded to 2 places
                // The shaded look runs through the bar colour.
                const QGradient* shade = bars->barSets().first()->brush().gradient();
                QVERIFY(shade);
                QCOMPARE(shade->stops().at(1).second, QColor(64, 128, 128));
            } else if (k == 1) {
                auto* line = qobject_cast<QLineSeries*>(s);
                QVERIFY(line);
                QCOMPARE(line->count(), 3);
                QCOMPARE(line->color(), QColor(Qt::blue));
            } else {
                auto* pie = qobject_cast<QPieSeries*>(s);
                QVERIFY(pie);
                QCOMPARE(pie->count(), 3);
                // The slice label starts with the type code 0 followed by the year 2026.
                QVERIFY(pie->slices().first()->label().startsWith(QStringLiteral("02026")));   // code, then year
            }
            const QImage picture = Child<QChartView>(w, "DBChart1")->grab().toImage();
            QVERIFY(!picture.isNull());
            // Something besides the background was drawn.
            const QRgb corner = picture.pixel(1, 1);
            int differing = 0;
            for (int y = 0; y < picture.height(); y += 4)
                for (int x = 0; x < picture.width(); x += 4)
                    differing += picture.pixel(x, y) != corner;
            QVERIFY(differing > 100);
        }
        Child<QCheckBox>(w, "chkLegend")->setChecked(false);
        QVERIFY(!w.chart()->legend()->isVisible());

        // The count axis of the bar and line charts has whole ticks only.
        item->setCurrentIndex(item->findText(QStringLiteral("宗数")));
        for (int k = 0; k < 2; ++k) {
            kind->setCurrentIndex(k);
            QValueAxis* y = nullptr;
            // The first vertical axis that is a `QValueAxis` is taken, and any other axis is
            // skipped.
            for (QAbstractAxis* a : w.chart()->axes(Qt::Vertical))
                y = y ? y : qobject_cast<QValueAxis*>(a);
            QVERIFY(y);
            QCOMPARE(y->min(), 0.0);
            QCOMPARE(y->max(), 1.0);
            QCOMPARE(y->tickType(), QValueAxis::TicksDynamic);
            QCOMPARE(y->tickInterval(), 1.0);
            QCOMPARE(y->labelFormat(), QStringLiteral("%d"));
        }
    }

    // Counting again and again keeps the same number of objects: each count's chart, with its
    // series and axes, goes when the next one is drawn, and a long result is drawn capped.
    void statisticsChartDoesNotGrow()
    {
        // Paddles 1 to 45 with totals 1 to 45. The update below gives each deal its own year.
        for (int i = 0; i < 45; ++i)
            deal(QStringLiteral("G%1").arg(i), 1 + i, 1 + i, 0);
        QVERIFY(app->exec(QStringLiteral("Update TSaleSuccess set SaleYear = cast(1900 + ID as text)")));   // 45 years
        TfrmSaleCount w;
        w.show();
        Child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        auto* count = Child<QPushButton>(w, "Button1");
        count->click();
        QCOMPARE(Child<DataGrid>(w, "DBGridEh2")->rowCount(), 45);
        auto* bars = qobject_cast<QBarSeries*>(w.chart()->series().value(0));
        QVERIFY(bars);
        // 45 rows are drawn as 30 bars, the last labelled "其他".
        QCOMPARE(bars->barSets().first()->count(), 30);
        auto* x = qobject_cast<QBarCategoryAxis*>(w.chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(x);
        QCOMPARE(x->categories().last(), QStringLiteral("其他"));

        // `QPointer`s turn null when their objects are deleted, which shows the first chart and
        // its parts are gone.
        QList<QPointer<QObject>> first{w.chart(), bars, x};
        // Counts the window's `QObject` children plus the graphics items in the chart view's
        // scene, so leaks of either kind change the number.
        const auto objects = [&w] {
            return w.findChildren<QObject*>().size() + Child<QChartView>(w, "DBChart1")->scene()->items().size();
        };
        const qsizetype afterOne = objects();
        // Ten more counts, switching chart kinds in between.
        for (int i = 0; i < 10; ++i) {
            count->click();
            Child<QComboBox>(w, "cmbMapType")->setCurrentIndex(i % 3);
        }
        // The view returns to bars and counts once more, so the final state matches the one
        // measured after the first count.
        Child<QComboBox>(w, "cmbMapType")->setCurrentIndex(0);
        count->click();
        for (const QPointer<QObject>& o : first)
            QVERIFY(o.isNull());
        QCOMPARE(objects(), afterOne);
    }
};

// `QTEST_MAIN` creates the application object and runs every private slot in turn, with `init` and
// `cleanup` around each. The moc include is needed because the `Q_OBJECT` class is defined in this
// `.cpp`.
QTEST_MAIN(TestSettlementWindows)
#include "test_settlement_windows.moc"
