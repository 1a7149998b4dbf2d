// The deal statistics window on a 1024 x 768 screen, through its controls: the window fits the
// screen, and its chart writes values, axis and legend as the table does, never in exponent form.
#include "coretestsupport.h"
#include "datagrid.h"
#include "fontsubst.h"
#include "testsupport.h"
#include "uSaleCount.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLegendMarker>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Every text the chart view's scene holds: value labels, axis labels, titles.
QStringList SceneTexts(QChartView* view)
{
    // Only visible items count, so a label the chart has hidden cannot trip the exponent check.
    // The loop catches plain text items, and also rich text items through their plain text.
    QStringList texts;
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item); simple && simple->isVisible())
            texts << simple->text();
        else if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item); rich && rich->isVisible())
            texts << rich->toPlainText();
    }
    return texts;
}

// Unlike SceneTexts, it keeps hidden items too, and it takes every plain text item in the scene as
// a point's value label. The caller therefore expects exactly one such item per point.
QList<QGraphicsSimpleTextItem*> ValueLabels(QChartView* view)
{
    QList<QGraphicsSimpleTextItem*> labels;
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            labels << simple;
    return labels;
}

} // namespace

// Each test opens its own TfrmSaleCount on the data that init has just written.
class TestStatisticsWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestAppDir> app;

private Q_SLOTS:
    // A fresh TestAppDir per test, so rows one test adds, such as the 2024 deals, never reach the
    // next.
    void init()
    {
        app = std::make_unique<TestAppDir>();
        QVERIFY(app->ok());
        // The value insert returns is taken as the new publication's id and used as PubID for the
        // deals below.
        const int pub = app->insert("Insert into TPubMain (PubCode) values ('P1')").toInt();
        const auto deal = [&](const QString& year, double total, double fee) {
            QVERIFY(app->insert("Insert into TSaleSuccess (PubID, ResID, ResCode, HPCode, Total, DVPCustTotal, SaleType, "
                                "BillID, SaleYear, ResType) values (?, -1, 'X', 1, ?, ?, 1, 'B', ?, 0)",
                                {pub, total, fee, year})
                        .isValid());
        };
        // These yield the expected table values: 2025 gives total 30864629.70, fee 123458765.43
        // and count 1. 2026 sums 12.5 + 2 = 14.50, 100 + 0.25 = 100.25 and count 2.
        deal("2025", 30864629.7, 123458765.43);
        deal("2026", 12.5, 100);
        deal("2026", 2, 0.25);
    }
    void cleanup() { app.reset(); }

    void windowFitsTheScreen()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        // The 1024 x 768 screen comes from the config file that main hands to the offscreen
        // platform.
        QCOMPARE(screen->geometry().size(), QSize(1024, 768));
        TfrmSaleCount w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Child<QPushButton>(w, "Button1")->click();
        // Both pages are checked, since switching tabs can change the window's size hint.
        for (int page : {0, 1}) {
            Child<QTabWidget>(w, "PageControl1")->setCurrentIndex(page);
            QCoreApplication::processEvents();
            QVERIFY2(w.minimumSizeHint().width() <= 1024, qPrintable(QString::number(w.minimumSizeHint().width())));
            QVERIFY2(w.minimumSizeHint().height() <= 768, qPrintable(QString::number(w.minimumSizeHint().height())));
            const QRect frame = w.frameGeometry();
            // The frame geometry includes the window decoration, so the whole window, not just its
            // client area, must lie within the available area.
            QVERIFY2(screen->availableGeometry().contains(frame),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
        }
        // Made as small as the screen allows, it stays on it.
        w.resize(1024, 768);
        QCoreApplication::processEvents();
        QVERIFY(w.width() <= 1024 && w.height() <= 768);
    }

    void countAxisLabelsWholeAtOpeningSize_data()
    {
        // Deals added in 2024 to the three of init (one in 2025, two in 2026).
        QTest::addColumn<int>("deals");
        QTest::addColumn<int>("top");   // the axis's last label
        QTest::newRow("a few") << 0 << 2;
        QTest::newRow("six") << 6 << 6;
        QTest::newRow("tens") << 37 << 40;
        QTest::newRow("thousands") << 1234 << 1500;
    }

    void countAxisLabelsWholeAtOpeningSize()
    {
        QFETCH(int, deals);
        QFETCH(int, top);
        // The recursive CTE counts i from 1 to its bound, and it needs a bound of at least 1,
        // hence qMax. The trailing "where ?>0" then inserts nothing when deals is 0. With 0 the
        // largest count stays 2026's 2, so the top label is 2. With 37 it is 37, read as 40.
        QVERIFY(app->exec("With recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                          "Insert into TSaleSuccess (PubID, ResID, ResCode, HPCode, Total, DVPCustTotal, SaleType, "
                          "BillID, SaleYear, ResType) select 1, -1, 'X', 1, 1, 1, 1, 'B', '2024', 0 from n where ?>0",
                          {qMax(deals, 1), deals}));
        TfrmSaleCount w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The size the window opens at; the axis labels are judged at exactly this size.
        QCOMPARE(w.size(), QSize(870, 524));
        Child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        Child<QPushButton>(w, "Button1")->click();   // by year; "宗数" as bars
        QCOMPARE(Child<QComboBox>(w, "cmbCountItem")->currentText(), QStringLiteral("宗数"));
        QCoreApplication::processEvents();
        auto* view = Child<QChartView>(w, "DBChart1");
        // The count axis's labels: the texts at the left of the plot, from the bottom up.
        const QRectF plot = w.chart()->mapToScene(w.chart()->plotArea()).boundingRect();
        QList<QGraphicsTextItem*> axis;
        // Axis labels are taken as the non-empty visible texts whose right edge lies left of the
        // plot area.
        for (QGraphicsItem* item : view->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item);
                text && text->isVisible() && !text->toPlainText().isEmpty()
                && text->sceneBoundingRect().right() <= plot.left())
                axis << text;
        // Sorting on descending y puts the bottom label first, so first() should be "0" and last()
        // the top of the axis.
        std::sort(axis.begin(), axis.end(), [](auto* a, auto* b) { return a->scenePos().y() > b->scenePos().y(); });
        QStringList labels;
        for (QGraphicsTextItem* t : std::as_const(axis))
            labels << t->toPlainText();
        QVERIFY2(labels.size() >= 2, qPrintable(labels.join(u'|')));
        QCOMPARE(labels.first(), QStringLiteral("0"));
        QCOMPARE(labels.last(), QString::number(top));
        // Every label whole: a count, never "…".
        for (const QString& label : std::as_const(labels))
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d+$")).match(label).hasMatch(), qPrintable(labels.join(u'|')));
    }

    // Each row pairs a cmbCountItem index and a cmbMapType index with the legend caption and the
    // per-year strings the table shows, in year order 2025, 2026.
    void chartTextsAsTheTableShows_data()
    {
        QTest::addColumn<int>("indicator");   // cmbCountItem
        QTest::addColumn<int>("kind");        // cmbMapType
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("values");
        const QStringList amounts{"30864629.70", "14.50"};
        const QStringList fees{"123458765.43", "100.25"};
        const QStringList counts{"1", "2"};
        QTest::newRow("amount, bars") << 1 << 0 << "成交总金额(万)" << amounts;
        QTest::newRow("amount, line") << 1 << 1 << "成交总金额(万)" << amounts;
        QTest::newRow("amount, pie") << 1 << 2 << "成交总金额(万)" << amounts;
        QTest::newRow("fees, bars") << 2 << 0 << "服务费(元)" << fees;
        QTest::newRow("fees, line") << 2 << 1 << "服务费(元)" << fees;
        QTest::newRow("count, bars") << 0 << 0 << "宗数" << counts;
    }

    void chartTextsAsTheTableShows()
    {
        QFETCH(int, indicator);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, values);
        TfrmSaleCount w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        Child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        Child<QPushButton>(w, "Button1")->click();   // by year
        Child<QComboBox>(w, "cmbCountItem")->setCurrentIndex(indicator);
        Child<QComboBox>(w, "cmbMapType")->setCurrentIndex(kind);
        QCoreApplication::processEvents();
        auto* view = Child<QChartView>(w, "DBChart1");
        QChart* chart = w.chart();

        const QStringList texts = SceneTexts(view);
        // Matches a digit, "e", an optional sign and a digit, so a label such as "3.1e+07" fails
        // the test.
        const QRegularExpression exponent(QStringLiteral("\\de[+-]?\\d"));
        for (const QString& text : texts)
            QVERIFY2(!exponent.match(text).hasMatch(), qPrintable(text));
        QStringList legend;
        for (QLegendMarker* marker : chart->legend()->markers())
            legend << marker->label();
        // With kind 2 the legend holds one entry per slice, for example "2026 100.25", and value
        // labels are not checked.
        if (kind == 2) {   // a slice each, named by its year and value
            QCOMPARE(legend, (QStringList{"2025 " + values.at(0), "2026 " + values.at(1)}));
            return;
        }
        QCOMPARE(legend, QStringList{caption});
        // The single legend entry must show the caption and no underscore.
        QVERIFY(!legend.join(u' ').contains(u'_'));
        // Above each point its value, inside the plot.
        QList<QGraphicsSimpleTextItem*> labels = ValueLabels(view);
        QCOMPARE(labels.size(), values.size());
        // Sorting by x puts labels in year order, matching values: "30864629.70" then "14.50" for
        // the amounts.
        std::sort(labels.begin(), labels.end(), [](auto* a, auto* b) { return a->scenePos().x() < b->scenePos().x(); });
        const QRectF plot = chart->mapToScene(chart->plotArea()).boundingRect();
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(labels.at(i)->text(), values.at(i));
            const QPointF centre = labels.at(i)->sceneBoundingRect().center();
            // Only the horizontal position is checked against the plot: the label's centre must
            // fall strictly between its left and right edges.
            QVERIFY2(centre.x() > plot.left() && centre.x() < plot.right(), qPrintable(values.at(i)));
        }
        // The axis of the amounts is written out: a label with seven digits or more.
        if (indicator != 0)
            QVERIFY2(texts.filter(QRegularExpression(QStringLiteral("^\\d{7,}(\\.\\d+)?$"))).size() > 0,
                     qPrintable(texts.join(u'|')));
    }
};

// The screen config must exist before QApplication is built, because the platform reads it at
// startup. The QTemporaryFile stays open, so the file lives until main returns.
int main(int argc, char* argv[])
{
    // One screen of 1024 x 768, read by the platform when the application starts.
    QTemporaryFile config(QDir::tempPath() + QStringLiteral("/pm-one-screen-XXXXXX.json"));
    // If the config file cannot be created, no tests run and the exit code is 1.
    if (!config.open())
        return 1;
    config.write(R"({"screens":[{"name":"A","x":0,"y":0,"width":1024,"height":768}]})");
    // Flushing puts the JSON on disk before the platform reads the file by name.
    config.flush();
    // "offscreen:configfile=..." selects the offscreen platform with the screen layout from the
    // file.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
    QApplication a(argc, argv);
    InstallFontSubstitutions();
    TestStatisticsWindow tc;
    // QTest::qExec runs each test slot, wrapping it in init and cleanup, and returns the number of
    // failures.
    return QTest::qExec(&tc, argc, argv);
}

#include "test_statistics_window.moc"
