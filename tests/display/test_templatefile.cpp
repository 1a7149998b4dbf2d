// Screen template files: the item-file line format, its reader and writer, and the loading of a
// template's row and files, without a window.

#include "coretestsupport.h"
#include "facemodelfile.h"
#include "facemodelstore.h"
#include "gbktext.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

// Lets TDisplayText be a column type in the parseLine data table and be read back with QFETCH.
Q_DECLARE_METATYPE(TDisplayText)

namespace {

// Builds items that differ from each other in most fields and carry edge values. sampleItem(0) has
// Left -5, and every item has Bottom 2147483647, the largest int. sampleItem(2), used as the
// canonical line, has Left 15, Top 298, FontBold and HAlign set, and FieldName "Price".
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
    void keysInsideTextsRoundTrip_data();
    void keysInsideTextsRoundTrip();
    void writerTakesTabsAndBreaksOutOfTexts();
    void loadKeepsItemsUpToABadLine();
    void keptTemplateFollowsItsFiles();
};

void TestTemplateFile::newItemLineIsExact()
{
    // The written line names every key in a fixed order, each value followed by a TAB, including
    // the last one and the empty FieldName; it holds no line break.
    const QString line = FaceModelFile::ItemLine(TDisplayText::NewItem(10, 20));
    QCOMPARE(line, QStringLiteral("ID=0\tLeft=10\tTop=20\tRight=183\tBottom=64\tText=文本标签\tFontName=宋体\t"
                                  "FontSize=32\tFontColor=255\tFontBold=0\tFontItalic=0\tFontUnderline=0\t"
                                  "UseShadow=0\tShadowColor=0\tLabelType=0\tFieldName=\tDataType=0\t"
                                  "HShowCenter=0\tHAlign=0\t"));
    // A new item starts selected; Selected is not part of the line, and a parsed item comes back
    // unselected.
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
    // The split dropped the trailing TAB as an empty part, so one is added back after the join.
    QTest::newRow("keys reversed") << pairs.join(u'\t') + u'\t' << true << canonical;

    // Expected result when keys are missing: integers 0, booleans false, and the three text fields
    // "0".
    TDisplayText zero;
    zero.Text = QStringLiteral("0");
    zero.FontName = QStringLiteral("0");
    zero.FieldName = QStringLiteral("0");
    QTest::newRow("empty line: every key missing") << QString() << true << zero;
    // A line without any known key parses like an empty one instead of failing.
    QTest::newRow("no key at all") << QStringLiteral("hello world") << true << zero;

    TDisplayText noBold = canonical;
    noBold.FontBold = false;
    QString line = FaceModelFile::ItemLine(canonical);
    // FontBold is 1 in the canonical line because sampleItem(2) has an even index; without its key
    // it reads as false.
    QTest::newRow("missing boolean is false") << QString(line).remove(QStringLiteral("FontBold=1\t")) << true << noBold;

    TDisplayText lastBool = canonical;
    lastBool.HAlign = false;
    QString noTab = line;
    noTab.chop(1);   // "HAlign=1" without its TAB
    // A boolean at the end of the line needs no closing TAB to parse, but reads as false without
    // one, while an integer in the same place fails the whole line.
    QTest::newRow("boolean without TAB reads false") << noTab << true << lastBool;

    QTest::newRow("integer without TAB fails") << QStringLiteral("Left=5\tTop=7") << false << TDisplayText();
    QTest::newRow("integer not a number fails") << QString(line).replace(QStringLiteral("Top=298"), QStringLiteral("Top=2x"))
                                                << false << TDisplayText();
    // 99999999999 is past the 32-bit int range, so the line fails instead of wrapping.
    QTest::newRow("integer out of range fails") << QStringLiteral("ID=99999999999\t") << false << TDisplayText();
    QTest::newRow("empty integer fails") << QStringLiteral("FontSize=\t") << false << TDisplayText();

    // A key counts only where a field begins; inside a text it is text.
    TDisplayText fromText = zero;
    // Text runs up to the next TAB, so the "FontName=" inside it stays text and the real FontName
    // comes from the field after the TAB.
    fromText.Text = QStringLiteral("a FontName=楷体_GB2312");
    fromText.FontName = QStringLiteral("宋体");
    QTest::newRow("key inside text is text") << QStringLiteral("Text=a FontName=楷体_GB2312\tFontName=宋体\t") << true
                                             << fromText;
    TDisplayText onlyInText = zero;
    onlyInText.Text = QStringLiteral("Lot FontSize=big");
    // FontSize appears only inside the text, so it counts as missing and reads 0.
    QTest::newRow("integer key only inside text is missing")
        << QStringLiteral("Text=Lot FontSize=big\t") << true << onlyInText;

    TDisplayText signs = zero;
    signs.Left = -12;
    signs.Top = 7;
    // Both a leading minus and a leading plus are accepted.
    QTest::newRow("signed integers") << QStringLiteral("Left=-12\tTop=+7\t") << true << signs;
}

void TestTemplateFile::parseLine()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(TDisplayText, expected);
    // An empty optional means the line failed; any failing field fails the whole line.
    const std::optional<TDisplayText> t = FaceModelFile::ParseLine(line);
    QCOMPARE(t.has_value(), ok);
    if (ok) {
        QVERIFY(!t->Selected);
        // Comparing written lines checks every field ItemLine writes in one compare; Selected is
        // checked apart because the line does not carry it.
        QCOMPARE(FaceModelFile::ItemLine(*t), FaceModelFile::ItemLine(expected));
    }
}

void TestTemplateFile::fileRoundTripIsByteIdentical()
{
    QTemporaryDir dir;
    QList<TDisplayText> items;
    // Six sample items plus a new one cover negative, maximal and mixed values.
    for (int i = 0; i < 6; ++i)
        items.append(sampleItem(i));
    items.append(TDisplayText::NewItem(88, 208));
    items.last().Selected = false;
    const QString first = dir.filePath(QStringLiteral("1.TXT"));
    QVERIFY(FaceModelFile::Save(first, items));
    const QByteArray bytes = ReadAllBytes(first);
    // GBK with CRLF: "文本标签" is four two-byte characters.
    QVERIFY(bytes.contains(QByteArray("Text=\xCE\xC4\xB1\xBE\xB1\xEA\xC7\xA9\t")));
    // The last line too ends with its trailing TAB and CRLF.
    QVERIFY(bytes.endsWith("HAlign=0\t\r\n"));
    // One CRLF per item, so seven for these seven items.
    QCOMPARE(bytes.count("\r\n"), qsizetype(items.size()));

    QList<TDisplayText> back;
    QVERIFY(FaceModelFile::Load(first, back));
    QCOMPARE(back.size(), items.size());
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(FaceModelFile::ItemLine(back.at(i)), FaceModelFile::ItemLine(items.at(i)));
    const QString second = dir.filePath(QStringLiteral("2.TXT"));
    QVERIFY(FaceModelFile::Save(second, back));
    // Loading and saving again gives the same bytes, so nothing is lost or reformatted in between.
    QCOMPARE(ReadAllBytes(second), bytes);

    // No items: an empty file, which loads as no items.
    QVERIFY(FaceModelFile::Save(second, {}));
    // Zero items write a zero-byte file, with not even a CRLF.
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
    // A fixed seed makes the same lines on every run, so a failure can be repeated.
    QRandomGenerator rng(12345);
    int parsed = 0;
    for (int n = 0; n < 5000; ++n) {
        QString line;
        // Each line has 0 to 29 pieces; a length of zero gives an empty line, which parses as
        // every key missing.
        const int len = int(rng.bounded(30));
        for (int k = 0; k < len; ++k)
            line += pieces.at(int(rng.bounded(int(pieces.size()))));
        if (FaceModelFile::ParseLine(line))
            ++parsed;
    }
    // At least one line must parse, so both the success and the failure paths are exercised.
    QVERIFY(parsed > 0);

    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("junk.TXT"));
    QByteArray junk;
    // Random bytes need not be valid GBK or hold any line break.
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
    // resize makes a 17 MiB file without writing its content; Load is expected to refuse a file of
    // this size.
    QVERIFY(out.resize(17 * 1024 * 1024));
    out.close();
    QList<TDisplayText> items;
    QVERIFY(!FaceModelFile::Load(f, items));
}

void TestTemplateFile::keysInsideTextsRoundTrip_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("fonts");
    // Written by the program before texts could name keys: such a file failed to load, or came
    // back with the font taken from the text.
    QTest::newRow("texts naming later keys")
        << QStringLiteral("keys_in_text.TXT")
        << QStringList{QStringLiteral("Lot FontSize=big"), QStringLiteral("see FontName=Arial here"),
                       QStringLiteral("HAlign=1 FieldName=x ID=7 价格")}
        << QStringList{QStringLiteral("黑体"), QStringLiteral("宋体"), QStringLiteral("楷体_GB2312")};
    // The layout of the format table, as every earlier version wrote it.
    QTest::newRow("plain template") << QStringLiteral("plain.TXT")
                                    << QStringList{QStringLiteral("[<拍卖会名称>]"), QStringLiteral("当前价：[<总价>]万元")}
                                    << QStringList{QStringLiteral("黑体"), QStringLiteral("宋体")};
}

void TestTemplateFile::keysInsideTextsRoundTrip()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, fonts);
    // PM_TEST_DATA_DIR names the test data folder at build time.
    const QString source = QStringLiteral(PM_TEST_DATA_DIR "/templates/") + fixture;
    QList<TDisplayText> items;
    QString error;
    QVERIFY2(FaceModelFile::Load(source, items, &error), qPrintable(error));
    QCOMPARE(items.size(), texts.size());
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items.at(i).Text, texts.at(i));
        QCOMPARE(items.at(i).FontName, fonts.at(i));
    }
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.TXT"));
    QVERIFY(FaceModelFile::Save(copy, items));
    // Saving the loaded items reproduces the fixture byte for byte, so old files keep their layout
    // when saved again.
    QCOMPARE(ReadAllBytes(copy), ReadAllBytes(source));
}

void TestTemplateFile::writerTakesTabsAndBreaksOutOfTexts()
{
    TDisplayText t = TDisplayText::NewItem(0, 0);
    t.Text = QStringLiteral("a\tFontSize=9\r\nb");
    t.FontName = QStringLiteral("黑\t体");
    t.FieldName = QStringLiteral("x\ny");
    // The writer drops TAB, CR and LF from the string fields.
    const QString line = FaceModelFile::ItemLine(t);
    // 19 TABs, one after each of the 19 keys, so no TAB from a value is left.
    QCOMPARE(line.count(u'\t'), 19);
    QVERIFY(!line.contains(u'\r') && !line.contains(u'\n'));
    const std::optional<TDisplayText> back = FaceModelFile::ParseLine(line);
    QVERIFY(back);
    // With the TAB before "FontSize=9" gone, that text stays in Text and does not become a key.
    QCOMPARE(back->Text, QStringLiteral("aFontSize=9b"));
    QCOMPARE(back->FontName, QStringLiteral("黑体"));
    QCOMPARE(back->FieldName, QStringLiteral("xy"));
    // FontSize keeps NewItem's 32, not 9.
    QCOMPARE(back->FontSize, 32);
}

void TestTemplateFile::loadKeepsItemsUpToABadLine()
{
    // A temporary app folder with its own database; ItemFileName resolves inside it.
    TestAppDir app;
    QVERIFY(app.ok());
    const int id = app.insert(QStringLiteral("insert into TFaceModel (ModelName, ModelType, IncludePIC, PICLeft, PICTop, "
                                             "PICWidth, PICHeight) values ('竞价', 5, 1, 10, 20, 30, 40)"))
                       .toInt();
    // Three lines with the bad one in the middle; the third is never read.
    QVERIFY(WriteGbkLines(FaceModelFile::ItemFileName(id),
                          {FaceModelFile::ItemLine(TDisplayText::NewItem(1, 1)), QStringLiteral("Left=abc\t"),
                           FaceModelFile::ItemLine(TDisplayText::NewItem(2, 2))}));
    const TFaceTemplate t = FaceModelStore::Load(app.dm(), id);
    // The row read succeeded, but the bad line makes the template not ok; the item before the bad
    // line is kept and the one after it is not.
    QVERIFY(t.RowRead);
    QVERIFY(!t.ok());
    QCOMPARE(t.Row.ModelName, QStringLiteral("竞价"));
    QCOMPARE(t.Row.Pic, QRect(10, 20, 30, 40));
    QCOMPARE(t.Items.size(), 1);
    // No back file exists for this ID, so the background is empty.
    QVERIFY(t.BackFile.isEmpty());

    // A missing row is an empty template, not an error; a refused statement is one.
    const TFaceTemplate none = FaceModelStore::Load(app.dm(), id + 100);
    // An ID with no row gives an ok template with Row.Found false.
    QVERIFY(none.ok());
    QVERIFY(!none.Row.Found);
    // From here, statements naming TFaceModel fail, so the row read fails and RowRead is false.
    app.dm().SetFailPattern(QStringLiteral("TFaceModel"));
    QVERIFY(!FaceModelStore::Load(app.dm(), id).RowRead);
}

void TestTemplateFile::keptTemplateFollowsItsFiles()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const int id = app.insert(QStringLiteral("insert into TFaceModel (ModelName) values ('开场')")).toInt();
    TFaceTemplate t = FaceModelStore::Load(app.dm(), id);
    // A template just loaded matches its files.
    QVERIFY(FaceModelStore::StillCurrent(t));

    // A new item file, a changed one and a removed one each make the kept copy stale.
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(id), {TDisplayText::NewItem(1, 1)}));
    // Saving a first item file where none existed makes the kept copy stale.
    QVERIFY(!FaceModelStore::StillCurrent(t));
    t = FaceModelStore::Load(app.dm(), id);
    QVERIFY(FaceModelStore::StillCurrent(t));
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(id), {TDisplayText::NewItem(1, 1), TDisplayText::NewItem(2, 2)}));
    // A changed item file, here with two items instead of one, makes it stale again.
    QVERIFY(!FaceModelStore::StillCurrent(t));
    t = FaceModelStore::Load(app.dm(), id);
    QVERIFY(QFile::remove(FaceModelFile::ItemFileName(id)));
    // Removing the item file is noticed too.
    QVERIFY(!FaceModelStore::StillCurrent(t));

    // A save of the row by this program, even with the files untouched.
    t = FaceModelStore::Load(app.dm(), id);
    TFaceModelRow row = t.Row;
    row.IncludePIC = 1;
    QVERIFY(FaceModelStore::SaveRow(app.dm(), row));
    // SaveRow makes the kept copy stale even though neither file changed.
    QVERIFY(!FaceModelStore::StillCurrent(t));
    t = FaceModelStore::Load(app.dm(), id);
    QCOMPARE(t.Row.IncludePIC, 1);

    // A broken item file reads the same until it changes, so its copy is kept (no reload and
    // no new error at every bid); a row that could not be read is tried again.
    QVERIFY(WriteGbkLines(FaceModelFile::ItemFileName(id), {QStringLiteral("Top=x\t")}));
    // The broken file fails the load, yet the result stays current until the file changes.
    t = FaceModelStore::Load(app.dm(), id);
    QVERIFY(!t.ok());
    QVERIFY(FaceModelStore::StillCurrent(t));
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(id), {TDisplayText::NewItem(3, 3)}));
    // Rewriting the file makes the kept copy stale.
    QVERIFY(!FaceModelStore::StillCurrent(t));
    app.dm().SetFailPattern(QStringLiteral("TFaceModel"));
    t = FaceModelStore::Load(app.dm(), id);
    // Failing is switched off right after the load, before the asserts.
    app.dm().SetFailPattern(QString());
    QVERIFY(!t.RowRead);
    // A template whose row could not be read is never current, so the next call loads it again.
    QVERIFY(!FaceModelStore::StillCurrent(t));
}

QTEST_MAIN(TestTemplateFile)
#include "test_templatefile.moc"
