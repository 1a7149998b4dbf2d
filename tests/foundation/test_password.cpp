// The administrator password: stored only as a salted hash, verified, set through a bound value
// and converted once from the scrambled form of older databases.
#include "coretestsupport.h"
#include "password.h"
#include "sharedroutines.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QtTest>

class TestPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void damagedStoredFormsVerifyNothing_data();
    void damagedStoredFormsVerifyNothing();
    void setStoresTheHashOnly();
    void deliveredPasswordIsEmpty();
    void scrambledRowIsConverted_data();
    void scrambledRowIsConverted();
    void failedConversionLeavesTheRow();
};

void TestPassword::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("wrong");
    // Each wrong password differs only slightly from the right one (case, a quote, a blank), so
    // verification must be exact.
    QTest::newRow("plain") << "Pass2010" << "pass2010";
    QTest::newRow("quote") << "it's" << "its";
    QTest::newRow("chinese") << "管理密码1" << "管理密码";
    QTest::newRow("empty") << "" << " ";
    QTest::newRow("trailing blank") << "abc " << "abc";
}

void TestPassword::roundTrip()
{
    QFETCH(QString, password);
    QFETCH(QString, wrong);
    const QString stored = HashAdminPassword(password);
    QVERIFY(IsHashedAdminPassword(stored));
    QVERIFY(VerifyAdminPassword(password, stored));
    QVERIFY(!VerifyAdminPassword(wrong, stored));
    // An empty password is skipped because every string contains the empty string.
    if (!password.isEmpty())
        QVERIFY(!stored.contains(password));
    QVERIFY(HashAdminPassword(password) != stored);   // a new salt each time
}

void TestPassword::damagedStoredFormsVerifyNothing_data()
{
    QTest::addColumn<QString>("stored");
    // The stored form splits on '$' into scheme, iterations, salt and hash; each row damages one
    // of these.
    const QStringList parts = HashAdminPassword("x").split('$');
    QTest::newRow("no iterations") << QString("pbkdf2-sha256$0$%1$%2").arg(parts[2], parts[3]);
    QTest::newRow("absurd iterations") << QString("pbkdf2-sha256$999999999$%1$%2").arg(parts[2], parts[3]);
    QTest::newRow("missing hash") << QString("pbkdf2-sha256$100000$%1").arg(parts[2]);
    QTest::newRow("empty salt") << QString("pbkdf2-sha256$100000$$%1").arg(parts[3]);
    QTest::newRow("cut hash") << QString("pbkdf2-sha256$100000$%1$%2").arg(parts[2], parts[3].left(8));
}

void TestPassword::damagedStoredFormsVerifyNothing()
{
    QFETCH(QString, stored);
    QVERIFY(!VerifyAdminPassword("x", stored));
    // A damaged form must refuse both the right password and the empty one.
    QVERIFY(!VerifyAdminPassword("", stored));
}

void TestPassword::setStoresTheHashOnly()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // Quotes in the password check that it reaches the database as a bound value and not as part
    // of the SQL text.
    const QString password = "O'Neil's \"key\"";
    QVERIFY(SetAdminPassword(app.dm(), password));
    const QString stored = app.value("Select ManagerPass from TPara").toString();
    // The in-memory SysPara copy is updated to the same hash.
    QCOMPARE(SysPara.ManagerPass, stored);
    QVERIFY(IsHashedAdminPassword(stored));
    QVERIFY(VerifyAdminPassword(password, stored));
    QVERIFY(!stored.contains("Neil"));

    // With updates to TPara made to fail, both the stored row and the in-memory copy must stay as
    // they were.
    app.dm().SetFailPattern("Update TPara");
    QVERIFY(!SetAdminPassword(app.dm(), "other"));
    QCOMPARE(app.value("Select ManagerPass from TPara").toString(), stored);
    QCOMPARE(SysPara.ManagerPass, stored);
}

void TestPassword::deliveredPasswordIsEmpty()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const QString stored = app.value("Select ManagerPass from TPara").toString();
    QVERIFY(IsHashedAdminPassword(stored));
    // A newly delivered database holds a hash of the empty password.
    QVERIFY(VerifyAdminPassword("", stored));
    QVERIFY(!VerifyAdminPassword("0", stored));
    QVERIFY(ConvertStoredAdminPassword(app.dm()));
    QCOMPARE(app.value("Select ManagerPass from TPara").toString(), stored);   // nothing to convert
}

void TestPassword::scrambledRowIsConverted_data()
{
    QTest::addColumn<QVariant>("old");
    QTest::addColumn<QString>("password");
    QTest::newRow("scrambled") << QVariant(ScrambleText(QString("password"))) << "password";
    QTest::newRow("digits and capitals") << QVariant(ScrambleText(QString("AB12xy"))) << "AB12xy";
    QTest::newRow("empty") << QVariant(QString("")) << "";
    // A null value reads as the empty password, like an empty text.
    QTest::newRow("null") << QVariant() << "";
}

void TestPassword::scrambledRowIsConverted()
{
    QFETCH(QVariant, old);
    QFETCH(QString, password);
    TestAppDir app;
    QVERIFY(app.ok());
    QVERIFY(app.exec("Update TPara set ManagerPass=?", {old}));
    // Until converted, the old form still opens the prompts.
    QVERIFY(VerifyAdminPassword(password, old.toString()));
    QVERIFY(ConvertStoredAdminPassword(app.dm()));
    const QString stored = app.value("Select ManagerPass from TPara").toString();
    QVERIFY(IsHashedAdminPassword(stored));
    QVERIFY(VerifyAdminPassword(password, stored));
    // The old stored text with something appended must not verify against the new hash.
    QVERIFY(!VerifyAdminPassword(old.toString() + "x", stored));
}

void TestPassword::failedConversionLeavesTheRow()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const QString old = ScrambleText(QString("Pass2010"));
    QVERIFY(app.exec("Update TPara set ManagerPass=?", {old}));
    app.dm().SetFailPattern("Update TPara");
    const Status s = ConvertStoredAdminPassword(app.dm());
    // Status converts to false on failure and carries the reason in error().
    QVERIFY(!s);
    QVERIFY(!s.error().isEmpty());
    // The failure pattern is cleared first so that reading the row back is not made to fail too.
    app.dm().SetFailPattern(QString());
    QCOMPARE(app.value("Select ManagerPass from TPara").toString(), old);
}

QTEST_MAIN(TestPassword)
#include "test_password.moc"
