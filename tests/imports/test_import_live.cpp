// A lot sheet imported through the catalogue page into an announcement, and an imported lot
// started on the live page: the display's hand-off names the lot's picture, and the lot's
// attributes fill the template the display shows.
#include "datagrid.h"
#include "displayfill.h"
#include "displaystore.h"
#include "facemodelfile.h"
#include "fixedloadin.h"
#include "gbktext.h"
#include "importwindows.h"
#include "mappedloadin.h"
#include "screentemplatewindows.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uLiveBid.h"
#include "uMain.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// The lot import answers with the fixture workbook and takes `bidding` for each of its templates.
void AnswerLotImport(int bidding)
{
    // Every screen-template choice is answered with `bidding` under the name 竞价. The int arguments
    // and the parent widget are ignored.
    SetScreenTemplateWindows({[bidding](int, int& id, QString& name, QWidget*) {
                                  id = bidding;
                                  name = QStringLiteral("竞价");
                                  return true;
                              },
                              nullptr});
    // Whatever the prompt, the lot fixture workbook is chosen.
    ImportWindowHooks::ChooseWorkbook = [](QWidget*, const QString&) {
        return QStringLiteral(PM_IMPORT_FIXTURES "/lots.xls");
    };
    // Opening the import log is turned into a no-op, so no viewer starts during the test.
    ImportWindowHooks::OpenLog = [](const QString&) {};
}

// The catalogue page's "拍品导入" for its current announcement: the workbook, the three templates,
// "导入(&L)", and the window closed. False when the window did not come up.
bool ImportLotsFromTheCatalogue(TfrmMainPM& console)
{
    // The handler is set up before the click that opens the window. It presses, in order: choose
    // the workbook, the three template buttons, and Button1 to import. It then rejects the window.
    // `imported` stays false if the window never appears.
    bool imported = false;
    WhenModal<TfrmPPLoadIn>([&imported](TfrmPPLoadIn* dlg) {
        for (const char* name : {"cmdOpen", "cmdJJModel", "cmdCJModel", "cmdLPModel", "Button1"})
            Child<QPushButton>(*dlg, name)->click();
        imported = true;
        dlg->reject();
    });
    Child<QPushButton>(console, "SpeedButton7")->click();
    return imported;
}

} // namespace

class TestImportLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importedLotOnTheLivePage();
    void registrationsImportedFromTheRegistrationPage();
    void lotsImportedWhileTheLivePageSells();
};

// A lot from the fixture workbook is imported into GG-01 and started on the live page. The files
// written for the display are then read back and checked.
void TestImportLive::importedLotOnTheLivePage()
{
    ResetSharedState();
    TestAppDir app;
    QVERIFY(app.ok());
    QVERIFY(app.exec("Update TPara Set CheckZCRInfo=0, JJHPNoReg=0"));
    // IncludePIC is set to 1 on the bidding template; the main picture is expected in the hand-off
    // below.
    const int bidding = app.insert("Insert into TFaceModel (ModelName, ModelType, IncludePIC) values ('竞价', 5, 1)").toInt();
    QList<TDisplayText> items;
    for (const char* t : {"[<拍品名称>]", "作者：[<作者>]", "重量：[<重量>]"}) {
        // The items stand at x 50 and y 50, 110 and 170: 50 + 60 × index.
        TDisplayText d = TDisplayText::NewItem(50, 50 + 60 * int(items.size()));
        d.Text = QString::fromUtf8(t);
        items.append(d);
    }
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(bidding), items));
    const int tpl = app.insert("Insert into TExdPara (UseForType, Title) values (5, '字画')").toInt();
    // Attribute template 字画 for lot type 5, with 作者 (PropertyType 0) and 重量 (PropertyType 1). The
    // import is expected to fill these from the sheet.
    app.insert("Insert into TExdParaDetail (MainID, SortIdx, PropertyName, PropertyType) values (?, 1, '作者', 0)", {tpl});
    app.insert("Insert into TExdParaDetail (MainID, SortIdx, PropertyName, PropertyType) values (?, 2, '重量', 1)", {tpl});
    const int pub = app.insert("Insert into TPubMain (PubCode, PubTitle, PMHName) values ('GG-01', '秋季', '秋拍')").toInt();
    for (int code : {1, 2})
        QVERIFY(app.exec("Insert into THP (HPCode) values (?)", {code}));

    MessageRecorder msgs;
    TfrmMainPM console;
    AnswerLotImport(bidding);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));

    QVERIFY(ImportLotsFromTheCatalogue(console));
    QCOMPARE(msgs.last(), QStringLiteral("数据导入完成！"));
    // The fixture sheet yields four lots for GG-01, and A1 is sorted first.
    QCOMPARE(app.count("TRes", "PubID=?", {pub}), 4);
    const int lot = app.value("Select ID from TRes where ResCode='A1'").toInt();
    QCOMPARE(app.value("Select PMSort from TRes where ID=?", {lot}).toInt(), 1);

    // Started on the live page.
    QTest::mouseClick(console.findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton);
    auto* page = console.findChild<TLiveBidPage*>();
    QVERIFY(page && page->ChoosePub(pub));
    DataGrid* lots = Child<DataGrid>(*page, "GridRes");
    QCOMPARE(lots->rowCount(), 4);
    QTableView* view = lots->view();
    // Clicking column 1 of the first row makes that lot the current one before 开始 (cmdStart) is
    // pressed.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
    Child<QPushButton>(*page, "cmdStart")->click();
    QVERIFY(Child<QWidget>(*page, "Panel11")->isVisible());

    // The hand-off: this template and this lot, and the lot's main picture as a stored copy.
    QCOMPARE(ReadAllBytes(app.file("DisplayWork/ModelID.txt")),
             QByteArray::number(bidding) + "\r\n" + QByteArray::number(lot) + "\r\n");
    const QStringList paras = FromGbk(ReadAllBytes(app.file("DisplayWork/Paras.txt"))).split(QStringLiteral("\r\n"));
    const std::optional<QString> picture = DisplayFill::ParaValue(paras, DisplayFill::MainMapFile);
    QVERIFY(picture.has_value());
    // The picture path lies under the program's DB/FJImage folder. Its bytes equal the fixture
    // A1.JPG, so the import stored a copy of the file.
    QVERIFY(picture->startsWith(app.file("DB/FJImage/")));
    QCOMPARE(ReadAllBytes(*picture), ReadAllBytes(QStringLiteral(PM_IMPORT_FIXTURES "/A1.JPG")));

    // What the display makes of it: the lot's attributes fill the template.
    const Result<QList<TLotAttribute>> attributes = DisplayStore::LotAttributes(app.dm(), lot);
    QVERIFY(attributes);
    QList<TDisplayText> shown = items;
    // Console values are applied first; the lot attributes then fill the items that still have
    // placeholders, reading a copy of the parameter lines.
    DisplayFill::ApplyConsoleValues(shown, paras);
    QStringList listPara = paras;
    DisplayFill::ApplyLotAttributes(shown, *attributes, listPara);
    QCOMPARE(shown[0].Text, QStringLiteral("青花瓷瓶"));
    QCOMPARE(shown[1].Text, QStringLiteral("作者：佚名"));
    QCOMPARE(shown[2].Text, QStringLiteral("重量：1.25"));
    // The template hook is global, so it is cleared for the tests that follow.
    SetScreenTemplateWindows({});
}

// The registration page imports the registration fixture through its own window. The log file is
// handed to OpenLog once, and the page's list shows the new registrations.
void TestImportLive::registrationsImportedFromTheRegistrationPage()
{
    ResetSharedState();
    TestAppDir app;
    QVERIFY(app.ok());
    app.insert("Insert into TPubMain (PubCode) values ('GG2026-01')");
    app.insert("Insert into TBuy (UserType, Name) values (0, '李四')");
    MessageRecorder msgs;
    TfrmMainPM console;
    ImportWindowHooks::ChooseWorkbook = [](QWidget*, const QString&) {
        return QStringLiteral(PM_IMPORT_FIXTURES "/registrations.xls");
    };
    QStringList opened;
    ImportWindowHooks::OpenLog = [&opened](const QString& file) { opened.append(file); };
    // The page opens with no registrations listed.
    console.SpeedButton3Click();
    DataGrid* list = Child<DataGrid>(console, "DBGridEh8");
    QCOMPARE(list->rowCount(), 0);

    bool shown = false;
    WhenModal<TfrmFixedLoadIn>([&shown](TfrmFixedLoadIn* dlg) {
        shown = dlg->windowTitle() == QStringLiteral("报名信息导入");
        Child<QPushButton>(*dlg, "Button6")->click();
        Child<QPushButton>(*dlg, "Button1")->click();   // closes the window once done
    });
    // The import window's handler must be in place before this click, which opens it.
    Child<QPushButton>(*Child<QWidget>(console, "Panel21"), "Button1")->click();
    QVERIFY(shown);
    QCOMPARE(msgs.last(), QStringLiteral("数据导入完成！"));
    // The log goes to tmp.txt in the program folder and is opened exactly once.
    QCOMPARE(opened, QStringList{app.file("tmp.txt")});
    // The page reloads once the change is announced.
    QTRY_COMPARE(list->rowCount(), 2);
}

// The live page sells the announcement's one lot while the clerk imports more into it: the page
// lists the imported lots at once, and the running lot keeps its bid and what is typed.
void TestImportLive::lotsImportedWhileTheLivePageSells()
{
    ResetSharedState();
    TestAppDir app;
    QVERIFY(app.ok());
    QVERIFY(app.exec("Update TPara Set CheckZCRInfo=0, JJHPNoReg=0"));
    const int bidding = app.insert("Insert into TFaceModel (ModelName, ModelType) values ('竞价', 5)").toInt();
    const int pub = app.insert("Insert into TPubMain (PubCode, PubTitle, PMHName) values ('GG-01', '秋季', '秋拍')").toInt();
    const int running = app.insert("Insert into TRes (PubID, PMSort, ResCode, ResName, Qty, MoneyStart, MoneyStep, "
                                   "JJModelID) values (?, 1, 'Z0', '铜镜', 1, 10, 1, ?)",
                                   {pub, bidding})
                            .toInt();
    for (int code : {1, 2}) {
        QVERIFY(app.exec("Insert into THP (HPCode) values (?)", {code}));
        QVERIFY(app.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (-1, ?, ?, 1)", {pub, code}));
    }

    MessageRecorder msgs;
    TfrmMainPM console;
    AnswerLotImport(bidding);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));

    QTest::mouseClick(console.findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton);
    auto* page = console.findChild<TLiveBidPage*>();
    QVERIFY(page && page->ChoosePub(pub));
    DataGrid* lots = Child<DataGrid>(*page, "GridRes");
    auto* status = Child<QLabel>(*page, "Panel9");
    QCOMPARE(lots->rowCount(), 1);
    QCOMPARE(status->text(), QStringLiteral("该宗交易将对编号为 [GG-01] 共 1 宗拍品进行拍卖"));
    Child<QPushButton>(*page, "cmdStart")->click();
    auto* paddle = Child<QComboBox>(*page, "cmbHP");
    auto* price = Child<QLineEdit>(*page, "EditPrice");
    paddle->setEditText(QStringLiteral("1"));
    price->setFocus();
    // Return in the price box records paddle 1's bid, so the lot has one stored bid before the
    // import.
    QTest::keyClick(price, Qt::Key_Return);
    QCOMPARE(app.count("TSaleDetailed", "ResID=? and HPCode=1", {running}), 1);
    paddle->setEditText(QStringLiteral("2"));
    // Paddle 2 and the price 12 are typed but not submitted; the checks at the end expect them to
    // survive the import.
    QTest::keyClicks(price, "12");

    // "拍品导入" on the catalogue page, for the same announcement.
    QTest::mouseClick(console.findChild<QToolButton*>("cmdPMInput"), Qt::LeftButton);
    QVERIFY(ImportLotsFromTheCatalogue(console));
    QCOMPARE(msgs.last(), QStringLiteral("数据导入完成！"));
    // The 1 running lot plus the fixture's 4 imported lots: 1 + 4 = 5.
    QCOMPARE(app.count("TRes", "PubID=?", {pub}), 5);

    // The live page's grid shows the new lots without being reopened. The sale stays on Z0, with
    // its one bid and its panel still up.
    QCOMPARE(lots->rowCount(), 5);
    QCOMPARE(lots->value(1, "ResCode").toString(), QStringLiteral("A1"));
    QCOMPARE(status->text(), QStringLiteral("该宗交易将对编号为 [GG-01] 共 5 宗拍品进行拍卖"));
    QCOMPARE(lots->currentID(), running);
    // isVisibleTo is used because the live page is hidden while the catalogue page is shown.
    QVERIFY(Child<QWidget>(*page, "Panel11")->isVisibleTo(page));
    QCOMPARE(page->Bids().size(), 1);
    QCOMPARE(paddle->currentText(), QStringLiteral("2"));
    QCOMPARE(price->text(), QStringLiteral("12"));
    // The template hook is global, so it is cleared once the lots have been imported.
    SetScreenTemplateWindows({});
}

QTEST_MAIN(TestImportLive)
#include "test_import_live.moc"
