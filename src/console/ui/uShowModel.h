#pragma once
// The template window: audience display (small local window or full size on the second monitor)
// and the template designer. One class, three modes.
//
// In the display modes the window is fed only through the hand-off files in DisplayWork/: the
// console's notifier wakes it as soon as an update is in place, and a 50 ms poll catches any
// writer that does not say so; each round applies one file and deletes it. The template and the
// lot's values are kept between bids (displayfill.h), so a bid costs the two small files, the
// filling and one paint. The paper paints straight into the window: the background is scaled
// once per template into a pixmap in the screen's format, the texts are placed when the content
// changes and drawn over it, and only the areas of texts that changed are painted again (Qt's
// backing store still puts each paint on screen in one step). Display windows never take the
// keyboard focus from the console.

#include "designerops.h"
#include "displayfill.h"
#include "facemodelfile.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QShortcut;
class QPainter;
class QTableView;
class QTextBrowser;
class QTimer;

// Opens the display as a stay-on-top window at one third of full size at the top right of the
// operator's screen, showing template `initialModelId` until the hand-off replaces it. False (and
// nothing shown) when the template cannot be loaded.
bool ShowFaceModelSmall(int initialModelId);
// Opens the display full size (1024 x 768) on the second monitor. False without a second screen
// or when the template cannot be loaded.
bool ShowFaceModelScreen2(int initialModelId);

// The template designer, modal: template `modelId`, or a new one for -1. True when the user
// stored the template with "保存"; false when the template cannot be loaded (after its message)
// or the designer was left otherwise.
bool EditFaceModel(int modelId, QWidget* parent = nullptr);
// The designer without its save commands: the template can be tried out but not stored, so the
// answer is always false.
bool ViewFaceModel(int modelId, QWidget* parent = nullptr);

enum class TShowMode { Designer, Small, Screen2 };

// Height of the designer's toolbar as designed; it grows to what its controls need (a skinned
// button is taller), and the paper begins below it.
constexpr int DesignerBarHeight = 25;

class TfrmSHowModel;

// The paint box: paints the template of its window.
class TPaperBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaperBox(TfrmSHowModel* owner);
protected:
    void paintEvent(QPaintEvent* e) override;
private:
    TfrmSHowModel* m_owner;
};

class TfrmSHowModel : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSHowModel(TShowMode mode, QWidget* parent = nullptr);
    ~TfrmSHowModel() override;

    // The display window that is open, if any.
    static TfrmSHowModel* DisplayWindow();

    // --- template load and save ---
    // Loads template `CurModelID`; false after "读取数据库发生错误！".
    bool ReadyData();
    // Stores the row and both files; false after its message.
    bool SaveData();
    // Parses one item-file line and appends the item; false when an integer key is not a number.
    bool ReadyAField(const QString& line);
    static QString GetAItemInContent(const QString& key, const QString& line);
    static QString GetContentFromItem(const TDisplayText& item);
    // Both report a failed write (false); without a background picture nothing is written.
    bool SaveBackImage(int id);
    bool SaveMAP(int id);
    void AddANewText(int x, int y);
    // A background chosen from a picture file (JPEG kept as it is, other formats stored as JPEG).
    bool SetBackImageFromFile(const QString& fileName);

    // --- display ---
    // One round of the poll: handles at most one hand-off file.
    void TimerReadyParaTimer();
    // The operator closed the display from the console (`ShowWindowCloseReq`).
    void CloseRequested();
    // Puts the template named by `CurModelID` in place (kept from the last update when unchanged).
    void ReadyBasicModel();
    // Fills the template's placeholders from `ListPara` and the lot, and loads the main picture
    // when `ReloadPicture` asks for it.
    void ReadyAllPara();
    // Loads the lot's main picture into the picture area; false when it cannot be loaded.
    bool ReadyImage(const QString& fileName, bool shrink);
    bool ReadyCountData(int pubId);
    // Places the texts for the paper (a text without its own box gets the box of what is drawn)
    // and asks for a repaint of what changed since the last placing.
    void DrawPaper();
    QRect GetBackRect() const;

    // --- designer ---
    // Shows the designer modally until it is closed; true when "保存" stored the template.
    // `viewOnly` hides every way to store it.
    bool RunDesigner(bool viewOnly);
    // Puts the items of template `modelId` on top of the present ones; the background and the
    // picture area stay. False when it has no item file or the file does not read (after the
    // message).
    bool ImportItemsOf(int modelId);
    // The property dialog for the current item; true when confirmed.
    bool EditCurrentText();

    // The texts of the items in list order (what the room reads).
    QStringList ItemTexts() const;
    // What the paper draws of each drawn item, in list order: its lines (one unless the text was
    // wrapped to stay on the screen), the face it is drawn in, and the box its glyphs cover.
    struct TDrawnText {
        QStringList lines;
        QFont font;
        QRect ink;
    };
    QList<TDrawnText> DrawnTexts() const;
    // Number of times the paper was painted.
    quint64 PaintCount() const { return m_paintCount; }
    bool HasBackground() const { return !ImageBack.isNull(); }

    // --- state ---
    TShowMode Mode;
    bool SmallMode = false;
    bool Screen2Mode = false;
    int ScaleDiv = 1;
    int CurModelID = -1;
    int CurResID = -1;
    bool ReloadPicture = false;
    bool ShowAlignGrid = false;   // designer's alignment grid
    bool AddTextMode = false;
    int CurItem = -1;             // index into Items
    QStringList ListPara;
    QStringList ListSave;
    QList<TDisplayText> Items;
    QImage ImageBack;             // background picture
    QImage PictureDesp;           // the main picture as shown in the picture area

signals:
    // The paper was painted (after every repaint, whole or in part).
    void PaperPainted();
    // The designer was closed (saved or not).
    void DesignerClosed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TPaperBox;
    friend bool ShowFaceModelSmall(int initialModelId);

    // One text item as the paper draws it, worked out when the content changes so that a paint
    // only draws.
    struct TPlacedText {
        QString text;
        QString fontKey;          // the face as drawn, after any fitting to the screen
        QString baseKey;          // the item's own face
        int room = 0;             // the width the text was fitted into
        QFont font;
        QStringList lines;        // the text as drawn: one line, or more when it was wrapped
        int lineStep = 0;         // from one line's base line to the next
        QPointF at;               // base line start of the first line
        QPointF shadowAt;
        QColor color;
        QColor shadow;
        bool useShadow = false;
        bool selected = false;
        QRect frame;              // selection frame and its two handles (designer)
        QRect handleTopLeft;
        QRect handleBottomRight;
        QRect bounds;             // everything the item may touch on the paper
        int advance = 0;          // measures of the text in its font, kept for the next placing
        QRect glyphs;             // relative to the start of the base line
        bool operator==(const TPlacedText& o) const;
    };

    TPaperBox* Paper = nullptr;
    QWidget* PanelPIC = nullptr;
    QLabel* ImageDesp = nullptr;
    QWidget* PanelCG = nullptr;
    QLabel* PanelCGTitle = nullptr;
    QTableView* Grid = nullptr;
    QWidget* PanelFJDoc = nullptr;
    QTextBrowser* rve = nullptr;
    QWidget* Panel1 = nullptr;    // designer toolbar; hidden in the display modes
    QLineEdit* EditModelName = nullptr;
    QComboBox* cmbModelType = nullptr;
    QCheckBox* chkIncludePIC = nullptr;
    QTimer* TimerReadyPara = nullptr;
    // Designer only.
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmbSetBack = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdClose = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* mnuDQ = nullptr;
    QAction* mnuImport = nullptr;
    QAction* mnuSaveNoExit = nullptr;
    QShortcut* m_saveKey = nullptr;
    QList<QWidget*> m_picControls;     // nudge buttons, "测试图象", "现场模拟" and the hint
    QLabel* lblHint = nullptr;

    bool isDisplay() const { return Mode != TShowMode::Designer; }
    void buildControls();
    void buildDesigner();
    void buildPopupMenu();
    void buildPictureButtons();
    void layoutPictureButtons();
    bool paperEvent(QEvent* event);
    void paperKey(QKeyEvent* e);
    // Repaints where the drag outline was and where it is now.
    void updateDragOutline();
    QString choosePicture();
    void chooseBackground();
    void chooseTestPicture();
    void simulate();
    void nudgePicture(int dx, int dy, int dw, int dh);
    void setTextColorOfSelected();
    void clearAllItems();
    void layoutLayers();
    int designerBarHeight() const;
    // The poll waits while an update is applied, and the update may show its own error box.
    void beginUpdate();
    // beginUpdate() for an attachment, which takes the template's place: the picture area and any
    // document go, the template's texts are forgotten. Returns the attachment's file (empty: missing).
    QString leaveTemplateFor(const QString& name);
    void applyModelUpdate(int modelId, int lotId);
    void applyAttachmentPicture(const QString& name);
    void applyAttachmentDocument(const QString& name);
    void applyResults(int pubId);
    void showNow();
    void suspendPoll();
    void resumePoll();
    void reportError(const QString& text);
    // A template that does not load is told once, not at every bid that shows it again.
    void reportTemplateError(bool failed);
    // Where the display's messages go: the console's window, never the room's screen.
    QWidget* messageParent() const;
    void kickPoll();
    bool loadBackground(const QString& fileName, QString* error);
    // The template's row into the toolbar's boxes.
    void applyRow(const TFaceModelRow& row);
    QString mainPicturePath(const QString& value) const;
    void askCloseSmall();
    // The small window's size and picture area, once the template is loaded.
    void fitSmallWindow();
    // `previous`: the item's last placing, whose measures serve again when text and font are
    // the same (most texts stay as they are from one bid to the next).
    TPlacedText placeText(TDisplayText& t, const TPlacedText* previous);
    // The item's face under `key` in the font cache; `pixelSize` > 0 overrides its size.
    std::pair<QFont, QFontMetrics> fontFor(const QString& key, const TDisplayText& t, int pixelSize);
    void DrawAText(QPainter& p, const TPlacedText& t) const;
    void paintPaper(QPainter& p, const QRegion& region) const;

    QRect m_picDefault{88, 208, 313, 441};
    QByteArray m_backJpeg;          // the background's JPEG bytes when it came from a JPEG file
    QPixmap m_back;                 // background at the size and place GetBackRect gives
    QRect m_backRect;
    qint64 m_backKey = 0;
    QList<TPlacedText> m_placed;
    QSize m_placedSize;             // paper size and grid the texts were placed for
    bool m_placedGrid = false;
    QRegion m_dirty;                // what the last placing changed
    TDisplayContent m_content;
    QHash<QString, std::pair<QFont, QFontMetrics>> m_fonts;
    bool m_busy = false;
    bool m_kickPending = false;
    bool m_errorShown = false;
    QSet<int> m_templateErrorsTold;
    bool m_closing = false;
    quint64 m_paintCount = 0;

    TDesignerOps m_ops{Items, CurItem};
    QRect m_dragShown;              // the drag outline as last painted
    bool m_saved = false;           // set only by "保存"
    bool m_viewOnly = false;
    QString m_testPicture;
};
