/*
 * Lists registrations for a filter built from the boxes, reading at most ListedRows unless 显示全部 is
 * ticked. When a read fills that page, it also reads the whole filter's totals for the footer. The
 * filter actually read is kept, so a title click and printing can read the whole filter again and
 * show or print it in the grid's own order. A row change reads the selected registration's lots
 * and joint bidders into the two lower grids. Changing the bidding right or confirming a refund
 * edits one cell in place, while a delete reloads with the boxes.
 */
#include "registrationpage.h"

#include "datagrid.h"
#include "gridpreview.h"
#include "listpaging.h"
#include "messages.h"
#include "notifier.h"
#include "uClientList.h"
#include "uDM.h"
#include "uRegZGEnsureEdit.h"
#include "uRegisterEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {
const QString MsgNothingToDelete = QStringLiteral("没有可删除的信息！");
const QString MsgDeleteRefused = QStringLiteral("可能该信息已经被使用，不能删除！");
const QString MsgChgStuFailed = QStringLiteral("存储数据发生错误，变更资格失败！");
} // namespace

// The filters sit above the button bar, the registration grid takes three parts of the height, and
// the lots and joint bidders share the other two side by side.
TRegistrationPage::TRegistrationPage(QWidget* parent) : TConsolePage(QStringLiteral("报名信息维护"), parent)
{
    auto* filters = new QHBoxLayout;
    auto label = [&](const QString& text) { filters->addWidget(new QLabel(text, this)); };
    label(QStringLiteral("报名人"));
    EditDvpnameReg = new QLineEdit(this);
    EditDvpnameReg->setObjectName(QStringLiteral("EditDvpnameReg"));
    // The page filters this box's keys: Return or Enter runs the query, and a double click opens
    // the bidder picker.
    EditDvpnameReg->installEventFilter(this);
    filters->addWidget(EditDvpnameReg);
    SpeedButton6 = new QToolButton(this);
    SpeedButton6->setObjectName(QStringLiteral("SpeedButton6"));
    SpeedButton6->setText(QStringLiteral("..."));
    filters->addWidget(SpeedButton6);
    label(QStringLiteral("公告号"));
    EditCode = new QLineEdit(this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditCode->installEventFilter(this);
    filters->addWidget(EditCode);
    label(QStringLiteral("通知书"));
    cmbZGQRPrinted = new QComboBox(this);
    cmbZGQRPrinted->setObjectName(QStringLiteral("cmbZGQRPrinted"));
    cmbZGQRPrinted->addItems({QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("全部")});
    // Index 2 is 全部, so at first printed and unprinted notices are both listed.
    cmbZGQRPrinted->setCurrentIndex(2);
    filters->addWidget(cmbZGQRPrinted);
    label(QStringLiteral("保证金"));
    cmbBZJStu = new QComboBox(this);
    cmbBZJStu->setObjectName(QStringLiteral("cmbBZJStu"));
    cmbBZJStu->addItems({QStringLiteral("未退"), QStringLiteral("已退"), QStringLiteral("全部")});
    // Index 0 is 未退, so at first only registrations whose deposit is not refunded are listed.
    cmbBZJStu->setCurrentIndex(0);
    filters->addWidget(cmbBZJStu);
    Button3 = new QPushButton(QStringLiteral("查询/刷新(&Q)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    filters->addWidget(Button3);
    chkShowAll = new QCheckBox(QStringLiteral("显示全部"), this);
    chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    filters->addWidget(chkShowAll);
    filters->addStretch(1);
    body()->addLayout(filters);

    Panel21 = MakeButtonBar(this, "Panel21");
    body()->addWidget(Panel21);

    DBGridEh8 = new DataGrid(this);
    DBGridEh8->setObjectName(QStringLiteral("DBGridEh8"));
    DBGridEh8->setTitleSort(DataGrid::TitleSort::Toggle);
    DBGridEh8->setColumns({
        DataGridColumn(QStringLiteral("BillID"), QStringLiteral("报名单号"), 110).elideMiddle().footerText(QStringLiteral("合计")),
        DataGridColumn(QStringLiteral("DvpName"), QStringLiteral("报名人"), 120).footerCount(QStringLiteral("0 条")),
        DataGridColumn(QStringLiteral("PubNo"), QStringLiteral("公告号"), 90).elideMiddle(),
        DataGridColumn(QStringLiteral("Earnestmoney"), QStringLiteral("保证金(万)"), 90)
            .format(QStringLiteral("0.0000"))
            .footerSum(QStringLiteral("0.0000")),
        DataGridColumn(QStringLiteral("HPCode"), QStringLiteral("竞价牌号"), 70),
        DataGridColumn(QStringLiteral("RegTime"), QStringLiteral("报名时间"), 140),
        DataGridColumn(QStringLiteral("BZJStu"), QStringLiteral("退保证金状态"), 90)
            .codes({QStringLiteral("未退"), QStringLiteral("已退")}),
        DataGridColumn(QStringLiteral("ZGQRPrinted"), QStringLiteral("打印通知书"), 80)
            .codes({QStringLiteral("未打印"), QStringLiteral("已打印")}),
        DataGridColumn(QStringLiteral("CanBuy"), QStringLiteral("竞买资格"), 70)
            .codes({QStringLiteral("取消"), QStringLiteral("正常")}),
        DataGridColumn(QStringLiteral("AllPP"), QStringLiteral("拍品选择"), 80)
            .codes({QStringLiteral("指定拍品"), QStringLiteral("不限拍品")}),
    });
    // The bidder's right to bid and the lot choice at the right end stay in view; the name
    // gives way first.
    DBGridEh8->setFitToWidth(true);
    body()->addWidget(DBGridEh8, 3);

    GroupBoxRes = new QGroupBox(QStringLiteral("选定报名记录对应报名资源"), this);
    GroupBoxRes->setObjectName(QStringLiteral("GroupBoxRes"));
    auto* resLayout = new QVBoxLayout(GroupBoxRes);
    DBGridEh9 = new DataGrid(GroupBoxRes);
    DBGridEh9->setObjectName(QStringLiteral("DBGridEh9"));
    DBGridEh9->setColumns({DataGridColumn(QStringLiteral("ResCode"), QStringLiteral("拍品编号"), 100).elideMiddle(),
                           DataGridColumn(QStringLiteral("ResName"), QStringLiteral("拍品名称"), 200),
                           DataGridColumn(QStringLiteral("EarnestMoney"), QStringLiteral("保证金(万)"), 90)
                               .format(QStringLiteral("0.0000"))});
    resLayout->addWidget(DBGridEh9);
    GroupBoxUnion = new QGroupBox(QStringLiteral("选定报名记录对应联合竞价方"), this);
    GroupBoxUnion->setObjectName(QStringLiteral("GroupBoxUnion"));
    auto* unionLayout = new QVBoxLayout(GroupBoxUnion);
    DBGridEh10 = new DataGrid(GroupBoxUnion);
    DBGridEh10->setObjectName(QStringLiteral("DBGridEh10"));
    DBGridEh10->setColumns({DataGridColumn(QStringLiteral("DvpName"), QStringLiteral("联合竞价方名称"), 200)});
    unionLayout->addWidget(DBGridEh10);
    auto* details = new QHBoxLayout;
    details->addWidget(GroupBoxRes, 3);
    details->addWidget(GroupBoxUnion, 2);
    body()->addLayout(details, 2);

    // The default picker passes an ID and then drops it; only the name reaches the filter box.
    SelectClientOnly = [](QWidget* parent, QString& name) {
        int id = -1;
        return ::SelectClientOnly(id, name, parent);
    };

    connect(Button3, &QPushButton::clicked, this, &TRegistrationPage::Button3Click);
    // activated fires only on a user's choice, so the indexes set above do not start a query.
    connect(cmbZGQRPrinted, &QComboBox::activated, this, &TRegistrationPage::Button3Click);
    connect(cmbBZJStu, &QComboBox::activated, this, &TRegistrationPage::Button3Click);
    // Toggling reads again with the last filter passed in, not with any text typed into the boxes
    // since then.
    connect(chkShowAll, &QCheckBox::toggled, this, [this] { ReadyRegData(m_lastFilter); });
    connect(SpeedButton6, &QToolButton::clicked, this, &TRegistrationPage::SpeedButton6Click);
    connect(DBGridEh8, &DataGrid::rowChanged, this, &TRegistrationPage::RowChanged);
    connect(DBGridEh8, &DataGrid::chosen, this, &TRegistrationPage::cmdEditClick);
    connect(DBGridEh8, &DataGrid::titleClicked, this, &TRegistrationPage::SortWholeFilter);
}

QPushButton* TRegistrationPage::barButton(const char* name) const
{
    // Returns null when the console placed no button of that name, so callers test the result.
    return Panel21->findChild<QPushButton*>(QLatin1String(name));
}

TRegFilter TRegistrationPage::FilterFromBoxes() const
{
    // Printed and Refunded carry the combo indexes: 0, 1, or 2 for 全部.
    TRegFilter f;
    f.Bidder = EditDvpnameReg->text();
    f.PubNo = EditCode->text();
    f.Printed = cmbZGQRPrinted->currentIndex();
    f.Refunded = cmbBZJStu->currentIndex();
    return f;
}

bool TRegistrationPage::ReadyRegData(const TRegFilter& filter)
{
    // m_lastFilter is the caller's filter, reused by the 显示全部 toggle; m_listed is the filter
    // actually read, with the deposit state always taken from its box, and it feeds the
    // whole-filter sort and print.
    m_lastFilter = filter;
    TRegFilter f = filter;
    f.Refunded = cmbBZJStu->currentIndex();
    m_listed = f;
    m_partial = false;
    // With 显示全部 ticked the limit passed is 0 instead of ListedRows; without a database the result
    // is a failure.
    const Result<TRowSet> rows = DM ? RegistrationList::Read(*DM, f, chkShowAll->isChecked() ? 0 : ListedRows)
                                    : Fail(QStringLiteral("no database"));
    bool ok = bool(rows);
    // A full page counts as partial: with a limit of 500 and exactly 500 rows read, the totals are
    // still read and m_partial is set, even though no row was left out.
    if (!ok) {
        qWarning() << "registrations not read:" << rows.error();
    } else if (!chkShowAll->isChecked() && rows->rows.size() >= ListedRows) {
        // The footer counts and sums every registration of the filter, not only those listed.
        const Result<TRegTotals> totals = RegistrationList::Totals(*DM, f);
        // If the totals fail, m_partial stays false, the rows still show, and the call returns
        // false after the error box.
        ok = bool(totals);
        if (ok) {
            m_partial = true;
            m_totals = *totals;
        } else {
            qWarning() << "registration totals not read:" << totals.error();
        }
    }
    ShowRows(rows, true);
    if (!ok)
        ShowError(Msg::ReadDataError, this);
    // Emitted whether or not the read succeeded.
    Q_EMIT ListReloaded();
    return ok;
}

bool TRegistrationPage::ShowRows(const Result<TRowSet>& rows, bool keepCurrentId)
{
    const bool ok = DBGridEh8->SetRows(rows, keepCurrentId);
    // Only a partial page replaces the footer's count and deposit sum with the whole filter's
    // totals.
    if (ok && m_partial)
        DBGridEh8->setFooterValues({{QStringLiteral("DvpName"), m_totals.Count},
                                    {QStringLiteral("Earnestmoney"), m_totals.EarnestMoney}});
    return ok;
}

// Acts only when the grid's sort column is the one clicked. It then reads the whole filter without
// a limit, shows the first ListedRows rows in that column's order, and sorts the grid on the
// column again. With 1200 registrations, a click on 报名人 shows the first 500 names of all 1200, not
// the 500 newest reordered.
void TRegistrationPage::SortWholeFilter(int column)
{
    // A list that holds its whole filter was sorted whole by the grid itself.
    if (!m_partial || !DM || DBGridEh8->sortColumn() != column)
        return;
    // The Down marker stands for ascending here.
    const bool ascending = DBGridEh8->sortMarker() == DataGrid::Marker::Down;
    const Result<TRowSet> all = RegistrationList::Read(*DM, m_listed);
    if (!all) {
        qWarning() << "registrations not read for sorting:" << all.error();
        ShowError(Msg::ReadDataError, this);
        return;
    }
    ShowRows(FirstRowsSorted(*all, *DBGridEh8, column, ascending, ListedRows), true);
    // The rows already come in this order; sorting again leaves it unchanged and keeps the grid
    // sorted on this column.
    DBGridEh8->sortByColumn(column, ascending);
}

void TRegistrationPage::Button3Click()
{
    ReadyRegData(FilterFromBoxes());
}

void TRegistrationPage::ShowFirst()
{
    // Only Printed is set, to 2 (全部). Bidder and announcement stay empty whatever the boxes hold,
    // and ReadyRegData takes the deposit state from its box.
    TRegFilter f;
    f.Printed = 2;
    ReadyRegData(f);
}

void TRegistrationPage::RowChanged()
{
    const int row = DBGridEh8->currentRow();
    // The refund button is enabled when there is no row or the row is unrefunded; a BZJStu of 1
    // disables it.
    if (QPushButton* refund = barButton("cmdTBZJ"))
        refund->setEnabled(row < 0 || DBGridEh8->value(row, QStringLiteral("BZJStu")).toInt() == 0);
    if (row < 0 || !DM) {
        // An emptied list must not go on showing the details of a registration it no longer has.
        DBGridEh9->Clear();
        DBGridEh10->Clear();
        return;
    }
    const int id = DBGridEh8->value(row, QStringLiteral("ID")).toInt();
    const Result<TRowSet> lots = RegistrationList::ReadLots(*DM, id);
    const Result<TRowSet> unions = RegistrationList::ReadUnions(*DM, id);
    // A failed read is logged with both errors, and each grid is still given its own result.
    if (!lots || !unions)
        qWarning() << "details of registration" << id << "not read:" << lots.error() << unions.error();
    DBGridEh9->SetRows(lots);
    DBGridEh10->SetRows(unions);
}

void TRegistrationPage::cmdAddClick()
{
    // -1 goes as the ID because no registration is chosen.
    EditARegister(-1, window());
}

void TRegistrationPage::cmdPrintQRClick()
{
    const int row = DBGridEh8->currentRow();
    if (row < 0) {
        ShowWarning(QStringLiteral("没有可打印的记录！"), this);
        return;
    }
    EditRegZGEnsureDoc(DBGridEh8->value(row, QStringLiteral("ID")).toInt(), true, window());
    // The notice may have marked the registration printed: the list reloads with its filters.
    Notifier().RegistrationsChanged();
}

void TRegistrationPage::PrintList()
{
    // A list that holds its whole filter, or a page without a database, prints the grid as it
    // stands.
    if (!m_partial || !DM) {
        PreviewDBGridEh(window(), QStringLiteral("报名信息"), DBGridEh8);
        return;
    }
    // The page shows only the newest registrations; the printed list, the deposit-refund sheet,
    // holds every one its footer counts.
    const Result<TRowSet> all = RegistrationList::Read(*DM, m_listed);
    if (!all) {
        qWarning() << "registrations not read for printing:" << all.error();
        ShowError(Msg::ReadDataError, this);
        return;
    }
    // The hidden grid is freed when this method returns, so the preview must be finished with it
    // by then.
    const std::unique_ptr<DataGrid> whole = WholeListGrid(*DBGridEh8, *all);
    PreviewDBGridEh(window(), QStringLiteral("报名信息"), whole.get());
}

void TRegistrationPage::cmdEditClick()
{
    const int row = DBGridEh8->currentRow();
    if (row < 0)
        return;
    EditARegister(DBGridEh8->value(row, QStringLiteral("ID")).toInt(), window());
}

void TRegistrationPage::cmdDeleteClick()
{
    const int row = DBGridEh8->currentRow();
    if (row < 0) {
        ShowWarning(MsgNothingToDelete, this);
        return;
    }
    // The ID addresses the delete; BillID only names the registration in the question.
    const int id = DBGridEh8->value(row, QStringLiteral("ID")).toInt();
    const QString bill = DBGridEh8->value(row, QStringLiteral("BillID")).toString();
    if (!AskYesNoWarning(QStringLiteral("您确认删除选定报名信息[") + bill + QStringLiteral("]吗？"), this))
        return;
    const Status done = RegistrationList::Delete(*DM, id);
    if (!done) {
        qWarning() << "registration not deleted:" << done.error();
        ShowError(MsgDeleteRefused, this);
        return;
    }
    // Reloads with the boxes' current text, which may differ from the filter that was listed.
    Button3Click();
}

void TRegistrationPage::cmdChgStuClick()
{
    const int row = DBGridEh8->currentRow();
    if (row < 0)
        return;
    const int id = DBGridEh8->value(row, QStringLiteral("ID")).toInt();
    // A nonzero CanBuy asks to cancel the right and stores false; for example, CanBuy 1 becomes 0
    // and shows as 取消.
    const bool canBuy = DBGridEh8->value(row, QStringLiteral("CanBuy")).toInt() != 0;
    const QString question = canBuy ? QStringLiteral("您确认取消选定报名记录的竞买资格吗？")
                                    : QStringLiteral("您确认恢复选定报名记录的竞买资格吗？");
    if (!AskYesNoWarning(question, this))
        return;
    const Status done = RegistrationList::SetCanBuy(*DM, id, !canBuy);
    if (!done) {
        qWarning() << "bidding right not changed:" << done.error();
        ShowError(MsgChgStuFailed, this);
        return;
    }
    // Only the cell changes, so the list keeps its rows and current row without a reload.
    DBGridEh8->setValue(row, QStringLiteral("CanBuy"), canBuy ? 0 : 1);
}

void TRegistrationPage::cmdTBZJClick()
{
    const int row = DBGridEh8->currentRow();
    if (row < 0)
        return;
    if (!AskYesNoWarning(QStringLiteral("您确认选定报名记录已退保证金（或因落锤后放弃成交而不需退保证金）吗？"), this))
        return;
    const int id = DBGridEh8->value(row, QStringLiteral("ID")).toInt();
    // The refunded state is stored whatever the row held; only the disabled button stops this for
    // a row already refunded.
    const Status done = RegistrationList::SetRefunded(*DM, id);
    if (!done) {
        qWarning() << "refund not stored:" << done.error();
        ShowError(Msg::SaveError, this);
        return;
    }
    // Shown as refunded, but listed until the next reload; the button follows the next row change.
    DBGridEh8->setValue(row, QStringLiteral("BZJStu"), 1);
}

void TRegistrationPage::SpeedButton6Click()
{
    // Without a picker set, the button does nothing.
    if (!SelectClientOnly)
        return;
    QString name;
    if (!SelectClientOnly(this, name))
        return;
    // The name replaces the box's text, and the query runs at once with every box.
    EditDvpnameReg->setText(name);
    Button3Click();
}

bool TRegistrationPage::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EditDvpnameReg || watched == EditCode) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter is consumed, so the line edit does not also handle the key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button3Click();
            return true;
        }
    }
    // A double click opens the picker and is still passed on.
    if (watched == EditDvpnameReg && event->type() == QEvent::MouseButtonDblClick)
        SpeedButton6Click();
    return TConsolePage::eventFilter(watched, event);
}
