// The console shell: pages, the window map of its menus for both editions, the parameter load,
// the registration-list poll, the frame (size toggle, dragging, close), skin and mouse limit.
#include "screenservice.h"
#include "password.h"
#include "sharedroutines.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uDM.h"
#include "uEditAPub.h"
#include "screentemplatewindows.h"
#include "uMain.h"
#include "uPubSelect.h"
#include "datagrid.h"
#include "notifier.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// Visible items of a menu: "caption" when enabled, "(caption)" when disabled, "-" for a
// separator; a submenu lists its items as "caption>item".
QStringList MenuMap(const QMenu* menu, const QString& prefix = {})
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            out << prefix + QStringLiteral("-");
            continue;
        }
        // A disabled action "X" appears as "(X)". Hidden actions are skipped above together with
        // their submenus.
        const QString caption = a->isEnabled() ? a->text() : QStringLiteral("(%1)").arg(a->text());
        out << prefix + caption;
        // The submenu prefix uses the plain text even when the parent is disabled, so its items
        // read "X>item" and not "(X)>item".
        if (a->menu())
            out << MenuMap(a->menu(), prefix + a->text() + u'>');
    }
    return out;
}

// The assignments follow "Update TPara set " with no where clause, so every TPara row is updated,
// and the values bind the ? marks in order. A failing QVERIFY returns only from this helper, and
// the calling test carries on.
void WritePara(TestAppDir& app, const QString& assignments, const SqlParams& values)
{
    QVERIFY(app.exec(QStringLiteral("Update TPara set ") + assignments, values));
}

} // namespace

class TestConsole : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startsOnCataloguePageAndSwitchesPages();
    void menuMapPerEdition_data();
    void menuMapPerEdition();
    void topBarCaptionsAndEnabledButtons();
    void builtMenuItemsOpenTheirWindows_data();
    void builtMenuItemsOpenTheirWindows();
    void deliveredFilesSayWhenTheyCannotOpen_data();
    void deliveredFilesSayWhenTheyCannotOpen();
    void offsiteEditionHidesButtonBarsOnEveryActivation_data();
    void offsiteEditionHidesButtonBarsOnEveryActivation();
    void readyParaCopiesEveryField();
    void showHistoryFollowsParameter_data();
    void showHistoryFollowsParameter();
    void failedParameterLoadLeavesSysParaWhole_data();
    void failedParameterLoadLeavesSysParaWhole();
    void registrationChangeReloadsOnceAndClearsFlag();
    void maximiseToggleSizes();
    void menusOpenAtButtonLowerLeft();
    void draggingBackgroundMovesWindow();
    void skinAndBackgroundLoadedWhenPresent_data();
    void skinAndBackgroundLoadedWhenPresent();
    void mouseConfinedToPrimaryScreenUntilClose();
    void createsBasicExcelFolder();
    void announcementButtonsOpenEditor();

private:
    // Recreated in init for each test, so every test starts from a fresh program folder and
    // database.
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_messages;
    // Installed as the ScreenService instance in init and removed again in cleanup, so the tests
    // can read the mouse limit the console sets.
    RecordingScreenService m_screen;
    // The edition in force before a test, restored in cleanup because several tests change the
    // global OffsiteEdition.
    bool m_standardOffsite = false;
};

// OffsiteEdition is saved before any test changes it. The recorder is replaced by a fresh one
// before it is installed, so no limit from an earlier test is left in it.
void TestConsole::init()
{
    m_standardOffsite = OffsiteEdition;
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_messages = std::make_unique<MessageRecorder>();
    m_screen = RecordingScreenService();
    ScreenService::SetInstance(&m_screen);
}

// The global style sheet is cleared because the skin test sets it for the whole application, which
// would carry into later tests. RegDataChanged is cleared for the same reason after the
// registration test.
void TestConsole::cleanup()
{
    ScreenService::SetInstance(nullptr);
    qApp->setStyleSheet(QString());
    m_messages.reset();
    m_app.reset();
    OffsiteEdition = m_standardOffsite;
    RegDataChanged = false;
}

// The tab bar is hidden, so the page can only change through the buttons. The clicks check
// SpeedButton4 to page 1, SpeedButton5 to 2, SpeedButton3 to 3, and cmdPMInput back to 0, each one
// jumping straight to its page.
void TestConsole::startsOnCataloguePageAndSwitchesPages()
{
    TfrmMainPM console;
    console.show();
    QCOMPARE(console.ActivePage(), 0);
    auto* pages = Child<QTabWidget>(console, "PageControl1");
    QVERIFY(pages->tabBar()->isHidden());
    QCOMPARE(pages->widget(0), Child<QWidget>(console, "TabSheet1"));
    QCOMPARE(pages->tabText(0), QStringLiteral("拍卖信息录入"));
    QCOMPARE(pages->tabText(1), QStringLiteral("拍卖现场录入"));
    QCOMPARE(pages->tabText(2), QStringLiteral("成交结果统计"));
    QCOMPARE(pages->tabText(3), QStringLiteral("报名管理"));

    const QList<QPair<const char*, int>> clicks = {
        {"SpeedButton4", 1}, {"SpeedButton5", 2}, {"SpeedButton3", 3}, {"cmdPMInput", 0}};
    for (const auto& [button, page] : clicks) {
        QTest::mouseClick(Child<QToolButton>(console, button), Qt::LeftButton);
        QCOMPARE(console.ActivePage(), page);
    }
    QVERIFY(m_messages->texts().isEmpty());
}

// Both editions share the base and help menus. The system menu differs: the standard one has the
// backup and restore pair between separators, while the offsite one drops it and ends with two
// offsite-data items. The offsite extra menu also loses two bulk-send items and a separator.
void TestConsole::menuMapPerEdition_data()
{
    QTest::addColumn<bool>("offsite");
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("sys");
    QTest::addColumn<QStringList>("exd");
    QTest::addColumn<QStringList>("help");

    const QStringList base = {"号牌基本信息", "拍品提供方信息", "竞买人信息",
                              "服务费/保险费/代扣税费(其他费)比例", "外汇比例设置", "-",
                              "打印文档模板管理", "竞价显示模板", "-",
                              "拍品扩展指标设置", "计算参数管理", "-", "基本Excel模板文件"};
    // MenuMap lists the submenu's own caption first, then each of its items behind the caption and
    // ">".
    const QStringList themes = {"界面风格", "界面风格>沙漠", "界面风格>夜色", "界面风格>蓝天", "界面风格>绿草"};
    const QStringList help = {"系统功能介绍", "-", "使用说明", "动画教程",
                              "动画教程>从录入拍品—>报名—>交易—>成交管理完整视频演示",
                              "动画教程>竞价现场双屏同步运行演示", "动画教程>报名选号双屏同步运行演示",
                              "-", "关于本软件", "-", "提出意见"};

    QStringList sysStandard = QStringList{"系统参数设置", "-"} + themes +
                              QStringList{"-", "数据备份", "数据还原", "-", "系统重建", "-", "修改管理密码"};
    QStringList sysOffsite = QStringList{"系统参数设置", "-"} + themes +
                             QStringList{"-", "系统重建", "修改管理密码", "-", "异地拍卖数据获取", "异地拍卖数据上传"};
    const QStringList exdStandard = {"广告循环播放", "-", "拍卖成果表", "成交分项统计", "-",
                                     "邮件群发", "短信群发", "-", "BMP批量转换JPG"};
    const QStringList exdOffsite = {"广告循环播放", "-", "拍卖成果表", "成交分项统计", "-",
                                    "BMP批量转换JPG"};

    QTest::newRow("standard") << false << base << sysStandard << exdStandard << help;
    QTest::newRow("offsite") << true << base << sysOffsite << exdOffsite << help;
}

void TestConsole::menuMapPerEdition()
{
    QFETCH(bool, offsite);
    OffsiteEdition = offsite;
    // With the parameter at 0 the history box stays unticked in the standard edition, so the check
    // below shows that the offsite edition ticks it on its own.
    WritePara(*m_app, "SHowHisPubOnStart=0", {});
    TfrmMainPM console;

    QFETCH(QStringList, base);
    QFETCH(QStringList, sys);
    QFETCH(QStringList, exd);
    QFETCH(QStringList, help);
    QCOMPARE(MenuMap(Child<QMenu>(console, "PopBase")), base);
    QCOMPARE(MenuMap(Child<QMenu>(console, "PopSys")), sys);
    QCOMPARE(MenuMap(Child<QMenu>(console, "PopExd")), exd);
    QCOMPARE(MenuMap(Child<QMenu>(console, "PopHelp")), help);
    QCOMPARE(console.findChild<QCheckBox*>("chkIncludeHis")->isChecked(), offsite);

    // The three unpublished demonstrations stay in the menu, never shown.
    for (const char* item : {"N42", "N43", "Excel3"})
        QVERIFY(!Child<QAction>(console, item)->isVisible());
    // The global UpdateFolder is chosen per edition when the console is built.
    QCOMPARE(UpdateFolder, offsite ? QStringLiteral("PMUpdateFilesYD") : QStringLiteral("PMUpdateFiles"));
}

void TestConsole::topBarCaptionsAndEnabledButtons()
{
    TfrmMainPM console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    const QList<QPair<const char*, QString>> bar = {
        {"cmdPMInput", "拍品登记"}, {"SpeedButton3", "竞投登记"}, {"SpeedButton4", "现场竞价"},
        {"SpeedButton5", "成交结果"}, {"SpeedButton10", "买方结算"}, {"SpeedButton11", "卖方结算"},
        {"cmdBase", "基本信息"}, {"cmsSys", "系统管理"}, {"cmdExd", "其他功能"},
        {"cmdHelp", "使用教程"}, {"SpeedButton8", "在线升级"}};
    // Starting at -1 lets a button at x 0 pass; each button must then lie strictly to the right of
    // the one before it.
    int lastX = -1;
    for (const auto& [name, caption] : bar) {
        QToolButton* button = Child<QToolButton>(console, name);
        QCOMPARE(button->text(), caption);
        // Left to right in the order of the bar.
        QVERIFY2(button->x() > lastX, qPrintable(caption));
        lastX = button->x();
    }
    QVERIFY(Child<QToolButton>(console, "SpeedButton10")->isEnabled());
    QVERIFY(Child<QToolButton>(console, "SpeedButton11")->isEnabled());
    QVERIFY(Child<QToolButton>(console, "SpeedButton8")->isEnabled());
    QCOMPARE(Child<QToolButton>(console, "SpeedButton1")->toolTip(), QStringLiteral("最小化"));
    QCOMPARE(Child<QToolButton>(console, "SpeedButton9")->toolTip(), QStringLiteral("最大化/还原"));
    QCOMPARE(Child<QToolButton>(console, "SpeedButton2")->toolTip(), QStringLiteral("关闭程序"));

    // Announcements, lots and registrations can be worked on, imported and printed.
    for (const char* name : {"cmdAddPub", "cmdEditAPub", "cmdDelAPub", "cmdAddRes", "cmdEditARes", "cmdDelARes",
                             "SpeedButton14", "SpeedButton15", "SpeedButton7", "cmdResToExcel"})
        QVERIFY2(Child<QPushButton>(console, name)->isEnabled(), name);
    for (const char* name : {"cmdAdd", "cmdEdit", "cmdDelete", "cmdChgStu", "cmdTBZJ"})
        QVERIFY2(Child<QPushButton>(console, name)->isEnabled(), name);
    for (const char* name : {"Button1", "Button4", "cmdPrintQR"})
        QVERIFY2(Child<QWidget>(console, "Panel21")->findChild<QPushButton*>(QLatin1String(name))->isEnabled(), name);
}

void TestConsole::builtMenuItemsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::newRow("exchange rates") << "外汇比例设置" << "TfrmWHBL";
    QTest::newRow("about") << "关于本软件" << "TfrmAbout";
    QTest::newRow("paddles") << "号牌基本信息" << "TfrmHP";
    QTest::newRow("bidders") << "竞买人信息" << "TfrmCLientList";
    QTest::newRow("fee bands") << "服务费/保险费/代扣税费(其他费)比例" << "TfrmCastRate";
    QTest::newRow("results summary") << "拍卖成果表" << "TfrmPMCGList";
    QTest::newRow("deal statistics") << "成交分项统计" << "TfrmSaleCount";
    QTest::newRow("attribute templates") << "拍品扩展指标设置" << "TfrmExdPara";
    QTest::newRow("calculated values") << "计算参数管理" << "TfrmCalcField";
    QTest::newRow("screen templates") << "竞价显示模板" << "TfrmFaceModelList";
    QTest::newRow("advert slideshow") << "广告循环播放" << "TfrmShowGG";
    QTest::newRow("picture conversion") << "BMP批量转换JPG" << "TfrmBMPToJPG";
}

// All four menus are searched for the caption; if a caption repeats, the last match is used.
void TestConsole::builtMenuItemsOpenTheirWindows()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    TfrmMainPM console;
    console.show();
    // The catalogue's windows reach the template pick and view through the console.
    QVERIFY(ScreenTemplateWindowsInstalled());
    QAction* action = nullptr;
    for (const char* menu : {"PopBase", "PopSys", "PopExd", "PopHelp"})
        for (QAction* a : Child<QMenu>(console, menu)->actions())
            if (a->text() == item)
                action = a;
    QVERIFY(action);
    QString opened;
    // The handler is set up before trigger because the window is expected to run modally inside
    // trigger. It records the most-derived class name and rejects, so trigger returns.
    WhenModal<QDialog>([&opened](QDialog* dlg) {
        opened = QString::fromLatin1(dlg->metaObject()->className());
        dlg->reject();
    });
    action->trigger();
    QCOMPARE(opened, window);
}

// Rows drive a menu item against a prepared folder. "-" in present deletes BasicExcel. The opener
// stub returns openerWorks, and the expected target and message use the program folder for %1:
// with folder P, "%1Help/Help.htm" becomes "PHelp/Help.htm".
void TestConsole::deliveredFilesSayWhenTheyCannotOpen_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("present");    // file written below the program folder, "" none
    QTest::addColumn<bool>("openerWorks");
    QTest::addColumn<QString>("opened");     // what reached the desktop, "" nothing
    QTest::addColumn<bool>("inBrowser");
    QTest::addColumn<QString>("message");    // "" none; %1 stands for the program folder

    QTest::newRow("template folder opens") << "Excel2" << "" << true << "%1BasicExcel" << false << "";
    QTest::newRow("template folder gone") << "Excel2" << "-" << true << "" << false << "找不到文件：\n%1BasicExcel";
    QTest::newRow("introduction missing") << "N30" << "" << true << "" << false << "找不到文件：\n%1Help/Produce.doc";
    QTest::newRow("manual without a browser") << "N27" << "Help/Help.htm" << false << "%1Help/Help.htm" << true
                                              << "没有可以打开此文件的程序：\n%1Help/Help.htm";
    // Delivered files are found whatever the case of their name.
    QTest::newRow("tutorial in other case") << "dd1" << "Help/pmlc.HTM" << true << "%1Help/pmlc.HTM" << true << "";
    QTest::newRow("suggestion without mail program")
        << "N34" << "" << false << "mailto:" + DefaultSupportMail << false
        << "没有可以打开此地址的程序：\nmailto:" + DefaultSupportMail;
}

void TestConsole::deliveredFilesSayWhenTheyCannotOpen()
{
    QFETCH(QString, item);
    QFETCH(QString, present);
    QFETCH(bool, openerWorks);
    QFETCH(QString, opened);
    QFETCH(bool, inBrowser);
    QFETCH(QString, message);
    TfrmMainPM console;
    // "-" is the sign to delete the delivered template folder rather than write a file.
    if (present == "-") {
        QVERIFY(QDir(m_app->file("BasicExcel")).removeRecursively());
    } else if (!present.isEmpty()) {
        QFile f(m_app->file(present));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    QStringList reached;
    bool browser = false;
    // Replacing OpenExternal keeps any real program from being started. A false return is what
    // makes the console show its "no program" message.
    console.OpenExternal = [&](const QString& target, bool asPage) {
        reached << target;
        browser = asPage;
        return openerWorks;
    };

    // The row's item is the object name of the action, not its caption.
    Child<QAction>(console, qPrintable(item))->trigger();
    const QString folder = m_app->path();
    // Exactly one target is expected when a row names one, and none otherwise.
    QCOMPARE(reached, opened.isEmpty() ? QStringList{} : QStringList{opened.arg(folder)});
    // The page flag only means something when a target was handed over.
    if (!opened.isEmpty())
        QCOMPARE(browser, inBrowser);
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList{} : QStringList{message.arg(folder)});
}

void TestConsole::offsiteEditionHidesButtonBarsOnEveryActivation_data()
{
    QTest::addColumn<bool>("offsite");
    QTest::newRow("standard") << false;
    QTest::newRow("offsite") << true;
}

// Activating another window and then the console again checks that the bars are hidden on each
// later activation as well, not only the first time the console is shown.
void TestConsole::offsiteEditionHidesButtonBarsOnEveryActivation()
{
    QFETCH(bool, offsite);
    OffsiteEdition = offsite;
    TfrmMainPM console;
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));

    for (const char* bar : {"Panel2", "Panel5", "Panel21"})
        QCOMPARE(Child<QWidget>(console, bar)->isHidden(), offsite);
}

// Values are written to TPara before the console is built, and building it loads them into the
// global SysPara. Each field is then compared, including the flags and numbers set directly in the
// statement.
void TestConsole::readyParaCopiesEveryField()
{
    WritePara(*m_app,
              "EntName=?, EntAddress=?, OrderCity=?, OrderCitySmp=?, BankName=?, BankNo=?, ManagerPass=?, "
              "ClientVerExd=?, CanUseDec=1, JJHPNoReg=1, CheckZCRInfo=1, ServerCustStyle=1, HintAutoBakOnClose=0, "
              "HPSelectGridColor=255",
              {QStringLiteral("华夏拍卖行"), QStringLiteral("长安街1号"), QStringLiteral("北京市"),
               QStringLiteral("京"), QStringLiteral("工商银行"), QStringLiteral("6222 0001"),
               HashAdminPassword(QStringLiteral("Pass2010")), QStringLiteral("2026121201")});
    TfrmMainPM console;
    QCOMPARE(SysPara.EntName, QStringLiteral("华夏拍卖行"));
    QCOMPARE(SysPara.EntAddress, QStringLiteral("长安街1号"));
    QCOMPARE(SysPara.OrderCity, QStringLiteral("北京市"));
    QCOMPARE(SysPara.OrderCitySmp, QStringLiteral("京"));
    QCOMPARE(SysPara.BankName, QStringLiteral("工商银行"));
    QCOMPARE(SysPara.BankNo, QStringLiteral("6222 0001"));
    // Held in its stored form only, which verifies the typed password.
    QVERIFY(IsHashedAdminPassword(SysPara.ManagerPass));
    QVERIFY(!SysPara.ManagerPass.contains(QStringLiteral("Pass2010")));
    QVERIFY(VerifyAdminPassword(QStringLiteral("Pass2010"), SysPara.ManagerPass));
    QCOMPARE(SysPara.ClientVerExd, QStringLiteral("2026121201"));
    QVERIFY(SysPara.CanUseDec);
    QVERIFY(SysPara.JJHPNoReg);
    QCOMPARE(SysPara.CheckZCRInfo, 1);
    QCOMPARE(SysPara.ServerCustStyle, 1);
    QCOMPARE(SysPara.HintAutoBakOnClose, 0);
    QCOMPARE(SysPara.HPSelectGridColor, 255);
    // The title is EntName followed by a fixed suffix.
    QCOMPARE(console.findChild<TAAText*>("AAText1")->text(), QStringLiteral("华夏拍卖行拍卖管理系统"));
    QVERIFY(!DM->dsPara().isEmpty());
    QVERIFY(m_messages->texts().isEmpty());
}

// Only the value 1 ticks the history box; both 0 and 2 untick it.
void TestConsole::showHistoryFollowsParameter_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("1 keeps it ticked") << 1 << true;
    QTest::newRow("0 unticks") << 0 << false;
    QTest::newRow("2 unticks") << 2 << false;
}

void TestConsole::showHistoryFollowsParameter()
{
    QFETCH(int, value);
    QFETCH(bool, ticked);
    OffsiteEdition = false;
    WritePara(*m_app, "SHowHisPubOnStart=?", {value});
    TfrmMainPM console;
    QCOMPARE(console.findChild<QCheckBox*>("chkIncludeHis")->isChecked(), ticked);

    // Reloading after the parameters dialog unticks a box the user ticked, unless the parameter is 1.
    console.findChild<QCheckBox*>("chkIncludeHis")->setChecked(true);
    QVERIFY(console.ReadyPara());
    QCOMPARE(console.findChild<QCheckBox*>("chkIncludeHis")->isChecked(), ticked);
}

void TestConsole::failedParameterLoadLeavesSysParaWhole_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("no TPara row") << "empty";
    QTest::newRow("statement fails") << "failing";
    QTest::newRow("column missing") << "column";
}

// The first load takes 甲, A1 and CanUseDec 1. The table is then changed to 乙, B2 and 0, and broken
// in one of three ways, so a failed reload must keep every field from the first load and copy none
// of the half-read ones.
void TestConsole::failedParameterLoadLeavesSysParaWhole()
{
    QFETCH(QString, how);
    WritePara(*m_app, "EntName=?, CanUseDec=1, ManagerPass=?", {QStringLiteral("甲"), ScrambleText(QStringLiteral("A1"))});
    TfrmMainPM console;
    QCOMPARE(SysPara.EntName, QStringLiteral("甲"));

    // A second run of the load meets a changed table that fails part way.
    WritePara(*m_app, "EntName=?, CanUseDec=0, ManagerPass=?", {QStringLiteral("乙"), ScrambleText(QStringLiteral("B2"))});
    if (how == "empty")
        QVERIFY(m_app->exec("Delete from TPara"));
    else if (how == "failing")
        DM->SetFailPattern(QStringLiteral("TPara"));
    else
        QVERIFY(m_app->exec("Alter table TPara drop column HPSelectGridColor"));

    // A copy taken before the failing load, for comparing the name afterwards.
    const TSysPara before = SysPara;
    m_messages->clear();
    QVERIFY(!console.ReadyPara());
    // The fail pattern is cleared at once, so it touches nothing after this call.
    DM->SetFailPattern(QString());
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("读取数据库发生错误！")});
    QCOMPARE(SysPara.EntName, before.EntName);
    QVERIFY(VerifyAdminPassword(QStringLiteral("A1"), SysPara.ManagerPass));
    // B2 failing proves that the new password read before the failure was not taken over.
    QVERIFY(!VerifyAdminPassword(QStringLiteral("B2"), SysPara.ManagerPass));
    QCOMPARE(SysPara.CanUseDec, true);
    QCOMPARE(console.findChild<TAAText*>("AAText1")->text(), QStringLiteral("甲拍卖管理系统"));
}

// SpeedButton5Click shows the results page, so the reload does not depend on the registration page
// being visible.
void TestConsole::registrationChangeReloadsOnceAndClearsFlag()
{
    TfrmMainPM console;
    QSignalSpy reloads(&console, &TfrmMainPM::RegistrationListReloaded);

    // The list reloads whichever page is shown, once for a burst of changes.
    console.SpeedButton5Click();
    Notifier().RegistrationsChanged();
    Notifier().RegistrationsChanged();
    QVERIFY(RegDataChanged);
    // Two changes in a row set the flag, but they must give exactly one reload within 1000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), 1, 1000);
    QVERIFY(!RegDataChanged);
    // Waiting 350 ms more checks that the burst gives no late second reload.
    QTest::qWait(350);
    QCOMPARE(reloads.count(), 1);

    // A change made during a reload is picked up afterwards, not lost.
    connect(&console, &TfrmMainPM::RegistrationListReloaded, &console, [&] {
        if (reloads.count() == 2)
            Notifier().RegistrationsChanged();
    });
    Notifier().RegistrationsChanged();
    QTRY_COMPARE_WITH_TIMEOUT(reloads.count(), 3, 1000);
    QVERIFY(!RegDataChanged);
}

// On the 1280 x 1024 test screen: the console starts at 999 x 656. The first click fills the
// screen less 30 rows, giving 1280 x 994. The second click gives 1007 x 690, centred at
// ((1280-1007)/2, (1024-690)/2) = (136, 167).
void TestConsole::maximiseToggleSizes()
{
    TfrmMainPM console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    const QRect screen = console.screen()->geometry();
    QCOMPARE(console.size(), QSize(999, 656));

    QTest::mouseClick(Child<QToolButton>(console, "SpeedButton9"), Qt::LeftButton);
    QTRY_COMPARE(console.geometry(), QRect(screen.x(), screen.y(), screen.width(), screen.height() - 30));

    QTest::mouseClick(Child<QToolButton>(console, "SpeedButton9"), Qt::LeftButton);
    QTRY_COMPARE(console.size(), QSize(1007, 690));
    QCOMPARE(console.pos(), QPoint(screen.x() + (screen.width() - 1007) / 2, screen.y() + (screen.height() - 690) / 2));
}

void TestConsole::menusOpenAtButtonLowerLeft()
{
    TfrmMainPM console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    const QList<QPair<const char*, const char*>> pairs = {
        {"cmdBase", "PopBase"}, {"cmsSys", "PopSys"}, {"cmdExd", "PopExd"}, {"cmdHelp", "PopHelp"}};
    for (const auto& [buttonName, menuName] : pairs) {
        QToolButton* button = Child<QToolButton>(console, buttonName);
        QMenu* menu = Child<QMenu>(console, menuName);
        // One pixel below the button's lower-left corner. With the console at (100, 50) and a
        // button at (300, 10) that is 40 high, the menu opens at (400, 101).
        const QPoint expected = console.pos() + button->pos() + QPoint(0, button->height() + 1);
        QCOMPARE(console.PopupPoint(button), expected);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), expected);
        // Closed so the next button's menu can open.
        menu->close();
    }
}

void TestConsole::draggingBackgroundMovesWindow()
{
    TfrmMainPM console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    // The background covers the whole window, so a press anywhere on it can start a drag.
    QCOMPARE(Child<TBackImage>(console, "ImageBack")->geometry(), console.rect());
    const QPoint start = console.pos();

    // Other buttons do nothing.
    QTest::mousePress(Child<TBackImage>(console, "ImageBack"), Qt::RightButton, {}, QPoint(400, 30));
    QTest::mouseMove(Child<TBackImage>(console, "ImageBack"), QPoint(450, 80));
    QTest::mouseRelease(Child<TBackImage>(console, "ImageBack"), Qt::RightButton, {}, QPoint(450, 80));
    QCOMPARE(console.pos(), start);

    QTest::mousePress(Child<TBackImage>(console, "ImageBack"), Qt::LeftButton, {}, QPoint(400, 30));
    QTest::mouseMove(Child<TBackImage>(console, "ImageBack"), QPoint(470, 70));
    QTest::mouseRelease(Child<TBackImage>(console, "ImageBack"), Qt::LeftButton, {}, QPoint(470, 70));
    // A left-button drag from (400, 30) to (470, 70) moves the window by (70, 40).
    QTRY_COMPARE(console.pos(), start + QPoint(70, 40));
}

void TestConsole::skinAndBackgroundLoadedWhenPresent_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("present") << true << false;
    QTest::newRow("missing") << false << false;
    QTest::newRow("damaged picture") << true << true;
}

// When the files are present, the skin must become the application style sheet even if the
// background picture cannot be read. A missing or unreadable picture leaves the background empty,
// and no case raises a message.
void TestConsole::skinAndBackgroundLoadedWhenPresent()
{
    QFETCH(bool, present);
    QFETCH(bool, damaged);
    const QString sheet = QStringLiteral("QPushButton { color: #123456; }");
    if (present) {
        QFile skin(m_app->file("Img/Skin.Skn"));
        QVERIFY(skin.open(QIODevice::WriteOnly));
        skin.write(sheet.toUtf8());
        skin.close();
        if (damaged) {
            QFile bmp(m_app->file("Img/MainBack.bmp"));
            QVERIFY(bmp.open(QIODevice::WriteOnly));
            // Bytes that start like a bitmap but are not a valid picture.
            bmp.write("BM not really a picture");
        } else {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(QColor(10, 40, 90));
            QVERIFY(img.save(m_app->file("Img/MainBack.bmp"), "BMP"));
        }
    }
    TfrmMainPM console;
    QCOMPARE(qApp->styleSheet(), present ? sheet : QString());
    QCOMPARE(Child<TBackImage>(console, "ImageBack")->picture().isNull(), !present || damaged);
    QVERIFY(m_messages->texts().isEmpty());
}

void TestConsole::mouseConfinedToPrimaryScreenUntilClose()
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Made on the heap with delete-on-close, because the close button deletes the window; a stack
    // object would then be deleted twice.
    auto* console = new TfrmMainPM;
    console->setAttribute(Qt::WA_DeleteOnClose);
    QSignalSpy closed(console, &TfrmMainPM::ConsoleClosed);
    // Building the console confines the mouse to the primary screen, 1280 x 1024 here. The
    // two-screen area adds 1024 to the right, giving 2304 x 1024.
    QCOMPARE(m_screen.limit, QRect(QPoint(0, 0), screen));
    QCOMPARE(PrimaryScreenRect, QRect(QPoint(0, 0), screen));
    QCOMPARE(DualScreenRect, QRect(0, 0, screen.width() + 1024, screen.height()));

    console->show();
    QTest::mouseClick(Child<QToolButton>(*console, "SpeedButton2"), Qt::LeftButton);
    // The close signal is emitted during the click itself, and the mouse limit is empty again
    // afterwards.
    QCOMPARE(closed.count(), 1);
    QVERIFY(m_screen.limit.isEmpty());
}

void TestConsole::createsBasicExcelFolder()
{
    // The folder is deleted before construction; building the console must create it again.
    QVERIFY(QDir(m_app->file("BasicExcel")).removeRecursively());
    TfrmMainPM console;
    QVERIFY(QFileInfo(m_app->file("BasicExcel")).isDir());
}

void TestConsole::announcementButtonsOpenEditor()
{
    OffsiteEdition = false;
    TfrmMainPM console;
    console.show();

    // "添加公告": a new announcement.
    WhenModal<TfrmEditAPub>([](TfrmEditAPub* dlg) {
        Child<QLineEdit>(*dlg, "EditPubCode")->setText(QStringLiteral("2024-07"));
        Child<QLineEdit>(*dlg, "EditPubTitle")->setText(QStringLiteral("七月专场"));
        QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(console, "cmdAddPub"), Qt::LeftButton);
    QCOMPARE(m_app->count("TPubMain", "PubCode=?", {QStringLiteral("2024-07")}), 1);

    // "修改公告": the announcement the list shows as current, which is the new one.
    QCOMPARE(Child<DataGrid>(console, "DBGridEh1")->currentValue("PubCode").toString(), QStringLiteral("2024-07"));
    WhenModal<TfrmEditAPub>([](TfrmEditAPub* dlg) {
        QCOMPARE(Child<QLineEdit>(*dlg, "EditPubTitle")->text(), QStringLiteral("七月专场"));
        Child<QLineEdit>(*dlg, "EditPubTitle")->setText(QStringLiteral("七月精品专场"));
        QTest::mouseClick(Child<QPushButton>(*dlg, "cmdSave"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(console, "cmdEditAPub"), Qt::LeftButton);
    // With no where clause the query reads the only row, and the count below confirms there is
    // just one.
    QCOMPARE(m_app->value("Select PubTitle from TPubMain").toString(), QStringLiteral("七月精品专场"));
    QCOMPARE(m_app->count("TPubMain"), 1);
    QVERIFY(m_messages->texts().isEmpty());
}

// Runs on a 1280 x 1024 offscreen screen, so the sizes of "+" are those of a real monitor.
int main(int argc, char* argv[])
{
    // The process id in the name keeps test runs running at the same time from sharing one screen
    // file.
    const QString config = QDir::temp().filePath(QStringLiteral("pm-console-screen-%1.json").arg(QCoreApplication::applicationPid()));
    {
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens":[{"name":"A","x":0,"y":0,"width":1280,"height":1024}]})");
    }
    // The platform must be chosen before QApplication is built, because the platform plugin is
    // loaded in its constructor.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    // Closing a console inside a test must not make the application quit while tests remain.
    QApplication::setQuitOnLastWindowClosed(false);
    TestConsole t;
    const int rc = QTest::qExec(&t, argc, argv);
    // The screen file is removed only after all tests have run.
    QFile::remove(config);
    return rc;
}

#include "test_console.moc"
