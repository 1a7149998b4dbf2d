#pragma once
// The password prompt, and the administrator check that guards the rebuild and the restore.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPassInput : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPassInput(QWidget* parent = nullptr);
    void SetHint(const QString& hint);
    QString Typed() const;

private:
    QLabel* lblHint = nullptr;
    QLineEdit* EditPass = nullptr;
    QPushButton* cmdEnsure = nullptr;   // the default button: Enter confirms
    QPushButton* cmdClose = nullptr;    // also Esc
};

// Shows the prompt modally with `caption` and `hint`. True when the user confirmed; `typed`
// always receives what was typed.
bool InputPassword(const QString& caption, const QString& hint, QString& typed, QWidget* parent = nullptr);

// Asks for the administrator password ("请输入管理密码") and checks it against the stored one;
// a wrong one is told ("管理密码输入不正确！"). True only for the right password. While the
// password is still the empty one, asks for a first password instead (SetFirstManagerPass) and
// is true once it is stored.
bool CheckManagerPassword(QWidget* parent = nullptr);

inline const QString MsgWrongManagerPass = QStringLiteral("管理密码输入不正确！");
