#pragma once
// "成交数据核对校正": checks and corrects the total and the fees of one result row; "自动计算"
// fills the fees in again from the bands of the lot type.

#include "dealcorrection.h"

#include "recordeditor.h"

class NumberEdit;
class QPushButton;

// The desktop calculator "计算器" starts: a program with its arguments, started without a shell.
// Empty, or a program that is not there, hides the button.
extern QString CalculatorCommand;

class TfrmSucDataRepair : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmSucDataRepair(int saleId, QWidget* parent = nullptr);

    // Fills the boxes from the row; false after "读取数据发生错误！".
    bool ReadyData() override;
    // Writes the boxes into the row; false after "存储数据发生错误！", and the dialog stays open.
    bool SaveData() override;

    void SpeedButton1Click();   // "自动计算"
    void SpeedButton2Click();   // "计算器"

    // Whether `command` names a program that can be started.
    static bool CalculatorAvailable(const QString& command);

private:
    TDealRow m_row;
    NumberEdit* EditTotal = nullptr;
    NumberEdit* EditDvpCustTotal = nullptr;
    NumberEdit* EditPrvCustTotal = nullptr;
    NumberEdit* EditBXCust = nullptr;
    NumberEdit* EditTLCust = nullptr;
    NumberEdit* EditOtherCust = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

// Opens the correction on a result row; true when the user confirmed and the row was written.
bool RepairSaleData(int saleId, QWidget* parent = nullptr);
