/*
 * Turns the lines of the DisplayWork hand-off files into checked values. ReadLines first decides
 * whether a file is read at all, from its existence and size. Each parser then takes only the
 * lines it needs and returns nothing when they do not parse. ParseId is the number check that
 * ParseModelID, ParsePMCG and ParseDisplayWork build on, and ParseFileName relies on
 * IsPlainFileName. No function keeps state, so they can be called in any order.
 */
#include "handoffreader.h"

#include "apppaths.h"
#include "gbktext.h"

#include <QFileInfo>

namespace {
// Paras.txt of the largest update is about 2 KB; extra attributes make it longer, never this long.
constexpr qint64 MaxHandOffBytes = 1024 * 1024;
} // namespace

namespace HandOffRead {

QString WorkFile(const char* name)
{
    return AppFile(QStringLiteral("DisplayWork/") + QString::fromLatin1(name));
}

bool ReadLines(const QString& fileName, QStringList& lines)
{
    const QFileInfo fi(fileName);
    // A file above the 1 MiB cap returns false without being opened, so an oversized file is never
    // loaded into memory.
    if (!fi.isFile() || fi.size() > MaxHandOffBytes)
        return false;
    return ReadGbkLines(fileName, lines);
}

std::optional<int> ParseId(const QString& text)
{
    const QString t = text.trimmed();
    // Eleven characters hold a sign plus the ten digits of the 32-bit limit, as in "-2147483648".
    // Longer text is refused before any conversion.
    if (t.isEmpty() || t.size() > 11)
        return std::nullopt;
    int i = 0;
    if (t.at(0) == u'-' || t.at(0) == u'+')
        i = 1;
    if (i >= t.size())
        return std::nullopt;
    // Only ASCII digits may follow the optional sign, so text such as "1.0", "1e3" or "12 34" is
    // refused here.
    for (int k = i; k < t.size(); ++k)
        if (t.at(k) < u'0' || t.at(k) > u'9')
            return std::nullopt;
    bool ok = false;
    // toInt still fails for a digit string outside the int range, such as "9999999999", which the
    // length check lets through.
    const int v = t.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<ModelUpdate> ParseModelID(const QStringList& lines)
{
    if (lines.size() < 2)
        return std::nullopt;
    const std::optional<int> model = ParseId(lines.at(0));
    const std::optional<int> lot = ParseId(lines.at(1));
    if (!model || !lot)
        return std::nullopt;
    return ModelUpdate{*model, *lot};
}

std::optional<QString> ParseFileName(const QStringList& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    const QString name = lines.at(0).trimmed();
    if (!IsPlainFileName(name))
        return std::nullopt;
    return name;
}

std::optional<int> ParsePMCG(const QStringList& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    return ParseId(lines.at(0));
}

QList<ParaLine> ParseParas(const QStringList& lines)
{
    QList<ParaLine> out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        // Only the first "=" splits the line: "A=B=C" gives placeholder "A" and value "B=C".
        // Neither side is trimmed, and "=x" keeps an empty placeholder.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        out.append(ParaLine{line.left(eq), line.mid(eq + 1)});
    }
    return out;
}

std::optional<SelectRequest> ParseDisplayWork(const QStringList& lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    const QString first = lines.at(0).trimmed();
    // "INIT" in any letter case selects the idle screen. pubId then stays 0 and is not meaningful.
    if (first.compare(QLatin1String("INIT"), Qt::CaseInsensitive) == 0)
        return SelectRequest{true, 0};
    const std::optional<int> id = ParseId(first);
    if (!id)
        return std::nullopt;
    return SelectRequest{false, *id};
}

} // namespace HandOffRead
