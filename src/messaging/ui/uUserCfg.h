#pragma once
// "配置我的短信帐户信息": the SMS account's enterprise ID, user name and password.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmUserCfg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserCfg(QWidget* parent = nullptr);
    // "保存(&S)": each value must be given, checked in order.
    void cmdEnsureClick();

    QLineEdit* EditEntID = nullptr;
    QLineEdit* EditUserName = nullptr;
    QLineEdit* EditPassworrd = nullptr;

private:
    QPushButton* cmdEnsure = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// True only when saved, with the edited values.
bool EditSMSAccount(QString& entId, QString& userName, QString& password, QWidget* parent = nullptr);
