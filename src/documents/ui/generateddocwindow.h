#pragma once
// The frame of the four generated-document windows: a strip of the record's data on top, the
// document in a rich-text editor with the button that picks a template and fills it, and the
// bottom strip with preview, print, save and close. On opening, the stored document is shown;
// an opener that asks for generation gets it when no document has been stored yet.

#include "docdatastore.h"
#include "placeholderfill.h"
#include "wordmodelstore.h"

#include <QDialog>

class QGroupBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class RichDocEditor;

class TfrmGeneratedDoc : public QDialog {
    Q_OBJECT
public:
    // Reads the record and the stored document; false (after its message, if any) when the
    // window has nothing to show. A stored document that cannot be read opens as an empty one,
    // with its message, and is not generated anew on opening; SaveData replaces it only when the
    // user agrees.
    bool ReadyData();
    // Picks a template for the record and fills it into the editor.
    void sbAutoProductClick();
    // Stores the document; true when it was written.
    bool SaveData();
    void cmdPrintClick();   // preview (printing from it counts as printed)
    void Button2Click();    // print directly; the status line names the printer

    bool Saved() const { return m_saved; }
    TDocKind kind() const { return m_kind; }
    int recordId() const { return m_id; }

protected:
    struct TWindowText {
        QString caption;          // window caption
        QString group;            // title of the group around the editor
        QString generate;         // caption of the generation button
        QString close;            // caption of the close button
        int previewKind = 10;     // caller kind of the print preview
    };
    TfrmGeneratedDoc(TDocKind kind, int id, bool autoGenerate, const TWindowText& text, QWidget* parent);

    QHBoxLayout* topStrip() const { return m_top; }
    // A box for a name (a bidder's, a consignor's, a lot's) on a row of its own under the
    // strip, as wide as the window, since a name does not fit beside the other boxes.
    void addNameRow(const QString& label, QWidget* box);
    RichDocEditor* editor() const { return m_editor; }

    // Reads the record for the window; shows "读取数据发生错误！" on failure. False when there
    // is nothing to show.
    virtual bool LoadRecord() = 0;
    // Checks that may stop a generation before anything happens (with their own message).
    virtual bool CanGenerate() { return true; }
    // Reads the record again for a generation; false on a failed read.
    virtual bool RefreshRecord() = 0;
    // The lot type the template is picked for.
    virtual int LotType() const = 0;
    // The placeholder values of the record (may ask the user).
    virtual TDocTokens Tokens() = 0;
    // After the document went to the printer.
    virtual void AfterPrinted() {}
    // The record's number in the print job's name ("成交确认书 2026-0001").
    virtual QString JobCode() const = 0;

public:
    // The print job's name: the document's title and the record's number.
    QString JobName() const;

protected:

    void showEvent(QShowEvent* event) override;

private:
    TDocKind m_kind;
    int m_id;
    bool m_auto;
    bool m_saved = false;
    bool m_unreadable = false;   // the stored file could not be read; saving replaces it
    bool m_shownOnce = false;
    int m_previewKind;
    QGridLayout* m_names = nullptr;
    QHBoxLayout* m_top = nullptr;
    QGroupBox* m_group = nullptr;
    RichDocEditor* m_editor = nullptr;
    QToolButton* sbAutoProduct = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCLose = nullptr;
    QLabel* lblPrinted = nullptr;   // status line: the job handed to the printer
    void Printed();
};

// The opener's part the four documents share: load (false without showing when that fails),
// show modally, and true once the record loaded, whether or not the document was saved.
bool RunGeneratedDoc(TfrmGeneratedDoc& window);
