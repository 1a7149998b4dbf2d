// The registration editor as staff use it: pickers answered by the test, messages recorded, the
// paddle answered through the hand-off file as the self-selection window writes it, and pictures
// from a file and from SANE's test scanner.
#include "gbktext.h"
#include "paddlechoice.h"
#include "sanescan.h"
#include "scandialogs.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uPubResSelect.h"
#include "uRegisterEdit.h"
#include "uRegZGEnsureEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "notifier.h"
#include "numberedit.h"

namespace {

// Drives the registration editor, opened through EditARegister and clicked through its named
// buttons. init seeds two bidders, one announcement with two lots, and paddles 5 and 7. It points
// the editor's hooks (clock, pickers, picture file, screens, mouse confinement) at test state, so
// the pickers answer from fields such as m_nextBidders and m_pickPub. MessageRecorder records the
// editor's messages and answers its questions; the notice question gets No unless a test says
// otherwise. The paddle hand-off goes through PaddleChoice's files, and scanning uses SANE's test
// backend configured in a temporary directory. Dec2026 is the fixed clock behind the bill number
// BM202612-0001.
const QDateTime Dec2026(QDate(2026, 12, 5), QTime(10, 30));

// The editors open now, oldest first.
QList<TfrmRegisterEdit*> OpenEditors()
{
    // Only visible editors count, so an editor that has closed but is not yet deleted drops out.
    QList<TfrmRegisterEdit*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TfrmRegisterEdit*>(w); e && e->isVisible())
            out.append(e);
    return out;
}

TfrmRegisterEdit* Open(int id)
{
    // EditARegister's result is not used. The new editor is the one visible afterwards that was
    // not visible before. Null means no editor opened, as when the registration cannot be read.
    const QList<TfrmRegisterEdit*> before = OpenEditors();
    EditARegister(id, nullptr);
    for (TfrmRegisterEdit* e : OpenEditors())
        if (!before.contains(e))
            return e;
    return nullptr;
}

void Click(QWidget& editor, const char* name)
{
    // QAbstractButton covers push buttons and check boxes alike. click() fires the button without
    // needing focus or a mouse position. qFatal ends the run on a wrong name instead of
    // dereferencing null.
    QAbstractButton* b = editor.findChild<QAbstractButton*>(QLatin1String(name));
    if (!b)
        qFatal("no button %s", name);
    b->click();
}

QString Text(QWidget& editor, const char* name)
{
    return Child<QLineEdit>(editor, name)->text();
}

} // namespace

class TestRegisterEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void saveChecksInOrderThenStoresEverything();
    void depositEqualToTheLotsSavesWithoutWarning();
    void depositOfEveryLotIsTheAnnouncementsLargest();
    void anotherAnnouncementDropsTheListedLots();
    void yesToTheNoticeQuestionOpensTheSavedRegistrationsNotice();
    void jointBidderEqualToMainBidderIsRefused();
    void failedSaveStaysOpenAndStoresNothing();
    void closingAsksOnlyForAnUnsavedNewRegistration();
    void paddleChosenOnSecondScreenReachesOnlyTheEditorThatAsked();
    void pictureFromFileIsStoredAfterSave();
    void scannedPictureReachesTheBoxAndCancelLeavesIt();

private:
    // A new registration's editor with the bidder and the announcement chosen.
    TfrmRegisterEdit* OpenForBidderAndPub();

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_messages;
    QTemporaryDir m_sane;
    // IDs of the rows init seeds, used by the hooks and by the checks.
    int m_bidder = -1, m_other = -1, m_pub = -1, m_lotA = -1, m_lotB = -1;
    int m_pickPub = -1;   // what the announcement picker answers
    QString m_pickPubCode;
    int m_bidderPicks = 0;
    // The IDs the bidder picker hands out, first in first out. An empty queue makes the picker
    // report no choice.
    QList<int> m_nextBidders;
    // How often the editor asked to hold the mouse to the operator's screen or to both screens.
    int m_confinedPrimary = 0, m_confinedDual = 0;
    QString m_pictureFile;
};

void TestRegisterEdit::initTestCase()
{
    // The test scanner only, with the delivered settings of its pages.
    QVERIFY(m_sane.isValid());
    // A dll.conf naming only "test" restricts SANE to its test backend. test.conf sets one gray
    // device and its page geometry in millimetres.
    QFile dll(m_sane.filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    QFile conf(m_sane.filePath(QStringLiteral("test.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("number_of_devices 1\nmode Gray\ndepth 8\nresolution 50.0\ntest-picture \"Solid white\"\n"
               "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n"
               "resolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n");
    conf.close();
    // SANE_CONFIG_DIR is set once for the whole run, before any test opens a scanner.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_sane.path()));
}

void TestRegisterEdit::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_messages = std::make_unique<MessageRecorder>();
    // No to the notice question keeps a successful save from opening the notice window.
    m_messages->answerAlways(QStringLiteral("是否立即打印报名资格确认通知书？"), false);
    m_bidder = m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, '张三', 'ZS')").toInt();
    m_other = m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, '李四', 'LS')").toInt();
    m_pub = m_app->insert("Insert into TPubMain (PubCode, PubTitle) values ('G-01', '一号')").toInt();
    m_lotA = m_app->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ErnMoney) values (?, 1, 'A1', '甲', 0.3)",
                           {m_pub}).toInt();
    m_lotB = m_app->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ErnMoney) values (?, 2, 'A2', '乙', 1.25)",
                           {m_pub}).toInt();
    for (int code : {5, 7})
        m_app->exec("Insert into THP (HPCode, UseStu) values (?, 1)", {code});

    TRegisterEditHooks& h = RegisterEditHooks();
    // The fixed clock makes the first bill number BM202612-0001.
    h.Now = [] { return Dec2026; };
    m_nextBidders.clear();
    // The picker returns false once the queue is empty, just as a cancelled picker does.
    h.SelectClient = [this](QWidget*, int& id, QString& name) {
        if (m_nextBidders.isEmpty())
            return false;
        id = m_nextBidders.takeFirst();
        name = m_app->value("select Name from TBuy where ID=?", {id}).toString();
        return true;
    };
    m_pickPub = m_pub;
    m_pickPubCode = QStringLiteral("G-01");
    h.SelectPub = [this](QWidget*, int& id, QString& code) {
        id = m_pickPub;
        code = m_pickPubCode;
        return true;
    };
    // The paddle picker always answers 5.
    h.SelectHP = [](QWidget*, int, QString& paddle) {
        paddle = QStringLiteral("5");
        return true;
    };
    h.ChoosePictureFile = [this](QWidget*) { return m_pictureFile; };
    h.UseScreen2 = [] { return true; };
    h.SetFBL = [] {};
    h.ReadySelectHP = [] {};
    h.SelectWindowStartMs = 0;
    // The confinement counters are reset before each test, so the tests can compare them against
    // counts they captured.
    m_confinedPrimary = m_confinedDual = 0;
    h.ConfineToPrimary = [this] { ++m_confinedPrimary; };
    h.ConfineToDual = [this] { ++m_confinedDual; };
    SelectHPWindowOpen = true;
}

void TestRegisterEdit::cleanup()
{
    // The recorder goes first. The temporary recorder built with true is there to answer the
    // unsaved-data question that new editors ask on close.
    m_messages.reset();
    {
        MessageRecorder leave(true);
        for (TfrmRegisterEdit* e : OpenEditors())
            e->close();
    }
    // Closed editors are deleted later. Running the deferred deletes here makes them gone before
    // the directory is dropped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
}

TfrmRegisterEdit* TestRegisterEdit::OpenForBidderAndPub()
{
    TfrmRegisterEdit* ed = Open(-1);
    if (!ed)
        qFatal("no registration editor");
    m_nextBidders = {m_bidder};
    // SpeedButton3 takes the bidder from the queue, and SpeedButton1 takes the announcement from
    // m_pickPub.
    Click(*ed, "SpeedButton3");
    Click(*ed, "SpeedButton1");
    return ed;
}

void TestRegisterEdit::saveChecksInOrderThenStoresEverything()
{
    TfrmRegisterEdit* ed = Open(-1);
    QVERIFY(ed);
    QVERIFY(ed->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!ed->isModal());
    QCOMPARE(ed->windowTitle(), QStringLiteral("新增报名信息"));
    QCOMPARE(Text(*ed, "EditRegNo"), QStringLiteral("BM202612-0001"));

    // The save checks run in order: bidder, announcement, listed lots, deposit, paddle. Each
    // refusal below appears only after the earlier fields are filled.
    Click(*ed, "cmdSave");
    QCOMPARE(m_messages->last(), QStringLiteral("必须选择报名人！"));
    m_nextBidders = {m_bidder};
    Click(*ed, "SpeedButton3");
    QCOMPARE(Text(*ed, "EditDvpName"), QStringLiteral("张三"));
    Click(*ed, "cmdSave");
    QCOMPARE(m_messages->last(), QStringLiteral("必须选择报名对应的公告！"));
    Click(*ed, "SpeedButton1");
    QCOMPARE(Text(*ed, "EditPubNo"), QStringLiteral("G-01"));

    Child<QCheckBox>(*ed, "chkAllPP")->click();   // untick: only listed lots
    QVERIFY(Child<QWidget>(*ed, "GroupBox1")->isEnabled());
    Click(*ed, "cmdSave");
    QCOMPARE(m_messages->last(), QStringLiteral("您取消了参与所有拍品竞价选项，至少需要选择一条竞价拍品记录！"));

    WhenModal<TfrmPubResSelect>([](TfrmPubResSelect* dlg) {
        Child<QPushButton>(*dlg, "Button1")->click();   // "全选"
        Child<QPushButton>(*dlg, "cmdEnsure")->click();
    });
    Click(*ed, "SpeedButton6");
    QCOMPARE(Child<QTableWidget>(*ed, "DBGridEh1")->rowCount(), 2);

    // 0.5 against a largest lot deposit of 1.25: the warning, and No keeps the editor open.
    Child<NumberEdit>(*ed, "EditEarnestmoney")->setText(QStringLiteral("0.5"));
    m_messages->answerNext(false);
    Click(*ed, "cmdSave");
    QVERIFY(m_messages->last().contains(QStringLiteral("1.25万元")));
    QVERIFY(ed->isVisible());
    // Yes goes on to the paddle check.
    m_messages->answerNext(true);
    Click(*ed, "cmdSave");
    QCOMPARE(m_messages->last(), QStringLiteral("竞价牌号必须指定！"));
    QCOMPARE(m_app->count("TRegisterMain"), 0);

    // SpeedButton2 asks the paddle hook, which answers 5.
    Click(*ed, "SpeedButton2");
    QCOMPARE(Text(*ed, "EditSaleSn"), QStringLiteral("5"));
    m_nextBidders = {m_other};
    // SpeedButton5 adds the joint bidder 李四 from the queue.
    Click(*ed, "SpeedButton5");
    // The spy is attached before the save, because the signal comes from the save itself.
    QSignalSpy reload(&Notifier(), &TNotifier::regDataChanged);
    QPointer<TfrmRegisterEdit> guard(ed);
    // Yes again for the deposit warning, so this save gets through every check.
    m_messages->answerNext(true);
    Click(*ed, "cmdSave");
    QVERIFY(reload.wait(2000));
    // QPointer turns null once the editor has been deleted after the save.
    QTRY_VERIFY(!guard);   // closed and gone after the save

    QCOMPARE(m_app->count("TRegisterMain"), 1);
    const int id = m_app->value("select ID from TRegisterMain").toInt();
    QCOMPARE(m_app->value("select BillID from TRegisterMain").toString(), QStringLiteral("BM202612-0001"));
    QCOMPARE(m_app->value("select HPCode from TRegisterMain").toInt(), 5);
    // The 0.5 deposit is stored as typed, because the warning was answered Yes.
    QCOMPARE(m_app->value("select EarnestMoney from TRegisterMain").toDouble(), 0.5);
    QCOMPARE(m_app->value("select AllPP from TRegisterMain").toInt(), 0);
    QCOMPARE(m_app->count("TRegisterResDetail", "MainID=?", {id}), 2);
    QCOMPARE(m_app->value("select DvpName from TRegisterUnionDetail where MainID=?", {id}).toString(),
             QStringLiteral("李四"));
    // Closing the editor after the save held the mouse to the operator's screen at least once.
    QVERIFY(m_confinedPrimary > 0);

    // Opened again it shows what was stored.
    TfrmRegisterEdit* again = Open(id);
    QVERIFY(again);
    QCOMPARE(again->windowTitle(), QStringLiteral("查看/修改报名信息"));
    QCOMPARE(Text(*again, "EditDvpName"), QStringLiteral("张三"));
    QCOMPARE(Text(*again, "EditSaleSn"), QStringLiteral("5"));
    QVERIFY(!Child<QCheckBox>(*again, "chkAllPP")->isChecked());
    // Lot B's deposit of 1.25 is shown with four decimals.
    QCOMPARE(Child<QTableWidget>(*again, "DBGridEh1")->item(1, 2)->text(), QStringLiteral("1.2500"));
}

void TestRegisterEdit::depositEqualToTheLotsSavesWithoutWarning()
{
    TfrmRegisterEdit* ed = OpenForBidderAndPub();
    Child<QCheckBox>(*ed, "chkAllPP")->click();
    WhenModal<TfrmPubResSelect>([](TfrmPubResSelect* dlg) {
        // Only row 0, lot A at 0.3, is ticked, so a deposit of 0.3 equals the largest listed
        // deposit and raises no warning.
        Child<QTableWidget>(*dlg, "DBGridEh2")->item(0, 0)->setCheckState(Qt::Checked);
        Child<QPushButton>(*dlg, "cmdEnsure")->click();
    });
    Click(*ed, "SpeedButton6");
    Child<NumberEdit>(*ed, "EditEarnestmoney")->setText(QStringLiteral("0.3"));
    Click(*ed, "SpeedButton2");
    Click(*ed, "cmdSave");
    // The notice question is the only message, so the deposit warning was skipped.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("是否立即打印报名资格确认通知书？")});
    QCOMPARE(m_app->count("TRegisterResDetail"), 1);
}

void TestRegisterEdit::depositOfEveryLotIsTheAnnouncementsLargest()
{
    TfrmRegisterEdit* ed = OpenForBidderAndPub();
    QVERIFY(Child<QCheckBox>(*ed, "chkAllPP")->isChecked());
    Click(*ed, "SpeedButton2");
    Child<NumberEdit>(*ed, "EditEarnestmoney")->setText(QStringLiteral("0.5"));
    m_messages->answerNext(false);
    Click(*ed, "cmdSave");
    // With every lot included, the deposit is compared with the largest lot deposit of the
    // announcement: 1.25 from lot B.
    QVERIFY2(m_messages->last().contains(QStringLiteral("1.25万元")), qPrintable(m_messages->last()));
    QCOMPARE(m_app->count("TRegisterMain"), 0);

    m_messages->clear();
    // 1.25 equals that largest deposit, so the save goes through without the warning.
    Child<NumberEdit>(*ed, "EditEarnestmoney")->setText(QStringLiteral("1.25"));
    Click(*ed, "cmdSave");
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("是否立即打印报名资格确认通知书？")});
    QCOMPARE(m_app->count("TRegisterMain"), 1);
}

void TestRegisterEdit::anotherAnnouncementDropsTheListedLots()
{
    const int pub2 = m_app->insert("Insert into TPubMain (PubCode, PubTitle) values ('G-02', '二号')").toInt();
    m_app->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ErnMoney) values (?, 1, 'B1', '丙', 0.3)", {pub2});
    TfrmRegisterEdit* ed = OpenForBidderAndPub();
    Child<QCheckBox>(*ed, "chkAllPP")->click();
    WhenModal<TfrmPubResSelect>([](TfrmPubResSelect* dlg) {
        Child<QPushButton>(*dlg, "Button1")->click();
        Child<QPushButton>(*dlg, "cmdEnsure")->click();
    });
    Click(*ed, "SpeedButton6");
    auto* lots = Child<QTableWidget>(*ed, "DBGridEh1");
    QCOMPARE(lots->rowCount(), 2);

    // No keeps the announcement and its lots.
    m_pickPub = pub2;
    m_pickPubCode = QStringLiteral("G-02");
    m_messages->answerNext(false);
    Click(*ed, "SpeedButton1");
    // The question comes before the announcement changes, so No leaves both the announcement and
    // its lots.
    QCOMPARE(m_messages->last(), QStringLiteral("更换公告将清除已经列举的竞价拍品，是否继续？"));
    QCOMPARE(Text(*ed, "EditPubNo"), QStringLiteral("G-01"));
    QCOMPARE(lots->rowCount(), 2);

    // Yes takes the new announcement without the old lots; a save then asks for lots of its own.
    m_messages->answerNext(true);
    Click(*ed, "SpeedButton1");
    QCOMPARE(Text(*ed, "EditPubNo"), QStringLiteral("G-02"));
    QCOMPARE(lots->rowCount(), 0);
    Click(*ed, "SpeedButton2");
    Click(*ed, "cmdSave");
    QCOMPARE(m_messages->last(), QStringLiteral("您取消了参与所有拍品竞价选项，至少需要选择一条竞价拍品记录！"));
    QCOMPARE(m_app->count("TRegisterMain"), 0);
}

void TestRegisterEdit::yesToTheNoticeQuestionOpensTheSavedRegistrationsNotice()
{
    // Always Yes overrides init's No for the notice question.
    m_messages->answerAlways(QStringLiteral("是否立即打印报名资格确认通知书？"), true);
    TfrmRegisterEdit* ed = OpenForBidderAndPub();
    Click(*ed, "SpeedButton2");
    QString shownFor;
    WhenModal<TfrmRegZGEnsureEdit>([&shownFor](TfrmRegZGEnsureEdit* notice) {
        shownFor = Child<QLineEdit>(*notice, "EditCode")->text();
        notice->close();
    });
    Click(*ed, "cmdSave");
    // QTRY waits because the notice opens after the save. It shows the saved registration's bill
    // number.
    QTRY_COMPARE(shownFor, QStringLiteral("BM202612-0001"));
    QCOMPARE(m_app->count("TRegisterMain"), 1);
    QVERIFY(m_messages->contains(QStringLiteral("是否立即打印报名资格确认通知书？")));
}

void TestRegisterEdit::jointBidderEqualToMainBidderIsRefused()
{
    TfrmRegisterEdit* ed = Open(-1);
    Click(*ed, "SpeedButton5");
    // Refused before any bidder picker opens, because there is no main bidder yet.
    QCOMPARE(m_messages->last(), QStringLiteral("请先选择报名人作为联合竞价方的主体！"));
    // The first ID fills the main bidder, the second repeats it and is refused, and the third, 李四,
    // is accepted.
    m_nextBidders = {m_bidder, m_bidder, m_other};
    Click(*ed, "SpeedButton3");
    Click(*ed, "SpeedButton5");
    QCOMPARE(m_messages->last(), QStringLiteral("报名人[张三]已经被作为主报名人选取！"));
    QCOMPARE(Child<QTableWidget>(*ed, "DBGridEh2")->rowCount(), 0);
    Click(*ed, "SpeedButton5");
    QCOMPARE(Child<QTableWidget>(*ed, "DBGridEh2")->rowCount(), 1);
    Click(*ed, "SpeedButton7");
    QCOMPARE(Child<QTableWidget>(*ed, "DBGridEh2")->rowCount(), 0);
    // The list is already empty, and the click is expected to leave it so.
    Click(*ed, "SpeedButton7");   // nothing left to remove
}

void TestRegisterEdit::failedSaveStaysOpenAndStoresNothing()
{
    TfrmRegisterEdit* ed = Open(-1);
    m_nextBidders = {m_bidder, m_other};
    Click(*ed, "SpeedButton3");
    Click(*ed, "SpeedButton1");
    Click(*ed, "SpeedButton2");
    Click(*ed, "SpeedButton5");
    m_pictureFile = m_app->file("paper.jpg");
    QVERIFY(WriteFileAtomic(m_pictureFile, ImageBytes(QImage(20, 10, QImage::Format_RGB32), "JPG")));
    // Button1 loads the picture from m_pictureFile through the file hook.
    Click(*ed, "Button1");
    // Failing the joint-bidder insert must also undo the main row and the lot rows, and must leave
    // no picture file behind.
    m_app->dm().SetFailPattern(QStringLiteral("Insert into TRegisterUnionDetail"));
    Click(*ed, "cmdSave");
    QCOMPARE(m_messages->last(), QStringLiteral("保存数据发生错误，可能与服务器的连接已经断开！"));
    QVERIFY(ed->isVisible());
    QCOMPARE(m_app->count("TRegisterMain"), 0);
    QCOMPARE(m_app->count("TRegisterResDetail"), 0);
    QCOMPARE(QDir(m_app->file("DB/RegisterEnDoc")).entryList(QDir::Files), QStringList());

    // The same editor saves once the database takes it.
    m_app->dm().SetFailPattern(QString());
    QPointer<TfrmRegisterEdit> guard(ed);
    Click(*ed, "cmdSave");
    // The retry with the same picture and joint bidder saves and closes.
    QTRY_VERIFY(!guard);
    QCOMPARE(m_app->count("TRegisterUnionDetail"), 1);
}

void TestRegisterEdit::closingAsksOnlyForAnUnsavedNewRegistration()
{
    TfrmRegisterEdit* ed = Open(-1);
    QPointer<TfrmRegisterEdit> guard(ed);
    m_messages->answerNext(false);
    ed->close();   // by its frame
    QCOMPARE(m_messages->last(), QStringLiteral("您确认退出吗，可能有数据还没有保存？"));
    QVERIFY(ed->isVisible());
    // The count is captured while the editor is still open, because the refused close must not add
    // a confinement.
    const int confined = m_confinedPrimary;
    m_messages->answerNext(true);
    // Yes to the same question lets cmdCancel close the editor.
    Click(*ed, "cmdCancel");
    QTRY_VERIFY(!guard);
    // The mouse is held to the operator's screen however the editor went.
    QCOMPARE(m_confinedPrimary, confined + 1);

    const int id = m_app->insert("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, HPCode) "
                                 "values ('BM202612-0001', ?, ?, 'G-01', 5)",
                                 {m_bidder, m_pub}).toInt();
    TfrmRegisterEdit* existing = Open(id);
    QPointer<TfrmRegisterEdit> guard2(existing);
    m_messages->clear();
    existing->close();
    QTRY_VERIFY(!guard2);
    // Closing an editor for a stored registration asks nothing.
    QCOMPARE(m_messages->size(), 0);

    // A registration that cannot be read opens nothing.
    m_app->dm().SetFailPattern(QStringLiteral("from TRegisterMain Where ID"));
    QVERIFY(!Open(id));
    QCOMPARE(m_messages->last(), QStringLiteral("读取数据发生错误！"));
}

void TestRegisterEdit::paddleChosenOnSecondScreenReachesOnlyTheEditorThatAsked()
{
    TfrmRegisterEdit* asking = Open(-1);
    TfrmRegisterEdit* other = Open(-1);
    // Without an announcement, the paddle request is refused and nothing is written.
    Click(*other, "SpeedButton4");
    QCOMPARE(m_messages->last(), QStringLiteral("请首先选择公告号，然后再指定竞价牌号！"));
    Click(*asking, "SpeedButton1");
    Click(*asking, "SpeedButton4");
    // The asking editor writes its announcement ID and CRLF to the display file, and holds the
    // mouse to both screens once.
    QCOMPARE(ReadAllBytes(PaddleChoice::DisplayWorkPath()), QByteArray::number(m_pub) + "\r\n");
    QCOMPARE(m_confinedDual, 1);

    // Garbage is dropped; a free paddle lands in the asking editor only.
    QVERIFY(WriteGbkLines(PaddleChoice::HPSelectedPath(), {"x7"}));
    QTRY_VERIFY(!QFile::exists(PaddleChoice::HPSelectedPath()));
    QCOMPARE(Text(*asking, "EditSaleSn"), QString());
    QVERIFY(WriteGbkLines(PaddleChoice::HPSelectedPath(), {"7"}));
    QTRY_COMPARE(Text(*asking, "EditSaleSn"), QStringLiteral("7"));
    QCOMPARE(Child<QLabel>(*asking, "lblHint")->text(), QStringLiteral("竞买人已经成功选择号牌：7"));
    QVERIFY(!QFile::exists(PaddleChoice::HPSelectedPath()));
    QCOMPARE(Text(*other, "EditSaleSn"), QString());

    // The other editor's close leaves the second screen and the mouse alone; the asking one's
    // returns the screen to its idle picture.
    QFile::remove(PaddleChoice::DisplayWorkPath());
    const int confined = m_confinedPrimary;
    m_messages->answerNext(true);
    other->close();
    QVERIFY(!QFile::exists(PaddleChoice::DisplayWorkPath()));
    QCOMPARE(m_confinedPrimary, confined);
    m_messages->answerNext(true);
    asking->close();
    // The asking editor's close writes INIT to the display file and holds the mouse to the primary
    // screen.
    QCOMPARE(ReadAllBytes(PaddleChoice::DisplayWorkPath()), QByteArray("INIT\r\n"));
    QCOMPARE(m_confinedPrimary, confined + 1);
}

void TestRegisterEdit::pictureFromFileIsStoredAfterSave()
{
    m_pictureFile = m_app->file("paper.jpg");
    const QByteArray jpeg = ImageBytes(QImage(20, 10, QImage::Format_RGB32), "JPG");
    QVERIFY(WriteFileAtomic(m_pictureFile, jpeg));
    TfrmRegisterEdit* ed = OpenForBidderAndPub();
    Click(*ed, "SpeedButton2");
    Click(*ed, "Button1");
    QCOMPARE(ed->Picture().size(), QSize(20, 10));
    Click(*ed, "cmdSave");
    const int id = m_app->value("select ID from TRegisterMain").toInt();
    // After the save, the picture file is stored byte for byte under the registration's ID.
    QCOMPARE(ReadAllBytes(m_app->file(QStringLiteral("DB/RegisterEnDoc/%1.JPG").arg(id))), jpeg);

    TfrmRegisterEdit* again = Open(id);
    // Opening the stored registration loads the picture back at 20 × 10.
    QCOMPARE(again->Picture().size(), QSize(20, 10));
}

void TestRegisterEdit::scannedPictureReachesTheBoxAndCancelLeavesIt()
{
    TfrmRegisterEdit* ed = Open(-1);
    // The handler confirms the device list, which has only the one test device.
    WhenModal<TfrmScanDevices>([](TfrmScanDevices* dlg) { Child<QPushButton>(*dlg, "cmdOK")->click(); });
    Click(*ed, "Button2");
    // The scan dialog is a child of the editor, found by its object name.
    auto* scan = ed->findChild<TfrmScanDialog*>(QStringLiteral("ScanDialog"));
    QVERIFY(scan);
    QVERIFY(ed->Scanner());
    Click(*scan, "cmdScan");
    QTRY_VERIFY_WITH_TIMEOUT(!ed->Picture().isNull(), 20000);
    const QImage first = ed->Picture();
    // Worked: 80 mm by 100 mm at 50 dpi gives 80 / 25.4 × 50 ≈ 157.5 and 100 / 25.4 × 50 ≈ 196.9
    // pixels, which come out as 157 × 196.
    QCOMPARE(first.size(), QSize(157, 196));

    // A second "获取图象" brings the same dialog back instead of a second scan.
    Click(*ed, "Button2");
    QCOMPARE(ed->findChildren<TfrmScanDialog*>().size(), 1);

    // A scan stopped by closing the dialog leaves the picture as it was.
    QVERIFY(ed->Scanner()->SetOption(QStringLiteral("read-limit"), true).ok());
    QVERIFY(ed->Scanner()->SetOption(QStringLiteral("read-limit-size"), 1).ok());
    QVERIFY(ed->Scanner()->SetOption(QStringLiteral("read-delay"), true).ok());
    QVERIFY(ed->Scanner()->SetOption(QStringLiteral("test-picture"), QStringLiteral("Solid black")).ok());
    QSignalSpy finished(ed->Scanner(), &TSaneScanner::scanFinished);
    Click(*scan, "cmdScan");
    QVERIFY(ed->Scanner()->Busy());
    Click(*scan, "cmdClose");
    QVERIFY(finished.wait(20000));
    // The scan ends as Cancelled, and the picture is still the first scan.
    QCOMPARE(finished.first().first().value<Sane::TScanResult>().outcome, Sane::TOutcome::Cancelled);
    QCOMPARE(ed->Picture(), first);
}

QTEST_MAIN(TestRegisterEdit)
#include "test_registeredit.moc"
