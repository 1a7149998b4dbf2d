// The results page, the deal correction, the bid-row editor and the system parameters dialog,
// driven through their controls against a fresh database.
#include "datagrid.h"
#include "numberedit.h"
#include "parastore.h"
#include "resultspage.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "gridpreview.h"
#include "uEditARes.h"
#include "uEditASaleDetail.h"
#include "uMain.h"
#include "uPara.h"
#include "uSucDataRepair.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

namespace {

// Clears the box the way a clerk would, by selecting all and deleting, and then types the text key
// by key. The box's own key and text handlers therefore run, which is what the derivation tests
// depend on; a setText call would skip them.
void retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Every row gets a timestamp in this text form, so all test deals and bids fall on the current
// day.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The bill numbers of the list as it shows them.
QStringList shownBills(const DataGrid* grid)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, "BillID").toString();
    return out;
}

// The count and the sums in the list's footer.
QStringList footerTexts(const DataGrid* grid)
{
    QStringList out;
    // The order here (count, amount, buyer fee, seller fee) must match SevenHundredFooters so that
    // the two lists can be compared directly.
    for (const char* field : {"ResCode", "Total", "DVPCustTotal", "PRVCustTotal"})
        out << grid->footerValueText(grid->columnIndex(QLatin1String(field)));
    return out;
}

// Those of the seven hundred deals (TestResultsWindows::sevenHundredDeals).
const QStringList SevenHundredFooters = {"700条", "171.7450", "2453.50", "3.50"};

// "B<first>" to "B<last>", counting up or down.
QStringList billsFrom(int first, int last)
{
    QStringList out;
    // The direction comes from comparing first with last. billsFrom(700, 601) counts down and
    // gives 100 bills, B700 to B601. billsFrom(5, 5) gives just B5.
    for (int i = first; first <= last ? i <= last : i >= last; i += first <= last ? 1 : -1)
        out << QStringLiteral("B%1").arg(i);
    return out;
}

// Ctrl+End in the list, `times` times (0: as often as the list grows).
void pressCtrlEnd(DataGrid* grid, int times = 0)
{
    QTableView* view = grid->view();
    view->setFocus();
    // With times > 0 it presses exactly that many times. With 0 it keeps pressing until a press
    // leaves the row count unchanged. `before` starts at -1, so at least one press always happens.
    for (int i = 0, before = -1; times > 0 ? i < times : grid->rowCount() != before; ++i) {
        before = grid->rowCount();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
}

// Page Down in the list until it has read its next part (or `presses` keys went by): the clerk
// paging through the list step by step.
void pageDownUntilRead(DataGrid* grid, int presses = 50)
{
    QTableView* view = grid->view();
    view->setFocus();
    const int before = grid->rowCount();
    // The loop stops on the first key that changes the row count, so each call reads at most one
    // further part. If nothing is ever read, it stops after `presses` keys.
    for (int i = 0; i < presses && grid->rowCount() == before; ++i) {
        QTest::keyClick(view, Qt::Key_PageDown);
        QCoreApplication::processEvents();
    }
}

// Clicks the column's title until the list is sorted the way wanted; the order a click gives
// follows the toggle all lists share.
bool sortByTitle(DataGrid* grid, const char* field, DataGrid::Marker wanted)
{
    const int column = grid->columnIndex(QLatin1String(field));
    QHeaderView* header = grid->header();
    // Clicks the middle of the column's header section in viewport coordinates, so the click lands
    // on that title even when the list is scrolled sideways.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    // Always clicks once. It clicks a second time only if the marker is still not the wanted one,
    // so it makes at most two clicks. The result tells whether both the sorted column and the
    // marker match. In these tests Marker::Down means ascending and Up means descending.
    for (int clicks = 0; clicks < 2 && (clicks == 0 || grid->sortMarker() != wanted); ++clicks)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    return grid->sortColumn() == column && grid->sortMarker() == wanted;
}

// Looks up the results page's controls by object name. The fields are initialised after the
// ControlFinder base, so named() runs against the widget already passed in. Tests check `missing`
// is empty before trusting the pointers.
class PageControls : public ControlFinder {
public:
    using ControlFinder::ControlFinder;
    QComboBox* const cmbSaleStu = named<QComboBox>("cmbSaleStu");
    QLineEdit* const EditDvpName = named<QLineEdit>("EditDvpName");
    QLineEdit* const EditCodePos = named<QLineEdit>("EditCodePos");
    QPushButton* const cmdQuery = named<QPushButton>("cmdQuery");
    DataGrid* const DBGridEh6 = named<DataGrid>("DBGridEh6");
    DataGrid* const DBGridEh7 = named<DataGrid>("DBGridEh7");
    QPushButton* const cmdFQ = named<QPushButton>("cmdFQ");
    QPushButton* const cmdCJQR = named<QPushButton>("cmdCJQR");
    QPushButton* const cmdEditFWF = named<QPushButton>("cmdEditFWF");
    QPushButton* const cmdFWFBill = named<QPushButton>("cmdFWFBill");
};

// The system parameters dialog's controls, found by name in the same way as PageControls. Only
// parametersOfAnEmptyTable checks `missing`; parametersRoundTrip uses Memo1, EditTLCust,
// cmbServerCustStyle and cmdSave without checking it.
class ParaControls : public ControlFinder {
public:
    using ControlFinder::ControlFinder;
    QLineEdit* const EditEntName = named<QLineEdit>("EditEntName");
    QLineEdit* const EditAddress = named<QLineEdit>("EditAddress");
    QLineEdit* const EditOrderCity = named<QLineEdit>("EditOrderCity");
    QLineEdit* const EditOrderCitySmp = named<QLineEdit>("EditOrderCitySmp");
    QLineEdit* const EditBankName = named<QLineEdit>("EditBankName");
    QLineEdit* const EditBankNo = named<QLineEdit>("EditBankNo");
    QComboBox* const cmbServerCustStyle = named<QComboBox>("cmbServerCustStyle");
    NumberEdit* const EditTLCust = named<NumberEdit>("EditTLCust");
    QCheckBox* const chkCheckZCRInfo = named<QCheckBox>("chkCheckZCRInfo");
    QCheckBox* const chkSHowHisPubOnStart = named<QCheckBox>("chkSHowHisPubOnStart");
    QCheckBox* const chkCanUseDec = named<QCheckBox>("chkCanUseDec");
    QCheckBox* const chkJJHPNoReg = named<QCheckBox>("chkJJHPNoReg");
    QCheckBox* const chkHintAutoBakOnClose = named<QCheckBox>("chkHintAutoBakOnClose");
    QLabel* const Memo1 = named<QLabel>("Memo1");
    QPushButton* const SpeedButton1 = named<QPushButton>("SpeedButton1");
    QPushButton* const SpeedButton2 = named<QPushButton>("SpeedButton2");
    QPushButton* const cmdSave = named<QPushButton>("cmdSave");
    QPushButton* const cmdCancel = named<QPushButton>("cmdCancel");
};

} // namespace

// Each test starts from init's fresh application directory and database. The tests cover four
// groups: the results page (list, footers, bids, buttons, reading on), the deal correction dialog,
// the bid-row editor, and the parameters dialog. Static hooks and openers that a test replaces are
// put back in cleanup.
class TestResultsWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listTotalsAndBidsOfTheRow();
    void longListShowsTheNewestWithWholeTotals();
    void showAllReadsOnAsTheListIsScrolled();
    void rowsReadOnShowTheirAmountsWhole();
    void titleClickAfterReadingOnFollowsTheFirstRow();
    void ctrlEndAndTheBarReachTheFiltersLastRow();
    void correctedRowStaysCurrentWithItsBids();
    void correctionKeepsTheSortAndTheRowsReadOn();
    void abandonRestoreAndRefusedRestore();
    void topBarReloadIgnoresTypedTexts();
    void lotAndListButtonsOpenTheirWindows();
    void documentButtonsOpenTheDealsDocuments();

    void correctionTakesBandFeesNotTheFixedFee();
    void calculatorButtonFollowsItsSetting_data();
    void calculatorButtonFollowsItsSetting();

    void bidRowEditorDerivesOnlyOnceActive();
    void bidRowEditorRefusals();

    void parametersOfAnEmptyTable();
    void parametersRoundTrip();
    void feeBoxTakesWhatItHolds_data();
    void feeBoxTakesWhatItHolds();
    void backgroundPictureOnlyWhenChosenAndSaved();
    void consoleReloadsParametersAfterTheDialog();

private:
    // Inserts one TSaleSuccess row for `lot` and returns its new ID. saleType 1 is a deal, 2 a
    // no-sale and 3 abandoned, matching what the list shows for each.
    int sale(int saleType, int lot, int buyer, double total, double dvp, double prv);
    void sevenHundredDeals();
    // With `readingOn`, "显示全部" ticked by a click.
    std::unique_ptr<TResultsPage> showPage(bool readingOn = false);

    // Recreated in each init, so every test writes to its own database.
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    // Holds a copy of the page's window openers, taken in init. Tests overwrite the static openers
    // freely because cleanup puts this copy back.
    TResultsPage::TOpeners m_openers;
    // These IDs are filled by init; -1 only until then. m_lotFixed is the lot with no quantity and
    // a fixed fee of 800.
    int m_pub = -1, m_lotA = -1, m_lotB = -1, m_lotFixed = -1;
    int m_buyer1 = -1, m_buyer2 = -1;
};

void TestResultsWindows::init()
{
    // Shared state goes first, so nothing left in SysPara or the hooks by an earlier test leaks
    // into the new database.
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    TestAppDir& a = *m_app;
    // A default fee of 300 and the band-by-band fee style. correctionTakesBandFeesNotTheFixedFee
    // expects exactly this 300 in EditTLCust.
    QVERIFY(a.exec("Update TPara Set DefaultTLCust=300, ServerCustStyle=0"));
    // Loads the updated TPara into SysPara. Without it, the pages built later would see the values
    // from before this update.
    QVERIFY(a.dm().ReadPara());
    m_pub = a.insert("Insert into TPubMain (PubCode, PubTitle) values ('GG-01', '春季公告')").toInt();
    const char* lotSql = "Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, Qty, Unit, ServerCust, SaleStu) "
                         "values (?,?,?,?,?,?,?,?,?)";
    // lotA has quantity 2 and sale status 1; lotB has quantity 1 and status 2. Both have no fixed
    // fee. lotFixed has quantity 0 and a fixed fee of 800.
    m_lotA = a.insert(lotSql, {m_pub, 1, "L-001", "山水画", 5, 2, "幅", 0, 1}).toInt();
    m_lotB = a.insert(lotSql, {m_pub, 2, "L-002", "玉壶", 5, 1, "件", 0, 2}).toInt();
    m_lotFixed = a.insert(lotSql, {m_pub, 3, "L-003", "商铺", 5, 0, "间", 800, 1}).toInt();
    // UserType 0 buyers. The codes ZS and LS are what topBarReloadIgnoresTypedTexts searches with
    // ("LS" selects buyer 2's deal).
    m_buyer1 = a.insert("Insert into TBuy (UserType, Name, Code) values (0, '张三', 'ZS')").toInt();
    m_buyer2 = a.insert("Insert into TBuy (UserType, Name, Code) values (0, '李四', 'LS')").toInt();
    // Registers buyer 1 as paddle 1 and buyer 2 as paddle 2. The bid-row editor resolves a chosen
    // paddle to its buyer through this table.
    QVERIFY(a.exec("Insert into TRegisterMain (DvpID, PubID, HPCode) values (?, ?, 1), (?, ?, 2)",
                   {m_buyer1, m_pub, m_buyer2, m_pub}));
    // Two fee bands for lot type 5: up to 100, and from 100 up. Each has a buyer rate, a seller
    // rate, and the other two fee rates. The correction test's expected fees are computed from
    // these two rows.
    QVERIFY(a.exec("Insert into TCastRate (ResType, MarketType, MinMoney, MaxMoney, Rate, RateZR, BXCust, OtherCust) "
                   "values (5, 0, 0, 100, 5, 3, 0.2, 0.1), (5, 0, 100, 1000000000, 3, 2, 0.1, 0)"));
    // Records every message instead of showing it. Questions are answered yes unless
    // answerNext(false) is set, as the abandon test relies on.
    m_msgs = std::make_unique<MessageRecorder>(true);
    m_openers = TResultsPage::Openers();
}

void TestResultsWindows::cleanup()
{
    // Restores the openers before the page and the database go away. The later resets then run
    // without test lambdas that capture the test's locals.
    TResultsPage::Openers() = m_openers;
    // Clears the dialog's picture and colour hooks, so the stubs of one test never answer another
    // test's dialog.
    Tfrmpara::ChoosePictureFile = nullptr;
    Tfrmpara::ChooseColor = nullptr;
    m_msgs.reset();
    m_app.reset();
}

int TestResultsWindows::sale(int saleType, int lot, int buyer, double total, double dvp, double prv)
{
    // The bill number is "B" for every row these calls add. ResCode and Qty are copied from the
    // lot by subqueries, and Price is 0. Passing -1 as buyer gives a row with no buyer, as the
    // no-sale rows use.
    return m_app
        ->insert("Insert into TSaleSuccess (BillID, PubID, ResID, ResCode, ResTYpe, SaleType, DvpID, Qty, Price, Total, "
                 "DVPCustTotal, PRVCustTotal, OcrTime) values ('B', ?, ?, (Select ResCode from TRes where ID=?), 5, ?, ?, "
                 "(Select Qty from TRes where ID=?), 0, ?, ?, ?, ?)",
                 {m_pub, lot, lot, saleType, buyer, lot, total, dvp, prv, now()})
        .toInt();
}

// 700 deals of today, "B1" to "B700", the newest with the largest amount; amounts with odd
// ten-thousandths and fees with odd cents.
void TestResultsWindows::sevenHundredDeals()
{
    // The recursive CTE yields i = 1..700. Deal i has amount i*0.0007, buyer fee i*0.01 and seller
    // fee 0.005. Its type is 1 + i % 2, so even bills are deals and odd bills are no-sales. The
    // sums are 0.0007*245350 = 171.745, 0.01*245350 = 2453.50 and 700*0.005 = 3.50, which are
    // SevenHundredFooters.
    QVERIFY(m_app->exec("With recursive n(i) as (select 1 union all select i+1 from n where i<700) "
                        "Insert into TSaleSuccess (BillID, PubID, ResID, ResCode, ResTYpe, SaleType, DvpID, Qty, Total, "
                        "DVPCustTotal, PRVCustTotal, OcrTime) "
                        "select 'B' || i, ?, ?, 'L-001', 5, 1 + i % 2, ?, 1, i * 0.0007, i * 0.01, 0.005, ? from n",
                        {m_pub, m_lotA, m_buyer1, now()}));
}

// The fixed size sets how many rows fit on one screen, and the reading-on tests count screens and
// parts from it.
std::unique_ptr<TResultsPage> TestResultsWindows::showPage(bool readingOn)
{
    auto page = std::make_unique<TResultsPage>();
    page->resize(1200, 700);
    page->show();
    if (readingOn) {
        // The tick has to land on a widget that is on screen. Otherwise the click would not reach
        // the check box, and the list would never switch to reading on.
        if (!QTest::qWaitForWindowExposed(page.get()))
            qWarning("results page not shown");
        QTest::mouseClick(Child<QCheckBox>(*page, "chkShowAll"), Qt::LeftButton);
    }
    return page;
}

// Three rows of each result, with two bids on lotA's deal. The test checks the footers, the shown
// texts and the bid list, then filters down to one result.
void TestResultsWindows::listTotalsAndBidsOfTheRow()
{
    // Only this deal has bids. Its ID is kept so the bid list can be checked once it is current.
    const int deal = sale(1, m_lotA, m_buyer1, 100, 5000, 3000.25);
    sale(2, m_lotB, -1, 0, 0, 0);
    sale(3, m_lotFixed, m_buyer2, 50.5, 800, 0);
    for (int order = 1; order <= 2; ++order)
        QVERIFY(m_app->exec("Insert into TSaleDetailed (PubID, ResID, OcrOrder, HPCode, Total, OcrTime) "
                            "values (?, ?, ?, 1, ?, ?)",
                            {m_pub, m_lotA, order, 90 + 10 * order, now()}));
    auto page = showPage();
    PageControls ui(page.get());
    QVERIFY2(ui.missing.isEmpty(), qPrintable(ui.missing.join(u' ')));
    QVERIFY(page->ReadySaleSuccess());
    DataGrid* grid = ui.DBGridEh6;
    // The list shows newest first, so the first deal inserted is on row 2 and the abandoned one on
    // row 0, as the texts below check.
    QCOMPARE(grid->rowCount(), 3);

    // Footers add up every listed row, whatever its result.
    auto footer = [grid](const char* field) { return grid->footerValueText(grid->columnIndex(QLatin1String(field))); };
    QCOMPARE(footer("BillID"), QStringLiteral("合计"));
    QCOMPARE(footer("ResCode"), QStringLiteral("3条"));
    // 100 + 0 + 50.5 = 150.5. The abandoned and no-sale rows count as well, and the amount is
    // shown with four places.
    QCOMPARE(footer("Total"), QStringLiteral("150.5000"));
    // 5000 + 0 + 800 = 5800.00; fees are shown with two places.
    QCOMPARE(footer("DVPCustTotal"), QStringLiteral("5800.00"));
    QCOMPARE(footer("PRVCustTotal"), QStringLiteral("3000.25"));
    QCOMPARE(grid->displayText(2, grid->columnIndex("DvpName")), QStringLiteral("张三"));
    QCOMPARE(grid->displayText(2, grid->columnIndex("SaleType")), QStringLiteral("成交"));
    QCOMPARE(grid->displayText(0, grid->columnIndex("SaleType")), QStringLiteral("放弃"));

    // The deal's bids, newest first.
    QVERIFY(grid->LocateID(deal));
    // Locating the deal makes it current, which loads its bids. Order 2 (total 90 + 20 = 110)
    // comes first, so the bid list is newest first.
    QCOMPARE(ui.DBGridEh7->rowCount(), 2);
    QCOMPARE(ui.DBGridEh7->value(0, "OcrOrder").toInt(), 2);
    QCOMPARE(ui.DBGridEh7->value(0, "Total").toDouble(), 110.0);

    // The "放弃成交" result alone.
    ui.cmbSaleStu->setCurrentIndex(2);
    // Index 2 keeps only SaleType 3, so the footer drops to the one abandoned row's 50.5.
    Q_EMIT ui.cmbSaleStu->activated(2);
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->value(0, "SaleType").toInt(), 3);
    QCOMPARE(footer("Total"), QStringLiteral("50.5000"));
    QCOMPARE(m_msgs->size(), 0);
}

// Without reading on, the list shows only the ListedRows newest rows. The footer still counts all
// 700 rows of the filter.
void TestResultsWindows::longListShowsTheNewestWithWholeTotals()
{
    sevenHundredDeals();
    auto page = showPage();
    PageControls ui(page.get());
    auto* all = Child<QCheckBox>(*page, "chkShowAll");
    QVERIFY(!all->isChecked());
    QVERIFY(page->ReadySaleSuccess());
    DataGrid* grid = ui.DBGridEh6;
    auto footer = [grid](const char* field) { return grid->footerValueText(grid->columnIndex(QLatin1String(field))); };
    // B700 is the newest bill, so it heads the list.
    QCOMPARE(grid->rowCount(), TResultsPage::ListedRows);
    QCOMPARE(grid->value(0, "BillID").toString(), QStringLiteral("B700"));
    const QStringList limited = {footer("ResCode"), footer("Total"), footer("DVPCustTotal"), footer("PRVCustTotal")};
    // These are the totals of all 700 deals, not of the listed rows.
    QCOMPARE(limited, (QStringList{"700条", "171.7450", "2453.50", "3.50"}));
    // Abandoning a listed deal changes its row, not what the footer counts.
    QCOMPARE(grid->value(0, "SaleType").toInt(), 1);
    // B700 is a deal (1 + 700 % 2 = 1). Abandoning it sets its type to 3 in place, and the footer
    // does not change because it counts every result.
    page->cmdFQClick();
    QCOMPARE(grid->value(0, "SaleType").toInt(), 3);
    QCOMPARE((QStringList{footer("ResCode"), footer("Total"), footer("DVPCustTotal"), footer("PRVCustTotal")}), limited);
    // The recorder holds the abandon question, cleared so the final size check sees only messages
    // from the queries.
    m_msgs->clear();   // the question asked

    // The buyer's condition holds for the totals as for the rows.
    ui.EditDvpName->setText(QStringLiteral("张"));
    ui.cmdQuery->click();
    QCOMPARE(grid->rowCount(), TResultsPage::ListedRows);
    QCOMPARE(footer("ResCode"), QStringLiteral("700条"));
    ui.EditDvpName->setText(QStringLiteral("李"));
    ui.cmdQuery->click();
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(footer("ResCode"), QStringLiteral("0条"));
    QCOMPARE(m_msgs->size(), 0);
}

// With reading on, the list holds one part at a time and reads the next as it is scrolled. The
// footer and printing always cover the whole filter, and a title click sorts the whole filter
// rather than the rows read.
void TestResultsWindows::showAllReadsOnAsTheListIsScrolled()
{
    sevenHundredDeals();
    QStringList printed;
    // The stub records the bills the preview receives. The print check can then compare them with
    // the whole filter instead of opening a window.
    TResultsPage::Openers().PreviewGrid = [&](const DataGrid* grid, const QString&, QWidget*) {
        for (int r = 0; r < grid->rowCount(); ++r)
            printed << grid->value(r, "BillID").toString();
    };
    auto page = showPage();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    PageControls ui(page.get());
    DataGrid* grid = ui.DBGridEh6;
    auto footers = [grid] { return footerTexts(grid); };
    const QStringList whole = SevenHundredFooters;
    auto bills = [grid] { return shownBills(grid); };
    auto scrollToTheEnd = [grid] { pressCtrlEnd(grid); };

    // The first screen at once, with the whole filter's count and sums.
    QTest::mouseClick(Child<QCheckBox>(*page, "chkShowAll"), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), TResultsPage::FetchedRows);
    QCOMPARE(bills(), billsFrom(700, 601));
    QCOMPARE(footers(), whole);

    // "打印列表" prints every row of the filter, not the ones read so far.
    QTest::mouseClick(Child<QPushButton>(*page, "cmdPrint"), Qt::LeftButton);
    // Printing with only 100 rows read still hands all 700 bills to the preview, newest first.
    QCOMPARE(printed, billsFrom(700, 1));
    printed.clear();

    // Scrolling down reads the rest, in the list's order; the footer stays that of the filter.
    scrollToTheEnd();
    QCOMPARE(bills(), billsFrom(700, 1));
    QCOMPARE(footers(), whole);

    // A title click sorts the whole filter, not the rows read: ascending by the amount, the list
    // starts with the oldest deal, and reads on in that order.
    QTest::mouseClick(Child<QCheckBox>(*page, "chkShowAll"), Qt::LeftButton);
    QTest::mouseClick(Child<QCheckBox>(*page, "chkShowAll"), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), TResultsPage::FetchedRows);
    auto sortBy = [grid](DataGrid::Marker wanted) { return sortByTitle(grid, "Total", wanted); };
    // Ascending amounts start with B1, the smallest amount (0.0007), and the next parts continue
    // up to B700.
    QVERIFY(sortBy(DataGrid::Marker::Down));
    QCOMPARE(bills(), billsFrom(1, 100));
    QCOMPARE(footers(), whole);
    scrollToTheEnd();
    QCOMPARE(bills(), billsFrom(1, 700));
    QCOMPARE(footers(), whole);
    QTest::mouseClick(Child<QPushButton>(*page, "cmdPrint"), Qt::LeftButton);
    QCOMPARE(printed, billsFrom(1, 700));

    // Descending: the newest and largest first.
    QVERIFY(sortBy(DataGrid::Marker::Up));
    QCOMPARE(bills(), billsFrom(700, 601));

    // Abandoning and restoring the newest deal changes its row where it stands; the footer
    // stays the filter's, and scrolling on still reads the rest.
    QVERIFY(grid->LocateID(m_app->value("Select ID from TSaleSuccess where BillID='B700'").toInt()));
    QCOMPARE(ui.cmdFQ->text(), QStringLiteral("放弃成交"));
    QTest::mouseClick(ui.cmdFQ, Qt::LeftButton);
    QCOMPARE(grid->value(0, "SaleType").toInt(), 3);
    QCOMPARE(ui.cmdFQ->text(), QStringLiteral("恢复成交"));
    QCOMPARE(footers(), whole);
    QTest::mouseClick(ui.cmdFQ, Qt::LeftButton);
    QCOMPARE(grid->value(0, "SaleType").toInt(), 1);
    QCOMPARE(ui.cmdFQ->text(), QStringLiteral("放弃成交"));
    // After restoring, the lot's sale status is back to 1, the value init gave lotA.
    QCOMPARE(m_app->value("Select SaleStu from TRes where ID=?", {m_lotA}).toInt(), 1);
    // Abandon and restore change the row in place, so the list still holds only its first part and
    // can read on.
    QCOMPARE(grid->rowCount(), TResultsPage::FetchedRows);
    QCOMPARE(footers(), whole);
    scrollToTheEnd();
    QCOMPARE(bills(), billsFrom(700, 1));
    QCOMPARE(footers(), whole);
    QCOMPARE(m_msgs->texts(), QStringList({"您确认选定成交记录放弃成交吗？\n放弃成交后，将不能再做服务费调整打印，成交确认书打印等操作！",
                                           "您确认选定成交记录恢复成交吗？"}));
}

// B450's price is set far wider than any price on the first screen. The column must then widen
// when a later part brings this row in.
void TestResultsWindows::rowsReadOnShowTheirAmountsWhole()
{
    // A price wider than any of the first screen's, on the third screen.
    sevenHundredDeals();
    QVERIFY(m_app->exec("Update TSaleSuccess Set Price=987654321.5 where BillID='B450'"));
    auto page = showPage(true);
    PageControls ui(page.get());
    DataGrid* grid = ui.DBGridEh6;
    // Each call reads at most one part, so three calls plus the first give four parts.
    for (int part = 0; part < 3; ++part)
        pageDownUntilRead(grid);
    QCOMPARE(grid->rowCount(), 4 * TResultsPage::FetchedRows);
    const int price = grid->columnIndex("Price");
    // Newest first, row 250 holds bill 700 - 250 = 450.
    QCOMPARE(grid->value(250, "BillID").toString(), QStringLiteral("B450"));
    // shownText is the text as drawn. The full "987654321.5000" means the column widened for the
    // row read later instead of cutting it short.
    QCOMPARE(grid->shownText(250, price), QStringLiteral("987654321.5000"));
}

// A title click after reading on restarts from the first part of the new order. It puts the
// current row on that part's first row, and the bid list and buttons follow that row.
void TestResultsWindows::titleClickAfterReadingOnFollowsTheFirstRow()
{
    // B1, the smallest amount, is a deal of its own lot, the one lot with a bid; B699 a no-sale.
    sevenHundredDeals();
    const int smallest = m_app->value("Select ID from TSaleSuccess where BillID='B1'").toInt();
    // B1 moves to lotB and becomes a deal. The only bid inserted next is on lotB, so B1 is the
    // only row with bids.
    QVERIFY(m_app->exec("Update TSaleSuccess Set ResID=?, SaleType=1 where ID=?", {m_lotB, smallest}));
    QVERIFY(m_app->exec("Insert into TSaleDetailed (PubID, ResID, OcrOrder, HPCode, Total, OcrTime) values (?, ?, 1, 1, 1, ?)",
                        {m_pub, m_lotB, now()}));
    auto page = showPage(true);
    PageControls ui(page.get());
    DataGrid* grid = ui.DBGridEh6;
    // The clerk goes to the list's end, back to its top and one row down, landing on B699.
    pressCtrlEnd(grid, 1);
    QTest::keyClick(grid->view(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(grid->view(), Qt::Key_Down);
    QCOMPARE(grid->rowCount(), 700);
    QCOMPARE(grid->currentValue("BillID").toString(), QStringLiteral("B699"));
    // B699 is a no-sale (1 + 699 % 2 = 2), so the abandon button is off. Its lotA has no bids.
    QVERIFY(!ui.cmdFQ->isEnabled());
    QCOMPARE(ui.DBGridEh7->rowCount(), 0);

    // Ascending by the amount the list starts again from its first screen, on B1, and the bids
    // and buttons are B1's.
    QVERIFY(sortByTitle(grid, "Total", DataGrid::Marker::Down));
    QCOMPARE(grid->rowCount(), TResultsPage::FetchedRows);
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(grid->selectedIDs(), QList<int>{smallest});
    QCOMPARE(ui.DBGridEh7->rowCount(), 1);
    QVERIFY(ui.cmdFQ->isEnabled());
    QCOMPARE(ui.cmdFQ->text(), QStringLiteral("放弃成交"));
    QCOMPARE(m_msgs->size(), 0);
}

// Ctrl+End and dragging the bar to its end both read the whole filter. Smaller steps near the end
// read one part each.
void TestResultsWindows::ctrlEndAndTheBarReachTheFiltersLastRow()
{
    // B1, the oldest, is a deal of its own lot with one bid; B700, the newest, has two.
    sevenHundredDeals();
    // B1 becomes a deal of lotB with one bid. Every other bill stays on lotA, which gets two bids,
    // so B700 shows two.
    QVERIFY(m_app->exec("Update TSaleSuccess Set ResID=?, SaleType=1 where BillID='B1'", {m_lotB}));
    for (const auto& [lot, order] : {std::pair{m_lotB, 1}, std::pair{m_lotA, 1}, std::pair{m_lotA, 2}})
        QVERIFY(m_app->exec("Insert into TSaleDetailed (PubID, ResID, OcrOrder, HPCode, Total, OcrTime) values (?, ?, ?, 1, 1, ?)",
                            {m_pub, lot, order, now()}));
    auto page = showPage(true);
    PageControls ui(page.get());
    DataGrid* grid = ui.DBGridEh6;
    auto footers = [grid] { return footerTexts(grid); };
    const QStringList whole = SevenHundredFooters;
    // Unticking and ticking "显示全部" drops every part read, leaving only the first part.
    auto reload = [&] {
        auto* all = Child<QCheckBox>(*page, "chkShowAll");
        QTest::mouseClick(all, Qt::LeftButton);
        QTest::mouseClick(all, Qt::LeftButton);
    };
    QCOMPARE(grid->rowCount(), TResultsPage::FetchedRows);

    // Ctrl+End: the filter's last row, whatever had been read, with its bids.
    pressCtrlEnd(grid, 1);
    QCOMPARE(grid->rowCount(), 700);
    // Newest first, the filter's last row is B1, the oldest, and its single lotB bid is shown.
    QCOMPARE(grid->currentValue("BillID").toString(), QStringLiteral("B1"));
    QCOMPARE(ui.DBGridEh7->rowCount(), 1);
    QCOMPARE(footers(), whole);
    QVERIFY(ui.cmdFQ->isEnabled());

    // The bar dragged to its end: every row read and the list at its end; the current row, and
    // so the bids below, stay B700's.
    reload();
    QCOMPARE(grid->rowCount(), TResultsPage::FetchedRows);
    QScrollBar* bar = grid->view()->verticalScrollBar();
    // Setting the bar to its maximum reads every row. The bar is still at its end afterwards and
    // row 699 fits within the viewport. The current row does not move, so it is still B700 with
    // two bids.
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    QCOMPARE(grid->rowCount(), 700);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(grid->view()->visualRect(grid->view()->model()->index(699, 0)).bottom() <= grid->view()->viewport()->height());
    QCOMPARE(grid->currentValue("BillID").toString(), QStringLiteral("B700"));
    QCOMPARE(ui.DBGridEh7->rowCount(), 2);
    QCOMPARE(footers(), whole);

    // A step that reaches the end (the bar's arrow, Page Down, a row brought into view) reads
    // the next part only.
    reload();
    // One step short of the end, then a single step reaches the end, which reads the second part:
    // 200 rows.
    bar->setValue(bar->maximum() - 1);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(grid->rowCount(), 2 * TResultsPage::FetchedRows);
    // Page Down at the new end reads the third part, 300 rows.
    pageDownUntilRead(grid);
    QCOMPARE(grid->rowCount(), 3 * TResultsPage::FetchedRows);
    // Bringing the last row into view may read one more part, but never the whole rest; hence the
    // bound of four parts.
    grid->setCurrentRow(grid->rowCount() - 1);
    QCoreApplication::processEvents();
    QVERIFY2(grid->rowCount() <= 4 * TResultsPage::FetchedRows, qPrintable(QStringLiteral("%1 rows").arg(grid->rowCount())));

    // Sorted by a title over the whole filter, Ctrl+End reaches the last row of that order.
    QVERIFY(sortByTitle(grid, "Total", DataGrid::Marker::Down));
    QCOMPARE(grid->rowCount(), TResultsPage::FetchedRows);
    pressCtrlEnd(grid, 1);
    QCOMPARE(grid->rowCount(), 700);
    QCOMPARE(grid->currentValue("BillID").toString(), QStringLiteral("B700"));
    QCOMPARE(ui.DBGridEh7->rowCount(), 2);
    QCOMPARE(footers(), whole);
    QCOMPARE(m_msgs->size(), 0);
}

// Six deals with totals 10 to 60, each with its own lot and one bid by paddle 100 + i. After
// correcting one of them, the list keeps it current with its bid.
void TestResultsWindows::correctedRowStaysCurrentWithItsBids()
{
    // Six deals, "2026-0001" to "2026-0006", each of its own lot with one bid by its own paddle.
    for (int i = 1; i <= 6; ++i) {
        // ResCode L-111 to L-116, with i zero-padded to two digits.
        const int lot = m_app->insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, Qty, Unit, SaleStu) "
                                      "values (?, ?, ?, '地块', 5, 1, '宗', 1)",
                                      {m_pub, 10 + i, QStringLiteral("L-1%1").arg(i, 2, 10, QChar(u'0'))})
                            .toInt();
        // Bill numbers are i zero-padded to four digits, 2026-0001 to 2026-0006. Price and amount
        // are both 10*i.
        QVERIFY(m_app->exec("Insert into TSaleSuccess (BillID, PubID, ResID, ResCode, ResTYpe, SaleType, DvpID, Qty, "
                            "Price, Total, DVPCustTotal, PRVCustTotal, OcrTime) values (?, ?, ?, 'L', 5, 1, ?, 1, ?, ?, "
                            "100, 50, ?)",
                            {QStringLiteral("2026-%1").arg(i, 4, 10, QChar(u'0')), m_pub, lot, m_buyer1, 10 * i, 10 * i,
                             now()}));
        QVERIFY(m_app->exec("Insert into TSaleDetailed (PubID, ResID, OcrOrder, HPCode, Total, OcrTime) values (?, ?, 1, ?, ?, ?)",
                            {m_pub, lot, 100 + i, 10 * i, now()}));
    }
    auto page = showPage();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    PageControls ui(page.get());
    DataGrid* grid = ui.DBGridEh6;
    // A plain query lists all six, newest first.
    QTest::mouseClick(ui.cmdQuery, Qt::LeftButton);
    QCOMPARE(shownBills(grid), (QStringList{"2026-0006", "2026-0005", "2026-0004", "2026-0003", "2026-0002", "2026-0001"}));
    // Clicks row 2, column 1. Newest first, that is 2026-0004, whose bid was made by paddle 104.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                      grid->view()->visualRect(grid->view()->model()->index(2, 1)).center());
    QCOMPARE(grid->currentValue("BillID").toString(), QStringLiteral("2026-0004"));
    QCOMPARE(ui.DBGridEh7->value(0, "HPCode").toInt(), 104);

    bool corrected = false;
    // Runs when the correction dialog opens modally. It types a new amount and presses Button1,
    // and the flag shows the dialog was reached.
    WhenModal<TfrmSucDataRepair>([&](TfrmSucDataRepair* f) {
        retype(Child<NumberEdit>(*f, "EditTotal"), QStringLiteral("444.4444"));
        QTest::mouseClick(Child<QPushButton>(*f, "Button1"), Qt::LeftButton);
        corrected = true;
    });
    QTest::mouseClick(ui.cmdEditFWF, Qt::LeftButton);
    QVERIFY(corrected);
    // The typed amount is stored exactly, with four places.
    QCOMPARE(m_app->value("Select Total from TSaleSuccess where BillID='2026-0004'").toDouble(), 444.4444);
    // The corrected row is still the current one, shows its new amount, and its bids are below.
    QCOMPARE(grid->currentValue("BillID").toString(), QStringLiteral("2026-0004"));
    QCOMPARE(grid->displayText(grid->currentRow(), grid->columnIndex("Total")), QStringLiteral("444.4444"));
    // 10 + 20 + 30 + 50 + 60 + 444.4444 = 614.4444: the footer is recomputed with the corrected
    // row.
    QCOMPARE(grid->footerValueText(grid->columnIndex("Total")), QStringLiteral("614.4444"));
    QCOMPARE(ui.DBGridEh7->rowCount(), 1);
    QCOMPARE(ui.DBGridEh7->value(0, "HPCode").toInt(), 104);
    QVERIFY(ui.cmdEditFWF->isEnabled());
    QCOMPARE(m_msgs->size(), 0);
}

// After correcting a row deep in a sorted list that has read everything, the list keeps all 700
// rows, the same current row index and the same sort marker.
void TestResultsWindows::correctionKeepsTheSortAndTheRowsReadOn()
{
    // The whole filter in descending amounts, read to its end; B2, a deal, second from the end.
    sevenHundredDeals();
    auto page = showPage(true);
    PageControls ui(page.get());
    DataGrid* grid = ui.DBGridEh6;
    // Descending, Ctrl+End reaches B1, the smallest; Up moves to B2, a deal (1 + 2 % 2 = 1).
    QVERIFY(sortByTitle(grid, "Total", DataGrid::Marker::Up));
    pressCtrlEnd(grid, 1);
    QTest::keyClick(grid->view(), Qt::Key_Up);
    QCOMPARE(grid->currentValue("BillID").toString(), QStringLiteral("B2"));
    const int row = grid->currentRow();

    WhenModal<TfrmSucDataRepair>([&](TfrmSucDataRepair* f) {
        retype(Child<NumberEdit>(*f, "EditTotal"), QStringLiteral("1000"));
        QTest::mouseClick(Child<QPushButton>(*f, "Button1"), Qt::LeftButton);
    });
    QTest::mouseClick(ui.cmdEditFWF, Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 700);
    // B2's new amount, 1000, would put it first in descending order. The list still keeps the row
    // where it was.
    QCOMPARE(grid->currentRow(), row);
    QCOMPARE(grid->currentValue("BillID").toString(), QStringLiteral("B2"));
    QCOMPARE(grid->sortMarker(), DataGrid::Marker::Up);
    // The footer is the whole filter's, with the corrected amount.
    QCOMPARE(grid->footerValueText(grid->columnIndex("Total")), QStringLiteral("1171.7436"));
    QCOMPARE(grid->footerValueText(grid->columnIndex("ResCode")), QStringLiteral("700条"));
    QCOMPARE(m_msgs->size(), 0);
}

// Abandoning a deal frees its lot and turns its document buttons off. Restoring reverses both
// after a question. A restore is refused once the lot has been sold again.
void TestResultsWindows::abandonRestoreAndRefusedRestore()
{
    // With the document windows there, a deal's buttons are on.
    TResultsPage::Openers().ShowSaleEnsureDoc = [](int, bool, QWidget*) {};
    TResultsPage::Openers().EditServerCustDoc = [](int, bool, QWidget*) {};
    const int deal = sale(1, m_lotA, m_buyer1, 100, 5000, 3000);
    auto page = showPage();
    PageControls ui(page.get());
    QVERIFY(page->ReadySaleSuccess());
    auto lotStatus = [&] { return m_app->value("Select SaleStu from TRes where ID=?", {m_lotA}).toInt(); };
    auto saleType = [&] { return m_app->value("Select SaleType from TSaleSuccess where ID=?", {deal}).toInt(); };
    QCOMPARE(ui.cmdFQ->text(), QStringLiteral("放弃成交"));
    for (QPushButton* b : {ui.cmdCJQR, ui.cmdEditFWF, ui.cmdFWFBill, ui.cmdFQ})
        QVERIFY(b->isEnabled());

    // The recorder answers yes, so the deal becomes type 3 and the lot's sale status goes to 0.
    QTest::mouseClick(ui.cmdFQ, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(),
             QStringList{"您确认选定成交记录放弃成交吗？\n放弃成交后，将不能再做服务费调整打印，成交确认书打印等操作！"});
    QCOMPARE(ui.cmdFQ->text(), QStringLiteral("恢复成交"));
    QVERIFY(ui.cmdFQ->isEnabled());
    for (QPushButton* b : {ui.cmdCJQR, ui.cmdEditFWF, ui.cmdFWFBill})
        QVERIFY(!b->isEnabled());
    QCOMPARE(saleType(), 3);
    QCOMPARE(lotStatus(), 0);
    QCOMPARE(ui.DBGridEh6->displayText(0, ui.DBGridEh6->columnIndex("SaleType")), QStringLiteral("放弃"));

    // Declining the question changes nothing.
    m_msgs->clear();
    // Only the next question is answered no. The restore is asked and dropped, and the deal stays
    // abandoned.
    m_msgs->answerNext(false);
    QTest::mouseClick(ui.cmdFQ, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList{"您确认选定成交记录恢复成交吗？"});
    QCOMPARE(saleType(), 3);

    QTest::mouseClick(ui.cmdFQ, Qt::LeftButton);
    QCOMPARE(ui.cmdFQ->text(), QStringLiteral("放弃成交"));
    QVERIFY(ui.cmdCJQR->isEnabled());
    QCOMPARE(saleType(), 1);
    QCOMPARE(lotStatus(), 1);

    // Abandoned, then sold again: the old deal stays abandoned.
    QTest::mouseClick(ui.cmdFQ, Qt::LeftButton);
    // After abandoning again, a new sale of the same lot is added and the lot is marked sold. The
    // old deal can no longer be restored.
    sale(1, m_lotA, m_buyer2, 120, 6000, 3600);
    QVERIFY(m_app->exec("Update TRes Set SaleStu=1 where ID=?", {m_lotA}));
    m_msgs->clear();
    QTest::mouseClick(ui.cmdFQ, Qt::LeftButton);
    // The question is asked first and answered yes. The refusal message follows, and the deal
    // keeps type 3.
    QCOMPARE(m_msgs->texts(), QStringList({"您确认选定成交记录恢复成交吗？", TResultsPage::MsgRestoreRefused}));
    QCOMPARE(saleType(), 3);
    QCOMPARE(ui.cmdFQ->text(), QStringLiteral("恢复成交"));
}

// The console's top-bar button opens the results page, listing every deal and ignoring texts typed
// into the filters. The query button and Enter apply those texts.
void TestResultsWindows::topBarReloadIgnoresTypedTexts()
{
    sale(1, m_lotA, m_buyer1, 100, 5000, 3000);
    sale(1, m_lotB, m_buyer2, 80, 4000, 2400);
    TfrmMainPM console;
    auto* page = console.findChild<TResultsPage*>();
    QVERIFY(page);
    PageControls ui(page);
    QVERIFY2(ui.missing.isEmpty(), qPrintable(ui.missing.join(u' ')));
    ui.EditCodePos->setText(QStringLiteral("玉"));
    ui.EditDvpName->setText(QStringLiteral("LS"));
    // Opens page index 2. Both deals are listed although "玉" and "LS" are typed.
    console.SpeedButton5Click();
    QCOMPARE(console.ActivePage(), 2);
    QCOMPARE(ui.DBGridEh6->rowCount(), 2);
    QTest::mouseClick(ui.cmdQuery, Qt::LeftButton);
    // With the texts applied, only the deal on lotB (玉壶) by buyer LS remains.
    QCOMPARE(ui.DBGridEh6->rowCount(), 1);
    QCOMPARE(ui.DBGridEh6->value(0, "ResID").toInt(), m_lotB);
    // Enter in a text box queries as well.
    ui.EditDvpName->setText(QStringLiteral("张"));
    // Return in the buyer box queries with "张" and "玉" together, and no deal matches both.
    QTest::keyClick(ui.EditDvpName, Qt::Key_Return);
    QCOMPARE(ui.DBGridEh6->rowCount(), 0);
}

// The lot and print buttons pass the current row's lot, announcement and code, or the list and its
// title, to their openers. With the real openers, the program's lot and preview windows open.
void TestResultsWindows::lotAndListButtonsOpenTheirWindows()
{
    const int passed = sale(2, m_lotB, -1, 0, 0, 0);
    QStringList calls;
    TResultsPage::Openers().ViewARes = [&](int resId, int pubId, const QString& pubCode, QWidget*) {
        calls << QStringLiteral("lot %1 %2 %3").arg(resId).arg(pubId).arg(pubCode);
    };
    TResultsPage::Openers().PreviewGrid = [&](const DataGrid* grid, const QString& title, QWidget*) {
        calls << QStringLiteral("%1 %2").arg(title).arg(grid->rowCount());
    };
    auto page = showPage();
    QVERIFY(page->ReadySaleSuccess());
    QTest::mouseClick(Child<QPushButton>(*page, "cmdDetail"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(*page, "cmdPrint"), Qt::LeftButton);
    QCOMPARE(calls, QStringList({QStringLiteral("lot %1 %2 GG-01").arg(m_lotB).arg(m_pub), "成交结果查询统计 1"}));
    // A no-sale has no bids to confirm.
    QTest::mouseClick(Child<QPushButton>(*page, "Button2"), Qt::LeftButton);
    // The only row is a no-sale, so the bid confirmation button reports that there is nothing to
    // print.
    QCOMPARE(m_msgs->texts(), QStringList{TResultsPage::MsgNothingToPrint});
    Q_UNUSED(passed);

    // The program's own windows behind them.
    TResultsPage::Openers() = m_openers;
    QStringList opened;
    // Each modal window is recorded and rejected, so the click that opened it returns.
    WhenModal<TfrmEditARes>([&](TfrmEditARes* f) {
        opened << f->windowTitle();
        f->reject();
    });
    QTest::mouseClick(Child<QPushButton>(*page, "cmdDetail"), Qt::LeftButton);
    WhenModal<TfrmPreview>([&](TfrmPreview* f) {
        // The list's one row, on every page of columns the list takes.
        int rows = 0;
        // Wide lists are split into pages of columns, and every column page repeats the rows.
        // Counting only column part 0 counts each row once.
        for (const GridPage& p : f->layout().pages())
            if (p.columnPart == 0)
                rows += p.rowCount;
        opened << QString::number(rows);
        f->reject();
    });
    QTest::mouseClick(Child<QPushButton>(*page, "cmdPrint"), Qt::LeftButton);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(1), QStringLiteral("1"));
}

// Each document button passes the current deal's ID and a generate flag: 0 for the confirmation, 1
// for the fee bill and the bid confirmation. The bid confirmation takes the newest bid, not the
// bid list's current row.
void TestResultsWindows::documentButtonsOpenTheDealsDocuments()
{
    const int deal = sale(1, m_lotA, m_buyer1, 100, 5000, 3000);
    int newest = -1;
    // The loop keeps the last ID inserted, order 2, the newest bid.
    for (int order = 1; order <= 2; ++order)
        newest = m_app->insert("Insert into TSaleDetailed (PubID, ResID, OcrOrder, HPCode, Total) values (?, ?, ?, 1, ?)",
                               {m_pub, m_lotA, order, 90 + 10 * order})
                     .toInt();
    QStringList calls;
    TResultsPage::TOpeners& open = TResultsPage::Openers();
    open.ShowSaleEnsureDoc = [&](int id, bool generate, QWidget*) { calls << QStringLiteral("ensure %1 %2").arg(id).arg(generate); };
    open.EditServerCustDoc = [&](int id, bool generate, QWidget*) { calls << QStringLiteral("fee %1 %2").arg(id).arg(generate); };
    open.ShowHighPriceDoc = [&](int id, const QString& code, const QString& name, bool generate, QWidget*) {
        calls << QStringLiteral("bid %1 %2 %3 %4").arg(id).arg(code, name).arg(generate);
    };
    auto page = showPage();
    QVERIFY(page->ReadySaleSuccess());
    // The bid list's current row is not the newest one; the confirmation still is of the newest.
    Child<DataGrid>(*page, "DBGridEh7")->setCurrentRow(1);
    for (const char* button : {"cmdCJQR", "cmdFWFBill", "Button2"})
        QTest::mouseClick(Child<QPushButton>(*page, button), Qt::LeftButton);
    QCOMPARE(calls, QStringList({QStringLiteral("ensure %1 0").arg(deal), QStringLiteral("fee %1 1").arg(deal),
                                 QStringLiteral("bid %1 L-001 山水画 1").arg(newest)}));
    QCOMPARE(m_msgs->size(), 0);
}

// The fee button recomputes the fees from the rate bands and ignores the lot's fixed 800.
// Cancelling stores nothing.
void TestResultsWindows::correctionTakesBandFeesNotTheFixedFee()
{
    // The hammer stored the lot's fixed 800 yuan; the correction computes from the bands. The lot
    // has no quantity, so the price becomes the total.
    const int deal = sale(1, m_lotFixed, m_buyer1, 150, 800, 0);
    // A stored buyer rate of 0.5 that the stored row must still hold after the correction.
    QVERIFY(m_app->exec("Update TSaleSuccess Set DVPCustRate=0.5 where ID=?", {deal}));
    QStringList shown, computed;
    WhenModal<TfrmSucDataRepair>([&](TfrmSucDataRepair* f) {
        const char* boxes[] = {"EditTotal", "EditDvpCustTotal", "EditPrvCustTotal", "EditBXCust", "EditTLCust",
                               "EditOtherCust"};
        for (const char* b : boxes)
            shown << Child<NumberEdit>(*f, b)->text();
        // SpeedButton1 computes the fees. Band by band, 100 at 5% plus 50 at 3% gives 6.5, and the
        // dialog shows 65000.00. The seller side, 100 at 3% plus 50 at 2%, gives 4 and is shown as
        // 40000.00. The fee of 300 is DefaultTLCust.
        QTest::mouseClick(Child<QPushButton>(*f, "SpeedButton1"), Qt::LeftButton);
        for (const char* b : boxes)
            computed << Child<NumberEdit>(*f, b)->text();
        QTest::mouseClick(Child<QPushButton>(*f, "Button1"), Qt::LeftButton);
    });
    QVERIFY(RepairSaleData(deal));
    // Before computing, the boxes hold what the deal stored: total 150 and buyer fee 800.
    QCOMPARE(shown, QStringList({"150.0000", "800.00", "0.00", "0.00", "0.00", "0.00"}));
    QCOMPARE(computed, QStringList({"150.0000", "65000.00", "40000.00", "1500.00", "300.00", "0.00"}));
    // The lot's quantity is 0, so Price is stored as the total, 150. DVPCustRate stays 0.5.
    QCOMPARE(m_app->value("Select DVPCustTotal || '/' || PRVCustTotal || '/' || BXCust || '/' || TLCust || '/' || "
                          "Price || '/' || DVPCustRate from TSaleSuccess where ID=?",
                          {deal})
                 .toString(),
             QStringLiteral("65000.0/40000.0/1500.0/300.0/150.0/0.5"));

    // The whole-amount style, a changed total, then cancelled: nothing is stored.
    SysPara.ServerCustStyle = 1;
    WhenModal<TfrmSucDataRepair>([&](TfrmSucDataRepair* f) {
        retype(Child<NumberEdit>(*f, "EditTotal"), "150");
        QTest::mouseClick(Child<QPushButton>(*f, "SpeedButton1"), Qt::LeftButton);
        QCOMPARE(Child<NumberEdit>(*f, "EditDvpCustTotal")->text(), QStringLiteral("45000.00"));
        QCOMPARE(Child<NumberEdit>(*f, "EditPrvCustTotal")->text(), QStringLiteral("30000.00"));
        retype(Child<NumberEdit>(*f, "EditTotal"), "99");
        // Escape closes the dialog without saving, so RepairSaleData returns false and the total
        // stays 150 despite the typed 99.
        QTest::keyClick(f, Qt::Key_Escape);
    });
    QVERIFY(!RepairSaleData(deal));
    QCOMPARE(m_app->value("Select Total from TSaleSuccess where ID=?", {deal}).toDouble(), 150.0);
    QCOMPARE(m_msgs->size(), 0);
}

// Blank text, a program that cannot be found, and a path to a data file all leave the calculator
// button hidden. A program on the path, or an absolute path with an argument, shows it.
void TestResultsWindows::calculatorButtonFollowsItsSetting_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("shown");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks") << "   " << false;
    QTest::newRow("missing program") << "no-such-calculator-here" << false;
    QTest::newRow("program on the path") << "true" << true;
    QTest::newRow("absolute path with an argument") << "/bin/true --mode basic" << true;
    // Rewritten to a file inside the test directory, a real file that is not a program.
    QTest::newRow("not a program") << "DB/ZYDB.dat" << false;
}

void TestResultsWindows::calculatorButtonFollowsItsSetting()
{
    QFETCH(QString, command);
    QFETCH(bool, shown);
    const QString saved = CalculatorCommand;
    // Set only while the dialog is built, then restored. The button's visibility is decided at
    // construction.
    CalculatorCommand = command.startsWith("DB/") ? m_app->file(command) : command;
    TfrmSucDataRepair f(sale(1, m_lotA, m_buyer1, 100, 0, 0));
    CalculatorCommand = saved;
    QCOMPARE(!Child<QPushButton>(f, "SpeedButton2")->isHidden(), shown);
}

// Opening the bid editor shows the stored total and price as they are. Only later edits derive one
// from the other, using the quantity passed in.
void TestResultsWindows::bidRowEditorDerivesOnlyOnceActive()
{
    // The stored unit price does not fit the total on purpose: opening must not recompute it.
    TBidRow row;
    row.ID = m_app->insert("Insert into TSaleDetailed (PubID, ResID, DvpID, OcrOrder, JPTimes, HPCode, Price, Total, "
                           "OcrTime) values (?, ?, ?, 3, 2, 1, 9, 10, '2024-03-11 10:00:00')",
                           {m_pub, m_lotA, m_buyer1})
                 .toInt();
    row.PubID = m_pub;
    row.ResID = m_lotA;
    row.HPCode = 1;
    row.DvpID = m_buyer1;
    row.Price = 9;
    row.Total = 10;
    QStringList seen;
    WhenModal<TfrmEditASaleDetail>([&](TfrmEditASaleDetail* f) {
        auto* total = Child<NumberEdit>(*f, "EditTotal");
        auto* price = Child<NumberEdit>(*f, "EditPrice");
        auto* paddle = Child<QComboBox>(*f, "cmbHP");
        // The first three values are paddle 1, total 10 and price 9, unchanged on opening.
        seen << paddle->currentText() << total->text() << price->text();
        // Retyping the total 10 with quantity 4 derives a price of 10 / 4 = 2.5.
        retype(total, "10");
        seen << price->text();
        // Typing the price 3 derives a total of 3 × 4 = 12.
        retype(price, "3");
        seen << total->text();
        // Choosing paddle 2 sets the row's buyer to the one registered for paddle 2 in init.
        paddle->setCurrentIndex(paddle->findText("2"));
        QTest::mouseClick(Child<QPushButton>(*f, "cmdSave"), Qt::LeftButton);
    });
    const std::optional<TBidRow> edited = EditSaleDetail(row, {"1", "2"}, 4);
    QCOMPARE(seen, QStringList({"1", "10.0000", "9.0000", "2.5000", "12.0000"}));
    QVERIFY(edited);
    QCOMPARE(edited->HPCode, 2);
    QCOMPARE(edited->DvpID, m_buyer2);
    // The order and the bid times (3 and 2) are stored unchanged next to the edited values.
    QCOMPARE(m_app->value("Select HPCode || '/' || DvpID || '/' || Total || '/' || Price || '/' || OcrOrder || '/' || "
                          "JPTimes from TSaleDetailed where ID=?",
                          {row.ID})
                 .toString(),
             QStringLiteral("2/%1/12.0/3.0/3/2").arg(m_buyer2));
}

// Without a quantity the editor does not open. A paddle no longer in the list leaves the choice
// empty, and saving is refused with the dialog kept open.
void TestResultsWindows::bidRowEditorRefusals()
{
    TBidRow row;
    row.ID = m_app->insert("Insert into TSaleDetailed (PubID, ResID, DvpID, OcrOrder, HPCode, Price, Total) "
                           "values (?, ?, -1, 1, 7, 5, 10)",
                           {m_pub, m_lotA})
                 .toInt();
    row.PubID = m_pub;
    row.HPCode = 7;
    row.Total = 10;
    row.Price = 5;
    const QString stored = QStringLiteral("7/-1/10.0/5.0");
    auto current = [&] {
        return m_app->value("Select HPCode || '/' || DvpID || '/' || Total || '/' || Price from TSaleDetailed "
                            "where ID=?",
                            {row.ID})
            .toString();
    };

    // No quantity: refused before the editor opens.
    QVERIFY(!EditSaleDetail(row, {"1", "2"}, 0));
    QCOMPARE(m_msgs->texts(), QStringList{TfrmEditASaleDetail::MsgNoQty});

    // Paddle 7 is no longer admitted: no paddle is chosen, and saving is refused.
    m_msgs->clear();
    bool stayedOpen = false;
    WhenModal<TfrmEditASaleDetail>([&](TfrmEditASaleDetail* f) {
        // Paddle 7 is not among "1" and "2", so no entry is selected.
        QCOMPARE(Child<QComboBox>(*f, "cmbHP")->currentIndex(), -1);
        retype(Child<NumberEdit>(*f, "EditTotal"), "20");
        QTest::mouseClick(Child<QPushButton>(*f, "cmdSave"), Qt::LeftButton);
        stayedOpen = f->isVisible();
        // Button2 closes the dialog without saving, so the call returns no row.
        QTest::mouseClick(Child<QPushButton>(*f, "Button2"), Qt::LeftButton);
    });
    QVERIFY(!EditSaleDetail(row, {"1", "2"}, 2));
    QVERIFY(stayedOpen);
    QCOMPARE(m_msgs->texts(), QStringList{TfrmEditASaleDetail::MsgNoPaddle});
    // The stored row keeps paddle 7, no buyer, total 10 and price 5.
    QCOMPARE(current(), stored);
}

// With TPara empty, the dialog shows its defaults. Saving inserts the single row.
void TestResultsWindows::parametersOfAnEmptyTable()
{
    QVERIFY(m_app->exec("Delete from TPara"));
    QStringList defaults;
    QColor swatch;
    WhenModal<Tfrmpara>([&](Tfrmpara* f) {
        ParaControls ui(f);
        QVERIFY2(ui.missing.isEmpty(), qPrintable(ui.missing.join(u' ')));
        for (QCheckBox* c : {ui.chkCheckZCRInfo, ui.chkSHowHisPubOnStart, ui.chkCanUseDec, ui.chkJJHPNoReg,
                             ui.chkHintAutoBakOnClose})
            defaults << (c->isChecked() ? "1" : "0");
        defaults << QString::number(ui.cmbServerCustStyle->currentIndex()) << ui.EditTLCust->text();
        // Memo1's background shows the grid colour. With no row it is (164, 209, 90).
        swatch = ui.Memo1->palette().color(QPalette::Window);
        ui.EditEntName->setText(QStringLiteral("华辰拍卖"));
        retype(ui.EditTLCust, "150");
        QTest::mouseClick(ui.cmdSave, Qt::LeftButton);
    });
    QVERIFY(EditSysPara());
    // In order: CheckZCRInfo off, SHowHisPubOnStart on, CanUseDec off, JJHPNoReg off,
    // HintAutoBakOnClose on, fee style 0 and an empty fee box.
    QCOMPARE(defaults, QStringList({"0", "1", "0", "0", "1", "0", ""}));
    QCOMPARE(swatch, QColor(164, 209, 90));
    QCOMPARE(m_app->count("TPara"), 1);
    // The flags are concatenated in another order (SHowHis, HintAutoBak, CheckZCR, CanUseDec,
    // JJHPNoReg), hence 11000. The colour is stored as red + green×256 + blue×65536: 164 + 209×256
    // + 90×65536 = 5951908.
    QCOMPARE(m_app->value("Select EntName || '/' || DefaultTLCust || '/' || ServerCustStyle || '/' || "
                          "SHowHisPubOnStart || HintAutoBakOnClose || CheckZCRInfo || CanUseDec || JJHPNoReg || '/' || "
                          "HPSelectGridColor from TPara")
                 .toString(),
             QStringLiteral("华辰拍卖/150.0/0/11000/5951908"));
    // Saving without a picture writes none.
    QVERIFY(ParaStore::BackPictureFile().isEmpty());
}

// Opening and saving without changes leaves every column as it was, including ManagerPass, which
// the dialog does not show. A chosen colour is stored in the same packed form.
void TestResultsWindows::parametersRoundTrip()
{
    // 0x030201 packs red 1, green 2 and blue 3, which the swatch must show.
    QVERIFY(m_app->exec("Update TPara Set EntName='甲', EntAddress='乙路', OrderCity='丙市', OrderCitySmp='丙', "
                        "BankName='丁行', BankNo='123', ServerCustStyle=1, DefaultTLCust=7, CheckZCRInfo=1, "
                        "SHowHisPubOnStart=0, CanUseDec=1, JJHPNoReg=1, HintAutoBakOnClose=0, "
                        "HPSelectGridColor=?",
                        {0x030201}));
    const QString columns = QStringLiteral(
        "Select EntName, EntAddress, OrderCity, OrderCitySmp, BankName, BankNo, ServerCustStyle, DefaultTLCust, "
        "CheckZCRInfo, SHowHisPubOnStart, CanUseDec, JJHPNoReg, HintAutoBakOnClose, HPSelectGridColor, ManagerPass "
        "from TPara");
    const Result<TRowSet> before = m_app->dm().SelectRows(columns);
    QVERIFY(before);
    QColor swatch;
    WhenModal<Tfrmpara>([&](Tfrmpara* f) {
        ParaControls ui(f);
        swatch = ui.Memo1->palette().color(QPalette::Window);
        QCOMPARE(ui.EditTLCust->text(), QStringLiteral("7"));
        QCOMPARE(ui.cmbServerCustStyle->currentIndex(), 1);
        QTest::mouseClick(ui.cmdSave, Qt::LeftButton);
    });
    QVERIFY(EditSysPara());
    QCOMPARE(swatch, QColor(1, 2, 3));
    const Result<TRowSet> after = m_app->dm().SelectRows(columns);
    QVERIFY(after);
    QCOMPARE(after->rows, before->rows);

    // A chosen colour is stored as its Windows value.
    Tfrmpara::ChooseColor = [](const QColor& initial, QWidget*) {
        return initial == QColor(1, 2, 3) ? QColor(164, 209, 90) : QColor();
    };
    WhenModal<Tfrmpara>([&](Tfrmpara* f) {
        QTest::mouseClick(Child<QPushButton>(*f, "SpeedButton2"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(*f, "cmdSave"), Qt::LeftButton);
    });
    QVERIFY(EditSysPara());
    QCOMPARE(m_app->value("Select HPSelectGridColor from TPara").toInt(), 5951908);
}

// The fee box stores its number with surrounding blanks ignored. Blank input stores 0, and seven
// digits pass whole.
void TestResultsWindows::feeBoxTakesWhatItHolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    QTest::newRow("blanks around 25") << " 25 " << 25.0;
    QTest::newRow("blank") << "" << 0.0;
    QTest::newRow("only blanks") << "       " << 0.0;
    QTest::newRow("seven digits") << "9999999" << 9999999.0;
}

void TestResultsWindows::feeBoxTakesWhatItHolds()
{
    QFETCH(QString, text);
    QFETCH(double, stored);
    WhenModal<Tfrmpara>([&](Tfrmpara* f) {
        Child<NumberEdit>(*f, "EditTLCust")->setText(text);
        QTest::mouseClick(Child<QPushButton>(*f, "cmdSave"), Qt::LeftButton);
    });
    QVERIFY(EditSysPara());
    QCOMPARE(m_app->value("Select DefaultTLCust from TPara").toDouble(), stored);
}

// The background picture is written only when one is chosen and the dialog saved, as an exact byte
// copy. A failed write is reported and keeps the dialog open.
void TestResultsWindows::backgroundPictureOnlyWhenChosenAndSaved()
{
    const QString target = m_app->file("DB/HPSelectBack/HPSelectBack.JPG");
    QImage old(8, 8, QImage::Format_RGB32);
    old.fill(Qt::red);
    // The red picture's bytes are what the target must still hold when no write happens.
    const QByteArray oldBytes = ImageBytes(old, "JPG");
    QFile t(target);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write(oldBytes);
    t.close();

    QImage chosen(32, 18, QImage::Format_RGB32);
    chosen.fill(QColor(20, 90, 200));
    // The trailing "\0tail" bytes survive only a byte copy. A decoded and re-encoded image would
    // differ.
    const QByteArray chosenBytes = ImageBytes(chosen, "JPG") + QByteArray("\0tail", 5);
    const QString source = m_app->file("chosen.JPEG");
    QFile s(source);
    QVERIFY(s.open(QIODevice::WriteOnly));
    s.write(chosenBytes);
    s.close();
    // Stands in for the file picker, always returning the prepared file.
    Tfrmpara::ChoosePictureFile = [source](QWidget*) { return source; };

    // Chosen, then closed without saving: the file stays as it was.
    WhenModal<Tfrmpara>([&](Tfrmpara* f) {
        QTest::mouseClick(Child<QPushButton>(*f, "SpeedButton1"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(*f, "cmdCancel"), Qt::LeftButton);
    });
    // Cancel makes EditSysPara return false, and the target is untouched.
    QVERIFY(!EditSysPara());
    QCOMPARE(ReadAllBytes(target), oldBytes);

    // Saved without choosing: still as it was.
    WhenModal<Tfrmpara>([&](Tfrmpara* f) { QTest::mouseClick(Child<QPushButton>(*f, "cmdSave"), Qt::LeftButton); });
    QVERIFY(EditSysPara());
    QCOMPARE(ReadAllBytes(target), oldBytes);

    // Chosen and saved: the chosen bytes exactly.
    WhenModal<Tfrmpara>([&](Tfrmpara* f) {
        QTest::mouseClick(Child<QPushButton>(*f, "SpeedButton1"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(*f, "cmdSave"), Qt::LeftButton);
    });
    QVERIFY(EditSysPara());
    QCOMPARE(ReadAllBytes(target), chosenBytes);

    // A write that fails is reported; the dialog stays open.
    QVERIFY(QFile::remove(target));
    QVERIFY(QDir(m_app->file("DB/HPSelectBack")).removeRecursively());
    QFile blocker(m_app->file("DB/HPSelectBack"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bool stayedOpen = false;
    WhenModal<Tfrmpara>([&](Tfrmpara* f) {
        QTest::mouseClick(Child<QPushButton>(*f, "SpeedButton1"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(*f, "cmdSave"), Qt::LeftButton);
        stayedOpen = f->isVisible();
        QTest::mouseClick(Child<QPushButton>(*f, "cmdCancel"), Qt::LeftButton);
    });
    QVERIFY(!EditSysPara());
    QVERIFY(stayedOpen);
    QCOMPARE(m_msgs->texts(), QStringList{Tfrmpara::MsgPictureNotWritten});
}

// After the parameters menu item's dialog closes, the console reads the parameters again whether
// the dialog was saved or cancelled, and retitles itself.
void TestResultsWindows::consoleReloadsParametersAfterTheDialog()
{
    TfrmMainPM console;
    auto* item = console.findChild<QAction*>("MenuItem1");
    QVERIFY(item && item->isEnabled());
    WhenModal<Tfrmpara>([&](Tfrmpara* f) {
        Child<QLineEdit>(*f, "EditEntName")->setText(QStringLiteral("乙"));
        Child<QCheckBox>(*f, "chkCanUseDec")->click();
        QTest::mouseClick(Child<QPushButton>(*f, "cmdSave"), Qt::LeftButton);
    });
    item->trigger();
    QCOMPARE(SysPara.EntName, QStringLiteral("乙"));
    QVERIFY(SysPara.CanUseDec);
    // The title text is the company name followed by "拍卖管理系统".
    QCOMPARE(console.findChild<TAAText*>("AAText1")->text(), QStringLiteral("乙拍卖管理系统"));

    // Closed without saving, the parameters are read again all the same.
    QVERIFY(m_app->exec("Update TPara Set EntName='丙'"));
    WhenModal<Tfrmpara>([&](Tfrmpara* f) { QTest::mouseClick(Child<QPushButton>(*f, "cmdCancel"), Qt::LeftButton); });
    item->trigger();
    QCOMPARE(SysPara.EntName, QStringLiteral("丙"));
}

QTEST_MAIN(TestResultsWindows)
#include "test_resultswindows.moc"
