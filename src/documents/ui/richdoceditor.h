#pragma once
// The rich-text editing surface every document window shares: the toolbar (alignment, indent,
// font, size, bold/italic/underline, font and colour dialogs, page break) that follows the
// caret, the editor `rve`, and the popup menu `PopupMenu3` with the editing commands. What the
// members differ in comes from their kind:
//   Template    pastes with formatting, table commands with thin borders, RTF save and import
//   Attachment  as Template with thick table borders, and a background picture (lot documents)
//   Document    plain paste into the normal text style, no tables, no RTF (generated documents)
//
//     auto* editor = new RichDocEditor(RichDocEditor::Kind::Document, this);
//     editor->toolbar()->addWidget(sbAutoProduct);   // a member's own buttons
//     editor->SetDoc(doc);                           // a RichDoc read with RichDocIO
//     ... RichDocIO::Save(fileName, editor->Doc());
//
// The controls are private; tests find them by their names (btnBold, cmbFontSize, rve, ...).

#include "richdoc.h"
#include "richtextops.h"

#include <QImage>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QMenu;
class QTextCharFormat;
class QTextDocument;
class QTextEdit;
class QToolButton;
class RichTextEdit;

class RichDocEditor : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Template, Attachment, Document };

    explicit RichDocEditor(Kind kind, QWidget* parent = nullptr);
    ~RichDocEditor() override;

    Kind kind() const { return m_kind; }
    QTextDocument* document() const;
    // The editing surface, for the windows that insert text at the caret or over a placeholder.
    QTextEdit* textEdit() const;
    // A member's own toolbar buttons go at its end.
    QHBoxLayout* toolbar() const { return m_toolbar; }
    // The popup menu; the lot document editor puts "插入图片" in it (see insertionPoint).
    QMenu* popupMenu() const { return m_menu; }
    // The item before which a member's insertion goes ("插入表格"); null for documents.
    QAction* tableMenuAction() const { return m_actInsertTable; }

    // --- The document in the program's format.
    // Replaces the document, its background and page settings; not modified afterwards.
    void SetDoc(const RichDoc& doc);
    RichDoc Doc() const;
    // An empty document in the normal text style.
    void Clear();
    bool isModified() const;
    void setModified(bool modified);

    // The background picture, drawn once at the document's top left on screen and on paper.
    // `encoded` is kept as it was read so that saving does not re-encode it. False when the
    // bytes are not a picture that can be read; the background is then unchanged, and `why`
    // names the cause when it is the picture's size (see RichDocIO::ReadPicture).
    bool SetBackground(const QByteArray& encoded, QString* why = nullptr);
    QImage background() const { return m_background; }
    RichDocPage page() const { return m_page; }

    // Inserts a picture file at the caret; false when it cannot be read as a picture, with the
    // cause in `why` when it is the picture's size.
    bool InsertPictureFile(const QString& fileName, QString* why = nullptr);

    // RTF: the whole document out, or a file in (RTF or .txt). A failed import leaves the
    // document as it was. Both report their own failures with a message box.
    bool WriteRtfFile(const QString& fileName);
    bool ImportFile(const QString& fileName);

    // Puts the caret's formats into the toolbar (after a member loaded a document).
    void SyncToolbar();

    // The table commands of the popup menu; false when nothing changed.
    bool RunTableCommand(RichText::TableCommand command, int count = 2);

public Q_SLOTS:
    void SaveAsRtf();        // "另存为.."
    void ImportFromFile();   // "从文件..导入"
    void ExportDoc();        // "导出为Doc"

Q_SIGNALS:
    void modificationChanged(bool modified);

private:
    friend class RichTextEdit;
    void buildToolbar();
    void buildMenu();
    void applyCharChange(const QTextCharFormat& change);
    void applyAlignment();
    void applyFontSizeText();
    void applyFontName(int index);
    void chooseFont();
    void chooseColor();
    void insertPageBreak();
    void syncParagraph();
    void askSplit(bool columns);
    void focusEditor();
    void paste(const class QMimeData* source);

    Kind m_kind;
    RichTextEdit* rve = nullptr;
    QHBoxLayout* m_toolbar = nullptr;
    QMenu* m_menu = nullptr;   // PopupMenu3
    QAction* m_actInsertTable = nullptr;
    QButtonGroup* m_alignGroup = nullptr;
    QToolButton* btnLeft = nullptr;
    QToolButton* btnCenter = nullptr;
    QToolButton* btnRight = nullptr;
    QToolButton* btnJustify = nullptr;
    QToolButton* btnIdentDec = nullptr;
    QToolButton* btnIdentInc = nullptr;
    QComboBox* cmbFont = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QToolButton* btnBold = nullptr;
    QToolButton* btnItalic = nullptr;
    QToolButton* btnUnderline = nullptr;
    QToolButton* btnFont = nullptr;
    QToolButton* btnFontColor = nullptr;
    QToolButton* SpeedButton6 = nullptr;   // page break

    bool m_syncing = false;                // the toolbar is being set from the caret
    QString m_lastFontName;
    QString m_lastSizeText;
    QImage m_background;
    QByteArray m_backgroundBytes;
    QString m_backgroundName;
    RichDocPage m_page;
};
