#pragma once
// The outside pieces the messaging windows call; tests replace them so no native dialog or
// desktop program opens during a run.

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

struct MessagingHooks {
    // A text file to read numbers or addresses from; empty when cancelled.
    static std::function<QString(QWidget* parent, const QString& title)> ChooseTextFile;
    // The announcement picker; true with its ID.
    static std::function<bool(QWidget* parent, int& pubId)> SelectPub;
    // Shows a file (the list of removed numbers) in the desktop's viewer.
    static std::function<void(const QString& file)> OpenFile;
    // Opens a web page in the desktop browser.
    static std::function<void(const QUrl& url)> OpenUrl;
};
