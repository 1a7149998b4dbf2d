#pragma once
// "参与竞价号牌选择": the paddles that take part in one lot, each with the name of the bidder
// holding it. A name drop-down lies over the name cell of the current row.

#include "paddlestore.h"
#include "recordeditor.h"

class QComboBox;
class QTableWidget;

class TfrmResHPEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmResHPEdit(int resId, QWidget* parent = nullptr);
    bool ReadyData() override;
    bool SaveData() override;

    // The rows as the grid holds them.
    QList<TResHPRow> Rows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTicked(int row, bool ticked);
    bool isTicked(int row) const;
    bool hasPaddle(int row) const;
    void placeClientBox();
    void leaveClientBox();   // writes the drop-down's text into the row it lies on
    void tickAll(bool ticked);

    QTableWidget* DBGrid = nullptr;
    QComboBox* cmbClient = nullptr;
    int m_boxRow = -1;
};

// Edits the paddles of lot `resId`; true when saved.
bool EditResHP(int resId, QWidget* parent = nullptr);
