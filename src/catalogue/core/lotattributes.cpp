/*
 * Database-free helpers behind the lot editor's attribute grid, working on TResParaRow lists and
 * strings, with formula evaluation handed in as a callback. CheckAutoCalc shows its results in the
 * pattern GetFloatFormat builds. FormatAttributeDate and ParseAttributeDate both go through
 * DateFormatToQt, so a value written under a format reads back under the same one.
 */
#include "lotattributes.h"

#include "calcexpr.h"
#include "formats.h"

#include <QLocale>

QString GetFloatFormat(const QString& format)
{
    // For example, "#,##0.00" has its first dot at index 5 with two characters after it, giving
    // "0.00".
    const int dot = format.indexOf(u'.');
    if (dot < 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(format.size() - dot - 1, u'0');
}

void CheckAutoCalc(QList<TResParaRow>& rows, const QString& name, const QString& value,
                   const TFormulaEvaluator& evaluate)
{
    // Rows are matched by the bracketed name, so Area matches "[Area]"; formulas that are blank
    // after trimming are skipped.
    const QString token = u'[' + name + u']';
    for (TResParaRow& row : rows) {
        const QString formula = row.CalcStr.trimmed();
        if (formula.isEmpty() || !formula.contains(token))
            continue;
        const QString expr = CalcExpr::ReplaceFirstToken(formula, token, value);
        // Without an evaluator, or when it returns nullopt, the row shows 0 in its format, for
        // example "0.00".
        const std::optional<double> result = evaluate ? evaluate(expr) : std::nullopt;
        row.ParaValue = FormatFloat(GetFloatFormat(row.FormatStr), result.value_or(0.0));
    }
}

int CheckNoNull(const QList<TResParaRow>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const TResParaRow& r = rows.at(i);
        // NoNull is the text "1" for a required row; rows without a name are never reported.
        if (!r.ParaName.isEmpty() && r.NoNull == QLatin1String("1") && r.ParaValue.isEmpty())
            return i;
    }
    return -1;
}

QString NoNullMessage(const TResParaRow& row)
{
    return QStringLiteral("扩展参数：") + row.ParaName + QStringLiteral("必须填写字段！");
}

QList<TResParaRow> ApplyTemplate(const QList<TResParaRow>& lines, const QList<TResParaRow>& stored,
                                 const QList<TResParaRow>& current)
{
    // Returns the value of the first row whose name matches, ignoring case; a row found with an
    // empty value still counts as found.
    auto valueOf = [](const QList<TResParaRow>& rows, const QString& name) -> std::optional<QString> {
        for (const TResParaRow& r : rows)
            if (!r.ParaName.isEmpty() && r.ParaName.compare(name, Qt::CaseInsensitive) == 0)
                return r.ParaValue;
        return std::nullopt;
    };
    QList<TResParaRow> out;
    for (TResParaRow row : lines) {
        // What the grid shows may have been typed and not saved yet: it wins over the stored value.
        row.ParaValue = valueOf(current, row.ParaName).value_or(valueOf(stored, row.ParaName).value_or(QString()));
        out.append(row);
    }
    return out;
}

QStringList ChoiceList(const QString& defaultSelect)
{
    QStringList items = defaultSelect.split(u';');
    // "a;b;" gives a and b, and an empty string gives no items; an empty piece between two
    // separators is kept.
    if (!items.isEmpty() && items.last().isEmpty())
        items.removeLast();
    return items;
}

QString DateFormatToQt(const QString& format)
{
    QString out;
    QString literal;
    auto flushLiteral = [&]() {
        if (literal.isEmpty())
            return;
        out += u'\'' + QString(literal).replace(u'\'', QStringLiteral("''")) + u'\'';
        literal.clear();
    };
    QChar lastToken;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        // Quoted text up to the matching quote becomes literal; an unclosed quote takes the rest
        // of the format.
        if (c == u'"' || c == u'\'') {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            literal += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const QChar up = c.toUpper();
        // Counts the run of the same letter, ignoring case, so "yyyy" or "YyYy" is one token of
        // length 4.
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toUpper() == up)
            ++run;
        QString piece;
        QChar token = up;
        switch (up.unicode()) {
        case 'Y':
            piece = run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'M':
            // lastToken survives literals, so in "hh:mm" the mm after the colon still follows an
            // hour and becomes minutes.
            if (lastToken == u'H') {
                token = u'N';
                piece = run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
            } else {
                piece = run >= 4 ? QStringLiteral("MMMM") : QString(run, u'M');
            }
            break;
        case 'D':
            piece = QString(qMin(run, 4), u'd');
            break;
        case 'H':
            piece = run >= 2 ? QStringLiteral("HH") : QStringLiteral("H");
            break;
        case 'N':
            piece = run >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
            break;
        case 'S':
            piece = run >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
            break;
        case 'Z':
            piece = QStringLiteral("zzz");
            break;
        default:
            // Any other character joins the pending literal, which flushLiteral wraps in single
            // quotes with inner quotes doubled; "yyyy-mm-dd" thus becomes yyyy'-'MM'-'dd.
            literal += format.mid(i, run);
            i += run;
            continue;
        }
        flushLiteral();
        out += piece;
        lastToken = token;
        i += run;
    }
    flushLiteral();
    return out;
}

QString FormatAttributeDate(const QString& format, const QDateTime& when)
{
    // Uses the default locale, so the text without a format depends on the regional settings.
    const QLocale locale;
    if (format.isEmpty()) {
        QString text = locale.toString(when.date(), QLocale::ShortFormat);
        if (when.time() != QTime(0, 0))
            text += u' ' + locale.toString(when.time(), QStringLiteral("HH:mm:ss"));
        return text;
    }
    return locale.toString(when, DateFormatToQt(format));
}

QDateTime ParseAttributeDate(const QString& format, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale locale;
    // Without a format, the first try is yyyy-mm-dd.
    QDateTime dt = locale.toDateTime(t, DateFormatToQt(format.isEmpty() ? QStringLiteral("yyyy-mm-dd") : format));
    if (!dt.isValid() && format.isEmpty()) {
        // The forms FormatAttributeDate writes without a format: the short date, with the time
        // unless it is midnight.
        const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
        dt = locale.toDateTime(t, shortDate + QStringLiteral(" HH:mm:ss"));
        if (!dt.isValid()) {
            const QDate d = locale.toDate(t, shortDate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        // A two-digit year is read in the 1900s; the program wrote a date of this century.
        if (dt.isValid() && !shortDate.contains(QStringLiteral("yyyy")) && dt.date().year() < 2000)
            dt = dt.addYears(100);
    }
    if (!dt.isValid())
        dt = DbDateTimeFromText(t);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}
