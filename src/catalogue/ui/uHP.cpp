/*
 * Lists the auction paddles and edits one. TfrmHP is the list. In management mode it offers
 * import, add, edit and delete. In pick mode its loader asks PaddleStore for the pick list of one
 * announcement, and SelectHP hands back the chosen ID and number. TfrmHPEdit fills its form in
 * ReadyData and checks and stores the paddle in SaveData. Every read and write goes through
 * PaddleStore on the shared DM, and a saved add or edit reloads the list.
 */
#include "uHP.h"

#include "datagrid.h"
#include "messages.h"
#include "numberedit.h"
#include "paddlestore.h"
#include "uDM.h"
#include "workbookimports.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QVBoxLayout>

TfrmHP::TfrmHP(ListMode mode, int pubId, QWidget* parent)
    : TListWindow(mode == ListMode::Pick ? QStringLiteral("选择公告[%1]竞价牌号").arg(pubId)
                                         : QStringLiteral("竞价牌号信息管理"),
                  mode, parent),
      m_pubId(pubId)
{
    resize(360, 480);
    grid()->setTitleSort(DataGrid::TitleSort::AlwaysAscending);
    // The UseStu labels are listed in the same order as the editor's combo, whose index SaveData
    // stores as UseStu, so the two lists must stay in step.
    grid()->setColumns({DataGridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden(),
                        DataGridColumn(QStringLiteral("HPCode"), QStringLiteral("号牌编码"), 120).align(Qt::AlignCenter),
                        DataGridColumn(QStringLiteral("UseStu"), QStringLiteral("启用状态"), 120)
                            .codes({QStringLiteral("停用"), QStringLiteral("启用")})});
    // The lambda reads m_pubId when the list loads, not when it is built; the management loader
    // needs no announcement.
    if (mode == ListMode::Pick)
        setLoader([this] { return PaddleStore::ReadPickList(*DM, m_pubId); });
    else
        setLoader([] { return PaddleStore::ReadList(*DM); });

    // After the import the list is read again, staying on the row that was current. The button is
    // disabled when no paddle import is installed.
    QPushButton* import = addButton(QStringLiteral("cmdExcel"), QStringLiteral("从Excel导入号牌"), [this] {
        InstalledWorkbookImports().paddles(this);
        Reload(grid()->currentID());
    }, ButtonShow::Manage);
    import->setEnabled(bool(InstalledWorkbookImports().paddles));
    addButton(QStringLiteral("cmdAdd"), QStringLiteral("新增(&A)"), [this] { cmdAddClick(); }, ButtonShow::Manage);
    addButton(QStringLiteral("cmdEdit"), QStringLiteral("修改(&E)"), [this] { cmdEditClick(); }, ButtonShow::Manage);
    addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除(&D)"), [this] { cmdDeleteClick(); },
              ButtonShow::Manage);
    addChooseButton();
    addExitButton();
    setEditAction([this] { cmdEditClick(); });
}

void TfrmHP::cmdAddClick()
{
    // The new row's ID is not returned here, so the reload stays on the row that was current.
    if (EditHP(-1, this))
        Reload(grid()->currentID());
}

void TfrmHP::cmdEditClick()
{
    // Only a positive ID opens the editor, and a saved edit reloads on that same row.
    const int id = CurrentIdOr(QStringLiteral("没有资料可查看/修改！"));
    if (id > 0 && EditHP(id, this))
        Reload(id);
}

void TfrmHP::cmdDeleteClick()
{
    // The paddle number comes from the row's HPCode column as a 64-bit value and feeds the
    // question, the check and the delete.
    auto code = [this](int row) { return grid()->value(row, QStringLiteral("HPCode")).toLongLong(); };
    DeleteSteps steps;
    steps.emptyText = QStringLiteral("没有可删除的信息！");
    steps.askFirst = true;
    steps.question = [code](int row) { return QStringLiteral("您确认删除选定牌号信息[%1]吗？").arg(code(row)); };
    steps.check = [code](int, int row) -> Status {
        // An outcome of Deleted lets the delete go ahead. InUse gets its own message, and any
        // other outcome is logged and shown as a read error.
        const PaddleStore::TDeleteResult r = PaddleStore::CheckDelete(*DM, code(row));
        if (r.outcome == PaddleStore::TDeleteOutcome::InUse)
            return Fail(QStringLiteral("选定牌号资料已经在报名中使用，不能删除，但可以修改启用状态！"));
        if (r.outcome != PaddleStore::TDeleteOutcome::Deleted) {
            qWarning() << "paddle delete check:" << r.error;
            return Fail(Msg::ReadDataError);
        }
        return {};
    };
    steps.remove = [code](int id, int row) -> Status {
        // Delete gets both the row ID and the number; any outcome but Deleted returns the store's
        // error text as the failure.
        const PaddleStore::TDeleteResult r = PaddleStore::Delete(*DM, id, code(row));
        if (r.outcome != PaddleStore::TDeleteOutcome::Deleted)
            return Fail(r.error);
        return {};
    };
    steps.failText = QStringLiteral("可能该信息已经被使用，不能删除！");
    RunDelete(steps);
}

TfrmHPEdit::TfrmHPEdit(int id, QWidget* parent) : TRecordEditor(id, parent)
{
    setCaptions(QStringLiteral("新增竞价牌号信息"), QStringLiteral("查看/修改竞价牌号信息"));
    EditCode = new NumberEdit(QStringLiteral("999;1;_"), this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    // The filter lets eventFilter below select the empty number on a click.
    EditCode->installEventFilter(this);
    cmbUseStu = new QComboBox(this);
    cmbUseStu->setObjectName(QStringLiteral("cmbUseStu"));
    cmbUseStu->addItems({QStringLiteral("停用"), QStringLiteral("启用")});
    // Index 1 is "启用", so a new paddle starts enabled.
    cmbUseStu->setCurrentIndex(1);

    auto* required = new QLabel(QStringLiteral("<font color=red>*</font>"), this);
    required->setToolTip(QStringLiteral("必须填写项目"));
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(EditCode, 1);
    codeRow->addWidget(required);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("竞价牌号"), codeRow);
    form->addRow(QStringLiteral("启用状态"), cmbUseStu);
    addConfirmButton(QStringLiteral("cmdOK"), QStringLiteral("确认"));
    addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttonBar());
}

bool TfrmHPEdit::ReadyData()
{
    const Result<THPRecord> paddle = PaddleStore::Read(*DM, recordId());
    if (!paddle) {
        qWarning() << "paddle read:" << paddle.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    // An ID below zero marks the record as new and leaves the form at its defaults; only a
    // positive ID fills the fields.
    setRecord(paddle->ID, paddle->ID < 0);
    if (paddle->ID > 0) {
        EditCode->setText(QString::number(paddle->HPCode));
        // Any nonzero UseStu shows as "启用"; for example, a stored 2 shows index 1 and is saved
        // back as 1.
        cmbUseStu->setCurrentIndex(paddle->UseStu == 0 ? 0 : 1);
    }
    return true;
}

bool TfrmHPEdit::SaveData()
{
    // An empty or unparsable number stops the save before any database call.
    const std::optional<qint64> code = ParseHPCode(EditCode->text());
    if (!code) {
        ShowWarning(QStringLiteral("请输入竞价牌号！"), this);
        EditCode->setFocus();
        return false;
    }
    THPRecord paddle;
    paddle.ID = recordId();
    paddle.HPCode = *code;
    paddle.UseStu = cmbUseStu->currentIndex();
    // Anything but Allowed or InUse is treated as a failed read, and nothing is stored.
    const PaddleStore::TRenumberResult renumber = PaddleStore::CheckRenumber(*DM, paddle.ID, paddle.HPCode);
    if (renumber.outcome == PaddleStore::TRenumberOutcome::InUse) {
        ShowWarning(QStringLiteral("选定牌号资料已经在报名、竞价或成交中使用，不能修改牌号，但可以修改启用状态！"), this);
        EditCode->setFocus();
        return false;
    }
    if (renumber.outcome != PaddleStore::TRenumberOutcome::Allowed) {
        qWarning() << "paddle renumber check:" << renumber.error;
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    // Any save failure is shown as a likely duplicate number, with the real error only in the log.
    const Result<int> id = PaddleStore::Save(*DM, paddle);
    if (!id) {
        qWarning() << "paddle save:" << id.error();
        ShowWarning(QStringLiteral("可能竞价牌号输入重复，请检查是否该牌号已经存在！"), this);
        return false;
    }
    // Keeping the returned ID makes a later save from this dialog update this row instead of
    // inserting another.
    setRecord(*id, false);
    return true;
}

bool TfrmHPEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A click into a box that holds no number yet selects it, so typing replaces the 0.
    if (watched == EditCode && event->type() == QEvent::MouseButtonRelease && !ParseHPCode(EditCode->text()))
        EditCode->selectAll();
    // Passing on the base result lets the click reach the edit box as usual.
    return TRecordEditor::eventFilter(watched, event);
}

bool ManageHP(QWidget* parent)
{
    TfrmHP w(ListMode::Manage, -1, parent);
    RunList(w);
    // ManageHP answers true whatever RunList returns.
    return true;
}

bool SelectHP(int pubId, int& id, int& hpCode, QWidget* parent)
{
    TfrmHP w(ListMode::Pick, pubId, parent);
    if (!RunList(w))
        return false;
    // id and hpCode are written only after a choice; the number is taken as an int.
    id = w.ChosenID();
    hpCode = w.ChosenValue(QStringLiteral("HPCode")).toInt();
    return true;
}

bool EditHP(int id, QWidget* parent)
{
    TfrmHPEdit dlg(id, parent);
    return RunEditor(dlg);
}
