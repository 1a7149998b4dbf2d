// Bulk e-mail against a real SMTP server on loopback (aiosmtpd), once without and once with a
// login: one message per address over one connection, progress counters, the stop, skipped
// addresses, and the refusals.
#include "coretestsupport.h"
#include "mailsender.h"
#include "smtpfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>


// The four servers start once in initTestCase and are shared by every test, so a test calls
// clear() before counting messages. clear() removes every file in the folder, including the
// connection count and the "stalled" mark.
class TestMailSmtp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void threeAddresses_data();
    void threeAddresses();
    void stopAfterSecond_data();
    void stopAfterSecond();
    void invalidAddressesAreSkipped();
    void refusals();
    void stalledServer();
    void nonAsciiAddressesNeedSmtpUtf8();
    void senderWithLineBreakIsRefused_data();
    void senderWithLineBreakIsRefused();
    void startTlsChecksCertificate();

private:
    // Builds a run against the plain or the login server on loopback, with a fixed sender, subject
    // and two-line body.
    TMailRun run(bool withLogin, const QStringList& addresses) const;

    TSmtpServer plain;
    TSmtpServer login;
    TSmtpServer tls;  // STARTTLS with a self-signed certificate, login after it only
    TSmtpServer utf8;  // offers SMTPUTF8
};

void TestMailSmtp::initTestCase()
{
    // start waits until the script prints its port; an empty credential list gives a server
    // without login.
    QVERIFY(plain.start({}));
    // A password with a blank, '=' and '&' checks that the login sends it to the server unchanged.
    QVERIFY(login.start({"office", "pa ss=&"}));
    QVERIFY(utf8.start({}, true));
    // PM_TLS_DIR is joined to each file name by string-literal concatenation, and the certificate
    // and key go to the script after the credentials.
    QVERIFY(tls.start({"office", "pa ss=&", PM_TLS_DIR "/server.crt", PM_TLS_DIR "/server.key"}));
}

// User and password are filled in even without a login, so authentication and the port are the
// only things that differ between the two servers.
TMailRun TestMailSmtp::run(bool withLogin, const QStringList& addresses) const
{
    TMailRun r;
    r.settings.smtp = QStringLiteral("127.0.0.1");
    r.settings.port = QString::number(withLogin ? login.port() : plain.port());
    r.settings.email = QStringLiteral("office@auction.example");
    r.settings.authentication = withLogin;
    r.settings.user = QStringLiteral("office");
    r.settings.pass = QStringLiteral("pa ss=&");
    r.settings.relaxTls = true;  // loopback without TLS
    r.addresses = addresses;
    r.subject = QStringLiteral("拍卖会通知");
    r.body = QStringList{"尊敬的客户：", "明天开拍。"};
    return r;
}

void TestMailSmtp::threeAddresses_data()
{
    QTest::addColumn<bool>("withLogin");
    QTest::newRow("no login") << false;
    QTest::newRow("login") << true;
}

void TestMailSmtp::threeAddresses()
{
    QFETCH(bool, withLogin);
    TSmtpServer& server = withLogin ? login : plain;
    server.clear();
    // The address repeated at the end must be mailed again, not merged with the first: three
    // messages are expected.
    const QStringList addresses{"a@one.example", "b@two.example", "a@one.example"};
    TMailSender sender;
    QSignalSpy progress(&sender, &TMailSender::Progress);
    QSignalSpy finished(&sender, &TMailSender::Finished);
    TMailRun r = run(withLogin, addresses);
    // 6 + 54 = 60 characters, long enough to need several encoded words.
    r.subject = QStringLiteral("拍卖会通知：") + QString(54, u'拍');  // folded over several lines
    QVERIFY(sender.Start(r));
    QVERIFY(!sender.Start(r));  // one run at a time
    QVERIFY(finished.wait(20000));
    // Finished carries a TMailOutcome as its first argument, which the spy stores in a QVariant.
    const TMailOutcome outcome = finished.first().first().value<TMailOutcome>();
    QVERIFY2(outcome.completed, qPrintable(outcome.error));
    QCOMPARE(outcome.sent, 3);

    QCOMPARE(progress.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(progress.at(i).at(0).toInt(), i);
        // The second argument is the last index, count - 1: for three addresses it is always 2.
        QCOMPARE(progress.at(i).at(1).toInt(), 2);
        QCOMPARE(progress.at(i).at(2).toString(), addresses.at(i));
    }
    // messages() sorts the files by name, and matching them by index relies on the server naming
    // them in the order it received them.
    const QList<QJsonObject> messages = server.messages();
    QCOMPARE(messages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject& m = messages.at(i);
        QCOMPARE(m["rcpt_tos"].toArray().size(), 1);
        QCOMPARE(m["rcpt_tos"].toArray().first().toString(), addresses.at(i));
        QCOMPARE(m["to"].toString(), addresses.at(i));
        QCOMPARE(m["mail_from"].toString(), QString("office@auction.example"));
        QCOMPARE(m["reply_to"].toString(), QString("office@auction.example"));
        QCOMPARE(m["subject"].toString(), r.subject);
        QVERIFY(m["raw_subject"].toString().startsWith("=?UTF-8?B?"));
        QCOMPARE(m["charset"].toString(), QString("utf-8"));
        QCOMPARE(m["body"].toString().trimmed(), QString("尊敬的客户：\r\n明天开拍。"));
        QCOMPARE(m["authenticated"].toBool(), withLogin);
    }
    // One connection for all three messages; clear() deleted the old count, so it starts again
    // from zero.
    QCOMPARE(server.connections(), 1);
}

void TestMailSmtp::stopAfterSecond_data() { threeAddresses_data(); }

void TestMailSmtp::stopAfterSecond()
{
    QFETCH(bool, withLogin);
    TSmtpServer& server = withLogin ? login : plain;
    server.clear();
    TMailSender sender;
    // Pressed while the second message is being handed over: the worker sees it before the third.
    connect(&sender, &TMailSender::Progress, &sender, [&sender](int index) {
        if (index == 1)
            sender.Stop();
    }, Qt::DirectConnection);
    QSignalSpy progress(&sender, &TMailSender::Progress);
    QSignalSpy finished(&sender, &TMailSender::Finished);
    QVERIFY(sender.Start(run(withLogin, {"a@x.example", "b@x.example", "c@x.example"})));
    QVERIFY(finished.wait(20000));
    const TMailOutcome outcome = finished.first().first().value<TMailOutcome>();
    QVERIFY(outcome.stopped);
    QVERIFY(!outcome.completed);
    // Both messages that were handed over before the stop count as sent, and the last progress is
    // index 1.
    QCOMPARE(outcome.sent, 2);
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.last().at(0).toInt(), 1);
    QCOMPARE(server.messages().size(), 2);
    QVERIFY(!sender.Running());
}

void TestMailSmtp::invalidAddressesAreSkipped()
{
    plain.clear();
    std::atomic<bool> stop{false};
    QList<int> indexes;
    // Send is the synchronous form: it runs on the calling thread, reads the stop flag between
    // steps and calls the callback in place of the Progress signal.
    const TMailOutcome outcome = TMailSender::Send(
        run(false, {"a@x.example", "", "bad address@x.example", "no-at.example", "b@x.example"}), stop,
        [&](int i, int, const QString&) { indexes.append(i); });
    QVERIFY2(outcome.completed, qPrintable(outcome.error));
    QCOMPARE(outcome.sent, 2);
    // Skipped addresses are listed in input order, and the empty one is included.
    QCOMPARE(outcome.skipped, (QStringList{"", "bad address@x.example", "no-at.example"}));
    // Progress is reported only for the addresses that were sent, with their index in the input
    // list, so the skipped indexes 1 to 3 never appear.
    QCOMPARE(indexes, (QList<int>{0, 4}));
    QCOMPARE(plain.messages().size(), 2);
}

void TestMailSmtp::refusals()
{
    std::atomic<bool> stop{false};
    auto noProgress = [](int, int, const QString&) {};

    // A wrong password: the run ends at the first message with the client's error.
    login.clear();
    TMailRun wrong = run(true, {"a@x.example", "b@x.example"});
    wrong.settings.pass = QStringLiteral("nope");
    TMailOutcome outcome = TMailSender::Send(wrong, stop, noProgress);
    QVERIFY(!outcome.completed);
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(outcome.sent, 0);

    // Without the relaxation a login is never sent over a connection without TLS.
    TMailRun strict = run(true, {"a@x.example"});
    // The login server has no STARTTLS, so with the relaxation off the run must fail before any
    // message is handed over.
    strict.settings.relaxTls = false;
    outcome = TMailSender::Send(strict, stop, noProgress);
    QVERIFY(!outcome.completed);
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(login.messages().size(), 0);

    // Nobody listening.
    TMailRun nowhere = run(false, {"a@x.example"});
    // Nothing is expected to listen on port 1 of loopback, so the connection itself fails.
    nowhere.settings.port = "1";
    outcome = TMailSender::Send(nowhere, stop, noProgress);
    QVERIFY(!outcome.completed);
    QVERIFY(!outcome.error.isEmpty());
}

void TestMailSmtp::stalledServer()
{
    // The server takes the second message in and never answers it.
    plain.clear();
    TMailSender sender;
    QSignalSpy finished(&sender, &TMailSender::Finished);
    // A "stall…" recipient makes the server write its "stalled" mark at the end of DATA and then
    // never answer.
    QVERIFY(sender.Start(run(false, {"a@x.example", "stall@x.example", "c@x.example"})));
    // The test polls, processing events, until the second message has reached the server.
    QTRY_VERIFY_WITH_TIMEOUT(plain.stalled(), 10000);
    QElapsedTimer clock;
    clock.start();
    sender.Stop();
    QVERIFY(finished.wait(5000));
    // Stop must end a run within 2 seconds even while the server never answers; the outcome is
    // stopped with no error, and only the first message counts.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    TMailOutcome outcome = finished.first().first().value<TMailOutcome>();
    QVERIFY(outcome.stopped);
    QVERIFY(outcome.error.isEmpty());
    QCOMPARE(outcome.sent, 1);

    // Nobody stops it: the low-speed limit ends the run with the client's error.
    plain.clear();
    TMailRun slow = run(false, {"stall@x.example", "c@x.example"});
    // With no Stop, the low-speed limit of 2 seconds ends the run; the stall is first here, so
    // nothing is sent.
    slow.lowSpeedSeconds = 2;
    std::atomic<bool> stop{false};
    clock.restart();
    outcome = TMailSender::Send(slow, stop, [](int, int, const QString&) {});
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(!outcome.completed);
    QVERIFY(!outcome.stopped);
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(outcome.sent, 0);
    QCOMPARE(plain.messages().size(), 0);
}

void TestMailSmtp::nonAsciiAddressesNeedSmtpUtf8()
{
    std::atomic<bool> stop{false};
    auto noProgress = [](int, int, const QString&) {};
    // The first address is non-ASCII in its local part and the third in its domain.
    const QStringList addresses{"拍卖@x.example", "b@x.example", "c@例子.example"};

    // A server without SMTPUTF8: they are refused like any invalid address.
    plain.clear();
    TMailOutcome outcome = TMailSender::Send(run(false, addresses), stop, noProgress);
    QVERIFY2(outcome.completed, qPrintable(outcome.error));
    QCOMPARE(outcome.skipped, (QStringList{"拍卖@x.example", "c@例子.example"}));
    QCOMPARE(plain.messages().size(), 1);
    TMailRun fromChinese = run(false, {"b@x.example"});
    fromChinese.settings.email = QStringLiteral("办公室@auction.example");
    outcome = TMailSender::Send(fromChinese, stop, noProgress);
    // A non-ASCII sender is not skipped like a recipient: it ends the run with MsgBadSender, and
    // the message count stays at the one from before.
    QCOMPARE(outcome.error, MsgBadSender);
    QCOMPARE(plain.messages().size(), 1);

    // One that offers it gets them.
    TMailRun r = run(false, {"拍卖@x.example", "b@x.example"});
    // Against the server that offers SMTPUTF8, the same non-ASCII sender and recipient both go
    // through.
    r.settings.port = QString::number(utf8.port());
    r.settings.email = QStringLiteral("办公室@auction.example");
    outcome = TMailSender::Send(r, stop, noProgress);
    QVERIFY2(outcome.completed, qPrintable(outcome.error));
    QVERIFY(outcome.skipped.isEmpty());
    const QList<QJsonObject> messages = utf8.messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.first()["rcpt_tos"].toArray().first().toString(), QString("拍卖@x.example"));
    QCOMPARE(messages.first()["mail_from"].toString(), QString("办公室@auction.example"));
}

void TestMailSmtp::senderWithLineBreakIsRefused_data()
{
    // CR alone, LF alone, CR LF and an empty sender must all be refused with the same message.
    QTest::addColumn<QString>("sender");
    QTest::newRow("CRLF command") << "office@auction.example\r\nRCPT TO:<hidden@evil.example>";
    QTest::newRow("LF command") << "office@auction.example\nRSET";
    QTest::newRow("CR only") << "office@auction.example\rDATA";
    QTest::newRow("header") << "office@auction.example>\r\nBcc: hidden@evil.example";
    QTest::newRow("empty") << "";
}

void TestMailSmtp::senderWithLineBreakIsRefused()
{
    QFETCH(QString, sender);
    plain.clear();
    // The count is read before the run, so any connection this run opened would change it.
    const int before = plain.connections();
    std::atomic<bool> stop{false};
    TMailRun r = run(false, {"a@x.example"});
    r.settings.email = sender;
    const TMailOutcome outcome = TMailSender::Send(r, stop, [](int, int, const QString&) {});
    QVERIFY(!outcome.completed);
    QCOMPARE(outcome.error, MsgBadSender);
    QCOMPARE(outcome.sent, 0);
    // Not even a connection: the server never saw a command of it.
    QCOMPARE(plain.connections(), before);
    QCOMPARE(plain.messages().size(), 0);
}

void TestMailSmtp::startTlsChecksCertificate()
{
    std::atomic<bool> stop{false};
    auto noProgress = [](int, int, const QString&) {};
    TMailRun r = run(true, {"a@x.example"});
    // The port of the TLS server replaces the login server's port that run(true, …) set.
    r.settings.port = QString::number(tls.port());

    // Certificates are checked: one nobody vouches for ends the run before the login.
    r.settings.relaxTls = false;
    TMailOutcome outcome = TMailSender::Send(r, stop, noProgress);
    QVERIFY(!outcome.completed);
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(tls.messages().size(), 0);

    // Relaxed for a local server: the offered STARTTLS is still used, and the login goes over it.
    r.settings.relaxTls = true;
    outcome = TMailSender::Send(r, stop, noProgress);
    QVERIFY2(outcome.completed, qPrintable(outcome.error));
    const QList<QJsonObject> messages = tls.messages();
    QCOMPARE(messages.size(), 1);
    // The server records whether the message came over TLS and whether the login took place.
    QVERIFY(messages.first()["tls"].toBool());
    QVERIFY(messages.first()["authenticated"].toBool());
}

QTEST_GUILESS_MAIN(TestMailSmtp)
#include "test_mailsmtp.moc"
