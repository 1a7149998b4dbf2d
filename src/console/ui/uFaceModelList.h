#pragma once
// The screen-template catalogue "拍卖显示模板管理": managing the templates (the designer adds and
// changes them), or picking one, of any step or of one step.

#include "listwindow.h"

#include <QString>
#include <functional>

enum class TFaceModelListMode {
    Manage,
    PickAny,     // "选中(&S)" only
    PickOfType   // the templates of one step; "查看模板" shows one in the view-only designer
};

class TfrmFaceModelList : public TListWindow {
    Q_OBJECT
public:
    // `step` filters the list in PickOfType mode only.
    TfrmFaceModelList(TFaceModelListMode mode, int step = -1, QWidget* parent = nullptr);

    bool ReadyData();
    void cmdAddClick();      // "新增(&A)"
    void cmdEditClick();     // "修改(&E)" / "查看模板"
    void cmdDeleteClick();   // "删除(&D)"

    // The designer, replaceable by tests: edit (true when stored) and view.
    std::function<bool(int id, QWidget* parent)> EditModel;
    std::function<bool(int id, QWidget* parent)> ViewModel;

private:
    TFaceModelListMode m_listMode;
    int m_step;
    QString m_deleteQuestion;
};

// The catalogue in management mode; true when the list could be loaded.
bool ManageFaceModel(QWidget* parent = nullptr);
// Picks any template; true with its ID.
bool SelectFaceModel(int& modelId, QWidget* parent = nullptr);
// Picks a template of step `step` (ModelType); true with its ID and name.
bool SelectFaceModelOfType(int step, int& modelId, QString& modelName, QWidget* parent = nullptr);

// Lets the catalogue's windows (lot editor, announcement editor) reach the template pick and the
// view-only designer. The console calls it when it starts.
void InstallScreenTemplateWindows();
