/*
 * Implements the shared editor frame. The constructor installs Enter-to-next and starts a
 * right-aligned button bar; the add-button helpers fill that bar and wire confirm to Confirm and
 * cancel to reject. RunEditor drives ReadyData, the modal run and the Saved result. setCaptions
 * and setRecord both reapply the caption, so they can be called in either order.
 */
#include "recordeditor.h"

#include "entertonext.h"
#include "windowlook.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <utility>

// m_new starts from the ID alone; ReadyData corrects it through setRecord once the row is read.
TRecordEditor::TRecordEditor(int id, QWidget* parent) : QDialog(parent), m_id(id), m_new(id < 0)
{
    EnterToNextControl::install(this);
    m_buttonBar = new QHBoxLayout;
    m_buttonBar->addStretch(1);
}

void TRecordEditor::Confirm()
{
    // A failed SaveData leaves the dialog open and m_saved unchanged.
    if (!SaveData())
        return;
    m_saved = true;
    // The signal goes out before accept, while the dialog is still shown.
    Q_EMIT saved(m_id);
    accept();
}

void TRecordEditor::setCaptions(const QString& newCaption, const QString& editCaption)
{
    m_newCaption = newCaption;
    m_editCaption = editCaption;
    applyCaption();
}

void TRecordEditor::setRecord(int id, bool isNew)
{
    m_id = id;
    m_new = isNew;
    applyCaption();
}

void TRecordEditor::applyCaption()
{
    const QString& caption = m_new ? m_newCaption : m_editCaption;
    // An empty caption leaves the current window title in place.
    if (!caption.isEmpty())
        setWindowTitle(caption);
}

QPushButton* TRecordEditor::addBarButton(const QString& objectName, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    // Enter moves between fields; it must never press a button it was not on.
    button->setAutoDefault(false);
    m_buttonBar->addWidget(button);
    return button;
}

QPushButton* TRecordEditor::addConfirmButton(const QString& objectName, const QString& caption)
{
    QPushButton* button = addBarButton(objectName, caption);
    connect(button, &QPushButton::clicked, this, &TRecordEditor::Confirm);
    return button;
}

QPushButton* TRecordEditor::addCancelButton(const QString& objectName, const QString& caption)
{
    QPushButton* button = addBarButton(objectName, caption);
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

void TRecordEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // std::exchange sets the flag and returns its old value, so widening runs only on the first
    // show, after the base handler.
    if (!std::exchange(m_widened, true))
        WidenToShowFields(this);
}

bool RunEditor(TRecordEditor& editor)
{
    if (!editor.ReadyData())
        return false;
    // The result of exec is ignored and only m_saved decides, so a markSaved followed by closing
    // with cancel still counts as saved.
    editor.exec();
    return editor.Saved();
}
