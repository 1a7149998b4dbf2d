#pragma once
// The lot tick list of the registration editor: every lot of an announcement, those already
// listed ticked. The ticks live only here; nothing is written to the lots.

#include "registrationstore.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

class TfrmPubResSelect : public QDialog {
    Q_OBJECT
public:
    TfrmPubResSelect(int pubId, const QString& pubCode, QWidget* parent = nullptr);

    // Reads the lots and ticks those of `listed`; "读取数据发生错误！" and false when they cannot
    // be read.
    bool ReadyData(const QList<TRegLot>& listed);
    // The ticked lots, in the list's order, as listed lots.
    QList<TRegLot> Ticked() const;

    void Button1Click();   // "全选"
    void Button2Click();   // "全不选"

private:
    int m_pubId;
    QList<TPubLot> m_lots;
    QTableWidget* DBGridEh2 = nullptr;
    QPushButton* cmdEnsure = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
