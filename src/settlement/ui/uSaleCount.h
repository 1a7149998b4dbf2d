#pragma once
// "成交统计": concluded deals counted by one or two categories, as a table with sums and as a bar,
// line or pie chart that can be printed or saved as a picture.

#include "rowset.h"

#include <QDialog>

class DataGrid;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPrinter;
class QTabWidget;
QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

class TfrmSaleCount : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSaleCount(QWidget* parent = nullptr);

    // "统计": refuses two levels of the same category, else counts.
    void Button1Click();
    // Runs the statement for the chosen levels and redraws the chart.
    bool Count();
    // Redraws the chart from the last result (indicator or chart type changed); only while the
    // chart page is shown, else the page redraws when it is next shown.
    void cmbCountItemClick();

    QChart* chart() const;
    // "输出到打印机" on `printer` (the default printer's, turned to landscape): the chart as
    // the screen shows it; false when the printer cannot be painted on.
    bool PrintChartTo(QPrinter& printer);

private:
    void DrawChart();
    void PrintChart();
    void SaveChart();

    QButtonGroup* m_level1 = nullptr;
    QButtonGroup* m_level2 = nullptr;
    int m_countedLevel1 = 0;
    int m_countedLevel2 = 0;
    bool m_counted = false;
    bool m_chartStale = false;
    TRowSet m_rows;

    QTabWidget* PageControl1 = nullptr;
    QWidget* m_chartPage = nullptr;
    DataGrid* DBGridEh2 = nullptr;
    QChartView* DBChart1 = nullptr;
    QComboBox* cmbCountItem = nullptr;
    QComboBox* cmbMapType = nullptr;
    QCheckBox* chk3D = nullptr;
    QCheckBox* chkLegend = nullptr;
};

bool ShowSaleCount(QWidget* parent = nullptr);
