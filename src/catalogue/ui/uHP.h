#pragma once
// The paddle pool "竞价牌号信息管理": managing the paddles, or picking a free one for a
// registration; and the paddle editor.

#include "listwindow.h"
#include "recordeditor.h"

class NumberEdit;
class QComboBox;

class TfrmHP : public TListWindow {
    Q_OBJECT
public:
    // `pubId` is the announcement a pick is for (pick mode only).
    TfrmHP(ListMode mode, int pubId, QWidget* parent = nullptr);

private:
    void cmdAddClick();
    void cmdEditClick();
    void cmdDeleteClick();

    int m_pubId;
};

class TfrmHPEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmHPEdit(int id, QWidget* parent = nullptr);
    bool ReadyData() override;
    bool SaveData() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NumberEdit* EditCode = nullptr;
    QComboBox* cmbUseStu = nullptr;
};

// The paddle list for managing the pool ("从Excel导入号牌" shown); always true.
bool ManageHP(QWidget* parent = nullptr);
// Picks an enabled paddle that no registration of announcement `pubId` holds; true with the
// paddle's ID and number when the user chose one.
bool SelectHP(int pubId, int& id, int& hpCode, QWidget* parent = nullptr);
// Edits the paddle `id` (-1 for a new one); true when saved.
bool EditHP(int id, QWidget* parent = nullptr);
