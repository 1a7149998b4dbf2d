// The template window's load and save of a TFaceModel row with its two files.

#include "facemodelfile.h"
#include "gbktext.h"
#include "testsupport.h"
#include "uShowModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTest>

namespace {

// The template window's controls, found by their object names.
struct Controls {
    // Each pointer is null when no child of that name and type exists; ok() checks all four.
    QLineEdit* EditModelName = nullptr;
    QComboBox* cmbModelType = nullptr;
    QCheckBox* chkIncludePIC = nullptr;
    QWidget* PanelPIC = nullptr;

    // findChild searches the window's whole child tree by object name.
    explicit Controls(const QWidget& w)
        : EditModelName(w.findChild<QLineEdit*>(QStringLiteral("EditModelName"))),
          cmbModelType(w.findChild<QComboBox*>(QStringLiteral("cmbModelType"))),
          chkIncludePIC(w.findChild<QCheckBox*>(QStringLiteral("chkIncludePIC"))),
          PanelPIC(w.findChild<QWidget*>(QStringLiteral("PanelPIC")))
    {
    }
    bool ok() const { return EditModelName && cmbModelType && chkIncludePIC && PanelPIC; }
};

} // namespace

class TestTemplateWindow : public QObject {
    Q_OBJECT
private slots:
    void loadWithoutFilesSucceeds();
    void malformedItemFileFailsTheLoad();
    void saveNewTemplateWritesRowAndFiles();
    void saveRefusesEmptyName();
    void bitmapBackgroundIsStoredAsJpeg();
    void failedFileWriteIsReported();
    void addANewTextSelectsOnlyTheNewItem();
};

void TestTemplateWindow::loadWithoutFilesSucceeds()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // Records the messages the window would show; a size of 0 means no message came up.
    MessageRecorder messages;
    const int id = app.insert(QStringLiteral("insert into TFaceModel (ModelName, ModelType, IncludePIC) values ('空', 5, 1)")).toInt();
    TfrmSHowModel w(TShowMode::Designer);
    const Controls c(w);
    QVERIFY(c.ok());
    // CurModelID chooses the row that ReadyData loads.
    w.CurModelID = id;
    QVERIFY(w.ReadyData());
    // A row with neither item file nor background file loads without any message.
    QCOMPARE(messages.size(), 0);
    QVERIFY(w.Items.isEmpty());
    QVERIFY(!w.HasBackground());
    QCOMPARE(c.EditModelName->text(), QStringLiteral("空"));
    // The combo box index is the row's ModelType, 5.
    QCOMPARE(c.cmbModelType->currentIndex(), 5);
    QVERIFY(c.chkIncludePIC->isChecked());
    // The insert sets no PIC columns, and the panel ends up at this rectangle.
    QCOMPARE(c.PanelPIC->geometry(), QRect(88, 208, 313, 441));
}

void TestTemplateWindow::malformedItemFileFailsTheLoad()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    const int id = app.insert(QStringLiteral("insert into TFaceModel (ModelName) values ('坏')")).toInt();
    QVERIFY(WriteGbkLines(FaceModelFile::ItemFileName(id),
                          {FaceModelFile::ItemLine(TDisplayText::NewItem(1, 1)), QStringLiteral("Left=abc\t")}));
    TfrmSHowModel w(TShowMode::Designer);
    w.CurModelID = id;
    // The bad second line fails the whole load, even though the first line is good.
    QVERIFY(!w.ReadyData());
    // A bad item file shows one message, the database read error.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("读取数据库发生错误！")});

    // An undecodable background fails the load the same way.
    messages.clear();
    // With the item file gone, the only fault left is the background, which is not an image.
    QFile::remove(FaceModelFile::ItemFileName(id));
    QVERIFY(WriteFileAtomic(FaceModelFile::BackFileName(id), "not a picture"));
    TfrmSHowModel w2(TShowMode::Designer);
    w2.CurModelID = id;
    QVERIFY(!w2.ReadyData());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("读取数据库发生错误！")});
}

void TestTemplateWindow::saveNewTemplateWritesRowAndFiles()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    // A 1024 × 768 background saved as JPG under BasicBackImg.
    QImage back(1024, 768, QImage::Format_RGB32);
    back.fill(QColor(10, 20, 200));
    const QString jpg = app.file(QStringLiteral("BasicBackImg/back.jpg"));
    QVERIFY(WriteFileAtomic(jpg, ImageBytes(back, "JPG")));

    TfrmSHowModel w(TShowMode::Designer);
    const Controls c(w);
    QVERIFY(c.ok());
    // -1 is a template not yet in the database; ReadyData on it succeeds, and SaveData inserts the
    // row.
    w.CurModelID = -1;
    QVERIFY(w.ReadyData());
    c.EditModelName->setText(QStringLiteral("竞价显示"));
    c.cmbModelType->setCurrentIndex(5);
    c.chkIncludePIC->setChecked(true);
    c.PanelPIC->setGeometry(50, 60, 300, 400);
    QVERIFY(w.SetBackImageFromFile(jpg));
    w.AddANewText(100, 100);
    // AddANewText appends, so last() is the item just added.
    w.Items.last().Text = QStringLiteral("号牌：[<号牌>]");
    w.AddANewText(100, 200);
    QVERIFY(w.SaveData());
    QCOMPARE(messages.size(), 0);
    const int id = w.CurModelID;
    // SaveData puts the new row's ID into CurModelID.
    QVERIFY(id > 0);
    // One select joins all seven columns with '|', so a single compare checks them all.
    QCOMPARE(app.value(QStringLiteral("select ModelName||'|'||ModelType||'|'||IncludePIC||'|'||PICLeft||'|'||PICTop||'|'||"
                                      "PICWidth||'|'||PICHeight from TFaceModel where ID=?"),
                       {id})
                 .toString(),
             QStringLiteral("竞价显示|5|1|50|60|300|400"));
    // A JPEG chosen as background is stored as it came, not encoded again.
    QCOMPARE(ReadAllBytes(FaceModelFile::BackFileName(id)), ReadAllBytes(jpg));
    QList<TDisplayText> items;
    QVERIFY(FaceModelFile::Load(FaceModelFile::ItemFileName(id), items));
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).Text, QStringLiteral("号牌：[<号牌>]"));

    // Saving again updates the same row and rewrites the files; no items gives an empty file.
    w.Items.clear();
    // A second save with the same CurModelID updates the row instead of inserting one.
    QVERIFY(w.SaveData());
    QCOMPARE(w.CurModelID, id);
    QCOMPARE(app.count(QStringLiteral("TFaceModel")), 1);
    // No items leave an empty item file, not a removed one.
    QCOMPARE(ReadAllBytes(FaceModelFile::ItemFileName(id)), QByteArray());

    // And the template loads back into a fresh window.
    TfrmSHowModel again(TShowMode::Designer);
    const Controls ca(again);
    QVERIFY(ca.ok());
    again.CurModelID = id;
    QVERIFY(again.ReadyData());
    QVERIFY(again.HasBackground());
    // The panel geometry saved above comes back from the row.
    QCOMPARE(ca.PanelPIC->geometry(), QRect(50, 60, 300, 400));
}

void TestTemplateWindow::saveRefusesEmptyName()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    TfrmSHowModel w(TShowMode::Designer);
    const Controls c(w);
    QVERIFY(c.ok());
    w.CurModelID = -1;
    QVERIFY(w.ReadyData());
    w.AddANewText(0, 0);
    // An empty name stops the save before the database or any file is touched.
    QVERIFY(!w.SaveData());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("请输入模板名称！")});
    QCOMPARE(app.count(QStringLiteral("TFaceModel")), 0);
    // DB/ModelFile stays empty, so no item or background file was written.
    QVERIFY(QDir(app.file(QStringLiteral("DB/ModelFile"))).isEmpty());
    // Blanks are a name.
    c.EditModelName->setText(QStringLiteral(" "));
    QVERIFY(w.SaveData());
}

void TestTemplateWindow::bitmapBackgroundIsStoredAsJpeg()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    QImage bmp(320, 240, QImage::Format_RGB32);
    bmp.fill(QColor(200, 30, 30));
    const QString bmpFile = app.file(QStringLiteral("BasicBackImg/back.bmp"));
    // A BMP saved with QImage, not a JPEG.
    QVERIFY(bmp.save(bmpFile, "BMP"));

    TfrmSHowModel w(TShowMode::Designer);
    const Controls c(w);
    QVERIFY(c.ok());
    w.CurModelID = -1;
    QVERIFY(w.ReadyData());
    c.EditModelName->setText(QStringLiteral("位图背景"));
    QVERIFY(w.SetBackImageFromFile(bmpFile));
    QVERIFY(w.SaveData());
    const QByteArray stored = ReadAllBytes(FaceModelFile::BackFileName(w.CurModelID));
    // JPEG data begins with these bytes, so the BMP was encoded again on save.
    QVERIFY(stored.startsWith("\xFF\xD8\xFF"));
    QImage back;
    QVERIFY(back.loadFromData(stored, "JPG"));
    QCOMPARE(back.size(), QSize(320, 240));
    // JPEG is lossy, so the red channel may drift from 200 by less than 12.
    QVERIFY(qAbs(back.pixelColor(160, 120).red() - 200) < 12);

    TfrmSHowModel again(TShowMode::Designer);
    again.CurModelID = w.CurModelID;
    QVERIFY(again.ReadyData());
    QVERIFY(again.HasBackground());
}

void TestTemplateWindow::failedFileWriteIsReported()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    // The next template gets ID 1; a folder in the way of its item file makes the write fail.
    QVERIFY(QDir().mkpath(FaceModelFile::ItemFileName(1)));
    TfrmSHowModel w(TShowMode::Designer);
    const Controls c(w);
    QVERIFY(c.ok());
    w.CurModelID = -1;
    QVERIFY(w.ReadyData());
    c.EditModelName->setText(QStringLiteral("写不进"));
    w.AddANewText(5, 5);
    // The save fails, and one storage error message is shown.
    QVERIFY(!w.SaveData());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});

    // A database error stops the save before any file is written.
    messages.clear();
    // TFaceModel statements fail from here, so the save stops at the database.
    app.dm().SetFailPattern(QStringLiteral("TFaceModel"));
    TfrmSHowModel w2(TShowMode::Designer);
    const Controls c2(w2);
    QVERIFY(c2.ok());
    w2.CurModelID = -1;
    c2.EditModelName->setText(QStringLiteral("库错"));
    // ReadyData was not called on w2; with a name set, SaveData still reports the storage error.
    QVERIFY(!w2.SaveData());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});
    app.dm().SetFailPattern(QString());
    // No item file was written for ID 2.
    QVERIFY(!QFile::exists(FaceModelFile::ItemFileName(2)));
}

void TestTemplateWindow::addANewTextSelectsOnlyTheNewItem()
{
    // No app folder is needed here, since only the window's item list and selection are checked.
    TfrmSHowModel w(TShowMode::Designer);
    w.AddTextMode = true;
    w.AddANewText(10, 10);
    w.AddANewText(300, 400);
    QCOMPARE(w.Items.size(), 2);
    QVERIFY(!w.Items.at(0).Selected);
    QVERIFY(w.Items.at(1).Selected);
    QCOMPARE(w.CurItem, 1);
    // The add also clears AddTextMode.
    QVERIFY(!w.AddTextMode);
    // The new item's top-left corner is the point passed in, and its text is the default "文本标签".
    QCOMPARE(QPoint(w.Items.at(1).Left, w.Items.at(1).Top), QPoint(300, 400));
    QCOMPARE(w.Items.at(1).Text, QStringLiteral("文本标签"));
}

QTEST_MAIN(TestTemplateWindow)
#include "test_templatewindow.moc"
