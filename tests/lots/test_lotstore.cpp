// The lot record without a window: money units, the save checks in their order, the save of a
// lot with its attachment and attribute rows as one transaction, and the attribute and picture
// rules of the editor.
#include "coretestsupport.h"
#include "lotattributes.h"
#include "lotpicture.h"
#include "lotstore.h"
#include "calcexpr.h"
#include "formats.h"

#include <QImage>
#include <QtTest>

namespace {

// Creates an announcement whose title is its code and returns the new row ID.
int AddPub(TestAppDir& app, const QString& code)
{
    return app.insert("Insert into TPubMain (PubCode, PubTitle) values (?, ?)", {code, code}).toInt();
}

// includePic sets IncludePIC, which makes the main-picture check at step 12 apply to any lot using
// this template.
int AddModel(TestAppDir& app, int type, const QString& name, bool includePic = false)
{
    return app.insert("Insert into TFaceModel (ModelName, ModelType, IncludePIC) values (?, ?, ?)",
                      {name, type, includePic ? 1 : 0})
        .toInt();
}

// A lot that passes every check.
TLotRecord ValidLot(int pubId, int model)
{
    TLotRecord lot;
    lot.PubID = pubId;
    lot.PMSort = 1;
    lot.ResCode = "L-1";
    lot.ResName = "门面";
    lot.ResType = 3;
    lot.Qty = 1;
    lot.Unit = "套";
    lot.MoneyStart = 5;
    lot.MoneyStep = 0.1;
    // One template serves bidding, deal and no-sale, so the template checks at steps 9 to 11 all
    // pass.
    lot.JJModelID = lot.CJModelID = lot.LPModelID = model;
    return lot;
}

// Builds an attribute row as the editor keeps it; NoNull "0" makes it optional, so only
// requiredCheck switches the requirement on.
TResParaRow Para(const QString& name, const QString& type, const QString& value, const QString& format = {},
                 const QString& calc = {})
{
    TResParaRow p;
    p.ParaName = name;
    p.ParaType = type;
    p.ParaValue = value;
    p.FormatStr = format;
    p.CalcStr = calc;
    p.NoNull = "0";
    return p;
}

} // namespace

class TestLotStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void amountsFollowTheMoneyUnit_data();
    void amountsFollowTheMoneyUnit();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
    void duplicateCodeRefusedOwnCodePasses();
    void newLotTakesNextPositionAndTemplates();
    void mainPictureRequiredByTemplateAndExclusive();
    void saveStoresThreeTablesTogether();
    void failureAfterLotRowRollsBackEverything_data();
    void failureAfterLotRowRollsBackEverything();
    void updateKeepsPositionAndStatus();

    void floatFormat_data();
    void floatFormat();
    void formulasFollowEditedNumber();
    void requiredCheck();
    void templateKeepsValuesByName();
    void choiceList();
    void dateFormats_data();
    void dateFormats();
    void dateWithoutFormatReadsBack_data();
    void dateWithoutFormatReadsBack();

    void pictureFit_data();
    void pictureFit();
    void nameFromFile_data();
    void nameFromFile();
    void pictureBytesAreJpeg();

private:
    std::unique_ptr<TestAppDir> m_app;
};

void TestLotStore::init()
{
    // Each test function gets a fresh app directory and database, which cleanup drops again.
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
}

void TestLotStore::cleanup()
{
    // Clears any failure pattern a test left on the database before the directory goes.
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
}

void TestLotStore::amountsFollowTheMoneyUnit_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    // Unit 1 stores the typed yuan divided by 10000, so 50000 gives 5, 1000 gives 0.1 and 5 gives
    // 0.0005; unit 0 stores the typed number as is. The shown text differs per amount and unit: a
    // start in 元 gets two decimals, a step in 元 none, a start in 万元 four, and a reserve in 万元
    // keeps all five typed decimals.
    QTest::newRow("start in 元") << int(TLotAmount::MoneyStart) << 1 << 50000.0 << 5.0 << "50000.00";
    QTest::newRow("step in 元") << int(TLotAmount::MoneyStep) << 1 << 1000.0 << 0.1 << "1000";
    QTest::newRow("5 typed, then 元 chosen") << int(TLotAmount::MoneyStart) << 1 << 5.0 << 0.0005 << "5.00";
    QTest::newRow("start in 万元") << int(TLotAmount::MoneyStart) << 0 << 5.0 << 5.0 << "5.0000";
    QTest::newRow("reserve in 万元") << int(TLotAmount::MoneyLimit) << 0 << 1.23456 << 1.23456 << "1.23456";
    QTest::newRow("deposit in 元") << int(TLotAmount::ErnMoney) << 1 << 20000.0 << 2.0 << "20000.00";
}

void TestLotStore::amountsFollowTheMoneyUnit()
{
    QFETCH(int, amount);
    QFETCH(int, unit);
    QFETCH(double, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    // The stored values are compared after scaling by 10000 through WanToUnits rather than as raw
    // doubles, since results such as 1000/10000 are not exact in binary.
    const double s = AmountToStore(typed, unit);
    QCOMPARE(WanToUnits(s * 10000), WanToUnits(stored * 10000));
    // The shown text is produced from the stored value through AmountToShow, so this line also
    // checks the way back from storage.
    QCOMPARE(FormatFloat(AmountPattern(TLotAmount(amount), unit), AmountToShow(s, unit)), shown);
}

void TestLotStore::saveChecksInOrder_data()
{
    QTest::addColumn<QString>("broken");   // fields emptied, comma separated
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    // Each row empties its own field and the next check's field, so its expected step proves the
    // earlier check reports first. Step 0 with an empty message and TLotField::None means the lot
    // passes.
    QTest::newRow("fine") << "" << 0 << "" << int(TLotField::None);
    QTest::newRow("code and name: code first") << "code,name,type" << 1 << "请输入拍品编号！" << int(TLotField::ResCode);
    QTest::newRow("name") << "name,type" << 2 << "请输入拍品名称！" << int(TLotField::ResName);
    // The code DUP already exists, inserted by the test body. This check comes before the type
    // check and sets no focus field.
    QTest::newRow("duplicate before type") << "dup,type" << 3 << "编码为：DUP的拍品已经存在，请注意避免重复输入！" << int(TLotField::None);
    QTest::newRow("type") << "type,qty" << 4 << "请选择拍品类型！" << int(TLotField::ResType);
    QTest::newRow("qty") << "qty,unit" << 5 << "请输入拍品数量！" << int(TLotField::Qty);
    QTest::newRow("unit") << "unit,start" << 6 << "请选择或输入拍品单位！" << int(TLotField::Unit);
    QTest::newRow("start") << "start,step" << 7 << "请输入拍卖起始价！" << int(TLotField::MoneyStart);
    // A start of 0.4 yuan is stored as 0.00004 and is refused with the same message as an empty
    // start.
    QTest::newRow("start below one yuan") << "tinystart" << 7 << "请输入拍卖起始价！" << int(TLotField::MoneyStart);
    QTest::newRow("step") << "step,jj" << 8 << "请输入拍卖增价幅度！" << int(TLotField::MoneyStep);
    // The rows use both 0 and -1 as template IDs, and each counts as no template chosen.
    QTest::newRow("bidding template") << "jj,cj" << 9 << "请选择用于交易的竞价模板！" << int(TLotField::None);
    QTest::newRow("deal template") << "cj,lp" << 10 << "请选择用于成交的竞价模板！" << int(TLotField::None);
    QTest::newRow("no-sale template") << "lp,pic" << 11 << "请选择用于流拍的竞价模板！" << int(TLotField::None);
    // Only the template with IncludePIC triggers this check; every row passes one attachment that
    // is not the main picture, and it matters only here.
    QTest::newRow("main picture") << "pic" << 12
                                  << "您选择的竞价模板有拍品主图显示，但您没有在附件文件中选择图片作为主图！" << int(TLotField::None);
}

void TestLotStore::saveChecksInOrder()
{
    QFETCH(QString, broken);
    QFETCH(int, step);
    QFETCH(QString, message);
    QFETCH(int, focus);
    const int pub = AddPub(*m_app, "P1");
    const int plain = AddModel(*m_app, 5, "竞价");
    const int withPic = AddModel(*m_app, 5, "有主图", true);
    // This existing lot in the same announcement supplies the code the duplicate row collides
    // with.
    m_app->exec("Insert into TRes (PubID, PMSort, ResCode) values (?, 1, 'DUP')", {pub});
    TLotRecord lot = ValidLot(pub, plain);
    const QStringList parts = broken.split(',', Qt::SkipEmptyParts);
    if (parts.contains("code")) lot.ResCode.clear();
    if (parts.contains("name")) lot.ResName.clear();
    if (parts.contains("dup")) lot.ResCode = "DUP";
    if (parts.contains("type")) lot.ResType = -1;
    if (parts.contains("qty")) lot.Qty = 0;
    if (parts.contains("unit")) lot.Unit.clear();
    if (parts.contains("start")) lot.MoneyStart = 0;
    if (parts.contains("tinystart")) lot.MoneyStart = AmountToStore(0.4, 1);
    if (parts.contains("step")) lot.MoneyStep = 0;
    if (parts.contains("jj")) lot.JJModelID = 0;
    if (parts.contains("cj")) lot.CJModelID = -1;
    if (parts.contains("lp")) lot.LPModelID = 0;
    if (parts.contains("pic")) lot.JJModelID = withPic;

    TResFJRow notMain;
    notMain.FileName = "a.JPG";
    // A failed Result means CheckLot could not run; a problem it finds comes back as a value with
    // step, message and focus.
    Result<TLotProblem> p = CheckLot(m_app->dm(), lot, {notMain});
    QVERIFY2(p, qPrintable(p.error()));
    QCOMPARE(p->step, step);
    QCOMPARE(p->message, message);
    QCOMPARE(int(p->focus), focus);
}

void TestLotStore::duplicateCodeRefusedOwnCodePasses()
{
    const int p1 = AddPub(*m_app, "P1");
    const int p2 = AddPub(*m_app, "P2");
    const int model = AddModel(*m_app, 5, "竞价");
    // Save returns the lot with its new ID in first->lot, which the last check reuses.
    Result<LotStore::TStoredLot> first = LotStore::Save(m_app->dm(), ValidLot(p1, model), {}, {}, {});
    QVERIFY(first);

    TLotRecord other = ValidLot(p2, model);
    other.ResCode = "l-1";   // the old database compared codes without case
    // The duplicate check spans announcements: the other lot sits in P2 and still stops at step 3.
    QCOMPARE(CheckLot(m_app->dm(), other, {})->step, 3);
    // The stored lot, carrying its own ID, is not counted as a duplicate of itself.
    QCOMPARE(CheckLot(m_app->dm(), first->lot, {})->step, 0);
}

void TestLotStore::newLotTakesNextPositionAndTemplates()
{
    const int pub = AddPub(*m_app, "P1");
    const int empty = AddPub(*m_app, "P2");
    // The highest position in P1 is 7, so the new lot comes next at 8.
    m_app->exec("Insert into TRes (PubID, PMSort, ResCode) values (?, 7, 'A')", {pub});
    // The templates are inserted in step order 5, 7, 6, yet the new lot takes step 5 for bidding,
    // 7 for deal and 6 for no-sale. They are matched by UseStep, not by order.
    m_app->exec("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, 5, 41, '竞价')", {pub});
    m_app->exec("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, 7, 42, '成交')", {pub});
    m_app->exec("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, 6, 43, '流拍')", {pub});

    Result<TLotRecord> lot = LotStore::NewLot(m_app->dm(), pub, "P1");
    QVERIFY(lot);
    QCOMPARE(lot->PMSort, 8);
    QCOMPARE(lot->JJModelID, 41);
    QCOMPARE(lot->CJModelID, 42);
    QCOMPARE(lot->LPModelID, 43);
    QCOMPARE(lot->LPModelName, QStringLiteral("流拍"));

    // An announcement without a bidding template: the lot cannot be saved until one is chosen.
    Result<TLotRecord> bare = LotStore::NewLot(m_app->dm(), empty, "P2");
    // With no lots and no templates, the new lot starts at position 1 with no bidding template.
    QVERIFY(bare);
    QCOMPARE(bare->PMSort, 1);
    QCOMPARE(bare->JJModelID, 0);
    QVERIFY(bare->JJModelName.isEmpty());
    // filled passes every other check, so the message shows that the missing bidding template is
    // what stops it.
    TLotRecord filled = ValidLot(empty, 0);
    filled.JJModelID = bare->JJModelID;
    filled.CJModelID = filled.LPModelID = 42;
    QCOMPARE(CheckLot(m_app->dm(), filled, {})->message, QStringLiteral("请选择用于交易的竞价模板！"));
}

void TestLotStore::mainPictureRequiredByTemplateAndExclusive()
{
    const int pub = AddPub(*m_app, "P1");
    const int withPic = AddModel(*m_app, 5, "有主图", true);
    TLotRecord lot = ValidLot(pub, withPic);
    // Two pictures and one file of FJType 1, none marked main, so the picture template stops the
    // save at step 12.
    QList<TResFJRow> rows(3);
    rows[0].FileName = "1.JPG";
    rows[1].FileName = "2.JPG";
    rows[2].FileName = "3.RVF";
    rows[2].FJType = 1;
    QCOMPARE(CheckLot(m_app->dm(), lot, rows)->step, 12);

    // SetMainPicture marks only the given row and clears the mark on the others, so exactly one
    // main picture remains.
    SetMainPicture(rows, 0);
    QCOMPARE(CheckLot(m_app->dm(), lot, rows)->step, 0);
    SetMainPicture(rows, 1);
    QVERIFY(!rows[0].AsMainMap);
    QVERIFY(rows[1].AsMainMap);
    QVERIFY(!rows[2].AsMainMap);
}

void TestLotStore::saveStoresThreeTablesTogether()
{
    const int pub = AddPub(*m_app, "P1");
    const int model = AddModel(*m_app, 5, "竞价");
    TResFJRow pic;
    pic.FJName = "正面";
    pic.FileName = "20261212100000.JPG";
    pic.AsMainMap = true;
    // The middle row is a default-constructed, nameless row, as an empty grid line would give.
    const QList<TResParaRow> paras = {Para("面积", ParaTypeNumber, "12.5", "999.99"), TResParaRow{},
                                      Para("说明", ParaTypeText, "临街")};
    // The fourth argument lists attachment IDs to delete; it is empty on a first save.
    Result<LotStore::TStoredLot> s = LotStore::Save(m_app->dm(), ValidLot(pub, model), {pic}, {}, paras);
    QVERIFY2(s, qPrintable(s.error()));
    const int id = s->lot.ID;
    QVERIFY(id > 0);
    QVERIFY(s->attachments.first().ID > 0);
    // A new lot is stored with SaleStu 0.
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {id}).toInt(), 0);
    QCOMPARE(m_app->count("TResFJ", "MainID=? and AsMainMap=1", {id}), 1);
    // The empty grid row is not stored.
    QCOMPARE(m_app->count("TResPara", "ResID=?", {id}), 2);

    Result<QList<TResParaRow>> back = LotStore::ReadParas(m_app->dm(), id);
    QVERIFY(back);
    QCOMPARE(back->size(), 2);
    // ReadParas gives the stored rows in saved order, equal field by field to what was saved.
    QCOMPARE(back->at(0), paras.at(0));
    QCOMPARE(back->at(1), paras.at(2));

    // Saving again: the deleted attachment row goes, a new one comes, the attributes are replaced.
    TResFJRow second;
    second.FJName = "侧面";
    second.FileName = "20261212100001.JPG";
    // Passing the stored lot with its ID updates the same TRes row, and the first attachment's ID
    // in the delete list removes that attachment.
    Result<LotStore::TStoredLot> again =
        LotStore::Save(m_app->dm(), s->lot, {second}, {s->attachments.first().ID}, {paras.at(2)});
    QVERIFY(again);
    QCOMPARE(again->lot.ID, id);
    QCOMPARE(m_app->count("TRes"), 1);
    // group_concat joins every remaining file name, so this proves exactly one attachment is left.
    QCOMPARE(m_app->value("Select group_concat(FileName) from TResFJ where MainID=?", {id}).toString(),
             QStringLiteral("20261212100001.JPG"));
    QCOMPARE(m_app->count("TResPara", "ResID=?", {id}), 1);
}

void TestLotStore::failureAfterLotRowRollsBackEverything_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("attachments") << "TResFJ";
    QTest::newRow("attributes") << "Insert into TResPara";
}

void TestLotStore::failureAfterLotRowRollsBackEverything()
{
    QFETCH(QString, failing);
    const int pub = AddPub(*m_app, "P1");
    const int model = AddModel(*m_app, 5, "竞价");
    TResFJRow pic;
    pic.FileName = "x.JPG";
    // Statements matching the pattern fail from here on. One row hits the attachment writes and
    // the other the attribute insert, both after the lot row is written.
    m_app->dm().SetFailPattern(failing);
    Result<LotStore::TStoredLot> s =
        LotStore::Save(m_app->dm(), ValidLot(pub, model), {pic}, {}, {Para("面积", ParaTypeNumber, "1")});
    // The pattern is cleared before the checks so the counts below run normally.
    m_app->dm().SetFailPattern(QString());
    QVERIFY(!s);
    // None of the three tables keeps a row, so the lot row written before the failure was undone
    // along with the rest.
    QCOMPARE(m_app->count("TRes"), 0);
    QCOMPARE(m_app->count("TResFJ"), 0);
    QCOMPARE(m_app->count("TResPara"), 0);
}

void TestLotStore::updateKeepsPositionAndStatus()
{
    const int pub = AddPub(*m_app, "P1");
    const int model = AddModel(*m_app, 5, "竞价");
    // The row is written directly with position 4 and SaleStu 3, to see whether Save keeps them.
    const int id = m_app->insert("Insert into TRes (PubID, PMSort, ResCode, SaleStu) values (?, 4, 'L-1', 3)", {pub}).toInt();
    Result<TLotRecord> lot = LotStore::Read(m_app->dm(), id);
    QVERIFY(lot);
    // Read also fills PubCode from the lot's announcement.
    QCOMPARE(lot->PubCode, QStringLiteral("P1"));
    TLotRecord changed = ValidLot(pub, model);
    changed.ID = id;
    changed.PMSort = 99;
    changed.ResName = "新名称";
    QVERIFY(LotStore::Save(m_app->dm(), changed, {}, {}, {}));
    // Only the name changes: the position stays 4 and the status 3, although changed carries
    // position 99.
    QCOMPARE(m_app->value("Select PMSort || '/' || SaleStu || '/' || ResName from TRes where ID=?", {id}).toString(),
             QStringLiteral("4/3/新名称"));
}

void TestLotStore::floatFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("pattern");
    // Each character after the first point becomes a 0 after "0.", and without a point the pattern
    // is "0". For 9.9.9 the text after the first point is 9.9, three characters, which gives
    // 0.000.
    QTest::newRow("four decimals") << "999999999.9999" << "0.0000";
    QTest::newRow("two decimals") << "999999999.99" << "0.00";
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("no point") << "9999" << "0";
    QTest::newRow("second point counts as a character") << "9.9.9" << "0.000";
}

void TestLotStore::floatFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, pattern);
    QCOMPARE(GetFloatFormat(format), pattern);
}

void TestLotStore::formulasFollowEditedNumber()
{
    TDM& dm = m_app->dm();
    // This is the evaluator handed to CheckAutoCalc: nullopt when the database cannot evaluate the
    // expression, otherwise its value as a number.
    auto evaluate = [&dm](const QString& expr) { return CalcExpr::Evaluate(dm, expr).has_value()
                                                          ? std::optional<double>(CalcExpr::EvaluateToFloat(dm, expr))
                                                          : std::nullopt; };
    QList<TResParaRow> rows = {Para("面积", ParaTypeNumber, "12.5", "999999999.99"),
                               Para("双倍", ParaTypeNumber, "", "999999999.99", "  [面积]*2 "),
                               Para("总价", ParaTypeNumber, "", "999999999.99", "[面积]*[单价]"),
                               Para("两次", ParaTypeNumber, "", "999999999.99", "[面积]+[面积]"),
                               Para("半数", ParaTypeNumber, "", "9.9", "[面积]/2"),
                               Para("其他", ParaTypeNumber, "7", "", "[单价]*2")};
    // Rows whose formula names the edited attribute are recomputed from 12.5 and formatted with
    // their own FormatStr, while the edited row keeps its text as typed.
    CheckAutoCalc(rows, "面积", "12.5", evaluate);
    QCOMPARE(rows[0].ParaValue, QStringLiteral("12.5"));
    // The spaces around the formula do not matter: 12.5*2 gives 25, shown with two decimals.
    QCOMPARE(rows[1].ParaValue, QStringLiteral("25.00"));
    // A second attribute token, or the same token twice, leaves a name the database cannot read.
    QCOMPARE(rows[2].ParaValue, QStringLiteral("0.00"));
    QCOMPARE(rows[3].ParaValue, QStringLiteral("0.00"));
    // Division gives the real quotient.
    QCOMPARE(rows[4].ParaValue, QStringLiteral("6.3"));
    // The formula does not name the edited attribute, so the row keeps its 7.
    QCOMPARE(rows[5].ParaValue, QStringLiteral("7"));
}

void TestLotStore::requiredCheck()
{
    QList<TResParaRow> rows = {Para("面积", ParaTypeNumber, "1"), Para("", ParaTypeText, ""),
                               Para("坐落", ParaTypeText, ""), Para("用途", ParaTypeText, "")};
    rows[1].NoNull = "1";   // no name: not enforced
    // CheckNoNull returns the index of the first required, named row with an empty value, or -1
    // when there is none.
    QCOMPARE(CheckNoNull(rows), -1);
    rows[3].NoNull = "1";
    rows[2].NoNull = "1";
    // Rows 2 and 3 are both required and empty, and the lower index is reported.
    QCOMPARE(CheckNoNull(rows), 2);
    QCOMPARE(NoNullMessage(rows[2]), QStringLiteral("扩展参数：坐落必须填写字段！"));
    rows[2].ParaValue = " ";
    // A single space counts as filled, so the check moves on to row 3.
    QCOMPARE(CheckNoNull(rows), 3);
}

void TestLotStore::templateKeepsValuesByName()
{
    const QList<TResParaRow> lines = {Para("面积", ParaTypeNumber, "", "999.99"), Para("Usage", ParaTypeText, ""),
                                      Para("坐落", ParaTypeText, ""), Para("新项", ParaTypeText, "")};
    const QList<TResParaRow> stored = {Para("面积", ParaTypeNumber, "120"), Para("USAGE", ParaTypeText, "商用"),
                                       Para("旧项", ParaTypeText, "x")};
    const QList<TResParaRow> current = {Para("面积", ParaTypeNumber, "999"), Para("坐落", ParaTypeText, "东街"),
                                        Para("别的", ParaTypeText, "y")};
    // The result has one row per template line, in line order, with the line's name and format.
    // Values come from the typed rows first, then from the stored rows, and rows whose names match
    // no line are dropped.
    const QList<TResParaRow> rows = ApplyTemplate(lines, stored, current);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].ParaValue, QStringLiteral("999"));   // typed wins over stored
    QCOMPARE(rows[0].FormatStr, QStringLiteral("999.99"));
    QCOMPARE(rows[1].ParaValue, QStringLiteral("商用"));  // stored, without regard to case
    QCOMPARE(rows[1].ParaName, QStringLiteral("Usage"));
    QCOMPARE(rows[2].ParaValue, QStringLiteral("东街"));  // typed, not stored yet
    // A line found in neither list starts empty.
    QCOMPARE(rows[3].ParaValue, QString());
}

void TestLotStore::choiceList()
{
    // Items are split at semicolons; a trailing empty item is dropped, while an empty one in
    // between is kept.
    QCOMPARE(ChoiceList("甲;乙;"), (QStringList{"甲", "乙"}));
    QCOMPARE(ChoiceList("甲;乙"), (QStringList{"甲", "乙"}));
    QCOMPARE(ChoiceList("甲;;乙"), (QStringList{"甲", "", "乙"}));
}

void TestLotStore::dateFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // Each format must show the fixed time as given and read its own output back to the same text.
    // The text is compared rather than the time, because formats such as yy.mm drop parts of it.
    QTest::newRow("lower-case month") << "yyyy-mm-dd" << "2026-03-07";
    QTest::newRow("minutes after hours") << "yyyy-MM-dd hh:mm" << "2026-03-07 09:05";
    QTest::newRow("minutes with n") << "yyyy/m/d hh:nn:ss" << "2026/3/7 09:05:04";
    QTest::newRow("Chinese text between") << "yyyy年mm月dd日hh时mm分" << "2026年03月07日09时05分";
    QTest::newRow("quoted letters") << "\"day\" d" << "day 7";
    QTest::newRow("two-digit year") << "yy.mm" << "26.03";
}

void TestLotStore::dateFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, shown);
    const QDateTime when(QDate(2026, 3, 7), QTime(9, 5, 4));
    QCOMPARE(FormatAttributeDate(format, when), shown);
    const QDateTime back = ParseAttributeDate(format, shown);
    QVERIFY(back.isValid());
    QCOMPARE(FormatAttributeDate(format, back), shown);
}

void TestLotStore::dateWithoutFormatReadsBack_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    // Every locale is tried both with a time and at midnight.
    for (const char* name : {"C", "zh_CN", "en_US", "de_DE"}) {
        QTest::addRow("%s with time", name) << QString::fromLatin1(name) << QTime(9, 5, 4);
        QTest::addRow("%s at midnight", name) << QString::fromLatin1(name) << QTime(0, 0);
    }
}

void TestLotStore::dateWithoutFormatReadsBack()
{
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    // The default locale is copied before the change.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    const QDateTime when(QDate(2026, 3, 7), time);
    const QString shown = FormatAttributeDate(QString(), when);
    const QDateTime back = ParseAttributeDate(QString(), shown);
    // The default is restored before the compare, because a failed QCOMPARE returns at once and
    // would leave the locale set for the tests that follow.
    QLocale::setDefault(previous);
    QCOMPARE(back, when);
}

void TestLotStore::pictureFit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("shown");
    // The exact row implies a 513 by 409 panel. 2048x1536 scales by 513/2048 to 513x384.75,
    // rounded to 385 high and centred (409-385)/2 = 12 down. A small picture keeps its size,
    // centred at 56 and 54, which are (513-400)/2 and (409-300)/2 rounded down. The tall one
    // halves to 150x409 at x 181.
    QTest::newRow("large, landscape") << QSize(2048, 1536) << QRect(0, 12, 513, 385);
    QTest::newRow("small: not enlarged") << QSize(400, 300) << QRect(56, 54, 400, 300);
    QTest::newRow("tall") << QSize(300, 818) << QRect(181, 0, 150, 409);
    QTest::newRow("exact") << QSize(513, 409) << QRect(0, 0, 513, 409);
}

void TestLotStore::pictureFit()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, shown);
    QCOMPARE(FitPicture(PicturePanelSize, picture), shown);
}

void TestLotStore::nameFromFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // The name is the file name up to its first dot; dots in folder names are ignored.
    QTest::newRow("two dots") << "/tmp/pics/门面.正面.jpg" << "门面";
    QTest::newRow("plain") << "/a/b/photo.JPG" << "photo";
    QTest::newRow("no ending") << "/a/photo" << "photo";
    QTest::newRow("dot folder") << "/a.b/c.jpg" << "c";
}

void TestLotStore::nameFromFile()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(NameFromFileName(path), name);
}

void TestLotStore::pictureBytesAreJpeg()
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString jpg = m_app->file("a.jpg");
    const QString png = m_app->file("b.jpg");   // a PNG under a JPEG name
    const QString text = m_app->file("c.jpg");
    {
        QFile f(jpg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ImageBytes(img, "JPG"));
    }
    {
        QFile f(png);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ImageBytes(img, "PNG"));
    }
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // A file that already holds JPEG data is returned unchanged.
    Result<QByteArray> a = JpegBytesOf(jpg);
    QVERIFY(a);
    QCOMPARE(*a, ReadAllBytes(jpg));   // a JPEG is kept byte for byte
    Result<QByteArray> b = JpegBytesOf(png);
    QVERIFY(b);
    // Other picture data is re-encoded: the result starts with the JPEG start marker and decodes
    // to the same 40 by 30 size.
    QVERIFY(b->startsWith("\xFF\xD8"));
    QCOMPARE(QImage::fromData(*b).size(), QSize(40, 30));
    // Bytes that are no picture, and a missing file, both give a failed Result.
    QVERIFY(!JpegBytesOf(text));
    QVERIFY(!JpegBytesOf(m_app->file("missing.jpg")));
}

QTEST_GUILESS_MAIN(TestLotStore)
#include "test_lotstore.moc"
