/*
 * Asks for the three SMS account values: enterprise ID, user name and password. It refuses to
 * accept while any of them is empty. EditSMSAccount fills the boxes from the caller's strings,
 * runs the dialog modally and copies the boxes back only when it is accepted.
 */
#include "uUserCfg.h"

#include "messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmUserCfg::TfrmUserCfg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("配置我的短信帐户信息"));
    auto* form = new QFormLayout;
    EditEntID = new QLineEdit;
    EditEntID->setObjectName(QStringLiteral("EditEntID"));
    EditUserName = new QLineEdit;
    EditUserName->setObjectName(QStringLiteral("EditUserName"));
    EditPassworrd = new QLineEdit;
    EditPassworrd->setObjectName(QStringLiteral("EditPassworrd"));
    EditPassworrd->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("企业ID"), EditEntID);
    form->addRow(QStringLiteral("用户名称"), EditUserName);
    form->addRow(QStringLiteral("登陆密码"), EditPassworrd);
    cmdEnsure = new QPushButton(QStringLiteral("保存(&S)"));
    cmdEnsure->setObjectName(QStringLiteral("cmdEnsure"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&X)"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEnsure);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(cmdEnsure, &QPushButton::clicked, this, &TfrmUserCfg::cmdEnsureClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUserCfg::cmdEnsureClick()
{
    // The boxes are checked in order. The first empty one gets its warning and the focus, so only
    // one warning shows at a time. The check is isEmpty alone, so a value of spaces passes.
    const struct {
        QLineEdit* box;
        const char16_t* message;
    } checks[] = {{EditEntID, u"请输入企业ID！"}, {EditUserName, u"请输用户名！"}, {EditPassworrd, u"请输入登陆密码！"}};
    for (const auto& c : checks) {
        if (c.box->text().isEmpty()) {
            ShowWarning(QString::fromUtf16(c.message), this);
            c.box->setFocus();
            return;
        }
    }
    accept();
}

bool EditSMSAccount(QString& entId, QString& userName, QString& password, QWidget* parent)
{
    TfrmUserCfg dlg(parent);
    dlg.EditEntID->setText(entId);
    dlg.EditUserName->setText(userName);
    dlg.EditPassworrd->setText(password);
    // When the dialog is cancelled, the caller's three strings stay unchanged.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    entId = dlg.EditEntID->text();
    userName = dlg.EditUserName->text();
    password = dlg.EditPassworrd->text();
    return true;
}
