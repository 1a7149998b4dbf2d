// Exchange rates, the decimal prompt, the splash and the About box, driven as the user would.

#include "numberedit.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uAbout.h"
#include "uInitSys.h"
#include "uInputAFloat.h"
#include "uWHBL.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Replaces the box's whole content the way a user would: focus, select all, Delete, then type key
// by key, so any filtering the edit applies to typed keys takes part; an empty text leaves the box
// blank.
void retype(NumberEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

// Once registered with QDesktopServices::setUrlHandler under the slot name "open", it receives
// each URL of that scheme the program asks to open and records it instead of starting a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in call order with repeats, so three clicks that lead to one site give three entries.
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

// init() gives every test function a fresh program folder and database plus a recorder of shown
// messages, and cleanup() drops them again.
class TestSmallDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void ratesSavedIntoTheOneRow();
    void ratesCreateTheRowOfAnEmptyTable();
    void enterMovesBetweenRatesWithoutSaving();
    void rateSaveFailureKeepsDialogOpen();
    void rateLoadFailureShowsNoDialog();

    void decimalPromptOkKeepsValue_data();
    void decimalPromptOkKeepsValue();
    void decimalPromptCancelAfterTyping();
    void decimalPromptBlankIsZero();

    void splashClosesItselfAfterTwoSeconds();
    void aboutShowsVersionAndOpensWebsite();

private:
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestSmallDialogs::init()
{
    // A folder or database that could not be made fails init(), so the test function does not run
    // against a half-built fixture.
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    // Made after the folder, so messages raised while the database is built are not recorded and
    // each test starts with none.
    m_messages = std::make_unique<MessageRecorder>();
}

void TestSmallDialogs::cleanup()
{
    // Reverse order of creation: the recorder puts the previous message hook back before the
    // folder restores the global DM and AppPath.
    m_messages.reset();
    m_app.reset();
}

void TestSmallDialogs::ratesSavedIntoTheOneRow()
{
    // Known rates in the single row; EUR at 0 checks that zero is shown as "0.00".
    QVERIFY(m_app->exec("Update TWHBL set USD=681.5, HKD=87.25, EUR=0"));
    QStringList shown;
    bool focusStartsInUsd = false;
    // The watch is armed before EditWHBL() runs the dialog modally; its steps run once the dialog
    // is the active modal widget, and what they read is kept in locals to be checked after exec
    // returns.
    WhenModal<TfrmWHBL>([&](TfrmWHBL* f) {
        shown = {f->EditUSD->text(), f->EditHKD->text(), f->EditEUR->text()};
        focusStartsInUsd = f->focusWidget() == f->EditUSD;
        retype(f->EditUSD, "712.34");
        retype(f->EditEUR, "");
        retype(f->EditHKD, "91.2");
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
    });
    QVERIFY(EditWHBL());
    // Rates are shown with two decimals: 681.5 becomes "681.50" and 0 becomes "0.00".
    QCOMPARE(shown, (QStringList{"681.50", "87.25", "0.00"}));
    QVERIFY(focusStartsInUsd);
    // Still exactly one row: saving updates it rather than adding one.
    QCOMPARE(m_app->count("TWHBL"), 1);
    QCOMPARE(m_app->value("Select USD from TWHBL").toDouble(), 712.34);
    QCOMPARE(m_app->value("Select HKD from TWHBL").toDouble(), 91.2);
    QCOMPARE(m_app->value("Select EUR from TWHBL").toDouble(), 0.0);   // a blank box stores 0
    QCOMPARE(m_messages->size(), 0);
}

void TestSmallDialogs::ratesCreateTheRowOfAnEmptyTable()
{
    // With no row at all, ReadyData must still succeed, leave the boxes empty and let SaveData
    // create the row.
    QVERIFY(m_app->exec("Delete from TWHBL"));
    TfrmWHBL f;
    QVERIFY(f.ReadyData());
    QCOMPARE(f.EditUSD->text(), QString());
    f.EditUSD->setText("700");
    f.EditHKD->setText("90.5");
    // Without showing the dialog, a successful SaveData sets its result to Accepted.
    QVERIFY(f.SaveData());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(m_app->count("TWHBL"), 1);
    QCOMPARE(m_app->value("Select HKD from TWHBL").toDouble(), 90.5);

    // Saving again updates that row instead of adding another.
    TfrmWHBL again;
    QVERIFY(again.ReadyData());
    // The created row loads back formatted, "700" shown as "700.00".
    QCOMPARE(again.EditUSD->text(), QStringLiteral("700.00"));
    again.EditEUR->setText("780");
    QVERIFY(again.SaveData());
    QCOMPARE(m_app->count("TWHBL"), 1);
    QCOMPARE(m_app->value("Select EUR from TWHBL").toDouble(), 780.0);
}

void TestSmallDialogs::enterMovesBetweenRatesWithoutSaving()
{
    bool stillOpen = false;
    bool movedToHkd = false;
    WhenModal<TfrmWHBL>([&](TfrmWHBL* f) {
        retype(f->EditUSD, "1.5");
        // Return in a rate box must only move focus; qWaitFor polls up to 2000 ms until the HKD
        // box has it.
        QTest::keyClick(f->EditUSD, Qt::Key_Return);
        movedToHkd = QTest::qWaitFor([&] { return QApplication::focusWidget() == f->EditHKD; }, 2000);
        QTest::keyClick(f->EditHKD, Qt::Key_Return);
        // Return in the last box must not save either; the 20 ms wait lets posted events run
        // before visibility is read.
        QTest::keyClick(f->EditEUR, Qt::Key_Return);
        QTest::qWait(20);
        stillOpen = f->isVisible();
        f->reject();
    });
    // EditWHBL() gives true here even after Cancel; in these tests it gives false only when the
    // rates cannot be loaded.
    QVERIFY(EditWHBL());
    QVERIFY(stillOpen);
    QVERIFY(movedToHkd);
    QCOMPARE(m_app->value("Select USD from TWHBL").toDouble(), 0.0);
}

void TestSmallDialogs::rateSaveFailureKeepsDialogOpen()
{
    // Statements matching this pattern fail, so loading the rates still works while the save
    // fails.
    m_app->dm().SetFailPattern("Update TWHBL");
    bool stillOpen = false;
    QString typed;
    WhenModal<TfrmWHBL>([&](TfrmWHBL* f) {
        retype(f->EditUSD, "650");
        QTest::mouseClick(f->cmdSave, Qt::LeftButton);
        // Read straight after the click: a failed save must keep the dialog open with the typed
        // "650" so the user can try again.
        stillOpen = f->isVisible();
        typed = f->EditUSD->text();
        f->reject();
    });
    QVERIFY(EditWHBL());
    // Cleared as soon as the dialog call returns, so the lookups below run normally.
    m_app->dm().SetFailPattern({});
    QVERIFY(stillOpen);
    QCOMPARE(typed, QStringLiteral("650"));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("保存数据发生错误！")});
    QCOMPARE(m_app->value("Select USD from TWHBL").toDouble(), 0.0);
}

void TestSmallDialogs::rateLoadFailureShowsNoDialog()
{
    // This pattern matches the loading statement as well, so the dialog must never appear.
    m_app->dm().SetFailPattern("TWHBL");
    bool dialogShown = false;
    // Armed only to notice a dialog that should not come; unused, it stops at its time limit or
    // when this test ends.
    WhenModal<TfrmWHBL>([&](TfrmWHBL* f) {
        dialogShown = true;
        f->reject();
    });
    QVERIFY(!EditWHBL());
    // Lets pending events run, so a dialog that came late would still set dialogShown.
    QTest::qWait(50);
    m_app->dm().SetFailPattern({});
    QVERIFY(!dialogShown);
    QCOMPARE(m_messages->texts(), QStringList{Msg::ReadDbError});
}

// Each row gives a mask, a starting value and the text expected in the box; the decimals shown
// follow the mask, so "999999.9999" shows 0.1234 as "0.1234" and "9999999.99" shows 1234.5 as
// "1234.50".
void TestSmallDialogs::decimalPromptOkKeepsValue_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("start price keeps four decimals") << "999999.9999" << 0.1234 << "0.1234";
    QTest::newRow("fee with two") << "9999999.99" << 1234.5 << "1234.50";
    QTest::newRow("masked form") << "9999999.99;1;_" << 88.0 << "88.00";
}

void TestSmallDialogs::decimalPromptOkKeepsValue()
{
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, shown);
    // The same text is expected as both the window title and the label.
    const QString prompt = QStringLiteral("请输入新的起拍价格(以万为单位，如果是千，则为小数 比如 0.5000为五千)：");
    QString text, caption, label;
    WhenModal<TfrmInputAFloat>([&](TfrmInputAFloat* f) {
        text = f->EditFloat->text();
        caption = f->windowTitle();
        label = f->Label1->text();
        QTest::keyClick(f->EditFloat, Qt::Key_Return);   // Enter confirms
    });
    // InputAFloat writes through v; Enter with no edits must give back the starting value.
    double v = value;
    QVERIFY(InputAFloat(prompt, mask, v));
    QCOMPARE(text, shown);
    QCOMPARE(caption, prompt);
    QCOMPARE(label, prompt);
    QCOMPARE(v, value);
}

void TestSmallDialogs::decimalPromptCancelAfterTyping()
{
    WhenModal<TfrmInputAFloat>([](TfrmInputAFloat* f) {
        retype(f->EditFloat, "0.5");
        QTest::keyClick(f->EditFloat, Qt::Key_Escape);
    });
    double v = 2.0;
    QVERIFY(!InputAFloat(QStringLiteral("请输入新的佣金："), QStringLiteral("9999999.99"), v));
    QCOMPARE(v, 0.5);   // overwritten, and the caller ignores it on false

    // Cancel without typing leaves the variable at 3.25, unlike the Escape case above, where the
    // typed 0.5 had already reached v.
    WhenModal<TfrmInputAFloat>([](TfrmInputAFloat* f) { QTest::mouseClick(f->cmdCancel, Qt::LeftButton); });
    double w = 3.25;
    QVERIFY(!InputAFloat(QStringLiteral("请输入新的图录费："), QStringLiteral("9999999.99"), w));
    QCOMPARE(w, 3.25);
}

void TestSmallDialogs::decimalPromptBlankIsZero()
{
    WhenModal<TfrmInputAFloat>([](TfrmInputAFloat* f) {
        retype(f->EditFloat, "");
        QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    });
    // Blank box and OK: InputAFloat returns true and 12.0 becomes 0.0.
    double v = 12.0;
    QVERIFY(InputAFloat(QStringLiteral("请输入新的佣金："), QStringLiteral("9999999.99"), v));
    QCOMPARE(v, 0.0);
}

void TestSmallDialogs::splashClosesItselfAfterTwoSeconds()
{
    // Started before the splash is built, so the elapsed time includes its setup.
    QElapsedTimer clock;
    clock.start();
    TfrmInitSys splash;
    QCOMPARE(splash.size(), QSize(400, 263));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    // Nothing closes the splash from outside; exec returns only when it closes itself.
    splash.exec();
    const qint64 elapsed = clock.elapsed();
    // At least two seconds and below five, with the measured time printed on failure.
    QVERIFY2(elapsed >= 2000 && elapsed < 5000, qPrintable(QString::number(elapsed)));
    QVERIFY(!splash.isVisible());
    QVERIFY(splash.FadeSteps() > 10);
    // After this many steps the picture has fully come through.
    const QImage shown = splash.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = splash.imgSrc.convertToFormat(QImage::Format_RGB32);
    for (const QPoint p : {QPoint(10, 10), QPoint(200, 240), QPoint(320, 158)})
        QVERIFY(qAbs(qRed(shown.pixel(p)) - qRed(picture.pixel(p))) <= 3);
}

void TestSmallDialogs::aboutShowsVersionAndOpensWebsite()
{
    // SysPara is a global; it is saved here and put back after the About box.
    const TSysPara saved = SysPara;
    SysPara.ClientVerExd = QStringLiteral("2024.06.01");
    UrlCatcher catcher;
    // Every https URL the About box opens goes to the catcher.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");

    // The website comes from the program folder's settings when it is set there.
    QDir().mkpath(m_app->file("Help"));
    QFile ini(m_app->file("Help/About.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Written under the fixture's program folder, which TestAppDir made the current AppPath.
    ini.write("[About]\r\nWebsite=https://auction.test/help\r\n");
    ini.close();

    QString version;
    bool phoneLineShown = false;
    WhenModal<TfrmAbout>([&](TfrmAbout* f) {
        version = f->Label3->text();
        phoneLineShown = f->lblPhone->isVisible() && f->lblPhone->text().startsWith(QStringLiteral("电话/传真"));
        QTest::mouseClick(f->lblWebsite, Qt::LeftButton);
        QTest::mouseClick(f->lblRights, Qt::LeftButton);
        QTest::mouseClick(f->lblPhone, Qt::LeftButton);
        QTest::mouseClick(f->cmdClose, Qt::LeftButton);
    });
    QVERIFY(ShowAbout());
    // Undone before the comparisons, since a failing QCOMPARE returns at once and would leave the
    // handler and SysPara changed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    SysPara = saved;

    // The label puts the "版本 V " prefix before the ClientVerExd value.
    QCOMPARE(version, QStringLiteral("版本 V 2024.06.01"));
    QVERIFY(phoneLineShown);
    // The rights notice, the telephone line and the website line all lead to the website.
    const QUrl site("https://auction.test/help");
    QCOMPARE(catcher.urls, (QList<QUrl>{site, site, site}));
}

// Builds the QApplication the widgets need and runs every private slot in order; the moc include
// is needed because Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestSmallDialogs)
#include "test_smalldialogs.moc"
