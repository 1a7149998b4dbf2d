#pragma once
// Filling a generated document: every placeholder ("[<" name ">]") of a template is replaced by
// its value. A value is written as plain text in the format of the placeholder's first character;
// text that a replacement put in is never searched again, so a value that itself reads like a
// placeholder stays as it is.

#include <QList>
#include <QString>

class QTextDocument;

struct TDocToken {
    QString Placeholder;   // "[<name>]"; the name may hold any character, "=" included
    QString Value;         // plain text; an empty value is written as one blank
    // The value carries its own "元", so a "元" that the template writes right after the
    // placeholder is dropped with it.
    bool OwnsYuan = false;
};
using TDocTokens = QList<TDocToken>;

// "[<" + name + ">]"
QString PlaceholderOf(const QString& name);

// Fills the document from the start: each placeholder matches without regard to case, wherever
// it stands (inside words, in table cells, over characters of several formats), and every
// occurrence is replaced. When two tokens name the same placeholder the first one wins. Returns
// the number of replacements.
int FillPlaceholders(QTextDocument& doc, const TDocTokens& tokens);

// One placeholder, as FillPlaceholders with a single token.
int ReplaceAValueExd(QTextDocument& doc, const QString& placeholder, const QString& value);
