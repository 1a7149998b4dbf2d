// The program's rich-text document file: reading, writing, foreign files and broken archives.

#include "gbktext.h"
#include "richdoc.h"
#include "coretestsupport.h"

#include <zip.h>

#include <QGuiApplication>
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>

namespace {

QByteArray pngOf(const QColor& c, int w = 8, int h = 6)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return ImageBytes(img, "PNG");
}

// A ZIP archive with the given entries, built by hand for the broken cases.
QByteArray zipOf(const QList<QPair<QString, QByteArray>>& entries)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
    zip_source_keep(buffer);
    for (const auto& e : entries) {
        zip_source_t* src = zip_source_buffer(zip, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        zip_file_add(zip, e.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    }
    QByteArray out;
    if (zip_close(zip) == 0 && zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        out.resize(zip_source_tell(buffer));
        zip_source_seek(buffer, 0, SEEK_SET);
        zip_source_read(buffer, out.data(), zip_uint64_t(out.size()));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return out;
}

const QByteArray kManifest = R"({"format":"pm-richdoc","version":1,"background":""})";

} // namespace

class TestRichDoc : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEverything();
    void status_data();
    void status();
    void editorDocumentCollectsItsPictures();
    void failedSaveLeavesOldFile();
};

void TestRichDoc::roundTripKeepsEverything()
{
    RichDoc doc;
    doc.html = QStringLiteral("<html><body><p>成交确认书 <img src=\"images/seal.png\"/></p></body></html>");
    doc.images.insert(QStringLiteral("images/seal.png"), pngOf(Qt::red));
    doc.background = pngOf(Qt::yellow, 20, 30);
    doc.page.sizeMm = QSizeF(297, 420);
    doc.page.landscape = true;
    doc.page.marginsMm = QMarginsF(10, 12, 14, 16);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("7.RVF"));
    QVERIFY(RichDocIO::Save(file, doc));
    RichDoc back;
    QCOMPARE(RichDocIO::Load(file, back), RichDocStatus::Ok);
    QCOMPARE(back.html, doc.html);
    QCOMPARE(back.images, doc.images);
    QCOMPARE(back.background, doc.background);
    QCOMPARE(back.backgroundName, QStringLiteral("background.png"));
    QVERIFY(back.page == doc.page);
    QVERIFY(RichDocIO::IsRichDoc(ReadAllBytes(file)));

    // Into a text document: text, the picture as a resource, the background behind the text.
    QTextDocument td;
    RichDocIO::ToTextDocument(back, td);
    QVERIFY(td.toPlainText().contains(QStringLiteral("成交确认书")));
    const QVariant res = td.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/seal.png")));
    QCOMPARE(res.value<QImage>().size(), QSize(8, 6));
    QCOMPARE(td.rootFrame()->frameFormat().background().textureImage().size(), QSize(20, 30));
}

void TestRichDoc::status_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");
    QTest::newRow("RVF of the old program") << QByteArray("-8 1 4\r\n0 1 0\r\n") << int(RichDocStatus::OtherFormat);
    QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi hello}") << int(RichDocStatus::OtherFormat);
    QTest::newRow("empty file") << QByteArray() << int(RichDocStatus::OtherFormat);
    QTest::newRow("truncated zip") << QByteArray("PK\x03\x04garbage") << int(RichDocStatus::OtherFormat);
    QTest::newRow("zip of something else") << zipOf({{QStringLiteral("word/document.xml"), "<w/>"}})
                                           << int(RichDocStatus::OtherFormat);
    QTest::newRow("foreign manifest") << zipOf({{QStringLiteral("manifest.json"), R"({"format":"odt"})"},
                                                {QStringLiteral("content.html"), "<p/>"}})
                                      << int(RichDocStatus::OtherFormat);
    QTest::newRow("newer version") << zipOf({{QStringLiteral("manifest.json"), R"({"format":"pm-richdoc","version":9})"},
                                             {QStringLiteral("content.html"), "<p/>"}})
                                   << int(RichDocStatus::NewerVersion);
    QTest::newRow("no content") << zipOf({{QStringLiteral("manifest.json"), kManifest}}) << int(RichDocStatus::Damaged);
    QTest::newRow("background missing")
        << zipOf({{QStringLiteral("manifest.json"), R"({"format":"pm-richdoc","version":1,"background":"background.png"})"},
                  {QStringLiteral("content.html"), "<p/>"}})
        << int(RichDocStatus::Damaged);
    QTest::newRow("bad page settings") << zipOf({{QStringLiteral("manifest.json"), kManifest},
                                                 {QStringLiteral("content.html"), "<p/>"},
                                                 {QStringLiteral("page.json"), "[1,2"}})
                                       << int(RichDocStatus::Damaged);
    // Entries that would land outside the document are never taken as pictures.
    QTest::newRow("stray entries ignored") << zipOf({{QStringLiteral("manifest.json"), kManifest},
                                                     {QStringLiteral("content.html"), "<p>x</p>"},
                                                     {QStringLiteral("images/../../evil.png"), pngOf(Qt::red)},
                                                     {QStringLiteral("/abs.png"), pngOf(Qt::red)}})
                                           << int(RichDocStatus::Ok);
}

void TestRichDoc::status()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    RichDoc doc;
    doc.html = QStringLiteral("left over");
    QCOMPARE(int(RichDocIO::Read(bytes, doc)), expected);
    if (expected == int(RichDocStatus::Ok)) {
        QVERIFY(doc.images.isEmpty());
    } else {
        QVERIFY(doc.isEmpty());
        QVERIFY(!RichDocIO::StatusMessage(RichDocStatus(expected)).isEmpty());
    }
    RichDoc missing;
    QCOMPARE(RichDocIO::Load(QStringLiteral("/nonexistent/1.RVF"), missing), RichDocStatus::Missing);
}

void TestRichDoc::editorDocumentCollectsItsPictures()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("photo.png"));
    QVERIFY(WriteFileAtomic(picture, pngOf(Qt::blue, 12, 10)));

    QTextDocument td;
    QTextCursor c(&td);
    c.insertText(QStringLiteral("竞买资格确认书"));
    td.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem://seal")), QImage::fromData(pngOf(Qt::red)));
    QTextImageFormat seal;
    seal.setName(QStringLiteral("mem://seal"));
    c.insertImage(seal);
    QTextImageFormat fromFile;
    fromFile.setName(QUrl::fromLocalFile(picture).toString());
    c.insertImage(fromFile);
    c.insertImage(seal);   // the same picture twice is stored once

    RichDoc keep;
    keep.page.landscape = true;
    const RichDoc doc = RichDocIO::FromTextDocument(td, keep);
    QCOMPARE(doc.images.size(), 2);
    QVERIFY(doc.page.landscape);
    for (auto it = doc.images.cbegin(); it != doc.images.cend(); ++it) {
        QVERIFY(it.key().startsWith(QStringLiteral("images/")));
        QVERIFY(doc.html.contains(it.key()));
    }
    QVERIFY(!doc.html.contains(QStringLiteral("mem://")));
    QVERIFY(!doc.html.contains(picture));

    // Written, read back and shown: the pictures come along without the original files.
    RichDoc back;
    QCOMPARE(RichDocIO::Read(RichDocIO::Write(doc), back), RichDocStatus::Ok);
    QFile::remove(picture);
    QTextDocument shown;
    RichDocIO::ToTextDocument(back, shown);
    int pictures = 0;
    for (auto it = back.images.cbegin(); it != back.images.cend(); ++it)
        if (!shown.resource(QTextDocument::ImageResource, QUrl(it.key())).value<QImage>().isNull())
            ++pictures;
    QCOMPARE(pictures, 2);
    QVERIFY(shown.toPlainText().contains(QStringLiteral("竞买资格确认书")));
}

void TestRichDoc::failedSaveLeavesOldFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("3.RVF"));
    RichDoc first;
    first.html = QStringLiteral("<p>一</p>");
    QVERIFY(RichDocIO::Save(file, first));
    const QByteArray before = ReadAllBytes(file);
    RichDoc second;
    second.html = QStringLiteral("<p>二</p>");
    QVERIFY(!RichDocIO::Save(dir.filePath(QStringLiteral("no/such/folder/3.RVF")), second));
    QCOMPARE(ReadAllBytes(file), before);
}

QTEST_MAIN(TestRichDoc)
#include "test_richdoc.moc"
