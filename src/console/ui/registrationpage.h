#pragma once
// The registration page "报名管理": the bidders' registrations with their filters, the lots and
// joint bidders of the selected one, and the buttons that open the registration editor, delete a
// registration, change its bidding right and confirm a deposit refund. It reloads whenever a
// registration was saved, whichever page is shown.

#include "consolepage.h"
#include "registrationlist.h"

#include <functional>

class DataGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TRegistrationPage : public TConsolePage {
    Q_OBJECT
public:
    explicit TRegistrationPage(QWidget* parent = nullptr);

    // Loads the list with the filter boxes' text (bidder, announcement, notice) and the deposit
    // filter; "读取数据发生错误！" and false when it cannot be read.
    bool ReadyRegData(const TRegFilter& filter);
    // "查询/刷新(&Q)": the filter from every box.
    void Button3Click();
    // The top-bar button: only the deposit filter applies.
    void ShowFirst();

    void cmdAddClick();
    void cmdEditClick();
    void cmdPrintQRClick();   // "打印竞买资格确认通知"
    void PrintList();         // "打印列表"
    void cmdDeleteClick();
    void cmdChgStuClick();
    void cmdTBZJClick();
    void SpeedButton6Click();   // the bidder filter's picker

    // Registrations listed unless "显示全部" is ticked: the newest of the filter.
    static constexpr int ListedRows = 500;

    // The bidder picker of the filter (pick only): true with the chosen bidder's name.
    std::function<bool(QWidget* parent, QString& name)> SelectClientOnly;

Q_SIGNALS:
    void ListReloaded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RowChanged();
    // Shows registrations of the current filter; a page of them keeps the whole filter's totals.
    bool ShowRows(const Result<TRowSet>& rows, bool keepCurrentId);
    // A title click on a page of the filter: the page becomes the first registrations of the
    // whole filter in that column's order.
    void SortWholeFilter(int column);
    QPushButton* barButton(const char* name) const;
    TRegFilter FilterFromBoxes() const;

    QLineEdit* EditDvpnameReg = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QLineEdit* EditCode = nullptr;
    QComboBox* cmbZGQRPrinted = nullptr;
    QComboBox* cmbBZJStu = nullptr;
    QPushButton* Button3 = nullptr;
    QCheckBox* chkShowAll = nullptr;
    TRegFilter m_lastFilter;
    // The filter of the registrations listed (the deposit state included); whether they are
    // only a page of it, and then its totals.
    TRegFilter m_listed;
    bool m_partial = false;
    TRegTotals m_totals;
    QWidget* Panel21 = nullptr;   // registration buttons, filled by the console
    DataGrid* DBGridEh8 = nullptr;
    QGroupBox* GroupBoxRes = nullptr;
    DataGrid* DBGridEh9 = nullptr;
    QGroupBox* GroupBoxUnion = nullptr;
    DataGrid* DBGridEh10 = nullptr;
};
