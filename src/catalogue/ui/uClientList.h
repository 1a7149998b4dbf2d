#pragma once
// "竞买人信息管理": the bidder list, for managing bidders or picking one.

#include "listwindow.h"

class QComboBox;
class QLineEdit;

class TfrmCLientList : public TListWindow {
    Q_OBJECT
public:
    enum class Use {
        Manage,       // add, edit, delete
        Select,       // as Manage, with "选中(&S)"; a double click picks
        SelectOnly    // "选中(&S)" only, caption "选择受让人信息"
    };
    explicit TfrmCLientList(Use use, QWidget* parent = nullptr);

    // "查询(&Q)": applies the search text and the area class.
    void cmdQueryClick();

private:
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();

    QLineEdit* EditName = nullptr;
    QComboBox* cmbAreaType = nullptr;
    // The filter the list was last read with; an edit reads the list again without one.
    QString m_search;
    int m_areaClass = -1;
};

// The bidder list for managing bidders; false when the list could not be read.
bool ManageClients(QWidget* parent = nullptr);
// The bidder list with "选中(&S)" and the management buttons; true with the chosen bidder's ID
// and name, otherwise ID 0 and an empty name.
bool SelectClient(int& id, QString& name, QWidget* parent = nullptr);
// The bidder list with "选中(&S)" only; as SelectClient.
bool SelectClientOnly(int& id, QString& name, QWidget* parent = nullptr);
