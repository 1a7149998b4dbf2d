// The console's side: the theme items, the update check after start-up, "在线升级", and the
// advert slideshow on a machine with the console's screen only.
#include "localhttpserver.h"
#include "screenservice.h"
#include "secondscreen.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uMain.h"
#include "uShowGG.h"
#include "uShowGGFlash.h"
#include "updateoffer.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QNetworkProxy>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// Returns true only when the file opens and every byte is written. It makes no folder, so the Img
// folder that the theme files go into must already exist in the program folder.
bool WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Indexed by theme number, so theme n is drawn with ThemeColours[n]. Entry 0 is a default QColor
// that the loops never reach, since they run from 1 to 4.
const QColor ThemeColours[] = {QColor(), QColor(200, 160, 90), QColor(20, 30, 60), QColor(40, 110, 190),
                               QColor(50, 140, 60)};

// Builds the skin file of theme n as a one-rule style sheet. For example, n = 3 gives "QPushButton
// { color: #141e3c; }". Comparing the application style sheet with exactly these bytes shows that
// the skin file was applied unchanged.
QByteArray SkinOf(int n)
{
    return "QPushButton { color: " + ThemeColours[n].name().toLatin1() + "; }";
}

// Each theme background is filled with a single colour, so the pixel at (10, 10) of the console's
// back picture tells which theme's background is showing.
QColor BackgroundColour(const TfrmMainPM& console)
{
    return Child<TBackImage>(console, "ImageBack")->picture().toImage().pixelColor(10, 10);
}

} // namespace

// Qt Test runs each private slot as one case. init and cleanup run around every case, giving it a
// fresh program folder, a fresh message recorder and the recording screen service. The local
// server lives for the whole run.
class TestSystemMiscConsole : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void themeItemsSwitchTheLookForThisAndLaterRuns();
    void updateCheckOffersTheUpdaterAfterStart();
    void onlineUpdateStartsTheUpdaterWhenThere();
    void noUpdateAddressAsksNoServer();
    void bigScreenSlideshowNeedsASecondScreen();

private:
    // Started once and shared by all cases. Its request list only grows, so a case counts requests
    // against a snapshot taken before it acts.
    LocalHttpServer m_server;
    std::unique_ptr<TestAppDir> m_app;
    // Rebuilt in every init, so texts() holds only the messages of the current case.
    std::unique_ptr<MessageRecorder> m_messages;
    RecordingScreenService m_screen;
};

void TestSystemMiscConsole::initTestCase()
{
    QVERIFY(m_server.start());
}

void TestSystemMiscConsole::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_messages = std::make_unique<MessageRecorder>(false);
    // Installed before any console is built, so the windows the case opens use the recording
    // service.
    ScreenService::SetInstance(&m_screen);
}

void TestSystemMiscConsole::cleanup()
{
    ScreenService::SetInstance(nullptr);
    // The theme case sets the application style sheet. Clearing it here keeps that look out of
    // later cases.
    qApp->setStyleSheet(QString());
    m_messages.reset();
    m_app.reset();
}

void TestSystemMiscConsole::themeItemsSwitchTheLookForThisAndLaterRuns()
{
    for (int n = 1; n <= 4; ++n) {
        QImage back(64, 48, QImage::Format_RGB32);
        back.fill(ThemeColours[n]);
        QVERIFY(back.save(m_app->file(QStringLiteral("Img/MainBack%1.BMP").arg(n)), "BMP"));
        QVERIFY(WriteBytes(m_app->file(QStringLiteral("Img/Skin%1.skn").arg(n)), SkinOf(n)));
    }
    {
        TfrmMainPM console;
        console.show();
        QCOMPARE(Child<QAction>(console, "N48")->text(), QStringLiteral("蓝天"));
        // The action carries theme number 3, the theme whose files hold ThemeColours[3] and
        // SkinOf(3).
        QCOMPARE(Child<QAction>(console, "N48")->data().toInt(), 3);
        Child<QAction>(console, "N48")->trigger();
        // Choosing a theme gives exactly this one message, yet both the style and the background
        // change at once.
        QCOMPARE(m_messages->texts(), QStringList{"部分色彩重新启动本软件后生效！"});
        QCOMPARE(qApp->styleSheet(), QString::fromLatin1(SkinOf(3)));
        QCOMPARE(BackgroundColour(console), ThemeColours[3]);

        // A theme whose picture is missing says so and leaves the look and the files alone.
        QVERIFY(QFile::remove(m_app->file("Img/MainBack4.BMP")));
        // MainBack4.BMP was removed just above, so this theme cannot be copied.
        Child<QAction>(console, "N49")->trigger();
        QCOMPARE(m_messages->last(), QStringLiteral("复制文件发生错误！"));
        // The active skin file still holds theme 3's bytes, so nothing from the failed theme
        // reached it.
        QCOMPARE(ReadAllBytes(m_app->file("Img/Skin.Skn")), SkinOf(3));
        QCOMPARE(qApp->styleSheet(), QString::fromLatin1(SkinOf(3)));
        QCOMPARE(BackgroundColour(console), ThemeColours[3]);
    }
    // With the style sheet cleared, the next console can only get its look from the active files
    // saved on disk.
    qApp->setStyleSheet(QString());

    // The next run starts in the chosen theme.
    TfrmMainPM next;
    next.show();
    QCOMPARE(qApp->styleSheet(), QString::fromLatin1(SkinOf(3)));
    QCOMPARE(BackgroundColour(next), ThemeColours[3]);
}

void TestSystemMiscConsole::updateCheckOffersTheUpdaterAfterStart()
{
    // The local server speaks plain HTTP, so AllowPlainHttp=1 is needed for the check to ask it at
    // all.
    QVERIFY(WriteBytes(m_app->file("Update.ini"),
                       "[Update]\r\nBaseURL=" + m_server.base().toLatin1() + "/\r\nAllowPlainHttp=1\r\n"));
    // Sets the installed stamp, 2026010101, in the database the console reads.
    QVERIFY(m_app->exec("Update TPara set ClientVerExd = ?", {QStringLiteral("2026010101")}));

    TfrmMainPM console;
    // One line carries the installed stamp and two carry the later stamp 2026020202, so an offer
    // is expected.
    m_server.put(QStringLiteral("/%1/UpdateCnt.txt").arg(UpdateFolder),
                 "2026010101PMMain.exe\r\n2026020202PMMain.exe\r\n2026020202Help.htm\r\n");
    const int before = int(m_server.requests.size());
    // The spy is attached before show(), so a finish that comes soon after showing cannot be
    // missed.
    QSignalSpy finished(&console, &TfrmMainPM::UpdateCheckFinished);
    QElapsedTimer clock;
    clock.start();
    console.show();
    QVERIFY(finished.wait(10000));
    // About three seconds after the console was shown, once.
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= 2800, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(int(m_server.requests.size()), before + 1);
    QCOMPARE(m_messages->texts(), QStringList{MsgNewVersion});
    // The saved copy is the list as served, so it begins with the stamp on its first line.
    QCOMPARE(ReadAllBytes(m_app->file("UpdateCnt.txt")).left(10), QByteArray("2026010101"));
    console.hide();
    // Showing the console a second time must not start another check, so after 200 ms the spy
    // still holds one signal.
    console.show();
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);
}

void TestSystemMiscConsole::onlineUpdateStartsTheUpdaterWhenThere()
{
    TfrmMainPM console;
    console.show();
    auto* button = Child<QToolButton>(console, "SpeedButton8");
    QVERIFY(button->isEnabled());
    // No updater beside the program: said like any other delivered file that is missing.
    QTest::mouseClick(button, Qt::LeftButton);
    // The message is this prefix followed by the updater's full path in the program folder.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("找不到文件：\n") + m_app->file("PServerUpdate")});
    m_messages->clear();

    QVERIFY(WriteBytes(m_app->file("PServerUpdate"), "#!/bin/sh\ntouch started.txt\n"));
    // Without the owner's execute bit the updater is not started, so the script needs it to run.
    QVERIFY(QFile::setPermissions(m_app->file("PServerUpdate"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QTest::mouseClick(button, Qt::LeftButton);
    // The updater runs as a separate process, so the marker file is polled for up to five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_app->file("started.txt")), 5000);
    QVERIFY(console.isVisible());
    QVERIFY(m_messages->texts().isEmpty());
}

void TestSystemMiscConsole::noUpdateAddressAsksNoServer()
{
    // The program folder of a test names an address; without one nothing is asked at all.
    QVERIFY(QFile::remove(m_app->file("Update.ini")));
    QVERIFY(WriteBytes(m_app->file("PServerUpdate"), "#!/bin/sh\ntouch started.txt\n"));
    QVERIFY(QFile::setPermissions(m_app->file("PServerUpdate"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Every request of the program, to whatever host, would pass the local server as its proxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", m_server.serverPort()));
    // The guard puts the default proxy back even when a failed check returns from the case early.
    auto restore = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy)); });
    const int before = int(m_server.requests.size());
    TfrmMainPM console;
    QSignalSpy finished(&console, &TfrmMainPM::UpdateCheckFinished);
    console.show();
    QVERIFY(finished.wait(10000));
    // The extra wait gives a late request time to arrive before the count is compared.
    QTest::qWait(500);
    QCOMPARE(int(m_server.requests.size()), before);
    QVERIFY(m_messages->texts().isEmpty());

    // The updater exists here, yet without an address the button only shows a message and starts
    // nothing.
    QTest::mouseClick(Child<QToolButton>(console, "SpeedButton8"), Qt::LeftButton);
    QCOMPARE(m_messages->texts(), QStringList{MsgNoUpdateAddress});
    QTest::qWait(300);
    QVERIFY(!QFile::exists(m_app->file("started.txt")));
}

// One screen: "大屏播放" is refused as the audience display refuses "显示到2号大屏幕", and no
// window opens beyond the screen's edge; "本屏播放" still plays on the console's screen.
void TestSystemMiscConsole::bigScreenSlideshowNeedsASecondScreen()
{
    // The case depends on the offscreen setup providing exactly one screen.
    QCOMPARE(QGuiApplication::screens().size(), 1);
    QTemporaryDir pictures;
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(pictures.filePath("a.jpg"), "JPG"));
    // Seeds the remembered advert folder, so the settings window opens with the pictures already
    // listed.
    QVERIFY(WriteBytes(m_app->file("Help/LastGGPath.Txt"), pictures.path().toUtf8() + "/\r\n"));
    const auto playWindows = [] {
        QList<TfrmShowGGFlash*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* play = qobject_cast<TfrmShowGGFlash*>(w); play && play->isVisible())
                found << play;
        return found;
    };

    TfrmMainPM console;
    console.show();
    QList<TfrmShowGGFlash*> afterBig, afterThis;
    QStringList told;
    // The handler runs inside the modal settings window that N51 opens. QVERIFY would only return
    // from the lambda, so results are stored in locals and checked after trigger() returns.
    WhenModal<TfrmShowGG>([&](TfrmShowGG* settings) {
        QTest::mouseClick(Child<QPushButton>(*settings, "cmdEnsure"), Qt::LeftButton);
        // Lets any window opened by the click appear before the play windows are counted.
        QApplication::processEvents();
        afterBig = playWindows();
        told = m_messages->texts();
        QTest::mouseClick(Child<QPushButton>(*settings, "Button2"), Qt::LeftButton);
        afterThis = playWindows();
        // Ends the modal loop, so trigger() returns.
        settings->reject();
    });
    Child<QAction>(console, "N51")->trigger();
    QVERIFY(afterBig.isEmpty());
    QCOMPARE(told, QStringList{MsgNoScreen2});
    QCOMPARE(afterThis.size(), 1);
    // With one screen, local play covers 1024 x 768 at the console screen's top-left corner.
    QCOMPARE(afterThis.first()->geometry(), QRect(0, 0, 1024, 768));
    afterThis.first()->close();
    QCOMPARE(m_messages->texts(), QStringList{MsgNoScreen2});
}

QTEST_MAIN(TestSystemMiscConsole)
#include "test_systemmisc_console.moc"
