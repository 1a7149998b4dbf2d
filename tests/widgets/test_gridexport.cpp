// "发送Excel": the workbook is read back from the .xlsx (a ZIP of XML parts).

#include "aligngrid.h"
#include "datagrid.h"
#include "gridexport.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QHash>
#include <QTest>
#include <QXmlStreamReader>

#include <zip.h>

namespace {

// One cell as read back from the sheet. When isNumber is false the value is in text, looked up
// from the shared strings; when it is true the value is in number.
struct Cell {
    bool isNumber = false;
    QString text;    // shared string for text cells
    double number = 0;
};

// Cells of the first sheet by reference ("A1", "B3").
QHash<QString, Cell> readSheet(const QString& xlsx)
{
    // If the workbook cannot be opened, readSheet returns an empty hash. Every lookup then gives a
    // default Cell with empty text, so the test's checks fail rather than crash.
    zip_t* zip = zip_open(QFile::encodeName(xlsx).constData(), ZIP_RDONLY, nullptr);
    if (!zip)
        return {};
    // Reads one named entry of the archive whole. A missing entry, an entry that cannot be opened,
    // or a short read all give an empty array. A reader over an empty array finds no elements, so
    // that part adds nothing.
    auto part = [&](const char* name) {
        QByteArray out;
        zip_stat_t st;
        zip_file_t* f = zip_stat(zip, name, 0, &st) == 0 ? zip_fopen(zip, name, 0) : nullptr;
        if (!f)
            return out;
        // The buffer is sized from the entry's uncompressed size before reading into it.
        out.resize(qsizetype(st.size));
        // A read shorter than the stated size drops the part entirely rather than parse a
        // truncated document.
        if (zip_fread(f, out.data(), st.size) != zip_int64_t(st.size))
            out.clear();
        zip_fclose(f);
        return out;
    };
    // Indexed by order of appearance, which is the number a shared-string cell stores in its <v>.
    QStringList shared;
    {
        QXmlStreamReader x(part("xl/sharedStrings.xml"));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            // Every <t> run inside one <si> is joined, so text split into several runs reads back
            // as one string.
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                shared.append(current);
                inSi = false;
            }
        }
    }
    QHash<QString, Cell> cells;
    QXmlStreamReader x(part("xl/worksheets/sheet1.xml"));
    // ref and type hold the attributes of the most recent <c> until the next one, so each <v> is
    // matched with its own cell.
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"c") {
            ref = x.attributes().value(QStringLiteral("r")).toString();
            type = x.attributes().value(QStringLiteral("t")).toString();
        } else if (x.isStartElement() && x.name() == u"v") {
            const QString v = x.readElementText();
            Cell c;
            // A cell of type "s" gives its value to shared.value(). An index out of range gives an
            // empty string. Any other type is read as a number. A cell without <v> is never
            // inserted, and the contains() checks rely on that.
            if (type == u"s") {
                c.text = shared.value(v.toInt());
            } else {
                c.isNumber = true;
                c.number = v.toDouble();
            }
            cells.insert(ref, c);
        }
    }
    // The archive was opened read-only, so it is closed without writing anything.
    zip_discard(zip);
    return cells;
}

// Numbers come back as "#" plus the shortest form of the value, so 12 gives "#12" and 2.0 gives
// "#2". This keeps a number apart from the text "12". A reference not in the hash gives an empty
// string.
QString textAt(const QHash<QString, Cell>& cells, const QString& ref)
{
    const Cell c = cells.value(ref);
    return c.isNumber ? QStringLiteral("#%1").arg(c.number) : c.text;
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dataGridLayout();
    void sortedGridGoesAsShown();
    void notLoadedGridIsRefused();
    void failuresShowTheExcelMessage();
    void alignGridLayout();
    void fileNameFromTitle_data();
    void fileNameFromTitle();

private:
    // Each file the export hands to the opener, in call order.
    std::unique_ptr<MessageRecorder> m_messages;
    QStringList m_opened;
    // What the installed opener reports to the export.
    bool m_openResult = true;
};

void TestGridExport::init()
{
    m_messages = std::make_unique<MessageRecorder>();
    m_opened.clear();
    m_openResult = true;
    // The opener records the file instead of launching anything, and succeeds or fails as the test
    // chooses.
    SetExcelOpener([this](const QString& file) {
        m_opened.append(file);
        return m_openResult;
    });
}

void TestGridExport::cleanup()
{
    // The opener is cleared first so that no lambda keeps this object. Then the whole folder
    // holding each opened workbook is removed.
    SetExcelOpener({});
    for (const QString& f : std::as_const(m_opened))
        QDir(QFileInfo(f).absolutePath()).removeRecursively();
    m_messages.reset();
}

void TestGridExport::dataGridLayout()
{
    DataGrid g;
    g.setColumns({DataGridColumn("BillID", "成交单号"), DataGridColumn("ID", "编号").hidden(),
                  DataGridColumn("Total", "成交|总价(万)").format("0.0000"),
                  DataGridColumn("SaleStu", "交易状态").codes({"0", "1"}, {"待交易", "已成交"}),
                  DataGridColumn("ResCode", "拍品编码")});
    // Fields arrive in a different order from the columns and are matched by name. The second row
    // has a null Total and a status code outside the code list.
    QVERIFY(g.SetRows(TRowSet{{"ID", "BillID", "Total", "SaleStu", "ResCode"},
                              {{7, "2024-0001", 12.5, 1, "007"}, {8, "2024-0002", QVariant(), 9, "A-1"}}}));
    QVERIFY(ExportGridEhToExcel(QStringLiteral("拍品列表"), &g));
    QCOMPARE(m_opened.size(), 1);
    QCOMPARE(QFileInfo(m_opened.first()).fileName(), QStringLiteral("拍品列表.xlsx"));
    QCOMPARE(m_messages->size(), 0);

    const auto cells = readSheet(m_opened.first());
    // Row 1 holds the title and row 2 the column titles, so grid row r lands on sheet row r + 3.
    QCOMPARE(textAt(cells, "A1"), QStringLiteral("拍品列表"));
    // The hidden column takes no place; the stacked title keeps its "|".
    QCOMPARE(textAt(cells, "A2"), QStringLiteral("成交单号"));
    QCOMPARE(textAt(cells, "B2"), QStringLiteral("成交|总价(万)"));
    QCOMPARE(textAt(cells, "C2"), QStringLiteral("交易状态"));
    QCOMPARE(textAt(cells, "D2"), QStringLiteral("拍品编码"));
    QVERIFY(!cells.contains("E2"));
    QCOMPARE(textAt(cells, "A3"), QStringLiteral("2024-0001"));
    QVERIFY(cells.value("B3").isNumber);
    QCOMPARE(cells.value("B3").number, 12.5);
    QCOMPARE(textAt(cells, "C3"), QStringLiteral("已成交"));
    QCOMPARE(textAt(cells, "D3"), QStringLiteral("007"));   // a code stays text
    QVERIFY(!cells.contains("B4"));                          // empty value
    QVERIFY(!cells.contains("C4"));                          // unknown code
    QCOMPARE(textAt(cells, "D4"), QStringLiteral("A-1"));
    QVERIFY(!cells.contains("A5"));
}

void TestGridExport::sortedGridGoesAsShown()
{
    DataGrid g;
    g.setColumns({DataGridColumn("Name", "名称"), DataGridColumn("Total", "总价")});
    QVERIFY(g.SetRows(TRowSet{{"ID", "Name", "Total"}, {{1, "b", 9}, {2, "a", 10}, {3, "c", 2.5}}}));
    // Sorting by Total, the second column, orders these rows 10, 9, 2.5. The sheet follows that
    // order, not the load order.
    g.sortByColumn(1, false);
    QVERIFY(ExportGridEhToExcel(QStringLiteral("x"), &g));
    // value(0) gives an empty name when nothing was opened, so readSheet returns an empty hash and
    // the checks fail cleanly.
    const auto cells = readSheet(m_opened.value(0));
    QCOMPARE(textAt(cells, "A3"), QStringLiteral("a"));
    QCOMPARE(textAt(cells, "A4"), QStringLiteral("b"));
    QCOMPARE(textAt(cells, "A5"), QStringLiteral("c"));
    QCOMPARE(cells.value("B5").number, 2.5);
}

void TestGridExport::notLoadedGridIsRefused()
{
    DataGrid g;
    g.addColumn(DataGridColumn("BillID", "成交单号"));
    // Columns without any loaded rows are refused before any workbook is made.
    QVERIFY(!ExportGridEhToExcel(QStringLiteral("x"), &g));
    QCOMPARE(m_messages->texts(), QStringList{QString::fromUtf8(MsgNoQueryToSend)});
    QVERIFY(m_opened.isEmpty());
}

void TestGridExport::failuresShowTheExcelMessage()
{
    DataGrid g;
    QVERIFY(g.SetRows(TRowSet{{"ID"}, {{1}}}));

    // Nothing could open the workbook.
    m_openResult = false;
    // The export fails when the opener returns false.
    QVERIFY(!ExportGridEhToExcel(QStringLiteral("x"), &g));
    QCOMPARE(m_messages->last(), Msg::ExcelError);

    // The workbook cannot be written.
    m_messages->clear();
    // TMPDIR is pointed at a directory that does not exist, so the workbook cannot be written. It
    // is restored before any check, so that a failed QVERIFY cannot leave it changed.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray("/nonexistent/for/sure"));
    // Counted here because the first case already appended one file.
    const int opened = int(m_opened.size());
    const bool ok = ExportGridEhToExcel(QStringLiteral("x"), &g);
    qputenv("TMPDIR", oldTmp);
    QVERIFY(!ok);
    QCOMPARE(m_messages->texts(), QStringList{Msg::ExcelError});
    // A workbook that was never written is never passed to the opener.
    QCOMPARE(m_opened.size(), opened);
}

void TestGridExport::alignGridLayout()
{
    AlignGrid g;
    g.setGridColumnCount(4);
    g.setGridRowCount(3);
    // Grid row 0 holds titles, so grid row r lands on sheet row r + 2.
    const QStringList titles{"拍卖序号", "起始|单价", "数量", "拍品编码"};
    for (int c = 0; c < 4; ++c)
        g.setCell(0, c, titles.at(c));
    g.setCell(1, 0, "12");
    g.setCell(1, 1, "1.5000万");
    g.setCell(1, 2, "2.0000");
    g.setCell(1, 3, "007");
    g.setCell(2, 0, "合计");
    g.setCell(2, 2, "成交率:25.00%");

    QVERIFY(ExportAlignGridToExcel(QStringLiteral("拍卖成果汇总表"), &g));
    const auto cells = readSheet(m_opened.value(0));
    QCOMPARE(textAt(cells, "A1"), QStringLiteral("拍卖成果汇总表"));
    QCOMPARE(textAt(cells, "B2"), QStringLiteral("起始|单价"));
    QCOMPARE(textAt(cells, "D2"), QStringLiteral("拍品编码"));
    // "12" and "2.0000" become numbers, while "1.5000万" and the leading-zero "007" stay text. The
    // unset cell at row 2, column 1 leaves B4 absent.
    QCOMPARE(textAt(cells, "A3"), QStringLiteral("#12"));
    QCOMPARE(textAt(cells, "B3"), QStringLiteral("1.5000万"));
    QCOMPARE(textAt(cells, "C3"), QStringLiteral("#2"));
    QCOMPARE(textAt(cells, "D3"), QStringLiteral("007"));
    QCOMPARE(textAt(cells, "A4"), QStringLiteral("合计"));
    QVERIFY(!cells.contains("B4"));
    QCOMPARE(textAt(cells, "C4"), QStringLiteral("成交率:25.00%"));
}

void TestGridExport::fileNameFromTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "拍品列表" << "拍品列表";
    QTest::newRow("separators") << "按[年度]/[类型]:统计" << "按[年度]_[类型]_统计";
    // Path separators give way to "_", so the name cannot lead out of its folder.
    QTest::newRow("no way up") << "../../etc/passwd" << "_.._etc_passwd";
    // A title of only spaces falls back to "导出".
    QTest::newRow("empty") << "  " << "导出";
}

void TestGridExport::fileNameFromTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(ExportFileBaseName(title), name);
}

QTEST_MAIN(TestGridExport)
#include "test_gridexport.moc"
