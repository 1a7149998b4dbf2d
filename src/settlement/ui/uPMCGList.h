#pragma once
// "拍卖成果表": the results summary of any announcement, sent to Excel or printed.

#include <QDialog>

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
    DataGrid* DBGridEh1 = nullptr;
    QLabel* PanelCGTitle = nullptr;
    AlignGrid* Grid = nullptr;
    QPushButton* Button3 = nullptr;
};

bool ShowPMCGList(QWidget* parent = nullptr);
