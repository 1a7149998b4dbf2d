// Screen template files: the item-file line format, its reader and writer, and the template
// window's load and save of a TFaceModel row with its two files.

#include "facemodelfile.h"
#include "gbktext.h"
#include "testsupport.h"
#include "uShowModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

Q_DECLARE_METATYPE(TDisplayText)

namespace {

TDisplayText sampleItem(int i)
{
    TDisplayText t;
    t.ID = i;
    t.Left = -5 + i * 10;
    t.Top = 300 - i;
    t.Right = 700;
    t.Bottom = 2147483647;
    t.Text = QStringLiteral("当前价：[<总价>]万元 #%1").arg(i);
    t.FontName = QStringLiteral("黑体");
    t.FontSize = 48;
    t.FontColor = 0x00FFFF;
    t.FontBold = i % 2 == 0;
    t.FontItalic = i % 3 == 0;
    t.FontUnderline = true;
    t.UseShadow = true;
    t.ShadowColor = 8421504;
    t.LabelType = i == 3 ? 2 : 0;
    t.FieldName = i == 2 ? QStringLiteral("Price") : QString();
    t.DataType = i;
    t.HShowCenter = i == 1;
    t.HAlign = i == 2;
    return t;
}

} // namespace

class TestTemplateFile : public QObject {
    Q_OBJECT
private slots:
    void newItemLineIsExact();
    void parseLine_data();
    void parseLine();
    void fileRoundTripIsByteIdentical();
    void readerSurvivesAnyInput();
    void oversizedFileFails();

    void loadWithoutFilesSucceeds();
    void malformedItemFileFailsTheLoad();
    void saveNewTemplateWritesRowAndFiles();
    void saveRefusesEmptyName();
    void bitmapBackgroundIsStoredAsJpeg();
    void failedFileWriteIsReported();
    void addANewTextSelectsOnlyTheNewItem();
};

void TestTemplateFile::newItemLineIsExact()
{
    const QString line = FaceModelFile::ItemLine(TDisplayText::NewItem(10, 20));
    QCOMPARE(line, QStringLiteral("ID=0\tLeft=10\tTop=20\tRight=183\tBottom=64\tText=文本标签\tFontName=宋体\t"
                                  "FontSize=32\tFontColor=255\tFontBold=0\tFontItalic=0\tFontUnderline=0\t"
                                  "UseShadow=0\tShadowColor=0\tLabelType=0\tFieldName=\tDataType=0\t"
                                  "HShowCenter=0\tHAlign=0\t"));
    QVERIFY(TDisplayText::NewItem(0, 0).Selected);
}

void TestTemplateFile::parseLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<TDisplayText>("expected");

    TDisplayText canonical = sampleItem(2);
    QTest::newRow("written line") << FaceModelFile::ItemLine(canonical) << true << canonical;

    // Keys in any order, as a hand-edited file may have them.
    QStringList pairs = FaceModelFile::ItemLine(canonical).split(u'\t', Qt::SkipEmptyParts);
    std::reverse(pairs.begin(), pairs.end());
    QTest::newRow("keys reversed") << pairs.join(u'\t') + u'\t' << true << canonical;

    TDisplayText zero;
    zero.Text = QStringLiteral("0");
    zero.FontName = QStringLiteral("0");
    zero.FieldName = QStringLiteral("0");
    QTest::newRow("empty line: every key missing") << QString() << true << zero;
    QTest::newRow("no key at all") << QStringLiteral("hello world") << true << zero;

    TDisplayText noBold = canonical;
    noBold.FontBold = false;
    QString line = FaceModelFile::ItemLine(canonical);
    QTest::newRow("missing boolean is false") << QString(line).remove(QStringLiteral("FontBold=1\t")) << true << noBold;

    TDisplayText lastBool = canonical;
    lastBool.HAlign = false;
    QString noTab = line;
    noTab.chop(1);   // "HAlign=1" without its TAB
    QTest::newRow("boolean without TAB reads false") << noTab << true << lastBool;

    QTest::newRow("integer without TAB fails") << QStringLiteral("Left=5\tTop=7") << false << TDisplayText();
    QTest::newRow("integer not a number fails") << QString(line).replace(QStringLiteral("Top=298"), QStringLiteral("Top=2x"))
                                                << false << TDisplayText();
    QTest::newRow("integer out of range fails") << QStringLiteral("ID=99999999999\t") << false << TDisplayText();
    QTest::newRow("empty integer fails") << QStringLiteral("FontSize=\t") << false << TDisplayText();

    // Each key is found at its first occurrence, even inside the text.
    TDisplayText fromText = zero;
    fromText.Text = QStringLiteral("a FontName=楷体_GB2312");
    fromText.FontName = QStringLiteral("楷体_GB2312");
    QTest::newRow("key inside text wins") << QStringLiteral("Text=a FontName=楷体_GB2312\tFontName=宋体\t") << true
                                          << fromText;

    TDisplayText signs = zero;
    signs.Left = -12;
    signs.Top = 7;
    QTest::newRow("signed integers") << QStringLiteral("Left=-12\tTop=+7\t") << true << signs;
}

void TestTemplateFile::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(TDisplayText, expected);
    const std::optional<TDisplayText> t = FaceModelFile::ParseLine(line);
    QCOMPARE(t.has_value(), ok);
    if (ok) {
        QVERIFY(!t->Selected);
        QCOMPARE(FaceModelFile::ItemLine(*t), FaceModelFile::ItemLine(expected));
    }
}

void TestTemplateFile::fileRoundTripIsByteIdentical()
{
    QTemporaryDir dir;
    QList<TDisplayText> items;
    for (int i = 0; i < 6; ++i)
        items.append(sampleItem(i));
    items.append(TDisplayText::NewItem(88, 208));
    items.last().Selected = false;
    const QString first = dir.filePath(QStringLiteral("1.TXT"));
    QVERIFY(FaceModelFile::Save(first, items));
    const QByteArray bytes = ReadAllBytes(first);
    // GBK with CRLF: "文本标签" is four two-byte characters.
    QVERIFY(bytes.contains(QByteArray("Text=\xCE\xC4\xB1\xBE\xB1\xEA\xC7\xA9\t")));
    QVERIFY(bytes.endsWith("HAlign=0\t\r\n"));
    QCOMPARE(bytes.count("\r\n"), qsizetype(items.size()));

    QList<TDisplayText> back;
    QVERIFY(FaceModelFile::Load(first, back));
    QCOMPARE(back.size(), items.size());
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(FaceModelFile::ItemLine(back.at(i)), FaceModelFile::ItemLine(items.at(i)));
    const QString second = dir.filePath(QStringLiteral("2.TXT"));
    QVERIFY(FaceModelFile::Save(second, back));
    QCOMPARE(ReadAllBytes(second), bytes);

    // No items: an empty file, which loads as no items.
    QVERIFY(FaceModelFile::Save(second, {}));
    QCOMPARE(ReadAllBytes(second), QByteArray());
    QVERIFY(FaceModelFile::Load(second, back));
    QVERIFY(back.isEmpty());
}

void TestTemplateFile::readerSurvivesAnyInput()
{
    // Random lines built from the format's own pieces; the reader must answer every one.
    const QStringList pieces = {QStringLiteral("ID="), QStringLiteral("Left="), QStringLiteral("Text="),
                                QStringLiteral("HAlign="), QStringLiteral("FontSize="), QStringLiteral("\t"),
                                QStringLiteral("="), QStringLiteral("1"), QStringLiteral("-"),
                                QStringLiteral("99999999999"), QStringLiteral("价"), QString(QChar(0)),
                                QStringLiteral("\xFF")};
    QRandomGenerator rng(12345);
    int parsed = 0;
    for (int n = 0; n < 5000; ++n) {
        QString line;
        const int len = int(rng.bounded(30));
        for (int k = 0; k < len; ++k)
            line += pieces.at(int(rng.bounded(int(pieces.size()))));
        if (FaceModelFile::ParseLine(line))
            ++parsed;
    }
    QVERIFY(parsed > 0);

    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("junk.TXT"));
    QByteArray junk;
    for (int i = 0; i < 20000; ++i)
        junk.append(char(rng.bounded(256)));
    QVERIFY(WriteFileAtomic(f, junk));
    QList<TDisplayText> items;
    QString error;
    FaceModelFile::Load(f, items, &error);   // either answer is fine; it must return
}

void TestTemplateFile::oversizedFileFails()
{
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("big.TXT"));
    QFile out(f);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(out.resize(17 * 1024 * 1024));
    out.close();
    QList<TDisplayText> items;
    QVERIFY(!FaceModelFile::Load(f, items));
}

void TestTemplateFile::loadWithoutFilesSucceeds()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    const int id = app.insert(QStringLiteral("insert into TFaceModel (ModelName, ModelType, IncludePIC) values ('空', 5, 1)")).toInt();
    TfrmSHowModel w(TShowMode::Designer);
    w.CurModelID = id;
    QVERIFY(w.ReadyData());
    QCOMPARE(messages.size(), 0);
    QVERIFY(w.Items.isEmpty());
    QVERIFY(!w.HasBackground());
    QCOMPARE(w.EditModelName->text(), QStringLiteral("空"));
    QCOMPARE(w.cmbModelType->currentIndex(), 5);
    QVERIFY(w.chkIncludePIC->isChecked());
    QCOMPARE(w.PanelPIC->geometry(), QRect(88, 208, 313, 441));
}

void TestTemplateFile::malformedItemFileFailsTheLoad()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    const int id = app.insert(QStringLiteral("insert into TFaceModel (ModelName) values ('坏')")).toInt();
    QVERIFY(WriteGbkLines(FaceModelFile::ItemFileName(id),
                          {FaceModelFile::ItemLine(TDisplayText::NewItem(1, 1)), QStringLiteral("Left=abc\t")}));
    TfrmSHowModel w(TShowMode::Designer);
    w.CurModelID = id;
    QVERIFY(!w.ReadyData());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("读取数据库发生错误！")});

    // An undecodable background fails the load the same way.
    messages.clear();
    QFile::remove(FaceModelFile::ItemFileName(id));
    QVERIFY(WriteFileAtomic(FaceModelFile::BackFileName(id), "not a picture"));
    TfrmSHowModel w2(TShowMode::Designer);
    w2.CurModelID = id;
    QVERIFY(!w2.ReadyData());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("读取数据库发生错误！")});
}

void TestTemplateFile::saveNewTemplateWritesRowAndFiles()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    QImage back(1024, 768, QImage::Format_RGB32);
    back.fill(QColor(10, 20, 200));
    const QString jpg = app.file(QStringLiteral("BasicBackImg/back.jpg"));
    QVERIFY(WriteFileAtomic(jpg, ImageBytes(back, "JPG")));

    TfrmSHowModel w(TShowMode::Designer);
    w.CurModelID = -1;
    QVERIFY(w.ReadyData());
    w.EditModelName->setText(QStringLiteral("竞价显示"));
    w.cmbModelType->setCurrentIndex(5);
    w.chkIncludePIC->setChecked(true);
    w.PanelPIC->setGeometry(50, 60, 300, 400);
    QVERIFY(w.SetBackImageFromFile(jpg));
    w.AddANewText(100, 100);
    w.Items.last().Text = QStringLiteral("号牌：[<号牌>]");
    w.AddANewText(100, 200);
    QVERIFY(w.SaveData());
    QCOMPARE(messages.size(), 0);
    const int id = w.CurModelID;
    QVERIFY(id > 0);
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
    QVERIFY(w.SaveData());
    QCOMPARE(w.CurModelID, id);
    QCOMPARE(app.count(QStringLiteral("TFaceModel")), 1);
    QCOMPARE(ReadAllBytes(FaceModelFile::ItemFileName(id)), QByteArray());

    // And the template loads back into a fresh window.
    TfrmSHowModel again(TShowMode::Designer);
    again.CurModelID = id;
    QVERIFY(again.ReadyData());
    QVERIFY(again.HasBackground());
    QCOMPARE(again.PanelPIC->geometry(), QRect(50, 60, 300, 400));
}

void TestTemplateFile::saveRefusesEmptyName()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    TfrmSHowModel w(TShowMode::Designer);
    w.CurModelID = -1;
    QVERIFY(w.ReadyData());
    w.AddANewText(0, 0);
    QVERIFY(!w.SaveData());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("请输入模板名称！")});
    QCOMPARE(app.count(QStringLiteral("TFaceModel")), 0);
    QVERIFY(QDir(app.file(QStringLiteral("DB/ModelFile"))).isEmpty());
    // Blanks are a name.
    w.EditModelName->setText(QStringLiteral(" "));
    QVERIFY(w.SaveData());
}

void TestTemplateFile::bitmapBackgroundIsStoredAsJpeg()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    QImage bmp(320, 240, QImage::Format_RGB32);
    bmp.fill(QColor(200, 30, 30));
    const QString bmpFile = app.file(QStringLiteral("BasicBackImg/back.bmp"));
    QVERIFY(bmp.save(bmpFile, "BMP"));

    TfrmSHowModel w(TShowMode::Designer);
    w.CurModelID = -1;
    QVERIFY(w.ReadyData());
    w.EditModelName->setText(QStringLiteral("位图背景"));
    QVERIFY(w.SetBackImageFromFile(bmpFile));
    QVERIFY(w.SaveData());
    const QByteArray stored = ReadAllBytes(FaceModelFile::BackFileName(w.CurModelID));
    QVERIFY(stored.startsWith("\xFF\xD8\xFF"));
    QImage back;
    QVERIFY(back.loadFromData(stored, "JPG"));
    QCOMPARE(back.size(), QSize(320, 240));
    QVERIFY(qAbs(back.pixelColor(160, 120).red() - 200) < 12);

    TfrmSHowModel again(TShowMode::Designer);
    again.CurModelID = w.CurModelID;
    QVERIFY(again.ReadyData());
    QVERIFY(again.HasBackground());
}

void TestTemplateFile::failedFileWriteIsReported()
{
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages;
    // The next template gets ID 1; a folder in the way of its item file makes the write fail.
    QVERIFY(QDir().mkpath(FaceModelFile::ItemFileName(1)));
    TfrmSHowModel w(TShowMode::Designer);
    w.CurModelID = -1;
    QVERIFY(w.ReadyData());
    w.EditModelName->setText(QStringLiteral("写不进"));
    w.AddANewText(5, 5);
    QVERIFY(!w.SaveData());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});

    // A database error stops the save before any file is written.
    messages.clear();
    app.dm().SetFailPattern(QStringLiteral("TFaceModel"));
    TfrmSHowModel w2(TShowMode::Designer);
    w2.CurModelID = -1;
    w2.EditModelName->setText(QStringLiteral("库错"));
    QVERIFY(!w2.SaveData());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});
    app.dm().SetFailPattern(QString());
    QVERIFY(!QFile::exists(FaceModelFile::ItemFileName(2)));
}

void TestTemplateFile::addANewTextSelectsOnlyTheNewItem()
{
    TfrmSHowModel w(TShowMode::Designer);
    w.AddTextMode = true;
    w.AddANewText(10, 10);
    w.AddANewText(300, 400);
    QCOMPARE(w.Items.size(), 2);
    QVERIFY(!w.Items.at(0).Selected);
    QVERIFY(w.Items.at(1).Selected);
    QCOMPARE(w.CurItem, 1);
    QVERIFY(!w.AddTextMode);
    QCOMPARE(QPoint(w.Items.at(1).Left, w.Items.at(1).Top), QPoint(300, 400));
    QCOMPARE(w.Items.at(1).Text, QStringLiteral("文本标签"));
}

QTEST_MAIN(TestTemplateFile)
#include "test_templatefile.moc"
