#pragma once
// The document template list "文档模板管理": managing the templates, and picking one for a
// document about to be generated.

#include "listwindow.h"

class TfrmWordModel : public TListWindow {
    Q_OBJECT
public:
    // Management lists every template; picking lists the enabled templates of `useType` for the
    // lot type `resType` and for every lot type.
    TfrmWordModel(ListMode mode, int resType = 0, int useType = 0, QWidget* parent = nullptr);

private:
    void Append();
    void EditCurrent();
    void DeleteCurrent();
};

// The template list in management mode; false when it could not be read.
bool ManageWordModels(QWidget* parent = nullptr);

// The message when no enabled template of kind `useType` fits a lot of type `resType`.
QString NoFittingTemplateText(int resType, int useType);

// Lets the user pick a template for a document of kind `useType` about a lot of type `resType`.
// A lone fitting template is taken without showing the list; with none a message says so, and
// nothing is chosen, as when the user closes the list. A failed read shows its message. True
// with `id` set when chosen.
bool SelectWordModel(int resType, int useType, int& id, QWidget* parent = nullptr);
