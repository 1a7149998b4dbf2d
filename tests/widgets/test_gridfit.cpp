// What the grids show of a text in the program's real face: columns widened from their designed
// widths so that codes fit whole, codes cut in the middle when a column is dragged narrow, and
// the string grid's cells and titles wrapped instead of cut.

#include "aligngrid.h"
#include "celltext.h"
#include "chinesedesktop.h"
#include "datagrid.h"
#include "designmetrics.h"
#include "sharedstate.h"

#include <QApplication>
#include <QFontInfo>
#include <QScrollBar>
#include <cmath>
#include <QTest>

namespace {

const QString Ellipsis = QString(QChar(0x2026));

QString OneLine(QString s)
{
    return s.remove(u'\n');
}

} // namespace

class TestGridFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void fitTextLines_data();
    void fitTextLines();

    void designedWidthsHoldCodesInTheRealFace();
    void narrowColumnsCutWhereTheColumnSays_data();
    void narrowColumnsCutWhereTheColumnSays();

    void stringGridWrapsCellsAndTitles();

    void fittedGridGivesNamesUpFirst_data();
    void fittedGridGivesNamesUpFirst();
    void fittedGridTooShortForItsScrollBarShowsItsRow();
    void fittedGridFollowsItsRowsAndTheUser();
    void fittedGridMeasuresEveryRow_data();
    void fittedGridMeasuresEveryRow();
    void emptyFittedGridKeepsItsDesignedWidths();
};

void TestGridFit::init()
{
    ResetSharedState();
}

void TestGridFit::fitTextLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("widthInEm");   // of the form font
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("lines");   // "…" in a line: it must start and end like this

    const int right = Qt::ElideRight, middle = Qt::ElideMiddle;
    QTest::newRow("Chinese title over two lines") << "拍卖序号" << 2.5 << 0 << true << right << QStringList{"拍卖", "序号"};
    QTest::newRow("code breaks after its hyphen") << "HD2026018-001" << 7.0 << 0 << true << right
                                                   << QStringList{"HD2026018-", "001"};
    QTest::newRow("fits on one line") << "成交" << 4.0 << 0 << true << right << QStringList{"成交"};
    QTest::newRow("last line kept is cut") << "一二三四五六七八九十" << 3.2 << 2 << true << right
                                           << QStringList{"一二三", "四…"};
    QTest::newRow("one line cut in the middle") << "HDPM-2026-018" << 4.0 << 1 << false << middle
                                                << QStringList{"HD…18"};
    QTest::newRow("one line cut at the end") << "HDPM-2026-018" << 4.0 << 1 << false << right
                                             << QStringList{"HDP…"};
    QTest::newRow("line breaks of the text stay") << "起始\n单价" << 6.0 << 0 << true << right
                                                 << QStringList{"起始", "单价"};
    QTest::newRow("empty") << "" << 3.0 << 0 << true << right << QStringList{""};
}

void TestGridFit::fitTextLines()
{
    QFETCH(QString, text);
    QFETCH(double, widthInEm);
    QFETCH(int, maxLines);
    QFETCH(bool, wrap);
    QFETCH(int, mode);
    QFETCH(QStringList, lines);

    const QFont font = QApplication::font();
    const int width = int(widthInEm * QFontInfo(font).pixelSize());
    const QStringList got = FitTextLines(text, font, width, maxLines, wrap, Qt::TextElideMode(mode));
    QCOMPARE(got.size(), lines.size());
    const QFontMetrics fm(font);
    for (int i = 0; i < got.size(); ++i) {
        QVERIFY2(fm.horizontalAdvance(got.at(i)) <= width, qPrintable(got.at(i)));
        const int cut = int(lines.at(i).indexOf(Ellipsis));
        if (cut < 0) {
            QCOMPARE(got.at(i), lines.at(i));
        } else {
            // Exactly how many characters stay depends on the face; where they are cut does not.
            QVERIFY2(got.at(i).contains(Ellipsis), qPrintable(got.at(i)));
            QVERIFY2(got.at(i).startsWith(lines.at(i).left(cut)), qPrintable(got.at(i)));
            QVERIFY2(got.at(i).endsWith(lines.at(i).mid(cut + 1)), qPrintable(got.at(i)));
        }
    }
}

void TestGridFit::designedWidthsHoldCodesInTheRealFace()
{
    // The announcement list's code column is designed 90 pixels wide for a face whose digits and
    // letters are 6 pixels; the form font here sets the code wider than that.
    const QFont font = QApplication::font();
    QVERIFY(DesignWidthFactor(font) > 1.0);
    QVERIFY2(QFontMetrics(font).horizontalAdvance(QStringLiteral("HDPM-2026-018")) > 90 - 6,
             "the form font should not fit the code in the designed width, or this test finds nothing");

    DataGrid g;
    g.setColumns({DataGridColumn(QStringLiteral("PubCode"), QStringLiteral("公告编号"), 90).elideMiddle(),
                  DataGridColumn(QStringLiteral("PMHName"), QStringLiteral("拍卖会名称"), 120)});
    g.LoadRows({QStringLiteral("ID"), QStringLiteral("PubCode"), QStringLiteral("PMHName")},
               {{1, QStringLiteral("HDPM-2026-017"), QStringLiteral("春季拍卖会")},
                {2, QStringLiteral("HDPM-2026-018"), QStringLiteral("秋季拍卖会")}});
    g.resize(400, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(g.columnWidth(0), DesignWidth(90, g.view()->font()));
    QCOMPARE(g.shownText(0, 0), QStringLiteral("HDPM-2026-017"));
    QCOMPARE(g.shownText(1, 0), QStringLiteral("HDPM-2026-018"));
    QCOMPARE(g.shownText(1, 1), QStringLiteral("秋季拍卖会"));
    // Rows hold a line of the real face.
    QVERIFY(g.rowHeight() >= QFontMetrics(g.view()->font()).lineSpacing());

    // A width the user dragged stays through a reload, and what shows follows it.
    g.header()->resizeSection(0, 50);
    g.LoadRows({QStringLiteral("ID"), QStringLiteral("PubCode"), QStringLiteral("PMHName")},
               {{1, QStringLiteral("HDPM-2026-017"), QStringLiteral("春季拍卖会")}});
    QCOMPARE(g.columnWidth(0), 50);
    QVERIFY(g.shownText(0, 0).endsWith(QStringLiteral("7")));
    QVERIFY(g.shownText(0, 0).contains(Ellipsis));
    g.setColumnVisible(1, false);
    QCOMPARE(g.shownText(0, 1), QString());
}

void TestGridFit::narrowColumnsCutWhereTheColumnSays_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail");
    QTest::newRow("code column keeps its end") << int(Qt::ElideMiddle) << "H" << "003";
    QTest::newRow("other columns keep their start") << int(Qt::ElideRight) << "HD2026" << Ellipsis;
}

void TestGridFit::narrowColumnsCutWhereTheColumnSays()
{
    QFETCH(int, mode);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    // Codes that share their first ten characters, in a column dragged too narrow for them.
    DataGrid g;
    g.setColumns({DataGridColumn(QStringLiteral("ResCode"), QStringLiteral("拍品编码"), 90)
                      .elide(Qt::TextElideMode(mode))});
    QList<QVariantList> rows;
    for (int i = 1; i <= 3; ++i)
        rows.append({i, QStringLiteral("HD2026018-00%1").arg(i)});
    g.LoadRows({QStringLiteral("ID"), QStringLiteral("ResCode")}, rows);
    g.header()->resizeSection(0, QFontMetrics(g.view()->font()).horizontalAdvance(QStringLiteral("HD2026018")));
    g.resize(300, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QString shown = g.shownText(2, 0);
    QVERIFY2(shown.contains(Ellipsis), qPrintable(shown));
    QVERIFY2(shown.startsWith(head), qPrintable(shown));
    QVERIFY2(shown.endsWith(tail), qPrintable(shown));
    QVERIFY(QFontMetrics(g.view()->font()).horizontalAdvance(shown) < g.columnWidth(0));
}

void TestGridFit::stringGridWrapsCellsAndTitles()
{
    // The results table's narrowest columns: titles of four characters over 30 to 39 pixels.
    AlignGrid g;
    g.setGridColumnCount(4);
    g.setGridRowCount(3);
    const QStringList titles{QStringLiteral("拍卖序号"), QStringLiteral("拍品编码"), QStringLiteral("成交|总价"),
                             QStringLiteral("竞价次数")};
    for (int c = 0; c < 4; ++c)
        g.setCell(0, c, titles.at(c));
    g.setDefaultRowHeight(36);
    g.setColumnWidths({31, 73, 92, 30});
    g.setColumnElide(1, Qt::ElideMiddle);
    g.setCell(1, 1, QStringLiteral("HD2026018-001"));
    g.setCell(2, 1, QStringLiteral("HD2026018-002"));
    g.setCell(1, 0, QStringLiteral("12"));
    g.resize(500, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCoreApplication::processEvents();

    const int line = g.fontMetrics().lineSpacing();
    QVERIFY(g.defaultRowHeight() >= 2 * line);
    for (int c = 0; c < 4; ++c) {
        const QString shown = g.titleHeader()->shownTitle(c);
        QVERIFY2(!shown.contains(Ellipsis), qPrintable(shown));
        QCOMPARE(OneLine(shown), titles.at(c).split(u'|').last());
    }
    // The four-character titles need two lines, and the header grew to give them room.
    QVERIFY(g.titleHeader()->shownTitle(0).contains(u'\n'));
    QVERIFY(g.horizontalHeader()->height() >= 2 * line);
    for (int r = 1; r <= 2; ++r) {
        const QString shown = g.shownText(r, 1);
        QVERIFY2(!shown.contains(Ellipsis), qPrintable(shown));
        QCOMPARE(OneLine(shown), g.cell(r, 1));
    }
    QCOMPARE(g.shownText(1, 0), QStringLiteral("12"));
    QCOMPARE(g.shownText(0, 0), QString());   // the title row is not a data cell
}

namespace {

// A deal list: a code, a buyer's name, an amount with its sum, a date.
void FillDeals(DataGrid& g, int rows, bool columns = true)
{
    if (columns)
        g.setColumns({DataGridColumn(QStringLiteral("ResCode"), QStringLiteral("拍品编码"), 90).elideMiddle(),
                  DataGridColumn(QStringLiteral("DvpName"), QStringLiteral("竞买人"), 160),
                  DataGridColumn(QStringLiteral("Total"), QStringLiteral("成交|总价(万)"), 60)
                      .format(QStringLiteral("0.0000"))
                      .footerSum(QStringLiteral("0.0000")),
                  DataGridColumn(QStringLiteral("OcrTime"), QStringLiteral("成交时间"), 60).format(QStringLiteral("yyyy-MM-dd"))});
    QList<QVariantList> list;
    for (int i = 1; i <= rows; ++i)
        list.append({i, QStringLiteral("HD2026018-%1").arg(i, 3, 10, QChar(u'0')),
                     QStringLiteral("上海浦东新区陆家嘴金融贸易区开发建设股份有限公司"), 12345.6789 * i,
                     QStringLiteral("2026-12-13 10:30:00")});
    g.LoadRows({QStringLiteral("ID"), QStringLiteral("ResCode"), QStringLiteral("DvpName"), QStringLiteral("Total"),
                QStringLiteral("OcrTime")},
               list);
}

// Every column but the name shows its cells and its footer whole.
QString NumbersCut(const DataGrid& g)
{
    for (int c : {0, 2, 3}) {
        for (int r = 0; r < g.rowCount(); ++r)
            if (g.shownText(r, c) != g.displayText(r, c))
                return QStringLiteral("row %1 shows \"%2\"").arg(r).arg(g.shownText(r, c));
        if (g.view()->fontMetrics().horizontalAdvance(g.footerValueText(c)) > g.columnWidth(c) - 6)
            return QStringLiteral("footer %1 cut").arg(g.footerValueText(c));
    }
    return {};
}

// The user drags a column's edge on the titles to `width`.
void DragColumn(DataGrid& g, int column, int width)
{
    QTest::mousePress(g.header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    g.header()->resizeSection(column, width);
    QTest::mouseRelease(g.header()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace

void TestGridFit::fittedGridGivesNamesUpFirst_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("nameCut");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("room to spare: the last column takes it") << 900 << false << false;
    QTest::newRow("too narrow for the name: the name gives way") << 420 << true << false;
    QTest::newRow("too narrow for the numbers beside eight characters of the name: the list scrolls")
        << 330 << true << true;
    QTest::newRow("too narrow for the numbers: they stay whole and the list scrolls") << 200 << true << true;
}

void TestGridFit::fittedGridGivesNamesUpFirst()
{
    QFETCH(int, width);
    QFETCH(bool, nameCut);
    QFETCH(bool, scrolls);
    DataGrid g;
    g.setFitToWidth(true);
    FillDeals(g, 3);
    g.resize(width, 240);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCoreApplication::processEvents();

    const QString cut = NumbersCut(g);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    QCOMPARE(g.shownText(0, 1).contains(Ellipsis), nameCut);
    // A cut name keeps eight characters: "上…" tells no company from the next.
    if (nameCut)
        QVERIFY2(g.shownText(0, 1).indexOf(Ellipsis) >= 8, qPrintable(g.shownText(0, 1)));
    QCOMPARE(g.view()->horizontalScrollBar()->maximum() > 0, scrolls);
    if (!scrolls) {
        int total = 0;
        for (int c = 0; c < g.columnCount(); ++c)
            total += g.columnWidth(c);
        QCOMPARE(total, g.view()->viewport()->width());
    }
    // A printed list keeps the designed widths, whatever the screen took from them.
    for (int c = 0; c < g.columnCount(); ++c)
        QCOMPARE(g.printWidth(c), DesignWidth(g.column(c).Width, g.view()->font()));
}

void TestGridFit::fittedGridTooShortForItsScrollBarShowsItsRow()
{
    DataGrid g;
    g.setFitToWidth(true);
    FillDeals(g, 3);
    g.setFooterVisible(false);
    g.resize(200, 240);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setCurrentRow(1);
    QCoreApplication::processEvents();
    QVERIFY(g.view()->horizontalScrollBar()->isVisible());

    // One row high, as a window may keep a list: the row, not the bar over it.
    const int oneRow = 2 * g.view()->frameWidth() + g.header()->height() + g.rowHeight() + 4;
    g.resize(200, oneRow);
    QCoreApplication::processEvents();
    QVERIFY(!g.view()->horizontalScrollBar()->isVisible());
    const QRect row = g.view()->visualRect(g.view()->currentIndex());
    QVERIFY2(row.top() >= 0 && row.bottom() < g.view()->viewport()->height(),
             qPrintable(QStringLiteral("row at %1..%2 of %3").arg(row.top()).arg(row.bottom()).arg(g.view()->viewport()->height())));
    // The keys still bring the columns on the right into view.
    g.view()->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(g.view(), Qt::Key_Right);
    QVERIFY(g.view()->horizontalScrollBar()->value() > 0);

    // Given its height back, the list shows its bar again, also once the user has sized a
    // column, which ends the fitting.
    g.resize(200, 240);
    QCoreApplication::processEvents();
    QVERIFY(g.view()->horizontalScrollBar()->isVisible());
    g.resize(200, oneRow);
    QCoreApplication::processEvents();
    QVERIFY(!g.view()->horizontalScrollBar()->isVisible());
    DragColumn(g, 1, 300);
    g.resize(200, 240);
    QCoreApplication::processEvents();
    QCOMPARE(g.columnWidth(1), 300);
    QVERIFY(g.view()->horizontalScrollBar()->isVisible());
}

void TestGridFit::fittedGridFollowsItsRowsAndTheUser()
{
    DataGrid g;
    g.setFitToWidth(true);
    FillDeals(g, 1);
    g.resize(420, 240);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCoreApplication::processEvents();
    QVERIFY(NumbersCut(g).isEmpty());

    // A larger amount arriving on top of the list, and one changed in place, widen its column.
    const TRowSet before = g.model()->rowSet();
    TRowSet all = before;
    const QVariantList big{9, QStringLiteral("HD2026018-009"), QStringLiteral("竞买人"), 123456789.1234,
                           QStringLiteral("2026-12-13 11:00:00")};
    all.rows.prepend(big);
    QVERIFY(g.PrependRow(big, all));
    QCOMPARE(g.rowCount(), 2);
    QString cut = NumbersCut(g);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));
    QVERIFY(g.setValue(1, QStringLiteral("Total"), 98765432.1));
    cut = NumbersCut(g);
    QVERIFY2(cut.isEmpty(), qPrintable(cut));

    // A column the user drags keeps its width through a resize and a reload, and prints so.
    DragColumn(g, 1, 50);
    g.resize(600, 240);
    QCoreApplication::processEvents();
    QCOMPARE(g.columnWidth(1), 50);
    FillDeals(g, 2, false);
    QCOMPARE(g.columnWidth(1), 50);
    QCOMPARE(g.printWidth(1), 50);
}

void TestGridFit::fittedGridMeasuresEveryRow_data()
{
    QTest::addColumn<int>("loaded");   // rows loaded at once; the rest are read on as scrolled
    QTest::newRow("6,000 rows loaded at once") << 6000;
    QTest::newRow("5,000 loaded, 1,000 read on") << 5000;
    QTest::newRow("100 loaded, the rest read on 100 at a time") << 100;
}

void TestGridFit::fittedGridMeasuresEveryRow()
{
    // Small amounts everywhere but at row 5,999, whose amount needs three times their width.
    QFETCH(int, loaded);
    const QStringList fields{QStringLiteral("ID"), QStringLiteral("ResCode"), QStringLiteral("DvpName"),
                             QStringLiteral("Total"), QStringLiteral("OcrTime")};
    QList<QVariantList> all;
    for (int i = 0; i < 6000; ++i)
        all.append({i + 1, QStringLiteral("HD2026018-%1").arg(i % 1000, 3, 10, QChar(u'0')), QStringLiteral("竞买人"),
                    i == 5999 ? 1234567890.1234 : 1.5, QStringLiteral("2026-12-13 10:30:00")});
    DataGrid g;
    g.setFitToWidth(true);
    FillDeals(g, 0);
    // Without its sum, whose footer would be as wide as the largest amount.
    const int total = g.columnIndex(QStringLiteral("Total"));
    g.setColumn(total, DataGridColumn(QStringLiteral("Total"), QStringLiteral("成交|总价(万)"), 60).format(QStringLiteral("0.0000")));
    g.LoadRows(fields, all.mid(0, loaded));
    int next = loaded;
    g.model()->setMoreRows([&](bool rest) {
        const QList<QVariantList> part = all.mid(next, rest ? -1 : 100);
        next += int(part.size());
        return part;
    });
    g.resize(900, 240);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // The clerk scrolls down step by step, each step that reaches the end reading the next part.
    QScrollBar* bar = g.view()->verticalScrollBar();
    for (int steps = 0; g.rowCount() < 6000 && steps < 200; ++steps) {
        bar->setValue(bar->maximum() - 1);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCoreApplication::processEvents();
    }
    QCOMPARE(g.rowCount(), 6000);
    QCOMPARE(g.displayText(5999, total), QStringLiteral("1234567890.1234"));
    QCOMPARE(g.shownText(5999, total), g.displayText(5999, total));
    QVERIFY(g.columnWidth(total) >= g.view()->fontMetrics().horizontalAdvance(g.displayText(5999, total)));
}

void TestGridFit::emptyFittedGridKeepsItsDesignedWidths()
{
    // An announcement without lots: its empty list, wide enough for the designed widths and then
    // narrower, beside one with rows.
    DataGrid g;
    g.setFitToWidth(true);
    FillDeals(g, 0);
    const QFont font = g.view()->font();
    int designed = 0;
    for (int c = 0; c < g.columnCount(); ++c)
        designed += DesignWidth(g.column(c).Width, font);
    g.resize(designed + 100, 240);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCoreApplication::processEvents();
    for (int c = 0; c < g.columnCount(); ++c)
        QCOMPARE(g.columnWidth(c), DesignWidth(g.column(c).Width, font));

    // Narrower than they are, the columns narrow alike: the name keeps its share beside the code.
    g.resize(designed * 3 / 4, 240);
    QCoreApplication::processEvents();
    const int code = g.columnIndex(QStringLiteral("ResCode")), name = g.columnIndex(QStringLiteral("DvpName"));
    const double codeShare = double(g.columnWidth(code)) / DesignWidth(g.column(code).Width, font);
    const double nameShare = double(g.columnWidth(name)) / DesignWidth(g.column(name).Width, font);
    QVERIFY2(std::abs(codeShare - nameShare) < 0.05, qPrintable(QStringLiteral("code at %1 of its width, name at %2")
                                                                     .arg(codeShare)
                                                                     .arg(nameShare)));
    QCOMPARE(g.view()->horizontalScrollBar()->maximum(), 0);

    // Rows fit the columns to their values; emptied again, the list has its designed widths.
    FillDeals(g, 3, false);
    QVERIFY(g.columnWidth(name) != int(DesignWidth(g.column(name).Width, font) * nameShare));
    g.resize(designed + 100, 240);
    g.LoadRows(g.fieldNames(), {});
    QCoreApplication::processEvents();
    for (int c = 0; c < g.columnCount(); ++c)
        QCOMPARE(g.columnWidth(c), DesignWidth(g.column(c).Width, font));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The faces and the form font the program itself uses.
    InstallChineseDesktop();
    TestGridFit tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_gridfit.moc"
