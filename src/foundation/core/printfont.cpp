/*
 * Turns off shaping for text that goes to paper by adding PreferNoShaping to each font's existing
 * style strategy. PrintFont does this for one font. UsePrintFonts does it for a document's default
 * font, each paragraph's block format and each fragment's format, recording the positions first
 * and then merging the change inside one edit block.
 */
#include "printfont.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QFont::StyleStrategy unshaped(QFont::StyleStrategy strategy)
{
    // The OR keeps every other strategy flag the font already had.
    return QFont::StyleStrategy(strategy | QFont::PreferNoShaping);
}

} // namespace

QFont PrintFont(QFont font)
{
    font.setStyleStrategy(unshaped(font.styleStrategy()));
    return font;
}

void UsePrintFonts(QTextDocument& doc)
{
    doc.setDefaultFont(PrintFont(doc.defaultFont()));
    // The runs are taken first: changing a run's format joins and splits the fragments that are
    // being walked.
    struct Run {
        int from, to;
        QFont::StyleStrategy strategy;
    };
    QList<Run> runs, paragraphs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Only the position matters here: mergeBlockCharFormat acts on the block that holds the
        // cursor.
        paragraphs.append({block.position(), block.position(), block.charFormat().fontStyleStrategy()});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            runs.append({f.position(), f.position() + f.length(), f.charFormat().fontStyleStrategy()});
        }
    }
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    QTextCharFormat format;
    for (const Run& p : std::as_const(paragraphs)) {
        cursor.setPosition(p.from);
        // Only the style strategy is set in this format, so the merge keeps each run's family,
        // size and other properties.
        format.setFontStyleStrategy(unshaped(p.strategy));
        cursor.mergeBlockCharFormat(format);
    }
    for (const Run& r : std::as_const(runs)) {
        cursor.setPosition(r.from);
        cursor.setPosition(r.to, QTextCursor::KeepAnchor);
        format.setFontStyleStrategy(unshaped(r.strategy));
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}
