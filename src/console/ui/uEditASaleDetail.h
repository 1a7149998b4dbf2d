#pragma once
// "修改交易明细记录": corrects the paddle, total and unit price of one stored bid. The two
// amounts follow each other through the lot's quantity once the window is active.

#include "bidstore.h"

#include "recordeditor.h"

#include <optional>

class NumberEdit;
class QComboBox;
class QPushButton;

class TfrmEditASaleDetail : public TRecordEditor {
    Q_OBJECT
public:
    // `admitted`: the paddle codes that may be chosen; `qty` the lot's quantity (above 0).
    TfrmEditASaleDetail(const TBidRow& row, const QStringList& admitted, double qty, QWidget* parent = nullptr);

    // Shows the stored paddle and amounts.
    bool ReadyData() override;
    // Refuses a save without a paddle; a failed write shows "存储数据发生错误！".
    bool SaveData() override;
    // The row as stored after a save.
    const std::optional<TBidRow>& StoredRow() const { return m_saved; }

    static const QString MsgNoQty;
    static const QString MsgNoPaddle;

protected:
    void changeEvent(QEvent* event) override;

private:
    void EditTotalChange();
    void EditPriceChange();

    TBidRow m_row;
    double m_qty = 0;
    // Off until the window has been active, and while one box sets the other.
    bool m_follow = false;
    std::optional<TBidRow> m_saved;
    QComboBox* cmbHP = nullptr;
    NumberEdit* EditTotal = nullptr;
    NumberEdit* EditPrice = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* Button2 = nullptr;
};

// Opens the editor on a stored bid. A lot without a quantity is refused with a message before
// the editor opens. Returns the row as stored when the user saved.
std::optional<TBidRow> EditSaleDetail(const TBidRow& row, const QStringList& admitted, double qty,
                                      QWidget* parent = nullptr);
