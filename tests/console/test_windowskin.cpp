// The delivered skin on the windows that are not dialogs (mail, SMS, the template designer, the
// paddle self-selection screen), and the designer's bar and picture buttons under it: each
// control as large as its caption needs.

#include "assets.h"
#include "chinesedesktop.h"
#include "testsupport.h"
#include "uAutoSelectHP.h"
#include "uMsgSend.h"
#include "uSMSSend.h"
#include "uShowModel.h"
#include "windowlook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

class TestWindowSkin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void skinReachesEveryTopLevelWindow();
    void designerControlsFitTheirCaptions();

private:
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
};

void TestWindowSkin::initTestCase()
{
    InstallChineseDesktop();
    InstallWindowLook();
}

void TestWindowSkin::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_msgs = std::make_unique<MessageRecorder>(true);
    // The skin as the program folder is delivered with it.
    QString error;
    QVERIFY2(WriteDeliveredAssets(m_app->path(), &error), qPrintable(error));
    QFile skin(m_app->file(QStringLiteral("Img/Skin.Skn")));
    QVERIFY(skin.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

void TestWindowSkin::cleanup()
{
    qApp->setStyleSheet(QString());
    m_msgs.reset();
    m_app.reset();
}

void TestWindowSkin::skinReachesEveryTopLevelWindow()
{
    // Dialogs always had the skin's background: the others must have the same.
    QDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QColor skinned = dialog.palette().color(QPalette::Window);
    QVERIFY(skinned != QApplication::style()->standardPalette().color(QPalette::Window));

    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(std::make_unique<TfrmMsgSend>());
    windows.emplace_back(std::make_unique<TfrmSMSSend>());
    windows.emplace_back(std::make_unique<TfrmSHowModel>(TShowMode::Designer));
    windows.emplace_back(std::make_unique<TfrmAutoSelectHP>());
    for (const auto& w : windows) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QVERIFY2(w->palette().color(QPalette::Window) == skinned, w->metaObject()->className());
        w->hide();
    }
}

void TestWindowSkin::designerControlsFitTheirCaptions()
{
    TfrmSHowModel w(TShowMode::Designer);
    w.CurModelID = -1;
    QVERIFY(w.ReadyData());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();

    // The bar is as tall as its skinned buttons and boxes; the paper begins below it.
    QWidget* bar = Child<QWidget>(w, "Panel1");
    for (QWidget* c : bar->findChildren<QWidget*>()) {
        if (!c->isVisible() || !(qobject_cast<QPushButton*>(c) || qobject_cast<QComboBox*>(c)))
            continue;
        QVERIFY2(c->height() >= c->sizeHint().height(), qPrintable(c->objectName()));
        QVERIFY2(bar->rect().contains(c->geometry()), qPrintable(c->objectName()));
    }
    QVERIFY(Child<QWidget>(w, "Paper")->y() >= bar->height());

    // The eight nudge buttons show their arrows whole; the picture buttons their words.
    Child<QCheckBox>(w, "chkIncludePIC")->setChecked(true);
    for (const char* name : {"cmdPicWider", "cmdPicNarrower", "cmdPicRight", "cmdPicLeft", "cmdPicTaller",
                             "cmdPicShorter", "cmdPicDown", "cmdPicUp", "cmdTestPic", "cmdSimulate"}) {
        auto* b = Child<QPushButton>(w, name);
        const QFontMetrics fm(b->font());
        QVERIFY2(fm.horizontalAdvance(b->text()) + 4 <= b->width(), name);
        QVERIFY2(fm.height() <= b->height(), name);
    }
    QVERIFY(!Child<QPushButton>(w, "cmdTestPic")->geometry().intersects(Child<QPushButton>(w, "cmdSimulate")->geometry()));
}

QTEST_MAIN(TestWindowSkin)
#include "test_windowskin.moc"
