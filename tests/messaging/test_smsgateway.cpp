// Bulk SMS against a real HTTP server on loopback that decodes every request and answers with
// the gateway's reply codes.
#include "coretestsupport.h"
#include "gbktext.h"
#include "smssender.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <functional>

namespace {

// A request as it arrived; the values are GBK unless the gateway was told UTF-8.
struct TSeenRequest {
    QString path;
    QUrlQuery query;
    bool utf8 = false;
    QByteArray bytes(const char* key) const
    {
        return QByteArray::fromPercentEncoding(
            query.queryItemValue(QLatin1String(key), QUrl::FullyEncoded).toLatin1());
    }
    QString value(const char* key) const { return utf8 ? QString::fromUtf8(bytes(key)) : FromGbk(bytes(key)); }
};

// Answers each GET with the body `answer` gives, after `delay` milliseconds. Some answers stand
// for the ways a gateway fails to answer: "DROP" closes the connection without a reply, "CUT"
// closes it after the headers, "DRIP" sends its page one byte every 100 ms, and "500:" + body
// answers with that body under an HTTP error status; "RAW:" + bytes sends those bytes as they
// are. Counts the requests it holds at once.
class TGatewayServer : public QObject {
public:
    std::function<QByteArray(const TSeenRequest&)> answer = [](const TSeenRequest&) { return QByteArray("0"); };
    std::function<int(const TSeenRequest&)> delay = [](const TSeenRequest&) { return 0; };
    bool utf8 = false;
    QList<TSeenRequest> seen;
    int open = 0;
    int mostOpen = 0;

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    int port() const { return m_server.serverPort(); }
    // How many requests named `number` among their numbers.
    int timesSent(const QString& number) const
    {
        int n = 0;
        for (const TSeenRequest& r : seen)
            n += r.value("MOBILE").split(u',').count(number);
        return n;
    }

    TGatewayServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                // A request the client gave up on is no longer held.
                connect(s, &QTcpSocket::disconnected, this, [this, s] { release(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    void serve(QTcpSocket* s)
    {
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray target = buffer.split(' ').value(1);
        m_buffers.remove(s);
        const QUrl url(QStringLiteral("http://h") + QString::fromLatin1(target));
        TSeenRequest request{url.path(), QUrlQuery(url), utf8};
        seen.append(request);
        mostOpen = qMax(mostOpen, ++open);
        const QByteArray body = answer(request);
        QPointer<QTcpSocket> socket(s);
        s->setProperty("held", true);
        QTimer::singleShot(delay(request), this, [this, socket, body] {
            if (!socket)
                return;
            release(socket);
            if (body.startsWith("RAW:")) {
                socket->write(body.mid(4));
                socket->disconnectFromHost();
            } else if (body == "DROP") {
                socket->disconnectFromHost();
            } else if (body == "CUT") {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 20\r\n\r\n");
                socket->disconnectFromHost();
            } else if (body == "DRIP") {
                const QByteArray page = "<html><body>0</body></html>" + QByteArray(200, ' ');
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(page.size()) + "\r\n\r\n");
                auto* drip = new QTimer(socket);
                connect(drip, &QTimer::timeout, socket, [socket, page, at = qsizetype(0)]() mutable {
                    if (at < page.size())
                        socket->write(page.mid(at++, 1));
                });
                drip->start(100);
            } else {
                const bool failed = body.startsWith("500:");
                const QByteArray page = failed ? body.mid(4) : body;
                socket->write(QByteArray(failed ? "HTTP/1.1 500 Internal Server Error" : "HTTP/1.1 200 OK")
                              + "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(page.size())
                              + "\r\nConnection: close\r\n\r\n" + page);
                socket->disconnectFromHost();
            }
        });
    }

    void release(QTcpSocket* s)
    {
        if (s->property("held").toBool())
            --open;
        s->setProperty("held", false);
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

QStringList Numbers(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::number(13800000000LL + i));
    return list;
}

}  // namespace

class TestSmsGateway : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(server.listen()); }
    void init();
    void valuesArriveDecoded_data();
    void valuesArriveDecoded();
    void batchesFollowTheList_data();
    void batchesFollowTheList();
    void errorPutsBatchBackInOrder();
    void noConnectionPutsBatchBack();
    void unansweredBatchIsNotSentAgain_data();
    void unansweredBatchIsNotSentAgain();
    void answerFramings_data();
    void answerFramings();
    void balanceWhileSendingIsQueued();
    void emptyListEndsAtFirstTick();
    void stopWhileReplyIsDue_data();
    void stopWhileReplyIsDue();

private:
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!sender->Sending() && !sender->Pending(), 20000); }

    TGatewayServer server;
    std::unique_ptr<TSmsSender> sender;
    QString lastStatus;
    TSmsSender::Tone lastTone = TSmsSender::Tone::Plain;
};

void TestSmsGateway::init()
{
    server.seen.clear();
    server.answer = [](const TSeenRequest&) { return QByteArray("0"); };
    server.delay = [](const TSeenRequest&) { return 0; };
    server.utf8 = false;
    server.open = server.mostOpen = 0;
    sender = std::make_unique<TSmsSender>();
    TSmsGateway gateway;
    gateway.host = QStringLiteral("127.0.0.1");
    gateway.port = server.port();
    sender->SetGateway(gateway);
    sender->SetAccount({"E1", "user", "pw"});
    sender->SetInterval(1);
    sender->SetText("test");
    connect(sender.get(), &TSmsSender::StatusChanged, this, [this](const QString& t, TSmsSender::Tone tone) {
        lastStatus = t;
        lastTone = tone;
    });
}

void TestSmsGateway::valuesArriveDecoded_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::newRow("GBK, the default") << false;
    QTest::newRow("UTF-8") << true;
}

void TestSmsGateway::valuesArriveDecoded()
{
    QFETCH(bool, utf8);
    const TSmsAccount account{"企业&ID=1", "u=s&r #2", "p%w&=?+#"};
    const QString text = QStringLiteral("尊敬的顾客：A&B=C 50%+1 #拍卖?");
    TSmsGateway gateway;
    gateway.host = QStringLiteral("127.0.0.1");
    gateway.port = server.port();
    gateway.utf8 = server.utf8 = utf8;
    sender->SetGateway(gateway);
    sender->SetAccount(account);
    sender->SetText(text);
    sender->SetList({"13800138000", "13900139000"});
    sender->Start();
    waitIdle();
    QCOMPARE(lastStatus, QString("发送完毕"));
    QCOMPARE(server.seen.size(), 2);
    const TSeenRequest& r = server.seen.first();
    QCOMPARE(r.path, QString("/"));
    QCOMPARE(r.value("CORPID"), account.EntID);
    QCOMPARE(r.value("USERNAME"), account.Username);
    QCOMPARE(r.value("PASSWORD"), account.userPass);
    QCOMPARE(r.value("MOBILE"), QString("13800138000"));
    QCOMPARE(r.value("CONTENT"), text);
    QCOMPARE(r.bytes("CONTENT"), utf8 ? text.toUtf8() : ToGbk(text));
    QVERIFY(r.query.hasQueryItem("EXTNO"));
    QCOMPARE(r.query.queryItems().size(), 6);  // nothing split off the values

    sender->RequestBalance();
    waitIdle();
    QCOMPARE(server.seen.last().path, QString("/Balance.asp"));
    QCOMPARE(server.seen.last().value("PASSWORD"), account.userPass);
}

void TestSmsGateway::batchesFollowTheList_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("plan");
    QTest::newRow("150") << 150 << "2x70 1x10";
    QTest::newRow("250") << 250 << "10x20 2x20 1x10";
}

void TestSmsGateway::batchesFollowTheList()
{
    QFETCH(int, count);
    QFETCH(QString, plan);
    const QStringList numbers = Numbers(count);
    sender->SetList(numbers);
    sender->Start();
    waitIdle();
    QStringList arrived;
    QStringList runs;
    int run = 0, runSize = -1;
    for (const TSeenRequest& r : server.seen) {
        const QStringList batch = r.value("MOBILE").split(u',');
        arrived += batch;
        if (int(batch.size()) != runSize) {
            if (run)
                runs.append(QStringLiteral("%1x%2").arg(runSize).arg(run));
            runSize = int(batch.size());
            run = 0;
        }
        ++run;
    }
    runs.append(QStringLiteral("%1x%2").arg(runSize).arg(run));
    QCOMPARE(runs.join(u' '), plan);
    QCOMPARE(arrived, numbers);
    QVERIFY(sender->List().isEmpty());
}

void TestSmsGateway::errorPutsBatchBackInOrder()
{
    // 100 numbers go two at a time; the second request is refused for lack of credit.
    const QStringList numbers = Numbers(100);
    server.answer = [this](const TSeenRequest&) { return QByteArray(server.seen.size() == 2 ? "-13" : "0"); };
    sender->SetList(numbers);
    sender->Start();
    waitIdle();
    QCOMPARE(server.seen.size(), 2);
    QCOMPARE(lastStatus, QString("余额不足"));
    QCOMPARE(lastTone, TSmsSender::Tone::Error);
    QCOMPARE(sender->List(), numbers.mid(2));  // the refused two first, in the order sent
    QVERIFY(sender->LastSend().isEmpty());

    // Sending again resumes with them.
    server.answer = [](const TSeenRequest&) { return QByteArray("0"); };
    server.seen.clear();
    sender->Start();
    waitIdle();
    QCOMPARE(server.seen.first().value("MOBILE"), numbers.at(2) + "," + numbers.at(3));
}

void TestSmsGateway::noConnectionPutsBatchBack()
{
    // A port nobody listens on: the gateway never saw the numbers, so they go back.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    TSmsGateway gateway;
    gateway.host = QStringLiteral("127.0.0.1");
    gateway.port = closed.serverPort();
    closed.close();
    sender->SetGateway(gateway);
    const QStringList numbers = Numbers(3);
    sender->SetList(numbers);
    sender->Start();
    waitIdle();
    QCOMPARE(lastStatus, SmsNoInternet);
    QCOMPARE(lastTone, TSmsSender::Tone::Error);
    QCOMPARE(sender->List(), numbers);
    QVERIFY(sender->Unsure().isEmpty());
}

void TestSmsGateway::unansweredBatchIsNotSentAgain_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("delay");
    // The request's deadline in this test is 300 ms.
    QTest::newRow("accepted, but answered past the deadline") << QByteArray("0") << 700;
    QTest::newRow("unreadable answer") << QByteArray("<html><body>Service Unavailable</body></html>") << 0;
    QTest::newRow("cut after the headers") << QByteArray("CUT") << 0;
    QTest::newRow("connection dropped after the request was read") << QByteArray("DROP") << 0;
    QTest::newRow("answer dripping a byte at a time") << QByteArray("DRIP") << 0;
    QTest::newRow("HTTP 500 page reading 1") << QByteArray("500:1") << 0;
}

void TestSmsGateway::unansweredBatchIsNotSentAgain()
{
    // The gateway took the first request but gave no readable answer: its number may have gone
    // out. It is kept apart as possibly sent; "发送" goes on with the others, and it reaches the
    // gateway a second time only when the operator asks for that.
    QFETCH(QByteArray, reply);
    QFETCH(int, delay);
    const QStringList numbers = Numbers(3);
    server.answer = [&](const TSeenRequest&) { return server.seen.size() == 1 ? reply : QByteArray("0"); };
    server.delay = [&](const TSeenRequest&) { return server.seen.size() == 1 ? delay : 0; };
    QSignalSpy unsure(sender.get(), &TSmsSender::UnsureChanged);
    sender->SetRequestTimeout(300);
    sender->SetList(numbers);
    QVERIFY(sender->Start());
    // Settled within the deadline, not when the gateway is done.
    QTRY_VERIFY_WITH_TIMEOUT(!sender->Pending() && !sender->Sending(), 2500);
    QCOMPARE(lastStatus, SmsPossiblySent);
    QCOMPARE(lastTone, TSmsSender::Tone::Error);
    QCOMPARE(sender->Unsure(), numbers.mid(0, 1));
    QCOMPARE(unsure.size(), 1);
    QCOMPARE(sender->List(), numbers.mid(1));
    // Nothing sends it again by itself, not even the network layer after the connection ended.
    QTest::qWait(300);
    QCOMPARE(server.timesSent(numbers.at(0)), 1);

    // The answers that follow are prompt; a slow test machine must not miss the short deadline.
    sender->SetRequestTimeout(10000);
    QVERIFY(sender->Start());
    waitIdle();
    QCOMPARE(lastStatus, QString("发送完毕"));
    QCOMPARE(server.timesSent(numbers.at(0)), 1);
    QCOMPARE(server.timesSent(numbers.at(1)), 1);
    QCOMPARE(server.timesSent(numbers.at(2)), 1);
    QCOMPARE(sender->Unsure(), numbers.mid(0, 1));

    // The operator sends it again.
    sender->ResendUnsure();
    QVERIFY(sender->Unsure().isEmpty());
    QCOMPARE(sender->List(), numbers.mid(0, 1));
    QVERIFY(sender->Start());
    waitIdle();
    QCOMPARE(lastStatus, QString("发送完毕"));
    QCOMPARE(server.timesSent(numbers.at(0)), 2);
    QCOMPARE(server.mostOpen, 1);
}

void TestSmsGateway::answerFramings_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QString>("status");
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "10\r\n<html><body>-13<\r\nd; x=1\r\n/body></html>\r\n0\r\n\r\n")
                             << "余额不足";
    QTest::newRow("to the end of the connection") << QByteArray("HTTP/1.0 200 OK\r\n\r\n-13") << "余额不足";
    QTest::newRow("chunked, cut in a chunk")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n<html>") << SmsPossiblySent;
    QTest::newRow("no HTTP at all") << QByteArray("-13\r\n\r\n") << SmsPossiblySent;
}

void TestSmsGateway::answerFramings()
{
    // However the gateway frames its answer, a complete one is read and an incomplete one is
    // not taken for an answer.
    QFETCH(QByteArray, response);
    QFETCH(QString, status);
    server.answer = [&](const TSeenRequest&) { return "RAW:" + response; };
    sender->SetRequestTimeout(2000);
    sender->SetList(Numbers(1));
    sender->Start();
    waitIdle();
    QCOMPARE(lastStatus, status);
    QCOMPARE(sender->List().size() + sender->Unsure().size(), 1);
}

void TestSmsGateway::balanceWhileSendingIsQueued()
{
    server.answer = [](const TSeenRequest& r) {
        return QByteArray(r.path == QLatin1String("/Balance.asp") ? "<html><body>57</body></html>" : "0");
    };
    QSignalSpy balance(sender.get(), &TSmsSender::BalanceChanged);
    const QStringList numbers = Numbers(120);
    sender->SetList(numbers);
    QCOMPARE(sender->BatchSize(), 2);
    sender->Start();
    sender->RequestBalance();  // waits for the first free tick
    QVERIFY(!sender->Pending());
    waitIdle();
    QCOMPARE(server.seen.first().path, QString("/Balance.asp"));
    QCOMPARE(balance.size(), 1);
    QCOMPARE(balance.first().first().toInt(), 57);
    // Below 100 messages of credit the batches shrink to one number (until 50 remain).
    QList<int> sizes;
    for (const TSeenRequest& r : server.seen.mid(1))
        sizes.append(int(r.value("MOBILE").split(u',').size()));
    QCOMPARE(sizes.mid(0, 70), QList<int>(70, 1));
    QCOMPARE(sizes.size(), 70 + 20 + 10);
    QVERIFY(sender->List().isEmpty());
}

void TestSmsGateway::emptyListEndsAtFirstTick()
{
    sender->SetList({});
    sender->Start();
    waitIdle();
    QCOMPARE(lastStatus, QString("发送完毕"));
    QVERIFY(server.seen.isEmpty());
}

void TestSmsGateway::stopWhileReplyIsDue_data()
{
    QTest::addColumn<QByteArray>("lateAnswer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("first");   // what became of the first number: sent, back, unsure
    QTest::newRow("refused") << QByteArray("-13") << "余额不足" << "back";
    QTest::newRow("accepted") << QByteArray("0") << "正在发送 2 / 4 当前速度并行发送1条/次(秒)" << "sent";
    QTest::newRow("cut off") << QByteArray("DROP") << SmsPossiblySent << "unsure";
    // A long page is read only as far as the limit; its leading answer still counts.
    QTest::newRow("long page") << QByteArray("-13") + QByteArray(2 << 20, ' ') << "余额不足" << "back";
}

void TestSmsGateway::stopWhileReplyIsDue()
{
    // The first request is answered late; meanwhile "中断发送" and "发送" are pressed. Every
    // number is accepted at most once, never two requests are open at the gateway, and the late
    // answer settles the number it answers.
    QFETCH(QByteArray, lateAnswer);
    QFETCH(QString, status);
    QFETCH(QString, first);
    const QStringList numbers = Numbers(4);
    QStringList accepted;
    bool late = true;
    server.delay = [&](const TSeenRequest&) { return late ? 700 : 0; };
    server.answer = [&](const TSeenRequest& r) {
        const QByteArray body = late ? lateAnswer : QByteArray("0");
        if (body == "0")
            accepted += r.value("MOBILE").split(u',');
        return body;
    };
    lastStatus.clear();
    sender->SetInterval(20);
    sender->SetList(numbers);
    QVERIFY(sender->Start());
    QTest::qWait(300);
    QVERIFY(sender->Pending());
    sender->Stop();
    QTest::qWait(100);
    QVERIFY(!sender->Start());  // locked while the reply is due
    QCOMPARE(server.seen.size(), 1);
    QCOMPARE(sender->List(), numbers.mid(1));
    QTRY_VERIFY_WITH_TIMEOUT(!sender->Pending(), 5000);
    late = false;
    QCOMPARE(lastStatus, status);
    QCOMPARE(sender->List(), first == "back" ? numbers : numbers.mid(1));
    QCOMPARE(sender->Unsure(), first == "unsure" ? numbers.mid(0, 1) : QStringList());
    QVERIFY(sender->LastSend().isEmpty());

    QVERIFY(sender->Start());
    waitIdle();
    QCOMPARE(lastStatus, QString("发送完毕"));
    QVERIFY(sender->List().isEmpty());
    QCOMPARE(accepted, first == "unsure" ? numbers.mid(1) : numbers);
    QCOMPARE(server.seen.size(), first == "back" ? 5 : 4);
    QCOMPARE(server.mostOpen, 1);
}

QTEST_GUILESS_MAIN(TestSmsGateway)
#include "test_smsgateway.moc"
