/*
 * Lists document templates in two modes. Manage mode reads every row and offers append, edit and
 * delete. Pick mode reads only the rows fitting a lot type and a template kind. SelectWordModel
 * reads the fitting rows itself before any window exists, and it builds the pick list only when
 * there is a real choice to make. Edits go through EditWordModel, and the list reloads only after
 * a save.
 */
#include "uWordModel.h"

#include "datagrid.h"
#include "messages.h"
#include "uDM.h"
#include "uWordModelEdit.h"
#include "wordmodelstore.h"


TfrmWordModel::TfrmWordModel(ListMode mode, int resType, int useType, QWidget* parent)
    : TListWindow(QStringLiteral("文档模板管理"), mode, parent)
{
    setObjectName(QStringLiteral("frmWordModel"));
    // Title clicks do not re-sort, so rows stay in the order the store returns them.
    grid()->setTitleSort(DataGrid::TitleSort::None);
    grid()->setColumns({
        // This hidden key column is never shown to the user. SelectWordModel reads the same "ID"
        // field from a lone pick row.
        DataGridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden(),
        DataGridColumn(QStringLiteral("ModelName"), QStringLiteral("模板名称"), 276),
        DataGridColumn(QStringLiteral("UseType"), QStringLiteral("模板分类"), 128)
            .codes(WordModelStore::UseTypeNames())
            .align(Qt::AlignCenter),
        DataGridColumn(QStringLiteral("ResType"), QStringLiteral("适用类型"), 80)
            .codes(WordModelStore::ResTypeShortNames()),
        DataGridColumn(QStringLiteral("NowUse"), QStringLiteral("启用状态"), 54)
            .codes({QStringLiteral("禁用"), QStringLiteral("√")}),
    });
    // The loader is stored as a function so every reload runs the query again. Pick mode captures
    // resType and useType by value.
    if (mode == ListMode::Pick)
        setLoader([resType, useType] { return WordModelStore::ReadPickList(*DM, resType, useType); });
    else
        setLoader([] { return WordModelStore::ReadList(*DM); });
    addButton(QStringLiteral("cmdAppend"), QStringLiteral("新增(&A)"), [this] { Append(); }, ButtonShow::Manage);
    addButton(QStringLiteral("cmdEdit"), QStringLiteral("修改(&E)"), [this] { EditCurrent(); }, ButtonShow::Manage);
    addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除(&D)"), [this] { DeleteCurrent(); }, ButtonShow::Manage);
    addChooseButton();
    addExitButton(QStringLiteral("cmdClose"));
    setEditAction([this] { EditCurrent(); });
    resize(640, 420);
}

void TfrmWordModel::Append()
{
    // An id of -1 asks the editor for a new template. The list reloads only when EditWordModel
    // reports a save.
    if (EditWordModel(-1, this))
        Reload();
}

void TfrmWordModel::EditCurrent()
{
    // A negative id means no row is current, and no editor opens.
    const int id = CurrentIdOr();
    if (id >= 0 && EditWordModel(id, this))
        Reload(id);
}

void TfrmWordModel::DeleteCurrent()
{
    DeleteSteps steps;
    // The question ignores its int argument and asks the same thing for every row.
    steps.question = [](int) { return QStringLiteral("您确认删除选定的模板吗？"); };
    steps.remove = [](int id, int) { return WordModelStore::Delete(*DM, id); };
    RunDelete(steps);
}

bool ManageWordModels(QWidget* parent)
{
    TfrmWordModel w(ListMode::Manage, 0, 0, parent);
    return RunList(w);
}

QString NoFittingTemplateText(int resType, int useType)
{
    // QStringList::value gives an empty string for an index out of range. For example, a resType
    // with no short name leaves the first brackets empty, as in "[]".
    return QStringLiteral("没有启用的适用于[%1]的[%2]模板，请先在文档模板管理中新增或启用！")
        .arg(WordModelStore::ResTypeShortNames().value(resType), WordModelStore::UseTypeNames().value(useType));
}

bool SelectWordModel(int resType, int useType, int& id, QWidget* parent)
{
    // Decided before anything is shown: no list flashes up for a lone template, and an empty
    // list is never offered.
    const Result<TRowSet> rows = WordModelStore::ReadPickList(*DM, resType, useType);
    if (!rows) {
        qWarning() << "template pick:" << rows.error();
        ShowError(Msg::ReadDataError, parent);
        return false;
    }
    // The store's decision splits the rows three ways: none, exactly one, or a real choice.
    switch (WordModelStore::DecidePick(*rows)) {
    case TWordModelPick::None:
        // Said in words: the generation would otherwise leave the document empty without a reason.
        ShowWarning(NoFittingTemplateText(resType, useType), parent);
        return false;
    case TWordModelPick::Lone:
        // With a lone template, row 0 is the template, and it is taken without any window.
        id = rows->value(0, QStringLiteral("ID")).toInt();
        return true;
    case TWordModelPick::Choose:
        break;
    }
    // The pick window runs its own loader, so the rows are read a second time with the same
    // filters.
    TfrmWordModel w(ListMode::Pick, resType, useType, parent);
    // If the user closes the list without choosing, `id` is left as it was.
    if (!RunList(w))
        return false;
    id = w.ChosenID();
    return true;
}
