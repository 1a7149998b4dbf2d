// The second screen when the desktop has only one: the large display and the self-selection
// window are refused with the notice, and the monitor set-up goes through the screen service.

#include "screenservice.h"
#include "secondscreen.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uShowModel.h"

#include <QApplication>
#include <QTest>

namespace {
const QString kNotice = QStringLiteral("对不起无法启用您选择的显示设备，请确保相应的显示设备与显示器的\n正常连接后再启用");
} // namespace

class TestOneScreen : public QObject {
    Q_OBJECT
private slots:
    void init() { ResetSharedState(); }
    void noSecondScreenRefusesLargeDisplay();
    void modeIsSetOncePerRun();
    void mouseLimits();
};

void TestOneScreen::noSecondScreenRefusesLargeDisplay()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    QCOMPARE(QGuiApplication::screens().size(), 1);
    QVERIFY(!SecondScreen());
    QVERIFY(!UseScreen2());
    QVERIFY(!Screen2Attached);
    QCOMPARE(messages.texts(), QStringList{kNotice});
    messages.clear();
    QVERIFY(!ShowFaceModelScreen2(2));
    QVERIFY(!TfrmSHowModel::DisplayWindow());
    QVERIFY(!ShowWindowOpen);
    QCOMPARE(messages.texts(), QStringList{kNotice});
    // The small window needs no second screen.
    QVERIFY(ShowFaceModelSmall(2));
    QVERIFY(TfrmSHowModel::DisplayWindow());
    TfrmSHowModel::DisplayWindow()->close();
    QTRY_VERIFY(!TfrmSHowModel::DisplayWindow());
}

void TestOneScreen::modeIsSetOncePerRun()
{
    RecordingScreenService fake;
    ScreenService::SetInstance(&fake);
    SetFBL();
    QCOMPARE(fake.modeCalls, 1);
    QCOMPARE(fake.lastModeSize, QSize(1024, 768));
    QVERIFY(!Screen2ModeSet);   // not possible here: tried again next time
    fake.acceptMode = true;
    SetFBL();
    QVERIFY(Screen2ModeSet);
    SetFBL();
    QCOMPARE(fake.modeCalls, 2);
    ScreenService::SetInstance(nullptr);
}

void TestOneScreen::mouseLimits()
{
    RecordingScreenService fake;
    ScreenService::SetInstance(&fake);
    ConfineMouseToDual();
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(PrimaryScreenRect, primary);
    // Without a second screen the limit still reaches a 1024-pixel screen right of the primary.
    QCOMPARE(DualScreenRect, QRect(primary.topLeft(), QSize(primary.width() + 1024, std::max(primary.height(), 768))));
    QCOMPARE(fake.limit, DualScreenRect);
    ConfineMouseToPrimary();
    QCOMPARE(fake.limit, primary);
    ScreenService::SetInstance(nullptr);
}

QTEST_MAIN(TestOneScreen)
#include "test_onescreen.moc"
