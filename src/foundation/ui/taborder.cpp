#include "taborder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>

namespace {

// A grid whose Tab went from cell to cell before Tab was made to leave it: Ctrl+Tab does that now.
const char* const CellsByCtrlTabProperty = "pmCellsByCtrlTab";

// A control the Tab key stops at, as Qt's own walk judges it: one that takes the focus by Tab
// itself, not through another control.
bool TakesTab(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
}

class TabChain {
public:
    explicit TabChain(QWidget* root) : m_root(root) {}

    QList<QWidget*> order() const { return m_order; }
    // Children that stand in the chain only to keep a compound control in place.
    QList<QWidget*> leads() const { return m_leads; }
    // Controls whose focus goes to one of their parts.
    QList<QWidget*> compounds() const { return m_compounds; }

    void addWidget(QWidget* w)
    {
        if (w != m_root && w->isWindow())
            return;
        add(w);
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            add(tabs->tabBar());
            for (int i = 0; i < tabs->count(); ++i)
                addWidget(tabs->widget(i));
        } else if (auto* splitter = qobject_cast<QSplitter*>(w)) {
            for (int i = 0; i < splitter->count(); ++i)
                addWidget(splitter->widget(i));
        } else if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget()) {
            addWidget(area->widget());
        } else if (w->layout()) {
            addLayout(w->layout());
        } else {
            addPlacedByHand(w);
        }
    }

private:
    static bool IsPanel(const QWidget* w)
    {
        return w->layout() || qobject_cast<const QTabWidget*>(w) || qobject_cast<const QSplitter*>(w) ||
               qobject_cast<const QScrollArea*>(w);
    }

    // What takes the focus inside a control that no layout fills (an editor laid over a grid's
    // cell) comes right after it, in the order it had; a panel put there by hand is read by its
    // own layout.
    void addPlacedByHand(QWidget* w)
    {
        for (QWidget* d = w->nextInFocusChain(); d && d != w; d = d->nextInFocusChain()) {
            if (!w->isAncestorOf(d) || d->window() != w->window())
                continue;
            QWidget* panel = nullptr;
            for (QWidget* p = d; p != w; p = p->parentWidget())
                if (IsPanel(p))
                    panel = p;
            if (!panel) {
                add(d);
            } else if (!m_walked.contains(panel)) {
                m_walked.insert(panel);
                addWidget(panel);
            }
        }
    }

    void add(QWidget* w)
    {
        if (!TakesTab(w) || m_seen.contains(w))
            return;
        // A control made of parts (a list grid, a tab widget) hands the focus to one of them, but
        // Tab stops where the control itself stands: Qt keeps it right before its first child
        // widget, so that child goes right before the part.
        for (QWidget* p = w->parentWidget(); p && p != m_root->window(); p = p->parentWidget()) {
            if (p->focusProxy() != w)
                continue;
            m_compounds.append(p);
            QWidget* first = FirstChildWidget(p);
            if (first && first != w && !m_seen.contains(first)) {
                m_seen.insert(first);
                m_order.append(first);
                m_leads.append(first);
            }
        }
        m_seen.insert(w);
        m_order.append(w);
    }

    static QWidget* FirstChildWidget(const QWidget* w)
    {
        for (QObject* child : w->children())
            if (child->isWidgetType())
                return static_cast<QWidget*>(child);
        return nullptr;
    }

    void addLayout(QLayout* layout)
    {
        for (QLayoutItem* item : itemsInReadingOrder(layout)) {
            if (QWidget* w = item->widget())
                addWidget(w);
            else if (QLayout* sub = item->layout())
                addLayout(sub);
        }
    }

    static QList<QLayoutItem*> itemsInReadingOrder(QLayout* layout)
    {
        struct Placed {
            int row, column, index;
        };
        QList<Placed> placed;
        for (int i = 0; i < layout->count(); ++i) {
            Placed p{0, i, i};
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                int rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &p.row, &p.column, &rowSpan, &columnSpan);
            } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
                QFormLayout::ItemRole role = QFormLayout::LabelRole;
                form->getItemPosition(i, &p.row, &role);
                p.column = int(role);
            } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
                const QBoxLayout::Direction d = box->direction();
                if (d == QBoxLayout::RightToLeft || d == QBoxLayout::BottomToTop)
                    p.column = -i;
            }
            placed.append(p);
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        QList<QLayoutItem*> items;
        for (const Placed& p : std::as_const(placed))
            items.append(layout->itemAt(p.index));
        return items;
    }

    QWidget* m_root;
    QList<QWidget*> m_order;
    QSet<QWidget*> m_seen;
    QSet<QWidget*> m_walked;
    QList<QWidget*> m_leads;
    QList<QWidget*> m_compounds;
};

bool IsMemo(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

bool IsReadOnlyMemo(const QWidget* w)
{
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return plain->isReadOnly();
    if (auto* rich = qobject_cast<const QTextEdit*>(w))
        return rich->isReadOnly();
    return true;
}

// A list in a drop-down or a calendar's day table moves by its own keys.
bool IsPartOfPicker(const QWidget* w)
{
    if (w->window()->windowType() == Qt::Popup)
        return true;
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QCalendarWidget*>(p))
            return true;
    return false;
}

class TabKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!object->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(object);
        if (event->type() == QEvent::Polish) {
            polish(w);
            return false;
        }
        if (event->type() != QEvent::KeyPress || w != QApplication::focusWidget())
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab)
            return false;
        const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
        const bool forward = ke->key() == Qt::Key_Tab && !mods.testFlag(Qt::ShiftModifier);
        if (mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::MetaModifier))
            return false;
        if (mods.testFlag(Qt::ControlModifier))
            return ctrlTab(w, forward);
        if (qobject_cast<QDateTimeEdit*>(w)) {
            // The picker would go on to its next part; the clerk means the next field.
            if (QWidget* next = NextInTabChain(w, forward))
                next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }

private:
    static void polish(QWidget* w)
    {
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (view->tabKeyNavigation() && !IsPartOfPicker(view)) {
                view->setTabKeyNavigation(false);
                view->setProperty(CellsByCtrlTabProperty, true);
            }
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            plain->setTabChangesFocus(true);
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            rich->setTabChangesFocus(true);
        }
    }

    // Ctrl+Tab does inside a memo or a grid what plain Tab did there.
    static bool ctrlTab(QWidget* w, bool forward)
    {
        if (IsMemo(w)) {
            if (!forward || IsReadOnlyMemo(w))
                return false;
            if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
                plain->textCursor().insertText(QStringLiteral("\t"));
            else
                static_cast<QTextEdit*>(w)->textCursor().insertText(QStringLiteral("\t"));
            return true;
        }
        auto* view = qobject_cast<QAbstractItemView*>(w);
        if (!view || !view->property(CellsByCtrlTabProperty).toBool())
            return false;
        view->setTabKeyNavigation(true);
        QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &tab);
        view->setTabKeyNavigation(false);
        return true;
    }
};

} // namespace

void InstallTabKeys()
{
    static TabKeys* keys = nullptr;
    if (keys || !qApp)
        return;
    keys = new TabKeys(qApp);
    qApp->installEventFilter(keys);
}

void TabOrderFollowsLayout(QWidget* root)
{
    if (!root)
        return;
    TabChain chain(root);
    chain.addWidget(root);
    QList<QWidget*> order = chain.order();
    // What no layout places keeps its order, behind the rest; so the first control read is
    // also the first the window gives the focus to.
    for (QWidget* w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain())
        if (root->isAncestorOf(w) && w->window() == root->window() && TakesTab(w) && !order.contains(w))
            order.append(w);

    // Qt moves only what takes the focus; the leads take it while the chain is laid.
    QList<Qt::FocusPolicy> leadPolicies;
    for (QWidget* lead : chain.leads()) {
        leadPolicies.append(lead->focusPolicy());
        lead->setFocusPolicy(Qt::TabFocus);
    }
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    for (int i = 0; i < chain.leads().size(); ++i)
        chain.leads().at(i)->setFocusPolicy(leadPolicies.at(i));
    // Setting a compound control's part again puts the control back before its first child.
    for (QWidget* compound : chain.compounds())
        compound->setFocusProxy(compound->focusProxy());
}

QWidget* NextInTabChain(QWidget* from, bool forward)
{
    if (!from)
        return nullptr;
    QWidget* window = from->window();
    QWidget* w = from;
    // The focus chain is circular; the bound only guards against a broken chain.
    for (int guard = 0; guard < 100000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return nullptr;
        if (w->window() != window || w == window)
            continue;
        if (!TakesTab(w) || !w->isVisibleTo(window) || !w->isEnabled())
            continue;
        return w;
    }
    return nullptr;
}
