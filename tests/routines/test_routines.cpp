// Text, hex and scramble helpers, and the file, shell and network helpers.
#include "gbktext.h"
#include "sharedroutines.h"
#include "coretestsupport.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {

// Returns true only when the file opens and every byte is written. WriteOnly truncates an existing
// file first.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Receives the links the desktop would open, so no real program starts during the tests.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Links in the order they arrived. Tests clear the list before use and then check its count
    // and order.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices invokes this by the slot name given to setUrlHandler, so it must remain a
    // slot called open.
    void open(const QUrl& url) { urls.append(url); }
};

// m_urls is installed as the desktop handler for the whole run. Any slot that opens a document or
// link therefore records it in m_urls.urls instead of starting a program.
class TestRoutines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void cleanNumText_data();
    void cleanNumText();
    void padZeros();
    void allDigits_data();
    void allDigits();
    void mobileNumbers_data();
    void mobileNumbers();
    void countSubStr_data();
    void countSubStr();
    void findInStrings();
    void fileExtension_data();
    void fileExtension();
    void normalizeRect();

    void hexCoding();
    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void scrambleEveryByte();
    void scrambledFormOfAsciiStaysPrintable();
    void smsPasswordStorage();

    void copyFile();
    void copyFileFailureKeepsTarget();
    void deleteFilesInTree();
    void deleteFilesInTreeIgnoresEmptyPath();
    void bmpToJpeg();
    void bmpToJpegFailures();
    void delayKeepsProcessingEvents();
    void hostToIP();
    void shellOpenDocumentsAndLinks();
    void shellOpenStartsProgramWithoutShell();
    void openInBrowser();

private:
    UrlRecorder m_urls;
};

void TestRoutines::initTestCase()
{
    // Registers the handler for the four schemes ShellOpen and OpenInIE are checked against; any
    // other scheme would reach the real desktop.
    for (const char* scheme : {"file", "mailto", "http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
}

void TestRoutines::cleanupTestCase()
{
    // Removes the handlers so that QDesktopServices keeps no reference to m_urls once the test
    // object is destroyed.
    for (const char* scheme : {"file", "mailto", "http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestRoutines::cleanNumText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Blanks anywhere are removed, and so is a trailing point. A point with nothing or only 0
    // after it becomes 0.0, while .5 is left as it is.
    QTest::newRow("trailing point and blanks") << " 12.  " << "12";
    QTest::newRow("untouched mask") << "   .  " << "0.0";
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("blanks inside") << " 1 2.5" << "12.5";
    QTest::newRow("12.") << "12." << "12";
    QTest::newRow(".0") << " .0 " << "0.0";
    QTest::newRow("only blanks") << "     " << "0";
    QTest::newRow("decimals kept") << "0.50" << "0.50";
    QTest::newRow("leading point") << ".5" << ".5";
}

void TestRoutines::cleanNumText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CleanNumText(text), expected);
    // Whatever comes out must convert.
    bool ok = false;
    CleanNumText(text).toDouble(&ok);
    QVERIFY(ok);
}

void TestRoutines::padZeros()
{
    // Padding only lengthens: text already at or over the width comes back unchanged, and empty
    // text becomes all zeros.
    QCOMPARE(PadLeftZeros("42", 4), QString("0042"));
    QCOMPARE(PadLeftZeros("12345", 4), QString("12345"));
    QCOMPARE(PadLeftZeros("", 2), QString("00"));
    QCOMPARE(PadRightZeros("5", 3), QString("500"));
    QCOMPARE(PadRightZeros("5678", 3), QString("5678"));
}

void TestRoutines::allDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // One leading + or - is allowed, followed by ASCII digits only. A lone sign passes, but empty
    // text, a second sign and full-width digits fail.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("digits") << "0123456789" << true;
    QTest::newRow("plus") << "+12" << true;
    QTest::newRow("minus") << "-12" << true;
    QTest::newRow("lone sign") << "-" << true;
    QTest::newRow("two signs") << "+-1" << false;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("blank") << " 12" << false;
    QTest::newRow("point") << "1.5" << false;
    QTest::newRow("full-width digits") << "１２" << false;
}

void TestRoutines::allDigits()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsAllDigits(text), expected);
}

void TestRoutines::mobileNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // Exactly 11 ASCII digits from 13000000000 to 18999999999 pass after outer blanks are trimmed.
    // A sign or a blank inside fails.
    QTest::newRow("below range") << "12999999999" << false;
    QTest::newRow("above range") << "19000000000" << false;
    QTest::newRow("lowest with blanks") << " 13000000000 " << true;
    QTest::newRow("highest") << "18999999999" << true;
    QTest::newRow("10 digits") << "1380013800" << false;
    QTest::newRow("12 digits") << "138001380000" << false;
    QTest::newRow("letter") << "1380013800a" << false;
    QTest::newRow("signed") << "+1380013800" << false;
    QTest::newRow("blank inside") << "138 0013800" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRoutines::mobileNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsMobileNo(text), expected);
}

void TestRoutines::countSubStr_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Matches are counted case-sensitively and without overlap: "aa" occurs 2 times in "aaaa" and
    // once in "aaa". An empty pattern counts 0 instead of matching everywhere.
    QTest::newRow("stacked title") << "|" << "成交|金额|万元" << 2;
    QTest::newRow("no overlap") << "aa" << "aaaa" << 2;
    QTest::newRow("no overlap, odd") << "aa" << "aaa" << 1;
    QTest::newRow("empty pattern") << "" << "abc" << 0;
    QTest::newRow("empty text") << "x" << "" << 0;
    QTest::newRow("none") << "|" << "abc" << 0;
    QTest::newRow("with case") << "A" << "aAa" << 1;
}

void TestRoutines::countSubStr()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(CountSubStr(pattern, text), expected);
}

void TestRoutines::findInStrings()
{
    // With true, the first item starting with the text is found; with false, only an exact match
    // counts. Both are case-sensitive: "apr" misses "Apricot" but "Apr" finds it at index 1. An
    // empty list gives -1.
    const QStringList items = {"apple", "Apricot", "banana", "app"};
    QCOMPARE(FindInStrings(items, "app", true), 0);
    QCOMPARE(FindInStrings(items, "app", false), 3);
    QCOMPARE(FindInStrings(items, "apr", true), -1);
    QCOMPARE(FindInStrings(items, "Apr", true), 1);
    QCOMPARE(FindInStrings(items, "Apple", false), -1);
    QCOMPARE(FindInStrings(items, "cherry", true), -1);
    QCOMPARE(FindInStrings({}, "x", false), -1);
}

void TestRoutines::fileExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // A last path part with no dot is returned whole, and dots in folder names are ignored.
    // Backslash also separates path parts.
    QTest::newRow("photo.jpg") << "photo.jpg" << "jpg";
    QTest::newRow("a.b.c") << "a.b.c" << "c";
    QTest::newRow("windows path") << "C:\\x\\a.b.c.d" << "c.d";
    QTest::newRow("no dot") << "/home/u/readme" << "readme";
    QTest::newRow("dot in folder only") << "/srv/pics.v2/scan" << "scan";
    QTest::newRow("dot in folder and name") << "/srv/pics.v2/scan.PNG" << "PNG";
}

void TestRoutines::fileExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FileExtNoDot(path), expected);
}

void TestRoutines::normalizeRect()
{
    QRect r;
    // setCoords with left above right and top above bottom makes an inverted rectangle.
    // NormalizeRect swaps it into order, and a second call leaves it unchanged.
    r.setCoords(30, 40, 10, 5);
    NormalizeRect(r);
    QCOMPARE(r, QRect(QPoint(10, 5), QPoint(30, 40)));
    NormalizeRect(r);
    QCOMPARE(r, QRect(QPoint(10, 5), QPoint(30, 40)));

    // The four-integer form orders each pair on its own: top 9 and bottom 1 swap, while left and
    // right are already in order.
    int left = 5, top = 9, right = 20, bottom = 1;
    NormalizeRect(left, top, right, bottom);
    QCOMPARE(QList<int>({left, top, right, bottom}), QList<int>({5, 1, 20, 9}));
}

void TestRoutines::hexCoding()
{
    // Output uses upper-case pairs, and the second argument limits how many bytes are converted.
    // One Chinese character gives four hex digits.
    QCOMPARE(StrToHex(QByteArray("AB"), 2), QString("4142"));
    QCOMPARE(StrToHex(QByteArray("AB"), 1), QString("41"));
    QCOMPARE(StrToHex(QByteArray("\x00\xff", 2)), QString("00FF"));
    QCOMPARE(StrToHex(QString("拍")), QString("C5C4"));
    QCOMPARE(HexToStr("4142"), QString("AB"));
    QCOMPARE(HexToStr("4a4B"), QString("JK"));
    // Either case is read. An odd final digit is dropped, so "414" gives "A" and "A" gives
    // nothing. Any non-hex digit empties the whole result.
    QCOMPARE(HexToStr("A"), QString());
    QCOMPARE(HexToStr(""), QString());
    QCOMPARE(HexToStr("414"), QString("A"));
    QCOMPARE(HexToStr("4G41"), QString());
    QCOMPARE(HexDigitValue(u'f'), 15);
    QCOMPARE(HexDigitValue(u'g'), -1);
    const QString text = "拍卖行 Tavorin 2024!";
    // The round trip must restore Chinese, ASCII letters, blanks and punctuation together.
    QCOMPARE(HexToStr(StrToHex(text)), text);
}

void TestRoutines::scrambleRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    // Rows cover empty text, odd and even lengths, and Chinese text whose byte count is odd.
    QTest::newRow("empty") << "";
    QTest::newRow("one character") << "A";
    QTest::newRow("odd length") << "admin12";
    QTest::newRow("even length") << "Admin123";
    QTest::newRow("whole table") << "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QTest::newRow("chinese") << "拍卖行密码2024";
    QTest::newRow("chinese odd bytes") << "密码X";
    QTest::newRow("symbols") << "p@ss w0rd!#";
}

void TestRoutines::scrambleRoundTrip()
{
    QFETCH(QString, text);
    const QString scrambled = ScrambleText(text);
    QCOMPARE(UnscrambleText(scrambled), text);
    // Only longer inputs must change. A lone character outside the scramble table has no partner
    // to swap with and can come back as it was.
    if (text.size() > 1)
        QVERIFY(scrambled != text);
}

void TestRoutines::scrambleEveryByte()
{
    // All 256 byte values must survive a round trip. The 255-byte copy leaves the last byte
    // without a partner.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QCOMPARE(UnscrambleText(ScrambleText(all)), all);
    QCOMPARE(UnscrambleText(ScrambleText(all.left(255))), all.left(255));
    // Bytes 0 and 1 swap, then 2 and 3; an odd last byte stays where it is.
    QCOMPARE(SwapCharPairs("abcde"), QByteArray("badce"));
    // Scrambling each digit and capital alone (no neighbour to swap with) shows the table:
    // every one of them changes, and no two share a scrambled form.
    QSet<char> seen;
    for (char c : QByteArray("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        const QByteArray s = ScrambleText(QByteArray(1, c));
        QVERIFY(s.at(0) != c);
        QVERIFY(!seen.contains(s.at(0)));
        seen.insert(s.at(0));
    }
    // Lower-case letters and '-' lie outside the table, so only the pair swap applies: "a-"
    // becomes "-a" and "z" stays.
    QCOMPARE(ScrambleText(QByteArray("a-z")), QByteArray("-az"));
}

void TestRoutines::scrambledFormOfAsciiStaysPrintable()
{
    // Printable ASCII scrambles to printable ASCII of the same length, 11 characters in and 11
    // out.
    const QString scrambled = ScrambleText(QString("Secret-99 x"));
    for (QChar c : scrambled)
        QVERIFY(c.unicode() >= 0x20 && c.unicode() < 0x7F);
    QCOMPARE(scrambled.size(), 11);
}

void TestRoutines::smsPasswordStorage()
{
    // Stored as the scramble of the hex of the password, read back the other way round.
    const QString password = "短信pw#2024";
    // Hex digits are 0-9 and A-F, all inside the scramble table, so the stored form holds only
    // digits and capitals.
    const QString stored = ScrambleText(StrToHex(password));
    for (QChar c : stored)
        QVERIFY(c.isDigit() || (c >= u'A' && c <= u'Z'));
    QCOMPARE(HexToStr(UnscrambleText(stored)), password);
}

void TestRoutines::copyFile()
{
    QTemporaryDir dir;
    QByteArray bytes;
    // i * 7 wraps in char, so the 200000 bytes cycle through many values. The source name contains
    // Chinese characters and a blank.
    for (int i = 0; i < 200000; ++i)
        bytes.append(char(i * 7));
    const QString source = dir.filePath("图片 1.jpg");
    const QString target = dir.filePath("copy.jpg");
    QVERIFY(writeFile(source, bytes));
    QVERIFY(writeFile(target, QByteArray(500000, 'x')));   // a longer old file is replaced whole

    QString error;
    QVERIFY2(CopyFileByStream(source, target, &error), qPrintable(error));
    QCOMPARE(ReadAllBytes(target), bytes);
    QCOMPARE(ReadAllBytes(source), bytes);

    // Copying a file onto itself must not empty it.
    QVERIFY(CopyFileByStream(source, source));
    QCOMPARE(ReadAllBytes(source), bytes);
}

void TestRoutines::copyFileFailureKeepsTarget()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("keep.txt");
    QVERIFY(writeFile(target, "old"));
    QString error;
    // A missing source fails with a non-empty error message and leaves the target's old content.
    QVERIFY(!CopyFileByStream(dir.filePath("missing.txt"), target, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(ReadAllBytes(target), QByteArray("old"));

    // A directory as the source also fails without touching the target.
    QVERIFY(!CopyFileByStream(dir.path(), target));
    QCOMPARE(ReadAllBytes(target), QByteArray("old"));

    // A target in a missing folder fails, and no partial file appears beside keep.txt.
    QVERIFY(!CopyFileByStream(target, dir.filePath("no/such/folder/x.txt"), &error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.txt"});
}

void TestRoutines::deleteFilesInTree()
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    QDir root(dir.path());
    // The tree holds nested and hidden folders, hidden files, a file outside the tree and two
    // symbolic links pointing into another temporary directory.
    QVERIFY(root.mkpath("tree/sub/deeper"));
    QVERIFY(root.mkpath("tree/.hiddenfolder"));
    QVERIFY(writeFile(dir.filePath("tree/a.RVF"), "a"));
    QVERIFY(writeFile(dir.filePath("tree/.hidden"), "h"));
    QVERIFY(writeFile(dir.filePath("tree/sub/b.jpg"), "b"));
    QVERIFY(writeFile(dir.filePath("tree/sub/deeper/c"), "c"));
    QVERIFY(writeFile(dir.filePath("tree/.hiddenfolder/d"), "d"));
    QVERIFY(writeFile(dir.filePath("beside.txt"), "keep"));
    QVERIFY(writeFile(outside.filePath("target.txt"), "outside"));
    QVERIFY(QFile::link(outside.filePath("target.txt"), dir.filePath("tree/sub/link.txt")));
    QVERIFY(QFile::link(outside.path(), dir.filePath("tree/linkedfolder")));

    // The path is passed with a trailing slash.
    DeleteFilesInTree(dir.filePath("tree") + "/");

    // After the call no file of any kind may remain under tree, including hidden and system files,
    // while the folders themselves survive.
    QDirIterator left(dir.filePath("tree"), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    QStringList remaining;
    while (left.hasNext())
        remaining << left.next();
    QVERIFY2(remaining.isEmpty(), qPrintable(remaining.join(", ")));
    QVERIFY(QDir(dir.filePath("tree/sub/deeper")).exists());
    QVERIFY(QDir(dir.filePath("tree/.hiddenfolder")).exists());
    QCOMPARE(ReadAllBytes(dir.filePath("beside.txt")), QByteArray("keep"));
    // Links are removed as links; what they point to stays.
    QCOMPARE(ReadAllBytes(outside.filePath("target.txt")), QByteArray("outside"));
}

void TestRoutines::deleteFilesInTreeIgnoresEmptyPath()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("precious.txt"), "x"));
    // The temporary directory is made current, so an empty or blank path that fell back to the
    // current directory would delete precious.txt. The old current directory is restored before
    // the check.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    DeleteFilesInTree(QString());
    DeleteFilesInTree("  ");
    QDir::setCurrent(previous);
    QVERIFY(QFile::exists(dir.filePath("precious.txt")));
    // A folder that does not exist is simply ignored.
    DeleteFilesInTree(dir.filePath("does-not-exist/"));
}

void TestRoutines::bmpToJpeg()
{
    QTemporaryDir dir;
    // The left half is blue and the right half red. Lossy JPEG shifts colours, so the checks use
    // loose bounds at points well inside each half.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 48; ++y)
            image.setPixelColor(x, y, QColor(20, 40, 220));
    const QString bmp = dir.filePath("scan.BMP");
    QVERIFY(image.save(bmp, "BMP"));
    const QString jpeg = dir.filePath("scan.JPG");
    QVERIFY(writeFile(jpeg, "old"));   // an existing target is replaced

    QVERIFY(BmpFileToJpegFile(bmp, jpeg));
    QImageReader reader(jpeg);
    // format() checks that the written content is JPEG, not merely that the file name ends in JPG.
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage back = reader.read();
    QCOMPARE(back.size(), QSize(64, 48));
    const QColor left = back.pixelColor(8, 24), right = back.pixelColor(56, 24);
    QVERIFY(left.blue() > 180 && left.red() < 60);
    QVERIFY(right.red() > 160 && right.blue() < 70);
}

void TestRoutines::bmpToJpegFailures()
{
    QTemporaryDir dir;
    const QString jpeg = dir.filePath("out.JPG");
    QVERIFY(writeFile(jpeg, "previous"));
    // A missing source fails, as does a file that starts with BM but is not a bitmap. Neither
    // failure touches the existing target.
    QVERIFY(!BmpFileToJpegFile(dir.filePath("missing.BMP"), jpeg));
    QVERIFY(writeFile(dir.filePath("broken.BMP"), "BM this is not a bitmap"));
    QVERIFY(!BmpFileToJpegFile(dir.filePath("broken.BMP"), jpeg));
    QCOMPARE(ReadAllBytes(jpeg), QByteArray("previous"));

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(dir.filePath("ok.BMP"), "BMP"));
    // A valid bitmap still fails when the target folder does not exist.
    QVERIFY(!BmpFileToJpegFile(dir.filePath("ok.BMP"), dir.filePath("no/folder/out.JPG")));
}

void TestRoutines::delayKeepsProcessingEvents()
{
    bool fired = false;
    // The 20 ms timer can fire only if DelayMs keeps running the event loop while it waits. The
    // 2000 ms bound catches a delay far longer than asked.
    QTimer::singleShot(20, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    DelayMs(150);
    QVERIFY(clock.elapsed() > 150 - 1);   // "more than" on a millisecond clock
    QVERIFY(fired);
    QVERIFY(clock.elapsed() < 2000);
}

void TestRoutines::hostToIP()
{
    // Names resolve to dotted IPv4, a literal address passes through, and empty text gives an
    // empty result.
    QCOMPARE(HostToIP("localhost"), QString("127.0.0.1"));
    QCOMPARE(HostToIP("127.0.0.1"), QString("127.0.0.1"));
    QCOMPARE(HostToIP(""), QString());
    QElapsedTimer clock;
    clock.start();
    // The .invalid domain never resolves. With a 1500 ms limit the call must return empty well
    // inside 5 seconds.
    QCOMPARE(HostToIP("no-such-host.invalid", 1500), QString());
    QVERIFY(clock.elapsed() < 5000);
}

void TestRoutines::shellOpenDocumentsAndLinks()
{
    QTemporaryDir dir;
    m_urls.urls.clear();
    const QString doc = dir.filePath("使用说明.doc");
    QVERIFY(writeFile(doc, "document"));
    // A document and a folder reach the handler as file URLs. The mailto scheme arrives
    // lower-cased, as QUrl stores schemes.
    QVERIFY(ShellOpen(doc));
    QVERIFY(ShellOpen(dir.path()));
    QVERIFY(ShellOpen("MailTo:support@example.com"));

    // A document that happens to carry the executable bit is opened, never run.
    const QString marked = dir.filePath("notes.txt");
    QVERIFY(writeFile(marked, "echo should not run > ran.txt\n"));
    QVERIFY(QFile::setPermissions(marked, QFile::permissions(marked) | QFile::ExeOwner));
    QVERIFY(ShellOpen(marked));

    QCOMPARE(m_urls.urls.size(), 4);
    QCOMPARE(m_urls.urls.at(0), QUrl::fromLocalFile(doc));
    QCOMPARE(m_urls.urls.at(1), QUrl::fromLocalFile(dir.path()));
    QCOMPARE(m_urls.urls.at(2).scheme(), QString("mailto"));
    QCOMPARE(m_urls.urls.at(2).path(), QString("support@example.com"));
    QCOMPARE(m_urls.urls.at(3), QUrl::fromLocalFile(marked));
    QVERIFY(!QFile::exists(dir.filePath("ran.txt")));

    // A missing file and empty text return false without reaching the handler, so the count stays
    // at 4.
    QVERIFY(!ShellOpen(dir.filePath("missing.doc")));
    QVERIFY(!ShellOpen(""));
    QCOMPARE(m_urls.urls.size(), 4);
}

void TestRoutines::shellOpenStartsProgramWithoutShell()
{
    QTemporaryDir dir;
    const QString script = dir.filePath("updater");
    const QString out = dir.filePath("args.txt");
    // The script writes its arguments, each followed by |, to a temporary file and then moves it
    // into place. The result file therefore appears only once complete, and the wait below never
    // sees a partial write.
    QVERIFY(writeFile(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + out.toUtf8() + ".tmp\"\n"
                              "mv \"" + out.toUtf8() + ".tmp\" \"" + out.toUtf8() + "\"\n"));
    QVERIFY(QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner));

    // The argument text mixes double quotes, a command substitution and a semicolon. It is split
    // on blanks, with double quotes keeping "two words" together.
    QVERIFY(ShellOpen(script, "\"two words\" plain $(touch pwned) ;rm"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
    // Each argument arrives as written: nothing was expanded or run by a shell.
    QCOMPARE(ReadAllBytes(out), QByteArray("two words|plain|$(touch|pwned)|;rm|"));
    // The command substitution was passed as text and never run.
    QVERIFY(!QFile::exists(dir.filePath("pwned")));
}

void TestRoutines::openInBrowser()
{
    QTemporaryDir dir;
    m_urls.urls.clear();
    const QString page = dir.filePath("Help.htm");
    QVERIFY(writeFile(page, "<html></html>"));
    // A web link is handed over as given and a local page as a file URL, both to the recorded
    // handler.
    QVERIFY(OpenInIE("https://www.example.com/about"));
    QVERIFY(OpenInIE(page));
    QCOMPARE(m_urls.urls.size(), 2);
    QCOMPARE(m_urls.urls.at(0), QUrl("https://www.example.com/about"));
    QCOMPARE(m_urls.urls.at(1), QUrl::fromLocalFile(page));
}

QTEST_MAIN(TestRoutines)
#include "test_routines.moc"
