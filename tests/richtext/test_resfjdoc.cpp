// Lot documents: the editor "拍品文档附件编辑" with its files going through the lot editor's
// attachment store, and the lot editor's "新增文档".

#include "attachmentstore.h"
#include "richdoc.h"
#include "richdoceditor.h"
#include "testsupport.h"
#include "uEditARes.h"
#include "uResFJDocEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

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
    auto queue = std::make_shared<QStringList>(pictures);
    WhenModal<TfrmResFJDocEdit>([act, queue](TfrmResFJDocEdit* w) {
        w->ChooseFile = [queue](QWidget*, const QString&, const QString&, const QString&) {
            return queue->isEmpty() ? QString() : queue->takeFirst();
        };
        act(w, Child<RichDocEditor>(*w, "RichDocEditor"));
    });
}

} // namespace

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
    void copyCopies();
    void lotEditorAddsADocument();

private:
    std::unique_ptr<TestAppDir> m_app;
    QString m_folder;
};

void TestResFJDoc::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_folder = m_app->file(QStringLiteral("DB/FJImage"));
    QVERIFY(QDir().mkpath(m_folder));
}

void TestResFJDoc::cleanup()
{
    m_app.reset();
}

void TestResFJDoc::newAndCancelWritesNoFile()
{
    TAttachmentStore files(m_folder);
    whenEditor([](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        QCOMPARE(w->windowTitle(), QStringLiteral("拍品文档附件编辑"));
        editor->textEdit()->setPlainText(QStringLiteral("不要保存"));
        Child<QLineEdit>(*w, "EditPath")->setText(QStringLiteral("说明"));
        Child<QPushButton>(*w, "cmdCancel")->click();
    });
    QString name, file;
    QVERIFY(!EditResFJDoc(-1, name, file, files));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{14}\\.RVF$")).match(file).hasMatch(), qPrintable(file));
    QVERIFY(filesIn(m_folder).isEmpty());
    QVERIFY(files.Added().isEmpty());
}

void TestResFJDoc::documentSurvivesSaveAndLoad()
{
    const QString picture = writePicture(m_app->file(QStringLiteral("pic.png")), "PNG", Qt::blue);
    const QString background = writePicture(m_app->file(QStringLiteral("bg.jpg")), "JPG", Qt::yellow, QSize(64, 48));
    TAttachmentStore files(m_folder);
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
    QCOMPARE(files.Added(), QStringList{QDir(m_folder).filePath(file)});

    RichDoc doc;
    QCOMPARE(RichDocIO::Load(QDir(m_folder).filePath(file), doc), RichDocStatus::Ok);
    QVERIFY(doc.html.contains(QStringLiteral("宗地位于城东")));
    QVERIFY(doc.html.contains(QStringLiteral("<table")));
    QCOMPARE(doc.images.size(), 1);
    QCOMPARE(QImage::fromData(doc.background).size(), QSize(64, 48));

    // Opened again as a stored attachment, everything is back.
    QString shown;
    bool table = false;
    QImage bg;
    whenEditor([&](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        shown = editor->document()->toPlainText();
        table = editor->document()->toHtml().contains(QStringLiteral("<table"));
        bg = editor->background();
        QCOMPARE(Child<QLineEdit>(*w, "EditPath")->text(), QStringLiteral("拍品说明"));
        Child<QPushButton>(*w, "cmdCancel")->click();
    });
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
    files.Commit();   // the lot was saved
    const QString first = file;

    whenEditor([](TfrmResFJDocEdit* w, RichDocEditor*) {
        Child<QLineEdit>(*w, "EditPath")->setText(QStringLiteral("新名"));
        Child<QPushButton>(*w, "cmdSave")->click();
    });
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
    const QString notAPicture = m_app->file(QStringLiteral("x.jpg"));
    QFile f(notAPicture);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no picture");
    f.close();
    bool stillOpen = false;
    QString before;
    QString after;
    whenEditor([&](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        editor->textEdit()->setPlainText(QStringLiteral("text"));
        before = editor->document()->toHtml();
        w->N1Click();
        after = editor->document()->toHtml();
        Child<QPushButton>(*w, "cmdSave")->click();
        stillOpen = w->isVisible();
        w->reject();
    }, {notAPicture});
    QString name, file;
    QVERIFY(!EditResFJDoc(-1, name, file, files));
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

void TestResFJDoc::copyCopies()
{
    TAttachmentStore files(m_folder);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    whenEditor([](TfrmResFJDocEdit* w, RichDocEditor* editor) {
        editor->textEdit()->setPlainText(QStringLiteral("copied"));
        editor->textEdit()->selectAll();
        editor->popupMenu()->findChild<QAction*>(QStringLiteral("N1Copy"))->trigger();
        w->reject();
    });
    QString name, file;
    EditResFJDoc(-1, name, file, files);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copied"));
}

void TestResFJDoc::lotEditorAddsADocument()
{
    TfrmEditARes lot(-1, 1, QStringLiteral("P1"), false);
    int calls = 0;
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
