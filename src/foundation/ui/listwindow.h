#pragma once
// The frame every list window of the program is built on: a DataGrid filled by a store, bars for
// search boxes and buttons, the two modes (managing the records, or picking one for a caller),
// the guarded delete, and the reload that stays on a record after an edit.
//
//     class TfrmHP : public TListWindow {
//         TfrmHP(ListMode mode, QWidget* parent) : TListWindow(QStringLiteral("竞价牌号信息管理"), mode, parent)
//         {
//             grid()->setColumns({...});
//             setLoader([] { return PaddleStore::List(*DM); });
//             addButton("cmdAdd", "新增(&A)", [this] { Add(); }, ButtonShow::Manage);
//             addChooseButton();
//             addExitButton();
//             setEditAction([this] { Edit(); });   // double click / Enter in management mode
//         }
//     };
//     bool ManageHP(QWidget* parent) { TfrmHP w(ListMode::Manage, parent); return RunList(w); }
//
// The window never holds SQL: the loader and the delete steps call stores.

#include "result.h"
#include "rowset.h"

#include <QDialog>
#include <QHash>
#include <QVariant>
#include <functional>

class DataGrid;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

enum class ListMode {
    Manage,   // add, edit, delete
    Pick      // "选中(&S)", a double click or Enter returns the current row to the caller
};

// Which mode shows a button.
enum class ButtonShow { Always, Manage, Pick };

class TListWindow : public QDialog {
    Q_OBJECT
public:
    ListMode mode() const { return m_mode; }
    DataGrid* grid() const { return m_grid; }

    // Reads the rows again through the loader. `keepId` (> 0) stays on that record when it is
    // still listed; otherwise the first row becomes current. A failed read shows the window's
    // load error text and returns false; the grid is then empty.
    bool Reload(int keepId = -1);

    // Pick mode: the user chose a row.
    bool Chosen() const { return m_chosen; }
    int ChosenID() const { return m_chosenId; }
    // A column of the chosen row as it was read (Null for an unknown field).
    QVariant ChosenValue(const QString& field) const { return m_chosenRow.value(field); }

    // Takes the current row as the choice and closes the window; nothing happens on an empty
    // list. A window with a check of its own (setChoiceCheck) may refuse.
    void Choose();

Q_SIGNALS:
    // After every successful reload.
    void reloaded();

protected:
    TListWindow(const QString& caption, ListMode mode, QWidget* parent = nullptr);

    // --- Set-up, from the derived constructor.
    void setLoader(std::function<Result<TRowSet>()> loader) { m_loader = std::move(loader); }
    void setLoadErrorText(const QString& text) { m_loadError = text; }
    // What a double click or Enter does in management mode (in pick mode they choose).
    void setEditAction(std::function<void()> edit) { m_edit = std::move(edit); }
    // Runs before a choice is taken; returning false keeps the window open.
    void setChoiceCheck(std::function<bool(int row)> check) { m_choiceCheck = std::move(check); }

    // The bar above the grid (search boxes, filters) and the button bar below it.
    QHBoxLayout* topBar() const { return m_topBar; }
    QHBoxLayout* buttonBar() const { return m_buttonBar; }
    QVBoxLayout* body() const { return m_body; }   // top bar, grid, button bar, in this order

    // A labelled search box in the top bar. Its text is bound by the loader (see likefilter.h);
    // `reloadOnChange` re-reads the list at every change of the text.
    QLineEdit* addSearchBox(const QString& objectName, const QString& label, bool reloadOnChange = true);

    // A button in the button bar, shown in the modes `show` names.
    QPushButton* addButton(const QString& objectName, const QString& caption, std::function<void()> onClick,
                           ButtonShow show = ButtonShow::Always);
    // A button whose window does not exist yet: shown, disabled, doing nothing.
    QPushButton* addPlannedButton(const QString& objectName, const QString& caption,
                                  ButtonShow show = ButtonShow::Always);
    // "选中(&S)", shown in pick mode only.
    QPushButton* addChooseButton(const QString& objectName = QStringLiteral("cmdSelect"),
                                 const QString& caption = QStringLiteral("选中(&S)"));
    // "退出(&X)": closes the window (Esc does the same).
    QPushButton* addExitButton(const QString& objectName = QStringLiteral("cmdExit"),
                               const QString& caption = QStringLiteral("退出(&X)"));
    // Re-applies the mode to the buttons (after a derived window changes its mode).
    void setMode(ListMode mode);

    // The delete every list shares. Steps, each optional:
    //  - `emptyText`: shown when the list has no row (then nothing else happens);
    //  - `check` (the reference check): a failure's text is shown as a warning and nothing is
    //    deleted;
    //  - `question`: the Yes/No warning prompt; No stops;
    //  - `remove`: the delete itself; a failure shows `failText` (Msg::DeleteError when empty)
    //    with the store's reason in the box's details.
    // The check runs before the question unless `askFirst` is set. The list is read again after
    // a delete, staying near the deleted row. Returns true when a record was deleted.
    struct DeleteSteps {
        QString emptyText;
        std::function<Status(int id, int row)> check;
        std::function<QString(int row)> question;
        std::function<Status(int id, int row)> remove;
        QString failText;
        bool askFirst = false;
    };
    bool RunDelete(const DeleteSteps& steps);

    // The current row's ID, or -1 (with `emptyText` shown when given) on an empty list.
    int CurrentIdOr(const QString& emptyText = QString());

    // At the first showing, when the derived window has added its boxes and buttons: Tab goes
    // through them as they are read, and the list opens with the focus in its grid.
    void showEvent(QShowEvent* event) override;

private:
    void applyMode();
    void onChosen(int row);

    ListMode m_mode;
    DataGrid* m_grid = nullptr;
    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_topBar = nullptr;
    QHBoxLayout* m_buttonBar = nullptr;
    QHash<QPushButton*, ButtonShow> m_buttonShow;
    std::function<Result<TRowSet>()> m_loader;
    std::function<void()> m_edit;
    std::function<bool(int)> m_choiceCheck;
    QString m_loadError;
    bool m_shown = false;
    bool m_chosen = false;
    int m_chosenId = -1;
    QVariantMap m_chosenRow;
};

// The opener's part every list shares: load (a failed load returns false without showing the
// window), show modally, and report whether the list could be shown (management) or a row was
// chosen (pick mode).
bool RunList(TListWindow& window);
