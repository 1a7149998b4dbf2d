#pragma once
// Enter moves to the next field in record editors and setting dialogs, the way data-entry staff
// expect from the old forms. Install it once in the dialog's constructor:
//
//     EnterToNextControl::install(this);
//
// Enter (Return or keypad Enter) moves the focus to the next control in tab order and never
// presses the dialog's default button. In a memo (QPlainTextEdit, QTextEdit and anything derived
// from them) plain Enter stays a line break; only Ctrl+Enter moves on. The key still reaches the
// control (a line edit still emits returnPressed). Enter on a focused push button clicks that
// button; a list or grid handles Enter itself (a DataGrid "chooses" its row). Check boxes, combo
// boxes and every other control move on.

#include <QObject>
#include <QPointer>

class QWidget;

class EnterToNextControl : public QObject {
    Q_OBJECT
public:
    // Installs the filter for every control of `window` (a dialog or any top-level widget);
    // the filter lives as long as the window. Installing twice returns the existing filter.
    static EnterToNextControl* install(QWidget* window);

    // True when the key counts as "move on" in `focused`: Enter, and in a memo only with Ctrl.
    static bool counts(const QWidget* focused, int key, Qt::KeyboardModifiers modifiers);
    // The control after `from` in tab order inside its window (nullptr when there is none).
    static QWidget* nextControl(QWidget* from);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterToNextControl(QWidget* window);
    void moveOnLater(QWidget* from);

    QPointer<QWidget> m_window;
};
