// The settlement, results-table and statistics windows driven through their controls.
#include "aligngrid.h"
#include "datagrid.h"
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
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPdfWriter>
#include <QPieSeries>
#include <QProcess>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

namespace {

QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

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

class TestSettlementWindows : public QObject {
    Q_OBJECT
    TestAppDir* app = nullptr;
    int pub = -1;
    QString printedPdf;
    QString printedJob;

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
        SetSheetPrinter([this](const std::function<Result<int>(QPagedPaintDevice&)>& draw, const QString& job, QWidget*) {
            printedJob = job;
            static QTemporaryDir dir;
            printedPdf = dir.filePath(QStringLiteral("sheet%1.pdf").arg(QDateTime::currentMSecsSinceEpoch()));
            QPdfWriter writer(printedPdf);
            return bool(draw(writer));
        });
    }
    void cleanup()
    {
        SetSheetPrinter(nullptr);
        delete app;
    }

    void buyerPagesAndPrints()
    {
        MessageRecorder messages;
        for (int hp : {7, 8})
            QVERIFY(app->exec(QStringLiteral("Insert into THP (HPCode) values (?)"), {hp}));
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
        QCOMPARE(c.pages->text(), QStringLiteral("共 3 页"));

        c.chkFY->click();
        QCOMPARE(c.deals->rowCount(), 21);
        c.next->click();
        c.next->click();
        c.next->click();   // not past the last page
        QCOMPARE(c.pageIdx->currentText(), QStringLiteral("3"));
        QCOMPARE(c.deals->rowCount(), 3);
        QCOMPARE(c.deals->value(0, QStringLiteral("ResCode")).toString(), QStringLiteral("L43"));
        QCOMPARE(c.deals->footerValueText(c.deals->columnIndex(QStringLiteral("TotalB"))), QStringLiteral("30,000"));

        // The page prints with blank lines; the list keeps its three rows.
        c.print->click();
        QVERIFY(!printedPdf.isEmpty());
        QCOMPARE(printedJob, QStringLiteral("拍卖成交结算单（买受人）"));
        const QString text = PdfText(printedPdf);
        QVERIFY(text.contains(QStringLiteral("L45")));
        QVERIFY(!text.contains(QStringLiteral("L42")));
        QVERIFY(text.contains(QStringLiteral("秋季拍卖会")));
        QVERIFY(text.contains(QStringLiteral("叁万零叁佰元整")));   // 30000 + 3 × 100
        QCOMPARE(c.deals->rowCount(), 3);

        // Fewer rows per page than the minimum is not offered; 42 rows by 21 is two pages.
        c.perPage->setValue(23);
        QCOMPARE(c.pages->text(), QStringLiteral("共 2 页"));
        QCOMPARE(c.deals->rowCount(), 23);
        c.prev->click();
        QCOMPARE(c.pageIdx->currentText(), QStringLiteral("1"));
    }

    void longLotNameStaysInItsCell()
    {
        const QString poppler = PopplerMissing();
        if (!poppler.isEmpty())
            QSKIP(qPrintable(poppler));
        MessageRecorder messages;
        QVERIFY(app->exec(QStringLiteral("Insert into THP (HPCode) values (8)")));
        deal(QStringLiteral("L01"), 8, 123.4567, 98765);
        const QString name = QStringLiteral("城东新区滨江大道以北、规划支路以西地块国有建设用地使用权及地上附着物及其全部权益");
        QCOMPARE(name.size(), 40);
        TfrmJSQuery w(SettleSide::Buyer);
        JSControls c(&w);
        // The sheet printed with the name and without it differs only inside the name's cell.
        QList<QImage> sheets;
        QStringList texts;
        for (const QString& shown : {name, QString()}) {
            QVERIFY(app->exec(QStringLiteral("Update TRes set ResName=?"), {shown}));
            w.SetPub(pub, QStringLiteral("P1"), QStringLiteral("秋季拍卖会"));
            c.parties->setCurrentRow(0);
            QCOMPARE(c.deals->rowCount(), 1);
            printedPdf.clear();
            c.print->click();
            QVERIFY(!printedPdf.isEmpty());
            sheets.append(PdfPageImage(printedPdf, 1, 150));
            texts.append(PdfPageText(printedPdf));
        }
        QCOMPARE(messages.size(), 0);
        // The name's cell of the first row: margins 15 mm, band top 42 mm, column at 30 mm, 70 mm wide, rows 7 mm.
        const double dots = 150 / 25.4;
        const QRect cell = QRectF(QPointF(15 + 30, 15 + 42) * dots, QPointF(15 + 30 + 70, 15 + 42 + 7) * dots).toAlignedRect();
        const QImage& a = sheets.at(0);
        const QImage& b = sheets.at(1);
        QCOMPARE(a.size(), b.size());
        int inside = 0;
        QStringList outside;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (std::abs(a.pixelColor(x, y).value() - b.pixelColor(x, y).value()) > 64) {
                    if (cell.adjusted(1, 1, -1, -1).contains(x, y))
                        ++inside;
                    else if (outside.size() < 5)
                        outside.append(QStringLiteral("(%1,%2)").arg(x).arg(y));
                }
        QVERIFY(inside > 0);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u' ')));
        // Shrunk and then cut: its start and "…" are printed, its end is not.
        QVERIFY2(texts.first().contains(name.left(8)) && texts.first().contains(QChar(0x2026)), qPrintable(texts.first()));
        QVERIFY(!texts.first().contains(name.right(6)));
    }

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
        QVERIFY(printedPdf.isEmpty());
        QCOMPARE(messages.last(), QStringLiteral("请首先选择公告与号牌！"));
    }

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
        QCOMPARE(c.deals->rowCount(), 1);
        int nameColumn = -1;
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
        QTest::addColumn<QString>("page");   // the page name the layout file holds
        QTest::addColumn<QString>("cause");  // empty: the sheet prints
        QTest::newRow("prints") << true << 12.5 << "Report1.Page1" << QString();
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
        SetSheetPrinter(nullptr);   // the program's own preview
        const QString file = app->file(buyer ? QStringLiteral("BasicExcel/JS_A.rav") : QStringLiteral("BasicExcel/JS_B.rav"));
        QFile layout(file);
        QVERIFY(layout.open(QIODevice::ReadOnly));
        QByteArray json = layout.readAll();
        layout.close();
        json.replace("\"Report1.Page1\"", "\"" + page.toUtf8() + "\"");
        QVERIFY(layout.open(QIODevice::WriteOnly | QIODevice::Truncate));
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
        const QStringList lines = messages.last().split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("结算单不能打印！"));
        QVERIFY2(lines.size() == 2 && lines.last().startsWith(cause), qPrintable(messages.last()));
    }

    void commissionAdjustmentRecomputesTheTotal()
    {
        MessageRecorder messages;
        QVERIFY(app->exec(QStringLiteral("Insert into THP (HPCode) values (5)")));
        const int id = deal(QStringLiteral("A1"), 5, 10, 5000);
        TfrmJSQuery w(SettleSide::Buyer);
        JSControls c(&w);
        Child<QPushButton>(w, "SpeedButton3")->click();
        QCOMPARE(messages.last(), QStringLiteral("没有选定的记录！"));
        w.SetPub(pub, QStringLiteral("P1"), QStringLiteral("秋季拍卖会"));
        WhenModal<TfrmInputAFloat>([](TfrmInputAFloat* d) {
            d->EditFloat->setText(QStringLiteral("123456789.5"));   // nine integer digits are accepted
            d->cmdOK->click();
        });
        Child<QPushButton>(w, "SpeedButton3")->click();
        QCOMPARE(app->value(QStringLiteral("Select DVPCustTotal from TSaleSuccess where ID=?"), {id}).toDouble(), 123456789.5);
        QCOMPARE(c.deals->value(0, QStringLiteral("TotalA")).toDouble(), 100000 + 123456789.5);
    }

    void catalogueFeeOnTheSelectedRows()
    {
        MessageRecorder messages;
        const int prov = app->insert(QStringLiteral("Insert into TBuy (Name, UserType) values ('委托甲', 1)")).toInt();
        const QList<int> ids = {deal(QStringLiteral("C1"), 1, 1, 0, prov, 10), deal(QStringLiteral("C2"), 1, 1, 0, prov, 10),
                                deal(QStringLiteral("C3"), 1, 1, 0, prov, 10)};
        TfrmJSQuery w(SettleSide::Consignor);
        JSControls c(&w);
        w.SetPub(pub, QStringLiteral("P1"), QStringLiteral("秋季拍卖会"));
        QCOMPARE(c.deals->rowCount(), 3);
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
        QCOMPARE(fee(ids[0]), 88.0);
        QCOMPARE(fee(ids[1]), 10.0);
        QCOMPARE(fee(ids[2]), 88.0);

        // The consignor's fee dialog: a failed save says so and keeps the dialog open.
        TfrmCustEditProv dlg(ids[1]);
        QVERIFY(dlg.ReadyData());
        QCOMPARE(Child<NumberEdit>(dlg, "EditTLCust")->text(), QStringLiteral("10.00"));
        Child<NumberEdit>(dlg, "EditBXCust")->setText(QStringLiteral("20"));
        QVERIFY(dlg.SaveData());
        QCOMPARE(app->value(QStringLiteral("Select BXCust from TSaleSuccess where ID=?"), {ids[1]}).toDouble(), 20.0);
        QVERIFY(app->exec(QStringLiteral("Drop table TSaleSuccess")));
        messages.clear();
        QVERIFY(!dlg.SaveData());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});
    }

    void resultsTableWindow()
    {
        deal(QStringLiteral("R1"), 3, 12, 0);
        QVERIFY(app->exec(QStringLiteral("Update TRes set SaleStu=1, Qty=1, MoneyStart=10")));
        TfrmPMCGList w;
        QVERIFY(w.ReadyData());
        QCOMPARE(Child<QLabel>(w, "PanelCGTitle")->text(), QStringLiteral("秋季拍卖会拍卖成果汇总表"));
        auto* grid = Child<AlignGrid>(w, "Grid");
        QCOMPARE(grid->gridRowCount(), 3);
        QCOMPARE(grid->cell(1, 1), QStringLiteral("R1"));
        QCOMPARE(grid->cell(2, 0), QStringLiteral("合计"));
        QCOMPARE(grid->cell(2, 2), QStringLiteral("成交率:100.00%"));
        QVERIFY(Child<QPushButton>(w, "Button3")->isEnabled());   // the grid print preview
    }

    void statisticsTableAndCharts()
    {
        MessageRecorder messages;
        deal(QStringLiteral("S1"), 1, 10, 100);
        deal(QStringLiteral("S2"), 2, 20, 200);
        deal(QStringLiteral("S3"), 3, 30.004, 300);   // types follow the paddle: 1, 2, 0
        TfrmSaleCount w;
        w.resize(870, 524);
        w.show();
        Child<QRadioButton>(w, "sbLevel2_2")->click();   // year and year
        Child<QPushButton>(w, "Button1")->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("一级分类与二级分类不能相同！")});

        Child<QRadioButton>(w, "sbLevel1_2")->click();   // lot type by year
        Child<QPushButton>(w, "Button1")->click();
        auto* grid = Child<DataGrid>(w, "DBGridEh2");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->displayText(0, 0), QStringLiteral("国有建设用地使用权"));   // type 0 as its long name
        QCOMPARE(grid->displayText(1, 0), QStringLiteral("探矿权"));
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
        QCOMPARE(bars->barSets().first()->count(), 30);
        auto* x = qobject_cast<QBarCategoryAxis*>(w.chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(x);
        QCOMPARE(x->categories().last(), QStringLiteral("其他"));

        QList<QPointer<QObject>> first{w.chart(), bars, x};
        const auto objects = [&w] {
            return w.findChildren<QObject*>().size() + Child<QChartView>(w, "DBChart1")->scene()->items().size();
        };
        const qsizetype afterOne = objects();
        for (int i = 0; i < 10; ++i) {
            count->click();
            Child<QComboBox>(w, "cmbMapType")->setCurrentIndex(i % 3);
        }
        Child<QComboBox>(w, "cmbMapType")->setCurrentIndex(0);
        count->click();
        for (const QPointer<QObject>& o : first)
            QVERIFY(o.isNull());
        QCOMPARE(objects(), afterOne);
    }
};

QTEST_MAIN(TestSettlementWindows)
#include "test_settlement_windows.moc"
