#pragma once
// The qualification notice "竞买资格确认书" of one registration. Printing it marks the
// registration's notice as printed.

#include "generateddocwindow.h"

class QComboBox;
class QLineEdit;

class TfrmRegZGEnsureEdit : public TfrmGeneratedDoc {
    Q_OBJECT
public:
    TfrmRegZGEnsureEdit(int registrationId, bool autoGenerate, QWidget* parent = nullptr);

    static const QString MsgVenueMissing;

protected:
    bool LoadRecord() override;
    bool CanGenerate() override;
    bool RefreshRecord() override;
    int LotType() const override { return m_data.LotType; }
    TDocTokens Tokens() override;
    QString JobCode() const override;
    void AfterPrinted() override;

private:
    QLineEdit* EditCode = nullptr;
    QLineEdit* EditTitle = nullptr;
    QComboBox* cmbPMAddress = nullptr;   // the venue, as the notice states it
    TRegisterNoticeData m_data;
};

// Opens the notice of registration `registrationId`; `autoGenerate` fills a template when the
// registration has no stored notice yet. False when the registration could not be read.
bool EditRegZGEnsureDoc(int registrationId, bool autoGenerate, QWidget* parent = nullptr);
