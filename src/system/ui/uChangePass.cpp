/*
 * Builds the administrator password dialog and runs its confirm path. A click on the confirm
 * button calls CheckPass, which hands the stored password and the three fields to
 * AdminPassword::CheckPass; only when that passes does SavePass write the new password through the
 * data module DM. The same dialog serves the first setting: m_firstSet hides the old-password row
 * and puts the focus on the new password. Both free functions refuse to open it while
 * SysParaUnreadable is set, so no check is run against parameters that could not be read.
 */
#include "uChangePass.h"

#include "adminpassword.h"
#include "entertonext.h"
#include "messages.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

TfrmChangePass::TfrmChangePass(QWidget* parent, bool firstSet) : QDialog(parent), m_firstSet(firstSet)
{
    setWindowTitle(firstSet ? MsgSetManagerPassTitle : QStringLiteral("修改密码"));
    // Each of the three fields masks its text and gets an object name equal to its member name.
    auto makeEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setEchoMode(QLineEdit::Password);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    EditSouPass = makeEdit("EditSouPass");
    EditNewPass = makeEdit("EditNewPass");
    EditNewPassEnsure = makeEdit("EditNewPassEnsure");
    cmdEnsure = new QPushButton(QStringLiteral("确认(&E)"), this);
    cmdEnsure->setObjectName(QStringLiteral("cmdEnsure"));
    cmdClose = new QPushButton(QStringLiteral("取消(&X)"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Enter moves between the fields; only the button confirms.
    cmdEnsure->setAutoDefault(false);
    cmdClose->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原密码"), EditSouPass);
    form->addRow(QStringLiteral("新密码"), EditNewPass);
    form->addRow(QStringLiteral("确认新密码"), EditNewPassEnsure);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEnsure);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    if (firstSet) {
        auto* hint = new QLabel(MsgSetManagerPassHint, this);
        hint->setObjectName(QStringLiteral("lblHint"));
        layout->addWidget(hint);
        // The old-password row is hidden, not removed, so EditSouPass still exists and CheckPass
        // can still read its empty text.
        form->setRowVisible(EditSouPass, false);
    }
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    EnterToNextControl::install(this);
    connect(cmdEnsure, &QPushButton::clicked, this, &TfrmChangePass::cmdEnsureClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    (firstSet ? EditNewPass : EditSouPass)->setFocus();
}

bool TfrmChangePass::CheckPass()
{
    // Each failure warns and moves the focus to the field to correct. An empty or mismatched new
    // password goes to EditNewPass, a wrong old one to EditSouPass. Only Ok reaches the return
    // true below.
    switch (AdminPassword::CheckPass(SysPara.ManagerPass, EditSouPass->text(), EditNewPass->text(),
                                     EditNewPassEnsure->text(), m_firstSet)) {
    case AdminPassword::CheckResult::EmptyNew:
        ShowWarning(MsgEmptyManagerPass, this);
        EditNewPass->setFocus();
        return false;
    case AdminPassword::CheckResult::WrongOld:
        ShowWarning(QStringLiteral("原密码输入错误！"), this);
        EditSouPass->setFocus();
        return false;
    case AdminPassword::CheckResult::Mismatch:
        ShowWarning(QStringLiteral("新密码与确认新密码不一致！"), this);
        EditNewPass->setFocus();
        return false;
    case AdminPassword::CheckResult::Ok:
        break;
    }
    return true;
}

bool TfrmChangePass::SavePass()
{
    // Without a data module the save is made to fail with a Status built from Fail. It then takes
    // the same logging and error-message path as a failed write. The detail goes only to the log;
    // the user sees a fixed message.
    const Status saved = DM ? AdminPassword::SavePass(*DM, EditNewPass->text()) : Status(Fail(QStringLiteral("no database")));
    if (!saved) {
        qWarning() << "cannot store the administrator password:" << saved.error();
        ShowError(QStringLiteral("密码修改失败！"), this);
        return false;
    }
    ShowInfo(QStringLiteral("密码修改成功。"), this);
    return true;
}

void TfrmChangePass::cmdEnsureClick()
{
    // The && makes SavePass run only after CheckPass succeeded. On either failure the dialog stays
    // open for another try.
    if (CheckPass() && SavePass())
        accept();
}

bool ChangeManagerPass(QWidget* parent)
{
    // This is checked before any dialog is built: the error is shown and the result is false.
    if (SysParaUnreadable) {
        ShowError(Msg::ParaUnreadable, parent);
        return false;
    }
    TfrmChangePass frm(parent);
    // True only when cmdEnsureClick called accept; Cancel or closing the window gives Rejected.
    return frm.exec() == QDialog::Accepted;
}

bool SetFirstManagerPass(QWidget* parent)
{
    if (SysParaUnreadable) {
        ShowError(Msg::ParaUnreadable, parent);
        return false;
    }
    // The second argument makes this the first-setting form: no old password is asked for, and
    // CheckPass is told so.
    TfrmChangePass frm(parent, true);
    return frm.exec() == QDialog::Accepted;
}
