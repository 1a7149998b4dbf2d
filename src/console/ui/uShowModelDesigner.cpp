// The template window in design mode: toolbar, popup menu, the mouse and keys on the paper, and
// the picture area's buttons. The item work itself is TDesignerOps; this file wires it to the
// window and redraws.

#include "uShowModel.h"

#include "apppaths.h"
#include "facemodelfile.h"
#include "messages.h"
#include "uFaceModelEdit.h"
#include "uFaceModelList.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

namespace {

// Builds the template window's design-mode controls and routes the paper's input and the menu
// commands to m_ops, redrawing with DrawPaper after each change. buildDesigner makes the toolbar
// and shortcuts, then calls buildPopupMenu and buildPictureButtons. The picture area's controls go
// into m_picControls in a fixed order, and both layoutPictureButtons and simulate index into that
// order. RunDesigner shows the window application-modal and runs a local event loop until
// DesignerClosed is emitted, then reports whether a save closed it. paperEvent handles the paper's
// mouse, key and context-menu events; while dragging, only the outline's area is repainted.
// kPicDefault is the geometry that the popup menu's reset command restores to the picture area.
const QRect kPicDefault(88, 208, 313, 441);

} // namespace

void TfrmSHowModel::buildDesigner()
{
    // Panel1 must already carry a QHBoxLayout, because the static_cast does not check the layout's
    // type.
    auto* bar = static_cast<QHBoxLayout*>(Panel1->layout());
    bar->setContentsMargins(4, 0, 4, 0);
    Panel1->setAutoFillBackground(true);
    // Each toolbar button has no auto-default, so Enter in a field never presses it. Tab focus
    // only means that clicking a button leaves the focus where it was, on the paper.
    auto button = [this, bar](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
        bar->addWidget(b);
        return b;
    };
    cmdEdit = button("cmdEdit", QStringLiteral("添加文字"));
    cmbSetBack = button("cmbSetBack", QStringLiteral("设置背景"));
    cmdSelect = button("cmdSelect", QStringLiteral("保存"));
    cmdClose = button("cmdClose", QStringLiteral("退出"));

    // Add-text mode lasts until a release on the paper places a text. MouseUp then reports Placed,
    // and paperEvent restores the cursor.
    connect(cmdEdit, &QPushButton::clicked, this, [this] {
        AddTextMode = true;
        Paper->setCursor(Qt::CrossCursor);
    });
    connect(cmbSetBack, &QPushButton::clicked, this, &TfrmSHowModel::chooseBackground);
    // The window closes only when SaveData succeeds. m_saved is what RunDesigner returns, so
    // closing the window by any other route reports no save.
    connect(cmdSelect, &QPushButton::clicked, this, [this] {
        if (!SaveData())
            return;
        m_saved = true;
        close();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // The picture area is shown or hidden as the checkbox changes.
    connect(chkIncludePIC, &QCheckBox::toggled, PanelPIC, &QWidget::setVisible);

    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    // The shortcut is kept in m_saveKey so that RunDesigner can disable it in view-only mode; the
    // lambda also checks m_viewOnly.
    m_saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(m_saveKey, &QShortcut::activated, this, [this] {
        if (!m_viewOnly)
            SaveData();
    });

    // The paper takes the focus when clicked, so that its keys never act while the name is typed.
    Paper->setFocusPolicy(Qt::ClickFocus);
    // DefaultContextMenu delivers ContextMenu events to the paper, and paperEvent turns them into
    // the popup.
    Paper->setContextMenuPolicy(Qt::DefaultContextMenu);
    buildPopupMenu();
    buildPictureButtons();
}

void TfrmSHowModel::buildPopupMenu()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // The slot is a generic parameter, so plain lambdas and the bool-taking lambda of mnuDQ can
    // both connect to triggered.
    auto item = [this](const char* name, const QString& caption, auto slot) {
        QAction* a = PopupMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Del in paperKey does the same thing. Both redraw whether or not anything was deleted.
    item("mnuDelete", QStringLiteral("删除选定项(Del)"), [this] {
        m_ops.DeleteCurrent();
        DrawPaper();
    });
    item("mnuClearAll", QStringLiteral("全部清除"), [this] { clearAllItems(); });
    PopupMenu->addSeparator();
    // Copy, the alignments and the spacing redraw only when m_ops reports that something changed.
    item("mnuCopy", QStringLiteral("复制选定项"), [this] {
        if (m_ops.CopyCurrent())
            DrawPaper();
    });
    item("mnuTextColor", QStringLiteral("统一文本色"), [this] { setTextColorOfSelected(); });
    PopupMenu->addSeparator();
    item("mnuAlignLeft", QStringLiteral("左对齐"), [this] {
        if (m_ops.AlignLeft())
            DrawPaper();
    });
    item("mnuAlignTop", QStringLiteral("顶对齐"), [this] {
        if (m_ops.AlignTop())
            DrawPaper();
    });
    item("mnuSpacing", QStringLiteral("垂直方向间距等分"), [this] {
        if (m_ops.SpaceVertically())
            DrawPaper();
    });
    PopupMenu->addSeparator();
    // SelectFaceModel fills id; the import runs only when it returns true.
    mnuImport = item("mnuImport", QStringLiteral("从其它模板导入"), [this] {
        int id = -1;
        if (SelectFaceModel(id, this))
            ImportItemsOf(id);
    });
    // The action is made checkable just below, so triggered carries the new check state straight
    // into ShowAlignGrid.
    mnuDQ = item("mnuDQ", QStringLiteral("显示对齐网格"), [this](bool on) {
        ShowAlignGrid = on;
        DrawPaper();
    });
    mnuDQ->setCheckable(true);
    // Puts the area back at (88, 208), 313 by 441, with the image filling it from the area's
    // origin.
    item("mnuResetPic", QStringLiteral("复位图象显示区到初始状态"), [this] {
        PanelPIC->setGeometry(kPicDefault);
        ImageDesp->setGeometry(0, 0, kPicDefault.width(), kPicDefault.height());
    });
    PopupMenu->addSeparator();
    mnuSaveNoExit = item("mnuSaveNoExit", QStringLiteral("保存(不退出)"), [this] {
        if (!m_viewOnly)
            SaveData();
    });
}

void TfrmSHowModel::buildPictureButtons()
{
    // dx and dy move the area, while dw and dh resize it, by one pixel per click.
    struct Nudge {
        const char* name;
        const char* caption;
        const char* hint;
        int dx, dy, dw, dh;
    };
    // The order matters: these eight become m_picControls entries 0 to 7, which
    // layoutPictureButtons places as two rows of four.
    static const Nudge nudges[] = {
        {"cmdPicWider", ">", "边线右移", 0, 0, 1, 0},     {"cmdPicNarrower", "<", "边线左移", 0, 0, -1, 0},
        {"cmdPicRight", ">>", "整体右移", 1, 0, 0, 0},    {"cmdPicLeft", "<<", "整体左移", -1, 0, 0, 0},
        {"cmdPicTaller", "▽", "边线下移", 0, 0, 0, 1},    {"cmdPicShorter", "△", "边线上移", 0, 0, 0, -1},
        {"cmdPicDown", "▼", "整体下移", 0, 1, 0, 0},      {"cmdPicUp", "▲", "整体上移", 0, -1, 0, 0},
    };
    for (const Nudge& n : nudges) {
        auto* b = new QPushButton(QString::fromUtf8(n.caption), PanelPIC);
        b->setObjectName(QLatin1String(n.name));
        b->setToolTip(QString::fromUtf8(n.hint));
        b->setFocusPolicy(Qt::NoFocus);
        // Holding a button down keeps nudging one pixel per repeat.
        b->setAutoRepeat(true);
        // The skin's padding is for captions in words; these arrows need all of their square.
        b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; min-width: 0px; min-height: 0px; }"));
        // n is captured by value, so each button keeps its own deltas after the loop ends.
        connect(b, &QPushButton::clicked, this, [this, n] { nudgePicture(n.dx, n.dy, n.dw, n.dh); });
        m_picControls.append(b);
    }
    auto* test = new QPushButton(QStringLiteral("测试图象"), PanelPIC);
    test->setObjectName(QStringLiteral("cmdTestPic"));
    test->setFocusPolicy(Qt::NoFocus);
    connect(test, &QPushButton::clicked, this, &TfrmSHowModel::chooseTestPicture);
    auto* simulate = new QPushButton(QStringLiteral("现场模拟"), PanelPIC);
    simulate->setObjectName(QStringLiteral("cmdSimulate"));
    simulate->setFocusPolicy(Qt::NoFocus);
    connect(simulate, &QPushButton::clicked, this, &TfrmSHowModel::simulate);
    lblHint = new QLabel(QStringLiteral("非设计状态下，不显示图片周围的空白区域与按钮。"), PanelPIC);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    // These three become entries 8, 9 and 10 after the eight nudge buttons. layoutPictureButtons
    // relies on 8 and 9 being the two picture buttons.
    m_picControls << test << simulate << lblHint;
    // The area's edge shows in the designer, so that it can be placed on the paper.
    PanelPIC->setAttribute(Qt::WA_StyledBackground);
    PanelPIC->setStyleSheet(QStringLiteral("#PanelPIC { border: 2px outset #c0c0c0; }"));
    PanelPIC->installEventFilter(this);
    layoutPictureButtons();
}

void TfrmSHowModel::layoutPictureButtons()
{
    // The list is empty before buildPictureButtons has run. Once it has run, the code below
    // expects at least ten entries.
    if (m_picControls.isEmpty())
        return;
    // Two rows of four nudge buttons at the top left, the two picture buttons below them, the
    // hint along the bottom edge. The squares are 24 pixels as designed, or what the widest
    // caption needs; the picture buttons as wide as their captions.
    int size = 24;
    // For example, a caption 14 pixels wide with a font 20 pixels high gives max(24, 24, 26), so
    // the squares are 26.
    for (int i = 0; i < 8; ++i) {
        const auto* b = static_cast<const QPushButton*>(m_picControls.at(i));
        const QFontMetrics fm(b->font());
        size = std::max({size, fm.horizontalAdvance(b->text()) + 10, fm.height() + 6});
    }
    // i % 4 is the column and i / 4 the row. With size 24, button 5 sits at (28, 28).
    for (int i = 0; i < 8; ++i)
        m_picControls.at(i)->setGeometry(4 + (i % 4) * size, 4 + (i / 4) * size, size, size);
    // With size 24 this gives 4 + 48 + 4 = 56, just below the second row.
    const int buttonTop = 4 + 2 * size + 4;
    const int buttonHeight = std::max({size, m_picControls.at(8)->sizeHint().height(), m_picControls.at(9)->sizeHint().height()});
    // Each picture button is at least two squares plus 24 wide, which is 72 when size is 24, or
    // wider if its caption needs it.
    const int testWidth = std::max(2 * size + 24, m_picControls.at(8)->sizeHint().width());
    const int simulateWidth = std::max(2 * size + 24, m_picControls.at(9)->sizeHint().width());
    m_picControls.at(8)->setGeometry(4, buttonTop, testWidth, buttonHeight);
    m_picControls.at(9)->setGeometry(4 + testWidth + 4, buttonTop, simulateWidth, buttonHeight);
    const int hintHeight = 36;
    // The hint is pinned to the bottom edge. Its top and width are clamped at 0 when the area is
    // smaller than the hint.
    lblHint->setGeometry(4, std::max(0, PanelPIC->height() - hintHeight), std::max(0, PanelPIC->width() - 8), hintHeight);
    // The controls are raised so they stay above the other children of PanelPIC.
    for (QWidget* w : std::as_const(m_picControls))
        w->raise();
}

// Width and height stop at zero, and ImageDesp is resized each time to fill the whole area.
void TfrmSHowModel::nudgePicture(int dx, int dy, int dw, int dh)
{
    const QRect r = PanelPIC->geometry();
    PanelPIC->setGeometry(r.left() + dx, r.top() + dy, std::max(0, r.width() + dw), std::max(0, r.height() + dh));
    ImageDesp->setGeometry(0, 0, PanelPIC->width(), PanelPIC->height());
}

// View-only mode hides or disables every save path: the button, the menu item and Ctrl+S. The
// result is true only when a save closed the window outside view-only mode.
bool TfrmSHowModel::RunDesigner(bool viewOnly)
{
    m_viewOnly = viewOnly;
    m_saved = false;
    cmdSelect->setVisible(!viewOnly);
    mnuSaveNoExit->setVisible(!viewOnly);
    m_saveKey->setEnabled(!viewOnly);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // The loop ends only when DesignerClosed is emitted, so that signal is what lets RunDesigner
    // return.
    connect(this, &TfrmSHowModel::DesignerClosed, &loop, &QEventLoop::quit);
    show();
    activateWindow();
    loop.exec(QEventLoop::DialogExec);
    return m_saved && !viewOnly;
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys on the paper

bool TfrmSHowModel::paperEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Only the left button counts. The press returns false, so the paper still gets it, which
        // is how it takes the focus on click.
        if (me->button() != Qt::LeftButton)
            return false;
        m_ops.MouseDown(me->position().toPoint());
        // MouseDown runs first, so a double click edits the item it has just made current.
        if (event->type() == QEvent::MouseButtonDblClick)
            EditCurrentText();
        return false;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Moves without the left button held are passed on untouched.
        if (!(me->buttons() & Qt::LeftButton))
            return false;
        // The Ctrl state goes to m_ops. The outline is repainted only when MouseMove reports a
        // change.
        if (m_ops.MouseMove(me->position().toPoint(), me->modifiers() & Qt::ControlModifier))
            updateDragOutline();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A release without a press that m_ops saw, for example a press that began outside the
        // paper, is passed on.
        if (me->button() != Qt::LeftButton || !m_ops.MouseIsDown())
            return false;
        const TDesignerOps::TRelease what
            = m_ops.MouseUp(me->position().toPoint(), me->modifiers() & Qt::ControlModifier, AddTextMode);
        if (what == TDesignerOps::TRelease::Placed)
            Paper->unsetCursor();
        // The outline's old rectangle is cleared before the full redraw.
        updateDragOutline();
        DrawPaper();
        return true;
    }
    case QEvent::KeyPress:
        paperKey(static_cast<QKeyEvent*>(event));
        // The event is consumed only when paperKey accepted it.
        return event->isAccepted();
    case QEvent::ContextMenu:
        PopupMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        return false;
    }
}

// Delete works without Ctrl. Arrows move the selection by one pixel only with Ctrl held. Plain
// arrows and all other keys are ignored, so they reach other handlers.
void TfrmSHowModel::paperKey(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    int dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Delete:
        m_ops.DeleteCurrent();
        DrawPaper();
        e->accept();
        return;
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default:
        e->ignore();
        return;
    }
    if (!ctrl) {
        e->ignore();
        return;
    }
    m_ops.MoveSelected(dx, dy);
    DrawPaper();
    e->accept();
}

// Repaints only the old and new outline rectangles. For example, QRect(10, 10, 20, 5) repaints x 9
// to 31 and y 9 to 16, a 23 by 8 area.
void TfrmSHowModel::updateDragOutline()
{
    const QRect now = m_ops.DragRect();
    // An unchanged rectangle needs no repaint.
    if (now == m_dragShown)
        return;
    // The outline's pen runs along the rectangle's edges, one pixel past right and bottom.
    if (!m_dragShown.isEmpty())
        Paper->update(m_dragShown.adjusted(-1, -1, 2, 2));
    m_dragShown = now;
    if (!m_dragShown.isEmpty())
        Paper->update(m_dragShown.adjusted(-1, -1, 2, 2));
}

// Returns false when nothing is selected or the edit dialog reports no change. The paper is
// redrawn only after an edit.
bool TfrmSHowModel::EditCurrentText()
{
    TDisplayText* t = m_ops.Current();
    if (!t || !EditFaceModelText(*t, this))
        return false;
    DrawPaper();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TfrmSHowModel::clearAllItems()
{
    if (!AskYesNoWarning(QStringLiteral("您确认清除全部项吗？"), this))
        return;
    m_ops.ClearAll();
    DrawPaper();
}

void TfrmSHowModel::setTextColorOfSelected()
{
    // A current item is needed both to target the change and to start the dialog at its colour.
    const TDisplayText* cur = m_ops.Current();
    if (!cur) {
        ShowWarning(QStringLiteral("没有选择项目！"), this);
        return;
    }
    // Item colours are stored in the Windows form, so they are converted into a QColor and back
    // again.
    const QColor c = QColorDialog::getColor(FaceModelFile::ColorFromWin(cur->FontColor), this);
    // A cancelled dialog returns an invalid colour, and nothing changes.
    if (!c.isValid())
        return;
    m_ops.SetSelectedColor(FaceModelFile::ColorToWin(c));
    DrawPaper();
}

bool TfrmSHowModel::ImportItemsOf(int modelId)
{
    // A template without an item file fails silently.
    const QString file = FaceModelFile::FindItemFile(modelId);
    if (file.isEmpty())
        return false;
    QString error;
    // The detailed error only goes to the log; the user sees the generic read error.
    if (!m_ops.ImportFile(file, &error)) {
        qWarning() << "items of template" << modelId << "not imported:" << error;
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    DrawPaper();
    return true;
}

// Returns the chosen path, or an empty string on cancel. The dialog starts in the BasicBackImg
// folder.
QString TfrmSHowModel::choosePicture()
{
    // Both spellings: the file system here tells "x.JPG" from "x.jpg".
    return QFileDialog::getOpenFileName(this, QString(), AppFile(QStringLiteral("BasicBackImg")),
                                        QStringLiteral("JPEG Image File (*.jpg *.JPG);;JPEG Image File (*.jpeg *.JPEG);;"
                                                       "Bitmaps (*.bmp *.BMP)"));
}

void TfrmSHowModel::chooseBackground()
{
    const QString file = choosePicture();
    if (file.isEmpty())
        return;
    // The current item index is cleared before the background changes.
    CurItem = -1;
    // A failed load is only logged, and the paper is redrawn either way.
    if (!SetBackImageFromFile(file))
        qWarning() << "background picture not loaded:" << file;
    DrawPaper();
}

void TfrmSHowModel::chooseTestPicture()
{
    const QString file = choosePicture();
    if (file.isEmpty())
        return;
    // The test picture is remembered only when ReadyImage loads it.
    if (ReadyImage(file, false))
        m_testPicture = file;
    else
        qWarning() << "test picture not loaded:" << file;
}

void TfrmSHowModel::simulate()
{
    // Simulation needs a test picture chosen through chooseTestPicture.
    if (m_testPicture.isEmpty()) {
        ShowMessage(QStringLiteral("现场模拟之前，请首先选择测试图象！"), this);
        return;
    }
    // The area's and the image's geometries are saved here so they can be put back after the
    // simulated display.
    const QRect area = PanelPIC->geometry();
    const QRect picture = ImageDesp->geometry();
    ReadyImage(m_testPicture, true);
    for (QWidget* w : std::as_const(m_picControls))
        w->hide();
    ShowMessage(QStringLiteral("正在现场模拟显示！"), this);
    PanelPIC->setGeometry(area);
    ImageDesp->setGeometry(picture);
    for (QWidget* w : std::as_const(m_picControls))
        w->show();
}
