/*
 * Builds the bulk SMS window and connects it to a TSmsSender, which owns the target list, the
 * batches, the unsure numbers and the balance. Numbers enter through SetTargets from the database,
 * a text file, the hand-edited "tmp.txt" or the list saved last time. SetTargets hands them to the
 * sender, which returns the lines it dropped. Sending starts in Button8Click only after three
 * checks. From then on the window just mirrors the sender's signals: the list, the status line,
 * the balance, and which buttons are enabled. Closing stops the sender and, if a gateway reply is
 * still due, waits for it before saving the account, list and text.
 */
#include "uSMSSend.h"

#include "messages.h"
#include "messaginghooks.h"
#include "recipientstore.h"
#include "taborder.h"
#include "uDM.h"
#include "uTgtMobileEdit.h"
#include "uUserCfg.h"
#include "apppaths.h"
#include "gbktext.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char* const AgreementText =
    "不利用本短信系统制作、复制、发布、传播含有下列内容的信息：\n"
    "第一：反对宪法所确定的基本原则的；\n"
    "第二：危害国家安全，泄露国家秘密，颠覆国家政权，破坏国家统一的；\n"
    "第三：损害国家荣誉和利益的；\n"
    "第四：煽动民族仇恨、民族歧视，破坏民族团结的；\n"
    "第五：破坏国家宗教政策，宣扬邪教和封建迷信的；\n"
    "第六：散布谣言，扰乱社会秩序，破坏社会稳定的；\n"
    "第七：散布淫秽、色情、赌博、暴力、凶杀、恐怖或者教唆犯罪的；\n"
    "第八：侮辱或者诽谤他人，侵害他人合法权益的；\n"
    "第九：含有法律、行政法规禁止的其他内容的。\n"
    "不发送未经接收者同意的商业广告信息。";

// The object name is set so the widget can be found by the same name as the member that holds it.
QPushButton* MakeButton(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The account boxes are read-only, so their values change only through Button1Click's dialog or
// when ReadyCFG loads them.
QLineEdit* MakeBox(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

}  // namespace

// The window is a top-level dialog that deletes itself once a close is accepted. closeEvent may
// refuse a close, so deletion can come later, from the PendingChanged handler.
TfrmSMSSend::TfrmSMSSend(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("短信群发"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    // Left panel: size toggle, account, balance, close.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* left = new QVBoxLayout(panel);
    Button2 = MakeButton("Button2", QStringLiteral("切换为小窗口"));
    left->addWidget(Button2);
    auto* account = new QGroupBox(QStringLiteral("帐户信息"));
    auto* al = new QVBoxLayout(account);
    EditEntID = MakeBox("EditEntID");
    EditUsername = MakeBox("EditUsername");
    EdituserPass = MakeBox("EdituserPass");
    EdituserPass->setEchoMode(QLineEdit::Password);
    al->addWidget(new QLabel(QStringLiteral("企业ID")));
    al->addWidget(EditEntID);
    al->addWidget(new QLabel(QStringLiteral("用户名称")));
    al->addWidget(EditUsername);
    al->addWidget(new QLabel(QStringLiteral("登陆密码")));
    al->addWidget(EdituserPass);
    Button1 = MakeButton("Button1", QStringLiteral("配置我的帐户信息"));
    al->addWidget(Button1);
    auto* balance = new QHBoxLayout;
    Label28 = new QLabel(QStringLiteral("0"));
    Label28->setObjectName(QStringLiteral("Label28"));
    balance->addWidget(new QLabel(QStringLiteral("您的帐户余额：")));
    balance->addWidget(Label28);
    balance->addWidget(new QLabel(QStringLiteral("条")));
    balance->addStretch();
    al->addLayout(balance);
    Button12 = MakeButton("Button12", QStringLiteral("余额刷新"));
    al->addWidget(Button12);
    left->addWidget(account);
    left->addStretch();
    Button3 = MakeButton("Button3", QStringLiteral("关闭窗口"));
    left->addWidget(Button3);

    // Sending page.
    auto* sendPage = new QWidget;
    auto* sl = new QVBoxLayout(sendPage);
    auto* rules = new QGroupBox(QStringLiteral("网上短信使用协议"));
    auto* rl = new QVBoxLayout(rules);
    // The agreement is shown read-only, and Button8Click refuses to send until CheckBox1 is
    // ticked.
    auto* rulesText = new QPlainTextEdit(QString::fromUtf8(AgreementText));
    rulesText->setObjectName(QStringLiteral("Memo2"));
    rulesText->setReadOnly(true);
    rulesText->setMaximumHeight(110);
    rl->addWidget(rulesText);
    CheckBox1 = new QCheckBox(QStringLiteral("我同意网上短信使用协议条款"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    rl->addWidget(CheckBox1);
    sl->addWidget(rules);

    auto* targets = new QGroupBox(QStringLiteral("发送目标手机号码:"));
    auto* tl = new QHBoxLayout(targets);
    ListBox1 = new QListWidget;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* del = new QAction(QStringLiteral("删除选定号码"), ListBox1);
    del->setObjectName(QStringLiteral("N1"));
    ListBox1->addAction(del);
    tl->addWidget(ListBox1, 1);
    auto* tb = new QVBoxLayout;
    Button4 = MakeButton("Button4", QStringLiteral("全部竞买人"));
    Button5 = MakeButton("Button5", QStringLiteral("全部提供方"));
    Button6 = MakeButton("Button6", QStringLiteral("从文件导入"));
    Button7 = MakeButton("Button7", QStringLiteral("全部清除"));
    Button15 = MakeButton("Button15", QStringLiteral("人工编辑"));
    Button16 = MakeButton("Button16", QStringLiteral("公告已报名"));
    for (QPushButton* b : {Button4, Button5, Button6, Button7, Button15, Button16})
        tb->addWidget(b);
    tb->addStretch();
    tl->addLayout(tb);
    sl->addWidget(targets, 1);

    // Numbers of batches the gateway took without a readable answer: they may have been sent,
    // so they wait here for the operator, who checks the account's send records.
    GroupUnsure = new QGroupBox(QStringLiteral("可能已发送的号码（网关未确认）:"));
    GroupUnsure->setObjectName(QStringLiteral("GroupUnsure"));
    auto* ul = new QHBoxLayout(GroupUnsure);
    ListUnsure = new QListWidget;
    ListUnsure->setObjectName(QStringLiteral("ListUnsure"));
    ListUnsure->setMaximumHeight(80);
    ul->addWidget(ListUnsure, 1);
    auto* ub = new QVBoxLayout;
    ButtonResend = MakeButton("ButtonResend", QStringLiteral("重新发送这些号码"));
    ButtonForget = MakeButton("ButtonForget", QStringLiteral("已核对，不再发送"));
    ub->addWidget(ButtonResend);
    ub->addWidget(ButtonForget);
    ub->addStretch();
    ul->addLayout(ub);
    // The group stays hidden until UnsureChanged reports a non-empty list.
    GroupUnsure->hide();
    sl->addWidget(GroupUnsure);

    auto* content = new QGroupBox(QStringLiteral("发送内容"));
    auto* cl = new QVBoxLayout(content);
    me_content = new QLineEdit(QStringLiteral("尊敬的顾客："));
    me_content->setObjectName(QStringLiteral("me_content"));
    // The 560-character limit is also applied in ReadyCFG with left(560), so change both together.
    me_content->setMaxLength(560);
    cl->addWidget(me_content);
    auto* cb = new QHBoxLayout;
    Panel6 = new QLabel;
    Panel6->setObjectName(QStringLiteral("Panel6"));
    cb->addWidget(Panel6, 1);
    Button8 = MakeButton("Button8", QStringLiteral("发送"));
    Button9 = MakeButton("Button9", QStringLiteral("中断发送"));
    cb->addWidget(Button8);
    cb->addWidget(Button9);
    cl->addLayout(cb);
    sl->addWidget(content);
    StatusBar1 = new QLabel(QStringLiteral("就绪..."));
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    sl->addWidget(StatusBar1);

    // Account page: the provider's pages open in the desktop browser.
    auto* accountPage = new QWidget;
    auto* apl = new QVBoxLayout(accountPage);
    auto* hint = new QLabel(QStringLiteral("帐户使用详情在浏览器中打开。"));
    apl->addWidget(hint);
    Button11 = MakeButton("Button11", QStringLiteral("刷新重新登陆"));
    apl->addWidget(Button11);
    apl->addStretch();

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(sendPage, QStringLiteral("发送短信..."));
    PageControl1->addTab(accountPage, QStringLiteral("我的帐户使用详情(发送记录/冲值记录/修改密码)"));

    // The content is not held by a layout of the window: in the small size the window shows
    // only its top left corner, the toggle button, while the content keeps its size.
    m_content = new QWidget(this);
    auto* layout = new QHBoxLayout(m_content);
    layout->addWidget(panel);
    layout->addWidget(PageControl1, 1);

    connect(Button1, &QPushButton::clicked, this, &TfrmSMSSend::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmSMSSend::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QWidget::close);
    connect(Button4, &QPushButton::clicked, this, &TfrmSMSSend::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmSMSSend::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmSMSSend::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TfrmSMSSend::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TfrmSMSSend::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TfrmSMSSend::Button9Click);
    connect(Button11, &QPushButton::clicked, this, &TfrmSMSSend::Button11Click);
    connect(Button12, &QPushButton::clicked, this, &TfrmSMSSend::Button12Click);
    connect(Button15, &QPushButton::clicked, this, &TfrmSMSSend::Button15Click);
    connect(Button16, &QPushButton::clicked, this, &TfrmSMSSend::Button16Click);
    connect(del, &QAction::triggered, this, &TfrmSMSSend::DeleteSelected);
    // These two buttons call the sender directly, and the group is redrawn only when UnsureChanged
    // arrives.
    connect(ButtonResend, &QPushButton::clicked, &m_sender, &TSmsSender::ResendUnsure);
    connect(ButtonForget, &QPushButton::clicked, &m_sender, &TSmsSender::ClearUnsure);
    connect(&m_sender, &TSmsSender::UnsureChanged, this, [this] {
        ListUnsure->clear();
        ListUnsure->addItems(m_sender.Unsure());
        GroupUnsure->setVisible(!m_sender.Unsure().isEmpty());
    });
    connect(me_content, &QLineEdit::textChanged, this, &TfrmSMSSend::me_contentChange);
    connect(&m_sender, &TSmsSender::ListChanged, this, &TfrmSMSSend::RefreshList);
    connect(&m_sender, &TSmsSender::StatusChanged, this, &TfrmSMSSend::ShowStatus);
    connect(&m_sender, &TSmsSender::BalanceChanged, this,
            [this](int balance) { Label28->setText(QString::number(balance)); });
    // This handler and the PendingChanged one apply the same rule from each side: "发送" is enabled
    // only when nothing is being sent and no reply is pending. Only Button4 to Button7 follow the
    // sending state.
    connect(&m_sender, &TSmsSender::SendingChanged, this,
            [this](bool sending) {
                SetListButtonsEnabled(!sending);
                Button8->setEnabled(!sending && !m_sender.Pending());
            });
    connect(&m_sender, &TSmsSender::PendingChanged, this, [this](bool pending) {
        Button8->setEnabled(!m_sender.Sending() && !pending);
        // A window closed while a reply was due goes once that reply has been settled.
        if (!pending && m_closing)
            close();
    });

    // Large size at the right edge of the screen, 100 pixels from the top.
    resize(900, 620);
    // If there is no primary screen, the window keeps its default position. With an available area
    // of x 0..1919, right() is 1919, so x = 1919 - 900 + 1 = 1020 and the window covers
    // 1020..1919.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - width() + 1, area.top() + 100);
    }
    m_sender.SetGateway(LoadSmsGateway());
    ReadyCFG();
    // The account column down to "关闭窗口" first, then the pages beside it.
    TabOrderFollowsLayout(this);
}

TfrmSMSSend::~TfrmSMSSend() = default;

void TfrmSMSSend::ReadyCFG()
{
    // If the account fails to load, the error is logged and an empty account is used, so the boxes
    // and the sender still get a value.
    Result<TSmsAccount> account = LoadSmsAccount();
    if (!account) {
        qWarning() << "SMS account:" << account.error();
        account = TSmsAccount{};
    }
    EditEntID->setText(account->EntID);
    EditUsername->setText(account->Username);
    EdituserPass->setText(account->userPass);
    m_sender.SetAccount(*account);
    // SetTargets runs the number check on the saved list too, so any lines it drops are written
    // out and opened again.
    if (QFile::exists(AppFile(QStringLiteral("LastMobileCode.Lst")))) {
        SetTargets(LoadLastMobileList());
        ShowCount();
    }
    bool exists = false;
    const QString text = LoadSmsContent(&exists);
    // When no text is stored, the default "尊敬的顾客：" stays in the box.
    if (exists)
        me_content->setText(text.left(560));
    // This call is explicit because setText emits textChanged only when the text differs. Without
    // it, Panel6 would stay empty for the default text.
    me_contentChange();
}

void TfrmSMSSend::SaveCFG()
{
    // The account comes from the boxes, not from the sender. A failed save is only logged, and the
    // results of the list and text saves are not checked.
    const TSmsAccount account{EditEntID->text(), EditUsername->text(), EdituserPass->text()};
    Status saved = SaveSmsAccount(account);
    if (!saved)
        qWarning() << "SMS account not saved:" << saved.error();
    SaveLastMobileList(m_sender.List());
    SaveSmsContent(me_content->text());
}

// This runs on every change of the text and shows SmsLengthLine's summary for the whole current
// text.
void TfrmSMSSend::me_contentChange() { Panel6->setText(SmsLengthLine(me_content->text())); }

void TfrmSMSSend::SetTargets(const QStringList& lines)
{
    // SetList returns the lines it rejected. They are written out and the file is opened only when
    // there are some and the write succeeded.
    const QStringList removed = m_sender.SetList(lines);
    if (!removed.isEmpty() && WriteRemovedNumbers(RemovedNumbersFile(), removed))
        MessagingHooks::OpenFile(RemovedNumbersFile());
}

void TfrmSMSSend::RefreshList()
{
    // Sending takes numbers off the head of the list and an error puts them back there, twice a
    // second: only the rows that changed are replaced, so the rows kept (and the user's selection
    // among them, for "删除选定号码") stay as they are.
    const QStringList& now = m_sender.List();
    const int shown = ListBox1->count();
    const int wanted = int(now.size());
    // For example, with rows [A,B,C,D] and a new list [C,D]: head stops at 0 because A differs
    // from C, and tail reaches 2 (D, then C). Rows 1 and 0 are deleted and nothing is inserted.
    // Going back from [C,D] to [A,B,C,D], head is 0 and tail is 2, so nothing is deleted and A and
    // B are inserted at 0 and 1.
    int head = 0;
    while (head < shown && head < wanted && ListBox1->item(head)->text() == now.at(head))
        ++head;
    int tail = 0;
    // Tail is capped by what head has left, so the two matches never overlap. For [A,A] against
    // [A], head is 1 and tail stays 0.
    while (tail < shown - head && tail < wanted - head
           && ListBox1->item(shown - 1 - tail)->text() == now.at(wanted - 1 - tail))
        ++tail;
    // Rows are deleted from the highest index down, so the indices still to be deleted do not
    // shift.
    for (int i = shown - tail - 1; i >= head; --i)
        delete ListBox1->takeItem(i);
    for (int i = head; i < wanted - tail; ++i)
        ListBox1->insertItem(i, now.at(i));
}

void TfrmSMSSend::ShowCount()
{
    ShowStatus(QStringLiteral("待发送目标号码：%1 条").arg(m_sender.List().size()), TSmsSender::Tone::Plain);
}

void TfrmSMSSend::ShowStatus(const QString& text, TSmsSender::Tone tone)
{
    // Plain clears the style sheet so that an earlier red or green does not stay on the next
    // message.
    StatusBar1->setText(text);
    switch (tone) {
    case TSmsSender::Tone::Error: StatusBar1->setStyleSheet(QStringLiteral("color: red;")); break;
    case TSmsSender::Tone::Good: StatusBar1->setStyleSheet(QStringLiteral("color: green;")); break;
    case TSmsSender::Tone::Plain: StatusBar1->setStyleSheet(QString()); break;
    }
}

void TfrmSMSSend::FillFrom(TRecipients which, int pubId)
{
    // Without a database connection the call does nothing and shows no message. On a query error
    // the current list is kept.
    if (!DM)
        return;
    Result<QStringList> numbers = RecipientMobiles(*DM, which, pubId);
    if (!numbers) {
        qWarning() << "SMS numbers:" << numbers.error();
        return;
    }
    SetTargets(*numbers);
    ShowCount();
}

void TfrmSMSSend::SetListButtonsEnabled(bool enabled)
{
    for (QPushButton* b : {Button4, Button5, Button6, Button7})
        b->setEnabled(enabled);
}

void TfrmSMSSend::Button1Click()
{
    // The dialog edits copies of the three values, so cancelling it changes nothing.
    QString entId = EditEntID->text(), user = EditUsername->text(), pass = EdituserPass->text();
    if (!EditSMSAccount(entId, user, pass, this))
        return;
    EditEntID->setText(entId);
    EditUsername->setText(user);
    EdituserPass->setText(pass);
    m_sender.SetAccount({entId, user, pass});
    // SaveCFG also writes the current list and text. The balance is then asked for with the new
    // account.
    SaveCFG();
    Button12Click();
}

void TfrmSMSSend::Button2Click()
{
    // A height of at most 100 means the window is in the small 100x60 size. Without a screen, a
    // 1280x1024 area is assumed: right() is 1279, so the small window goes to x = 1180, y = 30.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    if (height() <= 100) {
        resize(900, 620);
        move(area.right() - 900 + 1, area.top());
        Button2->setText(QStringLiteral("切换为小窗口"));
    } else {
        resize(100, 60);
        move(area.right() - 100 + 1, area.top() + 30);
        Button2->setText(QStringLiteral("切换为大窗口"));
    }
}

void TfrmSMSSend::Button4Click() { FillFrom(TRecipients::AllLinkers); }

void TfrmSMSSend::Button5Click() { FillFrom(TRecipients::AllParties); }

void TfrmSMSSend::Button6Click()
{
    const QString file = MessagingHooks::ChooseTextFile(this, QStringLiteral("选择手机号码文本文件"));
    // An empty name means the file chooser was cancelled.
    if (file.isEmpty())
        return;
    Result<QStringList> lines = ReadRecipientFile(file);
    if (!lines) {
        qWarning() << "SMS number file:" << lines.error();
        return;
    }
    SetTargets(*lines);
    ShowCount();
}

void TfrmSMSSend::Button7Click()
{
    // The list returned for an empty input is not used. The status is set directly because the
    // count is known to be 0.
    m_sender.SetList({});
    ShowStatus(QStringLiteral("待发送目标号码：0 条"), TSmsSender::Tone::Plain);
}

void TfrmSMSSend::Button8Click()
{
    const QString text = me_content->text();
    // Content that is only blanks is refused, but when the text passes it is sent untrimmed.
    if (text.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入发送内容！"), this);
        return;
    }
    if (!CheckBox1->isChecked()) {
        ShowWarning(QStringLiteral("只有同意界面上方《网上短信使用协议》才可以发送！"), this);
        return;
    }
    // CheckLogal returns the watch words it found. When it finds some, the operator can still
    // choose to send.
    const QString words = CheckLogal(text);
    if (!words.isEmpty() && !AskYesNoWarning(WatchWordsQuestion(words), this))
        return;
    // The text is handed over before Start, so the run uses the text as it was when the button was
    // clicked.
    m_sender.SetText(text);
    m_sender.Start();
}

void TfrmSMSSend::Button9Click() { m_sender.Stop(); }

// The gateway is loaded again on each click to build the account page address.
void TfrmSMSSend::Button11Click() { MessagingHooks::OpenUrl(SmsAccountPageUrl(LoadSmsGateway())); }

void TfrmSMSSend::Button12Click() { m_sender.RequestBalance(); }

void TfrmSMSSend::Button15Click()
{
    // The round trip goes through "tmp.txt": the dialog reads the file when it is built and writes
    // it on save. When the dialog is cancelled, the list is left as it was.
    WriteGbkLines(AppFile(QStringLiteral("tmp.txt")), m_sender.List());
    if (!EditTgtMobileList(this))
        return;
    QStringList lines;
    ReadGbkLines(AppFile(QStringLiteral("tmp.txt")), lines);
    SetTargets(lines);
    ShowCount();
}

void TfrmSMSSend::Button16Click()
{
    // pubId is used only when SelectPub reports a choice.
    int pubId = -1;
    if (!MessagingHooks::SelectPub(this, pubId))
        return;
    FillFrom(TRecipients::Registrants, pubId);
}

void TfrmSMSSend::DeleteSelected()
{
    QList<int> rows;
    // RefreshList keeps ListBox1's rows equal to the sender's list in order, so these row numbers
    // index that list.
    for (const QModelIndex& i : ListBox1->selectionModel()->selectedRows())
        rows.append(i.row());
    m_sender.RemoveRows(rows);
}

void TfrmSMSSend::resizeEvent(QResizeEvent* e)
{
    const QSize least = m_content->minimumSizeHint();
    // The content never shrinks below its minimum size hint. A 100x60 window therefore shows only
    // the content's top-left corner, where Button2 sits.
    m_content->setGeometry(0, 0, qMax(width(), least.width()), qMax(height(), least.height()));
    QWidget::resizeEvent(e);
}

bool TfrmSMSSend::event(QEvent* e)
{
    // Each time the window is activated, a balance request is sent.
    if (e->type() == QEvent::WindowActivate)
        Button12Click();
    return QWidget::event(e);
}

void TfrmSMSSend::closeEvent(QCloseEvent* e)
{
    // Stop comes first, so no new batch starts while the pending reply is awaited.
    m_sender.Stop();
    if (m_sender.Pending()) {
        // The reply in flight decides whether its numbers were sent; the window waits for it
        // out of sight (at most the request's time-out) and then saves what is left.
        m_closing = true;
        hide();
        e->ignore();
        return;
    }
    // This runs only on a close that is accepted, which means no reply is due, so the saved list
    // holds only the numbers still unsent.
    SaveCFG();
    QWidget::closeEvent(e);
}

bool ShowSMSSend(QWidget* parent)
{
    // Each call makes a separate window and always reports success.
    auto* w = new TfrmSMSSend(parent);
    w->show();
    return true;
}
