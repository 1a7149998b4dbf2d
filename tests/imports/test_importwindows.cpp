// The import windows on their main paths: a workbook chosen, shown and imported with the log
// opened and the completion message; the refusals they show; the lot window's template picks and
// mapping pop-up; and the lists' import buttons once the windows are installed.
#include "fixedloadin.h"
#include "gbktext.h"
#include "handmadeworkbook.h"
#include "importwindows.h"
#include "mappedloadin.h"
#include "notifier.h"
#include "screentemplatewindows.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uClientList.h"
#include "uHP.h"
#include "uProviderList.h"
#include "workbookimports.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {
const QString Fixtures = QStringLiteral(PM_IMPORT_FIXTURES);

// Finds the named button, and fails with the button's name if it is disabled instead of clicking
// it. A QVERIFY2 failure returns only from Click, so the calling test carries on but is already
// marked failed.
void Click(QWidget& window, const char* name)
{
    QPushButton* b = Child<QPushButton>(window, name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}
} // namespace

// QtTest runs init before and cleanup after every private slot, so each test gets a new app
// directory and message recorder. The hooks, the member file path and the folder list persist
// across tests.
class TestImportWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Replaces both window hooks so no file dialog or log viewer appears. ChooseWorkbook records
    // the folder it was asked to start in and answers with whatever m_file holds at call time.
    // OpenLog only records the file name. m_file and m_folders are not reset here, so each test
    // sets m_file before it opens a workbook and reads only the last folder.
    void init()
    {
        // A fresh application directory for the test; the windows' database, BasicExcel folder and
        // tmp.txt log all live under it.
        m_app = std::make_unique<TestAppDir>();
        QVERIFY(m_app->ok());
        m_msgs = std::make_unique<MessageRecorder>();
        m_opened.clear();
        ImportWindowHooks::ChooseWorkbook = [this](QWidget*, const QString& folder) {
            m_folders.append(folder);
            return m_file;
        };
        ImportWindowHooks::OpenLog = [this](const QString& file) { m_opened.append(file); };
    }
    // The recorder is dropped before the app directory, so no message is recorded against a
    // directory that is already gone.
    void cleanup()
    {
        m_msgs.reset();
        m_app.reset();
    }

    void consignorWindow()
    {
        // The consignor variant of the fixed-layout import; its sheet and captions are fixed, so
        // there is no mapping step.
        TfrmFixedLoadIn window(TFixedImport::Consignors);
        QCOMPARE(window.windowTitle(), QStringLiteral("提供方/委托人信息导入"));
        QCOMPARE(Child<QPushButton>(window, "Button6")->text(), QStringLiteral("选择委托人数据表"));
        // Nothing chosen: the first caption is missing.
        Click(window, "Button1");
        QCOMPARE(m_msgs->last(), QStringLiteral("没有找到关键字段：委托人编码\r委托人编码"));

        // An .xlsx file is refused at once with the shared refusal text. The chooser was started
        // in the app's BasicExcel folder, unlike the paddle window, which starts in the app path
        // itself.
        m_file = Fixtures + "/notes.xlsx";
        Click(window, "Button6");
        QCOMPARE(m_folders.last(), m_app->file("BasicExcel"));
        QCOMPARE(m_msgs->last(), MsgXlsxRefused);
        // A workbook made for another import: only the fixed first line of the read error is
        // compared, because the reason after the \r comes from the workbook reader.
        m_file = Fixtures + "/bidders.xls";
        Click(window, "Button6");
        QVERIFY(m_msgs->last().startsWith(
            QStringLiteral("读取数据表 [委托人] 发生错误，请确认选择的文件是根据我方提供的模板编辑的！\r")));

        m_file = Fixtures + "/consignors.xls";
        Click(window, "Button6");
        // Four rows of 13 columns are shown, but only three consignors with UserType=1 are stored
        // after the import.
        auto* grid = Child<QTableWidget>(window, "DBGridEh1");
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->columnCount(), 13);
        // Clearing first makes texts() hold exactly the messages from this import, so the
        // completion text must be the only one.
        m_msgs->clear();
        Click(window, "Button1");
        QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("数据导入完成！")});
        // A consignor import opens its log, tmp.txt, once even on success. The lot window's
        // successful import opens none.
        QCOMPARE(m_opened, QStringList{m_app->file("tmp.txt")});
        QCOMPARE(m_app->count("TBuy", "UserType=1"), 3);
        // The consignor window is not accepted after a successful import, while the registration
        // window below is.
        QVERIFY(!window.result());
    }

    void registrationWindow()
    {
        // The test's own announcement; the registration workbook that follows is named for an
        // announcement it does not know.
        m_app->insert("Insert into TPubMain (PubCode) values ('GG2026-01')");
        // A shared flag, cleared here so that the final check proves this import set it.
        RegDataChanged = false;
        TfrmFixedLoadIn window(TFixedImport::Registrations);
        // Fixes the window's clock, so whatever the import stamps from Now is the same on every
        // run.
        window.Now = [] { return QDateTime(QDate(2026, 12, 13), QTime(8, 0)); };
        m_file = Fixtures + "/registrations-unknown-pub.xls";
        Click(window, "Button6");
        m_msgs->clear();
        Click(window, "Button1");
        // Sent back: the log is opened, nothing is reported as done and the window stays.
        QCOMPARE(m_msgs->size(), 0);
        QCOMPARE(m_opened.size(), 1);
        // The log is written in GBK with \r\n line ends, so its tail is compared byte for byte
        // against the encoded closing sentence.
        QVERIFY(ReadAllBytes(m_app->file("tmp.txt")).endsWith(ToGbk("请将数据文件重新整理后再导入！\r\n")));
        // Result 0 means the window was neither accepted nor rejected and stays open for another
        // file.
        QCOMPARE(window.result(), 0);

        m_file = Fixtures + "/registrations.xls";
        Click(window, "Button6");
        Click(window, "Button1");
        QCOMPARE(m_msgs->last(), QStringLiteral("数据导入完成！"));
        // A successful registration import accepts the window, unlike the consignor import above.
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(RegDataChanged);
        QCOMPARE(m_app->count("TRegisterMain"), 2);
    }

    void paddleWindow()
    {
        TfrmExcelLoadIn window;
        // Import stays disabled until a workbook has been opened; mapping before that only shows a
        // hint.
        QVERIFY(!Child<QPushButton>(window, "cmdImport")->isEnabled());
        Click(window, "cmdMap");
        QCOMPARE(m_msgs->last(), QStringLiteral("请首先选择源Excel数据文件，然后再指定列对应关系。"));
        m_file = Fixtures + "/paddles.xls";
        Click(window, "cmdOpen");
        QCOMPARE(m_folders.last(), m_app->path());
        auto* map = Child<QTableWidget>(window, "grdMap");
        // Row 0, column 5 of the map grid shows the sheet caption matched automatically to the
        // paddle number.
        QCOMPARE(map->item(0, 5)->text(), QStringLiteral("广告牌编码"));
        QVERIFY(map->isColumnHidden(3) && map->isColumnHidden(4));
        // Mapped by hand to the notes column: every row is refused, nothing stored.
        QMenu* popup = Child<QMenu>(window, "PopMap");
        // The mapping pop-up has three actions. Action 1 writes the notes caption into the mapped
        // cell; action 0 is triggered before the import whose stored count is checked.
        QCOMPARE(popup->actions().size(), 3);
        popup->actions().at(1)->trigger();
        QCOMPARE(map->item(0, 5)->text(), QStringLiteral("备注"));
        popup->actions().at(0)->trigger();
        Click(window, "cmdImport");
        QCOMPARE(m_msgs->last(), QStringLiteral("导入数据结束，请在基本信息\\号牌管理中查看！"));
        QCOMPARE(m_app->count("THP", "UseStu=1"), 3);
        // After an import the button is disabled again until another workbook is opened.
        QVERIFY(!Child<QPushButton>(window, "cmdImport")->isEnabled());
    }

    // The sheet list names each sheet as the workbook does; choosing "HK$" from it shows and
    // imports that sheet, not its twin "HK" (workbook saved by LibreOffice Calc).
    void sheetChosenByItsOwnName()
    {
        // The window is shown and exposed so that the key press below reaches the focused combo
        // box as real input.
        TfrmExcelLoadIn window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        m_file = Fixtures + "/calc/sheetnames.xls";
        Click(window, "cmdOpen");
        auto* tables = Child<QComboBox>(window, "cmbTables");
        // The first sheet, "HK", is selected when the workbook opens and shows its single row.
        QCOMPARE(tables->currentText(), QStringLiteral("HK"));
        auto* grid = Child<QTableWidget>(window, "DBGridEh1");
        QCOMPARE(grid->rowCount(), 1);

        tables->setFocus();
        // A Down key on the focused combo moves to the next item and emits the user signals, so
        // the grid reloads from "HK$" with its two rows.
        QTest::keyClick(tables, Qt::Key_Down);
        QCOMPARE(tables->currentText(), QStringLiteral("HK$"));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("HK$"));
        m_msgs->clear();
        Click(window, "cmdImport");
        QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("导入数据结束，请在基本信息\\号牌管理中查看！")});
        QCOMPARE(m_app->count("THP"), 2);
        // Both stored paddles, 201 and 202, come from the chosen "HK$" sheet; none comes from its
        // twin.
        QCOMPARE(m_app->count("THP", "HPCode in (201, 202)"), 2);
    }

    void lotWindow()
    {
        // insert returns the new row's id, which the window takes as the announcement to import
        // into.
        const int pub = m_app->insert("Insert into TPubMain (PubCode) values ('P1')").toInt();
        QList<int> picked;
        // The template picker records each step it is asked for and answers id 100+step with name
        // 模板step. Clicks for JJ, CJ and LP therefore ask for steps 5, 7 and 6 and store ids 105,
        // 107 and 106.
        SetScreenTemplateWindows({[&picked](int step, int& id, QString& name, QWidget*) {
                                      picked.append(step);
                                      id = 100 + step;
                                      name = QStringLiteral("模板%1").arg(step);
                                      return true;
                                  },
                                  nullptr});
        TfrmPPLoadIn window(pub);
        // The resource-type box starts at index 5, the same type the lot fixtures in the
        // mapped-import tests use.
        QCOMPARE(Child<QComboBox>(window, "cmbResType")->currentIndex(), 5);
        Click(window, "Button1");
        QCOMPARE(m_msgs->last(), QStringLiteral("请选择要导入的拍品数据表！"));
        Click(window, "cmdMapAttr");
        QCOMPARE(m_msgs->last(), QStringLiteral("请首先选择源Excel数据文件，然后再指定列对应关系。"));

        m_file = Fixtures + "/lots.xls";
        Click(window, "cmdOpen");
        QCOMPARE(Child<QComboBox>(window, "cmbTables")->count(), 2);
        auto* fields = Child<QTableWidget>(window, "grdFields");
        // One field row per key field, 11 in all; row 7 is the start price, matched automatically
        // to its caption.
        QCOMPARE(fields->rowCount(), 11);
        QCOMPARE(fields->item(7, 5)->text(), QStringLiteral("起拍价"));
        Click(window, "Button1");
        // With a sheet mapped, the next check is the bidding template, so the three template
        // buttons must be used before importing.
        QCOMPARE(m_msgs->last(), QStringLiteral("请选择用于交易的竞价模板！"));
        Click(window, "cmdJJModel");
        Click(window, "cmdCJModel");
        Click(window, "cmdLPModel");
        QCOMPARE(picked, (QList<int>{5, 7, 6}));
        QCOMPARE(Child<QLineEdit>(window, "edtCJModel")->text(), QStringLiteral("模板7"));

        // The other sheet has none of the captions: the field grid is emptied and must be mapped.
        auto* tables = Child<QComboBox>(window, "cmbTables");
        // setCurrentIndex does not emit activated, so the test emits it by hand to run the
        // window's sheet-change handler.
        tables->setCurrentIndex(1);
        emit tables->activated(1);
        QCOMPARE(fields->item(0, 5)->text(), QString());
        Click(window, "Button1");
        // After the switch the first key field has no column, so the check names it and the import
        // does not run.
        QVERIFY(m_msgs->last().startsWith(QStringLiteral("第1个关键数据 拍品编号 没有指定对应列！")));
        // Going back to sheet 0 maps it again automatically, which the successful import below
        // depends on.
        tables->setCurrentIndex(0);
        emit tables->activated(0);

        m_msgs->clear();
        Click(window, "Button1");
        QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("数据导入完成！")});
        // A lot import with no refused row opens no log.
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_app->count("TRes", "PubID=? and JJModelID=105 and CJModelID=107 and LPModelID=106", {pub}), 4);
        // Three pictures from the fixture folder are attached to the imported lots.
        QCOMPARE(m_app->count("TResFJ"), 3);
        // Clears the picker so that no later test sees this lambda or its reference to the local
        // list.
        SetScreenTemplateWindows({});
    }

    // The import shows its progress in the window and "取消" ends it: a stop asked for at the
    // first repaint stores nothing and claims no completion.
    void lotWindowCancels()
    {
        const int pub = m_app->insert("Insert into TPubMain (PubCode) values ('P1')").toInt();
        SetScreenTemplateWindows({[](int step, int& id, QString& name, QWidget*) {
                                      id = 100 + step;
                                      name = QString::number(step);
                                      return true;
                                  },
                                  nullptr});
        TfrmPPLoadIn window(pub);
        m_file = Fixtures + "/lots.xls";
        Click(window, "cmdOpen");
        Click(window, "cmdJJModel");
        Click(window, "cmdCJModel");
        Click(window, "cmdLPModel");
        m_msgs->clear();
        QString label;
        int maximum = -1;
        // A zero-time single shot runs at the next event-loop pass. That pass comes while the
        // import is running and its progress dialog processes events, so the lambda sees the
        // dialog and presses its cancel button. A failed QVERIFY inside it returns only from the
        // lambda.
        QTimer::singleShot(0, &window, [&] {
            auto* progress = window.findChild<QProgressDialog*>();
            QVERIFY(progress);
            QVERIFY(progress->isVisible());
            label = progress->labelText();
            maximum = progress->maximum();
            QPushButton* cancel = progress->findChild<QPushButton*>();
            QCOMPARE(cancel->text(), QStringLiteral("取消"));
            cancel->click();
        });
        Click(window, "Button1");
        QCOMPARE(label, QStringLiteral("正在导入拍品……"));
        // The progress range is the four data rows of lots.xls, and the label is captured before
        // cancel.
        QCOMPARE(maximum, 4);
        QVERIFY(m_msgs->texts().isEmpty());
        // Cancelled at the first repaint, before any row is stored: no lot for the announcement
        // and no completion message.
        QCOMPARE(m_app->count("TRes", "PubID=?", {pub}), 0);
        SetScreenTemplateWindows({});
    }

    // A large workbook is read beside the window: the window's timers keep running while it is
    // opened, and a workbook holding more than any import workbook is refused with the reason.
    void largeWorkbook()
    {
        using namespace HandMade;
        // Strings 0 and 1 are the two captions; strings 2 up to WorkbookLimits::SharedStrings-1
        // are filler named by their index. The table therefore holds exactly the limit, the
        // largest count still accepted.
        QStringList strings{QStringLiteral("号牌号码"), QStringLiteral("备注")};
        for (int i = 2; i < WorkbookLimits::SharedStrings; ++i)
            strings.append(QStringLiteral("竞买人%1").arg(i));
        // Header row: cells (0,0) and (0,1) point at shared strings 0 and 1.
        QByteArray cells = LabelSstRecord(0, 0, 0) + LabelSstRecord(0, 1, 1);
        for (quint16 row = 1; row <= 3; ++row)
            cells += NumberRecord(row, 0, 100 + row) + LabelSstRecord(row, 1, 1000 + row);
        // Writes the bytes into the app directory and points m_file at the file, so the next
        // chooser call returns it.
        auto write = [this](const QString& name, const QByteArray& bytes) {
            m_file = m_app->file(name);
            QFile f(m_file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        };
        write("big.xls", HandMadeWorkbook(cells, SharedStrings(strings, 8224)));

        TfrmExcelLoadIn window;
        int ticks = 0;
        bool opening = false;
        QTimer timer;
        timer.setInterval(5);
        // Ticks count only while the opening flag is set. At least one tick proves the event loop
        // kept running while the workbook was read.
        connect(&timer, &QTimer::timeout, this, [&] { ticks += opening ? 1 : 0; });
        timer.start();
        QElapsedTimer clock;
        clock.start();
        opening = true;
        Click(window, "cmdOpen");
        opening = false;
        QVERIFY2(ticks > 0, qPrintable(QStringLiteral("no tick in %1 ms of opening").arg(clock.elapsed())));
        auto* grid = Child<QTableWidget>(window, "DBGridEh1");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("竞买人1003"));
        // No progress dialog is left behind once the opening has finished.
        QVERIFY(window.findChildren<QProgressDialog*>().isEmpty());

        // One string over the limit: the consignor window's chooser, still answering with m_file,
        // gets the refusal with its reason.
        strings.append(QStringLiteral("one too many"));
        write("bigger.xls", HandMadeWorkbook(cells, SharedStrings(strings, 8224)));
        TfrmFixedLoadIn consignors(TFixedImport::Consignors);
        Click(consignors, "Button6");
        QCOMPARE(m_msgs->last(), QStringLiteral("确认选择的数据文件是正确的数据文件！\r"
                                                "工作簿的共享字符串过多（超过 1000000 个），不是导入用的工作簿"));
    }

    void listButtons()
    {
        SetWorkbookImportWindows({});
        // With no import windows registered, a temporary paddle list shows its Excel button
        // disabled.
        QVERIFY(!Child<QPushButton>(TfrmHP(ListMode::Manage, -1), "cmdExcel")->isEnabled());
        InstallImportWindows();
        TfrmHP paddles(ListMode::Manage, -1);
        TfrmCLientList bidders(TfrmCLientList::Use::Manage);
        TfrmProviderList consignors;
        // The paddle list's import button is cmdExcel; the bidder and consignor lists use Button1.
        for (QWidget* w : std::initializer_list<QWidget*>{&paddles, &bidders, &consignors})
            QVERIFY(Child<QPushButton>(*w, w == &paddles ? "cmdExcel" : "Button1")->isEnabled());
        // The paddle list's button opens the paddle import.
        bool seen = false;
        // The handler runs when a modal paddle import window appears and rejects it, so the click
        // returns and the test goes on.
        WhenModal<TfrmExcelLoadIn>([&seen](TfrmExcelLoadIn* dlg) {
            seen = true;
            dlg->reject();
        });
        Child<QPushButton>(paddles, "cmdExcel")->click();
        QVERIFY(seen);
        // Unregisters the windows again so that later tests start with none installed.
        SetWorkbookImportWindows({});
    }

private:
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    // The path the ChooseWorkbook hook returns to every window.
    QString m_file;
    // Every folder a window asked the chooser to start in, in call order.
    QStringList m_folders;
    // Every file the windows asked to open as a log, in call order.
    QStringList m_opened;
};

// QTEST_MAIN makes a QApplication, which the widgets need; the mapped-import tests use the
// GUI-less main.
QTEST_MAIN(TestImportWindows)
#include "test_importwindows.moc"
