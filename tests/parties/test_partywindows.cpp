// The paddle, fee-band, bidder and region windows on their main paths, driven through their
// controls, checking what lands in the database and which messages they show.
#include "datagrid.h"
#include "fees.h"
#include "listwindow.h"
#include "testsupport.h"
#include "uCastRate.h"
#include "uClient.h"
#include "uClientList.h"
#include "uCustAreaSelect.h"
#include "uHP.h"
#include "uResHPEdit.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Drives the paddle, lot-paddle, fee-band, bidder and region windows through their named child
// controls, as an operator would, and checks both the screen and the tables. Each test gets a
// fresh TestAppDir and a MessageRecorder, whose texts() and last() give the messages the windows
// showed. WhenModal is set up before the click that opens a modal dialog, and its handler fills
// and confirms that dialog. click and type find a child by object name. type clears the box first,
// then either sends key clicks or inserts the text directly.
void click(const QWidget& window, const char* name) { QTest::mouseClick(Child<QPushButton>(window, name), Qt::LeftButton); }

void type(const QWidget& window, const char* name, const QString& text)
{
    auto* box = Child<QLineEdit>(window, name);
    box->clear();
    // Key clicks carry Latin-1 only; other text arrives as the input method would put it in.
    bool latin = true;
    // A single character at or above 0x80 anywhere sends the whole text through insert, so a name
    // like 南京公司 arrives in one step.
    for (QChar c : text)
        latin = latin && c.unicode() < 0x80;
    if (latin)
        QTest::keyClicks(box, text);
    else
        box->insert(text);
}

} // namespace

// Each test starts from an empty database and an empty message record. cleanup drops the recorder,
// clears any fail pattern, then drops the directory.
class TestPartyWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void paddleEditorNumber_data();
    void paddleEditorNumber();
    void paddleInUseKeepsItsNumber();
    void paddleListDeleteAndPick();
    void lotPaddles();
    void lotPaddlesFailedSaveStaysOpen();
    void feeBandWindowKeepsItsType();
    void feeBandEditor();
    void newBidderWithContact();
    void existingBidderContactThroughEdit();
    void bidderEditorRefusalsAndCancel();
    void bidderListDeleteAndFilter();
    void regionPicker();

private:
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestPartyWindows::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_messages = std::make_unique<MessageRecorder>();
}

void TestPartyWindows::cleanup()
{
    m_messages.reset();
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
}

void TestPartyWindows::paddleEditorNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");   // empty: saved
    // "005" saves as number 5. Zero and empty text get the same prompt. 7 clashes with the paddle
    // inserted before each row.
    QTest::newRow("005") << "005" << "";
    QTest::newRow("000") << "000" << "请输入竞价牌号！";
    QTest::newRow("nothing") << "" << "请输入竞价牌号！";
    QTest::newRow("taken") << "7" << "可能竞价牌号输入重复，请检查是否该牌号已经存在！";
}

void TestPartyWindows::paddleEditorNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    m_app->insert("Insert into THP (HPCode) values (7)");
    // -1 opens the editor for a new paddle, with the title and the enabled default checked before
    // any typing.
    TfrmHPEdit dlg(-1);
    QVERIFY(dlg.ReadyData());
    QCOMPARE(dlg.windowTitle(), QString("新增竞价牌号信息"));
    QCOMPARE(Child<QComboBox>(dlg, "cmbUseStu")->currentText(), QString("启用"));
    dlg.show();
    type(dlg, "EditCode", typed);
    click(dlg, "cmdOK");
    QCOMPARE(m_messages->last(), message);
    QCOMPARE(dlg.Saved(), message.isEmpty());
    QCOMPARE(dlg.isVisible(), !message.isEmpty());
    // A refused number keeps the dialog open and leaves only the seeded paddle 7. An accepted one
    // closes the dialog and adds a row stored as 5 and enabled, the state the combo showed.
    QCOMPARE(m_app->count("THP"), message.isEmpty() ? 2 : 1);
    if (message.isEmpty())
        QCOMPARE(m_app->count("THP", "HPCode=5 and UseStu=1"), 1);
}

void TestPartyWindows::paddleInUseKeepsItsNumber()
{
    const int id = m_app->insert("Insert into THP (HPCode) values (5)").toInt();
    m_app->insert("Insert into TRegisterMain (PubID, HPCode) values (1, 5)");
    TfrmHPEdit dlg(id);
    QVERIFY(dlg.ReadyData());
    dlg.show();
    // Paddle 5 is named by a registration, so changing it to 6 is refused: the window stays open
    // and 5 stays stored.
    type(dlg, "EditCode", "6");
    click(dlg, "cmdOK");
    QCOMPARE(m_messages->last(), QString("选定牌号资料已经在报名、竞价或成交中使用，不能修改牌号，但可以修改启用状态！"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(m_app->value("Select HPCode from THP where ID=?", {id}).toLongLong(), 5);

    type(dlg, "EditCode", "5");
    // Retyping 5 makes this a state change only. Index 0 of the combo is stored as UseStu 0.
    Child<QComboBox>(dlg, "cmbUseStu")->setCurrentIndex(0);
    click(dlg, "cmdOK");
    QVERIFY(dlg.Saved());
    QCOMPARE(m_app->value("Select UseStu from THP where ID=?", {id}).toInt(), 0);
}

void TestPartyWindows::paddleListDeleteAndPick()
{
    for (int code : {3, 1, 2})
        m_app->insert("Insert into THP (HPCode) values (?)", {code});
    m_app->insert("Insert into TRegisterMain (PubID, HPCode) values (9, 1)");

    TfrmHP manage(ListMode::Manage, -1);
    QVERIFY(manage.Reload());
    manage.show();
    QCOMPARE(manage.windowTitle(), QString("竞价牌号信息管理"));
    QCOMPARE(manage.grid()->value(0, "HPCode").toInt(), 1);
    QVERIFY(!Child<QPushButton>(manage, "cmdExcel")->isEnabled());
    // The held paddle: asked first, then refused.
    click(manage, "cmdDelete");
    // Both the confirmation and the refusal cite the paddle number, [1].
    QCOMPARE(m_messages->texts(), QStringList({"您确认删除选定牌号信息[1]吗？",
                                               "选定牌号资料已经在报名中使用，不能删除，但可以修改启用状态！"}));
    QCOMPARE(m_app->count("THP"), 3);
    // Grid row 1 is paddle 2, which nothing holds, so its delete goes through.
    manage.grid()->setCurrentRow(1);
    click(manage, "cmdDelete");
    QCOMPARE(m_app->count("THP", "HPCode=2"), 0);

    // Picking for announcement 9: paddle 1 is held there, 2 is gone.
    TfrmHP pick(ListMode::Pick, 9);
    QVERIFY(pick.Reload());
    pick.show();
    QCOMPARE(pick.windowTitle(), QString("选择公告[9]竞价牌号"));
    QVERIFY(!Child<QPushButton>(pick, "cmdAdd")->isVisible());
    QVERIFY(!Child<QPushButton>(pick, "cmdDelete")->isVisible());
    // Only paddle 3 remains: 1 is registered in announcement 9, and 2 was deleted. The Add and
    // Delete buttons are hidden in pick mode.
    QCOMPARE(pick.grid()->rowCount(), 1);
    click(pick, "cmdSelect");
    QVERIFY(pick.Chosen());
    QCOMPARE(pick.ChosenValue("HPCode").toInt(), 3);
}

void TestPartyWindows::lotPaddles()
{
    for (int code : {1, 2, 3})
        m_app->insert("Insert into THP (HPCode) values (?)", {code});
    m_app->insert("Insert into TResHP (ResID, HPCode, ClientName) values (4, 2, '乙')");
    m_app->insert("Insert into TResHP (ResID, HPCode, ClientName) values (8, 1, '丙')");

    TfrmResHPEdit dlg(4);
    QVERIFY(dlg.ReadyData());
    dlg.show();
    // The later clicks and key presses need this dialog to be the active window.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* grid = Child<QTableWidget>(dlg, "DBGrid");
    auto* names = Child<QComboBox>(dlg, "cmbClient");
    // Row 1 (paddle 2) shows ticked because lot 4 has a stored row for it.
    QCOMPARE(grid->item(1, 0)->text(), QString("√"));
    QCOMPARE(names->findText("丙"), 0);   // names of other lots are offered

    // Row 1: a ticked paddle without a name is refused with its row number.
    grid->setCurrentCell(0, 2);
    // A double click as the system delivers it: the press of the first click, then the double click.
    const QPoint tickCell = grid->visualItemRect(grid->item(0, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, tickCell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, tickCell);
    // Row 0 starts unticked and reads ticked after the click and double-click pair.
    QCOMPARE(grid->item(0, 0)->text(), QString("√"));
    click(dlg, "cmdSave");
    // The refusal cites row 1 and paddle 1, and the dialog stays open.
    QCOMPARE(m_messages->last(), QString("第1行，号牌:1 您选中了该号牌，但没有输入竞价人名称"));
    QVERIFY(dlg.isVisible());

    // Typing a name ticks its row when the box is left; Enter moves on to the next row.
    grid->setCurrentCell(0, 2);
    names->setFocus();
    names->setEditText("甲");
    QTest::keyClick(names->lineEdit(), Qt::Key_Return);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->item(0, 2)->text(), QString("甲"));
    // Row 2 unticked: its stored row goes at the save; its name stays in the cell.
    click(dlg, "cmdUncheck");
    click(dlg, "cmdSave");
    QVERIFY(dlg.Saved());
    // Lot 4 ends with paddle 1 under 甲 only, concatenated here as "1甲". Lot 8's row is untouched.
    QCOMPARE(m_app->value("Select group_concat(HPCode || ClientName) from TResHP where ResID=4").toString(), QString("1甲"));
    QCOMPARE(m_app->count("TResHP", "ResID=8"), 1);
}

void TestPartyWindows::lotPaddlesFailedSaveStaysOpen()
{
    m_app->insert("Insert into THP (HPCode) values (1)");
    TfrmResHPEdit dlg(4);
    QVERIFY(dlg.ReadyData());
    dlg.show();
    Child<QComboBox>(dlg, "cmbClient")->setEditText("甲");
    // With the name set, cmdAll ticks the single row, so the save has a row to insert. That insert
    // is then made to fail.
    click(dlg, "cmdAll");
    m_app->dm().SetFailPattern("Insert into TResHP");
    click(dlg, "cmdSave");
    QCOMPARE(m_messages->last(), QString("存储数据发生错误！"));
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.Saved());
    // The failed save leaves no TResHP row, and the dialog stays open and unsaved.
    QCOMPARE(m_app->count("TResHP"), 0);
}

void TestPartyWindows::feeBandWindowKeepsItsType()
{
    m_app->insert("Insert into TCastRate (ResType, MinMoney, MaxMoney, Rate) values (0, 0, 100, 1)");
    // The type-3 band's upper bound of 1000000000 is what the grid later shows as ∞.
    m_app->insert("Insert into TCastRate (ResType, MinMoney, MaxMoney, Rate) values (3, 0, 1000000000, 2)");
    TfrmCastRate w;
    QVERIFY(w.Reload());
    w.show();
    auto* types = Child<QListWidget>(w, "lstType");
    QCOMPARE(types->count(), 14);
    QCOMPARE(types->item(3)->text(), QString("房产"));
    // The window opens on type 0, so the grid shows that type's single band.
    QCOMPARE(types->currentRow(), 0);
    QCOMPARE(w.grid()->rowCount(), 1);

    types->setCurrentRow(3);
    QCOMPARE(w.LoadedType(), 3);
    // Selecting row 3 loads ResType 3. Its open bound shows as ∞, and its rate has two decimals.
    QCOMPARE(w.grid()->displayText(0, w.grid()->columnIndex("MaxMoney")), QString("∞"));
    QCOMPARE(w.grid()->displayText(0, w.grid()->columnIndex("Rate")), QString("2.00"));
    // Coming back to the window keeps the type it shows.
    w.hide();
    w.show();
    QCOMPARE(types->currentRow(), 3);
    QCOMPARE(w.LoadedType(), 3);

    // A band added now belongs to the type on screen.
    WhenModal<TfrmCastRateEdit>([](TfrmCastRateEdit* dlg) {
        type(*dlg, "EditMin", "0");
        type(*dlg, "EditMax", "50");
        type(*dlg, "EditRate", "3");
        click(*dlg, "cmdOK");
    });
    click(w, "cmdAdd");
    // Two rows now carry ResType 3: the seeded band and the one just added.
    QCOMPARE(m_app->count("TCastRate", "ResType=3"), 2);
    QCOMPARE(w.grid()->rowCount(), 2);
}

void TestPartyWindows::feeBandEditor()
{
    m_app->insert("Insert into TCastRate (ResType, MinMoney, MaxMoney, Rate) values (5, 0, 100, 1)");
    TfrmCastRateEdit dlg(5, 0, -1);
    QVERIFY(dlg.ReadyData());
    dlg.show();
    // cmdGetMax fills the lower bound with the type's highest upper bound, which is 100 from the
    // seeded band.
    click(dlg, "cmdGetMax");
    QCOMPARE(Child<QLineEdit>(dlg, "EditMin")->text(), QString("100"));
    click(dlg, "cmdInfinity");
    QCOMPARE(Child<QLineEdit>(dlg, "EditMax")->text(), QString("∞"));
    type(dlg, "EditRateZR", "2");
    click(dlg, "cmdOK");
    // The first OK is refused by the rate range check while EditRate is not filled. The dialog
    // stays open, and 1.5 then passes.
    QCOMPARE(m_messages->last(), QString("收费比例数据必须是一个大于0小于100的数值!"));
    QVERIFY(dlg.isVisible());
    type(dlg, "EditRate", "1.5");
    click(dlg, "cmdOK");
    QVERIFY(dlg.Saved());
    // The ∞ shown in EditMax is stored as 1000000000.
    QCOMPARE(m_app->count("TCastRate", "ResType=5 and MinMoney=100 and MaxMoney=1000000000 and Rate=1.5 and RateZR=2"), 1);

    // The hammer's fee computation reads the band as the window stored it: 100 万元 at 1 % and
    // 50 万元 at 1.5 % for a deal of 150 万元.
    QList<TFeeBand> bands;
    QVERIFY(Fees::ReadBands(5, bands));
    // Worked: 100 万元 at 1 % is 1 万元, and 50 万元 at 1.5 % is 0.75 万元. The total of 1.75 万元 is 17500.
    QCOMPARE(qRound64(Fees::ForDeal(bands, 150, 0, 0, 0).server.DVPCustTotal), 17500);

    // Read back: the open bound shows as "∞"; "M" cannot start a band above it and leaves the box.
    const int id = m_app->value("Select Max(ID) from TCastRate").toInt();
    TfrmCastRateEdit again(5, 0, id);
    QVERIFY(again.ReadyData());
    QCOMPARE(Child<QLineEdit>(again, "EditMax")->text(), QString("∞"));
    QCOMPARE(Child<QLineEdit>(again, "EditRate")->text(), QString("1.50"));
    click(again, "cmdGetMax");
    QCOMPARE(m_messages->last(), QString("本类收费比例已经以“∞”作为上限，不能再增加更高的区间！"));
    // The refusal leaves EditMin at the band's own lower bound of 100.
    QCOMPARE(Child<QLineEdit>(again, "EditMin")->text(), QString("100"));
}

void TestPartyWindows::newBidderWithContact()
{
    TfrmClient dlg(-1);
    QVERIFY(dlg.ReadyData());
    QCOMPARE(dlg.windowTitle(), QString("新增竞买人信息"));
    dlg.show();
    type(dlg, "EditName", "南京公司");
    // The code is filled from the name while it is typed.
    QCOMPARE(Child<QLineEdit>(dlg, "EditCode")->text(), QString("NJGS"));
    // The region button works only for "其他省市".
    auto* area = Child<QComboBox>(dlg, "cmbAreaClass");
    auto* regionButton = dlg.findChild<QWidget*>("sbCustCity");
    QVERIFY(!regionButton->isEnabled());
    // Area class index 1 enables the region button, and index 0 disables it again.
    area->setCurrentIndex(1);
    QVERIFY(regionButton->isEnabled());
    WhenModal<TfrmCustAreaSelect>([](TfrmCustAreaSelect* picker) {
        Child<DataGrid>(*picker, "DBGridEh1")->Locate("province", "江苏省");
        Child<DataGrid>(*picker, "DBGridEh2")->Locate("city", "南京市");
        click(*picker, "cmdEnsure");
    });
    QTest::mouseClick(regionButton, Qt::LeftButton);
    // The seat stays when the area class changes afterwards; the button follows the class.
    area->setCurrentIndex(0);
    QVERIFY(!regionButton->isEnabled());
    // The picker's result is stored as province and city joined by a backslash.
    QCOMPARE(Child<QLineEdit>(dlg, "EditCity")->text(), QString("江苏省\\南京市"));
    // Switching back to class 1 makes the stored AreaClass 1, with the seat kept.
    area->setCurrentIndex(1);

    WhenModal<TfrmEditALinker>([](TfrmEditALinker* linker) {
        type(*linker, "EditLinkName", "王经理");
        type(*linker, "EditMobile", "13900000000");
        click(*linker, "cmdEnsure");
    });
    click(dlg, "SpeedButton4");
    // Linkers() already holds the contact before the bidder is saved.
    QCOMPARE(dlg.Linkers().size(), 1);
    click(dlg, "cmdEnsure");
    QVERIFY(dlg.Saved());
    const int id = m_app->value("Select ID from TBuy where Name='南京公司'").toInt();
    QVERIFY(id > 0);
    // The contact points at the new bidder's ID. Its SFCode is stored as a single blank, since
    // none was typed.
    QCOMPARE(m_app->value("Select MainID || '|' || SFCode || '|' || Mobile from TBuyLinker").toString(),
             QString("%1| |13900000000").arg(id));
    QCOMPARE(m_app->value("Select AreaClass || City from TBuy where ID=?", {id}).toString(), QString("1江苏省\\南京市"));
}

void TestPartyWindows::existingBidderContactThroughEdit()
{
    const int id = m_app->insert("Insert into TBuy (UserType, Name, Code) values (0, '老客户', 'LKH')").toInt();
    TfrmClient dlg(id);
    QVERIFY(dlg.ReadyData());
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QString("查看/修改竞买人信息"));
    QCOMPARE(Child<QLineEdit>(dlg, "EditCode")->text(), QString("LKH"));
    // "修改" on an empty contact list: the contact is added under this bidder.
    WhenModal<TfrmEditALinker>([](TfrmEditALinker* linker) {
        type(*linker, "EditLinkName", "李");
        click(*linker, "cmdEnsure");
    });
    // SpeedButton5 is the edit button. With no contact in the list, it adds one under this bidder.
    click(dlg, "SpeedButton5");
    click(dlg, "cmdEnsure");
    QVERIFY(dlg.Saved());
    QCOMPARE(m_app->count("TBuyLinker", "MainID=? and Name='李'", {id}), 1);
}

void TestPartyWindows::bidderEditorRefusalsAndCancel()
{
    const int id = m_app->insert("Insert into TBuy (UserType, Name, Code) values (0, '客户', 'KH')").toInt();
    m_app->insert("Insert into TBuyLinker (MainID, Name) values (?, '唯一')", {id});

    {
        // The window lives only in this block, so the checks after it show that cancelling
        // discarded both the contact removal and the emptied name.
        TfrmClient dlg(id);
        QVERIFY(dlg.ReadyData());
        dlg.show();
        // SpeedButton6 removes the only contact from the window's list. The stored row still
        // exists after the cancel.
        click(dlg, "SpeedButton6");
        QVERIFY(dlg.Linkers().isEmpty());
        click(dlg, "cmdEnsure");
        QCOMPARE(m_messages->last(), QString("至少需要录入一条联系人记录！"));
        QVERIFY(dlg.isVisible());
        type(dlg, "EditName", "");
        click(dlg, "cmdEnsure");
        QCOMPARE(m_messages->last(), QString("受让人名称不能为空！"));
        click(dlg, "cmdCancel");
        QVERIFY(!dlg.Saved());
    }
    QCOMPARE(m_app->count("TBuyLinker", "MainID=?", {id}), 1);
    QCOMPARE(m_app->value("Select Name from TBuy where ID=?", {id}).toString(), QString("客户"));

    // A failing save: the message, the window open, nothing stored.
    TfrmClient dlg(id);
    QVERIFY(dlg.ReadyData());
    dlg.show();
    type(dlg, "EditName", "新名字");
    WhenModal<TfrmEditALinker>([](TfrmEditALinker* linker) {
        type(*linker, "EditLinkName", "第二");
        click(*linker, "cmdEnsure");
    });
    click(dlg, "SpeedButton4");
    // Failing the contact insert must also undo the rename: the name stays 客户, and only the
    // original contact exists.
    m_app->dm().SetFailPattern("Insert into TBuyLinker");
    click(dlg, "cmdEnsure");
    QCOMPARE(m_messages->last(), QString("保存数据发生错误，可能与服务器的连接已经断开！"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(m_app->value("Select Name from TBuy where ID=?", {id}).toString(), QString("客户"));
    QCOMPARE(m_app->count("TBuyLinker"), 1);
    // Once the database takes it again, the same window saves.
    m_app->dm().SetFailPattern(QString());
    // The same window, with its new name and second contact still held, now saves both.
    click(dlg, "cmdEnsure");
    QVERIFY(dlg.Saved());
    QCOMPARE(m_app->count("TBuyLinker", "MainID=?", {id}), 2);
}

void TestPartyWindows::bidderListDeleteAndFilter()
{
    const int joint = m_app->insert("Insert into TBuy (UserType, Name, Code, AreaClass) values (0, '联合', 'A', 0)").toInt();
    m_app->insert("Insert into TBuy (UserType, Name, Code, AreaClass) values (0, '外省', 'B', 1)");
    const int free = m_app->insert("Insert into TBuy (UserType, Name, Code, AreaClass) values (0, '本地', 'C', 0)").toInt();
    m_app->insert("Insert into TBuyLinker (MainID, Name) values (?, 'x')", {free});
    // Bidder 联合 appears in a joint registration's detail, which blocks its delete. Bidder 本地 has
    // one contact.
    m_app->insert("Insert into TRegisterUnionDetail (MainID, DvpID) values (1, ?)", {joint});

    TfrmCLientList w(TfrmCLientList::Use::Manage);
    QVERIFY(w.Reload());
    w.show();
    QCOMPARE(w.windowTitle(), QString("竞买人信息管理"));
    QVERIFY(!Child<QPushButton>(w, "cmdSelect")->isVisible());
    // AreaClass 1 shows as its label in the grid, not as a number.
    QCOMPARE(w.grid()->displayText(1, w.grid()->columnIndex("AreaClass")), QString("国内其他地区"));

    click(w, "cmdDelete");
    // The first grid row is 联合. Both the confirmation and the refusal cite it by name.
    QCOMPARE(m_messages->texts(), QStringList({"您确认删除选定信息[联合]吗？", "选定受让人资料已经在报名信息中使用，不能删除！"}));
    QCOMPARE(m_app->count("TBuy", "ID=?", {joint}), 1);

    auto* areas = Child<QComboBox>(w, "cmbAreaType");
    areas->setCurrentIndex(0);
    w.cmdQueryClick();
    // Filter index 0 keeps the two class-0 bidders.
    QCOMPARE(w.grid()->rowCount(), 2);
    w.grid()->LocateID(free);
    click(w, "cmdDelete");
    QCOMPARE(m_app->count("TBuy", "ID=?", {free}), 0);
    // Deleting 本地 also removes its contact, and the grid drops to one row.
    QCOMPARE(m_app->count("TBuyLinker"), 0);
    QCOMPARE(w.grid()->rowCount(), 1);

    // Pick with the management buttons, and pick only.
    TfrmCLientList select(TfrmCLientList::Use::Select);
    TfrmCLientList only(TfrmCLientList::Use::SelectOnly);
    // Both lists are loaded and shown, because isVisible on a button is false while its window is
    // hidden.
    for (TfrmCLientList* l : {&select, &only}) {
        QVERIFY(l->Reload());
        l->show();
    }
    QVERIFY(Child<QPushButton>(select, "cmdAdd")->isVisible());
    QVERIFY(Child<QPushButton>(select, "cmdSelect")->isVisible());
    QVERIFY(!Child<QPushButton>(only, "cmdAdd")->isVisible());
    QCOMPARE(only.windowTitle(), QString("选择受让人信息"));
    // Emitting chosen(0) stands in for choosing row 0. Chosen() and ChosenValue then report that
    // row.
    Q_EMIT only.grid()->chosen(0);
    QVERIFY(only.Chosen());
    QCOMPARE(only.ChosenValue("Name").toString(), QString("联合"));

    // Left without a choice: false, and the caller's values are reset.
    int id = 77;
    QString name = "旧";
    WhenModal<TfrmCLientList>([](TfrmCLientList* list) { click(*list, "cmdCLose"); });
    // Closing the list without a choice makes SelectClientOnly return false, zero the ID and empty
    // the name.
    QVERIFY(!SelectClientOnly(id, name));
    QCOMPARE(id, 0);
    QVERIFY(name.isEmpty());
}

void TestPartyWindows::regionPicker()
{
    TfrmCustAreaSelect dlg;
    QVERIFY(dlg.ReadyData());
    dlg.show();
    auto* provinces = Child<DataGrid>(dlg, "DBGridEh1");
    auto* cities = Child<DataGrid>(dlg, "DBGridEh2");
    QVERIFY(provinces->Locate("province", "江苏省"));
    // The seeded region data gives 江苏省 13 cities, so the added city makes 14.
    QCOMPARE(cities->rowCount(), 13);

    WhenModal<QInputDialog>([](QInputDialog* input) {
        input->setTextValue("江北新区");
        input->accept();
    });
    QTest::mouseClick(Child<QPushButton>(dlg, "cmdAdd"), Qt::LeftButton);
    QCOMPARE(cities->rowCount(), 14);
    // The added city becomes the current row, with cityID 000111.
    QCOMPARE(cities->currentValue("city").toString(), QString("江北新区"));
    QCOMPARE(cities->currentValue("cityID").toString(), QString("000111"));
    click(dlg, "cmdEnsure");
    // Area() joins province and city with a backslash.
    QCOMPARE(dlg.Area(), QString("江苏省\\江北新区"));
}

QTEST_MAIN(TestPartyWindows)
#include "test_partywindows.moc"
