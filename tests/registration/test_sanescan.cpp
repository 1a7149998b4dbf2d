// The scanner layer against SANE's "test" backend as the device: SANE is pointed at a
// configuration folder whose dll.conf names only that backend, so nothing else is looked for.
#include "sanescan.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sane/sane.h>

namespace {

using Options = QList<QPair<QString, QVariant>>;

} // namespace

// Tests the scanner layer end to end: each slot opens the test backend's device through
// TSaneScanner, sets its options, scans, and checks the TScanResult that scanFinished carries. The
// frame check calls Sane::CheckFrame directly and needs no device.
class TestSaneScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every other slot, so the private SANE configuration is in place before any
    // scanner is created.
    void initTestCase();

    void frameCheck_data();
    void frameCheck();
    void onlyTheTestDevicesAreListed();
    void scanBuildsThePicture_data();
    void scanBuildsThePicture();
    void threePassGivesTheOnePassPicture();
    void feederKeepsTheLastPage();
    void statusIsMapped_data();
    void statusIsMapped();
    void oversizedPictureIsRefused();
    void cancelDeliversNoPicture();
    void closeStopsARunningScan();

private:
    // Opens "test:0" on `use`, or on a local scanner when it is null, applies `options` in order
    // and waits for one scan; any failure gives a default-built result.
    Sane::TScanResult scan(const Options& options, TSaneScanner* use = nullptr);
    // Holds dll.conf and test.conf for the whole run; the folder is removed when the test object
    // is destroyed.
    QTemporaryDir m_config;
};

void TestSaneScan::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Naming only the test backend keeps real scanners on the machine out of the device list.
    QFile dll(m_config.filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    QFile conf(m_config.filePath(QStringLiteral("test.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // The backend's delivered settings, so that the pages have a size: 80 x 100 mm at 50 dpi.
    conf.write("number_of_devices 2\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\n"
               "three-pass-order RGB\nresolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n"
               "resolution 50.0\ntest-picture \"Solid black\"\ninvert-endianess false\nread-limit false\n"
               "read-limit-size 1\nread-delay false\nread-delay-duration 1000\nread-status-code \"Default\"\n"
               "fuzzy-parameters false\nppl-loss 0\nnon-blocking false\nselect-fd false\n"
               "enable-test-options false\ngeometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\n"
               "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
    conf.close();
    // SANE reads this variable when it starts up, so it must be set before the first TSaneScanner
    // exists. The number_of_devices line yields exactly test:0 and test:1.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_config.path()));
}

Sane::TScanResult TestSaneScan::scan(const Options& options, TSaneScanner* use)
{
    TSaneScanner own;
    // A passed-in scanner keeps settings made beforehand, such as the byte cap in
    // oversizedPictureIsRefused.
    TSaneScanner& scanner = use ? *use : own;
    const Status opened = scanner.Open(QStringLiteral("test:0"));
    if (!opened.ok()) {
        qWarning() << "open:" << opened.error();
        return {};
    }
    // Options are set one by one in list order, because a later option can depend on an earlier
    // one (depth after mode).
    for (const auto& [name, value] : options) {
        const Status set = scanner.SetOption(name, value);
        if (!set.ok()) {
            qWarning() << "option" << name << set.error();
            return {};
        }
    }
    // The spy is attached before Scan() so that a finish signalled during the wait is caught.
    QSignalSpy spy(&scanner, &TSaneScanner::scanFinished);
    // Gives up after 60 s and returns an empty result, so the caller's comparison fails instead of
    // hanging.
    if (!scanner.Scan() || !spy.wait(60000))
        return {};
    // The first argument of the first emission is the result; it is unpacked through QVariant, so
    // TScanResult must be a registered metatype.
    return spy.first().first().value<Sane::TScanResult>();
}

void TestSaneScan::frameCheck_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("bytesPerLine");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("good");
    // A grey 8-bit line of 100 pixels needs 100 bytes; 104 passes because padding past the pixels
    // is allowed, and 99 fails.
    QTest::newRow("grey 8") << int(SANE_FRAME_GRAY) << 8 << 100 << 100 << 50 << true;
    QTest::newRow("grey 8, padded line") << int(SANE_FRAME_GRAY) << 8 << 100 << 104 << 50 << true;
    QTest::newRow("grey 8, short line") << int(SANE_FRAME_GRAY) << 8 << 100 << 99 << 50 << false;
    // Lineart packs 8 pixels per byte, so 100 pixels need ceil(100/8) = 13 bytes and 12 is too
    // short.
    QTest::newRow("lineart") << int(SANE_FRAME_GRAY) << 1 << 100 << 13 << 50 << true;
    QTest::newRow("lineart, short line") << int(SANE_FRAME_GRAY) << 1 << 100 << 12 << 50 << false;
    // 100 pixels × 3 channels × 2 bytes = 600; 200 would only cover one channel.
    QTest::newRow("rgb 16") << int(SANE_FRAME_RGB) << 16 << 100 << 600 << 50 << true;
    QTest::newRow("rgb 16, grey-sized line") << int(SANE_FRAME_RGB) << 16 << 100 << 200 << 50 << false;
    // -1 lines is SANE's unknown line count; a single colour plane is accepted with it.
    QTest::newRow("red plane 8") << int(SANE_FRAME_RED) << 8 << 100 << 100 << -1 << true;
    QTest::newRow("depth 4") << int(SANE_FRAME_GRAY) << 4 << 100 << 50 << 50 << false;
    QTest::newRow("no pixels") << int(SANE_FRAME_GRAY) << 8 << 0 << 0 << 50 << false;
    // 7 is outside SANE's defined frame formats.
    QTest::newRow("unknown format") << 7 << 8 << 100 << 100 << 50 << false;
    // 1000 bytes × 1001 lines = 1,001,000, just over the 1000 × 1000 cap passed below.
    QTest::newRow("larger than the cap") << int(SANE_FRAME_GRAY) << 8 << 1000 << 1000 << 1001 << false;
}

void TestSaneScan::frameCheck()
{
    QFETCH(int, format);
    QFETCH(int, depth);
    QFETCH(int, pixels);
    QFETCH(int, bytesPerLine);
    QFETCH(int, lines);
    QFETCH(bool, good);
    // Fields follow SANE_Parameters' order: format, last frame, bytes per line, pixels per line,
    // lines, depth.
    const Sane::TFrameInfo f{format, true, bytesPerLine, pixels, lines, depth};
    // An empty string from CheckFrame means the frame was accepted.
    QCOMPARE(Sane::CheckFrame(f, 1000 * 1000).isEmpty(), good);
}

void TestSaneScan::onlyTheTestDevicesAreListed()
{
    TSaneScanner scanner;
    const Result<QList<Sane::TDevice>> devices = scanner.Devices();
    QVERIFY2(devices.ok(), qPrintable(devices.error()));
    QStringList names;
    for (const Sane::TDevice& d : *devices)
        names << d.name;
    // Exactly the two devices that number_of_devices 2 creates; anything else would show another
    // backend was loaded.
    QCOMPARE(names, (QStringList{"test:0", "test:1"}));

    QVERIFY(scanner.Open(QStringLiteral("test:0")).ok());
    QStringList offered;
    for (const Sane::TOption& o : scanner.Options())
        if (o.name == QLatin1String("mode"))
            offered = o.strings;
    // The mode choices are read from the open device's option list, not hard-coded in the scanner
    // layer.
    QCOMPARE(offered, (QStringList{"Gray", "Color"}));
}

void TestSaneScan::scanBuildsThePicture_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<int>("format");
    QTest::addColumn<QColor>("firstPixel");
    const QVariant gray = QStringLiteral("Gray"), color = QStringLiteral("Color");
    const QVariant white = QStringLiteral("Solid white"), black = QStringLiteral("Solid black");
    QTest::newRow("grey 8") << Options{{"mode", gray}, {"depth", 8}, {"test-picture", white}}
                            << int(QImage::Format_Grayscale8) << QColor(Qt::white);
    QTest::newRow("lineart black") << Options{{"mode", gray}, {"depth", 1}, {"test-picture", black}}
                                   << int(QImage::Format_Grayscale8) << QColor(Qt::black);
    QTest::newRow("lineart white") << Options{{"mode", gray}, {"depth", 1}, {"test-picture", white}}
                                   << int(QImage::Format_Grayscale8) << QColor(Qt::white);
    QTest::newRow("grey 16") << Options{{"mode", gray}, {"depth", 16}, {"test-picture", white}}
                             << int(QImage::Format_Grayscale16) << QColor(Qt::white);
    QTest::newRow("colour 8") << Options{{"mode", color}, {"depth", 8}, {"test-picture", white}}
                              << int(QImage::Format_RGB888) << QColor(Qt::white);
    QTest::newRow("colour 16") << Options{{"mode", color}, {"depth", 16}, {"test-picture", black}}
                               << int(QImage::Format_RGBX64) << QColor(Qt::black);
    // A hand scanner reports an unknown line count, so the picture must be grown while reading
    // instead of sized up front.
    QTest::newRow("unknown line count") << Options{{"mode", gray}, {"depth", 8}, {"hand-scanner", true},
                                                   {"test-picture", white}}
                                        << int(QImage::Format_Grayscale8) << QColor(Qt::white);
}

void TestSaneScan::scanBuildsThePicture()
{
    QFETCH(Options, options);
    QFETCH(int, format);
    QFETCH(QColor, firstPixel);
    const Sane::TScanResult r = scan(options);
    QVERIFY2(r.outcome == Sane::TOutcome::Done, qPrintable(r.detail));
    QCOMPARE(int(r.image.format()), format);
    QVERIFY(r.image.width() > 10 && r.image.height() > 10);
    // The top-left and bottom-right pixels of a solid picture must both match, which catches a
    // buffer filled only in part.
    QCOMPARE(r.image.pixelColor(0, 0), firstPixel);
    // Both corners are checked because a short or mis-laid last line would show only at the bottom
    // right.
    QCOMPARE(r.image.pixelColor(r.image.width() - 1, r.image.height() - 1), firstPixel);
    QCOMPARE(r.pages, 1);
}

void TestSaneScan::threePassGivesTheOnePassPicture()
{
    const QVariant color = QStringLiteral("Color"), pattern = QStringLiteral("Color pattern");
    const Sane::TScanResult one = scan({{"mode", color}, {"depth", 8}, {"test-picture", pattern}});
    const Sane::TScanResult three =
        scan({{"mode", color}, {"depth", 8}, {"three-pass", true}, {"test-picture", pattern}});
    QCOMPARE(one.outcome, Sane::TOutcome::Done);
    QCOMPARE(three.outcome, Sane::TOutcome::Done);
    QSet<QRgb> colours;
    for (int x = 0; x < one.image.width(); ++x)
        colours.insert(one.image.pixel(x, one.image.height() / 2));
    // Three separate colour passes must be put back into one interleaved picture that is identical
    // to a single-pass scan.
    QVERIFY(colours.size() >= 3);   // a pattern, so a channel mix-up would show
    QCOMPARE(three.image, one.image);
}

void TestSaneScan::feederKeepsTheLastPage()
{
    const Sane::TScanResult r = scan({{"mode", QStringLiteral("Gray")},
                                      {"source", QStringLiteral("Automatic Document Feeder")},
                                      {"test-picture", QStringLiteral("Solid white")}});
    QCOMPARE(r.outcome, Sane::TOutcome::Done);
    // The feeder source delivers several pages; the result counts them and still holds a picture.
    QVERIFY2(r.pages > 1, qPrintable(QString::number(r.pages)));
    QVERIFY(!r.image.isNull());
}

void TestSaneScan::statusIsMapped_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("cancelled") << "SANE_STATUS_CANCELLED" << Sane::MsgCancelled;
    for (const char* s : {"SANE_STATUS_IO_ERROR", "SANE_STATUS_JAMMED", "SANE_STATUS_NO_DOCS", "SANE_STATUS_COVER_OPEN",
                          "SANE_STATUS_NO_MEM", "SANE_STATUS_DEVICE_BUSY", "SANE_STATUS_ACCESS_DENIED"})
        QTest::newRow(s) << s << Sane::MsgFailed;
    // EOF before any data counts as a failure, not as an empty success.
    QTest::newRow("end before any data") << "SANE_STATUS_EOF" << Sane::MsgFailed;
    QTest::newRow("unsupported") << "SANE_STATUS_UNSUPPORTED" << Sane::MsgOther;
    QTest::newRow("invalid") << "SANE_STATUS_INVAL" << Sane::MsgOther;
}

void TestSaneScan::statusIsMapped()
{
    QFETCH(QString, status);
    QFETCH(QString, message);
    // read-return-value makes the backend end the read with the named status, so each SANE status
    // reaches the result's Message().
    const Sane::TScanResult r = scan({{"mode", QStringLiteral("Gray")}, {"read-return-value", status}});
    QVERIFY(r.image.isNull());
    QCOMPARE(r.Message(), message);
}

void TestSaneScan::oversizedPictureIsRefused()
{
    TSaneScanner scanner;
    // The test pages measure 80 × 100 mm at 50 dpi, about 157 × 197 grey bytes, roughly 31 kB, far
    // above a 1000-byte cap.
    scanner.SetMaxImageBytes(1000);
    const Sane::TScanResult known = scan({{"mode", QStringLiteral("Gray")}}, &scanner);
    // With a known line count, the size is refused before the page is read.
    QCOMPARE(known.outcome, Sane::TOutcome::Failed);
    // Without a line count the limit is found while reading.
    const Sane::TScanResult unknown = scan({{"mode", QStringLiteral("Gray")}, {"hand-scanner", true}}, &scanner);
    QCOMPARE(unknown.outcome, Sane::TOutcome::Failed);
    QVERIFY(unknown.image.isNull());
}

void TestSaneScan::cancelDeliversNoPicture()
{
    TSaneScanner scanner;
    QVERIFY(scanner.Open(QStringLiteral("test:0")).ok());
    // One byte per read, each after a pause, keeps the page coming long after the cancel.
    QVERIFY(scanner.SetOption(QStringLiteral("read-limit"), true).ok());
    QVERIFY(scanner.SetOption(QStringLiteral("read-limit-size"), 1).ok());
    QVERIFY(scanner.SetOption(QStringLiteral("read-delay"), true).ok());
    QSignalSpy spy(&scanner, &TSaneScanner::scanFinished);
    QVERIFY(scanner.Scan());
    // A second Scan() while one is running is refused.
    QVERIFY(!scanner.Scan());   // one at a time
    scanner.Cancel();
    QVERIFY(spy.wait(30000));
    const auto r = spy.first().first().value<Sane::TScanResult>();
    QCOMPARE(r.outcome, Sane::TOutcome::Cancelled);
    // The cancelled outcome has its own fixed message text.
    QCOMPARE(r.Message(), QStringLiteral("传输被中止。"));
    QVERIFY(r.image.isNull());
    // After the result arrives the scanner is no longer busy, and the device stays open for the
    // next scan.
    QVERIFY(!scanner.Busy());

    // The device is free for the next scan.
    QVERIFY(scanner.SetOption(QStringLiteral("read-limit"), false).ok());
    QVERIFY(scanner.SetOption(QStringLiteral("read-delay"), false).ok());
    QVERIFY(scanner.Scan());
    QVERIFY(spy.wait(30000));
    QCOMPARE(spy.last().first().value<Sane::TScanResult>().outcome, Sane::TOutcome::Done);
}

void TestSaneScan::closeStopsARunningScan()
{
    auto scanner = std::make_unique<TSaneScanner>();
    QVERIFY(scanner->Open(QStringLiteral("test:0")).ok());
    QVERIFY(scanner->SetOption(QStringLiteral("read-limit"), true).ok());
    QVERIFY(scanner->SetOption(QStringLiteral("read-limit-size"), 1).ok());
    QVERIFY(scanner->SetOption(QStringLiteral("read-delay"), true).ok());
    QSignalSpy spy(scanner.get(), &TSaneScanner::scanFinished);
    QVERIFY(scanner->Scan());
    // Close() ends the running scan at once; Busy() is already false right after it returns.
    scanner->Close();
    QVERIFY(!scanner->Busy());
    QVERIFY(!scanner->Scan());   // nothing open any more
    // The scanner is destroyed before events are processed, so any queued scanFinished would
    // arrive here.
    scanner.reset();
    QCoreApplication::processEvents();
    // A closed scan delivers no result at all, not even a cancelled one.
    QCOMPARE(spy.size(), 0);

    // Another window's scanner still works afterwards.
    QCOMPARE(scan({{"mode", QStringLiteral("Gray")}}).outcome, Sane::TOutcome::Done);
}

// A GUI-less main suffices because only scanner objects and signals are used; the moc include is
// needed because the QObject class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestSaneScan)
#include "test_sanescan.moc"
