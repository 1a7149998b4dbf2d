#pragma once
// The console: the program's main window. Four pages without visible tabs (catalogue, live
// bidding, results, registration), a top bar of page buttons and popup menus from which every
// other window is opened, and the registration-list poll. Closing it ends the program.
// Its bars and menus are built from one window map; tests find the controls by object name.

#include <QLabel>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QHBoxLayout;
class QTabWidget;
class QTimer;
class TCataloguePage;
class TLiveBidPage;
class TRegistrationPage;
class TResultsPage;

// Shown by the demonstration pages of "动画教程" when Update.ini names no update server.
inline const QString NoMakerSiteText = QStringLiteral("没有设置升级网站地址，无法打开演示网页。");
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
    // "X": closes the console, which ends the program; first the automatic backup when the
    // parameters ask for it (a failed one keeps the console open).
    void SpeedButton2Click();
    // "在线升级": starts the updater program, when there is one.
    void SpeedButton8Click();
    // The theme items: makes theme 1 to 4 the active one and reloads the look.
    void N46Click(int theme);

    void N7Click();    // "数据备份"
    void N8Click();    // "数据还原": behind the administrator password; ends the program
    void N14Click();   // "系统重建": behind the administrator password; ends the program

    // Hides the button bars the off-site edition has no use for; runs on every activation.
    void FormActivate();
    // Reloads the registration list when registrations changed (`RegDataChanged`).
    void RegDataChangedHandler();
    // Reloads the registration list with the page's current filters.
    void Button3Click();

    // Second screen, for the registration editor.
    bool UseScreen2();
    void SetFBL();
    void ReadySelectHP();

    int ActivePage() const;
    int CurPubID = -1;
    QString SupportMail = DefaultSupportMail;

    // Hands a file, folder or address to the desktop (`inBrowser`: a page for the web browser);
    // false when nothing could take it. Tests put a recorder here.
    std::function<bool(const QString& target, bool inBrowser)> OpenExternal;

Q_SIGNALS:
    // The registration list was reloaded (by its button or by the poll).
    void RegistrationListReloaded();
    // The console closed; the program ends.
    void ConsoleClosed();
    // The start-up update check has ended, whatever its outcome.
    void UpdateCheckFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The banner and "含历史公告/批次", which the parameter load sets.
    TAAText* AAText1 = nullptr;
    QCheckBox* chkIncludeHis = nullptr;

    // One row of the window map: a button of a bar or an item of a menu, in the order shown.
    // A row without an opener belongs to a window not built yet and is shown disabled; adding
    // a window means giving its row an opener.
    struct TConsoleAction {
        enum class Edition { Both, Standard, Offsite };
        // In a menu: a separator line above the item, in both editions or in one only. In a bar:
        // the rest of the bar moves to its right edge.
        enum class Sep { None, Line, LineStandard, LineOffsite };
        const char* place;     // the bar or menu: "TopBar", "Panel2", "PopBase", "N45", ...
        const char* name;      // object name of the button or item
        const char* caption;
        Sep separator = Sep::None;
        Edition edition = Edition::Both;
        void (*open)(TfrmMainPM&) = nullptr;
        bool submenu = false;  // the item opens the menu named `name`
        bool never = false;    // kept, never shown
        int tag = 0;           // carried as the item's data
    };
    static const QList<TConsoleAction>& WindowMap();

    void BuildFrame();
    void BuildPages();
    void BuildWindowMap();
    void FormCreate();
    void LoadSkin();
    void ApplyEdition();
    void ShowPage(int index);
    void PopupMenu(const char* menu, const char* button);
    void TimerUpdateTimer();
    // Opens a delivered file or folder below the program folder; says so when it is missing or
    // nothing can open it.
    void OpenDelivered(const QString& relative, bool inBrowser);
    void OpenMakerPage(const QString& page);
    void OpenAddress(const QString& address, bool inBrowser);

    TBackImage* ImageBack = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TCataloguePage* CataloguePage = nullptr;
    TLiveBidPage* LivePage = nullptr;
    TResultsPage* ResultsPage = nullptr;
    TRegistrationPage* RegistrationPage = nullptr;
    QHBoxLayout* TopBar = nullptr;
    QTimer* TimerUpdate = nullptr;
    bool m_closed = false;
    bool m_updateCheckStarted = false;
};

// The console of the run; it becomes the main window.
extern TfrmMainPM* frmMainPM;
