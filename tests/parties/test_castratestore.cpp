// Fee bands without a window: the editor's checks on the typed boxes, what is stored and shown,
// "M", and that the hammer's fee computation reads the bands as they are stored here.
#include "castratestore.h"
#include "coretestsupport.h"
#include "fees.h"

#include <QtTest>

class TestCastRateStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void checks_data();
    void checks();
    void openBandStoredAndShown();
    void overlappingBandsBothStored();
    void maxOfType();
    void hammerFeesComeFromStoredBands();

private:
    std::unique_ptr<TestAppDir> m_app;
};

void TestCastRateStore::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
}

void TestCastRateStore::cleanup()
{
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
}

void TestCastRateStore::checks_data()
{
    // Expected error texts; an empty message means the band is accepted and storedMax is the
    // MaxMoney it must be saved with.
    const QString order = "上限必须大于下限";
    const QString zeroRate = "收费比例数据必须是一个大于0小于100的数值!";
    const QString tooLarge = "金额上下限不能超过999999999万元，没有上限时请使用“∞”！";
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("rateZR");
    QTest::addColumn<QString>("message");   // empty: accepted
    QTest::addColumn<qint64>("storedMax");
    // "∞" is stored as 1000000000, one above the largest typed bound 999999999, which is why
    // typing 1000000000 itself is refused.
    QTest::newRow("0 to ∞") << "0" << "∞" << "1.5" << "" << "" << qint64(1000000000);
    QTest::newRow("500 to ∞") << "500" << "∞" << "1" << "" << "" << qint64(1000000000);
    QTest::newRow("100 to 500") << "100" << "500" << "2" << "0" << "" << qint64(500);
    QTest::newRow("min = max") << "100" << "100" << "1" << "" << order << qint64(0);
    QTest::newRow("min above max") << "200" << "100" << "1" << "" << order << qint64(0);
    QTest::newRow("both empty") << "" << "" << "1" << "" << order << qint64(0);
    QTest::newRow("rate 0 with consignor's rate") << "0" << "100" << "0" << "3" << zeroRate << qint64(0);
    QTest::newRow("rate empty") << "0" << "100" << "" << "" << zeroRate << qint64(0);
    // With min = max and rate 0, the order message wins, so bounds are checked before the rate.
    QTest::newRow("order checked before rate") << "5" << "5" << "0" << "" << order << qint64(0);
    QTest::newRow("largest typed bound") << "0" << "999999999" << "1" << "" << "" << qint64(999999999);
    QTest::newRow("typed upper bound above it") << "0" << "1000000000" << "1" << "" << tooLarge << qint64(0);
    QTest::newRow("ten-digit upper bound") << "0" << "9999999999" << "1" << "" << tooLarge << qint64(0);
    QTest::newRow("lower bound above it") << "1000000000" << "∞" << "1" << "" << tooLarge << qint64(0);
}

void TestCastRateStore::checks()
{
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, rate);
    QFETCH(QString, rateZR);
    QFETCH(QString, message);
    QFETCH(qint64, storedMax);
    TCastRateTexts texts;
    texts.Min = min;
    texts.Max = max;
    texts.Rate = rate;
    texts.RateZR = rateZR;
    // The first argument becomes the band's ResType, as openBandStoredAndShown reads back.
    Result<TCastRateRecord> band = ParseCastRate(3, 0, -1, texts);
    // error() is empty on success, which matches the empty message of the accepted rows.
    QCOMPARE(band.error(), message);
    if (!band)
        return;
    Result<int> id = CastRateStore::Save(m_app->dm(), *band);
    QVERIFY2(id.ok(), qPrintable(id.error()));
    QCOMPARE(m_app->value("Select MaxMoney from TCastRate where ID=?", {*id}).toLongLong(), storedMax);
}

void TestCastRateStore::openBandStoredAndShown()
{
    TCastRateTexts texts{"0", "∞", "1.5", "0.5", "0.1", "0.2"};
    Result<TCastRateRecord> band = ParseCastRate(2, 0, -1, texts);
    QVERIFY(band.ok());
    Result<int> id = CastRateStore::Save(m_app->dm(), *band);
    QVERIFY(id.ok());
    // "∞" goes in as 1000000000, and CastRateBoundText shows that value as "∞" again.
    QCOMPARE(m_app->value("Select MaxMoney from TCastRate where ID=?", {*id}).toLongLong(), 1000000000);
    QCOMPARE(m_app->value("Select Rate from TCastRate where ID=?", {*id}).toDouble(), 1.5);

    Result<TRowSet> list = CastRateStore::ReadList(m_app->dm(), 2);
    QVERIFY(list.ok());
    QCOMPARE(list->rows.size(), 1);
    QCOMPARE(CastRateBoundText(list->value(0, "MaxMoney").toLongLong()), QString("∞"));
    QCOMPARE(CastRateBoundText(list->value(0, "MinMoney").toLongLong()), QString("0"));

    // Read back for the editor and stored again unchanged, as "修改" then "确认" does.
    Result<TCastRateRecord> read = CastRateStore::Read(m_app->dm(), *id);
    QVERIFY(read.ok());
    QCOMPARE(read->MaxMoney, CastRateUnbounded);
    QCOMPARE(read->ResType, 2);
    // Saving a record read back updates its own row and returns the same ID, so the table still
    // holds one band.
    QCOMPARE(CastRateStore::Save(m_app->dm(), *read).value(), *id);
    QCOMPARE(m_app->count("TCastRate"), 1);
}

void TestCastRateStore::overlappingBandsBothStored()
{
    for (const auto& [min, max] : {std::pair<QString, QString>{"0", "200"}, {"100", "300"}}) {
        Result<TCastRateRecord> band = ParseCastRate(5, 0, -1, TCastRateTexts{min, max, "1", "", "", ""});
        QVERIFY(band.ok());
        QVERIFY(CastRateStore::Save(m_app->dm(), *band).ok());
    }
    Result<TRowSet> list = CastRateStore::ReadList(m_app->dm(), 5);
    QCOMPARE(list->rows.size(), 2);
    // Listed in the order made, not by bound.
    QCOMPARE(list->value(0, "MinMoney").toInt(), 0);
    QCOMPARE(list->value(1, "MinMoney").toInt(), 100);
    // Lists are per ResType; type 4 has none.
    QCOMPARE(CastRateStore::ReadList(m_app->dm(), 4)->rows.size(), 0);
}

void TestCastRateStore::maxOfType()
{
    // With no band of the type, the read succeeds with an empty optional, which is not an error.
    Result<std::optional<qint64>> none = CastRateStore::MaxUpperBound(m_app->dm(), 1);
    QVERIFY(none.ok());
    QVERIFY(!none->has_value());

    m_app->insert("Insert into TCastRate (ResType, MinMoney, MaxMoney, Rate) values (1, 0, 100, 1)");
    m_app->insert("Insert into TCastRate (ResType, MinMoney, MaxMoney, Rate) values (1, 0, 50, 1)");
    m_app->insert("Insert into TCastRate (ResType, MarketType, MinMoney, MaxMoney, Rate) values (1, 1, 0, 900, 1)");
    // The 900 band has MarketType 1 and is not counted, so the maximum is 100.
    QCOMPARE(CastRateStore::MaxUpperBound(m_app->dm(), 1)->value_or(-1), 100);

    m_app->insert("Insert into TCastRate (ResType, MinMoney, MaxMoney, Rate) values (1, 100, 1000000000, 1)");
    QCOMPARE(CastRateStore::MaxUpperBound(m_app->dm(), 1)->value_or(-1), CastRateUnbounded);

    m_app->dm().SetFailPattern("Max(MaxMoney)");
    // A failing query gives an error rather than an empty optional.
    QVERIFY(!CastRateStore::MaxUpperBound(m_app->dm(), 1).ok());
}

void TestCastRateStore::hammerFeesComeFromStoredBands()
{
    // 0-100 at 2 %, 100-∞ at 1 %, consignor 0.5 % throughout, insurance 0.1 % on the upper band.
    const TCastRateTexts low{"0", "100", "2", "0.5", "", ""};
    const TCastRateTexts high{"100", "∞", "1", "0.5", "0.1", ""};
    for (const TCastRateTexts& t : {low, high})
        QVERIFY(CastRateStore::Save(m_app->dm(), *ParseCastRate(6, 0, -1, t)).ok());

    QList<TFeeBand> bands;
    QString error;
    // ReadBands is not handed m_app->dm(); it finds the two bands of ResType 6 on its own.
    QVERIFY2(Fees::ReadBands(6, bands, &error), qPrintable(error));
    QCOMPARE(bands.size(), 2);
    // A deal of 150 万元, cumulative: 100 at 2 % + 50 at 1 % = 2.5 万元 = 25000 yuan.
    const TDealFees fees = Fees::ForDeal(bands, 150, 0, 0, 0);
    QCOMPARE(qRound64(fees.server.DVPCustTotal), 25000);
    // Consignor 0.5 % of 1,500,000 yuan = 7500. Insurance comes out at 0.1 % of the whole
    // 1,500,000 = 1500, not 0.1 % of the 50 above 100, which would be 500.
    QCOMPARE(qRound64(fees.server.PRVCustTotal), 7500);
    QCOMPARE(qRound64(fees.other.BXCust), 1500);
}

QTEST_GUILESS_MAIN(TestCastRateStore)
#include "test_castratestore.moc"
