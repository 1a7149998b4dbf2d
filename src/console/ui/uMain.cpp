/*
 * Builds and runs the console: a frameless top-level window whose stretched background picture can
 * be dragged to move it, a shadowed title banner, a bar of page and menu buttons, and a tab widget
 * with hidden tabs holding four pages. The constructor builds the frame, then the pages, then the
 * menus. It then wires the registration-change notice and a one-shot timer, installs an
 * application-wide event filter, and calls FormCreate last. FormCreate resets shared state, loads
 * the skin, confines the cursor, reads the parameters and applies the edition. While page 1 is
 * current, key presses aimed at this window are handed to the live bidding page. Closing the
 * window passes an empty rectangle to the cursor confinement and emits ConsoleClosed.
 */
#include "uMain.h"

#include "apppaths.h"
#include "handoff.h"
#include "messages.h"
#include "notifier.h"
#include "parastore.h"
#include "screenservice.h"
#include "secondscreen.h"
#include "sharedroutines.h"
#include "sharedstate.h"
#include "uAbout.h"
#include "uDM.h"
#include "uEditAPub.h"
#include "uLiveBid.h"
#include "uPubSelect.h"
#include "uWHBL.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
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

// The destructor resets this only when it still points at the console being destroyed, so a
// pointer to another console is left alone.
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
    // The button is owned by `parent`, and its own style sheet is set on it, so it keeps that look
    // whatever sheet LoadSkin later puts on the application.
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // With NoFocus, clicking a bar button leaves keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QString::fromUtf8(style));
    return b;
}

QPushButton* MakeButton(QWidget* parent, QLayout* layout, const QString& caption, bool enabled)
{
    // Owned by `parent`; the layout only positions it.
    auto* b = new QPushButton(caption, parent);
    b->setEnabled(enabled);
    layout->addWidget(b);
    return b;
}

QAction* AddItem(QMenu* menu, const QString& caption, bool enabled)
{
    // The menu owns the returned action; callers keep the pointer to show, hide or connect it
    // later.
    QAction* a = menu->addAction(caption);
    a->setEnabled(enabled);
    return a;
}

// The raised panel that opens each page.
QLabel* MakeTitlePanel(QWidget* page, const QString& caption)
{
    auto* l = new QLabel(caption, page);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    l->setLineWidth(2);
    // A dynamic property, so a skin sheet can single out these labels with a [pmTitlePanel="true"]
    // selector.
    l->setProperty("pmTitlePanel", true);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(16);
    l->setFont(f);
    l->setMinimumHeight(28);
    return l;
}

QScreen* ScreenOf(const QWidget* w)
{
    QScreen* s = w->screen();
    // Falls back to the primary screen when the widget reports none.
    return s ? s : QGuiApplication::primaryScreen();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TBackImage::TBackImage(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers every pixel, either with the stretched picture or with the window colour,
    // so Qt need not erase the background first.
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
    // With no picture loaded (missing or unreadable file), the palette's window colour fills the
    // widget instead.
    if (m_picture.isNull()) {
        p.fillRect(rect(), palette().window());
        return;
    }
    // The picture is stretched to the widget's rectangle without keeping its aspect ratio, so
    // smooth scaling is asked for.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), m_picture);
}

void TBackImage::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored so the press can propagate to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The window system moves the window while the button is held, as a drag of the title bar
    // would; where it cannot, the window follows the mouse here.
    if (QWindow* w = window()->windowHandle(); w && w->startSystemMove())
        return;
    // Fallback drag. The offset is the cursor position relative to the window's top-left corner:
    // with the window at (100,50) and a press at global (130,60), the offset is (30,10), and
    // moving the cursor to (230,160) puts the window at (200,150).
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - window()->pos();
}

void TBackImage::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        window()->move(event->globalPosition().toPoint() - m_dragOffset);
}

void TBackImage::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the left button's release ends a fallback drag, matching the only button that starts
    // one.
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

// ---------------------------------------------------------------------------------------------

TAAText::TAAText(QWidget* parent) : QWidget(parent)
{
    // A 40-pixel font; sizeHint derives the banner's fixed height from it.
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
    // The hint adds the 3-pixel shadow plus a small margin to the text extent. A text 480 pixels
    // wide gives a hint 487 pixels wide and the font height plus 5 pixels high.
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + shadowOffset() + 4, fm.height() + shadowOffset() + 2};
}

void TAAText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    // The text area is shrunk by the shadow offset on the right and bottom, so the copy shifted 3
    // pixels down and right still fits inside the widget.
    const QRect r = rect().adjusted(0, 0, -shadowOffset(), -shadowOffset());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The translucent black copy is drawn first so the white text is painted over it.
    p.setPen(QColor(0, 0, 0, 150));
    p.drawText(r.translated(shadowOffset(), shadowOffset()), flags, m_text);
    p.setPen(Qt::white);
    p.drawText(r, flags, m_text);
}

// ---------------------------------------------------------------------------------------------

TfrmMainPM::TfrmMainPM(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Qt::Window makes this a top-level window even when a parent is given. FramelessWindowHint
    // removes the system title bar, which is why the "-", "+" and "X" buttons and the background
    // drag stand in for it.
    setWindowTitle(QApplication::applicationDisplayName());
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(15);
    setFont(f);

    Handoff::RemoveStaleTemporaries();
    // The order matters. BuildPages adds tabs to the PageControl1 that BuildFrame creates, and
    // FormCreate at the end uses LivePage, chkIncludeHis and the menu actions, so all three
    // builders must run before it.
    BuildFrame();
    BuildPages();
    BuildMenus();

    // The window is centred on the primary screen. On a 1920 x 1080 screen at (0,0) it lands at x
    // = (1920-999)/2 = 460 and y = (1080-656)/2 = 212.
    resize(999, 656);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }

    connect(&Notifier(), &TNotifier::regDataChanged, this, &TfrmMainPM::RegDataChangedHandler);
    TimerUpdate = new QTimer(this);
    // A single 3-second shot. showEvent starts it only on the first show, so it fires once, three
    // seconds after the console first appears.
    TimerUpdate->setInterval(3000);
    TimerUpdate->setSingleShot(true);
    connect(TimerUpdate, &QTimer::timeout, this, &TfrmMainPM::TimerUpdateTimer);

    // Key preview: the live page sees the keys before the focused control does.
    qApp->installEventFilter(this);

    // Runs after every widget and action exists and after the notice connection is made.
    FormCreate();
}

TfrmMainPM::~TfrmMainPM()
{
    // The filter was installed on the application, so it must be removed before this object is
    // gone, or key events would keep being routed to it.
    qApp->removeEventFilter(this);
    if (frmMainPM == this)
        frmMainPM = nullptr;
}

void TfrmMainPM::BuildFrame()
{
    ImageBack = new TBackImage(this);
    // ImageBack sits in no layout; lowering it keeps it behind every later sibling, and
    // resizeEvent sizes it to the whole window.
    ImageBack->lower();

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 2, 6, 6);
    root->setSpacing(2);

    // Banner and frame buttons. No container widgets: the empty space must reach ImageBack.
    auto* head = new QHBoxLayout;
    head->setSpacing(2);
    AAText1 = new TAAText(this);
    // A starting banner text; ReadyPara replaces it with the company name from the parameters once
    // they load.
    AAText1->setText(QStringLiteral("拍卖管理系统"));
    head->addSpacing(10);
    head->addWidget(AAText1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    head->addStretch(1);
    SpeedButton1 = MakeBarButton(this, QStringLiteral("-"), FrameButtonStyle);
    SpeedButton1->setToolTip(QStringLiteral("最小化"));
    SpeedButton9 = MakeBarButton(this, QStringLiteral("+"), FrameButtonStyle);
    SpeedButton9->setToolTip(QStringLiteral("最大化/还原"));
    SpeedButton2 = MakeBarButton(this, QStringLiteral("X"), FrameButtonStyle);
    SpeedButton2->setToolTip(QStringLiteral("关闭程序"));
    for (QToolButton* b : {SpeedButton1, SpeedButton9, SpeedButton2}) {
        // The pmSkinTag property lets a skin sheet select these three buttons by value.
        b->setFixedSize(24, 20);
        b->setProperty("pmSkinTag", 99);
        head->addWidget(b, 0, Qt::AlignTop);
    }
    root->addLayout(head);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    bar->addSpacing(6);
    cmdPMInput = MakeBarButton(this, QStringLiteral("拍品登记"), TopBarStyle);
    SpeedButton3 = MakeBarButton(this, QStringLiteral("竞投登记"), TopBarStyle);
    SpeedButton4 = MakeBarButton(this, QStringLiteral("现场竞价"), TopBarStyle);
    SpeedButton5 = MakeBarButton(this, QStringLiteral("成交结果"), TopBarStyle);
    SpeedButton10 = MakeBarButton(this, QStringLiteral("买方结算"), TopBarStyle);
    SpeedButton11 = MakeBarButton(this, QStringLiteral("卖方结算"), TopBarStyle);
    cmdBase = MakeBarButton(this, QStringLiteral("基本信息"), TopBarStyle);
    cmsSys = MakeBarButton(this, QStringLiteral("系统管理"), TopBarStyle);
    cmdExd = MakeBarButton(this, QStringLiteral("其他功能"), TopBarStyle);
    cmdHelp = MakeBarButton(this, QStringLiteral("使用教程"), TopBarStyle);
    SpeedButton8 = MakeBarButton(this, QStringLiteral("在线升级"), TopBarStyle);
    for (QToolButton* b : {cmdPMInput, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton10, SpeedButton11,
                           cmdBase, cmsSys, cmdExd})
        bar->addWidget(b);
    // The stretch pushes the help and update buttons to the right end of the bar.
    bar->addStretch(1);
    bar->addWidget(cmdHelp);
    bar->addWidget(SpeedButton8);
    bar->addSpacing(6);
    root->addSpacing(4);
    root->addLayout(bar);
    root->addSpacing(4);

    // Settlement and the updater belong to windows not built yet.
    SpeedButton10->setEnabled(false);
    SpeedButton11->setEnabled(false);
    SpeedButton8->setEnabled(false);

    // Minimising stands in for the title-bar button the frameless window lacks.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { showMinimized(); });
    connect(SpeedButton9, &QToolButton::clicked, this, &TfrmMainPM::SpeedButton9Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmMainPM::SpeedButton2Click);
    connect(cmdPMInput, &QToolButton::clicked, this, &TfrmMainPM::cmdPMInputClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmMainPM::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TfrmMainPM::SpeedButton4Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmMainPM::SpeedButton5Click);
    connect(cmdBase, &QToolButton::clicked, this, &TfrmMainPM::cmdBaseClick);
    connect(cmsSys, &QToolButton::clicked, this, &TfrmMainPM::cmsSysClick);
    connect(cmdExd, &QToolButton::clicked, this, &TfrmMainPM::cmdExdClick);
    connect(cmdHelp, &QToolButton::clicked, this, &TfrmMainPM::cmdHelpClick);

    // Panel1 gets stretch factor 1, so it takes all the height left under the banner and the bar.
    Panel1 = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel1);
    QFont pf(QStringLiteral("宋体"));
    pf.setPixelSize(12);
    PageControl1->setFont(pf);
    // With the tab bar hidden, pages change only through ShowPage, called from the top-bar
    // buttons. Document mode drops the tab widget's frame.
    PageControl1->tabBar()->hide();
    PageControl1->setDocumentMode(true);
    panelLayout->addWidget(PageControl1);
    root->addWidget(Panel1, 1);
}

void TfrmMainPM::BuildPages()
{
    // Page 0: announcements and their lots.
    TabSheet1 = new QWidget;
    {
        auto* v = new QVBoxLayout(TabSheet1);
        v->setContentsMargins(4, 4, 4, 4);
        v->addWidget(MakeTitlePanel(TabSheet1, QStringLiteral("拍 卖 信 息 录 入")));
        auto* h = new QHBoxLayout;
        v->addLayout(h, 1);

        GroupBoxPub = new QGroupBox(QStringLiteral("拍卖批次/公告"), TabSheet1);
        auto* pv = new QVBoxLayout(GroupBoxPub);
        chkIncludeHis = new QCheckBox(QStringLiteral("含历史公告/批次"), GroupBoxPub);
        // Starts checked. ReadyPara unchecks it unless SHowHisPubOnStart is 1, and ApplyEdition
        // checks it again in the off-site edition, which runs after ReadyPara.
        chkIncludeHis->setChecked(true);
        pv->addWidget(chkIncludeHis);
        pv->addStretch(1);
        Panel2 = new QWidget(GroupBoxPub);
        auto* p2 = new QHBoxLayout(Panel2);
        p2->setContentsMargins(0, 0, 0, 0);
        cmdAddPub = MakeButton(Panel2, p2, QStringLiteral("添加公告"), true);
        cmdEditAPub = MakeButton(Panel2, p2, QStringLiteral("修改公告"), true);
        cmdDelAPub = MakeButton(Panel2, p2, QStringLiteral("删除公告"), false);
        pv->addWidget(Panel2);
        // The announcement box keeps a fixed width of 240; the lot box beside it gets stretch 1
        // and takes the rest.
        GroupBoxPub->setFixedWidth(240);
        h->addWidget(GroupBoxPub);

        GroupBox3 = new QGroupBox(QStringLiteral("公告<>的拍品信息"), TabSheet1);
        auto* rv = new QVBoxLayout(GroupBox3);
        rv->addStretch(1);
        Panel5 = new QWidget(GroupBox3);
        auto* p5 = new QHBoxLayout(Panel5);
        p5->setContentsMargins(0, 0, 0, 0);
        cmdAddRes = MakeButton(Panel5, p5, QStringLiteral("添加拍品"), false);
        cmdEditARes = MakeButton(Panel5, p5, QStringLiteral("修改拍品"), false);
        cmdDelARes = MakeButton(Panel5, p5, QStringLiteral("删除拍品"), false);
        cmdCX = MakeButton(Panel5, p5, QStringLiteral("撤消拍卖"), false);
        SpeedButton14 = MakeButton(Panel5, p5, QStringLiteral("上移"), false);
        SpeedButton15 = MakeButton(Panel5, p5, QStringLiteral("下移"), false);
        SpeedButton7 = MakeButton(Panel5, p5, QStringLiteral("拍品导入"), false);
        cmdResToExcel = MakeButton(Panel5, p5, QStringLiteral("发送Excel"), false);
        p5->addStretch(1);
        rv->addWidget(Panel5);
        h->addWidget(GroupBox3, 1);

        connect(cmdAddPub, &QPushButton::clicked, this, &TfrmMainPM::cmdAddPubClick);
        connect(cmdEditAPub, &QPushButton::clicked, this, &TfrmMainPM::cmdEditAPubClick);
    }
    // The order of the addTab calls fixes the page indices (0 to 3) that ShowPage and eventFilter
    // rely on. TabSheet7 becomes index 2 and TabSheet3 index 3, so reordering these calls changes
    // which button shows which page.
    PageControl1->addTab(TabSheet1, QStringLiteral("拍卖信息录入"));

    // Page 1: live bidding.
    TabSheet2 = new QWidget;
    {
        auto* v = new QVBoxLayout(TabSheet2);
        v->setContentsMargins(4, 4, 4, 4);
        v->addWidget(MakeTitlePanel(TabSheet2, QStringLiteral("拍 卖 现 场 竞 价")));
        // While this page (index 1) is current, eventFilter routes key presses for this window to
        // LivePage->HandleKey.
        LivePage = new TLiveBidPage(TabSheet2);
        v->addWidget(LivePage, 1);
    }
    PageControl1->addTab(TabSheet2, QStringLiteral("拍卖现场录入"));

    // Page 2: deal results.
    TabSheet7 = new QWidget;
    {
        auto* v = new QVBoxLayout(TabSheet7);
        v->setContentsMargins(4, 4, 4, 4);
        v->addWidget(MakeTitlePanel(TabSheet7, QStringLiteral("成交结果查询统计")));
        v->addStretch(1);
    }
    PageControl1->addTab(TabSheet7, QStringLiteral("成交结果统计"));

    // Page 3: registrations.
    TabSheet3 = new QWidget;
    {
        auto* v = new QVBoxLayout(TabSheet3);
        v->setContentsMargins(4, 4, 4, 4);
        v->addWidget(MakeTitlePanel(TabSheet3, QStringLiteral("报名信息维护")));
        Panel21 = new QWidget(TabSheet3);
        auto* p21 = new QHBoxLayout(Panel21);
        p21->setContentsMargins(0, 0, 0, 0);
        Button1 = MakeButton(Panel21, p21, QStringLiteral("导入报名信息"), false);
        Button4 = MakeButton(Panel21, p21, QStringLiteral("打印列表"), false);
        cmdPrintQR = MakeButton(Panel21, p21, QStringLiteral("打印竞买资格确认通知"), false);
        cmdAdd = MakeButton(Panel21, p21, QStringLiteral("新增(&A)"), false);
        cmdEdit = MakeButton(Panel21, p21, QStringLiteral("修改(&E)"), false);
        cmdDelete = MakeButton(Panel21, p21, QStringLiteral("删除(&D)"), false);
        cmdChgStu = MakeButton(Panel21, p21, QStringLiteral("变更资格"), false);
        cmdTBZJ = MakeButton(Panel21, p21, QStringLiteral("退保证金确认"), false);
        p21->addStretch(1);
        v->addWidget(Panel21);
        v->addStretch(1);
    }
    PageControl1->addTab(TabSheet3, QStringLiteral("报名管理"));
}

void TfrmMainPM::BuildMenus()
{
    // Items whose window exists are enabled; the others stay disabled until it does.
    PopBase = new QMenu(this);
    N1 = AddItem(PopBase, QStringLiteral("号牌基本信息"), false);
    N19 = AddItem(PopBase, QStringLiteral("拍品提供方信息"), false);
    N17 = AddItem(PopBase, QStringLiteral("竞买人信息"), false);
    N18 = AddItem(PopBase, QStringLiteral("服务费/保险费/代扣税费(其他费)比例"), false);
    N53 = AddItem(PopBase, QStringLiteral("外汇比例设置"), true);
    SepBase1 = PopBase->addSeparator();
    N4 = AddItem(PopBase, QStringLiteral("打印文档模板管理"), false);
    N5 = AddItem(PopBase, QStringLiteral("竞价显示模板"), false);
    SepBase2 = PopBase->addSeparator();
    N3 = AddItem(PopBase, QStringLiteral("拍品扩展指标设置"), false);
    N15 = AddItem(PopBase, QStringLiteral("计算参数管理"), false);
    SepBase3 = PopBase->addSeparator();
    Excel2 = AddItem(PopBase, QStringLiteral("基本Excel模板文件"), true);

    PopSys = new QMenu(this);
    MenuItem1 = AddItem(PopSys, QStringLiteral("系统参数设置"), false);
    SepSys1 = PopSys->addSeparator();
    N45 = PopSys->addMenu(QStringLiteral("界面风格"));
    N46 = AddItem(N45, QStringLiteral("沙漠"), false);
    N47 = AddItem(N45, QStringLiteral("夜色"), false);
    N48 = AddItem(N45, QStringLiteral("蓝天"), false);
    N49 = AddItem(N45, QStringLiteral("绿草"), false);
    // The four style entries carry tags 1 to 4 in their action data, from N46 = 1 to N49 = 4, in
    // list order.
    int tag = 1;
    for (QAction* a : {N46, N47, N48, N49})
        a->setData(tag++);
    // Disabling the submenu's own action blocks the whole "界面风格" submenu, whatever its items'
    // states are.
    N45->menuAction()->setEnabled(false);
    SepSys2 = PopSys->addSeparator();
    N7 = AddItem(PopSys, QStringLiteral("数据备份"), false);
    N8 = AddItem(PopSys, QStringLiteral("数据还原"), false);
    SepSys3 = PopSys->addSeparator();
    N14 = AddItem(PopSys, QStringLiteral("系统重建"), false);
    SepSys4 = PopSys->addSeparator();
    N10 = AddItem(PopSys, QStringLiteral("修改管理密码"), false);
    SepSys5 = PopSys->addSeparator();
    N35 = AddItem(PopSys, QStringLiteral("异地拍卖数据获取"), false);
    N37 = AddItem(PopSys, QStringLiteral("异地拍卖数据上传"), false);

    PopExd = new QMenu(this);
    N51 = AddItem(PopExd, QStringLiteral("广告循环播放"), false);
    SepExd1 = PopExd->addSeparator();
    N20 = AddItem(PopExd, QStringLiteral("拍卖成果表"), false);
    N52 = AddItem(PopExd, QStringLiteral("成交分项统计"), false);
    SepExd2 = PopExd->addSeparator();
    N22 = AddItem(PopExd, QStringLiteral("邮件群发"), false);
    N23 = AddItem(PopExd, QStringLiteral("短信群发"), false);
    SepExd3 = PopExd->addSeparator();
    BMPJPG1 = AddItem(PopExd, QStringLiteral("BMP批量转换JPG"), false);

    PopHelp = new QMenu(this);
    N30 = AddItem(PopHelp, QStringLiteral("系统功能介绍"), true);
    SepHelp1 = PopHelp->addSeparator();
    N27 = AddItem(PopHelp, QStringLiteral("使用说明"), true);
    N28 = PopHelp->addMenu(QStringLiteral("动画教程"));
    dd1 = AddItem(N28, QStringLiteral("从录入拍品—>报名—>交易—>成交管理完整视频演示"), true);
    N40 = AddItem(N28, QStringLiteral("竞价现场双屏同步运行演示"), true);
    N41 = AddItem(N28, QStringLiteral("报名选号双屏同步运行演示"), true);
    N42 = AddItem(N28, QStringLiteral("异地拍卖演示"), true);
    N43 = AddItem(N28, QStringLiteral("短信群体维护演示"), true);
    Excel3 = AddItem(N28, QStringLiteral("Excel导入拍品信息、报名信息并拍卖"), true);
    // These three demonstrations were never published.
    for (QAction* a : {N42, N43, Excel3})
        a->setVisible(false);
    SepHelp2 = PopHelp->addSeparator();
    N32 = AddItem(PopHelp, QStringLiteral("关于本软件"), true);
    SepHelp3 = PopHelp->addSeparator();
    N34 = AddItem(PopHelp, QStringLiteral("提出意见"), true);

    connect(N53, &QAction::triggered, this, [this] { EditWHBL(this); });
    connect(N32, &QAction::triggered, this, [this] { ShowAbout(this); });
    // The lambdas capture `this` with `this` as the connection context, so the connections go away
    // with the console.
    connect(Excel2, &QAction::triggered, this, [] { ShellOpen(AppFile(QStringLiteral("BasicExcel"))); });
    connect(N30, &QAction::triggered, this, [this] { OpenHelpFile(QStringLiteral("Produce.doc"), false); });
    connect(N27, &QAction::triggered, this, [this] { OpenHelpFile(QStringLiteral("Help.htm"), true); });
    connect(dd1, &QAction::triggered, this, [this] { OpenHelpFile(QStringLiteral("PMLC.htm"), true); });
    connect(N40, &QAction::triggered, this, [this] { OpenMakerPage(QStringLiteral("PMJSfiles/PMXC.htm")); });
    connect(N41, &QAction::triggered, this, [this] { OpenMakerPage(QStringLiteral("PMJSfiles/HPSelect.htm")); });
    connect(N42, &QAction::triggered, this, [this] { OpenMakerPage(QStringLiteral("PMJSfiles/YiDiPM.htm")); });
    connect(N43, &QAction::triggered, this, [this] { OpenMakerPage(QStringLiteral("PMJSfiles/SMS.htm")); });
    connect(Excel3, &QAction::triggered, this, [this] { OpenMakerPage(QStringLiteral("PMJSfiles/DRPM.htm")); });
    // The support address is prefixed with the mailto: scheme before it is handed to ShellOpen.
    connect(N34, &QAction::triggered, this, [this] { ShellOpen(QStringLiteral("mailto:") + SupportMail); });
}

void TfrmMainPM::OpenHelpFile(const QString& name, bool inBrowser)
{
    // Help documents are delivered from outside; their spelling may differ in case.
    QString file = FindFileNoCase(AppFile(QStringLiteral("Help")), name);
    if (file.isEmpty())
        file = AppFile(QStringLiteral("Help/") + name);
    // `inBrowser` picks OpenInIE; otherwise the file goes to ShellOpen.
    if (inBrowser)
        OpenInIE(file);
    else
        ShellOpen(file);
}

void TfrmMainPM::OpenMakerPage(const QString& page)
{
    QString base = MakerSiteURL;
    // This ensures one slash between the base and the page: a base ending in "site" becomes
    // "site/", and a base already ending in '/' is left unchanged. The page paths passed here have
    // no leading slash.
    if (!base.endsWith(u'/'))
        base += u'/';
    OpenInIE(base + page);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TfrmMainPM::FormCreate()
{
    // Page 0 is selected again later by cmdPMInputClick, after the edition has been applied.
    PageControl1->setCurrentIndex(0);

    ResetSharedState();
    CurPubID = -1;
    SysPara.HPSelectGridColor = DefaultHPSelectGridColor;
    UpdateBaseURL = MakerSiteURL;
    // The update folder name depends on the edition; UpdateBaseURL is taken from MakerSiteURL as
    // it stands at this point.
    UpdateFolder = OffsiteEdition ? QStringLiteral("PMUpdateFilesYD") : QStringLiteral("PMUpdateFiles");
    Notifier().PubShowCloseTaken();

    // Sets the live page's flag from SysPara before the parameters are read; ReadyPara sets it
    // again from the loaded row when the read succeeds.
    LivePage->SetCanUseDec(SysPara.CanUseDec);

    LoadSkin();

    // The mouse stays on the operator's screen; the second screen widens the limit once attached.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QSize sz = s->geometry().size();
        // Both rectangles start at (0,0) rather than at the screen's geometry origin. For a 1920 x
        // 1080 primary screen they are (0,0,1920,1080) and (0,0,2944,1080).
        PrimaryScreenRect = QRect(0, 0, sz.width(), sz.height());
        DualScreenRect = QRect(0, 0, sz.width() + 1024, sz.height());
    }
    // Without a primary screen, PrimaryScreenRect keeps whatever value it already had.
    ScreenService::Instance().ConfineCursor(PrimaryScreenRect);

    // The result is not checked: on failure the error has been shown and start-up goes on with the
    // SysPara it already had.
    ReadyPara();
    ApplyEdition();
    cmdPMInputClick();

    // A failure is only logged; the console still opens.
    if (!EnsureFolder(AppFile(QStringLiteral("BasicExcel"))))
        qWarning() << "cannot create the folder" << AppFile(QStringLiteral("BasicExcel"));
}

void TfrmMainPM::LoadSkin()
{
    // Our own files, one spelling each; a missing or unreadable one leaves the plain look.
    QPixmap back;
    const QString backFile = AppFile(QStringLiteral("Img/MainBack.bmp"));
    if (QFile::exists(backFile) && !back.load(backFile))
        qWarning() << "cannot read the background picture" << backFile;
    // A null pixmap here makes TBackImage paint the window colour instead.
    ImageBack->setPicture(back);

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
    if (OffsiteEdition) {
        // Separators around hidden items are hidden too, so the menus keep no doubled or dangling
        // separators.
        chkIncludeHis->setChecked(true);
        for (QAction* a : {N7, N8, N10, N22, N23, SepSys3, SepSys4, SepExd2})
            a->setVisible(false);
        // The bars are hidden on every activation too; hiding them now keeps them from
        // flashing up before the first one.
        FormActivate();
    } else {
        // The standard edition hides only the off-site transfer items and their separator.
        for (QAction* a : {N35, N37, SepSys5})
            a->setVisible(false);
    }
}

bool TfrmMainPM::ReadyPara()
{
    // DM is checked before it is dereferenced; with no data module the same read error is shown.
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
    // SysPara is assigned only after a successful read, so every failure path leaves it unchanged.
    SysPara = *p;

    LivePage->SetCanUseDec(SysPara.CanUseDec);
    // The box is only ever unchecked here; a value of 1 leaves it in whatever state it already
    // has.
    if (SysPara.SHowHisPubOnStart != 1)
        chkIncludeHis->setChecked(false);
    // TAAText::setText calls updateGeometry, so the banner's width follows the longer text.
    AAText1->setText(SysPara.EntName + QStringLiteral("拍卖管理系统"));
    return true;
}

void TfrmMainPM::FormActivate()
{
    // Runs on every activation of the console and once from ApplyEdition. Only the off-site
    // edition hides the three button panels, and nothing in this file shows them again.
    if (!OffsiteEdition)
        return;
    Panel2->hide();
    Panel5->hide();
    Panel21->hide();
}

void TfrmMainPM::TimerUpdateTimer()
{
    // The update check is run from here once it exists.
}

// ---------------------------------------------------------------------------------------------
// Pages and menus

int TfrmMainPM::ActivePage() const
{
    return PageControl1->currentIndex();
}

void TfrmMainPM::ShowPage(int index)
{
    // The index is passed straight to the tab widget; valid indices are 0 to 3, in the order
    // BuildPages adds the tabs.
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
    ShowPage(2);
}

void TfrmMainPM::SpeedButton3Click()
{
    ShowPage(3);
}

QPoint TfrmMainPM::PopupPoint(const QWidget* button) const
{
    // The menu opens one pixel below the button's lower left corner: a 22-pixel-high button at
    // global (300,40) opens its menu at (300,63).
    return button->mapToGlobal(QPoint(0, button->height() + 1));
}

void TfrmMainPM::cmdBaseClick()
{
    // popup() does not block, so this click handler returns while the menu is still open.
    PopBase->popup(PopupPoint(cmdBase));
}

void TfrmMainPM::cmsSysClick()
{
    PopSys->popup(PopupPoint(cmsSys));
}

void TfrmMainPM::cmdExdClick()
{
    PopExd->popup(PopupPoint(cmdExd));
}

void TfrmMainPM::cmdHelpClick()
{
    PopHelp->popup(PopupPoint(cmdHelp));
}

void TfrmMainPM::cmdAddPubClick()
{
    // Passes -1 as the id, where cmdEditAPubClick passes the id chosen in SelectPub.
    EditAPub(-1, this);
}

void TfrmMainPM::cmdEditAPubClick()
{
    int id = -1;
    QString code, title;
    // SelectPub fills `id` (and the code and title); when it returns false, nothing is edited.
    if (!SelectPub(id, code, title, this))
        return;
    EditAPub(id, this);
}

// ---------------------------------------------------------------------------------------------
// Frame

void TfrmMainPM::SpeedButton9Click()
{
    const QRect g = ScreenOf(this)->geometry();
    // The current state is recognised only by comparing the width with the screen's. On a 1920 x
    // 1080 screen a first click gives (0,0,1920,1050); the next click sees width 1920 and restores
    // 1007 x 690 at ((1920-1007)/2, (1080-690)/2) = (456,195).
    if (width() == g.width()) {
        resize(1007, 690);
        move(g.x() + (g.width() - 1007) / 2, g.y() + (g.height() - 690) / 2);
    } else {
        setGeometry(g.x(), g.y(), g.width(), g.height() - 30);
    }
    // After the geometry change, the live page is asked to reset its grid with the row count it
    // already has.
    LivePage->ResetGrid(LivePage->GridRowCount());
}

void TfrmMainPM::SpeedButton2Click()
{
    // close() leads to closeEvent, which does the shutdown work.
    close();
}

void TfrmMainPM::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // ImageBack sits in no layout, so it must be sized by hand on every resize to keep covering
    // the window.
    ImageBack->setGeometry(rect());
}

void TfrmMainPM::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Activation changes fire both when the window gains and when it loses focus; only gaining
    // calls FormActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmMainPM::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showEvent also runs on later shows, such as restoring from minimised; the flag starts the
    // timer only on the first one.
    if (!m_updateCheckStarted) {
        m_updateCheckStarted = true;
        TimerUpdate->start();
    }
}

void TfrmMainPM::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Once this is set, RegDataChangedHandler ignores further notices, even if the object lives on
    // after closing.
    m_closed = true;
    // Passes an empty rectangle in place of the PrimaryScreenRect given at start-up.
    ScreenService::Instance().ConfineCursor(QRect());
    Q_EMIT ConsoleClosed();
}

bool TfrmMainPM::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees key presses sent to any object in the application. It acts only while page 1
    // is current, only on widgets, and only when the widget is the focus target inside this window
    // and the console is active, so keys in dialogs pass on untouched.
    if (event->type() == QEvent::KeyPress && PageControl1->currentIndex() == 1 && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Handle each key once: at the widget it is sent to first (the focus widget, or the
        // console itself when nothing has the focus).
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (w == target && w->window() == this && isActiveWindow())
            return LivePage->HandleKey(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Registration-list poll

void TfrmMainPM::RegDataChangedHandler()
{
    // RegDataChanged is the shared flag behind the notice; without it, or after closing, the
    // notice is dropped.
    if (!RegDataChanged || m_closed)
        return;
    // The Notifier is told before the reload, then the list is reloaded through the same path as
    // its button.
    Notifier().RegistrationsReloaded();
    Button3Click();
}

void TfrmMainPM::Button3Click()
{
    // The registration list itself is loaded here once the page exists.
    Q_EMIT RegistrationListReloaded();
}

// ---------------------------------------------------------------------------------------------
// Second screen

bool TfrmMainPM::UseScreen2()
{
    // The :: prefix calls the global function of the same name rather than this member, which
    // would call itself endlessly.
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
