#include "windowlook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// The title bar's icon, buttons and margins beside the title, as common window managers draw them.
constexpr int TitleBarChrome = 150;
constexpr int MaxDigitsShown = 40;

// A spin box or an editable combo box keeps its own editor's cursor.
bool IsPartOfAnotherControl(const QLineEdit* e)
{
    return qobject_cast<const QAbstractSpinBox*>(e->parent()) || qobject_cast<const QComboBox*>(e->parent());
}

// A box the user is typing in keeps its cursor where the user put it.
void ShowStart(QLineEdit* e, bool evenWithFocus)
{
    if ((evenWithFocus || QApplication::focusWidget() != e) && !IsPartOfAnotherControl(e))
        e->setCursorPosition(0);
}

QRect FreeArea(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
}

// How a window that grows keeps its place.
enum class Placing {
    KeepCentre,   // it stands where it was placed: it stays centred there
    LeaveToQt     // it is about to be placed by Qt: only its width changes
};

// Grows the window to `wanted` pixels wide at most, within the screen.
void GrowTo(QWidget* window, int wanted, Placing placing = Placing::KeepCentre)
{
    const QRect area = FreeArea(window);
    wanted = std::min({wanted, area.width() - 16, window->maximumWidth()});
    const int grow = wanted - window->width();
    if (grow <= 0)
        return;
    window->resize(wanted, window->height());
    // A move marks the window as placed by the program, and Qt then no longer centres it.
    if (placing == Placing::KeepCentre)
        window->move(std::max(area.left(), window->x() - grow / 2), window->y());
}

// A dialog that shows without having been placed by the program is centred over its parent by
// QDialog's own show handling, which runs after the Show event the look sees.
bool QtWillPlace(const QWidget* window)
{
    return qobject_cast<const QDialog*>(window) && !window->testAttribute(Qt::WA_Moved)
           && !(window->windowHandle() && window->windowHandle()->isVisible());
}

int WantedBoxWidth(const QLineEdit* e)
{
    const QFontMetrics fm(e->font());
    int text = fm.horizontalAdvance(e->displayText());
    if (e->maxLength() <= MaxDigitsShown)
        text = std::max(text, fm.horizontalAdvance(QString(e->maxLength(), u'0')));
    // What the box's frame and margins take beside its text, from the box's own size hint.
    const int chrome = std::max(0, e->sizeHint().width() - 17 * fm.horizontalAdvance(u'x'));
    return text + chrome + 2;
}

class WindowLook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!object->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(object);
        if (event->type() == QEvent::Polish) {
            if (w->isWindow() && !qobject_cast<QMenu*>(w)) {
                const Qt::WindowType type = w->windowType();
                if (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool)
                    w->setProperty("pmWindow", true);
            }
            if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->property("pmShowsStart").toBool()) {
                e->setProperty("pmShowsStart", true);
                connect(e, &QLineEdit::textChanged, e, [e] { ShowStart(e, false); });
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Tabbing into a box selects all of it with the cursor at the end, which shows the
            // tail; once the box has done so, the same selection runs backwards to the start.
            if (auto* e = qobject_cast<QLineEdit*>(w); e && !IsPartOfAnotherControl(e)) {
                // The box a window opens in holds all of its text selected, as a Windows dialog
                // has it: what the clerk types first replaces the stored value, not added to it.
                const bool opening = static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason &&
                                     !e->property("pmFocused").toBool() && !e->isReadOnly();
                e->setProperty("pmFocused", true);
                QPointer<QLineEdit> box(e);
                QMetaObject::invokeMethod(
                    e,
                    [box, opening] {
                        if (box && opening && box->hasFocus() && !box->hasSelectedText())
                            box->selectAll();
                        if (box && box->hasSelectedText() && box->selectedText() == box->text())
                            box->setSelection(int(box->text().size()), -int(box->text().size()));
                    },
                    Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::Show) {
            // Sent before the window is mapped, after its size and place are settled.
            // A box that is only now shown has not been typed in yet.
            if (auto* e = qobject_cast<QLineEdit*>(w))
                ShowStart(e, true);
            else if (qobject_cast<QDialog*>(w))
                WidenToShowTitle(w);
        }
        return false;
    }
};

} // namespace

void InstallWindowLook()
{
    static WindowLook* look = nullptr;
    if (look || !qApp)
        return;
    look = new WindowLook(qApp);
    qApp->installEventFilter(look);
}

void WidenToShowFields(QWidget* window)
{
    if (!window)
        return;
    // A grid of boxes gives each column only part of what the window gains, so measure again.
    for (int pass = 0; pass < 6; ++pass) {
        if (window->layout())
            window->layout()->activate();
        int lack = 0;
        for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
            if (e->isVisibleTo(window) && !IsPartOfAnotherControl(e))
                lack = std::max(lack, WantedBoxWidth(e) - e->width());
        }
        const int before = window->width();
        if (lack <= 0)
            break;
        GrowTo(window, before + lack);
        if (window->width() <= before)
            break;
    }
}

void WidenToShowTitle(QWidget* window)
{
    if (!window || window->windowTitle().isEmpty())
        return;
    QString title = window->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && program != title)
        title += QStringLiteral(" \u2014 ") + program;
    QFont font = window->font();
    font.setBold(true);
    GrowTo(window, QFontMetrics(font).horizontalAdvance(title) + TitleBarChrome,
           QtWillPlace(window) ? Placing::LeaveToQt : Placing::KeepCentre);
}
