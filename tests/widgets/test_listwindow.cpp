// The list-window and record-editor frames: modes, choosing, the guarded delete in its two
// orders, reloading onto a record, the bound substring search, and the editor's result flag.
#include "datagrid.h"
#include "likefilter.h"
#include "listwindow.h"
#include "recordeditor.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A list of TBuy names with a substring search, as the party lists have.
class NameList : public TListWindow {
public:
    // The loader reads the search box every time it runs, so the box is created first. The delete
    // steps append to order, so a test can see which of them ran and in what sequence.
    NameList(ListMode mode) : TListWindow(QStringLiteral("名单"), mode)
    {
        search = addSearchBox(QStringLiteral("EditName"), QStringLiteral("名称"));
        setLoader([this] {
            // The typed text is bound through LikeContains, with LikeEscapeClause appended, so %,
            // _ and quotes match themselves. Ordering by ID keeps rows in insertion order, which
            // the tests rely on when indexing ids.
            return DM->SelectRows(QStringLiteral("Select ID, Name from TBuy where Name like ?") + LikeEscapeClause
                                      + QStringLiteral(" Order by ID"),
                                  {LikeContains(search->text())});
        });
        // Add and delete are shown only in management mode. The add action does nothing here.
        addButton(QStringLiteral("cmdAdd"), QStringLiteral("新增(&A)"), [] {}, ButtonShow::Manage);
        addButton(QStringLiteral("cmdDel"), QStringLiteral("删除(&D)"), [this] { RunDelete(steps); }, ButtonShow::Manage);
        // A planned button stays disabled, as buttonsFollowTheMode checks for cmdImport.
        addPlannedButton(QStringLiteral("cmdImport"), QStringLiteral("从Excel导入"));
        // The choose button is cmdSelect, visible only in pick mode.
        addChooseButton();
        addExitButton();
        setEditAction([this] { ++edits; });
        steps.emptyText = QStringLiteral("没有可删除的信息！");
        // The check refuses only the ID held in refusedId, and that refusal carries the message
        // the test expects. The second argument is ignored.
        steps.check = [this](int id, int) {
            order << QStringLiteral("check");
            if (id == refusedId)
                return Status(Fail(QStringLiteral("已经使用，不能删除！")));
            return Status();
        };
        // The question quotes the row's Name, so for ids[1] it reads 删除[50%折扣]吗？.
        steps.question = [this](int row) {
            order << QStringLiteral("ask");
            return QStringLiteral("删除[%1]吗？").arg(grid()->value(row, QStringLiteral("Name")).toString());
        };
        // On failure, the database's error text becomes the failure message.
        steps.remove = [this](int id, int) {
            order << QStringLiteral("remove");
            QString error;
            if (!DM->Exec(QStringLiteral("Delete from TBuy where ID=?"), {id}, &error))
                return Status(Fail(error));
            return Status();
        };
    }
    QLineEdit* search = nullptr;
    DeleteSteps steps;
    QStringList order;
    // It stays at -1 until a test sets a real ID to refuse.
    int refusedId = -1;
    int edits = 0;
};

class Editor : public TRecordEditor {
public:
    Editor(int id) : TRecordEditor(id)
    {
        setCaptions(QStringLiteral("新增名称"), QStringLiteral("查看/修改名称"));
        addConfirmButton(QStringLiteral("cmdOK"), QStringLiteral("确认"));
        addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    }
    // Any positive ID is treated as an existing record and anything else as new. The second
    // setRecord argument selects which caption is used, as editorCaptionAndResult checks.
    bool ReadyData() override
    {
        const bool found = recordId() > 0;
        setRecord(recordId(), !found);
        return true;
    }
    // With refusals set to n, the first n saves return false and the next returns true. With 1,
    // save 1 fails and save 2 succeeds.
    bool SaveData() override { return ++saves > refusals; }
    int saves = 0;
    int refusals = 0;
};

}

class TestListWindow : public QObject {
    Q_OBJECT
    TestAppDir* app = nullptr;
    QList<int> ids;

private Q_SLOTS:
    // Every test gets a fresh TestAppDir holding five TBuy rows, which cleanup deletes.
    void init()
    {
        app = new TestAppDir;
        QVERIFY(app->ok());
        ids.clear();
        // The names contain %, _ and a quote so the search test can show they match literally. ids
        // keeps their IDs in insertion order.
        for (const char* name : {"张三", "50%折扣", "李_四", "O'Brien", "王五"})
            ids << app->insert(QStringLiteral("Insert into TBuy (Name, UserType) values (?, 2)"),
                               {QString::fromUtf8(name)}).toInt();
    }
    void cleanup() { delete app; }

    void buttonsFollowTheMode()
    {
        NameList manage(ListMode::Manage);
        NameList pick(ListMode::Pick);
        for (NameList* w : {&manage, &pick}) {
            // isVisible is true only for a shown window, so both windows are shown before their
            // buttons are checked.
            QVERIFY(w->Reload());
            w->show();
        }
        QVERIFY(Child<QPushButton>(manage, "cmdAdd")->isVisible());
        QVERIFY(!Child<QPushButton>(manage, "cmdSelect")->isVisible());
        QVERIFY(!Child<QPushButton>(pick, "cmdAdd")->isVisible());
        QVERIFY(Child<QPushButton>(pick, "cmdSelect")->isVisible());
        QVERIFY(!Child<QPushButton>(manage, "cmdImport")->isEnabled());

        // A double click edits in management mode and chooses in pick mode.
        Q_EMIT manage.grid()->chosen(0);
        QCOMPARE(manage.edits, 1);
        QVERIFY(!manage.Chosen());
        pick.grid()->setCurrentRow(3);
        Q_EMIT pick.grid()->chosen(3);
        QVERIFY(pick.Chosen());
        QCOMPARE(pick.ChosenID(), ids[3]);
        QCOMPARE(pick.ChosenValue(QStringLiteral("Name")).toString(), QStringLiteral("O'Brien"));
        // Choosing in pick mode accepts the dialog.
        QCOMPARE(pick.result(), int(QDialog::Accepted));
    }

    void searchIsLiteral_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << QStringLiteral("%") << QStringList{QStringLiteral("50%折扣")};
        QTest::newRow("underscore") << QStringLiteral("_") << QStringList{QStringLiteral("李_四")};
        QTest::newRow("quote") << QStringLiteral("'") << QStringList{QStringLiteral("O'Brien")};
        // No name contains a backslash, so an empty result shows a typed escape character is
        // matched literally rather than acting as an escape.
        QTest::newRow("backslash") << QStringLiteral("\\") << QStringList{};
        QTest::newRow("part") << QStringLiteral("三") << QStringList{QStringLiteral("张三")};
        QTest::newRow("empty") << QString() << QStringList{QStringLiteral("张三"), QStringLiteral("50%折扣"),
                                                          QStringLiteral("李_四"), QStringLiteral("O'Brien"),
                                                          QStringLiteral("王五")};
    }
    void searchIsLiteral()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        NameList w(ListMode::Manage);
        QVERIFY(w.Reload());
        w.search->setText(typed);   // re-reads the list
        QStringList names;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            names << w.grid()->value(r, QStringLiteral("Name")).toString();
        QCOMPARE(names, found);
    }

    void reloadStaysOnTheRecord()
    {
        NameList w(ListMode::Manage);
        QVERIFY(w.Reload());
        QVERIFY(w.Reload(ids[2]));
        QCOMPARE(w.grid()->currentID(), ids[2]);
        QVERIFY(w.Reload(999999));   // gone: the first row
        QCOMPARE(w.grid()->currentRow(), 0);
    }

    void guardedDelete()
    {
        MessageRecorder messages(true);
        NameList w(ListMode::Manage);
        auto* del = Child<QPushButton>(w, "cmdDel");

        // The reference check refuses before any question, and nothing goes.
        QVERIFY(w.Reload(ids[1]));
        w.refusedId = ids[1];
        del->click();
        QCOMPARE(w.order, QStringList{QStringLiteral("check")});
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("已经使用，不能删除！")});
        QCOMPARE(app->count(QStringLiteral("TBuy")), 5);

        // Asking first: No stops before the check runs.
        w.order.clear();
        messages.clear();
        w.steps.askFirst = true;
        // answerNext(false) scripts the reply to the next question, and the current row is still
        // ids[1].
        messages.answerNext(false);
        del->click();
        QCOMPARE(w.order, QStringList{QStringLiteral("ask")});
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("删除[50%折扣]吗？")});

        // Yes on a free row deletes it and stays near it.
        w.order.clear();
        // The question is answered yes here, so all three steps run in order and one row goes. The
        // row after it, ids[3], becomes current.
        QVERIFY(w.Reload(ids[2]));
        del->click();
        QCOMPARE(w.order, (QStringList{QStringLiteral("ask"), QStringLiteral("check"), QStringLiteral("remove")}));
        QCOMPARE(app->count(QStringLiteral("TBuy")), 4);
        QCOMPARE(w.grid()->currentID(), ids[3]);

        // The last row: the one before it becomes current.
        QVERIFY(w.Reload(ids[4]));
        del->click();
        QCOMPARE(w.grid()->currentID(), ids[3]);
    }

    void deleteOnAnEmptyListSaysSo()
    {
        MessageRecorder messages(true);
        // The rows are removed before the window loads, so the delete button finds an empty grid.
        // It shows emptyText without calling any step.
        QVERIFY(app->exec(QStringLiteral("Delete from TBuy")));
        NameList w(ListMode::Manage);
        QVERIFY(w.Reload());
        Child<QPushButton>(w, "cmdDel")->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("没有可删除的信息！")});
        QVERIFY(w.order.isEmpty());
    }

    void failedLoadIsNotShown()
    {
        MessageRecorder messages(true);
        NameList w(ListMode::Pick);
        // Dropping the table after construction makes the loader's query fail. RunList then
        // returns false, reports the read error and never shows the window.
        QVERIFY(app->exec(QStringLiteral("Drop table TBuy")));
        QVERIFY(!RunList(w));
        QCOMPARE(messages.texts(), QStringList{Msg::ReadDataError});
        QVERIFY(!w.isVisible());
    }

    void editorCaptionAndResult()
    {
        Editor fresh(-1);
        QVERIFY(fresh.ReadyData());
        QCOMPARE(fresh.windowTitle(), QStringLiteral("新增名称"));
        Editor existing(ids[0]);
        QVERIFY(existing.ReadyData());
        QCOMPARE(existing.windowTitle(), QStringLiteral("查看/修改名称"));

        // A refused save keeps the editor open and unsaved; the next one closes it saved.
        existing.refusals = 1;
        WhenModal<TRecordEditor>([](TRecordEditor* e) {
            Child<QPushButton>(*e, "cmdOK")->click();
            QVERIFY(e->isVisible());
            Child<QPushButton>(*e, "cmdOK")->click();
        });
        // RunEditor returns true after the second confirm, whose save succeeds. The count of 2
        // covers one refused save and one accepted save.
        QVERIFY(RunEditor(existing));
        QCOMPARE(existing.saves, 2);

        Editor cancelled(ids[0]);
        // Cancel closes the editor without a successful save, so RunEditor returns false.
        WhenModal<TRecordEditor>([](TRecordEditor* e) { Child<QPushButton>(*e, "cmdCancel")->click(); });
        QVERIFY(!RunEditor(cancelled));
    }
};

QTEST_MAIN(TestListWindow)
#include "test_listwindow.moc"
