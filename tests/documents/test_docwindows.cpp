// The template list and editor, and the generated-document windows, driven as the user does.

#include "datagrid.h"
#include "gbktext.h"
#include "generateddoc.h"
#include "richdoceditor.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uExdPara.h"
#include "uMastPriceEdit.h"
#include "uPreviewDoc.h"
#include "uRegZGEnsureEdit.h"
#include "uSaleEnsureEdit.h"
#include "uServerCustDoc.h"
#include "uWordModel.h"
#include "uWordModelEdit.h"
#include "wordmodelstore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A template whose text is `text`, with "[<" and ">]" escaped for the document's markup.
int addTemplate(TestAppDir& app, const QString& name, int useType, int resType, const QString& text, int nowUse = 1)
{
    // The markup is HTML, so escaping the text keeps its characters, placeholders included,
    // literal; the row is written through the same RichDocIO serialiser that the application
    // reads. insert returns the new row's ID.
    RichDoc doc;
    doc.html = QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
    return app.insert(QStringLiteral("insert into TWordModel (ModelName, UseType, ResType, NowUse, ModelContent) "
                                     "values (?, ?, ?, ?, ?)"),
                      {name, useType, resType, nowUse, RichDocIO::Write(doc)})
        .toInt();
}

// Reads back what a document window shows, as plain text, through its editor child named
// "RichDocEditor1". Every window type checked below has one.
QString editorText(const QWidget& window)
{
    return Child<RichDocEditor>(window, "RichDocEditor1")->document()->toPlainText();
}

// Loads the generated file for one record and flattens it to plain text. It returns "<no file>"
// when the load status is anything but Ok, so a missing or unreadable file fails the comparison
// instead of passing as empty text.
QString storedText(TDocKind kind, int id)
{
    RichDoc doc;
    if (GeneratedDoc::Load(kind, id, doc) != RichDocStatus::Ok)
        return QStringLiteral("<no file>");
    QTextDocument text;
    RichDocIO::ToTextDocument(doc, text);
    return text.toPlainText();
}

// With an empty group, only top-level actions are matched by text. With a group name, the search
// looks one level down into the submenu of that title. The first match wins, and nullptr comes
// back when nothing matches.
QAction* menuItem(QMenu* menu, const QString& group, const QString& item)
{
    for (QAction* a : menu->actions()) {
        if (group.isEmpty() && a->text() == item)
            return a;
        if (a->menu() && a->text() == group)
            for (QAction* sub : a->menu()->actions())
                if (sub->text() == item)
                    return sub;
    }
    return nullptr;
}

} // namespace

// Each slot drives a real window as a user would, clicking its buttons and answering its questions
// through the message recorder. It then checks the database rows, the stored files and the
// recorded messages.
class TestDocWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pickShowsTheListOnlyForAChoice();
    void listManagesTemplates();
    void editorInsertsPlaceholdersAndSaves();

    void dealGeneratedOnOpenThenShownAsSaved();
    void documentWithoutAutoOpensEmpty();
    void unreadableTemplateOpensEmptyAndIsReplacedOnlyWhenAgreed_data();
    void unreadableTemplateOpensEmptyAndIsReplacedOnlyWhenAgreed();
    void unreadableDocumentOpensEmptyAndIsMadeAnewWhenAgreed();
    void failedReadsOfTheRecord();
    void serviceFeeAsksForThePayer();
    void noticeNeedsItsVenue();
    void noticeMarkedWhenPrinted();
    void highestBidConfirmation();

private:
    // Inserts one sale of the fixture lot to the fixture buyer with a total of 12.5. The buyer's
    // and consignor's service fees default to zero.
    int addDeal(double buyerFee = 0, double consignorFee = 0);

    // Both are created in init and deleted in cleanup, so every test slot starts from a fresh
    // application directory and an empty message log.
    TestAppDir* m_app = nullptr;
    MessageRecorder* m_msgs = nullptr;
    // IDs of the fixture rows made in init. The -1 values are placeholders until init runs.
    int m_pub = -1, m_lot = -1, m_buyer = -1, m_consignor = -1;
};

// Runs before each test slot. It builds an announcement with a venue, one buyer (UserType 1), one
// consignor (UserType 0), and one lot of ResType 5 that belongs to the consignor.
void TestDocWindows::init()
{
    m_app = new TestAppDir;
    // Every later insert needs a usable database, so a failed setup stops the slot here.
    QVERIFY(m_app->ok());
    m_msgs = new MessageRecorder(true);
    // SysPara is global. Resetting it keeps settings changed by one slot from leaking into the
    // next.
    SysPara = TSysPara();
    SysPara.EntName = QStringLiteral("东方拍卖有限公司");
    m_pub = m_app->insert(QStringLiteral("insert into TPubMain (PubCode, PubTitle, SaleAddress) "
                                         "values ('GG-01', '春季', '会展中心')")).toInt();
    m_buyer = m_app->insert(QStringLiteral("insert into TBuy (UserType, Name, Code) values (1, '张三', 'ZS')")).toInt();
    m_consignor = m_app->insert(QStringLiteral("insert into TBuy (UserType, Name, Code) values (0, '李四公司', 'LS')")).toInt();
    m_lot = m_app->insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode, ResName, ProvID, ResType, PriceStyle, "
                                         "Qty, Unit, MoneyStart, MoneyStep, MoneyUnit, SaleStu) "
                                         "values (?, 1, 'P-1', '玉壶', ?, 5, 0, 1, '件', 10, 1, 0, 1)"),
                          {m_pub, m_consignor}).toInt();
}

// Deletes the recorder first and the application directory last, the reverse of the order init
// created them in.
void TestDocWindows::cleanup()
{
    delete m_msgs;
    m_msgs = nullptr;
    delete m_app;
    m_app = nullptr;
}

// The buyer goes in as DvpID. Total 12.5 is shown by the sale document as 壹拾贰万伍仟元, so amounts here
// count in units of ten thousand.
int TestDocWindows::addDeal(double buyerFee, double consignorFee)
{
    return m_app->insert(QStringLiteral("insert into TSaleSuccess (BillID, PubID, ResID, ResCode, SaleType, DvpID, HpCode, "
                                        "Price, Total, OcrTime, DVPCustTotal, PRVCustTotal) "
                                        "values ('2026-0001', ?, ?, 'P-1', 1, ?, 8, 12.5, 12.5, '2026-03-01 10:00:00', ?, ?)"),
                         {m_pub, m_lot, m_buyer, buyerFee, consignorFee})
        .toInt();
}

// SelectWordModel opens the list only when more than one enabled template fits the lot type and
// document use.
void TestDocWindows::pickShowsTheListOnlyForAChoice()
{
    // The disabled template of the same lot type must not count as a choice.
    addTemplate(*m_app, QStringLiteral("停用"), 1, 5, QStringLiteral("x"), 0);
    const int general = addTemplate(*m_app, QStringLiteral("通用"), 1, 13, QStringLiteral("x"));

    // One fitting template: taken without a window.
    int shown = 0;
    // Counts any list window that appears, so the test can show that the one-template and
    // no-template cases open none.
    WhenModal<TfrmWordModel>([&](TfrmWordModel* w) { ++shown; w->reject(); }, 300);
    int id = -1;
    // Only the enabled ResType 13 template fits lot type 5 here, so it is returned directly.
    QVERIFY(SelectWordModel(5, 1, id));
    QCOMPARE(id, general);
    // None: cancelled without a window, and said.
    id = -1;
    // No template exists for use 3, so the pick fails and leaves the ID untouched.
    QVERIFY(!SelectWordModel(5, 3, id));
    // Gives a late modal time to appear before the count is checked.
    QTest::qWait(400);
    QCOMPARE(shown, 0);
    QCOMPARE(id, -1);
    // The message names the lot type and the document kind that were asked for.
    QCOMPARE(m_msgs->last(), QStringLiteral("没有启用的适用于[古玩字画]的[服务费收缴核算单]模板，请先在文档模板管理中新增或启用！"));

    // Two: the user chooses; closing the list chooses nothing.
    const int own = addTemplate(*m_app, QStringLiteral("古玩"), 1, 5, QStringLiteral("x"));
    // In choose mode the list shows Select, hides Append, and lists only the two enabled fitting
    // templates out of the three rows.
    WhenModal<TfrmWordModel>([&](TfrmWordModel* w) {
        QVERIFY(Child<QPushButton>(*w, "cmdSelect")->isVisible());
        QVERIFY(!Child<QPushButton>(*w, "cmdAppend")->isVisible());
        QCOMPARE(w->grid()->rowCount(), 2);
        QVERIFY(w->grid()->LocateID(own));
        QTest::mouseClick(Child<QPushButton>(*w, "cmdSelect"), Qt::LeftButton);
    });
    QVERIFY(SelectWordModel(5, 1, id));
    QCOMPARE(id, own);
    WhenModal<TfrmWordModel>([](TfrmWordModel* w) { QTest::mouseClick(Child<QPushButton>(*w, "cmdClose"), Qt::LeftButton); });
    // Closing the list without choosing makes the pick fail.
    QVERIFY(!SelectWordModel(5, 1, id));

    // Queries that touch TWordModel now fail, so the pick reports the generic read error.
    m_app->dm().SetFailPattern(QStringLiteral("TWordModel"));
    QVERIFY(!SelectWordModel(5, 1, id));
    QCOMPARE(m_msgs->last(), QStringLiteral("读取数据发生错误！"));
}

// Manage mode lists every template, whatever its state, and shows the coded columns as text.
void TestDocWindows::listManagesTemplates()
{
    addTemplate(*m_app, QStringLiteral("乙"), 1, 13, QStringLiteral("x"), 0);
    const int first = addTemplate(*m_app, QStringLiteral("甲"), 0, 3, QStringLiteral("x"));
    TfrmWordModel w(ListMode::Manage);
    // Reload fills the grid and must succeed before the grid is inspected.
    QVERIFY(w.Reload());
    QVERIFY(!Child<QPushButton>(w, "cmdSelect")->isVisibleTo(&w));
    DataGrid* g = w.grid();
    QCOMPARE(g->rowCount(), 2);   // the disabled template is listed too
    // 甲 was inserted second yet sits on row 0 and is current, so the list is not in insertion
    // order.
    QCOMPARE(g->currentID(), first);
    QCOMPARE(g->displayText(0, g->columnIndex(QStringLiteral("UseType"))), QStringLiteral("最高报价确认书"));
    QCOMPARE(g->displayText(0, g->columnIndex(QStringLiteral("ResType"))), QStringLiteral("房产"));
    // NowUse 1 shows as a tick and 0 as 禁用.
    QCOMPARE(g->displayText(0, g->columnIndex(QStringLiteral("NowUse"))), QStringLiteral("√"));
    QCOMPARE(g->displayText(1, g->columnIndex(QStringLiteral("NowUse"))), QStringLiteral("禁用"));

    // "修改(&E)" opens the editor on the row; a cancelled edit changes nothing.
    WhenModal<TfrmWordModelEdit>([](TfrmWordModelEdit* e) {
        QCOMPARE(Child<QLineEdit>(*e, "EditModelName")->text(), QStringLiteral("甲"));
        QCOMPARE(Child<QComboBox>(*e, "cmbResType")->currentText(), QStringLiteral("房产"));
        QTest::mouseClick(Child<QPushButton>(*e, "cmdCLose"), Qt::LeftButton);
    });
    // The modal handler above runs while this click's editor is open, and cancels it.
    QTest::mouseClick(Child<QPushButton>(w, "cmdEdit"), Qt::LeftButton);

    // The first delete is refused, so the count stays at 2. The second click has no queued answer
    // and does delete, so the default answer agrees.
    m_msgs->answerNext(false);
    QTest::mouseClick(Child<QPushButton>(w, "cmdDelete"), Qt::LeftButton);
    QCOMPARE(m_msgs->last(), QStringLiteral("您确认删除选定的模板吗？"));
    QCOMPARE(m_app->count(QStringLiteral("TWordModel")), 2);
    QTest::mouseClick(Child<QPushButton>(w, "cmdDelete"), Qt::LeftButton);
    QCOMPARE(m_app->count(QStringLiteral("TWordModel")), 1);
    // The grid drops the deleted row as well as the table.
    QCOMPARE(g->rowCount(), 1);
}

// An ID of -1 opens the editor on a new template, and ReadyData must succeed before the window is
// used.
void TestDocWindows::editorInsertsPlaceholdersAndSaves()
{
    TfrmWordModelEdit e(-1);
    QVERIFY(e.ReadyData());
    e.show();
    QCOMPARE(e.windowTitle(), QStringLiteral("新增/修改文档模板"));
    // A new template starts enabled.
    QCOMPARE(Child<QComboBox>(e, "cmbNowUse")->currentText(), QStringLiteral("启用"));
    QCOMPARE(Child<QToolButton>(e, "sbInsert")->toolTip(), QStringLiteral("指标插入菜单"));

    QTextEdit* text = Child<RichDocEditor>(e, "RichDocEditor1")->textEdit();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Buyer: "));
    QMenu* menu = Child<QMenu>(e, "PopupMenu1");
    // The placeholder items are grouped by document kind. 竞得人 under 成交确认书 inserts [<竞得人>] at the
    // cursor.
    QAction* buyer = menuItem(menu, QStringLiteral("成交确认书"), QStringLiteral("竞得人"));
    QVERIFY(buyer);
    buyer->trigger();
    QTest::keyClicks(text, QStringLiteral("."));

    // "P" opens the menu as the mouse button goes down.
    QTest::mousePress(Child<QToolButton>(e, "sbInsert"), Qt::LeftButton);
    QTRY_VERIFY(menu->isVisible());
    menu->close();
    QTest::mouseRelease(Child<QToolButton>(e, "sbInsert"), Qt::LeftButton);

    // "扩展参数": an attribute line of any template, inserted under its name.
    const int exd = m_app->insert(QStringLiteral("insert into TExdPara (UseForType, Title) values (0, '土地')")).toInt();
    m_app->exec(QStringLiteral("insert into TExdParaDetail (MainID, SortIdx, PropertyName) values (?, 1, '面积=亩')"), {exd});
    // Picks the first attribute line and emits chosen, as a double-click would. The editor then
    // inserts that line's name as a placeholder.
    WhenModal<TfrmExdPara>([](TfrmExdPara* w) {
        DataGrid* lines = Child<DataGrid>(*w, "DBGridEh2");
        lines->setCurrentRow(0);
        Q_EMIT lines->chosen(0);
    });
    QAction* attrs = menuItem(menu, QString(), QStringLiteral("扩展参数"));
    // The item must be enabled for trigger to insert anything.
    QVERIFY(attrs && attrs->isEnabled());
    attrs->trigger();

    // Saving needs a name.
    QPushButton* save = Child<QPushButton>(e, "cmdSaveForChecker");
    // With no name, the save is refused and no row is written.
    QTest::mouseClick(save, Qt::LeftButton);
    QCOMPARE(m_msgs->last(), QStringLiteral("摸板名称不能为空！"));
    QCOMPARE(m_app->count(QStringLiteral("TWordModel")), 0);

    Child<QLineEdit>(e, "EditModelName")->insert(QStringLiteral("成交确认书（通用）"));
    // Combo index 1 stores UseType 1 and index 13 stores ResType 13, as the row checks below
    // confirm. The indexes equal the stored codes.
    Child<QComboBox>(e, "cmbUseType")->setCurrentIndex(1);
    Child<QComboBox>(e, "cmbResType")->setCurrentIndex(13);
    QTest::mouseClick(save, Qt::LeftButton);
    // Saved reports that the click wrote the row.
    QVERIFY(e.Saved());
    QCOMPARE(m_app->count(QStringLiteral("TWordModel")), 1);
    const int id = m_app->value(QStringLiteral("select ID from TWordModel")).toInt();
    // Reads the row back through the store rather than raw SQL, so the codes are checked as the
    // application sees them.
    const Result<TWordModelRow> row = WordModelStore::Read(m_app->dm(), id);
    QVERIFY(row && row->Found);
    QCOMPARE(row->UseType, 1);
    QCOMPARE(row->ResType, 13);
    QCOMPARE(row->NowUse, 1);

    // Opened again, it shows what was saved; a change is stored on the same row.
    TfrmWordModelEdit again(id);
    QVERIFY(again.ReadyData());
    // Typed text and both inserted placeholders survive the round trip in the order they were
    // entered.
    QCOMPARE(editorText(again), QStringLiteral("Buyer: [<竞得人>].[<面积=亩>]"));
    Child<QComboBox>(again, "cmbNowUse")->setCurrentIndex(0);
    // Saving an opened template updates its row; it does not add a second one.
    QVERIFY(again.SaveData());
    QCOMPARE(m_app->count(QStringLiteral("TWordModel")), 1);
    QCOMPARE(m_app->value(QStringLiteral("select NowUse from TWordModel")).toInt(), 0);
}

// The window opened with auto set fills the template from the deal before it is shown.
void TestDocWindows::dealGeneratedOnOpenThenShownAsSaved()
{
    addTemplate(*m_app, QStringLiteral("成交"), 1, 13,
                QStringLiteral("竞得人[<竞得人>]，成交总价[<成交总价大写>]，签约[<合同签订日期>]"));
    const int deal = addDeal();
    QString generated;
    WhenModal<TfrmSaleEnsureEdit>([&](TfrmSaleEnsureEdit* w) {
        QCOMPARE(Child<QLineEdit>(*w, "EditBillID")->text(), QStringLiteral("2026-0001"));
        QCOMPARE(Child<QLineEdit>(*w, "EditTitle")->text(), QStringLiteral("玉壶"));
        // The print job name joins the document kind and the bill number.
        QCOMPARE(w->JobName(), QStringLiteral("成交确认书 2026-0001"));
        generated = editorText(*w);
        QTest::mouseClick(Child<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
    });
    // True means the window was closed by saving.
    QVERIFY(ShowSaleEnsureDoc(deal, true));
    // Worked value: Total 12.5 in ten-thousands is 125,000, written in capitals as 壹拾贰万伍仟元.
    QCOMPARE(generated, QStringLiteral("竞得人张三，成交总价壹拾贰万伍仟元，签约2026年03月11日"));
    // The saved file holds exactly the text that was shown.
    QCOMPARE(storedText(TDocKind::SaleEnsure, deal), generated);

    // The stored document is shown as it was saved, never generated again.
    m_app->exec(QStringLiteral("update TBuy set Name='改名' where ID=?"), {m_buyer});
    QString reopened;
    WhenModal<TfrmSaleEnsureEdit>([&](TfrmSaleEnsureEdit* w) {
        reopened = editorText(*w);
        w->reject();
    });
    QVERIFY(ShowSaleEnsureDoc(deal, true));
    QCOMPARE(reopened, generated);
}

// With auto off, opening shows the stored document or nothing, and generates only when the button
// is pressed.
void TestDocWindows::documentWithoutAutoOpensEmpty()
{
    addTemplate(*m_app, QStringLiteral("成交"), 1, 13, QStringLiteral("[<竞得人>]"));
    const int deal = addDeal();
    TfrmSaleEnsureEdit w(deal, false);
    QVERIFY(w.ReadyData());
    w.show();
    // Lets any deferred generation run before the editor is checked.
    QTest::qWait(50);
    QCOMPARE(editorText(w), QString());
    // The button generates; a save that cannot write keeps the window open with its message.
    QTest::mouseClick(Child<QToolButton>(w, "sbAutoProduct"), Qt::LeftButton);
    QCOMPARE(editorText(w), QStringLiteral("张三"));
    // Without a fitting template the button says so and leaves the document as it was.
    m_app->exec(QStringLiteral("update TWordModel set NowUse=0"));
    m_msgs->clear();
    QTest::mouseClick(Child<QToolButton>(w, "sbAutoProduct"), Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("没有启用的适用于[古玩字画]的[成交确认书]模板，请先在文档模板管理中新增或启用！")});
    QCOMPARE(editorText(w), QStringLiteral("张三"));
    // Swaps the document folder for a plain file of the same name, so writing the document under
    // it fails. rmdir only succeeds while the folder is empty.
    QVERIFY(QDir(m_app->path()).rmdir(QStringLiteral("DB/SaleEnDoc")));
    QFile blocker(m_app->file(QStringLiteral("DB/SaleEnDoc")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The failed save returns false, shows the write-permission message and leaves the window
    // open.
    QVERIFY(!w.SaveData());
    QCOMPARE(m_msgs->last(), QStringLiteral("安装路径下生成临时文件发生错误，确认您有系统的写入权限！"));
    QVERIFY(w.isVisible());
}

// Two ways stored template content can fail to load: bytes in RTF rather than the application's
// format, and one word of 20000 characters, which the reader reports as OverLimit.
void TestDocWindows::unreadableTemplateOpensEmptyAndIsReplacedOnlyWhenAgreed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    RichDoc longWord;
    longWord.html = QStringLiteral("<p>") + QString(20000, u'a') + QStringLiteral("</p>");
    QTest::newRow("RTF of a word processor") << QByteArray("{\\rtf1\\ansi 成交确认书 [<竞得人>]}")
                                             << int(RichDocStatus::OtherFormat);
    QTest::newRow("beyond the limits") << RichDocIO::Write(longWord) << int(RichDocStatus::OverLimit);
}

// Each data row seeds the template's stored content directly, then edits it through the list's
// Edit button.
void TestDocWindows::unreadableTemplateOpensEmptyAndIsReplacedOnlyWhenAgreed()
{
    // The template can still be renamed, disabled and given new content; its stored content goes
    // only when the user says so.
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    const int tpl = m_app->insert(QStringLiteral("insert into TWordModel (ModelName, UseType, ResType, NowUse, ModelContent) "
                                                 "values ('旧模板', 1, 13, 1, ?)"),
                                  {content}).toInt();
    // Reads one column of the seeded template row, to see what each save really wrote.
    auto stored = [this, tpl](const char* column) {
        return m_app->value(QStringLiteral("select %1 from TWordModel where ID=?").arg(QLatin1String(column)), {tpl});
    };
    TfrmWordModel list(ListMode::Manage);
    QVERIFY(list.Reload());

    bool opened = false, emptyShown = false, stayedOpen = false;
    QStringList atOpening, atRefusedSave;
    QByteArray afterNo;
    // The handler runs while the editor is open. It records what opening showed, replaces the
    // name, moves the state one entry up, types new content, and then tries two saves.
    WhenModal<TfrmWordModelEdit>([&](TfrmWordModelEdit* e) {
        opened = true;
        atOpening = m_msgs->texts();
        emptyShown = editorText(*e).isEmpty();
        auto* name = Child<QLineEdit>(*e, "EditModelName");
        name->setFocus();
        // Selecting all first makes the typed name replace the old one.
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Deal 2026"));
        auto* nowUse = Child<QComboBox>(*e, "cmbNowUse");
        nowUse->setFocus();
        QTest::keyClick(nowUse, Qt::Key_Up);
        QTextEdit* text = Child<RichDocEditor>(*e, "RichDocEditor1")->textEdit();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("new text"));

        m_msgs->clear();
        // The first save is refused at the replace question.
        m_msgs->answerNext(false);
        QTest::mouseClick(Child<QPushButton>(*e, "cmdSaveForChecker"), Qt::LeftButton);
        atRefusedSave = m_msgs->texts();
        stayedOpen = e->isVisible();
        // Read inside the handler, while the editor is still open, to prove the refused save wrote
        // nothing.
        afterNo = stored("ModelContent").toByteArray();

        m_msgs->clear();
        m_msgs->answerNext(true);
        // The agreed save stores the row and closes the editor, which ends the modal wait.
        QTest::mouseClick(Child<QPushButton>(*e, "cmdSaveForChecker"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(list, "cmdEdit"), Qt::LeftButton);
    QVERIFY(opened);
    // Opening reports the load status exactly once, with the message matching the data row.
    QCOMPARE(atOpening, QStringList{RichDocIO::StatusMessage(RichDocStatus(status))});
    QVERIFY(emptyShown);
    // "否": nothing is stored, the window stays with what was typed.
    QCOMPARE(atRefusedSave, QStringList{RichDocIO::UnreadableReplaceQuestion});
    QVERIFY(stayedOpen);
    QCOMPARE(afterNo, content);
    // "是": the row takes the new name, state and content.
    QCOMPARE(m_msgs->texts(), QStringList{RichDocIO::UnreadableReplaceQuestion});
    QCOMPARE(stored("ModelName").toString(), QStringLiteral("Deal 2026"));
    // Moving up from 启用 stored NowUse 0.
    QCOMPARE(stored("NowUse").toInt(), 0);
    const Result<RichDoc> doc = WordModelStore::ReadDocument(m_app->dm(), tpl);
    QVERIFY2(doc, qPrintable(doc.error()));
    QTextDocument text;
    RichDocIO::ToTextDocument(*doc, text);
    QCOMPARE(text.toPlainText(), QStringLiteral("new text"));
    // The list still has the one row after the edit.
    QCOMPARE(list.grid()->rowCount(), 1);

    // Readable now: opened and saved again without a question.
    m_msgs->clear();
    // The content was rewritten in the readable format, so the next open and save ask nothing.
    WhenModal<TfrmWordModelEdit>([](TfrmWordModelEdit* e) {
        QTest::mouseClick(Child<QPushButton>(*e, "cmdSaveForChecker"), Qt::LeftButton);
    });
    QVERIFY(EditWordModel(tpl));
    QCOMPARE(m_msgs->texts(), QStringList());
}

// A generated-document file that exists but cannot be read is shown empty. It is overwritten only
// after the user agrees.
void TestDocWindows::unreadableDocumentOpensEmptyAndIsMadeAnewWhenAgreed()
{
    addTemplate(*m_app, QStringLiteral("成交"), 1, 13, QStringLiteral("竞得人[<竞得人>]"));
    const int deal = addDeal();
    // The path is the one GeneratedDoc itself uses for this kind and record, so the window will
    // find the foreign file.
    const QString file = GeneratedDoc::FileName(TDocKind::SaleEnsure, deal);
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    const QByteArray foreign("{\\rtf1 not ours}");
    QVERIFY(WriteFileAtomic(file, foreign));

    bool emptyShown = false, stayedOpen = false;
    QStringList atOpening, atRefusedSave;
    QString generated;
    QByteArray afterNo;
    WhenModal<TfrmSaleEnsureEdit>([&](TfrmSaleEnsureEdit* w) {
        // The file exists, so opening generates nothing over it.
        QTest::qWait(50);
        atOpening = m_msgs->texts();
        emptyShown = editorText(*w).isEmpty();
        // The button still generates from the enabled template.
        QTest::mouseClick(Child<QToolButton>(*w, "sbAutoProduct"), Qt::LeftButton);
        generated = editorText(*w);

        m_msgs->clear();
        m_msgs->answerNext(false);
        QTest::mouseClick(Child<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
        atRefusedSave = m_msgs->texts();
        stayedOpen = w->isVisible();
        // Read while the window is open, to prove the refused save left the foreign bytes.
        afterNo = ReadAllBytes(file);

        m_msgs->clear();
        m_msgs->answerNext(true);
        QTest::mouseClick(Child<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
    });
    QVERIFY(ShowSaleEnsureDoc(deal, true));
    QCOMPARE(atOpening, QStringList{RichDocIO::StatusMessage(RichDocStatus::OtherFormat)});
    QVERIFY(emptyShown);
    QCOMPARE(generated, QStringLiteral("竞得人张三"));
    QCOMPARE(atRefusedSave, QStringList{RichDocIO::UnreadableReplaceQuestion});
    QVERIFY(stayedOpen);
    QCOMPARE(afterNo, foreign);
    QCOMPARE(m_msgs->texts(), QStringList{RichDocIO::UnreadableReplaceQuestion});
    // After agreement, the file holds the generated text in the readable format.
    QCOMPARE(storedText(TDocKind::SaleEnsure, deal), generated);

    // Closed without saving, an unreadable file stays as it was.
    QVERIFY(WriteFileAtomic(file, foreign));
    m_msgs->clear();
    WhenModal<TfrmSaleEnsureEdit>([](TfrmSaleEnsureEdit* w) {
        QTest::mouseClick(Child<QPushButton>(*w, "cmdCLose"), Qt::LeftButton);
    });
    QVERIFY(ShowSaleEnsureDoc(deal, true));
    // Only the opening status message appears; closing asks no replace question.
    QCOMPARE(m_msgs->texts(), QStringList{RichDocIO::StatusMessage(RichDocStatus::OtherFormat)});
    QCOMPARE(ReadAllBytes(file), foreign);
}

// A missing header record fails quietly, but a record whose joined data cannot be read reports the
// read error.
void TestDocWindows::failedReadsOfTheRecord()
{
    QVERIFY(!ShowSaleEnsureDoc(999, true));   // no row: nothing said
    QVERIFY(!EditRegZGEnsureDoc(999, true));
    QCOMPARE(m_msgs->size(), 0);
    const int deal = addDeal();
    // With its lot deleted, the deal can no longer be read in full.
    m_app->exec(QStringLiteral("delete from TRes"));   // a deal whose lot is gone
    QVERIFY(!EditServerCustDoc(deal, true));
    QCOMPARE(m_msgs->last(), QStringLiteral("读取数据发生错误！"));
}

// Buyer fee 3000 and consignor fee 1250.5; the window asks which party pays before generating.
void TestDocWindows::serviceFeeAsksForThePayer()
{
    addTemplate(*m_app, QStringLiteral("核算单"), 3, 5, QStringLiteral("[<缴款单位>]缴[<缴纳金额>]（[<缴纳金额大写>]）"));
    const int deal = addDeal(3000, 1250.5);
    // Answering no picks the consignor, so the consignor's fee and name fill the sheet.
    m_msgs->answerNext(false);   // "否": the consignor's sheet
    QString generated;
    WhenModal<TfrmServerCustDoc>([&](TfrmServerCustDoc* w) {
        QCOMPARE(Child<QLineEdit>(*w, "EditTitle")->text(), QStringLiteral("张三"));
        QCOMPARE(Child<QLineEdit>(*w, "EditProvName")->text(), QStringLiteral("李四公司"));
        generated = editorText(*w);
        w->reject();
    });
    QVERIFY(EditServerCustDoc(deal, true));
    QCOMPARE(m_msgs->last(), TfrmServerCustDoc::MsgWhichPayer);
    // Worked value: 1250.5 shows as 1250.50元 and in capitals as 壹仟贰佰伍拾元伍角.
    QCOMPARE(generated, QStringLiteral("李四公司缴1250.50元（壹仟贰佰伍拾元伍角）"));
    // Rejecting the window leaves no file behind.
    QVERIFY(!GeneratedDoc::Exists(TDocKind::ServerCust, deal));   // closed unsaved
}

// With the announcement's venue empty, generation stops, reports the missing venue and focuses the
// venue box.
void TestDocWindows::noticeNeedsItsVenue()
{
    addTemplate(*m_app, QStringLiteral("资格"), 2, 5, QStringLiteral("[<报名人>]在[<拍卖地点>]竞买[<拍品编码>]"));
    m_app->exec(QStringLiteral("update TPubMain set SaleAddress=''"));
    const int reg = m_app->insert(QStringLiteral("insert into TRegisterMain (BillID, DvpID, PubID, HPCode) "
                                                 "values ('BM202603-0001', ?, ?, 8)"), {m_buyer, m_pub}).toInt();
    // Two union members, listed after the main registrant in the 报名人 placeholder.
    m_app->exec(QStringLiteral("insert into TRegisterUnionDetail (MainID, DvpName) values (?, '甲'), (?, '乙')"), {reg, reg});
    QString before, after, messageBefore;
    bool venueFocused = false;
    WhenModal<TfrmRegZGEnsureEdit>([&](TfrmRegZGEnsureEdit* w) {
        // The automatic generation stopped at the venue.
        messageBefore = m_msgs->last();
        before = editorText(*w);
        QComboBox* venue = Child<QComboBox>(*w, "cmbPMAddress");
        venueFocused = venue->hasFocus();
        // Typing a venue into the combo's editor and regenerating completes the document.
        venue->lineEdit()->insert(QStringLiteral("二号厅"));
        QTest::mouseClick(Child<QToolButton>(*w, "sbAutoProduct"), Qt::LeftButton);
        after = editorText(*w);
        QTest::mouseClick(Child<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
    });
    QVERIFY(EditRegZGEnsureDoc(reg, true));
    QCOMPARE(messageBefore, TfrmRegZGEnsureEdit::MsgVenueMissing);
    QVERIFY(venueFocused);
    QCOMPARE(before, QString());
    // The pick used the announcement's lot type (5) for a registration of every lot.
    QCOMPARE(after, QStringLiteral("张三,甲,乙在二号厅竞买全部"));
    QCOMPARE(storedText(TDocKind::RegisterNotice, reg), after);
    // Saving the notice does not mark it printed.
    QCOMPARE(m_app->value(QStringLiteral("select ZGQRPrinted from TRegisterMain where ID=?"), {reg}).toInt(), 0);
}

// ZGQRPrinted is set only by a print signal from this window's own preview.
void TestDocWindows::noticeMarkedWhenPrinted()
{
    addTemplate(*m_app, QStringLiteral("资格"), 2, 13, QStringLiteral("[<报名人>]"));
    const int reg = m_app->insert(QStringLiteral("insert into TRegisterMain (BillID, DvpID, PubID, HPCode) "
                                                 "values ('BM202603-0002', ?, ?, 9)"), {m_buyer, m_pub}).toInt();
    auto printed = [&] {
        return m_app->value(QStringLiteral("select ZGQRPrinted from TRegisterMain where ID=?"), {reg}).toInt();
    };
    int afterLooking = -1, afterPrinting = -1;
    WhenModal<TfrmRegZGEnsureEdit>([&](TfrmRegZGEnsureEdit* w) {
        // Looking at the preview is not printing; its print job would be named by the notice.
        QString job;
        // Nested handler: the preview opens modally from inside the notice window.
        WhenModal<TfrmPreviewDoc>([&job](TfrmPreviewDoc* p) {
            job = p->JobName;
            p->reject();
        });
        QTest::mouseClick(Child<QPushButton>(*w, "cmdPrint"), Qt::LeftButton);
        // Rejecting the preview without a printed signal leaves the flag at 0.
        afterLooking = printed();
        QCOMPARE(job, QStringLiteral("竞买资格确认书 BM202603-0002"));
        // Printing from the preview marks the notice.
        WhenModal<TfrmPreviewDoc>([](TfrmPreviewDoc* p) {
            // The printed signal is what marks the notice.
            Q_EMIT p->printed();
            p->reject();
        });
        QTest::mouseClick(Child<QPushButton>(*w, "cmdPrint"), Qt::LeftButton);
        afterPrinting = printed();
        // Clears the mark so the direct print can be checked separately.
        m_app->exec(QStringLiteral("update TRegisterMain set ZGQRPrinted=0"));
        // A direct print that finds no printer marks nothing.
        QTest::mouseClick(Child<QPushButton>(*w, "Button2"), Qt::LeftButton);
        w->reject();
    });
    QVERIFY(EditRegZGEnsureDoc(reg, true));
    QCOMPARE(afterLooking, 0);
    QCOMPARE(afterPrinting, 1);
    QCOMPARE(m_msgs->last(), QStringLiteral("没有可用的打印机！"));
    QCOMPARE(printed(), 0);
    // Another window's preview printing does not mark this registration.
    Q_EMIT frmPreviewDoc()->printed();
    QCOMPARE(printed(), 0);
}

// The highest-bid confirmation is filled from a TSaleDetailed row plus the lot code and name
// passed by the caller.
void TestDocWindows::highestBidConfirmation()
{
    addTemplate(*m_app, QStringLiteral("报价"), 0, 5, QStringLiteral("[<拍品名称>]最高应价[<最高应价>]，应价人[<最高应价人>]。"));
    const int bid = m_app->insert(QStringLiteral("insert into TSaleDetailed (PubID, ResID, HPCode, Price, Total) "
                                                 "values (?, ?, 8, 12.5, 12.5)"), {m_pub, m_lot}).toInt();
    QString generated;
    WhenModal<TfrmuMastPriceEdit>([&](TfrmuMastPriceEdit* w) {
        QCOMPARE(Child<QLineEdit>(*w, "EditCode")->text(), QStringLiteral("P-1"));
        // The lot name box is read-only in this window.
        QVERIFY(Child<QLineEdit>(*w, "EditTitle")->isReadOnly());
        generated = editorText(*w);
        QTest::mouseClick(Child<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
    });
    QVERIFY(ShowHighPriceDoc(bid, QStringLiteral("P-1"), QStringLiteral("玉壶"), true));
    // Worked value: price 12.5 shows as 12.5000万元 with four decimals. With no bidder on the row,
    // the bidder placeholder becomes a single space.
    QCOMPARE(generated, QStringLiteral("玉壶最高应价12.5000万元，应价人 。"));
    // Saving wrote the file under the bid row's ID.
    QVERIFY(GeneratedDoc::Exists(TDocKind::HighPrice, bid));
}

int main(int argc, char** argv)
{
    // The windows are real widgets, so a QApplication must exist before any test runs. qExec runs
    // each slot between init and cleanup.
    QApplication app(argc, argv);
    TestDocWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_docwindows.moc"
