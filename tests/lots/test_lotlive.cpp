// A lot from its entry to the audience display: entered through the catalogue page's lot editor
// with a picture and two attributes, started on the live page, and found in the hand-off files
// and on the display.
#include "datagrid.h"
#include "facemodelfile.h"
#include "gbktext.h"
#include "numberedit.h"
#include "screenservice.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "twoscreens.h"
#include "uEditARes.h"
#include "uLiveBid.h"
#include "uMain.h"
#include "uResFJ.h"
#include "uShowModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

class TestLotLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enteredLotReachesTheDisplay();
};

void TestLotLive::enteredLotReachesTheDisplay()
{
    ResetSharedState();
    RecordingScreenService screens;
    ScreenService::SetInstance(&screens);
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    // The opening template below shows this EntName, and the display's first check expects exactly
    // that text.
    QVERIFY(app.exec("Update TPara Set EntName='华辰拍卖', CheckZCRInfo=0"));

    // The opening template (type 0) holds one item whose token the display replaces with the
    // EntName set above.
    const int opening = app.insert("Insert into TFaceModel (ModelName, ModelType) values ('系统名称', 0)").toInt();
    TDisplayText org = TDisplayText::NewItem(0, 300);
    org.Text = QStringLiteral("[<主办单位名称>]");
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(opening), {org}));
    // The bidding template shows the main picture, so the lot cannot do without one.
    const int bidding =
        app.insert("Insert into TFaceModel (ModelName, ModelType, IncludePIC) values ('竞价主图', 5, 1)").toInt();
    QList<TDisplayText> items;
    for (const char* t : {"[<拍品名称>]", "面积：[<面积>]", "用途：[<用途>]"}) {
        TDisplayText d = TDisplayText::NewItem(50, 50 + 60 * int(items.size()));
        d.Text = QString::fromUtf8(t);
        items.append(d);
    }
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(bidding), items));
    const int pub = app.insert("Insert into TPubMain (PubCode, PubTitle, PMHName) values ('GG-9', '公告', '秋拍')").toInt();
    // Steps 5, 6 and 7 all use the bidding template, so the new lot takes it for bidding, deal and
    // no-sale alike, and ModelID.txt is expected to name it.
    for (int step : {5, 6, 7})
        QVERIFY(app.exec("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, ?, ?, '竞价主图')",
                         {pub, step, bidding}));
    // This is the attribute template for lot type 3; the picker stubbed into the dialog hands out
    // its ID only when asked for that type.
    const int exd = app.insert("Insert into TExdPara (UseForType, Title) values (3, '房产')").toInt();
    // The number attribute carries a unit, which appears after the value in the display's last
    // check; the text attribute has neither format nor unit.
    QVERIFY(app.exec("Insert into TExdParaDetail (MainID, SortIdx, PropertyName, PropertyType, FormatStr, Unit) "
                     "values (?, 1, '面积', 1, '999999999.99', '平方米')", {exd}));
    QVERIFY(app.exec("Insert into TExdParaDetail (MainID, SortIdx, PropertyName, PropertyType) "
                     "values (?, 2, '用途', 0)", {exd}));

    QTemporaryDir outside;
    // The photo lies outside the app directory and has two dots in its name; the attachment name
    // is cut at the first dot, which gives the FJName checked after the save.
    const QString photo = outside.filePath(QStringLiteral("门面.正面.jpg"));
    {
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(photo, "JPG"));
    }

    TfrmMainPM console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    // The console must open with the only announcement current before a lot is added to it.
    QCOMPARE(Child<DataGrid>(console, "DBGridEh1")->currentValue("PubCode").toString(), QStringLiteral("GG-9"));

    // "添加拍品": the lot typed in, a picture as main picture, the template's two attributes.
    bool entered = false;
    WhenModal<TfrmEditARes>([&](TfrmEditARes* dlg) {
        // This replaces the template picker with one that gives the template above for type 3 and
        // declines every other type.
        dlg->ChooseExdPara = [exd](int type, int& id, QWidget*) {
            id = exd;
            return type == 3;
        };
        Child<QLineEdit>(*dlg, "EditResCode")->setText("FC-001");
        Child<QLineEdit>(*dlg, "EditResName")->setText("临街门面房");
        Child<QComboBox>(*dlg, "cmbUnit")->setEditText("套");
        QTest::keyClicks(Child<NumberEdit>(*dlg, "EditQty"), "1");
        QTest::keyClicks(Child<NumberEdit>(*dlg, "EditMoneyStart"), "120");
        QTest::keyClicks(Child<NumberEdit>(*dlg, "EditMoneyStep"), "5");
        auto* type = Child<QComboBox>(*dlg, "cmbResType");
        type->setCurrentIndex(3);
        Q_EMIT type->activated(3);   // the type's choice offers the attribute template at once
        // EditCell edits the attribute grid. Return commits 12.5 for the first attribute, and the
        // text set afterwards becomes the second attribute's value, as the display's last check
        // shows.
        auto* cell = Child<NumberEdit>(*dlg, "EditCell");
        QTest::keyClicks(cell, "12.5");
        QTest::keyClick(cell, Qt::Key_Return);
        cell->setText(QStringLiteral("商用"));

        // This handles the attachment dialog that cmdAddFJ opens, so it must be set up before that
        // click.
        WhenModal<TfrmResFJ>([&](TfrmResFJ* pic) {
            QVERIFY(pic->ChoosePicture(photo));
            Child<QCheckBox>(*pic, "chkAsMainMap")->setChecked(true);
            QTest::mouseClick(Child<QPushButton>(*pic, "cmdOK"), Qt::LeftButton);
        });
        QTest::mouseClick(Child<QPushButton>(*dlg, "cmdAddFJ"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
        entered = dlg->Saved();
        if (!entered)
            dlg->reject();
    });
    QTest::mouseClick(Child<QPushButton>(console, "cmdAddRes"), Qt::LeftButton);
    // On failure the recorded message texts are printed, so a save check that refused the lot can
    // be read from the log.
    QVERIFY2(entered, qPrintable(messages.texts().join(u'|')));
    const int lot = app.value("Select ID from TRes where ResCode='FC-001'").toInt();
    QVERIFY(lot > 0);
    QCOMPARE(Child<DataGrid>(console, "DBGridEh2")->rowCount(), 1);
    // Only the row marked as main picture is looked up, and its file must have been copied under
    // DB/FJImage.
    const QString picture = app.value("Select FileName from TResFJ where MainID=? and AsMainMap=1", {lot}).toString();
    QVERIFY(QFile::exists(app.file("DB/FJImage/" + picture)));
    QCOMPARE(app.value("Select FJName from TResFJ where MainID=?", {lot}).toString(), QStringLiteral("门面"));

    // The live page starts it.
    QTest::mouseClick(Child<QToolButton>(console, "SpeedButton4"), Qt::LeftButton);
    // The SpeedButton4 click above brings up the live page. The page is found among the console's
    // children and set to the announcement, whose one lot then fills GridRes.
    auto* page = console.findChild<TLiveBidPage*>();
    QVERIFY(page && page->ChoosePub(pub));
    auto* lots = Child<DataGrid>(*page, "GridRes");
    QCOMPARE(lots->rowCount(), 1);
    lots->setCurrentRow(0);
    // The display is up on the second screen before the lot starts.
    Child<QAction>(*page, "N12")->trigger();
    // The N12 action above opens the display before the lot starts. QTRY_COMPARE waits because the
    // display fills its items later, first from the opening template with EntName.
    QPointer<TfrmSHowModel> display = TfrmSHowModel::DisplayWindow();
    QVERIFY(display);
    QTRY_COMPARE(display->ItemTexts(), QStringList{QStringLiteral("华辰拍卖")});

    // The hand-off files as the start wrote them, before the display's next poll takes them.
    QTest::mouseClick(Child<QPushButton>(*page, "cmdStart"), Qt::LeftButton);
    // These files are read straight after the cmdStart click above. Paras.txt is GBK text with one
    // token=value pair per CRLF-separated line.
    const QStringList paras = FromGbk(ReadAllBytes(app.file("DisplayWork/Paras.txt"))).split(QStringLiteral("\r\n"));
    const QByteArray modelFile = ReadAllBytes(app.file("DisplayWork/ModelID.txt"));
    QVERIFY2(paras.contains(QStringLiteral("[<拍品名称>]=临街门面房")), qPrintable(paras.join(u'|')));
    QVERIFY(paras.contains(QStringLiteral("[<拍品编码>]=FC-001")));
    // The picture path is compared through QFileInfo, so only the file it names matters, not how
    // the path is spelled.
    bool pictureNamed = false;
    for (const QString& line : paras)
        pictureNamed = pictureNamed
            || (line.startsWith(QStringLiteral("[<MainMapFile>]="))
                && QFileInfo(line.section(u'=', 1)) == QFileInfo(app.file("DB/FJImage/" + picture)));
    QVERIFY2(pictureNamed, qPrintable(paras.join(u'|')));
    // ModelID.txt holds the bidding template ID and then the lot ID, each ending in CRLF.
    QCOMPARE(modelFile, QByteArray::number(bidding) + "\r\n" + QByteArray::number(lot) + "\r\n");

    // The display takes the lot's attributes from the lot the hand-off names.
    QTRY_COMPARE(display->ItemTexts(),
                 (QStringList{QStringLiteral("临街门面房"), QStringLiteral("面积：12.5平方米"), QStringLiteral("用途：商用")}));
    // The display is deleted through the QPointer before the recording screen service is taken
    // out, so it never outlives the service it was opened with.
    delete display.data();
    ScreenService::SetInstance(nullptr);
}

PM_TWO_SCREEN_TEST_MAIN(TestLotLive)
#include "test_lotlive.moc"
