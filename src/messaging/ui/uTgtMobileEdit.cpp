/*
 * Lets the operator edit the target numbers as plain text, one per line, by reading "tmp.txt" when
 * the dialog is built and writing it back on save. The caller writes the file before
 * EditTgtMobileList and reads it again only when that returns true.
 */
#include "uTgtMobileEdit.h"

#include "apppaths.h"
#include "gbktext.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTgtMobileEdit::TfrmTgtMobileEdit(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("编辑目标发送短信序列"));
    resize(320, 480);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    QStringList lines;
    // If the file cannot be read, the memo opens empty.
    if (ReadGbkLines(AppFile(QStringLiteral("tmp.txt")), lines))
        Memo1->setPlainText(lines.join(u'\n'));
    auto* save = new QPushButton(QStringLiteral("保存(&S)"));
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&X)"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TfrmTgtMobileEdit::cmdSaveClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmTgtMobileEdit::cmdSaveClick()
{
    QStringList lines = Memo1->toPlainText().split(u'\n');
    // Only one trailing empty line, left by a final newline, is dropped. For example, "a\nb\n"
    // gives ["a","b"], while blank lines in between are kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    WriteGbkLines(AppFile(QStringLiteral("tmp.txt")), lines);
    accept();
}

bool EditTgtMobileList(QWidget* parent)
{
    // The dialog is modal and lives on the stack, so it is gone before the caller reads the file.
    TfrmTgtMobileEdit dlg(parent);
    return dlg.exec() == QDialog::Accepted;
}
