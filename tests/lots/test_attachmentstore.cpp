/*
 * Tests an attachment store that writes files into one folder under second-based names, and keeps
 * or removes them when a save commits or rolls back. Each test gets a fresh temporary directory.
 * It holds the store folder and a separate folder for source files. Results are checked against a
 * name-ordered listing that includes hidden files, so any leftover file, hidden or not, would
 * show. Name handing-out is checked through the returned names and through the store's static
 * count of name checks, taken as a difference around the calls.
 */
#include "apppaths.h"
#include "attachmentstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// True only when the file opened and every byte was written. A short write counts as failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns an empty array when the file can't be opened, so a missing file never equals non-empty
// expected content.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestAttachmentStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void namesAreUniqueAndNeverReplaceAFile();
    void newNameAvoidsEverySpellingOfAStoredOne_data();
    void newNameAvoidsEverySpellingOfAStoredOne();
    void manyNamesAreHandedOutInTurn();
    void addedFilesGoOnRollbackAndStayOnCommit();
    void queuedDeletesWaitForCommit();
    void addedThenDeletedGoesEitherWay();
    void namesFromDataStayInsideTheFolder_data();
    void namesFromDataStayInsideTheFolder();
    void failedCopyLeavesNothing();
    void destructorRollsBack();

private:
    // Lists plain files only, sorted by name, so digit-named stored files come before names that
    // start with a letter such as old.JPG.
    QStringList Files() const { return QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    // Source files for copies live here, outside the store folder, so they never show in its
    // listing.
    QString m_outside;
};

void TestAttachmentStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The store folder sits two levels down, so its parent DB/ can hold a file that names taken
    // from data must not reach.
    m_folder = m_dir->filePath("DB/FJImage");
    m_outside = m_dir->filePath("outside");
    QVERIFY(QDir().mkpath(m_folder));
    QVERIFY(QDir().mkpath(m_outside));
}

void TestAttachmentStore::cleanup()
{
    // Deleting the QTemporaryDir removes the whole tree, so each test starts with an empty store
    // folder.
    m_dir.reset();
}

void TestAttachmentStore::namesAreUniqueAndNeverReplaceAFile()
{
    // The store is asked for 09:30:05. The lower-case .jpg at that second blocks the upper-case
    // name too, so the first copy gets :06. The second copy's extension has a leading dot, and it
    // gets :07 with the dot not doubled.
    const QDateTime when(QDate(2026, 12, 12), QTime(9, 30, 5));
    // A file already stored under the first name of that second, with another case.
    QVERIFY(WriteFile(m_folder + "/20261212093005.jpg", "stored"));
    const QString source = m_outside + "/a.jpg";
    QVERIFY(WriteFile(source, "new"));

    TAttachmentStore store(m_folder);
    Result<QString> first = store.AddCopy(source, "JPG", when);
    Result<QString> second = store.AddCopy(source, ".JPG", when);
    QVERIFY(first && second);
    QCOMPARE(*first, QStringLiteral("20261212093006.JPG"));
    QCOMPARE(*second, QStringLiteral("20261212093007.JPG"));
    QCOMPARE(ReadFile(m_folder + "/20261212093005.jpg"), QByteArray("stored"));
    QCOMPARE(ReadFile(m_folder + "/" + *first), QByteArray("new"));
    // A name handed out but not used yet is not handed out again.
    QCOMPARE(store.NewName("JPG", when), QStringLiteral("20261212093008.JPG"));
    QCOMPARE(store.NewName("JPG", when), QStringLiteral("20261212093009.JPG"));
    // Until the save commits, the folder's journal names what came in; then it goes, and no
    // temporary file is left behind.
    QCOMPARE(TAttachmentStore::Uncommitted(m_folder), (QStringList{*first, *second}));
    store.Commit();
    QCOMPARE(TAttachmentStore::Uncommitted(m_folder), QStringList());
    QCOMPARE(Files(), (QStringList{"20261212093005.jpg", *first, *second}));
}

void TestAttachmentStore::newNameAvoidsEverySpellingOfAStoredOne_data()
{
    QTest::addColumn<QString>("stored");   // the file in the folder, named after 09:30:05
    QTest::addColumn<QString>("ext");
    QTest::newRow("same spelling") << "JPG" << "JPG";
    QTest::newRow("lower case") << "jpg" << "JPG";
    QTest::newRow("mixed case") << "jPg" << "JPG";
    QTest::newRow("upper for a lower extension") << "PDF" << "pdf";
    QTest::newRow("long extension") << "Backup12345" << "backup12345";
    QTest::newRow("non-ASCII extension") << "Ää" << "ää";
}

// The name of the second the stored file has is taken in whatever spelling it was stored; the
// next second's is given, spelt as asked, after one check of each.
void TestAttachmentStore::newNameAvoidsEverySpellingOfAStoredOne()
{
    QFETCH(QString, stored);
    QFETCH(QString, ext);
    QVERIFY(WriteFile(m_folder + "/20261212093005." + stored, "stored"));
    // The .jpeg file at :07 is never reached. :06 is free, so only :05 and :06 are checked, which
    // gives the count of 2.
    QVERIFY(WriteFile(m_folder + "/20261212093007.jpeg", "other"));
    TAttachmentStore store(m_folder);
    // The check counter is static and shared by all stores, so only its change across the call is
    // compared.
    const qint64 before = TAttachmentStore::NameChecks();
    const Result<QString> name = store.AddBytes("new", ext, QDateTime(QDate(2026, 12, 12), QTime(9, 30, 5)));
    QVERIFY2(name, qPrintable(name.error()));
    QCOMPARE(*name, "20261212093006." + ext);
    QCOMPARE(TAttachmentStore::NameChecks() - before, qint64(2));
    QCOMPARE(ReadFile(m_folder + "/20261212093005." + stored), QByteArray("stored"));
    store.Commit();
}

// A store that hands out many names in one second (an import) checks each name once: it goes on
// from the last name it gave, never over those again.
void TestAttachmentStore::manyNamesAreHandedOutInTurn()
{
    const QDateTime when(QDate(2026, 12, 12), QTime(23, 59, 0));
    QVERIFY(WriteFile(m_folder + "/20261212235910.jpg", "stored"));
    TAttachmentStore store(m_folder);
    const qint64 before = TAttachmentStore::NameChecks();
    QStringList names;
    for (int i = 0; i < 200; ++i) {
        const Result<QString> name = store.AddBytes(QByteArray::number(i), "JPG", when);
        QVERIFY(name);
        names << *name;
    }
    // 200 names need 201 checks. Each second from :00 is checked once, and :10, held by the stored
    // file, costs one extra check. The last name is 200 seconds after 23:59:00, which is 00:02:20
    // on the next day.
    QCOMPARE(TAttachmentStore::NameChecks() - before, qint64(201));
    QCOMPARE(names.first(), QStringLiteral("20261212235900.JPG"));
    QCOMPARE(names.at(9), QStringLiteral("20261212235909.JPG"));
    QCOMPARE(names.at(10), QStringLiteral("20261212235911.JPG"));   // past the stored one
    QCOMPARE(names.last(), QStringLiteral("20261213000220.JPG"));   // over midnight
    store.Commit();
    QCOMPARE(Files().size(), 201);
}

void TestAttachmentStore::addedFilesGoOnRollbackAndStayOnCommit()
{
    QVERIFY(WriteFile(m_folder + "/old.JPG", "old"));
    TAttachmentStore store(m_folder);
    Result<QString> a = store.AddBytes("one", "JPG");
    QVERIFY(a);
    store.QueueDelete("old.JPG");
    QCOMPARE(store.Added(), QStringList{m_folder + "/" + *a});
    store.Rollback();
    QCOMPARE(Files(), QStringList{"old.JPG"});
    QVERIFY(store.Added().isEmpty() && store.Deleted().isEmpty());

    Result<QString> b = store.AddBytes("two", "JPG");
    QVERIFY(b);
    // This commit must leave old.JPG in place, which shows that the rollback dropped the queued
    // delete instead of keeping it for later.
    store.Commit();
    store.Rollback();   // nothing left to undo
    QCOMPARE(Files(), (QStringList{*b, "old.JPG"}));
}

void TestAttachmentStore::queuedDeletesWaitForCommit()
{
    QVERIFY(WriteFile(m_folder + "/old.JPG", "old"));
    TAttachmentStore store(m_folder);
    store.QueueDelete("OLD.jpg");   // found without regard to case
    // A name with no file behind it is not queued, so Deleted holds only the file that was found,
    // in its stored spelling.
    store.QueueDelete("missing.JPG");
    QCOMPARE(store.Deleted(), QStringList{m_folder + "/old.JPG"});
    // Queuing a delete removes nothing yet.
    QCOMPARE(Files(), QStringList{"old.JPG"});
    store.Commit();
    QVERIFY(Files().isEmpty());
}

void TestAttachmentStore::addedThenDeletedGoesEitherWay()
{
    // A fresh store is used for each pass. On commit the added file goes as a queued delete, and
    // on rollback it goes as an undone addition, so either way the folder ends empty.
    for (bool commit : {true, false}) {
        TAttachmentStore store(m_folder);
        Result<QString> a = store.AddBytes("x", "JPG");
        QVERIFY(a);
        store.QueueDelete(*a);
        if (commit)
            store.Commit();
        else
            store.Rollback();
        QVERIFY2(Files().isEmpty(), commit ? "commit" : "rollback");
    }
}

void TestAttachmentStore::namesFromDataStayInsideTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../victim.txt";
    QTest::newRow("absolute") << "";   // filled in below with the victim's full path
    QTest::newRow("sub folder") << "sub/victim.txt";
    QTest::newRow("backslash") << "..\\victim.txt";
    QTest::newRow("dot dot") << "..";
}

void TestAttachmentStore::namesFromDataStayInsideTheFolder()
{
    QFETCH(QString, name);
    // The victim sits in DB/, the parent of the store folder, which the parent and backslash rows
    // would name.
    const QString victim = m_dir->filePath("DB/victim.txt");
    QVERIFY(WriteFile(victim, "keep"));
    if (name.isEmpty())
        name = victim;
    TAttachmentStore store(m_folder);
    // Each name is refused outright: PathOf gives no path, nothing is queued, and the commit
    // leaves the victim's content unchanged.
    QVERIFY(store.PathOf(name).isEmpty());
    store.QueueDelete(name);
    QVERIFY(store.Deleted().isEmpty());
    store.Commit();
    QCOMPARE(ReadFile(victim), QByteArray("keep"));
}

void TestAttachmentStore::failedCopyLeavesNothing()
{
    TAttachmentStore store(m_folder);
    // The source file does not exist, so the copy fails with a message and leaves neither a
    // tracked addition nor any file in the folder.
    Result<QString> r = store.AddCopy(m_outside + "/gone.jpg", "JPG");
    QVERIFY(!r);
    QVERIFY(!r.error().isEmpty());
    QVERIFY(store.Added().isEmpty());
    QVERIFY(Files().isEmpty());
}

void TestAttachmentStore::destructorRollsBack()
{
    QVERIFY(WriteFile(m_folder + "/old.JPG", "old"));
    {
        // Leaving this scope without Commit undoes both the addition and the queued delete.
        TAttachmentStore store(m_folder);
        QVERIFY(store.AddBytes("x", "JPG"));
        store.QueueDelete("old.JPG");
    }
    QCOMPARE(Files(), QStringList{"old.JPG"});
}

QTEST_GUILESS_MAIN(TestAttachmentStore)
#include "test_attachmentstore.moc"
