/*
 * Provides a modal password prompt and, on top of it, the administrator check.
 * CheckManagerPassword reads the stored password from SysPara. An unset password is sent to
 * SetFirstManagerPass. Otherwise the function asks through InputPassword and compares the typed
 * text with VerifyAdminPassword.
 */
#include "uPassInput.h"

#include "adminpassword.h"
#include "messages.h"
#include "uChangePass.h"
#include "password.h"
#include "sharedstate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPassInput::TfrmPassInput(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("请输入密码"));
    lblHint = new QLabel(QStringLiteral("请输入密码："), this);
    EditPass = new QLineEdit(this);
    EditPass->setEchoMode(QLineEdit::Password);
    cmdEnsure = new QPushButton(QStringLiteral("确认(&E)"), this);
    cmdClose = new QPushButton(QStringLiteral("取消(&X)"), this);
    // Enter in the field presses cmdEnsure, which accepts the dialog; the cancel button never
    // becomes the default when it takes the focus.
    cmdEnsure->setDefault(true);
    cmdEnsure->setAutoDefault(true);
    cmdClose->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEnsure);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHint);
    layout->addWidget(EditPass);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    lblHint->setObjectName(QStringLiteral("lblHint"));
    EditPass->setObjectName(QStringLiteral("EditPass"));
    cmdEnsure->setObjectName(QStringLiteral("cmdEnsure"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdEnsure, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    EditPass->setFocus();
}

void TfrmPassInput::SetHint(const QString& hint)
{
    lblHint->setText(hint);
}

QString TfrmPassInput::Typed() const
{
    return EditPass->text();
}

bool InputPassword(const QString& caption, const QString& hint, QString& typed, QWidget* parent)
{
    TfrmPassInput frm(parent);
    frm.setWindowTitle(caption);
    frm.SetHint(hint);
    const bool confirmed = frm.exec() == QDialog::Accepted;
    // typed is filled even after Cancel, so a caller must look at the return value before using
    // it.
    typed = frm.Typed();
    return confirmed;
}

bool CheckManagerPassword(QWidget* parent)
{
    // Unread parameters hold no password: that must not read as one never set.
    if (SysParaUnreadable) {
        ShowError(Msg::ParaUnreadable, parent);
        return false;
    }
    // An empty password guards nothing: it is set now, and whoever sets it may go on.
    if (AdminPassword::IsUnset(SysPara.ManagerPass))
        return SetFirstManagerPass(parent);
    // A cancelled prompt returns false without a message. The comparison itself is left to
    // VerifyAdminPassword. A wrong password warns once and returns false; there is no second try.
    QString typed;
    if (!InputPassword(QStringLiteral("请输入管理密码"), QStringLiteral("请输入管理密码："), typed, parent))
        return false;
    if (!VerifyAdminPassword(typed, SysPara.ManagerPass)) {
        ShowWarning(MsgWrongManagerPass, parent);
        return false;
    }
    return true;
}
