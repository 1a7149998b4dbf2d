// Bulk e-mail rules without a server: the port, the address check, the message text and the
// settings file.
#include "coretestsupport.h"
#include "gbktext.h"
#include "mailrules.h"
#include "secretstore.h"

#include <QTest>

// Qt Test runs each private slot as one test function, and a slot ending in _data supplies the
// rows that the slot of the same name reads with QFETCH.
class TestMailRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void port_data();
    void port();
    void address_data();
    void address();
    void messageText();
    void longChineseSubjectIsFolded();
    void settingsKeepPasswordInStore();
};

// The rows expect surrounding blanks to be trimmed (" 465 " gives 465), and expect every other
// text that is not a whole port number, including "0", "70000" and a fraction, to fall back to 25.
void TestMailRules::port_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("25") << "25" << 25;
    QTest::newRow("465") << " 465 " << 465;
    QTest::newRow("587") << "587" << 587;
    QTest::newRow("abc") << "abc" << 25;
    QTest::newRow("empty") << "" << 25;
    QTest::newRow("fraction") << "25.5" << 25;
    QTest::newRow("zero") << "0" << 25;
    QTest::newRow("too big") << "70000" << 25;
}

void TestMailRules::port()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(ParseSmtpPort(text), port);
}

void TestMailRules::address_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "a.b@example.com" << true;
    QTest::newRow("plus tag") << "a+tag@mail.example.cn" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no at") << "example.com" << false;
    QTest::newRow("at first") << "@example.com" << false;
    QTest::newRow("at last") << "a@" << false;
    QTest::newRow("blank inside") << "a b@example.com" << false;
    // A CR LF inside the address would start a further SMTP command after the recipient, so this
    // row and the next two expect any line break or tab to make the address invalid.
    QTest::newRow("CRLF injection") << "a@example.com\r\nRCPT TO:<x@evil>" << false;
    QTest::newRow("LF") << "a@example.com\n" << false;
    QTest::newRow("tab") << "a@\texample.com" << false;
    // U+3000 is a blank outside ASCII, and it is refused just as an ASCII blank is.
    QTest::newRow("full-width blank") << QString("a@exa\u3000mple.com") << false;
    QTest::newRow("angle") << "a@example.com>" << false;
    QTest::newRow("two in one") << "a@x.com,b@y.com" << false;
    // Raw UTF-8 in the envelope and headers needs the server's SMTPUTF8.
    QTest::newRow("Chinese local part") << "甲@x.cn" << false;
    QTest::newRow("Chinese domain") << "a@例子.cn" << false;
}

void TestMailRules::address()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    // The one-argument call is the check for a server without SMTPUTF8.
    QCOMPARE(IsMailAddress(address), valid);
    // With SMTPUTF8 only the characters beyond ASCII are allowed in addition.
    QCOMPARE(IsMailAddress(address, true), valid || QString(QTest::currentDataTag()).startsWith("Chinese"));
}

void TestMailRules::messageText()
{
    // The fixed offset of 8 * 3600 seconds must show up as +0800 in the Date header, so the
    // expected header text never depends on the machine's time zone.
    const QDateTime date(QDate(2026, 3, 4), QTime(9, 5, 6), Qt::OffsetFromUTC, 8 * 3600);
    const QByteArray m = BuildMailMessage({"from@example.com", "to@example.com", "拍卖会通知 No.3",
                                           {"尊敬的客户：", "明天 9:00 开拍。"}},
                                          date);
    // The headers end at the first blank line, so a split above 0 means at least one header comes
    // before the body.
    const qsizetype split = m.indexOf("\r\n\r\n");
    QVERIFY(split > 0);
    // Splitting on LF leaves a CR at the end of each header line, except the last one, whose CR LF
    // was cut off with the blank line.
    const QList<QByteArray> headers = m.left(split).split('\n');
    for (const QByteArray& h : headers)
        QVERIFY2(h.endsWith('\r') || h == headers.last(), h.constData());  // CRLF everywhere
    QVERIFY2(m.contains("Date: Wed, 04 Mar 2026 09:05:06 +0800\r\n"), m.constData());
    QVERIFY(m.contains("\r\nFrom: <from@example.com>\r\n"));
    QVERIFY(m.contains("\r\nReply-To: <from@example.com>\r\n"));
    QVERIFY(m.contains("\r\nTo: <to@example.com>\r\n"));
    // A subject with characters beyond ASCII is sent as one B-encoded word of its UTF-8 bytes,
    // which is short enough here to stay on the Subject line.
    QVERIFY(m.contains("\r\nSubject: =?UTF-8?B?" + QString("拍卖会通知 No.3").toUtf8().toBase64() + "?=\r\n"));
    QVERIFY(m.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
    QVERIFY(m.contains("\r\nContent-Transfer-Encoding: base64\r\n"));
    // The base64 body is wrapped over several CRLF lines, and those breaks are removed before
    // decoding; the body lines are joined with CR LF.
    const QByteArray body = QByteArray::fromBase64(m.mid(split + 4).replace("\r\n", ""));
    QCOMPARE(QString::fromUtf8(body), QString("尊敬的客户：\r\n明天 9:00 开拍。"));

    // A plain subject goes as it is; a line break in a subject never splits the header.
    const QByteArray plain = BuildMailMessage({"f@x.cn", "t@x.cn", "Hello", {"x"}});
    QVERIFY(plain.contains("\r\nSubject: Hello\r\n"));
    // The CR LF in the subject must not start a new header line, so no line of the message may
    // begin with "Bcc:".
    const QByteArray broken = BuildMailMessage({"f@x.cn", "t@x.cn", "价\r\nBcc: x@evil", {"x"}});
    QVERIFY(!broken.contains("\r\nBcc:"));
}

void TestMailRules::longChineseSubjectIsFolded()
{
    // 60 characters, a surrogate pair at the end: no line of the message passes 76 characters,
    // counted with "Subject: ", and the words decode to the subject.
    const QString subject = QString(59, u'拍') + QStringLiteral("😀");
    // The 200-character body is also held to the line limit, since the loop below checks every
    // line of the message.
    const QByteArray m = BuildMailMessage({"f@x.cn", "t@x.cn", subject, {QString(200, u'文')}});
    // The split on LF keeps the CR on each line, hence the 76 + 1.
    for (const QByteArray& line : m.split('\n'))
        QVERIFY2(line.size() <= 76 + 1, line.constData());  // + the CR
    // 11 is the length of "\r\nSubject: ". The header is taken up to the Message-ID line, so this
    // check relies on Message-ID following Subject.
    const qsizetype start = m.indexOf("\r\nSubject: ") + 11;
    QByteArray header = m.mid(start, m.indexOf("\r\nMessage-ID:") - start);
    QVERIFY(header.contains("\r\n "));  // folded
    QString decoded;
    // A fold is CR LF plus a blank, and turning each fold into LF gives one encoded word per piece
    // of the split.
    for (QByteArray word : header.replace("\r\n ", "\n").split('\n')) {
        word = word.trimmed();
        QVERIFY(word.size() <= 75);
        QVERIFY(word.startsWith("=?UTF-8?B?") && word.endsWith("?="));
        // 10 characters of "=?UTF-8?B?" are dropped from the front and 2 of "?=" from the end.
        const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12));
        // A word that ended in the middle of a character would decode to a replacement character,
        // and re-encoding it would then give different bytes.
        QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);  // whole characters per word
        decoded += QString::fromUtf8(bytes);
    }
    QCOMPARE(decoded, subject);

    // A plain subject too long for its line is encoded and folded as well.
    const QByteArray longPlain = BuildMailMessage({"f@x.cn", "t@x.cn", QString(100, u'a'), {"x"}});
    for (const QByteArray& line : longPlain.split('\n'))
        QVERIFY2(line.size() <= 76 + 1, line.constData());
}

void TestMailRules::settingsKeepPasswordInStore()
{
    // app.file gives the path of the settings file that LoadMailSettings and SaveMailSettings use
    // in this test.
    TestAppDir app;
    QVERIFY(app.ok());
    TMemorySecretStore store;
    // The settings code keeps its passwords in this in-memory store until it is set back to
    // nullptr at the end of the test.
    SetSecretsForTesting(&store);
    Result<TMailSettings> defaults = LoadMailSettings();
    QVERIFY(defaults.ok());
    // With no settings file yet, the port is the text "25" and authentication is off.
    QCOMPARE(defaults->port, QString("25"));
    QVERIFY(!defaults->authentication);

    TMailSettings s = *defaults;
    s.smtp = "mail.local";
    s.port = "587";
    s.user = "拍卖行";
    // The '=' and '&' in the password must survive the round trip through the store unchanged.
    s.pass = "s3cret=&";
    s.email = "office@example.com";
    s.authentication = true;
    QVERIFY(SaveMailSettings(s).ok());
    const QByteArray file = ReadAllBytes(app.file("comm.ini"));
    // Only a marker, pass1=1, goes into the file, and the password itself stays in the store.
    QVERIFY(!file.contains("s3cret"));
    QVERIFY(file.contains("pass1=1"));
    const Result<TMailSettings> again = LoadMailSettings();
    QCOMPARE(again->smtp, s.smtp);
    QCOMPARE(again->port, s.port);
    QCOMPARE(again->user, s.user);
    QCOMPARE(again->pass, s.pass);
    QCOMPARE(again->email, s.email);
    QVERIFY(again->authentication);

    // A password left in the file by an earlier release moves to the store.
    GbkIniFile ini(app.file("comm.ini"));
    QVERIFY(ini.Load());
    // The file is written directly, in the older layout with the password in plain text under
    // "pass".
    ini.WriteString("comm", "pass", "old-pass");
    ini.WriteString("comm", "relaxtls", "1");
    ini.WriteString("other", "kept", "yes");
    QVERIFY(ini.Save());
    // Loading moves the password into the store and rewrites the file without it, keeping
    // unrelated keys and sections.
    const Result<TMailSettings> moved = LoadMailSettings();
    QCOMPARE(moved->pass, QString("old-pass"));
    QCOMPARE(moved->smtp, QString("mail.local"));
    QVERIFY(moved->relaxTls);
    QCOMPARE(store.Values().value(MailPasswordKey), QString("old-pass"));
    const QByteArray rewritten = ReadAllBytes(app.file("comm.ini"));
    QVERIFY(!rewritten.contains("old-pass"));
    QVERIFY(rewritten.contains("kept=yes"));
    QVERIFY(rewritten.contains("relaxtls=1"));
    SetSecretsForTesting(nullptr);
}

QTEST_GUILESS_MAIN(TestMailRules)
#include "test_mailrules.moc"
