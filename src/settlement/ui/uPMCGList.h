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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The table takes the grid's width: its columns share it as the room's results table's do,
    // no figure broken or cut, and each row takes the lines its names wrap to. Once the user has
    // dragged a column the widths stay theirs; the rows still follow them.
    void fitTable();
    // Print widths: the designed ones, as wide as the whole figures need, or those the user dragged.
    QList<int> printWidths() const;

    DataGrid* DBGridEh1 = nullptr;
    QLabel* PanelCGTitle = nullptr;
    AlignGrid* Grid = nullptr;
    QPushButton* Button3 = nullptr;
    QList<int> m_minimums;   // per column: the narrowest it may be, its longest figure whole
    bool m_userSized = false;
    bool m_headerPressed = false;
    bool m_fitting = false;
};

bool ShowPMCGList(QWidget* parent = nullptr);
