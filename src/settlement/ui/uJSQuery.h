#pragma once
// Settlement with buyers ("买方结算管理") and consignors ("卖方结算查询"): one announcement, one
// paddle or consignor, the concluded deals with their fees and sums, paging by a number of rows,
// fee adjustments, and the printed settlement sheet.

#include "settlesheet.h"
#include "settlestore.h"

#include <QDialog>
#include <QPagedPaintDevice>
#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// How a sheet reaches paper: given the drawing, it opens the preview with its print button (the
// program's default) or, in tests, draws straight into a file. `jobName` names the print job.
// Returns false when nothing was printed because the drawing failed.
using SheetPrinter = std::function<bool(const std::function<Result<int>(QPagedPaintDevice&)>& draw,
                                        const QString& jobName, QWidget* parent)>;
SheetPrinter SetSheetPrinter(SheetPrinter printer);

class TfrmJSQuery : public QDialog {
    Q_OBJECT
public:
    explicit TfrmJSQuery(SettleSide side, QWidget* parent = nullptr);

    // Takes an announcement as the picker would give it, and loads its parties and the deals of
    // the first party.
    void SetPub(int id, const QString& code, const QString& title);

private:
    void sbSelectPubClick();
    void ReadyParties();
    void ReadyDetail(bool keepPage = false);
    void ClearDetail();
    void ResetPage(int page);
    void PageStep(int delta);
    void RefreshPaddles();
    void AdjustCommission();
    void AdjustCatalogueFee();
    void AdjustFees();
    void PrintSheet();
    bool eventFilter(QObject* watched, QEvent* event) override;

    const SettleSide m_side;
    int m_pubId = -1;
    bool m_loadingParties = false;
    bool m_detailLoaded = false;
    TRowSet m_all;
    QList<SettleSheet::PageRange> m_pages;
    int m_page = 0;

    QLineEdit* EditPubNo = nullptr;
    QLineEdit* EditPubTitle = nullptr;
    QPushButton* sbSelectPub = nullptr;
    DataGrid* DBGridEh2 = nullptr;   // paddles or consignors
    DataGrid* DBGridEh1 = nullptr;   // deals
    QCheckBox* chkFY = nullptr;
    QSpinBox* EditRecPerPage = nullptr;
    QComboBox* cmbPageIdx = nullptr;
    QLabel* Label1 = nullptr;
};

bool ShowJSQuery(QWidget* parent = nullptr);
bool ShowJSQueryB(QWidget* parent = nullptr);
