// The editing surface driven through its own controls: the toolbar, the size box, the paste
// rules of the members, RTF out and in with their failures.

#include "richdoceditor.h"
#include "chinesedesktop.h"
#include "gbktext.h"
#include "rtfreader.h"
#include "rtfwriter.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryFile>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>

namespace {

// Each control is looked up by object name when the finder is built; the first test asserts that
// `missing` is empty.
struct EditorControls : ControlFinder {
    explicit EditorControls(const QWidget* w) : ControlFinder(w) {}
    QTextEdit* rve = named<QTextEdit>("rve");
    QToolButton* btnBold = named<QToolButton>("btnBold");
    QToolButton* btnIdentInc = named<QToolButton>("btnIdentInc");
    QToolButton* btnIdentDec = named<QToolButton>("btnIdentDec");
    QToolButton* btnCenter = named<QToolButton>("btnCenter");
    QToolButton* btnLeft = named<QToolButton>("btnLeft");
    QComboBox* cmbFont = named<QComboBox>("cmbFont");
    QComboBox* cmbFontSize = named<QComboBox>("cmbFontSize");
    QMenu* menu = named<QMenu>("PopupMenu3");
};

QAction* menuAction(QMenu* menu, const char* name)
{
    // findChild returns null when the menu has no action of that name, which
    // documentsHaveNoTableCommands relies on.
    return menu->findChild<QAction*>(QLatin1String(name));
}

// A cursor's charFormat is the format of the character before its position, so formatAt(doc, 1)
// reads the first character and position n reads character n-1.
QTextCharFormat formatAt(QTextDocument* doc, int pos)
{
    QTextCursor c(doc);
    c.setPosition(pos);
    return c.charFormat();
}

// A letter with `count` drawings in a format not shown here (WMF), as word processors keep them.
QByteArray drawings(int count)
{
    // A short line of text followed by `count` WMF picture groups, each with the same payload,
    // then a closing paragraph.
    return "{\\rtf1\\ansi \\u20449?\\u20989?\\par" + QByteArray("{\\pict\\wmetafile8 0100}").repeated(count) + "\\par}";
}

// Only direct child frames of the root frame are searched, so only top-level tables count.
bool anyTable(QTextDocument* doc)
{
    for (QTextFrame* f : doc->rootFrame()->childFrames())
        if (qobject_cast<QTextTable*>(f))
            return true;
    return false;
}

} // namespace

class TestRichDocEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newDocumentShowsTheNormalStyle();
    void boldOnAMixedSelection();
    void indentButtons();
    void sizeBoxTakesEnterAndFallsBackToTen();
    void pasteFollowsTheMember_data();
    void pasteFollowsTheMember();
    void documentsHaveNoTableCommands();
    void rtfWriteFailureIsReported();
    void failedImportKeepsTheDocument();
    void importSaysWhichPicturesWereLeftOut();
    void manyLeftOutPicturesNameTenAndCountAll_data();
    void manyLeftOutPicturesNameTenAndCountAll();
    void leftOutBoxFitsTheScreen();
    void importReplacesTheDocument();
    void numberListsImportAndSaveAs_data();
    void numberListsImportAndSaveAs();
};

void TestRichDocEditor::newDocumentShowsTheNormalStyle()
{
    // Every control must be found. A new template shows the normal style: 宋体 at size 12, left
    // aligned, not bold.
    RichDocEditor editor(RichDocEditor::Kind::Template);
    EditorControls ui(&editor);
    QVERIFY2(ui.missing.isEmpty(), qPrintable(ui.missing.join(',')));
    QCOMPARE(ui.cmbFont->currentText(), QStringLiteral("宋体"));
    QCOMPARE(ui.cmbFontSize->currentText(), QStringLiteral("12"));
    QVERIFY(ui.btnLeft->isChecked());
    QVERIFY(!ui.btnBold->isChecked());
}

void TestRichDocEditor::boldOnAMixedSelection()
{
    RichDocEditor editor(RichDocEditor::Kind::Document);
    EditorControls ui(&editor);
    // "plain" takes positions 0–5 in the normal style, and "BOLD" is inserted after it with a bold
    // copy of the same format, at positions 5–9.
    ui.rve->insertPlainText(QStringLiteral("plain"));   // typed in the normal style
    QTextCursor c = ui.rve->textCursor();
    QTextCharFormat bold = c.charFormat();
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("BOLD"), bold);
    // The format of the "p", kept to check that a second bold click restores it exactly.
    const QTextCharFormat plainBefore = formatAt(editor.document(), 1);
    // Selected from the end back to the start: the caret sits in the plain text, so the button
    // is up and goes down with the click.
    c.setPosition(9);
    c.setPosition(0, QTextCursor::KeepAnchor);
    ui.rve->setTextCursor(c);
    QVERIFY(!ui.btnBold->isChecked());

    ui.btnBold->click();
    QVERIFY(ui.btnBold->isChecked());
    // Positions 1 to 9 read each of the nine characters, because formatAt reads the character
    // before the position.
    for (int pos = 1; pos <= 9; ++pos)
        QCOMPARE(formatAt(editor.document(), pos).fontWeight(), int(QFont::Bold));
    // The second click removes bold from all nine characters, including "BOLD", which was bold to
    // begin with.
    ui.btnBold->click();
    for (int pos = 1; pos <= 9; ++pos)
        QCOMPARE(formatAt(editor.document(), pos).fontWeight(), int(QFont::Normal));
    // Back to the style the plain text had.
    QCOMPARE(formatAt(editor.document(), 1), plainBefore);
}

void TestRichDocEditor::indentButtons()
{
    RichDocEditor editor(RichDocEditor::Kind::Document);
    EditorControls ui(&editor);
    ui.rve->setPlainText(QStringLiteral("text"));
    // Eleven clicks end at a margin of 200, so the test expects the increase to stop there.
    for (int i = 0; i < 11; ++i)
        ui.btnIdentInc->click();
    QCOMPARE(editor.document()->firstBlock().blockFormat().leftMargin(), 200.0);
    // A margin of 10 is set directly. One decrease must end at 0, not below it.
    QTextBlockFormat ten;
    ten.setLeftMargin(10);
    ui.rve->textCursor().setBlockFormat(ten);
    ui.btnIdentDec->click();
    QCOMPARE(editor.document()->firstBlock().blockFormat().leftMargin(), 0.0);

    ui.btnCenter->click();
    QVERIFY(editor.document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter);
}

void TestRichDocEditor::sizeBoxTakesEnterAndFallsBackToTen()
{
    RichDocEditor editor(RichDocEditor::Kind::Document);
    // The editor is shown and exposed because focus and key events need a visible window.
    editor.resize(800, 400);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    EditorControls ui(&editor);
    ui.rve->setPlainText(QStringLiteral("abcdef"));
    ui.rve->selectAll();
    QLineEdit* box = ui.cmbFontSize->lineEdit();
    box->setFocus();
    box->selectAll();
    // The text "abc" is not a size. On Enter the whole selection gets the fallback size 10, and
    // the box shows "10".
    QTest::keyClicks(box, QStringLiteral("abc"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(formatAt(editor.document(), 3).fontPointSize(), 10.0);
    QCOMPARE(ui.cmbFontSize->currentText(), QStringLiteral("10"));
    // The Enter stayed in the size box: no line break in the text, and the focus is back in it.
    QCOMPARE(editor.document()->toPlainText(), QStringLiteral("abcdef"));
    QCOMPARE(QApplication::focusWidget(), ui.rve);

    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("20"));
    QTest::keyClick(box, Qt::Key_Tab);   // leaving the box applies it too
    QCOMPARE(formatAt(editor.document(), 3).fontPointSize(), 20.0);
}

void TestRichDocEditor::pasteFollowsTheMember_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("keepsFormatting");
    QTest::newRow("document: plain") << int(RichDocEditor::Kind::Document) << false;
    QTest::newRow("template: with formatting") << int(RichDocEditor::Kind::Template) << true;
}

void TestRichDocEditor::pasteFollowsTheMember()
{
    QFETCH(int, kind);
    QFETCH(bool, keepsFormatting);
    // The kind is stored as an int in the data rows and converted back here.
    RichDocEditor editor{RichDocEditor::Kind(kind)};
    EditorControls ui(&editor);
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    // The image is registered under the same URL the pasted HTML uses, so the picture can be
    // resolved when pasted.
    editor.document()->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/g.png")), img);
    // The clipboard takes ownership of the mime data passed to setMimeData, so it is not deleted
    // here.
    auto* mime = new QMimeData;
    const QString html = QStringLiteral("<b><span style=\"color:#ff0000\">红字</span></b><img src=\"images/g.png\">"
                                        "<table><tr><td>格</td></tr></table>");
    mime->setHtml(html);
    QApplication::clipboard()->setMimeData(mime);
    menuAction(ui.menu, "N1Paste")->trigger();

    const QTextCursor red = editor.document()->find(QStringLiteral("红字"));
    QVERIFY(!red.isNull());
    // The +1 reads the first character of "红字", by formatAt's rule.
    const QTextCharFormat f = formatAt(editor.document(), red.selectionStart() + 1);
    QCOMPARE(f.fontWeight() >= QFont::Bold, keepsFormatting);
    QCOMPARE(f.foreground().color() == QColor(Qt::red), keepsFormatting);
    // Both kinds keep the table and the picture; only bold and colour depend on the kind.
    QVERIFY(anyTable(editor.document()));
    bool picture = false;
    for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            picture |= it.fragment().charFormat().isImageFormat();
    QVERIFY(picture);
    // The clipboard still holds what the user copied.
    QCOMPARE(QApplication::clipboard()->mimeData()->html(), html);
}

void TestRichDocEditor::documentsHaveNoTableCommands()
{
    RichDocEditor doc(RichDocEditor::Kind::Document);
    EditorControls d(&doc);
    QVERIFY(!menuAction(d.menu, "N1InsertTable"));
    QVERIFY(!menuAction(d.menu, "N1SaveAs"));
    RichDocEditor tpl(RichDocEditor::Kind::Template);
    EditorControls t(&tpl);
    QVERIFY(menuAction(t.menu, "N1InsertTable"));
    // Outside a table the table items change nothing.
    tpl.textEdit()->setPlainText(QStringLiteral("text"));
    // Cleared first, so the modified flag afterwards shows whether the table items changed
    // anything.
    tpl.setModified(false);
    menuAction(t.menu, "N1DelRows")->trigger();
    menuAction(t.menu, "N1Merge")->trigger();
    QVERIFY(!tpl.isModified());
    menuAction(t.menu, "N1InsertTable")->trigger();
    QVERIFY(anyTable(tpl.document()));
}

void TestRichDocEditor::rtfWriteFailureIsReported()
{
    MessageRecorder messages;
    RichDocEditor editor(RichDocEditor::Kind::Template);
    editor.textEdit()->setPlainText(QStringLiteral("text"));
    QTemporaryDir dir;
    // A path inside a folder that does not exist cannot be written. The call returns false with
    // one error message.
    QVERIFY(!editor.WriteRtfFile(dir.filePath(QStringLiteral("no/such/folder/x.rtf"))));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});
    messages.clear();
    QVERIFY(editor.WriteRtfFile(dir.filePath(QStringLiteral("x.rtf"))));
    QCOMPARE(messages.size(), 0);
    // A good path writes a file that starts with the RTF header.
    QVERIFY(ReadAllBytes(dir.filePath(QStringLiteral("x.rtf"))).startsWith("{\\rtf1"));

    // A document whose RTF would not open again is not written: text in more colours than an
    // imported colour table may hold.
    QTextCursor c(editor.document());
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    // The loop runs from i = 0 to Rtf::MaxColors, one colour more than the limit. A block break
    // after every hundred runs (i = 99, 199, …) keeps paragraphs short, and the edit block makes
    // the whole insert one undo step.
    for (int i = 0; i <= Rtf::MaxColors; ++i) {
        QTextCharFormat f;
        f.setForeground(QColor::fromRgb(QRgb(i)));
        c.insertText(QStringLiteral("x "), f);
        if (i % 100 == 99)
            c.insertBlock();
    }
    c.endEditBlock();
    const QString refused = dir.filePath(QStringLiteral("colours.rtf"));
    QVERIFY(!editor.WriteRtfFile(refused));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});
    // A refused write leaves no file behind, not even an empty one.
    QVERIFY(!QFile::exists(refused));
}

void TestRichDocEditor::failedImportKeepsTheDocument()
{
    MessageRecorder messages;
    RichDocEditor editor(RichDocEditor::Kind::Attachment);
    editor.textEdit()->setHtml(QStringLiteral("<b>kept</b>"));
    const QString before = editor.document()->toHtml();
    QTemporaryDir dir;
    const QString notRtf = dir.filePath(QStringLiteral("x.rtf"));
    QVERIFY(WriteFileAtomic(notRtf, "this is no rtf"));
    // One file holds text that is not RTF, and the next does not exist. Each failure gives one
    // message, and the document's HTML stays as it was.
    QVERIFY(!editor.ImportFile(notRtf));
    QVERIFY(!editor.ImportFile(dir.filePath(QStringLiteral("missing.rtf"))));
    QCOMPARE(editor.document()->toHtml(), before);
    QCOMPARE(messages.size(), 2);
}

void TestRichDocEditor::importSaysWhichPicturesWereLeftOut()
{
    // A letter whose second picture is damaged and whose third is a WMF opens with its text and
    // its first picture, and the user is told which pictures are missing.
    QImage blue(6, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QByteArray png = ImageBytes(blue, "PNG");
    // The damaged copy keeps only the first half of the PNG bytes: 100 bytes would chop to 50.
    QByteArray damaged = png;
    damaged.chop(damaged.size() / 2);
    // The pictures are written in hex inside \pict groups: a whole PNG first, then the damaged
    // one, then a WMF.
    const QByteArray letter = "{\\rtf1\\ansi \\u20449?\\u20989?\\par{\\pict\\pngblip " + png.toHex() + "}"
                              "{\\pict\\pngblip " + damaged.toHex() + "}{\\pict\\wmetafile8 0100}\\par}";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letter.rtf"));
    QVERIFY(WriteFileAtomic(file, letter));

    MessageRecorder messages;
    RichDocEditor editor(RichDocEditor::Kind::Attachment);
    QVERIFY(editor.ImportFile(file));
    QVERIFY(!editor.document()->find(QStringLiteral("信函")).isNull());
    int pictures = 0;
    for (const QTextFormat& f : editor.document()->allFormats())
        pictures += f.isImageFormat();
    QCOMPARE(pictures, 1);
    // One warning names the 2nd and 3rd pictures by position, each with its reason.
    QCOMPARE(messages.records().size(), 1);
    QCOMPARE(messages.records().first().first, MsgKind::Warning);
    QCOMPARE(messages.last(), QStringLiteral("以下图片不能显示，导入时已略去：第2张图片（PNG，已损坏）、第3张图片（WMF，格式不支持）"));

    // Nothing to say when every picture is shown.
    messages.clear();
    // A file with one good picture imports without any message.
    QVERIFY(WriteFileAtomic(file, "{\\rtf1\\ansi x{\\pict\\pngblip " + png.toHex() + "}\\par}"));
    QVERIFY(editor.ImportFile(file));
    QCOMPARE(messages.size(), 0);
}

void TestRichDocEditor::manyLeftOutPicturesNameTenAndCountAll_data()
{
    QTest::addColumn<int>("count");
    // The rows cover exactly ten, one past ten, and far past ten.
    QTest::newRow("ten, all named") << 10;
    QTest::newRow("eleven") << 11;
    QTest::newRow("a drawing-heavy document of 300") << 300;
}

void TestRichDocEditor::manyLeftOutPicturesNameTenAndCountAll()
{
    QFETCH(int, count);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drawings.rtf"));
    QVERIFY(WriteFileAtomic(file, drawings(count)));
    MessageRecorder messages;
    RichDocEditor editor(RichDocEditor::Kind::Template);
    QVERIFY(editor.ImportFile(file));
    QVERIFY(!editor.document()->find(QStringLiteral("信函")).isNull());
    QCOMPARE(messages.size(), 1);
    const QString text = messages.last();
    // Every picture is a WMF, so the first named is the 1st, with the unsupported-format reason.
    QVERIFY2(text.startsWith(QStringLiteral("以下图片不能显示，导入时已略去：第1张图片（WMF，格式不支持）、")), qPrintable(text));
    QList<int> named;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("第(\\d+)张图片")).globalMatch(text);
    while (it.hasNext())
        named.append(it.next().captured(1).toInt());
    // Only the first ten pictures are named. Past ten, the message ends with the total, so 300
    // gives "…等共300张".
    QCOMPARE(named, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    if (count > 10)
        QVERIFY2(text.endsWith(QStringLiteral("第10张图片（WMF，格式不支持）…等共%1张").arg(count)), qPrintable(text));
    else
        QVERIFY2(text.endsWith(QStringLiteral("第10张图片（WMF，格式不支持）")), qPrintable(text));
}

void TestRichDocEditor::leftOutBoxFitsTheScreen()
{
    // The box as the user gets it, on a 1024 x 768 screen: whole, with its button on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The screen is the 1024 x 768 one configured in main; the check fails if the platform did not
    // take the configuration.
    QCOMPARE(screen.size(), QSize(1024, 768));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("drawings.rtf"));
    QVERIFY(WriteFileAtomic(file, drawings(300)));
    RichDocEditor editor(RichDocEditor::Kind::Template);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QRect box, button;
    QString text;
    WhenModal<QMessageBox>([&](QMessageBox* b) {
        box = b->frameGeometry();
        text = b->text();
        // value(0) gives null when the box has no buttons. Then `button` stays an empty rect and
        // the isValid check fails.
        QAbstractButton* ok = b->buttons().value(0);
        if (ok) {
            button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            ok->click();
        }
    });
    // The import shows the box and waits for it; the hook measures it and then closes it.
    QVERIFY(editor.ImportFile(file));
    QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("box %1x%2 at %3,%4")
                                                  .arg(box.width()).arg(box.height()).arg(box.x()).arg(box.y())));
    QVERIFY(button.isValid());
    QVERIFY(screen.contains(button));
    QVERIFY2(text.endsWith(QStringLiteral("…等共300张")), qPrintable(text));
}

void TestRichDocEditor::importReplacesTheDocument()
{
    RichDocEditor editor(RichDocEditor::Kind::Template);
    editor.textEdit()->setPlainText(QStringLiteral("old text"));
    QTextDocument source;
    QTextCursor c(&source);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("新的"), bold);
    c.insertTable(2, 2);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("in.RTF"));
    // Rtf::SaveFile writes `source` to a file with an upper-case .RTF extension, and the import
    // takes it.
    QVERIFY(Rtf::SaveFile(file, source));
    QVERIFY(editor.ImportFile(file));
    QVERIFY(editor.document()->find(QStringLiteral("old")).isNull());
    QCOMPARE(formatAt(editor.document(), 1).fontWeight(), int(QFont::Bold));
    QVERIFY(anyTable(editor.document()));
    // The import replaces the old text completely and marks the editor modified.
    QVERIFY(editor.isModified());
}

void TestRichDocEditor::numberListsImportAndSaveAs_data()
{
    // As a word processor writes them: lot numbers a paragraph each, and a price table.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<QString>("last");
    QByteArray list = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    for (int lot = 1; lot <= 3000; ++lot)
        list += "\\pard " + QByteArray::number(100000 + lot) + "\\par\n";
    QTest::newRow("3000 lot numbers") << list + "}" << 3000 << "103000";
    QByteArray table = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
    // Each row gives two non-empty lines, number and price, so 1200 rows give 2400. The last price
    // is 12.5 + 1199 × 3.75 = 4508.75.
    for (int row = 0; row < 1200; ++row)
        table += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl " + QByteArray::number(1001 + row) + "\\cell "
                 + QByteArray::number(12.5 + row * 3.75, 'f', 2) + "\\cell\\row\n";
    QTest::newRow("price table of 1200 rows") << table + "}" << 2400 << "4508.75";
}

void TestRichDocEditor::numberListsImportAndSaveAs()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, paragraphs);
    QFETCH(QString, last);
    MessageRecorder messages;
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("lots.rtf"));
    QVERIFY(WriteFileAtomic(in, rtf));
    RichDocEditor editor(RichDocEditor::Kind::Attachment);
    QVERIFY(editor.ImportFile(in));
    QCOMPARE(messages.texts(), QStringList());
    const QString text = editor.document()->toPlainText();
    // SkipEmptyParts drops empty lines, so only numbers and prices are counted.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), paragraphs);
    QCOMPARE(lines.last(), last);

    // "另存为..": written, and read back as it was.
    const QString out = dir.filePath(QStringLiteral("out.rtf"));
    QVERIFY(editor.WriteRtfFile(out));
    QTextDocument back;
    QString error;
    // Reads the written file back with the RTF reader; on failure its error text is shown.
    QVERIFY2(Rtf::ReadFile(out, back, &error), qPrintable(error));
    QCOMPARE(back.toPlainText(), text);
}

int main(int argc, char* argv[])
{
    // The smallest screen the program is used on, for the boxes it shows.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/pm-richdoceditor-XXXXXX.json"));
    if (config.open()) {
        config.write(R"({"screens":[{"name":"A","x":0,"y":0,"width":1024,"height":768}]})");
        config.flush();
    }
    // Must be set before QApplication is constructed, since the platform and its single 1024 x 768
    // screen are chosen then.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    InstallChineseDesktop();
    TestRichDocEditor tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "test_richdoceditor.moc"
