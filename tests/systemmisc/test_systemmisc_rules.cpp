// Rules of the update check, the themes, the advert slideshow and the BMP conversion, without
// windows. The update list is fetched from a real HTTP server on the loopback interface.
#include "bmpconvert.h"
#include "gbktext.h"
#include "localhttpserver.h"
#include "slideshow.h"
#include "themes.h"
#include "updatecheck.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates the parent folders first, because the theme, help and subfolder files go into a fresh
// temporary folder.
bool WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).path());
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// content.
QByteArray Bytes(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBmp(const QString& fileName, const QSize& size, const QColor& colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img.save(fileName, "BMP");
}

// How much of the new picture a frame shows: covered share of the area times its opacity,
// sampled on a grid of cell centres.
double Shown(const TTransitionFrame& f, int grid = 24)
{
    int covered = 0;
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x)
            covered += f.Shows(QPointF((x + 0.5) / grid, (y + 0.5) / grid)) ? 1 : 0;
    return double(covered) / (grid * grid) * f.opacity;
}

} // namespace

// Runs without a GUI. The update, theme, slideshow and conversion functions are called directly on
// temporary folders.
class TestSystemMiscRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void newerUpdateFiles_data();
    void newerUpdateFiles();
    void updateAddresses();
    void updateSettings();
    void fetchFromLocalServer();
    void fetchFailuresAreReported_data();
    void fetchFailuresAreReported();
    void updaterStartsOnlyWhenPresent();

    void themeCopiesBothFilesOrNothing();
    void themeFailingHalfwayPutsTheSkinBack();

    void advertPictureList_data();
    void advertPictureList();
    void advertSequenceAndPlacement();
    void lastAdvertFolderRoundTrip();
    void everyTransitionRunsFromOldToNew();

    void bmpConversion();

private:
    // Started once. Requests from every case pile up in one list, so cases compare counts against
    // a snapshot.
    LocalHttpServer m_server;
};

void TestSystemMiscRules::initTestCase()
{
    QVERIFY(m_server.start());
}

void TestSystemMiscRules::newerUpdateFiles_data()
{
    // content is the raw update list, installed is the installed stamp, and newer holds the
    // expected names in order.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QStringList>("newer");

    // A file is offered only when its stamp is greater than the installed one; an equal stamp is
    // not enough.
    QTest::newRow("equal stamps offer nothing")
        << QByteArray("2026010101PMMain.exe\r\n2026010101Help.htm\r\n") << "2026010101" << QStringList();
    QTest::newRow("older stamps offer nothing") << QByteArray("2025121212PMMain.exe\r\n") << "2026010101"
                                                << QStringList();
    // Taken from the last line up, each name once.
    QTest::newRow("one newer version with three files")
        << QByteArray("2026010101Old.exe\r\n2026020202PMMain.exe\r\n2026020202Help.htm\r\n2026020202Skin1.skn\r\n")
        << "2026010101" << QStringList{"Skin1.skn", "Help.htm", "PMMain.exe"};
    // Read from the bottom, Help.htm and then PMMain.exe at 2026030303 are taken. The older
    // PMMain.exe line repeats a name already taken and is dropped.
    QTest::newRow("a name in two newer versions counts once")
        << QByteArray("2026020202PMMain.exe\n2026030303PMMain.exe\n2026030303Help.htm\n") << "2026010101"
        << QStringList{"Help.htm", "PMMain.exe"};
    // The blank line yields no file. Both named lines count as newer here.
    QTest::newRow("no installed stamp: every stamp is newer")
        << QByteArray("0000000000a.exe\r\n\r\n2026010101b.exe\r\n") << "" << QStringList{"b.exe", "a.exe"};
    // These lines have 8, 10 and 4 characters, so none has a name after the 10-character stamp.
    QTest::newRow("short lines name no file")
        << QByteArray("20260202\r\n2026020202\r\n2026\r\n") << "2026010101" << QStringList();
    // A bare LF, a bare CR and a missing final line end each end a line.
    QTest::newRow("LF and CR ends") << QByteArray("2026020202a.exe\n2026020202b.exe\r2026020202c.exe")
                                    << "2026010101" << QStringList{"c.exe", "b.exe", "a.exe"};
    // Stamps need not be digits. "2026-01-02" is greater than "2026-01-01" byte for byte, while
    // the equal stamp is left out.
    QTest::newRow("stamps compare byte for byte")
        << QByteArray("2026-01-02x.exe\r\n2026-01-01y.exe\r\n") << "2026-01-01" << QStringList{"x.exe"};
    // The name is stored in GBK and comes back as the same Unicode text.
    QTest::newRow("GBK names") << QByteArray("2026020202") + ToGbk(QStringLiteral("升级说明.txt")) + "\r\n"
                               << "2026010101" << QStringList{QStringLiteral("升级说明.txt")};
}

void TestSystemMiscRules::newerUpdateFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, installed);
    QFETCH(QStringList, newer);
    const QList<QByteArray> lines = UpdateListLines(content);
    // UpdateListLines must strip every CR and LF. A failing line is printed as the message.
    for (const QByteArray& line : lines)
        QVERIFY2(!line.contains('\r') && !line.contains('\n'), line.constData());
    QCOMPARE(NewerUpdateFiles(lines, installed), newer);
}

void TestSystemMiscRules::updateAddresses()
{
    // The base may end with a slash or not; either way the folder and UpdateCnt.txt are joined
    // with one slash.
    QCOMPARE(UpdateListAddress("https://updates.example.org/", "PMUpdateFiles").toString(),
             QStringLiteral("https://updates.example.org/PMUpdateFiles/UpdateCnt.txt"));
    QCOMPARE(UpdateListAddress("https://updates.example.org/pm", "PMUpdateFilesYD").toString(),
             QStringLiteral("https://updates.example.org/pm/PMUpdateFilesYD/UpdateCnt.txt"));

    // HTTPS passes. HTTP passes only when plain HTTP is allowed. Any other scheme, and an HTTPS
    // address without a host, is refused.
    const struct {
        const char* address;
        bool plainAllowed;
        bool allowed;
    } cases[] = {{"https://u.example.org/x", false, true},  {"http://u.example.org/x", false, false},
                 {"http://u.example.org/x", true, true},    {"ftp://u.example.org/x", true, false},
                 {"file:///etc/passwd", true, false},       {"https:///nohost", true, false}};
    for (const auto& c : cases)
        QVERIFY2(UpdateAddressAllowed(QUrl(QString::fromLatin1(c.address)), c.plainAllowed) == c.allowed, c.address);
}

void TestSystemMiscRules::updateSettings()
{
    QTemporaryDir dir;
    // No address is built in: without the file no server is asked.
    TUpdateSettings s = ReadUpdateSettings(dir.path());
    QCOMPARE(s.BaseURL, QString());
    // A missing base gives nullopt rather than an empty string, and that is what lets callers skip
    // asking a server.
    QCOMPARE(UpdateBaseAddress(dir.path()), std::nullopt);
    QVERIFY(!s.AllowPlainHttp);
    QCOMPARE(s.Updater, DefaultUpdaterName);

    QVERIFY(WriteBytes(dir.filePath("Update.ini"),
                       "[Update]\r\nBaseURL=http://127.0.0.1:8080\r\nAllowPlainHttp=1\r\nUpdater=tools/upd\r\n"));
    s = ReadUpdateSettings(dir.path());
    QCOMPARE(s.BaseURL, QStringLiteral("http://127.0.0.1:8080"));
    QCOMPARE(UpdateBaseAddress(dir.path()), std::optional<QString>(QStringLiteral("http://127.0.0.1:8080")));
    QVERIFY(s.AllowPlainHttp);
    // A relative updater path is resolved against the program folder.
    QCOMPARE(UpdaterPath(dir.path(), s.Updater), QDir(dir.path()).filePath("tools/upd"));
}

void TestSystemMiscRules::fetchFromLocalServer()
{
    const QByteArray list = "2026010101PMMain.exe\r\n2026020202Help.htm\r\n";
    m_server.put("/PMUpdateFiles/UpdateCnt.txt", list);

    TUpdateListFetcher fetcher;
    QSignalSpy fetched(&fetcher, &TUpdateListFetcher::Fetched);
    QSignalSpy failed(&fetcher, &TUpdateListFetcher::Failed);
    // A plain-HTTP server is refused unless the settings allow it: nothing is even asked.
    const int before = int(m_server.requests.size());
    // With plain HTTP not allowed, Start refuses an http address. The 50 ms wait and the unchanged
    // count show that no request was sent.
    QVERIFY(!fetcher.Start(UpdateListAddress(m_server.base(), "PMUpdateFiles"), false));
    QTest::qWait(50);
    QCOMPARE(int(m_server.requests.size()), before);

    QVERIFY(fetcher.Start(UpdateListAddress(m_server.base(), "PMUpdateFiles"), true));
    QVERIFY(fetched.wait(5000));
    // The first argument of Fetched is the response body, byte for byte.
    QCOMPARE(fetched.first().first().toByteArray(), list);
    QVERIFY(failed.isEmpty());
    QCOMPARE(m_server.requests.last(), QStringLiteral("/PMUpdateFiles/UpdateCnt.txt"));
}

void TestSystemMiscRules::fetchFailuresAreReported_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("timeoutMs");

    // "%SERVER%" is replaced by the local server's base address when the row runs, so this row
    // asks for a path the server does not serve.
    QTest::newRow("404") << "%SERVER%/missing" << 5000;
    // A port that was free a moment ago and has nobody listening.
    QTcpServer probe;
    // Listening on port 0 takes a free port. Closing the probe leaves that port with nobody
    // listening.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:%1").arg(closedPort) << 5000;
    // The .invalid top-level domain never resolves. A failed name lookup can take longer, hence
    // the larger time-out.
    QTest::newRow("unknown host") << "http://pm-update.invalid" << 15000;
    // The server accepts this path but never answers, so only the fetcher's own 300 ms time-out
    // can end the request.
    QTest::newRow("no answer within the time-out") << "%SERVER%/silent" << 300;
}

void TestSystemMiscRules::fetchFailuresAreReported()
{
    QFETCH(QString, base);
    QFETCH(int, timeoutMs);
    base.replace("%SERVER%", m_server.base());
    m_server.silentOn("/silent/PMUpdateFiles/UpdateCnt.txt");

    TUpdateListFetcher fetcher;
    QSignalSpy fetched(&fetcher, &TUpdateListFetcher::Fetched);
    QSignalSpy failed(&fetcher, &TUpdateListFetcher::Failed);
    QElapsedTimer clock;
    clock.start();
    // The third argument is the fetcher's time-out in milliseconds.
    QVERIFY(fetcher.Start(UpdateListAddress(base, "PMUpdateFiles"), true, timeoutMs));
    QVERIFY(failed.wait(timeoutMs + 5000));
    QVERIFY(fetched.isEmpty());
    QVERIFY(!fetcher.Running());
    // For the silent row, the failure must come within 3300 ms, so the given time-out is what ends
    // the request.
    QVERIFY(clock.elapsed() < timeoutMs + 3000);
}

void TestSystemMiscRules::updaterStartsOnlyWhenPresent()
{
    QTemporaryDir app;
    QString error;
    // A missing updater gives false and an error text naming the updater.
    QVERIFY(!StartUpdater(app.path(), DefaultUpdaterName, &error));
    QVERIFY(error.contains(DefaultUpdaterName));

    // A file that is not executable is not started either.
    const QString updater = QDir(app.path()).filePath(DefaultUpdaterName);
    QVERIFY(WriteBytes(updater, "#!/bin/sh\npwd > started.txt\n"));
    // The file exists but has no execute bit, so it is not started. The error argument may be
    // omitted.
    QVERIFY(!StartUpdater(app.path(), DefaultUpdaterName));

    QVERIFY(QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(StartUpdater(app.path(), DefaultUpdaterName, &error));
    // It runs in the program folder.
    const QString marker = QDir(app.path()).filePath("started.txt");
    // The shell creates the file before pwd writes to it, so the wait is for a non-zero size
    // rather than for the file to exist.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(marker).size() > 0, 5000);
    // Both paths are made canonical, because the temporary folder may be reached through a
    // symbolic link.
    QCOMPARE(QDir(QString::fromLocal8Bit(Bytes(marker)).trimmed()).canonicalPath(), QDir(app.path()).canonicalPath());
}

void TestSystemMiscRules::themeCopiesBothFilesOrNothing()
{
    QTemporaryDir app;
    const QString a = app.path() + u'/';
    for (int n = 1; n <= ThemeCount; ++n) {
        QVERIFY(WriteBytes(ThemeSkinFile(a, n), "QWidget { color: #00000" + QByteArray::number(n) + "; }"));
        QVERIFY(WriteBytes(ThemeBackFile(a, n), "BM picture " + QByteArray::number(n)));
    }
    QVERIFY(WriteBytes(ActiveSkinFile(a), "active skin"));
    QVERIFY(WriteBytes(ActiveBackFile(a), "active back"));

    // ActivateTheme returns a Status that converts to true on success and carries error() on
    // failure.
    QVERIFY(ActivateTheme(a, 2));
    QCOMPARE(Bytes(ActiveSkinFile(a)), Bytes(ThemeSkinFile(a, 2)));
    QCOMPARE(Bytes(ActiveBackFile(a)), Bytes(ThemeBackFile(a, 2)));
    QCOMPARE(QFileInfo(ActiveSkinFile(a)).fileName(), QStringLiteral("Skin.Skn"));
    QCOMPARE(QFileInfo(ActiveBackFile(a)).fileName(), QStringLiteral("MainBack.bmp"));

    // A theme with its background missing changes nothing, not even the skin; one with its skin
    // missing neither. No temporary file is left behind.
    QVERIFY(QFile::remove(ThemeBackFile(a, 3)));
    QVERIFY(QFile::remove(ThemeSkinFile(a, 4)));
    // Theme 3 lacks its background and theme 4 lacks its skin. Theme 0 and theme 5 must be refused
    // too. After each refusal, the active files still hold theme 2.
    for (int theme : {3, 4, 0, 5}) {
        const Status s = ActivateTheme(a, theme);
        QVERIFY(!s);
        QVERIFY(!s.error().isEmpty());
        QCOMPARE(Bytes(ActiveSkinFile(a)), Bytes(ThemeSkinFile(a, 2)));
        QCOMPARE(Bytes(ActiveBackFile(a)), Bytes(ThemeBackFile(a, 2)));
    }
    // This counts the two active files plus every theme file minus the two removed. Any leftover
    // temporary copy would raise the count.
    QCOMPARE(QDir(a + "Img").entryList(QDir::Files).size(), 2 + 2 * ThemeCount - 2);
}

void TestSystemMiscRules::themeFailingHalfwayPutsTheSkinBack()
{
    QTemporaryDir app;
    const QString a = app.path() + u'/';
    for (int n = 1; n <= ThemeCount; ++n) {
        QVERIFY(WriteBytes(ThemeSkinFile(a, n), "skin " + QByteArray::number(n)));
        QVERIFY(WriteBytes(ThemeBackFile(a, n), "back " + QByteArray::number(n)));
    }
    QVERIFY(WriteBytes(ActiveSkinFile(a), "active skin"));
    // The background cannot be replaced (a folder with a file in it stands in its place), so the
    // second step fails after the first went through.
    QVERIFY(QDir().mkpath(ActiveBackFile(a)));
    QVERIFY(WriteBytes(ActiveBackFile(a) + "/inside", "x"));

    const Status s = ActivateTheme(a, 3);
    QVERIFY(!s);
    QVERIFY(s.error().contains("MainBack.bmp"));
    // The skin was replaced first and must be put back to its earlier bytes once the background
    // step fails.
    QCOMPARE(Bytes(ActiveSkinFile(a)), QByteArray("active skin"));
    QVERIFY(QFileInfo(ActiveBackFile(a)).isDir());
    // Nothing of the attempt stays beside the theme files.
    QCOMPARE(QDir(a + "Img").entryList(QDir::Files).size(), 1 + 2 * ThemeCount);

    // Without an active skin before, the failed change leaves none.
    QVERIFY(QFile::remove(ActiveSkinFile(a)));
    QVERIFY(!ActivateTheme(a, 2));
    QVERIFY(!QFileInfo::exists(ActiveSkinFile(a)));
    // Only the theme files remain, so the failed attempt did not leave a skin copy behind.
    QCOMPARE(QDir(a + "Img").entryList(QDir::Files).size(), 2 * ThemeCount);
}

void TestSystemMiscRules::advertPictureList_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("listed");
    // Only .bmp and .jpg in any case are listed. .jpeg, .txt, files in subfolders and a folder
    // named f.jpg are all left out.
    QTest::newRow("bmp and jpg, no jpeg, no subfolder")
        << QStringList{"b.jpg", "a.BMP", "c.bmp", "d.jpeg", "sub/e.bmp", "notes.txt", "f.jpg/"}
        << QStringList{"a.BMP", "b.jpg", "c.bmp"};
    // Sorting ignores case, so "Banana" sits between "apple" and "Zebra".
    QTest::newRow("alphabetical without regard to case")
        << QStringList{"Zebra.JPG", "apple.jpg", "Banana.bmp"} << QStringList{"apple.jpg", "Banana.bmp", "Zebra.JPG"};
    QTest::newRow("no pictures") << QStringList{"a.png", "b.gif"} << QStringList();
}

void TestSystemMiscRules::advertPictureList()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    for (const QString& f : files) {
        // An entry ending in '/' is created as a folder instead of a file.
        if (f.endsWith(u'/'))
            QVERIFY(QDir(dir.path()).mkpath(f));
        else
            QVERIFY(WriteBytes(dir.filePath(f), "x"));
    }
    QCOMPARE(ListAdvertPictures(dir.path()), listed);
    // The folder may be given with or without a trailing separator.
    QCOMPARE(ListAdvertPictures(dir.path() + u'/'), listed);
}

void TestSystemMiscRules::advertSequenceAndPlacement()
{
    // The play window starts before the first picture, so its first tick shows the first one.
    QList<int> shown;
    // -1 means no picture has been shown yet, so the first call gives 0.
    int position = -1;
    // With three pictures the positions wrap: 0, 1, 2, 0, 1.
    for (int i = 0; i < 5; ++i)
        shown << (position = NextAdvertPosition(position, 3));
    QCOMPARE(shown, (QList<int>{0, 1, 2, 0, 1}));
    QCOMPARE(NextAdvertPosition(0, 1), 0);
    // Without pictures the position stays at -1.
    QCOMPARE(NextAdvertPosition(-1, 0), -1);

    const QRect primary(0, 0, 1280, 1024);
    QCOMPARE(AdvertWindowRect(0, primary, QRect(1280, 0, 1024, 768)), QRect(0, 0, 1024, 768));
    QCOMPARE(AdvertWindowRect(1, primary, QRect(1280, 0, 1024, 768)), QRect(1280, 0, 1024, 768));
    // The window goes to the second screen's top-left corner, (1280, 100), but keeps the size 1024
    // x 768 whatever the screen's size.
    QCOMPARE(AdvertWindowRect(1, primary, QRect(1280, 100, 1920, 1080)), QRect(1280, 100, 1024, 768));
    // Without a second screen the window goes where one would be attached.
    QCOMPARE(AdvertWindowRect(1, primary, QRect()), QRect(1280, 0, 1024, 768));

    const QRect area(1, 1, 1022, 766);
    // Scaling by 0.5 gives 1022 x 383. Centred, y = 1 + (766 - 383) / 2 = 192 with integer
    // division.
    QCOMPARE(FitPictureRect(QSize(2044, 766), area), QRect(1, 192, 1022, 383));   // wide: full width
    // Scaling up to height 766 gives width 383. Centred, x = 1 + (1022 - 383) / 2 = 320.
    QCOMPARE(FitPictureRect(QSize(100, 200), area), QRect(320, 1, 383, 766));     // tall, scaled up
    QCOMPARE(FitPictureRect(QSize(), area).size(), QSize(0, 0));
}

void TestSystemMiscRules::lastAdvertFolderRoundTrip()
{
    QTemporaryDir app;
    const QString a = app.path() + u'/';
    QVERIFY(QDir(a).mkdir("Help"));
    // With no saved file, the folder read back is empty.
    QCOMPARE(ReadLastAdvertFolder(a), QString());
    const QString folder = WithTrailingSeparator(QStringLiteral("/srv/广告 图片"));
    QCOMPARE(folder, QStringLiteral("/srv/广告 图片/"));
    QVERIFY(SaveLastAdvertFolder(a, folder));
    // One line in the Chinese code page, as the file has always been written.
    QCOMPARE(Bytes(LastAdvertFolderFile(a)), ToGbk(folder) + "\r\n");
    QCOMPARE(ReadLastAdvertFolder(a), folder);
    QCOMPARE(QFileInfo(LastAdvertFolderFile(a)).fileName(), QStringLiteral("LastGGPath.Txt"));
}

void TestSystemMiscRules::everyTransitionRunsFromOldToNew()
{
    // Each effect starts showing none of the new picture, ends showing all of it fully opaque
    // and never takes back what it has shown; at half way the effects look different.
    QSet<QByteArray> halfWay;
    // Steps are sampled in rising order up to the last one, so the check below can demand that
    // coverage never shrinks.
    const QList<int> steps = {0, 9, 21, 33, 45, 51, 60, 75, 87, 99, TransitionLastStep};
    for (int effect = 0; effect < TransitionEffectCount; ++effect) {
        // Starting at -1 lets the first sample pass the never-shrinking check.
        double last = -1;
        for (int step : steps) {
            const double shown = Shown(TransitionFrame(effect, step));
            // The 1e-9 margin absorbs floating-point rounding between steps.
            QVERIFY2(shown >= last - 1e-9, qPrintable(QStringLiteral("effect %1 step %2").arg(effect).arg(step)));
            last = shown;
            if (step == 0)
                QVERIFY2(shown == 0, qPrintable(QStringLiteral("effect %1 starts at %2").arg(effect).arg(shown)));
        }
        QVERIFY2(last == 1, qPrintable(QStringLiteral("effect %1 ends at %2").arg(effect).arg(last)));

        // At step 39 the signature combines opacity, the rectangle positions, the new width and a
        // 48 x 48 cover map. The set reaches TransitionEffectCount only if every effect's
        // signature differs.
        const TTransitionFrame mid = TransitionFrame(effect, 39);
        QByteArray signature = QByteArray::number(mid.opacity, 'f', 3) + ':'
                               + QByteArray::number(mid.oldRect.x(), 'f', 3) + QByteArray::number(mid.oldRect.y(), 'f', 3)
                               + ':' + QByteArray::number(mid.newRect.x(), 'f', 3) + QByteArray::number(mid.newRect.y(), 'f', 3)
                               + QByteArray::number(mid.newRect.width(), 'f', 3) + ':';
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                signature += mid.Shows(QPointF((x + 0.5) / 48, (y + 0.5) / 48)) ? '1' : '0';
        halfWay.insert(signature);
    }
    QCOMPARE(int(halfWay.size()), TransitionEffectCount);
}

void TestSystemMiscRules::bmpConversion()
{
    const struct {
        const char* bmp;
        const char* jpg;
    } names[] = {{"photo.bmp", "photo.JPG"}, {"a.BMP", "a.JPG"}, {"拍品 1.Bmp", "拍品 1.JPG"}};
    for (const auto& n : names)
        QCOMPARE(JpegNameFor(QString::fromUtf8(n.bmp)), QString::fromUtf8(n.jpg));

    QTemporaryDir dir;
    QVERIFY(WriteBmp(dir.filePath("photo.bmp"), QSize(40, 30), Qt::red));
    QVERIFY(WriteBmp(dir.filePath("SCAN.BMP"), QSize(20, 10), Qt::blue));
    // This file starts with "BM" but holds no picture, so its conversion fails.
    QVERIFY(WriteBytes(dir.filePath("broken.bmp"), "BM this is no picture"));
    QVERIFY(WriteBytes(dir.filePath("notes.txt"), "x"));
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(WriteBmp(dir.filePath("sub/inner.bmp"), QSize(5, 5), Qt::green));
    // An existing JPEG of the same name is replaced.
    QVERIFY(WriteBytes(dir.filePath("photo.JPG"), "old"));

    const QStringList listed = ListBmpFiles(dir.path());
    // Only .bmp files directly in the folder are listed, sorted without regard to case.
    QCOMPARE(listed, (QStringList{"broken.bmp", "photo.bmp", "SCAN.BMP"}));
    QList<QPair<int, bool>> progress;
    const int converted =
        ConvertBmpFiles(dir.path(), listed, [&](int index, bool ok) { progress.append({index, ok}); });
    QCOMPARE(converted, 2);
    // The broken file fails at index 0, and the remaining files are still converted.
    QCOMPARE(progress, (QList<QPair<int, bool>>{{0, false}, {1, true}, {2, true}}));

    for (const auto& [file, size] : {std::pair{"photo.JPG", QSize(40, 30)}, std::pair{"SCAN.JPG", QSize(20, 10)}}) {
        QImageReader reader(dir.filePath(file));
        // Checking the decoder format shows the output really is JPEG. The sizes show the pictures
        // were not scaled.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.read().size(), size);
    }
    // The sources are kept after conversion.
    QVERIFY(QFile::exists(dir.filePath("photo.bmp")));
    QVERIFY(QFile::exists(dir.filePath("SCAN.BMP")));
    QVERIFY(QFile::exists(dir.filePath("broken.bmp")));
    QVERIFY(!QFile::exists(dir.filePath("broken.JPG")));
    QVERIFY(!QFile::exists(dir.filePath("sub/inner.JPG")));
}

QTEST_GUILESS_MAIN(TestSystemMiscRules)
#include "test_systemmisc_rules.moc"
