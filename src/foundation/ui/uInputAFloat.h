#pragma once
// The decimal prompt through which the live page and the settlement windows ask for one new
// amount.

#include <QDialog>

class NumberEdit;
class QLabel;
class QPushButton;

class TfrmInputAFloat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputAFloat(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    NumberEdit* EditFloat = nullptr;
    QPushButton* cmdOK = nullptr;       // "确认", the default button: Enter confirms
    QPushButton* cmdCancel = nullptr;   // "取消", also Esc
};

// Asks for an amount with `prompt` (also the caption) in a box limited by `mask` ("999999.9999",
// "9999999.99;1;_"). The box starts with `value` showing as many decimals as the mask allows, so
// confirming unchanged returns the same amount. Whatever the user pressed, `value` becomes what
// the box holds (blank: 0); true only when "确认" (or Enter) confirmed it.
bool InputAFloat(const QString& prompt, const QString& mask, double& value, QWidget* parent = nullptr);
