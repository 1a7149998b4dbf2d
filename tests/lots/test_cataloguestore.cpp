// The catalogue page's lists and changes, and the consignor store, against a fresh database.
#include "cataloguestore.h"
#include "coretestsupport.h"
#include "partystore.h"
#include "pinyin.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Creates the parent folders first, then writes one byte. True only when that byte was written.
bool Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// A failed result gives an empty list, so a query error shows as a QCOMPARE mismatch instead of a
// dereference of an empty result.
QStringList Column(const Result<TRowSet>& rows, const QString& field)
{
    QStringList out;
    if (rows)
        for (int i = 0; i < rows->rows.size(); ++i)
            out << rows->value(i, field).toString();
    return out;
}

} // namespace

// Calls the catalogue and party store functions directly on the test database and checks their
// results and the rows and files they leave. Several tests set a fail pattern to make one
// statement fail and check that the whole change is undone.
class TestCatalogueStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void consignorRules();
    void consignorSaveAndSharedInitials();
    void consignorListAndDeleteGuard();

    void pubListHidesHistory();
    void lotFilters_data();
    void lotFilters();
    void paddlesOfALot();
    void pubDeleteGuardsAndCleansUp();
    void lotDeleteClosesGapAndRemovesFiles();
    void lotDeleteRefused_data();
    void lotDeleteRefused();
    void lotDeleteRollsBackWhole();
    void withdrawAndRestore();
    void upAndDown();
    void moveToAnotherAnnouncement();

private:
    int Pub(const QString& code, const QString& pubDate = QString());
    int Lot(int pub, int sort, const QString& code, int status = 0, int prov = -1, const QString& name = {});
    QString Sorts(int pub);

    std::unique_ptr<TestAppDir> m_app;
};

void TestCatalogueStore::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
}

void TestCatalogueStore::cleanup()
{
    // Cleared here because a failing QVERIFY returns from a test before that test's own reset of
    // the pattern.
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
}

int TestCatalogueStore::Pub(const QString& code, const QString& pubDate)
{
    // Without a date, the PubDate column keeps its default.
    if (pubDate.isEmpty())
        return m_app->insert("Insert into TPubMain (PubCode) values (?)", {code}).toInt();
    return m_app->insert("Insert into TPubMain (PubCode, PubDate) values (?, ?)", {code, pubDate}).toInt();
}

int TestCatalogueStore::Lot(int pub, int sort, const QString& code, int status, int prov, const QString& name)
{
    // The lot's name defaults to its code, so name filters can also match by code.
    return m_app
        ->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, SaleStu, ProvID) values (?, ?, ?, ?, ?, ?)",
                 {pub, sort, code, name.isEmpty() ? code : name, status, prov})
        .toInt();
}

// "code:sort" of an announcement's lots in sale order.
QString TestCatalogueStore::Sorts(int pub)
{
    // ID breaks ties between equal sorts, which keeps the string stable.
    return m_app->value("Select group_concat(ResCode || ':' || PMSort, ' ') from "
                        "(Select * from TRes where PubID=? Order by PMSort, ID)",
                        {pub})
        .toString();
}

void TestCatalogueStore::consignorRules()
{
    TPartyRecord p;
    // Each check reports the first missing field, in the order name, contact name, phone.
    QCOMPARE(CheckConsignor(p), TConsignorMissing::Name);
    p.Name = "北京abc1";
    QCOMPARE(CheckConsignor(p), TConsignorMissing::LinkName);
    p.LinkName = "李四";
    QCOMPARE(CheckConsignor(p), TConsignorMissing::Phone);
    p.Mobile = "13900000000";
    QCOMPARE(CheckConsignor(p), TConsignorMissing::Nothing);
    // With Mobile cleared, Tel alone satisfies the phone rule.
    p.Mobile.clear();
    p.Tel = " ";   // blanks count as filled
    QCOMPARE(CheckConsignor(p), TConsignorMissing::Nothing);

    // Preparing turns an empty SFCode into a single space and marks the record as a consignor. A
    // given SFCode is kept.
    const TPartyRecord ready = PrepareConsignor(p);
    QCOMPARE(ready.SFCode, QStringLiteral(" "));
    QCOMPARE(ready.UserType, TPartyType::Consignor);
    p.SFCode = "110";
    QCOMPARE(PrepareConsignor(p).SFCode, QStringLiteral("110"));
}

void TestCatalogueStore::consignorSaveAndSharedInitials()
{
    TPartyRecord a;
    a.Name = "张三";
    a.LinkName = "甲";
    a.Tel = "1";
    TPartyRecord b = a;
    b.Name = "赵四";
    // Both names give the same initials, and both records save with that code, so codes need not
    // be unique.
    a.Code = PinyinInitials(a.Name);
    b.Code = PinyinInitials(b.Name);
    Result<TPartyRecord> sa = PartyStore::Save(m_app->dm(), PrepareConsignor(a));
    Result<TPartyRecord> sb = PartyStore::Save(m_app->dm(), PrepareConsignor(b));
    QVERIFY2(sa && sb, qPrintable(sa.error() + sb.error()));
    QCOMPARE(m_app->count("TBuy", "Code='ZS' and UserType=1"), 2);
    QCOMPARE(m_app->value("Select SFCode from TBuy where ID=?", {sa->ID}).toString(), QStringLiteral(" "));

    // Saving an edited record keeps its ID and updates the code from the new name, instead of
    // adding a row.
    TPartyRecord edited = *sa;
    edited.Name = "王五";
    edited.Code = PinyinInitials(edited.Name);
    Result<TPartyRecord> se = PartyStore::Save(m_app->dm(), PrepareConsignor(edited));
    QVERIFY(se);
    QCOMPARE(se->ID, sa->ID);
    Result<TPartyRecord> back = PartyStore::Read(m_app->dm(), sa->ID);
    QVERIFY(back);
    QCOMPARE(back->Code, QStringLiteral("WW"));
    QCOMPARE(m_app->count("TBuy"), 2);
    // Reading an ID that has no row still returns a record, with ID -1.
    QCOMPARE(PartyStore::Read(m_app->dm(), 999)->ID, -1);
}

void TestCatalogueStore::consignorListAndDeleteGuard()
{
    // Type 1 rows are listed as consignors and type 0 rows as bidders.
    auto add = [&](const QString& name, const QString& code, int type) {
        return m_app->insert("Insert into TBuy (UserType, Name, Code) values (?, ?, ?)", {type, name, code}).toInt();
    };
    const int used = add("北方公司", "BFGS", 1);
    const int free = add("南方'公司", "NF%GS", 1);
    add("北方买家", "BFMJ", 0);
    // Only the first consignor gets a lot, which CountLotsOfProvider reports as 1.
    Lot(Pub("P"), 1, "L1", 0, used);

    QCOMPARE(Column(PartyStore::List(m_app->dm(), TPartyType::Consignor), "Name"),
             (QStringList{"北方公司", "南方'公司"}));
    // The filter matches part of the code regardless of case. A quote or percent sign matches only
    // itself.
    QCOMPARE(Column(PartyStore::List(m_app->dm(), TPartyType::Consignor, "bf"), "Name"), QStringList{"北方公司"});
    QCOMPARE(Column(PartyStore::List(m_app->dm(), TPartyType::Consignor, "'"), "Name"), QStringList{"南方'公司"});
    QCOMPARE(Column(PartyStore::List(m_app->dm(), TPartyType::Consignor, "%"), "Name"), QStringList{"南方'公司"});
    QCOMPARE(Column(PartyStore::List(m_app->dm(), TPartyType::Bidder), "Name"), QStringList{"北方买家"});

    QCOMPARE(*PartyStore::CountLotsOfProvider(m_app->dm(), used), 1);
    QCOMPARE(*PartyStore::CountLotsOfProvider(m_app->dm(), free), 0);
    // Only the consignor without lots is deleted.
    QVERIFY(PartyStore::Delete(m_app->dm(), free));
    QCOMPARE(m_app->count("TBuy", "ID=?", {free}), 0);
}

void TestCatalogueStore::pubListHidesHistory()
{
    // An announcement dated before the given day counts as history. One second before midnight is
    // hidden, midnight itself is kept, and the list runs latest first.
    const QDate today(2026, 12, 12);
    Pub("昨天", "2026-12-11 23:59:59");
    Pub("今天", "2026-12-12 00:00:00");
    Pub("明天", "2026-12-13 08:00:00");
    QCOMPARE(Column(CatalogueStore::ListPubs(m_app->dm(), false, today), "PubCode"), (QStringList{"明天", "今天"}));
    QCOMPARE(Column(CatalogueStore::ListPubs(m_app->dm(), true, today), "PubCode"),
             (QStringList{"明天", "今天", "昨天"}));
}

void TestCatalogueStore::lotFilters_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("lot");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("codes");
    // A type or status of -1 and empty texts leave that filter off.
    QTest::newRow("all, in sale order") << "" << "" << -1 << -1 << QStringList{"A1", "B'2", "C%3", "D4"};
    QTest::newRow("part of consignor code") << "xg" << "" << -1 << -1 << QStringList{"A1", "C%3"};
    QTest::newRow("part of consignor name") << "东方" << "" << -1 << -1 << QStringList{"A1", "C%3"};
    QTest::newRow("quote in lot box") << "" << "'" << -1 << -1 << QStringList{"B'2"};
    QTest::newRow("percent taken literally") << "" << "%" << -1 << -1 << QStringList{"C%3"};
    QTest::newRow("lot name") << "" << "字画" << -1 << -1 << QStringList{"D4"};
    QTest::newRow("type") << "" << "" << 3 << -1 << QStringList{"B'2"};
    // Status 0 keeps only pending lots, so D4, withdrawn with status 3, drops out.
    QTest::newRow("pending hides withdrawn") << "" << "" << -1 << 0 << QStringList{"A1", "B'2"};
    QTest::newRow("sold") << "" << "" << -1 << 1 << QStringList{"C%3"};
    // Provider text matches regardless of case and combines with the status filter.
    QTest::newRow("filters combine") << "XG" << "" << -1 << 0 << QStringList{"A1"};
}

void TestCatalogueStore::lotFilters()
{
    QFETCH(QString, provider);
    QFETCH(QString, lot);
    QFETCH(int, type);
    QFETCH(int, status);
    QFETCH(QStringList, codes);
    const int pub = Pub("P");
    const int other = Pub("Q");
    const int prov = m_app->insert("Insert into TBuy (UserType, Name, Code) values (1, '东方香港', 'DFXG')").toInt();
    // B'2 goes in before A1, so the expected lists show ordering by sort rather than by insertion.
    Lot(pub, 2, "B'2", 0);
    Lot(pub, 1, "A1", 0, prov);
    Lot(pub, 3, "C%3", 1, prov);
    Lot(pub, 4, "D4", 3, -1, "古玩字画");
    // X1 belongs to the other announcement and must never appear.
    Lot(other, 1, "X1", 0, prov);
    m_app->exec("Update TRes set ResType=3 where ResCode=?", {"B'2"});

    TLotFilter f;
    f.Provider = provider;
    f.Lot = lot;
    f.ResType = type;
    f.SaleStu = status;
    Result<TRowSet> rows = CatalogueStore::ListLots(m_app->dm(), pub, f);
    QVERIFY2(rows, qPrintable(rows.error()));
    QCOMPARE(Column(rows, "ResCode"), codes);
    if (provider.isEmpty() && lot.isEmpty() && type < 0 && status < 0)
        QCOMPARE(Column(rows, "ProvName"), (QStringList{"东方香港", "", "东方香港", ""}));
}

void TestCatalogueStore::paddlesOfALot()
{
    const int pub = Pub("P");
    const int lot = Lot(pub, 1, "A");
    const int other = Lot(pub, 2, "B");
    const int bidder = m_app->insert("Insert into TBuy (Name) values ('买家')").toInt();
    // Paddle 11 covers all lots, 12 lists only the first lot, and 13 belongs to another
    // announcement. The first lot therefore shows 11 and 12, and the second only 11.
    m_app->exec("Insert into TRegisterMain (PubID, DvpID, HPCode, AllPP) values (?, ?, 11, 1)", {pub, bidder});
    const int listed = m_app->insert("Insert into TRegisterMain (PubID, DvpID, HPCode, AllPP) values (?, ?, 12, 0)",
                                     {pub, bidder}).toInt();
    m_app->exec("Insert into TRegisterResDetail (MainID, ResID) values (?, ?)", {listed, lot});
    m_app->exec("Insert into TRegisterMain (PubID, DvpID, HPCode, AllPP) values (?, ?, 13, 1)", {Pub("Q"), bidder});
    QCOMPARE(Column(CatalogueStore::ListPaddles(m_app->dm(), pub, lot), "HPCode"), (QStringList{"11", "12"}));
    QCOMPARE(Column(CatalogueStore::ListPaddles(m_app->dm(), pub, other), "HPCode"), QStringList{"11"});
    QCOMPARE(Column(CatalogueStore::ListPaddles(m_app->dm(), pub, lot), "DVPName").first(), QStringLiteral("买家"));
}

void TestCatalogueStore::pubDeleteGuardsAndCleansUp()
{
    const int withLot = Pub("有拍品");
    Lot(withLot, 1, "A", 0);
    // A lot or a registration under the announcement blocks the delete, each with its own message.
    QCOMPARE(*CatalogueStore::CheckDeletePub(m_app->dm(), withLot), QStringLiteral("选定的公告下有拍品信息，不能直接删除！"));
    const int withReg = Pub("有报名");
    m_app->exec("Insert into TRegisterMain (PubID, HPCode) values (?, 1)", {withReg});
    QCOMPARE(*CatalogueStore::CheckDeletePub(m_app->dm(), withReg), QStringLiteral("选定的公告下有报名信息，不能直接删除！"));

    const int bare = Pub("空");
    // The bare announcement has an attachment whose file sits under DB/PubFJ, plus a model row.
    // Another model row belongs to the announcement with a lot.
    m_app->exec("Update TPubMain set FJFileName='notice.pdf' where ID=?", {bare});
    m_app->exec("Insert into TPubModel (MainID, UseStep, ModelID) values (?, 5, 1)", {bare});
    m_app->exec("Insert into TPubModel (MainID, UseStep, ModelID) values (?, 5, 1)", {withLot});
    QVERIFY(Touch(m_app->file("DB/PubFJ/notice.pdf")));
    QVERIFY(CatalogueStore::CheckDeletePub(m_app->dm(), bare)->isEmpty());

    // The final delete statement is made to fail. The model row and the file must both survive, so
    // the model delete is undone and the file is removed only on success.
    m_app->dm().SetFailPattern("Delete from TPubMain");
    QVERIFY(!CatalogueStore::DeletePub(m_app->dm(), bare));
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(m_app->count("TPubModel", "MainID=?", {bare}), 1);
    QVERIFY(QFile::exists(m_app->file("DB/PubFJ/notice.pdf")));

    QVERIFY(CatalogueStore::DeletePub(m_app->dm(), bare));
    QCOMPARE(m_app->count("TPubMain", "ID=?", {bare}), 0);
    QCOMPARE(m_app->count("TPubModel", "MainID=?", {bare}), 0);
    // Only the model row of the announcement with a lot remains.
    QCOMPARE(m_app->count("TPubModel"), 1);
    QVERIFY(!QFile::exists(m_app->file("DB/PubFJ/notice.pdf")));
}

void TestCatalogueStore::lotDeleteClosesGapAndRemovesFiles()
{
    const int pub = Pub("P");
    const int other = Pub("Q");
    QList<int> ids;
    for (int i = 1; i <= 5; ++i)
        ids << Lot(pub, i, QStringLiteral("L%1").arg(i));
    Lot(other, 4, "Q4");
    // The third lot has two attachment rows, one of them with a parent step, plus a parameter row
    // and a paddle row. The first lot's own attachment and paddle rows must stay.
    const int third = ids[2];
    m_app->exec("Insert into TResFJ (MainID, FileName) values (?, 'a.JPG')", {third});
    m_app->exec("Insert into TResFJ (MainID, FileName) values (?, '../escape.JPG')", {third});
    m_app->exec("Insert into TResFJ (MainID, FileName) values (?, 'b.JPG')", {ids[0]});
    m_app->exec("Insert into TResPara (ResID, ParaName) values (?, '面积')", {third});
    m_app->exec("Insert into TResHP (ResID, HPCode, ClientName) values (?, 5, '张三')", {third});
    m_app->exec("Insert into TResHP (ResID, HPCode, ClientName) values (?, 5, '张三')", {ids[0]});
    QVERIFY(Touch(m_app->file("DB/FJImage/a.JPG")));
    QVERIFY(Touch(m_app->file("DB/FJImage/b.JPG")));
    QVERIFY(Touch(m_app->file("DB/escape.JPG")));

    QVERIFY(CatalogueStore::CheckDeleteLot(m_app->dm(), third)->isEmpty());
    QVERIFY(CatalogueStore::DeleteLot(m_app->dm(), third));
    // Lots after the deleted one move up one place. The other announcement's lot at sort 4 keeps
    // its place.
    QCOMPARE(Sorts(pub), QStringLiteral("L1:1 L2:2 L4:3 L5:4"));
    QCOMPARE(Sorts(other), QStringLiteral("Q4:4"));
    QCOMPARE(m_app->count("TResFJ"), 1);
    QCOMPARE(m_app->count("TResPara"), 0);
    QCOMPARE(m_app->count("TResHP"), 1);
    QCOMPARE(m_app->count("TResHP", "ResID=?", {third}), 0);
    QVERIFY(!QFile::exists(m_app->file("DB/FJImage/a.JPG")));
    QVERIFY(QFile::exists(m_app->file("DB/FJImage/b.JPG")));
    // The row naming escape.JPG goes with the lot, but the file it names outside the image folder
    // stays.
    QVERIFY(QFile::exists(m_app->file("DB/escape.JPG")));
}

void TestCatalogueStore::lotDeleteRefused_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("naming");   // a row that names the lot (bound to its ID)
    QTest::addColumn<QString>("message");
    const QString finished = QStringLiteral("选定拍品已经交易结束，不能删除！");
    // Statuses 1 to 3, and a type 3 sale record on a pending lot, all give the finished message.
    QTest::newRow("sold") << 1 << "" << finished;
    QTest::newRow("unsold") << 2 << "" << finished;
    QTest::newRow("withdrawn") << 3 << "" << finished;
    QTest::newRow("pending again after an abandoned deal")
        << 0 << "Insert into TSaleSuccess (ResID, SaleType) values (?, 3)" << finished;
    QTest::newRow("listed by a registration") << 0 << "Insert into TRegisterResDetail (MainID, ResID) values (1, ?)"
                                              << QStringLiteral("选定拍品已经有报名记录，不能删除！");
    QTest::newRow("bid on") << 0 << "Insert into TSaleDetailed (PubID, ResID, HPCode) values (1, ?, 5)"
                            << QStringLiteral("选定拍品已经有竞价记录，不能删除！");
}

void TestCatalogueStore::lotDeleteRefused()
{
    QFETCH(int, status);
    QFETCH(QString, naming);
    QFETCH(QString, message);
    const int lot = Lot(Pub("P"), 1, "A", status);
    if (!naming.isEmpty())
        m_app->exec(naming, {lot});
    QCOMPARE(*CatalogueStore::CheckDeleteLot(m_app->dm(), lot), message);
    // The delete itself refuses too, whatever the window asked before.
    QVERIFY(!CatalogueStore::DeleteLot(m_app->dm(), lot));
    QCOMPARE(m_app->count("TRes", "ID=?", {lot}), 1);
}

void TestCatalogueStore::lotDeleteRollsBackWhole()
{
    const int pub = Pub("P");
    Lot(pub, 1, "A");
    const int b = Lot(pub, 2, "B");
    Lot(pub, 3, "C");
    m_app->exec("Insert into TResFJ (MainID, FileName) values (?, 'a.JPG')", {b});
    m_app->exec("Insert into TResPara (ResID, ParaName) values (?, '面积')", {b});
    QVERIFY(Touch(m_app->file("DB/FJImage/a.JPG")));
    // When the gap-closing statement fails, every part of the delete is undone. Sorts, attachment
    // and parameter rows, and the file are all as before.
    m_app->dm().SetFailPattern("PMSort=PMSort-1");
    QVERIFY(!CatalogueStore::DeleteLot(m_app->dm(), b));
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(Sorts(pub), QStringLiteral("A:1 B:2 C:3"));
    QCOMPARE(m_app->count("TResFJ"), 1);
    QCOMPARE(m_app->count("TResPara"), 1);
    QVERIFY(QFile::exists(m_app->file("DB/FJImage/a.JPG")));
}

void TestCatalogueStore::withdrawAndRestore()
{
    const int pub = Pub("P");
    const int lot = Lot(pub, 1, "A");
    // The call returns the new status: 3 on withdrawing, 0 on restoring.
    QCOMPARE(*CatalogueStore::ToggleWithdrawn(m_app->dm(), lot), 3);
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {lot}).toInt(), 3);
    QCOMPARE(*CatalogueStore::ToggleWithdrawn(m_app->dm(), lot), 0);
    for (int status : {1, 2}) {
        // Sorts 2 and 3 keep the new lots off A's sort. Sold and unsold lots can't be toggled, and
        // they keep their status.
        const int done = Lot(pub, status + 1, QStringLiteral("S%1").arg(status), status);
        QVERIFY(!CatalogueStore::ToggleWithdrawn(m_app->dm(), done));
        QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {done}).toInt(), status);
    }
}

void TestCatalogueStore::upAndDown()
{
    const int pub = Pub("P");
    const int a = Lot(pub, 1, "A", 1);   // any status may move
    const int b = Lot(pub, 2, "B");
    const int c = Lot(pub, 5, "C");      // a gap before it
    // Q3 sits at sort 3 in another announcement, inside the gap between B and C, and must not be
    // taken as C's neighbour.
    Lot(Pub("Q"), 3, "Q3");

    // Moving the first lot up or the last lot down returns false and changes nothing.
    QCOMPARE(*CatalogueStore::MoveLotInOrder(m_app->dm(), a, true), false);
    QCOMPARE(*CatalogueStore::MoveLotInOrder(m_app->dm(), c, false), false);
    QCOMPARE(Sorts(pub), QStringLiteral("A:1 B:2 C:5"));

    // Across the gap the lot swaps with its real neighbour, not with a position nobody holds.
    QCOMPARE(*CatalogueStore::MoveLotInOrder(m_app->dm(), c, true), true);
    QCOMPARE(Sorts(pub), QStringLiteral("A:1 C:2 B:5"));
    QCOMPARE(*CatalogueStore::MoveLotInOrder(m_app->dm(), b, true), true);
    QCOMPARE(Sorts(pub), QStringLiteral("A:1 B:2 C:5"));
    // A moves down and swaps sorts with B.
    QCOMPARE(*CatalogueStore::MoveLotInOrder(m_app->dm(), a, false), true);
    QCOMPARE(Sorts(pub), QStringLiteral("B:1 A:2 C:5"));

    // Making the ID-keyed update fail leaves the order untouched, so both updates of a swap take
    // effect or neither does.
    m_app->dm().SetFailPattern("where ID=");
    QVERIFY(!CatalogueStore::MoveLotInOrder(m_app->dm(), a, false));
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(Sorts(pub), QStringLiteral("B:1 A:2 C:5"));
}

void TestCatalogueStore::moveToAnotherAnnouncement()
{
    const int from = Pub("P");
    const int to = Pub("Q");
    const int a = Lot(from, 1, "A");
    const int b = Lot(from, 2, "B");
    Lot(from, 3, "C");
    Lot(to, 1, "X");
    Lot(to, 4, "Y");
    const int sold = Lot(from, 4, "D", 2);
    // A lot with status 2 can't be moved.
    QCOMPARE(*CatalogueStore::CheckMoveLot(m_app->dm(), sold), QStringLiteral("该拍品已经交易，不能调整！"));

    const int reg = m_app->insert("Insert into TRegisterMain (PubID, HPCode, AllPP) values (?, 1, 0)", {from}).toInt();
    m_app->exec("Insert into TRegisterResDetail (MainID, ResID) values (?, ?)", {reg, a});
    m_app->exec("Insert into TRegisterMain (PubID, HPCode, AllPP) values (?, 2, 1)", {from});
    QCOMPARE(*CatalogueStore::CheckMoveLot(m_app->dm(), a), QStringLiteral("该拍品已经有报名记录，不能调整！"));
    // Registrations for all lots do not hold a lot back.
    QVERIFY(CatalogueStore::CheckMoveLot(m_app->dm(), b)->isEmpty());

    // B takes sort 5, one past the target's highest sort 4 rather than its count plus one. C and D
    // close the gap in the source.
    QVERIFY(CatalogueStore::MoveLotToPub(m_app->dm(), b, to));
    QCOMPARE(Sorts(from), QStringLiteral("A:1 C:2 D:3"));
    QCOMPARE(Sorts(to), QStringLiteral("X:1 Y:4 B:5"));

    // When the gap-closing statement fails, the move is undone and neither announcement changes.
    m_app->dm().SetFailPattern("PMSort=PMSort-1");
    QVERIFY(!CatalogueStore::MoveLotToPub(m_app->dm(), a, to));
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(Sorts(from), QStringLiteral("A:1 C:2 D:3"));
    QCOMPARE(Sorts(to), QStringLiteral("X:1 Y:4 B:5"));
}

QTEST_GUILESS_MAIN(TestCatalogueStore)
#include "test_cataloguestore.moc"
