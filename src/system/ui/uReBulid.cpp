/*
 * Builds the system rebuild window: a read-only warning text, two check boxes for business and
 * basic data, and a rebuild button. The button's click runs Rebuild::ExecAllSQL on the data module
 * and then ends the program. The check boxes are linked so that basic data is only ticked together
 * with business data. A failed rebuild is logged, shown with its detail, and leaves the window
 * open.
 */
#include "uReBulid.h"

#include "endprogram.h"
#include "messages.h"
#include "rebuild.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

TfrmReBulid::TfrmReBulid(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("系统重建"));
    auto* group = new QGroupBox(QStringLiteral("警告！！！"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    Memo1 = new QPlainTextEdit(group);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("    系统重建将会将系统中所有信息清除，本功能仅用\n"
                                       "于对期初测试、熟悉系统所产生的测试数据的清除。\n"
                                       "    在执行本功能之前，建议首先在服务端备份数据库\n"
                                       "。若由于没有备份数据而造成损失，开发商概不负责。"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Memo1);

    cmkYW = new QCheckBox(QStringLiteral("清除业务数据"), this);
    cmkYW->setObjectName(QStringLiteral("cmkYW"));
    chkJB = new QCheckBox(QStringLiteral("清除基本信息"), this);
    chkJB->setObjectName(QStringLiteral("chkJB"));
    cmdSH = new QPushButton(QStringLiteral("系统重建"), this);
    cmdSH->setObjectName(QStringLiteral("cmdSH"));
    cmdClose = new QPushButton(QStringLiteral("取消(&X)"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(cmkYW);
    boxes->addWidget(chkJB);
    boxes->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSH);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Basic data is never cleared without the business data.
    connect(chkJB, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            cmkYW->setChecked(true);
    });
    // This mirrors the rule above: unticking business data unticks basic data, so chkJB never
    // stays ticked on its own.
    connect(cmkYW, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            chkJB->setChecked(false);
    });
    connect(cmdSH, &QPushButton::clicked, this, &TfrmReBulid::cmdSHClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReBulid::cmdSHClick()
{
    // With neither box ticked, nothing is done beyond a warning.
    if (!cmkYW->isChecked() && !chkJB->isChecked()) {
        ShowWarning(QStringLiteral("至少需要选择一项清除项目！"), this);
        return;
    }
    if (!AskYesNoWarning(QStringLiteral("系统重建将清除所有选定的数据，请确认您已经备份了数据库，是否继续？"), this))
        return;
    // Only the basic-data flag is passed on. Reaching this line means cmkYW is ticked, because the
    // toggled handlers tie chkJB to it. A missing DM is turned into a failed Status, so it takes
    // the same error path as a failed rebuild.
    const Status done = DM ? Rebuild::ExecAllSQL(*DM, chkJB->isChecked(), AppPath)
                           : Status(Fail(QStringLiteral("no database")));
    if (!done) {
        qWarning() << "rebuild failed:" << done.error();
        ShowMessageDetailed(MsgKind::Error, MsgRebuildFailed, done.error(), this);
        return;
    }
    ShowInfo(MsgRebuildDone, this);
    // The program ends only after a successful rebuild and after the user has closed the success
    // message.
    EndProgram(0);
}

bool RebuildSystem(QWidget* parent)
{
    TfrmReBulid frm(parent);
    // The result of exec is ignored: the function reports true whether the user rebuilt or
    // cancelled.
    frm.exec();
    return true;
}
