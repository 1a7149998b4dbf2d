// Bulk SMS rules without a network: the number check, batch sizes, the length line, the
// gateway's replies, the watch words and the settings files.
#include "coretestsupport.h"
#include "gbktext.h"
#include "secretstore.h"
#include "sharedroutines.h"
#include "smsrules.h"

#include <QDir>
#include <QTest>

// Each private slot runs as one test; each _data slot fills a table whose rows QTest feeds, one at
// a time, to the slot of the same name through QFETCH.
class TestSmsRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberCheck();
    void removedNumbersFile();
    void batchSizeForCount_data();
    void batchSizeForCount();
    void batchPlan_data();
    void batchPlan();
    void lengthLine_data();
    void lengthLine();
    void reply_data();
    void reply();
    void errorTexts();
    void oldAccountFileMovesPasswordToStore();
    void watchWords();
    void listFiles();
};

void TestSmsRules::numberCheck()
{
    // Of the nine entries, the kept ones have eleven digits after trimming. The ten- and
    // twelve-digit lines, the empty line and the one with a letter are dropped. The 199 number is
    // dropped despite its eleven digits while the 189 one stays, so more than the length is
    // checked.
    QStringList list{"13800138000", "1380013800", " 13900139000 ", "19912345678", "13800138000",
                     "", "1380013800a", "18999999999", "138001380001"};
    // CheckAllMobileCode edits the list in place and returns the entries it took out.
    const QStringList removed = CheckAllMobileCode(list);
    // Trimmed, in list order, a duplicate kept twice.
    QCOMPARE(list, (QStringList{"13800138000", "13900139000", "13800138000", "18999999999"}));
    // Removed lines are collected from the last line up.
    QCOMPARE(removed, (QStringList{"138001380001", "1380013800a", "", "19912345678", "1380013800"}));
}

void TestSmsRules::removedNumbersFile()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // RemovedNumbersFile() must name tmp.txt in the test folder, since the read below uses that
    // path; the file is GBK text with a fixed header line before the numbers, one per line.
    QVERIFY(WriteRemovedNumbers(RemovedNumbersFile(), {"19912345678", "1380013800"}));
    QStringList lines;
    QVERIFY(ReadGbkLines(app.file("tmp.txt"), lines));
    QCOMPARE(lines, (QStringList{"以下号码不正确，已经自动过滤！", "19912345678", "1380013800"}));
}

void TestSmsRules::batchSizeForCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("size");
    // Each pair marks the edges of one band: the size steps up at 100, 200, 1000, 10000 and 100000
    // numbers, and a count of zero still gets size 1.
    const QList<QPair<int, int>> table{{0, 1},      {99, 1},     {100, 2},     {199, 2},
                                       {200, 10},   {999, 10},   {1000, 30},   {9999, 30},
                                       {10000, 50}, {99999, 50}, {100000, 80}, {500000, 80}};
    for (const auto& [count, size] : table)
        QTest::addRow("%d", count) << count << size;
}

void TestSmsRules::batchSizeForCount()
{
    QFETCH(int, count);
    QFETCH(int, size);
    QCOMPARE(BatchSizeForCount(count), size);
}

void TestSmsRules::batchPlan_data()
{
    // count, then the batches as "size x times" runs.
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("plan");
    // Trace for 150: the start size is 2, seventy batches of 2 leave 10, and then single numbers
    // finish. Together the rows show the size falling to 2 once 50 numbers remain and to 1 once 10
    // remain.
    QTest::newRow("150") << 150 << "2x70 1x10";
    QTest::newRow("250") << 250 << "10x20 2x20 1x10";
    // 55 starts at size 1 from the count table, so five singles bring it down to 50, where the
    // size rises to 2.
    QTest::newRow("55 (below 100)") << 55 << "1x5 2x20 1x10";
    // 1030: thirty-three batches of 30 leave 40, fifteen pairs leave 10, and ten singles finish.
    QTest::newRow("1030") << 1030 << "30x33 2x15 1x10";
}

void TestSmsRules::batchPlan()
{
    QFETCH(int, count);
    QFETCH(QString, plan);
    // The numbers are distinct, so the final comparison can catch reordering, loss and
    // duplication.
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::number(13000000000LL + i));
    const QStringList all = list;
    int size = BatchSizeForCount(count);
    QStringList sent;
    QList<int> sizes;
    // The size is recomputed from what remains before each take, and the loop ends only when
    // TakeBatch returns nothing, so the plan depends on both functions together.
    for (;;) {
        size = BatchSizeForRemaining(int(list.size()), size);
        const QStringList batch = TakeBatch(list, size);
        if (batch.isEmpty())
            break;
        sizes.append(int(batch.size()));
        sent += batch;
    }
    QStringList runs;
    // Collapses equal consecutive sizes into runs; for example, sizes 2, 2, 1 become 2x2 1x1.
    for (int i = 0; i < sizes.size();) {
        int j = i;
        while (j < sizes.size() && sizes.at(j) == sizes.at(i))
            ++j;
        runs.append(QStringLiteral("%1x%2").arg(sizes.at(i)).arg(j - i));
        i = j;
    }
    QCOMPARE(runs.join(u' '), plan);
    QCOMPARE(sent, all);  // first numbers first, every one once
}

void TestSmsRules::lengthLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    // Messages are billed per started 70 characters, counted as characters rather than bytes: 0
    // gives 0, 70 gives 1, 71 and 140 give 2, and 141 gives 3.
    QTest::newRow("empty") << QString() << " 信息长度：0字 按0条短信计费（70字计一条）";
    QTest::newRow("70") << QString(70, u'a') << " 信息长度：70字 按1条短信计费（70字计一条）";
    QTest::newRow("71 Chinese") << QString(71, u'拍') << " 信息长度：71字 按2条短信计费（70字计一条）";
    QTest::newRow("140") << QString(140, u'a') << " 信息长度：140字 按2条短信计费（70字计一条）";
    QTest::newRow("141") << QString(141, u'a') << " 信息长度：141字 按3条短信计费（70字计一条）";
}

void TestSmsRules::lengthLine()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(SmsLengthLine(text), line);
}

void TestSmsRules::reply_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("code");
    // Accepted forms are a bare integer, an integer followed by a colon and more text, or an
    // integer in the body of an HTML page.
    QTest::newRow("0") << QByteArray("0") << true << 0;
    QTest::newRow("57") << QByteArray("57") << true << 57;
    QTest::newRow("-13") << QByteArray("-13") << true << -13;
    QTest::newRow("-13:x") << QByteArray("-13:x") << true << -13;
    QTest::newRow("in a body") << QByteArray("<html><body>-5</body>") << true << -5;
    // The number in the title is ignored and only the body counts; the body tag matches regardless
    // of case and attributes, and the blanks and line breaks around 12 are trimmed.
    QTest::newRow("title before body") << QByteArray("<html><head><title>9</title></head><BODY class=a>\r\n 12 \r\n</BODY></html>")
                                       << true << 12;
    // Rejected pages are text without digits, empty input, an empty body, a sign without digits,
    // and eleven digits, which do not fit in an int.
    QTest::newRow("abc") << QByteArray("abc") << false << 0;
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("empty body") << QByteArray("<html><body></body></html>") << false << 0;
    QTest::newRow("sign alone") << QByteArray("-") << false << 0;
    QTest::newRow("too long") << QByteArray("99999999999") << false << 0;
}

void TestSmsRules::reply()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, answered);
    QFETCH(int, code);
    const TSmsReply r = ParseSmsReply(page);
    QCOMPARE(r.answered, answered);
    // code means something only when the page was answered, so the failing rows leave it
    // unchecked.
    if (answered)
        QCOMPARE(r.code, code);
}

void TestSmsRules::errorTexts()
{
    // Known gateway codes map to fixed messages; -2 has none and yields an empty string.
    QCOMPARE(SmsErrorText(-13), QString("余额不足"));
    QCOMPARE(SmsErrorText(-5), QString("登录账户错误，确认企业ID/用户名/密码均输入正确！"));
    QCOMPARE(SmsErrorText(-999), QString("参数不全"));
    QCOMPARE(SmsErrorText(-2), QString());
}

void TestSmsRules::oldAccountFileMovesPasswordToStore()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // An in-memory store stands in until the last line resets it to nullptr, so the test can read
    // what LoadSmsAccount puts there.
    TMemorySecretStore store;
    SetSecretsForTesting(&store);
    const QString password = QStringLiteral("p&w=密码");
    {
        GbkIniFile ini(app.file("SMS.ini"));
        ini.WriteString("comm", "EntID", "E100");
        ini.WriteString("comm", "Username", "张三");
        ini.WriteString("comm", "userPass", ScrambleText(StrToHex(password)));
        ini.WriteString("comm", "Gateway", "gw.local");
        QVERIFY(ini.Save());
    }
    // The first load decodes the old password, moves it into the store under SmsPasswordKey and
    // deletes the userPass entry, leaving the other settings in place.
    Result<TSmsAccount> first = LoadSmsAccount();
    QVERIFY2(first.ok(), qPrintable(first.error()));
    QCOMPARE(first->EntID, QString("E100"));
    QCOMPARE(first->Username, QString("张三"));
    QCOMPARE(first->userPass, password);
    QCOMPARE(store.Values().value(SmsPasswordKey), password);
    const QByteArray file = ReadAllBytes(app.file("SMS.ini"));
    QVERIFY(!file.contains("userPass"));
    QVERIFY(file.contains("Gateway=gw.local"));  // other settings stay

    // The file no longer has a userPass entry, so this password comes from the store.
    Result<TSmsAccount> second = LoadSmsAccount();
    QCOMPARE(second->userPass, password);

    TSmsAccount changed = *second;
    changed.userPass = QStringLiteral("new");
    // Saving keeps the password out of the file, and the next load returns it from the store.
    QVERIFY(SaveSmsAccount(changed).ok());
    QVERIFY(!ReadAllBytes(app.file("SMS.ini")).contains("new"));
    QCOMPARE(LoadSmsAccount()->userPass, QString("new"));
    QCOMPARE(LoadSmsGateway().host, QString("gw.local"));
    // The file has no port setting, so 8080 is the default.
    QCOMPARE(LoadSmsGateway().port, 8080);
    QVERIFY(!LoadSmsGateway().utf8);  // GBK unless the file says otherwise
    {
        GbkIniFile ini(app.file("SMS.ini"));
        // Loading first keeps the existing keys before Charset is added.
        QVERIFY(ini.Load());
        ini.WriteString("comm", "Charset", "utf-8");
        QVERIFY(ini.Save());
    }
    QVERIFY(LoadSmsGateway().utf8);
    SetSecretsForTesting(nullptr);
}

void TestSmsRules::watchWords()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // Without Help/FFKey1.txt the check finds nothing.
    QCOMPARE(CheckLogal("任何内容"), QString());  // no file: no words
    QDir().mkpath(app.file("Help"));
    // The empty line produces no entry in the result below.
    QVERIFY(WriteGbkLines(app.file("Help/FFKey1.txt"), {"发票", "", "代开", "枪"}));
    // Matches are listed in file order, each followed by a semicolon; words that do not appear in
    // the text, such as the last one, are left out.
    QCOMPARE(CheckLogal("本公司代开发票"), QString("发票;代开;"));
    QCOMPARE(CheckLogal("拍卖会通知"), QString());
}

void TestSmsRules::listFiles()
{
    TestAppDir app;
    QVERIFY(app.ok());
    bool exists = true;
    // exists reports whether the content file was there; a missing file gives an empty text and
    // false.
    QCOMPARE(LoadSmsContent(&exists), QString());
    QVERIFY(!exists);
    QVERIFY(SaveLastMobileList({"13800138000", "13900139000"}));
    QVERIFY(SaveSmsContent("尊敬的顾客：明天开拍"));
    QCOMPARE(LoadLastMobileList(), (QStringList{"13800138000", "13900139000"}));
    QCOMPARE(LoadSmsContent(&exists), QString("尊敬的顾客：明天开拍"));
    QVERIFY(exists);
    // The list file holds one number per line with CRLF endings, the last line included.
    QCOMPARE(ReadAllBytes(app.file("LastMobileCode.Lst")), QByteArray("13800138000\r\n13900139000\r\n"));
}

QTEST_GUILESS_MAIN(TestSmsRules)
#include "test_smsrules.moc"
