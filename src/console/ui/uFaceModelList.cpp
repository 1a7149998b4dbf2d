/*
 * Shows the screen-template catalogue in one of three modes: manage, pick any template, or pick
 * from the templates of one step. The loader, the grid's columns and the buttons all depend on the
 * mode. Add, edit, view and delete go to the replaceable EditModel and ViewModel callbacks and to
 * FaceModelCatalogue. The free functions run the window and, after a pick, read back the chosen
 * row. InstallScreenTemplateWindows hands the of-type pick and the viewer to other windows.
 */
#include "uFaceModelList.h"

#include "datagrid.h"
#include "facemodelcatalogue.h"
#include "messages.h"
#include "pubmodelchoice.h"
#include "screentemplatewindows.h"
#include "uDM.h"
#include "uShowModel.h"

#include <QDebug>
#include <QPushButton>

TfrmFaceModelList::TfrmFaceModelList(TFaceModelListMode mode, int step, QWidget* parent)
    : TListWindow(QStringLiteral("拍卖显示模板管理"), mode == TFaceModelListMode::Manage ? ListMode::Manage : ListMode::Pick,
                  parent),
      EditModel([](int id, QWidget* p) { return EditFaceModel(id, p); }),
      ViewModel([](int id, QWidget* p) { return ViewFaceModel(id, p); }),
      m_listMode(mode), m_step(step)
{
    resize(520, 420);
    setLoader([this]() -> Result<TRowSet> {
        // Only PickOfType passes m_step as a filter; Manage and PickAny list every template
        // whatever the step.
        if (m_listMode == TFaceModelListMode::PickOfType)
            return FaceModelCatalogue::List(*DM, m_step);
        return FaceModelCatalogue::List(*DM);
    });
    // The type column turns the ModelType code into a name from ScreenStepNames. IncludePIC shows
    // a tick for "1" and stays blank for "0".
    grid()->setColumns({DataGridColumn(QStringLiteral("ModelName"), QStringLiteral("模板名称"), 220),
                        DataGridColumn(QStringLiteral("ModelType"), QStringLiteral("模板分类"), 100).codes(ScreenStepNames()),
                        DataGridColumn(QStringLiteral("IncludePIC"), QStringLiteral("包含图片"), 60)
                            .codes({QStringLiteral("0"), QStringLiteral("1")}, {QString(), QStringLiteral("√")})});

    addButton(QStringLiteral("cmdAdd"), QStringLiteral("新增(&A)"), [this] { cmdAddClick(); }, ButtonShow::Manage);
    QPushButton* edit = addButton(QStringLiteral("cmdEdit"), QStringLiteral("修改(&E)"), [this] { cmdEditClick(); });
    addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除(&D)"), [this] { cmdDeleteClick(); }, ButtonShow::Manage);
    addChooseButton();
    addExitButton();
    // After the frame has shown the buttons of the mode.
    if (mode == TFaceModelListMode::PickAny)
        edit->hide();
    else if (mode == TFaceModelListMode::PickOfType)
        edit->setText(QStringLiteral("查看模板"));
    setEditAction([this] { cmdEditClick(); });
}

bool TfrmFaceModelList::ReadyData()
{
    return Reload();
}

void TfrmFaceModelList::cmdAddClick()
{
    // An ID of -1 asks the designer for a new template. Only when it returns true (stored) is the
    // list reloaded, keeping the current row's ID.
    if (EditModel(-1, this))
        Reload(grid()->currentID());
}

void TfrmFaceModelList::cmdEditClick()
{
    const int id = CurrentIdOr();
    if (id < 0)
        return;
    // In either pick mode this opens the view-only designer and reloads nothing. This also covers
    // the action set by setEditAction in PickAny, where the button itself is hidden.
    if (mode() == ListMode::Pick) {
        ViewModel(id, this);
        return;
    }
    if (EditModel(id, this))
        Reload(id);
}

void TfrmFaceModelList::cmdDeleteClick()
{
    DeleteSteps steps;
    // The use count comes first, so the question can say what the delete takes along.
    steps.check = [this](int id, int) -> Status {
        const Result<FaceModelCatalogue::TUse> use = FaceModelCatalogue::UseCount(*DM, id);
        if (!use) {
            qWarning() << "use of template" << id << "not read:" << use.error();
            return Fail(Msg::ReadDataError);
        }
        // The question is rebuilt on every check, so the counts from a template checked earlier
        // never prefix it.
        m_deleteQuestion = QStringLiteral("您确认删除选定的模板吗？");
        if (use->any())
            m_deleteQuestion = QStringLiteral("该模板正被%1个拍品、%2个公告使用，删除后它们将不再使用该模板。\n")
                                   .arg(use->Lots)
                                   .arg(use->Announcements)
                               + m_deleteQuestion;
        return {};
    };
    // This returns the text that check left in m_deleteQuestion, so it depends on check having run
    // first for the same ID.
    steps.question = [this](int) { return m_deleteQuestion; };
    steps.remove = [](int id, int) { return FaceModelCatalogue::Delete(*DM, id); };
    RunDelete(steps);
}

bool ManageFaceModel(QWidget* parent)
{
    TfrmFaceModelList w(TFaceModelListMode::Manage, -1, parent);
    return RunList(w);
}

bool SelectFaceModel(int& modelId, QWidget* parent)
{
    TfrmFaceModelList w(TFaceModelListMode::PickAny, -1, parent);
    if (!RunList(w))
        return false;
    // ChosenID is read only after RunList reports success; on failure modelId is left untouched.
    modelId = w.ChosenID();
    return true;
}

bool SelectFaceModelOfType(int step, int& modelId, QString& modelName, QWidget* parent)
{
    TfrmFaceModelList w(TFaceModelListMode::PickOfType, step, parent);
    if (!RunList(w))
        return false;
    modelId = w.ChosenID();
    // The name comes from the chosen row's ModelName column, the same field the grid shows as the
    // template's name.
    modelName = w.ChosenValue(QStringLiteral("ModelName")).toString();
    return true;
}

void InstallScreenTemplateWindows()
{
    ScreenTemplateWindows windows;
    windows.selectOfType = [](int step, int& id, QString& name, QWidget* parent) {
        return SelectFaceModelOfType(step, id, name, parent);
    };
    windows.view = [](int id, QWidget* parent) { return ViewFaceModel(id, parent); };
    SetScreenTemplateWindows(windows);
}
