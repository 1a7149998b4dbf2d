#pragma once
// The editing commands of the rich-text editors, on a QTextCursor, so that the rules hold
// whichever window (or test) drives them: text and paragraph formats over a selection, the
// normal text style, plain paste, and the table commands.

#include <QString>
#include <QTextCharFormat>

class QMimeData;
class QTextCursor;
class QTextDocument;
class QTextTable;

namespace RichText {

// The first text style of every document: 宋体 12 pt, black.
QTextCharFormat NormalTextFormat();

// The size typed into the size box: the text as a whole number, 10 when it is not one.
int FontSizeFromText(const QString& text);

// Left indent after one press of "增加缩进量" (+20) or "减少缩进量" (-20), kept within 0..200 pixels.
constexpr int IndentStep = 20;
constexpr int IndentMax = 200;
int ClampedIndent(int current, int delta);
// Applies the step to every paragraph of the selection (the caret's paragraph without one).
void ChangeIndent(QTextCursor cursor, int delta);

// Line spacing of the selected paragraphs in percent (100, 150, 200).
void SetLineSpacing(QTextCursor cursor, int percent);

// Gives the selected text the normal text style. Pictures keep their picture format (only
// their character properties change), so a reset never turns a picture into a blank.
void ApplyNormalText(QTextCursor cursor);

// Pastes `source` at the cursor in the normal text style: paragraphs, pictures and tables stay,
// every character format goes. The clipboard is not touched.
void PastePlain(QTextCursor cursor, const QMimeData* source);

// --- Tables.
enum class TableLook {
    Thin,    // template editor: 1-pixel lowered outer frame, raised cells, no cell padding, white
    Thick    // lot document editor: 2-pixel raised outer frame, lowered cells, cell padding 3
};
// "插入表格": 10 rows, 6 columns at the cursor.
QTextTable* InsertTable(QTextCursor cursor, TableLook look, int rows = 10, int columns = 6);

enum class TableCommand {
    InsertRowAbove = 1,
    InsertRowBelow = 2,
    InsertColumnLeft = 3,
    InsertColumnRight = 4,
    DeleteRows = 5,
    DeleteColumns = 6,
    Merge = 7,
    UnmergeRows = 8,
    UnmergeColumns = 9,
    UnmergeBoth = 10,
    SplitColumns = 11,   // split the selected cells into `count` columns
    SplitRows = 12       // split the selected cells into `count` rows
};
// Runs a table command on the table holding the cursor, as one undo step. False, with the
// document unchanged, when the cursor is not in a table or the command has nothing to do.
bool RunTableCommand(QTextCursor cursor, TableCommand command, int count = 2);

// The split prompt's answer: a whole number, 0 when the text is not one.
int SplitCountFromText(const QString& text);

} // namespace RichText
