/*
 * A small stay-on-top, non-modal chooser that sends the announcement's templates or the current
 * lot's attachments to the audience display. ShowModelForPub keeps at most one instance through
 * g_open: it refreshes and raises an open one, or builds, fills and places a new one. ReadyData
 * reads both lists and starts a 300 ms timer. The timer watches shared values for a close request
 * and for a change of the current lot, and re-reads the attachments when the lot changes. The show
 * buttons and a choice made in either grid push the selected row through ModelPush and show an
 * error box when the push fails.
 */
#include "uModelShowForPub.h"

#include "datagrid.h"
#include "handoff.h"
#include "messages.h"
#include "modelpush.h"
#include "notifier.h"
#include "pubmodelchoice.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QDebug>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// QPointer clears itself when the dialog is deleted on close, so a closed chooser is never reused.
QPointer<TfrmModelShowForPub> g_open;
}

TfrmModelShowForPub::TfrmModelShowForPub(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("显示模板实时显示选择"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(false);

    auto* groupModel = new QGroupBox(QStringLiteral("基本模板"), this);
    gridModel = new DataGrid(groupModel);
    gridModel->setColumns({DataGridColumn(QStringLiteral("UseStep"), QStringLiteral("应用步骤"), 90).codes(ScreenStepNames()),
                           DataGridColumn(QStringLiteral("ModelName"), QStringLiteral("模板名称"), 160)});
    cmdShowModel = new QPushButton(QStringLiteral("显示(&S)[可鼠标双击]"), groupModel);
    auto* lm = new QVBoxLayout(groupModel);
    lm->addWidget(gridModel, 1);
    lm->addWidget(cmdShowModel);

    auto* groupFJ = new QGroupBox(QStringLiteral("图片附件"), this);
    gridFJ = new DataGrid(groupFJ);
    gridFJ->setColumns({DataGridColumn(QStringLiteral("FJName"), QStringLiteral("附件名称"), 200)});
    cmdShowFJ = new QPushButton(QStringLiteral("显示(&S)[可鼠标双击]"), groupFJ);
    cmdClose = new QPushButton(QStringLiteral("关闭(&X)"), groupFJ);
    auto* fb = new QHBoxLayout;
    fb->addWidget(cmdShowFJ);
    fb->addWidget(cmdClose);
    auto* lf = new QVBoxLayout(groupFJ);
    lf->addWidget(gridFJ, 1);
    lf->addLayout(fb);

    auto* h = new QHBoxLayout(this);
    h->addWidget(groupModel, 1);
    h->addWidget(groupFJ, 1);
    resize(560, 300);

    // With auto-default off, Enter in the dialog presses none of the buttons.
    for (QPushButton* b : {cmdShowModel, cmdShowFJ, cmdClose})
        b->setAutoDefault(false);
    const QList<QPair<QWidget*, const char*>> names = {{gridModel, "gridModel"}, {gridFJ, "gridFJ"},
                                                       {cmdShowModel, "cmdShowModel"}, {cmdShowFJ, "cmdShowFJ"},
                                                       {cmdClose, "cmdClose"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QLatin1String(name));

    connect(cmdShowModel, &QPushButton::clicked, this, &TfrmModelShowForPub::cmdShowModelClick);
    connect(gridModel, &DataGrid::chosen, this, &TfrmModelShowForPub::cmdShowModelClick);
    connect(cmdShowFJ, &QPushButton::clicked, this, &TfrmModelShowForPub::cmdShowFJClick);
    connect(gridFJ, &DataGrid::chosen, this, &TfrmModelShowForPub::cmdShowFJClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    connect(&Notifier(), &TNotifier::pubShowCloseRequested, this, &TfrmModelShowForPub::CloseRequested);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    connect(Timer1, &QTimer::timeout, this, &TfrmModelShowForPub::Timer1Timer);
}

bool TfrmModelShowForPub::ReadyData(int pubId, int lotId, int saleNumber, const QString& mainImage)
{
    const Result<TRowSet> models = ModelPush::PubModels(*DM, pubId);
    // Attachments are read only after the templates; otherwise the templates' failure is carried
    // into fj, so the single check below covers both reads.
    const Result<TRowSet> fj = models ? ModelPush::Attachments(*DM, lotId) : Result<TRowSet>(Fail(models.error()));
    if (!fj) {
        qWarning() << "template chooser: lists not read:" << fj.error();
        return false;
    }
    // Members change only after both reads succeed, so a failed refresh leaves an open chooser
    // showing its previous lot.
    m_pubId = pubId;
    m_lotId = lotId;
    m_saleNumber = saleNumber;
    m_mainImage = mainImage;
    // Matching the shared lot here keeps the timer from seeing a change at once and reloading what
    // was just read.
    CurLotID = lotId;
    gridModel->SetRows(models);
    gridFJ->SetRows(fj);
    // Calling start on a running timer restarts its interval.
    Timer1->start();
    return true;
}

void TfrmModelShowForPub::ReadyAttachments()
{
    const Result<TRowSet> fj = ModelPush::Attachments(*DM, m_lotId);
    if (!fj)
        qWarning() << "template chooser: attachments of lot" << m_lotId << "not read:" << fj.error();
    gridFJ->SetRows(fj);
}

void TfrmModelShowForPub::cmdShowModelClick()
{
    // With no current row nothing is pushed and no message is shown.
    const int row = gridModel->currentRow();
    if (row < 0)
        return;
    const int modelId = gridModel->value(row, QStringLiteral("ModelID")).toInt();
    QString error;
    if (!ModelPush::PushTemplate(*DM, modelId, m_pubId, m_lotId, m_saleNumber, m_mainImage, &error)) {
        qWarning() << "template chooser: push failed:" << error;
        ShowError(Handoff::WriteErrorText, this);
    }
}

void TfrmModelShowForPub::cmdShowFJClick()
{
    const int row = gridFJ->currentRow();
    if (row < 0)
        return;
    QString error;
    if (!ModelPush::PushAttachment(gridFJ->value(row, QStringLiteral("FJType")).toInt(),
                                   gridFJ->value(row, QStringLiteral("FileName")).toString(), &error)) {
        qWarning() << "template chooser: attachment push failed:" << error;
        ShowError(Handoff::WriteErrorText, this);
    }
}

void TfrmModelShowForPub::Timer1Timer()
{
    // The close request is checked before the lot, so a closing chooser never reloads.
    if (PubShowCloseReq) {
        CloseRequested();
        return;
    }
    if (CurLotID != m_lotId) {
        // On a lot change only the lot and main image follow the shared values; the announcement
        // and sale number stay as ReadyData set them.
        m_lotId = CurLotID;
        m_mainImage = CurLotMainImage;
        ReadyAttachments();
    }
}

void TfrmModelShowForPub::CloseRequested()
{
    // The request is acknowledged before closing, and closing deletes the dialog.
    Notifier().PubShowCloseTaken();
    Timer1->stop();
    close();
}

bool ShowModelForPub(int pubId, int lotId, int saleNumber, const QString& mainImage, QWidget* parent)
{
    if (g_open) {
        // A reused chooser that cannot refresh keeps its old lists and is neither raised nor
        // activated.
        if (!g_open->ReadyData(pubId, lotId, saleNumber, mainImage))
            return false;
        g_open->raise();
        g_open->activateWindow();
        return true;
    }
    auto* w = new TfrmModelShowForPub(parent);
    if (!w->ReadyData(pubId, lotId, saleNumber, mainImage)) {
        // Deleted directly, since it was never shown and g_open does not point to it yet.
        delete w;
        return false;
    }
    g_open = w;
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Placed at the left edge of the available area and centred vertically; for example, with
        // an area 1040 high and the window 300 high, its top is 370 below the area's top.
        w->move(area.left(), area.top() + (area.height() - w->height()) / 2);
    }
    w->show();
    return true;
}

TfrmModelShowForPub* OpenModelShowForPub()
{
    // Returns nullptr when no chooser is open.
    return g_open.data();
}
