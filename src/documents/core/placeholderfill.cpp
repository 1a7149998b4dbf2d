#include "placeholderfill.h"

#include <QHash>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

QString PlaceholderOf(const QString& name)
{
    return QStringLiteral("[<") + name + QStringLiteral(">]");
}

int FillPlaceholders(QTextDocument& doc, const TDocTokens& tokens)
{
    // All matches are found in the template as it was before anything is written, and written
    // from the end backwards: positions stay valid and no value is ever searched.
    struct Hit {
        int start;
        int end;
        int token;
    };
    QList<Hit> hits;
    QHash<QString, int> seen;
    for (int i = 0; i < tokens.size(); ++i) {
        const QString& p = tokens.at(i).Placeholder;
        if (p.isEmpty())
            continue;
        const QString key = p.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key, i);
        // QTextDocument::find compares block text without regard to case by default and does
        // not care how the characters are formatted.
        QTextCursor c = doc.find(p, 0);
        while (!c.isNull()) {
            int end = c.selectionEnd();
            if (tokens.at(i).OwnsYuan && doc.characterAt(end) == QChar(u'元'))
                ++end;
            hits.append({c.selectionStart(), end, i});
            c = doc.find(p, c.selectionEnd());
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        return a.start != b.start ? a.start < b.start : a.token < b.token;
    });
    QList<Hit> kept;
    int reached = -1;
    for (const Hit& h : hits) {
        if (h.start < reached)
            continue;   // overlaps a placeholder already taken
        kept.append(h);
        reached = h.end;
    }
    if (kept.isEmpty())
        return 0;

    QTextCursor edit(&doc);
    edit.beginEditBlock();
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        QTextCursor c(&doc);
        c.setPosition(it->start + 1);
        const QTextCharFormat first = c.charFormat();   // the character left of the cursor
        c.setPosition(it->start);
        c.setPosition(it->end, QTextCursor::KeepAnchor);
        const QString& value = tokens.at(it->token).Value;
        c.insertText(value.isEmpty() ? QStringLiteral(" ") : value, first);
    }
    edit.endEditBlock();
    return int(kept.size());
}

int ReplaceAValueExd(QTextDocument& doc, const QString& placeholder, const QString& value)
{
    return FillPlaceholders(doc, {TDocToken{placeholder, value}});
}
