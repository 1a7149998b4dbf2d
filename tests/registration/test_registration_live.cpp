// A registration made in the editor reaches the hammer: the bidder registered with a paddle for
// one lot bids with it on the live page, is refused on the lot not listed, and the deal row of
// the hammer names the bidder.
#include "datagrid.h"
#include "numberedit.h"
#include "screenservice.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uLiveBid.h"
#include "uMain.h"
#include "uPubResSelect.h"
#include "uRegisterEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

class TestRegistrationLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registeredPaddleBidsAndTheDealNamesTheBidder();
};

void TestRegistrationLive::registeredPaddleBidsAndTheDealNamesTheBidder()
{
    // Shared state is reset and the recording screen service is installed before anything else, so
    // nothing from an earlier run leaks in. The service is unset again at the end, because
    // `screens` is a local object.
    ResetSharedState();
    RecordingScreenService screens;
    ScreenService::SetInstance(&screens);
    TestAppDir app;
    QVERIFY(app.ok());
    // The new announcement's ID is what `insert` returns. It is captured by the picker hook and
    // passed to ChoosePub later.
    const int pub = app.insert("Insert into TPubMain (PubCode, PubTitle) values ('GG-01', '春季公告')").toInt();
    // One statement serves both lots. Each has ResType 5, which matches the rate row below, and a
    // start price of 100 with step 10, so the later bid of 120 is above the start.
    const char* lotSql = "Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, Qty, MoneyStart, MoneyStep, "
                         "ErnMoney) values (?, ?, ?, ?, 5, 1, 100, 10, 0.5)";
    const int lot1 = app.insert(lotSql, {pub, 1, "L-001", "玉壶"}).toInt();
    app.insert(lotSql, {pub, 2, "L-002", "山水画"});
    // Paddles 5 and 6 both exist, but only 5 is registered. Bids below always use 5.
    QVERIFY(app.exec("Insert into THP (HPCode) values (5), (6)"));
    // The single rate row for ResType 5 spans 0 to 1000000000, so the 120 hammer price falls
    // inside it.
    QVERIFY(app.exec("Insert into TCastRate (ResType, MarketType, MinMoney, MaxMoney, Rate, RateZR, BXCust, OtherCust) "
                     "values (5, 0, 0, 1000000000, 5, 3, 0, 0)"));
    const int bidder = app.insert("Insert into TBuy (UserType, Name, Code) values (0, '赵六', 'ZL')").toInt();

    MessageRecorder messages(true);
    messages.answerAlways(QStringLiteral("是否立即打印报名资格确认通知书？"), false);
    TfrmMainPM console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));

    // The pickers answer as the user would; the lot list is the real one.
    TRegisterEditHooks& h = RegisterEditHooks();
    // Each hook replaces a picker dialog, returns true as an accepted choice, and fills the ID and
    // text by reference. The IDs are captured by value from the inserts above.
    h.SelectClient = [bidder](QWidget*, int& id, QString& name) {
        id = bidder;
        name = QStringLiteral("赵六");
        return true;
    };
    h.SelectPub = [pub](QWidget*, int& id, QString& code) {
        id = pub;
        code = QStringLiteral("GG-01");
        return true;
    };
    // The int argument is ignored, and paddle "5" is always chosen.
    h.SelectHP = [](QWidget*, int, QString& paddle) {
        paddle = QStringLiteral("5");
        return true;
    };

    console.SpeedButton3Click();
    Child<QPushButton>(console, "cmdAdd")->click();
    TfrmRegisterEdit* ed = nullptr;
    // The editor is found among the visible top-level widgets. If several were visible, the last
    // one seen would win.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TfrmRegisterEdit*>(w); e && e->isVisible())
            ed = e;
    QVERIFY(ed);
    Child<QAbstractButton>(*ed, "SpeedButton3")->click();
    Child<QAbstractButton>(*ed, "SpeedButton1")->click();
    Child<QCheckBox>(*ed, "chkAllPP")->click();
    // The callback is registered before the following clicks, so it is ready when the lot dialog
    // opens modally. It ticks only the first row, which the later checks expect to be lot1,
    // leaving the second lot unlisted.
    WhenModal<TfrmPubResSelect>([](TfrmPubResSelect* dlg) {
        Child<QTableWidget>(*dlg, "DBGridEh2")->item(0, 0)->setCheckState(Qt::Checked);
        Child<QPushButton>(*dlg, "cmdEnsure")->click();
    });
    Child<QAbstractButton>(*ed, "SpeedButton6")->click();
    Child<NumberEdit>(*ed, "EditEarnestmoney")->setText(QStringLiteral("0.5"));
    Child<QAbstractButton>(*ed, "SpeedButton2")->click();
    // The spy is created before Save is clicked, so the reload signal cannot be emitted unseen.
    // `wait` fails after one second.
    QSignalSpy listed(&console, &TfrmMainPM::RegistrationListReloaded);
    Child<QAbstractButton>(*ed, "cmdSave")->click();
    QVERIFY(listed.wait(1000));
    // Only the offer of the qualification notice, answered No.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("是否立即打印报名资格确认通知书？")});
    QCOMPARE(Child<DataGrid>(console, "DBGridEh8")->rowCount(), 1);

    // Live: the listed lot takes the paddle, the other refuses it.
    QTest::mouseClick(console.findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton);
    auto* page = console.findChild<TLiveBidPage*>();
    QVERIFY(page);
    QVERIFY(page->ChoosePub(pub));
    DataGrid* lots = Child<DataGrid>(*page, "GridRes");
    // Selects the lot row, starts it, and enters paddle 5 and price 120. The price edit takes
    // focus first so that Return reaches it and submits the bid.
    auto bidOn = [&](int row) {
        lots->setCurrentRow(row);
        Child<QPushButton>(*page, "cmdStart")->click();
        Child<QComboBox>(*page, "cmbHP")->setEditText(QStringLiteral("5"));
        NumberEdit* price = Child<NumberEdit>(*page, "EditPrice");
        price->setText(QStringLiteral("120"));
        price->setFocus();
        QTest::keyClick(price, Qt::Key_Return);
    };
    // Row 1 is the lot not ticked in the dialog. The bid is refused with MsgNotAdmitted, and no
    // bid row is written.
    bidOn(1);
    QCOMPARE(messages.last(), TLiveBidPage::MsgNotAdmitted);
    QCOMPARE(app.count("TSaleDetailed"), 0);
    Child<QPushButton>(*page, "cmdLowPrice")->click();   // the unsold lot is let go
    // Cleared so that the next bid's checks see only new messages.
    messages.clear();

    bidOn(0);
    // The bid row carries the bidder's ID taken from the registration of paddle 5.
    QCOMPARE(app.count("TSaleDetailed", "ResID=? and HPCode=5 and DvpID=?", {lot1, bidder}), 1);
    // The hammer writes a deal row with SaleType 1 for the same lot, paddle and bidder, and its
    // Total is the 120 bid.
    Child<QPushButton>(*page, "cmdCJ")->click();
    QCOMPARE(app.count("TSaleSuccess", "ResID=? and HpCode=5 and DvpID=? and SaleType=1", {lot1, bidder}), 1);
    QCOMPARE(app.value("Select Total from TSaleSuccess where ResID=?", {lot1}).toDouble(), 120.0);
    QCOMPARE(app.value("Select DVPCustTotal from TSaleSuccess where ResID=?", {lot1}).toDouble(), 60000.0);

    // Unset before `screens` is destroyed at the end of this scope.
    ScreenService::SetInstance(nullptr);
}

QTEST_MAIN(TestRegistrationLive)
#include "test_registration_live.moc"
