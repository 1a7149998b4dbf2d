/*
 * The shared list-window frame. The constructor lays out the top bar, the grid and the button bar;
 * derived windows then register a loader, buttons and actions. Reload runs the loader into the
 * grid and selects a record again. The grid's chosen signal either picks the row (Choose copies it
 * and accepts) or runs the edit action, depending on the mode. Buttons are kept in m_buttonShow so
 * applyMode can show or hide each one when the mode changes. RunDelete chains the optional delete
 * steps and reloads near the deleted row, and RunList loads, runs the dialog and returns the
 * outcome.
 */
#include "listwindow.h"

#include "datagrid.h"
#include "messages.h"
#include "taborder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

TListWindow::TListWindow(const QString& caption, ListMode mode, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_loadError(Msg::ReadDataError)
{
    setWindowTitle(caption);
    resize(640, 480);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setTitleSort(DataGrid::TitleSort::Toggle);
    connect(m_grid, &DataGrid::chosen, this, &TListWindow::onChosen);

    m_topBar = new QHBoxLayout;
    m_buttonBar = new QHBoxLayout;
    m_buttonBar->addStretch(1);
    m_body = new QVBoxLayout(this);
    m_body->addLayout(m_topBar);
    m_body->addWidget(m_grid, 1);
    m_body->addLayout(m_buttonBar);
}

bool TListWindow::Reload(int keepId)
{
    // Without a loader there is nothing to read; false comes back with no message.
    if (!m_loader)
        return false;
    const Result<TRowSet> rows = m_loader();
    if (!m_grid->SetRows(rows)) {
        // m_loadError is Msg::ReadDataError unless setLoadErrorText changed it.
        ShowError(m_loadError, this);
        return false;
    }
    if (keepId > 0)
        m_grid->LocateID(keepId);
    Q_EMIT reloaded();
    return true;
}

void TListWindow::Choose()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    if (m_choiceCheck && !m_choiceCheck(row))
        return;
    // The previous choice is cleared first so no field of an earlier choice survives; the values
    // are copied, so ChosenValue answers from this copy, not from the grid.
    m_chosenRow.clear();
    for (const QString& field : m_grid->fieldNames())
        m_chosenRow.insert(field, m_grid->value(row, field));
    m_chosenId = m_grid->currentID();
    m_chosen = true;
    accept();
}

void TListWindow::onChosen(int)
{
    if (m_mode == ListMode::Pick)
        Choose();
    else if (m_edit)
        m_edit();
}

QLineEdit* TListWindow::addSearchBox(const QString& objectName, const QString& label, bool reloadOnChange)
{
    auto* caption = new QLabel(label, this);
    auto* box = new QLineEdit(this);
    box->setObjectName(objectName);
    caption->setBuddy(box);
    m_topBar->addWidget(caption);
    m_topBar->addWidget(box, 1);
    if (reloadOnChange)
        connect(box, &QLineEdit::textChanged, this, [this] { Reload(m_grid->currentID()); });
    return box;
}

QPushButton* TListWindow::addButton(const QString& objectName, const QString& caption,
                                    std::function<void()> onClick, ButtonShow show)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(objectName);
    // Enter in the grid chooses or edits; it must not press a button of the bar as well.
    button->setAutoDefault(false);
    if (onClick)
        connect(button, &QPushButton::clicked, this, [fn = std::move(onClick)] { fn(); });
    m_buttonBar->addWidget(button);
    // Registering before applyMode hides the button at once when the current mode does not show
    // it.
    m_buttonShow.insert(button, show);
    applyMode();
    return button;
}

QPushButton* TListWindow::addPlannedButton(const QString& objectName, const QString& caption, ButtonShow show)
{
    QPushButton* button = addButton(objectName, caption, nullptr, show);
    button->setEnabled(false);
    return button;
}

QPushButton* TListWindow::addChooseButton(const QString& objectName, const QString& caption)
{
    return addButton(objectName, caption, [this] { Choose(); }, ButtonShow::Pick);
}

QPushButton* TListWindow::addExitButton(const QString& objectName, const QString& caption)
{
    return addButton(objectName, caption, [this] { reject(); }, ButtonShow::Always);
}

void TListWindow::setMode(ListMode mode)
{
    m_mode = mode;
    applyMode();
}

void TListWindow::showEvent(QShowEvent* event)
{
    // std::exchange returns the old flag, so this block runs only at the first showing, when the
    // derived constructor has finished adding controls.
    if (!std::exchange(m_shown, true)) {
        TabOrderFollowsLayout(this);
        if (!focusWidget())
            m_grid->setFocus();
    }
    QDialog::showEvent(event);
}

void TListWindow::applyMode()
{
    for (auto it = m_buttonShow.cbegin(); it != m_buttonShow.cend(); ++it) {
        // A Manage button shows only in Manage mode and a Pick button only in Pick mode. For
        // example, a Pick button in Manage mode compares false with true and is hidden.
        const bool shown = it.value() == ButtonShow::Always
                           || (it.value() == ButtonShow::Manage) == (m_mode == ListMode::Manage);
        it.key()->setVisible(shown);
    }
}

int TListWindow::CurrentIdOr(const QString& emptyText)
{
    if (m_grid->currentRow() < 0) {
        if (!emptyText.isEmpty())
            ShowWarning(emptyText, this);
        return -1;
    }
    return m_grid->currentID();
}

bool TListWindow::RunDelete(const DeleteSteps& steps)
{
    const int row = m_grid->currentRow();
    if (row < 0) {
        if (!steps.emptyText.isEmpty())
            ShowWarning(steps.emptyText, this);
        return false;
    }
    const int id = m_grid->currentID();
    auto checked = [&] {
        if (!steps.check)
            return true;
        const Status s = steps.check(id, row);
        if (!s) {
            ShowWarning(s.error(), this);
            return false;
        }
        return true;
    };
    auto asked = [&] { return !steps.question || AskYesNoWarning(steps.question(row), this); };
    // With askFirst the question comes before the check, otherwise the check comes first; && stops
    // early, so a No or a failed check skips the other step.
    if (steps.askFirst ? !(asked() && checked()) : !(checked() && asked()))
        return false;

    if (steps.remove) {
        const Status s = steps.remove(id, row);
        if (!s) {
            ShowMessageDetailed(MsgKind::Error, steps.failText.isEmpty() ? Msg::DeleteError : steps.failText,
                                s.error(), this);
            // After a failed remove the list is read again, staying on the same record.
            Reload(id);
            return false;
        }
    }
    // Stay near the deleted row: the one that took its place, else the one before it.
    const int neighbour = row + 1 < m_grid->rowCount() ? row + 1 : row - 1;
    // The neighbour's ID is read before the reload, while the deleted row is still counted. With
    // five rows and row 2 deleted, row 3 is used; deleting row 4 uses row 3; a single row gives
    // -1, so Reload starts at the first row.
    const QVariant next = neighbour >= 0 ? m_grid->value(neighbour, QStringLiteral("ID")) : QVariant();
    Reload(next.isValid() ? next.toInt() : -1);
    return true;
}

bool RunList(TListWindow& window)
{
    if (!window.Reload())
        return false;
    window.exec();
    // Management mode counts any shown list as success; pick mode counts only a row that Choose
    // accepted.
    return window.mode() == ListMode::Pick ? window.Chosen() : true;
}
