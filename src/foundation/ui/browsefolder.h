#pragma once
// The folder picker of the program's dialogs.

#include <QString>

class QWidget;

// The folder picker with the given title; true and the chosen folder (no trailing separator)
// in `folder`, false when cancelled.
bool BrowseForFolder(QWidget* owner, const QString& title, QString& folder);
