#pragma once
// The catalogue page "拍卖信息录入": the announcements, the lots of the chosen one with their
// filters, and the paddles admitted to the chosen lot. Its buttons (placed by the console's
// window map) add, edit and delete announcements and lots, withdraw and restore a lot, move it
// in the sale order or to another announcement, and send the lot list to a workbook.

#include "consolepage.h"

#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

class TCataloguePage : public TConsolePage {
    Q_OBJECT
public:
    explicit TCataloguePage(QWidget* parent = nullptr);

    // "含历史公告/批次": whether announcements dated before today are listed.
    QCheckBox* IncludeHistoryBox() const { return chkIncludeHis; }

    // Loads the announcements and, through the row change, the lots of the first.
    void ReadyPubList();
    // Loads the lots of announcement `pubId` with the filters, then the paddles of the current one.
    void RreadyPubResList(int pubId, int keepLotId = -1);
    void RreadyHPList(int pubId, int lotId);
    void Button5Click();   // "查询/刷新(&Q)"

    void cmdAddPubClick();      // "添加公告"
    void cmdEditAPubClick();    // "修改公告" or a double click on the announcement list
    void cmdDelAPubClick();     // "删除公告"
    void cmdAddResClick();      // "添加拍品"
    void cmdEditAResClick();    // "修改拍品" or a double click on the lot list
    void cmdDelAResClick();     // "删除拍品"
    void cmdCXClick();          // "撤拍" / "恢复拍卖"
    void SpeedButton14Click();  // "上移"
    void SpeedButton15Click();  // "下移"
    void cmdResToExcelClick();  // "发送Excel"
    void N26Click();            // "调整拍品所属公告"
    void SpeedButton12Click();  // the consignor filter's pick button

    int CurrentPubID() const;
    int CurrentLotID() const;

    // Seams: the windows the page opens (tests answer without a dialog).
    // `savedId` (when given) receives the ID of the announcement saved.
    std::function<bool(int id, QWidget*, int* savedId)> EditPub;
    std::function<bool(int id, int pubId, const QString& pubCode, QWidget*)> EditLot;
    std::function<bool(int& id, QString& code, QString& title, QWidget*)> ChoosePub;
    std::function<bool(int& id, QString& name, QWidget*)> ChooseProvider;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dsPubAfterScroll();
    void dsResAfterScroll();
    // The lots of `pubId` read again after this page changed them; the other pages hear of it.
    void LotsChangedHere(int pubId, int keepLotId = -1);
    QPushButton* BarButton(const char* name) const;

    QGroupBox* GroupBoxPub = nullptr;
    QCheckBox* chkIncludeHis = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QWidget* Panel2 = nullptr;   // announcement buttons
    QGroupBox* GroupBox3 = nullptr;
    QComboBox* cmbResType1 = nullptr;
    QLineEdit* EditPPName = nullptr;
    QLineEdit* EditWTR = nullptr;
    QToolButton* SpeedButton12 = nullptr;
    QComboBox* cmbResStu = nullptr;
    QPushButton* Button5 = nullptr;
    DataGrid* DBGridEh2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QWidget* Panel5 = nullptr;   // lot buttons
    QGroupBox* GroupBoxHP = nullptr;
    DataGrid* DBGridEh3 = nullptr;
};
