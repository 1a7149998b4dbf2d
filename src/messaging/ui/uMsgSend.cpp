/*
 * Builds and runs the bulk email window: SMTP settings boxes, a target address list, subject and
 * body, and the buttons that fill the list and start or stop a run. The list is filled from the
 * data module by recipient kind or from a text file chosen through the hooks, and each fill
 * replaces the whole list. Pressing send checks the inputs, saves the boxes to the settings,
 * copies the list and text into a run and hands it to the mail sender. The sender's progress and
 * finish signals move the list selection, set the status line and re-enable the controls. Closing
 * stops the run; a window still sending hides at once and deletes itself only when the finish
 * signal arrives.
 */
#include "uMsgSend.h"

#include "messages.h"
#include "messaginghooks.h"
#include "uDM.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and hands the widget back, so each widget is built, named and stored in one
// expression.
template <class T>
T* Named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

}  // namespace

TfrmMsgSend::TfrmMsgSend(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    // Turned off again in closeEvent while a run is still going, so the window outlives its close
    // until the sender finishes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("邮件群发管理"));

    auto* config = new QGroupBox(QStringLiteral("配置"));
    auto* form = new QFormLayout(config);
    le_smtp = Named(new QLineEdit, "le_smtp");
    le_port = Named(new QLineEdit, "le_port");
    le_user = Named(new QLineEdit, "le_user");
    le_pass = Named(new QLineEdit, "le_pass");
    le_pass->setEchoMode(QLineEdit::Password);
    le_email = Named(new QLineEdit, "le_email");
    cb_authentication = Named(new QCheckBox(QStringLiteral("是否服务器验证")), "cb_authentication");
    form->addRow(QStringLiteral("SMTP："), le_smtp);
    form->addRow(QStringLiteral("端口："), le_port);
    form->addRow(QStringLiteral("SMTP用户名："), le_user);
    form->addRow(QStringLiteral("SMTP密码："), le_pass);
    form->addRow(QStringLiteral("发送者(回复地址)："), le_email);
    form->addRow(QString(), cb_authentication);

    auto* targets = new QGroupBox(QStringLiteral("发送目标联系人"));
    auto* tl = new QVBoxLayout(targets);
    ListBox1 = Named(new QListWidget, "ListBox1");
    ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    N1 = Named(new QAction(QStringLiteral("导入邮件地址"), ListBox1), "N1");
    N2 = Named(new QAction(QStringLiteral("清除邮件地址列表"), ListBox1), "N2");
    ListBox1->addAction(N1);
    ListBox1->addAction(N2);
    tl->addWidget(ListBox1);

    auto* mail = new QGroupBox(QStringLiteral("邮件"));
    auto* ml = new QFormLayout(mail);
    le_title = Named(new QLineEdit, "le_title");
    me_content = Named(new QPlainTextEdit, "me_content");
    me_content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ml->addRow(QStringLiteral("标题："), le_title);
    ml->addRow(QStringLiteral("内容："), me_content);

    Button1 = Named(new QPushButton(QStringLiteral("公告已报名竞买人")), "Button1");
    Button2 = Named(new QPushButton(QStringLiteral("全部竞买人")), "Button2");
    Button3 = Named(new QPushButton(QStringLiteral("全部提供方")), "Button3");
    Button4 = Named(new QPushButton(QStringLiteral("全部职员")), "Button4");
    Button8 = Named(new QPushButton(QStringLiteral("发送")), "Button8");
    Button7 = Named(new QPushButton(QStringLiteral("中断发送")), "Button7");
    Button10 = Named(new QPushButton(QStringLiteral("退出")), "Button10");
    Button9 = Named(new QPushButton(QStringLiteral("保存参数")), "Button9");
    // Stays hidden: its slot still runs, called from send and from close, so settings are saved
    // without the button.
    Button9->hide();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3, Button4})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {Button8, Button7, Button10, Button9})
        buttons->addWidget(b);
    StatusBar1 = Named(new QLabel(QStringLiteral("就绪...")), "StatusBar1");

    auto* top = new QHBoxLayout;
    top->addWidget(config);
    top->addWidget(targets, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(mail, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(760, 560);

    connect(Button1, &QPushButton::clicked, this, &TfrmMsgSend::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmMsgSend::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmMsgSend::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmMsgSend::Button4Click);
    connect(Button7, &QPushButton::clicked, this, &TfrmMsgSend::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TfrmMsgSend::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TfrmMsgSend::Button9Click);
    // Goes through close rather than a slot of its own, so closeEvent stops the run and saves the
    // settings.
    connect(Button10, &QPushButton::clicked, this, &QWidget::close);
    connect(N1, &QAction::triggered, this, &TfrmMsgSend::ImportClick);
    // Clears the list directly, with no confirmation.
    connect(N2, &QAction::triggered, ListBox1, &QListWidget::clear);
    connect(&m_sender, &TMailSender::Progress, this, &TfrmMsgSend::Progress);
    connect(&m_sender, &TMailSender::Finished, this, &TfrmMsgSend::Finished);
    // Runs once here, so the boxes show the saved settings before the window appears.
    FormShow();
}

TfrmMsgSend::~TfrmMsgSend() = default;

void TfrmMsgSend::FormShow()
{
    Result<TMailSettings> s = LoadMailSettings();
    // A failed load only logs a warning; the window opens with default settings instead of
    // refusing to open.
    if (!s) {
        qWarning() << "mail settings:" << s.error();
        s = TMailSettings{};
    }
    m_settings = *s;
    le_smtp->setText(s->smtp);
    le_port->setText(s->port);
    le_user->setText(s->user);
    le_pass->setText(s->pass);
    le_email->setText(s->email);
    cb_authentication->setChecked(s->authentication);
}

void TfrmMsgSend::Button9Click()
{
    m_settings.smtp = le_smtp->text();
    m_settings.port = le_port->text();
    m_settings.user = le_user->text();
    m_settings.pass = le_pass->text();
    m_settings.email = le_email->text();
    m_settings.authentication = cb_authentication->isChecked();
    Status saved = SaveMailSettings(m_settings);
    // A failed save is only logged: the run and the close go on.
    if (!saved)
        qWarning() << "mail settings not saved:" << saved.error();
}

void TfrmMsgSend::FillFrom(TRecipients which, int pubId)
{
    // Without the data module nothing happens and the list keeps its entries.
    if (!DM)
        return;
    Result<QStringList> addresses = RecipientEmails(*DM, which, pubId);
    // On a failed query the old list stays; only a successful one replaces it.
    if (!addresses) {
        qWarning() << "mail addresses:" << addresses.error();
        return;
    }
    ListBox1->clear();
    ListBox1->addItems(*addresses);
}

void TfrmMsgSend::Button1Click()
{
    // The list changes only when the picker returns true; a cancelled picker leaves it as it was.
    int pubId = -1;
    if (MessagingHooks::SelectPub(this, pubId))
        FillFrom(TRecipients::Registrants, pubId);
}

void TfrmMsgSend::Button2Click() { FillFrom(TRecipients::AllLinkers); }

void TfrmMsgSend::Button3Click() { FillFrom(TRecipients::AllParties); }

void TfrmMsgSend::Button4Click() { FillFrom(TRecipients::Employees); }

void TfrmMsgSend::ImportClick()
{
    const QString file = MessagingHooks::ChooseTextFile(this, QStringLiteral("选择邮件地址文本文件"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    Result<QStringList> lines = ReadRecipientFile(file);
    if (!lines) {
        qWarning() << "address file:" << lines.error();
        return;
    }
    ListBox1->clear();
    ListBox1->addItems(*lines);
}

void TfrmMsgSend::SetRunning(bool running)
{
    // The list and the send button stay as they are until the run ends.
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button8})
        b->setEnabled(!running);
    N1->setEnabled(!running);
    N2->setEnabled(!running);
}

void TfrmMsgSend::Button8Click()
{
    // A second press during a run does nothing.
    if (Sending())
        return;
    if (ListBox1->count() == 0) {
        ShowWarning(QStringLiteral("发送列表为空，群发失败！"), this);
        return;
    }
    // Content of only spaces and line breaks counts as empty.
    if (me_content->toPlainText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("输入邮件内容！"), this);
        return;
    }
    if (!IsMailAddress(le_email->text().trimmed())) {
        ShowWarning(MsgBadSender, this);
        return;
    }
    // Copies the boxes into m_settings first, so the run uses what is on screen even when it
    // differs from the saved file.
    Button9Click();  // the run uses what the boxes show
    TMailRun run;
    run.settings = m_settings;
    for (int i = 0; i < ListBox1->count(); ++i)
        run.addresses.append(ListBox1->item(i)->text());
    run.subject = le_title->text();
    // The body goes to the run as lines, one per "\n".
    run.body = me_content->toPlainText().split(u'\n');
    SetRunning(true);
    m_sender.Start(run);
}

void TfrmMsgSend::Button7Click() { m_sender.Stop(); }

void TfrmMsgSend::Progress(int index, int last, const QString& address)
{
    // Moves the selection to the address being sent; the status reads e.g. "(3/10) a@b" for index
    // 3 of last 10.
    ListBox1->setCurrentRow(index);
    StatusBar1->setText(QStringLiteral("正在发送... (%1/%2) %3").arg(index).arg(last).arg(address));
}

void TfrmMsgSend::Finished(const TMailOutcome& outcome)
{
    // Waits for the sender before anything else, so the window is not freed while the sender is
    // still running.
    m_sender.Wait();
    if (m_closing) {
        // Delete on close was turned off when the window closed mid-run, so it is freed here
        // instead, and no controls or dialogs are touched.
        deleteLater();
        return;
    }
    SetRunning(false);
    if (outcome.completed)
        StatusBar1->setText(QStringLiteral("发送完成..."));
    if (!outcome.error.isEmpty())
        ShowError(outcome.error, this);
    if (!outcome.skipped.isEmpty()) {
        QStringList shown;
        for (const QString& a : outcome.skipped)
            shown.append(a.trimmed().isEmpty() ? QStringLiteral("(空)") : a);
        ShowWarning(QStringLiteral("以下邮件地址无效，未发送：\n") + shown.join(u'\n'), this);
    }
    // Sent only when the window stays open; a closing window returns before it.
    Q_EMIT RunEnded();
}

void TfrmMsgSend::closeEvent(QCloseEvent* e)
{
    // The run ends as if "中断发送" had been pressed. The window goes out of sight at once and is
    // freed when the worker has ended, so the console never waits on a slow server.
    m_sender.Stop();
    // Settings are saved on every close, sent or not.
    Button9Click();
    if (Sending()) {
        // Delete on close is turned off so Finished can still reach this object; m_closing makes
        // Finished free it.
        m_closing = true;
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    QWidget::closeEvent(e);
}

bool ShowMsgSend(QWidget* parent)
{
    // The window is modeless and frees itself on close; the function always returns true.
    auto* w = new TfrmMsgSend(parent);
    w->show();
    return true;
}
