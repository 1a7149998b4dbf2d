/*
 * Builds the advert settings dialog and feeds the play windows. The chosen folder's pictures are
 * listed through ListAdvertPictures. Either play button passes PlayAdvertShow the folder, the
 * listed names joined by newlines, and the spin box interval. The last folder chosen is read back
 * from AppPath on the first show, and it is saved again after each choice that finds pictures. The
 * folder box is read-only; a double click on it opens the same folder browser as the button.
 */
#include "uShowGG.h"

#include "browsefolder.h"
#include "messages.h"
#include "sharedstate.h"
#include "slideshow.h"
#include "uShowGGFlash.h"

#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtDebug>

TfrmShowGG::TfrmShowGG(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("广告轮播设置"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("指定广告图片存放目录"), this));
    auto* pathRow = new QHBoxLayout;
    EditPath = new QLineEdit(this);
    EditPath->setObjectName(QStringLiteral("EditPath"));
    EditPath->setReadOnly(true);
    EditPath->installEventFilter(this);
    auto* button1 = new QPushButton(QStringLiteral("选择路径"), this);
    button1->setObjectName(QStringLiteral("Button1"));
    // None of the buttons is auto-default, so a focused button is not pressed by Enter.
    button1->setAutoDefault(false);
    connect(button1, &QPushButton::clicked, this, &TfrmShowGG::Button1Click);
    pathRow->addWidget(EditPath, 1);
    pathRow->addWidget(button1);
    root->addLayout(pathRow);

    auto* group = new QGroupBox(QStringLiteral("指定目录下的图片文件"), this);
    auto* groupLayout = new QVBoxLayout(group);
    ListFiles = new QListWidget(group);
    ListFiles->setObjectName(QStringLiteral("ListFiles"));
    groupLayout->addWidget(ListFiles);
    root->addWidget(group, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("播放循环间隔(秒)"), this));
    EditTimeStep = new QSpinBox(this);
    EditTimeStep->setObjectName(QStringLiteral("EditTimeStep"));
    // The range is the same one the play window clamps its interval to.
    EditTimeStep->setRange(AdvertMinSeconds, AdvertMaxSeconds);
    EditTimeStep->setValue(AdvertDefaultSeconds);
    bottom->addWidget(EditTimeStep);
    bottom->addStretch(1);
    const struct {
        const char* name;
        const char* caption;
        int tag;
    } plays[] = {{"Button2", "本屏播放(&P)", 0}, {"cmdEnsure", "大屏播放(&P)", 1}};
    for (const auto& play : plays) {
        auto* b = new QPushButton(QString::fromUtf8(play.caption), this);
        b->setObjectName(QLatin1String(play.name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, tag = play.tag] { PlayClick(tag); });
        bottom->addWidget(b);
    }
    auto* cancel = new QPushButton(QStringLiteral("关闭(&X)"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(cancel);
    root->addLayout(bottom);

    resize(520, 420);
    // The fixed size is the larger of the layout's size hint and 520 x 420 in each direction.
    setFixedSize(sizeHint().expandedTo(QSize(520, 420)));
}

void TfrmShowGG::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_shown makes the last folder load only on the first show. Because searchpath only appends,
    // a second show would otherwise list the same pictures twice.
    if (m_shown)
        return;
    m_shown = true;
    const QString last = ReadLastAdvertFolder(AppPath);
    if (!last.isEmpty()) {
        EditPath->setText(last);
        searchpath(last);
    }
}

bool TfrmShowGG::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditPath && event->type() == QEvent::MouseButtonDblClick) {
        Button1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmShowGG::searchpath(const QString& folder)
{
    // Already in the list's alphabetical order.
    ListFiles->addItems(ListAdvertPictures(folder));
}

void TfrmShowGG::Button1Click()
{
    QString folder;
    if (!BrowseForFolder(this, QStringLiteral("选择图片文件所在路径"), folder))
        return;
    // The folder gets a trailing separator here. The list is cleared first because searchpath only
    // appends.
    EditPath->setText(WithTrailingSeparator(folder));
    ListFiles->clear();
    searchpath(EditPath->text());
    // A folder without pictures stays in the box but is not saved as the last folder.
    if (ListFiles->count() == 0) {
        ShowInfo(MsgNoAdvertPictures, this);
        return;
    }
    QString error;
    if (!SaveLastAdvertFolder(AppPath, EditPath->text(), &error))
        qWarning() << "cannot remember the advert folder:" << error;
}

void TfrmShowGG::PlayClick(int screenChoice)
{
    if (EditPath->text().isEmpty()) {
        ShowInfo(MsgNoAdvertFolder, this);
        return;
    }
    if (ListFiles->count() == 0) {
        ShowInfo(MsgNoAdvertFiles, this);
        return;
    }
    // The names are taken from the list itself, in its order, and joined into one
    // newline-separated string that PlayAdvertShow splits again.
    QStringList names;
    for (int i = 0; i < ListFiles->count(); ++i)
        names.append(ListFiles->item(i)->text());
    PlayAdvertShow(screenChoice, EditTimeStep->value(), EditPath->text(), names.join(u'\n'), this);
}

bool SetupAdvertShow(QWidget* owner)
{
    TfrmShowGG dialog(owner);
    // Modal for the console only: the play windows it opens must still take their closing click.
    dialog.setWindowModality(Qt::WindowModal);
    // exec returns when this dialog closes; the play windows have no parent and stay open after
    // it.
    dialog.exec();
    return true;
}
