// The consignor list and editor as staff use them: the code follows the name, the required
// fields in their order, the delete guard, the search and the pick mode.
#include "datagrid.h"
#include "testsupport.h"
#include "uProvider.h"
#include "uProviderList.h"
#include "windowlook.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Each slot runs on a fresh application folder made by init and dropped by cleanup, so rows
// inserted by one test never reach the next.
class TestConsignors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void codeFollowsTheName();
    void requiredFieldsInOrder_data();
    void requiredFieldsInOrder();
    void savedConsignorsMayShareInitials();
    void listSearchEditAndDelete();
    void pickModeGivesTheChoiceBack();
    void editorShowsALongRecordWhole();

private:
    // The application folder and database that the dialogs open; it is replaced before every test.
    std::unique_ptr<TestAppDir> m_app;
    // Records the text of each message the dialogs raise, read back through texts() and last();
    // confirmations let the action go on, as the second delete in listSearchEditAndDelete shows.
    std::unique_ptr<MessageRecorder> m_msgs;
};

void TestConsignors::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_msgs = std::make_unique<MessageRecorder>(true);
}

void TestConsignors::cleanup()
{
    // Torn down in reverse order of creation: the recorder first, then the folder.
    m_msgs.reset();
    m_app.reset();
}

void TestConsignors::editorShowsALongRecordWhole()
{
    // The window look is installed before the dialog is built, so the widths measured below are
    // those of that look.
    InstallWindowLook();
    const int id = m_app->insert(
        "Insert into TBuy (UserType, Name, LinkName, SFCode, Address, Tel, Email, Bank, BankNo) values "
        "(1, '北京华辰国际艺术品拍卖有限责任公司第三分公司', '欧阳明月', '110105198001012345', "
        "'北京市朝阳区建国路八十八号现代城五号楼', '010-65881234', "
        "'paimai@huachen-auction.example.com', '中国工商银行北京朝阳支行营业部', "
        "'6222020200112233445566')").toInt();
    // Values that a window on this 800-pixel test screen can show whole in both columns.
    TfrmProvider dlg(id);
    // ReadyData loads the record into the boxes; the width checks are meaningless without it.
    QVERIFY(dlg.ReadyData());
    dlg.show();
    // Geometry and font metrics are only final once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    for (QLineEdit* e : dlg.findChildren<QLineEdit*>()) {
        // A text counts as whole only if its advance stays under the content width less 4 pixels;
        // the object name in the failure message tells which box overflowed.
        const int room = e->contentsRect().width() - 4;
        QVERIFY2(e->fontMetrics().horizontalAdvance(e->text()) < room, qPrintable(e->objectName()));
        // Polled, since the cursor can settle after the window appears; position 0 means each box
        // shows the start of its text rather than the end.
        QTRY_COMPARE(e->cursorPosition(), 0);
    }
    // The dialog as a whole must also fit the available width of the screen.
    QVERIFY(dlg.width() <= dlg.screen()->availableGeometry().width());
}

void TestConsignors::codeFollowsTheName()
{
    // -1 opens the dialog for a new consignor, as the title checked next shows.
    TfrmProvider dlg(-1);
    QVERIFY(dlg.ReadyData());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("新增拍品提供方信息"));
    auto* name = Child<QLineEdit>(dlg, "EditName");
    auto* code = Child<QLineEdit>(dlg, "EditCode");
    // The code box is disabled, so the code can only come from the name.
    QVERIFY(!code->isEnabled());
    // Chinese characters become the capital initial of their reading and other characters are
    // kept: "北京ab1" gives "BJab1", and a name with no Chinese, "Acme 2", is copied whole.
    name->setText(QStringLiteral("北京ab1"));
    QCOMPARE(code->text(), QStringLiteral("BJab1"));
    name->setText(QStringLiteral("Acme 2"));
    QCOMPARE(code->text(), QStringLiteral("Acme 2"));

    // A stored code is shown as stored until the name changes.
    const int id = m_app->insert("Insert into TBuy (UserType, Name, Code, LinkName, Tel) values "
                                 "(1, '北京公司', 'IMPORTED', '甲', '1')").toInt();
    // An existing ID opens with the view-and-edit title.
    TfrmProvider edit(id);
    QVERIFY(edit.ReadyData());
    QCOMPARE(edit.windowTitle(), QStringLiteral("查看/修改拍品提供方信息"));
    QCOMPARE(Child<QLineEdit>(edit, "EditCode")->text(), QStringLiteral("IMPORTED"));
    // Changing the name rebuilds the code and replaces the stored "IMPORTED": "上海公司" gives "SHGS".
    Child<QLineEdit>(edit, "EditName")->setText(QStringLiteral("上海公司"));
    QVERIFY(edit.SaveData());
    QCOMPARE(m_app->value("Select Code from TBuy where ID=?", {id}).toString(), QStringLiteral("SHGS"));
}

void TestConsignors::requiredFieldsInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Rows follow the order of the checks: name, then contact, then a phone. A failing row names
    // its message and the box that must take the focus; an empty message means the save must go
    // through.
    QTest::newRow("nothing") << "" << "" << "" << "" << "拍品提供方名称不能为空！" << "EditName";
    QTest::newRow("no contact") << "甲公司" << "" << "" << "" << "联系人名称不能为空！" << "EditLinkName";
    QTest::newRow("no phone") << "甲公司" << "张三" << "" << "" << "办公电话与移动电话至少有一个不能为空！" << "EditTel";
    // Either phone is enough, and a lone space in the office phone also counts as given.
    QTest::newRow("mobile only") << "甲公司" << "张三" << "" << "13900000000" << "" << "";
    QTest::newRow("blank office phone") << "甲公司" << "张三" << " " << "" << "" << "";
}

void TestConsignors::requiredFieldsInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, link);
    QFETCH(QString, tel);
    QFETCH(QString, mobile);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TfrmProvider dlg(-1);
    QVERIFY(dlg.ReadyData());
    dlg.show();
    // Activated and waited for, so that focusWidget() below has an active window to report on.
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Child<QLineEdit>(dlg, "EditName")->setText(name);
    Child<QLineEdit>(dlg, "EditLinkName")->setText(link);
    Child<QLineEdit>(dlg, "EditTel")->setText(tel);
    Child<QLineEdit>(dlg, "EditMobile")->setText(mobile);
    // The click goes through cmdEnsure, the path a user takes, rather than calling SaveData.
    QTest::mouseClick(Child<QPushButton>(dlg, "cmdEnsure"), Qt::LeftButton);
    if (message.isEmpty()) {
        QVERIFY(m_msgs->texts().isEmpty());
        QVERIFY(dlg.Saved());
        // An empty identity-card number is stored, and shown, as one blank.
        QCOMPARE(Child<QLineEdit>(dlg, "EditSFCode")->text(), QStringLiteral(" "));
        // "甲公司" gives the code "JGS", and exactly one consignor row holds it.
        QCOMPARE(m_app->count("TBuy", "UserType=1 and SFCode=' ' and Code='JGS'"), 1);
        return;
    }
    // Exactly one message: the first missing field stops the checks.
    QCOMPARE(m_msgs->texts(), QStringList{message});
    QVERIFY(!dlg.Saved());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // A refused save writes no row at all.
    QCOMPARE(m_app->count("TBuy"), 0);
}

void TestConsignors::savedConsignorsMayShareInitials()
{
    // "张三" and "赵四" both give "ZS", and the editor saves the repeat without complaint.
    for (const char* name : {"张三", "赵四"}) {
        TfrmProvider dlg(-1);
        QVERIFY(dlg.ReadyData());
        Child<QLineEdit>(dlg, "EditName")->setText(QString::fromUtf8(name));
        Child<QLineEdit>(dlg, "EditLinkName")->setText(QStringLiteral("联系人"));
        Child<QLineEdit>(dlg, "EditTel")->setText(QStringLiteral("1"));
        QVERIFY(dlg.SaveData());
    }
    QCOMPARE(m_app->count("TBuy", "Code='ZS'"), 2);
    // A refused write keeps the window open with the program's message: a failure of the write
    // is no duplicate code.
    TfrmProvider dlg(-1);
    QVERIFY(dlg.ReadyData());
    Child<QLineEdit>(dlg, "EditName")->setText(QStringLiteral("王五"));
    Child<QLineEdit>(dlg, "EditLinkName")->setText(QStringLiteral("联系人"));
    Child<QLineEdit>(dlg, "EditTel")->setText(QStringLiteral("1"));
    // While the pattern is set, matching statements fail; it is cleared at once so the checks
    // below can read the table.
    m_app->dm().SetFailPattern("Insert into TBuy");
    QVERIFY(!dlg.SaveData());
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(m_msgs->last(), QStringLiteral("存储数据发生错误！"));
    // The two earlier rows remain; the failed insert added nothing.
    QCOMPARE(m_app->count("TBuy"), 2);

    // A database that does refuse a repeated code gets the code's message.
    m_app->exec("Delete from TBuy where ID<>(Select Min(ID) from TBuy)");
    m_app->exec("Create unique index IX_Test_Code on TBuy(Code)");
    TfrmProvider same(-1);
    QVERIFY(same.ReadyData());
    Child<QLineEdit>(same, "EditName")->setText(QStringLiteral("赵四"));
    Child<QLineEdit>(same, "EditLinkName")->setText(QStringLiteral("联系人"));
    Child<QLineEdit>(same, "EditTel")->setText(QStringLiteral("1"));
    // With the index in place the database refuses the second "ZS", and the dialog reports the
    // uniqueness message rather than the general storage error.
    QVERIFY(!same.SaveData());
    QCOMPARE(m_msgs->last(), QStringLiteral("编码必须是唯一的！"));
}

void TestConsignors::listSearchEditAndDelete()
{
    // "used" is named by a lot row below; "free" has a quote in its name, doubled in the SQL; the
    // UserType 0 row is no consignor.
    const int used = m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, '北方公司', 'BFGS')").toInt();
    const int free = m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, '南方''公司', 'NFGS')").toInt();
    m_app->insert("Insert into TBuy (UserType, Name, Code) values (0, '买家', 'MJ')");
    m_app->exec("Insert into TRes (PubID, ResCode, ProvID) values (1, 'L1', ?)", {used});

    TfrmProviderList list(ListMode::Manage);
    QVERIFY(list.Reload());
    QCOMPARE(list.windowTitle(), QStringLiteral("拍品提供方(委托人)信息管理"));
    auto* grid = Child<DataGrid>(list, "DBGridEh1");
    // Only the two UserType 1 rows are listed.
    QCOMPARE(grid->rowCount(), 2);
    // The select button belongs to pick mode only.
    QVERIFY(Child<QPushButton>(list, "cmdSelect")->isHidden());

    // A quote is searched for as typed.
    auto* search = Child<QLineEdit>(list, "EditName");
    search->setText(QStringLiteral("'"));
    QTest::mouseClick(Child<QPushButton>(list, "cmdQuery"), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->currentID(), free);

    // After an edit the list shows every consignor again; the box keeps its text.
    list.EditProvider = [](int, QWidget*) { return true; };
    QTest::mouseClick(Child<QPushButton>(list, "cmdEdit"), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(search->text(), QStringLiteral("'"));
    QCOMPARE(grid->currentID(), free);

    // The lot row points at "used", so after the confirmation its delete is refused with the
    // in-use message.
    grid->LocateID(used);
    QTest::mouseClick(Child<QPushButton>(list, "cmdDelete"), Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), (QStringList{QStringLiteral("您确认删除选定信息[北方公司]吗？"),
                                           QStringLiteral("选定拍品提供方资料已经在拍品管理中使用，不能删除！")}));
    grid->LocateID(free);
    QTest::mouseClick(Child<QPushButton>(list, "cmdDelete"), Qt::LeftButton);
    // The unreferenced consignor is deleted from the table and from the grid.
    QCOMPARE(m_app->count("TBuy", "ID=?", {free}), 0);
    QCOMPARE(grid->rowCount(), 1);
}

void TestConsignors::pickModeGivesTheChoiceBack()
{
    const int id = m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, '北方公司', 'BFGS')").toInt();
    // Start values the call must overwrite, so a cancelled pick is seen to clear them.
    int chosen = -5;
    QString name = QStringLiteral("x");
    // Registered before the list opens, since SelectProvider runs the list modally and blocks
    // until it closes.
    WhenModal<TfrmProviderList>([](TfrmProviderList* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("选择拍品提供方信息"));
        QVERIFY(Child<QPushButton>(*w, "cmdAppend")->isVisible());
        QTest::mouseClick(Child<QPushButton>(*w, "cmdClose"), Qt::LeftButton);
    });
    // Closing without a choice returns false, sets the ID to 0 and empties the name.
    QVERIFY(!SelectProvider(chosen, name));
    QCOMPARE(chosen, 0);
    QVERIFY(name.isEmpty());

    WhenModal<TfrmProviderList>([](TfrmProviderList* w) {
        QTest::mouseClick(Child<QPushButton>(*w, "cmdSelect"), Qt::LeftButton);
    });
    // The select button returns true with the current row's ID and name.
    QVERIFY(SelectProvider(chosen, name));
    QCOMPARE(chosen, id);
    QCOMPARE(name, QStringLiteral("北方公司"));
}

QTEST_MAIN(TestConsignors)
#include "test_consignors.moc"
