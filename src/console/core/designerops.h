#pragma once
// What the template designer does to a template's text items, apart from its window: the hit
// test, the mouse (place, click, drag), the keys and the commands of the paper's popup menu. The
// window owns the item list and the current item; it hands both to this class, feeds it paper
// co-ordinates and draws whatever the items look like afterwards.

#include "facemodelfile.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class TDesignerOps {
public:
    // `items` is the window's item list (stacking order), `curItem` its index of the current
    // item, -1 for none. Both stay the window's; this class only works on them.
    TDesignerOps(QList<TDisplayText>& items, int& curItem);

    // The item's box with left above right and top above bottom, widened by 4 pixels on every
    // side; edges count as inside.
    static bool PointInRect(const QPoint& p, const TDisplayText& item);
    // The topmost item hit at `p` (the list is tried from its end), -1 when none is.
    int GetMouseOnItem(const QPoint& p) const;

    // --- mouse on the paper (left button; the window leaves the right one to its menu) ---
    void MouseDown(const QPoint& p);
    // A move with the left button held. Starts or continues a drag of the current item unless
    // Ctrl is held or nothing is current; true when the drag outline changed.
    bool MouseMove(const QPoint& p, bool ctrl);
    enum class TRelease { Placed, Moved, Clicked, None };
    // Places a new item when `addTextMode` (and clears it), moves the current item after a drag,
    // or else selects: the item hit becomes current; without Ctrl every item is deselected first;
    // the item hit toggles its selection.
    TRelease MouseUp(const QPoint& p, bool ctrl, bool& addTextMode);
    bool MouseIsDown() const { return m_down; }
    bool Dragging() const { return m_dragging; }
    // Where the current item would land if the drag ended now (normalised); empty when no drag.
    QRect DragRect() const;

    // --- items ---
    // A new item with its box starting at (x, y), on top of the others; it alone becomes current
    // and selected.
    void AddANewText(int x, int y);
    void ResetAllSelect();
    TDisplayText* Current();
    // Removes the current item; false when there is none.
    bool DeleteCurrent();
    void ClearAll();
    // A copy of the current item on top of all items, 20 pixels right and down, not selected;
    // the original stays current. False when nothing is current.
    bool CopyCurrent();
    // Every selected item takes the colour (Windows value); the number of items changed.
    int SetSelectedColor(int winColor);
    // Every selected item's Left (Top) := the current item's; nothing else changes. False when
    // nothing is current.
    bool AlignLeft();
    bool AlignTop();
    // Equal vertical spacing of the selected items: ordered by Top (equal tops keep list order),
    // item k gets Top := MinTop + round(Step * k), Step = (MaxBottom - MinTop) / n + 3, rounding
    // halves to even. Only Top changes, the list keeps its order. Nothing for two items or fewer.
    bool SpaceVertically();
    // Every selected item by (dx, dy), all four edges.
    int MoveSelected(int dx, int dy);
    // Another template's items on top of the present ones, as read from its item file; the
    // whole file or nothing: a line that does not parse leaves the list unchanged.
    bool ImportFile(const QString& fileName, QString* error = nullptr);

    // The box from the property dialog: each text cleaned as a number box's text (empty gives 0),
    // then Top/Bottom exchanged when Bottom is not greater than Top and Left/Right when Left is
    // not less than Right.
    static void ApplyBoxTexts(TDisplayText& item, const QString& left, const QString& top, const QString& right,
                              const QString& bottom);

    static void MoveItem(TDisplayText& item, int dx, int dy);

private:
    bool validCurrent() const { return m_cur >= 0 && m_cur < m_items.size(); }

    QList<TDisplayText>& m_items;
    int& m_cur;
    bool m_down = false;
    bool m_dragging = false;
    QPoint m_origin;
    QPoint m_dragAt;
};
