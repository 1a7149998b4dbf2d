/*
 * Checks BrowseForFolder against a scripted QFileDialog: accepting returns true with the dialog's
 * folder under the given title, and rejecting returns false, leaving the folder string as it was.
 */
#include "browsefolder.h"
#include "testsupport.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

class TestBrowseFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void browseForFolder();
};

void TestBrowseFolder::browseForFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("图片"));
    const QString wanted = QDir(dir.filePath("图片")).absolutePath();
    QString seenTitle;

    // The handler is registered before the call that opens the dialog.
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        seenTitle = dialog->windowTitle();
        dialog->setDirectory(wanted);
        static_cast<QDialog*>(dialog)->accept();
    });
    QString folder = "unchanged";
    QVERIFY(BrowseForFolder(nullptr, "选择路径", folder));
    QCOMPARE(seenTitle, QString("选择路径"));
    QCOMPARE(QDir(folder).absolutePath(), wanted);

    // A rejected dialog must not touch the folder string.
    WhenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    folder = "unchanged";
    QVERIFY(!BrowseForFolder(nullptr, "选择路径", folder));
    QCOMPARE(folder, QString("unchanged"));
}

QTEST_MAIN(TestBrowseFolder)
#include "test_browsefolder.moc"
