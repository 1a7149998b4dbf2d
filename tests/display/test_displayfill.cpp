// Filling a screen template's placeholders for the audience display, and what the display keeps
// between bids: the rules as plain functions and the kept template and lot values, no window.

#include "calcexpr.h"
#include "coretestsupport.h"
#include "displayfill.h"
#include "handoff.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Builds one display item per given string, in the same order, each placed at 0,0 so that only its
// text matters to the fill rules.
QList<TDisplayText> itemsOf(const QStringList& texts)
{
    QList<TDisplayText> items;
    for (const QString& t : texts) {
        TDisplayText d = TDisplayText::NewItem(0, 0);
        d.Text = t;
        items << d;
    }
    return items;
}

// Reads the texts back out in item order so a whole filled template can be compared as one plain
// string list.
QStringList textsOf(const QList<TDisplayText>& items)
{
    QStringList out;
    for (const TDisplayText& t : items)
        out << t.Text;
    return out;
}

} // namespace

class TestDisplayFill : public QObject {
    Q_OBJECT
private slots:
    void sourcesInOrder_data();
    void sourcesInOrder();
    void mainPictureIsNotText();
    void calculatedValues();
    void keptUntilTemplateOrLotChanges();
    void unreadSourceIsReadAgain();
    void calculatedValueEvaluatedByTheDatabase();
    void staleTemporaryFilesRemoved();
};

// Each row gives the template texts, the console lines, the lot's money unit and the texts
// expected once console values, lot attributes and lot money have all been applied.
void TestDisplayFill::sourcesInOrder_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("paras");
    QTest::addColumn<int>("moneyUnit");   // -1: no lot row
    QTest::addColumn<QStringList>("expected");

    // A console line fills the first occurrence in each item, not just the first in the template:
    // "[<号牌>] / [<号牌>]" becomes "8 / [<号牌>]" and the second item's lone placeholder becomes "8".
    QTest::newRow("first occurrence only")
        << QStringList{QStringLiteral("[<号牌>] / [<号牌>]"), QStringLiteral("[<号牌>]")}
        << QStringList{QStringLiteral("[<号牌>]=8")} << 0
        << QStringList{QStringLiteral("8 / [<号牌>]"), QStringLiteral("8")};
    // A second console line for the same name takes the next occurrence still unfilled, so 8 then
    // 9 fill the two placeholders left to right.
    QTest::newRow("a second line fills the second occurrence")
        << QStringList{QStringLiteral("[<号牌>] [<号牌>]")}
        << QStringList{QStringLiteral("[<号牌>]=8"), QStringLiteral("[<号牌>]=9")} << 0
        << QStringList{QStringLiteral("8 9")};
    // The console's increment takes the first [<增价幅度>] and is used exactly as sent, trailing space
    // included; the lot's step 0.5 fills the second with four decimals and 万元, and the start price
    // 100 becomes 100.0000万元.
    QTest::newRow("console increment first, the lot's second")
        << QStringList{QStringLiteral("[<增价幅度>]|[<增价幅度>]|[<起始价>]")}
        << QStringList{QStringLiteral("[<增价幅度>]=2、5、8 ")} << 0
        << QStringList{QStringLiteral("2、5、8 |0.5000万元|100.0000万元")};
    // Money unit 1 shows the lot in yuan with two decimals: start 100 becomes 1000000.00元 and step
    // 0.5 becomes 5000.00元, i.e. both are multiplied by 10000.
    QTest::newRow("lot in yuan")
        << QStringList{QStringLiteral("[<起始价>] [<增价幅度>]")} << QStringList{} << 1
        << QStringList{QStringLiteral("1000000.00元 5000.00元")};
    // With no lot found, both money placeholders still get filled, with zero in the 万元 form,
    // rather than being left as placeholders.
    QTest::newRow("no lot: zero in 万元")
        << QStringList{QStringLiteral("[<起始价>] [<增价幅度>]")} << QStringList{} << -1
        << QStringList{QStringLiteral("0.0000万元 0.0000万元")};
    // [<竟价单位>] is filled with the lot's unit word, 万元 for unit 0, while the console's own amounts
    // are inserted exactly as sent, with no unit added.
    QTest::newRow("unit beside the console's amounts, lot in 万元")
        << QStringList{QStringLiteral("当前价（[<竟价单位>]）：[<总价>]"), QStringLiteral("起拍价：[<起拍价>][<竟价单位>]")}
        << QStringList{QStringLiteral("[<总价>]=1.2000"), QStringLiteral("[<起拍价>]=1.0000")} << 0
        << QStringList{QStringLiteral("当前价（万元）：1.2000"), QStringLiteral("起拍价：1.0000万元")};
    QTest::newRow("unit beside the console's amounts, lot in yuan")
        << QStringList{QStringLiteral("成交价：[<成交价>][<竟价单位>]")} << QStringList{QStringLiteral("[<成交价>]=23000.00")}
        << 1 << QStringList{QStringLiteral("成交价：23000.00元")};
    // Console first, attribute second: the console's 1 takes the first [<面积>], the lot attribute
    // 300 with its unit 平方米 the second, and the third stays as it is because both sources are used
    // up.
    QTest::newRow("attribute with unit; console line wins")
        << QStringList{QStringLiteral("[<面积>] [<面积>] [<面积>]")} << QStringList{QStringLiteral("[<面积>]=1")} << 0
        << QStringList{QStringLiteral("1 300平方米 [<面积>]")};
    // A line with no = is ignored, the value is everything after the first =, so "瓷=瓶" is kept
    // whole, and an unknown placeholder is left in the text.
    QTest::newRow("line without = and unknown placeholder")
        << QStringList{QStringLiteral("[<拍品名称>] [<其他>]")}
        << QStringList{QStringLiteral("[<拍品名称>]"), QStringLiteral("[<拍品名称>]=瓷=瓶")} << 0
        << QStringList{QStringLiteral("瓷=瓶 [<其他>]")};
}

void TestDisplayFill::sourcesInOrder()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, paras);
    QFETCH(int, moneyUnit);
    QFETCH(QStringList, expected);
    QList<TDisplayText> items = itemsOf(texts);
    // A copy, because ApplyLotAttributes appends the attributes to the list, which is checked
    // after the fill.
    QStringList listPara = paras;
    // The call order sets the priority: console values claim occurrences first, then attributes,
    // then the lot's start price and step take whatever is left.
    DisplayFill::ApplyConsoleValues(items, listPara);
    DisplayFill::ApplyLotAttributes(items, {{QStringLiteral("面积"), QStringLiteral("300"), QStringLiteral("平方米")}},
                                    listPara);
    TLotMoney money;
    // For -1 the TLotMoney is left as constructed, which is the no-lot case of the table.
    if (moneyUnit >= 0) {
        money.Found = true;
        money.MoneyUnit = moneyUnit;
        money.MoneyStart = 100;
        money.MoneyStep = 0.5;   // a whole-number increment would hide its decimals
    }
    DisplayFill::ApplyStartAndStep(items, money);
    QCOMPARE(textsOf(items), expected);
    // The attributes are offered to the calculated values without their unit.
    QCOMPARE(listPara.last(), QStringLiteral("[<面积>]=300"));
}

// The main picture placeholder is reported back to the caller rather than written into any text.
void TestDisplayFill::mainPictureIsNotText()
{
    QList<TDisplayText> items = itemsOf({QStringLiteral("[<MainMapFile>]")});
    // Of two picture lines only the first is returned.
    const auto first = DisplayFill::ApplyConsoleValues(
        items, {QStringLiteral("[<MainMapFile>]=/p/a.jpg"), QStringLiteral("[<MainMapFile>]=/p/b.jpg")});
    QCOMPARE(first, std::optional<QString>(QStringLiteral("/p/a.jpg")));
    QCOMPARE(items.first().Text, QStringLiteral("[<MainMapFile>]"));
    // No picture line gives nullopt, while an empty picture value gives an engaged optional
    // holding an empty string, so the two cases stay distinguishable.
    QCOMPARE(DisplayFill::ApplyConsoleValues(items, {QStringLiteral("[<号牌>]=1")}), std::nullopt);
    QCOMPARE(DisplayFill::ApplyConsoleValues(items, {QStringLiteral("[<MainMapFile>]=")}),
             std::optional<QString>(QString()));
}

void TestDisplayFill::calculatedValues()
{
    // Each row is name, type, format, unit and expression; the rows of type 1 are shown as numbers
    // in their format with their unit appended.
    const QList<TCalcFieldRow> rows = {
        {QStringLiteral("佣金"), 1, QStringLiteral("0.00"), QStringLiteral("元"), QStringLiteral("[<总价>]*[<费率>]")},
        {QStringLiteral("说明"), 0, QString(), QString(), QStringLiteral("'x'")},
        {QStringLiteral("未用"), 0, QString(), QString(), QStringLiteral("1")},
        {QStringLiteral("坏数"), 1, QStringLiteral("0"), QString(), QStringLiteral("'abc'")},
        {QStringLiteral("之后"), 0, QString(), QString(), QStringLiteral("2")},
    };
    QList<TDisplayText> items = itemsOf({QStringLiteral("[<佣金>] 说明 [<坏数>] [<之后>]")});
    QStringList seen;
    // The evaluator records every expression it is handed and answers 1.005 for the product, "abc"
    // for 'abc' and "z" for anything else.
    DisplayFill::ApplyCalcValues(items, rows, {QStringLiteral("[<总价>]=12.5"), QStringLiteral("[<费率>]=  ")},
                                 [&](const QString& expr) {
                                     seen << expr;
                                     if (expr.contains(u'*'))
                                         return QStringLiteral("1.005");
                                     return expr == u"'abc'" ? QStringLiteral("abc") : QStringLiteral("z");
                                 });
    // A blank value becomes 0; the bare name "说明" is evaluated though nothing is replaced; a
    // number that is not one shows 0 in its format and the values after it are still filled.
    // The values reach the statement as parameters only.
    QCOMPARE(seen.size(), 4);
    // Compiling the first expression received yields a statement with two parameters, 12.5 from 总价
    // and 0 from the blank 费率, and no literal values.
    const auto first = CalcExpr::Compile(seen.at(0));
    QVERIFY(first);
    QCOMPARE(first->sql, QStringLiteral("Select ?*?"));
    QCOMPARE(first->params, (QVariantList{12.5, 0LL}));
    QCOMPARE(seen.mid(1), (QStringList{QStringLiteral("'x'"), QStringLiteral("'abc'"), QStringLiteral("2")}));
    // Traced: 1.005 in format 0.00 becomes 1.01元; 说明 is bare text and stays; "abc" is not a
    // number, so it shows 0 in format 0; 之后 gets z.
    QCOMPARE(items.first().Text, QStringLiteral("1.01元 说明 0 z"));
}

// TDisplayContent keeps the template and the lot's attributes between fills, and its read counters
// show when either was fetched again.
void TestDisplayFill::keptUntilTemplateOrLotChanges()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const int model = app.insert(QStringLiteral("insert into TFaceModel (ModelName) values ('竞价')")).toInt();
    TDisplayText price = TDisplayText::NewItem(0, 0);
    price.Text = QStringLiteral("[<总价>] [<面积>] [<起始价>]");
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(model), {price}));
    const int lot1 = app.insert(QStringLiteral("insert into TRes (PubID, ResCode, MoneyStart) values (1, 'L1', 10)")).toInt();
    const int lot2 = app.insert(QStringLiteral("insert into TRes (PubID, ResCode, MoneyStart) values (1, 'L2', 20)")).toInt();
    // Only the first lot has the 面积 attribute, so a change of lot must drop it.
    app.insert(QStringLiteral("insert into TResPara (ResID, ParaName, ParaValue, Unit) values (?, '面积', '5', '亩')"), {lot1});

    TDisplayContent c;
    // Template is asked for before every fill, as the display does on each bid; the counters show
    // whether that actually rereads anything.
    auto show = [&](int lot, const QString& total) {
        c.Template(app.dm(), model);
        return textsOf(c.Fill(app.dm(), lot, {QStringLiteral("[<总价>]=") + total}).Items);
    };
    // Lot 1 is filled as 11 from the console, 5亩 from the attribute with its unit, and start 10 in
    // 万元.
    QCOMPARE(show(lot1, QStringLiteral("11")), QStringList{QStringLiteral("11 5亩 10.0000万元")});
    QCOMPARE(show(lot1, QStringLiteral("12")), QStringList{QStringLiteral("12 5亩 10.0000万元")});
    QCOMPARE(c.TemplateReads(), 1);
    QCOMPARE(c.LotReads(), 1);
    // The kept template is never filled in place: the next bid starts from the placeholders.
    QCOMPARE(c.Template(app.dm(), model).Items.first().Text, price.Text);

    // Switching lots rereads the lot, and lot 2 has no 面积 attribute, so that placeholder stays;
    // the template is still not reread.
    QCOMPARE(show(lot2, QStringLiteral("21")), QStringList{QStringLiteral("21 [<面积>] 20.0000万元")});
    QCOMPARE(c.LotReads(), 2);
    QCOMPARE(c.TemplateReads(), 1);

    // A start price changed during the lot reaches the room at the next update; a price row that
    // cannot be read then keeps the last one shown.
    QVERIFY(app.exec(QStringLiteral("update TRes set MoneyStart=18 where ID=?"), {lot2}));
    // The start price is fetched on every fill without counting as a lot read, so the change to 18
    // shows at once.
    QCOMPARE(show(lot2, QStringLiteral("21")), QStringList{QStringLiteral("21 [<面积>] 18.0000万元")});
    app.dm().SetFailPattern(QStringLiteral("from TRes"));
    QCOMPARE(show(lot2, QStringLiteral("21")), QStringList{QStringLiteral("21 [<面积>] 18.0000万元")});
    app.dm().SetFailPattern(QString());
    // Neither the price refetch nor the failed one counts as a lot read.
    QCOMPARE(c.LotReads(), 2);

    // Rewriting the template file, now with two items, is noticed at the next Template call: it is
    // read again, while the lot is not.
    price.Text = QStringLiteral("新 [<总价>]");
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(model), {price, price}));
    QCOMPARE(show(lot2, QStringLiteral("22")), (QStringList{QStringLiteral("新 22"), QStringLiteral("新 22")}));
    QCOMPARE(c.TemplateReads(), 2);
    QCOMPARE(c.LotReads(), 2);
}

void TestDisplayFill::unreadSourceIsReadAgain()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const int model = app.insert(QStringLiteral("insert into TFaceModel (ModelName) values ('竞价')")).toInt();
    TDisplayText t = TDisplayText::NewItem(0, 0);
    t.Text = QStringLiteral("[<面积>]");
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(model), {t}));
    const int lot = app.insert(QStringLiteral("insert into TRes (PubID, ResCode) values (1, 'L1')")).toInt();
    app.insert(QStringLiteral("insert into TResPara (ResID, ParaName, ParaValue, Unit) values (?, '面积', '5', '亩')"), {lot});

    TDisplayContent c;
    c.Template(app.dm(), model);
    app.dm().SetFailPattern(QStringLiteral("TResPara"));
    // A failed attribute read leaves the placeholder and is not kept as an empty result: the next
    // fill reads it again and shows 5亩.
    QCOMPARE(textsOf(c.Fill(app.dm(), lot, {}).Items), QStringList{QStringLiteral("[<面积>]")});
    app.dm().SetFailPattern(QString());
    QCOMPARE(textsOf(c.Fill(app.dm(), lot, {}).Items), QStringList{QStringLiteral("5亩")});

    // A template whose row cannot be read is tried again at the next update.
    app.dm().SetFailPattern(QStringLiteral("TFaceModel"));
    // Forget drops the kept template so that the next Template call reads the row again, this time
    // while it fails.
    c.Forget();
    QVERIFY(!c.Template(app.dm(), model).RowRead);
    app.dm().SetFailPattern(QString());
    // A template row that failed to read is read again on the next call rather than being kept as
    // failed.
    QVERIFY(c.Template(app.dm(), model).RowRead);
}

void TestDisplayFill::calculatedValueEvaluatedByTheDatabase()
{
    TestAppDir app;
    QVERIFY(app.ok());
    const int model = app.insert(QStringLiteral("insert into TFaceModel (ModelName) values ('竞价')")).toInt();
    TDisplayText t = TDisplayText::NewItem(0, 0);
    t.Text = QStringLiteral("[<美元价>] [<错式>]");
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(model), {t}));
    app.insert(QStringLiteral("insert into TCalcField (PropertyName, PropertyType, FormatStr, Unit, CalcStr) "
                              "values ('美元价', 1, '0.00', '美元', '[<总价>]*10000/680*100')"));
    app.insert(QStringLiteral("insert into TCalcField (PropertyName, PropertyType, FormatStr, Unit, CalcStr) "
                              "values ('错式', 0, '', '', 'no such thing(')"));
    TDisplayContent c;
    c.Template(app.dm(), model);
    // 5.2*10000/680*100 gives 7647.0588…, shown as 7647.06美元 in format 0.00; the expression that
    // does not parse shows 0 and does not stop the fill. Lot 0 stands for no lot.
    QCOMPARE(textsOf(c.Fill(app.dm(), 0, {QStringLiteral("[<总价>]=5.2")}).Items),
             QStringList{QStringLiteral("7647.06美元 0")});
}

void TestDisplayFill::staleTemporaryFilesRemoved()
{
    TestAppDir app;
    QVERIFY(app.ok());
    QDir work(app.file(QStringLiteral("DisplayWork")));
    QVERIFY(work.mkpath(QStringLiteral(".")));
    // Removed: a known handoff file name followed by a dot and exactly six letters or digits.
    const QStringList stale = {QStringLiteral("Paras.txt.a1B2c3"), QStringLiteral("ModelID.txt.XyZ789"),
                               QStringLiteral("PMCG.txt.000000"), QStringLiteral("HPSelected.txt.qwErty")};
    // Kept: the bare files, a three-letter suffix, a suffix with a dash, an unknown base name and
    // a seven-character suffix.
    const QStringList kept = {QStringLiteral("Paras.txt"), QStringLiteral("ModelID.txt"),
                              QStringLiteral("Paras.txt.bak"), QStringLiteral("Paras.txt.abc-12"),
                              QStringLiteral("notes.txt.a1B2c3"), QStringLiteral("Paras.txt.a1B2c3d")};
    for (const QString& name : stale + kept) {
        QFile f(work.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\r\n");
    }
    // The return value is the number of files removed, here the four stale ones.
    QCOMPARE(Handoff::RemoveStaleTemporaries(), int(stale.size()));
    QStringList left = work.entryList(QDir::Files);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    QCOMPARE(left, expected);

    // What a writer killed before its rename leaves: a temporary file made the writer's way.
    QTemporaryFile cut(Handoff::FilePath(Handoff::ParasFile) + QStringLiteral(".XXXXXX"));
    // Without this the QTemporaryFile destructor would delete the file itself, and the test could
    // not show that RemoveStaleTemporaries is what removes it.
    cut.setAutoRemove(false);
    QVERIFY(cut.open());
    cut.close();
    QVERIFY(QFile::exists(cut.fileName()));
    QCOMPARE(Handoff::RemoveStaleTemporaries(), 1);
    QVERIFY(!QFile::exists(cut.fileName()));
}

QTEST_GUILESS_MAIN(TestDisplayFill)
#include "test_displayfill.moc"
