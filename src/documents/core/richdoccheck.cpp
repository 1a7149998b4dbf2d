#include "richdoccheck.h"

#include <QImageReader>
#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Inline elements (span, b, font, a, ...) nest too; Qt's HTML import slows down with the
// square of that depth as well, but real documents never go near this.
constexpr int MaxElementNesting = 64;

bool isBlockElement(QStringView tag)
{
    static const QSet<QString> blocks{
        QStringLiteral("table"), QStringLiteral("thead"), QStringLiteral("tbody"), QStringLiteral("tfoot"),
        QStringLiteral("tr"), QStringLiteral("td"), QStringLiteral("th"), QStringLiteral("caption"),
        QStringLiteral("div"), QStringLiteral("p"), QStringLiteral("ul"), QStringLiteral("ol"),
        QStringLiteral("li"), QStringLiteral("dl"), QStringLiteral("dt"), QStringLiteral("dd"),
        QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("center"), QStringLiteral("address"),
        QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"), QStringLiteral("h4"),
        QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("form"), QStringLiteral("section"),
        QStringLiteral("article"), QStringLiteral("header"), QStringLiteral("footer"), QStringLiteral("nav"),
        QStringLiteral("aside"), QStringLiteral("main"), QStringLiteral("figure"),
    };
    return blocks.contains(tag.toString());
}

bool isVoidElement(QStringView tag)
{
    static const QSet<QString> voids{
        QStringLiteral("br"), QStringLiteral("hr"), QStringLiteral("img"), QStringLiteral("meta"),
        QStringLiteral("link"), QStringLiteral("input"), QStringLiteral("col"), QStringLiteral("area"),
        QStringLiteral("base"), QStringLiteral("wbr"), QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("embed"), QStringLiteral("track"),
    };
    return voids.contains(tag.toString());
}

// Where Qt's importer places an element that may only stand in certain parents; it closes
// open elements until it finds one, as we do to count the same depth.
bool allowedIn(const QString& tag, const QString& parent)
{
    if (tag == u"td" || tag == u"th")
        return parent == u"tr";
    if (tag == u"tr")
        return parent == u"table" || parent == u"thead" || parent == u"tbody" || parent == u"tfoot";
    if (tag == u"thead" || tag == u"tbody" || tag == u"tfoot" || tag == u"caption")
        return parent == u"table";
    if (tag == u"dd" || tag == u"dt")
        return parent == u"dl";
    return true;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

class HtmlCheck {
public:
    HtmlCheck(QStringView html, const QSet<QString>& entries) : s(html), m_entries(entries) {}

    QString run()
    {
        m_flat.reserve(s.size());
        while (i < s.size() && m_problem.isEmpty()) {
            const QChar c = s[i];
            if (c == u'<') {
                // Qt's importer takes every '<' as the start of a tag, even "< img"; so do we,
                // or a picture could pass unseen.
                qsizetype j = i + 1;
                while (j < s.size() && s[j].isSpace())
                    ++j;
                const QChar n = j < s.size() ? s[j] : QChar();
                if (n == u'!') {
                    const qsizetype from = i;
                    const bool comment = s.mid(j, 3) == u"!--";
                    i = j + (comment ? 3 : 1);
                    skipPast(comment ? u"-->" : u">");
                    if (m_inStyle)   // old pages hide style sheets in comments
                        m_style += s.mid(from, i - from);
                } else if (n == u'?') {
                    i = j + 1;
                    skipPast(u">");
                } else if (n == u'/') {
                    i = j + 1;
                    endTag();
                } else {
                    i = j;
                    startTag();
                }
                continue;
            }
            if (c == u'&') {
                text(entity(nullptr));
                continue;
            }
            text(c);
            ++i;
        }
        if (m_problem.isEmpty())
            checkWords();
        return m_problem;
    }

private:
    void fail(const QString& why)
    {
        if (m_problem.isEmpty())
            m_problem = why;
    }

    void text(const QString& t)
    {
        m_flat += t;
        if (m_inStyle)
            m_style += t;
    }

    // Moves past the next `end`, from the current position on.
    void skipPast(QStringView end)
    {
        const qsizetype at = s.indexOf(end, i);
        i = at < 0 ? s.size() : at + end.size();
    }

    QString name()
    {
        const qsizetype from = i;
        while (i < s.size() && isNameChar(s[i]))
            ++i;
        return s.mid(from, i - from).toString().toLower();
    }

    void skipSpace()
    {
        while (i < s.size() && s[i].isSpace())
            ++i;
    }

    // One character reference at s[i] == '&'. Sets *clean to false when it is not one of the
    // few forms we decode exactly as Qt does.
    QString entity(bool* clean)
    {
        qsizetype j = i + 1;
        while (j < s.size() && j - i <= 32 && (s[j].isLetterOrNumber() || s[j] == u'#'))
            ++j;
        if (j >= s.size() || s[j] != u';' || j == i + 1) {
            ++i;   // a lone '&' is text
            return QStringLiteral("&");
        }
        const QStringView body = s.mid(i + 1, j - i - 1);
        i = j + 1;
        if (body.startsWith(u'#')) {
            bool ok = false;
            const uint code = (body.size() > 1 && (body[1] == u'x' || body[1] == u'X')) ? body.mid(2).toUInt(&ok, 16)
                                                                                         : body.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code)) {
                const char32_t cp = code;
                return QString::fromUcs4(&cp, 1);
            }
        } else if (body == u"amp") {
            return QStringLiteral("&");
        } else if (body == u"lt") {
            return QStringLiteral("<");
        } else if (body == u"gt") {
            return QStringLiteral(">");
        } else if (body == u"quot") {
            return QStringLiteral("\"");
        } else if (body == u"apos") {
            return QStringLiteral("'");
        } else if (body == u"nbsp") {
            return QString(QChar(0x00A0));
        }
        if (clean)
            *clean = false;
        return QStringLiteral("x");   // some other entity: one character that does not break a line
    }

    // An attribute value; *clean is false when it holds a reference we do not decode.
    QString value(bool* clean)
    {
        QString out;
        if (i < s.size() && (s[i] == u'"' || s[i] == u'\'')) {
            const QChar quote = s[i++];
            while (i < s.size() && s[i] != quote) {
                if (s[i] == u'&')
                    out += entity(clean);
                else
                    out += s[i++];
            }
            ++i;
        } else {
            while (i < s.size() && !s[i].isSpace() && s[i] != u'>' && s[i] != u'<') {
                if (s[i] == u'&')
                    out += entity(clean);
                else
                    out += s[i++];
            }
        }
        return out;
    }

    // A picture, background or style sheet the document loads: only a picture of its own archive.
    void reference(const QString& target, bool clean)
    {
        if (!clean || !m_entries.contains(target))
            fail(QStringLiteral("refers to \"%1\" outside the document").arg(target.left(200)));
    }

    void checkCss(QStringView css)
    {
        if (css.contains(u"@import", Qt::CaseInsensitive))
            fail(QStringLiteral("imports a style sheet"));
        for (qsizetype at = css.indexOf(u"url(", 0, Qt::CaseInsensitive); at >= 0 && m_problem.isEmpty();
             at = css.indexOf(u"url(", at + 4, Qt::CaseInsensitive)) {
            qsizetype j = at + 4;
            while (j < css.size() && css[j].isSpace())
                ++j;
            QString target;
            bool clean = true;
            if (j < css.size() && (css[j] == u'"' || css[j] == u'\'')) {
                const qsizetype end = css.indexOf(css[j], j + 1);
                target = css.mid(j + 1, (end < 0 ? css.size() : end) - j - 1).toString();
            } else {
                const qsizetype end = css.indexOf(u')', j);
                target = css.mid(j, (end < 0 ? css.size() : end) - j).toString().trimmed();
            }
            if (target.contains(u'\\'))
                clean = false;   // CSS escapes: not worth decoding, we never write them
            reference(target, clean);
        }
    }

    // At the tag's name, past "<".
    void startTag()
    {
        const QString tag = name();
        bool selfClosing = false;
        while (i < s.size() && m_problem.isEmpty()) {
            skipSpace();
            if (i >= s.size())
                break;
            if (s[i] == u'>') {
                ++i;
                break;
            }
            if (s[i] == u'/') {
                selfClosing = i + 1 < s.size() && s[i + 1] == u'>';
                ++i;
                continue;
            }
            if (s[i] == u'"' || s[i] == u'\'') {
                bool clean = true;
                value(&clean);   // a stray quoted string is one piece, '>' and all, to Qt too
                continue;
            }
            const QString attr = name();
            if (attr.isEmpty()) {
                ++i;   // stray character inside the tag
                continue;
            }
            skipSpace();
            if (i >= s.size() || s[i] != u'=')
                continue;
            ++i;
            skipSpace();
            bool clean = true;
            const QString v = value(&clean);
            if (attr == u"src" || attr == u"background" || (attr == u"href" && tag == u"link"))
                reference(v, clean);
            else if (attr == u"style")
                checkCss(v);
        }
        if (!m_problem.isEmpty())
            return;
        if (tag == u"br" || isBlockElement(tag))
            m_flat += u'\n';
        else if (tag == u"img")
            m_flat += QChar(QChar::ObjectReplacementCharacter);
        if (isVoidElement(tag) || selfClosing)
            return;
        open(tag);
    }

    void open(const QString& tag)
    {
        if ((tag == u"p" || tag == u"li") && !m_stack.isEmpty() && m_stack.constLast() == tag)
            pop();
        while (!m_stack.isEmpty() && !allowedIn(tag, m_stack.constLast()))
            pop();
        m_stack.append(tag);
        if (isBlockElement(tag))
            ++m_blocks;
        if (tag == u"style")
            m_inStyle = true;
        if (m_blocks > RichDocLimits::MaxNesting)
            fail(QStringLiteral("blocks nested more than %1 deep").arg(RichDocLimits::MaxNesting));
        else if (m_stack.size() > MaxElementNesting)
            fail(QStringLiteral("elements nested more than %1 deep").arg(MaxElementNesting));
    }

    void pop()
    {
        const QString tag = m_stack.takeLast();
        if (isBlockElement(tag))
            --m_blocks;
        if (tag == u"style") {
            checkCss(m_style);
            m_style.clear();
            m_inStyle = m_stack.contains(QStringLiteral("style"));
        }
    }

    // Past "</".
    void endTag()
    {
        skipSpace();
        const QString tag = name();
        skipPast(u">");
        if (isBlockElement(tag) || tag == u"br")
            m_flat += u'\n';
        const qsizetype at = m_stack.lastIndexOf(tag);
        if (at < 0)
            return;   // a stray end tag is ignored, as Qt does
        while (m_stack.size() > at)
            pop();
    }

    void checkWords()
    {
        if (m_inStyle)
            checkCss(m_style);   // an unclosed <style> still applies
        if (m_problem.isEmpty())
            m_problem = RichDocWordProblem(m_flat);
    }

    QStringView s;
    qsizetype i = 0;
    const QSet<QString>& m_entries;
    QList<QString> m_stack;   // open elements, innermost last
    int m_blocks = 0;         // block elements among them
    bool m_inStyle = false;
    QString m_style;          // text of the open <style> element
    QString m_flat;           // the text as laid out: a line break for each block, no tags
    QString m_problem;
};

// A blank, a line or paragraph end, or the edge of a table cell in a document's own text;
// a non-breaking space joins what stands on either side of it.
bool endsWord(QChar c)
{
    switch (c.unicode()) {
    case 0x00A0:
    case 0x2007:
    case 0x202F:
        return false;
    case 0xFDD0:   // QTextBeginningOfFrame
    case 0xFDD1:   // QTextEndOfFrame
        return true;
    default:
        return c.isSpace();
    }
}

} // namespace

QString RichDocWordProblem(QStringView text)
{
    // Qt's line breaking rules find no break inside a run of numbers, not even across blanks and
    // line feeds: a table of lot numbers and prices would be one "word" to them. The layout breaks
    // at blanks and line ends all the same, so a word ends there too, and also wherever the rules
    // do allow a break (between Chinese characters, which need no blanks).
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text.data(), text.size());
    qsizetype nextBreak = lines.toNextBoundary();
    qsizetype length = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        while (nextBreak >= 0 && nextBreak < at)
            nextBreak = lines.toNextBoundary();
        if (at == nextBreak)
            length = 0;
        if (endsWord(text.at(at))) {
            length = 0;
            continue;
        }
        if (++length > RichDocLimits::MaxWordLength)
            return QStringLiteral("a word longer than %1 characters").arg(RichDocLimits::MaxWordLength);
    }
    return {};
}

QString RichDocHtmlProblem(QStringView html, const QSet<QString>& entries)
{
    return HtmlCheck(html, entries).run();
}

bool PictureOverDecodeLimit(QSize size, QImage::Format format)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limit <= 0 || !size.isValid())
        return false;
    const qint64 depth = format == QImage::Format_Invalid ? 32 : std::max(1, int(QImage::toPixelFormat(format).bitsPerPixel()));
    return (qint64(size.width()) * depth + 31) / 32 * 4 * size.height() > limit;
}
