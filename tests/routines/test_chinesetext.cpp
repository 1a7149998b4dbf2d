// Upper-case amount texts and pinyin short codes.
#include "chinesemoney.h"
#include "gbktext.h"
#include "pinyin.h"

#include <QtTest>

// Qt Test driver for three routines that turn amounts into upper-case Chinese text and two
// routines that give pinyin initials. Qt Test calls each _data slot first to build a row table,
// then runs the matching slot once per row.
class TestChineseText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberText_data();
    void numberText();
    void wanAmountText_data();
    void wanAmountText();
    void chequeText_data();
    void chequeText();
    void initials_data();
    void initials();
    void initialBoundaries_data();
    void initialBoundaries();
};

void TestChineseText::numberText_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    // The units digit gets no word of its own here: 伍 is followed straight by 陆角. This differs
    // from the cheque style tested below.
    QTest::newRow("12345.67") << "12345.67" << "壹万贰仟叁佰肆拾伍陆角柒分";
    QTest::newRow("100100") << "100100" << "壹拾万零壹佰";
    QTest::newRow("1010000") << "1010000" << "壹佰零壹万";
    QTest::newRow("120000000") << "120000000" << "壹亿贰仟万";
    QTest::newRow("10005") << "10005" << "壹万零伍";
    QTest::newRow("12") << "12" << "壹拾贰";
    QTest::newRow("0.05") << "0.05" << "伍分";
    // Zero gives an empty string rather than a zero word, and so does -0.001, which rounds to no
    // cents at all.
    QTest::newRow("0") << "0" << "";
    QTest::newRow("0.10") << "0.10" << "壹角";
    // A negative amount is prefixed with 欠.
    QTest::newRow("-5") << "-5" << "欠伍";
    // Thirteen digits reach above 亿. The upper part 12345 is written with its own 万 before 亿,
    // giving 壹万贰仟叁佰肆拾伍亿.
    QTest::newRow("13 digits") << "1234567890123" << "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁";
    QTest::newRow("units place has no word") << "105.5" << "壹佰零伍伍角";
    QTest::newRow("zero run across 亿 and 万") << "1000010000" << "壹拾亿零壹万";
    // 0.005 becomes one 分, so cents round half away from zero. Row 42 shows that blanks around the
    // number are ignored.
    QTest::newRow("rounds half away") << "0.005" << "壹分";
    QTest::newRow("document amount text") << "  2500.00 " << "贰仟伍佰";
    QTest::newRow("negative rounding to nothing") << "-0.001" << "";
    // Text that is not a number, and empty text, both give an empty result instead of failing.
    QTest::newRow("not a number") << "abc" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("拾万亿") << "10000000000000" << "壹拾万亿";
    QTest::newRow("拾壹万亿") << "11000000000000" << "壹拾壹万亿";
}

void TestChineseText::numberText()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(NumToChineseUpper(number), expected);
}

// The input is counted in units of 万: 500.0 reads as 伍佰万. The fractional part supplies the
// thousands down to the ones, so 12.3456 is 123456 yuan.
void TestChineseText::wanAmountText_data()
{
    QTest::addColumn<double>("wan");
    QTest::addColumn<QString>("expected");
    QTest::newRow("500") << 500.0 << "伍佰万";
    QTest::newRow("12345") << 12345.0 << "壹亿贰仟叁佰肆拾伍万";
    QTest::newRow("12.3456") << 12.3456 << "壹拾贰万叁仟肆佰伍拾陆";
    QTest::newRow("500.25") << 500.25 << "伍佰万贰仟伍佰";
    // 500.025 is 5000250 yuan. The empty thousands place before 贰佰 yields a single 零.
    QTest::newRow("500.025") << 500.025 << "伍佰万零贰佰伍拾";
    QTest::newRow("0.5") << 0.5 << "伍仟";
    QTest::newRow("0") << 0.0 << "";
    // 12.99999 is 129999.9 yuan, which rounds to 130000 and carries into 万. Row 70's 0.00004 is
    // 0.4 yuan and rounds to nothing.
    QTest::newRow("fraction carries into 万") << 12.99999 << "壹拾叁万";
    QTest::newRow("fraction carries into the first 万") << 0.99999 << "壹万";
    QTest::newRow("below one yuan") << 0.00004 << "";
    QTest::newRow("binary fraction") << 1.1 << "壹万壹仟";
    // 1.0001 is 10001 yuan. The empty thousands, hundreds and tens places collapse into one 零.
    QTest::newRow("one yuan") << 1.0001 << "壹万零壹";
    QTest::newRow("1亿 has no stray 万") << 10000.0 << "壹亿";
    QTest::newRow("10亿") << 100000.0 << "壹拾亿";
    // 10000.5 is 100005000 yuan. The whole 万 group is empty, so one 零 joins 亿 to 伍仟 and no 万 is
    // written.
    QTest::newRow("empty 万 group before yuan") << 10000.5 << "壹亿零伍仟";
    QTest::newRow("empty 万 group before hundreds") << 10000.05 << "壹亿零伍佰";
    QTest::newRow("1亿零1万") << 10001.0 << "壹亿零壹万";
    QTest::newRow("all places") << 12345.6789 << "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖";
    // Negatives here also use 欠, as in NumToChineseUpper.
    QTest::newRow("negative") << -5.0 << "欠伍万";
}

void TestChineseText::wanAmountText()
{
    QFETCH(double, wan);
    QFETCH(QString, expected);
    QCOMPARE(MoneyWanToChinese(wan), expected);
}

// Cheque style: every result ends with 整, whole yuan carry 元, and 零 marks a gap before 角 or 分.
void TestChineseText::chequeText_data()
{
    QTest::addColumn<double>("yuan");
    QTest::addColumn<QString>("expected");
    // 1680.32 has a zero units digit, so 零 stands between 元 and 叁角. 20.5 in row 101 follows the
    // same rule.
    QTest::newRow("1680.32") << 1680.32 << "壹仟陆佰捌拾元零叁角贰分整";
    QTest::newRow("125.5") << 125.5 << "壹佰贰拾伍元伍角整";
    QTest::newRow("105.05") << 105.05 << "壹佰零伍元零伍分整";
    // 1000.05 has no 角, so 零 comes before 伍分.
    QTest::newRow("1000.05") << 1000.05 << "壹仟元零伍分整";
    QTest::newRow("10000") << 10000.0 << "壹万元整";
    QTest::newRow("1000000") << 1000000.0 << "壹佰万元整";
    QTest::newRow("1010101.01") << 1010101.01 << "壹佰零壹万零壹佰零壹元零壹分整";
    QTest::newRow("123456789.12") << 123456789.12 << "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分整";
    QTest::newRow("20.5") << 20.5 << "贰拾元零伍角整";
    QTest::newRow("10.01") << 10.01 << "壹拾元零壹分整";
    QTest::newRow("100000.1") << 100000.1 << "壹拾万元零壹角整";
    // The double nearest 2.675 lies slightly below it, yet the expected text ends in 捌分. The
    // rounding therefore does not simply truncate the stored value.
    QTest::newRow("rounds half away") << 2.675 << "贰元陆角捌分整";
    // Zero, and amounts that round to zero, give 零元整. Amounts under one yuan drop 元 altogether, as
    // rows 107 to 109 show.
    QTest::newRow("zero") << 0.0 << "零元整";
    QTest::newRow("negative zero") << -0.001 << "零元整";
    QTest::newRow("only 角") << 0.5 << "伍角整";
    QTest::newRow("only 分") << 0.05 << "伍分整";
    QTest::newRow("角 and 分") << 0.55 << "伍角伍分整";
    QTest::newRow("1亿") << 100000000.0 << "壹亿元整";
    QTest::newRow("1亿 and units") << 100000001.0 << "壹亿零壹元整";
    QTest::newRow("1亿 and thousands") << 100005000.0 << "壹亿零伍仟元整";
    QTest::newRow("1亿零1万") << 100010000.0 << "壹亿零壹万元整";
    QTest::newRow("10亿") << 1000000000.0 << "壹拾亿元整";
    // 999999999999.99 is the largest amount written out; 1e12 gives empty text. Negatives use 负
    // here, not 欠.
    QTest::newRow("largest") << 999999999999.99 << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整";
    QTest::newRow("too large") << 1e12 << "";
    QTest::newRow("negative") << -1.5 << "负壹元伍角整";
}

void TestChineseText::chequeText()
{
    QFETCH(double, yuan);
    QFETCH(QString, expected);
    QCOMPARE(MoneyToChineseUpper(yuan), expected);
}

// Both routines run on each row. ASCII is kept as written by PinyinInitials and upper-cased by
// PinyinInitialsUpper. Characters with no initial become a blank in the first routine but a letter
// in the second.
void TestChineseText::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<QString>("initialsUpper");
    QTest::newRow("mixed") << "北京abc" << "BJabc" << "BJABC";
    QTest::newRow("选 D1A1") << "选" << "X" << "X";
    QTest::newRow("喀 BFA6") << "喀" << "K" << "K";
    QTest::newRow("ASCII only") << "Tavorin Co. 1" << "Tavorin Co. 1" << "TAVORIN CO. 1";
    QTest::newRow("level 2 亍 D8A1") << "亍" << " " << "Z";
    QTest::newRow("full-width Ａ A3C1") << "Ａ" << " " << "A";
    QTest::newRow("symbol 。 A1A3") << "。" << " " << "A";
    QTest::newRow("extension 丂 8140") << "丂" << " " << "A";
    QTest::newRow("last level-1 座 D7F9") << "座" << "Z" << "Z";
    // A character outside GBK becomes a single ? in both routines, even though it takes two UTF-16
    // units.
    QTest::newRow("not in GBK") << QString::fromUcs4(U"a\U0001F600b") << "a?b" << "A?B";
    // A blank inside a name is kept as a blank.
    QTest::newRow("name with blank") << "张 三" << "Z S" << "Z S";
    QTest::newRow("empty") << "" << "" << "";
}

void TestChineseText::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QFETCH(QString, initialsUpper);
    QCOMPARE(PinyinInitials(name), initials);
    QCOMPARE(PinyinInitialsUpper(name), initialsUpper);
}

// Each letter's first character and the character just before it (same row of the code
// table) fall on the two sides of the boundary, in both routines.
void TestChineseText::initialBoundaries_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("previous");
    // Each entry holds a two-byte code, the letter expected at that code and the letter expected
    // one code earlier. There are no entries for I, U or V: H precedes J and W precedes X.
    const struct { int code; const char* letter; const char* previous; } starts[] = {
        {0xB0C5, "B", "A"}, {0xB2C1, "C", "B"}, {0xB4EE, "D", "C"}, {0xB6EA, "E", "D"}, {0xB7A2, "F", "E"},
        {0xB8C1, "G", "F"}, {0xB9FE, "H", "G"}, {0xBBF7, "J", "H"}, {0xBFA6, "K", "J"}, {0xC0AC, "L", "K"},
        {0xC2E8, "M", "L"}, {0xC4C3, "N", "M"}, {0xC5B6, "O", "N"}, {0xC5BE, "P", "O"}, {0xC6DA, "Q", "P"},
        {0xC8BB, "R", "Q"}, {0xC8F6, "S", "R"}, {0xCBFA, "T", "S"}, {0xCDDA, "W", "T"}, {0xCEF4, "X", "W"},
        {0xD1B9, "Y", "X"}, {0xD4D1, "Z", "Y"},
    };
    // Each row is named by its code in lower-case hex, for example b0c5.
    for (const auto& s : starts)
        QTest::newRow(QByteArray::number(s.code, 16).constData()) << s.code << QString(s.letter) << QString(s.previous);
}

void TestChineseText::initialBoundaries()
{
    QFETCH(int, code);
    QFETCH(QString, letter);
    QFETCH(QString, previous);
    // Builds a two-byte GBK sequence, high byte first, and decodes it with FromGbk. For 0xB0C5 the
    // bytes are B0 then C5.
    auto character = [](int c) {
        QByteArray bytes;
        bytes.append(char(c >> 8)).append(char(c & 0xFF));
        return FromGbk(bytes);
    };
    const QString at = character(code);
    const QString before = character(code - 1);
    // The decode must give exactly one character; an empty or split result would make the letter
    // checks meaningless.
    QCOMPARE(at.size(), 1);
    QCOMPARE(PinyinInitials(at), letter);
    QCOMPARE(PinyinInitials(before), previous);
    QCOMPARE(PinyinInitialsUpper(at), letter);
    QCOMPARE(PinyinInitialsUpper(before), previous);
    // GBKInitial takes the two raw bytes rather than text, and its single character must match the
    // expected letter.
    QCOMPARE(GBKInitial(uchar(code >> 8), uchar(code & 0xFF)), letter.at(0));
}

QTEST_MAIN(TestChineseText)
#include "test_chinesetext.moc"
