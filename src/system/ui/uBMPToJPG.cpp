/*
 * A fixed-size dialog for choosing a folder, listing its bitmap files and converting every listed
 * one to JPEG. Button1Click fills the read-only path and the list through ListBmpFiles;
 * Button2Click passes that path and all listed names to ConvertBmpFiles, whose callback reports
 * each index back so the list follows the work. ConvertBMPToJPG shows the dialog modally.
 */
#include "uBMPToJPG.h"

#include "bmpconvert.h"
#include "browsefolder.h"
#include "messages.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmBMPToJPG::TfrmBMPToJPG(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("BMP位图文件批量转换为JPG文件"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* root = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("文件所在目录"), this));
    EditPath = new QLineEdit(this);
    EditPath->setObjectName(QStringLiteral("EditPath"));
    // Only the folder dialog sets the path, so the list always belongs to the folder shown.
    EditPath->setReadOnly(true);
    pathRow->addWidget(EditPath, 1);
    auto* button1 = new QPushButton(QStringLiteral("选择目录"), this);
    button1->setObjectName(QStringLiteral("Button1"));
    // Auto-default off on each button, so Enter does not press whichever button had focus.
    button1->setAutoDefault(false);
    connect(button1, &QPushButton::clicked, this, &TfrmBMPToJPG::Button1Click);
    pathRow->addWidget(button1);
    root->addLayout(pathRow);

    auto* group = new QGroupBox(QStringLiteral("位图文件列举"), this);
    auto* groupLayout = new QVBoxLayout(group);
    ListBox2 = new QListWidget(group);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    groupLayout->addWidget(ListBox2);
    root->addWidget(group, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* button2 = new QPushButton(QStringLiteral("开始转换(&S)"), this);
    button2->setObjectName(QStringLiteral("Button2"));
    button2->setAutoDefault(false);
    connect(button2, &QPushButton::clicked, this, &TfrmBMPToJPG::Button2Click);
    auto* button3 = new QPushButton(QStringLiteral("退出(&X)"), this);
    button3->setObjectName(QStringLiteral("Button3"));
    button3->setAutoDefault(false);
    connect(button3, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(button2);
    buttons->addWidget(button3);
    root->addLayout(buttons);

    setFixedSize(QSize(480, 400));
    // Example: on a 1920x1080 screen the 480x400 dialog lands with its top-left at 720,340.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TfrmBMPToJPG::Button1Click()
{
    QString folder;
    // A cancelled choice leaves the path and the list as they were.
    if (!BrowseForFolder(this, QStringLiteral("选择路径"), folder))
        return;
    EditPath->setText(QDir::fromNativeSeparators(folder));
    ListBox2->clear();
    ListBox2->addItems(ListBmpFiles(EditPath->text()));
}

void TfrmBMPToJPG::Button2Click()
{
    // The names come from the list, not a new scan, so exactly what is shown is converted.
    QStringList names;
    for (int i = 0; i < ListBox2->count(); ++i)
        names.append(ListBox2->item(i)->text());
    ConvertBmpFiles(EditPath->text(), names, [this](int index, bool) {
        // The selected line shows how far the conversion has got.
        ListBox2->setCurrentRow(index);
        // Repaints the moving selection during the work; clicks and keys are held back, so no
        // second run starts and the dialog stays open meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Shown once the loop is over, even when the list was empty.
    ShowInfo(MsgBmpConvertDone, this);
}

bool ConvertBMPToJPG(QWidget* owner)
{
    TfrmBMPToJPG dialog(owner);
    dialog.exec();
    // The dialog's result is not passed on: this always returns true.
    return true;
}
