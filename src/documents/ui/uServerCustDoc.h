#pragma once
// The service-fee sheet "服务费收缴核算单" of one deal row, made for the buyer's or the
// consignor's fee.

#include "generateddocwindow.h"

class QLineEdit;

class TfrmServerCustDoc : public TfrmGeneratedDoc {
    Q_OBJECT
public:
    TfrmServerCustDoc(int dealId, bool autoGenerate, QWidget* parent = nullptr);

    static const QString MsgWhichPayer;

protected:
    bool LoadRecord() override;
    bool RefreshRecord() override;
    int LotType() const override { return m_data.Lot.ResType; }
    TDocTokens Tokens() override;
    QString JobCode() const override;

private:
    QLineEdit* EditCode = nullptr;
    QLineEdit* EditTitle = nullptr;
    QLineEdit* EditProvName = nullptr;
    TDealDocData m_data;
};

// Opens the sheet of deal row `dealId`; `autoGenerate` fills a template when the deal has no
// stored sheet yet. False when the deal could not be read.
bool EditServerCustDoc(int dealId, bool autoGenerate, QWidget* parent = nullptr);
