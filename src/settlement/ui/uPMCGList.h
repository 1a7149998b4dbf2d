#pragma once
// "拍卖成果表": the results summary of any announcement, sent to Excel or printed.

#include "resultstable.h"

#include <QDialog>
#include <QList>

class AlignGrid;
class DataGrid;
class QLabel;
class QPushButton;

class TfrmPMCGList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPMCGList(QWidget* parent = nullptr);
    // Loads the announcements (the first one's table is built at once); false after the message.
    bool ReadyData();
    // Builds the table of one announcement; true when its totals row was written.
    bool ReadyCountData(int pubId);

private:
    // Widens the columns of amounts, quantities, units and states to their longest value.
    void fitWholeValues(const ResultsTable::Data& data);

    DataGrid* DBGridEh1 = nullptr;
    QLabel* PanelCGTitle = nullptr;
    AlignGrid* Grid = nullptr;
    QPushButton* Button3 = nullptr;
    QList<int> m_wholeWidths;   // per column: the width its longest whole value needs
};

bool ShowPMCGList(QWidget* parent = nullptr);
