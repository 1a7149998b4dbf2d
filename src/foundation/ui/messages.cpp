/*
 * Every message box and Yes/No prompt goes through these functions. Each builds a modal
 * QMessageBox with Chinese button captions and the application's display name as its title. A hook
 * installed through SetMessageHook replaces every box: it receives the kind and the text, and for
 * a question its return value is the answer, so no dialog is shown. ShowSaveFailure adds the
 * ID-limit cause when IdLimitCause finds one in the error.
 */
#include "messages.h"

#include "schemaupgrade.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
MessageHook g_hook;

QString boxTitle()
{
    const QString t = QApplication::applicationDisplayName();
    // "提示" is used when no display name was set.
    return t.isEmpty() ? QStringLiteral("提示") : t;
}

void plainBox(QMessageBox::Icon icon, MsgKind kind, const QString& text, QWidget* parent,
              const QString& title = QString())
{
    // With a hook installed no box is built, and a custom title is not passed on to the hook.
    if (g_hook) {
        g_hook(kind, text);
        return;
    }
    // NoButton plus one added button gives a single "确定" button.
    QMessageBox box(icon, title.isEmpty() ? boxTitle() : title, text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}
} // namespace

MessageHook SetMessageHook(MessageHook hook)
{
    MessageHook old = std::move(g_hook);
    g_hook = std::move(hook);
    return old;
}

void ShowMessage(const QString& text, QWidget* parent)
{
    plainBox(QMessageBox::NoIcon, MsgKind::Info, text, parent);
}

void ShowInfo(const QString& text, QWidget* parent)
{
    plainBox(QMessageBox::Information, MsgKind::Info, text, parent);
}

void ShowWarning(const QString& text, QWidget* parent)
{
    plainBox(QMessageBox::Warning, MsgKind::Warning, text, parent);
}

void ShowWarningTitled(const QString& title, const QString& text, QWidget* parent)
{
    plainBox(QMessageBox::Warning, MsgKind::Warning, text, parent, title);
}

void ShowError(const QString& text, QWidget* parent)
{
    plainBox(QMessageBox::Critical, MsgKind::Error, text, parent);
}

void ShowErrorTitled(const QString& title, const QString& text, QWidget* parent)
{
    plainBox(QMessageBox::Critical, MsgKind::Error, text, parent, title);
}

void ShowSaveFailure(const QString& text, const QString& error, QWidget* parent)
{
    // With no cause the plain text is shown. Otherwise Msg::SaveError and the cause take its
    // place, and the raw error goes into the details.
    const QString cause = IdLimitCause(error);
    if (cause.isEmpty())
        ShowError(text, parent);
    else
        ShowMessageDetailed(MsgKind::Error, Msg::SaveError + u'\n' + cause, error, parent);
}

void ShowMessageDetailed(MsgKind kind, const QString& text, const QString& details, QWidget* parent)
{
    if (g_hook) {
        g_hook(kind, text);
        return;
    }
    // Info and Question both map to NoIcon.
    const QMessageBox::Icon icon = kind == MsgKind::Error ? QMessageBox::Critical
                                 : kind == MsgKind::Warning ? QMessageBox::Warning
                                                            : QMessageBox::NoIcon;
    QMessageBox box(icon, boxTitle(), text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDetailedText(details);
    box.exec();
}

namespace {

bool askYesNo(QMessageBox::Icon icon, const QString& text, QWidget* parent, bool defaultNo)
{
    if (g_hook)
        return g_hook(MsgKind::Question, text);
    // Without a hook, the answer is true only when Yes was clicked; Esc presses No.
    QMessageBox box(icon, boxTitle(), text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    // defaultNo puts the default button, the one Enter presses, on No.
    box.setDefaultButton(defaultNo ? no : yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

bool AskYesNo(const QString& text, QWidget* parent, bool defaultNo)
{
    return askYesNo(QMessageBox::Question, text, parent, defaultNo);
}

bool AskYesNoWarning(const QString& text, QWidget* parent, bool defaultNo)
{
    return askYesNo(QMessageBox::Warning, text, parent, defaultNo);
}

bool AskOkCancel(const QString& text, QWidget* parent)
{
    if (g_hook)
        return g_hook(MsgKind::Question, text);
    // Same rule with 确定 and 取消: only clicking 确定 returns true, and Esc presses 取消.
    QMessageBox box(QMessageBox::Question, boxTitle(), text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == ok;
}
