/*
 * Builds and checks file paths below the program folder or inside given folders. AppFile,
 * ProgramFolder and PathInFolder join pieces with a single "/". IsPlainFileName limits `name` to
 * one entry of its folder. FindFileNoCase runs that check first and then falls back to a
 * case-insensitive search of the folder listing.
 */
#include "apppaths.h"

#include "sharedstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString AppFile(const QString& relative)
{
    QString rel = relative;
    rel.replace(u'\\', u'/');
    // Leading separators are dropped, so "\docs\a.rtf" becomes "docs/a.rtf" and is joined to
    // AppPath as a relative path.
    while (rel.startsWith(u'/'))
        rel.remove(0, 1);
    return AppPath + rel;
}

QString ProgramFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // A colon is refused because on Windows it can name a drive or a stream, as in "C:x".
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0)) || name.contains(u':'))
        return false;
    // Qt's own rule is a last check for any absolute form that the tests above let through.
    return !QDir::isAbsolutePath(name);
}

QString PathInFolder(const QString& folder, const QString& name)
{
    if (!IsPlainFileName(name))
        return {};
    QString f = folder;
    if (!f.endsWith(u'/'))
        f += u'/';
    return f + name;
}

QString FindFileNoCase(const QString& folder, const QString& name)
{
    const QString exact = PathInFolder(folder, name);
    if (exact.isEmpty())
        return {};
    // The exact spelling is tried first, which saves listing the folder in the common case.
    if (QFileInfo(exact).isFile())
        return exact;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    // If several names differ only in case, the first one in listing order wins.
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

bool EnsureFolder(const QString& folder)
{
    // mkpath also makes missing parents, and it returns true when the folder already exists.
    return QDir().mkpath(folder);
}
