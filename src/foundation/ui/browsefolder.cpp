/*
 * Shows Qt's folder-only picker; an empty result, as on cancel, leaves folder unchanged.
 */
#include "browsefolder.h"

#include <QFileDialog>

bool BrowseForFolder(QWidget* owner, const QString& title, QString& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}
