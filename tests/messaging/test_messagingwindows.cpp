// The bulk SMS and bulk e-mail windows driven as a user would: lists filled from the database
// and from files, the checks before sending, a run against the loopback servers, and what the
// windows keep when closed.
#include "gbktext.h"
#include "secretstore.h"
#include "smtpfixture.h"
#include "testsupport.h"
#include "messaginghooks.h"
#include "uMsgSend.h"
#include "uSMSSend.h"
#include "uTgtMobileEdit.h"
#include "uUserCfg.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// Collects the row texts top to bottom so QCOMPARE sees both the order and any repeated numbers;
// an empty list gives an empty QStringList.
QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// Finds the push button by object name and sends it a left click; the window's handler has already
// run when this returns, so the checks on the next line see its effect.
void Click(const QWidget& w, const char* name) { QTest::mouseClick(Child<QPushButton>(w, name), Qt::LeftButton); }

// A gateway that accepts everything and counts the numbers it was sent. With `drip` set it
// answers a send request a byte at a time, ten bytes a second, never finishing in a test's time.
class TAcceptingGateway : public QObject {
public:
    // Every MOBILE value the gateway received, split on commas, so a request carrying two numbers
    // adds two entries and a number sent twice appears twice.
    QStringList numbers;
    // Read when each request arrives, so a test can switch it between two sends of the same
    // window.
    bool drip = false;
    // The handler is connected before listening, and the while loop drains every pending
    // connection, because one newConnection signal can stand for several queued clients.
    bool listen()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray head = s->readAll();
                    const QUrl url(QStringLiteral("http://h") + QString::fromLatin1(head.split(' ').value(1)));
                    const QString mobile = QUrlQuery(url).queryItemValue("MOBILE", QUrl::FullyDecoded);
                    // A request without a MOBILE value is not counted and never drips; it always
                    // gets the short "0" answer below.
                    if (!mobile.isEmpty())
                        numbers += mobile.split(u',');
                    // The headers promise 1000 body bytes, but one space goes out every 100 ms, so
                    // the body would take 100 s to finish. The timer is a child of the socket and
                    // dies with it. Returning here leaves the connection open.
                    if (drip && !mobile.isEmpty()) {
                        s->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
                        auto* t = new QTimer(s);
                        connect(t, &QTimer::timeout, s, [s] { s->write(" "); });
                        t->start(100);
                        return;
                    }
                    // A complete one-byte body "0" with Connection: close, followed by closing the
                    // socket, so the client sees the answer end at once.
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\n0");
                    s->disconnectFromHost();
                });
                // The socket frees itself once the client hangs up; the lambdas above use the
                // socket as their context, so they go with it.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 is implied, so the system picks a free loopback port, and port() reads it back
        // for the ini file.
        return m_server.listen(QHostAddress::LocalHost);
    }
    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

}  // namespace

// Each slot gets a fresh application directory, database rows, recorder and secret store from
// init(). The SMTP server, the gateway and the hooks live for the whole run.
class TestMessagingWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void smsListsFromDatabaseAndFiles();
    void smsOpeningChecksSavedList();
    void smsChecksBeforeSending();
    void smsSendsAndKeepsUnsentOnClose();
    void smsDeleteWhileSending();
    void smsUnansweredBatchWaitsForOperator();
    void smsAccountDialog();
    void smsHandEditAndWindowSize();
    void mailSettingsSurviveReopening();
    void mailChecksBeforeSending();
    void mailRunLocksButtonsAndListsSkipped();
    void mailCloseWaitsForRun();
    void mailStalledServer();

private:
    // The account and the loopback gateway in "SMS.ini" and the secret store.
    void useGateway()
    {
        // The port comes from the running loopback gateway, so the window sends its requests to
        // TAcceptingGateway and nowhere else.
        GbkIniFile ini(app->file("SMS.ini"));
        ini.WriteString("comm", "EntID", "E1");
        ini.WriteString("comm", "Username", "u");
        ini.WriteString("comm", "Gateway", "127.0.0.1");
        ini.WriteInteger("comm", "GatewayPort", gateway.port());
        QVERIFY(ini.Save());
        // The password goes to the in-memory store and not the ini file;
        // smsSendsAndKeepsUnsentOnClose checks that it never reaches SMS.ini.
        QVERIFY(secrets.Write(SmsPasswordKey, "pw").ok());
    }
    // The loopback SMTP server and a sender in "comm.ini".
    void useSmtp(bool relaxTls)
    {
        // relaxtls is only written when asked for, so with false the key is absent from comm.ini
        // rather than set to false.
        GbkIniFile ini(app->file("comm.ini"));
        ini.WriteString("comm", "smtp", "127.0.0.1");
        ini.WriteInteger("comm", "port", smtp.port());
        ini.WriteString("comm", "email", "office@x.cn");
        if (relaxTls)
            ini.WriteBool("comm", "relaxtls", true);
        QVERIFY(ini.Save());
    }

    // Started once in initTestCase; init() only clears what it recorded.
    TSmtpServer smtp;
    TAcceptingGateway gateway;
    std::unique_ptr<TestAppDir> app;
    std::unique_ptr<MessageRecorder> messages;
    TMemorySecretStore secrets;
    // Paths passed to MessagingHooks::OpenFile, in call order, instead of opening them.
    QStringList opened;
    // What the file-chooser hook returns to the window; a test sets it before pressing a load
    // button.
    QString chosenFile;
    // What the announcement picker hands back; a value of zero or below makes the hook report a
    // cancel.
    int chosenPub = -1;
};

void TestMessagingWindows::initTestCase()
{
    // Both servers and every hook are set once. The hooks capture this, so the windows never show
    // a real file or announcement dialog and never open a file or URL.
    QVERIFY(smtp.start({}));
    QVERIFY(gateway.listen());
    MessagingHooks::OpenFile = [this](const QString& f) { opened.append(f); };
    MessagingHooks::OpenUrl = [](const QUrl&) {};
    MessagingHooks::ChooseTextFile = [this](QWidget*, const QString&) { return chosenFile; };
    // Writes chosenPub into the caller's id and returns true only for a positive id. With -1 the
    // window sees a cancel, and smsListsFromDatabaseAndFiles relies on that.
    MessagingHooks::SelectPub = [this](QWidget*, int& id) {
        id = chosenPub;
        return chosenPub > 0;
    };
}

void TestMessagingWindows::init()
{
    // A new directory for each test, so files such as LastMobileCode.Lst and tmp.txt written by
    // one test are not seen by the next.
    app = std::make_unique<TestAppDir>();
    QVERIFY(app->ok());
    messages = std::make_unique<MessageRecorder>(true);
    // Assigning a fresh store drops the password an earlier useGateway() wrote before the store is
    // handed to the code under test.
    secrets = TMemorySecretStore();
    SetSecretsForTesting(&secrets);
    opened.clear();
    smtp.clear();
    gateway.numbers.clear();
    // Reset because smsUnansweredBatchWaitsForOperator turns dripping on.
    gateway.drip = false;

    // Two bidders with contacts (one number shared), a consignor, staff, and a registration of
    // the first bidder for announcement 1 only.
    const int b1 = app->insert("insert into TBuy(UserType, Name, Mobile, Email) values(1, '甲', '13000000001', 'b1@x.cn')").toInt();
    // This bidder has neither a number nor an address, so it is left out of the party lists. Its
    // contact L3 repeats L1's number.
    const int b2 = app->insert("insert into TBuy(UserType, Name, Mobile, Email) values(1, '乙', '', '')").toInt();
    // UserType 0, yet Button5 and the mail Button3 still list it, so those lists take both types.
    app->insert("insert into TBuy(UserType, Name, Mobile, Email) values(0, '丙', '13000000003', 'c@x.cn')");
    app->insert("insert into TBuyLinker(MainID, Name, Mobile, Email) values(?, 'L1', '13900000001', 'l1@x.cn')", {b1});
    app->insert("insert into TBuyLinker(MainID, Name, Mobile, Email) values(?, 'L2', '13900000002', '')", {b1});
    app->insert("insert into TBuyLinker(MainID, Name, Mobile, Email) values(?, 'L3', '13900000001', 'l3@x.cn')", {b2});
    app->insert("insert into TEmployee(Name, EMail) values('职员', 'staff@x.cn')");
    app->insert("insert into TEmployee(Name, EMail) values('无邮箱', '')");
    app->insert("insert into TPubMain(PubCode) values('P1')");
    app->insert("insert into TPubMain(PubCode) values('P2')");
    app->insert("insert into TRegisterMain(DvpID, PubID) values(?, 1)", {b1});
    // Button16 with chosenPub 2 finds only this bidder, whose single contact L3 gives 13900000001.
    app->insert("insert into TRegisterMain(DvpID, PubID) values(?, 2)", {b2});
}

void TestMessagingWindows::cleanup()
{
    // Detaches the member store from the code under test before the recorder and the directory go,
    // so the next init() starts from empty ones.
    SetSecretsForTesting(nullptr);
    messages.reset();
    app.reset();
}

void TestMessagingWindows::smsListsFromDatabaseAndFiles()
{
    // Made on the heap and watched through a QPointer because closing it deletes it; QTRY_VERIFY
    // at the end waits for that deferred deletion.
    auto* w = new TfrmSMSSend;
    QPointer<TfrmSMSSend> guard(w);
    auto* list = Child<QListWidget>(*w, "ListBox1");
    auto* status = Child<QLabel>(*w, "StatusBar1");

    Click(*w, "Button4");  // every contact, the shared number twice
    QCOMPARE(Items(list), (QStringList{"13900000001", "13900000002", "13900000001"}));
    QCOMPARE(status->text(), QString("待发送目标号码：3 条"));

    // The list is replaced rather than appended: b1 and the consignor have numbers, and b2 with an
    // empty Mobile is skipped.
    Click(*w, "Button5");  // every party with a number, either type
    QCOMPARE(Items(list), (QStringList{"13000000001", "13000000003"}));

    chosenPub = 2;
    Click(*w, "Button16");  // contacts of the bidders registered for announcement 2
    QCOMPARE(Items(list), QStringList{"13900000001"});
    chosenPub = -1;
    // The hook reports a cancel, and the list from the previous pick stays.
    Click(*w, "Button16");  // cancelled: unchanged
    QCOMPARE(Items(list), QStringList{"13900000001"});

    // A GBK file with one bad number: it is dropped and listed in tmp.txt, which is shown.
    chosenFile = app->file("numbers.txt");
    // "号码" is not a number and is removed. " 13800000002 " arrives trimmed, as the next line
    // shows.
    QVERIFY(WriteGbkLines(chosenFile, {"13800000001", "号码", " 13800000002 "}));
    Click(*w, "Button6");
    QCOMPARE(Items(list), (QStringList{"13800000001", "13800000002"}));
    QCOMPARE(opened, QStringList{app->file("tmp.txt")});
    QStringList removed;
    QVERIFY(ReadGbkLines(app->file("tmp.txt"), removed));
    // The report starts with a heading line followed by each rejected line.
    QCOMPARE(removed, (QStringList{"以下号码不正确，已经自动过滤！", "号码"}));

    // The pop-up delete removes the selected lines.
    list->item(0)->setSelected(true);
    // The pop-up's delete action removes only the selected row, leaving the other loaded number.
    Child<QAction>(*w, "N1")->trigger();
    QCOMPARE(Items(list), QStringList{"13800000002"});

    Click(*w, "Button7");
    QCOMPARE(list->count(), 0);
    QCOMPARE(status->text(), QString("待发送目标号码：0 条"));
    w->close();
    QTRY_VERIFY(guard.isNull());
}

void TestMessagingWindows::smsOpeningChecksSavedList()
{
    QVERIFY(WriteGbkLines(app->file("LastMobileCode.Lst"), {"13800000001", "1380000000", "19900000000"}));
    // A single 71-character line. 71 is over the 70 characters per message, so Panel6 reports two
    // billed messages.
    QVERIFY(WriteGbkLines(app->file("SMSContent.Lst"), {QString(71, u'拍')}));
    TfrmSMSSend w;
    QCOMPARE(Items(Child<QListWidget>(w, "ListBox1")), QStringList{"13800000001"});
    QCOMPARE(Child<QLabel>(w, "StatusBar1")->text(), QString("待发送目标号码：1 条"));
    QCOMPARE(Child<QLabel>(w, "Panel6")->text(), QString(" 信息长度：71字 按2条短信计费（70字计一条）"));
    QStringList removed;
    QVERIFY(ReadGbkLines(app->file("tmp.txt"), removed));
    // The 10-digit "1380000000" and the 19-prefixed number are both rejected when the window
    // opens. The report lists them in a different order from the file.
    QCOMPARE(removed, (QStringList{"以下号码不正确，已经自动过滤！", "19900000000", "1380000000"}));
}

void TestMessagingWindows::smsChecksBeforeSending()
{
    QDir().mkpath(app->file("Help"));
    // A word list that the send check reads, so content containing "代开发票" is flagged.
    QVERIFY(WriteGbkLines(app->file("Help/FFKey1.txt"), {"代开发票"}));
    TfrmSMSSend w;
    TSmsSender& sender = w.Sender();
    Click(w, "Button4");
    auto* text = Child<QLineEdit>(w, "me_content");

    // Content of only spaces counts as empty.
    text->setText("   ");
    Click(w, "Button8");
    QCOMPARE(messages->last(), QString("请输入发送内容！"));

    text->setText("明天开拍");
    Click(w, "Button8");
    // With content present, the unchecked agreement box is the next thing that blocks sending.
    QCOMPARE(messages->last(), QString("只有同意界面上方《网上短信使用协议》才可以发送！"));
    QVERIFY(!sender.Sending());

    Child<QCheckBox>(w, "CheckBox1")->setChecked(true);
    text->setText("本店代开发票");
    // The window asks whether to send anyway; answering no leaves the sender idle and its three
    // numbers in place.
    messages->answerNext(false);
    Click(w, "Button8");
    QVERIFY(messages->last().contains("可能非法内容为：代开发票;"));
    QVERIFY(!sender.Sending());
    QCOMPARE(sender.List().size(), 3);
}

void TestMessagingWindows::smsSendsAndKeepsUnsentOnClose()
{
    useGateway();

    auto* w = new TfrmSMSSend;
    QPointer<TfrmSMSSend> guard(w);
    // The password field is filled from the secret store that useGateway() wrote, not from
    // SMS.ini.
    QCOMPARE(Child<QLineEdit>(*w, "EdituserPass")->text(), QString("pw"));
    Click(*w, "Button4");
    Child<QCheckBox>(*w, "CheckBox1")->setChecked(true);
    Click(*w, "Button8");
    // The list buttons wait while sending; the hand editor stays usable.
    for (const char* name : {"Button4", "Button5", "Button6", "Button7"})
        QVERIFY(!Child<QPushButton>(*w, name)->isEnabled());
    // Button15 opens the hand editor and stays enabled while a run is going.
    QVERIFY(Child<QPushButton>(*w, "Button15")->isEnabled());
    // Close after the first number went out: the rest is kept for the next opening.
    QTRY_VERIFY_WITH_TIMEOUT(!gateway.numbers.isEmpty(), 5000);
    w->close();
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(gateway.numbers.first(), QString("13900000001"));
    QStringList kept;
    QVERIFY(ReadGbkLines(app->file("LastMobileCode.Lst"), kept));
    // The first 13900000001 went out, so only the other two are kept, in list order.
    QCOMPARE(kept, (QStringList{"13900000002", "13900000001"}));
    QVERIFY(!ReadAllBytes(app->file("SMS.ini")).contains("pw"));
    // Closing leaves the password in the store and still out of the ini file.
    QCOMPARE(secrets.Values().value(SmsPasswordKey), QString("pw"));

    // Sending to the end.
    TfrmSMSSend again;
    QCOMPARE(Items(Child<QListWidget>(again, "ListBox1")), kept);
    Child<QCheckBox>(again, "CheckBox1")->setChecked(true);
    // A short interval, so the remaining numbers go out well inside the 5 s wait.
    again.Sender().SetInterval(5);
    Click(again, "Button8");
    QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(again, "StatusBar1")->text(), QString("发送完毕"), 5000);
    QVERIFY(Child<QPushButton>(again, "Button4")->isEnabled());
    // The first number from the closed window followed by the two sent now: three requests in all,
    // with the shared number twice.
    QCOMPARE(gateway.numbers, (QStringList{"13900000001", "13900000002", "13900000001"}));
}

void TestMessagingWindows::smsDeleteWhileSending()
{
    useGateway();
    QStringList numbers;
    for (int i = 0; i < 12; ++i)
        numbers.append(QString::number(13700000000LL + i));
    chosenFile = app->file("numbers.txt");
    QVERIFY(WriteGbkLines(chosenFile, numbers));

    TfrmSMSSend w;
    Click(w, "Button6");
    auto* list = Child<QListWidget>(w, "ListBox1");
    Child<QCheckBox>(w, "CheckBox1")->setChecked(true);
    // A slow interval, so the head of the list is still going out when rows 8 and 9 are deleted.
    w.Sender().SetInterval(100);
    Click(w, "Button8");
    // Two numbers near the end are chosen while the head of the list goes out.
    list->item(8)->setSelected(true);
    list->item(9)->setSelected(true);
    QTRY_VERIFY_WITH_TIMEOUT(gateway.numbers.size() >= 4, 5000);
    QVERIFY(w.Sender().Sending());
    // The selection is still intact after the first sends, so the delete action takes exactly
    // those two numbers.
    QCOMPARE(list->selectedItems().size(), 2);
    Child<QAction>(w, "N1")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(w, "StatusBar1")->text(), QString("发送完毕"), 5000);
    QStringList expected = numbers;
    // Index 9 is removed before index 8 so that both refer to the original positions; removing 8
    // first would move 13700000009 down to index 8.
    expected.removeAt(9);
    expected.removeAt(8);
    QCOMPARE(gateway.numbers, expected);
}

void TestMessagingWindows::smsUnansweredBatchWaitsForOperator()
{
    // The gateway takes the first number and then trickles its answer: the window is free again
    // at the request's deadline, shows the number as possibly sent, sends the others, and sends
    // that one again only when the operator asks.
    useGateway();
    gateway.drip = true;
    TfrmSMSSend w;
    // With a 300 ms deadline the dripping answer is given up on long before its 100 s body could
    // finish.
    w.Sender().SetRequestTimeout(300);
    w.Sender().SetInterval(5);
    Click(w, "Button4");
    const QStringList numbers{"13900000001", "13900000002", "13900000001"};
    auto* list = Child<QListWidget>(w, "ListBox1");
    auto* unsure = Child<QListWidget>(w, "ListUnsure");
    auto* send = Child<QPushButton>(w, "Button8");
    QVERIFY(Child<QGroupBox>(w, "GroupUnsure")->isHidden());
    Child<QCheckBox>(w, "CheckBox1")->setChecked(true);
    Click(w, "Button8");
    QVERIFY(!send->isEnabled());
    // The send button comes back at the deadline, not when the gateway finishes.
    QTRY_VERIFY_WITH_TIMEOUT(send->isEnabled(), 2000);
    QCOMPARE(gateway.numbers, numbers.mid(0, 1));
    QCOMPARE(Child<QLabel>(w, "StatusBar1")->text(), SmsPossiblySent);
    // The number with no answer moves to ListUnsure and out of the main list, so the next send
    // skips it.
    QCOMPARE(Items(unsure), numbers.mid(0, 1));
    QVERIFY(!Child<QGroupBox>(w, "GroupUnsure")->isHidden());
    QCOMPARE(Items(list), numbers.mid(1));

    gateway.drip = false;
    // From here the answers come at once, and the long deadline keeps a slow machine from marking
    // them unsure.
    w.Sender().SetRequestTimeout(10000);
    Click(w, "Button8");
    QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(w, "StatusBar1")->text(), QString("发送完毕"), 5000);
    QCOMPARE(gateway.numbers, numbers);
    // A successful run leaves the unsure list alone; only the operator clears it.
    QCOMPARE(Items(unsure), numbers.mid(0, 1));

    // Moves the unsure number back into the send list and hides the group.
    Click(w, "ButtonResend");
    QVERIFY(Child<QGroupBox>(w, "GroupUnsure")->isHidden());
    QCOMPARE(Items(list), numbers.mid(0, 1));
    Click(w, "Button8");
    // The first number reaches the gateway a second time only after the resend.
    QTRY_COMPARE_WITH_TIMEOUT(gateway.numbers, numbers + numbers.mid(0, 1), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(send->isEnabled(), 5000);
    QCOMPARE(list->count(), 0);
}

void TestMessagingWindows::smsAccountDialog()
{
    // The callback drives the modal account dialog that EditSMSAccount opens. Each press on
    // cmdEnsure with one field empty gives one message and leaves the dialog open. The last press,
    // with all three fields filled, accepts it.
    WhenModal<TfrmUserCfg>([](TfrmUserCfg* d) {
        QStringList seen;
        auto ensure = [&] { QTest::mouseClick(Child<QPushButton>(*d, "cmdEnsure"), Qt::LeftButton); };
        d->EditEntID->clear();
        ensure();
        d->EditEntID->setText("E9");
        d->EditUserName->clear();
        ensure();
        d->EditUserName->setText("新用户");
        d->EditPassworrd->clear();
        ensure();
        d->EditPassworrd->setText("a&b");
        ensure();
    });
    QString ent = "E1", user = "u", pass = "p";
    // The three strings are passed by reference and take the dialog's values on accept.
    QVERIFY(EditSMSAccount(ent, user, pass));
    // One message for each empty field, in the order the fields were cleared.
    QCOMPARE(messages->texts(), (QStringList{"请输入企业ID！", "请输用户名！", "请输入登陆密码！"}));
    QCOMPARE(ent, QString("E9"));
    QCOMPARE(user, QString("新用户"));
    // An ampersand in the password is kept as typed.
    QCOMPARE(pass, QString("a&b"));

    WhenModal<TfrmUserCfg>([](TfrmUserCfg* d) { QTest::mouseClick(Child<QPushButton>(*d, "cmdCancel"), Qt::LeftButton); });
    // Cancel returns false.
    QVERIFY(!EditSMSAccount(ent, user, pass));
}

void TestMessagingWindows::smsHandEditAndWindowSize()
{
    TfrmSMSSend w;
    Click(w, "Button4");
    // The editor gets the list through tmp.txt and hands back what was typed, checked again.
    WhenModal<TfrmTgtMobileEdit>([](TfrmTgtMobileEdit* d) {
        auto* memo = Child<QPlainTextEdit>(*d, "Memo1");
        // The editor starts with the current list, one number per line, the duplicate included.
        QCOMPARE(memo->toPlainText(), QString("13900000001\n13900000002\n13900000001"));
        memo->setPlainText("13700000001\n12345\n13700000002");
        QTest::mouseClick(Child<QPushButton>(*d, "cmdSave"), Qt::LeftButton);
    });
    Click(w, "Button15");
    // "12345" is dropped when the edited text comes back; the two valid numbers replace the old
    // list.
    QCOMPARE(Items(Child<QListWidget>(w, "ListBox1")), (QStringList{"13700000001", "13700000002"}));
    WhenModal<TfrmTgtMobileEdit>([](TfrmTgtMobileEdit* d) {
        Child<QPlainTextEdit>(*d, "Memo1")->setPlainText("13600000001");
        QTest::mouseClick(Child<QPushButton>(*d, "cmdCancel"), Qt::LeftButton);
    });
    Click(w, "Button15");
    // Cancelling the editor leaves the list as it was, despite the text typed into it.
    QCOMPARE(Items(Child<QListWidget>(w, "ListBox1")), (QStringList{"13700000001", "13700000002"}));

    auto* toggle = Child<QPushButton>(w, "Button2");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Click(w, "Button2");
    // Button2 switches the window to 100×60 and relabels itself.
    QCOMPARE(w.size(), QSize(100, 60));
    QCOMPARE(toggle->text(), QString("切换为大窗口"));
    QVERIFY(toggle->isVisible());
    // Maps the point 5,5 inside the button into window coordinates and checks that it falls inside
    // the small window.
    QVERIFY(QRect(QPoint(), w.size()).contains(toggle->mapTo(&w, QPoint(5, 5))));  // still in view
    Click(w, "Button2");
    QCOMPARE(w.size(), QSize(900, 620));
    QCOMPARE(toggle->text(), QString("切换为小窗口"));
}

void TestMessagingWindows::mailSettingsSurviveReopening()
{
    {
        // Scoped so the first window is destroyed before the second one reads the saved settings.
        TfrmMsgSend w;
        // comm.ini has not been written yet in this test, so the port shows 25.
        QCOMPARE(Child<QLineEdit>(w, "le_port")->text(), QString("25"));
        Child<QLineEdit>(w, "le_smtp")->setText("mail.local");
        Child<QLineEdit>(w, "le_port")->setText("587");
        Child<QLineEdit>(w, "le_user")->setText("office");
        Child<QLineEdit>(w, "le_pass")->setText("pa;ss");
        Child<QLineEdit>(w, "le_email")->setText("office@x.cn");
        Child<QCheckBox>(w, "cb_authentication")->setChecked(true);
        // Button10 saves the settings that the second window then reads back.
        Click(w, "Button10");
    }
    TfrmMsgSend w;
    QCOMPARE(Child<QLineEdit>(w, "le_smtp")->text(), QString("mail.local"));
    QCOMPARE(Child<QLineEdit>(w, "le_port")->text(), QString("587"));
    QCOMPARE(Child<QLineEdit>(w, "le_user")->text(), QString("office"));
    QCOMPARE(Child<QLineEdit>(w, "le_pass")->text(), QString("pa;ss"));
    QCOMPARE(Child<QLineEdit>(w, "le_email")->text(), QString("office@x.cn"));
    QVERIFY(Child<QCheckBox>(w, "cb_authentication")->isChecked());
    // The password, semicolon and all, comes back in the second window without appearing in
    // comm.ini.
    QVERIFY(!ReadAllBytes(app->file("comm.ini")).contains("pa;ss"));
}

void TestMessagingWindows::mailChecksBeforeSending()
{
    TfrmMsgSend w;
    auto* list = Child<QListWidget>(w, "ListBox1");
    Click(w, "Button8");
    QCOMPARE(messages->last(), QString("发送列表为空，群发失败！"));

    // The staff member with an empty EMail is left out.
    Click(w, "Button4");  // staff with an address
    QCOMPARE(Items(list), QStringList{"staff@x.cn"});
    Click(w, "Button8");
    QCOMPARE(messages->last(), QString("输入邮件内容！"));
    QVERIFY(!w.Sending());

    Click(w, "Button2");
    // L2 has no address and is skipped; L1 and L3 each add one.
    QCOMPARE(Items(list), (QStringList{"l1@x.cn", "l3@x.cn"}));
    Click(w, "Button3");
    QCOMPARE(Items(list), (QStringList{"b1@x.cn", "c@x.cn"}));
    chosenPub = 1;
    Click(w, "Button1");  // a contact without an address gives an empty line
    // Unlike Button2, announcement 1's contacts keep L2's empty address as an empty row.
    QCOMPARE(Items(list), (QStringList{"l1@x.cn", ""}));
    chosenFile = app->file("mails.txt");
    QVERIFY(WriteGbkLines(chosenFile, {"甲@x.cn", "b@y.cn"}));
    // Loading a file replaces the list rather than appending; a non-ASCII address is loaded
    // unchanged.
    Child<QAction>(w, "N1")->trigger();
    QCOMPARE(Items(list), (QStringList{"甲@x.cn", "b@y.cn"}));
    Child<QAction>(w, "N2")->trigger();
    QCOMPARE(list->count(), 0);
}

void TestMessagingWindows::mailRunLocksButtonsAndListsSkipped()
{
    useSmtp(true);
    TfrmMsgSend w;
    chosenPub = 1;
    Click(w, "Button1");  // "l1@x.cn" and an empty line
    auto* list = Child<QListWidget>(w, "ListBox1");
    list->addItems({"bad address@x.cn", "z@x.cn"});
    Child<QLineEdit>(w, "le_title")->setText("通知");
    Child<QPlainTextEdit>(w, "me_content")->setPlainText("明天开拍");
    QSignalSpy ended(&w, &TfrmMsgSend::RunEnded);
    Click(w, "Button8");
    for (const char* name : {"Button1", "Button2", "Button3", "Button4", "Button8"})
        QVERIFY2(!Child<QPushButton>(w, name)->isEnabled(), name);
    QVERIFY(ended.wait(20000));
    QCOMPARE(Child<QLabel>(w, "StatusBar1")->text(), QString("发送完成..."));
    // The run stepped through all four rows, so the current row is the last one, index 3.
    QCOMPARE(list->currentRow(), 3);
    QVERIFY(Child<QPushButton>(w, "Button3")->isEnabled());
    QVERIFY(Child<QPushButton>(w, "Button8")->isEnabled());
    QCOMPARE(smtp.messages().size(), 2);
    // The skipped rows are reported together at the end, with the empty row shown as "(空)".
    QCOMPARE(messages->last(), QString("以下邮件地址无效，未发送：\n(空)\nbad address@x.cn"));
}

void TestMessagingWindows::mailCloseWaitsForRun()
{
    useSmtp(false);
    auto* w = new TfrmMsgSend;
    QPointer<TfrmMsgSend> guard(w);
    chosenFile = app->file("many.txt");
    QStringList many;
    // Two hundred recipients, so the run is certain to be in progress when close is called.
    for (int i = 0; i < 200; ++i)
        many.append(QStringLiteral("r%1@x.cn").arg(i));
    QVERIFY(WriteGbkLines(chosenFile, many));
    Child<QAction>(*w, "N1")->trigger();
    Child<QPlainTextEdit>(*w, "me_content")->setPlainText("x");
    Click(*w, "Button8");
    QVERIFY(w->Sending());
    // The close is accepted while a run is going. The window is either gone already or hidden
    // until the run ends.
    QVERIFY(w->close());
    QVERIFY(guard.isNull() || !w->isVisible());
    QTRY_VERIFY(guard.isNull());
    const int sent = int(smtp.messages().size());
    QVERIFY(sent < 200);
    QTest::qWait(100);
    // The count stays the same after a further 100 ms, so the run did not go on sending after the
    // window was deleted.
    QCOMPARE(int(smtp.messages().size()), sent);  // nothing went out after the window closed
}

void TestMessagingWindows::mailStalledServer()
{
    useSmtp(false);
    auto* w = new TfrmMsgSend;
    QPointer<TfrmMsgSend> guard(w);
    w->show();
    auto* list = Child<QListWidget>(*w, "ListBox1");
    list->addItems({"a@x.cn", "stall@x.cn", "c@x.cn"});
    Child<QPlainTextEdit>(*w, "me_content")->setPlainText("x");

    // A pasted sender with a line break never starts a run.
    Child<QLineEdit>(*w, "le_email")->setText("office@x.cn\r\nRCPT TO:<hidden@y.cn>");
    Click(*w, "Button8");
    QCOMPARE(messages->last(), MsgBadSender);
    QVERIFY(!w->Sending());
    // Restores a valid sender for the run below.
    Child<QLineEdit>(*w, "le_email")->setText("office@x.cn");

    // "中断发送" ends a run held by a server that stopped answering after DATA.
    QSignalSpy ended(w, &TfrmMsgSend::RunEnded);
    Click(*w, "Button8");
    // Waits until the server has stopped answering mid-run before pressing "中断发送".
    QTRY_VERIFY_WITH_TIMEOUT(smtp.stalled(), 10000);
    QElapsedTimer clock;
    clock.start();
    Click(*w, "Button7");
    QVERIFY(ended.wait(5000));
    // The interrupt ends the run within 2 s even though the server never answers.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    // The status keeps the last progress line it showed.
    QCOMPARE(Child<QLabel>(*w, "StatusBar1")->text(), QString("正在发送... (0/2) a@x.cn"));
    QVERIFY(Child<QPushButton>(*w, "Button3")->isEnabled());
    // Only one message was recorded before the stall held the run.
    QCOMPARE(smtp.messages().size(), 1);

    // Closing during such a run returns at once; the window goes when the run has ended.
    smtp.clear();
    Click(*w, "Button8");
    QTRY_VERIFY_WITH_TIMEOUT(smtp.stalled(), 10000);
    clock.restart();
    QVERIFY(w->close());
    // close() returns within 500 ms although the stalled run is still open, and the window is
    // hidden at once.
    QVERIFY(clock.elapsed() < 500);
    QVERIFY(!w->isVisible());
    // The window is deleted once the run has ended.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 3000);
}

// QTEST_MAIN builds the QApplication that these widget tests need.
QTEST_MAIN(TestMessagingWindows)
#include "test_messagingwindows.moc"
