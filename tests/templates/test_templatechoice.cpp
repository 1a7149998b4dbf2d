// The announcement's template choice without a window: the ticks from the present rows, the
// default ticks, and how confirmed ticks change the caller's rows.
#include "coretestsupport.h"
#include "pubmodelchoice.h"

#include <QtTest>

// Needed so TModelChoice can be used inside the QList data columns of
// defaultTicksTheFirstOfEachStep_data.
Q_DECLARE_METATYPE(TModelChoice)

namespace {

TModelChoice Template(int id, int type, const QString& name)
{
    TModelChoice t;
    t.ID = id;
    t.ModelType = type;
    t.ModelName = name;
    return t;
}

TPubModelRow Row(int id, int modelId, int step = 0)
{
    TPubModelRow r;
    r.ID = id;
    // A positive id stands for a stored row of announcement 1; zero or a negative id gets MainID
    // -1, like a row not stored yet. The name is m followed by the model id.
    r.MainID = id > 0 ? 1 : -1;
    r.ModelID = modelId;
    r.UseStep = step;
    r.ModelName = QStringLiteral("m%1").arg(modelId);
    return r;
}

QList<int> Ticked(const QList<TModelChoice>& templates)
{
    // Ids of the selected templates, in catalogue order.
    QList<int> ids;
    for (const TModelChoice& t : templates)
        if (t.Selected)
            ids << t.ID;
    return ids;
}

// "rowID:modelID" of each row, in order.
QStringList Rows(const QList<TPubModelRow>& rows)
{
    QStringList out;
    for (const TPubModelRow& r : rows)
        out << QStringLiteral("%1:%2").arg(r.ID).arg(r.ModelID);
    return out;
}

} // namespace

class TestTemplateChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueReadInStepAndNameOrder();
    void sameTicksLeaveTheRowsAsTheyWere();
    void untickingATemplateUsedTwiceRemovesTheFirstRow();
    void newTicksAppendRowsAndUnknownRowsStay();
    void defaultTicksTheFirstOfEachStep_data();
    void defaultTicksTheFirstOfEachStep();
};

void TestTemplateChoice::catalogueReadInStepAndNameOrder()
{
    TestAppDir app;
    QVERIFY(app.ok());
    // Inserted out of order. The read gives the type-0 templates a and b by name, then the type-5
    // 乙, keeps IncludePIC, and ticks nothing.
    app.insert(QStringLiteral("insert into TFaceModel (ModelName, ModelType, IncludePIC) values ('乙', 5, 1)"));
    app.insert(QStringLiteral("insert into TFaceModel (ModelName, ModelType) values ('b', 0)"));
    app.insert(QStringLiteral("insert into TFaceModel (ModelName, ModelType) values ('a', 0)"));
    Result<QList<TModelChoice>> list = PubModelChoice::ReadTemplates(app.dm());
    QVERIFY(list);
    QStringList names;
    for (const TModelChoice& t : *list)
        names << t.ModelName;
    QCOMPARE(names, (QStringList{"a", "b", "乙"}));
    QCOMPARE(list->last().IncludePIC, 1);
    QCOMPARE(Ticked(*list), QList<int>());

    // A failing TFaceModel query makes the whole read fail rather than return a partial list.
    app.dm().SetFailPattern(QStringLiteral("TFaceModel"));
    QVERIFY(!PubModelChoice::ReadTemplates(app.dm()));
    app.dm().SetFailPattern(QString());
}

void TestTemplateChoice::sameTicksLeaveTheRowsAsTheyWere()
{
    QList<TModelChoice> templates = {Template(1, 0, "a"), Template(2, 0, "b"), Template(3, 5, "c"), Template(4, 7, "d")};
    const QList<TPubModelRow> before = {Row(11, 3, 5), Row(12, 1), Row(13, 3, 5)};
    // Rows refer to templates 3 and 1, so those two are ticked; template 3 appearing twice ticks
    // it once.
    PubModelChoice::TickPresent(templates, before);
    QCOMPARE(Ticked(templates), (QList<int>{1, 3}));

    QList<TPubModelRow> rows = before;
    QList<int> deleted;
    // With the ticks matching the rows, Apply keeps all three rows in their order and deletes
    // none, including the second row for template 3.
    PubModelChoice::Apply(templates, rows, deleted);
    QCOMPARE(Rows(rows), Rows(before));
    QVERIFY(deleted.isEmpty());
}

void TestTemplateChoice::untickingATemplateUsedTwiceRemovesTheFirstRow()
{
    QList<TModelChoice> templates = {Template(1, 0, "a"), Template(3, 5, "c")};
    QList<TPubModelRow> rows = {Row(11, 3, 5), Row(12, 1), Row(13, 3, 5)};
    PubModelChoice::TickPresent(templates, rows);
    // Unticking template 3 removes only its first row, 11, whose id goes to deleted because it was
    // stored; row 13 stays.
    templates[1].Selected = false;
    QList<int> deleted;
    PubModelChoice::Apply(templates, rows, deleted);
    QCOMPARE(Rows(rows), (QStringList{"12:1", "13:3"}));
    QCOMPARE(deleted, QList<int>{11});

    // A row not stored yet just leaves the list.
    templates[0].Selected = false;
    // Template 3 is still unticked, so this row is removed. Having id -1, it is not added to
    // deleted.
    rows = {Row(-1, 3, 5)};
    deleted.clear();
    PubModelChoice::Apply(templates, rows, deleted);
    QVERIFY(rows.isEmpty());
    QVERIFY(deleted.isEmpty());
}

void TestTemplateChoice::newTicksAppendRowsAndUnknownRowsStay()
{
    QList<TModelChoice> templates = {Template(1, 0, "a"), Template(3, 8, "中场")};
    // Ticked with no row, template 3 is appended as a new row with id and MainID -1, its type 8 as
    // UseStep and its catalogue name. Row 11 refers to template 99, which no choice covers, so it
    // is kept.
    templates[1].Selected = true;
    // Template 99 is no longer in the catalogue.
    QList<TPubModelRow> rows = {Row(11, 99, 2)};
    QList<int> deleted;
    PubModelChoice::Apply(templates, rows, deleted);
    QCOMPARE(Rows(rows), (QStringList{"11:99", "-1:3"}));
    QCOMPARE(rows.last().MainID, -1);
    QCOMPARE(rows.last().UseStep, 8);
    QCOMPARE(rows.last().ModelName, QStringLiteral("中场"));
    QVERIFY(deleted.isEmpty());
}

void TestTemplateChoice::defaultTicksTheFirstOfEachStep_data()
{
    QTest::addColumn<QList<TModelChoice>>("templates");
    QTest::addColumn<QList<int>>("preTicked");
    QTest::addColumn<QList<int>>("ticked");
    QTest::newRow("all of step 0: the first only")
        << QList<TModelChoice>{Template(1, 0, "a"), Template(2, 0, "b"), Template(3, 0, "c")} << QList<int>{}
        << QList<int>{1};
    QTest::newRow("one per step, step 0 included")
        << QList<TModelChoice>{Template(1, 0, "a"), Template(2, 0, "b"), Template(3, 5, "c"), Template(4, 5, "d"),
                               Template(5, 8, "e")}
        << QList<int>{} << QList<int>{1, 3, 5};
    QTest::newRow("ticks already set stay")
        << QList<TModelChoice>{Template(1, 0, "a"), Template(2, 0, "b"), Template(3, 5, "c")} << QList<int>{2}
        << QList<int>{1, 2, 3};
    QTest::newRow("empty catalogue") << QList<TModelChoice>{} << QList<int>{} << QList<int>{};
}

void TestTemplateChoice::defaultTicksTheFirstOfEachStep()
{
    QFETCH(QList<TModelChoice>, templates);
    QFETCH(QList<int>, preTicked);
    QFETCH(QList<int>, ticked);
    // Sets up the starting ticks; every other template starts unticked.
    for (TModelChoice& t : templates)
        t.Selected = preTicked.contains(t.ID);
    PubModelChoice::TickDefaults(templates);
    QCOMPARE(Ticked(templates), ticked);
}

QTEST_GUILESS_MAIN(TestTemplateChoice)
#include "test_templatechoice.moc"
