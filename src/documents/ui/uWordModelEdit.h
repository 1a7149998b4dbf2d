#pragma once
// The document template editor "新增/修改文档模板": a template's name, lot type, kind and state,
// and its document, into which the "P" menu inserts placeholders.

#include "recordeditor.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class RichDocEditor;

class TfrmWordModelEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmWordModelEdit(int id, QWidget* parent = nullptr);

    // False (after its message) when the row cannot be read. Stored content that cannot be read
    // as a document opens as an empty one, with its message, so the template can still be
    // renamed, disabled or given new content; SaveData then replaces it only when the user agrees.
    bool ReadyData() override;
    bool SaveData() override;

    // Puts "[<name>]" at the caret, in the text style there, over any selection.
    void InsertPlaceholder(const QString& name);

private:
    bool m_unreadable = false;   // the stored content could not be read; saving replaces it
    void BuildMenu();
    void ChooseAttribute();
    void PrintPreview();

    QLineEdit* EditModelName = nullptr;
    QComboBox* cmbResType = nullptr;
    QComboBox* cmbUseType = nullptr;
    QComboBox* cmbNowUse = nullptr;
    RichDocEditor* m_editor = nullptr;
    QToolButton* sbInsert = nullptr;   // "P"
    QMenu* PopupMenu1 = nullptr;
    QAction* m_attrAction = nullptr;   // "扩展参数"
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdOutWord = nullptr;
};

// Edits template `id` (-1 for a new one); true when it was saved.
bool EditWordModel(int id, QWidget* parent = nullptr);
