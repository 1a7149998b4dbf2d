#include "delivered.h"

#include "rtfwriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMultiHash>
#include <QSaveFile>
#include <QTextDocument>
#include <functional>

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

// The SHA-256 sums of the files that earlier releases delivered, by their place in the program
// folder ("BasicExcel/JS_A.rav"), from the lists beside them ("<sum>  <name>" lines).
QMultiHash<QString, QByteArray> earlierSums()
{
    QMultiHash<QString, QByteArray> sums;
    const QString root = QStringLiteral(":/earlier/");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString list = it.next();
        const QString folder = QFileInfo(list.mid(root.size())).path();
        QByteArray text;
        if (!readAll(list, text))
            continue;
        for (const QByteArray& line : text.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() == 2 && !fields.first().startsWith('#'))
                sums.insert(folder + u'/' + QString::fromUtf8(fields.last()), fields.first().toLower());
        }
    }
    return sums;
}

// Writes `bytes` to `fileName` unless the file holds them already or `keep` says that what it
// holds stays (a file that cannot be read is then kept too: nobody can tell whose it is).
bool writeFile(const QString& fileName, const QByteArray& bytes, const std::function<bool(const QByteArray&)>& keep,
               QString* error)
{
    if (QFileInfo::exists(fileName)) {
        QByteArray present;
        const bool read = readAll(fileName, present);
        if ((read && present == bytes) || (keep && (!read || keep(present))))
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
    const QMultiHash<QString, QByteArray> earlier = earlierSums();
    QDirIterator it(Root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(Root.size());
        QByteArray bytes;
        if (!readAll(source, bytes)) {
            *error = QStringLiteral("cannot read the delivered %1").arg(relative);
            return false;
        }
        std::function<bool(const QByteArray&)> keep;
        if (relative.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) {
            // A workbook the house may fill in or adapt.
            keep = [](const QByteArray&) { return true; };
        } else if (relative.endsWith(QStringLiteral(".rav"), Qt::CaseInsensitive)) {
            // A layout is replaced only while it is one an earlier release delivered; once the
            // house edited it, it is the house's.
            const QList<QByteArray> ours = earlier.values(relative);
            keep = [ours](const QByteArray& present) {
                return !ours.contains(QCryptographicHash::hash(present, QCryptographicHash::Sha256).toHex());
            };
        }
        if (!writeFile(QDir(appDir).filePath(relative), bytes, keep, error))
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
    return writeFile(QDir(appDir).filePath(QStringLiteral("Help/Produce.doc")), Rtf::Write(doc), nullptr, error);
}
