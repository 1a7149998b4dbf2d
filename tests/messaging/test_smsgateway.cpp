// Bulk SMS against a real HTTP server on loopback that decodes every request and answers with
// the gateway's reply codes.
#include "coretestsupport.h"
#include "smssender.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <functional>

namespace {

struct TSeenRequest {
    QString path;
    QUrlQuery query;
    QString value(const char* key) const { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); }
};

// Answers each GET with the body `answer` gives; an answer of "DROP" closes the connection
// without a reply.
class TGatewayServer : public QObject {
public:
    std::function<QByteArray(const TSeenRequest&)> answer = [](const TSeenRequest&) { return QByteArray("0"); };
    QList<TSeenRequest> seen;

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
        TSeenRequest request{url.path(), QUrlQuery(url)};
        seen.append(request);
        const QByteArray body = answer(request);
        if (body != "DROP")
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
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
    void valuesArriveDecoded();
    void batchesFollowTheList_data();
    void batchesFollowTheList();
    void errorPutsBatchBackInOrder();
    void noReplyPutsBatchBack();
    void balanceWhileSendingIsQueued();
    void emptyListEndsAtFirstTick();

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

void TestSmsGateway::valuesArriveDecoded()
{
    const TSmsAccount account{"企业&ID=1", "u=s&r #2", "p%w&=?+#"};
    const QString text = QStringLiteral("尊敬的顾客：A&B=C 50%+1 #拍卖?");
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

QTEST_GUILESS_MAIN(TestSmsGateway)
#include "test_smsgateway.moc"
