// Registrations without a window: the numbering, the editor's rules, the save of a registration
// with its lots, joint bidders and picture as one piece, and the paddle hand-off with the
// self-selection window.
#include "coretestsupport.h"
#include "gbktext.h"
#include "paddlechoice.h"
#include "registrationstore.h"

#include <QDir>
#include <QtTest>

namespace {

// A fixed clock value. It is passed as "now" to numbering and saves and stored as registration
// time, so expected numbers carry its month and reads can compare it exactly.
const QDateTime Dec2026(QDate(2026, 12, 5), QTime(10, 30));

// IDs filled by MakeFixture; -1 means not yet inserted.
struct Fixture {
    int bidder = -1, other = -1, pub = -1, pub2 = -1, lotA = -1, lotB = -1;
};

// Builds two bidders and two announcements, where only the first has lots (deposits 0.3 and 1.25).
// It also fills a paddle pool 5, 7, 8, 9, 10 in which 8 is disabled, and leaves 11 out so an
// answer can name a paddle outside the pool.
Fixture MakeFixture(TestAppDir& app)
{
    Fixture f;
    f.bidder = app.insert("Insert into TBuy (UserType, Name, Code) values (1, '张三', 'ZS')").toInt();
    f.other = app.insert("Insert into TBuy (UserType, Name, Code) values (1, '李四', 'LS')").toInt();
    f.pub = app.insert("Insert into TPubMain (PubCode, PubTitle) values ('G-01', '一号')").toInt();
    f.pub2 = app.insert("Insert into TPubMain (PubCode, PubTitle) values ('G-02', '二号')").toInt();
    f.lotA = app.insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ErnMoney) values (?, 1, 'A1', '甲', 0.3)",
                        {f.pub}).toInt();
    f.lotB = app.insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ErnMoney) values (?, 2, 'A2', '乙', 1.25)",
                        {f.pub}).toInt();
    for (int code : {5, 7, 8, 9, 10})
        app.exec("Insert into THP (HPCode, UseStu) values (?, ?)", {code, code == 8 ? 0 : 1});
    return f;
}

// Builds an unsaved registration of the first bidder for the first announcement, with both its
// lots and the second bidder joined. Its deposit of 1.25 equals the largest lot deposit, so it
// draws no deposit warning.
TRegistration NewReg(const Fixture& f, const QString& paddle, const QString& number = QStringLiteral("BM202612-0001"))
{
    TRegistration r;
    r.BillID = number;
    r.DvpID = f.bidder;
    r.PubID = f.pub;
    r.PubNo = QStringLiteral("G-01");
    r.RegTime = Dec2026;
    r.HPCode = paddle;
    r.EarnestMoney = 1.25;
    r.AllPP = false;
    r.Lots = {{-1, f.lotA, 1, QStringLiteral("A1"), QStringLiteral("甲"), 0.3},
              {-1, f.lotB, 2, QStringLiteral("A2"), QStringLiteral("乙"), 1.25}};
    r.Unions = {{-1, f.other, QStringLiteral("李四")}};
    return r;
}

// Counts plain files only, not subfolders.
int FilesIn(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

} // namespace

class TestRegistrationStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newNumberFollowsLargestNumericSerialOfTheMonth_data();
    void newNumberFollowsLargestNumericSerialOfTheMonth();
    void numberLookupFailureRefusesTheSave();
    void staleNumberIsReplacedAtSave();

    void depositWarning_data();
    void depositWarning();
    void expectedDepositOfEveryLot();
    void saveChecksInOrder();
    void lotOfAnotherAnnouncementIsRefused();
    void jointBidderEqualToMainBidderIsRefused();

    void saveStoresEverythingAndEditReplacesTheLists();
    void failedSaveLeavesNoRowsAndNoPicture_data();
    void failedSaveLeavesNoRowsAndNoPicture();
    void paddleHeldInTheAnnouncementIsRefused();

    void answerIsReadOnlyByTheEditorThatStartedTheSelection();
    void answerOtherThanAFreeEnabledPaddleIsRejected_data();
    void answerOtherThanAFreeEnabledPaddleIsRejected();

private:
    std::unique_ptr<TestAppDir> m_app;
    Fixture m_f;
};

void TestRegistrationStore::init()
{
    // Each test gets a new application folder and fixture, so saved rows and files never cross
    // from one test to another.
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_f = MakeFixture(*m_app);
}

void TestRegistrationStore::cleanup()
{
    // Lifts any statement failure a test set before the folder is released.
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
}

void TestRegistrationStore::newNumberFollowsLargestNumericSerialOfTheMonth_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("next");
    QTest::newRow("first of the month") << QStringList() << "BM202612-0001";
    QTest::newRow("next serial") << QStringList{"BM202612-0003", "BM202612-0041", "BM202612-0007"} << "BM202612-0042";
    // A number from another month does not raise this month's serial.
    QTest::newRow("last month does not count") << QStringList{"BM202611-0050"} << "BM202612-0001";
    // The serial widens past four digits instead of wrapping.
    QTest::newRow("past four digits") << QStringList{"BM202612-9999"} << "BM202612-10000";
    // As text, "9999" sorts after "10000", so the largest serial has to be taken as a number:
    // 10000 + 1 = 10001.
    QTest::newRow("numeric order, not text order")
        << QStringList{"BM202612-9999", "BM202612-10000"} << "BM202612-10001";
    // Letters in the serial, an empty serial, a missing dash and a trailing space are all skipped.
    // That leaves 3 as the largest serial, so 4 comes next.
    QTest::newRow("junk tails ignored")
        << QStringList{"BM202612-0003", "BM202612-00A7", "BM202612-", "BM2026120099", "BM202612-12 "}
        << "BM202612-0004";
}

void TestRegistrationStore::newNumberFollowsLargestNumericSerialOfTheMonth()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, next);
    for (const QString& bill : stored)
        QVERIFY(m_app->exec("Insert into TRegisterMain (BillID, PubID) values (?, 1)", {bill}));
    const Result<QString> number = GetNewRegCode(m_app->dm(), Dec2026);
    // On failure, the lookup's error text goes into the test output.
    QVERIFY2(number.ok(), qPrintable(number.error()));
    QCOMPARE(*number, next);
}

void TestRegistrationStore::numberLookupFailureRefusesTheSave()
{
    // Makes the statement that reads the month's serials fail. Save for a new registration goes
    // through the same lookup, so it must refuse and store nothing.
    m_app->dm().SetFailPattern(QStringLiteral("substr(BillID"));
    QVERIFY(!GetNewRegCode(m_app->dm(), Dec2026).ok());
    const Result<TRegSaved> saved = RegistrationStore::Save(m_app->dm(), NewReg(m_f, "5"), {}, Dec2026);
    QVERIFY(!saved.ok());
    QCOMPARE(m_app->count("TRegisterMain"), 0);
}

void TestRegistrationStore::staleNumberIsReplacedAtSave()
{
    // Two editors opened in the same month show the same number; the second save takes the next.
    const QString shown = *GetNewRegCode(m_app->dm(), Dec2026);
    const Result<TRegSaved> first = RegistrationStore::Save(m_app->dm(), NewReg(m_f, "5", shown), {}, Dec2026);
    QVERIFY2(first.ok(), qPrintable(first.error()));
    QVERIFY(!first->numberReplaced);
    QCOMPARE(first->reg.BillID, QStringLiteral("BM202612-0001"));

    // Paddle 7 is used because 5 is now held in this announcement.
    const Result<TRegSaved> second = RegistrationStore::Save(m_app->dm(), NewReg(m_f, "7", shown), {}, Dec2026);
    QVERIFY2(second.ok(), qPrintable(second.error()));
    // numberReplaced tells the caller that the shown number changed, and the stored row carries
    // the new number.
    QVERIFY(second->numberReplaced);
    QCOMPARE(second->reg.BillID, QStringLiteral("BM202612-0002"));
    QCOMPARE(m_app->value("select BillID from TRegisterMain where ID=?", {second->reg.ID}).toString(),
             QStringLiteral("BM202612-0002"));

    // An existing registration keeps its number whatever the month.
    TRegistration edited = first->reg;
    edited.EarnestMoney = 0.3;
    // With an ID already set and a later month's clock, the row is updated under its old number
    // and the row count stays 2.
    const Result<TRegSaved> again =
        RegistrationStore::Save(m_app->dm(), edited, {}, QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
    QVERIFY(again.ok());
    QCOMPARE(again->reg.BillID, QStringLiteral("BM202612-0001"));
    QCOMPARE(m_app->count("TRegisterMain"), 2);
}

void TestRegistrationStore::depositWarning_data()
{
    QTest::addColumn<double>("typed");
    QTest::addColumn<QList<double>>("lots");
    // Amounts are in units of ten thousand yuan, so 0.0001 is one yuan.
    QTest::addColumn<QString>("expected");   // empty: no warning
    QTest::newRow("equal to the lot's deposit") << 0.3 << QList<double>{0.3} << "";
    // 0.30004 differs from 0.3 by 0.00004 × 10,000 = 0.4 yuan. That is under one yuan, so it
    // counts as equal.
    QTest::newRow("equal below one yuan") << 0.30004 << QList<double>{0.3} << "";
    QTest::newRow("no lot, nothing typed") << 0.0 << QList<double>{} << "";
    // With no lot listed, the expected deposit is 0, shown as 0.00, and a nonzero typed amount
    // warns.
    QTest::newRow("no lot, a deposit typed") << 0.5 << QList<double>{} << "0.00万元";
    // The expected amount is the largest listed deposit, not the first one.
    QTest::newRow("largest of the lots") << 0.3 << QList<double>{0.3, 1.25} << "1.25万元";
    // 1.2501 − 1.25 = 0.0001, which is exactly one yuan, and that is already enough to warn.
    QTest::newRow("one yuan off") << 1.2501 << QList<double>{0.3, 1.25} << "1.25万元";
}

void TestRegistrationStore::depositWarning()
{
    QFETCH(double, typed);
    QFETCH(QList<double>, lots);
    QFETCH(QString, expected);
    QList<TRegLot> listed;
    for (double d : lots) {
        TRegLot l;
        l.EarnestMoney = d;
        listed.append(l);
    }
    // LargestLotDeposit of an empty list gives 0, as the no-lot rows show.
    const std::optional<QString> warning = DepositWarning(typed, LargestLotDeposit(listed));
    if (expected.isEmpty()) {
        QVERIFY(!warning);
        return;
    }
    QVERIFY(warning);
    // The message is built from fixed parts joined by carriage returns, with the expected amount
    // to two decimals in between.
    QCOMPARE(*warning, QStringLiteral("您输入的保证金金额可能不正确，请与保证金收费单据实物对照，确认报名资格！\r"
                                      "当前报名的保证金应为列举拍品最大保证金：")
                           + expected + QStringLiteral("\r是否继续保存？"));
}

void TestRegistrationStore::expectedDepositOfEveryLot()
{
    // Taking part in every lot: the largest deposit of the announcement's lots, listed or not.
    TRegistration r = NewReg(m_f, "5");
    r.Lots = {r.Lots.first()};
    // With one lot listed, the expected deposit is that lot's 0.3.
    QCOMPARE(*RegistrationStore::ExpectedDeposit(m_app->dm(), r), 0.3);
    r.AllPP = true;
    // With AllPP set, the listed lots are ignored and the largest deposit among all the
    // announcement's lots in the database is taken.
    QCOMPARE(*RegistrationStore::ExpectedDeposit(m_app->dm(), r), 1.25);
    // A typed amount equal to the expected one draws no warning.
    QVERIFY(!DepositWarning(1.25, *RegistrationStore::ExpectedDeposit(m_app->dm(), r)));
    r.PubID = m_f.pub2;   // no lots yet
    // An announcement with no lots gives 0, not an error.
    QCOMPARE(*RegistrationStore::ExpectedDeposit(m_app->dm(), r), 0.0);
    m_app->dm().SetFailPattern("Max(ErnMoney)");
    // PubID is set back to the first announcement so that the failing query, not an empty
    // announcement, decides the outcome.
    r.PubID = m_f.pub;
    QVERIFY(!RegistrationStore::ExpectedDeposit(m_app->dm(), r).ok());
}

void TestRegistrationStore::saveChecksInOrder()
{
    TRegistration r;
    r.AllPP = false;
    // The checks run in a fixed order and report the first missing item: bidder, then
    // announcement, then lots.
    QCOMPARE(CheckRegistrationHead(r), TRegMissing::Bidder);
    r.DvpID = m_f.bidder;
    QCOMPARE(CheckRegistrationHead(r), TRegMissing::Pub);
    r.PubID = m_f.pub;
    QCOMPARE(CheckRegistrationHead(r), TRegMissing::Lots);
    QCOMPARE(RegMissingText(TRegMissing::Lots), QStringLiteral("您取消了参与所有拍品竞价选项，至少需要选择一条竞价拍品记录！"));
    // With every lot chosen, an empty lot list passes.
    r.AllPP = true;
    QCOMPARE(CheckRegistrationHead(r), TRegMissing::Nothing);

    // The store refuses a paddle that is no whole positive number, "000" among them.
    for (const char* paddle : {"", "000", "x5", "-5"}) {
        TRegistration bad = NewReg(m_f, QString::fromLatin1(paddle));
        QVERIFY2(!RegistrationStore::Save(m_app->dm(), bad, {}, Dec2026).ok(), paddle);
    }
    QCOMPARE(m_app->count("TRegisterMain"), 0);
}

void TestRegistrationStore::lotOfAnotherAnnouncementIsRefused()
{
    TRegistration r = NewReg(m_f, "5");
    // The listed lots still belong to the first announcement.
    r.PubID = m_f.pub2;
    r.PubNo = QStringLiteral("G-02");
    const Result<TRegSaved> saved = RegistrationStore::Save(m_app->dm(), r, {}, Dec2026);
    QVERIFY(!saved.ok());
    // The message names the first lot that does not match, A1.
    QCOMPARE(saved.error(), QStringLiteral("拍品[A1]不属于报名选定的公告，请重新选择竞价拍品！"));
    QCOMPARE(m_app->count("TRegisterMain"), 0);
    // Neither the registration row nor any lot row is written.
    QCOMPARE(m_app->count("TRegisterResDetail"), 0);
}

void TestRegistrationStore::jointBidderEqualToMainBidderIsRefused()
{
    // Using the same ID as both main and joint bidder gives a refusal that names the bidder.
    const std::optional<QString> refusal = JointBidderRefusal(m_f.bidder, m_f.bidder, QStringLiteral("张三"));
    QVERIFY(refusal);
    QCOMPARE(*refusal, QStringLiteral("报名人[张三]已经被作为主报名人选取！"));
    // Different IDs give no refusal.
    QVERIFY(!JointBidderRefusal(m_f.bidder, m_f.other, QStringLiteral("李四")));
}

void TestRegistrationStore::saveStoresEverythingAndEditReplacesTheLists()
{
    const QByteArray jpeg = ImageBytes(QImage(8, 6, QImage::Format_RGB32), "JPG");
    // The paddle "005" is accepted here and read back as "5" below.
    const Result<TRegSaved> saved = RegistrationStore::Save(m_app->dm(), NewReg(m_f, "005"), jpeg, Dec2026);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QVERIFY(saved->pictureError.isEmpty());
    const int id = saved->reg.ID;
    QCOMPARE(ReadAllBytes(RegistrationStore::PictureFile(id)), jpeg);
    // Exactly one file ends up in the picture folder.
    QCOMPARE(FilesIn(m_app->file("DB/RegisterEnDoc")), 1);

    Result<TRegistration> read = RegistrationStore::Read(m_app->dm(), id);
    QVERIFY(read.ok());
    // DvpName comes from the bidder table, since NewReg sets only DvpID.
    QCOMPARE(read->DvpName, QStringLiteral("张三"));
    QCOMPARE(read->HPCode, QStringLiteral("5"));
    QCOMPARE(read->RegTime, Dec2026);
    QVERIFY(!read->AllPP);
    QCOMPARE(read->Lots.size(), 2);
    // Lots come back in their listed order, with their deposits.
    QCOMPARE(read->Lots.at(1).ResID, m_f.lotB);
    QCOMPARE(read->Lots.at(1).EarnestMoney, 1.25);
    QCOMPARE(read->Unions.size(), 1);
    QCOMPARE(read->Unions.at(0).DvpName, QStringLiteral("李四"));
    // A new registration is stored with bidding right on.
    QCOMPARE(m_app->value("select CanBuy from TRegisterMain where ID=?", {id}).toInt(), 1);

    // Edited: one lot left, no joint bidder, no new picture (the stored one stays).
    TRegistration edited = *read;
    edited.Lots.removeFirst();
    edited.Unions.clear();
    // Empty picture bytes keep the stored picture, while the lot and joint lists are replaced
    // rather than merged.
    QVERIFY(RegistrationStore::Save(m_app->dm(), edited, {}, Dec2026).ok());
    QCOMPARE(m_app->count("TRegisterResDetail", "MainID=?", {id}), 1);
    QCOMPARE(m_app->count("TRegisterUnionDetail", "MainID=?", {id}), 0);
    QCOMPARE(ReadAllBytes(RegistrationStore::PictureFile(id)), jpeg);

    // An unknown ID reads back as a registration with ID -1, not as a failed Result.
    QCOMPARE(RegistrationStore::Read(m_app->dm(), 999)->ID, -1);
}

void TestRegistrationStore::failedSaveLeavesNoRowsAndNoPicture_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("registration row") << "Insert into TRegisterMain";
    QTest::newRow("lot rows") << "Insert into TRegisterResDetail";
    QTest::newRow("joint bidder rows") << "Insert into TRegisterUnionDetail";
}

void TestRegistrationStore::failedSaveLeavesNoRowsAndNoPicture()
{
    QFETCH(QString, failing);
    m_app->dm().SetFailPattern(failing);
    const QByteArray jpeg = ImageBytes(QImage(8, 6, QImage::Format_RGB32), "JPG");
    // Whichever of the three inserts fails, the save fails and leaves no row in any of the tables
    // and no picture file.
    QVERIFY(!RegistrationStore::Save(m_app->dm(), NewReg(m_f, "5"), jpeg, Dec2026).ok());
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(m_app->count("TRegisterMain"), 0);
    QCOMPARE(m_app->count("TRegisterResDetail"), 0);
    QCOMPARE(m_app->count("TRegisterUnionDetail"), 0);
    QCOMPARE(FilesIn(m_app->file("DB/RegisterEnDoc")), 0);
}

void TestRegistrationStore::paddleHeldInTheAnnouncementIsRefused()
{
    const Result<TRegSaved> first = RegistrationStore::Save(m_app->dm(), NewReg(m_f, "5"), {}, Dec2026);
    QVERIFY(first.ok());
    // A second editor given the same free paddle before the first saved.
    const Result<TRegSaved> second = RegistrationStore::Save(m_app->dm(), NewReg(m_f, "5"), {}, Dec2026);
    QVERIFY(!second.ok());
    // The refusal names the paddle that is held.
    QCOMPARE(second.error(), RegMsg::PaddleTaken.arg(5));
    QCOMPARE(m_app->count("TRegisterMain"), 1);

    TRegistration elsewhere = NewReg(m_f, "5");
    elsewhere.PubID = m_f.pub2;
    elsewhere.AllPP = true;   // the lots listed are the first announcement's
    elsewhere.Lots.clear();
    // The same paddle is accepted in the other announcement, because a paddle is held per
    // announcement.
    QVERIFY(RegistrationStore::Save(m_app->dm(), elsewhere, {}, Dec2026).ok());
    // The registration that holds it may be saved again with it.
    QVERIFY(RegistrationStore::Save(m_app->dm(), first->reg, {}, Dec2026).ok());
}

void TestRegistrationStore::answerIsReadOnlyByTheEditorThatStartedTheSelection()
{
    // Two editors, each with its own selection state.
    TPaddleSelfSelect a, b;
    QStringList lines;
    // Start makes a the owner and writes the announcement ID as one line to the display work file.
    a.Start(m_f.pub);
    QVERIFY(ReadGbkLines(PaddleChoice::DisplayWorkPath(), lines));
    QCOMPARE(lines, QStringList{QString::number(m_f.pub)});

    // Writes the answer file as the selection window would leave it.
    QVERIFY(WriteGbkLines(PaddleChoice::HPSelectedPath(), {"7"}));
    QString paddle;
    // b never started, so it reads no answer and leaves the file in place.
    QCOMPARE(b.TakeAnswer(m_app->dm(), &paddle), PaddleChoice::TAnswer::None);
    // A newly opened editor leaves the running selection's answer alone.
    TPaddleSelfSelect::RemoveLeftOverAnswer();
    QVERIFY(QFile::exists(PaddleChoice::HPSelectedPath()));
    // The owner takes 7, a free enabled paddle, and deletes the answer file.
    QCOMPARE(a.TakeAnswer(m_app->dm(), &paddle), PaddleChoice::TAnswer::Accepted);
    QCOMPARE(paddle, QStringLiteral("7"));
    QVERIFY(!QFile::exists(PaddleChoice::HPSelectedPath()));

    // Closing an editor that does not own the selection sends nothing.
    QFile::remove(PaddleChoice::DisplayWorkPath());
    b.Finish();
    QVERIFY(!QFile::exists(PaddleChoice::DisplayWorkPath()));

    // Another editor takes the selection over; the first one no longer reads answers.
    b.Start(m_f.pub);
    QVERIFY(WriteGbkLines(PaddleChoice::HPSelectedPath(), {"9"}));
    QCOMPARE(a.TakeAnswer(m_app->dm(), &paddle), PaddleChoice::TAnswer::None);
    QCOMPARE(b.TakeAnswer(m_app->dm(), &paddle), PaddleChoice::TAnswer::Accepted);
    QCOMPARE(paddle, QStringLiteral("9"));
    a.Finish();
    // a.Finish, no longer the owner, leaves the file as b wrote it: the ID followed by CRLF.
    QCOMPARE(ReadAllBytes(PaddleChoice::DisplayWorkPath()), QByteArray(QByteArray::number(m_f.pub) + "\r\n"));
    b.Finish();
    // The owner's Finish writes INIT and gives up ownership.
    QCOMPARE(ReadAllBytes(PaddleChoice::DisplayWorkPath()), QByteArray("INIT\r\n"));
    QVERIFY(!b.Owns());

    // With no selection running a left-over answer goes.
    QVERIFY(WriteGbkLines(PaddleChoice::HPSelectedPath(), {"5"}));
    TPaddleSelfSelect::RemoveLeftOverAnswer();
    QVERIFY(!QFile::exists(PaddleChoice::HPSelectedPath()));
}

void TestRegistrationStore::answerOtherThanAFreeEnabledPaddleIsRejected_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("taken");   // empty: rejected
    QTest::newRow("free paddle") << QByteArray("10\r\n") << "10";
    // 9 is held only in the other announcement, so it is free here.
    QTest::newRow("held in another announcement") << QByteArray("9\r\n") << "9";
    // 7 is held in this announcement by the registration saved below.
    QTest::newRow("held in this announcement") << QByteArray("7\r\n") << "";
    QTest::newRow("disabled") << QByteArray("8\r\n") << "";
    QTest::newRow("not in the pool") << QByteArray("11\r\n") << "";
    QTest::newRow("zero") << QByteArray("0\r\n") << "";
    QTest::newRow("negative") << QByteArray("-10\r\n") << "";
    // Text after the number makes the whole answer rejected.
    QTest::newRow("text") << QByteArray("10 or 1=1\r\n") << "";
    QTest::newRow("too long") << QByteArray("99999999999\r\n") << "";
    QTest::newRow("empty file") << QByteArray() << "";
    // A file of 100000 digits is rejected as well.
    QTest::newRow("huge file") << QByteArray(100000, '1') << "";
}

void TestRegistrationStore::answerOtherThanAFreeEnabledPaddleIsRejected()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, taken);
    TRegistration held = NewReg(m_f, "7");
    // Holds paddle 7 in the first announcement and, below, paddle 9 in the second.
    QVERIFY(RegistrationStore::Save(m_app->dm(), held, {}, Dec2026).ok());
    TRegistration elsewhere = NewReg(m_f, "9");
    elsewhere.PubID = m_f.pub2;
    elsewhere.AllPP = true;   // the lots listed are the first announcement's
    elsewhere.Lots.clear();
    QVERIFY(RegistrationStore::Save(m_app->dm(), elsewhere, {}, Dec2026).ok());

    TPaddleSelfSelect editor;
    editor.Start(m_f.pub);
    // Raw bytes are written, so empty and oversized contents reach TakeAnswer exactly as they are.
    QVERIFY(WriteFileAtomic(PaddleChoice::HPSelectedPath(), content));
    // A sentinel value that shows a rejected answer leaves the out-parameter untouched.
    QString paddle = QStringLiteral("unchanged");
    const PaddleChoice::TAnswer answer = editor.TakeAnswer(m_app->dm(), &paddle);
    // The answer file is removed whatever its content, whether the answer is accepted or rejected.
    QVERIFY(!QFile::exists(PaddleChoice::HPSelectedPath()));
    if (taken.isEmpty()) {
        QCOMPARE(answer, PaddleChoice::TAnswer::Rejected);
        QCOMPARE(paddle, QStringLiteral("unchanged"));
    } else {
        QCOMPARE(answer, PaddleChoice::TAnswer::Accepted);
        QCOMPARE(paddle, taken);
    }
    // Finish gives up the selection this editor started.
    editor.Finish();
}

QTEST_GUILESS_MAIN(TestRegistrationStore)
#include "test_registrationstore.moc"
