// The registration list's store: a search by the bidder's name or code finds exactly the
// registrations whose party's name or code contains the text (plain text, ASCII case ignored),
// whichever way the search is made; the parties' search index and the registration totals follow
// every change of their rows; a file of the earlier shape gains both, filled, when it is opened.
#include "coretestsupport.h"
#include "registrationlist.h"
#include "schemaupgrade.h"
#include "sharedstate.h"

#include <QtTest>

class TestRegistrationList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void searchFindsWhatContainsTheText_data();
    void searchFindsWhatContainsTheText();
    void announcementNumberContainsTheText_data();
    void announcementNumberContainsTheText();
    void searchFollowsThePartiesChanges();
    void totalsFollowEveryChange();
    void earlierFileGainsSearchAndTotals();

private:
    // Inserts a party with UserType 0 and returns its new ID. The code may be a null QVariant.
    int party(const QString& name, const QVariant& code);
    int reg(const QString& bill, int dvp, double deposit, int refunded = 0, int printed = 0);
    QStringList listed(const TRegFilter& f);
    void checkFound(const TRegFilter& f, QStringList found);
    void compareTotalsWithTheRows();

    std::unique_ptr<TestAppDir> m_app;
    int m_auction = -1, m_apfel = -1, m_zs = -1, m_quoted = -1, m_smile = -1;
};

int TestRegistrationList::party(const QString& name, const QVariant& code)
{
    return m_app->insert("Insert into TBuy (UserType, Name, Code) values (0, ?, ?)", {name, code}).toInt();
}

// Every registration made here belongs to announcement 1 with number 'G-01'. `refunded` goes to
// BZJStu and `printed` goes to ZGQRPrinted.
int TestRegistrationList::reg(const QString& bill, int dvp, double deposit, int refunded, int printed)
{
    return m_app
        ->insert("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, EarnestMoney, BZJStu, ZGQRPrinted, RegTime) "
                 "values (?, ?, 1, 'G-01', ?, ?, ?, '2026-12-01 09:00:00')",
                 {bill, dvp, deposit, refunded, printed})
        .toInt();
}

// Reads at most 500 rows. A read error becomes the single entry "<error>" together with a warning,
// so the comparison fails visibly instead of looking empty.
QStringList TestRegistrationList::listed(const TRegFilter& f)
{
    const Result<TRowSet> rows = RegistrationList::Read(m_app->dm(), f, 500);
    if (!rows) {
        qWarning() << rows.error();
        return {QStringLiteral("<error>")};
    }
    QStringList bills;
    // If BillID were not a column, the index would be out of range, and QList::value would give an
    // empty QVariant, so every entry would be an empty string.
    const int column = rows->fieldIndex(QStringLiteral("BillID"));
    for (const QVariantList& row : rows->rows)
        bills << row.value(column).toString();
    bills.sort();
    return bills;
}

// The list shows the registrations `found`, and its totals count them.
void TestRegistrationList::checkFound(const TRegFilter& f, QStringList found)
{
    // Both sides are sorted, so the list's own row order does not matter.
    found.sort();
    QCOMPARE(listed(f), found);
    const Result<TRegTotals> totals = RegistrationList::Totals(m_app->dm(), f);
    QVERIFY(totals);
    // The totals must count exactly the rows listed for the same filter, bidder and number texts
    // included.
    QCOMPARE(totals->Count, qint64(found.size()));
}

// The totals for every printed and refunded state are those of the rows themselves.
void TestRegistrationList::compareTotalsWithTheRows()
{
    // The values 0 and 1 select that state and 2 adds no condition, giving nine filter
    // combinations that are checked against plain SQL on the table.
    for (int printed = 0; printed <= 2; ++printed) {
        for (int refunded = 0; refunded <= 2; ++refunded) {
            TRegFilter f;
            f.Printed = printed;
            f.Refunded = refunded;
            const Result<TRegTotals> totals = RegistrationList::Totals(m_app->dm(), f);
            QVERIFY2(totals, qPrintable(totals ? QString() : totals.error()));
            // Starting with "1=1" lets each condition be appended with " and". mid(7) drops the
            // seven characters " where " for `count`, leaving for example "1=1 and BZJStu=0".
            QString where = QStringLiteral(" where 1=1");
            if (printed < 2)
                where += QStringLiteral(" and ZGQRPrinted=%1").arg(printed);
            if (refunded < 2)
                where += QStringLiteral(" and BZJStu=%1").arg(refunded);
            const QString state = QStringLiteral("printed %1, refunded %2").arg(printed).arg(refunded);
            QVERIFY2(totals->Count == m_app->count(QStringLiteral("TRegisterMain"), where.mid(7)), qPrintable(state));
            // Each deposit is rounded to ten-thousandths as an integer before summing. For
            // example, 12.34564 gives round(123456.4)=123456, which is 12.3456, and 0.00004 gives
            // round(0.4)=0. ifnull makes an empty selection sum to 0.
            const double deposits =
                m_app->value("Select ifnull(Sum(CAST(round(EarnestMoney*10000) AS INTEGER)), 0) / 10000.0 "
                             "from TRegisterMain" + where).toDouble();
            QVERIFY2(qAbs(totals->EarnestMoney - deposits) < 1e-9,
                     qPrintable(state + QStringLiteral(": %1 instead of %2").arg(totals->EarnestMoney).arg(deposits)));
        }
    }
}

// Each test gets a new app directory with five parties whose names hold non-ASCII letters, quotes,
// text shaped like search operators and a column filter, and a character outside the BMP. The
// registrations R1 to R5 hold deposits 1 to 5.
void TestRegistrationList::init()
{
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_auction = party(QStringLiteral("北京拍卖行有限公司"), QStringLiteral("BJ-Auction"));
    m_apfel = party(QStringLiteral("Äpfel Straße"), QStringLiteral("ap-01"));
    m_zs = party(QStringLiteral("张三"), QStringLiteral("ZS"));
    m_quoted = party(QStringLiteral("Say \"Hi\" NEAR(x) AND * {Code}:"), QStringLiteral("q-1"));
    // This party's code is null, so the search must handle a party with a name but no code.
    m_smile = party(QStringLiteral("😀笑脸商行"), QVariant());
    reg("R1", m_auction, 1);
    reg("R2", m_apfel, 2);
    reg("R3", m_zs, 3);
    reg("R4", m_quoted, 4);
    reg("R5", m_smile, 5);
}

void TestRegistrationList::cleanup()
{
    // Resetting destroys the app directory before the next init creates a fresh one.
    m_app.reset();
}

void TestRegistrationList::searchFindsWhatContainsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // Three characters or more go through the parties' index, shorter ones do not: both must
    // find the same.
    QTest::newRow("Chinese, three characters") << "拍卖行" << QStringList{"R1"};
    QTest::newRow("Chinese, two characters") << "张三" << QStringList{"R3"};
    // A text longer than any name finds nothing, even though the name "张三" is its prefix.
    QTest::newRow("longer than the name") << "张三丰" << QStringList{};
    QTest::newRow("code, other case") << "bj-AUC" << QStringList{"R1"};
    QTest::newRow("code, two characters, other case") << "zs" << QStringList{"R3"};
    QTest::newRow("code of another party's text") << "AP-0" << QStringList{"R2"};
    // SQLite's LIKE ignores the case of ASCII letters only; the index folds more, and the list
    // keeps to LIKE's rule.
    QTest::newRow("other case beyond ASCII") << "äpfel" << QStringList{};
    QTest::newRow("same case beyond ASCII") << "Äpfel" << QStringList{"R2"};
    QTest::newRow("quotes") << "\"Hi\"" << QStringList{"R4"};
    QTest::newRow("search operators as text") << "NEAR(x) AND *" << QStringList{"R4"};
    QTest::newRow("column filter as text") << "{Code}:" << QStringList{"R4"};
    // Only R4's name contains a double quote, so a lone quote must match just that party.
    QTest::newRow("a lone quote") << "\"" << QStringList{"R4"};
    // The characters % and _ are taken literally, and no name or code contains "%_%".
    QTest::newRow("wildcards as text") << "%_%" << QStringList{};
    QTest::newRow("outside the BMP, two characters") << "😀笑" << QStringList{"R5"};
    QTest::newRow("outside the BMP, three characters") << "😀笑脸" << QStringList{"R5"};
    // The name and the code are searched separately, so text that spans the end of one and the
    // start of the other finds nothing.
    QTest::newRow("across name and code") << "公司BJ" << QStringList{};
}

void TestRegistrationList::searchFindsWhatContainsTheText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TRegFilter f;
    f.Bidder = text;
    // Refunded 2 is the value the totals check treats as any state, so refunded and unrefunded
    // registrations are both candidates.
    f.Refunded = 2;
    checkFound(f, found);
}

void TestRegistrationList::announcementNumberContainsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("one announcement") << "G-01" << QStringList{"R1", "R2", "R3", "R4", "R5"};
    // "g-0" matches G-01, G-02 and g-03 regardless of case. It does not match G_0%, because the
    // underscore is not a hyphen.
    QTest::newRow("several, other case") << "g-0" << QStringList{"R1", "R2", "R3", "R4", "R5", "R6", "R7"};
    QTest::newRow("inside the number") << "-02" << QStringList{"R6"};
    // The pattern is literal text, so only R8 holds it. The empty, null and "0" numbers of R9 to
    // R11 match none of these texts.
    QTest::newRow("wildcards as text") << "G_0%" << QStringList{"R8"};
    QTest::newRow("none") << "X" << QStringList{};
}

void TestRegistrationList::announcementNumberContainsTheText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    // Numbers on both sides of the others in the index's order, an empty one and a missing one.
    for (const auto& [bill, pubNo] : {std::pair{"R6", QVariant("G-02")}, {"R7", QVariant("g-03")}, {"R8", QVariant("G_0%")},
                                      {"R9", QVariant("")}, {"R10", QVariant()}, {"R11", QVariant("0")}})
        QVERIFY(m_app->exec("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo) values (?, ?, 1, ?)",
                            {QString::fromLatin1(bill), m_zs, pubNo}));
    TRegFilter f;
    f.PubNo = text;
    f.Refunded = 2;
    checkFound(f, found);
}

void TestRegistrationList::searchFollowsThePartiesChanges()
{
    TRegFilter f;
    f.Refunded = 2;
    // After the rename, the old name finds nothing, while the new name and the new code in lower
    // case find R1.
    QVERIFY(m_app->exec("Update TBuy set Name='上海艺术品拍卖', Code='SH-Art' where ID=?", {m_auction}));
    f.Bidder = QStringLiteral("北京拍卖");
    QCOMPARE(listed(f), QStringList{});
    f.Bidder = QStringLiteral("艺术品");
    QCOMPARE(listed(f), QStringList{"R1"});
    f.Bidder = QStringLiteral("sh-art");
    QCOMPARE(listed(f), QStringList{"R1"});

    // A change of other columns leaves the index as it was.
    QVERIFY(m_app->exec("Update TBuy set Tel='123' where ID=?", {m_auction}));
    QCOMPARE(listed(f), QStringList{"R1"});

    // R1 still exists in TRegisterMain, but its party is gone, so it is no longer found. The index
    // keeps one row for each party.
    QVERIFY(m_app->exec("Delete from TBuy where ID=?", {m_auction}));
    QCOMPARE(listed(f), QStringList{});
    QCOMPARE(m_app->count("TBuySearch"), m_app->count("TBuy"));

    // A party that comes later is found at once.
    reg("R6", party(QStringLiteral("后来的竞买人"), QStringLiteral("LATE-1")), 6);
    f.Bidder = QStringLiteral("te-1");
    QCOMPARE(listed(f), QStringList{"R6"});
}

void TestRegistrationList::totalsFollowEveryChange()
{
    compareTotalsWithTheRows();
    // Deposits whose ten-thousandths round up and down, in every state.
    const int a = reg("R7", m_zs, 0.00015, 1, 0);
    const int b = reg("R8", m_zs, 12.34564, 0, 1);
    reg("R9", m_zs, 7.5, 1, 1);
    compareTotalsWithTheRows();
    QVERIFY(m_app->exec("Update TRegisterMain set EarnestMoney=0.00004 where ID=?", {a}));
    QVERIFY(m_app->exec("Update TRegisterMain set BZJStu=1, ZGQRPrinted=0 where ID=?", {b}));
    // Changes several rows in one statement: every unrefunded row becomes printed.
    QVERIFY(m_app->exec("Update TRegisterMain set ZGQRPrinted=1 where BZJStu=0"));
    compareTotalsWithTheRows();
    // A change of other columns, a deletion, and every row gone.
    QVERIFY(m_app->exec("Update TRegisterMain set CanBuy=0, PubNo='X' where ID=?", {a}));
    QVERIFY(m_app->exec("Delete from TRegisterMain where ID=?", {b}));
    compareTotalsWithTheRows();
    QVERIFY(m_app->exec("Delete from TRegisterMain"));
    compareTotalsWithTheRows();
}

void TestRegistrationList::earlierFileGainsSearchAndTotals()
{
    TestAppDir& a = *m_app;
    // Brings the file back to the earlier shape, with no search table, no totals table and none of
    // their triggers.
    for (const char* sql :
         {"Drop trigger TR_TBuy_SearchInsert", "Drop trigger TR_TBuy_SearchDelete", "Drop trigger TR_TBuy_SearchUpdate",
          "Drop table TBuySearch", "Drop trigger TR_TRegisterMain_TotalsInsert",
          "Drop trigger TR_TRegisterMain_TotalsDelete", "Drop trigger TR_TRegisterMain_TotalsUpdate",
          "Drop table TRegisterTotals"})
        QVERIFY(a.exec(QString::fromLatin1(sql)));
    // Written while neither existed.
    reg("R6", party(QStringLiteral("旧版本的竞买人"), QStringLiteral("OLD-1")), 6, 1, 1);

    // The file is closed and opened again. OpenFile reports its failure through `error`.
    const QString file = a.dm().FileName();
    a.dm().Close();
    QString error;
    QVERIFY2(a.dm().OpenFile(file, &error), qPrintable(error));

    TRegFilter f;
    f.Refunded = 2;
    f.Bidder = QStringLiteral("旧版本");
    // R6 was written while the index did not exist, so finding it shows the opening filled the
    // index from existing rows.
    QCOMPARE(listed(f), QStringList{"R6"});
    f.Bidder = QStringLiteral("拍卖行");
    QCOMPARE(listed(f), QStringList{"R1"});
    compareTotalsWithTheRows();

    // The triggers came too, and a second opening adds nothing.
    reg("R7", party(QStringLiteral("新版本的竞买人"), QStringLiteral("NEW-1")), 7);
    f.Bidder = QStringLiteral("新版本");
    QCOMPARE(listed(f), QStringList{"R7"});
    compareTotalsWithTheRows();
    // UpgradeSchema lists what it creates. An empty list means the reopening had already created
    // everything, including the triggers.
    QStringList created;
    QVERIFY(UpgradeSchema(a.dm().ADOLocal(), &created));
    QVERIFY2(created.isEmpty(), qPrintable(created.join(u',')));
}

QTEST_GUILESS_MAIN(TestRegistrationList)
#include "test_registrationlist.moc"
