// From the live page to the corrected deal, through the console as the operator goes: a bid, its
// paddle corrected with "修改", the hammer, then the results page's "核对校正" with a changed total
// and the fees computed again, and the service-fee sheet made from the corrected row.
#include "datagrid.h"
#include "numberedit.h"
#include "resultspage.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "richdoc.h"
#include "richdoceditor.h"
#include "uEditASaleDetail.h"
#include "uLiveBid.h"
#include "uMain.h"
#include "uServerCustDoc.h"
#include "uSucDataRepair.h"

#include <QComboBox>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

// Drives the auction console end to end against a fresh database: a test lot, two registered
// paddles, a fee-sheet template and two fee bands are seeded, and then the live page and the
// results page are worked by clicks the way an operator would. The bid is entered under paddle 1
// and re-pointed to paddle 2, and the hammer creates one deal row. That deal is then corrected to
// a total of 200 with its fees recomputed, and the buyer's fee sheet is read back. Each
// `WhenModal` handler is registered before the click that opens its dialog, so the modal loop is
// driven from inside the handler.
class TestResultsConsole : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hammerThenCorrectTheDeal();
};

void TestResultsConsole::hammerThenCorrectTheDeal()
{
    // Clears state shared across the process so that nothing from an earlier run leaks into the
    // console.
    ResetSharedState();
    TestAppDir app;
    QVERIFY(app.ok());
    // A `ServerCustStyle` of 0 makes the hammer fees cumulative across the bands: 100 at 5 plus 50
    // at 3 gives 650, stored as 65000. `DefaultTLCust` supplies the 300 that is expected later in
    // `TLCust`.
    QVERIFY(app.exec("Update TPara Set DefaultTLCust=300, ServerCustStyle=0, CheckZCRInfo=0"));
    const int pub = app.insert("Insert into TPubMain (PubCode, PubTitle, PMHName) values ('GG-01', '春季公告', '春拍')")
                        .toInt();
    const int lot = app.insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, "
                               "MoneyStart, MoneyStep, SaleStu) values (?, 1, 'L-001', '山水画', 5, 0, 2, '幅', 100, "
                               "10, 0)",
                               {pub})
                        .toInt();
    QList<int> bidders;
    for (int code = 1; code <= 2; ++code) {
        QVERIFY(app.exec("Insert into THP (HPCode) values (?)", {code}));
        bidders.append(app.insert("Insert into TBuy (UserType, Name, Code) values (0, ?, ?)",
                                  {QStringLiteral("竞买人%1").arg(code), QStringLiteral("B%1").arg(code)})
                           .toInt());
        // Each bidder is registered for this announcement under paddle number `code`, so paddle 2
        // resolves to `bidders.at(1)`.
        QVERIFY(app.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?, ?, ?, 1)",
                         {bidders.last(), pub, code}));
    }
    // A service-fee sheet template of the lot's type.
    RichDoc sheet;
    // Only the placeholder text is escaped; the `<p>` wrapper stays markup. The placeholders are
    // filled with the payer's name and amount when the sheet is opened.
    sheet.html = QStringLiteral("<p>") + QStringLiteral("[<缴款单位>]缴[<缴纳金额>]").toHtmlEscaped() +
                 QStringLiteral("</p>");
    QVERIFY(app.exec("Insert into TWordModel (ModelName, UseType, ResType, NowUse, ModelContent) "
                     "values ('核算单', 3, 5, 1, ?)",
                     {RichDocIO::Write(sheet)}));
    // Two bands for lot type 5, market 0: up to 100 and above 100. The corrected total of 200
    // spans both of them.
    QVERIFY(app.exec("Insert into TCastRate (ResType, MarketType, MinMoney, MaxMoney, Rate, RateZR, BXCust, OtherCust) "
                     "values (5, 0, 0, 100, 5, 3, 0.2, 0.1), (5, 0, 100, 1000000000, 3, 2, 0.1, 0)"));

    // Records every message box the console shows, so the test can check the hammer confirmation
    // and the payer question.
    MessageRecorder msgs(true);
    TfrmMainPM console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    auto* live = console.findChild<TLiveBidPage*>();
    auto* results = console.findChild<TResultsPage*>();
    QVERIFY(live && results);

    // The bid goes in under paddle 1 and is corrected to paddle 2 before the hammer.
    console.SpeedButton4Click();
    QVERIFY(live->ChoosePub(pub));
    QTest::mouseClick(Child<QPushButton>(*live, "cmdStart"), Qt::LeftButton);
    Child<QComboBox>(*live, "cmbHP")->setEditText("1");
    Child<NumberEdit>(*live, "EditPrice")->setText("150");
    // One bid row is written before any correction, so the paddle edit below changes an existing
    // row rather than adding one.
    QTest::mouseClick(Child<QPushButton>(*live, "sbPub"), Qt::LeftButton);
    QCOMPARE(app.count("TSaleDetailed"), 1);
    // Registered ahead of the `SpeedButton21` click that opens the bid-row editor. Choosing paddle
    // 2 and saving re-points the row to the second bidder.
    WhenModal<TfrmEditASaleDetail>([](TfrmEditASaleDetail* f) {
        auto* paddle = Child<QComboBox>(*f, "cmbHP");
        paddle->setCurrentIndex(paddle->findText("2"));
        QTest::mouseClick(Child<QPushButton>(*f, "cmdSave"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QToolButton>(*live, "SpeedButton21"), Qt::LeftButton);
    QCOMPARE(app.value("Select DvpID from TSaleDetailed").toInt(), bidders.at(1));
    QTest::mouseClick(Child<QPushButton>(*live, "cmdCJ"), Qt::LeftButton);
    // Exactly one deal row of `SaleType` 1 for the lot, created by `cmdCJ`.
    QCOMPARE(app.count("TSaleSuccess", "SaleType=1 and ResID=?", {lot}), 1);
    const int deal = app.value("Select ID from TSaleSuccess").toInt();
    // The paddle, the bidder and the 65000 cumulative buyer fee are all taken from the corrected
    // bid and not from paddle 1.
    QCOMPARE(app.value("Select HpCode || '/' || DvpID || '/' || DVPCustTotal from TSaleSuccess").toString(),
             QStringLiteral("2/%1/65000.0").arg(bidders.at(1)));
    // Kept so that the correction can be shown to leave the rate untouched while the totals
    // change.
    const double hammerRate = app.value("Select DVPCustRate from TSaleSuccess").toDouble();

    // The results page lists it; the correction takes a new total and its fees.
    console.SpeedButton5Click();
    auto* grid = Child<DataGrid>(*results, "DBGridEh6");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->currentID(), deal);
    QCOMPARE(grid->displayText(0, grid->columnIndex("DvpName")), QStringLiteral("竞买人2"));
    // Registered before `cmdEditFWF`. The total field is selected and cleared so that "200"
    // replaces the old value. `SpeedButton1` runs before `Button1`, so the saved fees are the ones
    // recomputed for 200.
    WhenModal<TfrmSucDataRepair>([](TfrmSucDataRepair* f) {
        auto* total = Child<NumberEdit>(*f, "EditTotal");
        total->selectAll();
        total->setFocus();
        QTest::keyClick(total, Qt::Key_Delete);
        QTest::keyClicks(total, "200");
        QTest::mouseClick(Child<QPushButton>(*f, "SpeedButton1"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(*f, "Button1"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(*results, "cmdEditFWF"), Qt::LeftButton);

    // For 200 with `Qty` 2 the price is 100. The buyer fee is 100×5 + 100×3 = 800, stored as
    // 80000, and the consignor fee is 100×3 + 100×2 = 500, stored as 50000. Insurance uses the
    // upper band's 0.1 for an amount of 200, giving 2000, and `TLCust` is the default 300.
    QCOMPARE(app.value("Select Total || '/' || Price || '/' || DVPCustTotal || '/' || PRVCustTotal || '/' || BXCust || "
                       "'/' || TLCust || '/' || OtherCust from TSaleSuccess where ID=?",
                       {deal})
                 .toString(),
             QStringLiteral("200.0/100.0/80000.0/50000.0/2000.0/300.0/0.0"));
    QCOMPARE(app.value("Select DVPCustRate from TSaleSuccess where ID=?", {deal}).toDouble(), hammerRate);
    // The list was read again and shows the corrected deal.
    QCOMPARE(grid->displayText(0, grid->columnIndex("Total")), QStringLiteral("200.0000"));
    // The grid footer sums the buyer fee, and with a single row it equals that row's 80000.
    QCOMPARE(grid->footerValueText(grid->columnIndex("DVPCustTotal")), QStringLiteral("80000.00"));
    // Up to this point the hammer confirmation is the only message; the correction raised none.
    QCOMPARE(msgs.texts(), QStringList{"您确认当前拍卖已经成功完成吗？\n成交竞买人号牌为：2"});

    // The buyer's service-fee sheet carries the corrected fee.
    QString text;
    // Reads the rendered sheet and then rejects the dialog, so nothing is saved from it.
    WhenModal<TfrmServerCustDoc>([&](TfrmServerCustDoc* w) {
        text = Child<RichDocEditor>(*w, "RichDocEditor1")->document()->toPlainText();
        w->reject();
    });
    QTest::mouseClick(Child<QPushButton>(*results, "cmdFWFBill"), Qt::LeftButton);
    // The last recorded message is the question of which party pays.
    QCOMPARE(msgs.last(), TfrmServerCustDoc::MsgWhichPayer);
    // The filled sheet adds "元" after the formatted amount, although the template has no "元".
    QCOMPARE(text, QStringLiteral("竞买人2缴80000.00元"));
}

QTEST_MAIN(TestResultsConsole)
#include "test_results_console.moc"
