// The rules of live bidding that need no window: 2-5-8 price stepping, the fee computation, bill
// numbers and the hand-off line lists with their bytes on disk.
#include "dealfinish.h"
#include "fees.h"
#include "handoff.h"
#include "pricestep.h"
#include "coretestsupport.h"

#include <QtTest>

using PriceStep::UnitNames;

class TestLiveBidRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepping_data();
    void stepping();
    void digitChoice_data();
    void digitChoice();
    void lowerAndCutBounds();
    void smallPricesStepByTheIncrement_data();
    void smallPricesStepByTheIncrement();

    void fees_data();
    void fees();

    void billNumbers();
    void billNumberFromDatabase_data();
    void billNumberFromDatabase();
    void billNumberLookupFailure();
    void quarterText();

    void startAndRefreshLines();
    void refreshForeignTotals_data();
    void refreshForeignTotals();
    void priceCutHammerNoSaleOpeningLines();
    void fileBytesAreGbkWithCrlf();
    void updateWritesParasBeforeModelID();
};

// Every example row of the stepping table: start price, digit (by name; empty: chosen for the
// start price), direction and the prices of successive steps with the digit after each step.
void TestLiveBidRules::stepping_data()
{
    // When handDigit is empty the digit comes from New2580Unit(start), and expectedDigit checks
    // that choice before any step is taken; a named digit must be one of the UnitNames() entries,
    // since stepping() looks it up with indexOf.
    QTest::addColumn<double>("start");
    QTest::addColumn<QString>("handDigit");
    QTest::addColumn<QString>("expectedDigit");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<QStringList>("digits");

    // Values are streamed in the order of the addColumn calls above, so the lambda's parameter
    // order must match that column order.
    auto row = [](const char* name, double start, const QString& hand, const QString& digit, bool up,
                  QList<double> prices, QStringList digits) {
        QTest::newRow(name) << start << hand << digit << up << prices << digits;
    };
    const QString yuan = QStringLiteral("元"), shi = QStringLiteral("十"), bai = QStringLiteral("百"),
                  qian = QStringLiteral("千"), wan = QStringLiteral("万");
    // Only the chosen digit follows 2, 5, 8: from 5200 on 百 the 百 digit goes 2→5→8, then wraps to
    // 0 with a carry into 千 (6000), then 2, 5 again.
    row("5200 up", 5200, {}, bai, true, {5500, 5800, 6000, 6200, 6500}, {bai, bai, bai, bai, bai});
    row("5200 down", 5200, {}, bai, false, {5000, 4800, 4500, 4200, 4000}, {bai, bai, bai, bai, bai});
    row("800 up", 800, {}, shi, true, {820, 850, 880, 900, 920}, {shi, shi, shi, shi, shi});
    row("800 down", 800, {}, shi, false, {780, 750, 720, 700, 680}, {shi, shi, shi, shi, shi});
    // A step that carries past the top of the digit's range moves the digit up: 95 on 元 goes to
    // 98, then to 100, which is on 十, so the next steps are 120 and 150.
    row("95 up carries to 十", 95, {}, yuan, true, {98, 100, 120, 150}, {yuan, shi, shi, shi});
    row("95 down", 95, {}, yuan, false, {92, 90, 88, 85}, {yuan, yuan, yuan, yuan});
    row("98000 up carries to 万", 98000, {}, qian, true, {100000, 120000}, {wan, wan});
    row("98000 down", 98000, {}, qian, false, {95000, 92000, 90000, 88000}, {qian, qian, qian, qian});
    row("1000 up", 1000, {}, bai, true, {1200, 1500, 1800, 2000}, {bai, bai, bai, bai});
    // Stepping down out of a round number moves the digit down: 1000 on 百 goes to 980 on 十, not to
    // 800.
    row("1000 down drops to 十", 1000, {}, bai, false, {980, 950, 920}, {shi, shi, shi});
    row("10 up", 10, {}, yuan, true, {12, 15, 18, 20}, {yuan, yuan, yuan, yuan});
    // The second step leaves 9.8 where it is: below 10 there is no digit left to step.
    row("10 down stops at 9.8", 10, {}, yuan, false, {9.8, 9.8}, {yuan, yuan});
    row("9.5 up does not move", 9.5, {}, yuan, true, {9.5}, {yuan});
    row("9.5 down does not move", 9.5, {}, yuan, false, {9.5}, {yuan});
    // Digits below the stepped one are carried along unchanged: 5230 keeps its 30 through 5530,
    // 5830 and 6030.
    row("5230 up keeps lower digits", 5230, {}, bai, true, {5530, 5830, 6030}, {bai, bai, bai});
    row("5230 down", 5230, {}, bai, false, {5030, 4830, 4530}, {bai, bai, bai});
    row("125 up", 125, {}, shi, true, {155, 185, 205}, {shi, shi, shi});
    row("125 down moves lower digits", 125, {}, shi, false, {105, 98.5, 95.5}, {shi, yuan, yuan});
    row("800 on 元 by hand up", 800, yuan, yuan, true, {802, 805, 808, 810, 812}, {yuan, yuan, yuan, yuan, yuan});
    row("800 on 元 by hand down", 800, yuan, yuan, false, {798, 795, 792, 790}, {yuan, yuan, yuan, yuan});
    row("120.5 up", 120.5, {}, shi, true, {150.5}, {shi});
    row("120.5 down", 120.5, {}, shi, false, {100.5}, {shi});
    // A digit set by hand still carries upward: 980 on 十 steps to 1000, and the digit becomes 百,
    // so the next step is 1200.
    row("980 on 十 up carries to 百", 980, shi, shi, true, {1000, 1200}, {bai, bai});
    row("8.5 万元 stays", 8.5, {}, yuan, true, {8.5}, {yuan});
}

void TestLiveBidRules::stepping()
{
    QFETCH(double, start);
    QFETCH(QString, handDigit);
    QFETCH(QString, expectedDigit);
    QFETCH(bool, up);
    QFETCH(QList<double>, prices);
    QFETCH(QStringList, digits);

    // Either way unit is an index into UnitNames(), the same index New2580Unit returns.
    int unit = handDigit.isEmpty() ? PriceStep::New2580Unit(start) : int(UnitNames().indexOf(handDigit));
    QCOMPARE(UnitNames().at(unit), expectedDigit);
    double price = start;
    for (int i = 0; i < prices.size(); ++i) {
        // unit is passed in and checked after each step, so Next2580 and Prev2580 can update the
        // digit as well as the price.
        price = up ? PriceStep::Next2580(price, unit) : PriceStep::Prev2580(price, unit);
        // Prices are compared through Units rather than as raw doubles, the same measure under
        // which 52000 元 equals 5.2 万元.
        QCOMPARE(PriceStep::Units(price, false), PriceStep::Units(prices.at(i), false));
        QCOMPARE(UnitNames().at(unit), digits.at(i));
    }
}

void TestLiveBidRules::digitChoice_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("unit");
    // The chosen index is the count of digits before the decimal point minus two, floored at 0 and
    // capped at 10: 100 gives 1, 5200 gives 2, 1 000 000 gives 5.
    QTest::newRow("below 1") << 0.5 << 0;
    QTest::newRow("99.99") << 99.99 << 0;
    QTest::newRow("100") << 100.0 << 1;
    QTest::newRow("5200") << 5200.0 << 2;
    QTest::newRow("1 000 000") << 1000000.0 << 5;
    QTest::newRow("huge is capped at 百亿") << 9e13 << 10;
}

void TestLiveBidRules::digitChoice()
{
    QFETCH(double, price);
    QFETCH(int, unit);
    QCOMPARE(PriceStep::New2580Unit(price), unit);
}

void TestLiveBidRules::lowerAndCutBounds()
{
    // The arguments to Lowered are price, increment, start price, latest bid (0: none yet),
    // stepped mode, 元 lot and the digit, which the call may change.
    int unit = PriceStep::New2580Unit(105);
    // Start 100, increment 10, price 105: "-" would fall below the start price in either mode.
    QVERIFY(!PriceStep::Lowered(105, 10, 100, 0, false, false, unit));
    // In stepped mode 105 would go to a lower 2-5-8 price; like 105 - 10 in fixed mode, it lies
    // below the start price of 100, so both calls return no value.
    QVERIFY(!PriceStep::Lowered(105, 10, 100, 0, true, false, unit));
    // Fixed mode subtracts the increment: 120 - 10 = 110, which is not below the start price, so
    // it is accepted.
    QCOMPARE(*PriceStep::Lowered(120, 10, 100, 0, false, false, unit), 110.0);

    // A stepped "-" that falls below the latest bid is refused, but the step (1000 on 百 to 980)
    // has moved the digit all the same; without room above the start price no step is taken.
    unit = PriceStep::New2580Unit(1000);
    QVERIFY(!PriceStep::Lowered(1000, 10, 500, 990, true, false, unit));
    QCOMPARE(UnitNames().at(unit), QStringLiteral("十"));
    // unit is reset before each case because the refused call above has already moved it to 十.
    unit = PriceStep::New2580Unit(1000);
    QCOMPARE(*PriceStep::Lowered(1000, 10, 500, 900, true, false, unit), 980.0);
    QCOMPARE(UnitNames().at(unit), QStringLiteral("十"));
    unit = PriceStep::New2580Unit(1000);
    // With a start price of 995, the step to 980 would fall below it, and this refusal leaves the
    // digit on 百, unlike the refusal caused by the bid above.
    QVERIFY(!PriceStep::Lowered(1000, 10, 995, 0, true, false, unit));
    QCOMPARE(UnitNames().at(unit), QStringLiteral("百"));

    // The cut: stepped below the latest bid changes nothing; the fixed cut stops above zero.
    unit = PriceStep::New2580Unit(5200);
    // The arguments to Cut are price, increment, latest bid, stepped mode, 元 lot and digit. The
    // stepped cut from 5200 gives 5000, below the bid of 5100, so it is refused.
    QVERIFY(!PriceStep::Cut(5200, 100, 5100, true, false, unit));
    QCOMPARE(*PriceStep::Cut(5200, 100, 0, true, false, unit), 5000.0);
    // The fixed cut subtracts the increment once: 5200 - 100 = 5100.
    QCOMPARE(*PriceStep::Cut(5200, 100, 0, false, false, unit), 5100.0);
    // 100 - 100 would reach 0, which the cut refuses.
    QVERIFY(!PriceStep::Cut(100, 100, 0, false, false, unit));
    QVERIFY(!PriceStep::Cut(5200, 100, 5150, false, false, unit));
    // An empty price box (0) cannot be cut in either mode, in either unit.
    QVERIFY(!PriceStep::Cut(0, 100, 0, true, false, unit));
    QVERIFY(!PriceStep::Cut(0, 1000, 0, true, true, unit));
    QVERIFY(!PriceStep::Cut(0, 100, 0, false, false, unit));
    // Amounts of a 元 lot compare as whole yuan: 52000 元 is exactly 5.2 万元.
    QCOMPARE(PriceStep::Units(52000, true), PriceStep::Units(5.2, false));
    // With stepped mode off, Raised adds the increment: 5200 + 100 = 5300.
    QCOMPARE(PriceStep::Raised(5200, 100, false, unit), 5300.0);
}

// Below 10 in the display unit 2-5-8 stepping has no digit to step: "+", "-", the price cut and
// the proposed next price after a bid take the lot's increment instead, in 万元 and in 元.
void TestLiveBidRules::smallPricesStepByTheIncrement_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("increment");
    QTest::addColumn<bool>("yuan");
    QTest::addColumn<double>("up");
    QTest::addColumn<double>("down");
    QTest::newRow("0.5 万元") << 0.5 << 0.1 << false << 0.6 << 0.4;
    QTest::newRow("1.2 万元") << 1.2 << 0.1 << false << 1.3 << 1.1;
    QTest::newRow("9.5 万元") << 9.5 << 0.1 << false << 9.6 << 9.4;
    // In 万元 the increment carries the price up to 10.0; from there the digit would step again.
    QTest::newRow("9.9 万元 up to 10") << 9.9 << 0.1 << false << 10.0 << 9.8;
    QTest::newRow("0.5 元") << 0.5 << 0.2 << true << 0.7 << 0.3;
    QTest::newRow("1.2 元") << 1.2 << 0.2 << true << 1.4 << 1.0;
    QTest::newRow("9.5 元") << 9.5 << 0.2 << true << 9.7 << 9.3;
    // In 元 the increment is added as it is: 9.9 + 0.2 = 10.1, with no rounding to a 2-5-8 price.
    QTest::newRow("9.9 元") << 9.9 << 0.2 << true << 10.1 << 9.7;
    // From 10 on the digit steps again; 9.8 reached by a step down has none left.
    QTest::newRow("10 万元 steps by digit") << 10.0 << 0.1 << false << 12.0 << 9.8;
    // 9.8 still steps by the increment although the next step up passes 10: 9.8 + 0.5 = 10.3 and
    // 9.8 - 0.5 = 9.3.
    QTest::newRow("9.8 万元") << 9.8 << 0.5 << false << 10.3 << 9.3;
}

void TestLiveBidRules::smallPricesStepByTheIncrement()
{
    QFETCH(double, price);
    QFETCH(double, increment);
    QFETCH(bool, yuan);
    QFETCH(double, up);
    QFETCH(double, down);
    // Values are compared to four decimals after rounding, so sums such as 1.2 + 0.1 that are not
    // exact in binary still match 1.3.
    const auto same = [](double a, double b) { return qRound64(a * 10000) == qRound64(b * 10000); };

    int unit = PriceStep::New2580Unit(price);
    // Raised and Reduced are called with stepped mode on; below 10 they fall back to the
    // increment, as the expected columns show.
    const double raised = PriceStep::Raised(price, increment, true, unit);
    QVERIFY2(same(raised, up), qPrintable(QString::number(raised)));
    unit = PriceStep::New2580Unit(price);
    const double reduced = PriceStep::Reduced(price, increment, true, unit);
    QVERIFY2(same(reduced, down), qPrintable(QString::number(reduced)));

    // "-" with the start price far below and no bid yet, and the cut before any bid.
    unit = PriceStep::New2580Unit(price);
    // A start price and a bid of 0 leave Lowered no lower bound but the price itself, so the
    // result must equal the plain step down.
    const auto lowered = PriceStep::Lowered(price, increment, 0, 0, true, yuan, unit);
    QVERIFY(lowered);
    QVERIFY(same(*lowered, down));
    unit = PriceStep::New2580Unit(price);
    const auto cut = PriceStep::Cut(price, increment, 0, true, yuan, unit);
    // A row whose down price is worth no units in its money unit expects no cut at all, for
    // example 0.5 元 cut by 0.2 to 0.3 元.
    if (PriceStep::Units(down, yuan) > 0) {
        QVERIFY(cut);
        QVERIFY(same(*cut, down));
    } else {
        QVERIFY(!cut);   // 0.3 元 is not a whole yuan: the cut never sends nothing to the room
    }
    // "-" still never goes below the latest bid.
    unit = PriceStep::New2580Unit(price);
    // The bid lies halfway between the price and one increment below it, so the step down would
    // land under it. Example: 1.2 with 0.1 steps to 1.1, below a bid of 1.15.
    QVERIFY(!PriceStep::Lowered(price, increment, 0, price - increment / 2, true, false, unit));
}

// One expected value for each output field that fees() checks, in the order it compares them: rate
// and total for the DVP side, then for the PRV side, then the three fields of the other part.
struct FeeCase {
    double dvpRate, dvpTotal, prvRate, prvTotal, bx, tl, other;
};
// Declaring FeeCase as a metatype lets QTest store it in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(FeeCase)

void TestLiveBidRules::fees_data()
{
    QTest::addColumn<QList<TFeeBand>>("bands");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("style");
    QTest::addColumn<double>("fixed");
    QTest::addColumn<FeeCase>("expected");

    // The worked example: A 0-100 at 5 % / 3 %, insurance 0.2 %, other 0.1 %; B from 100 up at
    // 3 % / 2 %, insurance 0.1 %. Catalogue fee 300 yuan throughout.
    const QList<TFeeBand> ab = {{0, 100, 5, 3, 0.2, 0.1}, {100, 1000000000, 3, 2, 0.1, 0}};
    // Cumulative style (0) charges each band on its own slice. DVP: 100 × 5 % + 50 × 3 % = 6.5 万元
    // = 65000 yuan, rate 6.5 / 150. PRV: 3 + 1 = 4 → 40000. The 1500 is band B's 0.1 % of 150 万元.
    QTest::newRow("150 cumulative") << ab << 150.0 << 0 << 0.0
                                    << FeeCase{6.5 / 150, 65000, 4.0 / 150, 40000, 1500, 300, 0};
    // Whole-amount style (1) applies the band that holds 150 to the entire amount: 150 × 3 % = 4.5
    // 万元 = 45000.
    QTest::newRow("150 whole amount") << ab << 150.0 << 1 << 0.0 << FeeCase{0.03, 45000, 0.02, 30000, 1500, 300, 0};
    // 100 is the top of band A, so it falls in A, and A's 0.2 % and 0.1 % give 2000 and 1000 yuan.
    QTest::newRow("100 cumulative: B does not count") << ab << 100.0 << 0 << 0.0
                                                      << FeeCase{0.05, 50000, 0.03, 30000, 2000, 300, 1000};
    QTest::newRow("100 whole amount") << ab << 100.0 << 1 << 0.0 << FeeCase{0.05, 50000, 0.03, 30000, 2000, 300, 1000};
    QTest::newRow("no sale") << ab << 0.0 << 0 << 0.0 << FeeCase{0, 0, 0, 0, 0, 300, 0};
    // A fixed fee becomes the DVP total even when nothing is sold, while the rates stay 0.
    QTest::newRow("no sale with fixed fee 800") << ab << 0.0 << 0 << 800.0 << FeeCase{0, 800, 0, 0, 0, 300, 0};
    QTest::newRow("fixed fee 0.002 replaces band fees")
        << ab << 150.0 << 0 << 0.002 << FeeCase{0, 0.002, 0, 0, 1500, 300, 0};
    // 0.001 does not count as a fixed fee, so the band fees apply as if fixed were 0.
    QTest::newRow("fixed fee 0.001 is not fixed") << ab << 100.0 << 0 << 0.001
                                                  << FeeCase{0.05, 50000, 0.03, 30000, 2000, 300, 1000};
    const QList<TFeeBand> from10 = {{10, 100, 5, 3, 1, 1}};
    QTest::newRow("amount below the first band") << from10 << 8.0 << 0 << 0.0 << FeeCase{0, 0, 0, 0, 0, 300, 0};
    // A band's minimum is excluded: an amount of exactly 10 in a band that starts at 10 is charged
    // nothing.
    QTest::newRow("amount at the first band's minimum") << from10 << 10.0 << 1 << 0.0
                                                         << FeeCase{0, 0, 0, 0, 0, 300, 0};
    const QList<TFeeBand> capped = {{0, 100, 5, 3, 0, 0}, {100, 200, 3, 2, 0, 0}};
    // Above every band, whole-amount style uses the last band: 300 × 3 % = 9 万元 = 90000.
    QTest::newRow("whole amount above every band") << capped << 300.0 << 1 << 0.0
                                                   << FeeCase{0.03, 90000, 0.02, 60000, 0, 300, 0};
    // Cumulative style charges only up to the last band's maximum: 100 × 5 % + 100 × 3 % = 8 万元 =
    // 80000; the part above 200 costs nothing.
    QTest::newRow("cumulative above every band") << capped << 300.0 << 0 << 0.0
                                                 << FeeCase{8.0 / 300, 80000, 5.0 / 300, 50000, 0, 300, 0};
    // The bands are sorted before use, so reversed input gives the same result as the sorted list.
    QTest::newRow("bands out of order") << QList<TFeeBand>{ab.at(1), ab.at(0)} << 150.0 << 0 << 0.0
                                        << FeeCase{6.5 / 150, 65000, 4.0 / 150, 40000, 1500, 300, 0};
    QTest::newRow("no bands") << QList<TFeeBand>{} << 150.0 << 0 << 0.0 << FeeCase{0, 0, 0, 0, 0, 300, 0};
}

void TestLiveBidRules::fees()
{
    QFETCH(QList<TFeeBand>, bands);
    QFETCH(double, amount);
    QFETCH(int, style);
    QFETCH(double, fixed);
    QFETCH(FeeCase, expected);
    // The 300 passed last comes back unchanged in TLCust in every row, even without a sale.
    const TDealFees f = Fees::ForDeal(bands, amount, style, fixed, 300);
    QCOMPARE(f.server.DVPCustRate, expected.dvpRate);
    QCOMPARE(f.server.DVPCustTotal, expected.dvpTotal);
    QCOMPARE(f.server.PRVCustRate, expected.prvRate);
    QCOMPARE(f.server.PRVCustTotal, expected.prvTotal);
    QCOMPARE(f.other.BXCust, expected.bx);
    QCOMPARE(f.other.TLCust, expected.tl);
    QCOMPARE(f.other.OtherCust, expected.other);
}

void TestLiveBidRules::billNumbers()
{
    // The serial is the last one plus one, padded to four digits after the year and a dash.
    QCOMPARE(DealFinish::BillIDAfter(2024, 0), QStringLiteral("2024-0001"));
    QCOMPARE(DealFinish::BillIDAfter(2024, 41), QStringLiteral("2024-0042"));
    // Past 9999 the serial widens to five digits instead of wrapping.
    QCOMPARE(DealFinish::BillIDAfter(2024, 9999), QStringLiteral("2024-10000"));
}

void TestLiveBidRules::billNumberFromDatabase_data()
{
    QTest::addColumn<bool>("earlierShape");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");

    const QStringList none;
    // Each case runs twice: once on the current table and once without the BillSerial index, so
    // the result must not depend on that index.
    for (const bool earlier : {false, true}) {
        const QByteArray shape = earlier ? " (earlier database)" : "";
        QTest::newRow("none in the year" + shape) << earlier << QStringList({"2023-0099", "2025-0001"})
                                                  << QStringLiteral("2024-0001");
        QTest::newRow("empty table" + shape) << earlier << none << QStringLiteral("2024-0001");
        // Serials are compared by value: "2024-002" counts as 2, so 10 is the largest and 11
        // follows.
        QTest::newRow("largest as a number" + shape)
            << earlier << QStringList({"2024-0009", "2024-0010", "2024-002"}) << QStringLiteral("2024-0011");
        QTest::newRow("9999 goes on to 10000" + shape)
            << earlier << QStringList({"2024-9999", "2024-0500"}) << QStringLiteral("2024-10000");
        QTest::newRow("past 10000 as numbers, not as text" + shape)
            << earlier << QStringList({"2024-9999", "2024-10000"}) << QStringLiteral("2024-10001");
        // Only serials made of digits alone count: a space or sign, letters, an empty serial and a
        // missing dash are all skipped, so 7 is the largest.
        QTest::newRow("junk serials ignored" + shape)
            << earlier << QStringList({"2024-0007", "2024-abcd", "2024-99x", "2024-", "2024- 900", "2024-+900", "2024"})
            << QStringLiteral("2024-0008");
        QTest::newRow("last year's numbers ignored" + shape)
            << earlier << QStringList({"2023-9999", "2024-0003", "2025-0500"}) << QStringLiteral("2024-0004");
    }
}

void TestLiveBidRules::billNumberFromDatabase()
{
    QFETCH(bool, earlierShape);
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    TestAppDir app;
    QVERIFY(app.ok());
    if (earlierShape)
        QVERIFY(app.exec("Drop index IX_TSaleSuccess_BillSerial"));
    for (const QString& b : stored)
        QVERIFY(app.exec("Insert into TSaleSuccess (BillID) values (?)", {b}));
    // A row with a NULL BillID is added in every case, and the lookup must pass over it.
    QVERIFY(app.exec("Insert into TSaleSuccess (BillID) values (NULL)"));
    // The year of the number comes from the date given, 2024 here, not from the clock.
    const Result<QString> bill = GetNewSECode(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    QVERIFY2(bill.ok(), qPrintable(bill.error()));
    QCOMPARE(*bill, expected);
}

void TestLiveBidRules::billNumberLookupFailure()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // A lookup that fails gives no number at all.
    app.dm().SetFailPattern("TSaleSuccess");
    const Result<QString> bill = GetNewSECode(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    QVERIFY(!bill.ok());
    QVERIFY(!bill.error().isEmpty());
}

void TestLiveBidRules::quarterText()
{
    QCOMPARE(DealFinish::QuarterText(1), QStringLiteral("1季"));
    // The quarter is (month - 1) / 3 + 1: months 1 to 3 give 1, 4 gives 2, 12 gives 4.
    QCOMPARE(DealFinish::QuarterText(3), QStringLiteral("1季"));
    QCOMPARE(DealFinish::QuarterText(4), QStringLiteral("2季"));
    QCOMPARE(DealFinish::QuarterText(12), QStringLiteral("4季"));
}

namespace {

// moneyUnit 0 makes a 万元 lot and 1 a 元 lot, and every line-list test starts from this fixed
// context.
Handoff::TLiveContext sampleContext(int moneyUnit)
{
    Handoff::TLiveContext c;
    c.Now = QDateTime(QDate(2026, 4, 5), QTime(9, 30));
    c.MainImage = QStringLiteral("/app/DB/FJImage/a.JPG");
    c.Org = {QStringLiteral("华辰拍卖"), QStringLiteral("北京路1号"), QStringLiteral("工商银行"),
             QStringLiteral("6222"), QStringLiteral("北京市"), QStringLiteral("京")};
    c.LotCount = 12;
    c.PubCode = QStringLiteral("GG-2026-01");
    // The line break in the title is dropped in the lines, which read 春季公告第二行.
    c.PubTitle = QStringLiteral("春季公告\r\n第二行");
    c.MeetingName = QStringLiteral("春季拍卖会");
    // Stepped mode makes the increment text "2、5、8 " whatever the amount passed.
    c.Increment = Handoff::IncrementText(true, 0, moneyUnit);
    c.Lot.ID = 7;
    c.Lot.PMSort = 3;
    c.Lot.ResType = 5;
    c.Lot.ResCode = QStringLiteral("L-003");
    c.Lot.ResName = QStringLiteral("山水画");
    c.Lot.Unit = QStringLiteral("幅");
    c.Lot.MoneyStart = 5.2;
    c.Lot.MoneyUnit = moneyUnit;
    return c;
}

} // namespace

void TestLiveBidRules::startAndRefreshLines()
{
    const Handoff::TLiveContext c = sampleContext(0);
    const QStringList start = {
        "[<MainMapFile>]=/app/DB/FJImage/a.JPG", "[<当前日期>]=2026年04月5日", "[<主办单位名称>]=华辰拍卖",
        "[<主办单位地址>]=北京路1号", "[<开户银行>]=工商银行", "[<银行帐号>]=6222", "[<所属地市>]=北京市",
        "[<拍品总数>]=12", "[<地市简称>]=京", "[<公告号>]=GG-2026-01", "[<公告标题>]=春季公告第二行",
        "[<拍卖会名称>]=春季拍卖会", "[<交易序号>]=3", "[<拍品类型>]=古玩字画", "[<起拍价>]=5.2000",
        "[<增价幅度>]=2、5、8 ", "[<号牌>]=  ", "[<总价>]=  ", "[<美圆总价>]=  ", "[<港币总价>]=  ",
        "[<欧圆总价>]=  ", "[<单价>]=  ", "[<单位>]=幅", "[<拍品编码>]=L-003", "[<拍品名称>]=山水画"};
    // In StartLines the bid fields not yet known hold two spaces, while RefreshLines leaves them
    // empty.
    QCOMPARE(Handoff::StartLines(c), start);

    // Before any bid the bid values are empty, but the 万元 foreign totals read 0.0000.
    const QStringList noBid = {
        "[<MainMapFile>]=/app/DB/FJImage/a.JPG", "[<当前日期>]=2026年04月5日", "[<主办单位名称>]=华辰拍卖",
        "[<主办单位地址>]=北京路1号", "[<开户银行>]=工商银行", "[<拍品总数>]=12", "[<银行帐号>]=6222",
        "[<所属地市>]=北京市", "[<地市简称>]=京", "[<公告号>]=GG-2026-01", "[<公告标题>]=春季公告第二行",
        "[<拍卖会名称>]=春季拍卖会", "[<交易序号>]=3", "[<拍品类型>]=古玩字画", "[<起拍价>]=5.2000",
        "[<总价>]=", "[<单价>]=", "[<增价幅度>]=2、5、8 ", "[<美圆总价>]=0.0000", "[<港币总价>]=0.0000",
        "[<欧圆总价>]=0.0000", "[<号牌>]=", "[<单位>]=幅", "[<拍品编码>]=L-003", "[<拍品名称>]=山水画"};
    QCOMPARE(Handoff::RefreshLines(c, std::nullopt, {}), noBid);

    TBidRow bid;
    bid.HPCode = 18;
    bid.Total = 6.5;
    bid.Price = 3.25;
    // withBid overwrites fixed positions in noBid, so inserting or moving a refresh line would
    // shift positions 15 to 21.
    QStringList withBid = noBid;
    withBid[15] = "[<总价>]=6.5000";
    withBid[16] = "[<单价>]=3.2500";
    withBid[18] = "[<美圆总价>]=1.0000";   // 6.5 / 650 x 100
    withBid[19] = "[<港币总价>]=6.5000";   // an unreadable rate counts as 100
    withBid[20] = "[<欧圆总价>]=0.8125";   // 6.5 / 800 x 100
    withBid[21] = "[<号牌>]=18";
    // The three rates are given in the order of the lines: 美圆, 港币, 欧圆.
    QCOMPARE(Handoff::RefreshLines(c, bid, {650, 0, 800}), withBid);
}

void TestLiveBidRules::refreshForeignTotals_data()
{
    QTest::addColumn<int>("moneyUnit");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("usd");
    QTest::addColumn<QString>("totalText");
    // In a 元 lot the total is shown in yuan with two decimals (5.2 万元 → 52000.00), and the foreign
    // total is 52000 / 680 × 100 ≈ 7647, rounded to a whole number with thousands separators.
    QTest::newRow("元 lot 5.2 万元 at 680") << 1 << 5.2 << 680.0 << "7,647" << "52000.00";
    QTest::newRow("元 lot big amount groups") << 1 << 1234.5 << 100.0 << "12,345,000" << "12345000.00";
    // A 元 lot with a total of 0 leaves both lines empty, while a 万元 lot still writes 0.0000 for
    // the foreign total.
    QTest::newRow("元 lot total 0 is empty") << 1 << 0.0 << 680.0 << "" << "";
    // In a 万元 lot the foreign total stays in 万元 with four decimals: 5.2 / 680 × 100 = 0.7647.
    QTest::newRow("万元 lot") << 0 << 5.2 << 680.0 << "0.7647" << "5.2000";
    QTest::newRow("万元 lot total 0") << 0 << 0.0 << 680.0 << "0.0000" << "";
}

void TestLiveBidRules::refreshForeignTotals()
{
    QFETCH(int, moneyUnit);
    QFETCH(double, total);
    QFETCH(double, rate);
    QFETCH(QString, usd);
    QFETCH(QString, totalText);
    TBidRow bid;
    bid.HPCode = 5;
    bid.Total = total;
    const QStringList lines = Handoff::RefreshLines(sampleContext(moneyUnit), bid, {rate, rate, rate});
    QCOMPARE(lines.at(18), QStringLiteral("[<美圆总价>]=") + usd);
    QCOMPARE(lines.at(15), QStringLiteral("[<总价>]=") + totalText);
}

void TestLiveBidRules::priceCutHammerNoSaleOpeningLines()
{
    Handoff::TLiveContext c = sampleContext(1);
    c.Increment = Handoff::IncrementText(false, 500, 1);
    const QStringList cut = {
        "[<MainMapFile>]=/app/DB/FJImage/a.JPG", "[<当前日期>]=2026年04月5日", "[<主办单位名称>]=华辰拍卖",
        "[<主办单位地址>]=北京路1号", "[<开户银行>]=工商银行", "[<银行帐号>]=6222", "[<所属地市>]=北京市",
        "[<地市简称>]=京", "[<公告号>]=GG-2026-01", "[<公告标题>]=春季公告第二行", "[<拍卖会名称>]=春季拍卖会",
        "[<交易序号>]=3", "[<拍品类型>]=古玩字画", "[<起始价>]=51500.00", "[<起拍价>]=51500.00",
        "[<增价幅度>]=500.00", "[<号牌>]=  ", "[<总价>]=  ", "[<单价>]=  ", "[<单位>]=幅", "[<拍品编码>]=L-003",
        "[<拍品名称>]=山水画"};
    // The cut price is written as both 起始价 and 起拍价 in the lot's unit, here 元 with two decimals;
    // this list has no 拍品总数 line and no foreign totals.
    QCOMPARE(Handoff::PriceCutLines(c, 51500), cut);
    // A fixed increment keeps its decimals in the lot's unit: 0.5 万元 is not "1", 0.2 not "0".
    QCOMPARE(Handoff::IncrementText(false, 0.5, 0), QStringLiteral("0.5000"));
    QCOMPARE(Handoff::IncrementText(false, 0.2, 0), QStringLiteral("0.2000"));
    // In a 元 lot the fixed increment keeps two decimals.
    QCOMPARE(Handoff::IncrementText(false, 2500.5, 1), QStringLiteral("2500.50"));

    const QDateTime now(QDate(2026, 12, 25), QTime(15, 0));
    // The hammer price 5.2 万元 becomes 52000.00 in a 元 lot, the fee fills both 佣金 and 服务费, and the
    // total is 52000 + 2600.5 = 54600.50.
    QCOMPARE(Handoff::HammerLines(now, 18, 5.2, 1, 2600.5),
             QStringList({"[<当前日期>]=2026年12月25日", "[<号牌>]=18", "[<成交价>]=52000.00", "[<佣金>]=2600.50",
                          "[<服务费>]=2600.50", "[<总价>]=54600.50"}));
    // In a 万元 lot the hammer price keeps 万元 (5.2000), but the total is written in yuan; no fee
    // reads as 0.00.
    QCOMPARE(Handoff::HammerLines(now, 18, 5.2, 0, std::nullopt),
             QStringList({"[<当前日期>]=2026年12月25日", "[<号牌>]=18", "[<成交价>]=5.2000", "[<佣金>]=0.00",
                          "[<服务费>]=0.00", "[<总价>]=52000.00"}));
    QCOMPARE(Handoff::NoSaleLines(now, 0), QStringList({"[<当前日期>]=2026年12月25日", "[<拍品类型>]=国有建设用地使用权"}));
    // An empty meeting name still writes its line, with an empty value.
    QCOMPARE(Handoff::OpeningLines(now, c.Org, QString()),
             QStringList({"[<当前日期>]=2026年12月25日", "[<主办单位名称>]=华辰拍卖", "[<主办单位地址>]=北京路1号",
                          "[<开户银行>]=工商银行", "[<银行帐号>]=6222", "[<所属地市>]=北京市", "[<地市简称>]=京",
                          "[<拍卖会名称>]="}));
    // With a lot the list gains five lines, 17 against 12 without one.
    QCOMPARE(Handoff::PushTemplateLines(now, c.Org, 3, "p.jpg", "会", "G1", "T1", c.Lot).size(), 17);
    QCOMPARE(Handoff::PushTemplateLines(now, c.Org, 3, "p.jpg", "会", "G1", "T1", std::nullopt).size(), 12);
}

void TestLiveBidRules::fileBytesAreGbkWithCrlf()
{
    // Each line ends in CRLF, the last one included, and a line break inside a value is removed,
    // so "a\nb" becomes "ab".
    QCOMPARE(Handoff::FileBytes({"[<号牌>]=12", "[<x>]=a\nb"}),
             QByteArray("[<\xba\xc5\xc5\xc6>]=12\r\n[<x>]=ab\r\n"));
    // No lines give no bytes at all, not even a lone CRLF.
    QCOMPARE(Handoff::FileBytes({}), QByteArray());
}

void TestLiveBidRules::updateWritesParasBeforeModelID()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // The two numbers go to ModelID.txt, each on its own CRLF line, after the lines have been
    // written to Paras.txt.
    QVERIFY(Handoff::WriteUpdate({"[<号牌>]=12"}, 4, 9));
    QCOMPARE(ReadAllBytes(app.file("DisplayWork/Paras.txt")), QByteArray("[<\xba\xc5\xc5\xc6>]=12\r\n"));
    QCOMPARE(ReadAllBytes(app.file("DisplayWork/ModelID.txt")), QByteArray("4\r\n9\r\n"));

    // When Paras.txt cannot be written, ModelID.txt is not written either: the display never
    // gets a template without its values.
    QVERIFY(QFile::remove(app.file("DisplayWork/ModelID.txt")));
    QVERIFY(QFile::remove(app.file("DisplayWork/Paras.txt")));
    // A directory at the path of Paras.txt makes that write fail.
    QVERIFY(QDir().mkpath(app.file("DisplayWork/Paras.txt")));   // a folder where the file should go
    QString error;
    // The error string is optional: the first call above passes none.
    QVERIFY(!Handoff::WriteUpdate({"[<号牌>]=13"}, 4, 9, &error));
    QVERIFY(!QFile::exists(app.file("DisplayWork/ModelID.txt")));
}

// QTEST_MAIN supplies main() for this test class, and the .moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLiveBidRules)
#include "test_livebid_rules.moc"
