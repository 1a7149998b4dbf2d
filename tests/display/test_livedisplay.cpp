// The live page and the audience display together, as in the room: the page opens the display on
// the second screen, each confirmed bid reaches the display's texts, and the page closes it again.

#include "datagrid.h"
#include "facemodelfile.h"
#include "numberedit.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "twoscreens.h"
#include "uLiveBid.h"
#include "uShowModel.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

class TestLiveDisplay : public QObject {
    Q_OBJECT
private slots:
    void bidsReachTheRoom();
};

// Walks one bid from start to finish: open the display on the second screen, start the lot,
// confirm a bid, show the results, then close the display.
void TestLiveDisplay::bidsReachTheRoom()
{
    // Clears the shared globals so that earlier tests leave no open display or settings behind.
    ResetSharedState();
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    // This name is what the opening template's [<主办单位名称>] item should show, which is checked once
    // the display opens.
    SysPara.EntName = QStringLiteral("华辰拍卖");

    QVERIFY(app.exec(QStringLiteral("Insert into TFaceModel (ModelName, ModelType) values ('系统名称', 0)")));
    // The first row inserted into the fresh TFaceModel table is taken to have ID 1, so its item
    // file is saved under that ID.
    const int opening = 1;
    TDisplayText name = TDisplayText::NewItem(0, 300);
    name.Text = QStringLiteral("[<主办单位名称>]");
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(opening), {name}));
    const int bidding = app.insert(QStringLiteral("Insert into TFaceModel (ModelName, ModelType) values ('竞价', 5)")).toInt();
    QList<TDisplayText> items;
    // Four items stacked 60 pixels apart; the checks below index them 0 to 3 in this order.
    for (const char* t : {"[<公告号>]", "号牌：[<号牌>]", "当前价：[<总价>]", "起拍价：[<起拍价>]"}) {
        TDisplayText d = TDisplayText::NewItem(50, 50 + 60 * int(items.size()));
        d.Text = QString::fromUtf8(t);
        items.append(d);
    }
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(bidding), items));
    const int pub = app.insert(QStringLiteral("Insert into TPubMain (PubCode, PubTitle, PMHName) values ('GG-7', '公告', '秋拍')")).toInt();
    // One lot with start 100 and money unit 0, using the bidding template for all three model IDs,
    // so the display stays on that template for the whole bid.
    QVERIFY(app.exec(QStringLiteral("Insert into TRes (PubID, PMSort, ResCode, ResName, Qty, Unit, MoneyStart, MoneyStep, "
                                    "MoneyUnit, JJModelID, CJModelID, LPModelID) values (?, 1, 'L1', '书画', 1, '幅', 100, 10, "
                                    "0, ?, ?, ?)"),
                     {pub, bidding, bidding, bidding}));
    // Registers paddle codes 1 to 4 for the announcement, so that the bid from paddle 3 below is
    // accepted without a message.
    for (int code = 1; code <= 4; ++code) {
        const int buyer = app.insert(QStringLiteral("Insert into TBuy (Name, Code) values (?, ?)"),
                                     {QStringLiteral("买家%1").arg(code), QStringLiteral("M%1").arg(code)})
                              .toInt();
        QVERIFY(app.exec(QStringLiteral("Insert into THP (HPCode) values (?)"), {code}));
        QVERIFY(app.exec(QStringLiteral("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?, ?, ?, 1)"),
                         {buyer, pub, code}));
    }

    TLiveBidPage page;
    page.setGeometry(0, 0, 1200, 800);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QVERIFY(page.ChoosePub(pub));
    // The page's controls are found by object name; a renamed widget fails the check below instead
    // of crashing.
    auto* cmdSHowXC = page.findChild<QPushButton*>(QStringLiteral("cmdSHowXC"));
    auto* toScreen2 = page.findChild<QAction*>(QStringLiteral("N12"));
    auto* cmdStart = page.findChild<QPushButton*>(QStringLiteral("cmdStart"));
    auto* cmbHP = page.findChild<QComboBox*>(QStringLiteral("cmbHP"));
    auto* EditPrice = page.findChild<QLineEdit*>(QStringLiteral("EditPrice"));
    auto* sbPub = page.findChild<QPushButton*>(QStringLiteral("sbPub"));
    auto* results = page.findChild<QPushButton*>(QStringLiteral("SpeedButton32"));
    QVERIFY(cmdSHowXC && toScreen2 && cmdStart && cmbHP && EditPrice && sbPub && results);

    // N12 opens the display on the second screen, which the two-screen harness names "B".
    toScreen2->trigger();
    QPointer<TfrmSHowModel> display = TfrmSHowModel::DisplayWindow();
    QVERIFY(display);
    QCOMPARE(display->screen()->name(), QStringLiteral("B"));
    QCOMPARE(cmdSHowXC->text(), QStringLiteral("隐藏拍卖现场"));
    // The texts are filled asynchronously, so the check retries until the opening template shows
    // the house name.
    QTRY_COMPARE(display->ItemTexts(), QStringList{QStringLiteral("华辰拍卖")});

    QTest::mouseClick(cmdStart, Qt::LeftButton);
    QTRY_COMPARE(display->CurModelID, bidding);
    // The start price is shown as 100.0000 with no unit because this template has no unit
    // placeholder.
    QCOMPARE(display->ItemTexts().at(3), QStringLiteral("起拍价：100.0000"));

    cmbHP->setEditText(QStringLiteral("3"));
    EditPrice->setText(QStringLiteral("120"));
    QTest::mouseClick(sbPub, Qt::LeftButton);
    // No message box may appear, or the bid was refused.
    QCOMPARE(messages.size(), 0);
    QTRY_COMPARE(display->ItemTexts().at(1), QStringLiteral("号牌：3"));
    QCOMPARE(display->ItemTexts().at(0), QStringLiteral("GG-7"));
    QCOMPARE(display->ItemTexts().at(2), QStringLiteral("当前价：120.0000"));
    // After the bid, focus must return to the page so the operator can go on entering bids.
    QTRY_COMPARE(QApplication::activeWindow(), &page);

    // SpeedButton32 asks the display to show its results panel PanelCG.
    QTest::mouseClick(results, Qt::LeftButton);
    QWidget* resultsPanel = display->findChild<QWidget*>(QStringLiteral("PanelCG"));
    QVERIFY(resultsPanel);
    QTRY_VERIFY(resultsPanel->isVisible());

    QTest::mouseClick(cmdSHowXC, Qt::LeftButton);
    // The QPointer turns null once the display window is deleted, and the shared open flag must be
    // cleared too.
    QTRY_VERIFY(display.isNull());
    QCOMPARE(cmdSHowXC->text(), QStringLiteral("显示拍卖现场"));
    QVERIFY(!ShowWindowOpen);
}

PM_TWO_SCREEN_TEST_MAIN(TestLiveDisplay)
#include "test_livedisplay.moc"
