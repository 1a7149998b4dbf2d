#pragma once
// The deal confirmation "成交确认书" of one deal row.

#include "generateddocwindow.h"

class QDateEdit;
class QLineEdit;

class TfrmSaleEnsureEdit : public TfrmGeneratedDoc {
    Q_OBJECT
public:
    TfrmSaleEnsureEdit(int dealId, bool autoGenerate, QWidget* parent = nullptr);

protected:
    bool LoadRecord() override;
    bool RefreshRecord() override;
    int LotType() const override { return m_data.Lot.ResType; }
    TDocTokens Tokens() override;
    QString JobCode() const override;

private:
    QLineEdit* EditBillID = nullptr;
    QLineEdit* EditCode = nullptr;
    QLineEdit* EditTitle = nullptr;
    QDateEdit* dtHT = nullptr;   // agreed contract date
    TDealDocData m_data;
};

// Opens the confirmation of deal row `dealId`; `autoGenerate` fills a template when the deal has
// no stored document yet. False when the deal could not be read.
bool ShowSaleEnsureDoc(int dealId, bool autoGenerate, QWidget* parent = nullptr);
