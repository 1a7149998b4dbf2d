// Lot documents: the editor "拍品文档附件编辑" with its files going through the lot editor's
// attachment store, and the lot editor's "新增文档".

#include "attachmentstore.h"
#include "gbktext.h"
#include "richdoc.h"
#include "richdoceditor.h"
#include "testsupport.h"
#include "uEditARes.h"
#include "uResFJDocEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

namespace {

// Lists only plain files, with no dot entries or folders, so the checks below can compare the
// folder's contents with exactly the attachment names they expect.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// Writes a single-colour picture of `size` in `format` and returns the same path, so the call can
// sit inline wherever a file name is wanted, as in the picture lists given to whenEditor.
QString writePicture(const QString& path, const char* format, const QColor& color, QSize size = QSize(30, 20))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    img.save(path, format);
    return path;
}

// Runs `act` on the editor once it is up and answers its picture dialogs with `pictures`.
void whenEditor(std::function<void(TfrmResFJDocEdit*, RichDocEditor*)> act, QStringList pictures = {})
{
    // The queue is shared because the ChooseFile lambda is copied into the dialog and runs later.
    // Each file request takes the next name in order. Once the list is used up, further requests
    // get an empty string.
    auto queue = std::make_shared<QStringList>(pictures);
    // ChooseFile is replaced before `act` runs, so every file request made inside `act` is
    // answered from the queue and no real file dialog opens.
    WhenModal<TfrmResFJDocEdit>([act, queue](TfrmResFJDocEdit* w) {
        w->ChooseFile = [queue](QWidget*, const QString&, const QString&, const QString&) {
            return queue->isEmpty() ? QString() : queue->takeFirst();
        };
        act(w, Child<RichDocEditor>(*w, "RichDocEditor"));
    });
}

// What a document shows, and the shape of its tables (rows x columns, in order).
QString shapeOf(const QTextDocument& doc)
{
    // Plain text first, then one "|table RxC" entry for each table in document order. Two
    // documents therefore compare equal only when both their text and their table shapes match.
    QString shape = doc.toPlainText();
    // A table spans many blocks. The test on cell (0,0)'s block counts each table once, at its
    // first block, so a 400 x 2 table adds "|table 400x2" a single time.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (QTextTable* t = QTextCursor(b).currentTable(); t && t->cellAt(0, 0).firstCursorPosition().block() == b)
            shape += QStringLiteral("|table %1x%2").arg(t->rows()).arg(t->columns());
    return shape;
}

QString shapeOf(const RichDoc& stored)
{
    // A stored document is loaded into a fresh QTextDocument so that stored and shown documents go
    // through the same shape function.
    QTextDocument doc;
    RichDocIO::ToTextDocument(stored, doc);
    return shapeOf(doc);
}

// Lot documents made of numbers: a price list of lots as a table, and a list of lot numbers.
RichDoc numberDocument(bool table, int rows)
{
    // In a table, row i holds 1001+i and the price 12.5+3.75*i with two decimals: row 0 gives 1001
    // and 12.50, row 399 gives 1400 and 1508.75. In a list, a block is inserted before every
    // number but the first, so 3000 rows give 100001 to 103000 with no empty last line.
    QTextDocument doc;
    QTextCursor c(&doc);
    if (table) {
        QTextTable* t = c.insertTable(rows, 2);
        for (int row = 0; row < rows; ++row) {
            t->cellAt(row, 0).firstCursorPosition().insertText(QString::number(1001 + row));
            t->cellAt(row, 1).firstCursorPosition().insertText(QString::number(12.5 + row * 3.75, 'f', 2));
        }
    } else {
        for (int row = 0; row < rows; ++row) {
            if (row > 0)
                c.insertBlock();
            c.insertText(QString::number(100001 + row));
        }
    }
    return RichDocIO::FromTextDocument(doc);
}

} // namespace

// Each slot runs against a fresh application folder made in init and removed in cleanup. Every
// editor run is hooked through whenEditor or WhenModal before the call that opens the dialog.
class TestResFJDoc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void newAndCancelWritesNoFile();
    void documentSurvivesSaveAndLoad();
    void savingAgainKeepsTheOldFileUntilTheLotIsSaved();
    void emptyNameAndUnreadablePicture();
    void missingFileOpensEmptyAndSavesAnew();
    void photographTooLargeSaysSo_data();
    void photographTooLargeSaysSo();
    void numberDocumentsOpenWholeAndSaveEqual_data();
    void numberDocumentsOpenWholeAndSaveEqual();
    void unreadableFileIsNotOpened_data();
    void unreadableFileIsNotOpened();
    void copyCopies();
    void lotEditorAddsADocument();

private:
    // Recreated for each test in init and reset in cleanup, so files one test writes never reach
    // the next.
    std::unique_ptr<TestAppDir> m_app;
    // The attachment folder, DB/FJImage inside the test application folder; every TAttachmentStore
    // here writes into it.
    QString m_folder;
};

void TestResFJDoc::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    // The folder is created up front, so tests that expect it empty start from an existing, empty
    // folder.
    m_folder = m_app->file(QStringLiteral("DB/FJImage"));
    QVERIFY(QDir().mkpath(m_folder));
}

void TestResFJDoc::cleanup()
{
    m_app.reset();
}

void TestResFJDoc::newAndCancelWritesNoFile()
{
    // Called with -1 and empty name and file, as every new-document case here is. Cancelling must
    // leave nothing on disk and nothing recorded in the store.
    TAttachmentStore files(m_folder);
    whenEditor([](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        QCOMPARE(w->windowTitle(), QStringLiteral("拍品文档附件编辑"));
        editor->textEdit()->setPlainText(QStringLiteral("不要保存"));
        Child<QLineEdit>(*w, "EditPath")->setText(QStringLiteral("说明"));
        Child<QPushButton>(*w, "cmdCancel")->click();
    });
    QString name, file;
    // Even on cancel a file name is handed back, fourteen digits and ".RVF", while the folder and
    // the store's Added list stay empty.
    QVERIFY(!EditResFJDoc(-1, name, file, files));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{14}\\.RVF$")).match(file).hasMatch(), qPrintable(file));
    QVERIFY(filesIn(m_folder).isEmpty());
    QVERIFY(files.Added().isEmpty());
}

void TestResFJDoc::documentSurvivesSaveAndLoad()
{
    // The background is 64 x 48 and the picture 30 x 20, so the size of the loaded background
    // shows which file it came from.
    const QString picture = writePicture(m_app->file(QStringLiteral("pic.png")), "PNG", Qt::blue);
    const QString background = writePicture(m_app->file(QStringLiteral("bg.jpg")), "JPG", Qt::yellow, QSize(64, 48));
    TAttachmentStore files(m_folder);
    // The names are taken in click order: N1Click takes the first, `picture`, and
    // SpeedButton1Click the second, `background`.
    whenEditor([](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        Child<QLineEdit>(*w, "EditPath")->setText(QStringLiteral("拍品说明"));
        editor->textEdit()->setPlainText(QStringLiteral("宗地位于城东"));
        editor->textEdit()->moveCursor(QTextCursor::End);
        w->N1Click();
        w->SpeedButton1Click();
        editor->popupMenu()->findChild<QAction*>(QStringLiteral("N1InsertTable"))->trigger();
        Child<QPushButton>(*w, "cmdSave")->click();
    }, {picture, background});
    QString name, file;
    QVERIFY(EditResFJDoc(-1, name, file, files));
    QCOMPARE(name, QStringLiteral("拍品说明"));
    QCOMPARE(filesIn(m_folder), QStringList{file});
    // Added holds the full path, while `file` holds only the name inside the folder.
    QCOMPARE(files.Added(), QStringList{QDir(m_folder).filePath(file)});

    RichDoc doc;
    QCOMPARE(RichDocIO::Load(QDir(m_folder).filePath(file), doc), RichDocStatus::Ok);
    QVERIFY(doc.html.contains(QStringLiteral("宗地位于城东")));
    QVERIFY(doc.html.contains(QStringLiteral("<table")));
    // Only the inserted picture counts among the images; the background is stored apart in
    // doc.background.
    QCOMPARE(doc.images.size(), 1);
    QCOMPARE(QImage::fromData(doc.background).size(), QSize(64, 48));

    // Opened again as a stored attachment, everything is back.
    QString shown;
    bool table = false;
    QImage bg;
    // The values are captured and checked after the dialog has closed, once EditResFJDoc has
    // returned.
    whenEditor([&](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        shown = editor->document()->toPlainText();
        table = editor->document()->toHtml().contains(QStringLiteral("<table"));
        bg = editor->background();
        QCOMPARE(Child<QLineEdit>(*w, "EditPath")->text(), QStringLiteral("拍品说明"));
        Child<QPushButton>(*w, "cmdCancel")->click();
    });
    // Opened as stored attachment 7 with the file just written; cancelling returns false and
    // leaves `file` for the checks that follow.
    QVERIFY(!EditResFJDoc(7, name, file, files));
    QVERIFY(shown.contains(QStringLiteral("宗地位于城东")));
    QVERIFY(table);
    QCOMPARE(bg.size(), QSize(64, 48));
}

void TestResFJDoc::savingAgainKeepsTheOldFileUntilTheLotIsSaved()
{
    TAttachmentStore files(m_folder);
    QString name = QStringLiteral("旧名"), file;
    whenEditor([](TfrmResFJDocEdit*, RichDocEditor* editor) {
        editor->textEdit()->setPlainText(QStringLiteral("v1"));
        Child<QPushButton>(*editor->window(), "cmdSave")->click();
    });
    QVERIFY(EditResFJDoc(-1, name, file, files));
    // Commit makes the first version permanent, so the later Rollback must keep it.
    files.Commit();   // the lot was saved
    const QString first = file;

    whenEditor([](TfrmResFJDocEdit* w, RichDocEditor*) {
        Child<QLineEdit>(*w, "EditPath")->setText(QStringLiteral("新名"));
        Child<QPushButton>(*w, "cmdSave")->click();
    });
    // Saving a stored attachment again writes a new file under a new name; both versions exist
    // until the store is committed or rolled back.
    QVERIFY(EditResFJDoc(3, name, file, files));
    QCOMPARE(name, QStringLiteral("新名"));
    QVERIFY(file != first);
    QCOMPARE(filesIn(m_folder).size(), 2);
    // The lot editor is cancelled: the new version goes, the old one stays as it was.
    files.Rollback();
    QCOMPARE(filesIn(m_folder), QStringList{first});
}

void TestResFJDoc::emptyNameAndUnreadablePicture()
{
    MessageRecorder messages;
    TAttachmentStore files(m_folder);
    // The file has a .jpg name but holds text, so reading it as a picture must fail.
    const QString notAPicture = m_app->file(QStringLiteral("x.jpg"));
    QFile f(notAPicture);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no picture");
    f.close();
    bool stillOpen = false;
    QString before;
    QString after;
    // Two failures in one run. The picture is refused and the document is left as it was. The save
    // is refused because no name was given, and the dialog stays open.
    whenEditor([&](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        editor->textEdit()->setPlainText(QStringLiteral("text"));
        before = editor->document()->toHtml();
        w->N1Click();
        after = editor->document()->toHtml();
        Child<QPushButton>(*w, "cmdSave")->click();
        // Read right after the refused save; reject then closes the dialog, so EditResFJDoc
        // returns false.
        stillOpen = w->isVisible();
        w->reject();
    }, {notAPicture});
    QString name, file;
    QVERIFY(!EditResFJDoc(-1, name, file, files));
    // The order of the messages follows the order of the actions: the picture first, then the
    // missing name.
    QCOMPARE(messages.texts(), QStringList({QStringLiteral("不能读取图片文件：") + notAPicture,
                                            QStringLiteral("请输入附件名称。")}));
    QCOMPARE(after, before);
    QVERIFY(stillOpen);
    QVERIFY(filesIn(m_folder).isEmpty());
}

void TestResFJDoc::missingFileOpensEmptyAndSavesAnew()
{
    MessageRecorder messages;
    TAttachmentStore files(m_folder);
    // The named file does not exist in the folder. The editor must open empty and silent, and
    // saving must write under that same name.
    QString name = QStringLiteral("丢失"), file = QStringLiteral("20200101120000.RVF");
    bool empty = false;
    whenEditor([&empty](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        empty = editor->document()->isEmpty();
        editor->textEdit()->setPlainText(QStringLiteral("重写"));
        Child<QPushButton>(*w, "cmdSave")->click();
    });
    QVERIFY(EditResFJDoc(4, name, file, files));
    QVERIFY(empty);
    QCOMPARE(messages.size(), 0);
    QCOMPARE(filesIn(m_folder), QStringList{file});
}

void TestResFJDoc::photographTooLargeSaysSo_data()
{
    // One row inserts the photograph as a picture, the other sets it as the background.
    QTest::addColumn<bool>("background");
    QTest::newRow("插入图片") << false;
    QTest::newRow("设置背景图") << true;
}

void TestResFJDoc::photographTooLargeSaysSo()
{
    // A camera's photograph of 6000 x 6000 pixels takes 144 MB decoded, beyond what Qt decodes.
    QFETCH(bool, background);
    const QString photo = writePicture(m_app->file(QStringLiteral("photo.jpg")), "JPG", Qt::darkGreen, QSize(6000, 6000));
    // allocationLimit is in megabytes. The check needs it above 0 and below 144, so that the 6000
    // x 6000 photograph is refused in this environment.
    QVERIFY(QImageReader::allocationLimit() > 0 && QImageReader::allocationLimit() < 144);
    MessageRecorder messages;
    TAttachmentStore files(m_folder);
    QString before, after;
    whenEditor([&](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        editor->textEdit()->setPlainText(QStringLiteral("宗地照片"));
        before = editor->document()->toHtml();
        if (background)
            w->SpeedButton1Click();
        else
            w->N1Click();
        after = editor->document()->toHtml();
        // Neither row may leave a background behind, including the row that only inserts a
        // picture.
        QVERIFY(editor->background().isNull());
        w->reject();
    }, {photo});
    QString name, file;
    QVERIFY(!EditResFJDoc(-1, name, file, files));
    QCOMPARE(after, before);
    QCOMPARE(messages.size(), 1);
    const QString message = messages.last();
    // The single message begins with the fixed text, the path and a line break, then gives the
    // picture's size and the limit in MB.
    QVERIFY2(message.startsWith(QStringLiteral("不能读取图片文件：") + photo + u'\n'), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("6000 × 6000")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("%1 MB").arg(QImageReader::allocationLimit())), qPrintable(message));

    // A picture within the limit is taken as it always was.
    QVERIFY(!RichDocIO::ReadPictureFile(writePicture(m_app->file(QStringLiteral("small.jpg")), "JPG", Qt::red)).isNull());
}

void TestResFJDoc::numberDocumentsOpenWholeAndSaveEqual_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("rows");
    // The two rows give a 400 x 2 table, and 3000 one-line numbers from 100001 to 103000.
    QTest::newRow("price table of 400 lots") << true << 400;
    QTest::newRow("3000 lot numbers, one a line") << false << 3000;
}

void TestResFJDoc::numberDocumentsOpenWholeAndSaveEqual()
{
    QFETCH(bool, table);
    QFETCH(int, rows);
    MessageRecorder messages;
    TAttachmentStore files(m_folder);
    const RichDoc stored = numberDocument(table, rows);
    const QString original = QStringLiteral("20250601090000.RVF");
    // Written straight to the folder, without the store, as a file that already exists when the
    // lot is opened.
    QVERIFY(RichDocIO::Save(QDir(m_folder).filePath(original), stored));
    const QString expected = shapeOf(stored);
    // Keeps the round trip on a document thousands of characters long rather than a short one.
    QVERIFY(expected.size() > 4000);

    QString shown;
    whenEditor([&shown](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        shown = shapeOf(*editor->document());
        QTest::mouseClick(Child<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
    });
    QString name = QStringLiteral("价目表"), file = original;
    QVERIFY(EditResFJDoc(5, name, file, files));
    QCOMPARE(messages.texts(), QStringList());
    // The editor showed the whole stored document, text and table shapes alike, without any
    // message.
    QCOMPARE(shown, expected);

    // The lot is saved: the new version replaces the old one, and holds all of it.
    files.Commit();
    // After Commit only the new version remains, and loading it gives the same shape as the
    // original.
    QCOMPARE(filesIn(m_folder), QStringList{file});
    RichDoc back;
    QCOMPARE(RichDocIO::Load(QDir(m_folder).filePath(file), back), RichDocStatus::Ok);
    QCOMPARE(shapeOf(back), expected);
}

void TestResFJDoc::unreadableFileIsNotOpened_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    RichDoc longWord;
    // One paragraph of 20000 letters, written in the stored format but beyond what the reader
    // accepts.
    longWord.html = QStringLiteral("<p>") + QString(20000, u'a') + QStringLiteral("</p>");
    QTest::newRow("beyond the limits") << RichDocIO::Write(longWord) << int(RichDocStatus::OverLimit);
    QTest::newRow("RTF of a word processor") << QByteArray("{\\rtf1 拍品说明}") << int(RichDocStatus::OtherFormat);
}

void TestResFJDoc::unreadableFileIsNotOpened()
{
    // Shown empty, the next save would put an empty document in its place.
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    MessageRecorder messages;
    TAttachmentStore files(m_folder);
    const QString original = QStringLiteral("20250601090000.RVF");
    // The bytes go straight into the folder, so the store holds no record of this file.
    QVERIFY(WriteFileAtomic(QDir(m_folder).filePath(original), bytes));

    bool shown = false;
    // The hook only records whether the dialog appears. If it did, the save click would replace
    // the file.
    WhenModal<TfrmResFJDocEdit>([&shown](TfrmResFJDocEdit* w) {
        shown = true;
        QTest::mouseClick(Child<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
    }, 300);
    QString name = QStringLiteral("说明"), file = original;
    QVERIFY(!EditResFJDoc(5, name, file, files));
    QVERIFY(!shown);
    // The one message is the text RichDocIO gives for the row's status, and `file` keeps the
    // original name.
    QCOMPARE(messages.texts(), QStringList{RichDocIO::NotOpenedMessage(RichDocStatus(status))});
    QCOMPARE(file, original);
    files.Commit();
    QCOMPARE(filesIn(m_folder), QStringList{original});
    // Even after Commit the original bytes are untouched.
    QCOMPARE(ReadAllBytes(QDir(m_folder).filePath(original)), bytes);
}

void TestResFJDoc::copyCopies()
{
    TAttachmentStore files(m_folder);
    // Preset to "before", so the final text proves the menu's copy action replaced the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    whenEditor([](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        editor->textEdit()->setPlainText(QStringLiteral("copied"));
        editor->textEdit()->selectAll();
        editor->popupMenu()->findChild<QAction*>(QStringLiteral("N1Copy"))->trigger();
        w->reject();
    });
    QString name, file;
    // The result is not checked; only the clipboard's contents matter.
    EditResFJDoc(-1, name, file, files);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copied"));
}

void TestResFJDoc::lotEditorAddsADocument()
{
    TfrmEditARes lot(-1, 1, QStringLiteral("P1"), false);
    int calls = 0;
    // Stands in for the document editor. It accepts only -1, the add case, and fills in a name and
    // file; any other id returns false, so editing changes nothing.
    lot.EditDocument = [&calls](int id, QString& name, QString& file, TAttachmentStore&, QWidget*) {
        ++calls;
        if (id != -1)
            return false;
        name = QStringLiteral("文档一");
        file = QStringLiteral("20260101000000.RVF");
        return true;
    };
    auto* add = Child<QPushButton>(lot, "cmdAddFJDoc");
    QVERIFY(add->isEnabled());
    add->click();
    QCOMPARE(calls, 1);
    QCOMPARE(lot.dsFJ().size(), 1);
    QCOMPARE(lot.dsFJ().first().FJType, 1);
    QCOMPARE(lot.dsFJ().first().FJName, QStringLiteral("文档一"));
    QCOMPARE(lot.dsFJ().first().FileName, QStringLiteral("20260101000000.RVF"));
    // "修改" on a document row opens the document editor, not the picture dialog.
    bool picture = false;
    // Records any call to the picture editor. After the edit click only EditDocument may have run
    // again, raising calls to 2.
    lot.EditPicture = [&picture](int, QString&, QString&, bool&, TAttachmentStore&, QWidget*, bool) {
        picture = true;
        return false;
    };
    Child<QPushButton>(lot, "cmdEditFJ")->click();
    QCOMPARE(calls, 2);
    QVERIFY(!picture);
}

QTEST_MAIN(TestResFJDoc)
#include "test_resfjdoc.moc"
