#pragma once
// "服务费收取比例设定": the fee bands of each lot type, and the band editor.

#include "listwindow.h"
#include "recordeditor.h"

class NumberEdit;
class QLineEdit;
class QListWidget;

class TfrmCastRate : public TListWindow {
    Q_OBJECT
public:
    explicit TfrmCastRate(QWidget* parent = nullptr);
    // The lot type whose bands are listed; the type list's highlight always shows it.
    int LoadedType() const { return m_type; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void selectType(int type);
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();

    QListWidget* lstType = nullptr;
    int m_type = 0;
    bool m_shown = false;
};

class TfrmCastRateEdit : public TRecordEditor {
    Q_OBJECT
public:
    TfrmCastRateEdit(int resType, int marketType, int id, QWidget* parent = nullptr);
    bool ReadyData() override;
    bool SaveData() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdMaxOfTypeClick();

    int m_resType;
    int m_marketType;
    NumberEdit* EditMin = nullptr;
    QLineEdit* EditMax = nullptr;
    NumberEdit* EditRate = nullptr;
    NumberEdit* EditRateZR = nullptr;
    NumberEdit* EditBXCust = nullptr;
    NumberEdit* EditOtherCust = nullptr;
};

// The band table; always true.
bool ManageCastRates(QWidget* parent = nullptr);
// Edits band `id` (-1 for a new one) of lot type `resType`; true when saved.
bool EditACastRate(int resType, int marketType, int id, QWidget* parent = nullptr);
