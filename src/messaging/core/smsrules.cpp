/*
 * Rules of the bulk SMS sender that need no window: filtering and batching numbers, the cost line,
 * reading the gateway's numeric reply, building its HTTP addresses, and SMS.ini with the account
 * password in the secret store. BatchSizeForCount picks a size from the list's length,
 * BatchSizeForRemaining shrinks it near the end, and TakeBatch cuts each batch off the front of
 * the list. ParseSmsReply turns a returned page into a code, which SmsErrorText puts into words.
 */
#include "smsrules.h"

#include "apppaths.h"
#include "gbktext.h"
#include "inicopy.h"
#include "secretstore.h"
#include "sharedroutines.h"

#include <QFile>
#include <QRegularExpression>

// ---- Numbers ----

QStringList CheckAllMobileCode(QStringList& list)
{
    QStringList removed;
    // Walking from the end keeps the indexes still to visit valid after removeAt, so the removed
    // numbers come out in reverse order.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (IsMobileNo(list.at(i))) {
            list[i] = list.at(i).trimmed();
        } else {
            removed.append(list.at(i));
            list.removeAt(i);
        }
    }
    return removed;
}

// The same file the number-list editor exchanges through, in its one spelling.
QString RemovedNumbersFile() { return AppFile(QStringLiteral("tmp.txt")); }

bool WriteRemovedNumbers(const QString& fileName, const QStringList& removed)
{
    // A fixed notice line, then one removed number per line.
    QStringList lines{QStringLiteral("以下号码不正确，已经自动过滤！")};
    lines += removed;
    return WriteGbkLines(fileName, lines);
}

int BatchSizeForCount(int count)
{
    // 150 numbers give 2 per batch, 5000 give 30, and 100000 or more give 80.
    if (count < 100)
        return 1;
    if (count < 200)
        return 2;
    if (count < 1000)
        return 10;
    if (count < 10000)
        return 30;
    if (count < 100000)
        return 50;
    return 80;
}

int BatchSizeForRemaining(int remaining, int batchSize)
{
    // With 30 left and a size of 50 the batch is 2, and with 8 left it is 1.
    if (remaining <= 10)
        return 1;
    if (remaining <= 50)
        return 2;
    return batchSize;
}

QStringList TakeBatch(QStringList& list, int batchSize)
{
    // A negative size takes nothing and one past the end takes the whole list.
    const qsizetype n = qMin<qsizetype>(qMax(batchSize, 0), list.size());
    QStringList batch = list.mid(0, n);
    list.remove(0, n);
    return batch;
}

QString SmsLengthLine(const QString& text)
{
    const qsizetype n = text.size();
    // Rounds up per 70: 70 characters give 1, 71 give 2, and empty text gives 0. UTF-16 units are
    // counted, so a character outside the BMP counts twice.
    const qsizetype messages = n / 70 + (n % 70 != 0 ? 1 : 0);
    return QStringLiteral(" 信息长度：%1字 按%2条短信计费（70字计一条）").arg(n).arg(messages);
}

// ---- Gateway replies ----

TSmsReply ParseSmsReply(const QByteArray& page)
{
    QString text = QString::fromUtf8(page);
    // A page with a body element: its text starts after the body's opening tag.
    static const QRegularExpression bodyTag(QStringLiteral("<body[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = bodyTag.match(text);
    if (m.hasMatch())
        text = text.mid(m.capturedEnd());
    const qsizetype tag = text.indexOf(u'<');
    if (tag >= 0)
        text.truncate(tag);
    const qsizetype colon = text.indexOf(u':');
    // Keeps only what comes before the first tag and the first colon: "<html><body>-5:bad</body>"
    // leaves "-5".
    if (colon >= 0)
        text.truncate(colon);
    text = text.trimmed();
    TSmsReply reply;
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    // Anything else, such as "OK" or an empty page, leaves answered false.
    if (!integer.match(text).hasMatch())
        return reply;
    bool ok = false;
    const int code = text.toInt(&ok);
    if (!ok)  // digits beyond int: still not a code the gateway gives
        return reply;
    reply.answered = true;
    reply.code = code;
    return reply;
}

QString SmsErrorText(int code)
{
    switch (code) {
    case -1: return QStringLiteral("访问数据库写入数据错误，请联系短信供应商进行处理");
    case -4: return QStringLiteral("内容包含不合法文字");
    case -5: return QStringLiteral("登录账户错误，确认企业ID/用户名/密码均输入正确！");
    case -9: return QStringLiteral("手机号码不合法");
    case -10: return QStringLiteral("号码太长不能超过100条一次提交");
    case -11: return QStringLiteral("内容太长");
    case -13: return QStringLiteral("余额不足");
    case -14: return QStringLiteral("子号号不正确");
    case -999: return QStringLiteral("参数不全");
    // Unlisted codes, positive ones included, give an empty text.
    default: return QString();
    }
}

// ---- Addresses ----

namespace {

QUrl GatewayUrl(const TSmsGateway& gateway, int port, const QString& path,
                const QList<QPair<QString, QString>>& query)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(gateway.host);
    // The default HTTP port is left out of the address.
    if (port != 80)
        url.setPort(port);
    url.setPath(path);
    QByteArray q;
    for (const auto& [key, value] : query) {
        if (!q.isEmpty())
            q += '&';
        // Values are encoded in the gateway's charset, UTF-8 or GBK, then percent-encoded; keys go
        // in as they are.
        q += key.toLatin1() + '=' + (gateway.utf8 ? value.toUtf8() : ToGbk(value)).toPercentEncoding();
    }
    url.setQuery(QString::fromLatin1(q), QUrl::StrictMode);
    return url;
}

}  // namespace

QUrl SmsSendUrl(const TSmsGateway& gateway, const TSmsAccount& account, const QStringList& numbers,
                const QString& text)
{
    // The numbers go as one comma-joined MOBILE value, and EXTNO is always empty.
    return GatewayUrl(gateway, gateway.port, QStringLiteral("/"),
                      {{"CORPID", account.EntID},
                       {"USERNAME", account.Username},
                       {"PASSWORD", account.userPass},
                       {"EXTNO", QString()},
                       {"MOBILE", numbers.join(u',')},
                       {"CONTENT", text}});
}

QUrl SmsBalanceUrl(const TSmsGateway& gateway, const TSmsAccount& account)
{
    return GatewayUrl(gateway, gateway.port, QStringLiteral("/Balance.asp"),
                      {{"CORPID", account.EntID},
                       {"USERNAME", account.Username},
                       {"PASSWORD", account.userPass}});
}

QUrl SmsAccountPageUrl(const TSmsGateway& gateway)
{
    // Always port 80, whatever the gateway's own port is.
    return GatewayUrl(gateway, 80, QStringLiteral("/sms/"), {});
}

// ---- Files ----

namespace {
const QString Comm = QStringLiteral("comm");
QString IniFile() { return AppFile(QStringLiteral("SMS.ini")); }
}  // namespace

Result<TSmsAccount> LoadSmsAccount()
{
    GbkIniFile ini(IniFile());
    QString error;
    if (!ini.Load(&error))
        return Fail(error);
    TSmsAccount account;
    account.EntID = ini.ReadString(Comm, QStringLiteral("EntID"));
    account.Username = ini.ReadString(Comm, QStringLiteral("Username"));
    if (ini.Keys(Comm).contains(QStringLiteral("userPass"), Qt::CaseInsensitive)) {
        // The scrambled form of earlier releases: moved to the secret store once.
        const QString old = HexToStr(UnscrambleText(ini.ReadString(Comm, QStringLiteral("userPass"))));
        // The secret is stored before the key leaves the file: if the write fails, the file is
        // untouched and the next load moves it again.
        Status moved = Secrets().Write(SmsPasswordKey, old);
        if (!moved)
            return Fail(moved.error());
        GbkIniFile rewritten = IniWithout(ini, IniFile(), Comm, QStringLiteral("userPass"));
        if (!rewritten.Save(&error))
            return Fail(error);
        account.userPass = old;
        return account;
    }
    Result<QString> pass = Secrets().Read(SmsPasswordKey);
    if (!pass)
        return Fail(pass.error());
    account.userPass = *pass;
    return account;
}

Status SaveSmsAccount(const TSmsAccount& account)
{
    GbkIniFile ini(IniFile());
    QString error;
    ini.Load();  // keeps the gateway settings; a damaged file is written anew
    ini.WriteString(Comm, QStringLiteral("EntID"), account.EntID);
    ini.WriteString(Comm, QStringLiteral("Username"), account.Username);
    // The file is saved before the password, so a failed save leaves the stored password as it
    // was.
    if (!ini.Save(&error))
        return Fail(error);
    return Secrets().Write(SmsPasswordKey, account.userPass);
}

TSmsGateway LoadSmsGateway()
{
    GbkIniFile ini(IniFile());
    // The load result is not checked; the defaults passed to the reads below stand in for missing
    // keys.
    ini.Load();
    TSmsGateway gateway;
    gateway.host = ini.ReadString(Comm, QStringLiteral("Gateway"), gateway.host).trimmed();
    const int port = ini.ReadInteger(Comm, QStringLiteral("GatewayPort"), gateway.port);
    // A port outside 1 to 65535 keeps the default.
    if (port > 0 && port < 65536)
        gateway.port = port;
    const QString charset = ini.ReadString(Comm, QStringLiteral("Charset")).trimmed().toUpper();
    // Matched after toUpper, so "utf-8" also counts; any other or missing charset means GBK.
    gateway.utf8 = charset == u"UTF-8" || charset == u"UTF8";
    return gateway;
}

QStringList LoadLastMobileList()
{
    QStringList lines;
    // The read's result is not checked, and the list starts empty.
    ReadGbkLines(AppFile(QStringLiteral("LastMobileCode.Lst")), lines);
    return lines;
}

bool SaveLastMobileList(const QStringList& numbers)
{
    return WriteGbkLines(AppFile(QStringLiteral("LastMobileCode.Lst")), numbers);
}

QString LoadSmsContent(bool* exists)
{
    const QString file = AppFile(QStringLiteral("SMSContent.Lst"));
    // Set before reading, and reports only whether the file is there.
    if (exists)
        *exists = QFile::exists(file);
    QStringList lines;
    ReadGbkLines(file, lines);
    // Lines are joined with nothing between them, so line breaks in the saved text do not come
    // back.
    return lines.join(QString());
}

bool SaveSmsContent(const QString& text)
{
    return WriteGbkLines(AppFile(QStringLiteral("SMSContent.Lst")), {text});
}

QString CheckLogal(const QString& text)
{
    QStringList words;
    const QString file = FindFileNoCase(AppFile(QStringLiteral("Help")), QStringLiteral("FFKey1.txt"));
    // A missing or unreadable word file gives the same empty result as text with no such words.
    if (file.isEmpty() || !ReadGbkLines(file, words))
        return QString();
    QString found;
    for (const QString& word : words)
        if (!word.isEmpty() && text.contains(word))
            found += word + u';';
    return found;
}

QString WatchWordsQuestion(const QString& words)
{
    return QStringLiteral("软件自动检索您的短信内容，发现部分信息可能非法！\n\n可能非法内容为：") + words
           + QStringLiteral("\n\n如果继续发送，相关可能非法信息内容将自动提交到我方软件平台。\n"
                            "一旦管理人员确定该信息非法，您的帐号将会被冻结！\n是否继续发送？");
}
