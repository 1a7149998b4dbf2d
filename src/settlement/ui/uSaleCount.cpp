/*
 * Counts concluded deals by one or two chosen categories and shows the result as a summed table
 * and as a chart. The radio groups pick the levels. Button1Click checks the choice, and Count runs
 * the SaleStats query, fills the grid and keeps the rows and the levels it counted. Chart options
 * and tab changes only redraw from those kept rows, through cmbCountItemClick and DrawChart, so
 * the query runs again only on "统计". Printing renders the view with paper fonts swapped in while
 * it paints; saving grabs the view as shown.
 */
#include "uSaleCount.h"

#include "datagrid.h"
#include "gridpreview.h"
#include "messages.h"
#include "printfont.h"
#include "salestats.h"
#include "uDM.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QValueAxis>

#include <cmath>
#include <QVBoxLayout>

namespace {

// Fill of the bars, and the middle colour of their gradient when shaded.
const QColor BarColour(64, 128, 128);

// The button's id in the group is the category's tag, so checkedId() gives the tag that
// SaleStats::Statement, Count and FindLevel1/FindLevel2 take.
QRadioButton* levelButton(QButtonGroup* group, QBoxLayout* layout, const SaleStats::Category& c, const char* prefix)
{
    auto* b = new QRadioButton(c.button);
    b->setObjectName(QLatin1String(prefix) + QString::number(c.tag));
    group->addButton(b, c.tag);
    layout->addWidget(b);
    return b;
}

// The chart's shaded look stands in for a 3-D view, which the charts library does not have.
QBrush shadedBrush(const QColor& colour, bool shaded)
{
    if (!shaded)
        return colour;
    // The gradient spans each bar's or slice's own width (ObjectMode, 0 to 1): lighter at its left
    // edge, the plain colour in the middle, darker at its right.
    QLinearGradient g(0, 0, 1, 0);
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, colour.lighter(140));
    g.setColorAt(0.5, colour);
    g.setColorAt(1, colour.darker(150));
    return g;
}

// Each point's value written above it as the table shows it: the chart's own labels print large
// amounts in exponent form ("1.23459e+08"). The texts belong to the chart and go with it.
void addValueLabels(QChart* chart, QAbstractSeries* series, const QList<SaleStats::ChartPoint>& points,
                    const QString& indicator)
{
    // Parented to the chart, the texts are deleted with it when DrawChart replaces the chart.
    QList<QGraphicsSimpleTextItem*> labels;
    for (const SaleStats::ChartPoint& p : points) {
        auto* label = new QGraphicsSimpleTextItem(SaleStats::ValueText(indicator, p.value), chart);
        label->setZValue(100);
        labels.append(label);
    }
    // Point i sits at x = i in both series that use this: the line's points are appended at i, and
    // bar i is category i. Each text is centred over its point with its bottom 2 pixels above it;
    // a 40-wide text over a point at (200, 150) goes to x 180.
    const auto place = [chart, series, points, labels] {
        for (int i = 0; i < labels.size(); ++i) {
            const QPointF at = chart->mapToPosition(QPointF(i, points.at(i).value), series);
            const QRectF r = labels.at(i)->boundingRect();
            labels.at(i)->setPos(at.x() - r.width() / 2, at.y() - r.height() - 2);
        }
    };
    // Resizing moves the points, so the texts are placed again whenever the plot area changes; the
    // chart as context ends the connection with the chart.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, place);
    place();
}

// The chart's texts (labels, legend, values) in the fonts of paper while it is printed, and back
// as they were after: the screen keeps its own. Only the texts' fonts change, not the chart, so
// nothing is laid out again.
class PrintFontsOf {
public:
    // Every simple and rich text item of the scene keeps its screen font here and gets PrintFont's
    // version of it.
    explicit PrintFontsOf(QGraphicsScene* scene)
    {
        for (QGraphicsItem* item : scene->items()) {
            if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
                m_simple.append({simple, simple->font()});
                simple->setFont(PrintFont(simple->font()));
            } else if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item)) {
                m_rich.append({rich, rich->font()});
                rich->setFont(PrintFont(rich->font()));
            }
        }
    }
    // Puts back each font that the constructor recorded, so the screen shows the chart as before.
    ~PrintFontsOf()
    {
        for (const auto& [item, font] : std::as_const(m_simple))
            item->setFont(font);
        for (const auto& [item, font] : std::as_const(m_rich))
            item->setFont(font);
    }

private:
    QList<std::pair<QGraphicsSimpleTextItem*, QFont>> m_simple;
    QList<std::pair<QGraphicsTextItem*, QFont>> m_rich;
};

} // namespace

TfrmSaleCount::TfrmSaleCount(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("成交统计"));
    setSizeGripEnabled(true);
    resize(870, 524);

    auto* title = new QLabel(QStringLiteral("土地成交统计报表"), this);
    title->setObjectName(QStringLiteral("PanelTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSize(14);
    big.setBold(true);
    title->setFont(big);

    auto* box1 = new QGroupBox(QStringLiteral("一级统计分类"), this);
    auto* box2 = new QGroupBox(QStringLiteral("二级统计分类"), this);
    auto* l1 = new QHBoxLayout(box1);
    auto* l2 = new QHBoxLayout(box2);
    m_level1 = new QButtonGroup(this);
    m_level2 = new QButtonGroup(this);
    for (const SaleStats::Category& c : SaleStats::Level1())
        levelButton(m_level1, l1, c, "sbLevel1_");
    for (const SaleStats::Category& c : SaleStats::Level2())
        levelButton(m_level2, l2, c, "sbLevel2_");
    // Both category lists need an entry with tag 1, since that button is the one checked at start.
    m_level1->button(1)->setChecked(true);
    m_level2->button(1)->setChecked(true);
    auto* count = new QPushButton(QStringLiteral("统计"), this);
    count->setObjectName(QStringLiteral("Button1"));
    count->setAutoDefault(false);
    connect(count, &QPushButton::clicked, this, &TfrmSaleCount::Button1Click);

    // Page "统计数据表".
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* tablePage = new QWidget;
    DBGridEh2 = new DataGrid(tablePage);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setTitleSort(DataGrid::TitleSort::Toggle);
    // The columns fit the table's width: codes and sums whole, names to at least eight
    // characters and wider where the table has room.
    DBGridEh2->setFitToWidth(true);
    auto* preview = new QPushButton(QStringLiteral("打印预览"), tablePage);
    preview->setObjectName(QStringLiteral("Button4"));
    // The title comes from the levels last counted, not the current radio choices, so it matches
    // the table even after the buttons are changed without counting.
    connect(preview, &QPushButton::clicked, this, [this] {
        if (m_counted)
            PreviewDBGridEh(this, SaleStats::PreviewTitle(m_countedLevel1, m_countedLevel2), DBGridEh2);
    });
    auto* exit = new QPushButton(QStringLiteral("退出(&X)"), tablePage);
    exit->setObjectName(QStringLiteral("Button5"));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* tableButtons = new QHBoxLayout;
    tableButtons->addStretch(1);
    tableButtons->addWidget(preview);
    tableButtons->addWidget(exit);
    auto* tableLayout = new QVBoxLayout(tablePage);
    tableLayout->addWidget(DBGridEh2, 1);
    tableLayout->addLayout(tableButtons);
    PageControl1->addTab(tablePage, QStringLiteral("统计数据表"));

    // Page "统计图".
    auto* chartPage = new QWidget;
    m_chartPage = chartPage;
    DBChart1 = new QChartView(chartPage);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    DBChart1->chart()->legend()->setAlignment(Qt::AlignRight);
    cmbCountItem = new QComboBox(chartPage);
    cmbCountItem->setObjectName(QStringLiteral("cmbCountItem"));
    // These names are also the result's column names: the combo's current text goes to
    // ChartPoints, ValueText and IndicatorCaption as the indicator.
    cmbCountItem->addItems({SaleStats::CountColumn, SaleStats::TotalColumn, SaleStats::FeeColumn});
    cmbMapType = new QComboBox(chartPage);
    cmbMapType->setObjectName(QStringLiteral("cmbMapType"));
    cmbMapType->addItems({QStringLiteral("柱状对比图"), QStringLiteral("线型趋势图"), QStringLiteral("饼状图")});
    chk3D = new QCheckBox(QStringLiteral("3D"), chartPage);
    chk3D->setObjectName(QStringLiteral("chk3D"));
    chk3D->setChecked(true);
    chkLegend = new QCheckBox(QStringLiteral("显示分类"), chartPage);
    chkLegend->setObjectName(QStringLiteral("chkLegend"));
    chkLegend->setChecked(true);
    auto* print = new QPushButton(QStringLiteral("输出到打印机"), chartPage);
    print->setObjectName(QStringLiteral("Button2"));
    auto* save = new QPushButton(QStringLiteral("输出到文件"), chartPage);
    save->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* b : {preview, exit, print, save})
        b->setAutoDefault(false);
    // All three options go through cmbCountItemClick, which redraws now only while the chart page
    // is shown.
    connect(cmbCountItem, &QComboBox::currentIndexChanged, this, &TfrmSaleCount::cmbCountItemClick);
    connect(cmbMapType, &QComboBox::currentIndexChanged, this, &TfrmSaleCount::cmbCountItemClick);
    connect(chk3D, &QCheckBox::toggled, this, &TfrmSaleCount::cmbCountItemClick);
    // Only shows or hides the current chart's legend; a new chart from DrawChart reads the box
    // again.
    connect(chkLegend, &QCheckBox::toggled, this, [this](bool on) { DBChart1->chart()->legend()->setVisible(on); });
    connect(print, &QPushButton::clicked, this, &TfrmSaleCount::PrintChart);
    connect(save, &QPushButton::clicked, this, &TfrmSaleCount::SaveChart);
    auto* chartBar = new QHBoxLayout;
    chartBar->addWidget(new QLabel(QStringLiteral("绘图指标"), chartPage));
    chartBar->addWidget(cmbCountItem);
    chartBar->addWidget(new QLabel(QStringLiteral("图形类型"), chartPage));
    chartBar->addWidget(cmbMapType);
    chartBar->addWidget(chk3D);
    chartBar->addWidget(chkLegend);
    chartBar->addStretch(1);
    chartBar->addWidget(print);
    chartBar->addWidget(save);
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->addWidget(DBChart1, 1);
    chartLayout->addLayout(chartBar);
    PageControl1->addTab(chartPage, QStringLiteral("统计图"));
    // A chart marked stale while its page was hidden is drawn on the first visit to the page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (m_chartStale && PageControl1->currentWidget() == m_chartPage)
            DrawChart();
    });

    // The two rows of buttons one above the other: side by side they made the window wider than
    // a 1024-pixel screen.
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(box1);
    boxes->addWidget(box2);
    auto* levels = new QHBoxLayout;
    levels->addLayout(boxes, 1);
    levels->addWidget(count, 0, Qt::AlignVCenter);
    auto* v = new QVBoxLayout(this);
    v->addWidget(title);
    v->addLayout(levels);
    v->addWidget(PageControl1, 1);
}

QChart* TfrmSaleCount::chart() const
{
    return DBChart1->chart();
}

// The statement is built only to test the choice. Only the same-category refusal stops here; any
// other failure goes on to Count, whose query reports it.
void TfrmSaleCount::Button1Click()
{
    const int l1 = m_level1->checkedId();
    const int l2 = m_level2->checkedId();
    const Result<QString> sql = SaleStats::Statement(l1, l2);
    if (!sql && sql.error() == SaleStats::SameCategoryMessage) {
        ShowWarning(SaleStats::SameCategoryMessage, this);
        return;
    }
    Count();
}

bool TfrmSaleCount::Count()
{
    const int l1 = m_level1->checkedId();
    const int l2 = m_level2->checkedId();
    // On failure the message is shown and the earlier table, rows and counted levels stay as they
    // were.
    const Result<TRowSet> rows = SaleStats::Count(*DM, l1, l2);
    if (!rows) {
        ShowMessageDetailed(MsgKind::Error, Msg::ReadDataError, rows.error(), this);
        return false;
    }
    const SaleStats::Category* c1 = SaleStats::FindLevel1(l1);
    const SaleStats::Category* c2 = SaleStats::FindLevel2(l2);
    // A second-level category with no field counts nothing of its own, and the table then has a
    // single category column.
    const bool second = c2 && !c2->field.isEmpty();
    QList<DataGridColumn> columns;
    const auto category = [](const SaleStats::Category* c) {
        DataGridColumn col(c->caption, c->caption, c->width);
        // Lot-type codes are shown by their long names.
        if (c->field == QLatin1String("ResType"))
            col.codes(SaleStats::LotTypeLongNames());
        // An announcement is told by its whole code.
        if (c->field == QLatin1String("PubCode"))
            col.elideMiddle();
        return col;
    };
    columns << category(c1);
    if (second)
        columns << category(c2);
    columns << DataGridColumn(SaleStats::CountColumn, QStringLiteral("宗数"), 80).format(QStringLiteral("0")).footerSum(QStringLiteral("0"))
            << DataGridColumn(SaleStats::TotalColumn, SaleStats::IndicatorCaption(SaleStats::TotalColumn), 100)
                   .format(QStringLiteral("0.0000"))
                   .footerSum(QStringLiteral("0.0000"))
            << DataGridColumn(SaleStats::FeeColumn, SaleStats::IndicatorCaption(SaleStats::FeeColumn), 70)
                   .format(QStringLiteral("0.00"))
                   .footerSum(QStringLiteral("0.00"));
    DBGridEh2->setColumns(columns);
    DBGridEh2->SetRows(rows);
    // The rows and levels are kept so that the chart and the preview title follow this count,
    // whatever the radio buttons show later.
    m_rows = *rows;
    m_counted = true;
    m_countedLevel1 = l1;
    m_countedLevel2 = l2;
    // Marks the chart stale and draws it now if its page is shown.
    cmbCountItemClick();
    return true;
}

// Before the first count there are no rows to draw.
void TfrmSaleCount::cmbCountItemClick()
{
    if (!m_counted)
        return;
    m_chartStale = true;
    if (PageControl1->currentWidget() == m_chartPage)
        DrawChart();
}

void TfrmSaleCount::DrawChart()
{
    // Clears the stale mark before drawing; a later option change sets it again.
    if (!m_counted || cmbCountItem->currentIndex() < 0)
        return;
    m_chartStale = false;
    const SaleStats::Category* c2 = SaleStats::FindLevel2(m_countedLevel2);
    const bool second = c2 && !c2->field.isEmpty();
    const QList<SaleStats::ChartPoint> points =
        SaleStats::CapPoints(SaleStats::ChartPoints(m_rows, second, cmbCountItem->currentText()));

    // A fresh chart each time: series and axes taken off a chart stay allocated until the chart
    // goes, so reusing one grows with every count.
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->setDropShadowEnabled(chk3D->isChecked());
    chart->legend()->setVisible(chkLegend->isChecked());
    // setChart does not delete the chart it replaces, so the old one, with its series, axes and
    // value texts, is deleted here after the view has let it go.
    QChart* old = DBChart1->chart();
    DBChart1->setChart(chart);
    delete old;

    const bool shaded = chk3D->isChecked();
    const QString indicator = cmbCountItem->currentText();
    const QString caption = SaleStats::IndicatorCaption(indicator);
    // A count has whole ticks only: a tick at 0.25 of a deal means nothing. Amounts get round
    // ticks written out in full, never in exponent form.
    const auto valueAxis = [&points, &indicator] {
        auto* y = new QValueAxis;
        if (indicator == SaleStats::CountColumn) {
            // Starts at 1, so an empty or all-zero result still gets the range 0 to 1.
            double most = 1;
            for (const SaleStats::ChartPoint& p : points)
                most = qMax(most, std::ceil(p.value));
            // At most five steps of 1, 2 or 5 times a power of ten, the top on a step: ten ticks
            // left each label less height than its text at the window's opening size, and the
            // chart wrote every one of them as "…".
            double step = 1;
            // With a top count of 23, step goes 1, 2, 5 and stops because 23 / 5 = 4.6; the range
            // is 0 to 25 in steps of 5. With 120 it reaches 50, giving 0 to 150. Counts up to 5
            // keep step 1.
            for (double power = 1; most / step > 5; power *= 10)
                for (const double m : {1.0, 2.0, 5.0})
                    if (most / step > 5)
                        step = m * power;
            y->setRange(0, std::ceil(most / step) * step);
            y->setTickType(QValueAxis::TicksDynamic);
            y->setTickAnchor(0);
            y->setTickInterval(step);
            y->setLabelFormat(QStringLiteral("%d"));
        } else {
            // The range always takes in 0 and reaches at least 1; negative values pull the bottom
            // below 0.
            double bottom = 0, top = 1;
            for (const SaleStats::ChartPoint& p : points) {
                bottom = qMin(bottom, p.value);
                top = qMax(top, p.value);
            }
            y->setRange(bottom, top);
            // applyNiceNumbers rounds the ends and the tick count. The step of the rounded range
            // picks the format: 0 to 40 in 5 ticks steps by 10 and prints whole, while 0 to 1
            // steps by 0.25 and prints two decimals. qMax keeps a single tick from dividing by
            // zero.
            y->applyNiceNumbers();
            const double step = (y->max() - y->min()) / qMax(1, y->tickCount() - 1);
            y->setLabelFormat(step == std::floor(step) ? QStringLiteral("%.0f") : QStringLiteral("%.2f"));
        }
        return y;
    };
    // The cases follow the order the chart types were added to cmbMapType; index 0, the bars,
    // falls to default.
    switch (cmbMapType->currentIndex()) {
    case 1: {   // "线型趋势图"
        auto* line = new QLineSeries;
        line->setName(caption);
        line->setColor(Qt::blue);
        line->setPointsVisible(true);
        QStringList labels;
        for (int i = 0; i < points.size(); ++i) {
            line->append(i, points.at(i).value);
            labels << points.at(i).label;
        }
        chart->addSeries(line);
        // The category axis only writes the names; the line is not attached to it.
        auto* x = new QBarCategoryAxis;
        x->append(labels);
        QValueAxis* y = valueAxis();
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        line->attachAxis(y);
        // Categories sit on whole numbers: stretch the value series over them.
        auto* xValues = new QValueAxis;
        // With 3 points the hidden axis runs from -0.5 to 2.5, so point i sits in the middle of
        // category i. An empty result still gets -0.5 to 0.5.
        xValues->setRange(-0.5, qMax(0.5, points.size() - 0.5));
        xValues->setVisible(false);
        chart->addAxis(xValues, Qt::AlignBottom);
        line->attachAxis(xValues);
        addValueLabels(chart, line, points, indicator);
        break;
    }
    case 2: {   // "饼状图"
        auto* pie = new QPieSeries;
        pie->setName(caption);
        for (const SaleStats::ChartPoint& p : points) {
            // A pie has no value axis, so each slice's label carries its value text and no value
            // labels are added.
            QPieSlice* slice = pie->append(p.label + QLatin1Char(' ') + SaleStats::ValueText(indicator, p.value), p.value);
            slice->setLabelVisible(true);
        }
        chart->addSeries(pie);
        // Applied after addSeries, since only then has the chart's theme given each slice the
        // colour the gradient starts from.
        if (shaded)
            for (QPieSlice* slice : pie->slices())
                slice->setBrush(shadedBrush(slice->color(), true));
        break;
    }
    default: {   // "柱状对比图"
        auto* set = new QBarSet(caption);
        set->setColor(BarColour);
        // The brush replaces the plain fill set just above.
        set->setBrush(shadedBrush(BarColour, shaded));
        QStringList labels;
        for (const SaleStats::ChartPoint& p : points) {
            set->append(p.value);
            labels << p.label;
        }
        auto* bars = new QBarSeries;
        bars->append(set);
        chart->addSeries(bars);
        auto* x = new QBarCategoryAxis;
        x->append(labels);
        QValueAxis* y = valueAxis();
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        bars->attachAxis(x);
        bars->attachAxis(y);
        addValueLabels(chart, bars, points, indicator);
        break;
    }
    }
}

void TfrmSaleCount::PrintChart()
{
    // Without any installed printer, the warning is shown and no printer object is made.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        ShowWarning(QStringLiteral("没有可用的打印机！"), this);
        return;
    }
    // Uses the default printer; PrintChartTo adds no dialog of its own.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    if (!PrintChartTo(printer))
        ShowError(QStringLiteral("打印发生错误！"), this);
}

bool TfrmSaleCount::PrintChartTo(QPrinter& printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Declared after begin succeeds, so fonts change only when a page will be painted, and this is
    // destroyed after painter.end() has run in the return.
    const PrintFontsOf forPaper(DBChart1->scene());
    // With no target given, the view fills the printer's page area, keeping its proportions.
    DBChart1->render(&painter);
    return painter.end();
}

void TfrmSaleCount::SaveChart()
{
    QString filter;
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("选择存储位置以及图片文件名称"), QString(),
                                                QStringLiteral("Bitmaps (*.bmp);;PNG (*.png)"), &filter);
    if (name.isEmpty())
        return;
    // A name typed without a suffix takes the chosen filter's: ".png" for PNG, ".BMP" otherwise;
    // save picks the format from that suffix.
    if (QFileInfo(name).suffix().isEmpty())
        name += filter.startsWith(QLatin1String("PNG")) ? QStringLiteral(".png") : QStringLiteral(".BMP");
    // grab captures the view as it is on screen, in screen fonts.
    if (!DBChart1->grab().save(name))
        ShowMessageDetailed(MsgKind::Error, QStringLiteral("图片文件保存发生错误！"), name, this);
}

bool ShowSaleCount(QWidget* parent)
{
    // Modal; the result is always true, whatever the user did.
    TfrmSaleCount dlg(parent);
    dlg.exec();
    return true;
}
