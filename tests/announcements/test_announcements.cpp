// Announcements: the picker and the editor with its checks, its one-transaction save of the
// announcement and its templates, the template import and the attachment files.
#include "apppaths.h"
#include "datagrid.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uDM.h"
#include "uEditAPub.h"
#include "windowlook.h"
#include "uPubSelect.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Inserts one announcement row with the given number, title, attachment name and venue, and
// returns what the insert reports as an int, which the tests use as the announcement's ID. The
// attachment and venue are left empty unless given.
int AddPub(TestAppDir& app, const QString& code, const QString& title, const QString& fj = {},
           const QString& venue = {})
{
    return app.insert("Insert into TPubMain (PubCode, PubTitle, FJFileName, SaleAddress) values (?, ?, ?, ?)",
                      {code, title, fj, venue})
        .toInt();
}

// Adds one template row to announcement pubId. On failure QVERIFY returns only from this helper
// and records the failure, so the calling test goes on with one template fewer.
void AddModel(TestAppDir& app, int pubId, int step, int modelId, const QString& name)
{
    QVERIFY(app.exec("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, ?, ?, ?)",
                     {pubId, step, modelId, name}));
}

// Is true only when the file opened for writing and every byte went in. QFile's WriteOnly
// truncates, so an existing file ends up holding exactly these bytes.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Lists the files in the program's attachment folder, with folders left out and names sorted. The
// attachment tests compare this list before and after a pick, a cancel or a save to see which
// copies were made or removed.
QStringList PubFJFiles(TestAppDir& app)
{
    return QDir(app.file("DB/PubFJ")).entryList(QDir::Files, QDir::Name);
}

// Rows of dsModel as "step:name/mainId".
QStringList ModelRows(const TfrmEditAPub& dlg)
{
    QStringList out;
    // MainID shows whether a row belongs to the edited announcement yet. Imported rows show -1
    // until a save reassigns them.
    for (const TPubModelRow& m : dlg.dsModel())
        out << QStringLiteral("%1:%2/%3").arg(m.UseStep).arg(m.ModelName).arg(m.MainID);
    return out;
}

// Reads the stored rows from the database, not from the dialog, ordered by step and then by ID. A
// failed Select yields an empty list rather than an error.
QStringList StoredModels(TestAppDir& app, int pubId)
{
    QStringList out;
    auto q = app.dm().Select("Select UseStep, ModelName from TPubModel where MainID=? order by UseStep, ID", {pubId});
    while (q && q->next())
        out << QStringLiteral("%1:%2").arg(q->value(0).toInt()).arg(q->value(1).toString());
    return out;
}

} // namespace

// Each test slot runs against a fresh application folder and message recorder made in init. The
// slots cover the picker, the editor's load, checks and save, and the attachment files.
class TestAnnouncements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void pickerListsNewestFirstAndChooses_data();
    void pickerListsNewestFirstAndChooses();
    void pickerWithEmptyListChoosesNothing();
    void pickerLoadFailure();

    void editorLoadsExistingAnnouncement();
    void typingInTheOpeningBoxReplacesItsText();
    void editorLoadFailureShowsNothing_data();
    void editorLoadFailureShowsNothing();
    void requiredFields_data();
    void requiredFields();
    void newAnnouncementStoredWithLocalPubDate();
    void duplicateNumberIsSaved();
    void missingIdSavesAsNew();
    void importTemplatesFromHistory_data();
    void importTemplatesFromHistory();
    void failedTemplateWriteRollsBackEverything();

    void pickedAttachmentRemovedWhenNotSaved_data();
    void pickedAttachmentRemovedWhenNotSaved();
    void savedAttachmentReplacesOldFiles();
    void failedCopyKeepsOldAttachment();
    void unsafeStoredNameNeverDeletesOutsideFolder();

private:
    // A new application folder with its database for every test, released in cleanup.
    std::unique_ptr<TestAppDir> m_app;
    // Collects the text of every message box shown during the test, so tests can check both the
    // wording and that nothing was shown.
    std::unique_ptr<MessageRecorder> m_messages;
    // Created once with the test object, not per test, so its files outlive each test. WriteFile
    // overwrites a name that is reused.
    QTemporaryDir m_outside;   // where the user's files come from
};

// If a QVERIFY here fails, QtTest skips the test function, so no test runs without a database or a
// usable outside folder.
void TestAnnouncements::init()
{
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_messages = std::make_unique<MessageRecorder>();
    QVERIFY(m_outside.isValid());
}

// Clears any injected failure pattern before the folder is released. Otherwise a pattern left by a
// failing test would reach the next one.
void TestAnnouncements::cleanup()
{
    if (DM)
        DM->SetFailPattern(QString());
    m_messages.reset();
    m_app.reset();
}

// Three ways of choosing the current row. Each must pick the same announcement.
void TestAnnouncements::pickerListsNewestFirstAndChooses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button";
    QTest::newRow("enter") << "enter";
    QTest::newRow("double click") << "double";
}

// The rows are inserted oldest first, so the grid's newest-first order is visible: row 0 is
// "2024-03" and row 2 is "2024-01".
void TestAnnouncements::pickerListsNewestFirstAndChooses()
{
    QFETCH(QString, how);
    AddPub(*m_app, "2024-01", "一月");
    const int second = AddPub(*m_app, "2024-02", "二月");
    AddPub(*m_app, "2024-03", "三月");

    TfrmPubSelect picker;
    QVERIFY(picker.ReadyData());
    QCOMPARE(picker.windowTitle(), QStringLiteral("选择公告"));
    DataGrid* grid = Child<DataGrid>(picker, "DBGridEh1");
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->displayText(0, grid->columnIndex("PubCode")), QStringLiteral("2024-03"));
    QCOMPARE(grid->displayText(2, grid->columnIndex("PubCode")), QStringLiteral("2024-01"));
    // The ID column exists so the choice can return the ID, but it is hidden from the user.
    QVERIFY(!grid->column(grid->columnIndex("ID")).Visible);

    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // Row 1 in newest-first order is "2024-02", the middle row. Choosing it tells a real choice
    // apart from a default of the first or last row.
    grid->setCurrentRow(1);
    if (how == "button") {
        QTest::mouseClick(Child<QPushButton>(picker, "cmdSelect"), Qt::LeftButton);
    } else if (how == "enter") {
        QTest::keyClick(grid->view(), Qt::Key_Return);
    } else {
        const QRect cell = grid->view()->visualRect(grid->view()->model()->index(1, 1));
        // An item view takes a double click only on the row the first click pressed.
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QVERIFY(picker.Chosen());
    QCOMPARE(picker.ID, second);
    QCOMPARE(picker.PubCode, QStringLiteral("2024-02"));
    QCOMPARE(picker.PubTitle, QStringLiteral("二月"));

    // Through the opener, with the window driven as a user would.
    WhenModal<TfrmPubSelect>([](TfrmPubSelect* dlg) { QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSelect"), Qt::LeftButton); });
    int id = 0;
    QString code, title;
    // With no row moved, the picker opened by SelectPub chooses its current row, the newest
    // ("2024-03").
    QVERIFY(SelectPub(id, code, title));
    QCOMPARE(code, QStringLiteral("2024-03"));

    // Escape cancels. SelectPub then returns false and leaves its out parameters as they were,
    // which id keeping 77 shows.
    WhenModal<TfrmPubSelect>([](TfrmPubSelect* dlg) { QTest::keyClick(dlg, Qt::Key_Escape); });
    id = 77;
    QVERIFY(!SelectPub(id, code, title));
    QCOMPARE(id, 77);
}

// With an empty list, neither the button nor Enter chooses anything, and the window stays open
// instead of closing as if a choice were made.
void TestAnnouncements::pickerWithEmptyListChoosesNothing()
{
    TfrmPubSelect picker;
    QVERIFY(picker.ReadyData());
    picker.show();
    QTest::mouseClick(Child<QPushButton>(picker, "cmdSelect"), Qt::LeftButton);
    QTest::keyClick(Child<DataGrid>(picker, "DBGridEh1")->view(), Qt::Key_Return);
    QVERIFY(!picker.Chosen());
    QVERIFY(picker.isVisible());
}

void TestAnnouncements::pickerLoadFailure()
{
    // Makes the picker's read of the announcements fail. SelectPub must then report the error and
    // return without opening the window.
    DM->SetFailPattern("TPubMain");
    int id = 5;
    QString code, title;
    // No modal window may open: the test would hang on it.
    QVERIFY(!SelectPub(id, code, title));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("读取数据发生错误！")});
    // A failed load leaves the caller's id untouched.
    QCOMPARE(id, 5);
}

void TestAnnouncements::editorLoadsExistingAnnouncement()
{
    // Three filler rows give the venue list an empty venue and a repeated one ("会展中心" again in the
    // row below).
    AddPub(*m_app, "X1", "甲", {}, "会展中心");
    AddPub(*m_app, "X2", "乙", {}, "");
    AddPub(*m_app, "X3", "丙", {}, "拍卖大厅");
    const int id = m_app->insert("Insert into TPubMain (PubCode, PubTitle, PubContent, SaleDate, SaleAddress, "
                                 "PMHName, FJFileName) values (?, ?, ?, ?, ?, ?, ?)",
                                 {"2024-05", "五月专场", "第一行\n第二行", "2024-05-20 09:30:00", "会展中心",
                                  "春季拍卖会", "20240501093000.pdf"})
                       .toInt();
    AddModel(*m_app, id, 5, 11, "竞价模板");
    AddModel(*m_app, id, 7, 12, "成交模板");

    TfrmEditAPub dlg(id);
    QVERIFY(dlg.ReadyData());
    QCOMPARE(dlg.windowTitle(), QStringLiteral("新增/修改公告（批次）信息"));
    QCOMPARE(Child<QLineEdit>(dlg, "EditPubCode")->text(), QStringLiteral("2024-05"));
    QCOMPARE(Child<QLineEdit>(dlg, "EditPubTitle")->text(), QStringLiteral("五月专场"));
    QCOMPARE(Child<QPlainTextEdit>(dlg, "EditPubContent")->toPlainText(), QStringLiteral("第一行\n第二行"));
    QCOMPARE(Child<QDateTimeEdit>(dlg, "dtSaleDate")->dateTime(), QDateTime(QDate(2024, 5, 20), QTime(9, 30)));
    QCOMPARE(Child<QComboBox>(dlg, "cmdSaleAddress")->currentText(), QStringLiteral("会展中心"));
    QCOMPARE(Child<QLineEdit>(dlg, "EditPMHName")->text(), QStringLiteral("春季拍卖会"));
    QCOMPARE(Child<QLineEdit>(dlg, "EditFJ")->text(), QStringLiteral("20240501093000.pdf"));
    QVERIFY(Child<QLineEdit>(dlg, "EditFJ")->isReadOnly());
    QCOMPARE(ModelRows(dlg), (QStringList{"5:竞价模板/" + QString::number(id), "7:成交模板/" + QString::number(id)}));
    // The grid's first cell shows the step with a display label ("5:竞价显示"), not the stored
    // template name "竞价模板".
    QCOMPARE(Child<DataGrid>(dlg, "gridModel")->displayText(0, 0), QStringLiteral("5:竞价显示"));

    // Distinct stored venues, sorted, without the empty one.
    QStringList venues;
    for (int i = 0; i < Child<QComboBox>(dlg, "cmdSaleAddress")->count(); ++i)
        venues << Child<QComboBox>(dlg, "cmdSaleAddress")->itemText(i);
    // The four stored venues ("会展中心" twice, "", "拍卖大厅") give these two entries.
    QCOMPARE(venues, (QStringList{"会展中心", "拍卖大厅"}));
    QVERIFY(Child<QPushButton>(dlg, "cmdSelectModel")->isEnabled());

    // Saving an existing announcement updates it in place.
    Child<QLineEdit>(dlg, "EditPubTitle")->setText(QStringLiteral("五月精品专场"));
    QVERIFY(dlg.SaveData());
    // Four rows means the three fillers plus the edited one: the save updated the row instead of
    // adding a fifth.
    QCOMPARE(m_app->count("TPubMain"), 4);
    QCOMPARE(m_app->value("Select PubTitle from TPubMain where ID=?", {id}).toString(), QStringLiteral("五月精品专场"));
    // Saving without touching the templates rewrites neither their names nor their count. Two
    // rows, not four, means none were inserted again.
    QCOMPARE(StoredModels(*m_app, id), (QStringList{"5:竞价模板", "7:成交模板"}));
    QCOMPARE(m_app->count("TPubModel"), 2);
}

// The editor opens with the announcement's number in its first box: what the clerk types there
// replaces it, as in a Windows dialog, and the stored announcement keeps the rest.
void TestAnnouncements::typingInTheOpeningBoxReplacesItsText()
{
    InstallWindowLook();   // as the program runs its windows
    const int id = m_app->insert("Insert into TPubMain (PubCode, PubTitle, PMHName) values ('2024-05', '五月专场', '春季拍卖会')")
                       .toInt();
    TfrmEditAPub dlg(id);
    QVERIFY(dlg.ReadyData());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCoreApplication::processEvents();   // as the window's first moments do before a key comes
    // The number box has focus when the window first appears.
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(dlg, "EditPubCode"));
    // Typing replaces "2024-05" completely, so the box's text was selected on focus. With the
    // caret at the end instead, the result would be "2024-052024-06".
    QTest::keyClicks(QApplication::focusWidget(), "2024-06");
    QCOMPARE(Child<QLineEdit>(dlg, "EditPubCode")->text(), QStringLiteral("2024-06"));
    // A click places the caret: the next box is typed into where the clerk points.
    auto* title = Child<QLineEdit>(dlg, "EditPubTitle");
    // A click near the right edge puts the caret after the last character, so typing "A" appends
    // and gives "五月专场A" rather than replacing the title.
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(title->width() - 4, title->height() / 2));
    QTest::keyClicks(title, "A");
    QCOMPARE(title->text(), QStringLiteral("五月专场A"));
    QVERIFY(dlg.SaveData());
    // The three columns are joined with '|' in SQL so one comparison checks that the number and
    // title changed and PMHName was kept.
    QCOMPARE(m_app->value("Select PubCode || '|' || PubTitle || '|' || PMHName from TPubMain where ID=?", {id}).toString(),
             QStringLiteral("2024-06|五月专场A|春季拍卖会"));
}

// Each row makes one of the editor's three reads fail: the announcement row, its templates, or the
// distinct venues.
void TestAnnouncements::editorLoadFailureShowsNothing_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("announcement") << "from TPubMain where ID";
    QTest::newRow("templates") << "TPubModel";
    QTest::newRow("venues") << "Distinct SaleAddress";
}

void TestAnnouncements::editorLoadFailureShowsNothing()
{
    QFETCH(QString, failing);
    const int id = AddPub(*m_app, "A", "B");
    DM->SetFailPattern(failing);
    // EditAPub returns false without showing the dialog. Its message text "读取数据库发生错误！" differs
    // from the picker's "读取数据发生错误！".
    QVERIFY(!EditAPub(id));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("读取数据库发生错误！")});
}

// Columns: the number and title typed, the single expected message, and the box that must get
// focus. An empty message means the save must succeed.
void TestAnnouncements::requiredFields_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no number") << "" << "标题" << "请输入公告编号！\n比如：2010-01 具体按照各单位需要自定义风格！"
                               << "EditPubCode";
    QTest::newRow("no title") << "2024-01" << "" << "请输入公告标题！" << "EditPubTitle";
    // With both missing, only the number's message appears, not two messages.
    QTest::newRow("neither") << "" << "" << "请输入公告编号！\n比如：2010-01 具体按照各单位需要自定义风格！"
                             << "EditPubCode";
    // Checked as typed: blanks pass.
    QTest::newRow("blanks pass") << "  " << " " << "" << "";
}

void TestAnnouncements::requiredFields()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TfrmEditAPub dlg(-1);
    QVERIFY(dlg.ReadyData());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    Child<QLineEdit>(dlg, "EditPubCode")->setText(code);
    Child<QLineEdit>(dlg, "EditPubTitle")->setText(title);
    // Focus is moved away first, so the test can see the failed check move focus to the missing
    // box.
    Child<QLineEdit>(dlg, "EditPMHName")->setFocus();
    QTest::mouseClick(Child<QPushButton>(dlg, "cmdSave"), Qt::LeftButton);
    if (message.isEmpty()) {
        QVERIFY(m_messages->texts().isEmpty());
        QVERIFY(dlg.Saved());
        // Blank values are stored as typed, not trimmed, so the row is found with the exact
        // blanks.
        QCOMPARE(m_app->count("TPubMain", "PubCode=? and PubTitle=?", {code, title}), 1);
        return;
    }
    QCOMPARE(m_messages->texts(), QStringList{message});
    QVERIFY(!dlg.Saved());
    QVERIFY(dlg.isVisible());
    QWidget* expected = focus == "EditPubCode" ? static_cast<QWidget*>(Child<QLineEdit>(dlg, "EditPubCode")) : Child<QLineEdit>(dlg, "EditPubTitle");
    // QTRY_COMPARE waits, because the focus change may arrive only after the message box closes
    // and events are processed.
    QTRY_COMPARE(QApplication::focusWidget(), expected);
    QCOMPARE(m_app->count("TPubMain"), 0);
}

void TestAnnouncements::newAnnouncementStoredWithLocalPubDate()
{
    // The earlier row gives the venue list an entry, while the test types a venue that is not in
    // it.
    m_app->exec("Insert into TPubMain (PubCode, PubTitle, SaleAddress) values ('old', 'old', '会展中心')");
    TfrmEditAPub dlg(-1);
    QVERIFY(dlg.ReadyData());
    // A new announcement starts at the current date and time.
    QVERIFY(qAbs(Child<QDateTimeEdit>(dlg, "dtSaleDate")->dateTime().secsTo(QDateTime::currentDateTime())) < 120);
    Child<QLineEdit>(dlg, "EditPubCode")->setText("2024-08");
    // The quote characters must come back unchanged from the database.
    Child<QLineEdit>(dlg, "EditPubTitle")->setText("八月'专场\"");
    Child<QLineEdit>(dlg, "EditPMHName")->setText("秋季拍卖会");
    Child<QPlainTextEdit>(dlg, "EditPubContent")->setPlainText("说明");
    Child<QDateTimeEdit>(dlg, "dtSaleDate")->setDateTime(QDateTime(QDate(2024, 8, 18), QTime(14, 0)));
    // A venue typed into the editable combo box is stored even though it is not one of its items.
    Child<QComboBox>(dlg, "cmdSaleAddress")->setEditText("新馆");
    QVERIFY(dlg.SaveData());
    QVERIFY(dlg.PubID() > 0);

    auto q = m_app->dm().Select("Select PubCode, PubTitle, PMHName, PubContent, SaleDate, SaleAddress, FJFileName, PubDate "
                                "from TPubMain where ID=?",
                                {dlg.PubID()});
    QVERIFY(q && q->next());
    QCOMPARE(q->value(0).toString(), QStringLiteral("2024-08"));
    QCOMPARE(q->value(1).toString(), QStringLiteral("八月'专场\""));
    QCOMPARE(q->value(2).toString(), QStringLiteral("秋季拍卖会"));
    QCOMPARE(q->value(3).toString(), QStringLiteral("说明"));
    // The sale date is stored as text in "yyyy-MM-dd HH:mm:ss" form, with no time zone.
    QCOMPARE(q->value(4).toString(), QStringLiteral("2024-08-18 14:00:00"));
    QCOMPARE(q->value(5).toString(), QStringLiteral("新馆"));
    // Without a picked attachment, FJFileName stays empty.
    QCOMPARE(q->value(6).toString(), QString());
    // The table's default in local time: the catalogue's filter of current announcements
    // compares it with today.
    const QDateTime pubDate = QDateTime::fromString(q->value(7).toString(), "yyyy-MM-dd HH:mm:ss");
    QVERIFY(qAbs(pubDate.secsTo(QDateTime::currentDateTime())) < 120);
}

// A number that is already stored is not rejected: two rows share "2024-01" and no message
// appears.
void TestAnnouncements::duplicateNumberIsSaved()
{
    AddPub(*m_app, "2024-01", "第一场");
    TfrmEditAPub dlg(-1);
    QVERIFY(dlg.ReadyData());
    Child<QLineEdit>(dlg, "EditPubCode")->setText("2024-01");
    Child<QLineEdit>(dlg, "EditPubTitle")->setText("第二场");
    QVERIFY(dlg.SaveData());
    QCOMPARE(m_app->count("TPubMain", "PubCode='2024-01'"), 2);
    QVERIFY(m_messages->texts().isEmpty());
}

// An ID whose row was deleted opens an empty editor, and saving inserts a new row with a different
// ID instead of updating nothing.
void TestAnnouncements::missingIdSavesAsNew()
{
    const int gone = AddPub(*m_app, "G", "已删除");
    QVERIFY(m_app->exec("Delete from TPubMain where ID=?", {gone}));
    TfrmEditAPub dlg(gone);
    QVERIFY(dlg.ReadyData());
    QCOMPARE(Child<QLineEdit>(dlg, "EditPubCode")->text(), QString());
    Child<QLineEdit>(dlg, "EditPubCode")->setText("N");
    Child<QLineEdit>(dlg, "EditPubTitle")->setText("新的");
    QVERIFY(dlg.SaveData());
    QCOMPARE(m_app->count("TPubMain"), 1);
    QVERIFY(dlg.PubID() != gone);
}

void TestAnnouncements::importTemplatesFromHistory_data()
{
    QTest::addColumn<bool>("sourceHasTemplates");
    QTest::addColumn<bool>("readFails");
    // The editor's rows as ModelRows gives them, "target" standing for the edited announcement.
    QTest::addColumn<QStringList>("expected");
    // Inserted in step order 7, 5, 6, the templates arrive sorted by step, with MainID -1 until
    // the save.
    QTest::newRow("source with templates") << true << false << QStringList{"5:竞价/-1", "6:流拍/-1", "7:成交/-1"};
    QTest::newRow("source without templates") << false << false << QStringList{};
    // A list that cannot be read replaces nothing, and the next save keeps the stored rows.
    QTest::newRow("source cannot be read") << true << true << QStringList{"0:旧名称模板/target"};
}

void TestAnnouncements::importTemplatesFromHistory()
{
    QFETCH(bool, sourceHasTemplates);
    QFETCH(bool, readFails);
    QFETCH(QStringList, expected);
    const int source = AddPub(*m_app, "S", "来源");
    if (sourceHasTemplates) {
        // Inserted out of step order to show that the import sorts by step.
        AddModel(*m_app, source, 7, 3, "成交");
        AddModel(*m_app, source, 5, 1, "竞价");
        AddModel(*m_app, source, 6, 2, "流拍");
    }
    const int target = AddPub(*m_app, "T", "目标");
    // The target's own template is replaced by a successful import, even by an empty one.
    AddModel(*m_app, target, 0, 9, "旧名称模板");

    TfrmEditAPub dlg(target);
    QVERIFY(dlg.ReadyData());
    int asked = 0;
    // Replacing ChoosePub keeps the picker window from opening. asked shows the import asks
    // exactly once.
    dlg.ChoosePub = [&](int& id, QString& code, QString& title, QWidget*) {
        ++asked;
        id = source;
        code = "S";
        title = "来源";
        return true;
    };
    if (readFails)
        DM->SetFailPattern("Order by UseStep");
    QTest::mouseClick(Child<QPushButton>(dlg, "cmdImportModel"), Qt::LeftButton);
    DM->SetFailPattern(QString());
    QCOMPARE(asked, 1);
    // Puts the edited announcement's real ID in place of the "target" placeholder of the data
    // rows.
    expected.replaceInStrings(QStringLiteral("target"), QString::number(target));
    QCOMPARE(ModelRows(dlg), expected);
    QCOMPARE(Child<DataGrid>(dlg, "gridModel")->rowCount(), expected.size());
    // Nothing is stored before the save.
    QCOMPARE(StoredModels(*m_app, target), QStringList{"0:旧名称模板"});
    QVERIFY(m_messages->texts().isEmpty());

    QVERIFY(dlg.SaveData());
    QStringList stored;
    for (const QString& e : expected)
        stored << e.section('/', 0, 0);
    QCOMPARE(StoredModels(*m_app, target), stored);
    // The import copies the rows. The source keeps all of its templates after the target's save.
    QCOMPARE(StoredModels(*m_app, source).size(), sourceHasTemplates ? 3 : 0);
    // After the save every row, including those imported with -1, belongs to the target.
    for (const TPubModelRow& m : dlg.dsModel())
        QCOMPARE(m.MainID, target);
}

void TestAnnouncements::failedTemplateWriteRollsBackEverything()
{
    const int source = AddPub(*m_app, "S", "来源");
    AddModel(*m_app, source, 5, 1, "竞价");

    TfrmEditAPub dlg(-1);
    QVERIFY(dlg.ReadyData());
    dlg.ChoosePub = [&](int& id, QString&, QString&, QWidget*) {
        id = source;
        return true;
    };
    // Calls the click handler directly, since ChoosePub answers without a window.
    dlg.cmdImportModelClick();
    Child<QLineEdit>(dlg, "EditPubCode")->setText("NEW");
    Child<QLineEdit>(dlg, "EditPubTitle")->setText("新场次");
    const QString fj = m_outside.filePath("notice.pdf");
    QVERIFY(WriteFile(fj, "%PDF-1.4 notice"));
    dlg.ChooseFile = [&](QWidget*) { return fj; };
    dlg.sbFJClick();
    // The attachment is copied into the program's folder when picked, before any save.
    const QStringList copied = PubFJFiles(*m_app);
    QCOMPARE(copied.size(), 1);

    // Every TPubModel statement fails, so the save fails after the main row's insert and the whole
    // transaction must roll back.
    DM->SetFailPattern("TPubModel");
    dlg.show();
    QTest::mouseClick(Child<QPushButton>(dlg, "cmdSave"), Qt::LeftButton);
    DM->SetFailPattern(QString());
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("存储数据发生错误！")});
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.Saved());
    QCOMPARE(m_app->count("TPubMain", "PubCode='NEW'"), 0);
    // The one remaining template row is the source's, so none of the new announcement's rows
    // stayed.
    QCOMPARE(m_app->count("TPubModel"), 1);
    // The copied attachment waits for the next attempt.
    QCOMPARE(PubFJFiles(*m_app), copied);

    // Saving again once the database accepts it stores one announcement, not two.
    QTest::mouseClick(Child<QPushButton>(dlg, "cmdSave"), Qt::LeftButton);
    QVERIFY(dlg.Saved());
    QCOMPARE(m_app->count("TPubMain", "PubCode='NEW'"), 1);
    QCOMPARE(StoredModels(*m_app, dlg.PubID()), QStringList{"5:竞价"});
    // The stored name is that of the copy made at pick time. The list below shows no second copy
    // was made.
    QCOMPARE(m_app->value("Select FJFileName from TPubMain where ID=?", {dlg.PubID()}).toString(), copied.first());
    QCOMPARE(PubFJFiles(*m_app), copied);
}

// Four ways of leaving without saving. "destroy" deletes the editor while it is still open.
void TestAnnouncements::pickedAttachmentRemovedWhenNotSaved_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("window frame") << "frame";
    QTest::newRow("editor destroyed") << "destroy";
}

void TestAnnouncements::pickedAttachmentRemovedWhenNotSaved()
{
    QFETCH(QString, how);
    // The announcement's current attachment file exists before editing.
    QVERIFY(WriteFile(m_app->file("DB/PubFJ/old.pdf"), "old"));
    const int id = AddPub(*m_app, "P", "有附件", "old.pdf");
    const QString picked = m_outside.filePath("new.doc");
    QVERIFY(WriteFile(picked, "new"));

    auto* dlg = new TfrmEditAPub(id);
    QVERIFY(dlg->ReadyData());
    dlg->ChooseFile = [&](QWidget*) { return picked; };
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    // A double click on the attachment box also picks a file.
    QTest::mouseDClick(Child<QLineEdit>(*dlg, "EditFJ"), Qt::LeftButton);
    // Two files: the old attachment and the new copy.
    QCOMPARE(PubFJFiles(*m_app).size(), 2);
    QVERIFY(Child<QLineEdit>(*dlg, "EditFJ")->text().endsWith(".doc"));
    // The copy is renamed to a 14-character stem plus the picked file's ".doc" extension.
    QCOMPARE(Child<QLineEdit>(*dlg, "EditFJ")->text().size(), 14 + 4);

    if (how == "button")
        QTest::mouseClick(Child<QPushButton>(*dlg, "cmdCancel"), Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(dlg, Qt::Key_Escape);
    else if (how == "frame")
        dlg->close();
    // The three closing ways hide the window before it is deleted. The "destroy" case is deleted
    // while still shown.
    if (how != "destroy")
        QVERIFY(!dlg->isVisible());
    delete dlg;

    // Leaving without a save removes the unsaved copy and keeps the old file, and the stored name
    // below is unchanged.
    QCOMPARE(PubFJFiles(*m_app), QStringList{"old.pdf"});
    QCOMPARE(m_app->value("Select FJFileName from TPubMain where ID=?", {id}).toString(), QStringLiteral("old.pdf"));
    QVERIFY(m_messages->texts().isEmpty());
}

void TestAnnouncements::savedAttachmentReplacesOldFiles()
{
    QVERIFY(WriteFile(m_app->file("DB/PubFJ/old.pdf"), "old"));
    const int id = AddPub(*m_app, "P", "有附件", "old.pdf");
    // The upper-case ".PDF" checks that the extension keeps its case in the copy's name.
    const QString first = m_outside.filePath("first.PDF");
    const QString second = m_outside.filePath("second.doc");
    QVERIFY(WriteFile(first, "first"));
    QVERIFY(WriteFile(second, "second"));

    TfrmEditAPub dlg(id);
    QVERIFY(dlg.ReadyData());
    QString next = first;
    dlg.ChooseFile = [&](QWidget*) { return next; };
    QTest::mouseClick(Child<QPushButton>(dlg, "sbFJ"), Qt::LeftButton);
    const QString firstName = Child<QLineEdit>(dlg, "EditFJ")->text();
    QVERIFY(firstName.endsWith(".PDF"));
    next = second;
    // Picked within the same second as the first: it still gets a name of its own.
    QTest::mouseClick(Child<QPushButton>(dlg, "sbFJ"), Qt::LeftButton);
    const QString secondName = Child<QLineEdit>(dlg, "EditFJ")->text();
    QVERIFY(secondName != firstName);
    // Until the save, the first pick's copy stays with its own content.
    QCOMPARE(ReadAllBytes(m_app->file("DB/PubFJ/" + firstName)), QByteArray("first"));
    // The stored file stays until the save.
    QVERIFY(QFile::exists(m_app->file("DB/PubFJ/old.pdf")));

    QTest::mouseClick(Child<QPushButton>(dlg, "cmdSave"), Qt::LeftButton);
    QVERIFY(dlg.Saved());
    // The save keeps only the second copy: both the first pick's copy and the old attachment are
    // removed.
    QCOMPARE(PubFJFiles(*m_app), QStringList{secondName});
    QCOMPARE(ReadAllBytes(m_app->file("DB/PubFJ/" + secondName)), QByteArray("second"));
    QCOMPARE(m_app->value("Select FJFileName from TPubMain where ID=?", {id}).toString(), secondName);
}

void TestAnnouncements::failedCopyKeepsOldAttachment()
{
    QVERIFY(WriteFile(m_app->file("DB/PubFJ/old.pdf"), "old"));
    const int id = AddPub(*m_app, "P", "有附件", "old.pdf");
    const QString missing = m_outside.filePath("gone.pdf");

    TfrmEditAPub dlg(id);
    QVERIFY(dlg.ReadyData());
    dlg.ChooseFile = [&](QWidget*) { return missing; };
    dlg.sbFJClick();
    // The message names the path that could not be copied.
    QCOMPARE(m_messages->texts(), QStringList{"从您指定的位置：\n" + missing + "\n复制文件失败！"});
    QCOMPARE(Child<QLineEdit>(dlg, "EditFJ")->text(), QStringLiteral("old.pdf"));
    // A failed copy records nothing to add or delete, so the save below leaves the old attachment
    // and its name as they were.
    QVERIFY(dlg.ListFJAdded().isEmpty());
    QVERIFY(dlg.ListFJDeleted().isEmpty());

    QVERIFY(dlg.SaveData());
    QCOMPARE(PubFJFiles(*m_app), QStringList{"old.pdf"});
    QCOMPARE(m_app->value("Select FJFileName from TPubMain where ID=?", {id}).toString(), QStringLiteral("old.pdf"));
}

void TestAnnouncements::unsafeStoredNameNeverDeletesOutsideFolder()
{
    // A name from data that points out of the folder is never resolved there.
    QVERIFY(WriteFile(m_app->file("DB/victim.pdf"), "keep"));
    // The stored attachment name leads out of the attachment folder to the file made above.
    const int id = AddPub(*m_app, "P", "坏名称", "../victim.pdf");
    const QString picked = m_outside.filePath("new.pdf");
    QVERIFY(WriteFile(picked, "new"));

    TfrmEditAPub dlg(id);
    QVERIFY(dlg.ReadyData());
    dlg.ChooseFile = [&](QWidget*) { return picked; };
    dlg.sbFJClick();
    QVERIFY(dlg.SaveData());
    // Saving a new attachment must not remove the file the stored name points at.
    QVERIFY(QFile::exists(m_app->file("DB/victim.pdf")));
    // Only the new copy is in the folder.
    QCOMPARE(PubFJFiles(*m_app).size(), 1);
}

// QTEST_MAIN creates a QApplication, which the windows under test need.
QTEST_MAIN(TestAnnouncements)
#include "test_announcements.moc"
