#pragma once
// Calculated values: an expression the database evaluates as "Select " + expression.
//
// Values put in for placeholders never become SQL text. The replace functions below mark each
// value in the expression (an encoded stand-in that no quote or comment can break out of);
// evaluation reads the expression with SQLite's own lexical rules and turns every marked value
// into a bound parameter: outside quotes a whole number, a real number or a text; inside a quoted
// literal or name, a text that splits the literal ('ab' || ? || 'cd'). A placeholder inside a
// comment is left as it is. Division gives the real quotient (25/2 is 12.5), as formulas written
// for the original database expect.
//
// Evaluation runs on the data module's read-only connection, one statement only, under guards
// that no expression can pass: nothing can be written or attached, the administrator password
// reads as Null, a run longer than 100 ms is stopped and no text or blob may exceed 1 MB. Every
// stop counts as a failed expression. Every caller (lot attributes, screen values) goes through
// here.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

class TDM;

namespace CalcExpr {

// True when position `pos` of `expr` lies inside a quoted literal or a quoted name ('…', "…",
// `…`, […]), read with SQLite's rules ('' and "" are escapes; comments hide quotes).
bool InsideQuotedLiteral(const QString& expr, int pos);
// True when position `pos` of `expr` lies inside a -- or /* */ comment.
bool InsideComment(const QString& expr, int pos);

// The marked stand-in for `value`; `expr` and `pos` are kept for the callers of the old form.
QString SafeValueAt(const QString& expr, int pos, const QString& value);

// Replaces expr[pos, pos+len) by `value` marked as a value; unchanged when `pos` is in a comment.
QString ReplaceSpan(const QString& expr, int pos, int len, const QString& value);

// Replaces the first occurrence of `token` (e.g. "[面积]") outside comments by `value`;
// unchanged when absent.
QString ReplaceFirstToken(const QString& expr, const QString& token, const QString& value);

// Replaces every "[<name>]" span outside comments from left to right with lookup(span); a span
// the lookup does not know, or whose value is blank, becomes 0. Inserted values are never
// scanned again.
QString ReplacePlaceholders(const QString& expr,
                            const std::function<std::optional<QString>(const QString& span)>& lookup);

// The statement that evaluation runs: "Select " + the expression with every marked value and
// every plain "?" turned into a parameter (caller's `params` first come, first served for the
// plain ones). Exposed so tests can see that no value reaches the SQL text.
struct Statement {
    QString sql;
    QVariantList params;
};
std::optional<Statement> Compile(const QString& expr, const QVariantList& params = {});

// Runs the expression read-only under the guards above; nullopt on any error or stop.
std::optional<QVariant> Evaluate(TDM& dm, const QString& expr, const QVariantList& params = {});
// The result as text; "0" on any error, stop or Null.
QString EvaluateToText(TDM& dm, const QString& expr);
// The result as a number; 0 on any error, stop, Null or a non-number.
double EvaluateToFloat(TDM& dm, const QString& expr, const QVariantList& params = {});

// Installs the fixed guards (authorizer, length limit) on a read-only evaluation connection.
// Returns false when the connection has no SQLite handle.
bool GuardConnection(const QVariant& driverHandle);

} // namespace CalcExpr
