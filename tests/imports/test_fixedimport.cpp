// The fixed-sheet imports of consignors, bidders and registrations on committed workbooks and a
// fresh database: the caption check, duplicates, the contact row, the announcement pass that
// stores nothing, numbering, new bidders and paddles, and the log file.
#include "coretestsupport.h"
#include "fixedimport.h"
#include "gbktext.h"
#include "workbook.h"

#include <QtTest>

namespace {

// Opens a fixture workbook from the fixtures folder and returns one of its sheets. A workbook that
// fails to open ends the whole test run through qFatal with the reader's error. A missing sheet is
// not checked here, so the sheet name must match the fixture.
TSheet Sheet(const QString& file, const QString& name)
{
    const Result<TWorkbook> book = TWorkbook::Open(QStringLiteral(PM_IMPORT_FIXTURES "/") + file);
    if (!book)
        qFatal("%s", qPrintable(book.error()));
    return book->Sheet(name).value();
}

// A fixed clock for the registration imports, in December 2026. The generated bill numbers the
// tests expect, such as BM202612-0100, carry that year and month.
const QDateTime Now(QDate(2026, 12, 13), QTime(10, 0));

// A registration sheet built in memory, its rows below the caption row.
TSheet RegistrationSheet(const QList<QStringList>& rows)
{
    // Rows are put straight into a TSheet, with no workbook behind them. The five captions are
    // those the registration import looks for.
    TSheet sheet;
    sheet.columns = {"报名编号", "竞买人名称", "公告号", "缴纳保证金_万", "竞价号牌"};
    for (const QStringList& row : rows) {
        sheet.rows.append(row);
        // Every cell is typed as text, so a deposit such as "inf" or "1e300" reaches the importer
        // as a string that it has to parse and range-check itself. Each row gets exactly as many
        // types as it has cells.
        sheet.types.append(QList<TCellType>(row.size(), TCellType::Text));
    }
    return sheet;
}

} // namespace

// Each case builds its own TestAppDir, so every import starts on an empty database unless the case
// inserts rows first.
class TestFixedImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A consignor sheet that lacks a required caption is refused as a whole. The error names the
    // missing caption, and no row is stored.
    void missingCaptionStoresNothing()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        TImportLog log;
        const auto done = FixedImport::ImportParties(app.dm(), Sheet("consignors-no-site.xls", "委托人"),
                                                     TPartyType::Consignor, log);
        QVERIFY(!done);
        QCOMPARE(done.error(), QStringLiteral("没有找到关键字段：网站\r网站"));
        QCOMPARE(app.count("TBuy"), 0);
        // A bidder sheet is checked for its own captions.
        const auto wrongSheet = FixedImport::ImportParties(app.dm(), Sheet("consignors.xls", "委托人"),
                                                           TPartyType::Bidder, log);
        // The same log is reused, so the caption check runs again even after an earlier failure. A
        // consignor workbook read as bidders fails on the first bidder caption it lacks.
        QCOMPARE(wrongSheet.error(), QStringLiteral("没有找到关键字段：竞买人编码\r竞买人编码"));
    }

    // Importing the same consignor sheet twice adds nothing on the second pass. The duplicate
    // check is by name, both inside a sheet and against rows already stored.
    void consignorsTwice()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        const TSheet sheet = Sheet("consignors.xls", "委托人");
        TImportLog log;
        QVERIFY(FixedImport::ImportParties(app.dm(), sheet, TPartyType::Consignor, log));
        // The sheet's second 北京古玩城 is a duplicate of its first.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("名称为：北京古玩城的委托人已经存在，该资料已经跳过！")});
        // Three distinct consignors are stored, with UserType 1. The fourth row repeats 北京古玩城 and
        // is only logged.
        QCOMPARE(app.count("TBuy", "UserType=1"), 3);
        // A name containing an apostrophe is stored unchanged and can be found through a bound
        // parameter.
        QCOMPARE(app.count("TBuy", "Name=?", {"O'Brien"}), 1);
        const QVariant id = app.value("Select ID from TBuy where Name=?", {"北京古玩城"});
        // Each of the first 北京古玩城 row's fields lands in its own TBuy column.
        QCOMPARE(app.value("Select Code from TBuy where ID=?", {id}).toString(), QStringLiteral("WT01"));
        QCOMPARE(app.value("Select PostCode from TBuy where ID=?", {id}).toString(), QStringLiteral("100080"));
        QCOMPARE(app.value("Select SFCode from TBuy where ID=?", {id}).toString(), QStringLiteral("110101199001011234"));
        QCOMPARE(app.value("Select BankNo from TBuy where ID=?", {id}).toString(), QStringLiteral("6222000011112222"));
        QCOMPARE(app.value("Select HomePage from TBuy where ID=?", {id}).toString(), QStringLiteral("www.gwc.cn"));
        // A consignor import writes no contact rows; only the bidder import does, as
        // biddersWithContacts shows.
        QCOMPARE(app.count("TBuyLinker"), 0);

        QVERIFY(FixedImport::ImportParties(app.dm(), sheet, TPartyType::Consignor, log));
        QCOMPARE(app.count("TBuy"), 3);
        // The log is not cleared between runs. It holds 1 line from the first pass and 3 from the
        // second, where all three stored names are refused: 1 + 3 = 4.
        QCOMPARE(log.lines().size(), 4);
        for (const QString& name : {"北京古玩城", "O'Brien", "天津文物公司"})
            QVERIFY(log.lines().contains(QStringLiteral("名称为：%1的委托人已经存在，该资料已经跳过！").arg(name)));

        // The log goes out in the Chinese code page with CRLF.
        const QString file = app.file("tmp.txt");
        QVERIFY(log.Write(file));
        // The file holds the lines joined with CRLF, ends with a final CRLF, and is encoded in
        // GBK.
        QCOMPARE(ReadAllBytes(file), ToGbk(log.lines().join("\r\n") + "\r\n"));
        QVERIFY(ReadAllBytes(file).contains(QByteArray("\xb1\xb1\xbe\xa9", 4)));   // 北京
    }

    // A name already stored as a consignor (UserType 1) still blocks a bidder of that name. A row
    // with an empty name is skipped and logged with its sheet row number.
    void biddersWithContacts()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        app.insert("Insert into TBuy (UserType, Name, Code) values (1, ?, 'TJ')", {"天津文物公司"});
        TImportLog log;
        QVERIFY(FixedImport::ImportParties(app.dm(), Sheet("bidders.xls", "竞买人"), TPartyType::Bidder, log));
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("名称为：天津文物公司的竞买人已经存在，该资料已经跳过！"),
                                          QStringLiteral("第4行 竞买人名称为空，该资料已经跳过！")}));
        // Two bidders are stored with UserType 0. The pre-inserted consignor is not counted here.
        QCOMPARE(app.count("TBuy", "UserType=0"), 2);
        const QVariant li = app.value("Select ID from TBuy where Name=?", {"李四"});
        QCOMPARE(app.value("Select Code from TBuy where ID=?", {li}).toString(), QStringLiteral("JM02"));
        // 李四 gets exactly one contact row, and its seven columns repeat his sheet values.
        QCOMPARE(app.count("TBuyLinker", "MainID=?", {li}), 1);
        const QStringList linker = {"Name", "WorkTel", "Mobile", "SFCode", "Address", "PostCode", "Email"};
        const QStringList expected = {"李四", "020-5555", "13900002222", "440101198502023456", "天河路8号", "510000",
                                      "ls@example.cn"};
        for (int i = 0; i < linker.size(); ++i)
            QCOMPARE(app.value("Select " + linker[i] + " from TBuyLinker where MainID=?", {li}).toString(), expected[i]);
        // Two contact rows in all means one for each stored bidder and none for the skipped rows.
        QCOMPARE(app.count("TBuyLinker"), 2);
    }

    // The sheet registers bidders for GG2026-01. The rows stored get consecutive bill numbers of
    // December 2026. A sheet name with no stored bidder creates one, and an unknown paddle number
    // creates a paddle.
    void registrations()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        const int pub = app.insert("Insert into TPubMain (PubCode) values ('GG2026-01')").toInt();
        const int other = app.insert("Insert into TPubMain (PubCode) values ('GG2026-02')").toInt();
        const int li = app.insert("Insert into TBuy (UserType, Name) values (0, '李四')").toInt();
        app.insert("Insert into TBuy (UserType, Name) values (0, '陈七')");
        // Paddles 101 and 102 exist before the import; the total of 3 checked later means exactly
        // one more is created.
        app.exec("Insert into THP (HPCode) values (101), (102)");
        // Numbers of this month in another announcement; a tail that is not a serial is not counted.
        app.exec("Insert into TRegisterMain (BillID, PubID, DvpID, HPCode) values ('BM202612-0007', ?, ?, 5), "
                 "('BM202612-98765X', ?, ?, 6), ('BM202611-0500', ?, ?, 7)",
                 {other, li, other, li, other, li});

        TImportLog log;
        const auto done = FixedImport::ImportRegistrations(app.dm(), Sheet("registrations.xls", "报名表"), Now, log);
        QVERIFY2(done, qPrintable(done.error()));
        // Two rows are stored. One row repeats an earlier row's bidder and announcement, and one
        // has the paddle 12a, which is not a number.
        QCOMPARE(done->stored, 2);
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("第4行 指定竞买人对应公告GG2026-01的报名信息已经存在！"),
                                          QStringLiteral("第5行 竞价号牌12a不是有效的号牌号码，该报名信息已经跳过！")}));
        QCOMPARE(app.value("Select BillID from TRegisterMain where PubID=? and DvpID=?", {pub, li}).toString(),
                 QStringLiteral("BM202612-0100"));
        // 新客户 does not exist before the import, so the import creates it. Its code XKH and
        // UserType 0 are checked next.
        const QVariant newBidder = app.value("Select ID from TBuy where Name='新客户'");
        QCOMPARE(app.value("Select Code from TBuy where ID=?", {newBidder}).toString(), QStringLiteral("XKH"));
        QCOMPARE(app.value("Select UserType from TBuy where ID=?", {newBidder}).toInt(), 0);
        // Paddle 9001 was not in THP; the import adds it with UseStu set to 1.
        QCOMPARE(app.value("Select UseStu from THP where HPCode=9001").toInt(), 1);
        QCOMPARE(app.value("Select BillID from TRegisterMain where DvpID=?", {newBidder}).toString(),
                 QStringLiteral("BM202612-0101"));
        // The deposit is stored as the sheet gives it, 1.5, with no conversion of its unit.
        QCOMPARE(app.value("Select EarnestMoney from TRegisterMain where DvpID=?", {newBidder}).toDouble(), 1.5);
        QCOMPARE(app.value("Select HPCode from TRegisterMain where DvpID=?", {newBidder}).toInt(), 9001);
        QCOMPARE(app.value("Select PubID from TRegisterMain where DvpID=?", {newBidder}).toInt(), pub);
        // Both stored rows take the announcement's code as PubNo and have AllPP set to 1.
        QCOMPARE(app.count("TRegisterMain", "PubID=? and AllPP=1 and PubNo='GG2026-01'", {pub}), 2);
        // The refused paddle made nothing; no bidder is created twice.
        QCOMPARE(app.count("THP"), 3);
        // 李四 and 陈七 from the setup, plus 新客户: 2 + 1 = 3. For paddles, 101, 102 and the new 9001
        // make the 3 above.
        QCOMPARE(app.count("TBuy"), 3);
    }

    // 王八 already holds paddle 101 in GG2026-01, so the sheet row asking for 101 there is refused.
    // The rest of the sheet is still imported.
    void paddleTakenInTheAnnouncement()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        const int pub = app.insert("Insert into TPubMain (PubCode) values ('GG2026-01')").toInt();
        const int wang = app.insert("Insert into TBuy (UserType, Name) values (0, '王八')").toInt();
        // The existing bill number X does not follow the BM pattern, so it plays no part in
        // numbering.
        app.exec("Insert into TRegisterMain (BillID, PubID, PubNo, DvpID, HPCode) values ('X', ?, 'GG2026-01', ?, 101)",
                 {pub, wang});
        TImportLog log;
        const auto done = FixedImport::ImportRegistrations(app.dm(), Sheet("registrations.xls", "报名表"), Now, log);
        QVERIFY(done);
        QCOMPARE(log.lines().first(), QStringLiteral("第2行 竞价号牌101在公告GG2026-01中已经被使用，该报名信息已经跳过！"));
        // Only 王八's earlier registration holds 101.
        QCOMPARE(app.count("TRegisterMain", "HPCode=101"), 1);
        // Row 3 is then 李四's first registration, numbered after the sheet's numbers of the month.
        QCOMPARE(app.value("Select HPCode from TRegisterMain where BillID='BM202612-0001'").toInt(), 9001);
        QCOMPARE(app.value("Select HPCode from TRegisterMain where BillID='BM202612-0002'").toInt(), 102);
    }

    // Saved by LibreOffice Calc: codes and e-mail built by formulas, empty texts, a blank row,
    // and a row whose e-mail formula gives an error.
    void consignorsFromSpreadsheetProgram()
    {
        // The formula cells are read for their stored results. The blank row is skipped without a
        // log line.
        TestAppDir app;
        QVERIFY(app.ok());
        TImportLog log;
        const auto done =
            FixedImport::ImportParties(app.dm(), Sheet("calc/consignors.xls", "委托人"), TPartyType::Consignor, log);
        QVERIFY2(done, qPrintable(done.error()));
        // The error value is logged with its column caption, and the whole row is dropped.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("第5行 电子邮件 列的公式结果是错误值#VALUE!，该行已经跳过！")});
        // 钱七 and 周八 are stored. 吴九's row, whose e-mail formula failed, is the one left out.
        QCOMPARE(app.count("TBuy"), 2);
        const QVariant qian = app.value("Select ID from TBuy where Name='钱七'");
        auto field = [&](const QString& column) {
            return app.value("Select " + column + " from TBuy where ID=?", {qian}).toString();
        };
        QCOMPARE(field("Code"), QStringLiteral("WT001"));
        QCOMPARE(field("Email"), QStringLiteral("qian@example.cn"));
        QCOMPARE(field("PostCode"), QStringLiteral("100080"));
        QCOMPARE(field("Mobile"), QStringLiteral("13800001111"));
        QCOMPARE(field("Tel"), QStringLiteral("010-12345678"));
        // An empty text cell stores an empty value; QCOMPARE treats a null QString and an empty
        // one as equal.
        QCOMPARE(field("Bank"), QString());
        QCOMPARE(app.value("Select Code from TBuy where Name='周八'").toString(), QStringLiteral("WT002"));
        QCOMPARE(app.count("TBuy", "Name='吴九'"), 0);
    }

    // Saved by LibreOffice Calc: a deposit and a paddle given by formulas, a thousands format,
    // a paddle stored as text, a blank row, paddle 0 and a deposit formula's error.
    void registrationsFromSpreadsheetProgram()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        // Only announcement P1 exists, and no bidders or paddles do. The counts below therefore
        // show what the import creates.
        const int pub = app.insert("Insert into TPubMain (PubCode) values ('P1')").toInt();
        TImportLog log;
        const auto done = FixedImport::ImportRegistrations(app.dm(), Sheet("calc/registrations.xls", "报名表"), Now, log);
        QVERIFY2(done, qPrintable(done.error()));
        // Two rows are stored. Paddle 0 and the #N/A deposit are logged. The blank row is skipped
        // without a log line.
        QCOMPARE(done->stored, 2);
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("第5行 竞价号牌0不是有效的号牌号码，该报名信息已经跳过！"),
                                          QStringLiteral("第6行 缴纳保证金_万 列的公式结果是错误值#N/A，该行已经跳过！")}));
        auto reg = [&](const QString& name, const QString& column) {
            return app.value("Select R." + column + " from TRegisterMain R join TBuy B on B.ID=R.DvpID where B.Name=?",
                             {name});
        };
        // A bill number given in the sheet, BM-001, is kept rather than replaced by a generated
        // one.
        QCOMPARE(reg("李四", "BillID").toString(), QStringLiteral("BM-001"));
        QCOMPARE(reg("李四", "EarnestMoney").toDouble(), 10.0);
        QCOMPARE(reg("李四", "HPCode").toInt(), 103);
        QCOMPARE(reg("李四", "PubID").toInt(), pub);
        // The thousands-formatted deposit is read as its number, 1500, not as the text shown in
        // the cell.
        QCOMPARE(reg("王五", "EarnestMoney").toDouble(), 1500.0);
        QCOMPARE(reg("王五", "HPCode").toInt(), 104);
        // Paddles 103 and 104 are created for the two stored rows; the refused 0 is never
        // inserted.
        QCOMPARE(app.count("THP"), 2);
        QCOMPARE(app.count("THP", "HPCode<=0"), 0);
        // The bidders of the two refused rows are not created, so the row is checked before its
        // bidder is stored.
        QCOMPARE(app.count("TBuy", "Name in ('赵六', '孙七')"), 0);
    }

    // Each case puts one sheet row, numbered 2, through the import. Deposits that do not parse as
    // a finite number are logged as not a number. Finite deposits outside 0 to 999999.9999 are
    // logged as out of range. Paddles 0, 000, negative or huge are refused, and the log shows the
    // value as typed.
    void badRegistrationNumbers_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("paddle");
        QTest::addColumn<QString>("logged");
        const QString badDeposit = QStringLiteral("第2行 缴纳保证金_万「%1」%2，该报名信息已经跳过！");
        const QString badPaddle = QStringLiteral("第2行 竞价号牌%1不是有效的号牌号码，该报名信息已经跳过！");
        QTest::newRow("inf") << "inf" << "5" << badDeposit.arg("inf", "不是数值");
        QTest::newRow("-inf") << "-inf" << "5" << badDeposit.arg("-inf", "不是数值");
        QTest::newRow("NaN") << "NaN" << "5" << badDeposit.arg("NaN", "不是数值");
        QTest::newRow("negative") << "-5" << "5" << badDeposit.arg("-5", "不在 0 到 999999.9999 之间");
        QTest::newRow("1e300") << "1e300" << "5" << badDeposit.arg("1e300", "不在 0 到 999999.9999 之间");
        QTest::newRow("paddle 0") << "1" << "0" << badPaddle.arg("0");
        QTest::newRow("paddle 000") << "1" << "000" << badPaddle.arg("000");
        QTest::newRow("negative paddle") << "1" << "-3" << badPaddle.arg("-3");
        QTest::newRow("paddle 1e300") << "1" << "1e300" << badPaddle.arg("1e300");
    }
    void badRegistrationNumbers()
    {
        QFETCH(QString, deposit);
        QFETCH(QString, paddle);
        QFETCH(QString, logged);
        TestAppDir app;
        QVERIFY(app.ok());
        app.insert("Insert into TPubMain (PubCode) values ('P1')");
        TImportLog log;
        const auto done = FixedImport::ImportRegistrations(
            app.dm(), RegistrationSheet({{"", "李四", "P1", deposit, paddle}}), Now, log);
        QVERIFY(done);
        QCOMPARE(log.lines(), QStringList{logged});
        // 李四 is not stored beforehand. A total of zero shows that a refused row creates no
        // registration, no paddle and no bidder.
        QCOMPARE(app.count("TRegisterMain") + app.count("THP") + app.count("TBuy"), 0);
    }

    // A row naming an unknown announcement stops the whole import. It is reported as stopped
    // rather than failed, and the log adds a line asking for the file to be reworked.
    void unknownAnnouncementStoresNothing()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        app.insert("Insert into TPubMain (PubCode) values ('GG2026-01')");
        TImportLog log;
        const auto done =
            FixedImport::ImportRegistrations(app.dm(), Sheet("registrations-unknown-pub.xls", "报名表"), Now, log);
        QVERIFY(done);
        QVERIFY(done->stopped);
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("第4行 公告号NOPE-99在本系统中不存在，请首先建立公告/批次！"),
                                          QStringLiteral("请将数据文件重新整理后再导入！")}));
        // Nothing is stored, not even from rows above row 4, where the unknown code first appears.
        QCOMPARE(app.count("TRegisterMain"), 0);
        QCOMPARE(app.count("TBuy"), 0);
        QCOMPARE(app.count("THP"), 0);
    }
};

// The fixed imports need no windows, so the tests run without a GUI.
QTEST_GUILESS_MAIN(TestFixedImport)
#include "test_fixedimport.moc"
