// The text of the printouts read back from their PDFs in the fonts the program really draws with
// (宋体 and its kin on the installed CJK faces, as at start-up): a printed list, a generated
// document and the statistics chart must give back their codes and amounts whole ("HD2026019-001",
// "L01", "A-12"), so that a search in the PDF, a copy of its text or a check of the printout
// finds them. Shaped, the CJK faces draw the digits next to Latin letters with glyphs that the
// PDF's text cannot name, and "HD2026019-001" read back as "HD -".

#include "chinesedesktop.h"
#include "datagrid.h"
#include "docpages.h"
#include "docprinting.h"
#include "generateddoc.h"
#include "gridpreview.h"
#include "printcheck.h"
#include "richdoceditor.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uSaleCount.h"
#include "uSaleEnsureEdit.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QFontInfo>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The texts of `wanted` that the PDF's text does not give back as words of their own.
QStringList notWhole(const QString& pdfText, const QStringList& wanted)
{
    const QStringList words = wordsOf(pdfText);
    QStringList missing;
    for (const QString& w : wanted)
        if (!words.contains(w))
            missing << w;
    return missing;
}

QPrinter* pdfPrinter(QPrinter& printer, const QString& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setOutputFileName(file);
    return &printer;
}

} // namespace

class TestPrintedText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void listCodesAndAmountsWhole();
    void dealConfirmationCodesWhole();
    void statisticsChartCodesWhole_data();
    void statisticsChartCodesWhole();

private:
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    QTemporaryDir m_out;
};

void TestPrintedText::initTestCase()
{
    const QString poppler = PopplerMissing();
    if (!poppler.isEmpty())
        QSKIP(qPrintable(poppler));
    // The check means something only on the faces that shape digits apart.
    const QString face = QFontInfo(QFont(QStringLiteral("宋体"))).family();
    if (!face.contains(QStringLiteral("CJK")))
        QSKIP(qPrintable(QStringLiteral("宋体 stands for %1 here, not a Noto CJK face (fonts-noto-cjk)").arg(face)));
}

void TestPrintedText::init()
{
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_msgs = std::make_unique<MessageRecorder>(true);
}

void TestPrintedText::cleanup()
{
    m_msgs.reset();
    m_app.reset();
}

void TestPrintedText::listCodesAndAmountsWhole()
{
    GridPrintData data;
    data.caption = QStringLiteral("HD2026019号公告成交清单");
    data.widths = {110, 160, 50, 100};
    data.alignments = {0, 0, 1, 2};
    data.setTitles({QStringLiteral("拍品编码"), QStringLiteral("拍品名称"), QStringLiteral("号牌"), QStringLiteral("成交价(万)")});
    data.rows = {{QStringLiteral("HD2026019-001"), QStringLiteral("青花缠枝莲纹瓶"), QStringLiteral("L01"), QStringLiteral("12,345.00")},
                 {QStringLiteral("A-12"), QStringLiteral("紫檀木雕花座"), QStringLiteral("B7"), QStringLiteral("0.5000")},
                 {QStringLiteral("2026-TD-001"), QStringLiteral("城东新区1号地块"), QStringLiteral("88"), QStringLiteral("987654321.1234")}};
    data.footer = {QStringLiteral("合计"), QString(), QString(), QStringLiteral("987666666.6234")};
    const TfrmPreview preview(data);
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = m_out.filePath(QStringLiteral("list.pdf"));
    QVERIFY(preview.PrintTo(*pdfPrinter(printer, pdf)));
    const QString text = PdfDrawnText(pdf);
    QStringList wanted{QStringLiteral("HD2026019号公告成交清单")};
    for (const QStringList& row : std::as_const(data.rows))
        wanted << row.at(0) << row.at(2) << row.at(3);
    wanted << data.footer.at(3);
    const QStringList missing = notWhole(text, wanted);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'|') + QStringLiteral(" not whole in:\n") + text));
}

void TestPrintedText::dealConfirmationCodesWhole()
{
    SysPara.EntName = QStringLiteral("东方拍卖有限公司");
    const int pub = m_app->insert(QStringLiteral("insert into TPubMain (PubCode, PubTitle, SaleAddress) "
                                                 "values ('HD2026019', '秋季', '会展中心')"))
                        .toInt();
    const int buyer = m_app->insert(QStringLiteral("insert into TBuy (UserType, Name, Code) values (1, '张三', 'ZS')")).toInt();
    const int lot = m_app->insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, "
                                                 "Qty, Unit, MoneyStart, MoneyStep, MoneyUnit, SaleStu) "
                                                 "values (?, 1, 'HD2026019-001', '玉壶', 5, 0, 1, '件', 10, 1, 0, 1)"),
                                  {pub})
                        .toInt();
    const int deal = m_app->insert(QStringLiteral("insert into TSaleSuccess (BillID, PubID, ResID, ResCode, SaleType, DvpID, "
                                                  "HpCode, Price, Total, OcrTime) values ('2026-0001', ?, ?, 'HD2026019-001', "
                                                  "1, ?, 8, 12345.5, 12345.5, '2026-03-01 10:00:00')"),
                                   {pub, lot, buyer})
                         .toInt();
    RichDoc model;
    // The codes in the text and, as the example templates have them, in the cells of a table.
    model.html = QStringLiteral("<p>公告号 [&lt;公告号&gt;] 交易单号 [&lt;交易单号&gt;] 号牌 [&lt;号牌&gt;]</p>"
                                "<table border=\"1\"><tr><td>拍品编码</td><td>[&lt;拍品编码&gt;]</td></tr>"
                                "<tr><td>总价</td><td>[&lt;总价&gt;]</td></tr></table>");
    QVERIFY(m_app->insert(QStringLiteral("insert into TWordModel (ModelName, UseType, ResType, NowUse, ModelContent) "
                                         "values ('成交', 1, 13, 1, ?)"),
                          {RichDocIO::Write(model)})
                .isValid());

    const QString pdf = m_out.filePath(QStringLiteral("deal.pdf"));
    bool printed = false;
    QString shown;
    QList<QFont::StyleStrategy> before, after;
    auto strategies = [](const QTextDocument& doc) {
        QList<QFont::StyleStrategy> out;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                out << it.fragment().charFormat().fontStyleStrategy();
        return out;
    };
    WhenModal<TfrmSaleEnsureEdit>([&](TfrmSaleEnsureEdit* w) {
        RichDocEditor* editor = Child<RichDocEditor>(*w, "RichDocEditor1");
        QTextDocument& doc = *editor->document();
        shown = doc.toPlainText();
        // A font chosen in the editor's font dialog sets every property of the runs it covers,
        // the strategy too, so they do not take the document's default.
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        QTextCharFormat chosen;
        chosen.setFont(QFont(QStringLiteral("宋体"), 12), QTextCharFormat::FontPropertiesAll);
        all.mergeCharFormat(chosen);
        before = strategies(doc);
        // The pages the preview shows and "打印" prints.
        const DocPages pages(doc, editor->background(), editor->page());
        after = strategies(doc);
        QPrinter printer(QPrinter::HighResolution);
        SetUpPrinter(*pdfPrinter(printer, pdf), PaperSizeMm(editor->page()), w->JobName());
        printed = pages.print(printer);
        w->reject();
    });
    QVERIFY(ShowSaleEnsureDoc(deal, true));
    QVERIFY2(shown.contains(QStringLiteral("HD2026019-001")), qPrintable(shown + u'|' + m_msgs->texts().join(u'|')));
    QVERIFY(printed);
    // The document being edited keeps its own formats: only the copy on paper is unshaped.
    QCOMPARE(after, before);
    const QString text = PdfDrawnText(pdf);
    const QStringList missing = notWhole(text, {QStringLiteral("HD2026019-001"), QStringLiteral("HD2026019"),
                                                QStringLiteral("2026-0001"),
                                                QStringLiteral("12345.5000万元")});
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'|') + QStringLiteral(" not whole in:\n") + text));
}

void TestPrintedText::statisticsChartCodesWhole_data()
{
    QTest::addColumn<int>("kind");   // cmbMapType
    QTest::addColumn<QStringList>("wanted");
    // By announcement: the axis names each by its code, the pie each slice by code and amount.
    QTest::newRow("bars") << 0 << QStringList{"HD2026019", "P1", "12345.50", "2.00"};
    QTest::newRow("pie") << 2 << QStringList{"HD2026019", "P1", "12345.50", "2.00"};
}

void TestPrintedText::statisticsChartCodesWhole()
{
    QFETCH(int, kind);
    QFETCH(QStringList, wanted);
    for (const auto& [code, total] : {std::pair{"HD2026019", 12345.5}, std::pair{"P1", 2.0}}) {
        const int pub = m_app->insert(QStringLiteral("Insert into TPubMain (PubCode) values (?)"), {QString::fromUtf8(code)}).toInt();
        QVERIFY(m_app->insert(QStringLiteral("Insert into TSaleSuccess (PubID, ResID, ResCode, HPCode, Total, DVPCustTotal, "
                                             "SaleType, BillID, SaleYear, ResType) values (?, -1, 'X', 1, ?, 1, 1, 'B', '2026', 0)"),
                              {pub, total})
                    .isValid());
    }
    TfrmSaleCount w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    Child<QRadioButton>(w, "sbLevel1_4")->click();   // by announcement
    Child<QPushButton>(w, "Button1")->click();
    Child<QComboBox>(w, "cmbCountItem")->setCurrentIndex(1);   // amounts
    Child<QComboBox>(w, "cmbMapType")->setCurrentIndex(kind);
    QCoreApplication::processEvents();

    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = m_out.filePath(QStringLiteral("chart%1.pdf").arg(kind));
    pdfPrinter(printer, pdf)->setPageOrientation(QPageLayout::Landscape);   // as "输出到打印机" turns it
    QVERIFY(w.PrintChartTo(printer));
    const QString text = PdfDrawnText(pdf);
    const QStringList missing = notWhole(text, wanted);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'|') + QStringLiteral(" not whole in:\n") + text));

    // The screen's chart keeps its own fonts.
    for (QGraphicsItem* item : Child<QChartView>(w, "DBChart1")->scene()->items()) {
        QFont font;
        if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            font = simple->font();
        else if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item))
            font = rich->font();
        QVERIFY(!(font.styleStrategy() & QFont::PreferNoShaping));
    }
}

int main(int argc, char** argv)
{
    QApplication a(argc, argv);
    // The fonts and the forms' face as the program sets them at start.
    InstallChineseDesktop();
    TestPrintedText t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_printedtext.moc"
