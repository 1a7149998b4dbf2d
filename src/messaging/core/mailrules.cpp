/*
 * Reads and writes the SMTP settings of comm.ini, keeping the password in the secret store and not
 * in the file, and builds the text of one outgoing message. LoadMailSettings hands a password
 * still found in the file to SaveMailSettings, which stores it as a secret and rewrites the file
 * without it. BuildMailMessage uses EncodeHeaderText for the subject.
 */
#include "mailrules.h"

#include "apppaths.h"
#include "gbktext.h"
#include "inicopy.h"
#include "secretstore.h"

#include <QLocale>
#include <QUuid>

namespace {
const QString Comm = QStringLiteral("comm");
QString IniFile() { return AppFile(QStringLiteral("comm.ini")); }
}  // namespace

Result<TMailSettings> LoadMailSettings()
{
    GbkIniFile ini(IniFile());
    QString error;
    if (!ini.Load(&error))
        return Fail(error);
    TMailSettings s;
    s.smtp = ini.ReadString(Comm, QStringLiteral("smtp"), s.smtp);
    s.port = ini.ReadString(Comm, QStringLiteral("port"), s.port);
    s.user = ini.ReadString(Comm, QStringLiteral("user"));
    s.email = ini.ReadString(Comm, QStringLiteral("email"));
    // The key "pass1" holds the login flag, not a password.
    s.authentication = ini.ReadBool(Comm, QStringLiteral("pass1"), false);
    s.relaxTls = ini.ReadBool(Comm, QStringLiteral("relaxtls"), false);
    if (ini.Keys(Comm).contains(QStringLiteral("pass"), Qt::CaseInsensitive)) {
        s.pass = ini.ReadString(Comm, QStringLiteral("pass"));
        // When storing fails, the load fails and the file keeps the password, so the next load
        // tries the move again.
        Status moved = SaveMailSettings(s);  // writes the file without it
        if (!moved)
            return Fail(moved.error());
        return s;
    }
    Result<QString> pass = Secrets().Read(MailPasswordKey);
    if (!pass)
        return Fail(pass.error());
    s.pass = *pass;
    return s;
}

Status SaveMailSettings(const TMailSettings& s)
{
    GbkIniFile old(IniFile());
    // The load result is ignored: when it fails, the copy below starts empty and only the keys
    // written here reach the file.
    old.Load();  // other keys stay; a damaged file is written anew
    // A legacy plain-text password disappears on the first save; every other key of the old file
    // is carried over.
    GbkIniFile ini = IniWithout(old, IniFile(), Comm, QStringLiteral("pass"));
    QString error;
    ini.WriteString(Comm, QStringLiteral("smtp"), s.smtp);
    ini.WriteString(Comm, QStringLiteral("port"), s.port);
    ini.WriteString(Comm, QStringLiteral("user"), s.user);
    ini.WriteString(Comm, QStringLiteral("email"), s.email);
    ini.WriteBool(Comm, QStringLiteral("pass1"), s.authentication);
    // Written when on or when the file already holds a non-empty value, so a file that never had
    // the key does not gain relaxtls=0.
    if (s.relaxTls || !ini.ReadString(Comm, QStringLiteral("relaxtls")).isEmpty())
        ini.WriteBool(Comm, QStringLiteral("relaxtls"), s.relaxTls);
    // The secret first: a file without the password must never stand for a lost one.
    Status stored = Secrets().Write(MailPasswordKey, s.pass);
    if (!stored)
        return stored;
    if (!ini.Save(&error))
        return Fail(error);
    return {};
}

int ParseSmtpPort(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // " 587 " gives 587; "0", "70000", "" and "smtp" give 25.
    return ok && port > 0 && port < 65536 ? port : 25;
}

bool IsMailAddress(const QString& address, bool utf8)
{
    // DEL and 0x80 to 0x9f fail in both modes; past 0x7e only utf8 lets characters through.
    for (QChar c : address)
        if (c.unicode() < 0x21 || (c.unicode() > 0x7e && (!utf8 || c.unicode() < 0xa0)) || c.isSpace() || c == u'<' || c == u'>' || c == u',' || c == u';'
            || c.unicode() == 0x7f)
            return false;
    const qsizetype at = address.lastIndexOf(u'@');
    // The last "@" needs a character on each side: "a@b" passes, "@b" and "a@" fail.
    return at > 0 && at < address.size() - 1;
}

QByteArray EncodeHeaderText(const QString& text, int used)
{
    constexpr int LineLimit = 76;
    bool plain = true;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            plain = false;
    // Plain text too long for the line is encoded as well, since only encoded words are folded
    // here.
    if (plain && used + text.size() <= LineLimit)
        return text.toLatin1();
    // Whole characters per word; a word is "=?UTF-8?B?" + Base64 + "?=", and a folded line starts
    // with one blank, so a line holds the Base64 of at most this many characters:
    constexpr int Overhead = 12;
    // Overhead is the 10 characters of "=?UTF-8?B?" plus the 2 of "?=". With used 9 the first word
    // gets (76-9-12)/4*4 = 52 Base64 characters, and never fewer than 4.
    const int firstRoom = qMax(4, (LineLimit - used - Overhead) / 4 * 4);
    // Folded lines start with a blank: (76-1-12)/4*4 = 60 Base64 characters, that is 45 bytes or
    // 15 three-byte Chinese characters, giving lines of 73.
    const int nextRoom = (LineLimit - 1 - Overhead) / 4 * 4;
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken whole, so its halves never fall into different words.
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QString one = text.mid(i, len);
        for (QChar& c : one)
            if (c.unicode() < 0x20)
                c = u' ';  // no line break may reach a header
        const QByteArray bytes = one.toUtf8();
        // 13 Chinese characters are 39 bytes and 52 Base64 characters, which still fit the first
        // word; a 14th makes 42 bytes and 56 characters, and starts a new word.
        if ((chunk.size() + bytes.size() + 2) / 3 * 4 > (out.isEmpty() ? firstRoom : nextRoom))
            flush();
        chunk += bytes;
        i += len;
    }
    flush();
    return out;
}

QByteArray BuildMailMessage(const TMailMessage& m, const QDateTime& date)
{
    QByteArray out;
    const QByteArray from = m.from.toUtf8();
    // Without an "@", lastIndexOf gives -1 and the whole address becomes the domain; only an empty
    // one falls back to localhost.
    const QByteArray domain = from.mid(from.lastIndexOf('@') + 1);
    // Minutes east of UTC: UTC+8 gives 480 and "+0800", and -330 gives "-0530".
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                             .arg(qAbs(offset) / 60, 2, 10, QChar(u'0'))
                             .arg(qAbs(offset) % 60, 2, 10, QChar(u'0'));
    // The C locale keeps the day and month names in English whatever the machine's language.
    out += "Date: " + QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1()
           + zone.toLatin1() + "\r\n";
    out += "From: <" + from + ">\r\n";
    out += "Reply-To: <" + from + ">\r\n";
    out += "To: <" + m.to.toUtf8() + ">\r\n";
    out += "Subject: " + EncodeHeaderText(m.subject, 9) + "\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@"
           + (domain.isEmpty() ? QByteArray("localhost") : domain) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "\r\n";
    // CRLF-joined lines are Base64-encoded as one block and then cut into 76-character lines.
    const QByteArray body = m.body.join(QStringLiteral("\r\n")).toUtf8().toBase64();
    for (qsizetype i = 0; i < body.size(); i += 76)
        out += body.mid(i, 76) + "\r\n";
    return out;
}
