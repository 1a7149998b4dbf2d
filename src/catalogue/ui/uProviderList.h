#pragma once
// The consignor list "拍品提供方(委托人)信息管理": search by part of the name or short code, add,
// edit and delete, and in pick mode "选中(&S)" gives the chosen consignor back.

#include "listwindow.h"

#include <functional>

class QLineEdit;

class TfrmProviderList : public TListWindow {
    Q_OBJECT
public:
    explicit TfrmProviderList(ListMode mode = ListMode::Manage, QWidget* parent = nullptr);

    void cmdQueryClick();
    void cmdAppendClick();
    void cmdEditClick();
    void cmdDeleteClick();

    // Seams: the editor and the consignor import (tests answer without a dialog).
    std::function<bool(int id, QWidget*)> EditProvider;

private:
    QLineEdit* EditName = nullptr;
    QString m_search;   // the search the list was last read with
};

// The list in management mode; false when the first load failed.
bool ManageProviders(QWidget* parent = nullptr);
// The list in pick mode: the chosen consignor's ID and name, and true when one was chosen;
// otherwise ID 0 and an empty name.
bool SelectProvider(int& ID, QString& Name, QWidget* parent = nullptr);
