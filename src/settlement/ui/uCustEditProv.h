#pragma once
// "委托方费用调整": the consignor's commission and fees of one deal.

#include "recordeditor.h"

class NumberEdit;

class TfrmCustEditProv : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmCustEditProv(int dealId, QWidget* parent = nullptr);
    bool ReadyData() override;
    bool SaveData() override;

private:
    NumberEdit* EditPrvCustTotal = nullptr;
    NumberEdit* EditBXCust = nullptr;
    NumberEdit* EditTLCust = nullptr;
    NumberEdit* EditOtherCust = nullptr;
};

// True when the fees were stored.
bool EditCustProv(int dealId, QWidget* parent = nullptr);
