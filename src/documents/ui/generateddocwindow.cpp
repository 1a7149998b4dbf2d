/*
 * Builds the dialog shared by the generated-document windows and runs it: RunGeneratedDoc calls
 * ReadyData, which loads the record through the subclass and then the stored file, and only after
 * that shows the dialog modally. Generating reads the record again, lets the user pick a template
 * for the record's lot type and document kind, and fills the template's placeholders with the
 * subclass's tokens. Saving writes the editor's document and closes the dialog with accept, while
 * the close button rejects. Printing directly or from the shared preview updates the status line
 * and calls the subclass's AfterPrinted hook.
 */
#include "generateddocwindow.h"

#include "docprinting.h"
#include "generateddoc.h"
#include "messages.h"
#include "richdoceditor.h"
#include "taborder.h"
#include "uDM.h"
#include "uPreviewDoc.h"
#include "uWordModel.h"

#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TfrmGeneratedDoc::TfrmGeneratedDoc(TDocKind kind, int id, bool autoGenerate, const TWindowText& text,
                                   QWidget* parent)
    : QDialog(parent), m_kind(kind), m_id(id), m_auto(autoGenerate), m_previewKind(text.previewKind)
{
    setWindowTitle(text.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    resize(900, 700);

    m_top = new QHBoxLayout;
    m_group = new QGroupBox(text.group, this);
    m_group->setObjectName(QStringLiteral("GroupBox1"));
    auto* groupLayout = new QVBoxLayout(m_group);
    m_editor = new RichDocEditor(RichDocEditor::Kind::Document, m_group);
    m_editor->setObjectName(QStringLiteral("RichDocEditor1"));
    groupLayout->addWidget(m_editor);
    // The generate button is a child of the editor and sits on the editor's own toolbar, not in
    // the bottom strip.
    sbAutoProduct = new QToolButton(m_editor);
    sbAutoProduct->setObjectName(QStringLiteral("sbAutoProduct"));
    sbAutoProduct->setText(text.generate);
    sbAutoProduct->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_editor->toolbar()->addWidget(sbAutoProduct);

    auto* bottom = new QHBoxLayout;
    lblPrinted = new QLabel(this);
    lblPrinted->setObjectName(QStringLiteral("lblPrinted"));
    bottom->addWidget(lblPrinted);
    bottom->addStretch(1);
    // autoDefault is turned off so that none of these buttons becomes the dialog's default, which
    // Enter would press.
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        bottom->addWidget(b);
        return b;
    };
    cmdPrint = button("cmdPrint", QStringLiteral("打印预览"));
    Button2 = button("Button2", QStringLiteral("打印"));
    cmdSave = button("cmdSave", QStringLiteral("保存(&S)"));
    cmdCLose = button("cmdCLose", text.close);

    // Column 1 stretches, so each name box added by addNameRow takes all the width that its label
    // leaves.
    m_names = new QGridLayout;
    m_names->setColumnStretch(1, 1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(m_top);
    root->addLayout(m_names);
    // Stretch 1 gives the editor group all the extra height when the window grows.
    root->addWidget(m_group, 1);
    root->addLayout(bottom);

    connect(sbAutoProduct, &QToolButton::clicked, this, [this] { sbAutoProductClick(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // SaveData closes the dialog on success, so this button also ends exec.
    connect(cmdSave, &QPushButton::clicked, this, [this] { SaveData(); });
    connect(cmdCLose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGeneratedDoc::addNameRow(const QString& label, QWidget* box)
{
    // Each call puts its label and box on a new row below the ones already added.
    const int row = m_names->rowCount();
    m_names->addWidget(new QLabel(label, this), row, 0);
    m_names->addWidget(box, row, 1);
}

bool TfrmGeneratedDoc::ReadyData()
{
    // When LoadRecord fails, false is returned and RunGeneratedDoc never shows the window.
    if (!LoadRecord())
        return false;
    // With no stored document the editor stays empty and awaits generation.
    if (GeneratedDoc::Exists(m_kind, m_id)) {
        RichDoc doc;
        QString detail;
        const RichDocStatus status = GeneratedDoc::Load(m_kind, m_id, doc, &detail);
        if (status != RichDocStatus::Ok) {
            // Shown as an empty document; the file stays until the user agrees to save over it.
            ShowMessageDetailed(MsgKind::Warning, RichDocIO::StatusMessage(status),
                                GeneratedDoc::FileName(m_kind, m_id) + u'\n' + detail, this);
            m_unreadable = true;
        }
        m_editor->SetDoc(doc);
    }
    // The toolbar is synced whether or not a document was loaded.
    m_editor->SyncToolbar();
    return true;
}

void TfrmGeneratedDoc::showEvent(QShowEvent* event)
{
    // The tab order and the starting focus are set only on the first show, once the subclass has
    // added its boxes.
    if (!m_shownOnce) {
        // The member's boxes are in by now. The window still opens in the page, as it always has.
        TabOrderFollowsLayout(this);
        if (!focusWidget())
            m_editor->textEdit()->setFocus();
    }
    // The base class handles every show; the rest of this method runs only the first time.
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Once the window is up, so that the template list or a message comes on top of it.
    if (GeneratedDoc::GeneratesOnOpen(m_kind, m_id, m_auto))
        QTimer::singleShot(0, this, [this] { sbAutoProductClick(); });
}

void TfrmGeneratedDoc::sbAutoProductClick()
{
    if (!CanGenerate())
        return;
    // The record is read before the pick: the lot type the pick needs comes from it, and a
    // failed read leaves the editor as it was.
    if (!RefreshRecord()) {
        ShowError(Msg::ReadDbError, this);
        return;
    }
    int templateId = -1;
    // When SelectWordModel returns false, the generation stops and the editor keeps its document;
    // otherwise templateId holds the chosen template.
    if (!SelectWordModel(LotType(), int(m_kind), templateId, this))
        return;
    const Result<RichDoc> tpl = WordModelStore::ReadDocument(*DM, templateId);
    if (!tpl) {
        ShowMessageDetailed(MsgKind::Error, Msg::ReadDbError, tpl.error(), this);
        return;
    }
    // Tokens may ask the user for values, so it is called only after a template has been read
    // successfully.
    m_editor->SetDoc(GeneratedDoc::Fill(*tpl, Tokens()));
    m_editor->setModified(true);   // generated, not yet stored
    m_editor->SyncToolbar();
}

bool TfrmGeneratedDoc::SaveData()
{
    // A stored file that could not be read is overwritten only after the user says yes; a no
    // returns false and writes nothing.
    if (m_unreadable && !AskYesNoWarning(RichDocIO::UnreadableReplaceQuestion, this, true))
        return false;
    const Status written = GeneratedDoc::Save(m_kind, m_id, m_editor->Doc());
    if (!written) {
        ShowMessageDetailed(MsgKind::Error, Msg::TempFileError, written.error(), this);
        return false;
    }
    // These steps run only after a successful write: the modified flag is cleared, the unreadable
    // state ends, Saved becomes true and accept ends exec.
    m_editor->setModified(false);
    m_unreadable = false;
    m_saved = true;
    accept();
    return true;
}

void TfrmGeneratedDoc::cmdPrintClick()
{
    // The preview is one window for the whole program: listen to it only while it shows ours.
    const QMetaObject::Connection c =
        connect(frmPreviewDoc(), &TfrmPreviewDoc::printed, this, [this] { Printed(); });
    ShowDocPreview(this, m_previewKind, m_editor, JobName());
    disconnect(c);
}

QString TfrmGeneratedDoc::JobName() const
{
    // For example, kind SaleEnsure with code " 2026-0001 " gives "成交确认书 2026-0001", and an empty
    // code gives the title alone. value() gives an empty title for a kind outside the list.
    const QString title = WordModelStore::UseTypeNames().value(int(m_kind));
    const QString code = JobCode().trimmed();
    return code.isEmpty() ? title : title + u' ' + code;
}

void TfrmGeneratedDoc::Button2Click()
{
    // The status line and AfterPrinted are updated only when PrintDoc reports success.
    if (PrintDoc(this, m_editor, JobName()))
        Printed();
}

void TfrmGeneratedDoc::Printed()
{
    // "打印" goes to the printer without a dialog: the operator sees here where the job went.
    lblPrinted->setText(PrintHandedOverMessage.arg(JobName(), frmPreviewDoc()->PrintedOn));
    AfterPrinted();
}

bool RunGeneratedDoc(TfrmGeneratedDoc& window)
{
    // When loading fails, false is returned without the window ever being shown.
    if (!window.ReadyData())
        return false;
    window.exec();
    return true;
}
