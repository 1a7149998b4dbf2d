// What the operator sees of the windows at the sizes they open at, on the operator's screen
// (1280 x 1024) and on a 1024 x 768 one, with long Chinese names and large amounts: the amounts
// and the buyer or consignor of the lists in view and whole, the bid log's rows without
// scrolling. Set PM_WINDOWFIT_SHOTS to a folder to keep a picture of each window looked at.

#include "chinesedesktop.h"
#include "datagrid.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uEditAPub.h"
#include "uEditARes.h"
#include "uJSQuery.h"
#include "uLiveBid.h"
#include "uMain.h"
#include "uMastPriceEdit.h"
#include "uRegZGEnsureEdit.h"
#include "uRegisterEdit.h"
#include "uSaleEnsureEdit.h"
#include "uServerCustDoc.h"
#include "windowlook.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QtTest>

namespace {

const QString Ellipsis = QString(QChar(0x2026));
const QString LongPubName = QStringLiteral("二〇二六年秋季大型艺术品及国有建设用地使用权公开拍卖会");
const QString LongBuyer = QStringLiteral("上海浦东新区陆家嘴金融贸易区开发建设股份有限公司");
const QString LongConsignor = QStringLiteral("北京市朝阳区国有资产监督管理委员会下属资产经营有限责任公司");
const QString LongLotName = QStringLiteral("朝阳区东三环中路甲十八号国有建设用地使用权（商业金融用地）及地上建筑物");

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
    QScreen* s = ScreenNamed(screen);
    if (!s)
        return false;
    w->setScreen(s);
    const QRect g = s->availableGeometry();
    w->move(g.x() + std::max(0, (g.width() - w->width()) / 2), g.y() + std::max(0, (g.height() - w->height()) / 2));
    return true;
}

void Shoot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("PM_WINDOWFIT_SHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// Why the grid's column showing `field` is not in view, or not whole in row 0 and the footer
// ("" when it is).
QString ColumnFault(const DataGrid& grid, const QString& field)
{
    const int c = grid.columnIndex(field);
    if (c < 0)
        return field + QStringLiteral(": no such column");
    const QHeaderView* h = grid.header();
    const int left = h->sectionViewportPosition(c);
    const int right = left + h->sectionSize(c);
    if (left < 0 || right > grid.view()->viewport()->width())
        return QStringLiteral("%1 lies at %2..%3, outside 0..%4")
            .arg(field)
            .arg(left)
            .arg(right)
            .arg(grid.view()->viewport()->width());
    if (grid.rowCount() > 0) {
        const QString whole = grid.displayText(0, c);
        const QString shown = grid.shownText(0, c);
        const bool isName = !grid.column(c).isCodeColumn() && grid.column(c).DisplayFormat.isEmpty() &&
                            !DataGridIsNumber(grid.value(0, c)) && grid.column(c).Elide != Qt::ElideMiddle;
        if (shown.isEmpty() || (!isName && shown != whole))
            return QStringLiteral("%1 shows \"%2\" of \"%3\"").arg(field, shown, whole);
    }
    const QString footer = grid.footerValueText(c);
    if (!footer.isEmpty() && grid.view()->fontMetrics().horizontalAdvance(footer) > h->sectionSize(c) - 6)
        return QStringLiteral("%1's footer \"%2\" is cut").arg(field, footer);
    return {};
}

// Why the box does not show its whole text ("" when it does).
QString BoxFault(QWidget* box)
{
    QLineEdit* e = qobject_cast<QLineEdit*>(box);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        e = combo->lineEdit();
    if (!e)
        return box->objectName() + QStringLiteral(": not a text box");
    if (e->text().isEmpty())
        return box->objectName() + QStringLiteral(" is empty");
    if (!box->isVisible())
        return box->objectName() + QStringLiteral(" is not shown");
    QStyleOptionFrame option;
    option.initFrom(e);
    option.rect = e->rect();
    option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
    // The text area as the box lays its text out: the style's contents, the text margins and
    // the box's own two pixels at either side.
    const QRect area =
        e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e).marginsRemoved(e->textMargins());
    const int room = area.width() - 4;
    const int need = e->fontMetrics().horizontalAdvance(e->text());
    if (need > room)
        return QStringLiteral("%1 has %2 px for \"%3\", which needs %4").arg(box->objectName()).arg(room).arg(e->text()).arg(need);
    const QRect onScreen(box->mapToGlobal(QPoint(0, 0)), box->size());
    if (!box->screen()->availableGeometry().contains(onScreen))
        return box->objectName() + QStringLiteral(" lies off the screen");
    return {};
}

struct Sale {
    int pub = -1, lot = -1, nextLot = -1, buyer = -1, consignor = -1, deal = -1, registration = -1, bid = -1;
};

// One announcement with a sold lot and a lot still to sell, every name long, and amounts as
// large as a land sale brings.
Sale LongSale(TestAppDir& app)
{
    Sale s;
    s.pub = app.insert("Insert into TPubMain (PubCode, PubTitle, PMHName, SaleAddress) values ('HDPM-2026-018', ?, ?, "
                       "'北京国际饭店会议中心第三多功能厅')",
                       {LongPubName, LongPubName})
                .toInt();
    s.consignor = app.insert("Insert into TBuy (UserType, Name, Code) values (1, ?, 'WT-000123')", {LongConsignor}).toInt();
    s.buyer = app.insert("Insert into TBuy (UserType, Name, Code) values (0, ?, 'B-000456')", {LongBuyer}).toInt();
    const int model = app.insert("Insert into TFaceModel (ModelName, ModelType) values ('竞价', 5)").toInt();
    const char* lotSql = "Insert into TRes (PubID, PMSort, ResCode, ResName, ProvID, ResType, PriceStyle, Qty, Unit, "
                         "MoneyStart, MoneyStep, ErnMoney, MoneyUnit, SaleStu, JJModelID, CJModelID, LPModelID) "
                         "values (?, ?, ?, ?, ?, 0, 0, 12345.67, '平方米', 9876.5432, 123.4567, 1234.56, 0, ?, ?, ?, ?)";
    s.lot = app.insert(lotSql, {s.pub, 1, "HD2026018-001", LongLotName, s.consignor, 1, model, model, model}).toInt();
    s.nextLot = app.insert(lotSql, {s.pub, 2, "HD2026018-002", LongLotName, s.consignor, 0, model, model, model}).toInt();
    app.exec("Insert into THP (HPCode) values (888)");
    app.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?, ?, 888, 1)", {s.buyer, s.pub});
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    for (int lot : {s.lot, s.nextLot})
        for (int i = 1; i <= 12; ++i)
            app.exec("Insert into TSaleDetailed (PubID, ResID, PMSort, DvpID, OcrOrder, JPTimes, HPCode, Price, Total, "
                     "OcrTime, ZCR, JDR, JDJG) values (?, ?, 1, ?, ?, ?, 888, ?, ?, ?, '欧阳主持', '司马监督', "
                     "'北京市公证处')",
                     {s.pub, lot, s.buyer, i, i, 1234.5678 + i, 12345.6789 + i * 10, now});
    s.bid = app.value("Select Max(ID) from TSaleDetailed where ResID=?", {s.lot}).toInt();
    const int joint1 = app.insert("Insert into TBuy (UserType, Name, Code) values (0, '广州市天河区珠江新城投资控股集团有限公司', 'B-000457')").toInt();
    const int joint2 = app.insert("Insert into TBuy (UserType, Name, Code) values (0, '深圳市南山区前海深港现代服务业合作区实业有限公司', 'B-000458')").toInt();
    s.registration = app.insert("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, HPCode, EarnestMoney, AllPP) "
                                "values ('BM202612-0001', ?, ?, 'HDPM-2026-018', 889, 1234.5678, 1)",
                                {s.buyer, s.pub}).toInt();
    app.exec("Insert into THP (HPCode) values (889)");
    for (int joint : {joint1, joint2})
        app.exec("Insert into TRegisterUnionDetail (MainID, DvpID, DvpName) values (?, ?, (Select Name from TBuy where ID=?))",
                 {s.registration, joint, joint});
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
    void init();
    void cleanup();

    void consoleListsShowAmountsAndParty_data();
    void consoleListsShowAmountsAndParty();
    void settlementShowsAmountsAndParty_data();
    void settlementShowsAmountsAndParty();
    void bidLogShowsTheLastBids_data();
    void bidLogShowsTheLastBids();
    void editorsShowWholeNames_data();
    void editorsShowWholeNames();

private:
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    Sale m_sale;
};

void TestWindowFit::init()
{
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_sale = LongSale(*m_app);
    m_msgs = std::make_unique<MessageRecorder>(true);
}

void TestWindowFit::cleanup()
{
    m_msgs.reset();
    m_app.reset();
}

void TestWindowFit::consoleListsShowAmountsAndParty_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("fields");
    const QStringList results{"HpCode", "DvpName", "Price", "Total", "DVPCustTotal", "PRVCustTotal", "OcrTime",
                              "Qty", "BillID", "ResCode"};
    const QStringList lots{"MoneyStart", "MoneyStep", "ErnMoney", "MoneyUnit", "SaleStu", "ProvName", "Qty", "ResCode"};
    for (const char* screen : {"A", "B"}) {
        QTest::addRow("results page, screen %s", screen) << screen << 2 << "DBGridEh6" << results;
        QTest::addRow("catalogue page, screen %s", screen) << screen << 0 << "DBGridEh2" << lots;
    }
}

void TestWindowFit::consoleListsShowAmountsAndParty()
{
    QFETCH(QString, screen);
    QFETCH(int, page);
    QFETCH(QString, grid);
    QFETCH(QStringList, fields);

    TfrmMainPM console;
    QVERIFY(PutOn(&console, screen));
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QCOMPARE(console.size(), QSize(999, 656));
    if (page == 2)
        console.SpeedButton5Click();
    else
        console.cmdPMInputClick();
    auto* list = console.findChild<DataGrid*>(grid);
    QVERIFY(list);
    QTRY_VERIFY(list->isVisible() && list->rowCount() > 0);
    QCoreApplication::processEvents();
    Shoot(&console, QStringLiteral("console-page%1-%2").arg(page).arg(screen));
    for (const QString& field : fields) {
        const QString fault = ColumnFault(*list, field);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    // Nothing of the list lies beyond its right edge.
    QCOMPARE(list->view()->horizontalScrollBar()->maximum(), 0);
}

void TestWindowFit::settlementShowsAmountsAndParty_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("buyer");
    QTest::addColumn<QStringList>("fields");
    for (const char* screen : {"A", "B"}) {
        QTest::addRow("buyer, screen %s", screen)
            << screen << true << QStringList{"BuyerName", "ResCode", "TotalB", "DVPCustTotal", "TotalA"};
        QTest::addRow("consignor, screen %s", screen)
            << screen << false
            << QStringList{"ResCode", "TotalB", "PRVCustTotal", "BXCust", "TLCust", "OtherCust", "TotalA"};
    }
}

void TestWindowFit::settlementShowsAmountsAndParty()
{
    QFETCH(QString, screen);
    QFETCH(bool, buyer);
    QFETCH(QStringList, fields);

    TfrmJSQuery w(buyer ? SettleSide::Buyer : SettleSide::Consignor);
    QVERIFY(PutOn(&w, screen));
    w.SetPub(m_sale.pub, QStringLiteral("HDPM-2026-018"), LongPubName);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(ScreenNamed(screen)->availableGeometry().contains(w.frameGeometry()));
    auto* deals = w.findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
    QVERIFY(deals);
    QTRY_COMPARE(deals->rowCount(), 1);
    QCoreApplication::processEvents();
    Shoot(&w, QStringLiteral("settlement-%1-%2").arg(buyer ? "buyer" : "consignor", screen));
    for (const QString& field : fields) {
        const QString fault = ColumnFault(*deals, field);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    QCOMPARE(deals->view()->horizontalScrollBar()->maximum(), 0);
    // The consignor is the party list's row.
    if (!buyer) {
        auto* parties = w.findChild<DataGrid*>(QStringLiteral("DBGridEh2"));
        QVERIFY(parties);
        const QString fault = ColumnFault(*parties, QStringLiteral("Name"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

void TestWindowFit::bidLogShowsTheLastBids_data()
{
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

    m_app->exec("Update TPara Set CheckZCRInfo=0");
    TfrmMainPM console;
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
    QVERIFY(lots->Locate(QStringLiteral("ID"), m_sale.nextLot));
    QTRY_COMPARE(bids->rowCount(), 12);
    if (started) {
        live->findChild<QPushButton*>(QStringLiteral("cmdStart"))->click();
        QTRY_VERIFY(live->findChild<QWidget*>(QStringLiteral("Panel11"))->isVisible());
    }
    QCoreApplication::processEvents();
    Shoot(&console, QStringLiteral("live-%1-%2").arg(started ? "bidding" : "before", screen));
    // The page fits the console as it opened; the console did not have to grow for it.
    QCOMPARE(console.size(), QSize(999, 656));

    // Whole rows between the titles and the bottom of the list, none of them hidden by anything.
    const int rows = bids->view()->viewport()->height() / bids->rowHeight();
    QVERIFY2(rows >= 8, qPrintable(QStringLiteral("%1 rows").arg(rows)));
    for (const QString& field : {QStringLiteral("Total"), QStringLiteral("Price"), QStringLiteral("HPCode")}) {
        const QString fault = ColumnFault(*bids, field);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    // The bidding panel keeps its paddle grid and its boxes.
    if (started) {
        auto* paddles = live->findChild<QWidget*>(QStringLiteral("GridHP"));
        QVERIFY(paddles->height() >= 100);
        QVERIFY(live->findChild<QWidget*>(QStringLiteral("sbPub"))->isVisible());
    }
}

void TestWindowFit::editorsShowWholeNames_data()
{
    QTest::addColumn<QString>("screen");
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
    };
    for (const char* screen : {"A", "B"})
        for (const auto& [window, boxes] : windows)
            QTest::addRow("%s, screen %s", window, screen) << screen << window << boxes;
}

void TestWindowFit::editorsShowWholeNames()
{
    QFETCH(QString, screen);
    QFETCH(QString, window);
    QFETCH(QStringList, boxes);

    std::unique_ptr<QDialog> dlg;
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
    } else if (window == u"registration") {
        auto* w = new TfrmRegisterEdit(m_sale.registration);
        dlg.reset(w);
        QVERIFY(PutOn(w, screen));
        ready = w->ReadyData();
    } else {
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
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    QCoreApplication::processEvents();
    Shoot(dlg.get(), QStringLiteral("editor-%1-%2").arg(window, screen).replace(u' ', u'-'));

    QVERIFY2(ScreenNamed(screen)->availableGeometry().contains(dlg->geometry()),
             qPrintable(QStringLiteral("window at %1,%2 %3x%4").arg(dlg->x()).arg(dlg->y()).arg(dlg->width()).arg(dlg->height())));
    for (const QString& name : boxes) {
        auto* box = dlg->findChild<QWidget*>(name);
        QVERIFY2(box, qPrintable(name));
        const QString fault = BoxFault(box);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    if (window == u"registration") {
        // Both joint bidders in whole rows.
        auto* joint = dlg->findChild<QTableWidget*>(QStringLiteral("DBGridEh2"));
        QVERIFY(joint);
        QCOMPARE(joint->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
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
    if (config.open()) {
        config.write(R"({"screens":[{"name":"A","x":0,"y":0,"width":1280,"height":1024},)"
                     R"({"name":"B","x":1280,"y":0,"width":1024,"height":768}]})");
        config.flush();
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    InstallChineseDesktop();
    InstallWindowLook();
    TestWindowFit tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_windowfit.moc"
