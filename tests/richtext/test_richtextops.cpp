// The editing commands on a document, without a window: normal style, plain paste, tables.

#include "richtextops.h"

#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// Returns the first table among the root frame's direct children, or nullptr when there is none. A
// table nested inside a cell or another frame is not found.
QTextTable* firstTable(const QTextDocument& doc)
{
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            return t;
    return nullptr;
}

// The table's cells as "row,column:rows x columns" of each cell's top-left corner.
QString shape(QTextTable* t)
{
    // A null table gives a fixed string, so a command that removed the table is reported as a
    // mismatch of text instead of a crash.
    if (!t)
        return QStringLiteral("no table");
    QStringList cells;
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            // cellAt returns the spanning cell for every grid position it covers, so only its
            // top-left corner is listed. For example, a 2x3 table with (0,0) merged 2x2 lists
            // "0,0:2x2 0,2:1x1 1,2:1x1".
            if (cell.row() == r && cell.column() == c)
                cells.append(QStringLiteral("%1,%2:%3x%4").arg(r).arg(c).arg(cell.rowSpan()).arg(cell.columnSpan()));
        }
    return QStringLiteral("%1x%2 ").arg(t->rows()).arg(t->columns()) + cells.join(QLatin1Char(' '));
}

// A cursor whose selection runs over the cells from (r0,c0) to (r1,c1).
QTextCursor cellSelection(QTextTable* t, int r0, int c0, int r1, int c1)
{
    // The anchor is in the first cell and the position is at the start of the last cell. A
    // selection that crosses cells like this becomes Qt's rectangular cell selection.
    QTextCursor c = t->cellAt(r0, c0).firstCursorPosition();
    c.setPosition(t->cellAt(r1, c1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    return c;
}

} // namespace

class TestRichTextOps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fontSizeText_data();
    void fontSizeText();
    void indentStaysWithinItsRange();
    void normalTextKeepsPictures();
    void plainPasteKeepsPicturesAndTablesInTheNormalStyle();
    void tableCommands_data();
    void tableCommands();
    void tableCommandOutsideATableChangesNothing();
    void deletingEveryRowRemovesTheTableInOneUndoStep();
};

void TestRichTextOps::fontSizeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::newRow("number") << "14" << 14;
    QTest::newRow("blanks around") << " 16 " << 16;
    // Letters, a fraction and zero all expect 10, so any text that is not a positive whole number
    // falls back to that size. Blanks around a number are ignored.
    QTest::newRow("letters") << "abc" << 10;
    QTest::newRow("fraction") << "12.5" << 10;
    QTest::newRow("zero") << "0" << 10;
}

void TestRichTextOps::fontSizeText()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QCOMPARE(RichText::FontSizeFromText(text), size);
}

void TestRichTextOps::indentStaysWithinItsRange()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("one"));
    c.insertBlock();
    c.insertText(QStringLiteral("two"));
    c.setPosition(0);
    // characterCount() - 1 is the last valid cursor position, because the count includes the final
    // paragraph separator. The selection therefore covers both blocks.
    c.setPosition(doc.characterCount() - 1, QTextCursor::KeepAnchor);
    // Eleven steps must reach the cap of 200 for both selected blocks, and must not go past it.
    for (int i = 0; i < 11; ++i)
        RichText::ChangeIndent(c, RichText::IndentStep);
    QCOMPARE(doc.firstBlock().blockFormat().leftMargin(), 200.0);
    QCOMPARE(doc.lastBlock().blockFormat().leftMargin(), 200.0);

    QTextBlockFormat ten;
    ten.setLeftMargin(10);
    // A margin of 10 minus one step has to stop at 0 instead of going negative. Only the block
    // under the cursor changes.
    QTextCursor(doc.firstBlock()).setBlockFormat(ten);
    RichText::ChangeIndent(QTextCursor(doc.firstBlock()), -RichText::IndentStep);
    QCOMPARE(doc.firstBlock().blockFormat().leftMargin(), 0.0);
    QCOMPARE(doc.lastBlock().blockFormat().leftMargin(), 200.0);   // not selected
}

void TestRichTextOps::normalTextKeepsPictures()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(20);
    c.insertText(QStringLiteral("粗体"), bold);
    QTextImageFormat pic;
    pic.setName(QStringLiteral("images/a.png"));
    c.insertImage(pic);
    c.select(QTextCursor::Document);
    RichText::ApplyNormalText(c);

    QTextCursor at(&doc);
    // charFormat() gives the format of the character before the position. Position 1 reads the
    // first bold character, and position 3 reads the image inserted after the two characters.
    at.setPosition(1);
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Normal));
    QCOMPARE(at.charFormat().fontPointSize(), 12.0);
    QCOMPARE(at.charFormat().fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    at.setPosition(3);
    QVERIFY(at.charFormat().isImageFormat());
    QCOMPARE(at.charFormat().toImageFormat().name(), QStringLiteral("images/a.png"));
}

void TestRichTextOps::plainPasteKeepsPicturesAndTablesInTheNormalStyle()
{
    QTextDocument doc;
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    // The picture is registered as a resource so that the pasted <img src> names a known image.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/g.png")), img);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("前"));
    QMimeData mime;
    mime.setHtml(QStringLiteral("<p><b><span style=\"color:#ff0000; font-size:20pt; font-family:Arial\">红色粗体</span></b>"
                                "<img src=\"images/g.png\"></p>"
                                "<table border=1><tr><td><b>格一</b></td><td colspan=2>格二</td></tr>"
                                "<tr><td>a</td><td>b</td><td>c</td></tr></table><p>后</p>"));
    RichText::PastePlain(c, &mime);

    const QTextCursor red = doc.find(QStringLiteral("红色粗体"));
    QVERIFY(!red.isNull());
    QTextCursor at(&doc);
    // The +1 makes charFormat() read the first found character instead of the one before the
    // match.
    at.setPosition(red.selectionStart() + 1);
    const QTextCharFormat f = at.charFormat();
    QCOMPARE(f.fontWeight(), int(QFont::Normal));
    QCOMPARE(f.foreground().color(), QColor(Qt::black));
    QCOMPARE(f.fontPointSize(), 12.0);
    QCOMPARE(f.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});

    bool picture = false;
    // Every fragment of every block is scanned, so the picture is found wherever the paste put it.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            picture |= it.fragment().charFormat().isImageFormat();
    QVERIFY(picture);
    QTextTable* t = firstTable(doc);
    QVERIFY(t);
    // The colspan=2 cell must survive the paste as a 1x2 span, with the three cells of the second
    // row intact.
    QCOMPARE(shape(t), QStringLiteral("2x3 0,0:1x1 0,1:1x2 1,0:1x1 1,1:1x1 1,2:1x1"));
    at.setPosition(doc.find(QStringLiteral("格一")).selectionStart() + 1);
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Normal));
}

void TestRichTextOps::tableCommands_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("merge");       // row, column, rows, columns; empty: none
    QTest::addColumn<QList<int>>("select");      // r0, c0, r1, c1 of the selection (one cell: the caret)
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    using C = RichText::TableCommand;
    QTest::newRow("row above") << 2 << 2 << QList<int>() << QList<int>{1, 0, 1, 0} << int(C::InsertRowAbove) << 0
                               << "3x2 0,0:1x1 0,1:1x1 1,0:1x1 1,1:1x1 2,0:1x1 2,1:1x1";
    QTest::newRow("column right of last") << 1 << 2 << QList<int>() << QList<int>{0, 1, 0, 1} << int(C::InsertColumnRight) << 0
                                          << "1x3 0,0:1x1 0,1:1x1 0,2:1x1";
    QTest::newRow("delete one column") << 2 << 3 << QList<int>() << QList<int>{0, 1, 1, 1} << int(C::DeleteColumns) << 0
                                       << "2x2 0,0:1x1 0,1:1x1 1,0:1x1 1,1:1x1";
    QTest::newRow("merge") << 2 << 3 << QList<int>() << QList<int>{0, 0, 1, 1} << int(C::Merge) << 0
                           << "2x3 0,0:2x2 0,2:1x1 1,2:1x1";
    // After a 2x2 merge, unmerging rows keeps the column span: row 0 keeps a 1x2 cell and row 1
    // gets two single cells.
    QTest::newRow("unmerge rows") << 2 << 2 << QList<int>{0, 0, 2, 2} << QList<int>{0, 0, 0, 0} << int(C::UnmergeRows) << 0
                                  << "2x2 0,0:1x2 1,0:1x1 1,1:1x1";
    QTest::newRow("unmerge both") << 2 << 2 << QList<int>{0, 0, 2, 2} << QList<int>{0, 0, 0, 0} << int(C::UnmergeBoth) << 0
                                  << "2x2 0,0:1x1 0,1:1x1 1,0:1x1 1,1:1x1";
    // Splitting a plain cell adds the columns or rows it lacks; the other rows' cells widen.
    QTest::newRow("split plain cell into 3 columns") << 2 << 2 << QList<int>() << QList<int>{0, 1, 0, 1}
                                                     << int(C::SplitColumns) << 3
                                                     << "2x4 0,0:1x1 0,1:1x1 0,2:1x1 0,3:1x1 1,0:1x1 1,1:1x3";
    QTest::newRow("split plain cell into 2 rows") << 2 << 2 << QList<int>() << QList<int>{0, 0, 0, 0}
                                                  << int(C::SplitRows) << 2
                                                  << "3x2 0,0:1x1 0,1:2x1 1,0:1x1 2,0:1x1 2,1:1x1";
    // Four merged columns split in 2 give two cells of two columns each. The table does not grow
    // because the grid already has the columns.
    QTest::newRow("split 4 merged columns in 2") << 1 << 4 << QList<int>{0, 0, 1, 4} << QList<int>{0, 0, 0, 0}
                                                 << int(C::SplitColumns) << 2 << "1x4 0,0:1x2 0,2:1x2";
    QTest::newRow("split tall cell into 2 columns") << 2 << 2 << QList<int>{0, 0, 2, 1} << QList<int>{0, 0, 0, 0}
                                                    << int(C::SplitColumns) << 2
                                                    << "2x3 0,0:2x1 0,1:2x1 0,2:1x1 1,2:1x1";
    // A count of 0 leaves the table exactly as inserted.
    QTest::newRow("split into 0 (not a number)") << 2 << 2 << QList<int>() << QList<int>{0, 0, 0, 0}
                                                 << int(C::SplitColumns) << 0
                                                 << "2x2 0,0:1x1 0,1:1x1 1,0:1x1 1,1:1x1";
}

void TestRichTextOps::tableCommands()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QList<int>, merge);
    QFETCH(QList<int>, select);
    QFETCH(int, command);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QTextDocument doc;
    QTextTable* t = RichText::InsertTable(QTextCursor(&doc), RichText::TableLook::Thick, rows, columns);
    if (!merge.isEmpty())
        t->mergeCells(merge[0], merge[1], merge[2], merge[3]);
    // One cell means a plain caret in that cell; a range means a cell selection across the given
    // corners.
    const QTextCursor c = select[0] == select[2] && select[1] == select[3]
                              ? t->cellAt(select[0], select[1]).firstCursorPosition()
                              : cellSelection(t, select[0], select[1], select[2], select[3]);
    RichText::RunTableCommand(c, RichText::TableCommand(command), count);
    // The shape is read from the document, not from t, so a command that removes the table shows
    // as "no table".
    QCOMPARE(shape(firstTable(doc)), expected);
}

void TestRichTextOps::tableCommandOutsideATableChangesNothing()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("before"));
    RichText::InsertTable(c, RichText::TableLook::Thin, 2, 2);
    // The HTML and the undo count are taken after the table is inserted. Commands outside a table
    // must return false, change no content and add no undo step.
    const QString html = doc.toHtml();
    const int undo = doc.availableUndoSteps();
    QTextCursor outside(&doc);
    // Position 2 lies inside "before", ahead of the table.
    outside.setPosition(2);
    // Every command value from 1 to 12 is tried, each with a count of 2.
    for (int command = 1; command <= 12; ++command)
        QVERIFY(!RichText::RunTableCommand(outside, RichText::TableCommand(command), 2));
    QCOMPARE(doc.toHtml(), html);
    QCOMPARE(doc.availableUndoSteps(), undo);
}

void TestRichTextOps::deletingEveryRowRemovesTheTableInOneUndoStep()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("keep"));
    QTextTable* t = RichText::InsertTable(c, RichText::TableLook::Thick);
    // Without a size, InsertTable makes a table of 10 rows and 6 columns.
    QCOMPARE(shape(t).left(5), QStringLiteral("10x6 "));
    // The cell text lets the undo check confirm that content comes back as well as the grid.
    t->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("x"));
    // Selecting from (0,0) to (9,5) covers every row, so deleting rows removes the whole table.
    QVERIFY(RichText::RunTableCommand(cellSelection(t, 0, 0, 9, 5), RichText::TableCommand::DeleteRows));
    QVERIFY(!firstTable(doc));
    QVERIFY(doc.toPlainText().startsWith(QStringLiteral("keep")));
    doc.undo();   // one step brings the whole table back
    QCOMPARE(shape(firstTable(doc)).left(5), QStringLiteral("10x6 "));
    QVERIFY(!doc.find(QStringLiteral("x")).isNull());
}

QTEST_MAIN(TestRichTextOps)
#include "test_richtextops.moc"
