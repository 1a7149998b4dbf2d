// The results summary of an announcement as the audience display shows it: its rows, totals and
// deal rate, read without a window.

#include "coretestsupport.h"
#include "formats.h"
#include "resultstable.h"

#include <QRandomGenerator>
#include <cmath>

#include <QTest>

class TestResultsTable : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void announcementWithoutLots();
    void rowsTotalsAndDealRate();
    void sumsInYuanWhenAllLotsAreInYuan();
    void readErrorStopsBeforeTotals();
    void manyLotsKeepTheirOrderAndResults();
    void saleWinsOverNewerRows();

private:
    // Held by pointer so that init and cleanup give each test its own database and announcement.
    std::unique_ptr<TestAppDir> m_app;
    int m_pub = 0;
    int lot(int sort, const QString& code, int moneyUnit, int priceStyle, double qty, double start, int saleStu);
    // The buyer -1 means a result row with no buyer.
    void deal(int lot, int saleType, double price, double total, int buyer = -1);
};

void TestResultsTable::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    // PMHName is the sale name the table title is built from.
    m_pub = m_app->insert(QStringLiteral("insert into TPubMain (PubCode, PMHName) values ('GG-2', '秋季拍卖会')")).toInt();
}

void TestResultsTable::cleanup()
{
    m_app.reset();
}

// Each lot is named after its code plus 名称 and has the unit 宗, so the rows can be checked by code
// alone.
int TestResultsTable::lot(int sort, const QString& code, int moneyUnit, int priceStyle, double qty, double start,
                          int saleStu)
{
    return m_app->insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode, ResName, Unit, MoneyUnit, PriceStyle, "
                                        "Qty, MoneyStart, SaleStu) values (?, ?, ?, ?, '宗', ?, ?, ?, ?, ?)"),
                         {m_pub, sort, code, code + QStringLiteral("名称"), moneyUnit, priceStyle, qty, start, saleStu})
        .toInt();
}

void TestResultsTable::deal(int lotId, int saleType, double price, double total, int buyer)
{
    m_app->insert(QStringLiteral("insert into TSaleSuccess (PubID, ResID, SaleType, DvpID, Price, Total) "
                                 "values (?, ?, ?, ?, ?, ?)"),
                  {m_pub, lotId, saleType, buyer, price, total});
}

void TestResultsTable::announcementWithoutLots()
{
    lot(1, QStringLiteral("W1"), 0, 0, 1, 10, 3);   // withdrawn lots are not listed
    const ResultsTable::Data d = ResultsTable::Build(m_app->dm(), m_pub);
    // The title is the sale name followed by 拍卖成果汇总表.
    QCOMPARE(d.title, QStringLiteral("秋季拍卖会拍卖成果汇总表"));
    QCOMPARE(d.lotCount, 0);
    QVERIFY(!d.hasTotals);
    QVERIFY(d.rows.isEmpty());
}

void TestResultsTable::rowsTotalsAndDealRate()
{
    const int buyer = m_app->insert(QStringLiteral("insert into TBuy (Name, Code) values ('张三', 'ZS')")).toInt();
    // Re-auctioned and sold: the sale shows, whatever the order of the rows.
    const int l1 = lot(1, QStringLiteral("A1"), 0, 0, 2, 10, 1);
    deal(l1, 1, 6, 12, buyer);
    deal(l1, 2, 0, 0);
    for (int i = 0; i < 3; ++i)
        m_app->insert(QStringLiteral("insert into TSaleDetailed (PubID, ResID, HPCode, Price, Total) values (?, ?, 8, 1, 1)"),
                      {m_pub, l1});
    // In yuan, priced per unit, pending with bids but no result row.
    const int l2 = lot(2, QStringLiteral("A2"), 1, 1, 3, 0.5, 0);
    m_app->insert(QStringLiteral("insert into TSaleDetailed (PubID, ResID, HPCode, Price, Total) values (?, ?, 9, 1, 1)"),
                  {m_pub, l2});
    // An abandoned deal put the lot back: its amount is not a deal any more.
    const int l3 = lot(3, QStringLiteral("A3"), 0, 0, 1, 4, 0);
    deal(l3, 3, 8, 8, buyer);
    // Priced by the total with no quantity: no unit price to show.
    lot(4, QStringLiteral("A4"), 0, 0, 0, 2, 2);
    lot(5, QStringLiteral("A5"), 0, 0, 1, 99, 3);

    const ResultsTable::Data d = ResultsTable::Build(m_app->dm(), m_pub);
    QVERIFY(d.hasTotals);
    // Lot 5 is withdrawn and left out, so there are 4 lots, and 5 rows with the totals row.
    QCOMPARE(d.lotCount, 4);
    QCOMPARE(d.rows.size(), 5);
    // Columns: sort, code, name, quantity, unit, unit start price, start total, deal unit price,
    // deal total, bids, status, buyer. Here 10 for 2 units gives 5.0000万 each, and there are three
    // bid rows.
    QCOMPARE(d.rows.at(0), (QStringList{QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("A1名称"),
                                        QStringLiteral("2.0000"), QStringLiteral("宗"), QStringLiteral("5.0000万"),
                                        QStringLiteral("10.0000万"), QStringLiteral("6.0000万"), QStringLiteral("12.0000万"),
                                        QStringLiteral("3"), QStringLiteral("成交"), QStringLiteral("张三")}));
    // Money unit 1 and priced per unit: 0.5 per unit is 5000.00元, times 3 units makes 15000.00元,
    // with zero deal amounts and the lot pending.
    QCOMPARE(d.rows.at(1), (QStringList{QStringLiteral("2"), QStringLiteral("A2"), QStringLiteral("A2名称"),
                                        QStringLiteral("3.0000"), QStringLiteral("宗"), QStringLiteral("5000.00元"),
                                        QStringLiteral("15000.00元"), QStringLiteral("0.00元"), QStringLiteral("0.00元"),
                                        QString(), QStringLiteral("待交易"), QString()}));
    // The abandoned deal's amount still shows in its row, but the lot is pending and the amount is
    // left out of the deal sum below.
    QCOMPARE(d.rows.at(2).at(8), QStringLiteral("8.0000万"));
    QCOMPARE(d.rows.at(2).at(10), QStringLiteral("待交易"));
    // With a quantity of 0 no unit price is shown, while the total start price of 2 is.
    QCOMPARE(d.rows.at(3).at(5), QString());
    QCOMPARE(d.rows.at(3).at(6), QStringLiteral("2.0000万"));
    QCOMPARE(d.rows.at(3).at(10), QStringLiteral("流拍"));
    const QStringList totals = d.rows.at(4);
    QCOMPARE(totals.at(0), QStringLiteral("合计"));
    // One dealt lot out of the four listed gives 25.00%.
    QCOMPARE(totals.at(2), QStringLiteral("成交率:25.00%"));
    // Start totals 10 + 1.5 + 4 + 2; deals: only the dealt lot's 12.
    QCOMPARE(totals.at(6), QStringLiteral("17.5000万"));
    QCOMPARE(totals.at(8), QStringLiteral("12.0000万"));
}

void TestResultsTable::sumsInYuanWhenAllLotsAreInYuan()
{
    const int l1 = lot(1, QStringLiteral("Y1"), 1, 0, 1, 0.52, 1);
    deal(l1, 1, 0.6, 0.6);
    lot(2, QStringLiteral("Y2"), 1, 0, 1, 0.3, 2);
    const ResultsTable::Data d = ResultsTable::Build(m_app->dm(), m_pub);
    QCOMPARE(d.rows.last().at(2), QStringLiteral("成交率:50.00%"));
    // With every lot in yuan the sums are in yuan: 0.52 + 0.3 = 0.82万 becomes 8200.00元, and the
    // deal 0.6万 becomes 6000.00元; one sale out of two lots gives 50.00%.
    QCOMPARE(d.rows.last().at(6), QStringLiteral("8200.00元"));
    QCOMPARE(d.rows.last().at(8), QStringLiteral("6000.00元"));
}

void TestResultsTable::readErrorStopsBeforeTotals()
{
    lot(1, QStringLiteral("E1"), 0, 0, 1, 1, 0);
    lot(2, QStringLiteral("E2"), 0, 0, 1, 1, 0);
    // A failed read of the results leaves no rows and no totals, although the lot count was
    // already read.
    m_app->dm().SetFailPattern(QStringLiteral("TSaleSuccess s"));
    ResultsTable::Data d = ResultsTable::Build(m_app->dm(), m_pub);
    QVERIFY(!d.hasTotals);
    QCOMPARE(d.lotCount, 2);
    QVERIFY(d.rows.isEmpty());
    // If the lots themselves cannot be read, even the count stays 0.
    m_app->dm().SetFailPattern(QStringLiteral("from TRes"));
    d = ResultsTable::Build(m_app->dm(), m_pub);
    m_app->dm().SetFailPattern(QString());
    QVERIFY(!d.hasTotals);
    QCOMPARE(d.lotCount, 0);
}

void TestResultsTable::manyLotsKeepTheirOrderAndResults()
{
    // Lots entered out of order, some with several result rows, one result row of another
    // announcement for the same lot: each lot gets its own row and nothing of the other sale.
    const int buyerA = m_app->insert(QStringLiteral("insert into TBuy (Name, Code) values ('甲', 'J')")).toInt();
    const int buyerB = m_app->insert(QStringLiteral("insert into TBuy (Name, Code) values ('乙', 'Y')")).toInt();
    const int other = m_app->insert(QStringLiteral("insert into TPubMain (PubCode) values ('GG-9')")).toInt();
    QList<int> ids;
    for (int sort : {3, 1, 2})
        ids << lot(sort, QStringLiteral("M%1").arg(sort), 0, 0, 1, sort, sort == 2 ? 2 : 1);
    deal(ids.at(0), 2, 0, 0);                 // sort 3: no-sale, then sold to 乙
    deal(ids.at(0), 1, 3, 3.5, buyerB);
    deal(ids.at(1), 1, 1, 1.25, buyerA);      // sort 1: sold to 甲
    deal(ids.at(2), 2, 0, 0);                 // sort 2: two no-sales, the newer one shows
    deal(ids.at(2), 2, 0, 0.75);
    m_app->insert(QStringLiteral("insert into TSaleSuccess (PubID, ResID, SaleType, DvpID, Price, Total) "
                                 "values (?, ?, 1, ?, 9, 9)"),
                  {other, ids.at(2), buyerA});
    for (int i = 0; i < 4; ++i)
        m_app->insert(QStringLiteral("insert into TSaleDetailed (PubID, ResID, HPCode) values (?, ?, 1)"),
                      {m_pub, ids.at(0)});

    const ResultsTable::Data d = ResultsTable::Build(m_app->dm(), m_pub);
    QVERIFY(d.hasTotals);
    QCOMPARE(d.rows.size(), 4);
    QStringList sorts, totals, buyers, counts;
    for (int r = 0; r < 3; ++r) {
        sorts << d.rows.at(r).at(0);
        totals << d.rows.at(r).at(8);
        buyers << d.rows.at(r).at(11);
        counts << d.rows.at(r).at(9);
    }
    // Rows follow the sort order, not the order of entry.
    QCOMPARE(sorts, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Sort 3 shows its sale 3.5 over the earlier no-sale, sort 2 the newer of its two no-sales at
    // 0.75, and the 9 from the other announcement appears nowhere.
    QCOMPARE(totals, (QStringList{QStringLiteral("1.2500万"), QStringLiteral("0.7500万"), QStringLiteral("3.5000万")}));
    QCOMPARE(buyers, (QStringList{QStringLiteral("甲"), QString(), QStringLiteral("乙")}));
    // Only the four bid rows of sort 3 are counted; the other lots have none.
    QCOMPARE(counts, (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("4")}));
    // Deal sum: the two sold lots only.
    QCOMPARE(d.rows.last().at(8), QStringLiteral("4.7500万"));
    // Two sales out of three lots give 66.67%, and the deal sum is 1.25 + 3.5 = 4.75.
    QCOMPARE(d.rows.last().at(2), QStringLiteral("成交率:66.67%"));
}

void TestResultsTable::saleWinsOverNewerRows()
{
    // A sale followed by later rows of the same lot (a no-sale entered afterwards, an abandoned
    // deal): the sale and its buyer still show.
    const int buyer = m_app->insert(QStringLiteral("insert into TBuy (Name, Code) values ('丙', 'B')")).toInt();
    const int l = lot(1, QStringLiteral("S1"), 0, 0, 1, 1, 1);
    deal(l, 1, 2, 2.5, buyer);
    deal(l, 2, 0, 0);
    deal(l, 3, 7, 7);
    const ResultsTable::Data d = ResultsTable::Build(m_app->dm(), m_pub);
    QVERIFY(d.hasTotals);
    // The sale's 2.5 and buyer are shown over the later no-sale and the later abandoned deal of 7,
    // and only the 2.5 enters the deal sum.
    QCOMPARE(d.rows.at(0).at(8), QStringLiteral("2.5000万"));
    QCOMPARE(d.rows.at(0).at(11), QStringLiteral("丙"));
    QCOMPARE(d.rows.last().at(8), QStringLiteral("2.5000万"));
}

QTEST_MAIN(TestResultsTable)
#include "test_resultstable.moc"
