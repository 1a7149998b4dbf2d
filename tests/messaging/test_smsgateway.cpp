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

// Answers each GET with the body `answer` gives, after `delay` milliseconds; an answer of "DROP"
// closes the connection without a reply. Counts the requests it holds at once.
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

    TGatewayServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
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
        QTimer::singleShot(delay(request), this, [this, socket, body] {
            --open;
            if (!socket)
                return;
            if (body != "DROP")
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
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
    void noReplyPutsBatchBack();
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

void TestSmsGateway::noReplyPutsBatchBack()
{
    const QStringList numbers = Numbers(3);
    // The second number's request is cut off without an answer (each retry too).
    server.answer = [&](const TSeenRequest& r) {
        return QByteArray(r.value("MOBILE") == numbers.at(1) ? "DROP" : "0");
    };
    sender->SetList(numbers);
    sender->Start();
    waitIdle();
    QCOMPARE(server.seen.first().value("MOBILE"), numbers.at(0));
    QCOMPARE(server.seen.last().value("MOBILE"), numbers.at(1));
    QCOMPARE(lastStatus, SmsNoInternet);
    QCOMPARE(sender->List(), numbers.mid(1));

    // A reply that is not a gateway code does the same.
    server.answer = [](const TSeenRequest&) { return QByteArray("<html><body>Service Unavailable</body></html>"); };
    sender->Start();
    waitIdle();
    QCOMPARE(lastStatus, SmsNoInternet);
    QCOMPARE(sender->List(), numbers.mid(1));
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
    QTest::addColumn<bool>("firstAccepted");
    QTest::newRow("refused") << QByteArray("-13") << "余额不足" << false;
    QTest::newRow("accepted") << QByteArray("0") << "正在发送 2 / 4 当前速度并行发送1条/次(秒)" << true;
    QTest::newRow("cut off") << QByteArray("DROP") << SmsNoInternet << false;
    // A long page is read only as far as the limit; its leading answer still counts.
    QTest::newRow("long page") << QByteArray("-13") + QByteArray(2 << 20, ' ') << "余额不足" << false;
}

void TestSmsGateway::stopWhileReplyIsDue()
{
    // The first request is answered late; meanwhile "中断发送" and "发送" are pressed. Every
    // number ends up accepted exactly once, never two requests are open at the gateway, and the
    // late answer settles the number it answers.
    QFETCH(QByteArray, lateAnswer);
    QFETCH(QString, status);
    QFETCH(bool, firstAccepted);
    const QStringList numbers = Numbers(4);
    QStringList accepted;
    // Until it is settled every request (Qt tries a cut-off request once more) is answered late.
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
    QCOMPARE(sender->List(), firstAccepted ? numbers.mid(1) : numbers);
    QVERIFY(sender->LastSend().isEmpty());

    QVERIFY(sender->Start());
    waitIdle();
    QCOMPARE(lastStatus, QString("发送完毕"));
    QVERIFY(sender->List().isEmpty());
    QCOMPARE(accepted, numbers);
    QCOMPARE(server.mostOpen, 1);
}

QTEST_GUILESS_MAIN(TestSmsGateway)
#include "test_smsgateway.moc"
