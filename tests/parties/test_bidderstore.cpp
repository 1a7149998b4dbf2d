// Bidders with their contacts and the region lists, without a window: the save of a bidder and
// its contacts as one transaction, the list filters, the delete with its guards, and the city
// IDs of the region picker.
#include "bidderstore.h"
#include "coretestsupport.h"
#include "regionstore.h"

#include <QtTest>

namespace {

// Builds a contact with a fixed mobile number; an empty sfCode is stored as one blank, as
// newBidderGivesContactsItsId checks.
TBuyLinkerRecord Linker(const QString& name, const QString& sfCode = {})
{
    TBuyLinkerRecord l;
    l.Name = name;
    l.Mobile = "13800000000";
    l.SFCode = sfCode;
    return l;
}

// Builds a bidder that passes CheckBidder, with one contact named 联系人 followed by the bidder's
// name, so queries can find that contact by name; City separates province and city with a
// backslash.
TBidderRecord Bidder(const QString& name, const QString& code, int areaClass = 0)
{
    TBidderRecord b;
    b.Name = name;
    b.Code = code;
    b.AreaClass = areaClass;
    b.City = "江苏省\\南京市";
    b.Linkers = {Linker("联系人" + name)};
    return b;
}

} // namespace

class TestBidderStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void checkNamesFirstMissingItem();
    void newBidderGivesContactsItsId();
    void editKeepsOldColumnsAndStampsAddedContacts();
    void failedSaveStoresNothing_data();
    void failedSaveStoresNothing();
    void listFilters_data();
    void listFilters();
    void deleteGuards_data();
    void deleteGuards();
    void deleteTakesContactsAlong();
    void deliveredRegions();
    void cityIds();

private:
    // Recreated for every test, so each test starts from the delivered tables with no bidders.
    std::unique_ptr<TestAppDir> m_app;
};

void TestBidderStore::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
}

void TestBidderStore::cleanup()
{
    // Clears any fail pattern a test left set when a check returned early, before the directory is
    // dropped.
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
}

// CheckBidder names a single missing item: with both contact and name missing it reports Name, so
// the name is checked before the contacts.
void TestBidderStore::checkNamesFirstMissingItem()
{
    TBidderRecord b = Bidder("甲公司", "JGS");
    QCOMPARE(CheckBidder(b), TBidderMissing::Nothing);
    b.Linkers.clear();
    QCOMPARE(CheckBidder(b), TBidderMissing::Contact);
    b.Name.clear();
    QCOMPARE(CheckBidder(b), TBidderMissing::Name);
}

void TestBidderStore::newBidderGivesContactsItsId()
{
    TBidderRecord b = Bidder("甲公司", "JGS");
    b.Linkers.append(Linker("乙", "320100199001010011"));
    // The last argument lists the contact IDs to delete; it is empty for a new bidder.
    Result<TBidderRecord> stored = BidderStore::Save(m_app->dm(), b, {});
    QVERIFY2(stored.ok(), qPrintable(stored.error()));
    QVERIFY(stored->ID > 0);
    QCOMPARE(m_app->count("TBuyLinker", "MainID=?", {stored->ID}), 2);
    // No contact row keeps the placeholder MainID -1, so every contact received the new bidder's
    // ID in the same save.
    QCOMPARE(m_app->count("TBuyLinker", "MainID=-1"), 0);
    QCOMPARE(m_app->value("Select UserType from TBuy where ID=?", {stored->ID}).toInt(), 0);
    QCOMPARE(m_app->value("Select SFCode from TBuy where ID=?", {stored->ID}).toString(), QString(" "));
    // An empty identity card is stored as one blank, a typed one as typed.
    QCOMPARE(m_app->value("Select SFCode from TBuyLinker where Name='联系人甲公司'").toString(), QString(" "));
    QCOMPARE(m_app->value("Select SFCode from TBuyLinker where Name='乙'").toString(),
             QString("320100199001010011"));

    // Read returns the contacts in the order they were saved, 乙 second.
    Result<TBidderRecord> read = BidderStore::Read(m_app->dm(), stored->ID);
    QVERIFY(read.ok());
    QCOMPARE(read->Name, QString("甲公司"));
    QCOMPARE(read->City, QString("江苏省\\南京市"));
    QCOMPARE(read->Linkers.size(), 2);
    QCOMPARE(read->Linkers.at(1).Name, QString("乙"));
}

void TestBidderStore::editKeepsOldColumnsAndStampsAddedContacts()
{
    // A bidder of the old single-contact form, with no contact rows yet.
    const int id = m_app->insert("Insert into TBuy (UserType, Name, Code, LinkName, Tel, SFCode) "
                                 "values (0, '丙', 'B', '老联系人', '025-1', '110101')")
                       .toInt();
    Result<TBidderRecord> b = BidderStore::Read(m_app->dm(), id);
    QVERIFY(b.ok());
    // Reading an old-form bidder does not turn its LinkName, Tel and SFCode columns into contact
    // rows.
    QVERIFY(b->Linkers.isEmpty());
    TBuyLinkerRecord added = Linker("新联系人");   // as the dialog gives it: MainID -1
    b->Linkers.append(added);
    b->Name = "丙公司";
    QVERIFY(BidderStore::Save(m_app->dm(), *b, {}).ok());
    QCOMPARE(m_app->count("TBuyLinker", "MainID=?", {id}), 1);
    // The save leaves the old columns as they were and changes only Name.
    QCOMPARE(m_app->value("Select LinkName || '|' || Tel || '|' || SFCode || '|' || Name from TBuy where ID=?", {id})
                 .toString(),
             QString("老联系人|025-1|110101|丙公司"));

    // Deleting one contact and adding another in the same save.
    b = BidderStore::Read(m_app->dm(), id);
    // The contact made by the previous save; listing it for deletion while replacing Linkers
    // leaves exactly one contact, the new one.
    const int oldContact = b->Linkers.at(0).ID;
    b->Linkers = {Linker("又一个")};
    QVERIFY(BidderStore::Save(m_app->dm(), *b, {oldContact}).ok());
    QCOMPARE(m_app->count("TBuyLinker", "MainID=?", {id}), 1);
    QCOMPARE(m_app->value("Select Name from TBuyLinker where MainID=?", {id}).toString(), QString("又一个"));
}

void TestBidderStore::failedSaveStoresNothing_data()
{
    // Each row names the statement text to fail: a contact insert for a new and for an existing
    // bidder, the update of a kept contact, and the commit itself.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("failing");
    QTest::newRow("new bidder, contact insert fails") << false << "Insert into TBuyLinker";
    QTest::newRow("existing bidder, contact insert fails") << true << "Insert into TBuyLinker";
    QTest::newRow("existing bidder, contact update fails") << true << "Update TBuyLinker";
    QTest::newRow("commit fails") << true << "COMMIT";
}

void TestBidderStore::failedSaveStoresNothing()
{
    QFETCH(bool, existing);
    QFETCH(QString, failing);
    Result<TBidderRecord> b = Bidder("甲公司", "JGS");
    if (existing) {
        b->Linkers.append(Linker("乙"));
        b = BidderStore::Save(m_app->dm(), *b, {});
        QVERIFY(b.ok());
    }
    const int bidders = m_app->count("TBuy");
    // All contact rows as one string, compared after the failed save so any insert, update or
    // delete that slipped through shows up.
    const QVariant before = m_app->value("Select group_concat(ID || Name || MainID, ',') from TBuyLinker");
    // An existing bidder loses its first contact, has its second edited and gets a third.
    QList<int> deleted;
    if (existing) {
        // takeFirst removes the first contact from the record and sends its ID to the delete list;
        // the former second contact becomes index 0 and is renamed.
        deleted << b->Linkers.takeFirst().ID;
        b->Linkers[0].Name = "乙改";
    }
    b->Linkers.append(Linker("丙"));
    b->Name = "改名";

    // Statements matching the pattern fail; it is cleared right after the save so the checks' own
    // queries run.
    m_app->dm().SetFailPattern(failing);
    const bool saved = BidderStore::Save(m_app->dm(), *b, deleted).ok();
    m_app->dm().SetFailPattern(QString());
    QVERIFY(!saved);
    // The bidder count, the name and the contact rows all match the state before the save, so the
    // whole save rolled back.
    QCOMPARE(m_app->count("TBuy"), bidders);
    QCOMPARE(m_app->count("TBuy", "Name='改名'"), 0);
    QCOMPARE(m_app->value("Select group_concat(ID || Name || MainID, ',') from TBuyLinker"), before);
}

void TestBidderStore::listFilters_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("areaClass");
    QTest::addColumn<QStringList>("codes");
    // -1 means no area filter; expected codes are in code order. A0 has UserType 1 and appears in
    // no row, so the list holds only UserType 0.
    QTest::newRow("all, by code") << "" << -1 << QStringList({"A1", "B2", "C3", "D%"});
    QTest::newRow("本市") << "" << 0 << QStringList({"A1", "C3"});
    QTest::newRow("境外") << "" << 2 << QStringList({"D%"});
    QTest::newRow("name part") << "公司" << -1 << QStringList({"B2", "C3"});
    QTest::newRow("name and area") << "公司" << 0 << QStringList({"C3"});
    QTest::newRow("code part, any case") << "c3" << -1 << QStringList({"C3"});
    // "O'B" finds only A1 and "%" finds only D%, so quotes and percent signs are matched as plain
    // characters, not as SQL or wildcards.
    QTest::newRow("quote taken literally") << "O'B" << -1 << QStringList({"A1"});
    QTest::newRow("percent taken literally") << "%" << -1 << QStringList({"D%"});
}

void TestBidderStore::listFilters()
{
    QFETCH(QString, search);
    QFETCH(int, areaClass);
    QFETCH(QStringList, codes);
    m_app->insert("Insert into TBuy (UserType, Name, Code, AreaClass) values (0, '西公司', 'C3', 0)");
    m_app->insert("Insert into TBuy (UserType, Name, Code, AreaClass) values (0, 'O''Brien', 'A1', 0)");
    m_app->insert("Insert into TBuy (UserType, Name, Code, AreaClass) values (0, '东公司', 'B2', 1)");
    m_app->insert("Insert into TBuy (UserType, Name, Code, AreaClass) values (0, '海外', 'D%', 2)");
    m_app->insert("Insert into TBuy (UserType, Name, Code, AreaClass) values (1, '委托公司', 'A0', 0)");
    Result<TRowSet> list = BidderStore::ReadList(m_app->dm(), search, areaClass);
    QVERIFY2(list.ok(), qPrintable(list.error()));
    QStringList got;
    for (int i = 0; i < list->rows.size(); ++i)
        got << list->value(i, "Code").toString();
    QCOMPARE(got, codes);
}

void TestBidderStore::deleteGuards_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<int>("outcome");
    // Each row inserts one use of the bidder's ID through the ? placeholder; a registration or
    // joint-bidder row gives InRegistration, a deal gives InDeal, and no use gives Deleted.
    QTest::newRow("registration") << "Insert into TRegisterMain (DvpID, PubID) values (?, 1)"
                                  << int(BidderStore::TDeleteOutcome::InRegistration);
    QTest::newRow("joint bidder") << "Insert into TRegisterUnionDetail (MainID, DvpID) values (1, ?)"
                                  << int(BidderStore::TDeleteOutcome::InRegistration);
    QTest::newRow("deal") << "Insert into TSaleSuccess (DvpID) values (?)" << int(BidderStore::TDeleteOutcome::InDeal);
    QTest::newRow("unused") << "" << int(BidderStore::TDeleteOutcome::Deleted);
}

void TestBidderStore::deleteGuards()
{
    QFETCH(QString, use);
    QFETCH(int, outcome);
    Result<TBidderRecord> b = BidderStore::Save(m_app->dm(), Bidder("甲公司", "JGS"), {});
    QVERIFY(b.ok());
    if (!use.isEmpty())
        m_app->insert(use, {b->ID});
    QCOMPARE(int(BidderStore::Delete(m_app->dm(), b->ID).outcome), outcome);
    // A refused delete keeps both the bidder and its single contact from Bidder().
    const bool kept = outcome != int(BidderStore::TDeleteOutcome::Deleted);
    QCOMPARE(m_app->count("TBuy", "ID=?", {b->ID}), kept ? 1 : 0);
    QCOMPARE(m_app->count("TBuyLinker", "MainID=?", {b->ID}), kept ? 1 : 0);
}

void TestBidderStore::deleteTakesContactsAlong()
{
    Result<TBidderRecord> b = BidderStore::Save(m_app->dm(), Bidder("甲公司", "JGS"), {});
    Result<TBidderRecord> other = BidderStore::Save(m_app->dm(), Bidder("乙公司", "YGS"), {});
    QVERIFY(b.ok() && other.ok());

    // Failing the query on TSaleSuccess stops the delete at its check, before anything is removed.
    m_app->dm().SetFailPattern("from TSaleSuccess");
    QCOMPARE(BidderStore::Delete(m_app->dm(), b->ID).outcome, BidderStore::TDeleteOutcome::CheckFailed);
    // The contacts go first; when the bidder row then fails, they must come back.
    m_app->dm().SetFailPattern("Delete from TBuy ");
    QCOMPARE(BidderStore::Delete(m_app->dm(), b->ID).outcome, BidderStore::TDeleteOutcome::DeleteFailed);
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(m_app->count("TBuyLinker", "MainID=?", {b->ID}), 1);

    QCOMPARE(BidderStore::Delete(m_app->dm(), b->ID).outcome, BidderStore::TDeleteOutcome::Deleted);
    QCOMPARE(m_app->count("TBuyLinker", "MainID=?", {b->ID}), 0);
    // The delete removes only this bidder's contacts; the other bidder keeps its contact.
    QCOMPARE(m_app->count("TBuyLinker", "MainID=?", {other->ID}), 1);
}

void TestBidderStore::deliveredRegions()
{
    Result<TRowSet> provinces = RegionStore::ReadProvinces(m_app->dm());
    QVERIFY(provinces.ok());
    // The delivered tables hold 31 provinces, and 13 cities under 江苏省.
    QCOMPARE(provinces->rows.size(), 31);
    int jiangsu = -1;
    for (int i = 0; i < provinces->rows.size(); ++i)
        if (provinces->value(i, "province").toString() == "江苏省")
            jiangsu = i;
    QVERIFY(jiangsu >= 0);
    Result<TRowSet> cities = RegionStore::ReadCities(m_app->dm(), provinces->value(jiangsu, "provinceID").toString());
    QVERIFY(cities.ok());
    QCOMPARE(cities->rows.size(), 13);
    QStringList names;
    for (int i = 0; i < cities->rows.size(); ++i)
        names << cities->value(i, "city").toString();
    QVERIFY(names.contains("南京市"));
    // Every delivered city belongs to a delivered province, and none looks like one the staff added.
    QCOMPARE(m_app->count("TCustcity", "father not in (Select provinceID from TCustprovince)"), 0);
    // No delivered city carries AddedCityID.
    QCOMPARE(m_app->count("TCustcity", "cityID=?", {AddedCityID}), 0);
    const int last = m_app->value("Select Max(ID) from TCustcity").toInt();
    // AddCity returns the new row's ID, one above the current maximum.
    QCOMPARE(RegionStore::AddCity(m_app->dm(), "320000", "新区").value(), last + 1);
}

void TestBidderStore::cityIds()
{
    // With the table empty, the first added city gets ID 1.
    QVERIFY(m_app->exec("Delete from TCustcity"));
    Result<int> first = RegionStore::AddCity(m_app->dm(), "320000", "新区");
    QVERIFY2(first.ok(), qPrintable(first.error()));
    QCOMPARE(*first, 1);
    m_app->insert("Insert into TCustcity (ID, cityID, city, father) values (40, '110101', '东城区', '110000')");
    // After IDs 1 and 40, the next ID is 41, max plus one; a count-based ID would give 3.
    QCOMPARE(RegionStore::AddCity(m_app->dm(), "320000", "另一区").value(), 41);
    // An added city gets cityID 000111 whatever its father.
    QCOMPARE(m_app->value("Select cityID from TCustcity where ID=41").toString(), QString("000111"));

    Result<TRowSet> cities = RegionStore::ReadCities(m_app->dm(), "320000");
    QVERIFY(cities.ok());
    // Only the two cities under father 320000 are listed, not the one under 110000.
    QCOMPARE(cities->rows.size(), 2);
    QVERIFY(RegionStore::RenameCity(m_app->dm(), 41, "改名区").ok());
    QVERIFY(RegionStore::DeleteCity(m_app->dm(), 1).ok());
    cities = RegionStore::ReadCities(m_app->dm(), "320000");
    QCOMPARE(cities->rows.size(), 1);
    QCOMPARE(cities->value(0, "city").toString(), QString("改名区"));
}

// No widgets are built, so no QApplication is needed.
QTEST_GUILESS_MAIN(TestBidderStore)
#include "test_bidderstore.moc"
