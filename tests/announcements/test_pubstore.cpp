// The announcement store without a window: the input check, and the save of an announcement with
// its templates as one transaction.
#include "coretestsupport.h"
#include "pubstore.h"

#include <QtTest>

namespace {

// Stored templates of an announcement as "step:name", in step order.
QStringList StoredModels(TestAppDir& app, int pubId)
{
    QStringList out;
    // A failed Select yields an empty list.
    auto q = app.dm().Select("Select UseStep, ModelName from TPubModel where MainID=? order by UseStep, ID", {pubId});
    while (q && q->next())
        out << QStringLiteral("%1:%2").arg(q->value(0).toInt()).arg(q->value(1).toString());
    return out;
}

// ModelID is derived from the step, e.g. step 5 gives 105. ID and MainID keep TPubModelRow's
// defaults.
TPubModelRow Model(int step, const QString& name)
{
    TPubModelRow m;
    m.UseStep = step;
    m.ModelID = step + 100;
    m.ModelName = name;
    return m;
}

} // namespace

class TestPubStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void checkNamesFirstMissingItem_data();
    void checkNamesFirstMissingItem();
    void saveStoresRowAndTemplatesTogether();
    void failedSaveLeavesEverythingAsItWas_data();
    void failedSaveLeavesEverythingAsItWas();

private:
    std::unique_ptr<TestAppDir> m_app;
};

void TestPubStore::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
}

void TestPubStore::cleanup()
{
    // Clears the injected failure before the folder goes, so no pattern outlives its test.
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
}

void TestPubStore::checkNamesFirstMissingItem_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("missing");
    QTest::newRow("complete") << "2024-01" << "一月" << int(TPubMissing::Nothing);
    QTest::newRow("no number") << "" << "一月" << int(TPubMissing::PubCode);
    QTest::newRow("no title") << "2024-01" << "" << int(TPubMissing::PubTitle);
    // With both missing, the number is reported, not the title.
    QTest::newRow("neither: the number first") << "" << "" << int(TPubMissing::PubCode);
    // Blanks count as typed values, so nothing is missing.
    QTest::newRow("blanks count as typed") << " " << "  " << int(TPubMissing::Nothing);
}

void TestPubStore::checkNamesFirstMissingItem()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(int, missing);
    TPubRecord pub;
    pub.PubCode = code;
    pub.PubTitle = title;
    QCOMPARE(int(CheckPub(pub)), missing);
}

void TestPubStore::saveStoresRowAndTemplatesTogether()
{
    TPubRecord pub;
    pub.PubCode = "2024-09";
    pub.PubTitle = "九月";
    pub.SaleDate = QDateTime(QDate(2024, 9, 1), QTime(10, 0));
    pub.Models = {Model(5, "竞价"), Model(7, "成交")};
    // The empty list names no stored templates to delete. The result is the record as saved, with
    // the IDs it received.
    Result<TPubRecord> first = PubStore::Save(m_app->dm(), pub, {});
    QVERIFY2(first, qPrintable(first.error()));
    QVERIFY(first->ID > 0);
    for (const TPubModelRow& m : first->Models) {
        QVERIFY(m.ID > 0);
        QCOMPARE(m.MainID, first->ID);
    }

    // Read back, one template renamed, one dropped, one added: the same row, no duplicates.
    Result<TPubRecord> read = PubStore::Read(m_app->dm(), first->ID);
    QVERIFY(read);
    QCOMPARE(read->PubTitle, QStringLiteral("九月"));
    QCOMPARE(read->SaleDate, pub.SaleDate);
    TPubRecord changed = *read;
    changed.PubTitle = "九月精品";
    // The dropped template's ID is passed to Save as one to delete.
    const int dropped = changed.Models.takeLast().ID;
    changed.Models[0].ModelName = "竞价二";
    changed.Models.append(Model(6, "流拍"));
    Result<TPubRecord> second = PubStore::Save(m_app->dm(), changed, {dropped});
    QVERIFY2(second, qPrintable(second.error()));
    // An existing ID updates that row instead of adding one.
    QCOMPARE(second->ID, first->ID);
    QCOMPARE(m_app->count("TPubMain"), 1);
    QCOMPARE(m_app->value("Select PubTitle from TPubMain").toString(), QStringLiteral("九月精品"));
    QCOMPARE(StoredModels(*m_app, first->ID), (QStringList{"5:竞价二", "6:流拍"}));
    QCOMPARE(m_app->count("TPubModel"), 2);
}

// Each row makes one kind of template statement fail: insert, delete or update.
void TestPubStore::failedSaveLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("template insert") << "Insert into TPubModel";
    QTest::newRow("template delete") << "Delete from TPubModel";
    QTest::newRow("template update") << "Update TPubModel";
}

void TestPubStore::failedSaveLeavesEverythingAsItWas()
{
    QFETCH(QString, failing);
    const int id = m_app->insert("Insert into TPubMain (PubCode, PubTitle) values ('A', '旧标题')").toInt();
    const int kept = m_app->insert("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, 5, 1, '竞价')", {id}).toInt();
    const int gone = m_app->insert("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, 7, 2, '成交')", {id}).toInt();

    Result<TPubRecord> pub = PubStore::Read(m_app->dm(), id);
    QVERIFY(pub);
    pub->PubTitle = "新标题";
    // Keeps the "竞价" template for renaming and drops the "成交" one for deletion, so one save needs
    // all three kinds of template statement.
    pub->Models.removeIf([gone](const TPubModelRow& m) { return m.ID == gone; });
    QCOMPARE(pub->Models.size(), 1);
    QCOMPARE(pub->Models[0].ID, kept);
    pub->Models[0].ModelName = "竞价新";
    pub->Models.append(Model(6, "流拍"));

    m_app->dm().SetFailPattern(failing);
    Result<TPubRecord> saved = PubStore::Save(m_app->dm(), *pub, {gone});
    m_app->dm().SetFailPattern(QString());
    QVERIFY(!saved);
    QVERIFY(!saved.error().isEmpty());
    // After the failure, the title, both templates and their names are as before the save, and no
    // transaction is left open.
    QCOMPARE(m_app->value("Select PubTitle from TPubMain where ID=?", {id}).toString(), QStringLiteral("旧标题"));
    QCOMPARE(StoredModels(*m_app, id), (QStringList{"5:竞价", "7:成交"}));
    QVERIFY(!m_app->dm().InTransaction());
}

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPubStore)
#include "test_pubstore.moc"
