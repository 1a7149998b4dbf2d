// The administration windows: the password change dialog, the password prompt in front of the
// rebuild and the restore, the rebuild window, the backup on closing the console and the end of
// the program after a restore.
#include "adminpassword.h"
#include "backup.h"
#include "backupactions.h"
#include "datagrid.h"
#include "endprogram.h"
#include "gbktext.h"
#include "messages.h"
#include "password.h"
#include "screenservice.h"
#include "sharedstate.h"
#include "startup.h"
#include "testsupport.h"
#include "uChangePass.h"
#include "uClient.h"
#include "uDM.h"
#include "uLiveBid.h"
#include "uMain.h"
#include "uPassInput.h"
#include "uReBulid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>
#include <sys/mount.h>
#include <sched.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Types `password` into the prompt once it is up and confirms it (or cancels it).
void AnswerPrompt(const QString& password, bool confirm = true, QString* caption = nullptr)
{
    // Arms a watch for the password prompt, which opens later from whatever command the caller
    // triggers next; the caller must therefore call this before triggering. The caption is read
    // before typing, so it holds the prompt's title even when the prompt is cancelled.
    WhenModal<TfrmPassInput>([=](TfrmPassInput* dlg) {
        if (caption)
            *caption = dlg->windowTitle();
        // The text goes into "EditPass" by key clicks, so an empty `password` types nothing and
        // leaves the field as the prompt opened it.
        QTest::keyClicks(Child<QLineEdit>(*dlg, "EditPass"), password);
        // Return in the field confirms the prompt and Escape on the dialog cancels it, so the
        // "cancelled" cases still have the right text typed.
        if (confirm)
            QTest::keyClick(Child<QLineEdit>(*dlg, "EditPass"), Qt::Key_Return);
        else
            QTest::keyClick(dlg, Qt::Key_Escape);
    });
}

// Writes an archive whose entries hold the given bytes (stored, not deflated, to keep tests quick).
bool MakeArchive(const QString& archive, const QList<QPair<QString, QByteArray>>& entries)
{
    // `err` receives libzip's error code when the open fails; it is not read, and any failure
    // simply returns false.
    int err = 0;
    // ZIP_TRUNCATE empties an existing file of that name, so writing the same archive twice leaves
    // only the second set of entries.
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    for (const auto& e : entries) {
        // With the last argument 0, libzip does not take ownership of the bytes. It reads them
        // only when the archive is closed, so every `entries` byte array must stay alive until
        // zip_close below; the const reference keeps the caller's list.
        zip_source_t* src = zip_source_buffer(za, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        const zip_int64_t idx = zip_file_add(za, e.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        // If zip_file_add fails, the source is still the caller's, so it is freed here, and
        // zip_discard drops the half-built archive without writing it.
        if (idx < 0) {
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        // ZIP_CM_STORE keeps each entry uncompressed, so an entry takes as many bytes in the
        // archive as its data.
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_STORE, 0);
    }
    // The archive is written only here; a failed close, for example when the disk is full, makes
    // the whole call return false.
    return zip_close(za) == 0;
}

// Moves the data folder of `app` to `data` (on another disk, say) and links "DB" to it, the
// database open again through the link.
bool MoveDataFolderBehindALink(TestAppDir& app, const QString& data)
{
    // "DB" is the data folder inside the program folder. After the move it becomes a symbolic link
    // pointing at `data`.
    const QString db = app.file(QStringLiteral("DB"));
    // The connection is closed first because the database files live inside the folder that is
    // about to be renamed.
    app.dm().Close();
    // The three steps run in order and stop at the first failure. A failed rename makes no link,
    // and a failed link leaves the database closed.
    return QDir().rename(db, data) && QFile::link(data, db) && app.dm().OpenFile(DatabaseFileName());
}

// True when `archive` has an entry named `name`.
bool ZipHolds(const QString& archive, const QString& name)
{
    int err = 0;
    // The archive is opened read-only. A missing or unreadable file counts as "not held".
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!za)
        return false;
    // zip_name_locate returns the entry's index, or -1 when no entry has that exact name. Flags 0
    // compare the name case-sensitively.
    const bool held = zip_name_locate(za, name.toUtf8().constData(), 0) >= 0;
    // zip_discard closes a read-only archive without writing anything back.
    zip_discard(za);
    return held;
}

// Chooses `archive` in the restore's file dialog once it is up.
void ChooseArchive(const QString& archive)
{
    // Like AnswerPrompt, this only arms a watch; the restore command that opens the file dialog
    // must be triggered afterwards.
    WhenModal<QFileDialog>([archive](QFileDialog* dialog) {
        // "fileNameEdit" is the name of the file name field in Qt's own (non-native) file dialog.
        // Typing the full path there and pressing Return accepts the dialog with that file.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // A failed QVERIFY here returns from the lambda only, so the dialog stays open and the
        // test fails on its next checks.
        QVERIFY(name);
        name->setText(archive);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// Runs `sql` on the database file `file` as another tool would, with SQLite's guard of the
// tables behind virtual tables off; SQLite's reason when it fails.
QString RunOn(const QString& file, const QString& sql)
{
    // `raw` starts as null so that sqlite3_close at the end is harmless even when sqlite3_open
    // left no handle.
    sqlite3* raw = nullptr;
    QString why;
    // The file is opened directly, outside the program's own connection, so the damage below
    // reaches the file without passing through the program's rules.
    if (sqlite3_open(QFile::encodeName(file).constData(), &raw) == SQLITE_OK) {
        // Turning SQLITE_DBCONFIG_DEFENSIVE off allows writes to the shadow tables of a full-text
        // index, such as TBuySearch_data, which the damage rows of
        // restoredPartiesSearchIndexIsMadeAnew need.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
        char* msg = nullptr;
        // sqlite3_exec runs every statement in `sql` in turn and stops at the first error. This is
        // how one row can empty five tables at once.
        if (sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK)
            why = QString::fromUtf8(msg ? msg : "failed");
        // sqlite3_free accepts null, so this is also fine when the statements succeeded.
        sqlite3_free(msg);
    } else {
        why = QString::fromUtf8(sqlite3_errmsg(raw));
    }
    // The handle is closed on both paths; SQLite also hands back a handle on most open failures,
    // and that handle must be closed too.
    sqlite3_close(raw);
    // An empty result means success; callers print any other text as the reason the check failed.
    return why;
}

// Saves the party `id` (-1: a new one) under `name` through the party editor, with a contact
// when it has none; true when the editor saved.
bool SaveParty(int id, const QString& name)
{
    // `id` -1 opens the editor on a new party. Any other value opens the existing party with that
    // ID.
    TfrmClient dlg(id);
    // If ReadyData fails, the editor cannot load its party, and nothing is shown or saved.
    if (!dlg.ReadyData())
        return false;
    dlg.show();
    auto* box = Child<QLineEdit>(dlg, "EditName");
    // clear() followed by insert() replaces the whole name; insert alone would add to the name
    // already there for an existing party.
    box->clear();
    box->insert(name);
    // A party without a contact gets one through the contact dialog. "SpeedButton4" opens that
    // dialog, and the watch armed just before it fills in a name and confirms.
    if (dlg.Linkers().isEmpty()) {
        WhenModal<TfrmEditALinker>([](TfrmEditALinker* linker) {
            Child<QLineEdit>(*linker, "EditLinkName")->insert(QStringLiteral("联系人"));
            QTest::mouseClick(Child<QPushButton>(*linker, "cmdEnsure"), Qt::LeftButton);
        });
        QTest::mouseClick(Child<QPushButton>(dlg, "SpeedButton4"), Qt::LeftButton);
    }
    // "cmdEnsure" saves. Saved() then reports whether the editor stored the party; a refusal, such
    // as the ID limit, leaves it false, and the recorded message says why.
    QTest::mouseClick(Child<QPushButton>(dlg, "cmdEnsure"), Qt::LeftButton);
    return dlg.Saved();
}

// Looks up a command of the console's system menu "PopSys" by object name, for example "N14" or
// "N8". It returns null when the menu has no action of that name, which is why
// unreadableParametersKeepTheGuardShut checks the pointer.
QAction* MenuItem(const TfrmMainPM& console, const char* name)
{
    return Child<QMenu>(console, "PopSys")->findChild<QAction*>(QLatin1String(name));
}

// An announcement with one lot, and paddles 8 and 9 registered for it with a bidder each.
int AddSale(TestAppDir& app)
{
    // The announcement's new ID comes back from insert() and is the value the live page chooses
    // later.
    const int pub = app.insert(QStringLiteral("Insert into TPubMain (PubCode, PubTitle) values ('GG-9', '秋季公告')")).toInt();
    // The lot is PMSort 1 of the announcement, with a start price of 100 and a step of 10. The
    // bids of 120 and 130 in the tests are placed above that start.
    app.insert(QStringLiteral("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, Qty, MoneyStart, MoneyStep) "
                              "values (?, 1, 'L-9', '青花瓷瓶', 5, 1, 100, 10)"),
               {pub});
    // Each paddle gets a THP row, a bidder (TBuy, UserType 0) named after the paddle with code B8
    // or B9, and a registration that ties bidder, announcement and paddle together.
    for (int paddle : {8, 9}) {
        app.exec(QStringLiteral("Insert into THP (HPCode) values (?)"), {paddle});
        const QVariant bidder = app.insert(QStringLiteral("Insert into TBuy (UserType, Name, Code) values (0, ?, ?)"),
                                           {QStringLiteral("竞买人%1").arg(paddle), QStringLiteral("B%1").arg(paddle)});
        app.exec(QStringLiteral("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?, ?, ?, 1)"),
                 {bidder, pub, paddle});
    }
    return pub;
}

// The live page on the announcement `pub`, its lot started, driven as the operator drives it.
class LivePage {
public:
    // The constructor leaves the page in the state an operator reaches by hand: the announcement
    // chosen, the first lot selected and "cmdStart" pressed. Bid, ChangePaddle and Hammer all rely
    // on that order.
    explicit LivePage(int pub)
    {
        // The page is given a fixed size and shown before anything else, so its grids and buttons
        // exist as visible widgets when the clicks arrive.
        page.resize(1200, 800);
        page.show();
        // The result of ChoosePub is kept rather than checked here, so a test can assert it with
        // QVERIFY(live.chosen).
        chosen = page.ChoosePub(pub);
        Child<DataGrid>(page, "GridRes")->setCurrentRow(0);
        QTest::mouseClick(Child<QPushButton>(page, "cmdStart"), Qt::LeftButton);
    }
    // A bid is the paddle typed into the editable combo, the price into "EditPrice", then "sbPub".
    // The page decides whether to accept it, and the tests read the outcome through page.Bids().
    void Bid(const QString& paddle, const QString& price)
    {
        Child<QComboBox>(page, "cmbHP")->setEditText(paddle);
        Child<QLineEdit>(page, "EditPrice")->setText(price);
        QTest::mouseClick(Child<QPushButton>(page, "sbPub"), Qt::LeftButton);
    }
    // "更新号牌" on the latest bid.
    void ChangePaddle(const QString& paddle)
    {
        // Only the paddle is set; the button then applies it to the latest bid.
        // restoreNearTheEndOfTheIdsGoesOn checks this by finding paddle 9 on the newest bid after
        // two bids by 8.
        Child<QComboBox>(page, "cmbHP")->setEditText(paddle);
        QTest::mouseClick(Child<QToolButton>(page, "SpeedButton16"), Qt::LeftButton);
    }
    // "成交", its question answered by the message recorder.
    void Hammer() { QTest::mouseClick(Child<QPushButton>(page, "cmdCJ"), Qt::LeftButton); }

    // The page is a member, so it lives exactly as long as the LivePage object. Tests put it in a
    // block to close it before the next step.
    TLiveBidPage page;
    // Stays false until the constructor stores what ChoosePub returned.
    bool chosen = false;
};

// What the user reads when a row of `table` is refused because the table's IDs are used up.
QString IdLimitMessage(const QString& table)
{
    // 2147483647 is the largest 32-bit signed int, so this message is expected once a table's
    // sequence stands at that value and the next ID cannot be given out.
    return QStringLiteral("存储数据发生错误！\n表 %1 的记录编号已用尽（上限 2147483647），不能再存储新的记录。").arg(table);
}

} // namespace

// Each slot is a Qt Test function; slots with a `_data` twin run once per row of that twin, and
// init/cleanup wrap every run of every row.
class TestSystemWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void changePassword_data();
    void changePassword();
    void changedPasswordOpensTheGuardedCommands_data();
    void changedPasswordOpensTheGuardedCommands();
    void emptyPasswordMustBeSetFirst_data();
    void emptyPasswordMustBeSetFirst();
    void promptGuardsRebuildAndRestore_data();
    void promptGuardsRebuildAndRestore();
    void rebuildBoxesAreCoupled();
    void unreadableParametersKeepTheGuardShut_data();
    void unreadableParametersKeepTheGuardShut();
    void rebuildRunsAndEndsOrSaysItFailed_data();
    void rebuildRunsAndEndsOrSaysItFailed();
    void closingBacksUpWhenAsked_data();
    void closingBacksUpWhenAsked();
    void closingWaitsForALargeBackupWithTheWindowAlive();
    void closingBackupKeepsTheBackupByHand();
    void restoreEndsTheProgramWithItsMessage();
    void restoreAsksAndKeepsTheReplacedData_data();
    void restoreAsksAndKeepsTheReplacedData();
    void restoreKeepsThePasswordInForce_data();
    void restoreKeepsThePasswordInForce();
    void restoreFailureNamesItsCause_data();
    void restoreFailureNamesItsCause();
    void restoreRunsWithTheWindowAlive();
    void barsKeepTheConsoleOutOfReach_data();
    void barsKeepTheConsoleOutOfReach();
    void restoredPartiesSearchIndexIsMadeAnew_data();
    void restoredPartiesSearchIndexIsMadeAnew();
    void restoreOverALinkedDataFolderKeepsItThere();
    void linkedDataFolderLeavesTheFoldersBesideItAlone();
    void restoreNearTheEndOfTheIdsGoesOn_data();
    void restoreNearTheEndOfTheIdsGoesOn();
    void rowPastTheLastIdIsRefusedWithItsCause_data();
    void rowPastTheLastIdIsRefusedWithItsCause();

private:
    // A fresh program folder with its own database for each test function run, made in init and
    // dropped in cleanup.
    std::unique_ptr<TestAppDir> m_app;
    // Records every message box the code under test shows, in order, and answers its questions.
    // Tests read it through texts(), size() and last(), and feed answers with answerNext().
    std::unique_ptr<MessageRecorder> m_messages;
    // Stands in for the real screen service for the whole run of each test; it is installed in
    // init and removed in cleanup.
    RecordingScreenService m_screen;
    // The exit codes the program would have ended with. The hook in init appends to this list
    // instead of ending the process, so a test can check that a restore or rebuild "ended" with
    // code 0.
    QList<int> m_ends;
};

void TestSystemWindows::init()
{
    // The folder has to exist before anything else, because the recorder, the hook and the
    // password all act on it.
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_messages = std::make_unique<MessageRecorder>();
    ScreenService::SetInstance(&m_screen);
    m_ends.clear();
    // Every call that would end the program is routed here. Tests that must not end the program
    // check that `m_ends` stays empty.
    EndProgramHook = [this](int code) { m_ends.append(code); };
    // Each test starts with this password set; the tests type exactly "ad'min" to get past the
    // prompt.
    QVERIFY(SetAdminPassword(m_app->dm(), QStringLiteral("ad'min")));
}

void TestSystemWindows::cleanup()
{
    // Tests set OffsiteEdition to try both editions; it is put back to what the build says, so the
    // next test sees the build's own edition.
    OffsiteEdition = BuildIsOffsiteEdition();
    // The hook captures `this`, so it is cleared before the test object could go away.
    EndProgramHook = nullptr;
    ScreenService::SetInstance(nullptr);
    qApp->setStyleSheet(QString());
    // The recorder is reset before the folder, so it stops catching messages before the database
    // it belongs to is removed.
    m_messages.reset();
    m_app.reset();
}

void TestSystemWindows::changePassword_data()
{
    QTest::addColumn<QString>("oldTyped");
    QTest::addColumn<QString>("newTyped");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("dropRow");
    QTest::addColumn<QString>("message");
    // An empty value means the dialog closes (after success or a failed update) and no field is
    // checked.
    QTest::addColumn<QString>("focus");   // the field that has the focus after a refusal
    QTest::newRow("changed") << "ad'min" << "new'one" << "new'one" << false << "密码修改成功。" << "";
    QTest::newRow("wrong old") << "admin" << "new" << "new" << false << "原密码输入错误！" << "EditSouPass";
    QTest::newRow("mismatch") << "ad'min" << "new" << "neW" << false << "新密码与确认新密码不一致！" << "EditNewPass";
    // With TPara emptied, the update reaches no row, and the dialog must report failure even
    // though both passwords are right.
    QTest::newRow("no row changed") << "ad'min" << "new" << "new" << true << "密码修改失败！" << "";
}

void TestSystemWindows::changePassword()
{
    QFETCH(QString, oldTyped);
    QFETCH(QString, newTyped);
    QFETCH(QString, confirm);
    QFETCH(bool, dropRow);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Deleting every row of TPara here is what makes the "no row changed" case fail.
    if (dropRow)
        QVERIFY(m_app->exec(QStringLiteral("Delete from TPara")));
    // Kept so that every refused case can show the program's copy of the password is unchanged.
    const QString storedBefore = SysPara.ManagerPass;

    bool focusRight = true;
    WhenModal<TfrmChangePass>([&](TfrmChangePass* dlg) {
        auto steps = [&] {
            // Enter moves from field to field; the button confirms.
            QVERIFY(Child<QLineEdit>(*dlg, "EditSouPass")->hasFocus());
            // Typing goes to whatever widget has the focus, so the test fails if Return does not
            // move the focus from field to field as the user expects.
            QTest::keyClicks(QApplication::focusWidget(), oldTyped);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // QTRY_VERIFY waits for the focus change, which may arrive through the event loop
            // rather than at once.
            QTRY_VERIFY(Child<QLineEdit>(*dlg, "EditNewPass")->hasFocus());
            QTest::keyClicks(QApplication::focusWidget(), newTyped);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(Child<QLineEdit>(*dlg, "EditNewPassEnsure")->hasFocus());
            QTest::keyClicks(QApplication::focusWidget(), confirm);
            QTest::mouseClick(Child<QPushButton>(*dlg, "cmdEnsure"), Qt::LeftButton);
            // After a refusal the dialog must stay open with the focus on the field to correct:
            // "EditSouPass" for a wrong old password, "EditNewPass" for a mismatch.
            if (!focus.isEmpty()) {
                focusRight = QApplication::focusWidget() == Child<QLineEdit>(*dlg, focus.toLatin1().constData());
                QVERIFY(dlg->isVisible());
            }
        };
        steps();
        // After success or a failed update the dialog has closed itself; only a dialog still open
        // is closed with "cmdClose".
        if (dlg->isVisible())
            QTest::mouseClick(Child<QPushButton>(*dlg, "cmdClose"), Qt::LeftButton);
    });
    // Opens the dialog modally; the watch armed above drives it, and the return value says whether
    // the password was stored.
    const bool changed = ChangeManagerPass();
    // Exactly one message per row: the success text, one of the refusals, or the failure of the
    // update.
    QCOMPARE(m_messages->texts(), QStringList{message});
    QVERIFY(focusRight);
    QCOMPARE(changed, message == QStringLiteral("密码修改成功。"));
    if (changed) {
        // The program keeps a stored form that VerifyAdminPassword checks against the typed text.
        // The next line checks the database holds that same form.
        QVERIFY(VerifyAdminPassword(newTyped, SysPara.ManagerPass));
        QCOMPARE(m_app->value(QStringLiteral("Select ManagerPass from TPara")).toString(), SysPara.ManagerPass);
    } else {
        QCOMPARE(SysPara.ManagerPass, storedBefore);
    }
}

void TestSystemWindows::changedPasswordOpensTheGuardedCommands_data()
{
    QTest::addColumn<bool>("offsite");
    QTest::newRow("standard edition") << false;
    QTest::newRow("off-site edition") << true;
}

void TestSystemWindows::changedPasswordOpensTheGuardedCommands()
{
    QFETCH(bool, offsite);
    // The password dialog and the guarded commands are checked in both editions; cleanup puts
    // OffsiteEdition back afterwards.
    OffsiteEdition = offsite;
    TfrmMainPM console;
    console.show();
    // All three fields are filled directly by key clicks, without the Return steps; only the
    // confirm button is used.
    WhenModal<TfrmChangePass>([](TfrmChangePass* dlg) {
        QTest::keyClicks(Child<QLineEdit>(*dlg, "EditSouPass"), QStringLiteral("ad'min"));
        QTest::keyClicks(Child<QLineEdit>(*dlg, "EditNewPass"), QStringLiteral("second' 2"));
        QTest::keyClicks(Child<QLineEdit>(*dlg, "EditNewPassEnsure"), QStringLiteral("second' 2"));
        QTest::mouseClick(Child<QPushButton>(*dlg, "cmdEnsure"), Qt::LeftButton);
    });
    // "N10" is the menu command that opens the password change dialog from the console.
    MenuItem(console, "N10")->trigger();
    QCOMPARE(m_messages->texts(), QStringList{"密码修改成功。"});

    // As after a restart: the parameters are read again from the database.
    SysPara = TSysPara();
    // ReadyPara reads the parameters again from the database, so the prompt below is checked
    // against the stored password and not against a value kept in memory.
    QVERIFY(console.ReadyPara());
    AnswerPrompt(QStringLiteral("second' 2"));
    bool rebuildShown = false;
    // The watch for the rebuild window is armed only once the event loop runs, which happens after
    // the trigger below has started. The prompt's watch from the line above therefore stays first
    // in line.
    QTimer::singleShot(0, [&] {
        WhenModal<TfrmReBulid>([&rebuildShown](TfrmReBulid* dlg) {
            rebuildShown = true;
            // Rejecting the rebuild window ends the command without rebuilding anything.
            dlg->reject();
        });
    });
    MenuItem(console, "N14")->trigger();
    QVERIFY(rebuildShown);
    // The only message is the success of the change. Accepting the prompt and opening the rebuild
    // window add none.
    QCOMPARE(m_messages->size(), 1);
}

void TestSystemWindows::emptyPasswordMustBeSetFirst_data()
{
    // true: TPara is emptied and refilled with its column defaults. false: the password is set to
    // empty through SetAdminPassword, as in the delivered database.
    QTest::addColumn<bool>("parameterRow");   // the row made by the parameters dialog, not the delivered one
    QTest::addColumn<QString>("item");
    // "N14" opens the rebuild window and "N8" the restore's file dialog; both are guarded by the
    // administration password.
    QTest::newRow("delivered, rebuild") << false << "N14";
    QTest::newRow("delivered, restore") << false << "N8";
    QTest::newRow("parameter row, rebuild") << true << "N14";
}

void TestSystemWindows::emptyPasswordMustBeSetFirst()
{
    QFETCH(bool, parameterRow);
    QFETCH(QString, item);
    if (parameterRow) {
        QVERIFY(m_app->exec(QStringLiteral("Delete from TPara")));
        // A row of defaults only; whatever the defaults give must still count as an unset
        // password.
        QVERIFY(m_app->exec(QStringLiteral("Insert into TPara default values")));
    } else {
        QVERIFY(SetAdminPassword(m_app->dm(), QString()));
    }
    TfrmMainPM console;
    console.show();
    // The parameters are cleared and read again, so the console sees the changed TPara row.
    SysPara = TSysPara();
    QVERIFY(console.ReadyPara());
    // The pointer stays valid for the whole test, so the same command can be triggered again after
    // the restart below.
    QAction* guarded = MenuItem(console, item.toLatin1().constData());

    // Whatever the command opens once the password is set.
    auto expectCommand = [&](bool* shown) {
        // The lambda captures `shown` by pointer and `item` by value, so it stays valid after
        // expectCommand returns; the pointer targets `commandShown`, which lives to the end of the
        // test.
        QTimer::singleShot(0, [shown, item] {
            WhenModalWidget(
                [item](QWidget* w) {
                    // For "N14" only the rebuild window counts; for any other item only a file
                    // dialog counts, so an unrelated modal window is not mistaken for the command.
                    return item == QLatin1String("N14") ? qobject_cast<TfrmReBulid*>(w) != nullptr
                                                        : qobject_cast<QFileDialog*>(w) != nullptr;
                },
                [shown](QWidget* w) {
                    *shown = true;
                    // Both the rebuild window and the file dialog are QDialogs, and rejecting
                    // either ends the command with nothing done.
                    static_cast<QDialog*>(w)->reject();
                },
                3000);
        });
    };

    // An empty and a mismatched password are refused and the dialog stays; then one is set.
    QString title;
    bool oldFieldShown = true;
    WhenModal<TfrmChangePass>([&](TfrmChangePass* dlg) {
        title = dlg->windowTitle();
        oldFieldShown = Child<QLineEdit>(*dlg, "EditSouPass")->isVisible();
        auto* ensure = Child<QPushButton>(*dlg, "cmdEnsure");
        // The first click has both new fields empty and must be refused with MsgEmptyManagerPass,
        // the dialog staying open.
        QTest::mouseClick(ensure, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QTest::keyClicks(Child<QLineEdit>(*dlg, "EditNewPass"), QStringLiteral("first"));
        // "first" against "First": the comparison is case-sensitive, so this is the mismatch
        // refusal.
        QTest::keyClicks(Child<QLineEdit>(*dlg, "EditNewPassEnsure"), QStringLiteral("First"));
        QTest::mouseClick(ensure, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        // Only the confirmation field is corrected; "EditNewPass" still holds "first" from the
        // previous step.
        Child<QLineEdit>(*dlg, "EditNewPassEnsure")->setText(QStringLiteral("first"));
        QTest::mouseClick(ensure, Qt::LeftButton);
    });
    bool commandShown = false;
    expectCommand(&commandShown);
    // With no password set, the command opens the dialog to set one first, then goes straight on
    // to the command itself, without a prompt.
    guarded->trigger();
    QCOMPARE(title, MsgSetManagerPassTitle);
    QVERIFY(!oldFieldShown);
    // Three messages in this order: the empty refusal, the mismatch and the success. A prompt's
    // refusal would add a fourth.
    QCOMPARE(m_messages->texts(), (QStringList{MsgEmptyManagerPass, "新密码与确认新密码不一致！", "密码修改成功。"}));
    QVERIFY(commandShown);
    // Setting the first password ends nothing; only a rebuild or restore that runs would add an
    // exit code.
    QVERIFY(m_ends.isEmpty());

    // From now on the new password guards the command, also after a restart.
    SysPara = TSysPara();
    QVERIFY(console.ReadyPara());
    QVERIFY(!AdminPassword::IsUnset(SysPara.ManagerPass));
    m_messages->clear();
    // An empty answer is now wrong, which shows the empty password no longer opens the command.
    AnswerPrompt(QString());
    guarded->trigger();
    QCOMPARE(m_messages->texts(), QStringList{MsgWrongManagerPass});
    AnswerPrompt(QStringLiteral("first"));
    commandShown = false;
    expectCommand(&commandShown);
    guarded->trigger();
    QVERIFY(commandShown);
    // The one message is the earlier refusal. The right password adds none before the command
    // opens.
    QCOMPARE(m_messages->size(), 1);
}

void TestSystemWindows::promptGuardsRebuildAndRestore_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QStringList>("messages");
    // "ad'miN" differs from the real password only in the case of the last letter, so the check is
    // case-sensitive.
    QTest::newRow("rebuild, wrong") << "N14" << "ad'miN" << true << QStringList{"管理密码输入不正确！"};
    // An empty answer is refused like any wrong text, because a password is set.
    QTest::newRow("restore, wrong") << "N8" << "" << true << QStringList{"管理密码输入不正确！"};
    // Cancelled with the right text typed: nothing happens.
    QTest::newRow("rebuild, cancelled") << "N14" << "ad'min" << false << QStringList{};
    QTest::newRow("restore, cancelled") << "N8" << "ad'min" << false << QStringList{};
}

void TestSystemWindows::promptGuardsRebuildAndRestore()
{
    QFETCH(QString, item);
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(QStringList, messages);
    TfrmMainPM console;
    console.show();
    QString caption;
    AnswerPrompt(typed, confirm, &caption);
    // Whatever opens after the prompt would show up here.
    QString opened;
    QTimer::singleShot(0, [&] {
        // Any modal widget other than the prompt counts as "opened": the rebuild window, the file
        // dialog or the first-password dialog alike.
        WhenModalWidget([](QWidget* w) { return qobject_cast<TfrmPassInput*>(w) == nullptr; },
                        [&opened](QWidget* w) {
                            opened = QString::fromLatin1(w->metaObject()->className());
                            // Closing it right away keeps a command that did wrongly open from
                            // blocking the rest of the test.
                            w->close();
                        },
                        300);
    });
    MenuItem(console, item.toLatin1().constData())->trigger();
    // The watch ends here, so it cannot take a dialog of a later test for its own.
    QTest::qWait(400);
    // The prompt's title is checked in every row, cancelled ones included, since AnswerPrompt
    // reads it before typing.
    QCOMPARE(caption, QStringLiteral("请输入管理密码"));
    QCOMPARE(m_messages->texts(), messages);
    QCOMPARE(opened, QString());
    QVERIFY(m_ends.isEmpty());
}

void TestSystemWindows::unreadableParametersKeepTheGuardShut_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("text in the fee style") << "ServerCustStyle" << "abc";
    QTest::newRow("text in the catalogue fee") << "DefaultTLCust" << "一百";
}

void TestSystemWindows::unreadableParametersKeepTheGuardShut()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    // The stored password is read straight from the database, because the program's copy in
    // SysPara is not trusted once its row fails to read.
    const QString stored = m_app->dm().LookupValue(QStringLiteral("Select ManagerPass from TPara")).value.toString();
    // The column name is joined into the statement and only the value is bound. The text goes into
    // a column the program reads as a number.
    QVERIFY(m_app->exec(QStringLiteral("Update TPara set ") + column + QStringLiteral("=?"), {value}));

    TfrmMainPM console;
    console.show();
    // Opening the console reads the parameters, finds the text, and reports the read error exactly
    // once.
    QCOMPARE(m_messages->texts(), QStringList{Msg::ReadDbError});
    m_messages->clear();

    // No prompt and no first-password dialog: whatever opens would show up here.
    QString opened;
    QTimer::singleShot(0, [&] {
        // With a predicate that accepts every widget, any modal window at all, prompt or
        // first-password dialog included, fails the test.
        WhenModalWidget([](QWidget*) { return true; },
                        [&opened](QWidget* w) {
                            opened = QString::fromLatin1(w->metaObject()->className());
                            w->close();
                        },
                        300);
    });
    // The off-site edition has no restore.
    int refused = 1;
    // "N8" restore, "N14" rebuild, "N10" password change. An item is counted only when it exists
    // and is visible, since the off-site edition hides restore.
    for (const char* item : {"N8", "N14", "N10"}) {
        // The C++17 if-initialiser keeps `action` inside the if statement; a null pointer skips
        // the trigger.
        if (QAction* action = MenuItem(console, item); action && action->isVisible()) {
            action->trigger();
            ++refused;
        }
    }
    // The live sale does not start, nor knock a lot down, on default fees.
    QTest::mouseClick(Child<QPushButton>(console, "cmdStart"), Qt::LeftButton);
    QTest::qWait(400);
    QCOMPARE(opened, QString());
    // QStringList(n, text) builds a list of n copies of the same message, so each refused action
    // must give ParaUnreadable and nothing else.
    QCOMPARE(m_messages->texts(), QStringList(refused, Msg::ParaUnreadable));
    QVERIFY(m_ends.isEmpty());
    // No refused command wrote to the password column.
    QCOMPARE(m_app->dm().LookupValue(QStringLiteral("Select ManagerPass from TPara")).value.toString(), stored);

    // Once the row reads again, the guard asks for the password as before.
    QVERIFY(m_app->exec(QStringLiteral("Update TPara set ") + column + QStringLiteral("=0")));
    QVERIFY(console.ReadyPara());
    m_messages->clear();
    AnswerPrompt(QStringLiteral("wrong"));
    MenuItem(console, "N14")->trigger();
    // A wrong answer gets the ordinary refusal. This shows the prompt is back in front of the
    // rebuild and the parameters are no longer treated as unreadable.
    QCOMPARE(m_messages->texts(), QStringList{MsgWrongManagerPass});
}

void TestSystemWindows::rebuildBoxesAreCoupled()
{
    // The rebuild window is opened on its own here, without the console or the prompt, to check
    // its boxes only.
    TfrmReBulid frm;
    frm.show();
    auto* business = Child<QCheckBox>(frm, "cmkYW");
    auto* basic = Child<QCheckBox>(frm, "chkJB");
    // Both boxes start unchecked, so nothing is cleared unless the user chooses it.
    QVERIFY(!business->isChecked() && !basic->isChecked());
    // Checking "chkJB" checks "cmkYW" with it.
    QTest::mouseClick(basic, Qt::LeftButton);
    QVERIFY(business->isChecked() && basic->isChecked());
    // Unchecking "cmkYW" takes "chkJB" down with it, so the basic box is never left checked alone.
    QTest::mouseClick(business, Qt::LeftButton);
    QVERIFY(!business->isChecked() && !basic->isChecked());
    // With no box checked the window refuses and says at least one item must be chosen; nothing is
    // asked and nothing ends.
    QTest::mouseClick(Child<QPushButton>(frm, "cmdSH"), Qt::LeftButton);
    QCOMPARE(m_messages->texts(), QStringList{"至少需要选择一项清除项目！"});
    QVERIFY(m_ends.isEmpty());
}

void TestSystemWindows::rebuildRunsAndEndsOrSaysItFailed_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("lotsAfter");
    QTest::addColumn<bool>("pictureKept");
    QTest::addColumn<QStringList>("ends");
    // Columns: the answer, the statement that fails, TRes rows afterwards, whether the picture
    // survives, and the exit codes as text. Only a completed rebuild ends the program, with code
    // 0.
    QTest::newRow("rebuilt") << true << "" << 0 << false << QStringList{"0"};
    QTest::newRow("answered no") << false << "" << 1 << true << QStringList{};
    // SetFailPattern makes the connection fail statements matching "Delete from TRes". The rebuild
    // then stops and reports failure, and the lot and the picture stay.
    QTest::newRow("failed") << true << "Delete from TRes" << 1 << true << QStringList{};
}

void TestSystemWindows::rebuildRunsAndEndsOrSaysItFailed()
{
    QFETCH(bool, yes);
    QFETCH(QString, failing);
    QFETCH(int, lotsAfter);
    QFETCH(bool, pictureKept);
    QFETCH(QStringList, ends);
    // A lot with default values, a paddle, and an empty picture file under DB/FJImage are the data
    // the rebuild may clear.
    QVERIFY(m_app->exec(QStringLiteral("Insert into TRes default values")));
    QVERIFY(m_app->exec(QStringLiteral("Insert into THP (HPCode) values (8)")));
    QFile picture(m_app->file(QStringLiteral("DB/FJImage/1.jpg")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.close();
    // An empty pattern, as in the first two rows, fails nothing.
    m_app->dm().SetFailPattern(failing);

    TfrmReBulid frm;
    frm.show();
    QTest::mouseClick(Child<QCheckBox>(frm, "cmkYW"), Qt::LeftButton);
    // The recorder answers the confirmation question that "cmdSH" asks before it clears anything.
    m_messages->answerNext(yes);
    QTest::mouseClick(Child<QPushButton>(frm, "cmdSH"), Qt::LeftButton);
    // The pattern is cleared at once, so the checks below read through a working connection.
    m_app->dm().SetFailPattern(QString());

    // The question is always asked. Its answer decides whether a second message, success or
    // failure, follows.
    QStringList expected{"系统重建将清除所有选定的数据，请确认您已经备份了数据库，是否继续？"};
    if (yes)
        expected << (failing.isEmpty() ? MsgRebuildDone : MsgRebuildFailed);
    QCOMPARE(m_messages->texts(), expected);
    QCOMPARE(m_app->count(QStringLiteral("TRes")), lotsAfter);
    QCOMPARE(m_app->count(QStringLiteral("THP")), 1);
    // The picture goes only with a completed rebuild; a refusal or a failure leaves it on disk.
    QCOMPARE(QFileInfo::exists(picture.fileName()), pictureKept);
    // The codes are turned into text so that they can be compared with the QStringList column
    // `ends`.
    QStringList ended;
    for (int code : std::as_const(m_ends))
        ended << QString::number(code);
    QCOMPARE(ended, ends);
}

void TestSystemWindows::closingBacksUpWhenAsked_data()
{
    // HintAutoBakOnClose: 0 closes without a backup, 1 backs up on closing. `closes` says whether
    // the console must actually close.
    QTest::addColumn<int>("autoBackup");
    QTest::addColumn<bool>("bakFolder");
    QTest::addColumn<bool>("closes");
    QTest::newRow("no backup asked") << 0 << true << true;
    QTest::newRow("backed up") << 1 << true << true;
    // Without the Bak folder the backup fails, and the console stays open instead of closing
    // without its backup.
    QTest::newRow("backup folder missing") << 1 << false << false;
}

void TestSystemWindows::closingBacksUpWhenAsked()
{
    QFETCH(int, autoBackup);
    QFETCH(bool, bakFolder);
    QFETCH(bool, closes);
    QVERIFY(m_app->exec(QStringLiteral("Update TPara set HintAutoBakOnClose=?"), {autoBackup}));
    // removeRecursively takes away the Bak folder the test folder starts with.
    if (!bakFolder)
        QVERIFY(QDir(m_app->file(QStringLiteral("Bak"))).removeRecursively());
    const QString archive = Backup::AutoBackupFileName(m_app->path(), QDate::currentDate());
    // The day's archive is Bak/yyyyMMdd.PMBK. Because the name comes from QDate::currentDate, two
    // runs within the same test share it unless the date changes between them.
    QCOMPARE(archive, m_app->file(QStringLiteral("Bak/") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".PMBK")));

    // Closed twice the same day: one archive, updated.
    for (int run = 0; run < 2; ++run) {
        TfrmMainPM console;
        QSignalSpy closed(&console, &TfrmMainPM::ConsoleClosed);
        console.show();
        // A new row before each close, so the second close has something new to write over the
        // first archive.
        QVERIFY(m_app->exec(QStringLiteral("Insert into TBuy (Name) values (?)"), {QString::number(run)}));
        // "SpeedButton2" closes the console, which is where the backup runs when it is asked for.
        QTest::mouseClick(Child<QToolButton>(console, "SpeedButton2"), Qt::LeftButton);
        // ConsoleClosed is emitted only when the console really closes, so the spy counts 1 or 0
        // per run.
        QCOMPARE(closed.count(), closes ? 1 : 0);
        QCOMPARE(console.isVisible(), !closes);
    }
    if (!bakFolder) {
        // Each of the two attempts fails on its own with MsgBackupFailed.
        QCOMPARE(m_messages->texts(), (QStringList{MsgBackupFailed, MsgBackupFailed}));
        return;
    }
    QVERIFY(m_messages->texts().isEmpty());
    // With a backup there is exactly one archive, the day's name, after two closes. Without a
    // backup Bak stays empty.
    QCOMPARE(QDir(m_app->file(QStringLiteral("Bak"))).entryList(QDir::Files),
             autoBackup ? QStringList{QFileInfo(archive).fileName()} : QStringList{});
}

void TestSystemWindows::closingBackupKeepsTheBackupByHand()
{
    QVERIFY(m_app->exec(QStringLiteral("Update TPara set HintAutoBakOnClose=1")));
    const QDir bak(m_app->file(QStringLiteral("Bak")));
    // The name the closing backup would use for today, which the manual backup below saves over on
    // purpose.
    const QString day = Backup::AutoBackupFileName(m_app->path(), QDate::currentDate());

    // "数据备份" proposes a name of its own; the user saves under the day's name all the same.
    QVERIFY(m_app->exec(QStringLiteral("Insert into TBuy (Name) values ('before the mistake')")));
    TfrmMainPM console;
    console.show();
    QString proposed;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        // The name the dialog proposes is read before it is replaced with the day's name.
        proposed = dialog->selectedFiles().value(0);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(day);
        QTest::keyClick(name, Qt::Key_Return);
    });
    MenuItem(console, "N7")->trigger();
    // The proposed name is Bak/ followed by eight digits, a dash, six digits and ".PMBK", so it
    // differs from the day's yyyyMMdd name.
    QVERIFY(QRegularExpression(QStringLiteral("/Bak/\\d{8}-\\d{6}\\.PMBK$")).match(proposed).hasMatch());
    // The failure message lists every recorded text, joined by '|'.
    QVERIFY2(m_messages->texts().contains(MsgBackupDone), qPrintable(m_messages->texts().join('|')));
    const QByteArray byHand = ReadAllBytes(day);
    QVERIFY(!byHand.isEmpty());
    // An archive saved by hand carries no closing-backup mark, even under the day's name.
    QVERIFY(!Backup::WrittenOnClose(day));

    // The mistake, then closing twice: the closing backup of the day goes beside the archive by
    // hand and is updated on the second close; the archive by hand stays as it was.
    QVERIFY(m_app->exec(QStringLiteral("Delete from TBuy where Name='before the mistake'")));
    m_messages->clear();
    for (int run = 0; run < 2; ++run) {
        TfrmMainPM closing;
        QSignalSpy closed(&closing, &TfrmMainPM::ConsoleClosed);
        closing.show();
        QTest::mouseClick(Child<QToolButton>(closing, "SpeedButton2"), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
    }
    QVERIFY(m_messages->texts().isEmpty());
    // The manual archive is unchanged byte for byte, so neither close wrote over it.
    QCOMPARE(ReadAllBytes(day), byHand);
    const QString automatic = Backup::OnCloseTarget(m_app->path(), QDate::currentDate());
    // The closing backup goes to yyyyMMdd-自动.PMBK, next to the manual archive, instead of to the
    // day's plain name.
    QCOMPARE(QFileInfo(automatic).fileName(),
             QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-自动.PMBK"));
    QVERIFY(Backup::WrittenOnClose(automatic));
    // QDir sorts by name, and '-' sorts before '.', so the automatic archive comes first in the
    // list.
    QCOMPARE(bak.entryList(QDir::Files), (QStringList{QFileInfo(automatic).fileName(), QFileInfo(day).fileName()}));
}

void TestSystemWindows::closingWaitsForALargeBackupWithTheWindowAlive()
{
    // Over 100 MB of data, a quarter of it hardly compressible.
    QVERIFY(m_app->exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 104) "
        "Insert into TShowContent (Content) SELECT CASE WHEN i % 4 = 0 THEN hex(randomblob(524288)) "
        "ELSE printf('%.1048576c', char(65 + i % 26)) END FROM n")));
    // TRUNCATE moves everything in the WAL into the database file, so the file's size reflects all
    // the data.
    QVERIFY(m_app->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    QVERIFY(QFileInfo(DatabaseFileName()).size() > 100LL * 1024 * 1024);
    QVERIFY(m_app->exec(QStringLiteral("Update TPara set HintAutoBakOnClose=1")));
    // The value is also set in SysPara, because the console in this test is not made to read the
    // parameters again.
    SysPara.HintAutoBakOnClose = 1;

    TfrmMainPM console;
    QSignalSpy closed(&console, &TfrmMainPM::ConsoleClosed);
    console.show();

    // Timers of the window's thread, and what the progress dialog shows, while the backup runs.
    int ticks = 0;
    QString label;
    QList<int> values;
    int maximum = 0;
    QTimer watch;
    // Each tick counts as proof that the window's thread still handles timers; it also records the
    // progress dialog that is up at that moment.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        if (auto* dlg = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            label = dlg->labelText();
            maximum = dlg->maximum();
            // Only changes are recorded, so `values` holds the distinct positions the bar passed
            // through.
            if (values.isEmpty() || values.last() != dlg->value())
                values << dlg->value();
        }
    });
    // A 5 ms timer. The click below only returns once the console has closed, so all ticks land
    // during the backup.
    watch.start(5);
    QTest::mouseClick(Child<QToolButton>(console, "SpeedButton2"), Qt::LeftButton);
    watch.stop();

    QCOMPARE(closed.count(), 1);
    QVERIFY(m_messages->texts().isEmpty());
    QCOMPARE(label, MsgBackingUp);
    // At least ten ticks show the event loop ran during the backup, rather than the work blocking
    // the window.
    QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
    // The bar moves by bytes: up to about the size of the data, in KiB.
    QVERIFY2(values.size() >= 3, qPrintable(QString::number(values.size())));
    QVERIFY(std::is_sorted(values.begin(), values.end()));
    // 100 * 1024 = 102,400, that is 100 MiB counted in KiB, so the maximum reflects the size of
    // the data.
    QVERIFY(maximum >= 100 * 1024);
    const QString archive = Backup::AutoBackupFileName(m_app->path(), QDate::currentDate());
    QVERIFY(QFileInfo(archive).size() > 0);
    // Neither group nor others may read the archive.
    QCOMPARE(QFile::permissions(archive) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // No "DB.snapshot-*" folder is left in the program folder once the backup is done.
    QCOMPARE(QDir(m_app->path()).entryList({QStringLiteral("DB.snapshot-*")}, QDir::Dirs), QStringList{});
}

void TestSystemWindows::restoreEndsTheProgramWithItsMessage()
{
    const QString good = m_app->file(QStringLiteral("Bak/good.PMBK"));
    // WriteBackup stores a sound archive of the current data before anything changes.
    QVERIFY(WriteBackup(good));
    const QString bad = m_app->file(QStringLiteral("Bak/bad.PMBK"));
    QFile junk(bad);
    // Four bytes of plain text that no restore can read as an archive.
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("junk") == 4);
    junk.close();

    // Even a failed restore ends the program with code 0 after its message, and the old connection
    // stays open.
    RestoreAndEnd(bad, nullptr);
    QCOMPARE(m_messages->texts(), QStringList{MsgRestoreFailed});
    QCOMPARE(m_ends, QList<int>{0});
    QVERIFY(m_app->dm().IsOpen());

    m_messages->clear();
    // The restore ends the program again with code 0, so `m_ends` now holds two zeros.
    RestoreAndEnd(good, nullptr);
    QCOMPARE(m_messages->texts(), QStringList{MsgRestoreDone});
    QCOMPARE(m_ends, (QList<int>{0, 0}));
    // The connection was let go before the folders were swapped.
    QVERIFY(!m_app->dm().IsOpen());
    // The test reopens the database itself because the restore left it closed.
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
}

void TestSystemWindows::restoreAsksAndKeepsTheReplacedData_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("answered no") << false;
    QTest::newRow("answered yes") << true;
}

void TestSystemWindows::restoreAsksAndKeepsTheReplacedData()
{
    QFETCH(bool, yes);
    const QString db = m_app->file(QStringLiteral("DB"));
    // The picture is written under DB, so the restore must bring back the files beside the
    // database as well as its rows.
    const QString picture = db + QStringLiteral("/FJImage/1.jpg");
    // Makes any missing parent folders and replaces the file's whole content. It returns true only
    // when every byte was written.
    auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    QVERIFY(m_app->exec(QStringLiteral("Insert into TBuy (Name) values ('morning')")));
    QVERIFY(writeFile(picture, "morning"));
    const QString morning = m_app->file(QStringLiteral("Bak/morning.PMBK"));
    QVERIFY(WriteBackup(morning));
    // The work after the backup, which the restore replaces.
    QVERIFY(m_app->exec(QStringLiteral("Insert into TBuy (Name) values ('hammered later')")));
    QVERIFY(writeFile(picture, "later"));
    // FULL copies the WAL into the database file before the console opens, so the data the restore
    // replaces is all in the file.
    QVERIFY(m_app->exec(QStringLiteral("PRAGMA wal_checkpoint(FULL)")));
    // The list of archives before the restore, so the "no" case can show that no new archive was
    // made.
    const QStringList bakBefore = QDir(m_app->file(QStringLiteral("Bak"))).entryList(QDir::Files);

    TfrmMainPM console;
    console.show();
    AnswerPrompt(QStringLiteral("ad'min"));
    QString dialogTitle;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        dialogTitle = dialog->windowTitle();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(morning);
        QTest::keyClick(name, Qt::Key_Return);
    });
    // The recorder's answer goes to the restore's confirmation question, asked after the archive
    // is chosen.
    m_messages->answerNext(yes);
    MenuItem(console, "N8")->trigger();
    QCOMPARE(dialogTitle, QStringLiteral("选择拍卖数据备份文件"));
    const QDir bak(m_app->file(QStringLiteral("Bak")));
    if (!yes) {
        QCOMPARE(m_messages->texts(), QStringList{MsgRestoreQuestion});
        QVERIFY(m_ends.isEmpty());
        // Answering no writes no safety archive, and the work done after the backup is still
        // there.
        QCOMPARE(bak.entryList(QDir::Files), bakBefore);
        QCOMPARE(m_app->count(QStringLiteral("TBuy"), QStringLiteral("Name='hammered later'")), 1);
        QCOMPARE(ReadAllBytes(picture), QByteArray("later"));
        return;
    }
    QCOMPARE(m_messages->texts(), (QStringList{MsgRestoreQuestion, MsgRestoreDone}));
    QCOMPARE(m_ends, QList<int>{0});
    // Answering yes first saves the data being replaced as Bak/还原前-<eight digits>-<six
    // digits>.PMBK, and exactly one such archive exists.
    const QStringList kept = bak.entryList({QStringLiteral("还原前-*.PMBK")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^还原前-\\d{8}-\\d{6}\\.PMBK$")).match(kept.first()).hasMatch());
    // The restore left the connection closed, so the test reopens it to read the restored rows.
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
    QCOMPARE(m_app->count(QStringLiteral("TBuy"), QStringLiteral("Name='hammered later'")), 0);
    QCOMPARE(ReadAllBytes(picture), QByteArray("morning"));

    // The kept archive undoes the restore.
    m_messages->clear();
    // Restoring the safety archive brings back the row and the picture that were there before the
    // first restore.
    RestoreAndEnd(bak.filePath(kept.first()), nullptr);
    QCOMPARE(m_messages->texts(), QStringList{MsgRestoreDone});
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
    QCOMPARE(m_app->count(QStringLiteral("TBuy"), QStringLiteral("Name='hammered later'")), 1);
    QCOMPARE(ReadAllBytes(picture), QByteArray("later"));
}

void TestSystemWindows::restoreKeepsThePasswordInForce_data()
{
    QTest::addColumn<QString>("inBackup");   // the password when the backup was made
    // An empty password in the archive: a restore must not bring back the state where no password
    // is set.
    QTest::newRow("backup made before the password was set") << "";
    QTest::newRow("backup with another password") << "old secret";
}

void TestSystemWindows::restoreKeepsThePasswordInForce()
{
    QFETCH(QString, inBackup);
    // Sets the password that will be inside the archive; then, in the next lines, the backup is
    // made and the password changed again.
    QVERIFY(SetAdminPassword(m_app->dm(), inBackup));
    const QString archive = m_app->file(QStringLiteral("Bak/earlier.PMBK"));
    QVERIFY(WriteBackup(archive));
    // This password is the one in force when the restore runs, and so the one the prompt checks.
    QVERIFY(SetAdminPassword(m_app->dm(), QStringLiteral("ad'min")));

    TfrmMainPM console;
    console.show();
    AnswerPrompt(QStringLiteral("ad'min"));
    ChooseArchive(archive);
    m_messages->answerNext(true);
    MenuItem(console, "N8")->trigger();
    QCOMPARE(m_messages->texts(), (QStringList{MsgRestoreQuestion, MsgRestoreDone}));

    // The next start reads the password that guarded the restore, not the backup's.
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
    SysPara = TSysPara();
    // Reading the parameters as at a new start must give the password in force before the restore,
    // not the one stored in the archive.
    QVERIFY(console.ReadyPara());
    QVERIFY(!AdminPassword::IsUnset(SysPara.ManagerPass));
    QVERIFY(VerifyAdminPassword(QStringLiteral("ad'min"), SysPara.ManagerPass));
    QVERIFY(!VerifyAdminPassword(inBackup, SysPara.ManagerPass));
    m_messages->clear();
    // The archive's password, empty or "old secret", is refused by the prompt after the restore.
    AnswerPrompt(inBackup);
    MenuItem(console, "N8")->trigger();
    QCOMPARE(m_messages->texts(), QStringList{MsgWrongManagerPass});
}

void TestSystemWindows::restoreFailureNamesItsCause_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    // `cause`: "Bak" blocks the safety copy of the replaced data; "disk" fills up the file system
    // during the restore.
    QTest::newRow("the replaced data cannot be kept in Bak") << "Bak" << MsgRestoreFailedSafetyCopy;
    QTest::newRow("the disk is full") << "disk" << MsgRestoreFailedDiskFull;
}

void TestSystemWindows::restoreFailureNamesItsCause()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    // The archive lies outside the program folder; it is sound.
    QTemporaryDir outside;
    const QString archive = outside.filePath(QStringLiteral("sound.PMBK"));
    QVERIFY(WriteBackup(archive));

    QTemporaryDir small;
    // The tmpfs is detached on every way out of the test, failed checks and skips included,
    // because the destructor runs when `unmount` goes out of scope.
    struct Unmount {
        QString path;
        ~Unmount()
        {
            // `path` stays empty until the mount succeeds, so nothing is unmounted when no tmpfs
            // was mounted.
            if (!path.isEmpty())
                umount2(QFile::encodeName(path).constData(), MNT_DETACH);
        }
    } unmount;
    // AppPath is moved onto the tmpfs in the "disk" case and set back at the end, so later tests
    // use the original folder.
    const QString savedAppPath = AppPath;
    if (cause == QLatin1String("Bak")) {
        // "Bak" is a file: nothing can be written below it.
        QVERIFY(QDir(m_app->file(QStringLiteral("Bak"))).removeRecursively());
        // A plain file named "Bak" takes the folder's place; opening it for writing creates the
        // file.
        QFile blocker(m_app->file(QStringLiteral("Bak")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else {
        // The program folder moves onto a small file system of its own, seen by this process only,
        // and the archive gets an entry that needs more room than that file system has.
        if (geteuid() != 0)
            QSKIP("a small file system of its own needs root");
        // unshare(CLONE_NEWNS) gives the process its own mount namespace, and "/" is made private
        // recursively so the 80 MiB tmpfs is not seen outside it. Any failing step skips the test.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("tmpfs", QFile::encodeName(small.path()).constData(), "tmpfs", 0, "size=80m") != 0)
            QSKIP("no small file system can be mounted here");
        unmount.path = small.path();
        // The connection closes before the copy so that the database files are copied in a
        // consistent state.
        m_app->dm().Close();
        QProcess copy;
        // "cp -a" with a trailing "." copies the folder's contents, hidden files included, and
        // keeps modes and links.
        copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), m_app->path() + QStringLiteral("."), small.path()});
        QVERIFY(copy.waitForFinished(60000) && copy.exitCode() == 0);
        AppPath = small.path() + u'/';
        QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
        // 40 << 20 = 41,943,040 random bytes, filled as 10,485,760 32-bit words.
        QByteArray noise(40 << 20, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        // The archive holds the current database under its own file name, plus the large picture
        // entry.
        QVERIFY(MakeArchive(archive, {{QFileInfo(DatabaseFileName()).fileName(), ReadAllBytes(DatabaseFileName())},
                                      {QStringLiteral("FJImage/scan.bin"), noise}}));
    }
    QVERIFY(m_app->exec(QStringLiteral("Insert into TBuy (Name) values ('kept')")));
    // After TRUNCATE the database file itself holds the 'kept' row, so its bytes can be compared
    // after the failure.
    QVERIFY(m_app->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    const QByteArray dataBefore = ReadAllBytes(DatabaseFileName());

    // Both causes leave the program with code 0 after the message.
    RestoreAndEnd(archive, nullptr);
    QCOMPARE(m_messages->texts(), QStringList{message});
    // Both messages share the opening that says the restore failed and the closing that asks for a
    // manual restart; only the cause between them differs.
    QVERIFY(message.startsWith(QStringLiteral("数据文件还原失败：")));
    QVERIFY(message.endsWith(QStringLiteral("\n软件将关闭，请手工重新启动系统。")));
    QCOMPARE(m_ends, QList<int>{0});
    QVERIFY(m_app->dm().IsOpen());
    QCOMPARE(m_app->count(QStringLiteral("TBuy"), QStringLiteral("Name='kept'")), 1);
    QVERIFY(m_app->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    // The database file matches its bytes from before the restore, so nothing was partly replaced.
    QCOMPARE(ReadAllBytes(DatabaseFileName()), dataBefore);
    // The staging folder is removed again after the failure.
    QVERIFY(!QFileInfo::exists(AppPath + QStringLiteral("DB.restoring")));
    // The connection on the tmpfs is closed before AppPath moves back and the original database
    // reopens.
    m_app->dm().Close();
    AppPath = savedAppPath;
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
}

void TestSystemWindows::restoreRunsWithTheWindowAlive()
{
    // Many small pictures: the restore spends a while extracting them.
    QList<QPair<QString, QByteArray>> entries;
    QVERIFY(m_app->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    // The archive's first entry is the current database after a checkpoint, so the restore brings
    // back a working database.
    entries.append({QFileInfo(DatabaseFileName()).fileName(), ReadAllBytes(DatabaseFileName())});
    QByteArray picture(1024, Qt::Uninitialized);
    // 3000 pictures of 1 KiB of random bytes each. i / 500 spreads them over folders 0 to 5, with
    // 500 in each; folder 5 holds i = 2500 to 2999.
    for (int i = 0; i < 3000; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
        entries.append({QStringLiteral("FJImage/%1/%2.jpg").arg(i / 500).arg(i), picture});
    }
    const QString archive = m_app->file(QStringLiteral("Bak/pictures.PMBK"));
    QVERIFY(MakeArchive(archive, entries));
    // The 3000 entries are no longer needed once the archive is written.
    entries.clear();

    TfrmMainPM console;
    console.show();
    AnswerPrompt(QStringLiteral("ad'min"));
    ChooseArchive(archive);
    m_messages->answerNext(true);

    // Ticks of a timer of the window's thread while the archive is extracted and checked: the
    // staging folder is there and the copy of the replaced data has not begun yet.
    const QString staging = m_app->path() + QStringLiteral("DB.restoring");
    // Both folders are read on each tick to see how far the restore has got.
    const QDir bak(m_app->file(QStringLiteral("Bak")));
    const QDir app(m_app->path());
    int extractingTicks = 0;
    QString label;
    QList<int> values;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dlg = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            label = dlg->labelText();
            if (values.isEmpty() || values.last() != dlg->value())
                values << dlg->value();
        }
        // A tick counts as "extracting" only while the staging folder exists and neither the
        // safety archive nor a snapshot folder has appeared yet.
        if (QFileInfo::exists(staging) && bak.entryList({QStringLiteral("还原前-*")}, QDir::Files).isEmpty()
            && app.entryList({QStringLiteral("DB.snapshot-*")}, QDir::Dirs).isEmpty())
            ++extractingTicks;
    });
    watch.start(5);
    MenuItem(console, "N8")->trigger();
    watch.stop();

    QCOMPARE(m_messages->texts(), (QStringList{MsgRestoreQuestion, MsgRestoreDone}));
    // Five or more such ticks show the window's thread handled timers during extraction.
    QVERIFY2(extractingTicks >= 5, qPrintable(QString::number(extractingTicks)));
    QCOMPARE(label, MsgRestoring);
    QVERIFY2(values.size() >= 3, qPrintable(QString::number(values.size())));
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
    // Folder 5 holds 500 pictures after the restore, matching i = 2500 to 2999 from the archive.
    QCOMPARE(QDir(m_app->file(QStringLiteral("DB/FJImage/5"))).entryList(QDir::Files).size(), 500);
}

void TestSystemWindows::barsKeepTheConsoleOutOfReach_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("backup") << false;
    QTest::newRow("restore") << true;
}

void TestSystemWindows::barsKeepTheConsoleOutOfReach()
{
    // Many small pictures, so that the work takes a while.
    QFETCH(bool, restore);
    QByteArray picture(1024, Qt::Uninitialized);
    // The pictures go straight into DB/FJImage; the same 3000 × 1 KiB layout as in
    // restoreRunsWithTheWindowAlive gives the backup or restore something to work on.
    for (int i = 0; i < 3000; ++i) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
        const QString file = m_app->file(QStringLiteral("DB/FJImage/%1/%2.jpg").arg(i / 500).arg(i));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(WriteFileAtomic(file, picture));
    }
    const QString archive = m_app->file(QStringLiteral("Bak/pictures.PMBK"));
    // Only a restore needs an archive made beforehand; the backup writes its own.
    if (restore)
        QVERIFY(WriteBackup(archive));

    TfrmMainPM console;
    console.show();
    // Waits until the console is really on screen, because the click below goes through its
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    if (restore) {
        AnswerPrompt(QStringLiteral("ad'min"));
        ChooseArchive(archive);
        m_messages->answerNext(true);
    } else {
        ChooseArchive(m_app->file(QStringLiteral("Bak/by-hand.PMBK")));
    }

    // While the bar is up: Esc, its close box, then a click on "系统管理", the way the operator
    // would reach "修改管理密码". Whatever opens is closed again at once, and the watch for the
    // bar ends with the test, so a failed check ends this test and reaches no later one.
    bool barStayed = false;
    bool menuOpened = false;
    // Shared with the watch, so that once the test ends the guard below can stop the watch from
    // taking a progress dialog of a later test.
    auto armed = std::make_shared<bool>(true);
    auto* menu = Child<QMenu>(console, "PopSys");
    // Runs on every way out of this test: it disarms the watch and closes any popup or the system
    // menu still open.
    const auto closeWhatOpened = qScopeGuard([&] {
        *armed = false;
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        menu->close();
    });
    WhenModalWidget([armed](QWidget* w) { return *armed && qobject_cast<QProgressDialog*>(w) != nullptr; },
                    [&, armed](QWidget* bar) {
                        // Esc and then close() are the two ways a user would try to take the bar
                        // away while the work runs.
                        QTest::keyClick(bar, Qt::Key_Escape);
                        bar->close();
                        // The bar must still be visible and still be the active modal widget after
                        // both attempts.
                        barStayed = bar->isVisible() && QApplication::activeModalWidget() == bar;
                        // A menu that holds the click in a loop of its own is closed from here.
                        auto closeMenu = [&] {
                            // Records whether the system menu or any popup was open at any check,
                            // before closing it.
                            menuOpened = menuOpened || menu->isVisible() || QApplication::activePopupWidget();
                            if (QWidget* popup = QApplication::activePopupWidget())
                                popup->close();
                            menu->close();
                        };
                        QTimer closer;
                        QObject::connect(&closer, &QTimer::timeout, closeMenu);
                        // Every 50 ms closeMenu runs, so a menu that opens and holds the click in
                        // its own loop is closed.
                        closer.start(50);
                        auto* button = Child<QWidget>(console, "cmsSys");
                        // The click goes to the console's window at the centre of "cmsSys", mapped
                        // into console coordinates, as a click of the operator's would.
                        QTest::mouseClick(console.windowHandle(), Qt::LeftButton, {},
                                          button->mapTo(&console, button->rect().center()));
                        // One last check after the click returns, for a menu that opened without a
                        // loop of its own.
                        closeMenu();
                    },
                    20000);
    MenuItem(console, restore ? "N8" : "N7")->trigger();

    // Checked only after the trigger returns, since the watch runs inside the work's event loop.
    QVERIFY2(barStayed, "Esc or the close box took the bar away while the work ran");
    QVERIFY2(!menuOpened, "the console's menu opened while the bar was up");
    if (restore) {
        QCOMPARE(m_messages->texts(), (QStringList{MsgRestoreQuestion, MsgRestoreDone}));
        QCOMPARE(m_ends, QList<int>{0});
        QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
    } else {
        QCOMPARE(m_messages->texts(), QStringList{MsgBackupDone});
        // The 3000 random pictures come to 3,072,000 bytes and hardly compress, so an archive
        // holding them must exceed 3000 KiB.
        QVERIFY(QFileInfo(m_app->file(QStringLiteral("Bak/by-hand.PMBK"))).size() > 3000 * 1024);
    }
}

void TestSystemWindows::restoredPartiesSearchIndexIsMadeAnew_data()
{
    // What is done to the index of the archive's database; SQLite's own checks pass each.
    QTest::addColumn<QString>("damage");
    // Each row damages the full-text index TBuySearch in a copy of the database; SQLite's own
    // checks still pass the copy.
    QTest::newRow("its settings") << "UPDATE TBuySearch_config SET v = 99 WHERE k = 'version'";
    // The block of row 10 of TBuySearch_data is replaced by two bytes.
    QTest::newRow("its structure") << "UPDATE TBuySearch_data SET block = x'0102' WHERE id = 10";
    // FTS5 cannot open these, so the index cannot be dropped the ordinary way.
    QTest::newRow("its structure record garbled")
        << "UPDATE TBuySearch_data SET block = x'ffffffffffffffffffff' WHERE id = 10";
    QTest::newRow("its data rows deleted") << "DELETE FROM TBuySearch_data";
    // All five of the index's shadow tables are emptied in one run.
    QTest::newRow("all its tables emptied")
        << "DELETE FROM TBuySearch_data; DELETE FROM TBuySearch_idx; DELETE FROM TBuySearch_content; "
           "DELETE FROM TBuySearch_docsize; DELETE FROM TBuySearch_config";
    // The content table says 李四 is 张三, so searching would find the wrong party unless the index is
    // rebuilt.
    QTest::newRow("its rows name another party")
        << "UPDATE TBuySearch_content SET c0 = '张三贸易公司' WHERE c0 = '李四贸易公司'";
    // The same change made through the index itself, which keeps the index consistent with the
    // wrong names.
    QTest::newRow("its rows name another party through the index")
        << "UPDATE TBuySearch SET Name = '张三贸易公司' WHERE Name = '李四贸易公司'";
}

void TestSystemWindows::restoredPartiesSearchIndexIsMadeAnew()
{
    QFETCH(QString, damage);
    // Two parties whose names share the end "贸易公司", so searches with the full distinct prefix tell
    // them apart.
    const int zhang = m_app->insert(QStringLiteral("Insert into TBuy (Name, Code) values ('张三贸易公司', 'ZSMY')")).toInt();
    const int li = m_app->insert(QStringLiteral("Insert into TBuy (Name, Code) values ('李四贸易公司', 'LSMY')")).toInt();
    QTemporaryDir work;
    const QString made = work.filePath(QFileInfo(DatabaseFileName()).fileName());
    // VACUUM INTO writes a compact copy of the open database to `made`, without touching the
    // original.
    QVERIFY(m_app->exec(QStringLiteral("VACUUM INTO ?"), {made}));
    // The damage is applied to the copy only, with the defensive guard off, so the shadow tables
    // can be written.
    const QString why = RunOn(made, damage);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QString archive = m_app->file(QStringLiteral("Bak/index.PMBK"));
    // The archive holds only the damaged database under the program's database file name.
    QVERIFY(MakeArchive(archive, {{QFileInfo(DatabaseFileName()).fileName(), ReadAllBytes(made)}}));

    RestoreAndEnd(archive, nullptr);
    QCOMPARE(m_messages->texts(), QStringList{MsgRestoreDone});
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));

    // A new party, a renamed one, and each found by its own name only.
    m_messages->clear();
    // A new party and a renamed one, both saved through the editor, must each appear in the
    // rebuilt index.
    QVERIFY2(SaveParty(-1, QStringLiteral("王五贸易公司")), qPrintable(m_messages->texts().join(u'|')));
    QVERIFY2(SaveParty(zhang, QStringLiteral("张三实业公司")), qPrintable(m_messages->texts().join(u'|')));
    QCOMPARE(m_messages->texts(), QStringList{});
    auto found = [&](const QString& text) {
        // Puts the text in double quotes, so FTS5 reads it as one phrase. group_concat gives the
        // matching rowids separated by commas, or NULL when none match, which toString turns into
        // an empty string.
        return m_app->value(QStringLiteral("Select group_concat(rowid) from TBuySearch where TBuySearch match ?"),
                            {u'"' + text + u'"'}).toString();
    };
    QCOMPARE(found(QStringLiteral("李四贸易")), QString::number(li));
    QCOMPARE(found(QStringLiteral("张三实业")), QString::number(zhang));
    // Nothing is found under the old name 张三贸易, which shows the rename replaced the entry instead
    // of adding one.
    QCOMPARE(found(QStringLiteral("张三贸易")), QString());
    QCOMPARE(found(QStringLiteral("王五贸易")), m_app->value(QStringLiteral("Select ID from TBuy where Name='王五贸易公司'")).toString());
    // FTS5's 'integrity-check' command fails the statement when the index does not agree with its
    // content.
    QVERIFY(m_app->exec(QStringLiteral("INSERT INTO TBuySearch (TBuySearch, rank) VALUES ('integrity-check', 1)")));
}

void TestSystemWindows::restoreOverALinkedDataFolderKeepsItThere()
{
    // The data folder lies elsewhere (on another disk, say), and the program folder links to it.
    QTemporaryDir elsewhere;
    const QString data = elsewhere.filePath(QStringLiteral("PMData"));
    const QString db = m_app->file(QStringLiteral("DB"));
    // From here on DB is a link to `data` in the temporary folder.
    QVERIFY(MoveDataFolderBehindALink(*m_app, data));
    // A document of the user's own in the data folder, which must survive the restore.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/PubFJ")));
    QFile mine(data + QStringLiteral("/PubFJ/mine.doc"));
    QVERIFY(mine.open(QIODevice::WriteOnly) && mine.write("mine") == 4);
    mine.close();
    QVERIFY(m_app->exec(QStringLiteral("Insert into TBuy (Name) values ('backed up')")));
    const QString archive = m_app->file(QStringLiteral("Bak/linked.PMBK"));
    QVERIFY(WriteBackup(archive));
    // A row added after the backup, which the restore must take away.
    QVERIFY(m_app->exec(QStringLiteral("Insert into TBuy (Name) values ('after')")));

    RestoreAndEnd(archive, nullptr);
    QCOMPARE(m_messages->texts(), QStringList{MsgRestoreDone});
    // After the restore DB is still a link and still points at the same folder.
    QVERIFY(QFileInfo(db).isSymLink());
    QCOMPARE(QFileInfo(db).symLinkTarget(), data);
    QCOMPARE(ReadAllBytes(data + QStringLiteral("/PubFJ/mine.doc")), QByteArray("mine"));
    // Nothing but the data folder is left beside it: no staging or leftover folders.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("PMData")});
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
    QCOMPARE(m_app->count(QStringLiteral("TBuy"), QStringLiteral("Name='backed up'")), 1);
    QCOMPARE(m_app->count(QStringLiteral("TBuy"), QStringLiteral("Name='after'")), 0);
    // The connection is closed here because `elsewhere`, which holds the database, is removed when
    // the test ends.
    m_app->dm().Close();
}

void TestSystemWindows::linkedDataFolderLeavesTheFoldersBesideItAlone()
{
    // The data folder lies elsewhere beside folders of the user's own that happen to carry the
    // names a restore gives its folders.
    QTemporaryDir elsewhere;
    const QString data = elsewhere.filePath(QStringLiteral("pmdata"));
    const QString db = m_app->file(QStringLiteral("DB"));
    QVERIFY(MoveDataFolderBehindALink(*m_app, data));
    // Folders of the user's own named "pmdata.previous" and "pmdata.restoring", each holding one
    // file with known content.
    const QMap<QString, QByteArray> mine{{QStringLiteral("pmdata.previous/年度账目.xls"), "previous"},
                                         {QStringLiteral("pmdata.restoring/照片/1.jpg"), "restoring"}};
    for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
        const QString file = elsewhere.filePath(it.key());
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(WriteFileAtomic(file, it.value()));
    }
    auto mineKept = [&] {
        for (auto it = mine.cbegin(); it != mine.cend(); ++it)
            if (ReadAllBytes(elsewhere.filePath(it.key())) != it.value())
                return false;
        // Their content and the list of entries beside the data folder must stay exactly these
        // three.
        return QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
            == QStringList({"pmdata", "pmdata.previous", "pmdata.restoring"});
    };
    // Each start and the restore say what they leave alone.
    auto expectLeftAlone = [&](const char* name) {
        // Each expected warning must appear, or Qt Test fails the test; the pattern ends with the
        // folder's name, optionally followed by a quote.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("left as it is: .*/%1\"?$").arg(QLatin1String(name))));
    };

    QVERIFY(m_app->exec(QStringLiteral("Insert into TBuy (Name) values ('backed up')")));
    const QString archive = m_app->file(QStringLiteral("Bak/linked.PMBK"));
    QVERIFY(WriteBackup(archive));
    QVERIFY(m_app->exec(QStringLiteral("Insert into TBuy (Name) values ('after')")));
    // Two starts in a row, each expected to warn about both of the user's folders and to leave
    // them.
    for (int start = 0; start < 2; ++start) {
        expectLeftAlone("pmdata.restoring");
        expectLeftAlone("pmdata.previous");
        ProgramSession session;
        // The start uses the test's program folder as its base, with false and no further options.
        QVERIFY(session.Start(StartupOptions{m_app->path(), false, {}}));
    }
    QVERIFY2(mineKept(), "a start removed the folders beside the data folder");

    // The restore stages under a name of its own and removes only that.
    expectLeftAlone("pmdata.restoring");
    RestoreAndEnd(archive, nullptr);
    QCOMPARE(m_messages->texts(), QStringList{MsgRestoreDone});
    QVERIFY2(mineKept(), "the restore used or removed the folders beside the data folder");
    QCOMPARE(QFileInfo(db).symLinkTarget(), data);
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
    // Exactly one of the two rows is present. The next two lines show it is 'backed up'.
    QCOMPARE(m_app->count(QStringLiteral("TBuy"), QStringLiteral("Name in ('backed up', 'after')")), 1);
    // The restore leaves no marker file in the data folder.
    QVERIFY(!QFileInfo::exists(data + u'/' + QLatin1String(Restore::FolderMarker)));

    // The program goes on: a bidder saved, backed up and restored again.
    m_messages->clear();
    QVERIFY2(SaveParty(-1, QStringLiteral("还原后的竞买人")), qPrintable(m_messages->texts().join(u'|')));
    const QString next = m_app->file(QStringLiteral("Bak/next.PMBK"));
    QVERIFY(WriteBackup(next));
    // A backup made after a restore does not carry the marker into its archive.
    QVERIFY(!ZipHolds(next, QLatin1String(Restore::FolderMarker)));
    expectLeftAlone("pmdata.restoring");
    RestoreAndEnd(next, nullptr);
    QCOMPARE(m_messages->texts(), QStringList{MsgRestoreDone});
    QVERIFY2(mineKept(), "the second restore used or removed the folders beside the data folder");
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
    QCOMPARE(m_app->count(QStringLiteral("TBuy"), QStringLiteral("Name='还原后的竞买人'")), 1);
}

void TestSystemWindows::restoreNearTheEndOfTheIdsGoesOn_data()
{
    // The highest sequence of the archive, against the last ID a restore takes (2^31 - 2^24 - 1).
    QTest::addColumn<bool>("atTheMargin");
    QTest::newRow("at the margin") << true;
    QTest::newRow("just below the margin") << false;
}

void TestSystemWindows::restoreNearTheEndOfTheIdsGoesOn()
{
    QFETCH(bool, atTheMargin);
    const int pub = AddSale(*m_app);
    QTemporaryDir work;
    const QString made = work.filePath(QFileInfo(DatabaseFileName()).fileName());
    QVERIFY(m_app->exec(QStringLiteral("VACUUM INTO ?"), {made}));
    // Room for exactly the rows the program adds below: two bids, a deal, a bidder and its
    // contact; then each table stands at the last ID a restore takes.
    const qint64 last = (qint64(1) << 31) - (qint64(1) << 24) - 1;
    // At the margin TSaleDetailed stands at last + 1 = 2,130,706,432, beyond what a restore takes.
    // Below it, it stands at last − 2, leaving two bids (last − 1 and last). The other three
    // tables stand at last − 1, leaving one row each.
    const QString sequences = QStringLiteral(
        "DELETE FROM sqlite_sequence WHERE name IN ('TSaleDetailed', 'TSaleSuccess', 'TBuy', 'TBuyLinker'); "
        "INSERT INTO sqlite_sequence (name, seq) VALUES ('TSaleDetailed', %1), ('TSaleSuccess', %2), "
        "('TBuy', %2), ('TBuyLinker', %2)")
                                  .arg(atTheMargin ? last + 1 : last - 2)
                                  .arg(last - 1);
    // The sequences are changed in the archive's copy, so the restore finds them there.
    const QString why = RunOn(made, sequences);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QString archive = m_app->file(QStringLiteral("Bak/far-along.PMBK"));
    QVERIFY(MakeArchive(archive, {{QFileInfo(DatabaseFileName()).fileName(), ReadAllBytes(made)}}));
    // A row added after the copy; a successful restore takes it away, a refused one keeps it.
    QVERIFY(m_app->exec(QStringLiteral("Insert into TBuy (Name) values ('kept')")));

    RestoreAndEnd(archive, nullptr);
    // A failed restore keeps the connection open; a successful one closed it, so it is reopened
    // here.
    QVERIFY(m_app->dm().IsOpen() || m_app->dm().OpenFile(DatabaseFileName()));
    if (atTheMargin) {
        QCOMPARE(m_messages->texts(), QStringList{MsgRestoreFailed});
        QCOMPARE(m_app->count(QStringLiteral("TBuy"), QStringLiteral("Name='kept'")), 1);
        return;
    }
    QCOMPARE(m_messages->texts(), QStringList{MsgRestoreDone});
    QCOMPARE(m_app->count(QStringLiteral("TBuy"), QStringLiteral("Name='kept'")), 0);

    // Two bids, a new paddle for the latest, the hammer; then a new bidder through its editor.
    m_messages->clear();
    {
        LivePage live(pub);
        QVERIFY(live.chosen);
        live.Bid(QStringLiteral("8"), QStringLiteral("120"));
        live.Bid(QStringLiteral("8"), QStringLiteral("130"));
        live.ChangePaddle(QStringLiteral("9"));
        QCOMPARE(live.page.Bids().size(), 2);
        // The newest bid comes first in Bids(): the bid of 130 got ID last, and the change of
        // paddle moved it to 9.
        QCOMPARE(live.page.Bids().first().ID, int(last));
        QCOMPARE(live.page.Bids().first().HPCode, 9);
        // The older bid of 120 got last − 1 = 2,130,706,430.
        QCOMPARE(live.page.Bids().last().ID, int(last - 1));
        live.Hammer();
    }
    // The new bidder and its contact each take ID last in their tables.
    QVERIFY2(SaveParty(-1, QStringLiteral("新竞买人")), qPrintable(m_messages->texts().join(u'|')));
    // The only message is the hammer's question naming paddle 9; the bidder's editor shows none.
    QCOMPARE(m_messages->texts(), QStringList{"您确认当前拍卖已经成功完成吗？\n成交竞买人号牌为：9"});
    QCOMPARE(m_app->value(QStringLiteral("Select HPCode from TSaleDetailed where ID=?"), {last}).toInt(), 9);
    QCOMPARE(m_app->value(QStringLiteral("Select HpCode from TSaleSuccess where ID=?"), {last}).toInt(), 9);
    QCOMPARE(m_app->value(QStringLiteral("Select ID from TBuy where Name='新竞买人'")).toLongLong(), last);
    QCOMPARE(m_app->value(QStringLiteral("Select max(ID) from TBuyLinker")).toLongLong(), last);

    // What the program went on with backs up and restores again.
    const QString next = m_app->file(QStringLiteral("Bak/next.PMBK"));
    QVERIFY(WriteBackup(next));
    m_messages->clear();
    RestoreAndEnd(next, nullptr);
    QCOMPARE(m_messages->texts(), QStringList{MsgRestoreDone});
    QVERIFY(m_app->dm().OpenFile(DatabaseFileName()));
    // The one deal is still there after the next backup and restore, so IDs at the last value
    // survive them.
    QCOMPARE(m_app->count(QStringLiteral("TSaleSuccess")), 1);
}

void TestSystemWindows::rowPastTheLastIdIsRefusedWithItsCause_data()
{
    // The table whose IDs are used up, and what the user does that needs a row of it.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("action");
    QTest::newRow("a bid") << "TSaleDetailed" << "bid";
    QTest::newRow("a deal") << "TSaleSuccess" << "hammer";
    QTest::newRow("a bidder") << "TBuy" << "bidder";
    QTest::newRow("a bidder's contact") << "TBuyLinker" << "bidder";
}

void TestSystemWindows::rowPastTheLastIdIsRefusedWithItsCause()
{
    QFETCH(QString, table);
    QFETCH(QString, action);
    const int pub = AddSale(*m_app);
    // Any existing sequence row for the table is removed first, so the insert below cannot add a
    // second one.
    QVERIFY(m_app->exec(QStringLiteral("Delete from sqlite_sequence where name=?"), {table}));
    // With the sequence at 2,147,483,647, the next AUTOINCREMENT ID would be 2^31, which no longer
    // fits a 32-bit int.
    QVERIFY(m_app->exec(QStringLiteral("Insert into sqlite_sequence (name, seq) values (?, ?)"), {table, 2147483647}));
    auto rows = [&] {
        QStringList counts;
        // The six tables a bid, a deal or a new bidder can write to, counted together to show
        // nothing changed.
        for (const char* t : {"TSaleDetailed", "TSaleDetailedHistory", "TSaleSuccess", "TBuy", "TBuySearch", "TBuyLinker"})
            counts << QString::number(m_app->count(QLatin1String(t)));
        return counts.join(u' ');
    };

    if (action == QLatin1String("bidder")) {
        const QString before = rows();
        // The editor must not save: the new bidder or its contact would need an ID past the limit.
        QVERIFY(!SaveParty(-1, QStringLiteral("新竞买人")));
        QCOMPARE(m_messages->texts(), QStringList{IdLimitMessage(table)});
        QCOMPARE(rows(), before);
        return;
    }
    LivePage live(pub);
    QVERIFY(live.chosen);
    if (action == QLatin1String("hammer")) {
        // The hammer needs a bid first. TSaleDetailed still has IDs left in this row, so the bid
        // is accepted.
        live.Bid(QStringLiteral("8"), QStringLiteral("120"));
        QCOMPARE(live.page.Bids().size(), 1);
    }
    const QString before = rows();
    if (action == QLatin1String("bid"))
        live.Bid(QStringLiteral("8"), QStringLiteral("130"));
    else
        live.Hammer();
    // The last message names the table whose IDs ran out, in the wording of IdLimitMessage.
    QCOMPARE(m_messages->last(), IdLimitMessage(table));
    QCOMPARE(rows(), before);
    // SaleStu of the lot stays 0, so the lot is not marked as sold.
    QCOMPARE(m_app->value(QStringLiteral("Select SaleStu from TRes")).toInt(), 0);
    // A refused bid leaves no bid on the page; a refused hammer keeps the one bid made before it.
    QCOMPARE(live.page.Bids().size(), action == QLatin1String("bid") ? 0 : 1);
}

QTEST_MAIN(TestSystemWindows)
#include "test_system_windows.moc"
