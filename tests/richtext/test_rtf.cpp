// RTF out and in, checked against real peers: pandoc reads what we write, and we read what
// pandoc and LibreOffice Writer wrote (fixtures made by tests/data/rtf/make-fixtures.sh,
// make-writer-fixtures.sh and make-codepage-fixtures.sh).

#include "coretestsupport.h"
#include "gbktext.h"
#include "richdoccheck.h"
#include "rtfreader.h"
#include "rtfwriter.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtEndian>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(PM_RTF_FIXTURES "/") + name;
}

QTextCharFormat plain(qreal points = 12)
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("宋体")});
    f.setFontPointSize(points);
    return f;
}

// A document with every feature the writer writes: formats, paragraphs, a page break and a
// table with a merged cell. `withPicture` adds a small PNG picture.
void buildSample(QTextDocument& doc, bool withPicture)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);
    doc.setDefaultFont(font);
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    QTextCharFormat title = plain(18);
    title.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("拍卖公告"), title);

    QTextBlockFormat body;
    body.setLeftMargin(40);
    body.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    c.insertBlock(body, plain());
    c.insertText(QStringLiteral("普通 "), plain());
    QTextCharFormat italic = plain();
    italic.setFontItalic(true);
    c.insertText(QStringLiteral("斜体"), italic);
    c.insertText(QStringLiteral(" and "), plain());
    QTextCharFormat red = plain(10);
    red.setForeground(QColor(255, 0, 0));
    red.setFontUnderline(true);
    c.insertText(QStringLiteral("red {x} \\ y"), red);
    if (withPicture) {
        QImage img(6, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/p.png")), img);
        QTextImageFormat pic;
        pic.setName(QStringLiteral("images/p.png"));
        pic.setWidth(6);
        pic.setHeight(4);
        c.insertImage(pic);
    }

    QTextBlockFormat broken;
    broken.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    broken.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    c.insertBlock(broken, plain());
    c.insertText(QStringLiteral("第二页"), plain());

    c.insertBlock(QTextBlockFormat(), plain());
    QTextTableFormat tf;
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 100),
                                  QTextLength(QTextLength::FixedLength, 100)});
    QTextTable* t = c.insertTable(3, 3, tf);
    const QStringList texts = {"号牌", "竞买人", "成交价", "1", "张三", "12.50", "2", "李四", "8.00"};
    for (int i = 0; i < texts.size(); ++i)
        t->cellAt(i / 3, i % 3).firstCursorPosition().insertText(texts.at(i), plain());
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("表后"), plain());
}

QTextTable* firstTable(const QTextDocument& doc)
{
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            return t;
    return nullptr;
}

QStringList cellTexts(QTextTable* t)
{
    QStringList out;
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            QTextCursor cur(cell.firstCursorPosition());
            cur.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
            out.append(cell.row() == r && cell.column() == c ? cur.selectedText() : QStringLiteral("-"));
        }
    return out;
}

// The character format at the first occurrence of `text`.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& text)
{
    const QTextCursor found = doc.find(text);
    if (found.isNull())
        return {};
    QTextCursor at(found);
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

// A PNG of `width` x `height` 8-bit RGB pixels, all black, made chunk by chunk so that no
// picture of that size has to be held in memory; `idat` instead of the compressed pixels when given.
QByteArray blackPng(quint32 width, quint32 height, const QByteArray& idat = {})
{
    QByteArray header = bigEndian(width) + bigEndian(height);
    header += QByteArray("\x08\x02\x00\x00\x00", 5);   // depth 8, RGB, deflate, no filter, no interlace
    QByteArray pixels = idat;
    if (pixels.isEmpty()) {
        // Each row: filter byte 0, then three zero bytes a pixel. qCompress puts a length before
        // the zlib stream.
        pixels = qCompress(QByteArray(qsizetype(height) * (1 + 3 * qsizetype(width)), '\0'), 1).mid(4);
    }
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", pixels)
           + pngChunk("IEND", {});
}

QByteArray pictureRtf(const QByteArray& png, const QByteArray& words = {})
{
    return "{\\rtf1\\ansi {\\pict\\pngblip" + words + " " + png.toHex() + "}\\par}";
}

bool havePandoc()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty();
}

QString pandoc(const QByteArray& rtf, const char* to)
{
    QProcess p;
    p.start(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"),
                                       QLatin1String(to), QStringLiteral("--wrap=none")});
    p.write(rtf);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("pandoc failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList htmlCells(const QString& html)
{
    QStringList out;
    static const QRegularExpression cell(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (auto it = cell.globalMatch(html); it.hasNext();)
        out.append(it.next().captured(1).remove(tag).trimmed());
    return out;
}

// The columns of readsAsText's rows.
void textColumns()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
}

// The data row's `rtf` is read, and reads as its `text`.
void readsAsText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::Read(rtf, doc, &error), qPrintable(error));
    QCOMPARE(doc.toPlainText(), text);
}

} // namespace

class TestRtf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writerMatchesGoldenFile();
    void pandocReadsWhatWeWrite();
    void ourOwnRtfReadsBack();
    void readsPandocFixtures_data();
    void readsPandocFixtures();
    void readsWriterNotesAndHiddenText();
    void readsGbkAndUnicodeText();
    void readsWriterFormatsOfChineseText();
    void associatedFormatsFollowTheirScript_data();
    void associatedFormatsFollowTheirScript();
    void readsLegacyCodePages_data();
    void readsLegacyCodePages();
    void decodesBytesInTheCodePageInForce_data();
    void decodesBytesInTheCodePageInForce();
    void readsWhatOtherWritersWrite_data();
    void readsWhatOtherWritersWrite();
    void showsFieldResults_data();
    void showsFieldResults();
    void readsWordFieldsAndSymbols();
    void numbersFootnotesAndEndnotesApart_data();
    void numbersFootnotesAndEndnotesApart();
    void sectionBreakEndsItsParagraph_data();
    void sectionBreakEndsItsParagraph();
    void showsEmbeddedObjectResults();
    void givesWriterTextWordForWord_data();
    void givesWriterTextWordForWord();
    void keepsEveryCellOfARow_data();
    void keepsEveryCellOfARow();
    void readsDeeplyNestedMail();
    void refusesPicturesBeyondThePixelBudget();
    void refusesPicturesQtWouldNotDecode_data();
    void refusesPicturesQtWouldNotDecode();
    void leavesOutPicturesItCannotShow();
    void boundsTableCellsOnTheGrid_data();
    void boundsTableCellsOnTheGrid();
    void clampsSizesInsteadOfOverflowing();
    void saveRefusesWhatWouldNotOpenAgain();
    void wideTableRowsStayBounded();
    void refusesWhatNoDocumentHolds_data();
    void refusesWhatNoDocumentHolds();
    void readsMergedCellsAndSkipsUnknownGroups();
    void refusesWhatIsNotRtf();
    void textFileImport();
};

void TestRtf::writerMatchesGoldenFile()
{
    QTextDocument doc;
    buildSample(doc, false);
    const QByteArray written = Rtf::Write(doc);
    const QString golden = fixture(QStringLiteral("golden-sample.rtf"));
    if (qEnvironmentVariableIsSet("PM_UPDATE_GOLDEN")) {
        QFile f(golden);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(written);
    }
    QCOMPARE(QString::fromLatin1(written), QString::fromLatin1(ReadAllBytes(golden)));
    // Plain 7-bit text: everything beyond ASCII went out as \u or \'hh.
    for (char ch : written)
        QVERIFY(uchar(ch) < 0x80);
}

void TestRtf::pandocReadsWhatWeWrite()
{
    if (!havePandoc())
        QSKIP("pandoc is not installed (scripts/install-deps.sh installs it)");
    QTextDocument doc;
    buildSample(doc, true);
    const QByteArray rtf = Rtf::Write(doc);

    const QString html = pandoc(rtf, "html");
    QVERIFY2(!html.startsWith(QStringLiteral("pandoc failed")), qPrintable(html));
    QCOMPARE(htmlCells(html), QStringList({"号牌", "竞买人", "成交价", "1", "张三", "12.50", "2", "李四", "8.00"}));
    QVERIFY2(html.contains(QStringLiteral("<strong>拍卖公告</strong>")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("<em>斜体</em>")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("<img")), qPrintable(html));

    const QString text = pandoc(rtf, "plain");
    for (const QString& piece : {QStringLiteral("拍卖公告"), QStringLiteral("普通"), QStringLiteral("red {x} \\ y"),
                                 QStringLiteral("第二页"), QStringLiteral("表后")})
        QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" missing in:\n") + text));
}

void TestRtf::ourOwnRtfReadsBack()
{
    QTextDocument doc;
    buildSample(doc, true);
    QTextTable* t = firstTable(doc);
    t->mergeCells(1, 1, 2, 2);
    QTextDocument back;
    QString error;
    QVERIFY2(Rtf::Read(Rtf::Write(doc), back, &error), qPrintable(error));

    QTextTable* bt = firstTable(back);
    QVERIFY(bt);
    QCOMPARE(bt->rows(), 3);
    QCOMPARE(bt->columns(), 3);
    QCOMPARE(bt->cellAt(1, 1).rowSpan(), 2);
    QCOMPARE(bt->cellAt(1, 1).columnSpan(), 2);
    QCOMPARE(cellTexts(bt), cellTexts(firstTable(doc)));

    const QTextCharFormat title = formatOf(back, QStringLiteral("拍卖公告"));
    QCOMPARE(title.fontWeight(), int(QFont::Bold));
    QCOMPARE(title.fontPointSize(), 18.0);
    QCOMPARE(title.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    const QTextCharFormat red = formatOf(back, QStringLiteral("red"));
    QCOMPARE(red.foreground().color(), QColor(255, 0, 0));
    QVERIFY(red.fontUnderline());
    QCOMPARE(red.fontPointSize(), 10.0);
    QVERIFY(formatOf(back, QStringLiteral("斜体")).fontItalic());
    QVERIFY(!back.find(QStringLiteral("red {x} \\ y")).isNull());

    const QTextBlock body = back.find(QStringLiteral("普通")).block();
    QCOMPARE(body.blockFormat().leftMargin(), 40.0);
    QCOMPARE(body.blockFormat().lineHeight(), 150.0);
    QVERIFY(back.find(QStringLiteral("拍卖公告")).block().blockFormat().alignment() & Qt::AlignHCenter);
    const QTextBlock second = back.find(QStringLiteral("第二页")).block();
    QVERIFY(second.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    QVERIFY(second.blockFormat().alignment() & Qt::AlignRight);

    bool picture = false;
    for (auto it = body.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isImageFormat()) {
            const QImage img = back.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>();
            picture = img.size() == QSize(6, 4) && img.pixelColor(0, 0) == QColor(Qt::blue);
        }
    }
    QVERIFY(picture);
}

void TestRtf::readsPandocFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("boldText");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("text") << "pandoc-text.rtf"
                          << QStringList{"拍卖公告", "普通文本和", "以及", "Second paragraph with a {brace} and a back\\slash."}
                          << "粗体" << QStringList();
    QTest::newRow("table") << "pandoc-table.rtf" << QStringList{"成交清单", "表后文字"} << QString()
                           << QStringList{"号牌", "竞买人", "成交价", "1", "张三", "12.50", "2", "李四", "8.00"};
}

void TestRtf::readsPandocFixtures()
{
    QFETCH(QString, file);
    QFETCH(QStringList, texts);
    QFETCH(QString, boldText);
    QFETCH(QStringList, cells);
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::ReadFile(fixture(file), doc, &error), qPrintable(error));
    for (const QString& t : texts)
        QVERIFY2(!doc.find(t).isNull(), qPrintable(t + QStringLiteral(" not in ") + doc.toPlainText()));
    if (!boldText.isEmpty()) {
        QCOMPARE(formatOf(doc, boldText).fontWeight(), int(QFont::Bold));
        QVERIFY(formatOf(doc, QStringLiteral("以及")).fontWeight() < QFont::Bold);
        QVERIFY(formatOf(doc, QStringLiteral("斜体")).fontItalic());
    }
    QTextTable* t = firstTable(doc);
    if (cells.isEmpty()) {
        QVERIFY(!t);
    } else {
        QVERIFY(t);
        QCOMPARE(cellTexts(t), cells);
    }
}

// What LibreOffice Writer writes of hidden text, a footnote, an optional hyphen and a table whose
// first row joins two columns in one cell: the text as printed, the footnote's mark without its
// body, every cell.
void TestRtf::readsWriterNotesAndHiddenText()
{
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::ReadFile(fixture(QStringLiteral("writer-notes.rtf")), doc, &error), qPrintable(error));
    const QString text = doc.toPlainText();
    for (const QString& shown : {QStringLiteral("买受人张三丰竞得第一号拍品。"), QStringLiteral("成交价以确认书为准1，佣金另计。"),
                                 QStringLiteral("auction\u00ADeer")})
        QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" not in ") + text));
    for (const QString& unread : {QStringLiteral("内部备注"), QStringLiteral("脚注正文")})
        QVERIFY2(!text.contains(unread), qPrintable(unread + QStringLiteral(" in ") + text));
    QTextTable* t = firstTable(doc);
    QVERIFY(t);
    QStringList cells = cellTexts(t);
    cells.removeAll(QStringLiteral("-"));
    QCOMPARE(cells, QStringList({"号牌", "竞买人", "地址", "八号", "李四", "公司", "北京路1号"}));
}

void TestRtf::readsGbkAndUnicodeText()
{
    // A word processor on a Chinese system writes GBK bytes as \'hh, in the file's code page or
    // in a font whose character set is GB2312; \u with its fallback character is read as well.
    auto hex = [](const QString& s) {
        QByteArray out;
        for (char ch : ToGbk(s))
            out += "\\'" + QByteArray::number(uchar(ch), 16);
        return out;
    };
    const QByteArray byCodePage = "{\\rtf1\\ansi\\ansicpg936 " + hex(QStringLiteral("竞买人")) + "\\par}";
    const QByteArray byFont = "{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset134 " + hex(QStringLiteral("宋体")) + ";}}\\f1 "
                              + hex(QStringLiteral("号牌")) + "\\uc2\\u25104\\'b3\\'c9 x\\par}";
    QTextDocument doc;
    QVERIFY(Rtf::Read(byCodePage, doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("竞买人"));
    QVERIFY(Rtf::Read(byFont, doc));
    // \u25104 is 成; under \uc2 its GBK fallback \'b3\'c9 is skipped, the blank after it is text.
    QCOMPARE(doc.toPlainText(), QStringLiteral("号牌成 x"));
    QCOMPARE(formatOf(doc, QStringLiteral("号牌")).fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    // A name given twice in \upr: the font takes the Unicode copy.
    QVERIFY(Rtf::Read("{\\rtf1\\ansi{\\fonttbl{\\upr{\\f1 Song;}{\\*\\ud{\\f1 \\u23435?\\u20307?;}}}}\\f1 x\\par}", doc));
    QCOMPARE(formatOf(doc, QStringLiteral("x")).fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
}

void TestRtf::readsWriterFormatsOfChineseText()
{
    // Writer keeps the formats of Chinese text apart and writes them as associated properties:
    // the title is {\dbch\afs36\ab\dbch ...}, a bold Chinese run {\dbch\ab\dbch ...}.
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::ReadFile(fixture(QStringLiteral("writer-formats.rtf")), doc, &error), qPrintable(error));

    const QTextCharFormat title = formatOf(doc, QStringLiteral("拍卖成交确认书"));
    QCOMPARE(title.fontWeight(), int(QFont::Bold));
    QCOMPARE(title.fontPointSize(), 18.0);
    QVERIFY(doc.find(QStringLiteral("拍卖成交确认书")).block().blockFormat().alignment() & Qt::AlignHCenter);

    QVERIFY(formatOf(doc, QStringLiteral("买受人")).fontWeight() < QFont::Bold);
    QCOMPARE(formatOf(doc, QStringLiteral("张三丰")).fontWeight(), int(QFont::Bold));
    QVERIFY(formatOf(doc, QStringLiteral("壹万元")).fontItalic());
    QVERIFY(!formatOf(doc, QStringLiteral("竞得")).fontItalic());
    QVERIFY(formatOf(doc, QStringLiteral("第一号拍品")).fontUnderline());
    QCOMPARE(formatOf(doc, QStringLiteral("红色提示")).foreground().color(), QColor(255, 0, 0));
    QCOMPARE(formatOf(doc, QStringLiteral("bold")).fontWeight(), int(QFont::Bold));
    QVERIFY(formatOf(doc, QStringLiteral("Latin")).fontWeight() < QFont::Bold);
    QCOMPARE(formatOf(doc, QStringLiteral("张三丰")).fontPointSize(), 12.0);

    QVERIFY(doc.find(QStringLiteral("右对齐落款")).block().blockFormat().alignment() & Qt::AlignRight);
    QTextTable* t = firstTable(doc);
    QVERIFY(t);
    QCOMPARE(cellTexts(t), QStringList({"号牌", "竞买人", "八号", "李四"}));
    QVERIFY(doc.find(QStringLiteral("第二页正文")).block().blockFormat().pageBreakPolicy()
            & QTextFormat::PageBreak_AlwaysBefore);
}

void TestRtf::associatedFormatsFollowTheirScript_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<QString>("family");
    // Word: \ab after \rtlch is for right-to-left text only; Chinese takes \b and the \dbch font.
    const QByteArray word = "{\\rtlch\\ab\\af1\\afs40 \\ltrch\\b\\f1\\fs24\\hich\\af1\\dbch\\af2\\loch\\f1 粗体Bold}";
    QTest::newRow("word chinese") << word << "粗体" << true << 12.0 << "宋体";
    QTest::newRow("word latin") << word << "Bold" << true << 12.0 << "Latin Face";
    const QByteArray rtlOnly = "{\\rtlch\\ab \\ltrch\\loch 普通}";
    QTest::newRow("right-to-left bold only") << rtlOnly << "普通" << false << 12.0 << "";
    // Writer: the Chinese text is bold and larger, the Latin text and the blank before it are not.
    const QByteArray writer = "{\\loch\\dbch\\afs36\\ab 中文 Latin}";
    QTest::newRow("writer chinese") << writer << "中文" << true << 18.0 << "";
    QTest::newRow("writer latin") << writer << "Latin" << false << 12.0 << "";
    // Chinese set back to normal inside bold Latin text; digits go with the text around them.
    const QByteArray notBold = "{\\b\\dbch\\ab0 第1号abc}";
    QTest::newRow("chinese not bold") << notBold << "第1号" << false << 12.0 << "";
    QTest::newRow("latin bold") << notBold << "abc" << true << 12.0 << "";
    // \plain drops the associated formats with the others.
    QTest::newRow("plain") << QByteArray("{\\dbch\\ab\\plain 平}") << "平" << false << 12.0 << "";
}

void TestRtf::associatedFormatsFollowTheirScript()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(qreal, points);
    QFETCH(QString, family);
    // \u escapes as word processors write them, so the test needs no code page.
    QByteArray escaped;
    for (const QChar c : QString::fromUtf8(body))
        escaped += c.unicode() < 128 ? QByteArray(1, char(c.unicode())) : "\\u" + QByteArray::number(c.unicode()) + "?";
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Default Face;}{\\f1 Latin Face;}{\\f2\\fcharset134 \\u23435?\\u20307?;}}"
                           + escaped + "\\par}";
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::Read(rtf, doc, &error), qPrintable(error));
    const QTextCharFormat f = formatOf(doc, text);
    QVERIFY2(f.isValid(), qPrintable(doc.toPlainText()));
    QCOMPARE(f.fontWeight() >= QFont::Bold, bold);
    QCOMPARE(f.fontPointSize(), points);
    if (!family.isEmpty())
        QCOMPARE(f.fontFamilies().toStringList(), QStringList{family});
}

void TestRtf::readsLegacyCodePages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("probe");    // text whose font is checked; none: no check
    QTest::addColumn<QString>("family");
    // Made by make-codepage-fixtures.sh: the plain files hold their text and font name as \'hh in
    // the code page of the font or the file (LibreOffice reads them to the same text); the "-lo"
    // files are those saved by LibreOffice Writer, with \u text and font names as \'hh (新細明體
    // in Shift-JIS there). Writer puts its Chinese, Japanese and Korean text in an East Asian font
    // its font table does not hold, so only its digits show the font.
    struct Case { const char* name; const char* text; const char* family; const char* loProbe; };
    const Case cases[] = {
        {"big5", "拍賣成交確認書：第12號拍品，許先生", "新細明體", "12"},
        {"cp1252", "“Sold” – €1,250 … thanks", "Times New Roman", "Sold"},
        {"cp1250", "Zażółć gęślą jaźń – Łódź", "Arial", "Za"},
        {"cp1251", "Аукцион: лот № 5 продан", "Arial", "Ау"},
        {"cp932", "落札確認書：表示 ソフト", "ＭＳ 明朝", ""},
        {"cp949", "경매 낙찰 확인서", "바탕", ""},
        {"cp874", "ใบยืนยันการประมูล", "Tahoma", "ใบ"},
    };
    for (const Case& c : cases) {
        const QString name = QLatin1String(c.name);
        const QString text = QString::fromUtf8(c.text);
        QTest::newRow(c.name) << QStringLiteral("codepage-%1.rtf").arg(name) << text << text.left(2)
                              << QString::fromUtf8(c.family);
        QTest::newRow(qPrintable(name + QStringLiteral(" by LibreOffice")))
            << QStringLiteral("codepage-%1-lo.rtf").arg(name) << text << QString::fromUtf8(c.loProbe)
            << QString::fromUtf8(c.family);
    }
}

void TestRtf::readsLegacyCodePages()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, probe);
    QFETCH(QString, family);
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::ReadFile(fixture(file), doc, &error), qPrintable(error));
    QCOMPARE(doc.toPlainText().trimmed(), text);
    if (!probe.isEmpty())
        QCOMPARE(formatOf(doc, probe).fontFamilies().toStringList(), QStringList{family});
}

void TestRtf::decodesBytesInTheCodePageInForce_data()
{
    textColumns();
    const QByteArray fonts = "{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset136 Big5;}{\\f2\\fcharset2 Symbol;}"
                             "{\\f3\\fcharset161 Greek;}{\\f4\\fcharset204 Cyrillic;}{\\f5\\fcharset2 Wingdings;}"
                             "{\\f6\\fcharset0 Symbol;}}";
    // Word writes Chinese after \dbch with the East Asian font in \af; its bytes are in that
    // font's code page though the Latin font is a Western one.
    QTest::newRow("east asian font") << "{\\rtf1\\ansi\\ansicpg1252" + fonts + "\\loch\\f0\\dbch\\af1 \\'a9\\'e7\\par}"
                                     << "拍";
    QTest::newRow("font over file") << "{\\rtf1\\ansi\\ansicpg1251" + fonts + "\\f3 \\'c1\\'d5\\f4 \\'c1\\par}"
                                    << "ΑΥБ";
    // A control word that only changes the format may part the two bytes of one character.
    QTest::newRow("lead byte waits") << QByteArray("{\\rtf1\\ansi\\ansicpg950 \\'a9\\b\\'e7\\b0 x\\par}") << "拍x";
    // The second byte of 表 in Shift-JIS is a backslash, written as one.
    QTest::newRow("escaped second byte") << QByteArray("{\\rtf1\\ansi\\ansicpg932 \\'95\\\\\\'8e\\'a6\\par}") << "表示";
    // A first byte whose second never comes is a broken character, not a lost one.
    QTest::newRow("cut character") << QByteArray("{\\rtf1\\ansi\\ansicpg949 {\\'b0}x\\tab\\'b0\\par}")
                                   << QStringLiteral("\uFFFDx\t\uFFFD");
    // A code page without a converter reads as Windows' Western one, whose quotes are printable.
    QTest::newRow("unknown code page") << QByteArray("{\\rtf1\\ansi\\ansicpg12345 \\'93x\\'94\\par}") << "“x”";
    QTest::newRow("mac") << QByteArray("{\\rtf1\\mac \\'d2x\\'d3\\par}") << "“x”";
    // The Symbol font's bytes are Greek letters and signs, in a Chinese file too; those of other
    // picture fonts stay as they are.
    QTest::newRow("symbol font") << "{\\rtf1\\ansi\\ansicpg936" + fonts + "\\f2 \\'b7\\'a1\\f5 \\'4a\\par}" << "•ϒJ";
    // One character from each part of the font: letters, signs, arrows, pieces of tall brackets;
    // a byte the font has no character for stays as it is.
    QTest::newRow("symbol letters and signs")
        << "{\\rtf1\\ansi\\ansicpg1252" + fonts + "\\f2 \\'22Aamp \\'a0\\'a5\\'ab\\'b7\\'c0\\'d6\\'e5\\'e6\\'f2\\'ff\\par}"
        << QStringLiteral("∀Ααμπ €∞↔•ℵ√∑\u239B∫\u00FF");
    // The font's name decides, whatever character set the writer gave it. Word also writes its
    // characters as \u from U+F020 on, the same bytes; outside the font that is no letter.
    QTest::newRow("symbol font by name") << "{\\rtf1\\ansi\\ansicpg1252" + fonts + "\\f6 a\\'b3b\\par}" << "α≥β";
    QTest::newRow("symbol font as unicode")
        << "{\\rtf1\\ansi\\ansicpg1252" + fonts + "\\f2\\uc1\\u-3999\\'61\\u945 ?\\f0\\u-3999 ?\\par}"
        << QStringLiteral("αα\uF061");
    // A list item's own number and bullet, written for readers that do not number lists.
    QTest::newRow("list numbers")
        << "{\\rtf1\\ansi\\ansicpg1252" + fonts
               + "{\\listtext\\pard\\plain 1.\\tab}First\\par{\\pntext\\f2 \\'b7\\tab}Second\\par"
                 "{\\*\\pn\\pnlvlblt{\\pntxtb x}}Third\\par}"
        << "1.\tFirst\n•\tSecond\nThird";
    // A font's own code page goes before its character set.
    QTest::newRow("font code page") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset134\\cpg65001 U;}}\\f1 \\'e6\\'8b\\'8d\\par}")
                                    << "拍";
    // Writers give OpenSymbol the character set of the text's language, but its bytes are
    // Western ones: a dash bullet, not half of a Japanese character.
    QTest::newRow("OpenSymbol bullet")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}{\\f5\\fcharset128 OpenSymbol;}}"
                      "{\\listtext\\f5 \\'96\\tab}\\f0 Item\\par}")
        << "–\tItem";
}

void TestRtf::decodesBytesInTheCodePageInForce()
{
    readsAsText();
}

void TestRtf::readsWhatOtherWritersWrite_data()
{
    textColumns();
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}";
    // \* marks an optional destination only right after the brace; an older word processor put
    // it after a font change, in front of a character style.
    QTest::newRow("star after a format word") << head + "{\\f0\\*\\cs7 The quick brown fox} jumps\\par}"
                                              << "The quick brown fox jumps";
    QTest::newRow("star opening a group") << head + "{\\*\\cs7 kept apart}{\n\\*\\unknown too} shown\\par}"
                                          << " shown";
    // Hidden text: Word's table-of-contents entries, hidden words, a hidden paragraph mark
    // (its paragraph runs on into the next, as Word shows it).
    QTest::newRow("hidden text") << head + "Chapter 4{\\tc {\\v entry 4}} begins{\\v  secretly}.\\par}"
                                 << "Chapter 4 begins.";
    QTest::newRow("hidden to the end of the group") << head + "a\\v b{\\v0 c}d\\v0 e\\par}" << "ace";
    QTest::newRow("hidden paragraph mark") << head + "One {\\v note\\par}two\\par\\plain three\\par}"
                                           << "One two\nthree";
    // Word's text for readers without nested tables, beside the nested table it stands for.
    QTest::newRow("nested table fallback")
        << head + "\\trowd\\cellx2000\\pard\\intbl outer\\cell\\row"
                  "{\\nonesttables\\pard fallback\\par}\\pard after\\par}"
        << "\nouter\nafter";
    // What follows the document's closing brace is no part of it.
    QTest::newRow("NUL after the end") << head + "text\\par}" + QByteArray(1, '\0') << "text";
    QTest::newRow("bytes after the end") << head + "text\\par}\r\nxy}{z" << "text";
    // \upr holds the same text twice: for old readers and, in \ud, in Unicode.
    QTest::newRow("unicode copy") << head + "{\\upr{ANSI copy}{\\*\\ud{\\u25293?\\u21334? copy}}}\\par}" << "拍卖 copy";
    QTest::newRow("optional hyphen") << head + "auc\\-tion\\par}" << QStringLiteral("auc\u00ADtion");
    // A footnote's text is left out, its reference mark (numbered by Word) stays in the text.
    QTest::newRow("footnote marks")
        << head + "Price{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} net} and fee{\\super\\chftn}"
                  "{\\footnote\\pard{\\super\\chftn} each}; see{\\super *}{\\footnote\\pard *also}.\\par}"
        << "Price1 and fee2; see*.";
    // List definitions written in the text instead of in \listtable.
    QTest::newRow("list definitions")
        << head + "{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}}"
                  "{\\listname Bullets;}\\listid1}{\\listoverride\\listid1\\listoverridecount0\\ls1}"
                  "{\\listtext\\'95\\tab}Item\\par}"
        << "•\tItem";
    // Entries of the table of contents and of the index are no text of the page, hidden or not
    // (LibreOffice shows that of \tcn, which it does not know).
    QTest::newRow("contents entries")
        << head + "Chapter 4{\\tc Chapter 4 Terms}: terms{\\tcn\\tcl2 Terms} of sale\\par}" << "Chapter 4: terms of sale";
    QTest::newRow("index entries")
        << head + "auction{\\xe {\\v auction}} house{\\xe house\\bxe} rules\\par}" << "auction house rules";
    // Binary data is passed over by its length, whatever bytes it holds: braces and control
    // words there are no part of the file's structure, in a destination or in the text.
    QTest::newRow("binary data")
        << head + "a{\\*\\objdata\\bin6 }{\\par}b{\\bin4 {}\\}}c\\bin2 \\\\d\\par}" << "abcd";
    // An embedded object shows its result alone; without one it shows nothing.
    QTest::newRow("object without result") << head + "a{\\object\\objemb{\\*\\objclass Package}{\\*\\objdata 0105}}b\\par}"
                                           << "ab";
    QTest::newRow("object in hidden text")
        << head + "a{\\v{\\object\\objemb{\\*\\objdata 0105}{\\result shown}}}b{\\object{\\result {\\v hidden} c}}\\par}"
        << "ab c";
}

void TestRtf::readsWhatOtherWritersWrite()
{
    readsAsText();
}

void TestRtf::showsFieldResults_data()
{
    textColumns();
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f3\\fcharset2 Symbol;}{\\f14\\fcharset2 Wingdings;}}";
    // A field shows its result; the instruction is never text. Some writers mark the result as
    // an optional destination, as they mark the instruction.
    QTest::newRow("result marked optional")
        << head + "Visit {\\field{\\*\\fldinst HYPERLINK \"https://auction.example/\"}{\\*\\fldrslt our site}} today.\\par}"
        << "Visit our site today.";
    QTest::newRow("result not marked")
        << head + "Visit {\\field{\\*\\fldinst HYPERLINK \"https://auction.example/\"}{\\fldrslt our site}} today.\\par}"
        << "Visit our site today.";
    QTest::newRow("field in a result")
        << head + "{\\field{\\*\\fldinst IF 1 = 1 \"x\"}{\\*\\fldrslt {\\field{\\*\\fldinst PAGE}{\\*\\fldrslt 3}} pages}}\\par}"
        << "3 pages";
    // SYMBOL shows its character: from the result when it has one, else from the instruction,
    // in the font it names (the Symbol font's codes are Greek letters and signs) or the one in force.
    QTest::newRow("symbol with its result")
        << head + "a{\\field{\\*\\fldinst SYMBOL 97 \\\\f \"Symbol\" \\\\s 12}{\\fldrslt\\f3 a}}b\\par}" << "aαb";
    QTest::newRow("symbol, empty result")
        << head + "a{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt}}b\\par}" << "a•b";
    QTest::newRow("symbol, no result")
        << head + "a{\\field{\\*\\fldinst {SYMBOL 0xF0B3 \\\\f \"Symbol\"}}}b\\par}" << "a≥b";
    QTest::newRow("symbol in the font in force") << head + "{\\f3 {\\field{\\*\\fldinst SYMBOL 112}{\\fldrslt }}}\\par}"
                                                 << "π";
    QTest::newRow("symbol as unicode") << head + "{\\field{\\*\\fldinst SYMBOL 8364 \\\\u}{\\fldrslt}}\\par}" << "€";
    QTest::newRow("symbol in another picture font")
        << head + "{\\field{\\*\\fldinst SYMBOL 74 \\\\f \"Wingdings\" \\\\s 10}{\\fldrslt}}\\par}" << "J";
    QTest::newRow("symbol in hidden text")
        << head + "a{\\v{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt}}}b\\par}" << "ab";
    QTest::newRow("other field, empty result") << head + "a{\\field{\\*\\fldinst PAGE}{\\fldrslt }}b\\par}" << "ab";
}

void TestRtf::showsFieldResults()
{
    readsAsText();
}

// Fields as Word and WPTools write them (made by tests/data/rtf/make-word-fixtures.sh): results
// marked optional or not, SYMBOL fields with and without a result, Symbol text as bytes and \u.
// LibreOffice reads the same hyperlinks; it recomputes page numbers and keeps Symbol bytes as
// they are, where Word shows the letters and signs.
void TestRtf::readsWordFieldsAndSymbols()
{
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::ReadFile(fixture(QStringLiteral("word-fields.rtf")), doc, &error), qPrintable(error));
    QCOMPARE(doc.toPlainText(), QStringLiteral("Visit our site today.\nTerms of sale and 7 of 9.\n"
                                               "Bullet •, empty α, Wingdings J.\nPrice • α ≥ 10 × 10万元."));
    QVERIFY(formatOf(doc, QStringLiteral("our site")).fontUnderline());
    // A SYMBOL field without a result takes its font and size from the instruction.
    const QTextCharFormat alpha = formatOf(doc, QStringLiteral("α,"));
    QCOMPARE(alpha.fontFamilies().toStringList(), QStringList{QStringLiteral("Symbol")});
    QCOMPARE(alpha.fontPointSize(), 12.0);
}

void TestRtf::numbersFootnotesAndEndnotesApart_data()
{
    textColumns();
    // Word's marks: the note follows its mark's group; \ftnalt makes it an endnote.
    const QByteArray fn = "{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} note}";
    const QByteArray en = "{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} note}";
    auto doc = [](const QByteArray& settings, const QByteArray& body) {
        return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + settings + "\\pard " + body + "\\par}";
    };
    const QByteArray mixed = "A" + fn + " B" + en + " C" + fn + " D" + en + ".";
    // Footnotes in digits, endnotes in lower-case Roman numerals, as Word and LibreOffice number
    // them when the file names no style.
    QTest::newRow("default styles") << doc("", mixed) << "A1 Bi C2 Dii.";
    QTest::newRow("document styles") << doc("\\ftnnalc\\aftnnruc", mixed) << "Aa BI Cb DII.";
    QTest::newRow("section styles") << doc("\\ftnnar\\aftnnrlc\\sectd\\sftnnrlc\\saftnnar", mixed) << "Ai B1 Cii D2.";
    QTest::newRow("start numbers") << doc("\\ftnstart5\\aftnstart3\\aftnnar", mixed) << "A5 B3 C6 D4.";
    QTest::newRow("Chicago signs") << doc("\\ftnnchi", "a" + fn + fn + fn + fn + fn) << "a*†‡§**";
    QTest::newRow("letters past z") << doc("\\ftnnauc\\ftnstart26", "a" + fn + fn) << "aZAA";
    QTest::newRow("Roman numerals") << doc("\\ftnnruc\\ftnstart3998", "a" + fn + fn) << "aMMMCMXCVIIIMMMCMXCIX";
    QTest::newRow("East Asian style in digits") << doc("\\aftnndbnum", "a" + en + en) << "a12";
    // LibreOffice writes the note inside its mark's group, and marks it optional.
    QTest::newRow("LibreOffice's notes")
        << doc("", "A{\\super\\chftn{\\*\\footnote\\chftn\\pard x}} B{\\super\\chftn{\\*\\footnote\\ftnalt\\chftn\\pard y}}.")
        << "A1 Bi.";
    // A hidden mark is no mark; a mark without a note is a footnote's.
    QTest::newRow("hidden mark") << doc("", "a{\\v\\chftn}{\\footnote\\ftnalt x}b" + en) << "abi";
    QTest::newRow("mark without note") << doc("", "a{\\super\\chftn} b" + en) << "a1 bi";
}

void TestRtf::numbersFootnotesAndEndnotesApart()
{
    readsAsText();
}

void TestRtf::sectionBreakEndsItsParagraph_data()
{
    textColumns();
    const QByteArray head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard ";
    // Word ends a section's last paragraph with the break itself; after a paragraph mark (as
    // LibreOffice writes it) the break adds no empty paragraph, a second break does. LibreOffice
    // reads each of these so.
    QTest::newRow("break for a paragraph mark")
        << head + "First section\\sect\\sectd\\sbkpage Second section\\par}" << "First section\nSecond section";
    QTest::newRow("break after a paragraph mark") << head + "A\\par\\sect\\sectd B\\par}" << "A\nB";
    QTest::newRow("two breaks") << head + "A\\sect\\sect B\\par}" << "A\n\nB";
    QTest::newRow("paragraph mark after the break") << head + "A\\sect\\par B\\par}" << "A\n\nB";
    QTest::newRow("break first") << head + "\\sect A\\par}" << "\nA";
}

void TestRtf::sectionBreakEndsItsParagraph()
{
    readsAsText();
}

// Word's embedded objects (made by tests/data/rtf/make-word-fixtures.sh): each shows its result,
// a worksheet its PNG picture, a linked document its text; an equation whose only picture is a
// WMF is named among the pictures left out.
void TestRtf::showsEmbeddedObjectResults()
{
    QTextDocument doc;
    QString error;
    QList<Rtf::LeftOutPicture> leftOut;
    QVERIFY2(Rtf::ReadFile(fixture(QStringLiteral("word-objects.rtf")), doc, &error, &leftOut), qPrintable(error));
    QCOMPARE(doc.firstBlock().text(), QStringLiteral("Sheet: \uFFFC; equation: ; linked: lot list."));
    QCOMPARE(doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtf/image1.png"))).value<QImage>().size(),
             QSize(4, 3));
    QCOMPARE(leftOut.size(), 1);
    QCOMPARE(leftOut.first().number, 2);
    QCOMPARE(leftOut.first().format, QStringLiteral("WMF"));
    QVERIFY(!leftOut.first().damaged);
}

void TestRtf::givesWriterTextWordForWord_data()
{
    QTest::addColumn<QString>("file");
    // Each beside the text LibreOffice Writer reads from it (its --convert-to txt), made by the
    // fixture scripts: fields, footnotes beside endnotes, sections, nested tables, objects.
    QTest::newRow("Writer") << "writer-structure";
    QTest::newRow("Word") << "word-objects";
}

void TestRtf::givesWriterTextWordForWord()
{
    QFETCH(QString, file);
    QFile expected(fixture(file + QStringLiteral(".txt")));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(expected.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::ReadFile(fixture(file + QStringLiteral(".rtf")), doc, &error), qPrintable(error));
    // Writer's text has no character for a picture.
    QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), text);
}

void TestRtf::keepsEveryCellOfARow_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("cells");
    const QByteArray full = "\\trowd\\cellx1000\\cellx2000\\cellx3000\\cellx5000"
                            "\\pard\\intbl No.\\cell Name\\cell Given\\cell Address\\cell\\row";
    // Two merged cells sharing one right edge: the second takes no column, the cell after it
    // keeps its own.
    QTest::newRow("merged cells sharing an edge")
        << full + "\\trowd\\cellx1000\\clmgf\\cellx3000\\clmrg\\cellx3000\\cellx5000"
                  "\\pard\\intbl 7\\cell Zhang San\\cell\\cell 12 East Road\\cell\\row"
        << 4 << QStringList{"No.", "Name", "Given", "Address", "7", "Zhang San", "-", "12 East Road"};
    // Text in a cell merged into the one before is that cell's text too.
    QTest::newRow("text of a merged cell")
        << full + "\\trowd\\cellx1000\\clmgf\\cellx2000\\clmrg\\cellx3000\\cellx5000"
                  "\\pard\\intbl 8\\cell Li\\cell Si\\cell 3 West Road\\cell\\row"
        << 4 << QStringList{"No.", "Name", "Given", "Address", "8", QStringLiteral("Li\u2029Si"), "-", "3 West Road"};
    // Edges out of order push a cell past the grid's last column: the grid gains one.
    QTest::newRow("edges out of order")
        << full + "\\trowd\\cellx1000\\cellx3000\\cellx2000\\cellx5000"
                  "\\pard\\intbl a\\cell b\\cell c\\cell d\\cell\\row"
        << 5 << QStringList{"No.", "Name", "Given", "Address", "", "a", "b", "-", "c", "d"};
    // A table nested in a cell: its cells become paragraphs of that cell, in order, and its
    // rows' definitions (\nesttableprops, after their cells) leave the outer row's alone.
    const QByteArray nestedProps = "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\cellx3000\\nestrow}{\\nonesttables\\par}";
    QTest::newRow("nested table")
        << "\\trowd\\cellx2000\\cellx6000\\pard\\intbl\\itap1 Lot 8\\cell Bidders\\par"
           "\\pard\\intbl\\itap2 Zhang San\\nestcell Beijing\\nestcell\\nestcell " + nestedProps
           + "\\pard\\intbl\\itap1 Two bidders\\cell\\row"
        << 2 << QStringList{"Lot 8", QStringLiteral("Bidders\u2029Zhang San\u2029Beijing\u2029\u2029Two bidders")};
    // Some writers put the nested row's text among its properties.
    QTest::newRow("text among the nested row's properties")
        << QByteArray("\\trowd\\cellx2000\\cellx6000\\pard\\intbl\\itap1 Lot 8\\cell Bidders\\par"
                      "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\cellx3000"
                      "\\pard\\intbl\\itap2 Zhang San\\nestcell Beijing\\nestcell\\nestrow}"
                      "{\\nonesttables\\par}\\pard\\intbl\\itap1 Two bidders\\cell\\row")
        << 2 << QStringList{"Lot 8", QStringLiteral("Bidders\u2029Zhang San\u2029Beijing\u2029Two bidders")};
}

void TestRtf::keepsEveryCellOfARow()
{
    QFETCH(QByteArray, rows);
    QFETCH(int, columns);
    QFETCH(QStringList, cells);
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::Read("{\\rtf1\\ansi " + rows + "\\pard after\\par}", doc, &error), qPrintable(error));
    QTextTable* t = firstTable(doc);
    QVERIFY(t);
    QCOMPARE(t->columns(), columns);
    QCOMPARE(cellTexts(t).join(u'|'), cells.join(u'|'));
}

void TestRtf::readsDeeplyNestedMail()
{
    // Mail that a mail program kept as RTF nests a group for every HTML tag of the message:
    // thousands deep, and balanced.
    const int depth = 2714;
    const QByteArray mail = "{\\rtf1\\ansi\\fromhtml1 {\\fonttbl{\\f0 Arial;}}"
                            + QByteArray("{\\*\\htmltag64 <div>}{\\htmlrtf0 ").repeated(depth) + "Dear bidder"
                            + QByteArray("}").repeated(depth) + "\\htmlrtf {\\htmlrtf0 , thanks}\\par}";
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::Read(mail, doc, &error), qPrintable(error));
    QCOMPARE(doc.toPlainText(), QStringLiteral("Dear bidder, thanks"));

    // Beyond the reader's depth the text is read in the state of the deepest group it keeps:
    // formats there do not change it, destinations there are still left out.
    const int beyond = Rtf::MaxGroupDepth + 100;
    const QByteArray deep = "{\\rtf1\\ansi " + QByteArray("{").repeated(beyond)
                            + "deep{\\*\\htmltag x}{\\b bold}{\\pict\\pngblip 00}{{\\v hidden}}\\par next"
                            + QByteArray("}").repeated(beyond) + " after\\par}";
    QVERIFY2(Rtf::Read(deep, doc, &error), qPrintable(error));
    QCOMPARE(doc.toPlainText(), QStringLiteral("deepbold\nnext after"));
    QVERIFY(formatOf(doc, QStringLiteral("bold")).fontWeight() < QFont::Bold);
    // Unbalanced: the groups never close.
    QVERIFY2(Rtf::Read("{\\rtf1 " + QByteArray(Rtf::MaxGroupDepth + 5, '{') + "x", doc, &error), qPrintable(error));
    QCOMPARE(doc.toPlainText(), QStringLiteral("x"));
}

void TestRtf::refusesPicturesBeyondThePixelBudget()
{
    // Blank pictures compress to almost nothing and decode to 64 MB each: forty of them in a few
    // megabytes of RTF. The file is refused before they are decoded, and the document stays empty.
    QImage blank(4000, 4000, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    QVERIFY(blank.save(&buf, "PNG"));
    const QByteArray pict = "{\\pict\\pngblip\\picw4000\\pich4000 " + png.toHex() + "}";
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 40; ++i)
        rtf += pict + "\\par ";
    rtf += "}";
    QTextDocument doc;
    QString error;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!Rtf::Read(rtf, doc, &error));
    QVERIFY2(error.contains(QStringLiteral("pixels")), qPrintable(error));
    QVERIFY(doc.isEmpty());
    qInfo("picture bomb refused after %lld ms", timer.elapsed());

    // Within the budget the pictures are read.
    QByteArray few = "{\\rtf1\\ansi " + pict + pict + "\\par}";
    QVERIFY2(Rtf::Read(few, doc, &error), qPrintable(error));
    int pictures = 0;
    for (const QTextFormat& f : doc.allFormats())
        pictures += f.isImageFormat();
    QVERIFY(pictures >= 1);

    // Pasted RTF takes the same way in, with the same size limit as a file.
    QVERIFY(!Rtf::Read("{\\rtf1 " + QByteArray(Rtf::MaxFileBytes, 'x') + "}", doc, &error));
}

void TestRtf::refusesPicturesQtWouldNotDecode_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<QString>("reason");
    // 5800 x 5800 is within the pixels a document may hold, but takes 135 MB decoded: beyond
    // what Qt decodes at all (QImageReader::allocationLimit, 128 MB).
    QTest::newRow("beyond Qt's limit") << blackPng(5800, 5800) << "5800 × 5800 pixels";
}

void TestRtf::refusesPicturesQtWouldNotDecode()
{
    // It would be missing from the document, for its size, had the file been taken.
    QFETCH(QByteArray, png);
    QFETCH(QString, reason);
    QVERIFY(QImageReader::allocationLimit() > 0);
    QTextDocument doc;
    QString error;
    QVERIFY(!Rtf::Read(pictureRtf(png), doc, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(doc.isEmpty());
    // Checking what is about to be saved measures pictures without decoding them.
    if (!reason.contains(QStringLiteral("decoded")))
        QVERIFY(!Rtf::Check(pictureRtf(png), &error));
    // A picture Qt decodes is read.
    QVERIFY2(Rtf::Read(pictureRtf(blackPng(30, 20)), doc, &error), qPrintable(error));
    QCOMPARE(doc.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtf/image1.png"))).value<QImage>().size(),
             QSize(30, 20));
}

void TestRtf::leavesOutPicturesItCannotShow()
{
    // A damaged picture, or one in a format Qt does not show, costs the letter that picture
    // only, and the caller learns which of its pictures it was.
    const QByteArray good = "{\\pict\\pngblip " + blackPng(30, 20).toHex() + "}";
    const QByteArray rtf = "{\\rtf1\\ansi Dear bidder,\\par " + good                   // 1
                           + "{\\pict\\pngblip " + blackPng(10, 10, "not deflate").toHex() + "}"   // 2: damaged pixels
                           + "{\\pict\\wmetafile8\\picw100\\pich100 0100090000}\\par "       // 3
                           // Word's picture with a WMF copy for older readers: one picture.
                           + "{\\*\\shppict" + good + "}{\\nonshppict{\\pict\\wmetafile8 0100}}"  // 4
                           + "{\\pict\\jpegblip ffd8ffe000}"                                     // 5: header cut short
                           + "{\\pict\\emfblip 01000000}"                                        // 6
                           // Hidden, and in a header: no picture of the text.
                           + "{\\v{\\pict\\wmetafile8 0100}}{\\header{\\pict\\emfblip 01}}"
                           + "yours\\par}";
    QTextDocument doc;
    QString error;
    QList<Rtf::LeftOutPicture> leftOut;
    QVERIFY2(Rtf::Read(rtf, doc, &error, &leftOut), qPrintable(error));
    QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("Dear bidder,\n\nyours"));
    int pictures = 0;
    for (const QTextFormat& f : doc.allFormats())
        pictures += f.isImageFormat();
    QCOMPARE(pictures, 2);   // the first and the fourth
    QStringList said;
    for (const Rtf::LeftOutPicture& p : leftOut)
        said.append(QStringLiteral("%1 %2%3").arg(p.number).arg(p.format, p.damaged ? QStringLiteral(" damaged") : QString()));
    QCOMPARE(said, QStringList({"2 PNG damaged", "3 WMF", "5 JPEG damaged", "6 EMF"}));
}

void TestRtf::boundsTableCellsOnTheGrid_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("wideFirstRow");
    QTest::addColumn<bool>("taken");
    const int limit = int(Rtf::MaxTableCells);
    QTest::newRow("one column, at the limit") << limit << 1 << false << true;
    QTest::newRow("one column, beyond") << limit + 1 << 1 << false << false;
    QTest::newRow("ten columns, at the limit") << limit / 10 << 10 << false << true;
    QTest::newRow("ten columns, beyond") << limit / 10 + 1 << 10 << false << false;
    // A single wide row widens every row of the table: Qt makes the missing cells too.
    QTest::newRow("one wide row") << limit / Rtf::MaxRowCells + 1 << 1 << true << false;
}

void TestRtf::boundsTableCellsOnTheGrid()
{
    // Qt takes some 80 µs a cell to lay a table out: 200,000 empty cells, a 3 MB file within every
    // other limit, froze the window for half a minute (bench_rtf prints the time of the largest
    // table taken).
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, wideFirstRow);
    QFETCH(bool, taken);
    QByteArray row = "\\trowd";
    for (int c = 1; c <= columns; ++c)
        row += "\\cellx" + QByteArray::number(c * 500);
    for (int c = 0; c < columns; ++c)
        row += "\\pard\\intbl\\cell";
    row += "\\row\n";
    QByteArray rtf = "{\\rtf1\\ansi ";
    if (wideFirstRow)
        rtf += "\\trowd" + QByteArray("\\pard\\intbl\\cell").repeated(Rtf::MaxRowCells) + "\\row\n";
    rtf += row.repeated(rows - (wideFirstRow ? 1 : 0));
    rtf += "\\pard after\\par}";
    QTextDocument doc;
    QString error;
    QCOMPARE(Rtf::Read(rtf, doc, &error), taken);
    if (taken) {
        QTextTable* t = firstTable(doc);
        QVERIFY(t);
        QCOMPARE(t->rows(), rows);
        QCOMPARE(t->columns(), columns);
    } else {
        QVERIFY2(error.contains(QStringLiteral("table cells")), qPrintable(error));
        QVERIFY(doc.isEmpty());
    }
}

void TestRtf::clampsSizesInsteadOfOverflowing()
{
    // Goal times scale and the distance between two cell edges go beyond 32 bits; they are shown
    // at the largest size a picture or column takes.
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::Read(pictureRtf(blackPng(6, 4), "\\picwgoal2000000000\\pichgoal90\\picscalex2000000000\\picscaley100"),
                       doc, &error),
             qPrintable(error));
    QTextImageFormat image;
    for (const QTextFormat& f : doc.allFormats())
        if (f.isImageFormat())
            image = f.toImageFormat();
    QCOMPARE(image.width(), double(Rtf::MaxExtentPixels));
    QCOMPARE(image.height(), 6.0);

    QVERIFY2(Rtf::Read("{\\rtf1\\ansi\\trowd\\cellx-2147483648\\cellx2147483647\\pard\\intbl a\\cell b\\cell\\row}", doc, &error),
             qPrintable(error));
    QTextTable* t = firstTable(doc);
    QVERIFY(t);
    QCOMPARE(cellTexts(t), QStringList({"a", "b"}));
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths.at(0).rawValue(), 1.0);
    QCOMPARE(widths.at(1).rawValue(), double(Rtf::MaxExtentPixels));

    // The writer's twips of a picture shown a million times too large stay a 32-bit number.
    QTextDocument big;
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    big.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/p.png")), img);
    QTextImageFormat pic;
    pic.setName(QStringLiteral("images/p.png"));
    pic.setWidth(1e12);
    pic.setHeight(4);
    QTextCursor(&big).insertImage(pic);
    const QByteArray written = Rtf::Write(big);
    const QRegularExpressionMatch goal = QRegularExpression(QStringLiteral("\\\\picwgoal(-?\\d+)")).match(QString::fromLatin1(written));
    QVERIFY(goal.hasMatch());
    const qint64 twips = goal.captured(1).toLongLong();
    QVERIFY2(twips > 0 && twips <= std::numeric_limits<int>::max(), qPrintable(goal.captured(0)));
    QVERIFY2(Rtf::Read(written, doc, &error), qPrintable(error));
    for (const QTextFormat& f : doc.allFormats())
        if (f.isImageFormat())
            QCOMPARE(f.toImageFormat().width(), double(Rtf::MaxExtentPixels));
}

void TestRtf::saveRefusesWhatWouldNotOpenAgain()
{
    // Thirty megabytes of small JPEG photographs are read; written back their pictures are PNG,
    // half as large again, and the reader would refuse the file. The save says so and writes
    // nothing, instead of a file that does not open.
    QImage noise(256, 256, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    QVERIFY(noise.save(&buf, "JPEG", 90));
    const QByteArray pict = "{\\pict\\jpegblip\\picw256\\pich256 " + jpeg.toHex() + "}\\par\n";
    const qsizetype count = 30LL * 1024 * 1024 / pict.size();
    const QByteArray rtf = "{\\rtf1\\ansi " + pict.repeated(count) + "}";
    QVERIFY(rtf.size() < Rtf::MaxFileBytes);
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::Read(rtf, doc, &error), qPrintable(error));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("back.rtf"));
    QVERIFY(!Rtf::SaveFile(file, doc, &error));
    QVERIFY2(error.contains(QStringLiteral("too large")), qPrintable(error));
    QVERIFY(!QFile::exists(file));

    // A tenth of it is saved and opens again.
    QVERIFY2(Rtf::Read("{\\rtf1\\ansi " + pict.repeated(count / 10) + "}", doc, &error), qPrintable(error));
    QVERIFY2(Rtf::SaveFile(file, doc, &error), qPrintable(error));
    QTextDocument back;
    QVERIFY2(Rtf::ReadFile(file, back, &error), qPrintable(error));
}

void TestRtf::wideTableRowsStayBounded()
{
    // 400,000 distinct cell edges in one row, and a table whose rows never share an edge: the
    // columns stay within the cap, and the text of every cell is kept. (Thirty rows: with the
    // widest row's 256 columns the grid keeps within the document's cell limit.)
    QByteArray rtf = "{\\rtf1\\ansi\\trowd";
    for (int i = 1; i <= 400000; ++i)
        rtf += "\\cellx" + QByteArray::number(i * 3);
    rtf += "\\pard\\intbl A\\cell B\\cell\\row";
    for (int r = 0; r < 30; ++r) {
        rtf += "\\trowd";
        for (int c = 1; c <= 3; ++c)
            rtf += "\\cellx" + QByteArray::number(r * 10 + c);
        rtf += "\\pard\\intbl x\\cell y\\cell z\\cell\\row";
    }
    for (int c = 0; c < Rtf::MaxRowCells + 10; ++c)
        rtf += "\\pard\\intbl c" + QByteArray::number(c) + "\\cell";
    rtf += "\\row\\pard after\\par}";
    QTextDocument doc;
    QString error;
    QVERIFY2(Rtf::Read(rtf, doc, &error), qPrintable(error));
    QTextTable* t = firstTable(doc);
    QVERIFY(t);
    QVERIFY(t->columns() <= Rtf::MaxRowCells);
    QCOMPARE(t->rows(), 32);
    const QString text = doc.toPlainText();
    QVERIFY(text.contains(QLatin1Char('A')) && text.contains(QLatin1Char('B')));
    // Cells past the cap join the last cell, in order.
    QVERIFY2(!doc.find(QStringLiteral("c%1").arg(Rtf::MaxRowCells + 9)).isNull(), "last cell's text lost");
    QVERIFY(text.contains(QStringLiteral("after")));
}

void TestRtf::refusesWhatNoDocumentHolds_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");
    const int pieces = int(Rtf::MaxPieces);
    QTest::newRow("unbroken word") << QByteArray(RichDocLimits::MaxWordLength + 1, 'x') << "word";
    QTest::newRow("unbroken word of \\u") << QByteArray("\\uc0").append(QByteArray("\\u233 ").repeated(RichDocLimits::MaxWordLength + 1))
                                         << "word";
    QTest::newRow("paragraphs") << QByteArray("\\par ").repeated(pieces + 1) << "paragraphs";
    QTest::newRow("runs") << QByteArray("{\\b x}{\\i y}").repeated(pieces / 2 + 1) << "runs";
    QTest::newRow("cells") << QByteArray("\\intbl x\\cell\\row").repeated(pieces / 2 + 1) << "cells";
    QTest::newRow("characters") << QByteArray("ab ").repeated(Rtf::MaxTextChars / 3 + 1) << "characters";
    // Each entry costs memory whether used or not: a 32 MB colour table took more than half a gigabyte.
    QTest::newRow("colours") << "{\\colortbl" + QByteArray("\\red1;").repeated(Rtf::MaxColors + 1) + "}" << "colours";
    QByteArray fonts = "{\\fonttbl";
    for (int i = 0; i <= Rtf::MaxFonts; ++i)
        fonts += "{\\f" + QByteArray::number(i) + " F;}";
    QTest::newRow("fonts") << fonts + "}" << "fonts";
}

void TestRtf::refusesWhatNoDocumentHolds()
{
    // Each would freeze the window that lays it out, and none could be kept as a document.
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    QTextDocument doc;
    QString error;
    QVERIFY(!Rtf::Read("{\\rtf1\\ansi " + body + "}", doc, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(doc.isEmpty());
    // Just within the limits is read.
    if (reason == u"paragraphs")
        QVERIFY2(Rtf::Read("{\\rtf1\\ansi " + QByteArray("\\par ").repeated(int(Rtf::MaxPieces) - 10) + "}", doc, &error),
                 qPrintable(error));
    if (reason == u"colours")
        QVERIFY2(Rtf::Read("{\\rtf1\\ansi {\\colortbl" + QByteArray("\\red1;").repeated(Rtf::MaxColors) + "}x}", doc, &error),
                 qPrintable(error));
}

void TestRtf::readsMergedCellsAndSkipsUnknownGroups()
{
    // As Word writes them: a horizontal merge by \clmgf/\clmrg and a vertical one by
    // \clvmgf/\clvmrg; a starred group and a style sheet that must not show as text.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}}{\\*\\generator Writer;}{\\*\\unknown secret}"
        "\\trowd\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmgf\\cellx3000"
        "\\pard\\intbl AB\\cell\\pard\\intbl\\cell\\pard\\intbl C\\cell\\row"
        "\\trowd\\cellx1000\\cellx2000\\clvmrg\\cellx3000"
        "\\pard\\intbl D\\cell\\pard\\intbl E\\cell\\pard\\intbl\\cell\\row"
        "\\pard after{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}\\par}";
    QTextDocument doc;
    QVERIFY(Rtf::Read(rtf, doc));
    QTextTable* t = firstTable(doc);
    QVERIFY(t);
    QCOMPARE(t->rows(), 2);
    QCOMPARE(t->columns(), 3);
    QCOMPARE(t->cellAt(0, 0).columnSpan(), 2);
    QCOMPARE(t->cellAt(0, 2).rowSpan(), 2);
    QCOMPARE(cellTexts(t), QStringList({"AB", "-", "C", "D", "E", "-"}));
    const QString text = doc.toPlainText();
    QVERIFY2(text.contains(QStringLiteral("afterlink")), qPrintable(text));
    for (const char* hidden : {"Normal", "Writer", "secret", "HYPERLINK"})
        QVERIFY2(!text.contains(QLatin1String(hidden)), hidden);
}

void TestRtf::refusesWhatIsNotRtf()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old"));
    QString error;
    QVERIFY(!Rtf::Read("<html>not rtf</html>", doc, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(doc.isEmpty());


    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.rtf"));
    QFile f(big);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 ");
    QVERIFY(f.resize(Rtf::MaxFileBytes + 1));
    f.close();
    QVERIFY(!Rtf::ReadFile(big, doc, &error));
    QVERIFY(!Rtf::ReadFile(dir.filePath(QStringLiteral("missing.rtf")), doc, &error));
}

void TestRtf::textFileImport()
{
    QTemporaryDir dir;
    const QString utf8 = dir.filePath(QStringLiteral("u.txt"));
    const QString gbk = dir.filePath(QStringLiteral("g.txt"));
    QVERIFY(WriteFileAtomic(utf8, QStringLiteral("第一行\r\n第二行\r\n").toUtf8()));
    QVERIFY(WriteFileAtomic(gbk, ToGbk(QStringLiteral("第一行\r\n第二行"))));
    for (const QString& file : {utf8, gbk}) {
        QTextDocument doc;
        QVERIFY(Rtf::ReadTextFile(file, doc));
        QCOMPARE(doc.blockCount(), 2);
        QCOMPARE(doc.toPlainText(), QStringLiteral("第一行\n第二行"));
    }
}

QTEST_MAIN(TestRtf)
#include "test_rtf.moc"
