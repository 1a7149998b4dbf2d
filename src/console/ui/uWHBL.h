#pragma once
// The exchange rates: the one TWHBL row, each rate the price in yuan of 100 units of the
// currency. The live display converts the current price with them.

#include <QDialog>

class NumberEdit;
class QPushButton;

class TfrmWHBL : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWHBL(QWidget* parent = nullptr);

    // Reads the row into the boxes (blank boxes when the table is empty). False after showing
    // "读取数据库发生错误！".
    bool ReadyData();
    // Writes the boxes into the one row (a new row when there is none) and closes. False after
    // showing "保存数据发生错误！"; the dialog then stays open with what was typed.
    bool SaveData();

    NumberEdit* EditUSD = nullptr;
    NumberEdit* EditHKD = nullptr;
    NumberEdit* EditEUR = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
};

// "外汇比例设置": loads and shows the dialog; true when it could be loaded (saved or not).
bool EditWHBL(QWidget* parent = nullptr);
