/*
 * Runs the lot picture dialog. ReadyData shows the stored file, a pick or a double click on the
 * name box loads another picture into the preview and m_source, and cmdOKClick copies a changed
 * picture into the attachment store under a new name and queues the old file for deletion.
 * EditResFJ runs the dialog modally and copies the name, file name and main mark back only when
 * Confirmed is true. In read-only mode the pick and confirm paths return at once, so nothing
 * reaches the store.
 */
#include "uResFJ.h"

#include "lotpicture.h"
#include "messages.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

const QString MsgNotAPicture = QStringLiteral("选定的文件可能不是完整的图片文件，不能打开查看！");

// An empty string comes back when the user cancels, and sbPickClick takes that as no choice.
QString ChoosePictureFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("选择资源附件图片"), QString(),
        QStringLiteral("All (*.jpg *.jpeg *.JPG *.JPEG);;JPEG Image File (*.jpg *.JPG);;JPEG Image File (*.jpeg *.JPEG)"));
}

// The format is decided from the file's bytes rather than its extension, so a renamed non-picture
// reads as a null image, which callers treat as not a picture.
QImage ReadPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace

TfrmResFJ::TfrmResFJ(int id, const QString& fjName, const QString& fileName, bool asMainMap, TAttachmentStore& files,
                     bool readOnly, QWidget* parent)
    : QDialog(parent), m_files(files), m_id(id), m_readOnly(readOnly), m_fjName(fjName), m_fileName(fileName),
      m_asMain(asMainMap)
{
    setWindowTitle(QStringLiteral("新增/修改拍品附件"));
    ChooseFile = ChoosePictureFile;

    EditPath = new QLineEdit(this);
    EditPath->installEventFilter(this);
    sbPick = new QPushButton(QStringLiteral("..."), this);
    chkAsMainMap = new QCheckBox(QStringLiteral("作为竞价显示主图(显示于竞价模板中的图片框位置)"), this);
    PanelPIC = new QFrame(this);
    PanelPIC->setFrameShape(QFrame::NoFrame);
    PanelPIC->setFixedSize(PicturePanelSize);
    PanelPIC->setToolTip(QStringLiteral("附件图片"));
    Image1 = new QLabel(PanelPIC);
    Image1->setScaledContents(true);
    Image1->hide();
    cmdOK = new QPushButton(QStringLiteral("确认(&E)"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    // With autoDefault off, no button becomes the default that Enter in the name box would press.
    for (QPushButton* b : {sbPick, cmdOK, cmdCancel})
        b->setAutoDefault(false);
    const QList<QPair<QWidget*, const char*>> names = {{EditPath, "EditPath"},   {sbPick, "sbPick"},
                                                       {chkAsMainMap, "chkAsMainMap"}, {PanelPIC, "PanelPIC"},
                                                       {Image1, "Image1"},       {cmdOK, "cmdOK"},
                                                       {cmdCancel, "cmdCancel"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QLatin1String(name));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("附件名称"), this));
    top->addWidget(EditPath, 1);
    top->addWidget(sbPick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(chkAsMainMap);
    v->addWidget(PanelPIC, 0, Qt::AlignCenter);
    v->addLayout(buttons);

    connect(sbPick, &QPushButton::clicked, this, &TfrmResFJ::sbPickClick);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmResFJ::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (m_readOnly) {
        EditPath->setReadOnly(true);
        sbPick->setEnabled(false);
        chkAsMainMap->setEnabled(false);
        cmdOK->hide();
    }
}

void TfrmResFJ::ReadyData()
{
    EditPath->setText(m_fjName);
    chkAsMainMap->setChecked(m_asMain);
    // A new attachment with no file yet has nothing to look up or preview.
    if (m_id == -1 && m_fileName.isEmpty())
        return;
    // m_source starts as the stored path, so confirming without a new pick makes cmdOKClick find
    // it equal to the stored file and copy nothing. If the lookup comes back empty, confirm asks
    // for a picture instead.
    m_source = m_files.FindStored(m_fileName);
    const QImage image = m_source.isEmpty() ? QImage() : ReadPicture(m_source);
    // A stored file that cannot be read still opens, with nothing to preview.
    if (image.isNull())
        qWarning() << "cannot show the stored picture" << m_fileName;
    ShowPicture(image);
}

void TfrmResFJ::ShowPicture(const QImage& image)
{
    if (image.isNull()) {
        Image1->clear();
        Image1->hide();
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(image));
    // FitPicture sets the label's rectangle inside the fixed-size panel, and setScaledContents
    // stretches the pixmap to fill it.
    Image1->setGeometry(FitPicture(PanelPIC->size(), image.size()));
    Image1->show();
}

QRect TfrmResFJ::PictureRect() const
{
    return Image1->isHidden() ? QRect() : Image1->geometry();
}

bool TfrmResFJ::ChoosePicture(const QString& path)
{
    // A failed read leaves the earlier preview, m_source and name as they were.
    const QImage image = ReadPicture(path);
    if (image.isNull()) {
        ShowWarning(MsgNotAPicture, this);
        return false;
    }
    ShowPicture(image);
    m_source = path;
    // A fresh pick overwrites any name typed before.
    EditPath->setText(NameFromFileName(path));
    return true;
}

void TfrmResFJ::sbPickClick()
{
    if (m_readOnly)
        return;
    const QString chosen = ChooseFile ? ChooseFile(this) : QString();
    if (!chosen.isEmpty())
        ChoosePicture(chosen);
}

void TfrmResFJ::cmdOKClick()
{
    if (m_readOnly)
        return;
    if (m_source.isEmpty()) {
        ShowWarning(QStringLiteral("请选择附件图片！"), this);
        return;
    }
    if (EditPath->text().isEmpty()) {
        ShowWarning(QStringLiteral("请输入附件名称。"), this);
        EditPath->setFocus();
        return;
    }
    const QString stored = m_fileName.isEmpty() ? QString() : m_files.FindStored(m_fileName);
    // Example: editing "a.jpg" without a new pick keeps m_source equal to its stored path, so only
    // the name and mark change. Picking file Q makes m_source differ, so Q's JPEG bytes are added,
    // "a.jpg" is queued for deletion and m_fileName becomes the new name.
    if (m_source != stored) {
        // A new picture never replaces the stored file: it comes in under a name of its own and
        // the old one goes only when the lot is saved.
        Result<QByteArray> jpeg = JpegBytesOf(m_source);
        // A failed JPEG read is folded into the same Result as a failed store. Either way one
        // message is shown, the dialog stays open and m_fileName is unchanged.
        Result<QString> name = jpeg ? m_files.AddBytes(*jpeg, QStringLiteral("JPG"))
                                    : Result<QString>(Fail(jpeg.error()));
        if (!name) {
            qWarning() << "storing the picture failed:" << m_source << name.error();
            ShowError(QStringLiteral("从您选择的位置复制文件发生错误！"), this);
            return;
        }
        if (!m_fileName.isEmpty())
            m_files.QueueDelete(m_fileName);
        m_fileName = *name;
        m_source = m_files.PathOf(m_fileName);
    }
    m_fjName = EditPath->text();
    m_asMain = chkAsMainMap->isChecked();
    m_confirmed = true;
    accept();
}

bool TfrmResFJ::eventFilter(QObject* watched, QEvent* event)
{
    // The double click is consumed, so the line edit does not also act on it.
    if (watched == EditPath && event->type() == QEvent::MouseButtonDblClick) {
        sbPickClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool EditResFJ(int id, QString& fjName, QString& fileName, bool& asMainMap, TAttachmentStore& files, QWidget* parent,
               bool readOnly)
{
    // The store is written to only in cmdOKClick, right before accept, so a cancelled dialog
    // leaves both the store and the caller's values untouched.
    TfrmResFJ dlg(id, fjName, fileName, asMainMap, files, readOnly, parent);
    dlg.ReadyData();
    dlg.exec();
    if (!dlg.Confirmed())
        return false;
    fjName = dlg.FJName();
    fileName = dlg.FileName();
    asMainMap = dlg.AsMainMap();
    return true;
}
