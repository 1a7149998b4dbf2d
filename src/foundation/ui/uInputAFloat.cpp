/*
 * Asks the user for one number in a small modal dialog made of a prompt label, a NumberEdit and
 * OK/Cancel buttons wired to accept and reject. InputAFloat fills in the prompt, mask and starting
 * value, runs the dialog, copies the edit's value back into the caller's variable and returns
 * whether OK was pressed.
 */
#include "uInputAFloat.h"

#include "numberedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInputAFloat::TfrmInputAFloat(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("输入小数"));
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    EditFloat = new NumberEdit(QStringLiteral("9999999.99;1;_"), this);
    cmdOK = new QPushButton(QStringLiteral("确认"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    // As the default button, OK is triggered by Enter in the dialog.
    cmdOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(EditFloat);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    // Named like the members, so tests and style sheets can find them.
    Label1->setObjectName(QStringLiteral("Label1"));
    EditFloat->setObjectName(QStringLiteral("EditFloat"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    EditFloat->setFocus();
}

bool InputAFloat(const QString& prompt, const QString& mask, double& value, QWidget* parent)
{
    TfrmInputAFloat frm(parent);
    // The prompt replaces the constructor's title and also fills the label.
    frm.setWindowTitle(prompt);
    frm.Label1->setText(prompt);
    frm.EditFloat->setNumberMask(mask);
    frm.EditFloat->setValue(value);
    // Selected after setValue, so typing replaces the whole starting value instead of adding to
    // it.
    frm.EditFloat->selectAll();
    const bool confirmed = frm.exec() == QDialog::Accepted;
    value = frm.EditFloat->value();
    return confirmed;
}
