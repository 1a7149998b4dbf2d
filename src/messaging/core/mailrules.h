#pragma once
// Bulk e-mail without a window: the settings of "comm.ini", the address check, the port, and the
// MIME text of one message.

#include "result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TMailSettings {
    QString smtp = QStringLiteral("smtp.example.com");
    QString port = QStringLiteral("25");
    QString user;
    QString pass;
    QString email;
    bool authentication = false;
    // For a server on this machine or a test server only: certificates are not checked and the
    // login may go over a connection without TLS.
    bool relaxTls = false;
};

// The secret-store key of the SMTP password.
inline const QString MailPasswordKey = QStringLiteral("smtp/pass");

// "comm.ini" [comm] with the defaults, the password from the secret store. A password still in
// the file (earlier releases kept it in plain text) is moved to the store and dropped from it.
Result<TMailSettings> LoadMailSettings();
// Everything but the password to "comm.ini", the password to the secret store.
Status SaveMailSettings(const TMailSettings& settings);

// The port of the "端口：" text: 25 unless it is a whole number from 1 to 65535.
int ParseSmtpPort(const QString& text);

// An address a message may go to: no line break or other control character, no blank, no "<",
// ">", "," or ";", and an "@" with text on both sides. Characters beyond ASCII only when `utf8`
// (the server offers SMTPUTF8): other servers would get raw UTF-8 in the envelope and headers.
bool IsMailAddress(const QString& address, bool utf8 = false);
// Shown when the sender box fails that check; nothing is sent then.
inline const QString MsgBadSender = QStringLiteral("发件人地址无效！");

// The text of a header whose first line already holds `used` characters ("Subject: " is 9): as it
// is when it is plain ASCII and fits the line, otherwise "=?UTF-8?B?...?=" words folded so that
// no line is longer than 76 characters.
QByteArray EncodeHeaderText(const QString& text, int used = 0);

struct TMailMessage {
    QString from;      // sender, also the only reply-to address
    QString to;        // the one recipient
    QString subject;
    QStringList body;  // lines
};
// The message as sent: headers, then the UTF-8 body in Base64, CRLF line ends.
QByteArray BuildMailMessage(const TMailMessage& message, const QDateTime& date = QDateTime::currentDateTime());
