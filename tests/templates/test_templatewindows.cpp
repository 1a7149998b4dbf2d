// The screen-template windows offscreen: the catalogue's three modes and its delete, the pick
// reached from the catalogue's side, the announcement's template choice, and the chooser beside
// the live page with its pushes, its following of the current lot and its single instance.
#include "datagrid.h"
#include "facemodelfile.h"
#include "handoffreader.h"
#include "notifier.h"
#include "screentemplatewindows.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uEditAPub.h"
#include "uFaceModelList.h"
#include "uModelSelect.h"
#include "uModelShowForPub.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

namespace {

// Each control is looked up by object name when the struct is built. The tests check `missing`
// before touching any of them, so a renamed control fails there rather than at a null pointer.
struct CatalogueControls : ControlFinder {
    using ControlFinder::ControlFinder;
    DataGrid* grid = named<DataGrid>("DBGridEh1");
    QPushButton* add = named<QPushButton>("cmdAdd");
    QPushButton* edit = named<QPushButton>("cmdEdit");
    QPushButton* del = named<QPushButton>("cmdDelete");
    QPushButton* select = named<QPushButton>("cmdSelect");
};

// The chooser's template grid and its attachment grid, each with the button that sends its current
// row to the display side.
struct ChooserControls : ControlFinder {
    using ControlFinder::ControlFinder;
    DataGrid* models = named<DataGrid>("gridModel");
    DataGrid* fj = named<DataGrid>("gridFJ");
    QPushButton* showModel = named<QPushButton>("cmdShowModel");
    QPushButton* showFJ = named<QPushButton>("cmdShowFJ");
};

// Reads a hand-off file from the work folder. The tests then compare what the chooser wrote with
// what `HandOffRead` parses from it.
QStringList HandOff(const char* name)
{
    QStringList lines;
    HandOffRead::ReadLines(HandOffRead::WorkFile(name), lines);
    return lines;
}

// The ticked templates' names in list order.
QStringList TickedNames(const TfrmModelSelect& w)
{
    QStringList out;
    for (const TModelChoice& t : w.Templates())
        if (t.Selected)
            out << t.ModelName;
    return out;
}

} // namespace

// Every slot runs on its own application folder, built in `init` and dropped in `cleanup`.
class TestTemplateWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void catalogueModes_data();
    void catalogueModes();
    void catalogueEditAndViewGoToTheDesigner();
    void deleteTellsTheUseAndAsks();
    void pickOfTypeReachedFromTheCatalogueSide();
    void choiceWindowTicks();
    void announcementEditorTakesTheChoice();
    void chooserPushesAndFollowsTheLot();
    void chooserIsSingleAndClosesOnRequest();

private:
    // Inserts one `TFaceModel` row and returns its new ID. `pic` fills `IncludePIC`;
    // `catalogueModes` passes 1 for one template so that its column 2 shows the tick.
    int addTemplate(const QString& name, int type, int pic = 0);
    std::unique_ptr<TestAppDir> m_app;
};

void TestTemplateWindows::init()
{
    // A fresh folder and database per test, so rows inserted by one slot are never seen by the
    // next.
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    ResetSharedState();
}

// The chooser is modeless and not owned by any test, so it is deleted here by hand. The hooks are
// emptied and the fail pattern is cleared through `m_app->dm()` before `m_app` is reset, because
// that call needs the folder still alive.
void TestTemplateWindows::cleanup()
{
    if (TfrmModelShowForPub* open = OpenModelShowForPub())
        delete open;
    SetScreenTemplateWindows({});
    m_app->dm().SetFailPattern(QString());
    m_app.reset();
}

int TestTemplateWindows::addTemplate(const QString& name, int type, int pic)
{
    return m_app->insert(QStringLiteral("insert into TFaceModel (ModelName, ModelType, IncludePIC) values (?, ?, ?)"),
                         {name, type, pic})
        .toInt();
}

// `shown` holds one character per button, in the order add, edit, delete, select. Manage and
// pick-any list all three templates; pick-of-type with step 5 lists only the two type-5 ones and
// relabels edit as a view button.
void TestTemplateWindows::catalogueModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("shown");   // add, edit, delete, select: 1 shown, 0 hidden
    QTest::addColumn<QString>("editCaption");
    QTest::newRow("manage") << int(TFaceModelListMode::Manage) << 3 << "1110" << "修改(&E)";
    QTest::newRow("pick any") << int(TFaceModelListMode::PickAny) << 3 << "0001" << "修改(&E)";
    QTest::newRow("pick of a step") << int(TFaceModelListMode::PickOfType) << 2 << "0101" << "查看模板";
}

// The expected rows put the two type-5 templates first, 竞价a before 竞价b, with 成交 (type 7) last. So
// in the three-row modes the template inserted with `pic`=1 sits on row 2.
void TestTemplateWindows::catalogueModes()
{
    QFETCH(int, mode);
    QFETCH(int, rows);
    QFETCH(QString, shown);
    QFETCH(QString, editCaption);
    addTemplate(QStringLiteral("成交"), 7, 1);
    addTemplate(QStringLiteral("竞价b"), 5);
    addTemplate(QStringLiteral("竞价a"), 5);
    // The second argument is the step type. By the data rows, only `PickOfType` filters on it: 3
    // rows otherwise, 2 here.
    TfrmFaceModelList w(TFaceModelListMode(mode), 5);
    QVERIFY(w.ReadyData());
    CatalogueControls c(&w);
    QVERIFY(c.missing.isEmpty());
    QCOMPARE(w.windowTitle(), QStringLiteral("拍卖显示模板管理"));
    QCOMPARE(c.grid->rowCount(), rows);
    QCOMPARE(c.grid->displayText(0, 0), QStringLiteral("竞价a"));
    QCOMPARE(c.grid->displayText(0, 1), QStringLiteral("5:竞价显示"));
    QString actual;
    // `isVisibleTo(&w)` is used because the window is never shown, so plain `isVisible()` would
    // report every button as hidden.
    for (QPushButton* b : {c.add, c.edit, c.del, c.select})
        actual += b->isVisibleTo(&w) ? u'1' : u'0';
    QCOMPARE(actual, shown);
    QCOMPARE(c.edit->text(), editCaption);
    // Only with all three rows listed is row 2 the template stored with `IncludePIC`=1.
    if (rows == 3)
        QCOMPARE(c.grid->displayText(2, 2), QStringLiteral("√"));
}

void TestTemplateWindows::catalogueEditAndViewGoToTheDesigner()
{
    const int a = addTemplate(QStringLiteral("竞价"), 5);
    QList<QPair<QString, int>> calls;
    // Replaces the window's designer calls with recorders that log which call ran and with which
    // ID. `stores` is what the edit hook reports back; the view hook always reports false.
    auto seam = [&calls](TfrmFaceModelList& w, bool stores) {
        w.EditModel = [&calls, stores](int id, QWidget*) {
            calls.append({QStringLiteral("edit"), id});
            return stores;
        };
        w.ViewModel = [&calls](int id, QWidget*) {
            calls.append({QStringLiteral("view"), id});
            return false;
        };
    };

    TfrmFaceModelList manage(TFaceModelListMode::Manage);
    seam(manage, true);
    QVERIFY(manage.ReadyData());
    CatalogueControls m(&manage);
    // Add opens the designer with ID -1 for a new template. Edit and a double click open it with
    // the current row's ID, `a`.
    m.add->click();
    m.edit->click();
    // A double click edits in management.
    Q_EMIT m.grid->chosen(0);
    QCOMPARE(calls, (QList<QPair<QString, int>>{{"edit", -1}, {"edit", a}, {"edit", a}}));

    calls.clear();
    TfrmFaceModelList pick(TFaceModelListMode::PickOfType, 5);
    seam(pick, true);
    QVERIFY(pick.ReadyData());
    CatalogueControls p(&pick);
    // In a pick mode the same edit button views rather than edits. One click therefore logs
    // `{"view", a}` only.
    p.edit->click();
    QCOMPARE(calls, (QList<QPair<QString, int>>{{"view", a}}));
    // A double click chooses in a pick mode.
    Q_EMIT p.grid->chosen(0);
    QVERIFY(pick.Chosen());
    QCOMPARE(pick.ChosenID(), a);
    QCOMPARE(pick.ChosenValue(QStringLiteral("ModelName")).toString(), QStringLiteral("竞价"));

    // An empty list: nothing opens.
    calls.clear();
    // No template has step 8, so the grid is empty and the click reaches neither hook.
    TfrmFaceModelList empty(TFaceModelListMode::PickOfType, 8);
    seam(empty, true);
    QVERIFY(empty.ReadyData());
    CatalogueControls e(&empty);
    e.edit->click();
    QVERIFY(calls.isEmpty());
}

void TestTemplateWindows::deleteTellsTheUseAndAsks()
{
    // `used` is referenced by one lot (`TRes.JJModelID`) and one announcement row (`TPubModel`),
    // and has a saved item file. The question must count both: 1 lot and 1 announcement.
    const int used = addTemplate(QStringLiteral("a竞价"), 5);
    const int unused = addTemplate(QStringLiteral("b竞价"), 5);
    m_app->insert(QStringLiteral("insert into TRes (PubID, ResCode, JJModelID) values (1, 'L1', ?)"), {used});
    m_app->insert(QStringLiteral("insert into TPubModel (MainID, UseStep, ModelID) values (1, 5, ?)"), {used});
    QVERIFY(FaceModelFile::Save(FaceModelFile::ItemFileName(used), {}));

    TfrmFaceModelList w(TFaceModelListMode::Manage);
    QVERIFY(w.ReadyData());
    CatalogueControls c(&w);
    MessageRecorder messages;
    // The first question is declined, so the row and the item file must both survive.
    messages.answerNext(false);
    QVERIFY(c.grid->LocateID(used));
    c.del->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("该模板正被1个拍品、1个公告使用，删除后它们将不再使用该模板。\n"
                                                          "您确认删除选定的模板吗？")});
    QCOMPARE(m_app->count(QStringLiteral("TFaceModel")), 2);
    QVERIFY(QFile::exists(FaceModelFile::ItemFileName(used)));

    messages.clear();
    // This time the question is answered yes. The row and the item file go, and the grid reloads
    // down to the one unused template, which becomes current.
    c.del->click();
    QCOMPARE(m_app->count(QStringLiteral("TFaceModel"), QStringLiteral("ID=?"), {used}), 0);
    QVERIFY(!QFile::exists(FaceModelFile::ItemFileName(used)));
    QCOMPARE(c.grid->rowCount(), 1);

    // Unused: the plain question; a failed delete says so and keeps the row.
    QCOMPARE(c.grid->currentID(), unused);
    messages.clear();
    // Statements matching this text fail until the pattern is cleared on the next line. The delete
    // therefore reports its error after the plain question, and the row stays.
    m_app->dm().SetFailPattern(QStringLiteral("Delete from TFaceModel"));
    c.del->click();
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(messages.texts(), (QStringList{QStringLiteral("您确认删除选定的模板吗？"), QStringLiteral("删除数据发生错误！")}));
    QCOMPARE(m_app->count(QStringLiteral("TFaceModel")), 1);
}

void TestTemplateWindows::pickOfTypeReachedFromTheCatalogueSide()
{
    addTemplate(QStringLiteral("竞价"), 5);
    const int deal = addTemplate(QStringLiteral("成交"), 7);
    int id = -1;
    QString name;
    // Before `InstallScreenTemplateWindows` the picker has no window to open, so it returns false.
    QVERIFY(!PickScreenTemplateOfType(7, id, name));
    InstallScreenTemplateWindows();
    // `WhenModal` is queued before the call that opens the window, because the modal loop blocks.
    // The grid must hold only the one type-7 template.
    WhenModal<TfrmFaceModelList>([](TfrmFaceModelList* w) {
        CatalogueControls c(w);
        QCOMPARE(c.grid->rowCount(), 1);
        c.select->click();
    });
    QVERIFY(PickScreenTemplateOfType(7, id, name));
    QCOMPARE(id, deal);
    QCOMPARE(name, QStringLiteral("成交"));

    // Closed without a choice.
    WhenModal<TfrmFaceModelList>([](TfrmFaceModelList* w) { w->reject(); });
    id = -1;
    QVERIFY(!PickScreenTemplateOfType(7, id, name));
    QCOMPARE(id, -1);
}

void TestTemplateWindows::choiceWindowTicks()
{
    const int a = addTemplate(QStringLiteral("a"), 0);
    addTemplate(QStringLiteral("b"), 0);
    // Steps 0 and 5 are covered: `a` and `b` are step 0, 竞价 is step 5. The view hook records which
    // template was shown.
    const int bid = addTemplate(QStringLiteral("竞价"), 5);
    QList<int> viewed;
    ScreenTemplateWindows hooks;
    hooks.view = [&viewed](int id, QWidget*) {
        viewed << id;
        return false;
    };
    SetScreenTemplateWindows(hooks);

    // The announcement's stored row. Its `ID` of 40 is what must come back in `deleted` once that
    // template is unticked.
    TPubModelRow stored;
    stored.ID = 40;
    stored.MainID = 1;
    stored.UseStep = 5;
    stored.ModelID = bid;
    stored.ModelName = QStringLiteral("竞价");
    QList<TPubModelRow> rows = {stored};
    QList<int> deleted;

    // Cancelled after changes: the rows stay.
    WhenModal<TfrmModelSelect>([](TfrmModelSelect* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("选择需要应用的模板"));
        QCOMPARE(TickedNames(*w), QStringList{QStringLiteral("竞价")});
        // `Button1` is the "默认选择" button. Cancelling after it makes `SelectPubModels` return
        // false, with `rows` and `deleted` untouched.
        Child<QPushButton>(*w, "Button1")->click();
        Child<QPushButton>(*w, "cmdCancel")->click();
    });
    QVERIFY(!SelectPubModels(rows, deleted));
    QCOMPARE(rows.size(), 1);
    QVERIFY(deleted.isEmpty());

    // "默认选择" adds the first of step 0; a click in the tick column takes the bidding
    // template out; the view button shows the current template.
    WhenModal<TfrmModelSelect>([&](TfrmModelSelect* w) {
        DataGrid* grid = Child<DataGrid>(*w, "DBGridEh1");
        Child<QPushButton>(*w, "Button1")->click();
        QCOMPARE(TickedNames(*w), (QStringList{"a", "竞价"}));
        QCOMPARE(grid->displayText(0, 0), QStringLiteral("√"));
        QVERIFY(grid->LocateID(bid));
        // The click goes to the centre of column 0 on the current row, through the view's
        // viewport, so the mouse path is tested and not `ToggleCurrent`. The current row must stay
        // on `bid`, which is why `cmdView` then shows `bid`.
        const QModelIndex tick = grid->view()->model()->index(grid->currentRow(), 0);
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(tick).center());
        QCOMPARE(TickedNames(*w), QStringList{QStringLiteral("a")});
        QCOMPARE(grid->currentID(), bid);
        Child<QPushButton>(*w, "cmdView")->click();
        Child<QPushButton>(*w, "cmdOK")->click();
    });
    // After OK the stored row 40 is reported for deletion. `rows` holds one new row for `a` with
    // ID -1 (not yet stored) and the template's step 0.
    QVERIFY(SelectPubModels(rows, deleted));
    QCOMPARE(viewed, QList<int>{bid});
    QCOMPARE(deleted, QList<int>{40});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().ModelID, a);
    QCOMPARE(rows.first().ID, -1);
    QCOMPARE(rows.first().UseStep, 0);
}

void TestTemplateWindows::announcementEditorTakesTheChoice()
{
    const int pub = m_app->insert(QStringLiteral("insert into TPubMain (PubCode, PubTitle) values ('G1', '秋拍')")).toInt();
    const int bid = addTemplate(QStringLiteral("竞价"), 5);
    const int deal = addTemplate(QStringLiteral("成交"), 7);
    m_app->insert(QStringLiteral("insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, 5, ?, '竞价')"),
                  {pub, bid});
    TfrmEditAPub dlg(pub);
    QVERIFY(dlg.ReadyData());
    // `ToggleCurrent` ticks the deal template beside the already stored bidding one, so the
    // editor's grid shows 2 rows.
    WhenModal<TfrmModelSelect>([deal](TfrmModelSelect* w) {
        DataGrid* grid = Child<DataGrid>(*w, "DBGridEh1");
        QVERIFY(grid->LocateID(deal));
        w->ToggleCurrent();
        Child<QPushButton>(*w, "cmdOK")->click();
    });
    Child<QPushButton>(dlg, "cmdSelectModel")->click();
    QCOMPARE(Child<DataGrid>(dlg, "gridModel")->rowCount(), 2);
    // Nothing is stored before the announcement is saved.
    QCOMPARE(m_app->count(QStringLiteral("TPubModel")), 1);
    // Only `SaveData` writes the new row, with `UseStep` 7 taken from the template's type.
    QVERIFY(dlg.SaveData());
    QCOMPARE(m_app->count(QStringLiteral("TPubModel"), QStringLiteral("MainID=? and ModelID=? and UseStep=7"), {pub, deal}), 1);
}

void TestTemplateWindows::chooserPushesAndFollowsTheLot()
{
    const int pub = m_app->insert(QStringLiteral("insert into TPubMain (PubCode, PubTitle) values ('G1', '秋拍')")).toInt();
    const int lot1 = m_app->insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode) values (?, 1, 'L1')"), {pub}).toInt();
    const int lot2 = m_app->insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode) values (?, 2, 'L2')"), {pub}).toInt();
    // The announcement has templates for step 1 (ID 31) and step 5 (ID 35). Attachment type 0
    // marks a picture and type 1 a document.
    m_app->insert(QStringLiteral("insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, 1, 31, '承办')"), {pub});
    m_app->insert(QStringLiteral("insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, 5, 35, '竞价')"), {pub});
    m_app->insert(QStringLiteral("insert into TResFJ (MainID, FJType, FJName, FileName) values (?, 0, '外景', 'a.jpg')"), {lot1});
    m_app->insert(QStringLiteral("insert into TResFJ (MainID, FJType, FJName, FileName) values (?, 1, '说明', 'b.rvf')"), {lot1});
    m_app->insert(QStringLiteral("insert into TResFJ (MainID, FJType, FJName, FileName) values (?, 0, '内景', 'c.jpg')"), {lot2});

    // The third argument is the step. With 1, only the step-1 template is listed: one row, shown
    // as "1:承办信息". Opening also sets `CurLotID` to the lot passed.
    QVERIFY(ShowModelForPub(pub, lot1, 1, QStringLiteral("/p/1.jpg")));
    TfrmModelShowForPub* w = OpenModelShowForPub();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("显示模板实时显示选择"));
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!w->isModal());
    QCOMPARE(CurLotID, lot1);
    ChooserControls c(w);
    QVERIFY(c.missing.isEmpty());
    QCOMPARE(c.models->rowCount(), 1);
    QCOMPARE(c.models->displayText(0, 0), QStringLiteral("1:承办信息"));

    // A double click on the template sends it with the lot.
    Q_EMIT c.models->chosen(0);
    const auto update = HandOffRead::ParseModelID(HandOff(HandOffRead::ModelIDFile));
    QVERIFY(update);
    QCOMPARE(update->modelId, 31);
    QCOMPARE(update->lotId, lot1);

    // The document goes to FJDocID.txt, the picture to FJID.txt.
    QVERIFY(c.fj->Locate(QStringLiteral("FJName"), QStringLiteral("说明")));
    c.showFJ->click();
    QCOMPARE(HandOff(HandOffRead::FJDocIDFile), QStringList{QStringLiteral("b.rvf")});
    QVERIFY(!QFile::exists(HandOffRead::WorkFile(HandOffRead::FJIDFile)));
    QVERIFY(c.fj->Locate(QStringLiteral("FJName"), QStringLiteral("外景")));
    Q_EMIT c.fj->chosen(c.fj->currentRow());
    QCOMPARE(HandOff(HandOffRead::FJIDFile), QStringList{QStringLiteral("a.jpg")});

    // The console moves on to the next lot: attachments, picture and sale number follow.
    CurLotID = lot2;
    CurLotMainImage = QStringLiteral("/p/2.jpg");
    w->Timer1Timer();
    QCOMPARE(w->LotID(), lot2);
    QCOMPARE(c.fj->rowCount(), 1);
    c.showFJ->click();
    QCOMPARE(HandOff(HandOffRead::FJIDFile), QStringList{QStringLiteral("c.jpg")});
    c.showModel->click();
    const QStringList paras = HandOff(HandOffRead::ParasFile);
    QVERIFY(paras.contains(QStringLiteral("[<交易序号>]=2")));
    QVERIFY(paras.contains(QStringLiteral("[<MainMapFile>]=/p/2.jpg")));
    QCOMPARE(HandOffRead::ParseModelID(HandOff(HandOffRead::ModelIDFile))->lotId, lot2);

    // A hand-off file that cannot be written says so.
    MessageRecorder messages;
    // The work folder is replaced by a plain file of the same name, so writing into it fails. Each
    // of the two clicks must report the error once.
    QVERIFY(QDir(m_app->file(QStringLiteral("DisplayWork"))).removeRecursively());
    QVERIFY(QFile(m_app->file(QStringLiteral("DisplayWork"))).open(QIODevice::WriteOnly));
    c.showFJ->click();
    c.showModel->click();
    QCOMPARE(messages.texts(), (QStringList{QStringLiteral("存储临时数据文件发生错误！"),
                                            QStringLiteral("存储临时数据文件发生错误！")}));
}

void TestTemplateWindows::chooserIsSingleAndClosesOnRequest()
{
    const int pub = m_app->insert(QStringLiteral("insert into TPubMain (PubCode, PubTitle) values ('G1', '秋拍')")).toInt();
    const int lot = m_app->insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode) values (?, 1, 'L1')"), {pub}).toInt();
    QVERIFY(ShowModelForPub(pub, lot, 1, QString()));
    // A `QPointer` lets the test see the window deleted after the close request.
    QPointer<TfrmModelShowForPub> first = OpenModelShowForPub();
    // A second call while the chooser is open reuses the same window; only one instance exists
    // among the top-level widgets.
    QVERIFY(ShowModelForPub(pub, lot, 1, QString()));
    QCOMPARE(OpenModelShowForPub(), first.data());
    const QWidgetList tops = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(tops.cbegin(), tops.cend(), [](QWidget* w) { return qobject_cast<TfrmModelShowForPub*>(w); }), 1);

    // The console chose another announcement: the chooser closes and takes the request.
    Notifier().RequestPubShowClose();
    // The close is taken up on the event loop, hence `QTRY_VERIFY`. Once it has closed, the
    // request flag must be cleared again.
    QTRY_VERIFY(first.isNull());
    QVERIFY(!PubShowCloseReq);
    QVERIFY(!OpenModelShowForPub());

    // A list that cannot be read shows nothing.
    m_app->dm().SetFailPattern(QStringLiteral("TResFJ"));
    QVERIFY(!ShowModelForPub(pub, lot, 1, QString()));
    QVERIFY(!OpenModelShowForPub());
}

QTEST_MAIN(TestTemplateWindows)
#include "test_templatewindows.moc"
