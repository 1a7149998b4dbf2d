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

#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

class TestImportLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importedLotOnTheLivePage();
    void registrationsImportedFromTheRegistrationPage();
};

void TestImportLive::importedLotOnTheLivePage()
{
    ResetSharedState();
    TestAppDir app;
    QVERIFY(app.ok());
    QVERIFY(app.exec("Update TPara Set CheckZCRInfo=0, JJHPNoReg=0"));
    const int bidding = app.insert("Insert into TFaceModel (ModelName, ModelType, IncludePIC) values ('竞价', 5, 1)").toInt();
    QList<TDisplayText> items;
    for (const char* t : {"[<拍品名称>]", "作者：[<作者>]", "重量：[<重量>]"}) {
        TDisplayText d = TDisplayText::NewItem(50, 50 + 60 * int(items.size()));
        d.Text = QString::fromUtf8(t);
        items.append(d);
    }
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(bidding), items));
    const int tpl = app.insert("Insert into TExdPara (UseForType, Title) values (5, '字画')").toInt();
    app.insert("Insert into TExdParaDetail (MainID, SortIdx, PropertyName, PropertyType) values (?, 1, '作者', 0)", {tpl});
    app.insert("Insert into TExdParaDetail (MainID, SortIdx, PropertyName, PropertyType) values (?, 2, '重量', 1)", {tpl});
    const int pub = app.insert("Insert into TPubMain (PubCode, PubTitle, PMHName) values ('GG-01', '秋季', '秋拍')").toInt();
    for (int code : {1, 2})
        QVERIFY(app.exec("Insert into THP (HPCode) values (?)", {code}));

    MessageRecorder msgs;
    TfrmMainPM console;
    SetScreenTemplateWindows({[bidding](int, int& id, QString& name, QWidget*) {
                                  id = bidding;
                                  name = QStringLiteral("竞价");
                                  return true;
                              },
                              nullptr});
    ImportWindowHooks::ChooseWorkbook = [](QWidget*, const QString&) {
        return QStringLiteral(PM_IMPORT_FIXTURES "/lots.xls");
    };
    ImportWindowHooks::OpenLog = [](const QString&) {};
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));

    // The catalogue page's "拍品导入" for its current announcement.
    bool imported = false;
    WhenModal<TfrmPPLoadIn>([&imported](TfrmPPLoadIn* dlg) {
        for (const char* name : {"cmdOpen", "cmdJJModel", "cmdCJModel", "cmdLPModel", "Button1"})
            Child<QPushButton>(*dlg, name)->click();
        imported = true;
        dlg->reject();
    });
    Child<QPushButton>(console, "SpeedButton7")->click();
    QVERIFY(imported);
    QCOMPARE(msgs.last(), QStringLiteral("数据导入完成！"));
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
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
    Child<QPushButton>(*page, "cmdStart")->click();
    QVERIFY(Child<QWidget>(*page, "Panel11")->isVisible());

    // The hand-off: this template and this lot, and the lot's main picture as a stored copy.
    QCOMPARE(ReadAllBytes(app.file("DisplayWork/ModelID.txt")),
             QByteArray::number(bidding) + "\r\n" + QByteArray::number(lot) + "\r\n");
    const QStringList paras = FromGbk(ReadAllBytes(app.file("DisplayWork/Paras.txt"))).split(QStringLiteral("\r\n"));
    const std::optional<QString> picture = DisplayFill::ParaValue(paras, DisplayFill::MainMapFile);
    QVERIFY(picture.has_value());
    QVERIFY(picture->startsWith(app.file("DB/FJImage/")));
    QCOMPARE(ReadAllBytes(*picture), ReadAllBytes(QStringLiteral(PM_IMPORT_FIXTURES "/A1.JPG")));

    // What the display makes of it: the lot's attributes fill the template.
    const Result<QList<TLotAttribute>> attributes = DisplayStore::LotAttributes(app.dm(), lot);
    QVERIFY(attributes);
    QList<TDisplayText> shown = items;
    DisplayFill::ApplyConsoleValues(shown, paras);
    QStringList listPara = paras;
    DisplayFill::ApplyLotAttributes(shown, *attributes, listPara);
    QCOMPARE(shown[0].Text, QStringLiteral("青花瓷瓶"));
    QCOMPARE(shown[1].Text, QStringLiteral("作者：佚名"));
    QCOMPARE(shown[2].Text, QStringLiteral("重量：1.25"));
    SetScreenTemplateWindows({});
}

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
    console.SpeedButton3Click();
    DataGrid* list = Child<DataGrid>(console, "DBGridEh8");
    QCOMPARE(list->rowCount(), 0);

    bool shown = false;
    WhenModal<TfrmFixedLoadIn>([&shown](TfrmFixedLoadIn* dlg) {
        shown = dlg->windowTitle() == QStringLiteral("报名信息导入");
        Child<QPushButton>(*dlg, "Button6")->click();
        Child<QPushButton>(*dlg, "Button1")->click();   // closes the window once done
    });
    Child<QPushButton>(*Child<QWidget>(console, "Panel21"), "Button1")->click();
    QVERIFY(shown);
    QCOMPARE(msgs.last(), QStringLiteral("数据导入完成！"));
    QCOMPARE(opened, QStringList{app.file("tmp.txt")});
    // The page reloads once the change is announced.
    QTRY_COMPARE(list->rowCount(), 2);
}

QTEST_MAIN(TestImportLive)
#include "test_import_live.moc"
