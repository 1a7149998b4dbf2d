// The console's registration page: its filters, the delete of a registration with its rows and
// files, the bidding right both ways, the one-way deposit refund, and the reload after a save in
// a registration editor.
#include "datagrid.h"
#include "gbktext.h"
#include "registrationstore.h"
#include "screenservice.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "registrationpage.h"
#include "uMain.h"
#include "uRegisterEdit.h"
#include "uRegZGEnsureEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

namespace {

// The BillIDs the grid shows, in its order.
QStringList Shown(DataGrid* grid)
{
    // Rows are read from 0 upward, so the list keeps the grid's display order and each case
    // compares order as well as content; an empty grid gives an empty list.
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, QStringLiteral("BillID")).toString();
    return out;
}

} // namespace

// Each test starts from init(): a new application folder holding three bidders and three
// registrations, the recording screen service installed, and a console already on the registration
// page. cleanup() takes these down in reverse, so no window or global outlives its test.
class TestRegistrationPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // Each row below runs filters() once with its own box settings and expected list.
    void filters_data();
    void filters();
    void bidderPickerFillsTheFilter();
    void longListShowsTheNewestWithWholeTotals();
    void deleteRemovesRowsAndFilesInOnePiece();
    void biddingRightChangesBothWays();
    void refundIsOneWayAndStaysListedUntilReload();
    void saveInAnEditorReloadsTheList();
    void noticePrintNeedsARowAndOpensTheCurrentOne();

private:
    // Inserts one registration under announcement 1 and returns its new ID; bzj goes to BZJStu and
    // printed goes to ZGQRPrinted.
    int reg(const QString& bill, int dvp, const QString& pubNo, int bzj, int printed, const QString& time);
    void clickBar(const char* name);

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_messages;
    // Held by value and installed by address in init(), so it has to stay alive until cleanup()
    // has destroyed the console and detached it.
    RecordingScreenService m_screen;
    std::unique_ptr<TfrmMainPM> m_console;
    // Non-owning pointer to the console's registration list. It dangles once m_console is reset,
    // so init() looks it up again for each test.
    DataGrid* m_grid = nullptr;
    // Bidder IDs. The third name holds an underscore and a percent sign, so the filter cases can
    // show that these characters are matched as plain text.
    int m_zs = -1, m_ls = -1, m_ww = -1;
    // Registration IDs in time order, a day apart: r1 is unrefunded and unprinted, r2 refunded and
    // printed, r3 unrefunded and printed.
    int m_r1 = -1, m_r2 = -1, m_r3 = -1;
};

int TestRegistrationPage::reg(const QString& bill, int dvp, const QString& pubNo, int bzj, int printed,
                              const QString& time)
{
    // The paddle code is the bill number's last digit, so "-0002" gets paddle 2; insert returns
    // the new key as a variant.
    return m_app->insert("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, HPCode, BZJStu, ZGQRPrinted, RegTime) "
                         "values (?, ?, 1, ?, ?, ?, ?, ?)",
                         {bill, dvp, pubNo, bill.right(1).toInt(), bzj, printed, time})
        .toInt();
}

void TestRegistrationPage::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_messages = std::make_unique<MessageRecorder>();
    // This prompt is answered no in every test, so a save does not go on into printing. Other
    // prompts get the recorder's default, which the delete and status tests take as yes unless
    // answerNext queues a no.
    m_messages->answerAlways(QStringLiteral("是否立即打印报名资格确认通知书？"), false);
    // A fresh recorder for each test, so nothing recorded carries over from the previous one.
    m_screen = RecordingScreenService();
    ScreenService::SetInstance(&m_screen);
    m_zs = m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, '张三', 'ZS')").toInt();
    m_ls = m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, '李四', 'LS')").toInt();
    m_ww = m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, '王_五%', 'WW')").toInt();
    m_r1 = reg("BM202612-0001", m_zs, "G-01", 0, 0, "2026-12-01 09:00:00");
    m_r2 = reg("BM202612-0002", m_ls, "G-02", 1, 1, "2026-12-02 09:00:00");
    m_r3 = reg("BM202612-0003", m_ww, "H-01", 0, 1, "2026-12-03 09:00:00");
    m_console = std::make_unique<TfrmMainPM>();
    m_grid = Child<DataGrid>(*m_console, "DBGridEh8");
    // Opens the registration page. Its first load applies only the unrefunded filter, which leaves
    // r3 and then r1.
    m_console->SpeedButton3Click();
}

void TestRegistrationPage::cleanup()
{
    {
        // Editors left open by a test are closed under a recorder of their own, scoped to this
        // block, so any prompt they raise while closing is taken by it.
        MessageRecorder leave(true);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmRegisterEdit*>(w) && w->isVisible())
                w->close();
    }
    // Widgets closed above and scheduled with deleteLater are destroyed now, before the console
    // and the application folder go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_console.reset();
    // Detached only after the console is gone, since it was the console's screen service.
    ScreenService::SetInstance(nullptr);
    m_messages.reset();
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
    // A global flag that a save may set; it is cleared so it does not leak into the next test.
    RegDataChanged = false;
}

void TestRegistrationPage::clickBar(const char* name)
{
    QPushButton* b = Child<QPushButton>(*m_console, name);
    // A disabled button fails the test with the button's name as the message, instead of a click
    // that silently does nothing.
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

void TestRegistrationPage::filters_data()
{
    QTest::addColumn<QString>("bidder");
    QTest::addColumn<QString>("pubNo");
    // These are combo indexes. For printed, 0 is not printed, 1 is printed and 2 is all; for
    // refunded, 0 is not refunded, 1 is refunded and 2 is all, as the rows below bear out.
    QTest::addColumn<int>("printed");
    QTest::addColumn<int>("refunded");
    QTest::addColumn<QStringList>("shown");
    // r2 is the only refunded registration, so index 0 leaves r3 and r1, newest registration time
    // first.
    QTest::newRow("unrefunded, newest first") << "" << "" << 2 << 0 << QStringList{"BM202612-0003", "BM202612-0001"};
    QTest::newRow("all") << "" << "" << 2 << 2 << QStringList{"BM202612-0003", "BM202612-0002", "BM202612-0001"};
    QTest::newRow("refunded") << "" << "" << 2 << 1 << QStringList{"BM202612-0002"};
    QTest::newRow("bidder's name") << "三" << "" << 2 << 2 << QStringList{"BM202612-0001"};
    // Lower-case "ls" finds the code LS, so the code match ignores case.
    QTest::newRow("bidder's code") << "ls" << "" << 2 << 2 << QStringList{"BM202612-0002"};
    // This finds r3 only because the text occurs as a plain substring of the third bidder's name.
    QTest::newRow("wildcards are plain text") << "_五%" << "" << 2 << 2 << QStringList{"BM202612-0003"};
    QTest::newRow("bidder's name, three characters") << "王_五" << "" << 2 << 2 << QStringList{"BM202612-0003"};
    // A lone quote matches nothing and, as filters() checks, raises no message.
    QTest::newRow("quote") << "'" << "" << 2 << 2 << QStringList{};
    // The match is by containment, not by prefix or equality: G-01 and G-02 match, and H-01 does
    // not.
    QTest::newRow("announcement contains") << "" << "G-0" << 2 << 2 << QStringList{"BM202612-0002", "BM202612-0001"};
    QTest::newRow("notice printed") << "" << "" << 1 << 2 << QStringList{"BM202612-0003", "BM202612-0002"};
    // Not printed and not refunded together leave r1 alone.
    QTest::newRow("notice not printed") << "" << "" << 0 << 0 << QStringList{"BM202612-0001"};
}

void TestRegistrationPage::filters()
{
    QFETCH(QString, bidder);
    QFETCH(QString, pubNo);
    QFETCH(int, printed);
    QFETCH(int, refunded);
    QFETCH(QStringList, shown);
    // On first showing only the deposit filter applies, whatever the boxes hold.
    QCOMPARE(Shown(m_grid), (QStringList{"BM202612-0003", "BM202612-0001"}));

    Child<QLineEdit>(*m_console, "EditDvpnameReg")->setText(bidder);
    Child<QLineEdit>(*m_console, "EditCode")->setText(pubNo);
    Child<QComboBox>(*m_console, "cmbZGQRPrinted")->setCurrentIndex(printed);
    Child<QComboBox>(*m_console, "cmbBZJStu")->setCurrentIndex(refunded);
    // Button3 runs the query with all four boxes as set above.
    Child<QPushButton>(*m_console, "Button3")->click();
    QCOMPARE(Shown(m_grid), shown);
    // Every case, the quote included, runs without showing a message box.
    QVERIFY(m_messages->texts().isEmpty());
}

void TestRegistrationPage::longListShowsTheNewestWithWholeTotals()
{
    // 600 more unrefunded registrations of 张三, newest last, deposits with odd ten-thousandths.
    QVERIFY(m_app->exec("With recursive n(i) as (select 1 union all select i+1 from n where i<600) "
                        "Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, HPCode, RegTime, EarnestMoney) "
                        "select printf('BM202701-%04d', i), ?, 1, 'K-01', 100+i, "
                        "datetime('2027-01-01', '+' || i || ' minutes'), i * 0.0003 from n",
                        {m_zs}));
    auto* page = m_console->findChild<TRegistrationPage*>();
    QVERIFY(page);
    auto* all = Child<QCheckBox>(*page, "chkShowAll");
    QVERIFY(!all->isChecked());
    Child<QPushButton>(*m_console, "Button3")->click();
    const auto footer = [this](const char* field) { return m_grid->footerValueText(m_grid->columnIndex(QLatin1String(field))); };
    // The grid holds at most ListedRows rows, newest first. The footer below still counts all 602
    // matches (the 600 added plus r1 and r3), so the totals come from the whole filtered set
    // rather than from the rows listed.
    QCOMPARE(m_grid->rowCount(), TRegistrationPage::ListedRows);
    QCOMPARE(m_grid->value(0, "BillID").toString(), QStringLiteral("BM202701-0600"));
    QCOMPARE(footer("DvpName"), QStringLiteral("602 条"));
    const QString sum = footer("Earnestmoney");
    // i * 0.0003 for i = 1..600 sums to 0.0003 × 180300 = 54.09, shown with four decimals. The
    // init() rows set no deposit and add nothing here.
    QCOMPARE(sum, QStringLiteral("54.0900"));   // 0.0003 * 600 * 601 / 2, plus the two of init()

    // Every row listed: the grid's own footer says the same.
    all->setChecked(true);
    QCOMPARE(m_grid->rowCount(), 602);
    QCOMPARE(footer("DvpName"), QStringLiteral("602 条"));
    QCOMPARE(footer("Earnestmoney"), sum);

    // The totals follow the filter, and the box keeps the filter when it reloads.
    all->setChecked(false);
    Child<QLineEdit>(*m_console, "EditDvpnameReg")->setText(QStringLiteral("李"));
    // Index 2 includes refunded rows, so r2 can match the name filter.
    Child<QComboBox>(*m_console, "cmbBZJStu")->setCurrentIndex(2);
    Child<QPushButton>(*m_console, "Button3")->click();
    QCOMPARE(Shown(m_grid), QStringList{"BM202612-0002"});
    QCOMPARE(footer("DvpName"), QStringLiteral("1 条"));
    // Reloading through the box keeps both the name filter and the refund filter.
    all->setChecked(true);
    QCOMPARE(Shown(m_grid), QStringList{"BM202612-0002"});
    QVERIFY(m_messages->texts().isEmpty());
}

void TestRegistrationPage::bidderPickerFillsTheFilter()
{
    auto* page = m_console->findChild<TRegistrationPage*>();
    QVERIFY(page);
    // The picker hook is replaced so no dialog opens; it hands back a name and returns true as if
    // one had been chosen.
    page->SelectClientOnly = [](QWidget*, QString& name) {
        name = QStringLiteral("张三");
        return true;
    };
    Child<QToolButton>(*m_console, "SpeedButton6")->click();
    QCOMPARE(Child<QLineEdit>(*m_console, "EditDvpnameReg")->text(), QStringLiteral("张三"));
    // The pick applies the filter straight away, together with the default unrefunded filter.
    QCOMPARE(Shown(m_grid), QStringList{"BM202612-0001"});
}

void TestRegistrationPage::deleteRemovesRowsAndFilesInOnePiece()
{
    // r1 and r3 each get a lot row, a joint-bidder row and both stored files. This lets the delete
    // of r1 be checked against what it must leave of r3.
    for (int id : {m_r1, m_r3}) {
        m_app->exec("Insert into TRegisterResDetail (MainID, ResID) values (?, 1)", {id});
        m_app->exec("Insert into TRegisterUnionDetail (MainID, DvpID) values (?, 2)", {id});
        for (const QString& f : {RegistrationStore::PictureFile(id), RegistrationStore::NoticeFile(id)})
            QVERIFY(WriteFileAtomic(f, "x"));
    }
    // The lot list of the current registration; r1 has one lot.
    DataGrid* lots = Child<DataGrid>(*m_console, "DBGridEh9");
    m_grid->setCurrentRow(1);   // BM202612-0001
    QCOMPARE(lots->rowCount(), 1);

    // No: nothing happens.
    m_messages->answerNext(false);
    clickBar("cmdDelete");
    QCOMPARE(m_messages->last(), QStringLiteral("您确认删除选定报名信息[BM202612-0001]吗？"));
    QCOMPARE(m_app->count("TRegisterMain"), 3);

    // A failure part-way through leaves everything in place, files included.
    m_app->dm().SetFailPattern(QStringLiteral("Delete from TRegisterMain"));
    clickBar("cmdDelete");
    QCOMPARE(m_messages->last(), QStringLiteral("可能该信息已经被使用，不能删除！"));
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(m_app->count("TRegisterResDetail", "MainID=?", {m_r1}), 1);
    QCOMPARE(m_app->count("TRegisterUnionDetail", "MainID=?", {m_r1}), 1);
    QVERIFY(QFile::exists(RegistrationStore::PictureFile(m_r1)));

    // Confirmed with nothing failing: r1's rows and both of its files go, r3's stay, and the list
    // reloads without the refunded r2.
    clickBar("cmdDelete");
    QCOMPARE(m_app->count("TRegisterMain", "ID=?", {m_r1}), 0);
    QCOMPARE(m_app->count("TRegisterResDetail", "MainID=?", {m_r1}), 0);
    QCOMPARE(m_app->count("TRegisterUnionDetail", "MainID=?", {m_r1}), 0);
    QVERIFY(!QFile::exists(RegistrationStore::PictureFile(m_r1)));
    QVERIFY(!QFile::exists(RegistrationStore::NoticeFile(m_r1)));
    QVERIFY(QFile::exists(RegistrationStore::PictureFile(m_r3)));
    QCOMPARE(Shown(m_grid), QStringList{"BM202612-0003"});

    // Once the list is empty the details of the last registration go too.
    clickBar("cmdDelete");
    QCOMPARE(m_grid->rowCount(), 0);
    QCOMPARE(lots->rowCount(), 0);
    QCOMPARE(Child<DataGrid>(*m_console, "DBGridEh10")->rowCount(), 0);
    // The button stays enabled on an empty list, and a click gives the nothing-to-delete message.
    clickBar("cmdDelete");
    QCOMPARE(m_messages->last(), QStringLiteral("没有可删除的信息！"));
}

void TestRegistrationPage::biddingRightChangesBothWays()
{
    m_grid->setCurrentRow(0);   // BM202612-0003
    const int column = m_grid->columnIndex(QStringLiteral("CanBuy"));
    // On a row that has bidding right, the prompt offers to cancel it. Once confirmed, CanBuy
    // becomes 0 and the cell shows the cancelled text straight away.
    clickBar("cmdChgStu");
    QCOMPARE(m_messages->last(), QStringLiteral("您确认取消选定报名记录的竞买资格吗？"));
    QCOMPARE(m_app->value("select CanBuy from TRegisterMain where ID=?", {m_r3}).toInt(), 0);
    QCOMPARE(m_grid->displayText(0, column), QStringLiteral("取消"));

    m_messages->answerNext(false);
    // The prompt now offers to restore the right; declined, the stored value stays 0.
    clickBar("cmdChgStu");
    QCOMPARE(m_messages->last(), QStringLiteral("您确认恢复选定报名记录的竞买资格吗？"));
    QCOMPARE(m_app->value("select CanBuy from TRegisterMain where ID=?", {m_r3}).toInt(), 0);
    clickBar("cmdChgStu");
    QCOMPARE(m_app->value("select CanBuy from TRegisterMain where ID=?", {m_r3}).toInt(), 1);
    QCOMPARE(m_grid->displayText(0, column), QStringLiteral("正常"));

    // With the update made to fail, an error message appears and the cell keeps its previous text.
    m_app->dm().SetFailPattern(QStringLiteral("set CanBuy"));
    clickBar("cmdChgStu");
    QCOMPARE(m_messages->last(), QStringLiteral("存储数据发生错误，变更资格失败！"));
    QCOMPARE(m_grid->displayText(0, column), QStringLiteral("正常"));
}

void TestRegistrationPage::refundIsOneWayAndStaysListedUntilReload()
{
    m_grid->setCurrentRow(1);   // BM202612-0001, not refunded
    // Confirming marks r1 refunded in the table.
    clickBar("cmdTBZJ");
    QCOMPARE(m_messages->last(), QStringLiteral("您确认选定报名记录已退保证金（或因落锤后放弃成交而不需退保证金）吗？"));
    QCOMPARE(m_app->value("select BZJStu from TRegisterMain where ID=?", {m_r1}).toInt(), 1);
    // Still listed under "未退", shown as refunded.
    QCOMPARE(Shown(m_grid), (QStringList{"BM202612-0003", "BM202612-0001"}));
    // The cell already shows refunded, although the list was not reloaded.
    QCOMPARE(m_grid->displayText(1, m_grid->columnIndex(QStringLiteral("BZJStu"))), QStringLiteral("已退"));

    // A refunded row cannot be confirmed again, and nothing leads back.
    Child<QComboBox>(*m_console, "cmbBZJStu")->setCurrentIndex(1);
    Child<QPushButton>(*m_console, "Button3")->click();
    QCOMPARE(Shown(m_grid), (QStringList{"BM202612-0002", "BM202612-0001"}));
    // With only refunded rows listed, the refund button is disabled.
    QVERIFY(!Child<QPushButton>(*m_console, "cmdTBZJ")->isEnabled());
    Child<QComboBox>(*m_console, "cmbBZJStu")->setCurrentIndex(0);
    Child<QPushButton>(*m_console, "Button3")->click();
    QCOMPARE(Shown(m_grid), QStringList{"BM202612-0003"});
    // Back on an unrefunded row, the button is enabled again.
    QVERIFY(Child<QPushButton>(*m_console, "cmdTBZJ")->isEnabled());
}

void TestRegistrationPage::noticePrintNeedsARowAndOpensTheCurrentOne()
{
    // An announcement number that matches nothing empties the list.
    Child<QLineEdit>(*m_console, "EditCode")->setText(QStringLiteral("nothing"));
    Child<QPushButton>(*m_console, "Button3")->click();
    QCOMPARE(m_grid->rowCount(), 0);
    clickBar("cmdPrintQR");
    // The print button stays enabled on an empty list and answers with a message.
    QCOMPARE(m_messages->last(), QStringLiteral("没有可打印的记录！"));

    Child<QLineEdit>(*m_console, "EditCode")->setText(QStringLiteral("H-0"));
    Child<QPushButton>(*m_console, "Button3")->click();
    QCOMPARE(Shown(m_grid), QStringList{"BM202612-0003"});
    QString shownFor;
    // The callback runs when the notice dialog is shown modally. It records which registration the
    // dialog opened with, then closes the dialog so the click can return.
    WhenModal<TfrmRegZGEnsureEdit>([&shownFor](TfrmRegZGEnsureEdit* notice) {
        shownFor = Child<QLineEdit>(*notice, "EditCode")->text();
        notice->close();
    });
    // The spy is created before the click so that an emission during the click is not missed.
    QSignalSpy reloaded(m_console.get(), &TfrmMainPM::RegistrationListReloaded);
    clickBar("cmdPrintQR");
    // QTRY_COMPARE runs the event loop until the dialog has been seen.
    QTRY_COMPARE(shownFor, QStringLiteral("BM202612-0003"));
    // After the notice dialog closes, the page reloads its list.
    QVERIFY(reloaded.wait(1000));
}

void TestRegistrationPage::saveInAnEditorReloadsTheList()
{
    // An enabled paddle 9 in the pool, for the paddle hook below.
    m_app->exec("Insert into THP (HPCode, UseStu) values (9, 1)");
    TRegisterEditHooks& h = RegisterEditHooks();
    // A fixed clock makes the new number predictable: the month's fourth serial, after r1 to r3.
    h.Now = [] { return QDateTime(QDate(2026, 12, 9), QTime(8, 0)); };
    // These hooks stand in for the editor's pickers, so no dialog opens during the test.
    h.SelectClient = [this](QWidget*, int& id, QString& name) {
        id = m_ls;
        name = QStringLiteral("李四");
        return true;
    };
    h.SelectPub = [](QWidget*, int& id, QString& code) {
        id = 1;
        code = QStringLiteral("G-09");
        return true;
    };
    h.SelectHP = [](QWidget*, int, QString& paddle) {
        paddle = QStringLiteral("9");
        return true;
    };
    // G-0 combined with the default unrefunded filter leaves r1 alone, since r2 is refunded.
    Child<QLineEdit>(*m_console, "EditCode")->setText(QStringLiteral("G-0"));
    Child<QPushButton>(*m_console, "Button3")->click();
    QCOMPARE(Shown(m_grid), QStringList{"BM202612-0001"});

    // The editor is modeless: the page goes on while it is open, and reloads when it saves.
    clickBar("cmdAdd");
    TfrmRegisterEdit* ed = nullptr;
    // If more than one visible editor is found, the last one is taken.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TfrmRegisterEdit*>(w); e && e->isVisible())
            ed = e;
    QVERIFY(ed);
    // The three picker buttons, each answered by one of the hooks above.
    Child<QAbstractButton>(*ed, "SpeedButton3")->click();
    Child<QAbstractButton>(*ed, "SpeedButton1")->click();
    Child<QAbstractButton>(*ed, "SpeedButton2")->click();
    // The spy is set before the save so that the reload it triggers is caught.
    QSignalSpy reloaded(m_console.get(), &TfrmMainPM::RegistrationListReloaded);
    Child<QAbstractButton>(*ed, "cmdSave")->click();
    QVERIFY(reloaded.wait(1000));
    // With the page's filters applied.
    QCOMPARE(Shown(m_grid), (QStringList{"BM202612-0004", "BM202612-0001"}));

    // "修改(&E)" opens the selected registration.
    m_grid->setCurrentRow(0);
    // Edit acts on row 0, which is now the new registration.
    clickBar("cmdEdit");
    bool opened = false;
    // opened reflects the last visible editor found and whether it holds the new number.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TfrmRegisterEdit*>(w); e && e->isVisible())
            opened = e->findChild<QLineEdit*>(QStringLiteral("EditRegNo"))->text() == QLatin1String("BM202612-0004");
    QVERIFY(opened);
}

QTEST_MAIN(TestRegistrationPage)
#include "test_registrationpage.moc"
