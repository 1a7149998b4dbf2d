#pragma once
// The catalogue page "拍卖信息录入": announcements and the lots of the chosen one. For now it
// opens the announcement editor; the lists and the lot buttons come with their windows.

#include "consolepage.h"

class QCheckBox;
class QGroupBox;

class TCataloguePage : public TConsolePage {
    Q_OBJECT
public:
    explicit TCataloguePage(QWidget* parent = nullptr);

    // "含历史公告/批次": whether announcements dated before today are listed.
    QCheckBox* IncludeHistoryBox() const { return chkIncludeHis; }

    void cmdAddPubClick();     // "添加公告"
    void cmdEditAPubClick();   // "修改公告": the announcement is picked first

private:
    QGroupBox* GroupBoxPub = nullptr;
    QCheckBox* chkIncludeHis = nullptr;
    QWidget* Panel2 = nullptr;   // announcement buttons
    QGroupBox* GroupBox3 = nullptr;
    QWidget* Panel5 = nullptr;   // lot buttons
};
