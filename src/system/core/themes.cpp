#include "themes.h"

#include "apppaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

QString imgFolder(const QString& appPath)
{
    return QDir(appPath).filePath(QStringLiteral("Img"));
}

// Our own files have one spelling; a copy put there by hand may differ in case.
QString existing(const QString& folder, const QString& name)
{
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    return FindFileNoCase(folder, name);
}

// Copies `source` to a new temporary file beside `target`; its name in `temp`.
bool copyToTemp(const QString& source, const QString& target, QString& temp, QString& error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(source, in.errorString());
        return false;
    }
    QTemporaryFile out(target + QStringLiteral(".XXXXXX"));
    out.setAutoRemove(false);
    if (!out.open()) {
        error = QStringLiteral("%1: %2").arg(target, out.errorString());
        return false;
    }
    temp = out.fileName();
    const QByteArray bytes = in.readAll();
    if (in.error() != QFile::NoError || out.write(bytes) != bytes.size() || !out.flush()) {
        error = QStringLiteral("%1: %2").arg(target, out.errorString());
        out.close();
        QFile::remove(temp);
        return false;
    }
    // Temporary files are created private; the theme files are ordinary ones.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    out.close();
    return true;
}

} // namespace

QString ThemeSkinFile(const QString& appPath, int theme)
{
    return QDir(imgFolder(appPath)).filePath(QStringLiteral("Skin%1.skn").arg(theme));
}

QString ThemeBackFile(const QString& appPath, int theme)
{
    return QDir(imgFolder(appPath)).filePath(QStringLiteral("MainBack%1.BMP").arg(theme));
}

QString ActiveSkinFile(const QString& appPath)
{
    return QDir(imgFolder(appPath)).filePath(QStringLiteral("Skin.Skn"));
}

QString ActiveBackFile(const QString& appPath)
{
    return QDir(imgFolder(appPath)).filePath(QStringLiteral("MainBack.bmp"));
}

Status ActivateTheme(const QString& appPath, int theme)
{
    if (theme < 1 || theme > ThemeCount)
        return Fail(QStringLiteral("no theme %1").arg(theme));
    const QString folder = imgFolder(appPath);
    const QString skin = existing(folder, QFileInfo(ThemeSkinFile(appPath, theme)).fileName());
    const QString back = existing(folder, QFileInfo(ThemeBackFile(appPath, theme)).fileName());
    if (skin.isEmpty())
        return Fail(QStringLiteral("missing %1").arg(ThemeSkinFile(appPath, theme)));
    if (back.isEmpty())
        return Fail(QStringLiteral("missing %1").arg(ThemeBackFile(appPath, theme)));

    const QString skinTarget = ActiveSkinFile(appPath);
    const QString backTarget = ActiveBackFile(appPath);
    QString skinTemp, backTemp, error;
    if (!copyToTemp(skin, skinTarget, skinTemp, error))
        return Fail(error);
    if (!copyToTemp(back, backTarget, backTemp, error)) {
        QFile::remove(skinTemp);
        return Fail(error);
    }
    // rename() replaces each target in one step. The active skin is kept aside (a second name of
    // the same file) until the background is in place too, so that a failed second step can put
    // the first one back and the look is never half of one theme and half of another.
    const QByteArray skinName = QFile::encodeName(skinTarget);
    QString kept;
    if (QFileInfo(skinTarget).isFile()) {
        kept = skinTarget + QStringLiteral(".previous");
        QFile::remove(kept);
        // A copy where the file system has no second names.
        if (::link(skinName.constData(), QFile::encodeName(kept).constData()) != 0 && !QFile::copy(skinTarget, kept)) {
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(skinTemp);
            QFile::remove(backTemp);
            return Fail(QStringLiteral("cannot keep %1 aside: %2").arg(skinTarget, why));
        }
    }
    if (std::rename(QFile::encodeName(skinTemp).constData(), skinName.constData()) != 0) {
        QFile::remove(skinTemp);
        QFile::remove(backTemp);
        if (!kept.isEmpty())
            QFile::remove(kept);
        return Fail(QStringLiteral("cannot replace %1").arg(skinTarget));
    }
    if (std::rename(QFile::encodeName(backTemp).constData(), QFile::encodeName(backTarget).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(backTemp);
        const bool undone = kept.isEmpty() ? QFile::remove(skinTarget)
                                           : std::rename(QFile::encodeName(kept).constData(), skinName.constData()) == 0;
        if (!undone)
            return Fail(QStringLiteral("cannot replace %1 (%2), and the skin could not be put back").arg(backTarget, why));
        return Fail(QStringLiteral("cannot replace %1: %2").arg(backTarget, why));
    }
    if (!kept.isEmpty())
        QFile::remove(kept);
    return {};
}
