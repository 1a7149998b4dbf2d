// The attribute-template window and the calculated-value windows offscreen: the pick modes with
// the template auto-pick, the guarded deletes, the moves from the popup menu, the editors' checks
// and what they store, and the placeholder insertion of the expression box.
#include "datagrid.h"
#include "testsupport.h"
#include "uCalcField.h"
#include "uExdPara.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {

// Looks up the management and pick window's controls by object name. Tests check missing is empty
// before relying on the pointers.
struct ExdParaControls : ControlFinder {
    using ControlFinder::ControlFinder;
    DataGrid* types = named<DataGrid>("DBGridEh1");
    DataGrid* lines = named<DataGrid>("DBGridEh2");
    QPushButton* addType = named<QPushButton>("cmdAddType");
    QPushButton* delType = named<QPushButton>("cmdDelType");
    QPushButton* addDetail = named<QPushButton>("cmdAddDetail");
    QPushButton* delDetail = named<QPushButton>("cmdDelDetail");
    QPushButton* selectType = named<QPushButton>("cmdSelectType");
    QPushButton* selectDetail = named<QPushButton>("cmdSelectDetail");
    QAction* up = named<QAction>("mnuUp");
    QAction* down = named<QAction>("mnuDown");
};

struct LineEditorControls : ControlFinder {
    using ControlFinder::ControlFinder;
    QLineEdit* name = named<QLineEdit>("EditFieldName");
    QComboBox* type = named<QComboBox>("cmbFieldType");
    QComboBox* format = named<QComboBox>("EditFormatStr");
    QComboBox* unit = named<QComboBox>("cmbUnit");
    QComboBox* noNull = named<QComboBox>("cmbNoNull");
    QPushButton* save = named<QPushButton>("cmdSave");
};

struct CalcEditorControls : ControlFinder {
    using ControlFinder::ControlFinder;
    QLineEdit* name = named<QLineEdit>("EditFieldName");
    QComboBox* type = named<QComboBox>("cmbFieldType");
    QComboBox* format = named<QComboBox>("EditFormatStr");
    QComboBox* unit = named<QComboBox>("cmbUnit");
    QLineEdit* expr = named<QLineEdit>("EditCalcStr");
    QPushButton* insertCommon = named<QPushButton>("cmdInsertCommon");
    QPushButton* insertExd = named<QPushButton>("cmdInsertExd");
    QMenu* menu = named<QMenu>("PopCommon");
    QPushButton* save = named<QPushButton>("cmdSave");
};

// Searches depth first through submenus for an entry with exactly this text and returns the first
// match, or nullptr. Some callers dereference the result unchecked, so those entries must exist.
QAction* MenuEntry(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* inner = MenuEntry(a->menu(), text))
                return inner;
    }
    return nullptr;
}

} // namespace

// Unlike the store tests, rows are inserted with raw SQL through m_app->insert, so these tests
// depend only on the tables and not on ExdParaStore.
class TestAttributeWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void templatePickAutoPicksTheOnlyTemplate();
    void templatePickCancelledOrAmongSeveral();
    void linePickReturnsTheName();
    void managementDeletesAreGuarded();
    void movesFromThePopupKeepTheLineCurrent();
    void lineEditorChecksAndStores();
    void calcEditorChecksAndStores();
    void placeholderGoesToTheCaretOverTheSelection();
    void attributePlaceholderFromThePickWindow();
    void calcListPicksAName();

private:
    int addTemplate(int type, const QString& title);
    int addLine(int mainId, const QString& name, int sortIdx);
    std::unique_ptr<TestAppDir> m_app;
};

void TestAttributeWindows::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
}

void TestAttributeWindows::cleanup()
{
    m_app.reset();
}

int TestAttributeWindows::addTemplate(int type, const QString& title)
{
    return m_app->insert(QStringLiteral("insert into TExdPara (UseForType, Title) values (?, ?)"), {type, title}).toInt();
}

int TestAttributeWindows::addLine(int mainId, const QString& name, int sortIdx)
{
    return m_app->insert(QStringLiteral("insert into TExdParaDetail (MainID, PropertyName, SortIdx) values (?, ?, ?)"),
                         {mainId, name, sortIdx})
        .toInt();
}

void TestAttributeWindows::templatePickAutoPicksTheOnlyTemplate()
{
    addTemplate(0, QStringLiteral("土地一"));
    const int car = addTemplate(10, QStringLiteral("车辆"));
    // -7 is a value no store id takes, so the comparison shows the pick really wrote id.
    int id = -7;
    QElapsedTimer clock;
    clock.start();
    // No click: the only template of the type is taken after half a second.
    QVERIFY(SelectExdParaType(10, id));
    QCOMPARE(id, car);
    // The lower bound allows 50 ms of slack on the half-second delay; the upper bound catches a
    // window that never closes itself.
    QVERIFY(clock.elapsed() >= 450);
    QVERIFY(clock.elapsed() < 5000);
}

void TestAttributeWindows::templatePickCancelledOrAmongSeveral()
{
    const int a = addTemplate(3, QStringLiteral("房产A"));
    addTemplate(3, QStringLiteral("房产B"));
    addTemplate(5, QStringLiteral("古玩"));

    // Closed before the auto-pick: nothing is chosen, and the stopped timer fires no more.
    int id = -7;
    // WhenModal runs the handler once the modal TfrmExdPara is up. Type 5 has exactly one
    // template, so the auto-pick timer is armed when reject closes the window.
    WhenModal<TfrmExdPara>([](TfrmExdPara* w) { w->reject(); });
    QVERIFY(!SelectExdParaType(5, id));
    QCOMPARE(id, -7);
    // Waits past the half second after the window has gone, so a timer that was not stopped would
    // fire during this wait.
    QTest::qWait(600);

    // Two templates: the window waits for the user, who picks the first.
    bool stillOpen = false;
    WhenModal<TfrmExdPara>([&stillOpen](TfrmExdPara* w) {
        // Waits past the auto-pick delay: with two templates of type 3 the window must still be
        // open.
        QTest::qWait(600);
        stillOpen = w->isVisible();
        ExdParaControls c(w);
        QVERIFY(c.selectType->isVisible());
        QVERIFY(!c.selectDetail->isVisible());
        QVERIFY(!c.addType->isVisible());
        // The first row is template a, so clicking the select button returns a's id.
        c.selectType->click();
    });
    QVERIFY(SelectExdParaType(3, id));
    QVERIFY(stillOpen);
    QCOMPARE(id, a);
}

void TestAttributeWindows::linePickReturnsTheName()
{
    const int land = addTemplate(0, QStringLiteral("土地"));
    addLine(land, QStringLiteral("面积"), 1);
    addLine(land, QStringLiteral("用途"), 2);
    // Type 4 differs from land's 0, yet both templates are listed, because a line pick is not
    // limited to one type.
    addTemplate(4, QStringLiteral("商铺"));
    QString name = QStringLiteral("unchanged");
    bool templateChoiceIgnored = false;
    WhenModal<TfrmExdPara>([&](TfrmExdPara* w) {
        ExdParaControls c(w);
        QVERIFY(c.missing.isEmpty());
        QVERIFY(c.selectDetail->isVisible());
        QVERIFY(!c.selectType->isVisible());
        QVERIFY(!c.addDetail->isVisible());
        // Every template is listed; choosing a template is no answer here.
        QCOMPARE(c.types->rowCount(), 2);
        c.types->setCurrentRow(0);
        Q_EMIT c.types->chosen(0);
        // Choosing a template must not close the window; it is still visible after chosen.
        templateChoiceIgnored = w->isVisible();
        // Row 1 is 用途, the second line by SortIdx, so the returned name shows the row was read
        // from the lines grid.
        c.lines->setCurrentRow(1);
        Q_EMIT c.lines->chosen(1);
    });
    QVERIFY(SelectExdParaProperty(name));
    QVERIFY(templateChoiceIgnored);
    QCOMPARE(name, QStringLiteral("用途"));

    // A cancelled pick must return false and leave the caller's string as it was.
    WhenModal<TfrmExdPara>([](TfrmExdPara* w) { w->reject(); });
    name = QStringLiteral("unchanged");
    QVERIFY(!SelectExdParaProperty(name));
    QCOMPARE(name, QStringLiteral("unchanged"));
}

void TestAttributeWindows::managementDeletesAreGuarded()
{
    const int land = addTemplate(0, QStringLiteral("土地"));
    const int line = addLine(land, QStringLiteral("面积"), 1);
    TfrmExdPara w(TExdParaMode::Manage);
    QVERIFY(w.ReadyData());
    ExdParaControls c(&w);
    QVERIFY(c.missing.isEmpty());
    // isVisibleTo is used because the window is never shown; the pick buttons must be hidden in
    // Manage mode.
    QVERIFY(!c.selectType->isVisibleTo(&w));
    QVERIFY(!c.selectDetail->isVisibleTo(&w));
    QCOMPARE(c.lines->rowCount(), 1);
    // The group title names the current template between brackets.
    QCOMPARE(w.findChild<QGroupBox*>("GroupDetail")->title(), QStringLiteral("拍品分类[土地]下的扩展参数指标"));

    MessageRecorder messages;
    // The template with a line: refused before any question.
    c.delType->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("选定分类包含下级指标，请先删除指标，再删除分类！")});
    QCOMPARE(m_app->count(QStringLiteral("TExdPara")), 1);

    // The line: asked, "No" keeps it, "Yes" deletes it.
    messages.clear();
    // The queued "No" keeps the line. The next click has no answer queued and deletes it, and the
    // grid is read again to empty.
    messages.answerNext(false);
    c.delDetail->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("您确认删除选定扩展参数指标吗？")});
    QCOMPARE(m_app->count(QStringLiteral("TExdParaDetail")), 1);
    c.delDetail->click();
    QCOMPARE(m_app->count(QStringLiteral("TExdParaDetail"), QStringLiteral("ID=?"), {line}), 0);
    QCOMPARE(c.lines->rowCount(), 0);

    // Now the template goes, after its question; its list is read again.
    messages.clear();
    c.delType->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("您确认删除选定扩展参数分类吗？")});
    QCOMPARE(m_app->count(QStringLiteral("TExdPara")), 0);
    QCOMPARE(c.types->rowCount(), 0);

    // Without a template, adding a line says what to do first.
    messages.clear();
    // With no template left, adding a line only shows the hint.
    c.addDetail->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("请首先增加扩展参数分类！")});
}

void TestAttributeWindows::movesFromThePopupKeepTheLineCurrent()
{
    const int land = addTemplate(0, QStringLiteral("土地"));
    addLine(land, QStringLiteral("a"), 1);
    const int b = addLine(land, QStringLiteral("b"), 2);
    addLine(land, QStringLiteral("d"), 4);
    TfrmExdPara w(TExdParaMode::Manage);
    QVERIFY(w.ReadyData());
    ExdParaControls c(&w);
    // b is moved down across the gap to d's number 4; the grid must still point at b afterwards,
    // not at the row now in b's old place.
    QVERIFY(c.lines->LocateID(b));
    c.down->trigger();
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < c.lines->rowCount(); ++i)
            out << c.lines->value(i, QStringLiteral("PropertyName")).toString();
        return out;
    };
    QCOMPARE(names(), (QStringList{"a", "d", "b"}));
    QCOMPARE(c.lines->currentID(), b);
    // Already last: nothing changes and nothing is said.
    MessageRecorder messages;
    // b is now last, so moving down again changes nothing and shows no message.
    c.down->trigger();
    QCOMPARE(names(), (QStringList{"a", "d", "b"}));
    QCOMPARE(messages.size(), 0);

    // Every update of the lines table fails during the move up, so the error message appears and
    // the shown order stays a, d, b.
    m_app->dm().SetFailPattern(QStringLiteral("Update TExdParaDetail"));
    c.up->trigger();
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});
    QCOMPARE(names(), (QStringList{"a", "d", "b"}));
}

void TestAttributeWindows::lineEditorChecksAndStores()
{
    const int land = addTemplate(0, QStringLiteral("土地"));
    addLine(land, QStringLiteral("a"), 4);
    MessageRecorder messages;
    // A new line (-1) for land, whose largest number is 4.
    TfrmExdParaPropertyEdit dlg(land, -1);
    QVERIFY(dlg.ReadyData());
    LineEditorControls c(&dlg);
    QVERIFY(c.missing.isEmpty());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("新增/修改扩展参数指标"));
    QCOMPARE(c.type->currentText(), QStringLiteral("文本"));
    // Index -1 means nothing is chosen for 必须填写.
    QCOMPARE(c.noNull->currentIndex(), -1);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));

    // Without a name nothing is stored and the name box has the focus.
    c.save->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("指标名称必须输入！")});
    QVERIFY(dlg.isVisible());
    QCOMPARE(QApplication::focusWidget(), c.name);
    QCOMPARE(m_app->count(QStringLiteral("TExdParaDetail")), 1);

    c.name->setText(QStringLiteral("面积"));
    c.type->setCurrentIndex(1);
    c.format->setEditText(QStringLiteral("999999999.99"));
    c.unit->setEditText(QStringLiteral("亩"));
    c.save->click();
    // The stored SortIdx 5 is land's largest number 4 plus one. HisSelect was never set in the
    // dialog and is stored as 0.
    QVERIFY(dlg.Saved());
    const QVariantList row = m_app->dm().LookupValue(
        QStringLiteral("Select SortIdx, PropertyType, FormatStr, Unit, NoNull, HisSelect from TExdParaDetail "
                       "where PropertyName='面积'")).row;
    // After the largest number of the template; no answer to "必须填写" is stored as -1.
    QCOMPARE(row, (QVariantList{5, 1, QStringLiteral("999999999.99"), QStringLiteral("亩"), -1, 0}));
}

void TestAttributeWindows::calcEditorChecksAndStores()
{
    MessageRecorder messages;
    TfrmCalcFieldEdit dlg(-1);
    QVERIFY(dlg.ReadyData());
    CalcEditorControls c(&dlg);
    QVERIFY(c.missing.isEmpty());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("新增/修改计算参数"));
    QCOMPARE(c.type->currentText(), QStringLiteral("文本"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // An expression alone is not enough: the name check still blocks the save.
    c.expr->setText(QStringLiteral("[<总价>]*2"));
    c.save->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("指标名称必须输入！")});
    QVERIFY(dlg.isVisible());
    QCOMPARE(QApplication::focusWidget(), c.name);
    QCOMPARE(m_app->count(QStringLiteral("TCalcField")), 0);

    // A failed write keeps the editor open with its message.
    c.name->setText(QStringLiteral("双倍"));
    c.type->setCurrentIndex(1);
    c.format->setEditText(QStringLiteral("0.00"));
    c.unit->setEditText(QStringLiteral("元"));
    messages.clear();
    // Every statement touching TCalcField fails, so the save fails with the storage message. The
    // dialog stays open and Saved stays false, so the same filled-in form can be saved again next.
    m_app->dm().SetFailPattern(QStringLiteral("TCalcField"));
    c.save->click();
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("存储数据发生错误！")});
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.Saved());

    c.save->click();
    QVERIFY(dlg.Saved());
    const QVariantList row = m_app->dm().LookupValue(
        QStringLiteral("Select PropertyName, PropertyType, FormatStr, Unit, CalcStr from TCalcField")).row;
    QCOMPARE(row, (QVariantList{QStringLiteral("双倍"), 1, QStringLiteral("0.00"), QStringLiteral("元"),
                                QStringLiteral("[<总价>]*2")}));

    // Reopened, the editor shows the stored row and saves it in place.
    const int id = m_app->value(QStringLiteral("Select ID from TCalcField")).toInt();
    // Opened on the stored id, the editor loads type index 1 and unit 元. SaveData then updates
    // that row, so the count stays 1 while CalcStr becomes "3".
    TfrmCalcFieldEdit again(id);
    QVERIFY(again.ReadyData());
    CalcEditorControls a(&again);
    QCOMPARE(a.type->currentIndex(), 1);
    QCOMPARE(a.unit->currentText(), QStringLiteral("元"));
    a.expr->setText(QStringLiteral("3"));
    QVERIFY(again.SaveData());
    QCOMPARE(m_app->count(QStringLiteral("TCalcField")), 1);
    QCOMPARE(m_app->value(QStringLiteral("Select CalcStr from TCalcField")).toString(), QStringLiteral("3"));
}

void TestAttributeWindows::placeholderGoesToTheCaretOverTheSelection()
{
    // The clipboard's text is checked again at the end: inserting placeholders must leave the
    // user's clipboard as it was.
    QGuiApplication::clipboard()->setText(QStringLiteral("用户的剪贴板"));
    TfrmCalcFieldEdit dlg(-1);
    QVERIFY(dlg.ReadyData());
    CalcEditorControls c(&dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    c.expr->setFocus();
    c.expr->setText(QStringLiteral("a+bb*c"));
    // Selects "bb", the two characters after "a+", which the placeholder replaces.
    c.expr->setSelection(2, 2);
    // The click takes the focus away, which clears the selection on screen; it is still the
    // place of the insertion.
    QTest::mouseClick(c.insertCommon, Qt::LeftButton);
    QAction* total = MenuEntry(c.menu, QStringLiteral("总价"));
    QVERIFY(total);
    total->trigger();
    c.menu->close();
    QCOMPARE(c.expr->text(), QStringLiteral("a+[<总价>]*c"));

    // With no selection the placeholder goes in at the caret: after "a" at position 1.
    c.expr->setCursorPosition(1);
    QTest::mouseClick(c.insertCommon, Qt::LeftButton);
    MenuEntry(c.menu, QStringLiteral("号牌"))->trigger();
    c.menu->close();
    QCOMPARE(c.expr->text(), QStringLiteral("a[<号牌>]+[<总价>]*c"));

    // The amount function goes to the very beginning, wherever the caret is.
    MenuEntry(c.menu, QStringLiteral("金额小写转大写"))->trigger();
    QCOMPARE(c.expr->text(), QStringLiteral("[<金额小写转大写>]a[<号牌>]+[<总价>]*c"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("用户的剪贴板"));

    // The menu's entries in their order, the hidden one left out.
    QStringList shown;
    for (QAction* a : c.menu->actions())
        shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The top-level entries must be the common placeholders, then a separator, then 函数.
    QCOMPARE(shown, TfrmCalcFieldEdit::CommonPlaceholders() + QStringList({"-", "函数"}));
    // The date function is still an entry MenuEntry finds, but it is hidden.
    QVERIFY(!MenuEntry(c.menu, QStringLiteral("日期小写转大写"))->isVisible());
}

void TestAttributeWindows::attributePlaceholderFromThePickWindow()
{
    const int land = addTemplate(0, QStringLiteral("土地"));
    addLine(land, QStringLiteral("面积"), 1);
    TfrmCalcFieldEdit dlg(-1);
    QVERIFY(dlg.ReadyData());
    CalcEditorControls c(&dlg);
    dlg.show();
    c.expr->setText(QStringLiteral("*10000"));
    // The caret is at 0, so the picked line's placeholder goes in front of "*10000".
    c.expr->setCursorPosition(0);
    // The pick window opens with the line pick buttons; row 0 is 面积, the only line.
    WhenModal<TfrmExdPara>([](TfrmExdPara* w) {
        ExdParaControls p(w);
        p.lines->setCurrentRow(0);
        p.selectDetail->click();
    });
    c.insertExd->click();
    QCOMPARE(c.expr->text(), QStringLiteral("[<面积>]*10000"));

    // Cancelled: the expression stays.
    WhenModal<TfrmExdPara>([](TfrmExdPara* w) { w->reject(); });
    c.insertExd->click();
    QCOMPARE(c.expr->text(), QStringLiteral("[<面积>]*10000"));
}

void TestAttributeWindows::calcListPicksAName()
{
    // 乙 is inserted first, so in the fresh table it gets ID 1, the row that LocateID(1) finds
    // below.
    m_app->insert(QStringLiteral("insert into TCalcField (PropertyName, CalcStr) values ('乙', '2')"));
    m_app->insert(QStringLiteral("insert into TCalcField (PropertyName, CalcStr) values ('甲', '1')"));
    QString name;
    WhenModal<TfrmCalcField>([](TfrmCalcField* w) {
        // In pick mode the list hides adding and shows selecting.
        QVERIFY(!w->findChild<QPushButton*>("cmdAdd")->isVisible());
        QVERIFY(w->findChild<QPushButton*>("cmdSelect")->isVisible());
        DataGrid* grid = w->findChild<DataGrid*>("DBGridEh1");
        QVERIFY(grid->LocateID(1));
        Q_EMIT grid->chosen(grid->currentRow());
    });
    QVERIFY(SelectCalcField(name));
    QCOMPARE(name, QStringLiteral("乙"));

    // Management: delete after the question.
    TfrmCalcField w(ListMode::Manage);
    QVERIFY(w.ReadyData());
    MessageRecorder messages;
    // No answer is queued, so the question is answered yes: one of the two rows is deleted and one
    // remains.
    w.findChild<QPushButton*>("cmdDelete")->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("您确认删除选定计算参数指标吗？")});
    QCOMPARE(m_app->count(QStringLiteral("TCalcField")), 1);
}

// Unlike the store tests, which use QTEST_GUILESS_MAIN, the windows need a full QApplication, and
// the clipboard and focus checks rely on it.
QTEST_MAIN(TestAttributeWindows)
#include "test_attributewindows.moc"
