#pragma once
// "编辑目标发送短信序列": the target numbers edited by hand through "tmp.txt".

#include <QDialog>

class QPlainTextEdit;

class TfrmTgtMobileEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTgtMobileEdit(QWidget* parent = nullptr);
    // "保存(&S)": writes the memo to "tmp.txt" and closes with success.
    void cmdSaveClick();

private:
    QPlainTextEdit* Memo1 = nullptr;
};

// True only when saved.
bool EditTgtMobileList(QWidget* parent = nullptr);
