#include "delivered.h"

#include "rtfwriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QSaveFile>
#include <QTextDocument>

namespace {

const QString Root = QStringLiteral(":/delivered/");

bool readAll(const QString& fileName, QByteArray& bytes)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

bool writeFile(const QString& fileName, const QByteArray& bytes, bool onlyWhenMissing, QString* error)
{
    if (QFileInfo::exists(fileName)) {
        QByteArray present;
        if (onlyWhenMissing || (readAll(fileName, present) && present == bytes))
            return true;
    }
    if (!QDir().mkpath(QFileInfo(fileName).path())) {
        *error = QStringLiteral("cannot create %1").arg(QFileInfo(fileName).path());
        return false;
    }
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = QStringLiteral("%1: %2").arg(fileName, f.errorString());
        return false;
    }
    return true;
}

} // namespace

QString IntroductionHtml(const QString& manualHtml)
{
    // The manual marks the part it shares with the introduction; without the marks it is whole.
    const QString begin = QStringLiteral("<!-- introduction begin -->");
    const QString end = QStringLiteral("<!-- introduction end -->");
    const qsizetype from = manualHtml.indexOf(begin);
    const qsizetype to = manualHtml.indexOf(end);
    if (from < 0 || to < from)
        return manualHtml;
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>")
           + manualHtml.mid(from + begin.size(), to - from - begin.size()) + QStringLiteral("</body></html>");
}

bool WriteDeliveredFiles(const QString& appDir, QString* error)
{
    QDirIterator it(Root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(Root.size());
        QByteArray bytes;
        if (!readAll(source, bytes)) {
            *error = QStringLiteral("cannot read the delivered %1").arg(relative);
            return false;
        }
        const bool houseFile = relative.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive);
        if (!writeFile(QDir(appDir).filePath(relative), bytes, houseFile, error))
            return false;
    }

    QByteArray manual;
    if (!readAll(Root + QStringLiteral("Help/Help.htm"), manual)) {
        *error = QStringLiteral("the manual is not in the tool");
        return false;
    }
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("宋体"), 11));
    doc.setDefaultStyleSheet(QStringLiteral("h1 { font-size: 20pt; font-family: '黑体'; } "
                                            "h2 { font-size: 15pt; font-family: '黑体'; } "
                                            "th { font-weight: bold; }"));
    doc.setHtml(IntroductionHtml(QString::fromUtf8(manual)));
    return writeFile(QDir(appDir).filePath(QStringLiteral("Help/Produce.doc")), Rtf::Write(doc), false, error);
}
