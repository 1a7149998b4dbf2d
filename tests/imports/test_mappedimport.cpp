// The mapped imports on committed workbooks and a fresh database: paddle numbers, and lots with
// their money units, sale order, consignors, attribute types and pictures; the checks before a
// lot import in their order.
#include "attachmentstore.h"
#include "attachmentsweep.h"
#include "coretestsupport.h"
#include "attachmentstore.h"
#include "mappedimport.h"
#include "workbook.h"

#include <QProcess>
#include <QtTest>

namespace {

// Fixture folder from the build-defined macro; workbooks and the A1/A10 pictures come from it.
const QString Fixtures = QStringLiteral(PM_IMPORT_FIXTURES);

// Opens the workbook, or ends the whole test program with the reader's error through qFatal. The
// sheet is taken with value() and no check of its own.
TSheet Sheet(const QString& file, const QString& name)
{
    const Result<TWorkbook> book = TWorkbook::Open(Fixtures + "/" + file);
    if (!book)
        qFatal("%s", qPrintable(book.error()));
    return book->Sheet(name).value();
}

// The announcement id together with settings that are ready for LotImport::Run.
struct TLotFixture {
    int pub = -1;
    TLotImportSettings settings;
};

// An announcement with one lot (PMSort 4), a lot "A2" in another announcement, the antiques
// attribute template and the three templates; the lot sheet mapped automatically.
TLotFixture MakeLotFixture(TestAppDir& app, const TSheet& sheet)
{
    TLotFixture f;
    // P1 already holds a lot at PMSort 4, so imported lots are numbered from 5.
    f.pub = app.insert("Insert into TPubMain (PubCode) values ('P1')").toInt();
    const int other = app.insert("Insert into TPubMain (PubCode) values ('P0')").toInt();
    app.insert("Insert into TRes (PubID, PMSort, ResCode) values (?, 4, 'OLD-1')", {f.pub});
    // A2 belongs to another announcement, yet an imported A2 is skipped as already existing, so
    // codes are checked across announcements.
    app.insert("Insert into TRes (PubID, PMSort, ResCode) values (?, 1, 'A2')", {other});
    const int tpl = app.insert("Insert into TExdPara (UseForType, Title) values (5, '字画')").toInt();
    // Property types as the tests read them back: 0 is stored as 文本, 1 as 数值 (when its column
    // holds numbers) and 2 as 日期.
    const QList<QPair<QString, int>> lines = {{"作者", 0}, {"重量", 1}, {"入库日期", 2}, {"尺寸", 1}, {"品相", 0}};
    for (int i = 0; i < lines.size(); ++i)
        app.insert("Insert into TExdParaDetail (MainID, SortIdx, PropertyName, PropertyType) values (?, ?, ?, ?)",
                   {tpl, i, lines[i].first, lines[i].second});
    TLotImportSettings& s = f.settings;
    s.pubId = f.pub;
    s.resType = 5;
    // The model types 5, 7 and 6 are the same steps the lot window asks the template picker for.
    s.biddingModel = app.insert("Insert into TFaceModel (ModelName, ModelType) values ('竞价', 5)").toInt();
    s.dealModel = app.insert("Insert into TFaceModel (ModelName, ModelType) values ('成交', 7)").toInt();
    s.noSaleModel = app.insert("Insert into TFaceModel (ModelName, ModelType) values ('流拍', 6)").toInt();
    s.fields = LotMapRows();
    // AutoMap fills each row's column from a sheet caption that matches; a caption with a trailing
    // blank is not matched.
    AutoMap(s.fields, sheet);
    s.attributes = LotImport::AttributeRows(app.dm(), 5).value();
    AutoMap(s.attributes, sheet);
    s.pictureFolder = Fixtures;
    // Picture names are listed once, up front. Run copies from pictureFolder by these names, so a
    // listed file that is missing fails its copy.
    s.pictures = LotImport::PictureNames(Fixtures);
    // A fixed stamp; stored picture names are built from it as yyyyMMddhhmmss.
    s.stamp = QDateTime(QDate(2026, 12, 13), QTime(9, 30));
    return f;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sets the column of every row whose target matches, and does nothing when no row does.
void MapByHand(QList<TMapRow>& rows, const QString& target, const QString& column)
{
    for (TMapRow& row : rows)
        if (row.target == target)
            row.column = column;
}

} // namespace

class TestMappedImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paddles()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        // Paddle 101 exists with UseStu 0; the import must leave it as it is.
        app.exec("Insert into THP (HPCode, UseStu) values (101, 0)");
        const TSheet sheet = Sheet("paddles.xls", "号牌");
        QList<TMapRow> mapping = PaddleMapRows();
        TImportLog log;
        // Before any mapping, Run returns the error and does nothing else.
        QCOMPARE(PaddleImport::Run(app.dm(), sheet, mapping, log).error(), QStringLiteral("请指定数据对应列！"));
        AutoMap(mapping, sheet);
        QCOMPARE(mapping.first().column, QStringLiteral("广告牌编码"));
        const Result<int> stored = PaddleImport::Run(app.dm(), sheet, mapping, log);
        // Two of the sheet's rows are stored; rows 4 to 6 are skipped and logged, with sheet row
        // numbers counting the caption row as row 1.
        QCOMPARE(stored.valueOr(-1), 2);
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("第4行 号牌号码abc不是整数，该行已经跳过！"),
                                          QStringLiteral("第5行 号牌号码为空，该行已经跳过！"),
                                          QStringLiteral("第6行 号牌号码12.5不是整数，该行已经跳过！")}));
        QCOMPARE(app.count("THP", "HPCode in (205, 206) and UseStu=1"), 2);
        QCOMPARE(app.value("Select UseStu from THP where HPCode=101").toInt(), 0);   // not changed
        // A second run stores nothing, because every paddle number is already present.
        QCOMPARE(PaddleImport::Run(app.dm(), sheet, mapping, log).valueOr(-1), 0);
    }

    // Saved by LibreOffice Calc: a paddle caption with a trailing blank, mapped by hand, a
    // formula, 0 and "000", a negative, a fraction and a formula's error.
    void paddlesFromSpreadsheetProgram()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        const TSheet sheet = Sheet("calc/paddles.xls", "号牌");
        QList<TMapRow> mapping = PaddleMapRows();
        AutoMap(mapping, sheet);
        // The caption ends in a blank, so AutoMap leaves the column empty and the test sets it
        // with the blank kept.
        QVERIFY(mapping.first().column.isEmpty());
        mapping.first().column = QStringLiteral("广告牌编码 ");
        TImportLog log;
        // Three paddles are stored. 0, "000" and -5 are logged as invalid numbers, 12.5 as not an
        // integer, and the formula error is logged with the caption's trailing blank, hence the
        // doubled space.
        QCOMPARE(PaddleImport::Run(app.dm(), sheet, mapping, log).valueOr(-1), 3);
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("第4行 号牌号码000不是有效的号牌号码，该行已经跳过！"),
                                          QStringLiteral("第5行 号牌号码0不是有效的号牌号码，该行已经跳过！"),
                                          QStringLiteral("第7行 号牌号码-5不是有效的号牌号码，该行已经跳过！"),
                                          QStringLiteral("第8行 号牌号码12.5不是整数，该行已经跳过！"),
                                          QStringLiteral("第10行 广告牌编码  列的公式结果是错误值#DIV/0!，该行已经跳过！")}));
        QCOMPARE(app.count("THP", "HPCode in (103, 7, 208) and UseStu=1"), 3);
        QCOMPARE(app.count("THP"), 3);
    }

    // Saved by LibreOffice Calc: deposits as 10 % of the start price, codes built with "&", a
    // thousands format, a quantity stored as text, Chinese dates, an empty-text reserve, blank rows,
    // a reserve formula's error and a quantity that is no number.
    void lotsFromSpreadsheetProgram()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        const TSheet sheet = Sheet("calc/lots.xls", "拍品");
        TLotFixture f = MakeLotFixture(app, sheet);
        // The reserve's caption ends in a blank: not mapped automatically, read once mapped.
        QVERIFY(LotImport::Check(true, f.settings).startsWith(QStringLiteral("第11个关键数据 保留价 没有指定对应列！")));
        MapByHand(f.settings.fields, "MoneyLimit", QStringLiteral("保留价 "));
        TImportLog log;
        int stored = 0;
        // Run returns true even though rows were refused; refusals only go to the log, and stored
        // counts the lots written.
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log, &stored));
        QCOMPARE(stored, 3);
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("第5行 保留价  列的公式结果是错误值#DIV/0!，该行已经跳过！"),
                                          QStringLiteral("第6行 数据保存失败，该拍品资料已经跳过：拍品数量「abc」不是数值")}));

        auto lot = [&](const QString& code, const QString& column) {
            return app.value("Select " + column + " from TRes where ResCode=?", {code});
        };
        QCOMPARE(lot("C1", "Qty").toDouble(), 2.0);
        QCOMPARE(lot("C1", "MoneyStart").toDouble(), 5.0);
        // The deposit is stored as 0.5, a tenth of the start price 5.
        QCOMPARE(lot("C1", "ErnMoney").toDouble(), 0.5);
        QCOMPARE(lot("C1", "MoneyLimit").toDouble(), 8.0);
        QCOMPARE(lot("C2", "ErnMoney").toDouble(), 0.15);
        QCOMPARE(lot("C2", "MoneyUnit").toInt(), 0);
        QCOMPARE(lot("C2", "MoneyLimit").toDouble(), 0.0);
        // An empty consignor cell leaves ProvID at -1 and creates no consignor.
        QCOMPARE(lot("C2", "ProvID").toInt(), -1);
        QCOMPARE(lot("C5", "Qty").toDouble(), 3.0);
        QCOMPARE(lot("C5", "MoneyStart").toDouble(), 1.2);
        // Sale order counts the refused rows, not the blank ones.
        QCOMPARE(lot("C1", "PMSort").toInt(), 5);
        QCOMPARE(lot("C2", "PMSort").toInt(), 6);
        QCOMPARE(lot("C5", "PMSort").toInt(), 9);
        QCOMPARE(app.count("TRes", "ResCode in ('C3', 'C4')"), 0);

        const QString para = QStringLiteral("Select %1 from TResPara where ResID=? and ParaName=?");
        const QVariant c2 = lot("C2", "ID");
        // A date attribute is stored as yyyy-MM-dd text with type 日期; a weight read from a number
        // cell is 数值.
        QCOMPARE(app.value(para.arg("ParaValue"), {c2, "入库日期"}).toString(), QStringLiteral("2025-12-31"));
        QCOMPARE(app.value(para.arg("ParaType"), {c2, "入库日期"}).toString(), QStringLiteral("日期"));
        QCOMPARE(app.value(para.arg("ParaValue"), {c2, "重量"}).toString(), QStringLiteral("1.5"));
        QCOMPARE(app.value(para.arg("ParaType"), {c2, "重量"}).toString(), QStringLiteral("数值"));
    }

    // Each row replaces one cell of an otherwise valid lot and names the reason Run logs. The
    // allowed upper bound differs by field and, for the step, by money unit.
    void badLotNumbers_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");
        QTest::newRow("quantity inf") << "Qty" << "元" << "inf" << "拍品数量「inf」不是数值";
        QTest::newRow("start -inf") << "MoneyStart" << "元" << "-inf" << "起拍价「-inf」不是数值";
        QTest::newRow("step NaN") << "MoneyStep" << "元" << "NaN" << "增价幅度「NaN」不是数值";
        QTest::newRow("deposit negative") << "ErnMoney" << "元" << "-5" << "保证金「-5」不在 0 到 9999999999.9999 之间";
        QTest::newRow("reserve 1e300") << "MoneyLimit" << "元" << "1e300" << "保留价「1e300」不在 0 到 999999999.9999 之间";
        QTest::newRow("quantity negative") << "Qty" << "元" << "-1" << "拍品数量「-1」不在 0 到 999999999.99999 之间";
        QTest::newRow("step above the box") << "MoneyStep" << "万元" << "1000000" << "增价幅度「1000000」不在 0 到 999999.9999 之间";
    }
    void badLotNumbers()
    {
        QFETCH(QString, target);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QFETCH(QString, why);
        TestAppDir app;
        QVERIFY(app.ok());
        TSheet sheet;
        sheet.columns = QStringList{"拍品编号", "拍品名称", "委托人", "竞价方式", "竞价单位", "拍品数量",
                                    "拍品单位", "起拍价", "增价幅度", "保证金", "保留价"};
        QStringList row = {"Z1", "瓷瓶", "张三", "总价", unit, "1", "件", "100", "10", "10", "100"};
        // Uses the LotMapRows index as the sheet column index, which holds because the column list
        // is written in LotMapRows order.
        for (int i = 0; i < LotMapRows().size(); ++i)
            if (LotMapRows()[i].target == target)
                row[i] = text;
        sheet.rows = {row};
        // Every cell is typed as text, so each number is parsed from its string.
        sheet.types = {QList<TCellType>(row.size(), TCellType::Text)};
        TLotFixture f = MakeLotFixture(app, sheet);
        TImportLog log;
        int stored = -1;
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log, &stored));
        // The only row is refused: nothing is stored and the single log line names sheet row 2,
        // the first row under the captions.
        QCOMPARE(stored, 0);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("第2行 数据保存失败，该拍品资料已经跳过：") + why});
        // A refused row also stores no consignor for 张三.
        QCOMPARE(app.count("TRes", "ResCode='Z1'") + app.count("TBuy"), 0);
    }

    // Each message appears only once every earlier check passes. The test fills the settings one
    // step at a time and expects the next message.
    void checksInOrder()
    {
        TLotImportSettings s;
        s.fields = LotMapRows();
        QCOMPARE(LotImport::Check(false, s), QStringLiteral("请选择要导入的拍品数据表！"));
        QCOMPARE(LotImport::Check(true, s), QStringLiteral("请首先选择拍品类型，以便软件进行资料对应！"));
        // A type of 0 counts as chosen; only the default leads to the type message.
        s.resType = 0;
        QCOMPARE(LotImport::Check(true, s), QStringLiteral("请选择用于交易的竞价模板！"));
        s.biddingModel = 3;
        QCOMPARE(LotImport::Check(true, s), QStringLiteral("请选择用于成交的竞价模板！"));
        s.dealModel = 4;
        QCOMPARE(LotImport::Check(true, s), QStringLiteral("请选择用于流拍的竞价模板！"));
        s.noSaleModel = 5;
        QCOMPARE(LotImport::Check(true, s),
                 QStringLiteral("第1个关键数据 拍品编号 没有指定对应列！\r关键数据必须指定对应列，即便是空列或0数值列！"));
        for (TMapRow& row : s.fields)
            row.column = "F1";
        // A column of blanks counts as unmapped, so the 8th key field is reported.
        s.fields[7].column = "  ";
        QVERIFY(LotImport::Check(true, s).startsWith(QStringLiteral("第8个关键数据 起拍价 没有指定对应列！")));
        s.fields[7].column = "F2";
        // An empty string means every check passed.
        QCOMPARE(LotImport::Check(true, s), QString());
    }

    // Going by these rows: a picture belongs to a lot when its base name is the code or the code
    // followed by - or _, compared without case. A following digit or letter means another lot, an
    // empty code matches nothing, and a dot inside the code is kept.
    void pictureOfLot_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("belongs");
        QTest::newRow("the code") << "A1.JPG" << "A1" << true;
        QTest::newRow("numbered, other case") << "a1-2.jpg" << "A1" << true;
        QTest::newRow("with a word") << "A1_back.JPG" << "A1" << true;
        QTest::newRow("longer code") << "A10.JPG" << "A1" << false;
        QTest::newRow("letter after") << "A1B.JPG" << "A1" << false;
        QTest::newRow("other lot") << "B1.JPG" << "A1" << false;
        QTest::newRow("empty code") << "A1.JPG" << "" << false;
        QTest::newRow("code with a dot") << "12.5.JPG" << "12.5" << true;
    }
    void pictureOfLot()
    {
        QFETCH(QString, file);
        QFETCH(QString, code);
        QFETCH(bool, belongs);
        QCOMPARE(LotImport::PictureOfLot(file, code), belongs);
    }

    // The picture named exactly by the code moves to the front; the others keep their input order,
    // and with no exact name the order is unchanged.
    void mainPictureIsTheOneNamedByTheCode()
    {
        // "-" sorts before ".", so a list sorted by name has "A1-2.JPG" before "A1.JPG".
        QCOMPARE(LotImport::PicturesOfLot({"A1-2.JPG", "A1.JPG", "A10.JPG", "A1_b.jpg"}, "A1"),
                 (QStringList{"A1.JPG", "A1-2.JPG", "A1_b.jpg"}));
        QCOMPARE(LotImport::PicturesOfLot({"a1-2.jpg", "a1.jpg"}, "A1"), (QStringList{"a1.jpg", "a1-2.jpg"}));
        QCOMPARE(LotImport::PicturesOfLot({"A1-2.JPG", "A1-3.JPG"}, "A1"), (QStringList{"A1-2.JPG", "A1-3.JPG"}));

        TestAppDir app;
        QVERIFY(app.ok());
        const TSheet sheet = Sheet("lots.xls", "拍品");
        TLotFixture f = MakeLotFixture(app, sheet);
        QTemporaryDir folder;
        for (const char* name : {"A1.JPG", "A1-2.JPG"})
            QVERIFY(QFile::copy(Fixtures + "/A1.JPG", folder.filePath(name)));
        f.settings.pictureFolder = folder.path();
        f.settings.pictures = LotImport::PictureNames(folder.path());
        // PictureNames returns the folder's names sorted, so "A1-2.JPG" comes first.
        QCOMPARE(f.settings.pictures, (QStringList{"A1-2.JPG", "A1.JPG"}));
        TImportLog log;
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log));
        // The main picture is A1.JPG even though it is listed second.
        QCOMPARE(app.value("Select FJName from TResFJ where AsMainMap=1").toString(), QStringLiteral("A1.JPG"));
        QCOMPARE(app.count("TResFJ"), 2);
    }

    // A lot import killed between a picture's copy and its row's commit leaves the picture in
    // DB/FJImage with no row naming it; the next start removes it, and nothing a row names.
    void killedImportLeavesNoUnnamedPicture_data()
    {
        // files is the number of pictures in DB/FJImage when the helper pauses; kept is how many
        // of them belong to committed rows.
        QTest::addColumn<int>("files");   // pictures in the folder when the import is killed
        QTest::addColumn<int>("kept");
        QTest::newRow("first picture of the first lot") << 1 << 0;
        // Three files are the first lot's two committed pictures plus one of the second lot that
        // is not yet committed, so two are kept.
        QTest::newRow("second lot, the first one saved") << 3 << 2;
    }
    void killedImportLeavesNoUnnamedPicture()
    {
        QFETCH(int, files);
        QFETCH(int, kept);
        TestAppDir app;
        QVERIFY(app.ok());
        const TSheet sheet = Sheet("lots.xls", "拍品");
        const TLotFixture f = MakeLotFixture(app, sheet);
        QProcess helper;
        // A separate process runs the import on this app directory with the given picture count
        // and creates a "paused" file when it stops. Killing it then stands for a crash.
        helper.start(QStringLiteral(PM_LOTIMPORT_HELPER), {app.path(), Fixtures + "/lots.xls", QStringLiteral("拍品"),
                                                          Fixtures, QString::number(f.pub), QString::number(files)});
        QVERIFY(helper.waitForStarted());
        // Waits up to 30 s for the pause or for the helper to end. Without a pause, the helper's
        // error output is shown in the failure.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(app.file("paused")) || helper.state() != QProcess::Running, 30000);
        QVERIFY2(QFileInfo::exists(app.file("paused")), helper.readAllStandardError().constData());
        helper.kill();
        helper.waitForFinished();
        const QDir folder(app.file("DB/FJImage"));
        QCOMPARE(int(folder.entryList(QDir::Files).size()), files);

        // The sweep run at the next start removes each file no TResFJ row names and keeps each one
        // that a row names.
        QVERIFY(AttachmentSweep::RemoveUncommitted(app.dm()));
        const QStringList left = folder.entryList(QDir::Files);
        QCOMPARE(int(left.size()), kept);
        QCOMPARE(app.count("TResFJ"), kept);
        for (const QString& name : left)
            QCOMPARE(app.count("TResFJ", "FileName=?", {name}), 1);
        // Listing hidden files too shows that the sweep left no extra file in the folder.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), left);
        QCOMPARE(TAttachmentStore::Uncommitted(folder.path()), QStringList());
    }

    void lots()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        const TSheet sheet = Sheet("lots.xls", "拍品");
        TLotFixture f = MakeLotFixture(app, sheet);
        // lots.xls uses every caption, so each key field is mapped automatically.
        for (const TMapRow& row : f.settings.fields)
            QVERIFY2(!row.column.isEmpty(), qPrintable(row.caption));
        QCOMPARE(f.settings.attributes.size(), 5);
        QCOMPARE(f.settings.attributes[1].type, QStringLiteral("数值"));
        QVERIFY(f.settings.attributes[4].column.isEmpty());   // "品相" is not in the sheet
        // The sort is case-sensitive: both uppercase names come before "a1-2.jpg".
        QCOMPARE(f.settings.pictures, (QStringList{"A1.JPG", "A10.JPG", "a1-2.jpg"}));

        TImportLog log;
        int stored = 0;
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log, &stored));
        // A2 exists in the other announcement, so three of the four rows are stored and the log
        // holds one line.
        QCOMPARE(stored, 3);
        QCOMPARE(log.lines(), QStringList{QStringLiteral("编号为：A2的拍品已经存在，该拍品资料已经跳过！")});

        auto lot = [&](const QString& code, const QString& column) {
            return app.value("Select " + column + " from TRes where ResCode=?", {code});
        };
        // Sale order from the announcement's largest; the skipped row leaves its number unused.
        QCOMPARE(lot("A1", "PMSort").toInt(), 5);
        QCOMPARE(lot("A10", "PMSort").toInt(), 7);
        QCOMPARE(lot("A11", "PMSort").toInt(), 8);
        // 元 amounts are stored in 万元.
        QCOMPARE(lot("A1", "MoneyUnit").toInt(), 1);
        QCOMPARE(lot("A1", "MoneyStart").toDouble(), 5.0);
        QCOMPARE(lot("A1", "MoneyStep").toDouble(), 0.5);
        QCOMPARE(lot("A1", "ErnMoney").toDouble(), 1.0);
        QCOMPARE(lot("A1", "MoneyLimit").toDouble(), 8.0);
        QCOMPARE(lot("A10", "MoneyUnit").toInt(), 0);
        QCOMPARE(lot("A10", "MoneyStart").toDouble(), 10.0);
        QCOMPARE(lot("A1", "PriceStyle").toInt(), 0);
        QCOMPARE(lot("A1", "Qty").toDouble(), 1.0);
        QCOMPARE(lot("A1", "Unit").toString(), QStringLiteral("件"));
        QCOMPARE(lot("A1", "ResName").toString(), QStringLiteral("青花瓷瓶"));
        QCOMPARE(lot("A1", "ResType").toInt(), 5);
        QCOMPARE(lot("A1", "PubID").toInt(), f.pub);
        QCOMPARE(lot("A1", "JJModelID").toInt(), f.settings.biddingModel);
        QCOMPARE(lot("A1", "CJModelID").toInt(), f.settings.dealModel);
        QCOMPARE(lot("A1", "LPModelID").toInt(), f.settings.noSaleModel);
        QCOMPARE(lot("A1", "SaleStu").toInt(), 0);
        // One consignor for both of 张三's lots; none for an empty cell, none for a skipped row.
        QCOMPARE(app.count("TBuy"), 1);
        QCOMPARE(lot("A10", "ProvID"), lot("A1", "ProvID"));
        QCOMPARE(app.value("Select Code from TBuy where Name='张三'").toString(), QStringLiteral("ZS"));
        QCOMPARE(app.value("Select LinkName from TBuy where Name='张三'").toString(), QStringLiteral("张三"));
        QCOMPARE(app.value("Select UserType from TBuy where Name='张三'").toInt(), 1);
        // A11 has an empty consignor cell and gets none.
        QCOMPARE(lot("A11", "ProvID").toInt(), -1);

        // Attributes typed by their column: a number attribute fed by a text column is text.
        const int a1 = lot("A1", "ID").toInt();
        struct Expected { const char* name; const char* value; const char* type; const char* format; };
        const Expected expected[] = {{"作者", "佚名", "文本", ""},
                                     {"重量", "1.25", "数值", "0.0000"},
                                     {"入库日期", "2026-03-05", "日期", "yyyy年MM月dd日"},
                                     {"尺寸", "30x20", "文本", ""}};
        // Four attributes: 品相 has no column and stores nothing. 尺寸 is a number attribute, but its
        // column holds text, so it is stored as 文本 with no format.
        QCOMPARE(app.count("TResPara", "ResID=?", {a1}), 4);
        for (const Expected& e : expected) {
            const QString where = QStringLiteral(" from TResPara where ResID=? and ParaName=?");
            QCOMPARE(app.value("Select ParaValue" + where, {a1, e.name}).toString(), QString::fromUtf8(e.value));
            QCOMPARE(app.value("Select ParaType" + where, {a1, e.name}).toString(), QString::fromUtf8(e.type));
            QCOMPARE(app.value("Select FormatStr" + where, {a1, e.name}).toString(), QString::fromUtf8(e.format));
        }

        // Pictures: A1 gets its own two, the first the main one; A10.JPG is A10's.
        const Result<TRowSet> fj = app.dm().SelectRows(
            "Select FJName, FileName, AsMainMap, FJType from TResFJ where MainID=? Order by ID", {a1});
        QCOMPARE(fj->rows.size(), 2);
        QCOMPARE(fj->value(0, "FJName").toString(), QStringLiteral("A1.JPG"));
        QCOMPARE(fj->value(0, "AsMainMap").toInt(), 1);
        QCOMPARE(fj->value(1, "FJName").toString(), QStringLiteral("a1-2.jpg"));
        QCOMPARE(fj->value(1, "AsMainMap").toInt(), 0);
        for (int i = 0; i < 2; ++i) {
            // Each stored file is a byte-identical copy of its source, kept under DB/FJImage with
            // its generated FileName.
            const QString stored = app.file("DB/FJImage/" + fj->value(i, "FileName").toString());
            QCOMPARE(ReadAllBytes(stored), ReadAllBytes(Fixtures + "/" + fj->value(i, "FJName").toString()));
        }
        QCOMPARE(app.value("Select FJName from TResFJ where MainID=?", {lot("A10", "ID")}).toString(),
                 QStringLiteral("A10.JPG"));
        QCOMPARE(app.count("TResFJ"), 3);

        // A second run adds nothing and lists every lot.
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log, &stored));
        QCOMPARE(stored, 0);
        QCOMPARE(log.lines().size(), 4);
    }

    // Progress is told between rows and after each picture; a stop asked for while a lot's
    // pictures are copied ends the import once that lot is stored.
    void progressAndStop()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        const TSheet sheet = Sheet("lots.xls", "拍品");
        TLotFixture f = MakeLotFixture(app, sheet);
        TImportLog log;
        QList<int> told;
        int stored = -1;
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log, &stored, [&](int done, int rows) {
            told.append(done);
            // The callback returns whether to go on. It returns true on the first two calls and
            // false on the third, after A1's two pictures.
            return rows == 4 && told.size() < 3;   // stop at A1's first picture
        }));
        QCOMPARE(stored, 1);
        QCOMPARE(told, (QList<int>{0, 0, 0}));   // before row 1, then its two pictures
        // Two lots in the announcement: the fixture's OLD-1 and A1, stored with both its pictures.
        QCOMPARE(app.count("TRes", "PubID=?", {f.pub}), 2);
        QCOMPARE(app.count("TResFJ"), 2);   // the lot in hand was stored whole

        told.clear();
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log, &stored, [&](int done, int) {
            told.append(done);
            return true;
        }));
        // The second run skips A1 and A2 as existing and stores A10 and A11. done ends at 4 and
        // never decreases.
        QCOMPARE(stored, 2);
        QCOMPARE(told.first(), 0);
        QCOMPARE(told.last(), 4);
        QVERIFY(std::is_sorted(told.begin(), told.end()));
    }

    // Many rows with pictures: every picture gets a name of its own in the program's one
    // spelling, none that a stored file has in another spelling, and the import goes on from its
    // last name instead of trying again every name it gave to the rows before. A row refused
    // after its pictures were copied takes them away again.
    void manyRowsOfPicturesGetDistinctNamesInTurn()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        TSheet sheet;
        sheet.columns = QStringList{"拍品编号", "拍品名称", "委托人", "竞价方式", "竞价单位", "拍品数量",
                                    "拍品单位", "起拍价", "增价幅度", "保证金", "保留价"};
        TLotFixture f = MakeLotFixture(app, sheet);
        QTemporaryDir folder;
        QStringList pictures;
        const int rows = 120;
        for (int r = 0; r < rows; ++r) {
            const QString code = QStringLiteral("M%1").arg(r);
            // 120 lots with no consignor and zero deposit and reserve. Every tenth lot also gets a
            // "-2" picture, so there are 132 pictures in all.
            sheet.rows.append({code, "瓷瓶", "", "总价", "元", "1", "件", "1000", "100", "0", "0"});
            sheet.types.append(QList<TCellType>(sheet.columns.size(), TCellType::Text));
            pictures << code + ".JPG";
            if (r % 10 == 0)
                pictures << code + "-2.JPG";   // some lots have two
        }
        for (const QString& p : std::as_const(pictures))
            QVERIFY(WriteFile(folder.filePath(p), p.toUtf8()));
        f.settings.fields = LotMapRows();
        AutoMap(f.settings.fields, sheet);
        f.settings.pictureFolder = folder.path();
        f.settings.pictures = LotImport::PictureNames(folder.path());
        QCOMPARE(f.settings.pictures.size(), pictures.size());
        // Stored earlier in other spellings: names the stamp's first seconds would give.
        const QString stamp = f.settings.stamp.toString("yyyyMMddhhmmss");
        // Files at the stamp's second 0 and second 3, in other letter cases. The generated names
        // must skip both without overwriting them.
        const QStringList earlier = {stamp + ".jpg", f.settings.stamp.addSecs(3).toString("yyyyMMddhhmmss") + ".Jpg"};
        for (const QString& e : earlier)
            QVERIFY(WriteFile(app.file("DB/FJImage/" + e), "earlier"));

        TImportLog log;
        int stored = 0;
        // NameChecks is a running counter, so only the difference across the run is compared: 132
        // pictures plus the 2 names in the way gives 134.
        const qint64 checksBefore = TAttachmentStore::NameChecks();
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log, &stored));
        const qint64 checks = TAttachmentStore::NameChecks() - checksBefore;
        QCOMPARE(stored, rows);
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
        // One check a picture, and one for each stored name in the way.
        QCOMPARE(checks, qint64(pictures.size() + earlier.size()));

        const Result<TRowSet> fj = app.dm().SelectRows("Select FJName, FileName from TResFJ Order by ID");
        QVERIFY(fj);
        QCOMPARE(fj->rows.size(), pictures.size());
        QSet<QString> names;
        // Every generated name is 14 digits followed by an uppercase .JPG; they are collected in
        // lower case so that case-only clashes are counted as one.
        const QRegularExpression spelling("^\\d{14}\\.JPG$");
        for (int i = 0; i < fj->rows.size(); ++i) {
            const QString name = fj->value(i, "FileName").toString();
            QVERIFY2(spelling.match(name).hasMatch(), qPrintable(name));
            names.insert(name.toLower());
            QCOMPARE(ReadAllBytes(app.file("DB/FJImage/" + name)), fj->value(i, "FJName").toString().toUtf8());
        }
        QCOMPARE(names.size(), pictures.size());
        for (const QString& e : earlier) {
            QVERIFY(!names.contains(e.toLower()));
            QCOMPARE(ReadAllBytes(app.file("DB/FJImage/" + e)), QByteArray("earlier"));
        }

        // The same sheet into a fresh announcement, every picture row refused: the copies go.
        const QStringList filesBefore = QDir(app.file("DB/FJImage")).entryList(QDir::Files | QDir::Hidden);
        // The announcement's lots are deleted, so the rows are not skipped as existing on the
        // second run.
        QVERIFY(app.exec("Delete from TRes where PubID=?", {f.pub}));
        // With this fail pattern set, all 120 rows are refused after their pictures are copied.
        // The folder listing afterwards equals the one before.
        app.dm().SetFailPattern("TResFJ");
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log, &stored));
        app.dm().SetFailPattern(QString());
        QCOMPARE(stored, 0);
        QCOMPARE(log.lines().size(), rows);
        QCOMPARE(QDir(app.file("DB/FJImage")).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }

    void refusedRowsAndPictures()
    {
        TestAppDir app;
        QVERIFY(app.ok());
        const TSheet sheet = Sheet("lots.xls", "拍品");
        TLotFixture f = MakeLotFixture(app, sheet);
        // A picture that cannot be copied is logged and gets no attachment row.
        f.settings.pictures.append("A1-9.JPG");
        // "起拍价" fed by the text column "尺寸": every row but A2's ("45") is refused.
        for (TMapRow& row : f.settings.fields)
            if (row.target == "MoneyStart")
                row.column = "尺寸";
        TImportLog log;
        int stored = 0;
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log, &stored));
        // Every row is refused, and A2 is skipped as existing, which makes four log lines. The
        // announcement keeps only the fixture's lot.
        QCOMPARE(stored, 0);
        QCOMPARE(log.lines().size(), 4);
        QCOMPARE(log.lines()[0], QStringLiteral("第2行 数据保存失败，该拍品资料已经跳过：起拍价「30x20」不是数值"));
        QCOMPARE(app.count("TRes", "PubID=?", {f.pub}), 1);
        // A refused row leaves no consignor, attribute or picture behind.
        QCOMPARE(app.count("TBuy"), 0);
        QCOMPARE(app.count("TResPara") + app.count("TResFJ"), 0);

        for (TMapRow& row : f.settings.fields)
            if (row.target == "MoneyStart")
                row.column = "起拍价";
        QVERIFY(LotImport::Run(app.dm(), sheet, f.settings, log, &stored));
        QCOMPARE(stored, 3);
        // Two lines: A1-9.JPG's copy failure and A2 as existing. 12 attribute rows are three lots
        // with four attributes each, and the three pictures are A1's two and A10's one.
        QCOMPARE(log.lines().size(), 2);
        QVERIFY(log.lines()[0].startsWith(QStringLiteral("第2行 图片A1-9.JPG复制失败：")));
        QCOMPARE(app.count("TResFJ"), 3);
        QCOMPARE(app.count("TResPara"), 12);
    }
};

// Nothing here shows a widget, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestMappedImport)
#include "test_mappedimport.moc"
