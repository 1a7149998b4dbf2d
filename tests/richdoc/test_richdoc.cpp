// The program's rich-text document file: reading, writing, foreign files and broken archives.

#include "gbktext.h"
#include "richdoc.h"
#include "richdoccheck.h"
#include "coretestsupport.h"

#include <zip.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextTable>

namespace {

// Solid-colour PNG bytes; the 8×6 default is the size the round trip and display checks look for,
// and other callers pass their own size to tell pictures apart.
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
    // The archive is built in an empty in-memory buffer source; ZIP_TRUNCATE starts a new archive
    // instead of reading one from the buffer.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
    // Without this extra reference, zip_close would free the buffer along with the archive and the
    // finished bytes could not be read back below.
    zip_source_keep(buffer);
    for (const auto& e : entries) {
        // The last argument of 0 tells libzip not to free the caller's bytes, which belong to the
        // QByteArrays in `entries`.
        zip_source_t* src = zip_source_buffer(zip, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        zip_file_add(zip, e.first.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    }
    QByteArray out;
    // If closing or reopening the buffer fails, the result stays an empty array.
    if (zip_close(zip) == 0 && zip_source_open(buffer) == 0) {
        // The archive length comes from seeking to the end, then the buffer is rewound and read in
        // one call.
        zip_source_seek(buffer, 0, SEEK_END);
        out.resize(zip_source_tell(buffer));
        zip_source_seek(buffer, 0, SEEK_SET);
        zip_source_read(buffer, out.data(), zip_uint64_t(out.size()));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return out;
}

// The manifest of a version 1 document with a background field, used for every hand-built document
// that should pass the format check.
const QByteArray kManifest = R"({"format":"pm-richdoc","version":1,"background":""})";

QString fixture(const char* name)
{
    // Fixture files are looked up in the folder given by the PM_DOCUMENT_FIXTURES macro.
    return QStringLiteral(PM_DOCUMENT_FIXTURES "/") + QLatin1String(name);
}

// A document of ours with the given HTML and further entries.
QByteArray docOf(const QByteArray& html, const QList<QPair<QString, QByteArray>>& more = {})
{
    // Manifest first, content second, then the extra entries in the order given.
    return zipOf(QList<QPair<QString, QByteArray>>{{QStringLiteral("manifest.json"), kManifest},
                                                   {QStringLiteral("content.html"), html}}
                 + more);
}

// The archive with its content.html claiming `size` bytes uncompressed, as a bomb would claim.
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    // Rewrites the 4-byte uncompressed-size field of every header whose name is content.html; the
    // offsets passed are where the ZIP format puts the size, the name length and the name in each
    // kind of header.
    auto patch = [&](const char* signature, int sizeAt, int nameLengthAt, int nameAt) {
        // Each match of the signature is tried; the search resumes 4 bytes later so the same
        // header is not found again.
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4)) {
            // The name length is a little-endian 16-bit value: low byte first, high byte shifted
            // by 8.
            const int nameLength = uchar(zip[at + nameLengthAt]) | uchar(zip[at + nameLengthAt + 1]) << 8;
            if (zip.mid(at + nameAt, nameLength) != "content.html")
                continue;
            // The size is stored little-endian, so 100 becomes the bytes 0x64, 0, 0, 0.
            for (int b = 0; b < 4; ++b)
                zip[at + sizeAt + b] = char((size >> (8 * b)) & 0xff);
        }
    };
    patch("PK\x03\x04", 22, 26, 30);   // local header
    patch("PK\x01\x02", 24, 28, 46);   // central directory
    return zip;
}

// Entry names in archive index order, or an empty list if the file cannot be opened as a ZIP, so
// comparing two lists also compares entry order.
QStringList entryNames(const QString& file)
{
    QStringList names;
    if (zip_t* zip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, nullptr)) {
        for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
            names.append(QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0)));
        zip_discard(zip);
    }
    return names;
}

QByteArray repeated(const QByteArray& part, int times)
{
    return part.repeated(times);
}

// A two-column table of lot numbers and prices, as the editor stores it.
RichDoc numberTable(int rows)
{
    QTextDocument text;
    QTextCursor c(&text);
    QTextTable* table = c.insertTable(rows, 2);
    for (int row = 0; row < rows; ++row) {
        table->cellAt(row, 0).firstCursorPosition().insertText(QString::number(1001 + row));
        table->cellAt(row, 1).firstCursorPosition().insertText(QString::number(12.5 + row * 3.75, 'f', 2));
    }
    // The table goes through the same conversion the editor's documents take, so the HTML is what
    // the program itself writes.
    return RichDocIO::FromTextDocument(text);
}

} // namespace

// Each test with a _data slot runs once per row that slot adds, under the row's name.
class TestRichDoc : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsEverything();
    void status_data();
    void status();
    void editorDocumentCollectsItsPictures();
    void failedSaveLeavesOldFile();
    void documentWrittenBeforeLibzipOpens();
    void overLimitOpensEmpty_data();
    void overLimitOpensEmpty();
    void withinLimitsOpens_data();
    void withinLimitsOpens();
    void undecodablePictureIsNotTakenFromDisk();
};

// A full document with a picture, a background and non-default page settings must come back
// identical from disk.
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
    // The background bytes were set without a name, yet the loaded document names the entry
    // background.png.
    QCOMPARE(back.backgroundName, QStringLiteral("background.png"));
    QVERIFY(back.page == doc.page);
    QVERIFY(RichDocIO::IsRichDoc(ReadAllBytes(file)));

    // Into a text document: text, the picture as a resource, the background behind the text.
    QTextDocument td;
    RichDocIO::ToTextDocument(back, td);
    QVERIFY(td.toPlainText().contains(QStringLiteral("成交确认书")));
    const QVariant res = td.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/seal.png")));
    QCOMPARE(res.value<QImage>().size(), QSize(8, 6));
    // The background becomes the root frame's texture, recognisable by its 20×30 size.
    QCOMPARE(td.rootFrame()->frameFormat().background().textureImage().size(), QSize(20, 30));
}

void TestRichDoc::status_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");
    // Old-program RVF, RTF, empty input and non-document archives all count as another format, not
    // as damage.
    QTest::newRow("RVF of the old program") << QByteArray("-8 1 4\r\n0 1 0\r\n") << int(RichDocStatus::OtherFormat);
    QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi hello}") << int(RichDocStatus::OtherFormat);
    QTest::newRow("empty file") << QByteArray() << int(RichDocStatus::OtherFormat);
    QTest::newRow("truncated zip") << QByteArray("PK\x03\x04garbage") << int(RichDocStatus::OtherFormat);
    QTest::newRow("zip of something else") << zipOf({{QStringLiteral("word/document.xml"), "<w/>"}})
                                           << int(RichDocStatus::OtherFormat);
    QTest::newRow("foreign manifest") << zipOf({{QStringLiteral("manifest.json"), R"({"format":"odt"})"},
                                                {QStringLiteral("content.html"), "<p/>"}})
                                      << int(RichDocStatus::OtherFormat);
    // A version above the one supported is reported apart from foreign files.
    QTest::newRow("newer version") << zipOf({{QStringLiteral("manifest.json"), R"({"format":"pm-richdoc","version":9})"},
                                             {QStringLiteral("content.html"), "<p/>"}})
                                   << int(RichDocStatus::NewerVersion);
    // From here the manifest is ours, so a missing or broken part is Damaged.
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

// doc starts with left-over HTML so each failing row shows that Read leaves nothing behind from
// before.
void TestRichDoc::status()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    RichDoc doc;
    doc.html = QStringLiteral("left over");
    QCOMPARE(int(RichDocIO::Read(bytes, doc)), expected);
    // On success the only expected rows have no valid pictures, which covers the stray entries in
    // the last row being dropped.
    if (expected == int(RichDocStatus::Ok)) {
        QVERIFY(doc.images.isEmpty());
    } else {
        QVERIFY(doc.isEmpty());
        // Each failing status must come with a message for the user.
        QVERIFY(!RichDocIO::StatusMessage(RichDocStatus(expected)).isEmpty());
    }
    RichDoc missing;
    // Runs in every row, though it does not depend on the row's bytes.
    QCOMPARE(RichDocIO::Load(QStringLiteral("/nonexistent/1.RVF"), missing), RichDocStatus::Missing);
}

// An editor document points at pictures by memory resource and by file URL; conversion must copy
// both into the archive under images/.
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
    // With seal used twice and the file picture once, the conversion yields exactly 2 entries.
    c.insertImage(seal);   // the same picture twice is stored once

    RichDoc keep;
    keep.page.landscape = true;
    // keep carries page settings the text document does not hold, and the result must keep its
    // landscape flag.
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
    // The file picture is deleted before display, so a picture that shows could only have come
    // from the archive.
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

// Saving into a folder that does not exist must fail and leave the earlier file's bytes untouched.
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

// A fixture saved by an earlier writer must still load with every part, and saving it again must
// reproduce its entry order.
void TestRichDoc::documentWrittenBeforeLibzipOpens()
{
    const QString file = fixture("written-before-libzip.RVF");
    RichDoc doc;
    QCOMPARE(RichDocIO::Load(file, doc), RichDocStatus::Ok);
    QVERIFY(doc.html.contains(QStringLiteral("三室两厅")));
    QCOMPARE(QImage::fromData(doc.images.value(QStringLiteral("images/seal.png"))).size(), QSize(8, 6));
    QCOMPARE(doc.backgroundName, QStringLiteral("background.png"));
    QCOMPARE(QImage::fromData(doc.background).size(), QSize(20, 30));
    QCOMPARE(doc.page.sizeMm, QSizeF(297, 420));
    QVERIFY(doc.page.landscape);
    QCOMPARE(doc.page.marginsMm, QMarginsF(10, 12, 14, 16));

    // Saved again it has the same entries in the same order.
    QTemporaryDir dir;
    const QString again = dir.filePath(QStringLiteral("again.RVF"));
    QVERIFY(RichDocIO::Save(again, doc));
    QCOMPARE(entryNames(again), entryNames(file));
    RichDoc back;
    QCOMPARE(RichDocIO::Load(again, back), RichDocStatus::Ok);
    QCOMPARE(back.html, doc.html);
    QCOMPARE(back.images, doc.images);
    QCOMPARE(back.background, doc.background);
    QVERIFY(back.page == doc.page);
}

void TestRichDoc::overLimitOpensEmpty_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray png = pngOf(Qt::red);
    const QPair<QString, QByteArray> picture{QStringLiteral("images/a.png"), png};

    // The documents reported to crash or freeze the display, and pictures from outside.
    QTest::newRow("5000 nested tables") << ReadAllBytes(fixture("deep-tables.RVF"));
    QTest::newRow("20 nested tables") << ReadAllBytes(fixture("deep-tables-20.RVF"));
    QTest::newRow("20000 nested divs") << ReadAllBytes(fixture("deep-divs.RVF"));
    QTest::newRow("1 MB word") << ReadAllBytes(fixture("long-word.RVF"));
    QTest::newRow("picture by absolute path") << ReadAllBytes(fixture("outside-picture.RVF"));
    QTest::newRow("picture by file URL") << ReadAllBytes(fixture("outside-picture-url.RVF"));

    // 17 nested blocks are refused while 16 open; upper-case tags must count the same.
    QTest::newRow("17 nested blocks") << docOf(repeated("<div>", 17) + "x");
    QTest::newRow("upper-case tags") << docOf(repeated("<DIV>", 17) + "x");
    // 9 rounds of ul and li make 18 nested blocks.
    QTest::newRow("lists in list items") << docOf(repeated("<ul><li>", 9) + "x");
    QTest::newRow("deep inline nesting") << docOf("<p>" + repeated("<span>", 100) + "x</p>");
    QTest::newRow("word of 10001 characters") << docOf("<p>" + QByteArray(10001, 'a') + "</p>");
    // 2001 bold runs of 5 letters join into one word of 10005 characters, so tags inside a word do
    // not split it.
    QTest::newRow("word across inline tags") << docOf("<p>" + repeated("<b>aaaaa</b>", 2001) + "</p>");
    // 5001 pairs of a letter and a non-breaking space give 10002 characters with no breaking
    // point.
    QTest::newRow("word of non-breaking spaces") << docOf("<p>" + repeated("a&nbsp;", 5001) + "</p>");
    QTest::newRow("number of 10001 digits") << docOf("<p>" + QByteArray(10001, '7') + "</p>");
    QTest::newRow("numbers joined by non-breaking spaces") << docOf("<p>" + repeated("1&nbsp;", 5001) + "</p>");
    // Rows from here refer to pictures the archive does not hold, some named only through
    // character references, style rules or link elements.
    QTest::newRow("picture missing from the archive") << docOf(R"~(<img src="images/b.png">)~", {picture});
    QTest::newRow("picture beside the working folder") << docOf(R"~(<img src="a.png">)~", {picture});
    QTest::newRow("picture by data URL") << docOf(R"~(<img src="data:image/png;base64,iVBORw0KGgo=">)~");
    QTest::newRow("path spelt with references") << docOf(R"~(<img src="&#47;etc&#x2f;x.png">)~");
    QTest::newRow("reference we do not decode") << docOf(R"~(<img src="images/a&copy;.png">)~",
                                                        {{QStringLiteral("images/a&copy;.png"), png}});
    QTest::newRow("one good, one outside") << docOf(R"~(<img src="images/a.png"><img src='/tmp/x.png'>)~", {picture});
    QTest::newRow("unquoted outside picture") << docOf(R"~(<img src=/tmp/x.png>)~");
    QTest::newRow("space after the bracket") << docOf("x < table background=\"/tmp/x.png\"><tr><td>x</td></tr></table>");
    QTest::newRow("cell background") << docOf(R"~(<table><tr><td background="/tmp/x.png">x</td></tr></table>)~");
    QTest::newRow("style attribute") << docOf(R"~(<p style="background-image: url('/tmp/x.png')">x</p>)~");
    QTest::newRow("style sheet") << docOf("<style>p { background-image: url(/tmp/x.png) }</style><p>x</p>");
    QTest::newRow("style sheet in a comment") << docOf("<style><!-- p { background: url(/tmp/x.png) } --></style>");
    QTest::newRow("imported style sheet") << docOf(R"~(<style>@import "/tmp/x.css";</style><p>x</p>)~");
    QTest::newRow("linked style sheet") << docOf(R"~(<link rel="stylesheet" href="/tmp/x.css"><p>x</p>)~");

    // With a limit L, (L/3 + 1) × 3 bytes of "ab " exceed L by 1 to 3 bytes before any markup is
    // counted.
    QTest::newRow("content over 4 MB") << docOf(repeated("ab ", int(RichDocLimits::MaxContentBytes / 3) + 1));
    // 63 MB of one word in a small archive: refused by its declared size, and when the archive
    // hides that size, by what is inflated, never inflating more than the limit.
    const QByteArray bomb = docOf("<p>" + QByteArray(63 * 1024 * 1024, 'a') + "</p>");
    // The 63 MB word compresses into under 128 KB, so only the inflated size can reveal it.
    QVERIFY(bomb.size() < 128 * 1024);
    QTest::newRow("63 MB word") << bomb;
    // With the declared size forged to 100, or to exactly the limit, the reader can only stop at
    // the limit while inflating.
    QTest::newRow("63 MB word, size hidden") << withDeclaredSize(bomb, 100);
    QTest::newRow("63 MB word, size understated") << withDeclaredSize(bomb, quint32(RichDocLimits::MaxContentBytes));
}

void TestRichDoc::overLimitOpensEmpty()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!bytes.isEmpty());
    RichDoc doc;
    QString detail;
    // detail must explain which limit was hit.
    QCOMPARE(RichDocIO::Read(bytes, doc, &detail), RichDocStatus::OverLimit);
    QVERIFY(!detail.isEmpty());
    QVERIFY(doc.isEmpty());
    // A refused document is still recognised as ours, so it is not treated as a foreign file.
    QVERIFY(RichDocIO::IsRichDoc(bytes));
    QVERIFY(!RichDocIO::StatusMessage(RichDocStatus::OverLimit).isEmpty());

    // What a caller gets is shown the way the display shows it, and shows nothing.
    QTextDocument shown;
    RichDocIO::ToTextDocument(doc, shown);
    // Forcing a layout at a fixed width runs the display path that froze on such documents; the
    // empty result must finish and show no text.
    shown.setTextWidth(800);
    shown.documentLayout()->documentSize();
    QVERIFY(shown.toPlainText().isEmpty());
}

void TestRichDoc::withinLimitsOpens_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QPair<QString, QByteArray> picture{QStringLiteral("images/a.png"), pngOf(Qt::red)};

    // 32 opening div tags in all, but the depth returns to 0 after the first 16 close, so only the
    // depth may be counted.
    QTest::newRow("16 nested blocks") << docOf(repeated("<div>", 16) + "x" + repeated("</div>", 16) + repeated("<div>", 16) + "y");
    QTest::newRow("word of 10000 characters") << docOf("<p>" + QByteArray(10000, 'a') + "</p>");
    // 30000 copies of one Chinese character in one paragraph must open, although a Latin run of
    // 10001 letters is refused.
    QTest::newRow("long Chinese paragraph") << docOf("<p>" + QString(30000, QChar(0x62CD)).toUtf8() + "</p>");
    // Tags left unclosed or closed implicitly by the next one must not add up to a nesting depth
    // above 16.
    QTest::newRow("unclosed paragraphs") << docOf(repeated("<p>段落", 40));
    QTest::newRow("unclosed list items") << docOf("<ul>" + repeated("<li>x", 40) + "</ul>");
    QTest::newRow("cells closed by the next") << docOf("<table>" + repeated("<tr><td>a<td>b", 40) + "</table>");
    QTest::newRow("stray end tags") << docOf(repeated("</div></td></table>", 40) + "<p>x</p>");
    // Pictures the archive holds may be used by img, style attributes, unquoted table backgrounds
    // and style sheets, next to an ordinary web link.
    QTest::newRow("pictures of the archive")
        << docOf(R"~(<p style="background-image:url('images/a.png')"><img src="images/a.png"></p>)~"
                 R"~(<table background=images/a.png><tr><td>x</td></tr></table>)~"
                 R"~(<style>td { background: url(images/a.png) }</style><a href="https://example.org/">x</a>)~",
                 {picture});
    // With limit L, (L/3) × 3 + L % 3 bytes is exactly L; for L = 10 that is 3 × 3 + 1.
    QTest::newRow("content of exactly 4 MB")
        << docOf(repeated("ab ", int(RichDocLimits::MaxContentBytes / 3))
                 + QByteArray(RichDocLimits::MaxContentBytes % 3, 'c'));

    // Numbers are words of their own between blanks, line ends and cells, although Qt's line
    // breaking finds no break inside a run of digits and blanks.
    QTest::newRow("price table of 400 lots from the editor") << RichDocIO::Write(numberTable(400));
    QByteArray lines;
    // 3000 paragraphs, from "100001" to "103000".
    for (int lot = 1; lot <= 3000; ++lot)
        lines += "<p>" + QByteArray::number(100000 + lot) + "</p>\n";
    QTest::newRow("3000 lot numbers, a paragraph each") << docOf(lines);
    QByteArray breaks, blanks, tabs;
    // Lot 1 adds "1 12.50<br>" to breaks, "1 " to blanks and "1\t" to tabs.
    for (int lot = 1; lot <= 3000; ++lot) {
        breaks += QByteArray::number(lot) + " " + QByteArray::number(lot * 12.5, 'f', 2) + "<br>";
        blanks += QByteArray::number(lot) + " ";
        tabs += QByteArray::number(lot) + "\t";
    }
    QTest::newRow("numbers on lines of one paragraph") << docOf("<p>" + breaks + "</p>");
    // The numbers 1 to 3000 have 10893 digits, so with 3000 blanks the run is far above 10001
    // characters; each number must count as its own word.
    QTest::newRow("numbers between blanks") << docOf("<p>" + blanks + "</p>");
    QTest::newRow("numbers between tabs") << docOf("<pre>" + tabs + "</pre>");

    // Five tables in one another, as the editor writes them: within the nesting limit.
    QTextDocument nested;
    QTextCursor c(&nested);
    // Each pass puts a 1×1 table in the cell of the previous one and moves the cursor into the new
    // cell, so the text ends five tables deep.
    for (int i = 0; i < 5; ++i)
        c = QTextCursor(c.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition());
    c.insertText(QStringLiteral("最里层"));
    RichDoc doc;
    doc.html = nested.toHtml();
    QTest::newRow("five nested tables from the editor") << RichDocIO::Write(doc);
}

void TestRichDoc::withinLimitsOpens()
{
    QFETCH(QByteArray, bytes);
    RichDoc doc;
    QString detail;
    QCOMPARE(RichDocIO::Read(bytes, doc, &detail), RichDocStatus::Ok);
    QVERIFY2(detail.isEmpty(), qPrintable(detail));
    QVERIFY(!doc.html.isEmpty());
}

// The working folder holds a real 12×10 images/a.png while the archive's entry of that name is not
// a picture.
void TestRichDoc::undecodablePictureIsNotTakenFromDisk()
{
    // A picture the archive names but cannot show is not looked up in the working folder.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("images")));
    QVERIFY(WriteFileAtomic(dir.filePath(QStringLiteral("images/a.png")), pngOf(Qt::blue, 12, 10)));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));

    RichDoc doc;
    QCOMPARE(RichDocIO::Read(docOf(R"~(<p>x<img src="images/a.png"></p>)~",
                                   {{QStringLiteral("images/a.png"), "not a picture"}}),
                             doc),
             RichDocStatus::Ok);
    QTextDocument shown;
    RichDocIO::ToTextDocument(doc, shown);
    // Laying out makes the text document fetch its image resources, the step at which a lookup in
    // the working folder would happen.
    shown.documentLayout()->documentSize();
    const QVariant res = shown.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/a.png")));
    // The working folder is restored before the checks, since a failing QVERIFY returns at once.
    QDir::setCurrent(before);
    // Something is registered under the picture's name, but it must not be the 12×10 file from
    // disk.
    QVERIFY(res.isValid());
    QVERIFY(res.value<QPixmap>().size() != QSize(12, 10));
    QVERIFY(res.value<QImage>().size() != QSize(12, 10));
}

QTEST_MAIN(TestRichDoc)
#include "test_richdoc.moc"
