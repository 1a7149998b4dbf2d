#include "calcexpr.h"

#include "uDM.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace CalcExpr {

bool InsideQuotedLiteral(const QString& expr, int pos)
{
    bool inside = false;
    const int end = std::min<int>(pos, int(expr.size()));
    // A doubled quote inside a literal toggles twice, so counting quotes is enough.
    for (int i = 0; i < end; ++i)
        if (expr.at(i) == u'\'')
            inside = !inside;
    return inside;
}

static bool isPlainNumber(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(s).hasMatch();
}

QString SafeValueAt(const QString& expr, int pos, const QString& value)
{
    QString doubled = value;
    doubled.replace(u'\'', QStringLiteral("''"));
    if (InsideQuotedLiteral(expr, pos))
        return doubled;
    const QString trimmed = value.trimmed();
    if (isPlainNumber(trimmed))
        return trimmed.startsWith(u'-') || trimmed.startsWith(u'+') ? u'(' + trimmed + u')' : trimmed;
    return u'\'' + doubled + u'\'';
}

QString ReplaceSpan(const QString& expr, int pos, int len, const QString& value)
{
    QString r = expr;
    r.replace(pos, len, SafeValueAt(expr, pos, value));
    return r;
}

QString ReplaceFirstToken(const QString& expr, const QString& token, const QString& value)
{
    const int pos = int(expr.indexOf(token));
    if (pos < 0 || token.isEmpty())
        return expr;
    return ReplaceSpan(expr, pos, int(token.size()), value);
}

QString ReplacePlaceholders(const QString& expr,
                            const std::function<std::optional<QString>(const QString& span)>& lookup)
{
    QString out;
    int from = 0;
    while (true) {
        const int open = int(expr.indexOf(QStringLiteral("[<"), from));
        if (open < 0)
            break;
        const int close = int(expr.indexOf(QStringLiteral(">]"), open + 2));
        if (close < 0)
            break;
        const QString span = expr.mid(open, close + 2 - open);
        std::optional<QString> v = lookup ? lookup(span) : std::nullopt;
        QString value = v ? *v : QString();
        if (value.trimmed().isEmpty())
            value = QStringLiteral("0");
        out += expr.mid(from, open - from);
        // Literal state is decided on the original text before the span.
        out += SafeValueAt(expr, open, value);
        from = close + 2;
    }
    out += expr.mid(from);
    return out;
}

std::optional<QVariant> Evaluate(TDM& dm, const QString& expr)
{
    if (expr.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q(dm.ReadOnlyConnection());
    q.setForwardOnly(true);
    // Qt's SQLite driver refuses text that holds more than one statement.
    if (!q.prepare(QStringLiteral("Select ") + expr) || !q.exec() || !q.next())
        return std::nullopt;
    return q.value(0);
}

QString EvaluateToText(TDM& dm, const QString& expr)
{
    const auto v = Evaluate(dm, expr);
    if (!v || v->isNull())
        return QStringLiteral("0");
    return v->toString();
}

double EvaluateToFloat(TDM& dm, const QString& expr)
{
    const auto v = Evaluate(dm, expr);
    if (!v || v->isNull())
        return 0;
    bool ok = false;
    const double d = v->toDouble(&ok);
    return ok ? d : 0;
}

} // namespace CalcExpr
