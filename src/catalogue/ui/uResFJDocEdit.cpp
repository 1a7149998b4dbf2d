/*
 * Edits a lot's rich-text document attachment. ReadyData loads the stored file into the
 * RichDocEditor, or makes a file name for a new document. The extra toolbar button sets a
 * background and the context-menu entry inserts a picture, both through ChooseFile. cmdSaveClick
 * writes the document as bytes into the attachment store and queues the previous file when the
 * stored name differs. m_saved and m_fileName are left for EditResFJDoc to hand back. m_openedAt
 * is taken once at construction and passed to both NewName and AddBytes.
 */
#include "uResFJDocEdit.h"

#include "apppaths.h"
#include "messages.h"
#include "richdoc.h"
#include "richdoceditor.h"
#include "taborder.h"
#include "uPreviewDoc.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

TfrmResFJDocEdit::TfrmResFJDocEdit(int id, const QString& fjName, const QString& fileName, TAttachmentStore& files,
                                   QWidget* parent)
    : QDialog(parent), m_files(files), m_id(id), m_fjName(fjName), m_fileName(fileName),
      m_openedAt(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("frmResFJDocEdit"));
    setWindowTitle(QStringLiteral("拍品文档附件编辑"));
    resize(1000, 641);
    // ChooseFile starts as the real file dialog and is read on each call, so it can be replaced
    // after construction.
    ChooseFile = [](QWidget* owner, const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(owner, title, folder, filter);
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("附件名称"), this));
    EditPath = new QLineEdit(this);
    EditPath->setObjectName(QStringLiteral("EditPath"));
    top->addWidget(EditPath, 1);
    layout->addLayout(top);

    auto* box = new QGroupBox(QStringLiteral("附件文档内容："), this);
    auto* boxLayout = new QVBoxLayout(box);
    m_editor = new RichDocEditor(RichDocEditor::Kind::Attachment, box);
    m_editor->setObjectName(QStringLiteral("RichDocEditor"));
    boxLayout->addWidget(m_editor);
    layout->addWidget(box, 1);

    SpeedButton1 = new QToolButton(m_editor);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("设置背景图"));
    SpeedButton1->setText(QStringLiteral("背景"));
    SpeedButton1->setAutoRaise(true);
    // The background button goes just before the toolbar's last item instead of after it.
    m_editor->toolbar()->insertWidget(m_editor->toolbar()->count() - 1, SpeedButton1);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmResFJDocEdit::SpeedButton1Click);

    auto* insertPicture = new QAction(QStringLiteral("插入图片"), m_editor->popupMenu());
    insertPicture->setObjectName(QStringLiteral("N1"));
    // The picture entry is placed ahead of the editor's table entry in its context menu.
    m_editor->popupMenu()->insertAction(m_editor->tableMenuAction(), insertPicture);
    connect(insertPicture, &QAction::triggered, this, &TfrmResFJDocEdit::N1Click);

    auto* bottom = new QHBoxLayout;
    // Each bottom button is made without autoDefault, so Enter typed in the page or name box
    // presses none of them.
    auto button = [this, bottom](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        bottom->addWidget(b);
    };
    button(cmdPrint, "cmdPrint", QStringLiteral("打印"));
    button(cmdOutWord, "cmdOutWord", QStringLiteral("导出为Doc"));
    bottom->addStretch(1);
    button(cmdSave, "cmdSave", QStringLiteral("保存(&S)"));
    button(cmdCancel, "cmdCancel", QStringLiteral("取消(&X)"));
    layout->addLayout(bottom);
    // The page comes after the toolbar that acts on it: the font size box sends the focus into
    // the page, and Tab from the page goes on to the buttons.
    TabOrderFollowsLayout(this);
    // The preview is given the editor itself, so it prints the current content, saved or not.
    connect(cmdPrint, &QPushButton::clicked, this, [this] { ShowDocPreview(this, 10, m_editor); });
    connect(cmdOutWord, &QPushButton::clicked, m_editor, &RichDocEditor::ExportDoc);
    connect(cmdSave, &QPushButton::clicked, this, &TfrmResFJDocEdit::cmdSaveClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmResFJDocEdit::FJName() const
{
    return EditPath->text();
}

bool TfrmResFJDocEdit::ReadyData()
{
    EditPath->setText(m_fjName);
    // A new document gets its file name here, before any save, so EditResFJDoc hands this name
    // back even after a cancel. Nothing is stored until cmdSaveClick.
    if (m_id < 0 && m_fileName.isEmpty()) {
        m_fileName = m_files.NewName(QStringLiteral("RVF"), m_openedAt);
        m_editor->Clear();
        return true;
    }
    const QString path = m_files.FindStored(m_fileName);
    if (path.isEmpty()) {
        // A missing file opens as an empty document without a word; saving writes it anew.
        m_editor->Clear();
        return true;
    }
    RichDoc doc;
    QString detail;
    const RichDocStatus status = RichDocIO::Load(path, doc, &detail);
    if (status != RichDocStatus::Ok) {
        // Saving replaces the file: shown empty, the document would be lost at the next save.
        ShowMessageDetailed(MsgKind::Warning, RichDocIO::NotOpenedMessage(status), path + u'\n' + detail, this);
        return false;
    }
    // Only a document that loaded with an Ok status reaches the editor.
    m_editor->SetDoc(doc);
    return true;
}

void TfrmResFJDocEdit::cmdSaveClick()
{
    if (EditPath->text().isEmpty()) {
        ShowWarning(QStringLiteral("请输入附件名称。"), this);
        return;
    }
    QString error;
    // An empty byte array counts as a write failure, with `error` as its text. Both that and a
    // failed store end in one save-error message and leave the dialog open with m_fileName
    // unchanged.
    const QByteArray bytes = RichDocIO::Write(m_editor->Doc(), &error);
    Result<QString> stored = bytes.isEmpty() ? Result<QString>(Fail(error))
                                             : m_files.AddBytes(bytes, QStringLiteral("RVF"), m_openedAt);
    if (!stored) {
        ShowMessageDetailed(MsgKind::Error, Msg::SaveError, stored.error(), this);
        return;
    }
    // The earlier version goes only once the lot editor's save has gone through.
    if (!m_fileName.isEmpty() && m_fileName.compare(*stored, Qt::CaseInsensitive) != 0)
        m_files.QueueDelete(m_fileName);
    m_fileName = *stored;
    m_saved = true;
    accept();
}

void TfrmResFJDocEdit::N1Click()
{
    // A cancelled dialog gives an empty path and nothing happens. A picture the editor refuses is
    // reported with the reason it gave.
    const QString path = ChooseFile(this, QStringLiteral("插入图片"), QString(),
                                    QStringLiteral("图片文件(*.bmp;*.ico;*.jpg) (*.bmp *.ico *.jpg);;All(*.*) (*)"));
    if (path.isEmpty())
        return;
    QString why;
    if (!m_editor->InsertPictureFile(path, &why))
        showUnreadablePicture(path, why);
}

void TfrmResFJDocEdit::SpeedButton1Click()
{
    // The chooser starts in the application's BasicBackImg folder.
    const QString path = ChooseFile(this, QStringLiteral("选择背景文件"), AppFile(QStringLiteral("BasicBackImg")),
                                    QStringLiteral("JPEG Image File (*.jpg) (*.jpg);;JPEG Image File (*.jpeg) (*.jpeg)"));
    if (path.isEmpty())
        return;
    QFile f(path);
    QString why;
    // A file that cannot be opened and a background the editor rejects share one message. On an
    // open failure `why` stays empty, so only the path is shown.
    if (!f.open(QIODevice::ReadOnly) || !m_editor->SetBackground(f.readAll(), &why))
        showUnreadablePicture(path, why);
}

void TfrmResFJDocEdit::showUnreadablePicture(const QString& path, const QString& why)
{
    QString text = QStringLiteral("不能读取图片文件：") + path;
    if (!why.isEmpty())
        text += u'\n' + why;
    ShowErrorTitled(QStringLiteral("错误"), text, this);
}

bool EditResFJDoc(int id, QString& fjName, QString& fileName, TAttachmentStore& files, QWidget* parent)
{
    TfrmResFJDocEdit w(id, fjName, fileName, files, parent);
    if (!w.ReadyData())
        return false;
    // The dialog is centred on the available area of its screen before exec.
    if (QScreen* s = w.screen())
        w.move(s->availableGeometry().center() - w.rect().center());
    w.exec();
    // Both values are copied back before Saved is read, even after a cancel.
    fjName = w.FJName();
    fileName = w.FileName();
    return w.Saved();
}
