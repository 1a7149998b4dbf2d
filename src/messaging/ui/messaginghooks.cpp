/*
 * Gives each messaging hook its desktop default: a text-file dialog opening in the program folder,
 * the announcement picker, the shell opener for files and the desktop handler for web addresses.
 */
#include "messaginghooks.h"

#include "sharedstate.h"
#include "sharedroutines.h"
#include "uPubSelect.h"

#include <QDesktopServices>
#include <QFileDialog>

std::function<QString(QWidget*, const QString&)> MessagingHooks::ChooseTextFile =
    [](QWidget* parent, const QString& title) {
        return QFileDialog::getOpenFileName(parent, title, AppPath, QStringLiteral("文本文件 (*.TXT *.txt)"));
    };

std::function<bool(QWidget*, int&)> MessagingHooks::SelectPub = [](QWidget* parent, int& pubId) {
    QString code, title;
    // The picker's code and title are dropped; only the ID reaches the caller.
    return ::SelectPub(pubId, code, title, parent);
};

std::function<void(const QString&)> MessagingHooks::OpenFile = [](const QString& file) { ShellOpen(file); };

std::function<void(const QUrl&)> MessagingHooks::OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
