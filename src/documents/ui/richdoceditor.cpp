/*
 * A rich text editor widget: a toolbar of alignment, indent, font, size, style, colour and
 * page-break buttons sits over a QTextEdit subclass, and a context menu adds editing, line spacing
 * and, for every kind but Document, table commands, save and import. SyncToolbar and syncParagraph
 * make the toolbar follow the cursor's format, while m_syncing keeps those updates from being
 * applied back to the text. SetDoc loads a RichDoc after Clear and resets undo and the modified
 * flag, and Doc returns the text with the page and background it was given. Every paste or drop
 * goes through paste, which picks plain text or the richest usable format by kind.
 */
#include "richdoceditor.h"

#include "messages.h"
#include "rtfreader.h"
#include "rtfwriter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>

// The editor draws the document's background picture once at its top left, under the text, and
// marks page breaks with a dashed line; pastes follow the member's rule.
class RichTextEdit : public QTextEdit {
public:
    // The owner is also the QTextEdit's parent; it is kept to reach its background image and its
    // paste rule.
    explicit RichTextEdit(RichDocEditor* owner) : QTextEdit(owner), m_owner(owner) {}

protected:
    // The background is painted before the text so the text lies over it, and page-break lines are
    // painted after it so they show above it.
    void paintEvent(QPaintEvent* e) override
    {
        // Scroll offsets turn document coordinates into viewport ones: with a margin of 4 and a
        // vertical scroll of 100, the picture's top lands at y = -96.
        const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
        // A null image means no background, as after Clear or when SetDoc could not decode the
        // stored bytes.
        if (!m_owner->m_background.isNull()) {
            QPainter p(viewport());
            // The root frame's margin puts the picture's corner where the text area begins.
            const qreal margin = document()->rootFrame()->frameFormat().toFrameFormat().margin();
            p.drawImage(QPointF(margin, margin) - scroll, m_owner->m_background);
        }
        // The background painter has been ended by its scope, so the base class can open its own
        // painter on the same viewport.
        QTextEdit::paintEvent(e);
        QPainter p(viewport());
        p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        // Every block is visited on each paint, so the cost grows with the number of paragraphs.
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            // Only blocks that start a new page, as insertPageBreak or a loaded document marks
            // them, get a dashed line.
            if (!(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
                continue;
            const QRectF r = document()->documentLayout()->blockBoundingRect(b);
            // The line sits at the block's top edge and spans the whole viewport width, ignoring
            // horizontal scroll.
            const int y = int(r.top()) - scroll.y();
            p.drawLine(0, y, viewport()->width(), y);
        }
    }
    // Drops and pastes alike are handed to the owner, which chooses what form of the data to
    // insert.
    void insertFromMimeData(const QMimeData* source) override { m_owner->paste(source); }

public:
    // Reaches QTextEdit's own insertion, which the override above hides; paste uses it as its
    // fallback, and calling insertFromMimeData instead would loop back into paste.
    void insertWithFormatting(const QMimeData* source) { QTextEdit::insertFromMimeData(source); }

private:
    RichDocEditor* m_owner;
};

namespace {

// NoFocus keeps the caret and selection in the editor when a button is clicked, so the change
// lands on the text the user had selected.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, const QString& text,
                        bool checkable = false)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The Windows names documents and templates ask for; the font substitution resolves them.
const QStringList kWindowsFonts = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体_GB2312")};

// Enter in the size box applies the size and goes no further; leaving the box applies it too.
class SizeBoxFilter : public QObject {
public:
    SizeBoxFilter(QObject* parent, std::function<void()> apply) : QObject(parent), m_apply(std::move(apply)) {}

protected:
    // Enter is swallowed so neither the combo nor a dialog's default button sees it. FocusOut
    // applies and still passes on. Applying moves focus to the editor, so after Enter the FocusOut
    // that follows applies the same text a second time.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                m_apply();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            m_apply();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_apply;
};

// A fresh UUID per picture gives each resource its own URL; Id128 writes the 32 hex digits without
// braces or hyphens.
QString imageResourceName()
{
    return QStringLiteral("images/") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".png");
}

// Names the pictures an import went without, so the user can look for them in the original.
// Documents full of drawings leave out hundreds: the box names the first few and counts them
// all, so it stays on the screen and appears at once.
QString leftOutMessage(const QList<Rtf::LeftOutPicture>& pictures)
{
    // With 25 left-out pictures the box names the first 10 and ends with "…等共25张"; with 10 or
    // fewer no count is added.
    constexpr int Named = 10;
    QStringList items;
    // The length passed to first is clamped, so a list shorter than Named is taken whole.
    for (const Rtf::LeftOutPicture& p : pictures.first(qMin(pictures.size(), qsizetype(Named)))) {
        const QString why = p.damaged ? QStringLiteral("已损坏") : QStringLiteral("格式不支持");
        items.append(QStringLiteral("第%1张图片（%2）")
                         .arg(p.number)
                         .arg(p.format.isEmpty() ? why : p.format + QStringLiteral("，") + why));
    }
    QString text = QStringLiteral("以下图片不能显示，导入时已略去：") + items.join(QStringLiteral("、"));
    if (pictures.size() > Named)
        text += QStringLiteral("…等共%1张").arg(pictures.size());
    return text;
}

} // namespace

// rve must exist before buildToolbar and buildMenu, which connect to it and give it shortcut
// actions; Clear runs last because its SyncToolbar needs the toolbar widgets.
RichDocEditor::RichDocEditor(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("ToolPanel"));
    m_toolbar = new QHBoxLayout(bar);
    m_toolbar->setContentsMargins(2, 2, 2, 2);
    m_toolbar->setSpacing(2);
    layout->addWidget(bar);

    rve = new RichTextEdit(this);
    rve->setObjectName(QStringLiteral("rve"));
    rve->setAcceptRichText(true);
    // A custom policy replaces QTextEdit's standard menu with m_menu, placed at the click mapped
    // from viewport to screen coordinates.
    rve->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(rve, 1);

    buildToolbar();
    buildMenu();
    connect(rve, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(rve->viewport()->mapToGlobal(at)); });
    // A character-format change resyncs font, size and style controls; a cursor move resyncs the
    // alignment buttons.
    connect(rve, &QTextEdit::currentCharFormatChanged, this, [this] { SyncToolbar(); });
    connect(rve, &QTextEdit::cursorPositionChanged, this, &RichDocEditor::syncParagraph);
    // The document's modified flag is forwarded as this widget's signal, so isModified and the
    // signal agree.
    connect(rve->document(), &QTextDocument::modificationChanged, this, &RichDocEditor::modificationChanged);

    Clear();
}

RichDocEditor::~RichDocEditor() = default;

QTextDocument* RichDocEditor::document() const
{
    return rve->document();
}

QTextEdit* RichDocEditor::textEdit() const
{
    return rve;
}

void RichDocEditor::buildToolbar()
{
    QWidget* bar = m_toolbar->parentWidget();
    btnLeft = toolButton(bar, "btnLeft", QStringLiteral("左停靠"), QStringLiteral("左"), true);
    btnCenter = toolButton(bar, "btnCenter", QStringLiteral("居中"), QStringLiteral("中"), true);
    btnRight = toolButton(bar, "btnRight", QStringLiteral("右停靠"), QStringLiteral("右"), true);
    btnJustify = toolButton(bar, "btnJustify", QStringLiteral("两端对齐"), QStringLiteral("齐"), true);
    // Exclusive, so exactly one alignment button is down once syncParagraph has run;
    // applyAlignment reads which.
    m_alignGroup = new QButtonGroup(this);
    m_alignGroup->setExclusive(true);
    for (QToolButton* b : {btnLeft, btnCenter, btnRight, btnJustify}) {
        m_alignGroup->addButton(b);
        m_toolbar->addWidget(b);
        // Connected to clicked, not toggled, so setChecked from syncParagraph moves the buttons
        // without reapplying alignment.
        connect(b, &QToolButton::clicked, this, &RichDocEditor::applyAlignment);
    }
    btnIdentDec = toolButton(bar, "btnIdentDec", QStringLiteral("减少缩进量"), QStringLiteral("<<"));
    btnIdentInc = toolButton(bar, "btnIdentInc", QStringLiteral("增加缩进量"), QStringLiteral(">>"));
    connect(btnIdentDec, &QToolButton::clicked, this, [this] {
        RichText::ChangeIndent(rve->textCursor(), -RichText::IndentStep);
    });
    connect(btnIdentInc, &QToolButton::clicked, this, [this] {
        RichText::ChangeIndent(rve->textCursor(), RichText::IndentStep);
    });
    m_toolbar->addWidget(btnIdentDec);
    m_toolbar->addWidget(btnIdentInc);

    m_toolbar->addWidget(new QLabel(QStringLiteral("字体"), bar));
    cmbFont = new QComboBox(bar);
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->setMaxVisibleItems(20);
    // The Windows names come first, then installed families not already listed, so no name appears
    // twice.
    QStringList families = kWindowsFonts;
    for (const QString& f : QFontDatabase::families())
        if (!families.contains(f))
            families.append(f);
    cmbFont->addItems(families);
    cmbFont->setMinimumContentsLength(10);
    // activated fires only on a user's choice, never on SyncToolbar's setCurrentIndex; m_syncing
    // is checked as well.
    connect(cmbFont, &QComboBox::activated, this, &RichDocEditor::applyFontName);
    m_toolbar->addWidget(cmbFont);

    m_toolbar->addWidget(new QLabel(QStringLiteral("字体大小"), bar));
    cmbFontSize = new QComboBox(bar);
    cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
    // Editable with NoInsert: a typed size is applied but not added to the list.
    cmbFontSize->setEditable(true);
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    cmbFontSize->setMaxVisibleItems(20);
    cmbFontSize->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"});
    // The filter is parented to the combo and so deleted with it.
    cmbFontSize->lineEdit()->installEventFilter(new SizeBoxFilter(cmbFontSize, [this] { applyFontSizeText(); }));
    connect(cmbFontSize, &QComboBox::activated, this, [this] { applyFontSizeText(); });
    m_toolbar->addWidget(cmbFontSize);

    btnBold = toolButton(bar, "btnBold", QStringLiteral("粗体"), QStringLiteral("B"), true);
    btnItalic = toolButton(bar, "btnItalic", QStringLiteral("斜体"), QStringLiteral("I"), true);
    btnUnderline = toolButton(bar, "btnUnderline", QStringLiteral("下划线"), QStringLiteral("U"), true);
    // clicked carries the new checked state; mergeCurrentCharFormat applies it to the selection,
    // or to the format used for typing when nothing is selected.
    connect(btnBold, &QToolButton::clicked, this, [this](bool down) {
        QTextCharFormat f;
        f.setFontWeight(down ? QFont::Bold : QFont::Normal);
        applyCharChange(f);
    });
    connect(btnItalic, &QToolButton::clicked, this, [this](bool down) {
        QTextCharFormat f;
        f.setFontItalic(down);
        applyCharChange(f);
    });
    connect(btnUnderline, &QToolButton::clicked, this, [this](bool down) {
        QTextCharFormat f;
        f.setFontUnderline(down);
        applyCharChange(f);
    });
    btnFont = toolButton(bar, "btnFont", QStringLiteral("字体"), QStringLiteral("A"));
    btnFontColor = toolButton(bar, "btnFontColor", QStringLiteral("文本颜色"), QStringLiteral("色"));
    connect(btnFont, &QToolButton::clicked, this, &RichDocEditor::chooseFont);
    connect(btnFontColor, &QToolButton::clicked, this, &RichDocEditor::chooseColor);
    SpeedButton6 = toolButton(bar, "SpeedButton6", QStringLiteral("插入分页符号"), QStringLiteral("--"));
    connect(SpeedButton6, &QToolButton::clicked, this, &RichDocEditor::insertPageBreak);
    for (QToolButton* b : {btnBold, btnItalic, btnUnderline, btnFont, btnFontColor, SpeedButton6})
        m_toolbar->addWidget(b);
    m_toolbar->addStretch(1);
}

void RichDocEditor::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu3"));
    // Actions given keys are also added to rve with WidgetShortcut, so their shortcuts work only
    // while the editor has focus; actions without keys are reachable only from the menu.
    auto add = [this](QMenu* menu, const char* name, const QString& text, auto slot,
                      const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetShortcut);
            rve->addAction(a);
        }
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(m_menu, "N1Undo", QStringLiteral("撤消"), [this] { rve->undo(); }, QKeySequence(QStringLiteral("Ctrl+Z")));
    add(m_menu, "N1Redo", QStringLiteral("恢复"), [this] { rve->redo(); }, QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    m_menu->addSeparator();
    add(m_menu, "N1Cut", QStringLiteral("剪切"), [this] { rve->cut(); }, QKeySequence(QStringLiteral("Ctrl+X")));
    add(m_menu, "N1Copy", QStringLiteral("拷贝"), [this] { rve->copy(); }, QKeySequence(QStringLiteral("Ctrl+C")));
    add(m_menu, "N1Paste", QStringLiteral("粘贴"), [this] { rve->paste(); }, QKeySequence(QStringLiteral("Ctrl+V")));
    // No shortcut; removes only the current selection, and nothing when there is none.
    add(m_menu, "N1Delete", QStringLiteral("删除"), [this] { rve->textCursor().removeSelectedText(); });
    m_menu->addSeparator();
    QMenu* spacing = m_menu->addMenu(QStringLiteral("行距"));
    spacing->setObjectName(QStringLiteral("N1Spacing"));
    add(spacing, "N1Single", QStringLiteral("单倍行距"), [this] { RichText::SetLineSpacing(rve->textCursor(), 100); });
    add(spacing, "N1OneHalf", QStringLiteral("1.5倍行距"), [this] { RichText::SetLineSpacing(rve->textCursor(), 150); });
    add(spacing, "N1Double", QStringLiteral("双倍行距"), [this] { RichText::SetLineSpacing(rve->textCursor(), 200); });
    m_menu->addSeparator();
    add(m_menu, "N1SelectAll", QStringLiteral("全选"), [this] { rve->selectAll(); });
    // The toolbar is resynced at once so it shows the reset format.
    add(m_menu, "N1Reset", QStringLiteral("格式复位"), [this] {
        RichText::ApplyNormalText(rve->textCursor());
        SyncToolbar();
    });
    // Document kind ends here: it gets no table, save or import items, and m_actInsertTable is not
    // set by this method.
    if (m_kind == Kind::Document)
        return;

    using C = RichText::TableCommand;
    m_menu->addSeparator();
    m_actInsertTable = add(m_menu, "N1InsertTable", QStringLiteral("插入表格"), [this] {
        // Template kind inserts thin-lined tables; every other kind that reaches this line inserts
        // thick ones.
        RichText::InsertTable(rve->textCursor(), m_kind == Kind::Template ? RichText::TableLook::Thin
                                                                         : RichText::TableLook::Thick);
    });
    QMenu* insert = m_menu->addMenu(QStringLiteral("插入"));
    insert->setObjectName(QStringLiteral("N1Insert"));
    add(insert, "N1RowAbove", QStringLiteral("上一行"), [this] { RunTableCommand(C::InsertRowAbove); });
    add(insert, "N1RowBelow", QStringLiteral("下一行"), [this] { RunTableCommand(C::InsertRowBelow); });
    insert->addSeparator();
    add(insert, "N1ColLeft", QStringLiteral("左一列"), [this] { RunTableCommand(C::InsertColumnLeft); });
    add(insert, "N1ColRight", QStringLiteral("右一列"), [this] { RunTableCommand(C::InsertColumnRight); });
    QMenu* remove = m_menu->addMenu(QStringLiteral("删除"));
    remove->setObjectName(QStringLiteral("N1Remove"));
    add(remove, "N1DelRows", QStringLiteral("行"), [this] { RunTableCommand(C::DeleteRows); });
    add(remove, "N1DelCols", QStringLiteral("列"), [this] { RunTableCommand(C::DeleteColumns); });
    add(m_menu, "N1Merge", QStringLiteral("合并单元格"), [this] { RunTableCommand(C::Merge); });
    QMenu* split = m_menu->addMenu(QStringLiteral("撤分单元格"));
    split->setObjectName(QStringLiteral("N1Split"));
    // true splits into columns (the vertical split), false into rows.
    add(split, "N1SplitV", QStringLiteral("垂直撤分"), [this] { askSplit(true); });
    add(split, "N1SplitH", QStringLiteral("水平撤分"), [this] { askSplit(false); });
    QMenu* unmerge = m_menu->addMenu(QStringLiteral("取消合并"));
    unmerge->setObjectName(QStringLiteral("N1Unmerge"));
    add(unmerge, "N1UnmergeRows", QStringLiteral("行"), [this] { RunTableCommand(C::UnmergeRows); });
    add(unmerge, "N1UnmergeCols", QStringLiteral("列"), [this] { RunTableCommand(C::UnmergeColumns); });
    add(unmerge, "N1UnmergeBoth", QStringLiteral("行以及列"), [this] { RunTableCommand(C::UnmergeBoth); });
    m_menu->addSeparator();
    add(m_menu, "N1SaveAs", QStringLiteral("另存为.."), [this] { SaveAsRtf(); });
    add(m_menu, "N1Import", QStringLiteral("从文件..导入"), [this] { ImportFromFile(); });
}

void RichDocEditor::Clear()
{
    QTextDocument* doc = rve->document();
    // The editor restarts as an empty document in 宋体 12 pt, with no background, a default page and
    // the modified flag off.
    doc->clear();
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(12);
    doc->setDefaultFont(font);
    rve->setCurrentCharFormat(RichText::NormalTextFormat());
    m_background = QImage();
    m_backgroundBytes.clear();
    m_backgroundName.clear();
    m_page = RichDocPage();
    // Cleared after the setup above so the reset itself does not count as an edit.
    doc->setModified(false);
    SyncToolbar();
    syncParagraph();
    rve->viewport()->update();
}

void RichDocEditor::SetDoc(const RichDoc& doc)
{
    // Clear first, so nothing from the previous document, its background included, survives a
    // load.
    Clear();
    QTextDocument* target = rve->document();
    RichDocIO::ToTextDocument(doc, *target);
    // The reader gives the background as a tiled brush; here it is drawn once, by the editor.
    QTextFrameFormat root = target->rootFrame()->frameFormat();
    root.clearBackground();
    target->rootFrame()->setFrameFormat(root);
    m_page = doc.page;
    // Background bytes are kept only if they are present and decode; otherwise they stay cleared,
    // so Doc never returns a picture the editor could not show.
    if (!doc.background.isEmpty() && m_background.loadFromData(doc.background)) {
        m_backgroundBytes = doc.background;
        m_backgroundName = doc.backgroundName;
    }
    // Undo cannot step back into the previous document or through the loading steps.
    target->clearUndoRedoStacks();
    target->setModified(false);
    rve->moveCursor(QTextCursor::Start);
    SyncToolbar();
    syncParagraph();
    rve->viewport()->update();
}

// Page and background are not stored in the QTextDocument, so they are passed to FromTextDocument
// beside the text.
RichDoc RichDocEditor::Doc() const
{
    RichDoc keep;
    keep.page = m_page;
    keep.background = m_backgroundBytes;
    keep.backgroundName = m_backgroundName;
    return RichDocIO::FromTextDocument(*rve->document(), keep);
}

bool RichDocEditor::isModified() const
{
    return rve->document()->isModified();
}

void RichDocEditor::setModified(bool modified)
{
    rve->document()->setModified(modified);
}

// On failure nothing changes and why is passed to the reader. New bytes carry no name, so the old
// name is dropped; the document is marked modified and repainted.
bool RichDocEditor::SetBackground(const QByteArray& encoded, QString* why)
{
    const QImage img = RichDocIO::ReadPicture(encoded, why);
    if (img.isNull())
        return false;
    m_background = img;
    m_backgroundBytes = encoded;
    m_backgroundName.clear();
    rve->document()->setModified(true);
    rve->viewport()->update();
    return true;
}

// The picture is registered under a fresh resource name and inserted at the cursor at its pixel
// size, aligned to the text baseline.
bool RichDocEditor::InsertPictureFile(const QString& fileName, QString* why)
{
    const QImage img = RichDocIO::ReadPictureFile(fileName, why);
    if (img.isNull())
        return false;
    const QString name = imageResourceName();
    rve->document()->addResource(QTextDocument::ImageResource, QUrl(name), img);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(img.width());
    f.setHeight(img.height());
    f.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    rve->textCursor().insertImage(f);
    return true;
}

void RichDocEditor::paste(const QMimeData* source)
{
    if (!source)
        return;
    // Document kind accepts plain text only, whatever formats the clipboard offers.
    if (m_kind == Kind::Document) {
        RichText::PastePlain(rve->textCursor(), source);
        return;
    }
    // With formatting: HTML as Qt reads it, else RTF through our reader, else a picture, else text.
    if (!source->hasHtml()) {
        // Both RTF MIME names are tried in turn; a parse failure is logged and the next name
        // tried, and the first that parses is inserted.
        for (const QString& type : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf")}) {
            if (!source->hasFormat(type))
                continue;
            QTextDocument parsed;
            QString error;
            if (!Rtf::Read(source->data(type), parsed, &error)) {
                qWarning("Pasted RTF not taken: %s", qPrintable(error));
            } else {
                // The pasted pictures are registered under their own keys so the inserted HTML's
                // image names resolve in this document.
                const RichDoc pasted = RichDocIO::FromTextDocument(parsed);
                for (auto it = pasted.images.cbegin(); it != pasted.images.cend(); ++it)
                    rve->document()->addResource(QTextDocument::ImageResource, QUrl(it.key()),
                                                 QImage::fromData(it.value()));
                rve->textCursor().insertHtml(pasted.html);
                return;
            }
        }
        // A picture is taken only when there is no HTML and no RTF could be read; a null image
        // falls through to the default insertion.
        if (source->hasImage()) {
            const QImage img = qvariant_cast<QImage>(source->imageData());
            if (!img.isNull()) {
                const QString name = imageResourceName();
                rve->document()->addResource(QTextDocument::ImageResource, QUrl(name), img);
                QTextImageFormat f;
                f.setName(name);
                f.setWidth(img.width());
                f.setHeight(img.height());
                rve->textCursor().insertImage(f);
                return;
            }
        }
    }
    // Reached for HTML, or when neither RTF nor a picture was inserted.
    rve->insertWithFormatting(source);
}

void RichDocEditor::applyCharChange(const QTextCharFormat& change)
{
    rve->mergeCurrentCharFormat(change);
    focusEditor();
}

void RichDocEditor::applyAlignment()
{
    // Justify when none of the other three buttons is down. AlignAbsolute keeps left and right
    // from swapping in right-to-left text.
    Qt::Alignment a = Qt::AlignJustify;
    if (btnLeft->isChecked())
        a = Qt::AlignLeft | Qt::AlignAbsolute;
    else if (btnRight->isChecked())
        a = Qt::AlignRight | Qt::AlignAbsolute;
    else if (btnCenter->isChecked())
        a = Qt::AlignHCenter;
    QTextCursor c = rve->textCursor();
    QTextBlockFormat f;
    f.setAlignment(a);
    c.mergeBlockFormat(f);
    focusEditor();
}

void RichDocEditor::applyFontSizeText()
{
    const QString text = cmbFontSize->currentText();
    // Empty text applies nothing, and m_syncing skips applying while SyncToolbar is writing the
    // box.
    if (!text.isEmpty() && !m_syncing) {
        m_lastSizeText = text;
        const int size = RichText::FontSizeFromText(text);
        QTextCharFormat f;
        f.setFontPointSize(size);
        rve->mergeCurrentCharFormat(f);
        m_syncing = true;
        // The box is rewritten with the number actually applied, as FontSizeFromText returned it;
        // m_syncing is set around this write.
        cmbFontSize->setEditText(QString::number(size));
        m_syncing = false;
    }
    focusEditor();
}

void RichDocEditor::applyFontName(int index)
{
    // Index -1, meaning no item, is ignored, but focus still returns to the editor.
    if (!m_syncing && index >= 0) {
        m_lastFontName = cmbFont->itemText(index);
        QTextCharFormat f;
        f.setFontFamilies({m_lastFontName});
        rve->mergeCurrentCharFormat(f);
    }
    focusEditor();
}

void RichDocEditor::chooseFont()
{
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, rve->currentCharFormat().font(), this, QString(),
                                      QFontDialog::ScalableFonts);
    if (!ok)
        return;
    // Dialog sizes are held to 1–72 points, the range of the size list: 96 becomes 72.
    if (font.pointSize() > 72 || font.pointSize() < 1)
        font.setPointSize(std::clamp(font.pointSize(), 1, 72));
    QTextCharFormat f;
    // FontPropertiesAll sets every font property, so the chosen font replaces the old one
    // wholesale rather than merging into it.
    f.setFont(font, QTextCharFormat::FontPropertiesAll);
    applyCharChange(f);
}

void RichDocEditor::chooseColor()
{
    const QColor current = rve->currentCharFormat().foreground().color();
    const QColor chosen = QColorDialog::getColor(current, this);
    // A cancelled dialog returns an invalid colour and leaves the text untouched.
    if (!chosen.isValid())
        return;
    QTextCharFormat f;
    f.setForeground(chosen);
    applyCharChange(f);
}

void RichDocEditor::insertPageBreak()
{
    QTextCursor c = rve->textCursor();
    // One edit block, so a single undo removes the new paragraph and its page-break flag together.
    c.beginEditBlock();
    c.insertBlock();
    QTextBlockFormat f = c.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.setBlockFormat(f);
    c.endEditBlock();
    // The moved cursor is set back on the editor so typing continues in the new paragraph.
    rve->setTextCursor(c);
    focusEditor();
}

void RichDocEditor::SyncToolbar()
{
    const QTextCharFormat f = rve->currentCharFormat();
    // While m_syncing is on, the combo handlers skip applying, so showing the format never
    // rewrites it.
    m_syncing = true;
    const QStringList families = f.fontFamilies().toStringList();
    // A format naming no family shows the document's default; findText is exact and
    // case-sensitive, and a family not in the list gives index -1, leaving the combo blank.
    const QString family = families.isEmpty() ? rve->document()->defaultFont().family() : families.first();
    cmbFont->setCurrentIndex(cmbFont->findText(family, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    qreal size = f.fontPointSize();
    // A point size of 0 or less means the format sets none, so the default applies; 10.5 is shown
    // as 11.
    if (size <= 0)
        size = rve->document()->defaultFont().pointSizeF();
    cmbFontSize->setEditText(QString::number(qRound(size)));
    // Any weight from Bold up, Black included, shows the bold button down.
    btnBold->setChecked(f.fontWeight() >= QFont::Bold);
    btnItalic->setChecked(f.fontItalic());
    btnUnderline->setChecked(f.fontUnderline());
    m_syncing = false;
}

void RichDocEditor::syncParagraph()
{
    // Only horizontal bits are kept. Right is tested before centre and justify, and anything else,
    // plain left included, shows the left button.
    const Qt::Alignment a = rve->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    QToolButton* down = btnLeft;
    if (a & Qt::AlignRight)
        down = btnRight;
    else if (a & Qt::AlignHCenter)
        down = btnCenter;
    else if (a & Qt::AlignJustify)
        down = btnJustify;
    // Checking one button of the exclusive group unchecks the rest without emitting clicked.
    down->setChecked(true);
}

bool RichDocEditor::RunTableCommand(RichText::TableCommand command, int count)
{
    return RichText::RunTableCommand(rve->textCursor(), command, count);
}

void RichDocEditor::askSplit(bool columns)
{
    // Outside a table no dialog is shown and nothing happens.
    if (!rve->textCursor().currentTable())
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(
        this, columns ? QStringLiteral("垂直方向撤分") : QStringLiteral("水平方向撤分"),
        columns ? QStringLiteral("列数（左右选择的单元格）:") : QStringLiteral("行数（左右选择的单元格）:"),
        QLineEdit::Normal, QStringLiteral("2"), &ok);
    // Cancel stops; otherwise the text, "2" by default, is turned into a count by
    // SplitCountFromText.
    if (!ok)
        return;
    RunTableCommand(columns ? RichText::TableCommand::SplitColumns : RichText::TableCommand::SplitRows,
                    RichText::SplitCountFromText(text));
}

void RichDocEditor::focusEditor()
{
    // Focus is moved only while the widget is shown.
    if (isVisible())
        rve->setFocus();
}

bool RichDocEditor::WriteRtfFile(const QString& fileName)
{
    QString error;
    // On failure the reason is both logged and shown to the user, and false is returned.
    if (!Rtf::SaveFile(fileName, *rve->document(), &error)) {
        qWarning("RTF not written to %s: %s", qPrintable(fileName), qPrintable(error));
        ShowMessageDetailed(MsgKind::Error, Msg::SaveError, error, this);
        return false;
    }
    return true;
}

bool RichDocEditor::ImportFile(const QString& fileName)
{
    QTextDocument parsed;
    QString error;
    // A .txt suffix in any letter case is read as plain text; anything else goes through the RTF
    // reader, which also reports pictures it left out.
    const bool text = QFileInfo(fileName).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0;
    QList<Rtf::LeftOutPicture> leftOut;
    const bool ok = text ? Rtf::ReadTextFile(fileName, parsed, &error) : Rtf::ReadFile(fileName, parsed, &error, &leftOut);
    if (!ok) {
        qWarning("Import of %s failed: %s", qPrintable(fileName), qPrintable(error));
        ShowMessageDetailed(MsgKind::Error, Msg::ReadDataError, error, this);
        return false;
    }
    // The imported text replaces the document; its background and page stay.
    RichDoc imported = RichDocIO::FromTextDocument(parsed);
    // SetDoc clears the editor, so the current page and background are carried into the imported
    // document first.
    imported.page = m_page;
    imported.background = m_backgroundBytes;
    imported.backgroundName = m_backgroundName;
    SetDoc(imported);
    // Marked modified after SetDoc cleared the flag, because the import is not yet saved; SetDoc
    // has also emptied the undo history.
    rve->document()->setModified(true);
    if (!leftOut.isEmpty())
        ShowMessageDetailed(MsgKind::Warning, leftOutMessage(leftOut), fileName, this);
    return true;
}

void RichDocEditor::SaveAsRtf()
{
    const QString name = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("*.rtf (*.rtf)"));
    if (name.isEmpty())
        return;
    // ".RTF" is added only when the name has no suffix: "notice" becomes "notice.RTF", while
    // "notice.txt" is kept as typed.
    WriteRtfFile(QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".RTF") : name);
}

void RichDocEditor::ImportFromFile()
{
    const QString name = QFileDialog::getOpenFileName(
        this, QString(), QString(), QStringLiteral("模板文件(*.RTF) (*.rtf *.RTF);;*.rtf (*.rtf);;*.txt (*.txt)"));
    if (!name.isEmpty())
        ImportFile(name);
}

void RichDocEditor::ExportDoc()
{
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("导出公告为Word文档"), QString(),
                                                      QStringLiteral("Word文档(*.Doc) (*.Doc *.doc)"));
    if (name.isEmpty())
        return;
    // The content is written as RTF whatever the suffix; a name without one gets ".Doc".
    WriteRtfFile(QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".Doc") : name);
}
