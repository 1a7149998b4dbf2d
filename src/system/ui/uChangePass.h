#pragma once
// "修改密码": the administrator password change.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmChangePass : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePass(QWidget* parent = nullptr);

    // The checks; each failure tells the user and puts the focus where the fault is.
    bool CheckPass();
    // Stores the new password; tells the outcome.
    bool SavePass();

private:
    void cmdEnsureClick();

    QLineEdit* EditSouPass = nullptr;
    QLineEdit* EditNewPass = nullptr;
    QLineEdit* EditNewPassEnsure = nullptr;
    QPushButton* cmdEnsure = nullptr;
    QPushButton* cmdClose = nullptr;
};

// Shows the dialog modally; true when the password was changed.
bool ChangeManagerPass(QWidget* parent = nullptr);
