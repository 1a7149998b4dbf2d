#pragma once
// The screen-template windows (the template catalogue and the designer) live with the audience
// display in the console, which is built on top of the catalogue. The catalogue's windows (the
// lot editor's template pickers, the announcement's template choice) reach them through these
// forwarding functions; the console installs the real windows at start-up. Without an
// installed window the forwarders do nothing and return false. (The console's own functions keep
// the names SelectFaceModelOfType and ViewFaceModel; these forwarders are named apart from them.)

#include <QString>
#include <functional>

class QWidget;

struct ScreenTemplateWindows {
    // The catalogue in pick mode over the templates of one step (ModelType); true with the
    // chosen template's ID and name.
    std::function<bool(int step, int& id, QString& name, QWidget* parent)> selectOfType;
    // The designer showing one template for viewing only.
    std::function<bool(int id, QWidget* parent)> view;
};

void SetScreenTemplateWindows(const ScreenTemplateWindows& windows);
bool ScreenTemplateWindowsInstalled();

bool PickScreenTemplateOfType(int step, int& id, QString& name, QWidget* parent = nullptr);
bool ViewScreenTemplate(int id, QWidget* parent = nullptr);
