// The template catalogue and the chooser's pushes without a window: what a template delete
// counts, removes and keeps, which hand-off file an attachment goes to, what a template push
// sends, and how a calculated number that is no number is shown.
#include "coretestsupport.h"
#include "displayfill.h"
#include "facemodelcatalogue.h"
#include "facemodelfile.h"
#include "handoffreader.h"
#include "modelpush.h"
#include "sharedstate.h"

#include <QFile>
#include <QtTest>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Collects the lines of the named hand-off file in the work folder; the result of ReadLines is
// ignored, so callers get only whatever lines were gathered into the list.
QStringList HandOff(const char* name)
{
    QStringList lines;
    HandOffRead::ReadLines(HandOffRead::WorkFile(name), lines);
    return lines;
}

} // namespace

// Each slot runs against a fresh app folder and database made in init and dropped in cleanup, so
// inserted rows, saved template files and hand-off files never carry over between tests.
class TestTemplateCatalogue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listFiltersByStep();
    void useCountsLotsAndAnnouncements();
    void deleteRemovesRowAndReferencesThenFiles();
    void failedDeleteKeepsRowAndFiles();
    void attachmentRouting_data();
    void attachmentRouting();
    void templatePushReadsTheLotNow();
    void chooserListsGeneralTemplatesOnly();
    void numberThatIsNoNumberShowsZeroAndTheRestFills();

private:
    int addTemplate(const QString& name, int type);
    // Created anew in init for every test and reset in cleanup; all database and file helpers
    // below go through it.
    std::unique_ptr<TestAppDir> m_app;
};

void TestTemplateCatalogue::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
}

void TestTemplateCatalogue::cleanup()
{
    // The fail pattern is cleared before the app is dropped, and the global SysPara is reset
    // because templatePushReadsTheLotNow sets EntName, which would otherwise leak into later
    // tests.
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
    SysPara = TSysPara();
}

int TestTemplateCatalogue::addTemplate(const QString& name, int type)
{
    // Returns the new TFaceModel row's id, which the tests then use as the template id in
    // references and file names.
    return m_app->insert(QStringLiteral("insert into TFaceModel (ModelName, ModelType) values (?, ?)"), {name, type}).toInt();
}

void TestTemplateCatalogue::listFiltersByStep()
{
    // Rows are inserted out of order. With 成 sorting before 竞, a plain name order would put 成交a
    // first, so the expectations below fit an order by type, then name.
    addTemplate(QStringLiteral("成交b"), 7);
    addTemplate(QStringLiteral("竞价"), 5);
    addTemplate(QStringLiteral("成交a"), 7);
    Result<TRowSet> all = FaceModelCatalogue::List(m_app->dm());
    QVERIFY(all);
    QCOMPARE(all->rows.size(), 3);
    QCOMPARE(all->value(0, QStringLiteral("ModelName")).toString(), QStringLiteral("竞价"));
    // Passing a step keeps only templates of that type: two of the three here.
    Result<TRowSet> deals = FaceModelCatalogue::List(m_app->dm(), 7);
    QVERIFY(deals);
    QCOMPARE(deals->rows.size(), 2);
    QCOMPARE(deals->value(0, QStringLiteral("ModelName")).toString(), QStringLiteral("成交a"));
}

void TestTemplateCatalogue::useCountsLotsAndAnnouncements()
{
    const int t = addTemplate(QStringLiteral("竞价"), 5);
    const int other = addTemplate(QStringLiteral("别的"), 5);
    // One lot names it twice; it counts once. Two rows of one announcement count once.
    m_app->insert(QStringLiteral("insert into TRes (PubID, ResCode, JJModelID, CJModelID) values (1, 'L1', ?, ?)"), {t, t});
    // L1 names the template in two columns but counts as one lot, and L2 names it through
    // LPModelID, so Lots is 2. L3 points at the other template and is not counted.
    m_app->insert(QStringLiteral("insert into TRes (PubID, ResCode, LPModelID) values (1, 'L2', ?)"), {t});
    m_app->insert(QStringLiteral("insert into TRes (PubID, ResCode, JJModelID) values (1, 'L3', ?)"), {other});
    // Announcement 1 is linked twice and announcement 2 once, so Announcements counts distinct
    // MainIDs: 2.
    for (int pub : {1, 1, 2})
        m_app->insert(QStringLiteral("insert into TPubModel (MainID, UseStep, ModelID) values (?, 5, ?)"), {pub, t});
    Result<FaceModelCatalogue::TUse> use = FaceModelCatalogue::UseCount(m_app->dm(), t);
    QVERIFY(use);
    QCOMPARE(use->Lots, 2);
    QCOMPARE(use->Announcements, 2);
    // An id no row refers to gives a use with nothing counted, so any() is false.
    QVERIFY(!FaceModelCatalogue::UseCount(m_app->dm(), 999)->any());
}

void TestTemplateCatalogue::deleteRemovesRowAndReferencesThenFiles()
{
    const int t = addTemplate(QStringLiteral("竞价"), 5);
    const int kept = addTemplate(QStringLiteral("别的"), 5);
    // The lot refers to t in JJModelID and LPModelID and to kept in CJModelID, so the delete must
    // clear two columns and leave one.
    const int lot = m_app->insert(QStringLiteral("insert into TRes (PubID, ResCode, JJModelID, CJModelID, LPModelID) "
                                                 "values (1, 'L1', ?, ?, ?)"),
                                  {t, kept, t})
                        .toInt();
    m_app->insert(QStringLiteral("insert into TPubModel (MainID, UseStep, ModelID) values (1, 5, ?)"), {t});
    m_app->insert(QStringLiteral("insert into TPubModel (MainID, UseStep, ModelID) values (1, 5, ?)"), {kept});
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(t), {TDisplayText::NewItem(0, 0)}));
    // A background that came in with another spelling is found all the same.
    const QString back = m_app->file(QStringLiteral("DB/ModelFile/%1.jpg").arg(t));
    QVERIFY(WriteFile(back, "jpg"));
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(kept), {}));

    // After the delete: one template row is left, t's item file and its .jpg background are gone,
    // kept's file stays, t's TPubModel link is removed, and the lot's references to t become 0
    // while the one to kept is untouched.
    QVERIFY(FaceModelCatalogue::Delete(m_app->dm(), t));
    QCOMPARE(m_app->count(QStringLiteral("TFaceModel")), 1);
    QVERIFY(!QFile::exists(FaceModelFile::ItemFileName(t)));
    QVERIFY(!QFile::exists(back));
    QVERIFY(QFile::exists(FaceModelFile::ItemFileName(kept)));
    QCOMPARE(m_app->count(QStringLiteral("TPubModel"), QStringLiteral("ModelID=?"), {t}), 0);
    QCOMPARE(m_app->count(QStringLiteral("TPubModel")), 1);
    const QVariantList refs = m_app->dm().LookupValue(
        QStringLiteral("Select JJModelID, CJModelID, LPModelID from TRes where ID=?"), {lot}).row;
    QCOMPARE(refs, (QVariantList{0, kept, 0}));
}

void TestTemplateCatalogue::failedDeleteKeepsRowAndFiles()
{
    const int t = addTemplate(QStringLiteral("竞价"), 5);
    m_app->insert(QStringLiteral("insert into TPubModel (MainID, UseStep, ModelID) values (1, 5, ?)"), {t});
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(t), {TDisplayText::NewItem(0, 0)}));
    QVERIFY(WriteFile(FaceModelFile::BackFileName(t), "jpg"));
    // The last statement of the transaction fails: the row delete before it is rolled back and
    // no file is touched.
    m_app->dm().SetFailPattern(QStringLiteral("set LPModelID"));
    QVERIFY(!FaceModelCatalogue::Delete(m_app->dm(), t));
    // Cleared before counting so the checks below run against the real state.
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(m_app->count(QStringLiteral("TFaceModel")), 1);
    QCOMPARE(m_app->count(QStringLiteral("TPubModel")), 1);
    QVERIFY(QFile::exists(FaceModelFile::ItemFileName(t)));
    QVERIFY(QFile::exists(FaceModelFile::BackFileName(t)));
}

void TestTemplateCatalogue::attachmentRouting_data()
{
    // fjType is the attachment type, file is the hand-off file it must land in, and untouched is
    // the one that must not be created.
    QTest::addColumn<int>("fjType");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("untouched");
    QTest::newRow("picture") << 0 << QString::fromLatin1(HandOffRead::FJIDFile)
                             << QString::fromLatin1(HandOffRead::FJDocIDFile);
    QTest::newRow("document") << 1 << QString::fromLatin1(HandOffRead::FJDocIDFile)
                              << QString::fromLatin1(HandOffRead::FJIDFile);
    // Only type 0 counts as a picture; 2 shows that every other value takes the document route.
    QTest::newRow("any other type is a document") << 2 << QString::fromLatin1(HandOffRead::FJDocIDFile)
                                                  << QString::fromLatin1(HandOffRead::FJIDFile);
}

void TestTemplateCatalogue::attachmentRouting()
{
    QFETCH(int, fjType);
    QFETCH(QString, file);
    QFETCH(QString, untouched);
    // The pushed file name must come back out of the chosen hand-off file unchanged.
    QVERIFY(ModelPush::PushAttachment(fjType, QStringLiteral("20240101120000.jpg")));
    QStringList lines;
    QVERIFY(HandOffRead::ReadLines(m_app->file(QStringLiteral("DisplayWork/") + file), lines));
    QCOMPARE(HandOffRead::ParseFileName(lines), std::optional<QString>(QStringLiteral("20240101120000.jpg")));
    // Each push writes to exactly one of the two files, since the folder starts empty in every
    // row.
    QVERIFY(!QFile::exists(m_app->file(QStringLiteral("DisplayWork/") + untouched)));
}

void TestTemplateCatalogue::templatePushReadsTheLotNow()
{
    const int pub = m_app->insert(QStringLiteral("insert into TPubMain (PubCode, PubTitle, PMHName) values ('G1', '秋拍', '会')"))
                        .toInt();
    const int lot = m_app->insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode, ResName, ResType, Qty, Unit) "
                                                 "values (?, 4, 'L1', '地块', 0, 2.5, '亩')"),
                                  {pub})
                        .toInt();
    // The global company name is the source of 主办单位名称 in the pushed parameters.
    SysPara.EntName = QStringLiteral("拍卖行");
    // The lot moved to place 9 since the chooser opened with 4.
    m_app->exec(QStringLiteral("Update TRes set PMSort=9 where ID=?"), {lot});
    // Arguments are template 77, the announcement, the lot, the place 4 seen when the chooser
    // opened, and the main picture path. The pushed 交易序号 must be the current PMSort, 9, read at
    // push time.
    QVERIFY(ModelPush::PushTemplate(m_app->dm(), 77, pub, lot, 4, QStringLiteral("/p/main.jpg")));

    // The ModelID hand-off file carries both the template id and the lot id.
    const auto update = HandOffRead::ParseModelID(HandOff(HandOffRead::ModelIDFile));
    QVERIFY(update);
    QCOMPARE(update->modelId, 77);
    QCOMPARE(update->lotId, lot);
    const QStringList paras = HandOff(HandOffRead::ParasFile);
    // Looks up a parameter by its bracketed key, such as [<数量>], in the pushed parameter lines.
    auto value = [&](const QString& name) { return DisplayFill::ParaValue(paras, QStringLiteral("[<%1>]").arg(name)); };
    QCOMPARE(value(QStringLiteral("交易序号")), std::optional<QString>(QStringLiteral("9")));
    QCOMPARE(value(QStringLiteral("MainMapFile")), std::optional<QString>(QStringLiteral("/p/main.jpg")));
    QCOMPARE(value(QStringLiteral("公告号")), std::optional<QString>(QStringLiteral("G1")));
    QCOMPARE(value(QStringLiteral("拍卖会名称")), std::optional<QString>(QStringLiteral("会")));
    QCOMPARE(value(QStringLiteral("主办单位名称")), std::optional<QString>(QStringLiteral("拍卖行")));
    // ResType 0 is shown as this land-use text, and Qty 2.5 is written with four decimals as
    // 2.5000.
    QCOMPARE(value(QStringLiteral("拍品类型")), std::optional<QString>(QStringLiteral("国有建设用地使用权")));
    QCOMPARE(value(QStringLiteral("数量")), std::optional<QString>(QStringLiteral("2.5000")));

    // A lot that cannot be read: the number given at opening, and no lot lines.
    const QStringList without = ModelPush::TemplateLines(m_app->dm(), QDateTime::currentDateTime(), {}, pub, 999, 4, {});
    QCOMPARE(DisplayFill::ParaValue(without, QStringLiteral("[<交易序号>]")), std::optional<QString>(QStringLiteral("4")));
    QCOMPARE(DisplayFill::ParaValue(without, QStringLiteral("[<拍品编码>]")), std::nullopt);
}

void TestTemplateCatalogue::chooserListsGeneralTemplatesOnly()
{
    // Announcement 1 gets one link for each step from 0 to 8, with model id step+10. A link of
    // announcement 2 is added to show other announcements are left out.
    for (int step = 0; step <= 8; ++step)
        m_app->insert(QStringLiteral("insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (1, ?, ?, ?)"),
                      {step, step + 10, QStringLiteral("s%1").arg(step)});
    m_app->insert(QStringLiteral("insert into TPubModel (MainID, UseStep, ModelID) values (2, 0, 1)"));
    Result<TRowSet> rows = ModelPush::PubModels(m_app->dm(), 1);
    QVERIFY(rows);
    QList<int> steps;
    for (int i = 0; i < rows->rows.size(); ++i)
        steps << rows->value(i, QStringLiteral("UseStep")).toInt();
    // Sorted because the test checks only which steps come back, not their order. Steps 5, 6 and 7
    // are filtered out.
    std::sort(steps.begin(), steps.end());
    QCOMPARE(steps, (QList<int>{0, 1, 2, 3, 4, 8}));
}

void TestTemplateCatalogue::numberThatIsNoNumberShowsZeroAndTheRestFills()
{
    const int model = addTemplate(QStringLiteral("竞价"), 5);
    TDisplayText t = TDisplayText::NewItem(0, 0);
    // Three fields in one item: a formula that yields text, an empty formula, and a formula that
    // uses a passed value.
    t.Text = QStringLiteral("[<坏数>]|[<空式>]|[<之后>]");
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(model), {t}));
    const QString insert = QStringLiteral(
        "insert into TCalcField (PropertyName, PropertyType, FormatStr, Unit, CalcStr) values (?, ?, ?, ?, ?)");
    m_app->insert(insert, {QStringLiteral("坏数"), 1, QStringLiteral("0.00"), QStringLiteral("元"), QStringLiteral("'abc'")});
    m_app->insert(insert, {QStringLiteral("空式"), 1, QStringLiteral("0.0"), QStringLiteral("亩"), QString()});
    m_app->insert(insert, {QStringLiteral("之后"), 1, QStringLiteral("0"), QStringLiteral("件"), QStringLiteral("[<总价>]*2")});
    TDisplayContent c;
    c.Template(m_app->dm(), model);
    // 'abc' is no number and the empty formula gives nothing, so both show 0 in their formats:
    // 0.00元 and 0.0亩. 之后 is 21*2 = 42 with format 0, giving 42件, so a bad field does not stop the
    // ones after it.
    const auto filled = c.Fill(m_app->dm(), 0, {QStringLiteral("[<总价>]=21")});
    QCOMPARE(filled.Items.first().Text, QStringLiteral("0.00元|0.0亩|42件"));
}

QTEST_GUILESS_MAIN(TestTemplateCatalogue)
#include "test_templatecatalogue.moc"
