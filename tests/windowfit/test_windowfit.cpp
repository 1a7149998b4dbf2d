// What the operator sees of the windows at the sizes they open at and maximised, on the
// operator's screen (1280 x 1024) and on a 1024 x 768 one, with long Chinese names and large
// amounts: the lists' amounts whole and their names to at least eight characters, in view or a
// sideways scroll away; the bid log's rows without scrolling; whole names in the editors'
// boxes and the registration's chosen lots readable. Set PM_WINDOWFIT_SHOTS to a folder to keep a picture of each window looked at.

#include "chinesedesktop.h"
#include "datagrid.h"
#include "salestats.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uClientList.h"
#include "uEditAPub.h"
#include "uEditARes.h"
#include "uJSQuery.h"
#include "uLiveBid.h"
#include "uMain.h"
#include "uMastPriceEdit.h"
#include "uPMCGList.h"
#include "uProviderList.h"
#include "uRegZGEnsureEdit.h"
#include "uRegisterEdit.h"
#include "uSaleCount.h"
#include "uSaleEnsureEdit.h"
#include "uServerCustDoc.h"
#include "uWordModelEdit.h"
#include "windowlook.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QtTest>

namespace {

// The single ellipsis character that a cut name must end with; ColumnFault and TableCellFault use
// it to tell a name shortened at its end from text that is otherwise wrong.
const QString Ellipsis = QString(QChar(0x2026));
// Sixty characters for the announcement and the lot, twenty-six for the companies.
const QString LongPubName =
    QStringLiteral("二〇二六年秋季大型艺术品及国有建设用地使用权公开拍卖会暨北京市朝阳区国有资产监督管理委员会委托资产第三期专场拍卖会上午场");
// The buyer's name goes into TBuy and again into the deal row, so the results and settlement lists
// all show this same long name.
const QString LongBuyer = QStringLiteral("深圳市前海新兴产业投资发展集团有限公司北京朝阳分公司");
const QString LongConsignor = QStringLiteral("上海市浦东新区国有资产监督管理委员会资产经营有限公司");
const QString LongLotName =
    QStringLiteral("上海市浦东新区世纪大道一百号环球金融中心七十二层至七十五层整层办公用房及地下车位十二个与配套设施使用权（商业办公用途）等");

// Finds the screen by name; main names the two offscreen screens "A" and "B". The first match
// wins, and nullptr comes back when no screen has that name, which PutOn reports as false.
QScreen* ScreenNamed(const QString& name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// Puts a window that is not shown yet on the screen, centred as the program opens it.
bool PutOn(QWidget* w, const QString& screen)
{
    // A missing screen fails the placement before the window is touched, so the caller's QVERIFY
    // names the cause.
    QScreen* s = ScreenNamed(screen);
    if (!s)
        return false;
    // The screen is set before the move, so the coordinates below land on that screen when the
    // window first shows.
    w->setScreen(s);
    const QRect g = s->availableGeometry();
    // Centres by the window's present size within the available area. std::max(0, …) pins a window
    // larger than the screen to the area's top-left. Example on screen B (1024 x 768 at x 1280)
    // with a 999 x 656 console: x = 1280 + 25 / 2 = 1292, y = 0 + 112 / 2 = 56.
    w->move(g.x() + std::max(0, (g.width() - w->width()) / 2), g.y() + std::max(0, (g.height() - w->height()) / 2));
    return true;
}

// Shows a window on the screen at its opening size or maximised, as the operator may.
bool ShowOn(QWidget* w, const QString& screen, bool maximised)
{
    // PutOn runs again here, so a window that has grown since it was first placed is centred at
    // its new size.
    if (!PutOn(w, screen))
        return false;
    if (maximised)
        w->showMaximized();
    else
        w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    // Lets the resize and layout events that showing queued be handled before the caller measures
    // anything.
    QCoreApplication::processEvents();
    // A window at its opening size passes once exposed. A maximised one passes only when its frame
    // covers exactly the screen's available area. ScreenNamed cannot return null here because
    // PutOn already found the screen.
    return !maximised || w->frameGeometry() == ScreenNamed(screen)->availableGeometry();
}

void Shoot(QWidget* w, const QString& name)
{
    // Pictures are optional: with the variable unset or empty, nothing is written and the test
    // runs as usual.
    const QString dir = qEnvironmentVariable("PM_WINDOWFIT_SHOTS");
    if (dir.isEmpty())
        return;
    // mkpath also creates missing parent folders. grab renders the widget itself, without its
    // frame, into a PNG named after the row.
    QDir().mkpath(dir);
    w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// The characters a name shows at least before the ellipsis that cuts it.
constexpr int NameFloor = 8;

// Why the grid's column showing `field` cannot be read in every row and the footer, with the
// list scrolled to it where the list scrolls ("" when it can): a number, date or code whole, a
// name whole or to at least eight characters.
QString ColumnFault(const DataGrid& grid, const QString& field, bool isName)
{
    // A field the grid has no column for is reported, not skipped, so a renamed field fails the
    // row.
    const int c = grid.columnIndex(field);
    if (c < 0)
        return field + QStringLiteral(": no such column");
    // Scrolls to the current row, or to row 0 when there is none (currentRow below 0), in this
    // column. A column that lies only a sideways scroll away still passes, while one the scroll
    // cannot bring into view fails.
    if (grid.rowCount() > 0)
        grid.view()->scrollTo(grid.view()->model()->index(std::max(0, grid.currentRow()), c));
    const QHeaderView* h = grid.header();
    // Section positions are measured against the viewport after the scroll. A column only partly
    // inside 0..width fails even when most of it shows.
    const int left = h->sectionViewportPosition(c);
    const int right = left + h->sectionSize(c);
    if (left < 0 || right > grid.view()->viewport()->width())
        return QStringLiteral("%1 lies at %2..%3, outside 0..%4")
            .arg(field)
            .arg(left)
            .arg(right)
            .arg(grid.view()->viewport()->width());
    // Each row's full text is compared with what the cell shows. A number, date or code must match
    // exactly. A name may be cut only if it ends in the ellipsis, keeps at least NameFloor
    // characters before it and those characters begin the full text. Example: "ABCDEFGH…" has 9
    // characters, 9 - 1 = 8 >= 8, and passes; "ABCDEFG…" fails.
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QString whole = grid.displayText(r, c);
        const QString shown = grid.shownText(r, c);
        const bool cutName = isName && shown.endsWith(Ellipsis) && shown.size() - 1 >= NameFloor &&
                             whole.startsWith(shown.chopped(1));
        if (shown != whole && !cutName)
            return QStringLiteral("%1 shows \"%2\" of \"%3\"").arg(field, shown, whole);
    }
    // An empty footer is not checked. Otherwise its text must fit the section less 6 pixels: in a
    // 120 px column, a footer 115 px wide fails because 115 > 114.
    const QString footer = grid.footerValueText(c);
    if (!footer.isEmpty() && grid.view()->fontMetrics().horizontalAdvance(footer) > h->sectionSize(c) - 6)
        return QStringLiteral("%1's footer \"%2\" is cut").arg(field, footer);
    // An empty string means every row and the footer are readable.
    return {};
}

// Name columns are checked before the rest, and the first fault found is returned, so a failure
// message names one column. Two empty lists always pass.
QString ListFault(const DataGrid& grid, const QStringList& names, const QStringList& others)
{
    for (const QString& field : names)
        if (const QString fault = ColumnFault(grid, field, true); !fault.isEmpty())
            return fault;
    for (const QString& field : others)
        if (const QString fault = ColumnFault(grid, field, false); !fault.isEmpty())
            return fault;
    return {};
}

// Why the string grid's cell does not show what the user must read ("" when it does): a code or
// an amount whole, a name whole or to at least eight characters, inside the grid's view.
QString TableCellFault(const QTableWidget& table, int row, int column, bool isName)
{
    // A cell with no item counts as empty text.
    const QString whole = table.item(row, column) ? table.item(row, column)->text() : QString();
    // The whole cell rectangle must lie inside the viewport; a row scrolled half out of view
    // fails.
    const QRect cell = table.visualRect(table.model()->index(row, column));
    if (!table.viewport()->rect().contains(cell))
        return QStringLiteral("\"%1\" lies outside the list's view").arg(whole);
    // The item delegate's text room: the cell less the style's text margin on either side.
    const int margin = table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
    // The shown text is worked out here rather than read back. It is the full text elided with the
    // table's own mode to the cell width less a margin on each side. A cut result therefore always
    // begins with the full text, so no prefix check is needed.
    const QString shown = table.fontMetrics().elidedText(whole, table.textElideMode(), cell.width() - 2 * margin);
    // Only names may be cut, and only down to NameFloor characters before the ellipsis. Codes and
    // amounts must show whole.
    const bool cutName = isName && shown.endsWith(Ellipsis) && shown.size() - 1 >= NameFloor;
    if (shown != whole && !cutName)
        return QStringLiteral("shows \"%1\" of \"%2\"").arg(shown, whole);
    return {};
}

// Why the box does not show its whole text ("" when it does).
QString BoxFault(QWidget* box)
{
    // A combo box is judged by its line edit. QComboBox::lineEdit() is null for a combo that
    // cannot be edited, which then counts as "not a text box".
    QLineEdit* e = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        e = combo->lineEdit();
    if (!e)
        return box->objectName() + QStringLiteral(": not a text box");
    // An empty box fails, so a window whose data did not load cannot pass by showing nothing.
    if (e->text().isEmpty())
        return box->objectName() + QStringLiteral(" is empty");
    // A hidden box fails even when it would be wide enough, since the operator cannot read it.
    if (!box->isVisible())
        return box->objectName() + QStringLiteral(" is not shown");
    // The frame option is filled as for painting, with the frame width counted only when the box
    // draws a frame. subElementRect then yields the same contents rectangle the box uses.
    QStyleOptionFrame option;
    option.initFrom(e);
    option.rect = e->rect();
    option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
    // The text area as the box lays its text out: the style's contents, the text margins and
    // the box's own two pixels at either side.
    const QRect area =
        e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e).marginsRemoved(e->textMargins());
    const int room = area.width() - 4;
    // The pixels the full text needs in the box's own font. Example: text 300 px wide in a 296 px
    // room fails with both numbers in the message.
    const int need = e->fontMetrics().horizontalAdvance(e->text());
    if (need > room)
        return QStringLiteral("%1 has %2 px for \"%3\", which needs %4").arg(box->objectName()).arg(room).arg(e->text()).arg(need);
    // The box's rectangle is taken in global coordinates, so a box pushed beyond the available
    // area fails even when it is wide enough.
    const QRect onScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
    if (!box->screen()->availableGeometry().contains(onScreen))
        return box->objectName() + QStringLiteral(" lies off the screen");
    return {};
}

struct Sale {
    // Row IDs that LongSale fills in. Each stays -1 until its row is inserted, and the tests pass
    // them to the windows they open.
    int pub = -1, lot = -1, nextLot = -1, buyer = -1, consignor = -1, deal = -1, registration = -1, bid = -1;
};

// One announcement with a sold lot and a lot still to sell, every name long, and amounts as
// large as a land sale brings.
Sale LongSale(TestAppDir& app)
{
    Sale s;
    // The value insert returns is used as the new row's ID in the inserts that follow.
    s.pub = app.insert("Insert into TPubMain (PubCode, PubTitle, PMHName, SaleAddress) values ('HDPM-2026-018', ?, ?, "
                       "'北京国际饭店会议中心第三多功能厅')",
                       {LongPubName, LongPubName})
                .toInt();
    s.consignor = app.insert("Insert into TBuy (UserType, Name, Code) values (1, ?, 'WT-000123')", {LongConsignor}).toInt();
    s.buyer = app.insert("Insert into TBuy (UserType, Name, Code) values (0, ?, 'B-000456')", {LongBuyer}).toInt();
    // One model row serves as all three model IDs of both lots.
    const int model = app.insert("Insert into TFaceModel (ModelName, ModelType) values ('竞价', 5)").toInt();
    // The values after ProvID in this statement are fixed: type 0, price style 0, and the same
    // quantity and money amounts for each lot.
    const char* lotSql = "Insert into TRes (PubID, PMSort, ResCode, ResName, ProvID, ResType, PriceStyle, Qty, Unit, "
                         "MoneyStart, MoneyStep, ErnMoney, MoneyUnit, SaleStu, JJModelID, CJModelID, LPModelID) "
                         "values (?, ?, ?, ?, ?, 0, 0, 12345.67, '平方米', 9876.5432, 123.4567, 1234.56, 0, ?, ?, ?, ?)";
    // Bound in placeholder order: announcement, sort order, code, name, consignor, SaleStu, then
    // the three model IDs. The first lot gets SaleStu 1 and sort 1; the second gets SaleStu 0 and
    // sort 2.
    s.lot = app.insert(lotSql, {s.pub, 1, "HD2026018-001", LongLotName, s.consignor, 1, model, model, model}).toInt();
    s.nextLot = app.insert(lotSql, {s.pub, 2, "HD2026018-002", LongLotName, s.consignor, 0, model, model, model}).toInt();
    // Paddle 888 is registered to the buyer for this announcement, with AllPP 1.
    app.exec("Insert into THP (HPCode) values (888)");
    app.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?, ?, 888, 1)", {s.buyer, s.pub});
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Twelve bids on each lot, each higher than the last: for i = 12 the price is 1246.5678 and
    // the total 12465.6789. bidLogShowsTheLastBids waits for exactly these twelve rows.
    for (int lot : {s.lot, s.nextLot})
        for (int i = 1; i <= 12; ++i)
            app.exec("Insert into TSaleDetailed (PubID, ResID, PMSort, DvpID, OcrOrder, JPTimes, HPCode, Price, Total, "
                     "OcrTime, ZCR, JDR, JDJG) values (?, ?, 1, ?, ?, ?, 888, ?, ?, ?, '欧阳主持', '司马监督', "
                     "'北京市公证处')",
                     {s.pub, lot, s.buyer, i, i, 1234.5678 + i, 12345.6789 + i * 10, now});
    // The largest bid ID on the first lot; the highest bid confirmation editor opens on it.
    s.bid = app.value("Select Max(ID) from TSaleDetailed where ResID=?", {s.lot}).toInt();
    // Two more long-named buyers, who become the joint bidders of the second registration.
    const int joint1 = app.insert("Insert into TBuy (UserType, Name, Code) values (0, '广州市天河区珠江新城投资控股集团有限公司', 'B-000457')").toInt();
    const int joint2 = app.insert("Insert into TBuy (UserType, Name, Code) values (0, '深圳市南山区前海深港现代服务业合作区实业有限公司', 'B-000458')").toInt();
    // A second registration for the buyer, on paddle 889 with AllPP 0. The registration editor
    // opens on this one, and its two chosen lots follow.
    s.registration = app.insert("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, HPCode, EarnestMoney, AllPP) "
                                "values ('BM202612-0001', ?, ?, 'HDPM-2026-018', 889, 1234.5678, 0)",
                                {s.buyer, s.pub}).toInt();
    // Both lots with their codes, the long lot name and one deposit, giving the registration
    // editor's lot table its two rows.
    for (const auto& [lot, code] : {std::pair{s.lot, "HD2026018-001"}, std::pair{s.nextLot, "HD2026018-002"}})
        app.exec("Insert into TRegisterResDetail (MainID, ResID, PMSort, ResCode, ResName, EarnestMoney) "
                 "values (?, ?, 1, ?, ?, 1234.5678)",
                 {s.registration, lot, code, LongLotName});
    // A lot parameter, an attachment and an announcement template, each given a long name.
    app.exec("Insert into TResPara (ResID, ParaName, ParaValue, Unit) values (?, '土地使用权面积（不含地下车位及配套设施）', "
             "'12345678.9012', '平方米')",
             {s.lot});
    app.exec("Insert into TResFJ (MainID, FJType, FJName, FileName) values (?, 1, ?, 'plan.rvf')",
             {s.lot, LongLotName + QStringLiteral("规划图")});
    app.exec("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, 0, 1, ?)",
             {s.pub, LongPubName + QStringLiteral("竞价显示模板")});
    // Paddle 889 is registered only after the registration that uses it is inserted.
    app.exec("Insert into THP (HPCode) values (889)");
    // Each joint bidder's name is copied from TBuy by subquery, so the joint table shows the same
    // long names.
    for (int joint : {joint1, joint2})
        app.exec("Insert into TRegisterUnionDetail (MainID, DvpID, DvpName) values (?, ?, (Select Name from TBuy where ID=?))",
                 {s.registration, joint, joint});
    // The sale of the first lot to the long-named buyer, with large amounts in every fee column.
    // The deal confirmation and service-fee sheet editors open on its ID.
    s.deal = app.insert("Insert into TSaleSuccess (BillID, PubID, PMSort, ResID, ResCode, ResTYpe, SaleType, DvpID, "
                        "HpCode, DvpName, Qty, Price, Total, OcrTime, DVPCustTotal, PRVCustTotal, BXCust, TLCust, "
                        "OtherCust) values ('2026-0001', ?, 1, ?, 'HD2026018-001', 0, 1, ?, 888, ?, 12345.67, "
                        "1234.5678, 12345.6789, ?, 1234567.89, 617283.95, 12345.68, 2345.67, 34567.89)",
                        {s.pub, s.lot, s.buyer, LongBuyer, now})
                 .toInt();
    return s;
}

} // namespace

class TestWindowFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init and cleanup around every data row, so each row starts from a fresh app
    // folder and a fresh LongSale.
    void init();
    void cleanup();

    void listsShowNamesAndAmounts_data();
    void listsShowNamesAndAmounts();
    void bidLogShowsTheLastBids_data();
    void bidLogShowsTheLastBids();
    void editorsShowWholeNames_data();
    void editorsShowWholeNames();

private:
    // The app folder owns the data for one row. It is made in init and released in cleanup.
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    Sale m_sale;
};

void TestWindowFit::init()
{
    // Shared state is cleared before the new app folder exists, so nothing from the previous row
    // reaches this row's data.
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_sale = LongSale(*m_app);
    // Made after the data is in place and released first in cleanup, in reverse order of creation.
    m_msgs = std::make_unique<MessageRecorder>(true);
}

void TestWindowFit::cleanup()
{
    // Released in the reverse order of init.
    m_msgs.reset();
    m_app.reset();
}

void TestWindowFit::listsShowNamesAndAmounts_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("others");
    // Each entry gives the window label, the grid's object name, the columns that may be shortened
    // as names, and the columns that must show whole.
    const QList<std::tuple<const char*, const char*, QStringList, QStringList>> lists = {
        {"results page", "DBGridEh6", {"DvpName", "ResName"},
         {"HpCode", "Price", "Total", "DVPCustTotal", "PRVCustTotal", "OcrTime", "Qty", "BillID", "ResCode"}},
        {"catalogue page", "DBGridEh2", {"ResName", "ProvName"},
         {"MoneyStart", "MoneyStep", "ErnMoney", "MoneyUnit", "SaleStu", "Qty", "ResCode"}},
        {"live lot list", "GridRes", {"ResName"}, {"PMSort", "ResCode", "MoneyStart", "MoneyStep", "SaleStu", "Qty"}},
        {"registration page", "DBGridEh8", {"DvpName"},
         {"BillID", "PubNo", "Earnestmoney", "HPCode", "RegTime", "BZJStu", "ZGQRPrinted", "CanBuy", "AllPP"}},
        {"buyer settlement", "DBGridEh1", {"BuyerName", "ResName"}, {"ResCode", "TotalB", "DVPCustTotal", "TotalA"}},
        {"consignor settlement", "DBGridEh1", {"ResName"},
         {"ResCode", "TotalB", "PRVCustTotal", "BXCust", "TLCust", "OtherCust", "TotalA"}},
        {"consignor settlement's parties", "DBGridEh2", {"Name"}, {}},
        {"deal statistics", "DBGridEh2", {SaleStats::FindLevel1(3)->caption},
         {SaleStats::CountColumn, SaleStats::TotalColumn, SaleStats::FeeColumn}},
        {"deal statistics by announcement", "DBGridEh2", {},
         {SaleStats::FindLevel1(4)->caption, SaleStats::TotalColumn, SaleStats::FeeColumn}},
        {"deal statistics by consignor", "DBGridEh2", {SaleStats::FindLevel1(5)->caption},
         {SaleStats::TotalColumn, SaleStats::FeeColumn}},
        {"results summary", "DBGridEh1", {"PMHName"}, {"PubCode"}},
        {"bidders", "DBGridEh1", {"Name"}, {"Code"}},
        {"consignors", "DBGridEh1", {"Name"}, {"Code"}},
    };
    // Two screens, two window states and 13 lists give 52 rows, each named after the window,
    // screen and state.
    for (const char* screen : {"A", "B"})
        for (bool maximised : {false, true})
            for (const auto& [window, grid, names, others] : lists)
                QTest::addRow("%s, screen %s%s", window, screen, maximised ? ", maximised" : "")
                    << screen << maximised << window << grid << names << others;
}

void TestWindowFit::listsShowNamesAndAmounts()
{
    QFETCH(QString, screen);
    QFETCH(bool, maximised);
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(QStringList, names);
    QFETCH(QStringList, others);

    std::unique_ptr<QWidget> w;
    // Every "page" and the live lot list open inside the console, reached through the console's
    // buttons.
    if (window.endsWith(u"page") || window == u"live lot list") {
        m_app->exec("Update TPara Set CheckZCRInfo=0");
        auto* console = new TfrmMainPM;
        w.reset(console);
        QVERIFY(ShowOn(console, screen, maximised));
        // At its opening size the console is expected to be 999 x 656 on both screens.
        if (!maximised)
            QCOMPARE(console->size(), QSize(999, 656));
        if (window == u"results page") {
            console->SpeedButton5Click();
        } else if (window == u"catalogue page") {
            console->cmdPMInputClick();
        } else if (window == u"registration page") {
            console->SpeedButton3Click();
        } else {
            console->SpeedButton4Click();
            // The live page shows its lots only once an announcement is chosen.
            auto* live = console->findChild<TLiveBidPage*>();
            QVERIFY(live && live->ChoosePub(m_sale.pub));
        }
    } else if (window.startsWith(u"deal statistics")) {
        auto* stats = new TfrmSaleCount;
        w.reset(stats);
        QVERIFY(ShowOn(stats, screen, maximised));
        // The grouping radio button is chosen from the row's window label.
        const char* level = window.endsWith(u"announcement") ? "sbLevel1_4"
                            : window.endsWith(u"consignor")  ? "sbLevel1_5"
                                                             : "sbLevel1_3";
        // On the button's mark: a click beside its caption falls outside the button.
        auto* levelButton = stats->findChild<QRadioButton*>(QLatin1String(level));
        QTest::mouseClick(levelButton, Qt::LeftButton, {}, QPoint(8, levelButton->height() / 2));
        QVERIFY(levelButton->isChecked());
        QTest::mouseClick(stats->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);   // 统计
        auto* tabs = stats->findChild<QTabWidget*>();
        QVERIFY(tabs);
        // The chart tab is shown only for the picture. Switching back to the first tab makes the
        // grid visible again, which the wait below needs.
        tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        Shoot(stats, QStringLiteral("chart-%1-%2%3").arg(level, screen, maximised ? "-max" : ""));
        tabs->setCurrentIndex(0);
    } else if (window == u"results summary") {
        // Opened from the console's menu, on the console's screen.
        auto* console = new TfrmMainPM;
        w.reset(console);
        QVERIFY(ShowOn(console, screen, false));
        // The summary is made a child of the console, so findChild can reach it through w. It is
        // placed and filled before it is shown.
        auto* summary = new TfrmPMCGList(console);
        QVERIFY(PutOn(summary, screen));
        QVERIFY(summary->ReadyData());
        QVERIFY(ShowOn(summary, screen, maximised));
        // The summary's frame must lie within the screen's available area, both at its opening
        // size and maximised.
        QVERIFY(ScreenNamed(screen)->availableGeometry().contains(summary->frameGeometry()));
    } else if (window == u"bidders" || window == u"consignors") {
        TListWindow* parties = nullptr;
        if (window == u"bidders")
            parties = new TfrmCLientList(TfrmCLientList::Use::Manage);
        else
            parties = new TfrmProviderList;
        w.reset(parties);
        // The party lists load their rows before they are shown.
        QVERIFY(parties->Reload());
        QVERIFY(ShowOn(parties, screen, maximised));
    } else {
        // Any label starting with "buyer" opens the buyer side. Both consignor rows, including the
        // parties grid, open the consignor side.
        auto* settle = new TfrmJSQuery(window.startsWith(u"buyer") ? SettleSide::Buyer : SettleSide::Consignor);
        w.reset(settle);
        settle->SetPub(m_sale.pub, QStringLiteral("HDPM-2026-018"), LongPubName);
        QVERIFY(ShowOn(settle, screen, maximised));
        QVERIFY(ScreenNamed(screen)->availableGeometry().contains(settle->frameGeometry()));
    }
    QWidget* shown = w.get();
    if (window == u"results summary")
        shown = w->findChild<TfrmPMCGList*>();
    auto* list = shown->findChild<DataGrid*>(grid);
    QVERIFY(list);
    // QTRY_VERIFY retries until the default timeout, so rows that load after showing are still
    // waited for.
    QTRY_VERIFY(list->isVisible() && list->rowCount() > 0);
    QCoreApplication::processEvents();
    // Spaces in the whole file name become dashes, for example "list-results-page-A-max".
    Shoot(shown, QStringLiteral("list-%1-%2%3").arg(window, screen, maximised ? "-max" : "").replace(u' ', u'-'));
    const QString fault = ListFault(*list, names, others);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The registrations are short enough to show every column without scrolling.
    if (window == u"registration page")
        QCOMPARE(list->view()->horizontalScrollBar()->maximum(), 0);
}

void TestWindowFit::bidLogShowsTheLastBids_data()
{
    // Two screens with bidding not started and started give four rows.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("started");
    for (const char* screen : {"A", "B"}) {
        QTest::addRow("before the start, screen %s", screen) << screen << false;
        QTest::addRow("while bidding, screen %s", screen) << screen << true;
    }
}

void TestWindowFit::bidLogShowsTheLastBids()
{
    QFETCH(QString, screen);
    QFETCH(bool, started);

    // The parameter row is updated before the console is made, as in the list rows.
    m_app->exec("Update TPara Set CheckZCRInfo=0");
    TfrmMainPM console;
    // The console opens at its opening size only; this test has no maximised rows.
    QVERIFY(PutOn(&console, screen));
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    console.SpeedButton4Click();
    auto* live = console.findChild<TLiveBidPage*>();
    QVERIFY(live);
    QVERIFY(live->ChoosePub(m_sale.pub));
    auto* lots = live->findChild<DataGrid*>(QStringLiteral("GridRes"));
    auto* bids = live->findChild<DataGrid*>(QStringLiteral("GridBids"));
    QVERIFY(lots && bids);
    // The lot still to sell is selected, and the wait below requires all twelve of its bids.
    QVERIFY(lots->Locate(QStringLiteral("ID"), m_sale.nextLot));
    QTRY_COMPARE(bids->rowCount(), 12);
    if (started) {
        live->findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
        // Waits for the start button to bring up Panel11.
        QTRY_VERIFY(live->findChild<QWidget*>(QStringLiteral("Panel11"))->isVisible());
    }
    QCoreApplication::processEvents();
    Shoot(&console, QStringLiteral("live-%1-%2").arg(started ? "bidding" : "before", screen));
    // The page fits the console as it opened; the console did not have to grow for it.
    QCOMPARE(console.size(), QSize(999, 656));

    // Whole rows between the titles and the bottom of the list, none of them hidden by anything.
    const int rows = bids->view()->viewport()->height() / bids->rowHeight();
    // Integer division counts only whole rows: a viewport 250 px high with 30 px rows holds 8 and
    // passes, while 239 px holds 7 and fails.
    QVERIFY2(rows >= 8, qPrintable(QStringLiteral("%1 rows").arg(rows)));
    // Only the amounts and the paddle number are checked here, since the bid log has no name
    // column listed.
    const QString fault = ListFault(*bids, {}, {QStringLiteral("Total"), QStringLiteral("Price"), QStringLiteral("HPCode")});
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The bidding panel keeps its paddle grid and its boxes, and the short lot list above it
    // its running lot, whole, though the list is too narrow for all of its columns.
    if (started) {
        // The running lot's row must lie wholly within the lot list's viewport, top and bottom.
        const QRect running = lots->view()->visualRect(lots->view()->currentIndex());
        QVERIFY2(running.top() >= 0 && running.bottom() < lots->view()->viewport()->height(),
                 qPrintable(QStringLiteral("row at %1..%2 of %3")
                                .arg(running.top())
                                .arg(running.bottom())
                                .arg(lots->view()->viewport()->height())));
        // A check by ColumnFault, which scrolls the lot list sideways to each column.
        const QString fault = ListFault(*lots, {QStringLiteral("ResName")}, {QStringLiteral("MoneyStart")});
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        auto* paddles = live->findChild<QWidget*>(QStringLiteral("GridHP"));
        // The paddle grid must keep at least 100 px of height while bidding.
        QVERIFY(paddles->height() >= 100);
        QVERIFY(live->findChild<QWidget*>(QStringLiteral("sbPub"))->isVisible());
    }
}

void TestWindowFit::editorsShowWholeNames_data()
{
    // Eight editors, two screens and two window states give 32 rows.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("boxes");
    const QList<QPair<const char*, QStringList>> windows = {
        {"lot", {"EditResName", "cmbProv", "EditResCode"}},
        {"announcement", {"EditPMHName", "EditPubTitle", "EditPubCode"}},
        {"registration", {"EditDvpName"}},
        {"qualification notice", {"EditTitle"}},
        {"deal confirmation", {"EditTitle", "EditCode"}},
        {"highest bid confirmation", {"EditTitle", "EditCode"}},
        {"service-fee sheet", {"EditTitle", "EditProvName"}},
        {"document template", {"EditModelName"}},
    };
    for (const char* screen : {"A", "B"})
        for (bool maximised : {false, true})
            for (const auto& [window, boxes] : windows)
                QTest::addRow("%s, screen %s%s", window, screen, maximised ? ", maximised" : "")
                    << screen << maximised << window << boxes;
}

void TestWindowFit::editorsShowWholeNames()
{
    QFETCH(QString, screen);
    QFETCH(bool, maximised);
    QFETCH(QString, window);
    QFETCH(QStringList, boxes);

    std::unique_ptr<QDialog> dlg;
    // Each editor is placed on the screen before ReadyData fills it. ShowOn then centres it again
    // at whatever size it has once filled.
    bool ready = false;
    if (window == u"lot") {
        auto* w = new TfrmEditARes(m_sale.lot, m_sale.pub, QStringLiteral("HDPM-2026-018"));
        dlg.reset(w);
        QVERIFY(PutOn(w, screen));
        ready = w->ReadyData();
    } else if (window == u"announcement") {
        auto* w = new TfrmEditAPub(m_sale.pub);
        dlg.reset(w);
        QVERIFY(PutOn(w, screen));
        ready = w->ReadyData();
    } else if (window == u"document template") {
        // The template row is added per row, with a long name built from the announcement name.
        const int id = m_app->insert("Insert into TWordModel (ModelName, UseType) values (?, 1)",
                                     {LongPubName + QStringLiteral("成交确认书")}).toInt();
        auto* w = new TfrmWordModelEdit(id);
        dlg.reset(w);
        QVERIFY(PutOn(w, screen));
        ready = w->ReadyData();
    } else if (window == u"registration") {
        auto* w = new TfrmRegisterEdit(m_sale.registration);
        dlg.reset(w);
        QVERIFY(PutOn(w, screen));
        ready = w->ReadyData();
    } else {
        // The four document editors share TfrmGeneratedDoc, so they are placed and filled the same
        // way.
        TfrmGeneratedDoc* w = nullptr;
        if (window == u"qualification notice")
            w = new TfrmRegZGEnsureEdit(m_sale.registration, false);
        else if (window == u"deal confirmation")
            w = new TfrmSaleEnsureEdit(m_sale.deal, false);
        else if (window == u"highest bid confirmation")
            w = new TfrmuMastPriceEdit(m_sale.bid, QStringLiteral("HD2026018-001"), LongLotName, false);
        else
            w = new TfrmServerCustDoc(m_sale.deal, false);
        dlg.reset(w);
        QVERIFY(PutOn(w, screen));
        ready = w->ReadyData();
    }
    QVERIFY(ready);
    QVERIFY(ShowOn(dlg.get(), screen, maximised));
    Shoot(dlg.get(), QStringLiteral("editor-%1-%2%3").arg(window, screen, maximised ? "-max" : "").replace(u' ', u'-'));

    // The window's own geometry, without its frame, must lie within the screen's available area;
    // the message gives where it landed.
    QVERIFY2(ScreenNamed(screen)->availableGeometry().contains(dlg->geometry()),
             qPrintable(QStringLiteral("window at %1,%2 %3x%4").arg(dlg->x()).arg(dlg->y()).arg(dlg->width()).arg(dlg->height())));
    // Each listed box must exist, be a filled and shown text box, fit its whole text, and lie on
    // the screen.
    for (const QString& name : boxes) {
        auto* box = dlg->findChild<QWidget*>(name);
        QVERIFY2(box, qPrintable(name));
        const QString fault = BoxFault(box);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    if (window == u"registration") {
        // The chosen lots by code, name and deposit.
        auto* lots = dlg->findChild<QTableWidget*>(QStringLiteral("DBGridEh1"));
        QVERIFY(lots);
        QCOMPARE(lots->rowCount(), 2);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                // Column 1 is the lot name and may be shortened to NameFloor characters. Columns 0
                // and 2 must show whole.
                const QString fault = TableCellFault(*lots, r, c, c == 1);
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            }
        // Both joint bidders in whole rows.
        auto* joint = dlg->findChild<QTableWidget*>(QStringLiteral("DBGridEh2"));
        QVERIFY(joint);
        QCOMPARE(joint->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            // Both joint bidder rows must lie wholly inside the table's viewport, with no
            // scrolling needed.
            const QRect cell = joint->visualRect(joint->model()->index(r, 0));
            QVERIFY2(cell.top() >= 0 && cell.bottom() < joint->viewport()->height(),
                     qPrintable(QStringLiteral("row %1 at %2..%3 of %4").arg(r).arg(cell.top()).arg(cell.bottom()).arg(joint->viewport()->height())));
        }
    }
}

int main(int argc, char* argv[])
{
    // The operator's screen and a 1024 x 768 one beside it.
    static QTemporaryFile config(QDir::tempPath() + QStringLiteral("/pm-windowfit-XXXXXX.json"));
    // A config file for the offscreen platform with two screens: A at 1280 x 1024, and B at 1024 x
    // 768 just to its right. The file is static, so it lasts as long as the program.
    if (config.open()) {
        config.write(R"({"screens":[{"name":"A","x":0,"y":0,"width":1280,"height":1024},)"
                     R"({"name":"B","x":1280,"y":0,"width":1024,"height":768}]})");
        config.flush();
    }
    // Set before QApplication is built, since the platform plugin is chosen and configured when
    // the application starts.
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
    QApplication app(argc, argv);
    // The display name and both installs come before the tests, so every window is made with the
    // same desktop setup and window look.
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    InstallChineseDesktop();
    InstallWindowLook();
    TestWindowFit tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_windowfit.moc"
