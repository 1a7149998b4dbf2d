#pragma once
// "修改密码": the administrator password change; also the first setting of the password, which
// the guarded commands ask for while the delivered empty password is still in place.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmChangePass : public QDialog {
    Q_OBJECT
public:
    // `firstSet`: the password is still the empty one; the old-password field is hidden and
    // the new password may not be empty.
    explicit TfrmChangePass(QWidget* parent = nullptr, bool firstSet = false);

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
    bool m_firstSet = false;
};

// Shows the dialog modally; true when the password was changed.
bool ChangeManagerPass(QWidget* parent = nullptr);
// Asks for a first administrator password (entered twice, not empty) and stores it; true when
// it was stored.
bool SetFirstManagerPass(QWidget* parent = nullptr);

inline const QString MsgSetManagerPassTitle = QStringLiteral("设置管理密码");
inline const QString MsgSetManagerPassHint = QStringLiteral("管理密码尚未设置，请先设置管理密码。");
inline const QString MsgEmptyManagerPass = QStringLiteral("管理密码不能为空！");
