#pragma once
// The highest-bid confirmation "最高报价确认书" of one bid row.

#include "generateddocwindow.h"

class QLineEdit;

class TfrmuMastPriceEdit : public TfrmGeneratedDoc {
    Q_OBJECT
public:
    TfrmuMastPriceEdit(int bidId, const QString& lotCode, const QString& lotName, bool autoGenerate,
                       QWidget* parent = nullptr);

protected:
    bool LoadRecord() override;
    bool RefreshRecord() override;
    int LotType() const override { return m_data.Lot.ResType; }
    TDocTokens Tokens() override;
    QString JobCode() const override;

private:
    QLineEdit* EditCode = nullptr;
    QLineEdit* EditTitle = nullptr;
    THighPriceData m_data;
};

// Opens the confirmation of bid row `bidId`; `autoGenerate` fills a template when the bid has no
// stored document yet. False when the bid could not be read.
bool ShowHighPriceDoc(int bidId, const QString& lotCode, const QString& lotName, bool autoGenerate,
                      QWidget* parent = nullptr);
