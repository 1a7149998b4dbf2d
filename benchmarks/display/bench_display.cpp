// Times the audience display against what the machine cannot do faster, at a size of data that
// grows with a factor: 1 is 10,000 lots, 200,000 bids and 5,000 deals; 10 is ten times that.
//
//   display: hand-off files written -> the display's paper repainted with the new price
//   total:   a bid stored durably -> hand-off written -> repainted (the console's side of a bid
//            as the display sees it, without the live page's own windows)
//   results table of the announcement with 5,000 lots: the statements, then the grid (filled,
//            and filled and painted on screen)
// Each figure is printed beside its floor, measured in the same run, and their ratio:
//   paint floor:  one plain paint of the template's background and its 20 texts into an image
//   commit floor: one durable commit of a bid-sized row (WAL, synchronous=FULL)
//
//   bench_display [--scale factor | factor] [--bids n] [--screenshot file.png]
// Without QT_QPA_PLATFORM it runs offscreen with two screens (1280 x 1024 and 1024 x 768 right of
// it).

#include "benchsupport.h"
#include "facemodelfile.h"
#include "fontsubst.h"
#include "gbktext.h"
#include "handoff.h"
#include "resultsgrid.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uDM.h"
#include "uShowModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Column width of the label in every printAgainst line.
constexpr int LabelWidth = 50;

// A background with gradients and fine detail, so that its JPEG is as heavy as a real one.
QImage makeBackground()
{
    QImage img(1024, 768, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1024, 768);
    g.setColorAt(0, QColor(120, 10, 10));
    g.setColorAt(1, QColor(20, 10, 80));
    p.fillRect(img.rect(), g);
    // The fixed seed draws the same 4000 translucent lines on every run, so the JPEG's size and
    // the paint floor stay comparable between runs.
    QRandomGenerator rng(7);
    for (int i = 0; i < 4000; ++i) {
        p.setPen(QColor(rng.bounded(256), rng.bounded(256), rng.bounded(256), 90));
        p.drawLine(rng.bounded(1024), rng.bounded(768), rng.bounded(1024), rng.bounded(768));
    }
    p.setPen(QPen(QColor(230, 190, 60), 6));
    p.drawRect(20, 20, 984, 728);
    return img;
}

QImage makeLotPicture()
{
    // This picture is saved by setUpTemplate under the file name that main's live context gives as
    // the lot's main image.
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter p(&img);
    QRadialGradient g(400, 300, 420);
    g.setColorAt(0, QColor(250, 240, 200));
    g.setColorAt(1, QColor(60, 110, 60));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(40, 40, 40), 8));
    p.setBrush(QColor(180, 60, 40));
    p.drawEllipse(QPoint(400, 330), 220, 160);
    p.setFont(QFont(QStringLiteral("楷体_GB2312"), 60));
    p.drawText(img.rect().adjusted(0, 0, 0, -40), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("清代青花瓷瓶"));
    return img;
}

TDisplayText text(const QString& t, int x, int y, int size, int color, bool shadow = false, bool centre = false)
{
    // Every item is unselected, uses the same font and turns bold from 28 points up. So the 28,
    // 30, 36 and 48 point items are bold, and the 14 to 26 point ones are not.
    TDisplayText d = TDisplayText::NewItem(x, y);
    d.Text = t;
    d.FontName = QStringLiteral("黑体");
    d.FontSize = size;
    d.FontColor = color;
    d.FontBold = size >= 28;
    d.UseShadow = shadow;
    d.ShadowColor = 0x202020;
    d.HShowCenter = centre;
    d.Selected = false;
    return d;
}

QList<TDisplayText> bidTemplateItems()
{
    const int white = 0xFFFFFF, gold = 0x3CBEE6, yellow = 0x00FFFF;
    // The order matters. main waits on item 11, "[<总价>] 万元", as the price text, and paintFloor
    // pairs each font with its item by index.
    return {text(QStringLiteral("[<拍卖会名称>]"), 0, 34, 30, gold, true, true),
            text(QStringLiteral("公告号：[<公告号>]"), 60, 96, 16, white),
            text(QStringLiteral("[<公告标题>]"), 520, 96, 16, white),
            text(QStringLiteral("第[<交易序号>]号 / 共[<拍品总数>]件"), 60, 130, 16, white),
            text(QStringLiteral("拍品：[<拍品名称>]"), 500, 170, 28, white, true),
            text(QStringLiteral("编码：[<拍品编码>]"), 500, 220, 18, white),
            text(QStringLiteral("类型：[<拍品类型>]"), 500, 255, 18, white),
            text(QStringLiteral("单位：[<单位>]"), 500, 290, 18, white),
            text(QStringLiteral("起拍价：[<起拍价>] 万元"), 500, 325, 20, white),
            text(QStringLiteral("增价幅度：[<增价幅度>]"), 500, 362, 20, white),
            text(QStringLiteral("当前价"), 500, 420, 26, yellow, true),
            text(QStringLiteral("[<总价>] 万元"), 500, 462, 48, yellow, true),
            text(QStringLiteral("单价：[<单价>]"), 500, 540, 18, white),
            text(QStringLiteral("号牌 [<号牌>]"), 780, 402, 36, 0x0000FF, true),
            text(QStringLiteral("美元：[<美圆总价>]"), 500, 585, 16, white),
            text(QStringLiteral("港币：[<港币总价>]"), 500, 615, 16, white),
            text(QStringLiteral("欧元：[<欧圆总价>]"), 500, 645, 16, white),
            text(QStringLiteral("[<主办单位名称>]"), 60, 700, 18, gold),
            text(QStringLiteral("[<所属地市>] [<当前日期>]"), 700, 700, 16, white),
            text(QStringLiteral("举牌请清晰示意"), 60, 660, 14, white)};
}


// The counts that generate actually wrote, which main prints.
struct Sizes {
    int lots, bids, deals;
};

// The data of `f` seasons, written in one transaction with prepared statements. Announcement 1
// holds the 5,000 lots of the results table, half of them sold; the other lots are spread over
// announcements of 5,000 lots each.
bool generate(TDM& dm, int f, int& resultsPub, Sizes& made)
{
    // All rows go into one transaction. The fail lambda rolls it back, so a failed run leaves no
    // partial data.
    QSqlDatabase db = dm.ADOLocal();
    QString error;
    if (!dm.BeginTrans(&error)) {
        std::fprintf(stderr, "no transaction: %s\n", qPrintable(error));
        return false;
    }
    auto fail = [&](const QSqlQuery& q) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(q.lastError().text()));
        dm.RollbackTrans();
        return false;
    };
    // With f = 1 this gives 10,000 lots, 200,000 bids and 5,000 deals; every count grows linearly
    // with f.
    const int lots = 10000 * f, bids = 200000 * f, deals = 5000 * f, perPub = 5000;
    const int buyers = 2000;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into TBuy (UserType, Name, Code) values (0, ?, ?)"));
    // There are 2000 buyers, and bids and deals choose a buyer ID in 1..2000 by modulo.
    for (int b = 1; b <= buyers; ++b) {
        q.addBindValue(QStringLiteral("竞买人%1").arg(b));
        q.addBindValue(QStringLiteral("B%1").arg(b));
        if (!q.exec())
            return fail(q);
    }
    q.prepare(QStringLiteral("insert into TPubMain (PubCode, PubTitle, PMHName) values (?, ?, ?)"));
    // The division rounds up: 10,000 lots make 2 announcements, and 15,000 would make 3.
    const int pubs = (lots + perPub - 1) / perPub;
    for (int p = 1; p <= pubs; ++p) {
        q.addBindValue(QStringLiteral("GG-%1").arg(p));
        q.addBindValue(QStringLiteral("第%1批拍卖公告").arg(p));
        q.addBindValue(QStringLiteral("第%1场拍卖会").arg(p));
        if (!q.exec())
            return fail(q);
    }
    resultsPub = 1;
    // Lot i (1-based) belongs to announcement (i-1)/5000+1. Deals: every second lot of the first
    // announcement, then every lot after it in turn until `deals` are made.
    auto dealt = [&](int i) {
        if (i <= perPub)
            return i % 2 == 0;
        // With f = 1, deals is 5,000. Lots 2, 4, ..., 5000 give 2,500 of them, and lots 5001 to
        // 7500 (where i - 5000 <= 2500) give the rest.
        return i - perPub <= deals - perPub / 2;
    };
    q.prepare(QStringLiteral("insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, "
                             "MoneyStart, MoneyStep, MoneyUnit, SaleStu) values (?, ?, ?, ?, 5, ?, ?, '件', ?, 1, ?, ?)"));
    QRandomGenerator rng(11);
    for (int i = 1; i <= lots; ++i) {
        const int pub = (i - 1) / perPub + 1;
        q.addBindValue(pub);
        q.addBindValue((i - 1) % perPub + 1);
        q.addBindValue(QStringLiteral("L%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("拍品%1").arg(i));
        q.addBindValue(i % 3 == 0 ? 1 : 0);
        q.addBindValue(1 + i % 4);
        q.addBindValue(10.0 + rng.bounded(500));
        q.addBindValue(i % 5 == 0 ? 1 : 0);
        // Sold lots get 1, unsold multiples of 7 get 2, and all other lots get 0.
        q.addBindValue(dealt(i) ? 1 : (i % 7 == 0 ? 2 : 0));
        if (!q.exec())
            return fail(q);
    }
    q.prepare(QStringLiteral("insert into TSaleDetailed (PubID, ResID, PMSort, DvpID, OcrOrder, HPCode, Price, Total) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?)"));
    // There are 20 bids per lot at every factor, because bids and lots both grow with f; made.bids
    // is computed from this figure.
    const int perLot = bids / lots;
    for (int i = 1; i <= lots; ++i) {
        for (int k = 1; k <= perLot; ++k) {
            q.addBindValue((i - 1) / perPub + 1);
            q.addBindValue(i);
            q.addBindValue((i - 1) % perPub + 1);
            q.addBindValue(1 + (i + k) % buyers);
            // Within a lot, OcrOrder counts 1..perLot and the price rises by 1 with each bid, so
            // the last bid is 10 + perLot.
            q.addBindValue(k);
            q.addBindValue(1 + (i + k) % buyers);
            q.addBindValue(10.0 + k);
            q.addBindValue(10.0 + k);
            if (!q.exec())
                return fail(q);
        }
    }
    q.prepare(QStringLiteral("insert into TSaleSuccess (PubID, ResID, PMSort, SaleType, DvpID, HpCode, Price, Total) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?)"));
    int dealRows = 0;
    // dealRows counts sold lots, not rows. A re-auctioned lot's two rows therefore count once, and
    // made.deals reports lots.
    for (int i = 1; i <= lots && dealRows < deals; ++i) {
        if (!dealt(i))
            continue;
        // Every tenth sold lot was re-auctioned: an older no-sale row sits beside its sale.
        for (int saleType : i % 10 == 0 ? QList<int>{2, 1} : QList<int>{1}) {
            q.addBindValue((i - 1) / perPub + 1);
            q.addBindValue(i);
            q.addBindValue((i - 1) % perPub + 1);
            q.addBindValue(saleType);
            q.addBindValue(1 + i % buyers);
            q.addBindValue(1 + i % buyers);
            // The sale row's price equals the lot's last bid, which is 30 with 20 bids per lot;
            // the no-sale row carries 0.
            q.addBindValue(saleType == 1 ? 10.0 + perLot : 0.0);
            q.addBindValue(saleType == 1 ? 10.0 + perLot : 0.0);
            if (!q.exec())
                return fail(q);
        }
        ++dealRows;
    }
    if (!dm.CommitTrans(&error)) {
        std::fprintf(stderr, "commit: %s\n", qPrintable(error));
        return false;
    }
    made = {lots, perLot * lots, dealRows};
    return true;
}

// The bidding template and its lot, as the console's live page shows it.
bool setUpTemplate(TDM& dm, const QString& root, int& model, int& lotId, TLotInfo& lot)
{
    QString error;
    // exec returns the insert's new ID, or 0 when none is reported. On failure it returns an
    // invalid QVariant, which toInt also turns into 0, so callers test for 0.
    auto exec = [&](const QString& sql, const SqlParams& p = {}) {
        QVariant id;
        if (!dm.Exec(sql, p, &error, &id)) {
            std::fprintf(stderr, "setup failed: %s\n%s\n", qPrintable(sql), qPrintable(error));
            return QVariant();
        }
        return id.isValid() ? id : QVariant(0);
    };
    // These organiser settings are the ones main later copies into the live context through
    // TOrganiser::FromSysPara.
    SysPara.EntName = QStringLiteral("华辰拍卖有限公司");
    SysPara.OrderCity = QStringLiteral("北京市");
    SysPara.OrderCitySmp = QStringLiteral("京");
    model = exec(QStringLiteral("Insert into TFaceModel (ModelName, ModelType, IncludePIC, PICLeft, PICTop, "
                                "PICWidth, PICHeight) values ('竞价显示', 5, 1, 60, 170, 400, 470)"))
                .toInt();
    if (!model)
        return false;
    // The JPEG background and the item list are written under the file names FaceModelFile gives
    // for this template's ID.
    const QByteArray background = ImageBytes(makeBackground(), "JPG");
    WriteFileAtomic(FaceModelFile::BackFileName(model), background);
    FaceModelFile::Save(FaceModelFile::ItemFileName(model), bidTemplateItems());
    std::printf("bidding template: background 1024 x 768 JPEG of %lld KB, %lld text items\n",
                (long long)background.size() / 1024, (long long)bidTemplateItems().size());
    lot.PubID = 1;
    lot.PMSort = 1;
    lot.ResCode = QStringLiteral("YS-0001");
    lot.ResName = QStringLiteral("清代青花瓷瓶");
    lot.ResType = 5;
    lot.Qty = 1;
    lot.Unit = QStringLiteral("件");
    lot.MoneyStart = 100;
    lot.MoneyStep = 1;
    lot.JJModelID = model;
    // The lot is filed under announcement 99, apart from the generated ones, and the bids timed in
    // main use the same PubID.
    lotId = exec(QStringLiteral("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, "
                                "MoneyStart, MoneyStep, MoneyLimit, MoneyUnit, SaleStu, JJModelID) "
                                "values (99, 1, 'YS-0001', '清代青花瓷瓶', 5, 0, 1, '件', 100, 1, 150, 0, 0, ?)"),
                 {model})
                .toInt();
    lot.ID = lotId;
    // This file name must match ctx.MainImage in main.
    makeLotPicture().save(root + QStringLiteral("DB/FJImage/20250301093000.JPG"), "JPG");
    return lotId > 0;
}

// The floor of the display: the same background and texts painted once into an image, with
// nothing read, filled or shown.
double paintFloor(const QImage& background, const QList<TDisplayText>& items, int runs)
{
    QImage target(1024, 768, QImage::Format_RGB32);
    QList<QFont> fonts;
    // The fonts are made once before timing, so the runs measure only the paint.
    for (const TDisplayText& t : items) {
        QFont f(t.FontName);
        // Converts points to pixels at 96 dpi, rounded to the nearest pixel: 30 gives (2880 + 36)
        // / 72 = 40, and 16 gives 1572 / 72 = 21.
        f.setPixelSize((t.FontSize * 96 + 36) / 72);
        f.setBold(t.FontBold);
        fonts << f;
    }
    BenchStats st;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        QPainter p(&target);
        p.drawImage(0, 0, background);
        for (int i = 0; i < items.size(); ++i) {
            p.setFont(fonts.at(i));
            p.setPen(FaceModelFile::ColorFromWin(items.at(i).FontColor));
            // Appending the run number makes each run draw a different string. The +1 and the
            // ascent put the baseline so that Left/Top is the text's top-left corner.
            p.drawText(QPointF(items.at(i).Left + 1, items.at(i).Top + 1 + QFontMetrics(fonts.at(i)).ascent()),
                       QStringLiteral("%1 %2").arg(items.at(i).Text).arg(r));
        }
        p.end();
        st.add(t.nsecsElapsed());
    }
    return st.percentile(50);
}

// The floor of a stored bid: one row of about a bid's size committed durably on its own.
double commitFloor(TDM& dm, int runs)
{
    QSqlDatabase db = dm.ADOLocal();
    QSqlQuery q(db);
    // The floor uses the program's own database connection, so each commit runs with the journal
    // and sync settings TDM gave it.
    q.exec(QStringLiteral("create table if not exists BenchFloor (ID integer primary key, PubID int, ResID int, "
                          "HPCode int, Price real, Total real, OcrTime text)"));
    q.prepare(QStringLiteral("insert into BenchFloor (PubID, ResID, HPCode, Price, Total, OcrTime) values (?, ?, ?, ?, ?, ?)"));
    BenchStats st;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        q.addBindValue(1);
        q.addBindValue(r);
        q.addBindValue(r % 20);
        q.addBindValue(100.0 + r);
        q.addBindValue(100.0 + r);
        q.addBindValue(QStringLiteral("2025-03-01 09:30:00"));
        // With no transaction open, each exec commits on its own; the timer also covers the
        // binding.
        q.exec();
        st.add(t.nsecsElapsed());
    }
    return st.percentile(50);
}

void printAgainst(const char* what, const BenchStats& st, const char* floorName, double floorMs)
{
    const double median = st.percentile(50);
    // A zero floor prints a ratio of 0.
    std::printf("%-*s median %8.3f ms  p99 %8.3f ms   %s %7.3f ms  ratio %6.2f\n", LabelWidth, what, median,
                st.percentile(99), floorName, floorMs, floorMs > 0 ? median / floorMs : 0.0);
}

// Spins the event loop until `done` holds after a repaint of the display, or the time runs out.
// `at` receives the clock's reading at that repaint: the event loop may go on with other windows'
// work before it returns, which the room does not wait for.
bool waitForPaint(TfrmSHowModel* d, const std::function<bool()>& done, const QElapsedTimer* clock = nullptr,
                  qint64* at = nullptr, int timeoutMs = 3000)
{
    // The repaint may already have happened before the call, so done() is checked first instead of
    // waiting for a signal that will not come.
    if (done()) {
        if (clock && at)
            *at = clock->nsecsElapsed();
        return true;
    }
    QEventLoop loop;
    bool ok = false;
    // Only the first repaint after which done() holds records the time; later emissions before the
    // loop returns are ignored through ok.
    const auto c = QObject::connect(d, &TfrmSHowModel::PaperPainted, &loop, [&] {
        if (!ok && done()) {
            if (clock && at)
                *at = clock->nsecsElapsed();
            ok = true;
            loop.quit();
        }
    });
    // If the time runs out, the loop quits with ok still false.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // The file is static so that it exists for the whole run, while the offscreen platform may
    // read it. Screen B starts at x 1280, right of screen A.
    static QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/pm-bench-screens-XXXXXX.json"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && screens.open()) {
        screens.write(R"({"screens":[{"name":"A","x":0,"y":0,"width":1280,"height":1024},)"
                      R"({"name":"B","x":1280,"y":0,"width":1024,"height":768}]})");
        screens.flush();
        // This is set before QApplication is built, because the platform is chosen there.
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toLocal8Bit());
    }
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    int factor = 1;
    int bids = 300;
    QString screenshot;
    // A bare argument is read as the factor, and anything that is not a number yields 1. --bids is
    // at least 10 and --scale at least 1.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == u"--screenshot" && i + 1 < argc)
            screenshot = QString::fromLocal8Bit(argv[++i]);
        else if (a == u"--scale" && i + 1 < argc)
            factor = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        else if (a == u"--bids" && i + 1 < argc)
            bids = std::max(10, QString::fromLocal8Bit(argv[++i]).toInt());
        else
            factor = std::max(1, a.toInt());
    }

    BenchAppDir folder({"DB", "DB/FJImage", "DB/ModelFile", "DisplayWork"});
    if (!folder.ok())
        return 1;
    TDM& dm = folder.dm();
    const QString root = folder.root();
    QElapsedTimer genClock;
    genClock.start();
    int resultsPub = 0;
    Sizes made{};
    if (!generate(dm, factor, resultsPub, made))
        return 1;
    std::printf("size factor %d: %d lots, %d bids, %d deals (generated in %.1f s)\n", factor, made.lots, made.bids,
                made.deals, genClock.elapsed() / 1000.0);
    int model = 0, lotId = 0;
    TLotInfo lot;
    if (!setUpTemplate(dm, root, model, lotId, lot) || !dm.ReadPara())
        return 1;
    std::printf("platform %s, %lld screens\n", qPrintable(QGuiApplication::platformName()),
                (long long)QGuiApplication::screens().size());

    BenchMessages messages;
    // Both floors are measured in this same run, before the display opens.
    const double paint = paintFloor(makeBackground(), bidTemplateItems(), 200);
    const double commit = commitFloor(dm, 200);

    // The display opened as the console opens it: the opening hand-off, then the window.
    if (!Handoff::WriteUpdate({}, model, lotId) || !ShowFaceModelScreen2(2)) {
        std::fprintf(stderr, "display not opened: %s\n", qPrintable(messages.joined()));
        return 1;
    }
    // The window that ShowFaceModelScreen2 opened; every wait below watches its PaperPainted
    // signal.
    TfrmSHowModel* display = TfrmSHowModel::DisplayWindow();
    const QString modelFile = root + QStringLiteral("DisplayWork/ModelID.txt");
    // The display is taken to have read a hand-off once ModelID.txt is gone. Every wait below
    // combines this test with a repaint.
    auto consumed = [&] { return !QFile::exists(modelFile); };
    if (!waitForPaint(display, consumed)) {
        std::fprintf(stderr, "first template not shown: %s\n", qPrintable(messages.joined()));
        return 1;
    }

    Handoff::TLiveContext ctx;
    ctx.Now = QDateTime::currentDateTime();
    ctx.MainImage = root + QStringLiteral("DB/FJImage/20250301093000.JPG");
    ctx.Org = Handoff::TOrganiser::FromSysPara(SysPara);
    // Fixed texts for the live context. ctx.Lot is the lot from setUpTemplate, so the start lines
    // describe that lot.
    ctx.LotCount = 5000;
    ctx.PubCode = QStringLiteral("GG-2025-018");
    ctx.PubTitle = QStringLiteral("2025年春季艺术品拍卖公告");
    ctx.MeetingName = QStringLiteral("2025春季艺术品拍卖会");
    ctx.Increment = Handoff::IncrementText(false, 1, lot.MoneyUnit);
    ctx.Lot = lot;
    // Fixed rates, passed to RefreshLines for the currency items.
    const Handoff::TRates rates{680, 88, 780};
    // The first real hand-off. Waiting for it and for PanelPIC to become visible confirms that the
    // template and its picture are on screen before any timing starts.
    if (!Handoff::WriteUpdate(Handoff::StartLines(ctx), model, lotId) || !waitForPaint(display, consumed)
        || !display->findChild<QWidget*>(QStringLiteral("PanelPIC"))->isVisible()) {
        std::fprintf(stderr, "bidding template not shown: %s\n", qPrintable(messages.joined()));
        return 1;
    }

    // Index into bidTemplateItems; it must change if that item moves.
    const int priceItem = 11;   // "[<总价>] 万元"
    BenchStats total, displayOnly, stored;
    QSqlQuery insertBid(dm.ADOLocal());
    insertBid.prepare(QStringLiteral("insert into TSaleDetailed (PubID, ResID, PMSort, DvpID, OcrOrder, HPCode, Price, "
                                     "Total, OcrTime) values (99, ?, 1, ?, ?, ?, ?, ?, ?)"));
    for (int b = 0; b < bids; ++b) {
        TBidRow bid;
        bid.ResID = lotId;
        // Bid b takes paddle 1 + b % 20 and price 101 + b, so every bid changes the price text.
        bid.HPCode = 1 + b % 20;
        bid.Price = bid.Total = 101 + b;
        // A total of 101 gives "101.0000 万元". The bid counts as shown only when item 11 holds
        // exactly this text.
        const QString expected = QString::number(bid.Total, 'f', 4) + QStringLiteral(" 万元");
        QElapsedTimer t;
        // One clock covers the whole bid: the store, the hand-off and the repaint.
        t.start();
        insertBid.addBindValue(lotId);
        insertBid.addBindValue(bid.HPCode);
        insertBid.addBindValue(b + 1);
        insertBid.addBindValue(bid.HPCode);
        insertBid.addBindValue(bid.Price);
        insertBid.addBindValue(bid.Total);
        insertBid.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
        if (!insertBid.exec()) {
            std::fprintf(stderr, "bid not stored: %s\n", qPrintable(insertBid.lastError().text()));
            return 1;
        }
        const qint64 afterStore = t.nsecsElapsed();
        if (!Handoff::WriteUpdate(Handoff::RefreshLines(ctx, bid, rates), model, lotId)) {
            std::fprintf(stderr, "hand-off not written\n");
            return 1;
        }
        const qint64 written = t.nsecsElapsed();
        qint64 end = 0;
        const bool shown = waitForPaint(
            display,
            [&] {
                return consumed() && display->Items.size() > priceItem && display->Items.at(priceItem).Text == expected;
            },
            &t, &end);
        if (!shown) {
            std::fprintf(stderr, "bid %d not shown (%s)\n", b, qPrintable(display->ItemTexts().value(priceItem)));
            return 1;
        }
        // Samples are added only after the wait, so a failed bid returns without leaving a partial
        // sample.
        stored.add(afterStore);
        // displayOnly is the repaint time minus the moment the hand-off was written; total runs
        // from the start of the store to the repaint.
        displayOnly.add(end - written);
        total.add(end);
    }

    std::printf("\n%d bids on one lot; floors: paint %.3f ms, durable commit %.3f ms\n", bids, paint, commit);
    printAgainst("display: hand-off written -> repainted", displayOnly, "paint floor", paint);
    printAgainst("bid stored (durable)", stored, "commit floor", commit);
    // This line's floor is the sum of the paint floor and the commit floor.
    printAgainst("bid stored -> display repainted", total, "paint+commit", paint + commit);

    // The results table of the announcement with 5,000 lots.
    BenchStats build, fill;
    QTableView grid;
    ResultsTable::SetupGrid(&grid);
    int rows = 0;
    // Ten rounds of Build followed by FillGrid on a grid that is never shown; rows keeps the lot
    // count from the last round.
    for (int r = 0; r < 10; ++r) {
        QElapsedTimer t;
        t.start();
        const ResultsTable::Data data = ResultsTable::Build(dm, resultsPub);
        build.add(t.nsecsElapsed());
        t.restart();
        ResultsTable::FillGrid(&grid, data);
        fill.add(t.nsecsElapsed());
        rows = data.lotCount;
    }
    // The grid as the room sees it: filled, then painted at the display's size. A model leaves
    // the cells' work to the paint, which draws only the rows in view.
    BenchStats shown;
    {
        // The data is built once, outside the timed loop, so these timings cover only filling and
        // painting.
        const ResultsTable::Data data = ResultsTable::Build(dm, resultsPub);
        QTableView view;
        ResultsTable::SetupGrid(&view);
        // At x 1280 the view lies on the second screen, which is 1024 x 768, the display's size.
        view.setGeometry(1280, 0, 1024, 768);
        view.show();
        // The first show and layout happen here, outside the timed runs.
        QCoreApplication::processEvents();
        for (int r = 0; r < 10; ++r) {
            QElapsedTimer t;
            t.start();
            ResultsTable::FillGrid(&view, data);
            // repaint() paints at once instead of scheduling a paint, so each time includes
            // drawing the rows in view.
            view.viewport()->repaint();
            shown.add(t.nsecsElapsed());
        }
    }
    std::printf("\nresults table of %d lots\n", rows);
    printAgainst("  statements (Build)", build, "commit floor", commit);
    printAgainst("  grid filled (FillGrid)", fill, "paint floor", paint);
    printAgainst("  grid filled and painted", shown, "paint floor", paint);
    // Lists any boxes recorded during the run.
    messages.report();

    if (!screenshot.isEmpty()) {
        // Pending events are handled first, so that the grab shows the last repaint.
        QCoreApplication::processEvents();
        const QImage shot = display->grab().toImage();
        if (shot.save(screenshot))
            std::printf("screenshot: %s (%dx%d)\n", qPrintable(screenshot), shot.width(), shot.height());
        else
            std::fprintf(stderr, "screenshot not written\n");
    }
    // The display is closed and its events handled before the program exits.
    display->close();
    QCoreApplication::processEvents();
    return 0;
}
