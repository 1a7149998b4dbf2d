// The live session without a window: the bid road against a real database, the officer histories
// as bids come and go, and a database of the earlier shape brought up to date on opening.
#include "bidstore.h"
#include "coretestsupport.h"
#include "gbktext.h"
#include "livesession.h"
#include "livestore.h"
#include "schemaupgrade.h"
#include "sharedstate.h"

#include <QtTest>

class TestLiveSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void officersAreCheckedAsTyped_data();
    void officersAreCheckedAsTyped();
    void bidRoadFromStartToHammer();
    void paddleChecks_data();
    void paddleChecks();
    void deletingTheOnlyBidFallsBackToTheStart();
    void meetingNameIsReadAtEachWrite();

    void officerHistoriesFollowTheBidLog();
    void earlierDatabaseGetsHistoryAndIndexOnOpening();

private:
    TNewBid newBid(const QString& zcr, const QString& jdr, const QString& address) const;
    QStringList parasLines() const;

    std::unique_ptr<TestAppDir> m_app;
    int m_pub = -1, m_lot = -1;
};

void TestLiveSession::init()
{
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    TestAppDir& a = *m_app;
    m_pub = a.insert("Insert into TPubMain (PubCode, PubTitle, PMHName, SaleAddress) values "
                     "('GG-01', '春季公告', '春季拍卖会', '拍卖大厅')").toInt();
    m_lot = a.insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, MoneyStart, "
                     "MoneyStep, MoneyLimit, MoneyUnit, SaleStu, JJModelID, CJModelID, LPModelID) "
                     "values (?, 1, 'L-001', '山水画', 5, 0, 2, '幅', 100, 10, 0, 0, 0, 5, 7, 6)",
                     {m_pub}).toInt();
    for (int code = 1; code <= 3; ++code) {
        QVERIFY(a.exec("Insert into THP (HPCode) values (?)", {code}));
        QVERIFY(a.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (-1, ?, ?, 1)", {m_pub, code}));
    }
}

void TestLiveSession::cleanup()
{
    m_app.reset();
}

TNewBid TestLiveSession::newBid(const QString& zcr, const QString& jdr, const QString& address) const
{
    TNewBid b;
    b.PubID = m_pub;
    b.Lot.ID = m_lot;
    b.Lot.Qty = 1;
    b.HPCode = 1;
    b.Entered = 100;
    b.When = QDateTime::currentDateTime();
    b.ZCR = zcr;
    b.JDR = jdr;
    b.PMAddress = address;
    return b;
}

QStringList TestLiveSession::parasLines() const
{
    return FromGbk(ReadAllBytes(m_app->file("DisplayWork/Paras.txt"))).split(QStringLiteral("\r\n"));
}

// The four officers must each have some text; a text of blanks is a text.
void TestLiveSession::officersAreCheckedAsTyped_data()
{
    QTest::addColumn<QStringList>("officers");
    QTest::addColumn<bool>("refused");
    QTest::newRow("all given") << QStringList({"张", "李", "王", "公证处"}) << false;
    QTest::newRow("blanks are a text") << QStringList({" ", "李", "  ", "公证处"}) << false;
    QTest::newRow("one empty") << QStringList({"张", "", "王", "公证处"}) << true;
    QTest::newRow("supervisory body empty") << QStringList({"张", "李", "王", ""}) << true;
}

void TestLiveSession::officersAreCheckedAsTyped()
{
    QFETCH(QStringList, officers);
    QFETCH(bool, refused);
    TLiveSession s;
    QVERIFY(s.ChoosePub(m_pub));
    QVERIFY(s.ReadLots());
    QVERIFY(s.PrepareLot(m_lot));
    s.Officers = {officers.at(0), officers.at(1), officers.at(2), officers.at(3), QString()};
    QCOMPARE(s.CheckStart(true), refused ? TLiveSession::StartRefusal::NeedOfficers : TLiveSession::StartRefusal::None);
    QCOMPARE(s.CheckStart(false), TLiveSession::StartRefusal::None);
}

void TestLiveSession::bidRoadFromStartToHammer()
{
    TLiveSession s;
    QCOMPARE(s.CheckStart(false), TLiveSession::StartRefusal::NoPub);
    QVERIFY(s.ChoosePub(m_pub));
    QVERIFY(s.ReadLots());
    QVERIFY(s.PrepareLot(m_lot));
    QCOMPARE(s.Admitted(), QStringList({"1", "2", "3"}));
    QCOMPARE(s.GridSide(), 2);
    QCOMPARE(s.NextText, QStringLiteral("110.0000"));
    QVERIFY(!s.CanHammer());

    s.Start();
    QVERIFY(s.Started);
    QCOMPARE(s.PriceText, QStringLiteral("100.0000"));
    QCOMPARE(s.Unit, 1);   // the second digit of the start price: 十
    s.PickPaddle(QStringLiteral("2"));
    QCOMPARE(s.PriceText, QStringLiteral("110.0000"));   // the first pick takes the proposed price
    s.PriceText = QStringLiteral("120");
    s.PickPaddle(QStringLiteral("3"));
    QCOMPARE(s.PriceText, QStringLiteral("120"));         // later picks change only the paddle
    QCOMPARE(s.CheckBid(false), TLiveSession::BidCheck::Ok);
    const Result<TBidRow> first = s.ConfirmBid(QDateTime::currentDateTime());
    QVERIFY2(first.ok(), qPrintable(first.error()));
    QCOMPARE(first->HPCode, 3);
    QCOMPARE(first->OcrOrder, 1);
    QCOMPARE(CurTopPrice, 120.0);
    QVERIFY(s.PriceText.isEmpty());
    QVERIFY(s.CanHammer());

    // The same price again is refused; the next one above is taken.
    s.PriceText = QStringLiteral("120.0000");
    QCOMPARE(s.CheckBid(false), TLiveSession::BidCheck::PriceNotAbove);
    s.Raise();   // an empty or repeated price: 2-5-8 stepping from 120 on the tens digit
    QCOMPARE(s.PriceText, QStringLiteral("150.0000"));
    QCOMPARE(s.CheckBid(false), TLiveSession::BidCheck::Ok);
    QVERIFY(s.ConfirmBid(QDateTime::currentDateTime()));
    QCOMPARE(m_app->count("TSaleDetailed", "ResID=?", {m_lot}), 2);

    const Result<DealFinish::TSaleResult> deal =
        s.Finish(DealFinish::Sale, 0, 0, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    QVERIFY2(deal.ok(), qPrintable(deal.error()));
    QCOMPARE(deal->BillID, QStringLiteral("2024-0001"));
    QCOMPARE(deal->HpCode, 3);
    QVERIFY(!s.Started);
    QVERIFY(!s.CanHammer());
    // The lot's row alone is read again, with its new status.
    const Result<TRowSet> row = s.LotRow();
    QVERIFY(row.ok());
    QCOMPARE(row->rows.size(), 1);
    QCOMPARE(row->value(0, QStringLiteral("SaleStu")).toInt(), 1);
    QCOMPARE(s.StartCaption(), QStringLiteral("已交易完成"));
}

void TestLiveSession::paddleChecks_data()
{
    QTest::addColumn<QString>("paddle");
    QTest::addColumn<bool>("noRegistrationNeeded");
    QTest::addColumn<int>("expected");
    using C = TLiveSession::BidCheck;
    QTest::newRow("admitted") << "2" << false << int(C::Ok);
    QTest::newRow("admitted, typed with blanks") << " 2 " << false << int(C::Ok);
    QTest::newRow("not admitted") << "7" << false << int(C::NotAdmitted);
    QTest::newRow("pool paddle without registration, allowed") << "7" << true << int(C::Ok);
    QTest::newRow("not in the pool, allowed or not") << "9" << true << int(C::NotInPool);
    QTest::newRow("leading zero is no paddle code") << "07" << true << int(C::NotInPool);
    QTest::newRow("no number") << "abc" << true << int(C::NotInPool);
}

// The pool is asked at the check: a paddle added after the announcement was chosen counts.
void TestLiveSession::paddleChecks()
{
    QFETCH(QString, paddle);
    QFETCH(bool, noRegistrationNeeded);
    QFETCH(int, expected);
    TLiveSession s;
    QVERIFY(s.ChoosePub(m_pub));
    QVERIFY(s.ReadLots());
    QVERIFY(s.PrepareLot(m_lot));
    s.Start();
    QVERIFY(m_app->exec("Insert into THP (HPCode) values (7)"));
    s.Paddle = paddle;
    s.PriceText = QStringLiteral("130");
    QCOMPARE(int(s.CheckBid(noRegistrationNeeded)), expected);
}

void TestLiveSession::deletingTheOnlyBidFallsBackToTheStart()
{
    TLiveSession s;
    QVERIFY(s.ChoosePub(m_pub));
    QVERIFY(s.ReadLots());
    QVERIFY(s.PrepareLot(m_lot));
    s.Start();
    s.Paddle = QStringLiteral("1");
    s.PriceText = QStringLiteral("130");
    QVERIFY(s.ConfirmBid(QDateTime::currentDateTime()));
    QVERIFY(s.DeleteLatest());
    QVERIFY(s.Bids().isEmpty());
    QCOMPARE(m_app->count("TSaleDetailed"), 0);
    QCOMPARE(CurTopPrice, 100.0);   // the start price: the next bid must exceed it
    QCOMPARE(s.NextText, QStringLiteral("110.0000"));
    QVERIFY(!s.CanHammer());
    QVERIFY(s.CanPass());
}

// A meeting name changed after the announcement was chosen shows at the next write.
void TestLiveSession::meetingNameIsReadAtEachWrite()
{
    TLiveSession s;
    QVERIFY(s.ChoosePub(m_pub));
    QVERIFY(s.ReadLots());
    QVERIFY(s.PrepareLot(m_lot));
    s.Start();
    QVERIFY(s.SendStart());
    QVERIFY(parasLines().contains(QStringLiteral("[<拍卖会名称>]=春季拍卖会")));
    QVERIFY(m_app->exec("Update TPubMain Set PMHName='秋季拍卖会' where ID=?", {m_pub}));
    QVERIFY(s.SendRefresh());
    QVERIFY(parasLines().contains(QStringLiteral("[<拍卖会名称>]=秋季拍卖会")));
    QVERIFY(s.SendOpening());
    QVERIFY(parasLines().contains(QStringLiteral("[<拍卖会名称>]=秋季拍卖会")));
}

// Every text that some bid carries is offered once, sorted; a text goes when its last bid goes,
// whoever wrote or changed the rows.
void TestLiveSession::officerHistoriesFollowTheBidLog()
{
    const Result<TBidRow> a = StoreBid(newBid("张主持", "王监督", "大厅"));
    const Result<TBidRow> b = StoreBid(newBid("李主持", "王监督", ""));
    const Result<TBidRow> c = StoreBid(newBid("张主持", "", "大厅"));
    QVERIFY(a && b && c);
    Result<TOfficerHistories> h = LiveStore::OfficerHistories();
    QVERIFY2(h.ok(), qPrintable(h.error()));
    QCOMPARE(h->ZCR, QStringList({"张主持", "李主持"}));
    QCOMPARE(h->JDR, QStringList({"王监督"}));
    QCOMPARE(h->PMAddress, QStringList({"大厅"}));
    QVERIFY(h->PMZC.isEmpty());

    // Deleting one of two bids keeps the text; deleting the last one drops it.
    QVERIFY(DeleteBid(c->ID));
    h = LiveStore::OfficerHistories();
    QCOMPARE(h->ZCR, QStringList({"张主持", "李主持"}));
    QVERIFY(DeleteBid(b->ID));
    h = LiveStore::OfficerHistories();
    QCOMPARE(h->ZCR, QStringList({"张主持"}));
    QCOMPARE(h->JDR, QStringList({"王监督"}));

    // A row changed by another writer (the bid-row editor) moves its texts.
    QVERIFY(m_app->exec("Update TSaleDetailed Set ZCR='赵主持', PMZC='孙' where ID=?", {a->ID}));
    h = LiveStore::OfficerHistories();
    QCOMPARE(h->ZCR, QStringList({"赵主持"}));
    QCOMPARE(h->PMZC, QStringList({"孙"}));
    QCOMPARE(h->JDR, QStringList({"王监督"}));
    QVERIFY(m_app->exec("Delete from TSaleDetailed"));
    h = LiveStore::OfficerHistories();
    QVERIFY(h->ZCR.isEmpty() && h->PMZC.isEmpty() && h->JDR.isEmpty() && h->PMAddress.isEmpty());
    QCOMPARE(m_app->count("TSaleDetailedHistory"), 0);
}

// A file of the earlier shape: no history table, no triggers, no serial index, bids already in it.
void TestLiveSession::earlierDatabaseGetsHistoryAndIndexOnOpening()
{
    TestAppDir& a = *m_app;
    for (const char* sql : {"Drop trigger TR_TSaleDetailed_HistoryInsert", "Drop trigger TR_TSaleDetailed_HistoryDelete",
                            "Drop trigger TR_TSaleDetailed_HistoryUpdate", "Drop table TSaleDetailedHistory",
                            "Drop index IX_TSaleSuccess_BillSerial"})
        QVERIFY(a.exec(QString::fromLatin1(sql)));
    for (const char* zcr : {"张主持", "张主持", "李主持", ""})
        QVERIFY(a.exec("Insert into TSaleDetailed (PubID, ResID, ZCR, JDJG) values (?, ?, ?, '公证处')",
                       {m_pub, m_lot, QString::fromUtf8(zcr)}));
    QVERIFY(a.exec("Insert into TSaleSuccess (BillID) values ('2024-0041')"));

    const QString file = a.dm().FileName();
    a.dm().Close();
    QString error;
    QVERIFY2(a.dm().OpenFile(file, &error), qPrintable(error));

    QCOMPARE(a.count("TSaleDetailed"), 4);
    QCOMPARE(a.value("Select Uses from TSaleDetailedHistory where Field='ZCR' and Value='张主持'").toInt(), 2);
    QCOMPARE(a.value("Select Uses from TSaleDetailedHistory where Field='JDJG' and Value='公证处'").toInt(), 4);
    const Result<TOfficerHistories> h = LiveStore::OfficerHistories();
    QVERIFY(h.ok());
    QCOMPARE(h->ZCR, QStringList({"张主持", "李主持"}));
    QCOMPARE(a.count("sqlite_master", "name='IX_TSaleSuccess_BillSerial'"), 1);
    QCOMPARE(*GetNewSECode(QDateTime(QDate(2024, 6, 1), QTime(9, 0))), QStringLiteral("2024-0042"));

    // The triggers came too: the history keeps up from now on, and a second opening adds nothing.
    QVERIFY(StoreBid(newBid("王主持", "", "")));
    QCOMPARE(LiveStore::OfficerHistories()->ZCR, QStringList({"张主持", "李主持", "王主持"}));
    QStringList created;
    QVERIFY(UpgradeSchema(a.dm().ADOLocal(), &created));
    QVERIFY(created.isEmpty());
}

QTEST_GUILESS_MAIN(TestLiveSession)
#include "test_livesession.moc"
