// Paddle self-selection on the second screen, driven through DisplayWork.Txt as the registration
// editor drives it.

#include "gbktext.h"
#include "handoffreader.h"
#include "secondscreen.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "twoscreens.h"
#include "uAutoSelectHP.h"
#include "uRegisterEdit.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

namespace {

// Resolves a hand-off file name to its path through HandOffRead, so the tests look in the same
// place the window reads from.
QString workFile(const char* name)
{
    return HandOffRead::WorkFile(name);
}

// Writes one request line in GBK to the display work file, as the registration editor does. The
// window consumes the file, so tests wait for the file to vanish before checking the result.
void request(const QString& text)
{
    WriteGbkLines(workFile(HandOffRead::DisplayWorkFile), {text});
}


// The window's controls, found by their object names.
class Controls : public ControlFinder {
public:
    using ControlFinder::ControlFinder;
    // Every test checks this before using the fields below.
    bool ok() const { return missing.isEmpty(); }

    // The fields are filled in declaration order from the window given to the constructor and
    // cannot be re-pointed, so a Controls describes one window only. Build a new one after
    // reopening.
    QTableWidget* const GridHP = named<QTableWidget>("GridHP");
    QLabel* const Label1 = named<QLabel>("Label1");
    QLabel* const Label2 = named<QLabel>("Label2");
    QLabel* const lblHP = named<QLabel>("lblHP");
    QLabel* const lblHint = named<QLabel>("lblHint");
    QPushButton* const cmdZA = named<QPushButton>("cmdZA");
    QPushButton* const cmdStart = named<QPushButton>("cmdStart");
    QPushButton* const cmdStop = named<QPushButton>("cmdStop");
    QPushButton* const cmdEnsure = named<QPushButton>("cmdEnsure");
    // The timer that drives the random draw. Tests mostly call TimerRandoamTimer themselves so
    // each step is under their control, and use this object only to see whether the draw is
    // running.
    QTimer* const TimerRandoam = named<QTimer>("TimerRandoam");
};

} // namespace

// Each test starts from init's database and a closed selection window; cleanup closes whatever a
// test left open.
class TestAutoSelectHP : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensOnSecondScreenWithoutFocus();
    void gridHoldsFreePaddlesOnly();
    void randomDrawLandsOnFilledCells();
    void confirmWritesChoiceAndGoesIdle();
    void failedWriteKeepsSelection();
    void noFreePaddle();
    void newRequestRebuildsAndInitGoesIdle();
    void garbageRequestIsIgnored_data();
    void garbageRequestIsIgnored();
    void fontSizeFitsTheCell();
    void closesWithTheEditorThatAskedForIt();

private:
    // Temporary application folder with its database, created in init and destroyed last in
    // cleanup.
    std::unique_ptr<TestAppDir> m_app;
    // Captures the window's messages so tests can compare their texts and count them.
    std::unique_ptr<MessageRecorder> m_messages;
    // ID of announcement GG-9, the one the free-paddle list is built for in most tests.
    int m_pub = 0;
    // Opens or reuses the selection window and waits for it to be exposed. Null means it did not
    // appear, which the callers turn into a failure.
    TfrmAutoSelectHP* open();
};

// Drives the window through two real registration editors with their hooks stubbed, then puts the
// saved hooks back at the end.
void TestAutoSelectHP::closesWithTheEditorThatAskedForIt()
{
    TRegisterEditHooks& h = RegisterEditHooks();
    const TRegisterEditHooks saved = h;
    // Forcing the second screen and stubbing the mouse confinement keeps the editor from clipping
    // the real pointer during the test.
    h.UseScreen2 = [] { return true; };
    h.SetFBL = [] {};
    h.ReadySelectHP = [] { ReadySelectHP(); };
    // Both confinement hooks share one empty lambda.
    h.ConfineToDual = h.ConfineToPrimary = [] {};
    h.SelectWindowStartMs = 0;
    // Answers the editor's announcement picker with m_pub and its code and reports success, so no
    // dialog blocks the test.
    h.SelectPub = [this](QWidget*, int& id, QString& code) {
        id = m_pub;
        code = QStringLiteral("GG-9");
        return true;
    };
    // Both editors are made the same way, so the only difference between them is which one presses
    // its buttons.
    auto* asking = new TfrmRegisterEdit(-1);
    auto* other = new TfrmRegisterEdit(-1);
    QVERIFY(asking->ReadyData() && other->ReadyData());
    // Deleting on close makes each close free its editor.
    asking->setAttribute(Qt::WA_DeleteOnClose);
    other->setAttribute(Qt::WA_DeleteOnClose);
    asking->show();
    other->show();
    // Only the asking editor presses its two buttons, and the selection window must exist
    // afterwards, so these presses are what open it.
    Child<QAbstractButton>(*asking, "SpeedButton1")->click();
    Child<QAbstractButton>(*asking, "SpeedButton4")->click();
    QVERIFY(TfrmAutoSelectHP::Instance());

    // An editor whose bidder did not choose leaves it; the one whose bidder did takes it along.
    other->close();
    // A short wait gives any deferred reaction to the other editor's close time to run before the
    // window is checked again.
    QTest::qWait(50);
    QVERIFY(TfrmAutoSelectHP::Instance());
    asking->close();
    // Polled, because the window may close only after the event loop runs.
    QTRY_VERIFY(!TfrmAutoSelectHP::Instance());
    QVERIFY(!SelectHPWindowOpen);
    h = saved;
}

void TestAutoSelectHP::init()
{
    // Shared globals are reset first so flags such as SelectHPWindowOpen do not carry over from
    // the previous test.
    ResetSharedState();
    // The company name the idle window shows in Label1.
    SysPara.EntName = QStringLiteral("泰和拍卖有限公司");
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_messages = std::make_unique<MessageRecorder>();
    // insert returns the new row's ID. Announcement GG-10 below is the other one, whose
    // registrations must not affect GG-9's list.
    m_pub = m_app->insert(QStringLiteral("insert into TPubMain (PubCode) values ('GG-9')")).toInt();
    const int other = m_app->insert(QStringLiteral("insert into TPubMain (PubCode) values ('GG-10')")).toInt();
    // Paddles 1..13; 12 is switched off; 3 is registered here, 5 only for another announcement,
    // and one registration has no paddle yet.
    for (int code = 1; code <= 13; ++code)
        m_app->insert(QStringLiteral("insert into THP (HPCode, UseStu) values (?, ?)"), {code, code == 12 ? 0 : 1});
    // With these rows GG-9's free list is 1, 2 and 4 to 11. Paddle 12 is off, 3 and 13 are taken
    // here, 5 is taken only under GG-10, and the registration with a NULL paddle takes nothing.
    // That gives the ten codes gridHoldsFreePaddlesOnly expects.
    m_app->insert(QStringLiteral("insert into TRegisterMain (PubID, HPCode) values (?, 3)"), {m_pub});
    m_app->insert(QStringLiteral("insert into TRegisterMain (PubID, HPCode) values (?, NULL)"), {m_pub});
    m_app->insert(QStringLiteral("insert into TRegisterMain (PubID, HPCode) values (?, 5)"), {other});
    m_app->insert(QStringLiteral("insert into TRegisterMain (PubID, HPCode) values (?, 13)"), {m_pub});
}

void TestAutoSelectHP::cleanup()
{
    // Closing here and waiting for the instance to disappear keeps a window from one test reaching
    // into the next.
    if (TfrmAutoSelectHP* w = TfrmAutoSelectHP::Instance())
        w->close();
    QTRY_VERIFY(!TfrmAutoSelectHP::Instance());
    QVERIFY(!SelectHPWindowOpen);
    // The recorder goes before the app folder, reversing the order in which init created them.
    m_messages.reset();
    m_app.reset();
}

TfrmAutoSelectHP* TestAutoSelectHP::open()
{
    // ReadySelectHP is the entry point the editor hook also calls. A second call returns the
    // existing window, as opensOnSecondScreenWithoutFocus checks.
    ReadySelectHP();
    TfrmAutoSelectHP* w = TfrmAutoSelectHP::Instance();
    if (w && !QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

void TestAutoSelectHP::opensOnSecondScreenWithoutFocus()
{
    // An active window of the test's own, so the check that the selection window leaves activation
    // alone means something.
    QWidget editor;
    editor.setGeometry(50, 50, 300, 200);
    editor.show();
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));

    QVERIFY(UseScreen2());
    QVERIFY(Screen2Attached);
    TfrmAutoSelectHP* w = open();
    QVERIFY(w);
    const Controls c(w);
    QVERIFY(c.ok());
    QVERIFY(SelectHPWindowOpen);
    // Screen B lies to the right of the 1280-pixel-wide primary A, so the window fills B from x
    // 1280 at 1024 x 768.
    QCOMPARE(w->geometry(), QRect(1280, 0, 1024, 768));
    QCOMPARE(w->screen()->name(), QStringLiteral("B"));
    QCOMPARE(w->windowTitle(), QStringLiteral("竞买人主动选号窗口"));
    // Polled because activation changes arrive through the event loop.
    QTRY_COMPARE(QApplication::activeWindow(), &editor);
    // A second call does not open a second window.
    ReadySelectHP();
    QCOMPARE(TfrmAutoSelectHP::Instance(), w);
    // Only the background until the first request.
    QVERIFY(!c.GridHP->isVisible());
    QVERIFY(!c.Label1->isVisible());
    QCOMPARE(c.Label1->text(), QStringLiteral("泰和拍卖有限公司"));
    // The mouse may reach the second screen while the bidder chooses.
    QCOMPARE(DualScreenRect, QRect(0, 0, 2304, 1024));
    QCOMPARE(PrimaryScreenRect, QRect(0, 0, 1280, 1024));
}

void TestAutoSelectHP::gridHoldsFreePaddlesOnly()
{
    TfrmAutoSelectHP* w = open();
    QVERIFY(w);
    const Controls c(w);
    QVERIFY(c.ok());
    // Asks for GG-9's grid through the work file, as the editor would; the file's removal shows it
    // was read.
    request(QString::number(m_pub));
    QTRY_VERIFY(!QFile::exists(workFile(HandOffRead::DisplayWorkFile)));
    QVERIFY(c.GridHP->isVisible());
    QVERIFY(!c.lblHP->isVisible());
    QVERIFY(!c.Label1->isVisible());
    QVERIFY(c.cmdEnsure->isVisible());
    // 1..13 without 12 (off), 3 and 13 (registered here): 10 paddles in a 4 x 4 grid.
    const QStringList expected = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5"),
                                  QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                                  QStringLiteral("10"), QStringLiteral("11")};
    QCOMPARE(w->Codes(), expected);
    // Ten paddles fit a 4 x 4 grid. The codes fill it row by row, so cell (r, col) holds code
    // number r * 4 + col, and the six cells past the tenth have no item.
    QCOMPARE(c.GridHP->rowCount(), 4);
    QCOMPARE(c.GridHP->columnCount(), 4);
    int filled = 0;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) {
            const QTableWidgetItem* it = c.GridHP->item(r, col);
            const int i = r * 4 + col;
            if (i < expected.size()) {
                QVERIFY(it);
                QCOMPARE(it->text(), expected.at(i));
                ++filled;
            } else {
                QVERIFY(!it);
            }
        }
    QCOMPARE(filled, 10);
    // Square cells from the grid's height: (720 - 12) div 4.
    QCOMPARE(c.GridHP->rowHeight(0), 177);
    QCOMPARE(c.GridHP->columnWidth(0), 177);
    QCOMPARE(c.GridHP->width(), 4 * 180);

    // Unfilled cells draw nothing: a cell of the last row past the paddles shows the grid colour only.
    const QImage shot = c.GridHP->grab().toImage();
    // The grid's background colour, which an unfilled cell must show.
    const QColor gridColor(164, 209, 90);
    const QRect empty = c.GridHP->visualRect(c.GridHP->model()->index(3, 3));
    bool onlyBackground = true;
    // Every third pixel is sampled, four pixels in from each edge of the cell so the grid lines
    // are not counted.
    for (int y = empty.top() + 4; y < empty.bottom() - 4; y += 3)
        for (int x = empty.left() + 4; x < empty.right() - 4; x += 3)
            if (shot.pixelColor(x, y) != gridColor)
                onlyBackground = false;
    QVERIFY(onlyBackground);

    // A click on a paddle shows it as chosen.
    const QRect cell = c.GridHP->visualRect(c.GridHP->model()->index(1, 2));
    // Cell (1, 2) is item 1 * 4 + 2 = 6 in row order, which is code 8.
    QTest::mouseClick(c.GridHP->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w->CurrentCode(), QStringLiteral("8"));
    QCOMPARE(c.lblHint->text(), QStringLiteral("已选中[8]号"));
}

void TestAutoSelectHP::randomDrawLandsOnFilledCells()
{
    TfrmAutoSelectHP* w = open();
    QVERIFY(w);
    const Controls c(w);
    QVERIFY(c.ok());
    // ShowSelection builds the grid directly, without the work file.
    w->ShowSelection(m_pub);
    // Starting the draw hides the grid behind the large single-paddle label and swaps which of
    // Start and Stop can be pressed.
    c.cmdStart->click();
    QVERIFY(c.TimerRandoam->isActive());
    QVERIFY(!c.GridHP->isVisible());
    QVERIFY(c.lblHP->isVisible());
    QVERIFY(!c.cmdStart->isEnabled());
    QVERIFY(c.cmdStop->isEnabled());
    QSet<QString> seen;
    // Each step must land on one of the ten codes, never on one of the six empty cells, and the
    // label must show what was drawn. More than five distinct codes over 300 steps shows the draw
    // moves, without fixing its distribution.
    for (int i = 0; i < 300; ++i) {
        w->TimerRandoamTimer();
        const QString code = w->CurrentCode();
        QVERIFY2(w->Codes().contains(code), qPrintable(code));
        QCOMPARE(c.lblHP->text(), code);
        seen.insert(code);
    }
    QVERIFY(seen.size() > 5);
    // Stopping leaves the last drawn code as the choice, shown in the hint as for a click.
    c.cmdStop->click();
    QVERIFY(!c.TimerRandoam->isActive());
    QCOMPARE(c.lblHint->text(), QStringLiteral("已选中[") + w->CurrentCode() + QStringLiteral("]号"));
    // Back to choosing by hand.
    c.cmdZA->click();
    QVERIFY(c.GridHP->isVisible());
    QVERIFY(!c.lblHP->isVisible());
}

void TestAutoSelectHP::confirmWritesChoiceAndGoesIdle()
{
    TfrmAutoSelectHP* w = open();
    QVERIFY(w);
    const Controls c(w);
    QVERIFY(c.ok());
    w->ShowSelection(m_pub);
    // Cell (2, 1) is item 2 * 4 + 1 = 9, code 11, which lands in the selected-paddle file followed
    // by CR LF.
    c.GridHP->setCurrentCell(2, 1);
    c.cmdEnsure->click();
    QCOMPARE(ReadAllBytes(workFile(HandOffRead::HPSelectedFile)), QByteArray("11\r\n"));
    // After a good confirmation the window falls back to its idle face: grid and confirm button
    // hidden, the two labels shown, and no message.
    QVERIFY(!c.GridHP->isVisible());
    QVERIFY(!c.cmdEnsure->isVisible());
    QVERIFY(c.Label1->isVisible());
    QVERIFY(c.Label2->isVisible());
    QCOMPARE(m_messages->size(), 0);
}

void TestAutoSelectHP::failedWriteKeepsSelection()
{
    TfrmAutoSelectHP* w = open();
    QVERIFY(w);
    const Controls c(w);
    QVERIFY(c.ok());
    // No cell is clicked, so the first code, 1, is the current choice, and the second, successful
    // confirmation writes it.
    w->ShowSelection(m_pub);
    // A folder in the way of the file makes the write fail.
    QVERIFY(QDir().mkpath(workFile(HandOffRead::HPSelectedFile)));
    c.cmdEnsure->click();
    // A failed write reports one message and leaves the grid and confirm button up so the bidder
    // can try again.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("存储临时数据文件发生错误！")});
    QVERIFY(c.GridHP->isVisible());
    QVERIFY(c.cmdEnsure->isVisible());
    // Removing the folder lets the same click succeed.
    QVERIFY(QDir().rmdir(workFile(HandOffRead::HPSelectedFile)));
    c.cmdEnsure->click();
    QCOMPARE(ReadAllBytes(workFile(HandOffRead::HPSelectedFile)), QByteArray("1\r\n"));
}

void TestAutoSelectHP::noFreePaddle()
{
    // With every paddle switched off the grid shrinks to a single cell with no item. The draw then
    // yields an empty label, and confirming writes no file.
    QVERIFY(m_app->exec(QStringLiteral("update THP set UseStu=0")));
    TfrmAutoSelectHP* w = open();
    QVERIFY(w);
    const Controls c(w);
    QVERIFY(c.ok());
    w->ShowSelection(m_pub);
    QCOMPARE(c.GridHP->rowCount(), 1);
    QCOMPARE(c.GridHP->columnCount(), 1);
    QVERIFY(!c.GridHP->item(0, 0));
    c.cmdStart->click();
    w->TimerRandoamTimer();
    QCOMPARE(c.lblHP->text(), QString());
    c.cmdEnsure->click();
    QVERIFY(!QFile::exists(workFile(HandOffRead::HPSelectedFile)));

    // Nor does a paddle drawn for an earlier grid stay on show once none is free.
    QVERIFY(m_app->exec(QStringLiteral("update THP set UseStu=1")));
    w->ShowSelection(m_pub);
    c.cmdStart->click();
    w->TimerRandoamTimer();
    QVERIFY(!c.lblHP->text().isEmpty());
    c.cmdStop->click();
    QVERIFY(m_app->exec(QStringLiteral("update THP set UseStu=0")));
    w->ShowSelection(m_pub);
    c.cmdStart->click();
    w->TimerRandoamTimer();
    QVERIFY(c.lblHP->isVisible());
    QCOMPARE(c.lblHP->text(), QString());
    c.cmdEnsure->click();
    QVERIFY(!QFile::exists(workFile(HandOffRead::HPSelectedFile)));
}

void TestAutoSelectHP::newRequestRebuildsAndInitGoesIdle()
{
    TfrmAutoSelectHP* w = open();
    QVERIFY(w);
    const Controls c(w);
    QVERIFY(c.ok());
    // First the GG-9 grid of ten codes.
    request(QString::number(m_pub));
    QTRY_VERIFY(c.GridHP->isVisible());
    QCOMPARE(w->Codes().size(), 10);
    // Another announcement: 5 is taken there, 3 and 13 are free.
    request(QStringLiteral("2"));
    QTRY_COMPARE(w->Codes().size(), 11);
    QVERIFY(!w->Codes().contains(QStringLiteral("5")));
    // INIT returns the window to its idle face, hiding the grid and the hint.
    request(QStringLiteral("INIT"));
    QTRY_VERIFY(c.Label1->isVisible());
    QVERIFY(!c.GridHP->isVisible());
    QVERIFY(!c.lblHint->isVisible());
}

void TestAutoSelectHP::garbageRequestIsIgnored_data()
{
    // Contents that are not an announcement ID: an SQL fragment, a word, nothing at all, and bytes
    // that are not GBK text.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("injection") << QByteArray("1) or (1=1\r\n");
    QTest::newRow("word") << QByteArray("hello\r\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("binary") << QByteArray("\xFF\x00\xFE", 3);
}

void TestAutoSelectHP::garbageRequestIsIgnored()
{
    QFETCH(QByteArray, content);
    TfrmAutoSelectHP* w = open();
    QVERIFY(w);
    const Controls c(w);
    QVERIFY(c.ok());
    request(QString::number(m_pub));
    QTRY_VERIFY(c.GridHP->isVisible());
    // Written as raw bytes rather than GBK lines so the malformed contents reach the window
    // unchanged.
    QVERIFY(WriteFileAtomic(workFile(HandOffRead::DisplayWorkFile), content));
    // The file is still consumed, but the grid stays as it was and no message appears.
    QTRY_VERIFY(!QFile::exists(workFile(HandOffRead::DisplayWorkFile)));
    QVERIFY(c.GridHP->isVisible());
    QCOMPARE(w->Codes().size(), 10);
    QCOMPARE(m_messages->size(), 0);
}

void TestAutoSelectHP::fontSizeFitsTheCell()
{
    // A window built directly, without ReadySelectHP, since only GetFontSize is exercised.
    TfrmAutoSelectHP w;
    const int side = 100;
    const int size = w.GetFontSize(QStringLiteral("888"), side);
    // Mirrors the point-to-pixel conversion at 96 dpi with rounding: 12 points gives (1152 + 36) /
    // 72 = 16 pixels. A size fits when both the text's advance and the font's height stay within
    // the side.
    auto fits = [&](int points) {
        QFont f(QStringLiteral("黑体"));
        f.setPixelSize((points * 96 + 36) / 72);
        const QFontMetrics fm(f);
        return fm.horizontalAdvance(QStringLiteral("888")) <= side && fm.height() <= side;
    };
    // GetFontSize must return the largest size that fits, so one point more must not fit.
    QVERIFY(size > 8 && size < 200);
    QVERIFY(fits(size));
    QVERIFY(!fits(size + 1));
    // The result is clamped to 8 to 200 points. Text far too long for a 20-pixel cell gets 8, and
    // a single digit in a 5000-pixel cell gets 200.
    QCOMPARE(w.GetFontSize(QStringLiteral("12345678901234567890"), 20), 8);
    QCOMPARE(w.GetFontSize(QStringLiteral("1"), 5000), 200);
}

// Runs the tests on the two-screen desktop whose screens A and B the tests name.
PM_TWO_SCREEN_TEST_MAIN(TestAutoSelectHP)
#include "test_autoselecthp.moc"
