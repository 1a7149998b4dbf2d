// The results summary of an announcement as the audience display shows it.

#include "resultsgrid.h"
#include "testsupport.h"

#include <QApplication>
#include <QTableWidget>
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
    void gridShape();

private:
    std::unique_ptr<TestAppDir> m_app;
    int m_pub = 0;
    int lot(int sort, const QString& code, int moneyUnit, int priceStyle, double qty, double start, int saleStu);
    void deal(int lot, int saleType, double price, double total, int buyer = -1);
};

void TestResultsTable::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_pub = m_app->insert(QStringLiteral("insert into TPubMain (PubCode, PMHName) values ('GG-2', '秋季拍卖会')")).toInt();
}

void TestResultsTable::cleanup()
{
    m_app.reset();
}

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
    QCOMPARE(d.title, QStringLiteral("秋季拍卖会拍卖成果汇总表"));
    QCOMPARE(d.lotCount, 0);
    QVERIFY(!d.hasTotals);
    QTableWidget grid;
    ResultsTable::FillGrid(&grid, d);
    QCOMPARE(grid.rowCount(), 2);
    for (int c = 0; c < ResultsTable::ColumnCount; ++c)
        QVERIFY(grid.item(1, c)->text().isEmpty());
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
    QCOMPARE(d.lotCount, 4);
    QCOMPARE(d.rows.size(), 5);
    QCOMPARE(d.rows.at(0), (QStringList{QStringLiteral("1"), QStringLiteral("A1"), QStringLiteral("A1名称"),
                                        QStringLiteral("2.0000"), QStringLiteral("宗"), QStringLiteral("5.0000万"),
                                        QStringLiteral("10.0000万"), QStringLiteral("6.0000万"), QStringLiteral("12.0000万"),
                                        QStringLiteral("3"), QStringLiteral("成交"), QStringLiteral("张三")}));
    QCOMPARE(d.rows.at(1), (QStringList{QStringLiteral("2"), QStringLiteral("A2"), QStringLiteral("A2名称"),
                                        QStringLiteral("3.0000"), QStringLiteral("宗"), QStringLiteral("5000.00元"),
                                        QStringLiteral("15000.00元"), QStringLiteral("0.00元"), QStringLiteral("0.00元"),
                                        QString(), QStringLiteral("待交易"), QString()}));
    QCOMPARE(d.rows.at(2).at(8), QStringLiteral("8.0000万"));
    QCOMPARE(d.rows.at(2).at(10), QStringLiteral("待交易"));
    QCOMPARE(d.rows.at(3).at(5), QString());
    QCOMPARE(d.rows.at(3).at(6), QStringLiteral("2.0000万"));
    QCOMPARE(d.rows.at(3).at(10), QStringLiteral("流拍"));
    const QStringList totals = d.rows.at(4);
    QCOMPARE(totals.at(0), QStringLiteral("合计"));
    QCOMPARE(totals.at(2), QStringLiteral("成交率:25.00%"));
    // Start totals 10 + 1.5 + 4 + 2; deals: only the dealt lot's 12.
    QCOMPARE(totals.at(6), QStringLiteral("17.5000万"));
    QCOMPARE(totals.at(8), QStringLiteral("12.0000万"));

    QTableWidget grid;
    ResultsTable::FillGrid(&grid, d);
    QCOMPARE(grid.rowCount(), 6);
    QCOMPARE(grid.item(5, 2)->text(), QStringLiteral("成交率:25.00%"));
    QCOMPARE(grid.item(1, 11)->text(), QStringLiteral("张三"));
}

void TestResultsTable::sumsInYuanWhenAllLotsAreInYuan()
{
    const int l1 = lot(1, QStringLiteral("Y1"), 1, 0, 1, 0.52, 1);
    deal(l1, 1, 0.6, 0.6);
    lot(2, QStringLiteral("Y2"), 1, 0, 1, 0.3, 2);
    const ResultsTable::Data d = ResultsTable::Build(m_app->dm(), m_pub);
    QCOMPARE(d.rows.last().at(2), QStringLiteral("成交率:50.00%"));
    QCOMPARE(d.rows.last().at(6), QStringLiteral("8200.00元"));
    QCOMPARE(d.rows.last().at(8), QStringLiteral("6000.00元"));
}

void TestResultsTable::readErrorStopsBeforeTotals()
{
    lot(1, QStringLiteral("E1"), 0, 0, 1, 1, 0);
    lot(2, QStringLiteral("E2"), 0, 0, 1, 1, 0);
    m_app->dm().SetFailPattern(QStringLiteral("TSaleSuccess s"));
    const ResultsTable::Data d = ResultsTable::Build(m_app->dm(), m_pub);
    m_app->dm().SetFailPattern(QString());
    QVERIFY(!d.hasTotals);
    QCOMPARE(d.lotCount, 2);
    QTableWidget grid;
    ResultsTable::FillGrid(&grid, d);
    QCOMPARE(grid.rowCount(), 4);
    QVERIFY(grid.item(3, 0)->text().isEmpty());
}

void TestResultsTable::gridShape()
{
    QTableWidget grid;
    ResultsTable::SetupGrid(&grid);
    QCOMPARE(grid.columnCount(), 12);
    QCOMPARE(grid.columnWidth(2), 174);
    QCOMPARE(grid.item(0, 5)->data(Qt::UserRole).toString(), QStringLiteral("起始|单价"));
    QCOMPARE(grid.item(0, 0)->background().color(), QColor(227, 255, 221));
    QCOMPARE(grid.item(0, 3)->textAlignment() & Qt::AlignHorizontal_Mask, int(Qt::AlignHCenter));
    QCOMPARE(ResultsTable::ColumnAlignment(3), Qt::Alignment(Qt::AlignRight));
    QCOMPARE(ResultsTable::ColumnAlignment(11), Qt::Alignment(Qt::AlignLeft));
}

QTEST_MAIN(TestResultsTable)
#include "test_resultstable.moc"
