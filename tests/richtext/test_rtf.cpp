// RTF out and in, checked against real peers: pandoc reads what we write, and we read what
// pandoc and LibreOffice Writer wrote (fixtures made by tests/data/rtf/make-fixtures.sh and
// make-writer-fixtures.sh).

#include "coretestsupport.h"
#include "gbktext.h"
#include "richdoccheck.h"
#include "rtfreader.h"
#include "rtfwriter.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

} // namespace

class TestRtf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writerMatchesGoldenFile();
    void pandocReadsWhatWeWrite();
    void ourOwnRtfReadsBack();
    void readsPandocFixtures_data();
    void readsPandocFixtures();
    void readsGbkAndUnicodeText();
    void readsWriterFormatsOfChineseText();
    void associatedFormatsFollowTheirScript_data();
    void associatedFormatsFollowTheirScript();
    void refusesPicturesBeyondThePixelBudget();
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

void TestRtf::wideTableRowsStayBounded()
{
    // 400,000 distinct cell edges in one row, and a table whose rows never share an edge: the
    // columns stay within the cap, and the text of every cell is kept.
    QByteArray rtf = "{\\rtf1\\ansi\\trowd";
    for (int i = 1; i <= 400000; ++i)
        rtf += "\\cellx" + QByteArray::number(i * 3);
    rtf += "\\pard\\intbl A\\cell B\\cell\\row";
    for (int r = 0; r < 300; ++r) {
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
    QCOMPARE(t->rows(), 302);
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

    // Groups nested beyond any word processor's end the reading instead of the stack.
    QVERIFY(!Rtf::Read("{\\rtf1 " + QByteArray(Rtf::MaxGroupDepth + 5, '{') + "x", doc, &error));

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
