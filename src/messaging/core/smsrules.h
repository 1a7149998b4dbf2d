#pragma once
// The rules of bulk SMS that need no window and no network: the number check, batch sizes, the
// length line, the gateway's replies and their texts, the request addresses, the watch words and
// the settings files.

#include "result.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// ---- Numbers ----

// Trims every line `IsMobileNo` accepts and removes the others, walking from the last line to the
// first; returns the removed lines in that order (last line of the list first). Duplicates stay.
QStringList CheckAllMobileCode(QStringList& list);
// "tmp.txt" in the program folder, also written after the check removed numbers.
QString RemovedNumbersFile();
// Writes the heading and the removed lines to `fileName`.
bool WriteRemovedNumbers(const QString& fileName, const QStringList& removed);

// Numbers per request for a list of `count` numbers.
int BatchSizeForCount(int count);
// The batch size once `remaining` numbers are left: 2 at 50 or fewer, 1 at 10 or fewer.
int BatchSizeForRemaining(int remaining, int batchSize);
// Takes the first `batchSize` numbers (fewer when fewer remain) off the list.
QStringList TakeBatch(QStringList& list, int batchSize);

// " 信息长度：n字 按m条短信计费（70字计一条）"; n counts UTF-16 code units.
QString SmsLengthLine(const QString& text);

// ---- Gateway replies ----

struct TSmsReply {
    bool answered = false;  // the reply was an integer
    int code = 0;
};
// How much of a gateway reply is read; its answers are a few characters.
inline constexpr qsizetype SmsReplyLimit = 4096;
// The body text up to its first tag, cut at the first ":", read as an optionally signed integer.
TSmsReply ParseSmsReply(const QByteArray& page);
// The red status text of a negative code ("" for a code without its own text).
QString SmsErrorText(int code);

inline const QString SmsNoInternet = QStringLiteral("确认电脑是否连接到Internet");
// A send request reached the gateway but no readable answer came back.
inline const QString SmsPossiblySent =
    QStringLiteral("网关未确认收到本批号码，可能已发送；这些号码已单独列出，请核对发送记录后再决定是否重发");
inline const QString SmsNoBody = QStringLiteral("获取网络数据失败，可能网络已经未连接Internet！");

// ---- Account and addresses ----

struct TSmsAccount {
    QString EntID;
    QString Username;
    QString userPass;
    bool complete() const { return !EntID.isEmpty() && !Username.isEmpty() && !userPass.isEmpty(); }
};

// Where the gateway is: [comm] "Gateway" (host) and "GatewayPort" (send and balance requests,
// 8080) of "SMS.ini"; the account pages are on the host's port 80. "Charset" is the encoding the
// provider expects of the values: GBK (the default) or UTF-8.
struct TSmsGateway {
    QString host;  // none until the provider's host is entered in the file
    int port = 8080;
    bool utf8 = false;
};

// Every value percent-encoded in the gateway's charset, so "&", "=" and "#" in a password or
// text stay values.
QUrl SmsSendUrl(const TSmsGateway& gateway, const TSmsAccount& account, const QStringList& numbers,
                const QString& text);
QUrl SmsBalanceUrl(const TSmsGateway& gateway, const TSmsAccount& account);
QUrl SmsAccountPageUrl(const TSmsGateway& gateway);

// ---- Files in the program folder ----

// The secret-store key of the gateway password.
inline const QString SmsPasswordKey = QStringLiteral("sms/userPass");

// Reads "SMS.ini" [comm] and the password from the secret store. A password still in the file
// (the scrambled form of earlier releases) is moved to the store and removed from the file.
Result<TSmsAccount> LoadSmsAccount();
// Writes the enterprise ID and user name to "SMS.ini", the password to the secret store.
Status SaveSmsAccount(const TSmsAccount& account);
TSmsGateway LoadSmsGateway();

// "LastMobileCode.Lst" and "SMSContent.Lst"; a missing file reads as empty.
QStringList LoadLastMobileList();
bool SaveLastMobileList(const QStringList& numbers);
QString LoadSmsContent(bool* exists = nullptr);
bool SaveSmsContent(const QString& text);

// The watch words of "Help/FFKey1.txt" that occur in `text`, each followed by ";".
QString CheckLogal(const QString& text);
// The warning shown before sending a text with watch words.
QString WatchWordsQuestion(const QString& words);
