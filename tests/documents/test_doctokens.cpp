// The values each generated document fills in, read from a database of test rows.

#include "coretestsupport.h"
#include "docdatastore.h"
#include "doctokens.h"
#include "sharedstate.h"

#include <QTest>
#include <QTextDocument>

namespace {

// Returns the first matching token's value, the same first-wins rule the fill follows; "<missing>"
// lets QCOMPARE tell an absent token from an empty value.
QString valueOf(const TDocTokens& tokens, const QString& name)
{
    for (const TDocToken& t : tokens)
        if (t.Placeholder == PlaceholderOf(name))
            return t.Value;
    return QStringLiteral("<missing>");
}

// Gives a token's position, or -1 when absent, so the tests can check the order of tokens as well
// as their values.
int indexOf(const TDocTokens& tokens, const QString& name)
{
    for (int i = 0; i < tokens.size(); ++i)
        if (tokens.at(i).Placeholder == PlaceholderOf(name))
            return i;
    return -1;
}

// Organiser settings that feed the common tokens shared by every document; BankNo 6222 is the
// value checked at index 4.
TSysPara organiser()
{
    TSysPara p;
    p.EntName = QStringLiteral("东方拍卖有限公司");
    p.EntAddress = QStringLiteral("中山路1号");
    p.BankName = QStringLiteral("工商银行");
    p.BankNo = QStringLiteral("6222");
    p.OrderCity = QStringLiteral("青州市");
    p.OrderCitySmp = QStringLiteral("青");
    return p;
}

// A fixed day, so the date tokens are the same on every run.
const QDate kToday(2026, 3, 7);

// An announcement, a buyer and a consignor; lots and rows are added per test.
struct Fixture {
    // Each Fixture owns its own TestAppDir, and with it its own database; the IDs hold the rows
    // inserted in the constructor.
    TestAppDir app;
    int pub = -1, buyer = -1, consignor = -1;

    Fixture()
    {
        pub = app.insert(QStringLiteral("insert into TPubMain (PubCode, PubTitle, PubDate, SaleDate, SaleAddress) "
                                        "values ('GG-2026-01', '春季拍卖会', '2026-02-03 09:00:00', "
                                        "'2026-03-15 14:30:00', '会展中心')")).toInt();
        // UserType 1 for the buyer and 0 for the consignor; the tests read 张三 as the buyer and
        // 李四公司 as the provider.
        buyer = app.insert(QStringLiteral("insert into TBuy (UserType, Name, Code) values (1, '张三', 'ZS')")).toInt();
        consignor = app.insert(QStringLiteral("insert into TBuy (UserType, Name, Code) values (0, '李四公司', 'LSGS')")).toInt();
    }
    // The data rows show moneyUnit 0 as 万元 and 1 as yuan, and priceStyle 0 as bidding by totals
    // and 1 by unit prices; the lot's consignor goes into ProvID, and PMSort is always 4.
    int lot(int priceStyle, int moneyUnit, double qty, double start, double step = 0.5, int resType = 3,
            const QString& code = QStringLiteral("P-1"))
    {
        return app.insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode, ResName, ProvID, ResType, "
                                         "PriceStyle, Qty, Unit, MoneyStart, MoneyStep, MoneyUnit) "
                                         "values (?, 4, ?, '临街商铺', ?, ?, ?, ?, '平方米', ?, ?, ?)"),
                          {pub, code, consignor, resType, priceStyle, qty, start, step, moneyUnit}).toInt();
    }
    // The deal row's own DvpName column is stale on purpose: the documents must not show it.
    int deal(int lotId, double price, double total, double dvpFee = 0, double prvFee = 0, double dvpRate = 0)
    {
        // The buyer goes into DvpID and the paddle is always 18; dvpFee and dvpRate fill the
        // buyer's commission total and rate, prvFee the consignor's total, and the consignor's
        // rate is fixed at 0.01. The row's own Qty is 0, yet unit prices below follow the lot's
        // quantity.
        return app.insert(QStringLiteral("insert into TSaleSuccess (BillID, PubID, PMSort, ResID, ResCode, DvpID, "
                                         "HpCode, DvpName, Qty, Price, Total, OcrTime, DVPCustRate, DVPCustTotal, "
                                         "PRVCustRate, PRVCustTotal) values ('2026-0007', ?, 4, ?, 'P-1', ?, 18, "
                                         "'', 0, ?, ?, '2026-03-15 15:00:00', ?, ?, 0.01, ?)"),
                          {pub, lotId, buyer, price, total, dvpRate, dvpFee, prvFee}).toInt();
    }
    TDealDocData readDeal(int dealId)
    {
        // A failed read is logged and replaced by a default value; the callers then stop on their
        // Found check.
        Result<TDealDocData> d = DocDataStore::ReadDeal(app.dm(), dealId);
        if (!d)
            qWarning() << d.error();
        return d.valueOr({});
    }
};

} // namespace

class TestDocTokens : public QObject {
    Q_OBJECT
private slots:
    void amountsInWords_data();
    void amountsInWords();

    void highPriceMoney_data();
    void highPriceMoney();
    void highPriceLinesAndBidder();

    void dealMoney_data();
    void dealMoney();
    void dealLinesBuyerAndFees();
    void commissionWordsInTemplate_data();
    void commissionWordsInTemplate();
    void missingLotFailsTheRead();
    void latestSaleOfLot();

    void noticeLotsAndApplicants();
    void noticeForEveryLot_data();
    void noticeForEveryLot();

    void serviceFeePayer_data();
    void serviceFeePayer();
    void serviceFeeDealAmount_data();
    void serviceFeeDealAmount();
};

void TestDocTokens::amountsInWords_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("words");
    QTest::newRow("yuan before the cents") << "12345.67" << "壹万贰仟叁佰肆拾伍元陆角柒分";
    // A zero jiao is written as 零 before the fen: 12345.07 ends in 伍元零柒分.
    QTest::newRow("zero jiao") << "12345.07" << "壹万贰仟叁佰肆拾伍元零柒分";
    QTest::newRow("whole amount") << "3000.00" << "叁仟元";
    // The zero jiao also shows with a whole ten thousand: 10000.01 gives 壹万元零壹分.
    QTest::newRow("ten thousand and a fen") << "10000.01" << "壹万元零壹分";
    QTest::newRow("below one yuan") << "0.5" << "伍角";
    // Zero is still written out as 零元 rather than left empty.
    QTest::newRow("nothing") << "0.00" << "零元";
    // 4999.9999 rounds to 5000.00 before it is put into words, so the result is 伍仟元 with no jiao
    // or fen.
    QTest::newRow("rounded to the fen first") << "4999.9999" << "伍仟元";
}

void TestDocTokens::amountsInWords()
{
    QFETCH(QString, number);
    QFETCH(QString, words);
    QCOMPARE(YuanInWords(number), words);
}

void TestDocTokens::highPriceMoney_data()
{
    QTest::addColumn<int>("moneyUnit");
    QTest::addColumn<int>("priceStyle");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("expected");
    // Start 12.5, step 0.5, bid price 1.5 and total 15 (万元).
    QTest::newRow("yuan start") << 1 << 0 << "起拍价" << "125000.00元";
    QTest::newRow("yuan top total") << 1 << 0 << "最高总价" << "150000.00元";
    QTest::newRow("yuan increment keeps decimals") << 1 << 0 << "增价幅度" << "5000.00元";
    // In 万元 the figures keep four decimals: 12.5 gives 12.5000万元, and the step 0.5 is 0.5000万元.
    QTest::newRow("wan start") << 0 << 0 << "起拍价" << "12.5000万元";
    QTest::newRow("wan top total") << 0 << 0 << "最高总价" << "15.0000万元";
    QTest::newRow("wan increment not rounded") << 0 << 0 << "增价幅度" << "0.5000万元";
    QTest::newRow("wan top unit price") << 0 << 0 << "最高单价" << "1.5000万元";
    // 最高应价 follows the price style: bidding by totals (0) gives the total 15, bidding by unit
    // prices (1) the unit price 1.5.
    QTest::newRow("highest offer is the total") << 0 << 0 << "最高应价" << "15.0000万元";
    QTest::newRow("highest offer is the unit price") << 0 << 1 << "最高应价" << "1.5000万元";
    // The quantity is the lot's 10, with four decimals and no unit.
    QTest::newRow("quantity") << 0 << 0 << "数量" << "10.0000";
}

void TestDocTokens::highPriceMoney()
{
    QFETCH(int, moneyUnit);
    QFETCH(int, priceStyle);
    QFETCH(QString, placeholder);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.app.ok());
    const int lot = f.lot(priceStyle, moneyUnit, 10, 12.5);
    // A bid row in seat order 2 (read back as 交易序号) for paddle 18, with unit price 1.5 and total
    // 15.
    const int bid = f.app.insert(QStringLiteral("insert into TSaleDetailed (PubID, ResID, PMSort, HPCode, Price, Total) "
                                                "values (?, ?, 2, 18, 1.5, 15)"), {f.pub, lot}).toInt();
    Result<THighPriceData> data = DocDataStore::ReadHighPrice(f.app.dm(), bid);
    QVERIFY2(data && data->Found, qPrintable(data.error()));
    QCOMPARE(valueOf(HighPriceTokens(*data, organiser(), kToday), placeholder), expected);
}

void TestDocTokens::highPriceLinesAndBidder()
{
    Fixture f;
    QVERIFY(f.app.ok());
    // ResType 0, which this document shows as 国有建设用地使用权.
    const int lot = f.lot(0, 0, 10, 12.5, 0.5, 0);
    // Two lot attributes; 数量 has the same name as a built-in token, 面积 does not.
    f.app.exec(QStringLiteral("insert into TResPara (ResID, ParaName, ParaValue) values (?, '数量', '999'), "
                              "(?, '面积', '120')"), {lot, lot});
    // Paddle 18 is listed on lot + 1 as 王五 and on this lot as 别人, so the bidder's name must come
    // from this lot's list.
    f.app.exec(QStringLiteral("insert into TResHP (ResID, HPCode, ClientName) values (?, 18, '王五'), (?, 18, '别人')"),
               {lot + 1, lot});
    // 拍卖会主持人 is filled from the PMZC column, as checked below.
    const QString bidSql = QStringLiteral("insert into TSaleDetailed (PubID, ResID, PMSort, HPCode, Price, Total, JDJG, "
                                          "JDR, PMZC, ZCR) values (?, ?, 2, ?, 1.5, 15, '公证处', '钱监督', '孙拍卖会', '周主持')");
    // Paddle 18 appears in this lot's list; paddle 21 appears in no list.
    const int listed = f.app.insert(bidSql, {f.pub, lot, 18}).toInt();
    const int unlisted = f.app.insert(bidSql, {f.pub, lot, 21}).toInt();

    Result<THighPriceData> data = DocDataStore::ReadHighPrice(f.app.dm(), listed);
    QVERIFY(data && data->Found);
    const TDocTokens t = HighPriceTokens(*data, organiser(), kToday);
    // Every document begins with these seven common tokens in this order.
    const QStringList common = {"[<当前日期>]", "[<主办单位名称>]", "[<主办单位地址>]", "[<开户银行>]",
                                "[<银行帐号>]", "[<所属地市>]", "[<地市简称>]"};
    for (int i = 0; i < common.size(); ++i)
        QCOMPARE(t.at(i).Placeholder, common.at(i));
    QCOMPARE(t.at(0).Value, QStringLiteral("2026年03月7日"));
    QCOMPARE(t.at(4).Value, QStringLiteral("6222"));
    // 交易序号 comes from the bid's PMSort (2), 拍卖序号 from the lot's PMSort (4).
    QCOMPARE(valueOf(t, "交易序号"), QStringLiteral("2"));
    QCOMPARE(valueOf(t, "拍卖序号"), QStringLiteral("4"));
    QCOMPARE(valueOf(t, "公告日期"), QStringLiteral("2026年02月03日"));
    QCOMPARE(valueOf(t, "拍卖日期"), QStringLiteral("2026年03月15日"));
    QCOMPARE(valueOf(t, "拍品类型"), QStringLiteral("国有建设用地使用权"));
    QCOMPARE(valueOf(t, "最高应价号牌"), QStringLiteral("18"));
    QCOMPARE(valueOf(t, "拍卖会主持人"), QStringLiteral("孙拍卖会"));
    QCOMPARE(valueOf(t, "最高应价人"), QStringLiteral("别人"));   // this lot's list, not another's
    // The lot's attributes come last; a built-in token of the same name still wins.
    QCOMPARE(t.at(t.size() - 1).Placeholder, QStringLiteral("[<面积>]"));
    QTextDocument doc;
    // The attribute 数量 '999' loses to the built-in 数量 that comes earlier, since the first match
    // wins; 面积 exists only as an attribute and gives 120.
    doc.setPlainText(QStringLiteral("[<数量>] [<面积>]"));
    FillPlaceholders(doc, t);
    QCOMPARE(doc.toPlainText(), QStringLiteral("10.0000 120"));

    Result<THighPriceData> other = DocDataStore::ReadHighPrice(f.app.dm(), unlisted);
    QVERIFY(other);
    // A paddle missing from the list, with no registration either, gives an empty name rather than
    // no token.
    QCOMPARE(valueOf(HighPriceTokens(*other, organiser(), kToday), "最高应价人"), QString());
    // Without a per-lot list the bidder registered on the paddle for this announcement holds it.
    const int otherPub = f.app.insert(QStringLiteral("insert into TPubMain (PubCode) values ('GG-9')")).toInt();
    // Paddle 21 is registered in two announcements; only the row for the bid's own announcement
    // counts, so the buyer 张三 is chosen over the consignor.
    f.app.exec(QStringLiteral("insert into TRegisterMain (PubID, HPCode, DvpID) values (?, 21, ?), (?, 21, ?)"),
               {otherPub, f.consignor, f.pub, f.buyer});
    other = DocDataStore::ReadHighPrice(f.app.dm(), unlisted);
    QVERIFY(other);
    QCOMPARE(valueOf(HighPriceTokens(*other, organiser(), kToday), "最高应价人"), QStringLiteral("张三"));
    // An unknown bid ID is not an error: the read succeeds with Found false.
    QVERIFY(!DocDataStore::ReadHighPrice(f.app.dm(), 999)->Found);
}

void TestDocTokens::dealMoney_data()
{
    QTest::addColumn<int>("priceStyle");
    QTest::addColumn<int>("moneyUnit");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("expected");

    // 万元, bid by totals, quantity 100: unit prices below 1 万元 read in yuan.
    QTest::newRow("small start unit in yuan") << 0 << 0 << 100.0 << 50.0 << 0.0 << 80.0 << "起始单价" << "5000.00元";
    QTest::newRow("small deal unit in yuan") << 0 << 0 << 100.0 << 50.0 << 0.0 << 80.0 << "成交单价" << "8000.0000元";
    QTest::newRow("small deal unit in words") << 0 << 0 << 100.0 << 50.0 << 0.0 << 80.0 << "成交单价大写" << "捌仟元";
    QTest::newRow("start total in 万元") << 0 << 0 << 100.0 << 50.0 << 0.0 << 80.0 << "起始总价" << "50.0000万元";
    QTest::newRow("deal total in 万元") << 0 << 0 << 100.0 << 50.0 << 0.0 << 80.0 << "成交总价" << "80.0000万元";
    // With quantity 10 the deal unit 80 / 10 = 8 万元 is 1 or more and stays in 万元.
    QTest::newRow("unit prices of 1 万元 or more") << 0 << 0 << 10.0 << 50.0 << 0.0 << 80.0 << "成交单价" << "8.0000万元";
    QTest::newRow("start unit in 万元") << 0 << 0 << 10.0 << 50.0 << 0.0 << 80.0 << "起始单价" << "5.0000万元";
    QTest::newRow("start unit words in 万元") << 0 << 0 << 10.0 << 50.0 << 0.0 << 80.0 << "起始单价大写" << "伍万元";
    // Yuan, bid by unit prices, quantity 2.
    QTest::newRow("yuan start unit") << 1 << 1 << 2.0 << 1.5 << 2.0 << 4.0 << "起始单价" << "15000.00元";
    QTest::newRow("yuan start total") << 1 << 1 << 2.0 << 1.5 << 2.0 << 4.0 << "起始总价" << "30000.00元";
    QTest::newRow("yuan start total words") << 1 << 1 << 2.0 << 1.5 << 2.0 << 4.0 << "起始总价大写" << "叁万元";
    QTest::newRow("yuan deal unit") << 1 << 1 << 2.0 << 1.5 << 2.0 << 4.0 << "成交单价" << "20000.00元";
    QTest::newRow("yuan deal total") << 1 << 1 << 2.0 << 1.5 << 2.0 << 4.0 << "成交总价" << "40000.00元";
    QTest::newRow("yuan highest offer") << 1 << 1 << 2.0 << 1.5 << 2.0 << 4.0 << "最高应价" << "20000.00元";
    QTest::newRow("yuan increment") << 1 << 1 << 2.0 << 1.5 << 2.0 << 4.0 << "增价幅度" << "5000.00元";
    // 1.234567 万元 is 12345.67 yuan once rounded to the fen, so the words end in 陆角柒分.
    QTest::newRow("yuan total with cents in words") << 1 << 1 << 1.0 << 1.0 << 1.234567 << 1.234567
                                                    << "成交总价大写" << "壹万贰仟叁佰肆拾伍元陆角柒分";
    // 万元 total with yuan below the 万.
    QTest::newRow("wan total") << 0 << 0 << 1.0 << 400.0 << 500.25 << 500.25 << "成交总价" << "500.2500万元";
    // 500.25 万元 is 5002500 yuan, written 伍佰万贰仟伍佰元.
    QTest::newRow("wan total words") << 0 << 0 << 1.0 << 400.0 << 500.25 << 500.25 << "成交总价大写" << "伍佰万贰仟伍佰元";
    // Bid by totals without a quantity: no unit price to state.
    QTest::newRow("no quantity: start unit") << 0 << 0 << 0.0 << 50.0 << 0.0 << 80.0 << "起始单价" << "";
    QTest::newRow("no quantity: deal unit words") << 0 << 0 << 0.0 << 50.0 << 0.0 << 80.0 << "成交单价大写" << "";
    QTest::newRow("no quantity: total still there") << 0 << 0 << 0.0 << 50.0 << 0.0 << 80.0 << "成交总价" << "80.0000万元";
}

void TestDocTokens::dealMoney()
{
    QFETCH(int, priceStyle);
    QFETCH(int, moneyUnit);
    QFETCH(double, qty);
    QFETCH(double, start);
    QFETCH(double, price);
    QFETCH(double, total);
    QFETCH(QString, placeholder);
    QFETCH(QString, expected);
    Fixture f;
    QVERIFY(f.app.ok());
    // The chain builds a lot, a deal on it and reads the deal; the contract date is passed to
    // SaleEnsureTokens apart from the day of issue.
    const TDealDocData d = f.readDeal(f.deal(f.lot(priceStyle, moneyUnit, qty, start), price, total));
    QVERIFY(d.Found);
    QCOMPARE(valueOf(SaleEnsureTokens(d, organiser(), kToday, QDate(2026, 3, 25)), placeholder), expected);
}

void TestDocTokens::dealLinesBuyerAndFees()
{
    Fixture f;
    QVERIFY(f.app.ok());
    const int lot = f.lot(0, 0, 1, 50);
    f.app.exec(QStringLiteral("insert into TResPara (ResID, ParaName, ParaValue) values (?, '用途', '商业')"), {lot});
    // Buyer commission 12345.67 at rate 0.015, shown as 1.50%; the consignor's fixed rate 0.01
    // shows as 1.00%.
    const TDealDocData d = f.readDeal(f.deal(lot, 80, 80, 12345.67, 0, 0.015));
    QVERIFY(d.Found);
    const TDocTokens t = SaleEnsureTokens(d, organiser(), kToday, QDate(2026, 3, 25));
    // On this document the contract date comes second, right after the day of issue, so the
    // organiser's lines start at index 2.
    QCOMPARE(t.at(0).Placeholder, QStringLiteral("[<当前日期>]"));
    QCOMPARE(t.at(1).Placeholder, QStringLiteral("[<合同签订日期>]"));
    QCOMPARE(t.at(1).Value, QStringLiteral("2026年03月25日"));
    QCOMPARE(t.at(2).Placeholder, QStringLiteral("[<主办单位名称>]"));
    // Lot attributes come last, and money tokens come before the paddle.
    QCOMPARE(t.last().Placeholder, QStringLiteral("[<用途>]"));
    QVERIFY(indexOf(t, "成交总价大写") < indexOf(t, "号牌"));

    // The buyer's name comes from the TBuy row of DvpID, not from the deal's stale DvpName; the
    // provider from the lot's ProvID.
    QCOMPARE(valueOf(t, "竞得人"), QStringLiteral("张三"));
    QCOMPARE(valueOf(t, "提供方"), QStringLiteral("李四公司"));
    QCOMPARE(valueOf(t, "交易单号"), QStringLiteral("2026-0007"));
    QCOMPARE(valueOf(t, "号牌"), QStringLiteral("18"));
    QCOMPARE(valueOf(t, "竞买人佣金比例"), QStringLiteral("1.50%"));
    QCOMPARE(valueOf(t, "竞买人佣金金额"), QStringLiteral("12345.67"));
    QCOMPARE(valueOf(t, "提供方佣金比例"), QStringLiteral("1.00%"));
    QCOMPARE(d.OcrTime.date(), QDate(2026, 3, 15));
}

void TestDocTokens::commissionWordsInTemplate_data()
{
    QTest::addColumn<double>("buyerFee");
    QTest::addColumn<double>("consignorFee");
    QTest::addColumn<QString>("filled");
    // The template writes "元" after each placeholder; a fee of nothing leaves the blank of an
    // empty value.
    QTest::newRow("whole amounts") << 3000.0 << 0.0 << "买方叁仟元，卖方 元。";
    QTest::newRow("ten thousand") << 10000.0 << 120.0 << "买方壹万元，卖方壹佰贰拾元。";
    QTest::newRow("with jiao and fen") << 12345.67 << 0.5 << "买方壹万贰仟叁佰肆拾伍元陆角柒分，卖方伍角。";
    QTest::newRow("a zero jiao") << 10000.01 << 3000.0 << "买方壹万元零壹分，卖方叁仟元。";
}

void TestDocTokens::commissionWordsInTemplate()
{
    QFETCH(double, buyerFee);
    QFETCH(double, consignorFee);
    QFETCH(QString, filled);
    Fixture f;
    QVERIFY(f.app.ok());
    const TDealDocData d = f.readDeal(f.deal(f.lot(0, 0, 1, 50), 80, 80, buyerFee, consignorFee));
    QVERIFY(d.Found);
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("买方[<竞买人佣金金额大写>]元，卖方[<提供方佣金金额大写>]元。"));
    FillPlaceholders(doc, SaleEnsureTokens(d, organiser(), kToday, QDate(2026, 3, 25)));
    QCOMPARE(doc.toPlainText(), filled);
}

void TestDocTokens::missingLotFailsTheRead()
{
    Fixture f;
    QVERIFY(f.app.ok());
    // A deal that points at lot 9999, which does not exist, makes the read fail, while an unknown
    // deal ID (deal + 1) reads as Found false.
    const int deal = f.deal(9999, 1, 1);
    QVERIFY(!DocDataStore::ReadDeal(f.app.dm(), deal));
    QVERIFY(!DocDataStore::ReadDeal(f.app.dm(), deal + 1)->Found);
    // A failing query on TResPara makes the whole read fail, so the lot's attributes are part of
    // ReadDeal.
    f.app.dm().SetFailPattern(QStringLiteral("TResPara"));
    QVERIFY(!DocDataStore::ReadDeal(f.app.dm(), f.deal(f.lot(0, 0, 1, 1), 1, 1)));
}

void TestDocTokens::latestSaleOfLot()
{
    Fixture f;
    QVERIFY(f.app.ok());
    const int lot = f.lot(0, 0, 1, 1);
    // With no sale row the result is -1.
    QCOMPARE(*DocDataStore::LatestSaleOfLot(f.app.dm(), lot), -1);
    const QString ins = QStringLiteral("insert into TSaleSuccess (ResID, SaleType) values (?, ?)");
    // Rows of SaleType 2 and 3 are skipped, even when added after the sale, and sales of other
    // lots are ignored.
    f.app.exec(ins, {lot, 2});                                   // passed
    const int sold = f.app.insert(ins, {lot, 1}).toInt();
    f.app.exec(ins, {f.lot(0, 0, 1, 1, 0.5, 3, QStringLiteral("P-2")), 1});   // another lot
    QCOMPARE(*DocDataStore::LatestSaleOfLot(f.app.dm(), lot), sold);
    f.app.exec(ins, {lot, 3});                                   // abandoned later
    QCOMPARE(*DocDataStore::LatestSaleOfLot(f.app.dm(), lot), sold);
}

void TestDocTokens::noticeLotsAndApplicants()
{
    Fixture f;
    QVERIFY(f.app.ok());
    const int a = f.lot(0, 0, 1, 1, 0.5, 10, QStringLiteral("A-1"));
    const int b = f.lot(0, 0, 1, 1, 0.5, 4, QStringLiteral("A-2"));
    // A registration for the buyer on paddle 27; its lots and joint applicants are added below.
    const int reg = f.app.insert(QStringLiteral("insert into TRegisterMain (BillID, DvpID, PubID, HPCode) "
                                                "values ('BM202603-0001', ?, ?, 27)"), {f.buyer, f.pub}).toInt();
    const QString lotIns = QStringLiteral("insert into TRegisterResDetail (MainID, ResID, ResCode, ResName) values (?, ?, ?, ?)");
    f.app.exec(lotIns, {reg, a, "A-1", "甲"});
    // Lot 9999 does not exist; the read still lists its code and name from the detail row.
    f.app.exec(lotIns, {reg, 9999, "A-9", "已删"});   // a lot that is gone counts as type 0
    f.app.exec(lotIns, {reg, b, "A-2", "丙"});         // the last lot gives the type
    const QString jointIns = QStringLiteral("insert into TRegisterUnionDetail (MainID, DvpName) values (?, ?)");
    f.app.exec(jointIns, {reg, "甲公司"});
    f.app.exec(jointIns, {reg, "乙公司"});

    Result<TRegisterNoticeData> data = DocDataStore::ReadRegisterNotice(f.app.dm(), reg);
    QVERIFY2(data && data->Found, qPrintable(data.error()));
    // The type comes from the last detail row's lot, type 4, which shows as 商铺.
    QCOMPARE(data->LotType, 4);
    QCOMPARE(data->Pub.SaleAddress, QStringLiteral("会展中心"));
    const TDocTokens t = RegisterNoticeTokens(*data, organiser(), kToday, QStringLiteral("二号厅"));
    // The registrant's name comes first, then the joint applicants, separated by ','; lot codes
    // and names are separated by the full-width '，'.
    QCOMPARE(valueOf(t, "报名人"), QStringLiteral("张三,甲公司,乙公司"));
    QCOMPARE(valueOf(t, "拍品编码"), QStringLiteral("A-1，A-9，A-2"));
    QCOMPARE(valueOf(t, "拍品名称"), QStringLiteral("甲，已删，丙"));
    QCOMPARE(valueOf(t, "拍品类型"), QStringLiteral("商铺"));
    // The sale place is the argument given to RegisterNoticeTokens, not the announcement's stored
    // SaleAddress.
    QCOMPARE(valueOf(t, "拍卖地点"), QStringLiteral("二号厅"));   // as typed, not as stored
    QCOMPARE(valueOf(t, "号牌"), QStringLiteral("27"));
    // 17 tokens in all, since this document adds no lot attributes.
    QCOMPARE(t.size(), 17);   // no lot attributes on this document

    QCOMPARE(data->ZGQRPrinted, 0);
    // MarkNoticePrinted turns ZGQRPrinted from 0 to 1, as a fresh read shows.
    QVERIFY(DocDataStore::MarkNoticePrinted(f.app.dm(), reg));
    QCOMPARE(DocDataStore::ReadRegisterNotice(f.app.dm(), reg)->ZGQRPrinted, 1);
}

void TestDocTokens::noticeForEveryLot_data()
{
    QTest::addColumn<int>("lotOfPub");
    QTest::addColumn<QString>("typeName");
    // The type is taken from the announcement's first lot (type 0), not from the second (type 7);
    // an announcement without lots gives 古玩字画.
    QTest::newRow("type of the announcement's first lot") << 0 << "国有建设用地使用权";
    QTest::newRow("announcement without lots") << -1 << "古玩字画";
}

void TestDocTokens::noticeForEveryLot()
{
    QFETCH(int, lotOfPub);
    QFETCH(QString, typeName);
    Fixture f;
    QVERIFY(f.app.ok());
    if (lotOfPub >= 0) {
        f.lot(0, 0, 1, 1, 0.5, lotOfPub, QStringLiteral("B-1"));
        f.lot(0, 0, 1, 1, 0.5, 7, QStringLiteral("B-2"));
    }
    // This registration has no lot rows, so the notice covers every lot: 拍品编码 reads 全部 and 拍品名称 is
    // empty.
    const int reg = f.app.insert(QStringLiteral("insert into TRegisterMain (BillID, DvpID, PubID, HPCode) "
                                                "values ('BM202603-0002', ?, ?, 28)"), {f.buyer, f.pub}).toInt();
    Result<TRegisterNoticeData> data = DocDataStore::ReadRegisterNotice(f.app.dm(), reg);
    QVERIFY(data && data->Found);
    const TDocTokens t = RegisterNoticeTokens(*data, organiser(), kToday, data->Pub.SaleAddress);
    QCOMPARE(valueOf(t, "拍品编码"), QStringLiteral("全部"));
    QCOMPARE(valueOf(t, "拍品名称"), QString());
    QCOMPARE(valueOf(t, "拍品类型"), typeName);
    QCOMPARE(valueOf(t, "报名人"), QStringLiteral("张三"));
}

void TestDocTokens::serviceFeePayer_data()
{
    QTest::addColumn<double>("buyerFee");
    QTest::addColumn<double>("consignorFee");
    // The callback is only asked when both fees are due; Yes makes the buyer pay, No the
    // consignor.
    QTest::addColumn<int>("answer");   // -1: no question expected, else 1 Yes / 0 No
    QTest::addColumn<QString>("payer");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");
    QTest::newRow("buyer's fee only") << 3000.0 << 0.0 << -1 << "张三" << "3000.00元" << "叁仟元";
    QTest::newRow("both due, Yes") << 3000.0 << 1200.5 << 1 << "张三" << "3000.00元" << "叁仟元";
    QTest::newRow("both due, No") << 3000.0 << 1200.5 << 0 << "李四公司" << "1200.50元" << "壹仟贰佰元伍角";
    QTest::newRow("consignor's fee only") << 0.0 << 800.0 << -1 << "李四公司" << "800.00元" << "捌佰元";
    // With no fee due the consignor pays and the amount is 0.00元; a buyer fee of 0.4, below one
    // yuan, counts as not due.
    QTest::newRow("neither due") << 0.0 << 0.0 << -1 << "李四公司" << "0.00元" << "零元";
    QTest::newRow("below a yuan is not due") << 0.4 << 800.0 << -1 << "李四公司" << "800.00元" << "捌佰元";
}

void TestDocTokens::serviceFeePayer()
{
    QFETCH(double, buyerFee);
    QFETCH(double, consignorFee);
    QFETCH(int, answer);
    QFETCH(QString, payer);
    QFETCH(QString, amount);
    QFETCH(QString, words);
    Fixture f;
    QVERIFY(f.app.ok());
    const TDealDocData d = f.readDeal(f.deal(f.lot(0, 0, 1, 10), 12, 12, buyerFee, consignorFee));
    QVERIFY(d.Found);
    int asked = 0;
    // The lambda counts how often it is asked, so each row can check whether the question came up.
    const TDocTokens t = ServerCustTokens(d, organiser(), kToday, [&] {
        ++asked;
        return answer == 1;
    });
    QCOMPARE(asked, answer < 0 ? 0 : 1);
    QCOMPARE(valueOf(t, "缴款单位"), payer);
    QCOMPARE(valueOf(t, "缴纳金额"), amount);
    QCOMPARE(valueOf(t, "缴纳金额大写"), words);
    // The payer token sits at index 18, after the deal's tokens and before the lot attributes.
    QCOMPARE(indexOf(t, "缴款单位"), 18);   // after the deal's lines, before the attributes
}

void TestDocTokens::serviceFeeDealAmount_data()
{
    QTest::addColumn<int>("moneyUnit");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");
    // In yuan the total 12.34 万元 becomes 123400.00元; in 万元 500 keeps four decimals and reads 伍佰万元
    // in words.
    QTest::newRow("yuan") << 1 << 12.34 << "123400.00元" << "壹拾贰万叁仟肆佰元";
    QTest::newRow("万元") << 0 << 500.0 << "500.0000万元" << "伍佰万元";
}

void TestDocTokens::serviceFeeDealAmount()
{
    QFETCH(int, moneyUnit);
    QFETCH(double, total);
    QFETCH(QString, amount);
    QFETCH(QString, words);
    Fixture f;
    QVERIFY(f.app.ok());
    const TDealDocData d = f.readDeal(f.deal(f.lot(0, moneyUnit, 1, 10), total, total));
    // No callback is passed; both fees are zero here, which needs no question.
    const TDocTokens t = ServerCustTokens(d, organiser(), kToday, {});
    QCOMPARE(valueOf(t, "成交金额"), amount);
    QCOMPARE(valueOf(t, "成交金额大写"), words);
    // The lot's default ResType 3 shows as 房产.
    QCOMPARE(valueOf(t, "拍品类型"), QStringLiteral("房产"));
}

// Only plain-text documents are filled here, so this test runs without a QGuiApplication.
QTEST_GUILESS_MAIN(TestDocTokens)
#include "test_doctokens.moc"
