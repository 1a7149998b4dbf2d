/*
 * Editing operations behind the rich-text editor's commands, all working through a QTextCursor on
 * the document it belongs to. Character and block commands (normal text, indent, line spacing)
 * rewrite the formats of the selected fragments or blocks. A plain paste first builds the
 * clipboard content in a scratch document, normalises it there, then inserts it as one fragment.
 * Table commands find the selected cells (or the caret's cell) and insert, delete, merge, unmerge
 * or split them; splitting is built from Qt's insert, merge and split calls. Most of these edits
 * sit inside one edit block, so that one undo reverts a whole command.
 */
#include "richtextops.h"

#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace RichText {

QTextCharFormat NormalTextFormat()
{
    // Each property is set explicitly, so merging this format over a picture or a paragraph's
    // character format overrides every one of them.
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("宋体")});
    f.setFontPointSize(12);
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    f.setForeground(QColor(Qt::black));
    return f;
}

int FontSizeFromText(const QString& text)
{
    // Anything that is not a whole number falls back to 10: " 14 " gives 14, but "10.5", "" and
    // "0" give 10.
    bool ok = false;
    const int size = text.trimmed().toInt(&ok);
    // A size of 0 or below is no font size either; Qt would ignore it with a warning.
    return ok && size > 0 ? size : 10;
}

int ClampedIndent(int current, int delta)
{
    // The result stays within [0, IndentMax]; an indent of 0 moved by a negative delta stays 0.
    return std::clamp(current + delta, 0, IndentMax);
}

namespace {

// Every block the cursor's selection touches (the caret's block without a selection).
template <class F>
void forEachSelectedBlock(QTextCursor cursor, F change)
{
    QTextDocument* doc = cursor.document();
    // The block holding the selection's end is included even when the selection ends at its first
    // character.
    QTextBlock block = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    cursor.beginEditBlock();
    for (;;) {
        QTextCursor c(block);
        QTextBlockFormat f = block.blockFormat();
        change(f);
        c.setBlockFormat(f);
        if (block == last || !block.isValid())
            break;
        block = block.next();
    }
    cursor.endEditBlock();
}

} // namespace

void ChangeIndent(QTextCursor cursor, int delta)
{
    forEachSelectedBlock(cursor, [delta](QTextBlockFormat& f) {
        // The margin is a real number and is rounded before the delta is added, so a margin of
        // 19.6 is treated as 20.
        f.setLeftMargin(ClampedIndent(qRound(f.leftMargin()), delta));
    });
}

void SetLineSpacing(QTextCursor cursor, int percent)
{
    forEachSelectedBlock(cursor, [percent](QTextBlockFormat& f) {
        // Proportional height is in percent of a single line, so 150 gives one and a half lines.
        f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    });
}

void ApplyNormalText(QTextCursor cursor)
{
    if (!cursor.hasSelection())
        return;
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    QTextDocument* doc = cursor.document();
    // Collect first: changing a format splits and merges the fragments being walked.
    struct Piece { int pos; int len; QTextCharFormat fmt; };
    QList<Piece> pieces;
    // Each fragment is clipped to the selection: a fragment covering positions 5..15, with a
    // selection of 10..20, yields a piece at 10 of length 5.
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int start = std::max(frag.position(), from);
            const int end = std::min(frag.position() + frag.length(), to);
            if (end > start)
                pieces.append({start, end - start, frag.charFormat()});
        }
    }
    const QTextCharFormat normal = NormalTextFormat();
    QTextCursor c(doc);
    c.beginEditBlock();
    for (const Piece& p : pieces) {
        c.setPosition(p.pos);
        c.setPosition(p.pos + p.len, QTextCursor::KeepAnchor);
        // A plain character format would drop the picture's name and size, so the image format is
        // kept, its link removed and only the normal font merged in.
        if (p.fmt.isImageFormat()) {
            QTextImageFormat img = p.fmt.toImageFormat();
            img.clearProperty(QTextFormat::AnchorHref);
            img.clearProperty(QTextFormat::IsAnchor);
            img.merge(normal);
            c.setCharFormat(img);
        } else {
            c.setCharFormat(normal);
        }
    }
    c.endEditBlock();
}

void PastePlain(QTextCursor cursor, const QMimeData* source)
{
    if (!source)
        return;
    QTextDocument* target = cursor.document();
    // Normalising in a scratch document leaves the target's own text untouched until the single
    // insert below.
    QTextDocument scratch;
    QTextCursor sc(&scratch);
    if (source->hasHtml()) {
        // The target document is passed as the resource provider, so the pasted HTML's pictures
        // are looked up among its resources.
        sc.insertFragment(QTextDocumentFragment::fromHtml(source->html(), target));
    } else if (source->hasImage()) {
        const QImage img = qvariant_cast<QImage>(source->imageData());
        if (img.isNull())
            return;
        // The UUID makes each pasted picture's name new; it is registered as a resource of the
        // target before insertion, so the inserted picture resolves there at its pixel size.
        const QString name = QStringLiteral("pasted/") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
        target->addResource(QTextDocument::ImageResource, QUrl(name), img);
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(img.width());
        f.setHeight(img.height());
        sc.insertImage(f);
    } else if (source->hasText()) {
        sc.insertText(source->text());
    } else {
        return;
    }
    QTextCursor all(&scratch);
    all.select(QTextCursor::Document);
    ApplyNormalText(all);
    // The paragraphs' own character formats decide the style of text typed into an empty pasted
    // paragraph. Merged, not set: a table cell keeps its spans in its first paragraph's format.
    for (QTextBlock b = scratch.begin(); b.isValid(); b = b.next()) {
        QTextCursor bc(b);
        bc.mergeBlockCharFormat(NormalTextFormat());
    }
    cursor.beginEditBlock();
    // The edit block makes the whole paste one undo step.
    cursor.insertFragment(QTextDocumentFragment(&scratch));
    cursor.endEditBlock();
}

QTextTable* InsertTable(QTextCursor cursor, TableLook look, int rows, int columns)
{
    // Both looks have no cell spacing, black borders and full page width; Thin has a 1-wide inset
    // border, no padding and a white background, the other look a 2-wide outset border with
    // padding 3.
    QTextTableFormat f;
    f.setCellSpacing(0);
    f.setBorderBrush(QBrush(Qt::black));
    f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    if (look == TableLook::Thin) {
        f.setBorder(1);
        f.setCellPadding(0);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Inset);
        f.setBackground(QBrush(Qt::white));
    } else {
        f.setBorder(2);
        f.setCellPadding(3);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_Outset);
    }
    return cursor.insertTable(rows, columns, f);
}

int SplitCountFromText(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // A non-number gives 0; the split functions turn down counts below 2 and leave the table as it
    // was.
    return ok ? n : 0;
}

namespace {

struct CellRange { int row; int rows; int column; int columns; };

// The selected cells, or the caret's cell without a cell selection.
CellRange selectedRange(QTextTable* table, const QTextCursor& cursor)
{
    // Without a cell selection the row stays -1, and the caret's cell is used with its full row
    // and column span.
    CellRange r{-1, 0, -1, 0};
    cursor.selectedTableCells(&r.row, &r.rows, &r.column, &r.columns);
    if (r.row < 0) {
        const QTextTableCell cell = table->cellAt(cursor);
        r = {cell.row(), cell.rowSpan(), cell.column(), cell.columnSpan()};
    }
    return r;
}

// Top-left corners of the cells inside the range.
QList<QPair<int, int>> cellsIn(QTextTable* table, const CellRange& r)
{
    // A merged cell is listed once, at its top-left corner: with a cell at (0,0) two columns wide,
    // the range row 0, columns 0..2 yields (0,0) and (0,2).
    QList<QPair<int, int>> out;
    for (int row = r.row; row < r.row + r.rows; ++row)
        for (int col = r.column; col < r.column + r.columns; ++col) {
            const QTextTableCell cell = table->cellAt(row, col);
            if (cell.isValid() && cell.row() == row && cell.column() == col)
                out.append({row, col});
        }
    return out;
}

void removeTable(QTextTable* table)
{
    QTextCursor c(table->document());
    // Going one position past each end takes in the table frame's boundary characters, so the
    // whole table is removed, not only the text of its cells.
    c.setPosition(table->firstPosition() - 1);
    c.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

// Sizes of `n` pieces sharing `span` grid lines (when n >= span every piece is one line wide).
QList<int> pieceSizes(int span, int n)
{
    // For example, span 5 in 2 pieces gives 3 and 2; span 2 in 3 pieces gives 1, 1, 1.
    QList<int> sizes;
    if (n >= span) {
        sizes.fill(1, n);
    } else {
        for (int k = 0; k < n; ++k)
            sizes.append(span / n + (k < span % n ? 1 : 0));
    }
    return sizes;
}

// Qt splits only merged cells. A cell is cut into `n` columns by first adding the columns it
// lacks next to it (the other rows' cells that end at its edge are widened over them, so their
// shape stays), then splitting it into single columns and merging those back into `n` pieces.
bool splitIntoColumns(QTextTable* table, int row, int column, int n)
{
    const QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid() || n < 1)
        return false;
    const int r = cell.row(), c = cell.column(), rs = cell.rowSpan(), cs = cell.columnSpan();
    if (n == 1)
        return false;
    if (n > cs) {
        const int extra = n - cs;
        const int edge = c + cs - 1;
        // The new columns come right after the cell's right edge, so in the cell's own rows they
        // start as separate single cells.
        table->insertColumns(c + cs, extra);
        for (int rr = 0; rr < table->rows(); ++rr) {
            if (rr >= r && rr < r + rs)
                continue;
            const QTextTableCell left = table->cellAt(rr, edge);
            const QTextTableCell right = table->cellAt(rr, edge + 1);
            // Only a cell that starts in this row and ends exactly at the edge is widened, and
            // only when the cell to its right is one of the inserted ones; a cell spanning several
            // rows is then widened once, from its first row.
            if (left.row() == rr && left.column() + left.columnSpan() - 1 == edge && right.column() == edge + 1)
                table->mergeCells(rr, left.column(), left.rowSpan(), left.columnSpan() + extra);
        }
    }
    if (cs > 1)
        table->splitCell(r, c, rs, 1);
    int at = c;
    for (int w : pieceSizes(cs, n)) {
        // The first piece keeps the cell's original row span; any other one-column piece is one
        // cell per row after the split or insertion and is merged down to cover the same rows.
        if (w > 1 || (rs > 1 && at != c))
            table->mergeCells(r, at, rs, w);
        at += w;
    }
    return true;
}

bool splitIntoRows(QTextTable* table, int row, int column, int n)
{
    // Works like splitIntoColumns with rows and columns swapped: missing rows are added below the
    // cell, cells in the other columns that end at its lower edge are stretched over them, then
    // the cell is cut into n row pieces.
    const QTextTableCell cell = table->cellAt(row, column);
    if (!cell.isValid() || n < 1)
        return false;
    const int r = cell.row(), c = cell.column(), rs = cell.rowSpan(), cs = cell.columnSpan();
    if (n == 1)
        return false;
    if (n > rs) {
        const int extra = n - rs;
        const int edge = r + rs - 1;
        table->insertRows(r + rs, extra);
        for (int cc = 0; cc < table->columns(); ++cc) {
            if (cc >= c && cc < c + cs)
                continue;
            const QTextTableCell above = table->cellAt(edge, cc);
            const QTextTableCell below = table->cellAt(edge + 1, cc);
            if (above.column() == cc && above.row() + above.rowSpan() - 1 == edge && below.row() == edge + 1)
                table->mergeCells(above.row(), cc, above.rowSpan() + extra, above.columnSpan());
        }
    }
    if (rs > 1)
        table->splitCell(r, c, 1, cs);
    int at = r;
    for (int h : pieceSizes(rs, n)) {
        if (h > 1 || (cs > 1 && at != r))
            table->mergeCells(at, c, h, cs);
        at += h;
    }
    return true;
}

bool unmerge(QTextTable* table, const CellRange& range, bool rows, bool columns)
{
    bool changed = false;
    for (const auto& [row, col] : cellsIn(table, range)) {
        const QTextTableCell cell = table->cellAt(row, col);
        // With rows set, a cell keeps one row but its columns: a merged 2x3 cell cut by
        // UnmergeRows becomes two cells, each one row high and three columns wide.
        const int keepRows = rows ? 1 : cell.rowSpan();
        const int keepColumns = columns ? 1 : cell.columnSpan();
        if (keepRows == cell.rowSpan() && keepColumns == cell.columnSpan())
            continue;
        table->splitCell(row, col, keepRows, keepColumns);
        changed = true;
    }
    return changed;
}

} // namespace

bool RunTableCommand(QTextCursor cursor, TableCommand command, int count)
{
    QTextTable* table = cursor.currentTable();
    if (!table)
        return false;
    const CellRange range = selectedRange(table, cursor);
    // No table or no cell under the cursor leaves the document unchanged and reports false.
    if (range.row < 0)
        return false;

    QTextCursor edit(cursor.document());
    edit.beginEditBlock();
    // Insert and delete commands always count as a change; the other commands set this themselves.
    bool changed = true;
    switch (command) {
    case TableCommand::InsertRowAbove:
        table->insertRows(range.row, 1);
        break;
    case TableCommand::InsertRowBelow:
        table->insertRows(range.row + range.rows, 1);
        break;
    case TableCommand::InsertColumnLeft:
        table->insertColumns(range.column, 1);
        break;
    case TableCommand::InsertColumnRight:
        table->insertColumns(range.column + range.columns, 1);
        break;
    case TableCommand::DeleteRows:
        // Deleting every row or every column removes the whole table with its frame.
        if (range.rows >= table->rows())
            removeTable(table);
        else
            table->removeRows(range.row, range.rows);
        break;
    case TableCommand::DeleteColumns:
        if (range.columns >= table->columns())
            removeTable(table);
        else
            table->removeColumns(range.column, range.columns);
        break;
    case TableCommand::Merge:
        // A range holding a single cell, even a merged one, is not merged again and reports no
        // change.
        changed = range.rows * range.columns > 1 && cellsIn(table, range).size() > 1;
        if (changed)
            table->mergeCells(range.row, range.column, range.rows, range.columns);
        break;
    case TableCommand::UnmergeRows:
        changed = unmerge(table, range, true, false);
        break;
    case TableCommand::UnmergeColumns:
        changed = unmerge(table, range, false, true);
        break;
    case TableCommand::UnmergeBoth:
        changed = unmerge(table, range, true, true);
        break;
    case TableCommand::SplitColumns:
    case TableCommand::SplitRows: {
        // From the far end back, so that the cells still to split keep their place.
        QList<QPair<int, int>> cells = cellsIn(table, range);
        // For columns the cells are ordered by column, then row, both from the largest: (0,0),
        // (0,2), (1,2) are split in the order (1,2), (0,2), (0,0).
        std::sort(cells.begin(), cells.end(), [command](const auto& a, const auto& b) {
            return command == TableCommand::SplitColumns ? a.second > b.second || (a.second == b.second && a.first > b.first)
                                                         : a.first > b.first || (a.first == b.first && a.second > b.second);
        });
        changed = false;
        // The result is true when at least one cell was split; a count below 2 splits none.
        for (const auto& [row, col] : cells)
            changed |= command == TableCommand::SplitColumns ? splitIntoColumns(table, row, col, count)
                                                             : splitIntoRows(table, row, col, count);
        break;
    }
    }
    edit.endEditBlock();
    return changed;
}

} // namespace RichText
