// The console's catalogue page as staff use it: the announcement and lot lists with their
// filters, and the buttons that withdraw, delete and move lots and delete announcements.
#include "cataloguepage.h"
#include "uEditAPub.h"
#include "datagrid.h"
#include "gridexport.h"
#include "gridpreview.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QToolButton>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// Drives the real console window over a test database. Each test inserts rows, works the page's
// buttons, grids and hooks, and then checks what the grids show, what the database holds and which
// messages were recorded.
class TestCataloguePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listsFollowTheChoices();
    void filtersBindTheirText();
    void withdrawAndRestore();
    void deleteLot();
    void moveInOrderAndToAnotherAnnouncement();
    void deleteAnnouncement();
    void addedAnnouncementIsShown();
    void sendToWorkbook();
    void printTheLotList();

private:
    // Inserts a lot and returns its ID. The lot's name is its code plus a fixed suffix, status
    // defaults to 0 and consignor to -1.
    int Lot(int pub, int sort, const QString& code, int status = 0, int prov = -1);
    QString Codes() const;   // the lot list's codes as shown
    void Click(const char* button);
    // The announcement chosen in the list and its lots read again ("查询/刷新(&Q)").
    void ShowPub(int pub);

    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    std::unique_ptr<TfrmMainPM> m_console;
    // These widgets are found in the console by type and object name; the console window owns
    // them.
    TCataloguePage* m_page = nullptr;
    DataGrid* m_pubs = nullptr;
    DataGrid* m_lots = nullptr;
    // IDs of the three announcements made in init: one dated in the past, then two without a date.
    int m_old = -1, m_pub = -1, m_other = -1;
};

void TestCataloguePage::init()
{
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    // With this setting the history checkbox starts checked, which listsFollowTheChoices asserts
    // before unchecking it.
    QVERIFY(m_app->exec("Update TPara Set SHowHisPubOnStart=1"));
    // The past PubDate makes this the announcement that is hidden when history is off.
    m_old = m_app->insert("Insert into TPubMain (PubCode, PMHName, PubDate) values ('OLD', '旧场', '2020-01-01 09:00:00')").toInt();
    m_other = m_app->insert("Insert into TPubMain (PubCode, PMHName) values ('GG-2', '二场')").toInt();
    m_pub = m_app->insert("Insert into TPubMain (PubCode, PMHName) values ('GG-3', '三场')").toInt();
    // Records message texts instead of showing them. As deleteLot shows, confirmations are
    // answered yes unless answerNext(false) comes first.
    m_msgs = std::make_unique<MessageRecorder>(true);
    m_console = std::make_unique<TfrmMainPM>();
    m_page = m_console->findChild<TCataloguePage*>();
    QVERIFY(m_page);
    m_pubs = Child<DataGrid>(*m_page, "DBGridEh1");
    m_lots = Child<DataGrid>(*m_page, "DBGridEh2");
    m_console->show();
    // The console must be exposed before QTest's clicks and keys can reach its widgets.
    QVERIFY(QTest::qWaitForWindowExposed(m_console.get()));
}

void TestCataloguePage::cleanup()
{
    // Torn down in reverse order of creation. The Excel hook is cleared so the lambda from
    // sendToWorkbook, which captures a local by reference, never outlives its test.
    m_console.reset();
    m_msgs.reset();
    m_app.reset();
    SetExcelOpener({});
}

int TestCataloguePage::Lot(int pub, int sort, const QString& code, int status, int prov)
{
    return m_app
        ->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, SaleStu, ProvID) values (?, ?, ?, ?, ?, ?)",
                 {pub, sort, code, code + QStringLiteral("名"), status, prov})
        .toInt();
}

QString TestCataloguePage::Codes() const
{
    // Joins each lot row as code:sort with spaces, in the order the grid shows the rows.
    QStringList out;
    for (int r = 0; r < m_lots->rowCount(); ++r)
        out << m_lots->value(r, QStringLiteral("ResCode")).toString() + u':'
                + m_lots->value(r, QStringLiteral("PMSort")).toString();
    return out.join(u' ');
}

void TestCataloguePage::Click(const char* button)
{
    QPushButton* b = Child<QPushButton>(*m_console, button);
    // A disabled button fails the test with its name, rather than being clicked to no effect.
    QVERIFY2(b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

void TestCataloguePage::ShowPub(int pub)
{
    // Selects the announcement row by ID, then clicks the reload button so its lots are read
    // again.
    QVERIFY(m_pubs->LocateID(pub));
    QTest::mouseClick(Child<QPushButton>(*m_page, "Button5"), Qt::LeftButton);
}

void TestCataloguePage::listsFollowTheChoices()
{
    Lot(m_pub, 1, "A");
    const int b = Lot(m_pub, 2, "B");
    Lot(m_other, 1, "X");
    const int bidder = m_app->insert("Insert into TBuy (Name) values ('买家甲')").toInt();
    // Only lot B is listed by this registration, so the paddle grid fills only once B's row is
    // current.
    const int reg = m_app->insert("Insert into TRegisterMain (PubID, DvpID, HPCode, AllPP) values (?, ?, 7, 0)",
                                  {m_pub, bidder}).toInt();
    m_app->exec("Insert into TRegisterResDetail (MainID, ResID) values (?, ?)", {reg, b});

    auto* history = Child<QCheckBox>(*m_console, "chkIncludeHis");
    QVERIFY(history->isChecked());
    QCOMPARE(m_pubs->rowCount(), 3);
    // Unchecking hides the past-dated announcement, leaving two.
    history->setChecked(false);
    QCOMPARE(m_pubs->rowCount(), 2);
    QCOMPARE(m_pubs->currentValue("PubCode").toString(), QStringLiteral("GG-3"));
    QCOMPARE(Child<QGroupBox>(*m_page, "GroupBox3")->title(), QStringLiteral("公告<GG-3>的拍品信息"));
    QCOMPARE(Codes(), QStringLiteral("A:1 B:2"));
    QCOMPARE(m_lots->footerValueText(m_lots->columnIndex("ResName")), QStringLiteral("2条"));

    auto* paddles = Child<DataGrid>(*m_page, "DBGridEh3");
    QCOMPARE(paddles->rowCount(), 0);
    m_lots->setCurrentRow(1);
    QCOMPARE(paddles->rowCount(), 1);
    QCOMPARE(paddles->value(0, "DVPName").toString(), QStringLiteral("买家甲"));

    // Row 1 is the other announcement. Its lot X shows, and the paddle grid, which followed lot B,
    // empties.
    m_pubs->setCurrentRow(1);
    QCOMPARE(Codes(), QStringLiteral("X:1"));
    QCOMPARE(paddles->rowCount(), 0);
}

void TestCataloguePage::filtersBindTheirText()
{
    const int prov = m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, '东方公司', 'DFGS')").toInt();
    Lot(m_pub, 1, "A'1", 0, prov);
    Lot(m_pub, 2, "B%2");
    Lot(m_pub, 3, "C3", 1);
    ShowPub(m_pub);

    auto* lotBox = Child<QLineEdit>(*m_page, "EditPPName");
    // The quote and the percent sign must match only themselves, so each text finds just the lot
    // whose code holds it, with no query error and no wildcard.
    lotBox->setText("'");
    QTest::keyClick(lotBox, Qt::Key_Return);
    QCOMPARE(Codes(), QStringLiteral("A'1:1"));
    lotBox->setText("%");
    // The reload button applies the lot filter just as Return does.
    QTest::mouseClick(Child<QPushButton>(*m_page, "Button5"), Qt::LeftButton);
    QCOMPARE(Codes(), QStringLiteral("B%2:2"));
    lotBox->clear();

    // The consignor picked through the filter's button: its name goes into the box.
    m_page->ChooseProvider = [prov](int& id, QString& name, QWidget*) {
        id = prov;
        name = QStringLiteral("东方公司");
        return true;
    };
    // The hook stands in for the picker dialog and returns the consignor inserted above.
    QTest::mouseClick(Child<QToolButton>(*m_page, "SpeedButton12"), Qt::LeftButton);
    QCOMPARE(Child<QLineEdit>(*m_page, "EditWTR")->text(), QStringLiteral("东方公司"));
    // With the consignor's name in the box, only A'1, the lot with that consignor, remains.
    QCOMPARE(Codes(), QStringLiteral("A'1:1"));
    // Part of the short code finds it too.
    Child<QLineEdit>(*m_page, "EditWTR")->setText("fg");
    QTest::keyClick(Child<QLineEdit>(*m_page, "EditWTR"), Qt::Key_Return);
    QCOMPARE(Codes(), QStringLiteral("A'1:1"));
    Child<QLineEdit>(*m_page, "EditWTR")->clear();

    auto* status = Child<QComboBox>(*m_page, "cmbResStu");
    status->setCurrentIndex(1);
    // Qt emits activated only on user interaction, not on setCurrentIndex, so it is emitted by
    // hand. Index 1 keeps the lots with status 1.
    Q_EMIT status->activated(1);
    QCOMPARE(Codes(), QStringLiteral("C3:3"));
    // No message was recorded during any of the filtering.
    QVERIFY(m_msgs->texts().isEmpty());
}

void TestCataloguePage::withdrawAndRestore()
{
    const int a = Lot(m_pub, 1, "A");
    // Lot S has status 1. It is used at the end to check that the button is disabled for it.
    Lot(m_pub, 2, "S", 1);
    ShowPub(m_pub);
    auto* cx = Child<QPushButton>(*m_console, "cmdCX");
    QCOMPARE(cx->text(), QStringLiteral("撤拍"));
    Click("cmdCX");
    // Withdrawing sets status 3, keeps A current, shows the withdrawn text in its cell, and
    // switches the button to restore.
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {a}).toInt(), 3);
    QCOMPARE(m_lots->currentID(), a);
    QCOMPARE(m_lots->displayText(0, m_lots->columnIndex("SaleStu")), QStringLiteral("已撤消"));
    QCOMPARE(cx->text(), QStringLiteral("恢复拍卖"));
    Click("cmdCX");
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {a}).toInt(), 0);
    QCOMPARE(cx->text(), QStringLiteral("撤拍"));
    m_lots->setCurrentRow(1);
    QVERIFY(!cx->isEnabled());
}

void TestCataloguePage::deleteLot()
{
    QList<int> ids;
    for (int i = 1; i <= 5; ++i)
        ids << Lot(m_pub, i, QStringLiteral("L%1").arg(i), i == 5 ? 2 : 0);
    ShowPub(m_pub);

    m_lots->LocateID(ids[4]);
    Click("cmdDelARes");
    QCOMPARE(m_msgs->last(), QStringLiteral("选定拍品已经交易结束，不能删除！"));

    m_lots->LocateID(ids[2]);
    // The confirmation is answered no, so all five lots remain.
    m_msgs->answerNext(false);
    Click("cmdDelARes");
    QCOMPARE(m_msgs->last(), QStringLiteral("您确认删除选定的拍品吗？"));
    QCOMPARE(m_app->count("TRes"), 5);

    // Answered yes this time: L3 goes and the lots after it move up one place, L4 from 4 to 3 and
    // L5 from 5 to 4.
    Click("cmdDelARes");
    QCOMPARE(Codes(), QStringLiteral("L1:1 L2:2 L4:3 L5:4"));
}

void TestCataloguePage::moveInOrderAndToAnotherAnnouncement()
{
    const int a = Lot(m_pub, 1, "A");
    const int b = Lot(m_pub, 2, "B");
    // Sorts 1, 2 and 4 leave a gap, so a move swaps sort values with the neighbour rather than
    // stepping by one.
    const int c = Lot(m_pub, 4, "C");
    Lot(m_other, 1, "X");
    ShowPub(m_pub);

    m_lots->LocateID(a);
    Click("SpeedButton14");   // the first stays first
    QCOMPARE(Codes(), QStringLiteral("A:1 B:2 C:4"));
    m_lots->LocateID(c);
    // C moves up and takes B's sort 2, B takes 4, and C stays current.
    Click("SpeedButton14");
    QCOMPARE(Codes(), QStringLiteral("A:1 C:2 B:4"));
    QCOMPARE(m_lots->currentID(), c);
    m_lots->LocateID(b);
    Click("SpeedButton15");   // the last stays last
    QCOMPARE(Codes(), QStringLiteral("A:1 C:2 B:4"));

    // A lot some registration lists stays where it is.
    const int reg = m_app->insert("Insert into TRegisterMain (PubID, HPCode, AllPP) values (?, 1, 0)", {m_pub}).toInt();
    m_app->exec("Insert into TRegisterResDetail (MainID, ResID) values (?, ?)", {reg, a});
    // Stands in for the announcement picker and always picks the other announcement.
    m_page->ChoosePub = [this](int& id, QString&, QString&, QWidget*) {
        id = m_other;
        return true;
    };
    m_lots->LocateID(a);
    // Called directly with A current. A's registration makes the move refused.
    m_page->N26Click();
    QCOMPARE(m_msgs->last(), QStringLiteral("该拍品已经有报名记录，不能调整！"));
    m_lots->LocateID(c);
    auto* menu = Child<QMenu>(*m_page, "PopupMenu1");
    // Triggered through the popup menu's action this time. C leaves with sort 2, one past X's 1 in
    // the other announcement, and B at 4 closes the gap to 3.
    menu->findChild<QAction*>("N26")->trigger();
    QCOMPARE(Codes(), QStringLiteral("A:1 B:3"));
    QCOMPARE(m_app->value("Select PubID || ':' || PMSort from TRes where ID=?", {c}).toString(),
             QStringLiteral("%1:2").arg(m_other));
}

void TestCataloguePage::deleteAnnouncement()
{
    Lot(m_pub, 1, "A");
    // Only the other announcement has a TPubModel row, which must go along with it.
    m_app->exec("Insert into TPubModel (MainID, UseStep, ModelID) values (?, 5, 1)", {m_other});
    ShowPub(m_pub);
    Click("cmdDelAPub");
    QCOMPARE(m_msgs->last(), QStringLiteral("选定的公告下有拍品信息，不能直接删除！"));

    ShowPub(m_other);
    Click("cmdDelAPub");
    QCOMPARE(m_msgs->last(), QStringLiteral("您确认删除选定的公告吗？"));
    // The confirmed delete removes the other announcement and its model row. Two rows remain
    // listed because history is shown.
    QCOMPARE(m_app->count("TPubMain"), 2);
    QCOMPARE(m_app->count("TPubModel"), 0);
    QCOMPARE(m_pubs->rowCount(), 2);
    QCOMPARE(m_pubs->currentValue("PubCode").toString(), QStringLiteral("OLD"));
}

void TestCataloguePage::addedAnnouncementIsShown()
{
    Lot(m_pub, 1, "A");
    ShowPub(m_pub);
    QCOMPARE(Codes(), QStringLiteral("A:1"));
    // Registers the handler for the edit dialog before the click that opens it modally. The
    // handler fills in the code and title and saves.
    WhenModal<TfrmEditAPub>([](TfrmEditAPub* dlg) {
        Child<QLineEdit>(*dlg, "EditPubCode")->setText(QStringLiteral("GG-4"));
        Child<QLineEdit>(*dlg, "EditPubTitle")->setText(QStringLiteral("四场公告"));
        QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    });
    Click("cmdAddPub");
    // Recorded messages are joined into the failure text so that an unexpected one is visible.
    QVERIFY2(m_msgs->texts().isEmpty(), qPrintable(m_msgs->texts().join('|')));
    const int added = m_app->value("Select ID from TPubMain where PubCode='GG-4'").toInt();
    QVERIFY(added > 0);
    // The page switches to the new announcement, whose lot list is empty.
    QCOMPARE(m_page->CurrentPubID(), added);
    QCOMPARE(Child<QGroupBox>(*m_page, "GroupBox3")->title(), QStringLiteral("公告<GG-4>的拍品信息"));
    QCOMPARE(m_lots->rowCount(), 0);
}

void TestCataloguePage::sendToWorkbook()
{
    Lot(m_pub, 1, "A");
    ShowPub(m_pub);
    QString written;
    // The hook records the written file's path instead of opening it. That path must exist and end
    // in .xlsx.
    SetExcelOpener([&](const QString& file) {
        written = file;
        return true;
    });
    Click("cmdResToExcel");
    QVERIFY(written.endsWith(QStringLiteral(".xlsx")));
    QVERIFY(QFile::exists(written));
    // The lot grid is enabled again after the export.
    QVERIFY(m_lots->isEnabled());
}

void TestCataloguePage::printTheLotList()
{
    Lot(m_pub, 1, "A");
    Lot(m_pub, 2, "B");
    ShowPub(m_pub);
    const int current = m_lots->currentRow();
    QString title;
    int rows = -1;
    // The row count is read while the preview is open. The preview is then closed so that
    // trigger() can return.
    WhenModal<TfrmPreview>([&](TfrmPreview* w) {
        title = w->windowTitle();
        rows = m_lots->rowCount();
        Child<QPushButton>(*w, "cmdClose")->click();
    });
    QAction* print = Child<QMenu>(*m_page, "PopupMenu1")->findChild<QAction*>(QStringLiteral("N25"));
    QVERIFY(print && print->isEnabled());
    print->trigger();
    QCOMPARE(title, QStringLiteral("打印预览窗口"));
    QCOMPARE(rows, 2);
    // Printing leaves the current lot row where it was.
    QCOMPARE(m_lots->currentRow(), current);
}

QTEST_MAIN(TestCataloguePage)
#include "test_cataloguepage.moc"
