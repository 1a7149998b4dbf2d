/*
 * Edits the designer window's text items in place, through references to its item list and its
 * current index. Mouse events drive a small state machine. MouseDown records the item hit and the
 * origin; MouseMove marks a drag and tracks the pointer. MouseUp then places a new item, moves the
 * dragged item by the whole offset, or changes the selection. The menu commands act on the current
 * item or on every selected item, and all box movement goes through MoveItem, which stops at the
 * integer limits.
 */
#include "designerops.h"

#include "sharedroutines.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Only references are kept, so the list and the index must stay alive for as long as this object
// is used.
TDesignerOps::TDesignerOps(QList<TDisplayText>& items, int& curItem) : m_items(items), m_cur(curItem) {}

bool TDesignerOps::PointInRect(const QPoint& p, const TDisplayText& item)
{
    int left = item.Left, top = item.Top, right = item.Right, bottom = item.Bottom;
    // The edges are local copies, so normalising them leaves the stored box untouched. Example: a
    // box from x 10 to x 20 takes a point at x 6 or at x 24.
    NormalizeRect(left, top, right, bottom);
    // In 64 bits: a hand-edited box may reach the ends of the integer range.
    return qint64(p.x()) >= qint64(left) - 4 && qint64(p.x()) <= qint64(right) + 4 && qint64(p.y()) >= qint64(top) - 4
        && qint64(p.y()) <= qint64(bottom) + 4;
}

int TDesignerOps::GetMouseOnItem(const QPoint& p) const
{
    // The list is tried from its end, so the most recently added item is tried first.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i)
        if (PointInRect(p, m_items.at(i)))
            return int(i);
    return -1;
}

void TDesignerOps::MouseDown(const QPoint& p)
{
    // A press always makes the item under the pointer current, or -1 when there is none, before
    // any drag starts.
    m_cur = GetMouseOnItem(p);
    m_origin = p;
    m_dragAt = p;
    m_down = true;
    m_dragging = false;
}

bool TDesignerOps::MouseMove(const QPoint& p, bool ctrl)
{
    if (!m_down || ctrl || !validCurrent())
        return false;
    // The first move of a drag always reports a change, even at the press point, so the outline
    // gets drawn; later moves report one only when the pointer has moved.
    const bool changed = !m_dragging || p != m_dragAt;
    m_dragAt = p;
    m_dragging = true;
    return changed;
}

TDesignerOps::TRelease TDesignerOps::MouseUp(const QPoint& p, bool ctrl, bool& addTextMode)
{
    const bool wasDragging = m_dragging;
    m_down = false;
    m_dragging = false;
    // Placing a new item takes priority over a drag or a click: a pending add-text mode uses up
    // the release.
    if (addTextMode) {
        AddANewText(p.x(), p.y());
        addTextMode = false;
        return TRelease::Placed;
    }
    if (wasDragging) {
        if (!validCurrent())
            return TRelease::None;
        // The item moves once, by the whole offset from the press point, so the moves in between
        // never change it.
        MoveItem(m_items[m_cur], p.x() - m_origin.x(), p.y() - m_origin.y());
        return TRelease::Moved;
    }
    // A click on empty paper leaves no item current and, without Ctrl, clears every selection.
    m_cur = GetMouseOnItem(p);
    if (!ctrl)
        ResetAllSelect();
    if (validCurrent())
        m_items[m_cur].Selected = !m_items[m_cur].Selected;
    return TRelease::Clicked;
}

QRect TDesignerOps::DragRect() const
{
    if (!m_dragging || !validCurrent())
        return {};
    TDisplayText t = m_items.at(m_cur);
    // The preview works on a copy, so the stored item moves only at MouseUp.
    MoveItem(t, m_dragAt.x() - m_origin.x(), m_dragAt.y() - m_origin.y());
    NormalizeRect(t.Left, t.Top, t.Right, t.Bottom);
    return QRect(QPoint(t.Left, t.Top), QPoint(t.Right, t.Bottom));
}

void TDesignerOps::AddANewText(int x, int y)
{
    if (validCurrent())
        m_items[m_cur].Selected = false;
    m_items.append(TDisplayText::NewItem(x, y));
    m_cur = int(m_items.size()) - 1;
}

void TDesignerOps::ResetAllSelect()
{
    for (TDisplayText& t : m_items)
        t.Selected = false;
}

TDisplayText* TDesignerOps::Current()
{
    return validCurrent() ? &m_items[m_cur] : nullptr;
}

bool TDesignerOps::DeleteCurrent()
{
    if (!validCurrent())
        return false;
    m_items.removeAt(m_cur);
    // Removing an item shifts the indexes of the items after it, so no current item is kept.
    m_cur = -1;
    return true;
}

void TDesignerOps::ClearAll()
{
    m_items.clear();
    m_cur = -1;
}

bool TDesignerOps::CopyCurrent()
{
    if (!validCurrent())
        return false;
    TDisplayText copy = m_items.at(m_cur);
    MoveItem(copy, 20, 20);
    copy.Selected = false;
    m_items.append(std::move(copy));
    return true;
}

int TDesignerOps::SetSelectedColor(int winColor)
{
    int n = 0;
    for (TDisplayText& t : m_items)
        if (t.Selected) {
            t.FontColor = winColor;
            ++n;
        }
    return n;
}

bool TDesignerOps::AlignLeft()
{
    if (!validCurrent())
        return false;
    const int left = m_items.at(m_cur).Left;
    for (TDisplayText& t : m_items)
        if (t.Selected)
            t.Left = left;
    return true;
}

bool TDesignerOps::AlignTop()
{
    if (!validCurrent())
        return false;
    const int top = m_items.at(m_cur).Top;
    for (TDisplayText& t : m_items)
        if (t.Selected)
            t.Top = top;
    return true;
}

bool TDesignerOps::SpaceVertically()
{
    QList<TDisplayText*> selected;
    int minTop = 10000, maxBottom = 0;
    for (TDisplayText& t : m_items)
        if (t.Selected) {
            selected.append(&t);
            minTop = std::min(minTop, t.Top);
            maxBottom = std::max(maxBottom, t.Bottom);
        }
    const qsizetype n = selected.size();
    if (n <= 2)
        return false;
    // Example: a smallest top of 10 and a largest bottom of 100 over three items give a step of 90
    // / 3 + 3 = 33, so the tops become 10, 43 and 76.
    const double step = (double(maxBottom) - double(minTop)) / double(n) + 3.0;
    // Only the pointers are sorted, so the item list keeps its order; the stable sort keeps list
    // order among equal tops.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const TDisplayText* a, const TDisplayText* b) { return a->Top < b->Top; });
    for (qsizetype k = 0; k < n; ++k) {
        // The default rounding mode takes halves to the even neighbour.
        const double offset = std::nearbyint(step * double(k));
        // The new top is clamped to the int range before the conversion.
        selected[k]->Top = int(std::clamp(double(minTop) + offset, double(INT_MIN), double(INT_MAX)));
    }
    return true;
}

int TDesignerOps::MoveSelected(int dx, int dy)
{
    int n = 0;
    for (TDisplayText& t : m_items)
        if (t.Selected) {
            MoveItem(t, dx, dy);
            ++n;
        }
    return n;
}

bool TDesignerOps::ImportFile(const QString& fileName, QString* error)
{
    QList<TDisplayText> imported;
    if (!FaceModelFile::Load(fileName, imported, error))
        return false;
    // Items are loaded into a separate list first, so m_items changes only after the whole file
    // has loaded.
    m_items.append(imported);
    return true;
}

void TDesignerOps::ApplyBoxTexts(TDisplayText& item, const QString& left, const QString& top, const QString& right,
                                 const QString& bottom)
{
    auto number = [](const QString& text) { return CleanNumText(text).toInt(); };
    item.Left = number(left);
    item.Top = number(top);
    item.Right = number(right);
    item.Bottom = number(bottom);
    // Example: top 80 and bottom 30 become 30 and 80; equal values are swapped with no effect, so
    // a box of zero size stays zero size.
    if (item.Bottom <= item.Top)
        std::swap(item.Top, item.Bottom);
    if (item.Left >= item.Right)
        std::swap(item.Left, item.Right);
}

void TDesignerOps::MoveItem(TDisplayText& item, int dx, int dy)
{
    // Boxes read from a file may stand at the ends of the integer range; they stop there.
    auto add = [](int v, int d) { return int(std::clamp<qint64>(qint64(v) + d, INT_MIN, INT_MAX)); };
    // Example: a Left of INT_MAX - 5 moved by 10 stops at INT_MAX, so a box pushed past the limit
    // can become narrower.
    item.Left = add(item.Left, dx);
    item.Right = add(item.Right, dx);
    item.Top = add(item.Top, dy);
    item.Bottom = add(item.Bottom, dy);
}
