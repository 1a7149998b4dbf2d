#pragma once
// Calculated values: an expression the database evaluates as "Select " + expression.
//
// Values put in for placeholders can never change the statement: inside a quoted literal of the
// expression a value's quotes are doubled; elsewhere a number goes in as a number and anything
// else as a quoted literal. Evaluation runs on the data module's read-only connection, one
// statement only. Every caller (lot attributes, screen values) goes through here.

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class TDM;

namespace CalcExpr {

// True when position `pos` of `expr` lies inside a single-quoted literal.
bool InsideQuotedLiteral(const QString& expr, int pos);

// The text that safely stands for `value` at position `pos` of `expr`.
QString SafeValueAt(const QString& expr, int pos, const QString& value);

// Replaces expr[pos, pos+len) by `value` made safe for that position.
QString ReplaceSpan(const QString& expr, int pos, int len, const QString& value);

// Replaces the first occurrence of `token` (e.g. "[面积]") by `value`; unchanged when absent.
QString ReplaceFirstToken(const QString& expr, const QString& token, const QString& value);

// Replaces every "[<name>]" span from left to right with lookup(span); a span the lookup does
// not know, or whose value is blank, becomes "0". Inserted text is never scanned again.
QString ReplacePlaceholders(const QString& expr,
                            const std::function<std::optional<QString>(const QString& span)>& lookup);

// Runs "Select " + expr read-only; nullopt on any error or when it is more than one statement.
std::optional<QVariant> Evaluate(TDM& dm, const QString& expr);
// The result as text; "0" on any error or Null.
QString EvaluateToText(TDM& dm, const QString& expr);
// The result as a number; 0 on any error, Null or a non-number.
double EvaluateToFloat(TDM& dm, const QString& expr);

} // namespace CalcExpr
