// Filling templates, picking them and keeping the generated files: no window involved.

#include "coretestsupport.h"
#include "generateddoc.h"
#include "placeholderfill.h"
#include "wordmodelstore.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

// Registers TDocTokens with Qt's meta-type system, so QTest::addColumn<TDocTokens> and QFETCH can
// carry whole token lists as a data column.
Q_DECLARE_METATYPE(TDocTokens)

namespace {

// Builds a token from a bare name through PlaceholderOf, so every test spells only the name and
// the bracket form is produced in one place.
TDocToken tok(const QString& name, const QString& value)
{
    return {PlaceholderOf(name), value};
}

// Serialises HTML with RichDocIO::Write, giving the same kind of bytes that WordModelStore keeps
// in ModelContent and that GeneratedDoc reads back.
QByteArray templateBytes(const QString& html)
{
    RichDoc doc;
    doc.html = html;
    return RichDocIO::Write(doc);
}

// The plain text of every block, table cells included, one line each.
QString blockText(const QTextDocument& doc)
{
    QStringList lines;
    // Table cells are blocks in the document's flat block list, so walking begin() to next()
    // reaches them too.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << b.text();
    // Joining with '\n' lets a multi-paragraph text given to setPlainText compare equal to the
    // original string.
    return lines.join(u'\n');
}

} // namespace

// The slots fall into three groups: filling placeholders in a QTextDocument, picking and storing
// templates in TWordModel, and the per-kind files of generated documents.
class TestDocFill : public QObject {
    Q_OBJECT
private slots:
    void fillPlainText_data();
    void fillPlainText();
    void valueTakesFirstCharacterFormat();
    void placeholderInTableCell();

    void pickOffersFittingEnabledTemplates_data();
    void pickOffersFittingEnabledTemplates();
    void templateRowsRoundTrip();

    void documentFilesByKind();
    void generateFillsTemplateAndSaves();
    void failedSaveLeavesNoFile();
};

void TestDocFill::fillPlainText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TDocTokens>("tokens");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("replaced");

    // Twelve copies of one placeholder; the row expects all 12 to be replaced and counted, so the
    // fill must not stop after a fixed number of matches.
    const QString twelve = QStringLiteral("[<号牌>]").repeated(12);
    QTest::newRow("every occurrence, not only ten")
        << twelve << TDocTokens{tok(QStringLiteral("号牌"), QStringLiteral("7"))} << QStringLiteral("7").repeated(12)
        << 12;
    // An empty value becomes a single space, so "甲[<监督人>]乙[<监督人>]" gives "甲 乙 " and still counts
    // 2.
    QTest::newRow("empty value is one blank")
        << QStringLiteral("甲[<监督人>]乙[<监督人>]") << TDocTokens{tok(QStringLiteral("监督人"), QString())}
        << QStringLiteral("甲 乙 ") << 2;
    // Two tokens with the same name: the first one's value is used everywhere, and the count is of
    // occurrences (2), not of tokens.
    QTest::newRow("duplicate lines, first wins")
        << QStringLiteral("[<数量>]/[<数量>]")
        << TDocTokens{tok(QStringLiteral("数量"), QStringLiteral("2.0000")), tok(QStringLiteral("数量"), QStringLiteral("9"))}
        << QStringLiteral("2.0000/2.0000") << 2;
    // Latin letters in names match without regard to case: the token "LotNo" replaces both
    // "[<lotNo>]" and "[<LOTNO>]".
    QTest::newRow("Latin letters without regard to case")
        << QStringLiteral("No. [<lotNo>] and [<LOTNO>]") << TDocTokens{tok(QStringLiteral("LotNo"), QStringLiteral("A-1"))}
        << QStringLiteral("No. A-1 and A-1") << 2;
    // Filling is a single pass over the template text: the "[<竞得人>]" brought in by the 提供方 value
    // stays literal, although a 竞得人 token comes next.
    QTest::newRow("value holding a placeholder is not expanded")
        << QStringLiteral("[<提供方>]|[<竞得人>]")
        << TDocTokens{tok(QStringLiteral("提供方"), QStringLiteral("[<竞得人>]")), tok(QStringLiteral("竞得人"), QStringLiteral("张三"))}
        << QStringLiteral("[<竞得人>]|张三") << 2;
    // A value that contains its own placeholder must not loop; each of the two occurrences is
    // replaced exactly once.
    QTest::newRow("value holding its own placeholder")
        << QStringLiteral("[<a>] [<a>]") << TDocTokens{tok(QStringLiteral("a"), QStringLiteral("x[<a>]"))}
        << QStringLiteral("x[<a>] x[<a>]") << 2;
    // '=' is an ordinary character of a name, in the name and in the value alike.
    QTest::newRow("name containing =")
        << QStringLiteral("面积：[<面积=亩>]") << TDocTokens{tok(QStringLiteral("面积=亩"), QStringLiteral("12=3"))}
        << QStringLiteral("面积：12=3") << 1;
    // The value goes in as plain text, so its tags and entity show literally and are not parsed as
    // HTML.
    QTest::newRow("markup in a value stays text")
        << QStringLiteral("[<拍品名称>]") << TDocTokens{tok(QStringLiteral("拍品名称"), QStringLiteral("<b>A&amp;B</b>"))}
        << QStringLiteral("<b>A&amp;B</b>") << 1;
    // Adjacent placeholders are each replaced; "[<c>]" has no token and "[<a" has no closing ">]",
    // so both stay and are not counted, giving 2.
    QTest::newRow("placeholders side by side, unknown and broken ones stay")
        << QStringLiteral("[<a>][<b>][<c>] [<a")
        << TDocTokens{tok(QStringLiteral("a"), QStringLiteral("1")), tok(QStringLiteral("b"), QStringLiteral("2"))}
        << QStringLiteral("12[<c>] [<a") << 2;
    // Matches are found inside running text and in every paragraph, each paragraph being its own
    // block.
    QTest::newRow("inside a word, in several paragraphs")
        << QStringLiteral("买受人[<竞得人>]先生\n[<竞得人>]") << TDocTokens{tok(QStringLiteral("竞得人"), QStringLiteral("王五"))}
        << QStringLiteral("买受人王五先生\n王五") << 2;
}

void TestDocFill::fillPlainText()
{
    QFETCH(QString, text);
    QFETCH(TDocTokens, tokens);
    QFETCH(QString, expected);
    QFETCH(int, replaced);
    QTextDocument doc;
    doc.setPlainText(text);
    // The return value of FillPlaceholders is the number of placeholders replaced.
    QCOMPARE(FillPlaceholders(doc, tokens), replaced);
    QCOMPARE(blockText(doc), expected);
}

void TestDocFill::valueTakesFirstCharacterFormat()
{
    // "[<" in red 20 pt italics, the rest bold: the value comes out red, 20 pt, italic, not bold.
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("买方："));
    QTextCharFormat first;
    first.setForeground(Qt::red);
    first.setFontPointSize(20);
    first.setFontItalic(true);
    c.insertText(QStringLiteral("[<"), first);
    QTextCharFormat rest;
    rest.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("竞得人>]"), rest);
    c.insertText(QStringLiteral("。"), QTextCharFormat());

    // ReplaceAValueExd replaces one exact placeholder string and returns how many it replaced,
    // here 1.
    QCOMPARE(ReplaceAValueExd(doc, QStringLiteral("[<竞得人>]"), QStringLiteral("赵六")), 1);
    QCOMPARE(doc.toPlainText(), QStringLiteral("买方：赵六。"));
    // "买方：" occupies positions 0 to 2, so "赵六" sits at 3 and 4; a cursor's charFormat reports the
    // character before its position, so positions 4 and 5 check both value characters.
    for (int pos = 4; pos <= 5; ++pos) {   // the format left of each value character
        QTextCursor at(&doc);
        at.setPosition(pos);
        const QTextCharFormat f = at.charFormat();
        QCOMPARE(f.foreground().color(), QColor(Qt::red));
        QCOMPARE(f.fontPointSize(), 20.0);
        QVERIFY(f.fontItalic());
        // The bold of the rest of the placeholder is dropped; only the format of its first
        // character carries over.
        QVERIFY(f.fontWeight() != QFont::Bold);
    }
    QTextCursor after(&doc);
    // Position 6 reads "。" at 5, which was inserted with an empty format.
    after.setPosition(6);
    QVERIFY(!after.charFormat().fontItalic());   // the text behind keeps its own format
}

void TestDocFill::placeholderInTableCell()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("[<公告号>]"));
    // insertTable puts the table after the block holding the first placeholder; each cell has its
    // own blocks.
    QTextTable* table = c.insertTable(2, 2);
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("编号[<公告号>]"));
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("[<拍品编码>]"));

    // One call reaches the text before the table and the text inside the cells, including a
    // placeholder after other text in a cell.
    FillPlaceholders(doc, {tok(QStringLiteral("公告号"), QStringLiteral("GG-1")),
                           tok(QStringLiteral("拍品编码"), QStringLiteral("P-9"))});
    QCOMPARE(doc.begin().text(), QStringLiteral("GG-1"));
    QCOMPARE(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("编号GG-1"));
    QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("P-9"));
}

void TestDocFill::pickOffersFittingEnabledTemplates_data()
{
    QTest::addColumn<int>("resType");
    QTest::addColumn<int>("useType");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("decision");

    // ResType 3, UseType 1: the enabled 房产成交 (ResType 3) and 通用成交 (ResType 13) both fit, and
    // 停用房产成交 is dropped for NowUse 0, so two rows mean Choose.
    QTest::newRow("own type and every type") << 3 << 1 << QStringList{"房产成交", "通用成交"}
                                             << int(TWordModelPick::Choose);
    // ResType 7 has no template of its own, so only the ResType 13 row fits; a single row is Lone.
    QTest::newRow("type 13 alone is taken without asking") << 7 << 1 << QStringList{"通用成交"}
                                                            << int(TWordModelPick::Lone);
    // UseType 0 filters by use too: 通用成交 has UseType 1, so only 房产报价 remains.
    QTest::newRow("lone template of the type") << 3 << 0 << QStringList{"房产报价"} << int(TWordModelPick::Lone);
    // For UseType 2 only 停用通用资格 matches, and it is disabled, so the list is empty and the decision
    // is None.
    QTest::newRow("nothing fits: cancelled") << 3 << 2 << QStringList{} << int(TWordModelPick::None);
}

void TestDocFill::pickOffersFittingEnabledTemplates()
{
    QFETCH(int, resType);
    QFETCH(int, useType);
    QFETCH(QStringList, names);
    QFETCH(int, decision);
    TestAppDir app;
    QVERIFY(app.ok());
    // Parameters bind in column order: name, UseType, ResType, NowUse.
    const QString ins = QStringLiteral("insert into TWordModel (ModelName, UseType, ResType, NowUse) values (?,?,?,?)");
    QVERIFY(app.exec(ins, {QStringLiteral("房产成交"), 1, 3, 1}));
    QVERIFY(app.exec(ins, {QStringLiteral("通用成交"), 1, 13, 1}));
    QVERIFY(app.exec(ins, {QStringLiteral("停用房产成交"), 1, 3, 0}));
    QVERIFY(app.exec(ins, {QStringLiteral("停用通用资格"), 2, 13, 0}));
    QVERIFY(app.exec(ins, {QStringLiteral("房产报价"), 0, 3, 1}));
    // 商铺成交 (ResType 4) fits none of the rows tried here, yet it still counts in the unfiltered
    // list below.
    QVERIFY(app.exec(ins, {QStringLiteral("商铺成交"), 1, 4, 1}));

    Result<TRowSet> rows = WordModelStore::ReadPickList(app.dm(), resType, useType);
    QVERIFY2(rows, qPrintable(rows.error()));
    QStringList got;
    for (int r = 0; r < rows->rows.size(); ++r)
        got << rows->value(r, QStringLiteral("ModelName")).toString();
    // Both lists are sorted because the test does not fix the order ReadPickList returns.
    got.sort();
    names.sort();
    QCOMPARE(got, names);
    // DecidePick works only from the rows it is given: two rows here give Choose, one gives Lone,
    // none gives None.
    QCOMPARE(int(WordModelStore::DecidePick(*rows)), decision);

    // Management shows every template, the disabled ones too.
    Result<TRowSet> all = WordModelStore::ReadList(app.dm());
    QVERIFY(all);
    QCOMPARE(all->rows.size(), 6);
}

void TestDocFill::templateRowsRoundTrip()
{
    TestAppDir app;
    QVERIFY(app.ok());
    TWordModelRow row;
    row.ModelName = QStringLiteral("成交确认书A");
    row.UseType = 1;
    row.ResType = 13;
    // Inside HTML the angle brackets are escaped, so the placeholder is stored as "[&lt;竞得人&gt;]".
    row.ModelContent = templateBytes(QStringLiteral("<p>竞得人：[&lt;竞得人&gt;]</p>"));
    // A row without an ID is inserted, and Save returns the new ID.
    Result<int> id = WordModelStore::Save(app.dm(), row);
    QVERIFY2(id, qPrintable(id.error()));

    // With ID set, Save updates that row: it returns the same ID and the table still holds one
    // row.
    row.ID = *id;
    row.ModelName = QStringLiteral("成交确认书B");
    row.NowUse = 0;
    Result<int> again = WordModelStore::Save(app.dm(), row);
    QVERIFY(again);
    QCOMPARE(*again, *id);
    QCOMPARE(app.count(QStringLiteral("TWordModel")), 1);

    Result<TWordModelRow> read = WordModelStore::Read(app.dm(), *id);
    QVERIFY(read && read->Found);
    QCOMPARE(read->ModelName, QStringLiteral("成交确认书B"));
    QCOMPARE(read->NowUse, 0);
    QCOMPARE(read->ModelContent, row.ModelContent);
    Result<RichDoc> doc = WordModelStore::ReadDocument(app.dm(), *id);
    QVERIFY(doc);
    // ReadDocument decodes ModelContent into a RichDoc whose html still holds the escaped
    // placeholder.
    QVERIFY(doc->html.contains(QStringLiteral("[&lt;竞得人&gt;]")));

    // Empty content is an empty template; content of another program is refused with a reason.
    const QVariant bare = app.insert(QStringLiteral("insert into TWordModel (ModelName) values ('空')"));
    Result<RichDoc> empty = WordModelStore::ReadDocument(app.dm(), bare.toInt());
    // Empty content reads as an empty document, not as a failure.
    QVERIFY(empty && empty->isEmpty());
    // These bytes are not in RichDocIO's own format, so ReadDocument fails, and its error is
    // exactly the OtherFormat status message.
    QVERIFY(app.exec(QStringLiteral("update TWordModel set ModelContent=? where ID=?"),
                     {QByteArray("-8\x01RVF old content"), bare}));
    Result<RichDoc> foreign = WordModelStore::ReadDocument(app.dm(), bare.toInt());
    QVERIFY(!foreign);
    QCOMPARE(foreign.error(), RichDocIO::StatusMessage(RichDocStatus::OtherFormat));

    // After Delete, Read still succeeds but reports Found false.
    QVERIFY(WordModelStore::Delete(app.dm(), *id));
    QVERIFY(!WordModelStore::Read(app.dm(), *id)->Found);

    // With a fail pattern on the table name, both a read and a save return failures, so a database
    // error is never mistaken for an empty pick list.
    app.dm().SetFailPattern(QStringLiteral("TWordModel"));
    QVERIFY(!WordModelStore::ReadPickList(app.dm(), 0, 0));
    QVERIFY(!WordModelStore::Save(app.dm(), row));
}

void TestDocFill::documentFilesByKind()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // Each kind keeps its files in its own folder under DB, named by ID with the ".RVF" extension;
    // SaleEnsure uses SaleEnDoc and RegisterNotice uses RegisterEnDoc.
    QCOMPARE(GeneratedDoc::FileName(TDocKind::HighPrice, 4), app.file(QStringLiteral("DB/HighPriceDoc/4.RVF")));
    QCOMPARE(GeneratedDoc::FileName(TDocKind::SaleEnsure, 5), app.file(QStringLiteral("DB/SaleEnDoc/5.RVF")));
    QCOMPARE(GeneratedDoc::FileName(TDocKind::RegisterNotice, 6), app.file(QStringLiteral("DB/RegisterEnDoc/6.RVF")));
    QCOMPARE(GeneratedDoc::FileName(TDocKind::ServerCust, 7), app.file(QStringLiteral("DB/ServerCustDoc/7.RVF")));

    // With no stored file, the third argument decides: true generates, false does not.
    QVERIFY(GeneratedDoc::GeneratesOnOpen(TDocKind::SaleEnsure, 5, true));
    QVERIFY(!GeneratedDoc::GeneratesOnOpen(TDocKind::SaleEnsure, 5, false));
    RichDoc doc;
    doc.html = QStringLiteral("<p>已保存</p>");
    QVERIFY(GeneratedDoc::Save(TDocKind::SaleEnsure, 5, doc));
    QVERIFY(!GeneratedDoc::GeneratesOnOpen(TDocKind::SaleEnsure, 5, true));   // a stored file is never regenerated
    QVERIFY(GeneratedDoc::GeneratesOnOpen(TDocKind::ServerCust, 5, true));    // each kind has its own file
    RichDoc back;
    QCOMPARE(GeneratedDoc::Load(TDocKind::SaleEnsure, 5, back), RichDocStatus::Ok);
    QCOMPARE(back.html, doc.html);
    // Nothing was saved for HighPrice with ID 5, so Load reports Missing.
    QCOMPARE(GeneratedDoc::Load(TDocKind::HighPrice, 5, back), RichDocStatus::Missing);
}

void TestDocFill::generateFillsTemplateAndSaves()
{
    TestAppDir app;
    QVERIFY(app.ok());
    TWordModelRow row;
    row.ModelName = QStringLiteral("报价");
    RichDoc tpl;
    tpl.html = QStringLiteral("<p>最高应价人：<b>[&lt;最高应价人&gt;]</b>，号牌[&lt;号牌&gt;]</p>");
    tpl.page.landscape = true;
    row.ModelContent = RichDocIO::Write(tpl);
    const int id = *WordModelStore::Save(app.dm(), row);

    // Generate reads the template by ID and fills it with the given tokens; the empty 最高应价人 value
    // becomes one blank.
    Result<RichDoc> filled = GeneratedDoc::Generate(
        app.dm(), id, {tok(QStringLiteral("号牌"), QStringLiteral("18")), tok(QStringLiteral("最高应价人"), QString())});
    QVERIFY2(filled, qPrintable(filled.error()));
    QVERIFY(filled->page.landscape);   // the template's page goes with the document
    QTextDocument doc;
    RichDocIO::ToTextDocument(*filled, doc);
    // "最高应价人：" takes positions 0 to 5, so the blank is at 6, and a cursor at 7 reads its format.
    QCOMPARE(doc.toPlainText(), QStringLiteral("最高应价人： ，号牌18"));
    QTextCursor value(&doc);
    value.setPosition(7);
    QCOMPARE(value.charFormat().fontWeight(), int(QFont::Bold));   // the blank keeps the bold

    // A save and load round trip keeps the page setting and gives the same plain text after
    // conversion.
    QVERIFY(GeneratedDoc::Save(TDocKind::HighPrice, 3, *filled));
    RichDoc stored;
    QCOMPARE(GeneratedDoc::Load(TDocKind::HighPrice, 3, stored), RichDocStatus::Ok);
    QVERIFY(stored.page.landscape);
    QTextDocument shown;
    RichDocIO::ToTextDocument(stored, shown);
    QCOMPARE(shown.toPlainText(), doc.toPlainText());

    QVERIFY(WordModelStore::Delete(app.dm(), id));
    // Once its template is deleted, Generate for that ID fails.
    QVERIFY(!GeneratedDoc::Generate(app.dm(), id, {}));
}

void TestDocFill::failedSaveLeavesNoFile()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // The folder cannot be made where a file of its name stands.
    QVERIFY(QDir(app.path()).rmdir(QStringLiteral("DB/ServerCustDoc")));
    QFile blocker(app.file(QStringLiteral("DB/ServerCustDoc")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RichDoc doc;
    doc.html = QStringLiteral("<p>x</p>");
    // Save returns false and Exists confirms that no file was left behind.
    QVERIFY(!GeneratedDoc::Save(TDocKind::ServerCust, 9, doc));
    QVERIFY(!GeneratedDoc::Exists(TDocKind::ServerCust, 9));
}

int main(int argc, char** argv)
{
    // The format checks above read font properties, and Qt fonts need a QGuiApplication, so this
    // test builds one itself rather than using a GUI-less main.
    QGuiApplication app(argc, argv);
    TestDocFill t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_docfill.moc"
