// The advert settings and play windows, the BMP conversion window and the update offer, driven
// as the user drives them, on an offscreen desktop with a second screen right of the first.
#include "localhttpserver.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "twoscreens.h"
#include "uBMPToJPG.h"
#include "uShowGG.h"
#include "uShowGGFlash.h"
#include "updateoffer.h"

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

// Creates parent folders first, so files such as Help/LastGGPath.Txt can be written into a fresh
// program folder.
bool WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The format argument, not the extension, picks the encoding. d.jpeg, for example, is written as
// JPEG.
bool WritePicture(const QString& fileName, const QColor& colour, const char* format)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QImage img(QSize(64, 48), QImage::Format_RGB32);
    img.fill(colour);
    return img.save(fileName, format);
}

// Picks `folder` in the folder dialog the next click opens.
void ChooseFolderNext(const QString& folder)
{
    WhenModal<QFileDialog>([folder](QFileDialog* dialog) {
        dialog->setDirectory(folder);
        static_cast<QDialog*>(dialog)->accept();
    });
}

QStringList Rows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// Only visible play windows count, so a closed window that still exists is not returned.
QList<TfrmShowGGFlash*> PlayWindows()
{
    QList<TfrmShowGGFlash*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* play = qobject_cast<TfrmShowGGFlash*>(w); play && play->isVisible())
            found << play;
    return found;
}

// The colour in the middle of the play window once its transition has ended.
QColor CentreColour(TfrmShowGGFlash* w)
{
    return w->Frame().pixelColor(512, 384);
}

} // namespace

// Runs on an offscreen desktop with two screens. init and cleanup give every case a fresh program
// folder and message recorder and close the play windows it left open.
class TestSystemMiscWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void settingsRemembersOnlyAFolderWithPictures();
    void settingsNeedAFolderAndPicturesToPlay();
    void bigScreenPlaysFromTheFirstPictureAndSkipsBadOnes();
    void oneScreenPlayAndClickCloses();
    void playWindowTakesClicksWhileSettingsAreOpen();
    void conversionWindowConvertsTheListedFiles();
    void updateOffer_data();
    void updateOffer();

private:
    LocalHttpServer m_server;
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestSystemMiscWindows::initTestCase()
{
    QVERIFY(m_server.start());
    // The placement checks depend on exactly two screens, the second lying to the right of the
    // first.
    QCOMPARE(QGuiApplication::screens().size(), 2);
}

void TestSystemMiscWindows::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_messages = std::make_unique<MessageRecorder>();
}

void TestSystemMiscWindows::cleanup()
{
    for (TfrmShowGGFlash* w : PlayWindows())
        w->close();
    // Lets the closes just requested be processed before the next case starts.
    QApplication::processEvents();
    m_messages.reset();
    m_app.reset();
}

void TestSystemMiscWindows::settingsRemembersOnlyAFolderWithPictures()
{
    QTemporaryDir pictures, empty;
    QVERIFY(WritePicture(pictures.filePath("b.jpg"), Qt::red, "JPG"));
    QVERIFY(WritePicture(pictures.filePath("a.BMP"), Qt::green, "BMP"));
    QVERIFY(WritePicture(pictures.filePath("c.bmp"), Qt::blue, "BMP"));
    QVERIFY(WritePicture(pictures.filePath("d.jpeg"), Qt::blue, "JPG"));
    QVERIFY(WritePicture(empty.filePath("only.png"), Qt::blue, "PNG"));
    const QString last = m_app->file("Help/LastGGPath.Txt");

    {
        TfrmShowGG settings;
        settings.show();
        QCOMPARE(settings.windowTitle(), QStringLiteral("广告轮播设置"));
        auto* interval = Child<QSpinBox>(settings, "EditTimeStep");
        // The play interval starts at 8 seconds and may range from 1 to 30.
        QCOMPARE(interval->value(), 8);
        QCOMPARE(interval->minimum(), 1);
        QCOMPARE(interval->maximum(), 30);
        auto* path = Child<QLineEdit>(settings, "EditPath");
        auto* list = Child<QListWidget>(settings, "ListFiles");
        QVERIFY(path->text().isEmpty());

        // A folder without pictures is said so and not remembered.
        ChooseFolderNext(empty.path());
        QTest::mouseClick(Child<QPushButton>(settings, "Button1"), Qt::LeftButton);
        QCOMPARE(m_messages->texts(), QStringList{MsgNoAdvertPictures});
        // No remembered-folder file is written for a folder without pictures.
        QVERIFY(!QFile::exists(last));

        ChooseFolderNext(pictures.path());
        QTest::mouseClick(Child<QPushButton>(settings, "Button1"), Qt::LeftButton);
        QCOMPARE(Rows(list), (QStringList{"a.BMP", "b.jpg", "c.bmp"}));
        // The folder is shown as an absolute path with a trailing '/'.
        QCOMPARE(path->text(), QDir(pictures.path()).absolutePath() + u'/');
        QCOMPARE(ReadAllBytes(last), path->text().toUtf8() + "\r\n");

        // Choosing an empty folder afterwards leaves the remembered one as it was.
        ChooseFolderNext(empty.path());
        // Double-clicking the path field also opens the folder dialog.
        QTest::mouseDClick(path, Qt::LeftButton);
        // The second message is again the notice that the folder has no pictures.
        QCOMPARE(m_messages->size(), 2);
        QCOMPARE(Rows(list), QStringList());
        // The remembered folder stays the one with pictures.
        QCOMPARE(ReadAllBytes(last), QDir(pictures.path()).absolutePath().toUtf8() + "/\r\n");
    }

    // The next settings window starts from the remembered folder.
    TfrmShowGG again;
    again.show();
    QCOMPARE(Child<QLineEdit>(again, "EditPath")->text(), QDir(pictures.path()).absolutePath() + u'/');
    QCOMPARE(Rows(Child<QListWidget>(again, "ListFiles")), (QStringList{"a.BMP", "b.jpg", "c.bmp"}));
}

void TestSystemMiscWindows::settingsNeedAFolderAndPicturesToPlay()
{
    TfrmShowGG settings;
    settings.show();
    QTest::mouseClick(Child<QPushButton>(settings, "cmdEnsure"), Qt::LeftButton);
    // With no remembered folder, asking to play gives only this message.
    QCOMPARE(m_messages->texts(), QStringList{MsgNoAdvertFolder});

    // The remembered folder has lost its pictures since.
    QTemporaryDir gone;
    // The remembered folder exists but holds no pictures.
    QVERIFY(WriteBytes(m_app->file("Help/LastGGPath.Txt"), gone.path().toUtf8() + "/\r\n"));
    TfrmShowGG emptied;
    emptied.show();
    QTest::mouseClick(Child<QPushButton>(emptied, "Button2"), Qt::LeftButton);
    QCOMPARE(m_messages->last(), MsgNoAdvertFiles);
    QVERIFY(PlayWindows().isEmpty());
}

void TestSystemMiscWindows::bigScreenPlaysFromTheFirstPictureAndSkipsBadOnes()
{
    QTemporaryDir pictures;
    QVERIFY(WritePicture(pictures.filePath("a.BMP"), Qt::red, "BMP"));
    QVERIFY(WriteBytes(pictures.filePath("b.jpg"), "not a picture"));
    QVERIFY(WritePicture(pictures.filePath("c.bmp"), Qt::blue, "BMP"));
    QVERIFY(WriteBytes(m_app->file("Help/LastGGPath.Txt"), pictures.path().toUtf8() + "/\r\n"));

    TfrmShowGG settings;
    settings.show();
    // A 2-second interval keeps the waits for the next picture short.
    Child<QSpinBox>(settings, "EditTimeStep")->setValue(2);
    QTest::mouseClick(Child<QPushButton>(settings, "cmdEnsure"), Qt::LeftButton);
    QCOMPARE(PlayWindows().size(), 1);
    TfrmShowGGFlash* play = PlayWindows().first();
    // The settings window stays open while the play window runs.
    QVERIFY(settings.isVisible());
    QCOMPARE(play->windowTitle(), QStringLiteral("广告动画循环播放"));
    QVERIFY(play->windowFlags() & Qt::FramelessWindowHint);
    // At the second screen's left edge, 1024 x 768.
    QCOMPARE(play->geometry(), QRect(1280, 0, 1024, 768));
    QCOMPARE(play->ScreenChoice(), 1);
    QCOMPARE(play->Seconds(), 2);
    QVERIFY(m_messages->texts().isEmpty());

    // The first tick shows the first picture; the transition brings it in completely.
    QTRY_COMPARE_WITH_TIMEOUT(play->CurrentFile(), QStringLiteral("a.BMP"), 1000);
    // The effect chosen for a picture is a number from 0 to 99.
    QVERIFY(play->CurrentEffect() >= 0 && play->CurrentEffect() < 100);
    QTRY_COMPARE_WITH_TIMEOUT(play->TransitionStep(), 100, 2000);
    QCOMPARE(CentreColour(play), QColor(Qt::red));

    // The interval later the unreadable picture is passed over.
    QTRY_COMPARE_WITH_TIMEOUT(play->CurrentFile(), QStringLiteral("c.bmp"), 2500);
    QCOMPARE(play->Position(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(play->TransitionStep(), 100, 2000);
    QCOMPARE(CentreColour(play), QColor(Qt::blue));
}

void TestSystemMiscWindows::oneScreenPlayAndClickCloses()
{
    QTemporaryDir pictures;
    QVERIFY(WritePicture(pictures.filePath("only.jpg"), Qt::green, "JPG"));
    // The list text may end with a line end or not, as the second call shows.
    QVERIFY(PlayAdvertShow(0, 8, pictures.path(), "only.jpg\n"));
    QCOMPARE(PlayWindows().size(), 1);
    // QPointer becomes null when the window is deleted, which is how the click is shown to close
    // it.
    QPointer<TfrmShowGGFlash> play = PlayWindows().first();
    QCOMPARE(play->geometry(), QRect(0, 0, 1024, 768));
    QTRY_COMPARE_WITH_TIMEOUT(play->Position(), 0, 1000);
    // A second play window may run beside it.
    QVERIFY(PlayAdvertShow(1, 8, pictures.path(), "only.jpg"));
    QCOMPARE(PlayWindows().size(), 2);

    // A left click anywhere in the window closes it. The other play window stays open.
    QTest::mouseClick(play, Qt::LeftButton, {}, QPoint(500, 400));
    QTRY_VERIFY(play.isNull());
    QCOMPARE(PlayWindows().size(), 1);
}

void TestSystemMiscWindows::playWindowTakesClicksWhileSettingsAreOpen()
{
    QTemporaryDir pictures;
    QVERIFY(WritePicture(pictures.filePath("a.jpg"), Qt::green, "JPG"));
    QVERIFY(WriteBytes(m_app->file("Help/LastGGPath.Txt"), pictures.path().toUtf8() + "/\r\n"));
    // A plain widget stands in for the console as the settings window's parent.
    QWidget console;
    console.resize(400, 300);
    console.show();
    bool closedByClick = false;
    // Everything happens while the settings window runs modally. The click goes through the window
    // handle, so the window system's modal blocking applies to it.
    WhenModal<TfrmShowGG>([&closedByClick](TfrmShowGG* settings) {
        QTest::mouseClick(Child<QPushButton>(*settings, "Button2"), Qt::LeftButton);
        QPointer<TfrmShowGGFlash> play = PlayWindows().value(0);
        if (play) {
            // Through the window system, where a modal window would swallow the click.
            QTest::qWaitForWindowExposed(play);
            QTest::mouseClick(play->windowHandle(), Qt::LeftButton, {}, QPoint(300, 300));
            closedByClick = QTest::qWaitFor([&play] { return play.isNull(); }, 1000);
        }
        // Ends the modal settings window, so SetupAdvertShow returns.
        settings->reject();
    });
    QVERIFY(SetupAdvertShow(&console));
    QVERIFY(closedByClick);
}

void TestSystemMiscWindows::conversionWindowConvertsTheListedFiles()
{
    QTemporaryDir dir;
    QVERIFY(WritePicture(dir.filePath("photo.bmp"), Qt::red, "BMP"));
    QVERIFY(WriteBytes(dir.filePath("corrupt.BMP"), "BM garbage"));
    QVERIFY(WritePicture(dir.filePath("other.jpg"), Qt::red, "JPG"));

    TfrmBMPToJPG window;
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("BMP位图文件批量转换为JPG文件"));
    // The dialog's title is checked before the folder is chosen.
    WhenModal<QFileDialog>([&dir](QFileDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("选择路径"));
        dialog->setDirectory(dir.path());
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(Child<QPushButton>(window, "Button1"), Qt::LeftButton);
    auto* list = Child<QListWidget>(window, "ListBox2");
    // other.jpg is not listed. The BMP files are sorted without regard to case.
    QCOMPARE(Rows(list), (QStringList{"corrupt.BMP", "photo.bmp"}));

    QTest::mouseClick(Child<QPushButton>(window, "Button2"), Qt::LeftButton);
    // A single completion message comes even though one file failed.
    QCOMPARE(m_messages->texts(), QStringList{MsgBmpConvertDone});
    // The current row ends on the last listed file, index 1.
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(QImageReader(dir.filePath("photo.JPG")).format(), QByteArray("jpeg"));
    QVERIFY(QFile::exists(dir.filePath("photo.bmp")));
    QVERIFY(!QFile::exists(dir.filePath("corrupt.JPG")));
}

void TestSystemMiscWindows::updateOffer_data()
{
    QTest::addColumn<QString>("path");           // served list; "" none (404)
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("updaterPresent");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("saved");             // the list is kept beside the program

    const QString served = "/PMUpdateFiles/UpdateCnt.txt";
    // One line carries the installed stamp and three carry the later stamp, so the offer lists
    // three files.
    const QByteArray newer = "2026010101Old.exe\r\n2026020202PMMain.exe\r\n2026020202Help.htm\r\n2026020202a.dat\r\n";
    QTest::newRow("newer version, yes") << served << newer << true << true << true << true << true;
    QTest::newRow("newer version, no") << served << newer << false << true << true << false << true;
    QTest::newRow("newer version, no updater") << served << newer << true << false << true << false << true;
    // The list is kept even though nothing newer is in it and no question is asked.
    QTest::newRow("same version") << served << QByteArray("2026010101PMMain.exe\r\n") << true << true << false
                                  << false << true;
    // With an empty path nothing is served, so the request gets 404 and no file is kept.
    QTest::newRow("no list on the server") << "" << QByteArray() << true << true << false << false << false;
    // What a server may answer with status 200 instead of the list: never an offer.
    QTest::newRow("html page") << served
                               << QByteArray("<!DOCTYPE html>\r\n<html><body>Not found</body></html>\r\n")
                               << true << true << false << false << false;
    QTest::newRow("empty body") << served << QByteArray() << true << true << false << false << false;
    // One line that is not a stamped name spoils the whole list, so it is neither offered nor
    // kept.
    QTest::newRow("a bad line") << served << QByteArray("2026020202PMMain.exe\r\n<p>\r\n2026020202Help.htm\r\n")
                                << true << true << false << false << false;
    QTest::newRow("stamp without name") << served << QByteArray("2026020202PMMain.exe\r\n2026030303\r\n") << true
                                        << true << false << false << false;
    // Each line is 22 bytes, repeated 476625 times to make 10485750 bytes. The lines look valid,
    // yet the list is refused and not kept.
    QTest::newRow("10 MB") << served << QByteArray("2026020202PMMain.exe\r\n").repeated((10 << 20) / 22)
                           << true << true << false << false << false;
}

void TestSystemMiscWindows::updateOffer()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, list);
    QFETCH(bool, answer);
    QFETCH(bool, updaterPresent);
    QFETCH(bool, asked);
    QFETCH(bool, started);
    QFETCH(bool, saved);

    // Each row gets its own server folder. For example, "newer version, yes" becomes
    // "UFnewer_version__yes". Lists put on the server by earlier rows therefore cannot answer the
    // row that serves none.
    const QString folder = QStringLiteral("UF%1").arg(QTest::currentDataTag()).replace(u' ', u'_').replace(u',', u'_');
    if (!path.isEmpty())
        m_server.put(QStringLiteral("/%1/UpdateCnt.txt").arg(folder), list);
    // Sets the installed stamp the check compares against. It is reset to the default at the end.
    SysPara.ClientVerExd = QStringLiteral("2026010101");
    TUpdateSettings settings;
    settings.AllowPlainHttp = true;
    settings.Updater = QStringLiteral("PServerUpdate");
    if (updaterPresent) {
        QVERIFY(WriteBytes(m_app->file("PServerUpdate"), "#!/bin/sh\ntouch started.txt\n"));
        QVERIFY(QFile::setPermissions(m_app->file("PServerUpdate"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Sets the answer the recorder gives to the next question.
    m_messages->answerNext(answer);

    QWidget owner;
    TUpdateCheck check(&owner);
    QSignalSpy finished(&check, &TUpdateCheck::Finished);
    QVERIFY(check.Start(m_server.base(), folder, settings));
    QVERIFY(finished.wait(5000));

    // Exactly one new-version question is asked, or none.
    QCOMPARE(m_messages->texts(), asked ? QStringList{MsgNewVersion} : QStringList());
    QCOMPARE(check.UpdaterStarted(), started);
    if (started)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_app->file("started.txt")), 5000);
    else
        QVERIFY(!QFile::exists(m_app->file("started.txt")));
    // A list that came is kept beside the program; no list, or no list of versions, no file.
    QCOMPARE(ReadAllBytes(m_app->file("UpdateCnt.txt")), saved ? list : QByteArray());
    if (asked)
        QCOMPARE(check.ListUpdateFiles(), (QStringList{"a.dat", "Help.htm", "PMMain.exe"}));
    SysPara = TSysPara();
}

PM_TWO_SCREEN_TEST_MAIN(TestSystemMiscWindows)
#include "test_systemmisc_windows.moc"
