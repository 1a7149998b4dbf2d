// Documents on pages: the zoom box's rules, page counts on paper, the background and the
// grid printout's pages and columns.

#include "docpages.h"
#include "gridprint.h"
#include "stackedtitle.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Pages of a PDF as its page objects say.
int pdfPages(const QByteArray& pdf)
{
    // A page object is "/Type /Page" with nothing after it; the lookahead rejects "/Type /Pages",
    // the page tree's root, so only real pages are counted. Latin-1 turns each byte into one
    // character, so binary streams cannot break the match.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int n = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++n;
    return n;
}

// Prints through the callback onto an A4 PDF with no margins, kept in memory; when given, `ok`
// receives what the callback returned, so a refused print can be told apart from an empty PDF.
QByteArray renderPdf(const std::function<bool(QPagedPaintDevice&)>& print, bool* ok = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const bool printed = print(writer);
        if (ok)
            *ok = printed;
    }
    return bytes;
}

// Writes the PDF to a temporary file and asks pdftotext for one page (the same number after -f and
// -l), with "-" sending the text to standard output. If the program cannot start or runs past 30
// s, little or nothing is read, so callers check for it first.
QString pdfText(const QByteArray& pdf, int page)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.pdf"));
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), file, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestDocPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zoomText_data();
    void zoomText();
    void pageCountsOnPaper();
    void emptyDocumentHasNoPage();
    void backgroundDrawnOnceAtTheTopLeft();
    void gridTitles();
    void gridPagesRepeatTheTitlesAndEndWithTheFooter();
    void gridTooWideNarrowsItsColumns_data();
    void gridTooWideNarrowsItsColumns();
};

// Each row gives the text typed, the kind expected and the percent reported. An out-of-range
// number is still parsed and reported (5, 600) though the request is invalid. Text that is not a
// number reports 0. The bounds 10 and 500 are themselves accepted.
void TestDocPages::zoomText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("percent");
    QTest::newRow("number") << "150" << int(ZoomRequest::Percent) << 150;
    QTest::newRow("percent") << "150%" << int(ZoomRequest::Percent) << 150;
    QTest::newRow("blanks") << " 75% " << int(ZoomRequest::Percent) << 75;
    QTest::newRow("two percent signs") << "150%%" << int(ZoomRequest::Invalid) << 0;
    QTest::newRow("too small") << "5%" << int(ZoomRequest::Invalid) << 5;
    QTest::newRow("too large") << "600%" << int(ZoomRequest::Invalid) << 600;
    QTest::newRow("letters") << "abc" << int(ZoomRequest::Invalid) << 0;
    QTest::newRow("lowest") << "10%" << int(ZoomRequest::Percent) << 10;
    QTest::newRow("highest") << "500%" << int(ZoomRequest::Percent) << 500;
    QTest::newRow("page width") << "自适应页宽" << int(ZoomRequest::PageWidth) << 0;
    QTest::newRow("full page") << "整页显示" << int(ZoomRequest::FullPage) << 0;
}

void TestDocPages::zoomText()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(int, percent);
    const ZoomRequest z = ParseZoomText(text);
    QCOMPARE(int(z.kind), kind);
    QCOMPARE(z.percent, percent);
}

void TestDocPages::pageCountsOnPaper()
{
    // A page break makes two pages; a long text flows over as many as it needs, the same number
    // in the layout and on paper.
    QTextDocument twoPages;
    QTextCursor c(&twoPages);
    c.insertText(QStringLiteral("第一页"));
    QTextBlockFormat brk;
    brk.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(brk);
    c.insertText(QStringLiteral("第二页"));
    DocPages two(twoPages);
    QCOMPARE(two.pageCount(), 2);
    bool ok = false;
    const QByteArray pdf = renderPdf([&](QPagedPaintDevice& d) { return two.print(d); }, &ok);
    QVERIFY(ok);
    QCOMPARE(pdfPages(pdf), 2);

    QTextDocument longText;
    QTextCursor lc(&longText);
    // Each line is its own block, 150 of them, enough to flow over at least three pages.
    for (int i = 0; i < 150; ++i) {
        lc.insertText(QStringLiteral("第%1行").arg(i));
        lc.insertBlock();
    }
    DocPages many(longText);
    QVERIFY(many.pageCount() >= 3);
    QCOMPARE(pdfPages(renderPdf([&](QPagedPaintDevice& d) { return many.print(d); })), many.pageCount());
    // 20 mm margins on A4.
    QCOMPARE(qRound(many.bodyRect().left()), qRound(20 / 25.4 * 96));
    QCOMPARE(qRound(many.paperSize().width() - many.bodyRect().right()), qRound(20 / 25.4 * 96));
}

void TestDocPages::emptyDocumentHasNoPage()
{
    QTextDocument empty;
    DocPages pages(empty);
    QCOMPARE(pages.pageCount(), 0);
    // `ok` starts true, so the check below passes only if print itself reported failure for a
    // document with no page.
    bool ok = true;
    renderPdf([&](QPagedPaintDevice& d) { return pages.print(d); }, &ok);
    QVERIFY(!ok);
}

void TestDocPages::backgroundDrawnOnceAtTheTopLeft()
{
    QTextDocument doc;
    // One blank character keeps the document from being empty, so it has a page 0 to paint.
    doc.setPlainText(QStringLiteral(" "));
    QImage bg(40, 30, QImage::Format_RGB32);
    bg.fill(Qt::red);
    DocPages pages(doc, bg);
    QImage page(pages.paperSize().toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        pages.paintPage(p, 0);
    }
    const QPoint origin = pages.bodyRect().topLeft().toPoint();
    // The picture is 40 by 30 px; (2,2) and (37,27) lie just inside its corners from the body's
    // top left, while (45,5) and (5,35) lie past its width and height.
    QCOMPARE(page.pixelColor(origin + QPoint(2, 2)), QColor(Qt::red));
    QCOMPARE(page.pixelColor(origin + QPoint(37, 27)), QColor(Qt::red));
    // Not tiled: right of and below the picture the paper stays white.
    QCOMPARE(page.pixelColor(origin + QPoint(45, 5)), QColor(Qt::white));
    QCOMPARE(page.pixelColor(origin + QPoint(5, 35)), QColor(Qt::white));
}

void TestDocPages::gridTitles()
{
    // Titles split on '|' into exactly the count asked: too few parts repeat the last one, too
    // many are cut off.
    QCOMPARE(SplitStackedTitle(QStringLiteral("成交|号牌"), 3), QStringList({"成交", "号牌", "号牌"}));
    QCOMPARE(SplitStackedTitle(QStringLiteral("号牌"), 2), QStringList({"号牌", "号牌"}));
    QCOMPARE(SplitStackedTitle(QStringLiteral("a|b|c"), 2), QStringList({"a", "b"}));
    GridPrintData d;
    d.setTitles({QStringLiteral("成交|竞买人"), QStringLiteral("号牌")});
    // setTitles makes as many heading rows as the title with most parts, here two, and pads every
    // other title to that count.
    QCOMPARE(d.headerRowCount, 2);
    QCOMPARE(d.titles, QList<QStringList>({{"成交", "竞买人"}, {"号牌", "号牌"}}));
}

void TestDocPages::gridPagesRepeatTheTitlesAndEndWithTheFooter()
{
    GridPrintData d;
    d.caption = QStringLiteral("报名信息");
    d.rowHeight = 20;
    // A width of 0 hides the middle column, so its "secret" values must never reach the paper.
    d.widths = {80, 0, 120};
    d.alignments = {0, 0, 2};
    d.setTitles({QStringLiteral("号牌"), QStringLiteral("隐藏列"), QStringLiteral("成交|竞买人")});
    for (int i = 0; i < 100; ++i)
        d.rows.append({QString::number(i + 1), QStringLiteral("secret"), QStringLiteral("人%1").arg(i + 1)});
    d.footer = {QStringLiteral("合计"), QString(), QStringLiteral("Total")};
    GridPrintLayout layout(d);
    QVERIFY(layout.pageCount() >= 2);
    // Summing rowCount over every page must give exactly 100, so no row is lost or printed twice
    // across page breaks.
    int rows = 0;
    for (const GridPage& p : layout.pages())
        rows += p.rowCount;
    QCOMPARE(rows, 100);
    QVERIFY(layout.pages().last().footer);

    const QByteArray pdf = renderPdf([&](QPagedPaintDevice& dev) { return layout.print(dev); });
    QCOMPARE(pdfPages(pdf), layout.pageCount());
    // The page count is already checked from the PDF's own objects; only the text checks need
    // pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // Page 2 must repeat the caption and both heading rows, the stacked "成交|竞买人" included.
    const QString second = pdfText(pdf, 2);
    QVERIFY2(second.contains(QStringLiteral("号牌")) && second.contains(QStringLiteral("竞买人"))
                 && second.contains(QStringLiteral("报名信息")),
             qPrintable(second));
    const QString last = pdfText(pdf, layout.pageCount());
    QVERIFY2(last.contains(QStringLiteral("合计")) && last.contains(QStringLiteral("Total")), qPrintable(last));
    QVERIFY(!pdfText(pdf, 1).contains(QStringLiteral("secret")));
}

void TestDocPages::gridTooWideNarrowsItsColumns_data()
{
    QTest::addColumn<int>("nameLength");
    QTest::addColumn<int>("names");
    // One name column beside columns wider than their figures: they give up their empty room,
    // which goes to the name.
    QTest::newRow("a long name") << 100 << 1;
    // Names filling more than the sheet: every column gives up width in proportion, none below
    // its figures or its heading.
    QTest::newRow("many long names") << 60 << 10;
}

// One 80 px code column, `names` name columns of 100 px and twelve 120 px amount columns make 1620
// px for one name and 2520 px for ten. Both are too wide even turned, so the layout goes landscape
// and shrinks to its smallest font scale.
void TestDocPages::gridTooWideNarrowsItsColumns()
{
    QFETCH(int, nameLength);
    QFETCH(int, names);
    GridPrintData d;
    d.caption = QStringLiteral("宽列表");
    QStringList titles{QStringLiteral("成交单号")};
    d.widths = {80};
    d.alignments = {0};
    for (int c = 0; c < names; ++c) {
        titles.append(QStringLiteral("名称%1").arg(c));
        d.widths.append(100);
        d.alignments.append(0);
    }
    for (int c = 0; c < 12; ++c) {
        titles.append(QStringLiteral("金额|第%1列").arg(c));
        d.widths.append(120);
        d.alignments.append(2);
    }
    d.setTitles(titles);
    // The place name is repeated eight times, then cut to nameLength characters, so each name cell
    // is far wider than its column.
    const QString name = QString(QStringLiteral("浙江省杭州市西湖区文三路地块")).repeated(8).left(nameLength);
    for (int r = 0; r < 30; ++r) {
        QStringList row{QStringLiteral("CJ-%1").arg(r, 4, 10, QLatin1Char('0'))};
        for (int c = 0; c < names; ++c)
            row.append(name);
        for (int c = 0; c < 12; ++c)
            row.append(QStringLiteral("%1.25").arg(12345 + r));
        d.rows.append(row);
    }
    const GridPrintLayout layout(d);
    QVERIFY(layout.landscape());
    QCOMPARE(layout.scale(), GridPrintLayout::MinFontPx / GridPrintLayout::BodyFontPx);
    QCOMPARE(layout.columnParts().size(), 1);
    qreal total = 0;
    for (const qreal w : layout.columnWidths())
        total += w;
    // The scaled widths must fit between two 20 mm margins (about 75.6 px each); 0.1 px allows for
    // rounding.
    QVERIFY(total * layout.scale() <= layout.paperSize().width() - 2 * 20 / 25.4 * 96 + 0.1);
    // Codes and amounts on one line each, whole; headings whole; a name over more lines.
    int wrapped = 0;
    // Boxes with a negative column are skipped; a negative row is a heading. Headings, codes and
    // amounts must keep one line and never be shortened to an ellipsis (U+2026).
    for (const GridTextBox& b : layout.textBoxes(0)) {
        if (b.column < 0)
            continue;
        const bool isName = b.column >= 1 && b.column <= names;
        if (b.row < 0 || !isName)
            QVERIFY2(!b.text.contains(u'\n') && !b.text.contains(QChar(0x2026)), qPrintable(b.text));
        else if (b.row < d.dataRowCount())
            wrapped += b.text.contains(u'\n');
        // With its line breaks removed, every data cell equals its source text, so wrapping only
        // adds breaks and never drops characters.
        if (b.row >= 0 && b.row < d.dataRowCount())
            QCOMPARE(QString(b.text).remove(u'\n'), d.rows.at(b.row).at(b.column));
    }
    QVERIFY(wrapped > 0);
    // With one name the other columns' spare room goes to it, so it grows past 100 px. With ten
    // names every name column ends narrower than asked.
    if (names == 1)
        QVERIFY2(layout.columnWidths().at(1) > d.widths.at(1),
                 qPrintable(QStringLiteral("the name keeps %1 of %2").arg(layout.columnWidths().at(1)).arg(d.widths.at(1))));
    else
        for (int c = 1; c <= names; ++c)
            QVERIFY(layout.columnWidths().at(c) < d.widths.at(c));
}

QTEST_MAIN(TestDocPages)
#include "test_docpages.moc"
