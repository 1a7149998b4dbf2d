/*
 * Evaluates user formulas as one SQLite SELECT on a read-only connection. Placeholder values are
 * spliced into a formula only as marked hex spans, never as raw text. Compile turns each span into
 * a bound parameter, makes division real, and rebuilds quoted texts that hold values as
 * concatenations. Evaluate runs the statement under a progress handler that stops it after
 * kTimeLimitMs. GuardConnection installs an authorizer that allows only reading and function
 * calls. Every pass uses stepLex, so quotes and comments are judged the same way throughout.
 */
#include "calcexpr.h"

#include "uDM.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace CalcExpr {

namespace {

// A value travels inside the expression as its UTF-8 bytes in hex between two Unicode
// non-characters: hex digits cannot close a quote, open a comment or form a placeholder.
constexpr char16_t kValueOpen = 0xFDD0;
constexpr char16_t kValueClose = 0xFDD1;

// Both limits apply to every formula: 100 ms of run time and 1,000,000 bytes for any string or
// blob SQLite builds.
constexpr int kTimeLimitMs = 100;
constexpr int kLengthLimit = 1000 * 1000;

QString encodeValue(const QString& value)
{
    // For example, "A" is carried as U+FDD0, then "41", then U+FDD1. An empty value is just the
    // two marks.
    return QChar(kValueOpen) + QString::fromLatin1(value.toUtf8().toHex()) + QChar(kValueClose);
}

// Bracket has no escape form, so the first "]" always ends it.
enum class Lex { Code, Single, Double, Back, Bracket, LineComment, BlockComment };

bool isQuoted(Lex l)
{
    return l == Lex::Single || l == Lex::Double || l == Lex::Back || l == Lex::Bracket;
}

bool isComment(Lex l)
{
    return l == Lex::LineComment || l == Lex::BlockComment;
}

QChar at(const QString& s, int i)
{
    // The null QChar past the end lets two-character lookahead skip a bounds check.
    return i < s.size() ? s.at(i) : QChar();
}

// Moves over one lexical unit starting at `i` in state `st` (an escape such as '' counts as one).
int stepLex(const QString& s, int i, Lex& st)
{
    // `i` must be inside `s`. Each call consumes one or two characters and may change `st`.
    const QChar c = s.at(i);
    switch (st) {
    case Lex::Code:
        if (c == u'\'')
            st = Lex::Single;
        else if (c == u'"')
            st = Lex::Double;
        else if (c == u'`')
            st = Lex::Back;
        else if (c == u'[')
            st = Lex::Bracket;
        else if (c == u'-' && at(s, i + 1) == u'-') {
            st = Lex::LineComment;
            return i + 2;
        } else if (c == u'/' && at(s, i + 1) == u'*') {
            st = Lex::BlockComment;
            return i + 2;
        }
        return i + 1;
    case Lex::Single:
    case Lex::Double:
    case Lex::Back: {
        const QChar q = st == Lex::Single ? u'\'' : st == Lex::Double ? u'"' : u'`';
        if (c == q) {
            // A doubled quote stays inside the literal. For example, in 'it''s' the pair '' is
            // consumed at once and the state stays Single.
            if (at(s, i + 1) == q)
                return i + 2;
            st = Lex::Code;
        }
        return i + 1;
    }
    case Lex::Bracket:
        if (c == u']')
            st = Lex::Code;
        return i + 1;
    case Lex::LineComment:
        if (c == u'\n')
            st = Lex::Code;
        return i + 1;
    case Lex::BlockComment:
        if (c == u'*' && at(s, i + 1) == u'/') {
            st = Lex::Code;
            return i + 2;
        }
        return i + 1;
    }
    return i + 1;
}

Lex stateAt(const QString& s, int pos)
{
    Lex st = Lex::Code;
    int i = 0;
    // The scan stops at the first unit that starts at or after `pos`. Because a unit can span two
    // characters, a `pos` inside one gives the state that follows that unit.
    const int end = std::min<int>(pos, int(s.size()));
    while (i < end)
        i = stepLex(s, i, st);
    return st;
}

// Number texts bound as numbers outside quotes: a whole number stays whole (so 120 joined to a
// text reads "120"), anything with a point or exponent is real.
QVariant numberOrText(const QString& value)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    static const QRegularExpression real(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = value.trimmed();
    // Examples: "120" binds as the integer 120, " 3.50 " as 3.5, "1e3" as 1000.0, and "12abc" as
    // text. A whole number too large for qlonglong fails toLongLong and then matches the real
    // pattern, so it binds as a double.
    if (whole.match(t).hasMatch()) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return n;
    }
    if (real.match(t).hasMatch()) {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok)
            return d;
    }
    return value;
}

// Reads the marked value starting at `i` (at kValueOpen); returns the index after it, or -1.
int readValue(const QString& s, int i, QString* value)
{
    const int close = int(s.indexOf(QChar(kValueClose), i + 1));
    // A missing close mark gives -1, and Compile turns that into failure of the whole formula.
    if (close < 0)
        return -1;
    *value = QString::fromUtf8(QByteArray::fromHex(s.mid(i + 1, close - i - 1).toLatin1()));
    return close + 1;
}

QString singleQuoted(const QString& text)
{
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

struct ProgressGuard {
    sqlite3* db = nullptr;
    QElapsedTimer clock;
    explicit ProgressGuard(sqlite3* handle) : db(handle)
    {
        clock.start();
        // SQLite calls tick about every 1000 virtual-machine steps, and a nonzero return
        // interrupts the statement.
        if (db)
            sqlite3_progress_handler(db, 1000, &ProgressGuard::tick, this);
    }
    ~ProgressGuard()
    {
        // The handler is removed because it points at this object, and the connection outlives the
        // guard.
        if (db)
            sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }
    static int tick(void* self)
    {
        return static_cast<ProgressGuard*>(self)->clock.elapsed() > kTimeLimitMs ? 1 : 0;
    }
};

sqlite3* rawHandle(const QVariant& handle)
{
    // Qt's SQLite driver exposes its handle under the type name "sqlite3*". Any other handle gives
    // nullptr, so there is no time limit and GuardConnection returns false.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

int authorize(void*, int action, const char* a, const char* b, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // Formulas may read tables; the administrator password is not theirs to read.
        if (a && b && sqlite3_stricmp(a, "TPara") == 0 && sqlite3_stricmp(b, "ManagerPass") == 0)
            return SQLITE_IGNORE;
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

bool InsideQuotedLiteral(const QString& expr, int pos)
{
    return isQuoted(stateAt(expr, pos));
}

bool InsideComment(const QString& expr, int pos)
{
    return isComment(stateAt(expr, pos));
}

QString SafeValueAt(const QString&, int, const QString& value)
{
    // The text and position are not needed, because the encoded form is the same wherever it
    // lands.
    return encodeValue(value);
}

QString ReplaceSpan(const QString& expr, int pos, int len, const QString& value)
{
    // A value inside a comment would be dropped by Compile anyway, so the text is left unchanged.
    if (InsideComment(expr, pos))
        return expr;
    QString r = expr;
    r.replace(pos, len, encodeValue(value));
    return r;
}

QString ReplaceFirstToken(const QString& expr, const QString& token, const QString& value)
{
    if (token.isEmpty())
        return expr;
    Lex st = Lex::Code;
    int i = 0;
    while (i < expr.size()) {
        // A match inside quotes is replaced too, and Compile later turns that span into a piece of
        // the quoted text.
        if (!isComment(st) && QStringView(expr).mid(i).startsWith(token)) {
            QString r = expr;
            r.replace(i, token.size(), encodeValue(value));
            return r;
        }
        i = stepLex(expr, i, st);
    }
    return expr;
}

QString ReplacePlaceholders(const QString& expr,
                            const std::function<std::optional<QString>(const QString& span)>& lookup)
{
    QString out;
    Lex st = Lex::Code;
    int i = 0;
    while (i < expr.size()) {
        if (!isComment(st) && expr.at(i) == u'[' && at(expr, i + 1) == u'<') {
            const int close = int(expr.indexOf(QStringLiteral(">]"), i + 2));
            // An unclosed "[<" ends the scan, and the rest is copied unchanged after the loop.
            if (close < 0)
                break;
            const QString span = expr.mid(i, close + 2 - i);
            const std::optional<QString> v = lookup ? lookup(span) : std::nullopt;
            QString value = v ? *v : QString();
            // A missing or blank value becomes "0" so the expression stays valid. For example,
            // "[<数量>]*2" with no quantity gives 0*2.
            if (value.trimmed().isEmpty())
                value = QStringLiteral("0");
            // The value takes the placeholder's place: the lexical state around it is unchanged.
            out += encodeValue(value);
            i = close + 2;
            continue;
        }
        const int next = stepLex(expr, i, st);
        out += QStringView(expr).mid(i, next - i);
        i = next;
    }
    out += QStringView(expr).mid(i);
    return out;
}

std::optional<Statement> Compile(const QString& expr, const QVariantList& callerParams)
{
    Statement r;
    // The formula is written as a bare expression, so the prefix makes it a query with one column.
    r.sql = QStringLiteral("Select ");
    int nextCaller = 0;
    const int n = int(expr.size());
    int i = 0;
    while (i < n) {
        const QChar c = expr.at(i);
        if (c == QChar(kValueOpen)) {
            QString value;
            const int after = readValue(expr, i, &value);
            if (after < 0)
                return std::nullopt;
            r.sql += u'?';
            r.params.append(numberOrText(value));
            i = after;
        } else if (c == u'?' && !at(expr, i + 1).isDigit()) {
            r.sql += u'?';
            r.params.append(nextCaller < callerParams.size() ? callerParams.at(nextCaller) : QVariant());
            ++nextCaller;
            ++i;
        } else if (c == u'/' && at(expr, i + 1) != u'*') {
            // The left operand of a division is made real, so the quotient is real. * and / bind
            // alike and from the left, so "*1.0" multiplies exactly that operand.
            r.sql += QStringLiteral("*1.0/");
            ++i;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A quoted literal or name, read whole. With a value inside it becomes a text built
            // from its pieces; without, it goes through as written.
            Lex st = Lex::Code;
            int j = stepLex(expr, i, st);
            // There is always one more piece than there are values. For example, 'a<v>b' with v =
            // "x" compiles to ('a' || ? || 'b') and binds "x".
            QStringList pieces{QString()};
            QVariantList values;
            bool closed = false;
            while (j < n) {
                if (expr.at(j) == QChar(kValueOpen)) {
                    QString value;
                    const int after = readValue(expr, j, &value);
                    if (after < 0)
                        return std::nullopt;
                    values.append(value);   // always text inside quotes
                    pieces.append(QString());
                    j = after;
                    continue;
                }
                Lex inner = st;
                const int next = stepLex(expr, j, inner);
                if (inner == Lex::Code) {
                    closed = true;
                    j = next;
                    break;
                }
                // An escape ('' "" ``) stands for one quote character of the text.
                pieces.last() += next - j == 2 ? QStringView(expr).mid(j, 1) : QStringView(expr).mid(j, next - j);
                j = next;
            }
            if (values.isEmpty()) {
                // With no value inside, the original text goes through, escapes and all.
                r.sql += QStringView(expr).mid(i, j - i);
            } else {
                if (!closed)
                    return std::nullopt;
                r.sql += u'(';
                for (int k = 0; k < pieces.size(); ++k) {
                    if (k > 0) {
                        r.sql += QStringLiteral(" || ? || ");
                        r.params.append(values.at(k - 1));
                    }
                    r.sql += singleQuoted(pieces.at(k));
                }
                r.sql += u')';
            }
            i = j;
        } else if ((c == u'-' && at(expr, i + 1) == u'-') || (c == u'/' && at(expr, i + 1) == u'*')) {
            // Comments go through without any value that may sit in them.
            Lex st = Lex::Code;
            int j = stepLex(expr, i, st);
            while (j < n && st != Lex::Code)
                j = stepLex(expr, j, st);
            QString comment = expr.mid(i, j - i);
            static const QRegularExpression marked(QStringLiteral("\\x{FDD0}[^\\x{FDD1}]*\\x{FDD1}?"));
            // Every marked span is removed, including one whose close mark is missing.
            comment.remove(marked);
            r.sql += comment;
            i = j;
        } else {
            r.sql += c;
            ++i;
        }
    }
    return r;
}

bool GuardConnection(const QVariant& driverHandle)
{
    sqlite3* db = rawHandle(driverHandle);
    if (!db)
        return false;
    // The authorizer and the length limit stay on the connection for all later statements.
    sqlite3_set_authorizer(db, &authorize, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kLengthLimit);
    return true;
}

std::optional<QVariant> Evaluate(TDM& dm, const QString& expr, const QVariantList& params)
{
    if (expr.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<Statement> st = Compile(expr, params);
    if (!st)
        return std::nullopt;
    QSqlDatabase db = dm.ReadOnlyConnection();
    if (!db.isOpen())
        return std::nullopt;
    std::optional<QVariant> result;
    {
        // The guard's scope ends before the return, and the early return below also destroys it,
        // so the handler is always removed.
        ProgressGuard guard(rawHandle(db.driver()->handle()));
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Qt's SQLite driver refuses text that holds more than one statement.
        if (!q.prepare(st->sql))
            return std::nullopt;
        for (int k = 0; k < st->params.size(); ++k)
            q.bindValue(k, st->params.at(k));
        // Only the first column of the first row counts. No row, or a failed run, leaves the
        // result empty.
        if (q.exec() && q.next())
            result = q.value(0);
    }
    return result;
}

QString EvaluateToText(TDM& dm, const QString& expr)
{
    const auto v = Evaluate(dm, expr);
    // A failure and a SQL NULL both read as "0".
    if (!v || v->isNull())
        return QStringLiteral("0");
    return v->toString();
}

double EvaluateToFloat(TDM& dm, const QString& expr, const QVariantList& params)
{
    const auto v = Evaluate(dm, expr, params);
    if (!v || v->isNull())
        return 0;
    bool ok = false;
    const double d = v->toDouble(&ok);
    // A text result that is not a number becomes 0.
    return ok ? d : 0;
}

} // namespace CalcExpr
