/*
 * Builds the two-page upload wizard: connect to the central database, then send the workstation's
 * data for its local announcements in one step. Unlike the download wizard, it keeps no exchange
 * object between clicks. TOffsiteUpload lives only inside UpLoadData, so every return from it
 * leaves nothing behind. Steps that wait for the central database are followed by
 * closeIfCancelled. A finished upload ends the program.
 */
#include "uYiDiUpLoad.h"

#include "messages.h"
#include "offsiteexchange.h"
#include "uDM.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmYiDiUpLoad::TfrmYiDiUpLoad(QWidget* parent) : TOffsiteWizard(parent)
{
    setWindowTitle(QStringLiteral("异地拍卖数据上传"));

    const auto [test, next, cancel1] = addConnectionPage(QStringLiteral("下一步(上传数据)"));

    auto* upPage = new QWidget;
    upPage->setObjectName(QStringLiteral("TabSheet2"));
    auto* v2 = new QVBoxLayout(upPage);
    v2->addWidget(new QLabel(QStringLiteral("数据上传提示：")));
    lblDown = progressLabel(QStringLiteral("lblDown"));
    v2->addWidget(lblDown);
    v2->addStretch();
    auto* finish = new QPushButton(QStringLiteral("完成"));
    finish->setObjectName(QStringLiteral("Button7"));
    finish->setEnabled(false);
    auto* cancel2 = new QPushButton(QStringLiteral("取消"));
    cancel2->setObjectName(QStringLiteral("Button8"));
    auto* row2 = new QHBoxLayout;
    row2->addStretch();
    row2->addWidget(finish);
    row2->addWidget(cancel2);
    v2->addLayout(row2);
    PageControl1->addWidget(upPage);

    // Only tests the connection; staying on page 1 lets the user fix the settings.
    connect(test, &QPushButton::clicked, this, [this] {
        if (!m_central.Busy())
            LinkTest1();
    });
    // Page 2 is shown before the upload starts, so that its progress texts are visible.
    connect(next, &QPushButton::clicked, this, [this] {
        if (m_central.Busy() || !LinkTest2())
            return;
        PageControl1->setCurrentIndex(1);
        UpLoadData();
    });
    connect(cancel1, &QPushButton::clicked, this, &TfrmYiDiUpLoad::reject);
    connect(cancel2, &QPushButton::clicked, this, &TfrmYiDiUpLoad::reject);

    ReadyPara();
}

// Collects the local announcements, asks the central database whether deals for them already
// exist, and confirms a re-upload before sending. Any failure shows the error and returns false,
// leaving page 2 open.
bool TfrmYiDiUpLoad::UpLoadData()
{
    // Repaints at once because the upload keeps the event loop from running while it works.
    auto say = [this](const QString& text) {
        lblDown->setText(text);
        lblDown->repaint();
    };
    say(QStringLiteral("开始上传数据"));
    TOffsiteUpload upload(*DM, m_central.db());
    Result<QList<qint64>> pubs = upload.LocalAnnouncements();
    if (!pubs) {
        ShowMessageDetailed(MsgKind::Error, QStringLiteral("更新交易详细数据发生错误！"), pubs.error(), this);
        return false;
    }
    // This waits for the central database, so the cancel check comes before the result is read.
    Result<bool> existing = upload.CentralHasDeals(*pubs);
    if (closeIfCancelled())
        return false;
    if (!existing) {
        ShowMessageDetailed(MsgKind::Error, QStringLiteral("更新交易详细数据发生错误！"), existing.error(), this);
        return false;
    }
    // A re-upload resets deals already confirmed centrally. Declining returns to the connection
    // page rather than closing the wizard.
    if (*existing
        && !AskYesNoWarning(QStringLiteral("系统检测到远端数据库中已经存在选择公告的成交记录！\n"
                                           "重新上传将复位已经成交确认的数据！您确认要重新上传吗？"),
                            this)) {
        PageControl1->setCurrentIndex(0);
        return false;
    }
    if (!upload.Upload(*pubs, say)) {
        // After "取消" the wizard closes; the central transaction was not committed.
        if (closeIfCancelled())
            return false;
        ShowMessageDetailed(MsgKind::Error, upload.LastError().message, upload.LastError().detail, this);
        return false;
    }
    ShowInfo(QStringLiteral("数据上传已经完成！"), this);
    endProgram();
    return true;
}

// Modal and on the stack, like the download wizard.
void ShowYiDiUpLoad(QWidget* parent)
{
    TfrmYiDiUpLoad dialog(parent);
    dialog.exec();
}
