#pragma once
// The results page "成交结果统计": the result rows of the hammer and the no-sale with their
// filters and totals, the bids of the selected row's lot, abandoning and restoring a deal, the
// deal correction, and the documents of a deal.

#include "consolepage.h"
#include "resultsstore.h"

#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class TResultsPage : public TConsolePage {
    Q_OBJECT
public:
    explicit TResultsPage(QWidget* parent = nullptr);

    // Loads the result rows by the dates, the lot type and the result, plus the buyer and lot
    // texts given (empty: no condition). False after "读取成交数据发生错误！".
    bool ReadySaleSuccess(const QString& buyer = {}, const QString& codeOrName = {});
    // "查询/刷新(&Q)": the same with the texts typed into "竞买人" and "拍品编码/名称".
    bool cmdQueryClick();
    // Row change: the bids of the row's lot and the buttons of its result.
    void dsSaleSuccessAfterScroll();
    void cmdFQClick();        // "放弃成交" / "恢复成交"
    void cmdEditFWFClick();   // "核对校正"
    void cmdDetailClick();    // "拍品详情"
    void cmdPrintClick();     // "打印列表"
    void cmdCJQRClick();      // "打印成交确认书"
    void cmdFWFBillClick();   // "打印服务费收缴核算单"
    void Button2Click();      // "打印最高报价确认书"

    // The windows the page opens that belong to other parts of the program; a button whose
    // window is not there stays disabled. Tests put recorders here.
    struct TOpeners {
        std::function<void(int resId, int pubId, const QString& pubCode, QWidget* parent)> ViewARes;
        std::function<void(const DataGrid* grid, const QString& title, QWidget* parent)> PreviewGrid;
        std::function<void(int saleId, bool generate, QWidget* parent)> ShowSaleEnsureDoc;
        std::function<void(int saleId, bool generate, QWidget* parent)> EditServerCustDoc;
        std::function<void(int bidId, const QString& resCode, const QString& resName, bool generate, QWidget* parent)>
            ShowHighPriceDoc;
    };
    static TOpeners& Openers();

    // Rows listed unless "显示全部" is ticked: the newest of the filter.
    static constexpr int ListedRows = 500;
    // With "显示全部" the list reads its rows as it is scrolled, this many at a time: the first
    // screen at once, the rest when it comes into view.
    static constexpr int FetchedRows = 100;

    static const QString MsgReadError;
    static const QString MsgUpdateError;
    static const QString MsgRestoreRefused;
    static const QString MsgNothingToPrint;

private:
    void BuildLayout();
    // Shows rows of the current filter; a page of them keeps the whole filter's count and sums.
    void ShowRows(const Result<TRowSet>& rows, bool keepCurrentId);
    // The count and sums of the whole filter in the footer, for a list that shows a page of it.
    void ShowTotals();
    // A deal corrected: its row shows what is stored now, and stays the current one.
    void ShowCorrectedRow(int id);
    // A title click on a page of the filter: the page becomes the first rows of the whole
    // filter in that column's order.
    void SortWholeFilter(int column);
    // From now on the list reads the rows that follow its own as it is scrolled.
    void ReadOnAsScrolled();
    // The rows that follow those listed: the next part, or with `rest` all of them.
    QList<QVariantList> NextRows(bool rest);
    void UpdateButtons();
    // The current row's result changed in the database: the row shows it without a reload.
    void ShowSaleType(int saleType);
    int currentSaleType() const;

    QDateEdit* dtStart = nullptr;
    QDateEdit* dtEnd = nullptr;
    QComboBox* cmbResType = nullptr;
    QComboBox* cmbSaleStu = nullptr;
    QLineEdit* EditDvpName = nullptr;
    QLineEdit* EditCodePos = nullptr;
    QPushButton* cmdQuery = nullptr;
    QCheckBox* chkShowAll = nullptr;
    // The filter of the rows listed; whether they are only a page of it, and then its totals.
    TResultsFilter m_filter;
    bool m_partial = false;
    TResultsTotals m_totals;
    // Reading on as the list is scrolled ("显示全部"): whether rows may follow, and after a
    // title click the whole filter's IDs in that order with the next one to read.
    bool m_readOn = false;
    bool m_moreToRead = false;
    QList<int> m_sortedIds;
    int m_nextSorted = 0;
    DataGrid* DBGridEh6 = nullptr;
    QPushButton* cmdFQ = nullptr;
    QPushButton* cmdDetail = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdCJQR = nullptr;
    QPushButton* cmdEditFWF = nullptr;
    QPushButton* cmdFWFBill = nullptr;
    QGroupBox* GroupBoxBids = nullptr;
    DataGrid* DBGridEh7 = nullptr;
    QPushButton* Button2 = nullptr;
};
