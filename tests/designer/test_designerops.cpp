// The template designer's item work without a window: hit test, copy, alignment, equal spacing,
// import, and the box typed into the property dialog.

#include "coretestsupport.h"
#include "designerops.h"
#include "gbktext.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds an item with NewItem at the given top-left corner, then overwrites Right, Bottom and
// Selected. Neither corner is reordered, so rows can deliberately pass a box whose Right lies left
// of its Left.
TDisplayText box(int left, int top, int right, int bottom, bool selected = false)
{
    TDisplayText t = TDisplayText::NewItem(left, top);
    t.Right = right;
    t.Bottom = bottom;
    t.Selected = selected;
    return t;
}

// Collects Top in list order, not sorted order, so spacing results are compared by each item's
// position in the list.
QList<int> tops(const QList<TDisplayText>& items)
{
    QList<int> out;
    for (const TDisplayText& t : items)
        out.append(t.Top);
    return out;
}

} // namespace

// Each test wraps a local items list and an int cur in TDesignerOps. The tests rely on ops seeing
// later changes to both, such as items = start or cur = -1 after construction.
class TestDesignerOps : public QObject {
    Q_OBJECT
private slots:
    void hitTest_data();
    void hitTest();
    void spacing_data();
    void spacing();
    void copyLandsOnTopOffsetAndUnselected();
    void alignmentChangesOneEdgeOfSelectedItems();
    void importKeepsPresentItemsUnderneath();
    void dialogBox_data();
    void dialogBox();
};

// The rows fix a 4 px grab margin around each box: 4 px outside is still a hit and 5 px is a miss.
// An empty list gives -1.
void TestDesignerOps::hitTest_data()
{
    QTest::addColumn<QList<TDisplayText>>("items");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("hit");

    const QList<TDisplayText> one{box(100, 100, 200, 150)};
    QTest::newRow("inside") << one << QPoint(150, 120) << 0;
    QTest::newRow("4 px left of the box, on the margin's edge") << one << QPoint(96, 120) << 0;
    QTest::newRow("4 px below the box") << one << QPoint(150, 154) << 0;
    QTest::newRow("4 px beyond the bottom right corner") << one << QPoint(204, 154) << 0;
    QTest::newRow("5 px left of the box") << one << QPoint(95, 120) << -1;
    QTest::newRow("5 px above the box") << one << QPoint(150, 95) << -1;
    QTest::newRow("5 px right of the box") << one << QPoint(205, 120) << -1;
    QTest::newRow("no items") << QList<TDisplayText>{} << QPoint(0, 0) << -1;

    // Right left of Left and Bottom above Top: the box is taken the right way round.
    const QList<TDisplayText> swapped{box(200, 150, 100, 100)};
    QTest::newRow("swapped box, inside") << swapped << QPoint(150, 120) << 0;
    // (96, 96) is 4 px left of and 4 px above the box once it is put the right way round as (100,
    // 100)-(200, 150).
    QTest::newRow("swapped box, margin") << swapped << QPoint(96, 96) << 0;
    // 156 is 6 px below the normalised bottom of 150, so it is beyond the margin.
    QTest::newRow("swapped box, outside") << swapped << QPoint(150, 156) << -1;

    // Later items lie on top and are found first.
    const QList<TDisplayText> stack{box(0, 0, 300, 300), box(100, 100, 200, 200), box(500, 500, 600, 600)};
    QTest::newRow("overlap: the later item") << stack << QPoint(150, 150) << 1;
    // x = 97 lies inside item 0 and within item 1's margin, and the later item still wins.
    QTest::newRow("overlap: the margin of the later item") << stack << QPoint(97, 150) << 1;
    QTest::newRow("overlap: only the lower item") << stack << QPoint(50, 50) << 0;
}

void TestDesignerOps::hitTest()
{
    QFETCH(QList<TDisplayText>, items);
    QFETCH(QPoint, at);
    QFETCH(int, hit);
    // A current item of -1 shows the hit test does not depend on which item is current.
    int cur = -1;
    const TDesignerOps ops(items, cur);
    QCOMPARE(ops.GetMouseOnItem(at), hit);
}

void TestDesignerOps::spacing_data()
{
    QTest::addColumn<QList<TDisplayText>>("items");
    QTest::addColumn<QList<int>>("expectedTops");

    // The expected tops are the first top plus i times a fractional step, here 84.5. 100 + 84.5 =
    // 184.5 rounds to 184, and 100 + 169 = 269.
    QTest::newRow("three items, bottom 344")
        << QList<TDisplayText>{box(0, 100, 50, 130, true), box(0, 200, 50, 344, true), box(0, 300, 50, 330, true)}
        << QList<int>{100, 184, 269};
    // The list order stays; the spacing follows the tops.
    QTest::newRow("list not in top order")
        << QList<TDisplayText>{box(0, 300, 50, 344, true), box(0, 100, 50, 130, true), box(0, 200, 50, 230, true)}
        << QList<int>{269, 100, 184};
    // Step 5.5: 5.5 goes to 6, 16.5 to 16.
    QTest::newRow("halves to the even neighbour")
        << QList<TDisplayText>{box(0, 0, 9, 10, true), box(0, 1, 9, 5, true), box(0, 2, 9, 6, true),
                               box(0, 3, 9, 7, true)}
        << QList<int>{0, 6, 11, 16};
    // The selected items get the same tops as in the first row, even though the unselected item
    // between them shifts their indices.
    QTest::newRow("unselected items take no part and stay")
        << QList<TDisplayText>{box(0, 100, 50, 130, true), box(0, 5, 50, 900), box(0, 200, 50, 344, true),
                               box(0, 300, 50, 330, true)}
        << QList<int>{100, 5, 184, 269};
    // With fewer than three selected items, SpaceVertically moves nothing.
    QTest::newRow("two selected items: nothing")
        << QList<TDisplayText>{box(0, 100, 50, 130, true), box(0, 300, 50, 344, true), box(0, 400, 50, 500)}
        << QList<int>{100, 300, 400};
}

void TestDesignerOps::spacing()
{
    QFETCH(QList<TDisplayText>, items);
    QFETCH(QList<int>, expectedTops);
    const QList<TDisplayText> before = items;
    int cur = -1;
    TDesignerOps ops(items, cur);
    ops.SpaceVertically();
    QCOMPARE(tops(items), expectedTops);
    // Only Top may differ from the starting item, so Bottom stays put and each spaced item's
    // height changes.
    for (qsizetype i = 0; i < items.size(); ++i) {
        TDisplayText expected = before.at(i);
        expected.Top = expectedTops.at(i);
        QCOMPARE(items.at(i), expected);   // only Top changed
    }
}

// The copy is appended at the end of the list and shifted by 20 on both axes (10 becomes 30, 20
// becomes 40). It is not selected, and its ID, Text and flags are kept. The original and cur stay
// unchanged.
void TestDesignerOps::copyLandsOnTopOffsetAndUnselected()
{
    TDisplayText original = box(10, 20, 210, 70, true);
    original.ID = 7;
    original.Text = QStringLiteral("成交价：[<成交价>]");
    original.UseShadow = true;
    original.HAlign = true;
    original.FieldName = QStringLiteral("F");
    QList<TDisplayText> items{original, box(500, 500, 600, 600)};
    int cur = 0;
    TDesignerOps ops(items, cur);
    QVERIFY(ops.CopyCurrent());
    QCOMPARE(items.size(), 3);
    QCOMPARE(cur, 0);
    TDisplayText expected = original;
    expected.Left = 30;
    expected.Top = 40;
    expected.Right = 230;
    expected.Bottom = 90;
    expected.Selected = false;
    QCOMPARE(items.at(2), expected);
    QCOMPARE(items.at(0), original);

    // With no current item, CopyCurrent reports false and the list keeps its size.
    cur = -1;
    QVERIFY(!ops.CopyCurrent());
    QCOMPARE(items.size(), 3);
}

// AlignLeft and AlignTop take the edge from the current item (index 1: Left 100, Top 200). They
// write it only into selected items; the unselected index 2 is compared unchanged.
void TestDesignerOps::alignmentChangesOneEdgeOfSelectedItems()
{
    const QList<TDisplayText> start{box(40, 10, 300, 60, true), box(100, 200, 150, 240, true),
                                    box(7, 300, 90, 350, false), box(250, 400, 260, 450, true)};
    QList<TDisplayText> items = start;
    int cur = 1;
    TDesignerOps ops(items, cur);
    QVERIFY(ops.AlignLeft());
    // Every selected item takes the current item's Left; its Right stays, so the box narrows or
    // widens (the last one now runs backwards).
    QCOMPARE(items.at(0).Left, 100);
    QCOMPARE(items.at(3).Left, 100);
    for (int i : {0, 1, 3}) {
        TDisplayText expected = start.at(i);
        expected.Left = 100;
        QCOMPARE(items.at(i), expected);
    }
    QCOMPARE(items.at(2), start.at(2));

    // items is reset to start before AlignTop, so each alignment is checked from the same starting
    // boxes.
    items = start;
    QVERIFY(ops.AlignTop());
    for (int i : {0, 1, 3}) {
        TDisplayText expected = start.at(i);
        expected.Top = 200;
        QCOMPARE(items.at(i), expected);
    }
    QCOMPARE(items.at(2), start.at(2));

    // Without a current item, both alignments report false and leave every item as it was.
    cur = -1;
    items = start;
    QVERIFY(!ops.AlignLeft());
    QVERIFY(!ops.AlignTop());
    QCOMPARE(items, start);
}

// Imported items are appended after the present ones, which keep indices 0 and 1. The Selected
// flag that was saved is not carried over, and cur stays 0.
void TestDesignerOps::importKeepsPresentItemsUnderneath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TDisplayText a = box(0, 0, 100, 40), b = box(300, 300, 500, 340);
    a.Text = QStringLiteral("拍品名称：[<拍品名称>]");
    b.Text = QStringLiteral("起始价：[<起始价>]");
    b.Selected = true;   // a file never carries the selection
    const QString file = dir.filePath(QStringLiteral("9.TXT"));
    QVERIFY(FaceModelFile::Save(file, {a, b}));

    const TDisplayText present = box(100, 100, 200, 150, true);
    QList<TDisplayText> items{present, box(10, 10, 20, 20)};
    int cur = 0;
    TDesignerOps ops(items, cur);
    QVERIFY(ops.ImportFile(file));
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0), present);
    QCOMPARE(items.at(2).Text, a.Text);
    QCOMPARE(items.at(3).Text, b.Text);
    QVERIFY(!items.at(3).Selected);
    QCOMPARE(cur, 0);
    // Where an imported item covers a present one, the imported item is hit.
    QCOMPARE(ops.GetMouseOnItem(QPoint(60, 20)), 2);

    // A file with a bad line adds nothing.
    const QString bad = dir.filePath(QStringLiteral("10.TXT"));
    // The first line is valid, and the second has a non-numeric Left. ImportFile rejects the whole
    // file, so not even the valid line is added.
    QVERIFY(WriteGbkLines(bad, {FaceModelFile::ItemLine(a), QStringLiteral("Left=x\t")}));
    const QList<TDisplayText> before = items;
    QVERIFY(!ops.ImportFile(bad));
    QCOMPARE(items, before);
}

// ApplyBoxTexts is called without an instance. It trims blanks, treats empty text as 0, and swaps
// Left/Right or Top/Bottom when they are given in reverse order.
void TestDesignerOps::dialogBox_data()
{
    QTest::addColumn<QStringList>("typed");   // left, top, right, bottom
    QTest::addColumn<QRect>("box");           // as stored: left, top, right, bottom via QRect coords

    QTest::newRow("as typed") << QStringList{"10", "20", "300", "80"} << QRect(QPoint(10, 20), QPoint(300, 80));
    QTest::newRow("Left beyond Right") << QStringList{"400", "20", "300", "80"} << QRect(QPoint(300, 20), QPoint(400, 80));
    QTest::newRow("Top below Bottom") << QStringList{"10", "90", "300", "80"} << QRect(QPoint(10, 80), QPoint(300, 90));
    QTest::newRow("empty boxes are 0") << QStringList{"", " ", "300", "80"} << QRect(QPoint(0, 0), QPoint(300, 80));
    QTest::newRow("blanks around digits") << QStringList{" 12 ", "3 ", "300", "80"} << QRect(QPoint(12, 3), QPoint(300, 80));
}

void TestDesignerOps::dialogBox()
{
    QFETCH(QStringList, typed);
    QFETCH(QRect, box);
    TDisplayText t = TDisplayText::NewItem(0, 0);
    TDesignerOps::ApplyBoxTexts(t, typed.at(0), typed.at(1), typed.at(2), typed.at(3));
    // QRect(QPoint, QPoint) keeps the coordinates exactly as given, so the stored four edges are
    // compared directly against the expected ones.
    QCOMPARE(QRect(QPoint(t.Left, t.Top), QPoint(t.Right, t.Bottom)), box);
}

// None of these operations needs a widget, so the tests run under a core application without a
// GUI.
QTEST_GUILESS_MAIN(TestDesignerOps)
#include "test_designerops.moc"
