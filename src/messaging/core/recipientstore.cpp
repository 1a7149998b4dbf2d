/*
 * Turns a recipient kind into the SQL that lists its mobile numbers or e-mail addresses, one
 * string per row in ID order, and reads a list from a text file. Column runs the query and reads
 * one column for both lookups, and Registrants builds the SQL the registrant cases share.
 */
#include "recipientstore.h"

#include "gbktext.h"
#include "uDM.h"

#include <QFile>
#include <QStringDecoder>

namespace {

Result<QStringList> Column(TDM& dm, const QString& sql, const QString& column, const SqlParams& params)
{
    Result<TRowSet> rows = dm.SelectRows(sql, params);
    if (!rows)
        return Fail(rows.error());
    QStringList values;
    for (int i = 0; i < rows->rows.size(); ++i)
        values.append(rows->value(i, column).toString());
    return values;
}

QString Registrants(const QString& table)
{
    // Only this query keeps empty values, and its one "?" is bound to pubId.
    return QStringLiteral("Select * from %1 where MainID in (Select DvpID from TRegisterMain where PubID=?) "
                          "order by ID").arg(table);
}

}  // namespace

Result<QStringList> RecipientMobiles(TDM& dm, TRecipients which, int pubId)
{
    const QString column = QStringLiteral("Mobile");
    switch (which) {
    case TRecipients::AllLinkers:
        return Column(dm, QStringLiteral("Select * from TBuyLinker where Mobile<>'' order by ID"), column, {});
    case TRecipients::AllParties:
        return Column(dm, QStringLiteral("Select * from TBuy where Mobile<>'' order by ID"), column, {});
    case TRecipients::Registrants:
        return Column(dm, Registrants(QStringLiteral("TBuyLinker")), column, {pubId});
    case TRecipients::Employees:
        // There is no staff mobile query: this case ends in the failure below.
        break;
    }
    return Fail(QStringLiteral("no mobile numbers for this kind of recipient"));
}

Result<QStringList> RecipientEmails(TDM& dm, TRecipients which, int pubId)
{
    switch (which) {
    case TRecipients::AllLinkers:
        return Column(dm, QStringLiteral("Select * from TBuyLinker where Email<>'' order by ID"),
                      QStringLiteral("Email"), {});
    case TRecipients::AllParties:
        return Column(dm, QStringLiteral("Select * from TBuy where Email<>'' order by ID"),
                      QStringLiteral("Email"), {});
    case TRecipients::Registrants:
        return Column(dm, Registrants(QStringLiteral("TBuyLinker")), QStringLiteral("Email"), {pubId});
    case TRecipients::Employees:
        return Column(dm, QStringLiteral("Select * from TEmployee where EMail<>'' order by ID"),
                      QStringLiteral("EMail"), {});
    }
    // Reached only for a value outside the enum, and gives an empty list rather than a failure.
    return QStringList();
}

Result<QStringList> ReadRecipientFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return Fail(f.errorString());
    const QByteArray bytes = f.readAll();
    // Lists typed on this machine are UTF-8; older ones come in the Chinese code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence makes the whole file decode as GBK.
    if (utf8.hasError())
        text = FromGbk(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CRLF is replaced first, so it becomes one break and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // Drops only the empty piece after a final line break; an empty file gives no lines, while
    // blank lines inside stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
