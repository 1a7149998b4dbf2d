#pragma once
// The console: the program's main window. Four pages without visible tabs (catalogue, live
// bidding, results, registration), a top bar of page buttons and popup menus from which every
// other window is opened, and the registration-list poll. Closing it ends the program.

#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class TLiveBidPage;

// Default base address of the maker's web server: the update list and the online help pages
// live below it. A neutral placeholder until the real server is known.
inline const QString DefaultMakerSiteURL = QStringLiteral("http://www.example.com/");
// Address of "提出意见".
inline const QString DefaultSupportMail = QStringLiteral("support@example.com");

// The background picture, stretched over the whole window. Dragging it with the left button
// moves the borderless window.
class TBackImage : public QWidget {
    Q_OBJECT
public:
    explicit TBackImage(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_picture;
    // Used where the window system cannot move the window itself (no system move available).
    bool m_dragging = false;
    QPoint m_dragOffset;
};

// The title banner: one line of large white text with a drop shadow.
class TAAText : public QWidget {
    Q_OBJECT
public:
    explicit TAAText(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    int shadowOffset() const { return 3; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

class TfrmMainPM : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMainPM(QWidget* parent = nullptr);
    ~TfrmMainPM() override;

    // Loads the TPara row into SysPara. The row is read into a copy first, so a failed load
    // leaves SysPara as it was; it then shows "读取数据库发生错误！" and returns false.
    bool ReadyPara();

    // Page buttons.
    void cmdPMInputClick();    // "拍品登记": page 0
    void SpeedButton4Click();  // "现场竞价": page 1
    void SpeedButton5Click();  // "成交结果": page 2
    void SpeedButton3Click();  // "竞投登记": page 3

    // The four menu buttons pop their menu up at the button's lower left corner.
    void cmdBaseClick();
    void cmsSysClick();
    void cmdExdClick();
    void cmdHelpClick();
    // Screen position at which `button`'s menu opens.
    QPoint PopupPoint(const QWidget* button) const;

    // "+": toggles between the whole screen (less 30 pixels) and 1007 x 690 centred.
    void SpeedButton9Click();
    // "X": closes the console, which ends the program.
    void SpeedButton2Click();

    // Hides the button bars the off-site edition has no use for; runs on every activation.
    void FormActivate();
    // Reloads the registration list when registrations changed (`RegDataChanged`).
    void RegDataChangedHandler();
    // Reloads the registration list with the page's current filters.
    void Button3Click();

    // Announcement buttons of the catalogue page.
    void cmdAddPubClick();
    void cmdEditAPubClick();

    // Second screen, for the registration editor.
    bool UseScreen2();
    void SetFBL();
    void ReadySelectHP();

    int ActivePage() const;
    int CurPubID = -1;
    QString MakerSiteURL = DefaultMakerSiteURL;
    QString SupportMail = DefaultSupportMail;

    // Frame.
    TBackImage* ImageBack = nullptr;
    TAAText* AAText1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;   // "-"
    QToolButton* SpeedButton9 = nullptr;   // "+"
    QToolButton* SpeedButton2 = nullptr;   // "X"

    // Top bar, left to right.
    QToolButton* cmdPMInput = nullptr;     // "拍品登记"
    QToolButton* SpeedButton3 = nullptr;   // "竞投登记"
    QToolButton* SpeedButton4 = nullptr;   // "现场竞价"
    QToolButton* SpeedButton5 = nullptr;   // "成交结果"
    QToolButton* SpeedButton10 = nullptr;  // "买方结算"
    QToolButton* SpeedButton11 = nullptr;  // "卖方结算"
    QToolButton* cmdBase = nullptr;        // "基本信息"
    QToolButton* cmsSys = nullptr;         // "系统管理"
    QToolButton* cmdExd = nullptr;         // "其他功能"
    QToolButton* cmdHelp = nullptr;        // "使用教程"
    QToolButton* SpeedButton8 = nullptr;   // "在线升级"

    // Pages.
    QWidget* Panel1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;   // 0 "拍卖信息录入"
    QWidget* TabSheet2 = nullptr;   // 1 "拍卖现场录入"
    QWidget* TabSheet7 = nullptr;   // 2 "成交结果统计"
    QWidget* TabSheet3 = nullptr;   // 3 "报名管理"
    TLiveBidPage* LivePage = nullptr;

    // Catalogue page.
    QGroupBox* GroupBoxPub = nullptr;
    QCheckBox* chkIncludeHis = nullptr;
    QWidget* Panel2 = nullptr;
    QPushButton* cmdAddPub = nullptr;
    QPushButton* cmdEditAPub = nullptr;
    QPushButton* cmdDelAPub = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QWidget* Panel5 = nullptr;
    QPushButton* cmdAddRes = nullptr;
    QPushButton* cmdEditARes = nullptr;
    QPushButton* cmdDelARes = nullptr;
    QPushButton* cmdCX = nullptr;
    QPushButton* SpeedButton14 = nullptr;
    QPushButton* SpeedButton15 = nullptr;
    QPushButton* SpeedButton7 = nullptr;
    QPushButton* cmdResToExcel = nullptr;

    // Registration page.
    QWidget* Panel21 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* cmdPrintQR = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdChgStu = nullptr;
    QPushButton* cmdTBZJ = nullptr;

    // "基本信息"
    QMenu* PopBase = nullptr;
    QAction *N1 = nullptr, *N19 = nullptr, *N17 = nullptr, *N18 = nullptr, *N53 = nullptr;
    QAction *SepBase1 = nullptr, *N4 = nullptr, *N5 = nullptr;
    QAction *SepBase2 = nullptr, *N3 = nullptr, *N15 = nullptr;
    QAction *SepBase3 = nullptr, *Excel2 = nullptr;
    // "系统管理"
    QMenu* PopSys = nullptr;
    QAction *MenuItem1 = nullptr, *SepSys1 = nullptr;
    QMenu* N45 = nullptr;   // "界面风格"
    QAction *N46 = nullptr, *N47 = nullptr, *N48 = nullptr, *N49 = nullptr;
    QAction *SepSys2 = nullptr, *N7 = nullptr, *N8 = nullptr;
    QAction *SepSys3 = nullptr, *N14 = nullptr;
    QAction *SepSys4 = nullptr, *N10 = nullptr;
    QAction *SepSys5 = nullptr, *N35 = nullptr, *N37 = nullptr;
    // "其他功能"
    QMenu* PopExd = nullptr;
    QAction *N51 = nullptr, *SepExd1 = nullptr, *N20 = nullptr, *N52 = nullptr;
    QAction *SepExd2 = nullptr, *N22 = nullptr, *N23 = nullptr;
    QAction *SepExd3 = nullptr, *BMPJPG1 = nullptr;
    // "使用教程"
    QMenu* PopHelp = nullptr;
    QAction *N30 = nullptr, *SepHelp1 = nullptr, *N27 = nullptr;
    QMenu* N28 = nullptr;   // "动画教程"
    QAction *dd1 = nullptr, *N40 = nullptr, *N41 = nullptr, *N42 = nullptr, *N43 = nullptr, *Excel3 = nullptr;
    QAction *SepHelp2 = nullptr, *N32 = nullptr, *SepHelp3 = nullptr, *N34 = nullptr;

    bool m_closed = false;
    QTimer* TimerUpdate = nullptr;

Q_SIGNALS:
    // The registration list was reloaded (by its button or by the poll).
    void RegistrationListReloaded();
    // The console closed; the program ends.
    void ConsoleClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildFrame();
    void BuildPages();
    void BuildMenus();
    void FormCreate();
    void LoadSkin();
    void ApplyEdition();
    void ShowPage(int index);
    void TimerUpdateTimer();
    void OpenHelpFile(const QString& name, bool inBrowser);
    void OpenMakerPage(const QString& page);

    bool m_updateCheckStarted = false;
};

// The console of the run; it becomes the main window.
extern TfrmMainPM* frmMainPM;
