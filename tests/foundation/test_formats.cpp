// Number and date patterns, amount comparison, GBK text and ini files.
#include "formats.h"
#include "gbktext.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <cmath>
#include <limits>

class TestFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberPatterns_data();
    void numberPatterns();
    void datePatterns();
    void storedTimestampsReadAsTheParserReadsThem_data();
    void storedTimestampsReadAsTheParserReadsThem();
    void amountsCompareInWholeYuan();
    void amountsInWholeUnits_data();
    void amountsInWholeUnits();
    void roundedTextIsThePlainPattern();
    void gbkRoundTrip();
    void iniFileKeepsGbkAndCrlf();
};

void TestFormats::numberPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // The double nearest 2.675 lies just below it, so the expected 2.68 holds only if rounding
    // works from the value's decimal form rather than its exact binary value.
    QTest::newRow("0.00 half up") << "0.00" << 2.675 << "2.68";
    QTest::newRow("0.00 negative half") << "0.00" << -2.675 << "-2.68";
    QTest::newRow("0.0000") << "0.0000" << 5.2 << "5.2000";
    // Halves round away from zero, so 2.5 gives 3 and not the even 2.
    QTest::newRow("0 rounds half away") << "0" << 2.5 << "3";
    QTest::newRow("0 of 0.5") << "0" << 0.5 << "1";
    QTest::newRow("#,0 groups") << "#,0" << 1234567.0 << "1,234,567";
    QTest::newRow("#,0 small") << "#,0" << 0.0 << "0";
    QTest::newRow("####0.00") << "####0.00" << 123456.789 << "123456.79";
    // A '#' place shows nothing when its digit is zero, so 1.5 keeps one decimal and 0.25 loses
    // its leading zero.
    QTest::newRow("#.#### trims") << "#.####" << 1.5 << "1.5";
    QTest::newRow("#.#### fraction only") << "#.####" << 0.25 << ".25";
    QTest::newRow("literal suffix") << "0.00元" << 3.0 << "3.00元";
    QTest::newRow("carry") << "0.00" << 9.999 << "10.00";
    // A value that rounds to zero at the shown places loses its sign: -0.001 gives "0.00", not
    // "-0.00".
    QTest::newRow("tiny negative is zero") << "0.00" << -0.001 << "0.00";
    QTest::newRow("negative zero") << "0.00" << -0.0 << "0.00";
    QTest::newRow("half of the last place") << "0.0000" << 0.00005 << "0.0001";
    QTest::newRow("far below the last place") << "0.0000" << 1e-9 << "0.0000";
    QTest::newRow("carry into a new digit") << "0.0000" << 99999.99999 << "100000.0000";
    // 1.005 is also stored slightly below its decimal value, yet two places must still give 1.01.
    QTest::newRow("fifteen places decide") << "0.00" << 1.005 << "1.01";
    QTest::newRow("large") << "0.00" << 1e15 << "1000000000000000.00";
    QTest::newRow("more places than the value has") << "0.000000" << 0.125 << "0.125000";
}

void TestFormats::numberPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatFloat(pattern, value), expected);
}

void TestFormats::datePatterns()
{
    const QDateTime t(QDate(2026, 4, 5), QTime(7, 8, 9));
    // "d" gives the day without a leading zero and "MM" the month with one.
    QCOMPARE(FormatDateTimePattern("yyyy年MM月d日", t), QString("2026年04月5日"));
    // Here "nn" gives the minutes and "hh" a two-digit hour: 7:08:09 becomes 070809.
    QCOMPARE(FormatDateTimePattern("yyyyMMddhhnnss", t), QString("20260405070809"));
    // Three "y" letters still give the four-digit year.
    QCOMPARE(FormatDateTimePattern("yyy-MM-dd hh:nn:ss", t), QString("2026-04-05 07:08:09"));
    // The stored text keeps whole seconds, so reading it back must give t exactly.
    QCOMPARE(DbDateTimeFromText(DbDateTimeText(t)), t);
}

void TestFormats::storedTimestampsReadAsTheParserReadsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("stored") << "2026-04-05 07:08:09";
    QTest::newRow("blanks around") << " 2026-12-31 23:59:59 ";
    // Whatever the reference below makes of these texts, DbDateTimeFromText must agree, including
    // which of them are invalid.
    QTest::newRow("no such day") << "2026-02-30 10:00:00";
    QTest::newRow("no such hour") << "2026-04-05 24:00:00";
    QTest::newRow("no such second") << "2026-04-05 07:08:60";
    QTest::newRow("ISO with T") << "2026-04-05T07:08:09";
    QTest::newRow("hour of one digit") << "2026-04-05 7:08:09 ";
    QTest::newRow("letters in its place") << "2026-0a-05 07:08:09";
    QTest::newRow("full-width digit") << "２026-04-05 07:08:09";
    QTest::newRow("a date alone") << "2026-04-05";
}

void TestFormats::storedTimestampsReadAsTheParserReadsThem()
{
    // The stored form is read without the general parser; what comes back must not differ.
    QFETCH(QString, text);
    // The reference tries the strict stored form first and ISO form second, both on the trimmed
    // text.
    QDateTime parsed = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    const QDateTime read = DbDateTimeFromText(text);
    QCOMPARE(read.isValid(), parsed.isValid());
    QCOMPARE(read, parsed);
    // The time spec is compared as well, since two QDateTime values can compare equal while their
    // specs differ.
    QCOMPARE(read.timeSpec(), parsed.timeSpec());
}

void TestFormats::amountsInWholeUnits_data()
{
    QTest::addColumn<double>("wan");
    QTest::addColumn<qint64>("units");
    // A unit is a ten-thousandth of a 万, so 1.2345 × 10000 gives 12345.
    QTest::newRow("four places") << 1.2345 << qint64(12345);
    QTest::newRow("four places, not exact in binary") << 0.0007 * 3 << qint64(21);
    // 0.1 + 0.2 is 0.30000000000000004 in binary, which must still give exactly 3000 units.
    QTest::newRow("a sum of binary fractions") << 0.1 + 0.2 << qint64(3000);
    QTest::newRow("large") << 123456789.1234 << qint64(1234567891234);
    QTest::newRow("negative") << -5.2001 << qint64(-52001);
    // 1.00005 is half a unit past 10000 and rounds away from zero to 10001; the negative row
    // mirrors it to -10001.
    QTest::newRow("half a unit, away from zero") << 1.00005 << qint64(10001);
    QTest::newRow("half a unit below zero") << -1.00005 << qint64(-10001);
    // 1.000049 × 10000 is 10000.49, which rounds down to 10000.
    QTest::newRow("just below half a unit") << 1.000049 << qint64(10000);
    QTest::newRow("a thousandth of a unit") << 2.0000001 << qint64(20000);
}

void TestFormats::amountsInWholeUnits()
{
    QFETCH(double, wan);
    QFETCH(qint64, units);
    QCOMPARE(WanToUnits(wan), units);
}

void TestFormats::amountsCompareInWholeYuan()
{
    QCOMPARE(WanToUnits(52000 / 10000.0), qint64(52000));
    // CompareWan compares whole units, so two doubles that differ in their last bits still compare
    // equal.
    QCOMPARE(CompareWan(5.2, 52000 / 10000.0), 0);
    QCOMPARE(CompareWan(0.1 + 0.2, 0.3), 0);
    QCOMPARE(CompareWan(5.2001, 5.2), 1);
    // 5.19999 is 51999.9 units, which rounds to 52000, the same as 5.2.
    QCOMPARE(CompareWan(5.19999, 5.2), 0);   // below one yuan is no difference

    // Amounts past whole units, and non-finite ones, saturate instead of reading as 0: a reserve
    // of that size is never reached.
    const qint64 most = std::numeric_limits<qint64>::max();
    // 9.2e14 saturates although 9.2e18 is below the qint64 maximum, while 9.1e14 converts exactly
    // to 9.1e18; the limit lies between them.
    QCOMPARE(WanToUnits(9.2e14), most);
    QCOMPARE(WanToUnits(1e300), most);
    QCOMPARE(WanToUnits(std::numeric_limits<double>::infinity()), most);
    // NaN saturates upward, like positive infinity.
    QCOMPARE(WanToUnits(std::numeric_limits<double>::quiet_NaN()), most);
    QCOMPARE(WanToUnits(-std::numeric_limits<double>::infinity()), -most);
    QCOMPARE(WanToUnits(9.1e14), qint64(9.1e18));
    QCOMPARE(CompareWan(100.0, std::numeric_limits<double>::infinity()), -1);
    QCOMPARE(CompareWan(100.0, 1e15), -1);
}

void TestFormats::gbkRoundTrip()
{
    const QString text = QStringLiteral("拍卖管理系统 ABC 123 ￥");
    const QByteArray bytes = ToGbk(text);
    QCOMPARE(bytes.left(2), QByteArray("\xC5\xC4"));   // 拍
    QCOMPARE(FromGbk(bytes), text);
    // An emoji has no GBK form and is written as a single '?'.
    QCOMPARE(ToGbk(QStringLiteral("a😀b")), QByteArray("a?b"));

    // The temporary directory and its files are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString f = dir.filePath("Paras.txt");
    QVERIFY(WriteGbkLines(f, {"[<价格>]=5.2万元", "第二行"}));
    QFile raw(f);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray all = raw.readAll();
    // Lines end in CRLF and the last line is terminated too, so two lines give exactly two '\n'.
    QVERIFY(all.endsWith("\r\n"));
    QCOMPARE(all.count('\n'), 2);
    QStringList lines;
    QVERIFY(ReadGbkLines(f, lines));
    QCOMPARE(lines, (QStringList{"[<价格>]=5.2万元", "第二行"}));
}

void TestFormats::iniFileKeepsGbkAndCrlf()
{
    QTemporaryDir dir;
    const QString f = dir.filePath("comm.ini");
    {
        GbkIniFile ini(f);
        QVERIFY(ini.Load());
        ini.WriteString("Mail", "Sender", "拍卖行");
        ini.WriteInteger("Mail", "Port", 25);
        ini.WriteString("Mail", "Subject", "line1\r\nline2");
        QVERIFY(ini.Save());
    }
    GbkIniFile ini(f);
    QVERIFY(ini.Load());
    // Section and key lookup ignore case: "mail"/"sender" find "Mail"/"Sender".
    QCOMPARE(ini.ReadString("mail", "sender"), QString("拍卖行"));
    QCOMPARE(ini.ReadInteger("Mail", "Port"), 25);
    // A CRLF inside a value is written as two spaces, so it reads back as "line1  line2".
    QCOMPARE(ini.ReadString("Mail", "Subject"), QString("line1  line2"));
    QCOMPARE(ini.ReadString("Mail", "Missing", "d"), QString("d"));
    // The section header itself is written with a CRLF ending.
    QVERIFY([&]{ QFile x(f); x.open(QIODevice::ReadOnly); return x.readAll(); }().contains("[Mail]\r\n"));
}

// Lists and tables format amounts with RoundedText; it must give what the "0.00…" patterns give.
void TestFormats::roundedTextIsThePlainPattern()
{
    // These fixed values cover zero of both signs, exact halves, carries and values just below a
    // half.
    QList<double> values = {0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.00005, 0.000049999, 1.23445, 9.99995, 99999.99999,
                            -0.00004, 123456789.123456, 1e-9, 1e15, 0.125, 1.005, 52000.0 / 680 * 100, 12.34565};
    // A fixed seed checks the same 20000 values on every run.
    QRandomGenerator rng(5);
    for (int i = 0; i < 20000; ++i) {
        const int scale = int(rng.bounded(9));
        // The factor runs from 10^-2 to 10^6 and the offset of 0.3 makes about three tenths of the
        // values negative.
        double v = (rng.generateDouble() - 0.3) * std::pow(10.0, scale - 2);
        if (i % 3 == 0)
            v = std::round(v * 100000) / 100000;   // decimal amounts as they are stored
        values << v;
    }
    for (double v : std::as_const(values)) {
        QCOMPARE(RoundedText(v, 4), FormatFloat(QStringLiteral("0.0000"), v));
        QCOMPARE(RoundedText(v, 2), FormatFloat(QStringLiteral("0.00"), v));
        // At 0 decimals, v × 10000 stands for the same amount in whole units.
        QCOMPARE(RoundedText(v * 10000.0, 0), FormatFloat(QStringLiteral("0"), v * 10000.0));
    }
    // The rounded value is the rounded text read back, whole numbers (taken without their text)
    // and the sign of zero included.
    values << 3 << -7 << 123456789012.0 << 999999999999999.0 << 1e16 << -1e16;
    for (double v : std::as_const(values))
        for (int decimals : {0, 2, 4})
            QCOMPARE(std::bit_cast<quint64>(RoundHalfAway(v, decimals)),
                     std::bit_cast<quint64>(RoundedText(v, decimals).toDouble()));
}

QTEST_MAIN(TestFormats)
#include "test_formats.moc"
