/*
 * The console is a frameless window whose background picture also serves as the title bar for
 * dragging. It has a banner line, a top bar of flat buttons, and a tab widget with hidden tabs
 * that holds the catalogue, live-bid, results and registration pages. One static table, WindowMap,
 * lists the top bar's buttons, the menus and submenus, and the page-bar buttons, each with its
 * place, edition and handler. BuildWindowMap turns that table into widgets and actions, after
 * BuildFrame and BuildPages have made the layouts it fills. FormCreate then resets the shared
 * state and loads the skin and the system parameters. The window filters key presses for the live
 * page, starts an update check 3 s after it is first shown, and emits ConsoleClosed when closed.
 */
#include "uMain.h"

#include "apppaths.h"
#include "backupactions.h"
#include "cataloguepage.h"
#include "handoff.h"
#include "importwindows.h"
#include "messages.h"
#include "notifier.h"
#include "parastore.h"
#include "registrationpage.h"
#include "resultspage.h"
#include "screenservice.h"
#include "secondscreen.h"
#include "sharedroutines.h"
#include "sharedstate.h"
#include "taborder.h"
#include "themes.h"
#include "uAbout.h"
#include "uBMPToJPG.h"
#include "uCalcField.h"
#include "uChangePass.h"
#include "uCastRate.h"
#include "uClientList.h"
#include "uDM.h"
#include "uExdPara.h"
#include "uFaceModelList.h"
#include "uHP.h"
#include "uJSQuery.h"
#include "uLiveBid.h"
#include "uMsgSend.h"
#include "uPMCGList.h"
#include "uProviderList.h"
#include "uPara.h"
#include "uPassInput.h"
#include "uReBulid.h"
#include "uRegisterEdit.h"
#include "uSMSSend.h"
#include "uSaleCount.h"
#include "uShowGG.h"
#include "uShowGGFlash.h"
#include "uWHBL.h"
#include "uWordModel.h"
#include "updatecheck.h"
#include "updateoffer.h"
#include "uYiDiDownLoad.h"
#include "uYiDiUpLoad.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QtDebug>

// The console in use. The destructor clears it only while it still points at that console.
TfrmMainPM* frmMainPM = nullptr;

namespace {

// Buttons drawn straight on the background picture: white bold text, no frame. Their own style
// sheet keeps the skin from restyling them.
const char* const TopBarStyle =
    "QToolButton { color: white; font-family: \"宋体\"; font-size: 13px; font-weight: bold;"
    " background: transparent; border: none; padding: 3px 7px; }"
    "QToolButton:hover { color: #ffe8a0; }"
    "QToolButton:pressed { color: #ffd060; padding: 4px 6px 2px 8px; }"
    "QToolButton:disabled { color: rgba(255, 255, 255, 105); }";

// The frame buttons "-", "+", "X" (the skin leaves them alone).
const char* const FrameButtonStyle =
    "QToolButton { color: white; font-family: \"宋体\"; font-size: 14px; font-weight: bold;"
    " background: transparent; border: 1px solid transparent; border-radius: 2px; }"
    "QToolButton:hover { background: rgba(255, 255, 255, 45); border-color: rgba(255, 255, 255, 90); }"
    "QToolButton:pressed { background: rgba(0, 0, 0, 60); }";

QToolButton* MakeBarButton(QWidget* parent, const QString& caption, const char* style)
{
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // Bar buttons never take the focus, so Tab moves only among a page's controls and a click
    // leaves the focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QString::fromUtf8(style));
    return b;
}

QScreen* ScreenOf(const QWidget* w)
{
    // A widget that reports no screen falls back to the primary one.
    QScreen* s = w->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TBackImage::TBackImage(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills every pixel, with the picture or with the window colour, so Qt need not
    // erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBackImage::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void TBackImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_picture.isNull()) {
        p.fillRect(rect(), palette().window());
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched to the whole widget, whatever its own proportions, and smoothed
    // while scaling.
    p.drawPixmap(rect(), m_picture);
}

void TBackImage::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored so that the press goes on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The window system moves the window while the button is held, as a drag of the title bar
    // would; where it cannot, the window follows the mouse here.
    if (QWindow* w = window()->windowHandle(); w && w->startSystemMove())
        return;
    m_dragging = true;
    // Fallback drag: the offset from the window's corner to the mouse is kept. A press at
    // (500,300) with the window at (200,100) gives (300,200), and the mouse at (520,310) then puts
    // the window at (220,110).
    m_dragOffset = event->globalPosition().toPoint() - window()->pos();
}

void TBackImage::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        window()->move(event->globalPosition().toPoint() - m_dragOffset);
}

void TBackImage::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button ends the fallback drag, matching the press that began it.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

// ---------------------------------------------------------------------------------------------

TAAText::TAAText(QWidget* parent) : QWidget(parent)
{
    QFont f(QStringLiteral("楷体_GB2312"));
    f.setPixelSize(40);
    setFont(f);
    // Clicks fall through to the background, which moves the window.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Always one full line: a page whose lists want more room than the window has must not
    // take it from the banner.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TAAText::setText(const QString& text)
{
    m_text = text;
    updateGeometry();
    update();
}

QSize TAAText::sizeHint() const
{
    const QFontMetrics fm(font());
    // The shadow's offset is added on both axes, so the shifted copy of the text fits inside the
    // hint.
    return {fm.horizontalAdvance(m_text) + shadowOffset() + 4, fm.height() + shadowOffset() + 2};
}

void TAAText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    // The text area is shrunk by the offset. The shadow is drawn at that area moved by the offset,
    // then the white text at the area itself, so the shadow lies beneath and both stay inside the
    // widget.
    const QRect r = rect().adjusted(0, 0, -shadowOffset(), -shadowOffset());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    p.setPen(QColor(0, 0, 0, 150));
    p.drawText(r.translated(shadowOffset(), shadowOffset()), flags, m_text);
    p.setPen(Qt::white);
    p.drawText(r, flags, m_text);
}

// ---------------------------------------------------------------------------------------------

TfrmMainPM::TfrmMainPM(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QApplication::applicationDisplayName());
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(15);
    setFont(f);
    // OpenDelivered and OpenAddress open files and addresses only through this member. The browser
    // flag picks OpenInIE, otherwise ShellOpen.
    OpenExternal = [](const QString& target, bool inBrowser) {
        return inBrowser ? OpenInIE(target) : ShellOpen(target);
    };

    Handoff::RemoveStaleTemporaries();
    // The order matters. BuildFrame makes TopBar and PageControl1, BuildPages fills PageControl1,
    // and BuildWindowMap needs both TopBar and the pages' Panel2, Panel5 and Panel21.
    BuildFrame();
    BuildPages();
    BuildWindowMap();
    // The pages' button bars come in only with the window map: Tab goes through a page's lists
    // and then their buttons below them, a list with its own buttons before the next list.
    TabOrderFollowsLayout(CataloguePage);
    TabOrderFollowsLayout(RegistrationPage);

    // The window is centred on the primary screen's full geometry. On 1920 x 1080 that gives x =
    // (1920 - 999) / 2 = 460 and y = (1080 - 656) / 2 = 212.
    resize(999, 656);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }

    connect(&Notifier(), &TNotifier::regDataChanged, this, &TfrmMainPM::RegDataChangedHandler);
    // The timer fires once, 3000 ms after showEvent first starts it, and then runs the update
    // check.
    TimerUpdate = new QTimer(this);
    TimerUpdate->setInterval(3000);
    TimerUpdate->setSingleShot(true);
    connect(TimerUpdate, &QTimer::timeout, this, &TfrmMainPM::TimerUpdateTimer);

    // The registration editors reach the second screen and the mouse limit through the console.
    TRegisterEditHooks& reg = RegisterEditHooks();
    // These hooks capture this console. The destructor empties all five, so a registration editor
    // never calls into a destroyed console.
    reg.UseScreen2 = [this] { return UseScreen2(); };
    reg.SetFBL = [this] { SetFBL(); };
    reg.ReadySelectHP = [this] { ReadySelectHP(); };
    reg.ConfineToDual = [] { ConfineMouseToDual(); };
    reg.ConfineToPrimary = [] { ConfineMouseToPrimary(); };
    // The advert slideshow's big screen is the audience display's screen.
    AdvertSecondScreenRect() = [] {
        // With no second screen the rectangle is empty.
        QScreen* s = SecondScreen();
        return s ? s->geometry() : QRect();
    };

    // Key preview: the live page sees the keys before the focused control does.
    qApp->installEventFilter(this);

    // FormCreate comes last, because it uses the pages, LivePage, chkIncludeHis, AAText1 and the
    // built menus.
    FormCreate();
}

TfrmMainPM::~TfrmMainPM()
{
    // The filter and the hooks set in the constructor are undone before the members go.
    qApp->removeEventFilter(this);
    TRegisterEditHooks& reg = RegisterEditHooks();
    reg.UseScreen2 = nullptr;
    // The chained assignment empties all four functions, right to left.
    reg.SetFBL = reg.ReadySelectHP = reg.ConfineToDual = reg.ConfineToPrimary = nullptr;
    if (frmMainPM == this)
        frmMainPM = nullptr;
}

void TfrmMainPM::BuildFrame()
{
    // The background has no place in any layout. lower() keeps it beneath every sibling, and
    // resizeEvent stretches it over the whole window.
    ImageBack = new TBackImage(this);
    ImageBack->setObjectName(QStringLiteral("ImageBack"));
    ImageBack->lower();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 2, 6, 6);
    root->setSpacing(2);

    // Banner and frame buttons. No container widgets: the empty space must reach ImageBack.
    auto* head = new QHBoxLayout;
    head->setSpacing(2);
    AAText1 = new TAAText(this);
    AAText1->setObjectName(QStringLiteral("AAText1"));
    AAText1->setText(QStringLiteral("拍卖管理系统"));
    head->addSpacing(10);
    head->addWidget(AAText1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    head->addStretch(1);
    // Each frame button is one row with a member pointer for its click. showMinimized, a QWidget
    // member, converts to a pointer to a TfrmMainPM member.
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
        void (TfrmMainPM::*click)();
    } frameButtons[] = {{"SpeedButton1", "-", "最小化", &QWidget::showMinimized},
                        {"SpeedButton9", "+", "最大化/还原", &TfrmMainPM::SpeedButton9Click},
                        {"SpeedButton2", "X", "关闭程序", &TfrmMainPM::SpeedButton2Click}};
    for (const auto& fb : frameButtons) {
        QToolButton* b = MakeBarButton(this, QString::fromUtf8(fb.caption), FrameButtonStyle);
        b->setObjectName(QLatin1String(fb.name));
        b->setToolTip(QString::fromUtf8(fb.hint));
        b->setFixedSize(24, 20);
        b->setProperty("pmSkinTag", 99);
        connect(b, &QToolButton::clicked, this, fb.click);
        head->addWidget(b, 0, Qt::AlignTop);
    }
    root->addLayout(head);

    // The page and menu buttons come from the window map.
    TopBar = new QHBoxLayout;
    TopBar->setSpacing(4);
    TopBar->addSpacing(6);
    root->addSpacing(4);
    root->addLayout(TopBar);
    root->addSpacing(4);

    auto* panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    QFont pf(QStringLiteral("宋体"));
    pf.setPixelSize(12);
    PageControl1->setFont(pf);
    // The tabs are switched only through ShowPage by index.
    PageControl1->tabBar()->hide();
    // The pages are switched by the top bar: Tab must not stop at the hidden tab bar, where it
    // stayed at the end of every page instead of going round to its first control.
    PageControl1->setFocusPolicy(Qt::NoFocus);
    PageControl1->setDocumentMode(true);
    panelLayout->addWidget(PageControl1);
    root->addWidget(panel1, 1);
}

void TfrmMainPM::BuildPages()
{
    // The order of addTab fixes the indexes that ShowPage callers use: 0 catalogue, 1 live
    // bidding, 2 results, 3 registration. eventFilter tests index 1 for the live page.
    CataloguePage = new TCataloguePage;
    CataloguePage->setObjectName(QStringLiteral("TabSheet1"));
    // ReadyPara and ApplyEdition set this box, which the catalogue page owns.
    chkIncludeHis = CataloguePage->IncludeHistoryBox();
    PageControl1->addTab(CataloguePage, QStringLiteral("拍卖信息录入"));

    // The live-bid page sits in a titled console page and takes all of its body's spare height.
    auto* liveSheet = new TConsolePage(QStringLiteral("拍 卖 现 场 竞 价"));
    liveSheet->setObjectName(QStringLiteral("TabSheet2"));
    LivePage = new TLiveBidPage(liveSheet);
    LivePage->setObjectName(QStringLiteral("LivePage"));
    liveSheet->body()->addWidget(LivePage, 1);
    PageControl1->addTab(liveSheet, QStringLiteral("拍卖现场录入"));

    ResultsPage = new TResultsPage;
    ResultsPage->setObjectName(QStringLiteral("TabSheet7"));
    PageControl1->addTab(ResultsPage, QStringLiteral("成交结果统计"));

    RegistrationPage = new TRegistrationPage;
    RegistrationPage->setObjectName(QStringLiteral("TabSheet3"));
    connect(RegistrationPage, &TRegistrationPage::ListReloaded, this, &TfrmMainPM::RegistrationListReloaded);
    PageControl1->addTab(RegistrationPage, QStringLiteral("报名管理"));
}

const QList<TfrmMainPM::TConsoleAction>& TfrmMainPM::WindowMap()
{
    using A = TConsoleAction;
    using E = A::Edition;
    using S = A::Sep;
    // The table is built once, on the first call. Its order is the order on screen for each place.
    // A place named TopBar, Panel2, Panel5 or Panel21 is a button bar, and any other place must be
    // a menu. Rows placed in N45 or N28 must come after the row that makes that submenu, since
    // BuildWindowMap registers a submenu only when it reaches it.
    static const QList<A> map = {
        // Top bar, left to right; "使用教程" and "在线升级" at the right edge.
        {"TopBar", "cmdPMInput", "拍品登记", S::None, E::Both, [](TfrmMainPM& c) { c.cmdPMInputClick(); }},
        {"TopBar", "SpeedButton3", "竞投登记", S::None, E::Both, [](TfrmMainPM& c) { c.SpeedButton3Click(); }},
        {"TopBar", "SpeedButton4", "现场竞价", S::None, E::Both, [](TfrmMainPM& c) { c.SpeedButton4Click(); }},
        {"TopBar", "SpeedButton5", "成交结果", S::None, E::Both, [](TfrmMainPM& c) { c.SpeedButton5Click(); }},
        {"TopBar", "SpeedButton10", "买方结算", S::None, E::Both, [](TfrmMainPM& c) { ShowJSQuery(&c); }},
        {"TopBar", "SpeedButton11", "卖方结算", S::None, E::Both, [](TfrmMainPM& c) { ShowJSQueryB(&c); }},
        {"TopBar", "cmdBase", "基本信息", S::None, E::Both, [](TfrmMainPM& c) { c.cmdBaseClick(); }},
        {"TopBar", "cmsSys", "系统管理", S::None, E::Both, [](TfrmMainPM& c) { c.cmsSysClick(); }},
        {"TopBar", "cmdExd", "其他功能", S::None, E::Both, [](TfrmMainPM& c) { c.cmdExdClick(); }},
        {"TopBar", "cmdHelp", "使用教程", S::Line, E::Both, [](TfrmMainPM& c) { c.cmdHelpClick(); }},
        {"TopBar", "SpeedButton8", "在线升级", S::None, E::Both, [](TfrmMainPM& c) { c.SpeedButton8Click(); }},

        {"PopBase", "N1", "号牌基本信息", S::None, E::Both, [](TfrmMainPM& c) { ManageHP(&c); }},
        {"PopBase", "N19", "拍品提供方信息", S::None, E::Both, [](TfrmMainPM& c) { ManageProviders(&c); }},
        {"PopBase", "N17", "竞买人信息", S::None, E::Both, [](TfrmMainPM& c) { ManageClients(&c); }},
        {"PopBase", "N18", "服务费/保险费/代扣税费(其他费)比例", S::None, E::Both,
         [](TfrmMainPM& c) { ManageCastRates(&c); }},
        {"PopBase", "N53", "外汇比例设置", S::None, E::Both, [](TfrmMainPM& c) { EditWHBL(&c); }},
        {"PopBase", "N4", "打印文档模板管理", S::Line, E::Both, [](TfrmMainPM& c) { ManageWordModels(&c); }},
        {"PopBase", "N5", "竞价显示模板", S::None, E::Both, [](TfrmMainPM& c) { ManageFaceModel(&c); }},
        {"PopBase", "N3", "拍品扩展指标设置", S::Line, E::Both, [](TfrmMainPM& c) { ManageExdPara(&c); }},
        {"PopBase", "N15", "计算参数管理", S::None, E::Both, [](TfrmMainPM& c) { ManageCalcField(&c); }},
        {"PopBase", "Excel2", "基本Excel模板文件", S::Line, E::Both,
         [](TfrmMainPM& c) { c.OpenDelivered(QStringLiteral("BasicExcel"), false); }},

        {"PopSys", "MenuItem1", "系统参数设置", S::None, E::Both,
         [](TfrmMainPM& c) {
             // The parameters are loaded again whether or not the user saved.
             EditSysPara(&c);
             c.ReadyPara();
         }},
        {"PopSys", "N45", "界面风格", S::Line, E::Both, nullptr, true},
        {"N45", "N46", "沙漠", S::None, E::Both, [](TfrmMainPM& c) { c.N46Click(1); }, false, false, 1},
        {"N45", "N47", "夜色", S::None, E::Both, [](TfrmMainPM& c) { c.N46Click(2); }, false, false, 2},
        {"N45", "N48", "蓝天", S::None, E::Both, [](TfrmMainPM& c) { c.N46Click(3); }, false, false, 3},
        {"N45", "N49", "绿草", S::None, E::Both, [](TfrmMainPM& c) { c.N46Click(4); }, false, false, 4},
        {"PopSys", "N7", "数据备份", S::Line, E::Standard, [](TfrmMainPM& c) { c.N7Click(); }},
        {"PopSys", "N8", "数据还原", S::None, E::Standard, [](TfrmMainPM& c) { c.N8Click(); }},
        {"PopSys", "N14", "系统重建", S::LineStandard, E::Both, [](TfrmMainPM& c) { c.N14Click(); }},
        {"PopSys", "N10", "修改管理密码", S::LineStandard, E::Both, [](TfrmMainPM& c) { ChangeManagerPass(&c); }},
        {"PopSys", "N35", "异地拍卖数据获取", S::LineOffsite, E::Offsite, [](TfrmMainPM& c) { ShowYiDiDownLoad(&c); }},
        {"PopSys", "N37", "异地拍卖数据上传", S::None, E::Offsite, [](TfrmMainPM& c) { ShowYiDiUpLoad(&c); }},

        {"PopExd", "N51", "广告循环播放", S::None, E::Both, [](TfrmMainPM& c) { SetupAdvertShow(&c); }},
        {"PopExd", "N20", "拍卖成果表", S::Line, E::Both, [](TfrmMainPM& c) { ShowPMCGList(&c); }},
        {"PopExd", "N52", "成交分项统计", S::None, E::Both, [](TfrmMainPM& c) { ShowSaleCount(&c); }},
        {"PopExd", "N22", "邮件群发", S::LineStandard, E::Standard, [](TfrmMainPM& c) { ShowMsgSend(&c); }},
        {"PopExd", "N23", "短信群发", S::None, E::Standard, [](TfrmMainPM& c) { ShowSMSSend(&c); }},
        {"PopExd", "BMPJPG1", "BMP批量转换JPG", S::Line, E::Both, [](TfrmMainPM& c) { ConvertBMPToJPG(&c); }},

        {"PopHelp", "N30", "系统功能介绍", S::None, E::Both,
         [](TfrmMainPM& c) { c.OpenDelivered(QStringLiteral("Help/Produce.doc"), false); }},
        {"PopHelp", "N27", "使用说明", S::Line, E::Both,
         [](TfrmMainPM& c) { c.OpenDelivered(QStringLiteral("Help/Help.htm"), true); }},
        {"PopHelp", "N28", "动画教程", S::None, E::Both, nullptr, true},
        {"N28", "dd1", "从录入拍品—>报名—>交易—>成交管理完整视频演示", S::None, E::Both,
         [](TfrmMainPM& c) { c.OpenDelivered(QStringLiteral("Help/PMLC.htm"), true); }},
        {"N28", "N40", "竞价现场双屏同步运行演示", S::None, E::Both,
         [](TfrmMainPM& c) { c.OpenMakerPage(QStringLiteral("PMJSfiles/PMXC.htm")); }},
        {"N28", "N41", "报名选号双屏同步运行演示", S::None, E::Both,
         [](TfrmMainPM& c) { c.OpenMakerPage(QStringLiteral("PMJSfiles/HPSelect.htm")); }},
        // Demonstrations that were never published.
        {"N28", "N42", "异地拍卖演示", S::None, E::Both,
         [](TfrmMainPM& c) { c.OpenMakerPage(QStringLiteral("PMJSfiles/YiDiPM.htm")); }, false, true},
        {"N28", "N43", "短信群体维护演示", S::None, E::Both,
         [](TfrmMainPM& c) { c.OpenMakerPage(QStringLiteral("PMJSfiles/SMS.htm")); }, false, true},
        {"N28", "Excel3", "Excel导入拍品信息、报名信息并拍卖", S::None, E::Both,
         [](TfrmMainPM& c) { c.OpenMakerPage(QStringLiteral("PMJSfiles/DRPM.htm")); }, false, true},
        {"PopHelp", "N32", "关于本软件", S::Line, E::Both, [](TfrmMainPM& c) { ShowAbout(&c); }},
        {"PopHelp", "N34", "提出意见", S::Line, E::Both,
         [](TfrmMainPM& c) { c.OpenAddress(QStringLiteral("mailto:") + c.SupportMail, false); }},

        // Catalogue page: announcements, then lots.
        {"Panel2", "cmdAddPub", "添加公告", S::None, E::Both, [](TfrmMainPM& c) { c.CataloguePage->cmdAddPubClick(); }},
        {"Panel2", "cmdEditAPub", "修改公告", S::None, E::Both, [](TfrmMainPM& c) { c.CataloguePage->cmdEditAPubClick(); }},
        {"Panel2", "cmdDelAPub", "删除公告", S::None, E::Both, [](TfrmMainPM& c) { c.CataloguePage->cmdDelAPubClick(); }},
        {"Panel5", "cmdAddRes", "添加拍品", S::None, E::Both, [](TfrmMainPM& c) { c.CataloguePage->cmdAddResClick(); }},
        {"Panel5", "cmdEditARes", "修改拍品", S::None, E::Both, [](TfrmMainPM& c) { c.CataloguePage->cmdEditAResClick(); }},
        {"Panel5", "cmdDelARes", "删除拍品", S::None, E::Both, [](TfrmMainPM& c) { c.CataloguePage->cmdDelAResClick(); }},
        {"Panel5", "cmdCX", "撤消拍卖", S::None, E::Both, [](TfrmMainPM& c) { c.CataloguePage->cmdCXClick(); }},
        {"Panel5", "SpeedButton14", "上移", S::None, E::Both, [](TfrmMainPM& c) { c.CataloguePage->SpeedButton14Click(); }},
        {"Panel5", "SpeedButton15", "下移", S::None, E::Both, [](TfrmMainPM& c) { c.CataloguePage->SpeedButton15Click(); }},
        {"Panel5", "SpeedButton7", "拍品导入", S::None, E::Both, [](TfrmMainPM& c) {
             // An id of 0 or less means there is no announcement to put imported lots under.
             const int pubId = c.CataloguePage->CurrentPubID();
             if (pubId <= 0) {
                 ShowWarning(QStringLiteral("请首先建立拍品所属公告！"), &c);
                 return;
             }
             ShowPPLoadIn(pubId, &c);
             // After the import the announcement's lots are read again, passing the lot selected
             // before.
             c.CataloguePage->RreadyPubResList(pubId, c.CataloguePage->CurrentLotID());
         }},
        {"Panel5", "cmdResToExcel", "发送Excel", S::None, E::Both, [](TfrmMainPM& c) { c.CataloguePage->cmdResToExcelClick(); }},

        // Registration page.
        {"Panel21", "Button1", "导入报名信息", S::None, E::Both, [](TfrmMainPM& c) { ShowRegisterLoadIn(&c); }},
        {"Panel21", "Button4", "打印列表", S::None, E::Both, [](TfrmMainPM& c) { c.RegistrationPage->PrintList(); }},
        {"Panel21", "cmdPrintQR", "打印竞买资格确认通知", S::None, E::Both,
         [](TfrmMainPM& c) { c.RegistrationPage->cmdPrintQRClick(); }},
        {"Panel21", "cmdAdd", "新增(&A)", S::None, E::Both, [](TfrmMainPM& c) { c.RegistrationPage->cmdAddClick(); }},
        {"Panel21", "cmdEdit", "修改(&E)", S::None, E::Both, [](TfrmMainPM& c) { c.RegistrationPage->cmdEditClick(); }},
        {"Panel21", "cmdDelete", "删除(&D)", S::None, E::Both,
         [](TfrmMainPM& c) { c.RegistrationPage->cmdDeleteClick(); }},
        {"Panel21", "cmdChgStu", "变更资格", S::None, E::Both,
         [](TfrmMainPM& c) { c.RegistrationPage->cmdChgStuClick(); }},
        {"Panel21", "cmdTBZJ", "退保证金确认", S::None, E::Both, [](TfrmMainPM& c) { c.RegistrationPage->cmdTBZJClick(); }},
    };
    return map;
}

void TfrmMainPM::BuildWindowMap()
{
    using A = TConsoleAction;
    const bool offsite = OffsiteEdition;
    // Both is shown in either edition, Offsite only in the offsite edition, and Standard only
    // outside it. For example, N7 (Standard) is hidden when OffsiteEdition is true.
    auto shown = [offsite](A::Edition e) {
        return e == A::Edition::Both || (e == A::Edition::Offsite) == offsite;
    };

    // The top menus get object names so that PopupMenu can find them with findChild.
    QHash<QString, QMenu*> menus;
    for (const char* name : {"PopBase", "PopSys", "PopExd", "PopHelp"}) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QLatin1String(name));
        menus.insert(QLatin1String(name), menu);
    }
    // Page bars hold push buttons; the top bar flat buttons drawn on the background.
    QHash<QString, QBoxLayout*> bars = {{QStringLiteral("TopBar"), TopBar}};
    // The pages must already hold these three children, each laid out by a box layout. Their
    // object names become the bars' keys.
    for (QWidget* bar : {CataloguePage->findChild<QWidget*>(QStringLiteral("Panel2")),
                         CataloguePage->findChild<QWidget*>(QStringLiteral("Panel5")),
                         RegistrationPage->findChild<QWidget*>(QStringLiteral("Panel21"))})
        bars.insert(bar->objectName(), qobject_cast<QBoxLayout*>(bar->layout()));

    QList<QMenu*> submenus;
    for (const A& row : WindowMap()) {
        const QString place = QLatin1String(row.place);
        const QString name = QLatin1String(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        // The lambda holds its own copy of the row's function. A row without one gives a disabled
        // control, and the check keeps an activation from calling an empty function.
        auto open = [this, fn = row.open] {
            if (fn)
                fn(*this);
        };

        // value() gives null for places that are not bars, so menu rows fall through to the menu
        // branch.
        if (QBoxLayout* bar = bars.value(place)) {
            QAbstractButton* b = nullptr;
            if (bar == TopBar) {
                // On the top bar any separator becomes a stretch. The Line on "使用教程" pushes it and
                // "在线升级" to the right edge.
                if (row.separator != A::Sep::None)
                    bar->addStretch(1);
                b = MakeBarButton(this, caption, TopBarStyle);
            } else {
                // Page bars get push buttons parented to the bar's own widget.
                b = new QPushButton(caption, bar->parentWidget());
            }
            b->setObjectName(name);
            b->setEnabled(row.open != nullptr);
            b->setVisible(shown(row.edition) && !row.never);
            connect(b, &QAbstractButton::clicked, this, open);
            bar->addWidget(b);
            continue;
        }

        QMenu* menu = menus.value(place);
        Q_ASSERT(menu);
        // A Line separator always shows. LineStandard shows only outside the offsite edition, and
        // LineOffsite only within it.
        if (row.separator != A::Sep::None) {
            QAction* sep = menu->addSeparator();
            sep->setObjectName(QStringLiteral("Sep") + name);
            sep->setVisible(row.separator == A::Sep::Line || (row.separator == A::Sep::LineOffsite) == offsite);
        }
        QAction* item = nullptr;
        // The submenu is registered under its own name, so the rows placed in it land there. It is
        // also kept for the enabling pass below.
        if (row.submenu) {
            QMenu* sub = menu->addMenu(caption);
            sub->setObjectName(name);
            menus.insert(name, sub);
            submenus.append(sub);
            item = sub->menuAction();
        } else {
            item = menu->addAction(caption);
            item->setEnabled(row.open != nullptr);
            connect(item, &QAction::triggered, this, open);
        }
        item->setObjectName(name);
        item->setVisible(shown(row.edition) && !row.never);
        // The theme items carry their number, 1 to 4, as data.
        if (row.tag)
            item->setData(row.tag);
    }
    // A submenu can be opened once one of its windows exists.
    for (QMenu* sub : std::as_const(submenus)) {
        // Only isEnabled is tested, so items hidden as never shown still make their submenu
        // openable, as N42 does for N28.
        bool any = false;
        for (QAction* a : sub->actions())
            any = any || (a->isEnabled() && !a->isSeparator());
        sub->menuAction()->setEnabled(any);
    }
    // Page bars get a trailing stretch that keeps their buttons at the left. The top bar gets
    // spacing instead, since its stretch came with its separator.
    for (QBoxLayout* bar : std::as_const(bars))
        if (bar != TopBar)
            bar->addStretch(1);
    TopBar->addSpacing(6);
}

void TfrmMainPM::PopupMenu(const char* menu, const char* button)
{
    // Menus and buttons are found by object name. When either is missing, nothing opens.
    QMenu* m = findChild<QMenu*>(QLatin1String(menu));
    QWidget* b = findChild<QWidget*>(QLatin1String(button));
    if (m && b)
        m->popup(PopupPoint(b));
}

void TfrmMainPM::OpenDelivered(const QString& relative, bool inBrowser)
{
    // Delivered files come from outside; their spelling may differ in case.
    QString file = AppFile(relative);
    if (!QFileInfo::exists(file)) {
        const QFileInfo info(relative);
        // When the exact path is missing, the file name is looked for in its folder without regard
        // to case. An empty result means nothing matched.
        file = FindFileNoCase(AppFile(info.path()), info.fileName());
    }
    if (file.isEmpty()) {
        // The expected path is put back, so the warning names the file as it was asked for.
        file = AppFile(relative);
        qWarning() << "missing delivered file" << file;
        ShowWarning(QStringLiteral("找不到文件：\n") + QDir::toNativeSeparators(file), this);
        return;
    }
    if (!OpenExternal(file, inBrowser)) {
        qWarning() << "nothing opened" << file;
        ShowWarning(QStringLiteral("没有可以打开此文件的程序：\n") + QDir::toNativeSeparators(file), this);
    }
}

void TfrmMainPM::OpenMakerPage(const QString& page)
{
    // The demonstration pages live on the update server; a folder without its address has none.
    QString base = UpdateBaseURL.trimmed();
    if (base.isEmpty()) {
        ShowWarning(NoMakerSiteText, this);
        return;
    }
    // A base without a trailing slash gets one. Base B and page PMJSfiles/PMXC.htm give
    // B/PMJSfiles/PMXC.htm.
    if (!base.endsWith(u'/'))
        base += u'/';
    OpenAddress(base + page, true);
}

void TfrmMainPM::OpenAddress(const QString& address, bool inBrowser)
{
    if (!OpenExternal(address, inBrowser)) {
        qWarning() << "nothing opened" << address;
        ShowWarning(QStringLiteral("没有可以打开此地址的程序：\n") + address, this);
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TfrmMainPM::FormCreate()
{
    PageControl1->setCurrentIndex(0);

    // The shared state is reset before any value is set here. Later steps read CurPubID and
    // SysPara.
    ResetSharedState();
    CurPubID = -1;
    SysPara.HPSelectGridColor = DefaultHPSelectGridColor;
    // OpenMakerPage and the update check both use this address.
    UpdateBaseURL = ReadUpdateSettings(AppPath).BaseURL;
    UpdateFolder = OffsiteEdition ? QStringLiteral("PMUpdateFilesYD") : QStringLiteral("PMUpdateFiles");
    Notifier().PubShowCloseTaken();
    InstallScreenTemplateWindows();
    InstallImportWindows();

    // This is the reset default. ReadyPara sets it again from the stored parameters.
    LivePage->SetCanUseDec(SysPara.CanUseDec);

    LoadSkin();

    // The mouse stays on the operator's screen; the second screen widens the limit once attached.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QSize sz = s->geometry().size();
        PrimaryScreenRect = QRect(0, 0, sz.width(), sz.height());
        // The dual limit adds 1024 pixels to the right of the primary screen, both measured from
        // (0,0). A 1920 x 1080 screen gives (0,0,2944,1080).
        DualScreenRect = QRect(0, 0, sz.width() + 1024, sz.height());
    }
    ScreenService::Instance().ConfineCursor(PrimaryScreenRect);

    // The parameters are read before ApplyEdition, so in the offsite edition the history box ends
    // up checked even when ReadyPara unchecked it.
    ReadyPara();
    ApplyEdition();
    CataloguePage->ReadyPubList();
    cmdPMInputClick();

    // A missing BasicExcel folder is only logged; start-up goes on.
    if (!EnsureFolder(AppFile(QStringLiteral("BasicExcel"))))
        qWarning() << "cannot create the folder" << AppFile(QStringLiteral("BasicExcel"));
}

void TfrmMainPM::LoadSkin()
{
    // Our own files, one spelling each; a missing or unreadable one leaves the plain look.
    QPixmap back;
    const QString backFile = AppFile(QStringLiteral("Img/MainBack.bmp"));
    // A missing or unreadable picture leaves back null, and TBackImage then fills with the window
    // colour.
    if (QFile::exists(backFile) && !back.load(backFile))
        qWarning() << "cannot read the background picture" << backFile;
    ImageBack->setPicture(back);

    // With no skin file the sheet stays empty, and the application falls back to Qt's own look.
    QString sheet;
    QFile skin(AppFile(QStringLiteral("Img/Skin.Skn")));
    if (skin.exists()) {
        if (skin.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(skin.readAll());
        else
            qWarning() << "cannot read the skin" << skin.fileName();
    }
    // Off and on again, so a changed sheet replaces every cached style.
    qApp->setStyleSheet(QString());
    qApp->setStyleSheet(sheet);
}

void TfrmMainPM::ApplyEdition()
{
    // The menus show the edition's items from the start (the window map); the bars are hidden
    // on every activation too, and hiding them now keeps them from flashing up before the first.
    if (OffsiteEdition) {
        // Offsite sessions include past announcements, and FormActivate hides the three page bars.
        chkIncludeHis->setChecked(true);
        FormActivate();
    }
}

bool TfrmMainPM::ReadyPara()
{
    // Until a read succeeds the guarded commands and the live sale stay refused.
    SysParaUnreadable = true;
    // Both failures return false and leave SysPara as it was, with the refusal flag still set.
    if (!DM) {
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    Result<TSysPara> p = ParaStore::Read(*DM);
    if (!p) {
        qWarning() << "cannot read TPara:" << p.error();
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    SysPara = *p;
    SysParaUnreadable = false;

    LivePage->SetCanUseDec(SysPara.CanUseDec);
    // Only a value other than 1 changes the box, and only to unchecked. A value of 1 leaves it as
    // the page had it.
    if (SysPara.SHowHisPubOnStart != 1)
        chkIncludeHis->setChecked(false);
    AAText1->setText(SysPara.EntName + QStringLiteral("拍卖管理系统"));
    return true;
}

void TfrmMainPM::FormActivate()
{
    if (!OffsiteEdition)
        return;
    // The page bars are only hidden. Their buttons and actions still exist and keep their
    // connections.
    for (const char* bar : {"Panel2", "Panel5", "Panel21"})
        if (QWidget* w = findChild<QWidget*>(QLatin1String(bar)))
            w->hide();
}

void TfrmMainPM::TimerUpdateTimer()
{
    TimerUpdate->stop();
    // A console already closed starts no check.
    if (m_closed)
        return;
    // Runs in the background; the console stays usable and hears nothing when it fails.
    auto* check = new TUpdateCheck(this);
    check->setObjectName(QStringLiteral("UpdateCheck"));
    connect(check, &TUpdateCheck::Finished, this, &TfrmMainPM::UpdateCheckFinished);
    // When the check cannot start, the object is dropped later and the finished signal is sent
    // here instead. Listeners hear of the end either way.
    if (!check->Start(UpdateBaseURL, UpdateFolder, ReadUpdateSettings(AppPath))) {
        check->deleteLater();
        Q_EMIT UpdateCheckFinished();
    }
}

void TfrmMainPM::SpeedButton8Click()
{
    OnlineUpdate(this);
}

void TfrmMainPM::N46Click(int theme)
{
    // A failed theme change leaves the current skin in place. Only a success reloads it.
    const Status copied = ActivateTheme(AppPath, theme);
    if (!copied) {
        qWarning() << "theme not changed:" << copied.error();
        ShowError(QStringLiteral("复制文件发生错误！"), this);
        return;
    }
    LoadSkin();
    ShowInfo(QStringLiteral("部分色彩重新启动本软件后生效！"), this);
}

// ---------------------------------------------------------------------------------------------
// Pages and menus

int TfrmMainPM::ActivePage() const
{
    return PageControl1->currentIndex();
}

void TfrmMainPM::ShowPage(int index)
{
    PageControl1->setCurrentIndex(index);
}

void TfrmMainPM::cmdPMInputClick()
{
    ShowPage(0);
}

void TfrmMainPM::SpeedButton4Click()
{
    ShowPage(1);
}

void TfrmMainPM::SpeedButton5Click()
{
    // The results page is read again each time it is shown.
    ShowPage(2);
    // The typed buyer and lot texts count only through the page's own query button.
    ResultsPage->ReadySaleSuccess();
}

void TfrmMainPM::SpeedButton3Click()
{
    ShowPage(3);
    RegistrationPage->ShowFirst();
}

QPoint TfrmMainPM::PopupPoint(const QWidget* button) const
{
    // The menu opens one pixel below the button's lower left corner, in screen coordinates.
    return button->mapToGlobal(QPoint(0, button->height() + 1));
}

void TfrmMainPM::cmdBaseClick()
{
    PopupMenu("PopBase", "cmdBase");
}

void TfrmMainPM::cmsSysClick()
{
    PopupMenu("PopSys", "cmsSys");
}

void TfrmMainPM::cmdExdClick()
{
    PopupMenu("PopExd", "cmdExd");
}

void TfrmMainPM::cmdHelpClick()
{
    PopupMenu("PopHelp", "cmdHelp");
}

// ---------------------------------------------------------------------------------------------
// Frame

void TfrmMainPM::SpeedButton9Click()
{
    const QRect g = ScreenOf(this)->geometry();
    // The window counts as maximized when its width equals the screen's. On 1920 x 1080 it is
    // restored to 1007 x 690 at (456,195). Otherwise it takes the full width and the height less
    // 30, here 1050.
    if (width() == g.width()) {
        resize(1007, 690);
        move(g.x() + (g.width() - 1007) / 2, g.y() + (g.height() - 690) / 2);
    } else {
        setGeometry(g.x(), g.y(), g.width(), g.height() - 30);
    }
    // The live grid is rebuilt with the same number of rows to fit the new size.
    LivePage->ResetGrid(LivePage->GridRowCount());
}

void TfrmMainPM::SpeedButton2Click()
{
    // A failed backup keeps the console open, so the data can be saved another way first.
    if (!BackupOnClose(this))
        return;
    // close() reaches closeEvent, which signals the session to quit.
    close();
}

// ---------------------------------------------------------------------------------------------
// Backup, restore, rebuild

void TfrmMainPM::N7Click()
{
    BackupByHand(this);
}

void TfrmMainPM::N8Click()
{
    RestoreByHand(this);
}

void TfrmMainPM::N14Click()
{
    // The rebuild runs only after the manager password is confirmed.
    if (CheckManagerPassword(this))
        RebuildSystem(this);
}

void TfrmMainPM::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The background follows the window's size on every resize.
    ImageBack->setGeometry(rect());
}

void TfrmMainPM::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Each activation hides the offsite edition's page bars again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMainPM::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The update check is armed once per console, on the first show only.
    if (!m_updateCheckStarted) {
        m_updateCheckStarted = true;
        TimerUpdate->start();
    }
}

void TfrmMainPM::closeEvent(QCloseEvent* event)
{
    event->accept();
    // m_closed stops the update timer's check and the registration reload from starting any more
    // work.
    m_closed = true;
    // An empty rectangle releases the mouse limit set in FormCreate.
    ScreenService::Instance().ConfineCursor(QRect());
    Q_EMIT ConsoleClosed();
}

bool TfrmMainPM::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses while the live page is current are looked at. The application filter sees
    // them for every window and for each object the key is passed on to.
    if (event->type() == QEvent::KeyPress && PageControl1->currentIndex() == 1 && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Handle each key once: at the widget it is sent to first (the focus widget, or the
        // console itself when nothing has the focus).
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        // Keys for other windows, such as dialogs over the console, or for a console that is not
        // active, go on unchanged. HandleKey's answer decides whether the key is consumed.
        if (w == target && w->window() == this && isActiveWindow())
            return LivePage->HandleKey(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Registration-list poll

void TfrmMainPM::RegDataChangedHandler()
{
    // The reload runs only while the shared flag says the registrations changed and the console is
    // still open.
    if (!RegDataChanged || m_closed)
        return;
    Notifier().RegistrationsReloaded();
    Button3Click();
}

void TfrmMainPM::Button3Click()
{
    RegistrationPage->Button3Click();
}

// ---------------------------------------------------------------------------------------------
// Second screen

bool TfrmMainPM::UseScreen2()
{
    // The leading :: calls the free function of the same name. Without it this member would call
    // itself.
    return ::UseScreen2();
}

void TfrmMainPM::SetFBL()
{
    ::SetFBL();
}

void TfrmMainPM::ReadySelectHP()
{
    ::ReadySelectHP();
}
