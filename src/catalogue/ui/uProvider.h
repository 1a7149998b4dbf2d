#pragma once
// The consignor editor "新增/修改资源提供方信息": one `TBuy` row with `UserType` 1. The short
// code follows the name and cannot be typed.

#include "partystore.h"
#include "recordeditor.h"

class QLineEdit;
class QPushButton;

class TfrmProvider : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmProvider(int id, QWidget* parent = nullptr);

    // Reads the row; "读取数据发生错误！" and false when it cannot be read.
    bool ReadyData() override;
    // The three checks, then the row; false (with its message) when nothing was stored.
    bool SaveData() override;

    int ProviderID() const { return m_party.ID; }

private:
    void EditNameChange();

    QLineEdit* EditName = nullptr;
    QLineEdit* EditCode = nullptr;
    QLineEdit* EditLinkName = nullptr;
    QLineEdit* EditSFCode = nullptr;
    QLineEdit* EditAddress = nullptr;
    QLineEdit* EditPostCode = nullptr;
    QLineEdit* EditTel = nullptr;
    QLineEdit* EditMobile = nullptr;
    QLineEdit* EditEmail = nullptr;
    QLineEdit* EditHomePage = nullptr;
    QLineEdit* EditBank = nullptr;
    QLineEdit* EditBankNo = nullptr;
    QPushButton* cmdEnsure = nullptr;
    QPushButton* cmdCancel = nullptr;

    TPartyRecord m_party;
};

// Opens the editor for consignor `ID` (-1 or an ID without a row: a new one); true when saved.
bool EditAProvider(int ID, QWidget* parent = nullptr);
