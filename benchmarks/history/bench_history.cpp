// Times the steps whose cost follows the years of data a database holds, through the real
// windows offscreen, on a database of `scale` seasons: per season 20 announcements of 500 lots
// with 20 bids each, 2,000 bidders with 2,000 registrations, 200 consignors and 5,000 deals
// spread over the season's year, each announcement's on its sale day; every lot has a picture in
// DB/FJImage, every tenth two more (scale 10: 100,000 lots, 120,000 pictures, 2,000,000 bids,
// 20,000 registrations, 50,000 deals).
//   catalogue page: open, an announcement's lots, by a consignor's name, by a lot's name;
//   lot editor: open, save, a picture added and saved;
//   results page: open (last 30 days with totals), a buyer's name, a day without results, and
//   over every season (all deals in the range): open, a buyer's name, "显示全部" and its next
//   screens as the list is scrolled, with the resident size before and after; a title click on
//   the buyer over every season, and Ctrl+End to the last row of every season;
//   registration page: open, a bidder's name, two characters of one, an announcement number;
//   buyer and consignor settlement of an announcement; a lot checked and saved;
//   deal statistics at one and two levels, with the resident size after one count and after 40,
//   and by buyer, by announcement and lot type, by consignor and year, table and chart;
//   three 2,000-row registration imports, per row; two 2,000-row lot imports with a picture a
//   row, per row, the longest wait between two progress reports and the durable writes (syncs)
//   a row; the results table window;
//   backup and restore, and the restore of a backup that holds 20,000 pictures besides;
//   "打印列表" of the results page over every season: the time until the preview shows its first
//   page, the time to print every page (into a PDF), and the resident size while the preview is
//   open and after it closed.
// Beside each figure it prints the floor measured in the same run on the same disk: one durable
// commit (WAL, synchronous=FULL) of a small row, and the figure as a number of such commits.
//
//   bench_history [--scale N] [--folder DIR] [--backup no] [--only print]
// (`--backup no` leaves out the backup and restore, which take minutes once the pictures of many
// seasons are in the folder; `--only print` times the printed list alone.)

#include "backup.h"
#include "benchsupport.h"
#include "cataloguepage.h"
#include "datagrid.h"
#include "fixedimport.h"
#include "formats.h"
#include "gridpageview.h"
#include "gridpreview.h"
#include "lotstore.h"
#include "mappedimport.h"
#include "registrationlist.h"
#include "registrationpage.h"
#include "restore.h"
#include "resultspage.h"
#include "salestats.h"
#include "settlestore.h"
#include "uDM.h"
#include "uEditARes.h"
#include "uResFJ.h"
#include "uJSQuery.h"
#include "uPMCGList.h"
#include "uSaleCount.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>
#include <atomic>
#include <dlfcn.h>

// Every fsync and fdatasync of the run, the program's and SQLite's: the durable writes the lot
// import costs a row are counted, not only timed.
static std::atomic<long long> durableWrites{0};

extern "C" int fsync(int fd)
{
    ++durableWrites;
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    ++durableWrites;
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

namespace {

constexpr int LotsPerAnnouncement = 500;
constexpr int AnnouncementsPerSeason = 20;
constexpr int RegistrationsPerSeason = 2000;
constexpr int ConsignorsPerSeason = 200;
constexpr int DealsPerSeason = 5000;
constexpr int BidsPerLot = 20;
constexpr int LabelWidth = 50;
constexpr int ExtraPicturesEveryNthLot = 10;   // every tenth lot has two more pictures

// A small JPEG picture, as a lot's photo is stored.
QByteArray pictureBytes()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(180, 140, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Runs in the child: fills the database file in one transaction. Season s is the year that ended
// s years ago; the newest season ends today.
bool buildSeasons(const QString& fileName, int seasons)
{
    QElapsedTimer t;
    t.start();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
    db.setDatabaseName(fileName);
    if (!db.open())
        return false;
    QSqlQuery q(db);
    q.exec("PRAGMA journal_mode=WAL");
    q.exec("PRAGMA synchronous=OFF");
    q.exec("BEGIN");
    QSqlQuery pub(db), party(db), lot(db), reg(db), deal(db);
    pub.prepare("Insert into TPubMain (PubCode, PMHName, PubTitle) values (?,?,?)");
    party.prepare("Insert into TBuy (UserType, Name, Code) values (?,?,?)");
    // Every lot as the lot editor can save it unchanged.
    lot.prepare("Insert into TRes (PubID, PMSort, ResCode, ResName, ProvID, ResType, Qty, Unit, MoneyStart, MoneyStep, "
                "SaleStu, JJModelID, CJModelID, LPModelID) values (?,?,?,?,?,?,1,'件',100,10,?,1,2,3)");
    for (int i = 0; i < 4; ++i)
        if (!q.exec(QStringLiteral("Insert into TFaceModel (ModelName, ModelType) values ('模板%1', %1)").arg(i)))
            return false;
    // Pictures as the lot editor stores them: named after the time they came in.
    const QString pictureFolder = QFileInfo(fileName).absolutePath() + QStringLiteral("/FJImage/");
    const QByteArray picture = pictureBytes();
    if (picture.isEmpty() || !QDir().mkpath(pictureFolder))
        return false;
    QSqlQuery fj(db);
    fj.prepare("Insert into TResFJ (MainID, FJType, FJName, FileName, AsMainMap) values (?,0,?,?,?)");
    int pictures = 0;
    QSqlQuery bid(db);
    bid.prepare("Insert into TSaleDetailed (PubID, PubNo, ResID, PMSort, DvpID, OcrOrder, JPTimes, HPCode, Price, Total, "
                "OcrTime) values (?,?,?,?,?,?,1,?,?,?,?)");
    reg.prepare("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, HPCode, EarnestMoney, RegTime) "
                "values (?,?,?,?,?,?,?)");
    deal.prepare("Insert into TSaleSuccess (BillID, PubID, PMSort, ResID, ResCode, ResTYpe, SaleType, DvpID, HpCode, Qty, "
                 "Price, Total, OcrTime, SaleYear, SaleMonth, SaleQuarter, DVPCustTotal, PRVCustTotal) "
                 "values (?,?,?,?,?,?,1,?,?,1,?,?,?,?,?,?,?,?)");
    const QDateTime now = QDateTime::currentDateTime();
    int deals = 0, regs = 0, lots = 0;
    qint64 bids = 0;
    for (int s = seasons - 1; s >= 0; --s) {
        const QDateTime seasonEnd = now.addDays(-365 * s);
        QList<int> bidders, consignors;
        for (int b = 0; b < RegistrationsPerSeason; ++b) {
            if (!BenchRun(party, {0, QStringLiteral("竞买人%1-%2").arg(s).arg(b), QStringLiteral("J%1-%2").arg(s).arg(b)}))
                return false;
            bidders.append(party.lastInsertId().toInt());
        }
        for (int c = 0; c < ConsignorsPerSeason; ++c) {
            if (!BenchRun(party, {1, QStringLiteral("委托人%1-%2").arg(s).arg(c), QStringLiteral("W%1-%2").arg(s).arg(c)}))
                return false;
            consignors.append(party.lastInsertId().toInt());
        }
        for (int a = 0; a < AnnouncementsPerSeason; ++a) {
            const QString code = QStringLiteral("GG%1-%2").arg(s).arg(a + 1, 2, 10, QChar(u'0'));
            if (!BenchRun(pub, {code, QStringLiteral("拍卖会%1").arg(code), QStringLiteral("公告%1").arg(code)}))
                return false;
            const int pubId = pub.lastInsertId().toInt();
            // The announcement's day: spread over the season's year, the newest ones in the last month.
            const QDateTime day = seasonEnd.addDays(-(AnnouncementsPerSeason - 1 - a) * 18);
            for (int r = 0; r < RegistrationsPerSeason / AnnouncementsPerSeason; ++r) {
                const int b = a * (RegistrationsPerSeason / AnnouncementsPerSeason) + r;
                ++regs;
                if (!BenchRun(reg, {QStringLiteral("BM%1-%2").arg(day.toString("yyyyMM")).arg(regs, 4, 10, QChar(u'0')),
                               bidders.at(b), pubId, code, r + 1, 1, DbDateTimeText(day.addDays(-3).addSecs(r * 60))}))
                    return false;
            }
            for (int l = 1; l <= LotsPerAnnouncement; ++l) {
                const bool sold = l <= DealsPerSeason / AnnouncementsPerSeason;
                const QString lotCode = QStringLiteral("%1-%2").arg(code).arg(l);
                if (!BenchRun(lot, {pubId, l, lotCode, QStringLiteral("拍品%1").arg(l), consignors.at((a * 7 + l) % consignors.size()),
                               l % 14, sold ? 1 : 0}))
                    return false;
                ++lots;
                const int resId = lot.lastInsertId().toInt();
                const int hp = 1 + l % 100;
                const QDateTime when = day.addSecs(l * 30);
                const int lotPictures = l % ExtraPicturesEveryNthLot == 0 ? 3 : 1;
                for (int p = 0; p < lotPictures; ++p) {
                    const QString name = FormatDateTimePattern(QStringLiteral("yyyyMMddhhnnss"), when.addSecs(-60 - p)) +
                                         QStringLiteral(".JPG");
                    if (!writeFile(pictureFolder + name, picture) ||
                        !BenchRun(fj, {resId, QStringLiteral("%1-%2.JPG").arg(lotCode).arg(p), name, p == 0 ? 1 : 0}))
                        return false;
                    ++pictures;
                }
                // Its bids, the last one by the paddle that bought it.
                for (int b = 1; b <= BidsPerLot; ++b) {
                    const int bidHp = b == BidsPerLot ? hp : 1 + (l + b * 7) % 100;
                    const int price = 100 + 10 * (b - 1);
                    if (!BenchRun(bid, {pubId, code, resId, l, bidders.at(a * 100 + bidHp - 1), b, bidHp, price, price,
                                        DbDateTimeText(when.addSecs(b - BidsPerLot))}))
                        return false;
                    ++bids;
                }
                if (!sold)
                    continue;
                ++deals;
                if (!BenchRun(deal, {QStringLiteral("%1-%2").arg(when.date().year()).arg(deals, 6, 10, QChar(u'0')), pubId, l, resId,
                                lotCode, l % 14, bidders.at(a * 100 + hp - 1), hp, 300, 300, DbDateTimeText(when),
                                QString::number(when.date().year()), when.toString("MM"),
                                QStringLiteral("%1季").arg((when.date().month() + 2) / 3), 5000, 3000}))
                    return false;
            }
        }
    }
    if (!q.exec("COMMIT"))
        return false;
    q.exec("ANALYZE");
    q.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    std::printf("database built in %.1f s: %d lots, %d pictures, %lld bids, %d registrations, %d deals\n",
                t.elapsed() / 1000.0, lots, pictures, bids, regs, deals);
    return true;
}

BenchStats timeIt(int runs, const std::function<void()>& step)
{
    BenchStats s;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        s.add(t.nsecsElapsed());
        QCoreApplication::processEvents();
    }
    return s;
}

template <typename T>
T* child(QObject& parent, const char* name)
{
    T* c = parent.findChild<T*>(QLatin1String(name));
    if (!c) {
        std::fprintf(stderr, "control %s not found\n", name);
        std::exit(1);
    }
    return c;
}

// "打印列表" of a results page whose filter holds more rows than it lists: from the click to the
// preview's first page on the screen, every page printed into `pdf`, the resident size while
// the preview is open and once it is closed.
struct ListPrintFigures {
    double firstPageMs = -1;
    double printAllMs = -1;
    int pages = 0;
    int pdfBytes = 0;
    long rssBefore = 0, rssOpen = 0, rssPrinted = 0, rssClosed = 0;
};

ListPrintFigures timeListPrint(TResultsPage& results, const QString& pdf)
{
    ListPrintFigures f;
    QCoreApplication::processEvents();
    f.rssBefore = BenchRssKiB();
    QElapsedTimer clock;
    bool done = false;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<TfrmPreview*>(QApplication::activeModalWidget());
        if (done || !preview || !preview->isVisible())
            return;
        // The first page as the user sees it: laid out, and the page view painted with it.
        auto* view = preview->findChild<GridPageView*>(QStringLiteral("GridPreviewControl"));
        if (!view || view->pageCount() == 0)
            return;
        done = true;
        watch.stop();
        view->viewport()->grab();
        f.firstPageMs = clock.nsecsElapsed() / 1e6;
        f.rssOpen = BenchRssKiB();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        printer.setOutputFileName(pdf);
        QElapsedTimer t;
        t.start();
        if (preview->PrintTo(printer))
            f.printAllMs = t.nsecsElapsed() / 1e6;
        f.pages = preview->pageCount();
        f.pdfBytes = int(QFileInfo(pdf).size());
        f.rssPrinted = BenchRssKiB();
        preview->reject();
    });
    watch.start();
    clock.start();
    results.cmdPrintClick();
    watch.stop();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.rssClosed = BenchRssKiB();
    QFile::remove(pdf);
    return f;
}

void printListFigures(const ListPrintFigures& f, int dealsInRange)
{
    std::printf("%-*s %8.1f ms\n", LabelWidth, "results page, every season, \"打印列表\": first page", f.firstPageMs);
    std::printf("%-*s %8.1f ms (%d pages, %.1f MiB of PDF)\n", LabelWidth, "    every page printed", f.printAllMs,
                f.pages, f.pdfBytes / 1048576.0);
    std::printf("%-*s %8ld KiB before, %ld KiB open, %ld KiB printed, %ld KiB closed (%+ld KiB held)\n", LabelWidth,
                "    resident size", f.rssBefore, f.rssOpen, f.rssPrinted, f.rssClosed, f.rssClosed - f.rssBefore);
    std::printf("(the printed list holds the %d deals of every season)\n", dealsInRange);
}

} // namespace

int main(int argc, char** argv)
{
    int scale = 1;
    QString folderArg, buildFile;
    bool withBackup = true;
    bool onlyPrint = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray opt = argv[i];
        const QString val = QString::fromLocal8Bit(argv[i + 1]);
        if (opt == "--scale")
            scale = std::max(1, val.toInt());
        else if (opt == "--folder")
            folderArg = val;
        else if (opt == "--build")
            buildFile = val;
        else if (opt == "--backup")
            withBackup = val != QLatin1String("no");
        else if (opt == "--only")
            onlyPrint = val == QLatin1String("print");
    }
    if (!buildFile.isEmpty()) {
        QCoreApplication app(argc, argv);
        return buildSeasons(buildFile, scale) ? 0 : 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    BenchAppDir folder({"DB", "DB/FJImage"}, folderArg.isEmpty() ? QString() : folderArg + "/bench_history-XXXXXX");
    if (!folder.ok())
        return 1;
    TDM& dm = folder.dm();
    std::printf("program folder: %s, scale %d\n", qPrintable(folder.root()), scale);
    const QString dbFile = DatabaseFileName();
    dm.Close();
    if (!BenchBuildInChild(dbFile, scale))
        return 1;
    QString error;
    if (!dm.OpenFile(dbFile, &error) || !dm.ReadPara()) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    ::sync();
    const BenchStats floor = BenchDurableCommits(folder.root() + "DB", 200);
    BenchMessages messages;
    const int newestPub = dm.LookupValue("Select max(ID) from TPubMain").value.toInt();
    const QString newestPubCode = dm.LookupValue("Select PubCode from TPubMain where ID=?", {newestPub}).value.toString();

    // Results page.
    TResultsPage results;
    results.resize(1280, 800);
    results.show();
    auto* start = child<QDateEdit>(results, "dtStart");
    auto* end = child<QDateEdit>(results, "dtEnd");
    auto* buyerBox = child<QLineEdit>(results, "EditDvpName");
    const BenchStats resultsOpen = timeIt(20, [&] { results.cmdQueryClick(); });
    buyerBox->setText(QStringLiteral("竞买人0-1"));
    const BenchStats resultsBuyer = timeIt(20, [&] { results.cmdQueryClick(); });
    buyerBox->clear();
    start->setDate(QDate::currentDate().addDays(1));
    end->setDate(QDate::currentDate().addDays(1));
    const BenchStats resultsEmptyDay = timeIt(20, [&] { results.cmdQueryClick(); });
    // Every season in the range: all the deals of the database are in it.
    start->setDate(QDate::currentDate().addDays(-365 * scale - 30));
    end->setDate(QDate::currentDate().addDays(1));
    if (onlyPrint) {
        results.cmdQueryClick();
        const ListPrintFigures printed = timeListPrint(results, folder.root() + "list.pdf");
        std::printf("\n");
        printListFigures(printed, dm.LookupValue("Select count(*) from TSaleSuccess").value.toInt());
        messages.report();
        return 0;
    }
    const BenchStats resultsAll = timeIt(20, [&] { results.cmdQueryClick(); });
    buyerBox->setText(QStringLiteral("竞买人0-1"));
    const BenchStats resultsAllBuyer = timeIt(20, [&] { results.cmdQueryClick(); });
    buyerBox->clear();
    // "显示全部": the first screen with the whole range's totals, then the next screens as the
    // list is scrolled to its end, and the resident size before and after.
    auto* showAll = child<QCheckBox>(results, "chkShowAll");
    const long rssBeforeShowAll = BenchRssKiB();
    showAll->setChecked(true);
    const BenchStats resultsAllShown = timeIt(10, [&] { results.cmdQueryClick(); });
    QScrollBar* resultsScroll = child<DataGrid>(results, "DBGridEh6")->view()->verticalScrollBar();
    // A step of the scroll bar that reaches the list's end, as the wheel or its arrow takes it.
    const BenchStats resultsAllScrolled = timeIt(20, [&] {
        resultsScroll->setValue(resultsScroll->maximum() - 1);
        resultsScroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    });
    const long rssAfterShowAll = BenchRssKiB();
    showAll->setChecked(false);

    // A title click on "竞买人" over every season: the whole range put in the buyers' order, its
    // first rows shown (the newest 500, then with "显示全部" the first screen), each click the
    // other way round.
    BenchStats resultsBuyerTitle, resultsBuyerTitleShowAll, resultsCtrlEnd;
    {
        auto* grid = child<DataGrid>(results, "DBGridEh6");
        const int buyerColumn = grid->columnIndex(QStringLiteral("DvpName"));
        const auto clickTitle = [&] { Q_EMIT grid->header()->sectionClicked(buyerColumn); };
        results.cmdQueryClick();
        resultsBuyerTitle = timeIt(10, clickTitle);
        showAll->setChecked(true);
        resultsBuyerTitleShowAll = timeIt(10, clickTitle);
        // Ctrl+End from the first screen: the rest of every season read, the last row current.
        for (int i = 0; i < 3; ++i) {
            results.cmdQueryClick();
            QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QElapsedTimer t;
            t.start();
            QCoreApplication::sendEvent(grid->view(), &ctrlEnd);
            resultsCtrlEnd.add(t.nsecsElapsed());
            QCoreApplication::processEvents();
        }
        showAll->setChecked(false);
    }
    const int dealsInRange = dm.LookupValue("Select count(*) from TSaleSuccess").value.toInt();
    results.cmdQueryClick();
    const ListPrintFigures listPrinted = timeListPrint(results, folder.root() + "list.pdf");
    results.hide();

    // Registration page.
    TRegistrationPage registrations;
    registrations.resize(1280, 800);
    registrations.show();
    const BenchStats regOpen = timeIt(20, [&] { registrations.ShowFirst(); });
    child<QLineEdit>(registrations, "EditDvpnameReg")->setText(QStringLiteral("竞买人0-1"));
    const BenchStats regBidder = timeIt(20, [&] { registrations.Button3Click(); });
    // Two characters are too few for the parties' index: every party is read for the totals.
    child<QLineEdit>(registrations, "EditDvpnameReg")->setText(QStringLiteral("0-"));
    const BenchStats regShort = timeIt(20, [&] { registrations.Button3Click(); });
    child<QLineEdit>(registrations, "EditDvpnameReg")->clear();
    child<QLineEdit>(registrations, "EditCode")->setText(newestPubCode);
    const BenchStats regPubNo = timeIt(20, [&] { registrations.Button3Click(); });
    child<QLineEdit>(registrations, "EditCode")->clear();
    TRegFilter bidderFilter;
    bidderFilter.Bidder = QStringLiteral("竞买人0-1");
    const BenchStats regBidderQuery = timeIt(20, [&] {
        if (!RegistrationList::Read(dm, bidderFilter, 500) || !RegistrationList::Totals(dm, bidderFilter))
            std::fprintf(stderr, "registrations not read\n");
    });
    registrations.hide();

    // Settlements of the newest announcement: its parties, then one party's deals.
    const auto settle = [&](SettleSide side) {
        TfrmJSQuery w(side);
        w.resize(1100, 700);
        w.show();
        return timeIt(20, [&] { w.SetPub(newestPub, newestPubCode, QString()); });
    };
    const BenchStats buyerSettle = settle(SettleSide::Buyer);
    const BenchStats consignorSettle = settle(SettleSide::Consignor);

    // The results table window of the newest announcement.
    TfrmPMCGList table;
    table.show();
    const BenchStats resultsTable = timeIt(10, [&] { table.ReadyData(); table.ReadyCountData(newestPub); });
    table.hide();

    // Catalogue page: open, then one announcement's lots.
    TCataloguePage catalogue;
    catalogue.resize(1280, 800);
    catalogue.show();
    const BenchStats catalogueOpen = timeIt(10, [&] { catalogue.ReadyPubList(); });
    const BenchStats catalogueLots = timeIt(10, [&] { catalogue.RreadyPubResList(newestPub); });
    auto* consignorBox = child<QLineEdit>(catalogue, "EditWTR");
    auto* lotBox = child<QLineEdit>(catalogue, "EditPPName");
    consignorBox->setText(QStringLiteral("委托人0-1"));
    const BenchStats catalogueConsignor = timeIt(10, [&] { catalogue.RreadyPubResList(newestPub); });
    consignorBox->clear();
    lotBox->setText(QStringLiteral("拍品1"));
    const BenchStats catalogueLot = timeIt(10, [&] { catalogue.RreadyPubResList(newestPub); });
    lotBox->clear();
    catalogue.hide();

    // The lot editor on the newest lot: opened, then saved unchanged.
    const int editedLot = dm.LookupValue("Select max(ID) from TRes").value.toInt();
    BenchStats editorOpen, editorSave;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        TfrmEditARes editor(editedLot, newestPub, newestPubCode);
        const bool read = editor.ReadyData();
        editor.show();
        QCoreApplication::processEvents();
        editorOpen.add(t.nsecsElapsed());
        t.restart();
        const bool stored = read && editor.SaveData();
        editorSave.add(t.nsecsElapsed());
        if (!stored) {
            std::fprintf(stderr, "lot editor did not save: %s\n", qPrintable(messages.joined()));
            return 1;
        }
    }

    // A picture added to a lot in the lot editor, through its picture dialog, and the lot saved.
    const QString pictureFile = folder.root() + QStringLiteral("bench-picture.jpg");
    if (!writeFile(pictureFile, pictureBytes()))
        return 1;
    BenchStats editorPicture;
    for (int i = 0; i < 20; ++i) {
        TfrmEditARes editor(editedLot - 1 - i, newestPub, newestPubCode);
        if (!editor.ReadyData())
            return 1;
        editor.show();
        QCoreApplication::processEvents();
        editor.EditPicture = [&](int id, QString& name, QString& file, bool& main, TAttachmentStore& files, QWidget* owner,
                                 bool readOnly) {
            TfrmResFJ dlg(id, name, file, main, files, readOnly, owner);
            dlg.ReadyData();
            if (!dlg.ChoosePicture(pictureFile))
                return false;
            dlg.cmdOKClick();
            if (!dlg.Confirmed())
                return false;
            name = dlg.FJName();
            file = dlg.FileName();
            main = dlg.AsMainMap();
            return true;
        };
        QElapsedTimer t;
        t.start();
        editor.cmdAddFJClick();
        const bool stored = editor.SaveData();
        editorPicture.add(t.nsecsElapsed());
        if (!stored) {
            std::fprintf(stderr, "lot editor did not save the picture: %s\n", qPrintable(messages.joined()));
            return 1;
        }
    }

    // A lot checked and saved again.
    const int lotId = dm.LookupValue("Select max(ID) from TRes").value.toInt();
    const BenchStats lotSave = timeIt(50, [&] {
        const Result<TLotRecord> lot = LotStore::Read(dm, lotId);
        if (!lot || !CheckLot(dm, *lot, {}) || !LotStore::Save(dm, *lot, {}, {}, {}))
            std::fprintf(stderr, "lot not saved\n");
    });

    // Deal statistics with the chart page shown.
    TfrmSaleCount stats;
    stats.resize(870, 524);
    stats.show();
    child<QTabWidget>(stats, "PageControl1")->setCurrentIndex(1);
    auto* second = child<QRadioButton>(stats, "sbLevel2_2");   // by year
    auto* none = child<QRadioButton>(stats, "sbLevel2_1");
    child<QRadioButton>(stats, "sbLevel1_2")->click();   // lot type
    none->click();
    stats.Count();
    QCoreApplication::processEvents();
    const long rssOne = BenchRssKiB();
    BenchStats statsOne, statsTwo;
    for (int i = 0; i < 20; ++i) {
        none->click();
        statsOne.ms.append(timeIt(1, [&] { stats.Count(); }).ms);
        second->click();
        statsTwo.ms.append(timeIt(1, [&] { stats.Count(); }).ms);
    }
    const long rssForty = BenchRssKiB();
    const BenchStats statsQuery = timeIt(20, [&] { SaleStats::Count(dm, 2, 1); });
    const BenchStats statsQueryTwo = timeIt(20, [&] { SaleStats::Count(dm, 2, 2); });
    // The levels that group by a name, on the table page and on the chart page.
    struct TLevels {
        int first, second;
        const char* table;
        const char* chart;
        const char* statement;
        BenchStats tableStats, chartStats, statementStats;
    };
    TLevels namedLevels[] = {
        {3, 1, "statistics by buyer, table", "statistics by buyer, chart", "    part: the statement alone"},
        {4, 4, "statistics by announcement x lot type, table", "statistics by announcement x lot type, chart",
         "    part: the statement alone"},
        {5, 2, "statistics by consignor x year, table", "statistics by consignor x year, chart",
         "    part: the statement alone"},
    };
    for (TLevels& l : namedLevels) {
        child<QRadioButton>(stats, qPrintable(QStringLiteral("sbLevel1_%1").arg(l.first)))->click();
        child<QRadioButton>(stats, qPrintable(QStringLiteral("sbLevel2_%1").arg(l.second)))->click();
        child<QTabWidget>(stats, "PageControl1")->setCurrentIndex(0);
        l.tableStats = timeIt(10, [&] { stats.Count(); });
        child<QTabWidget>(stats, "PageControl1")->setCurrentIndex(1);
        l.chartStats = timeIt(10, [&] { stats.Count(); });
        l.statementStats = timeIt(10, [&] { SaleStats::Count(dm, l.first, l.second); });
    }
    stats.hide();

    // A 2,000-row registration import into each of the three newest announcements, per row.
    BenchStats importRow, importCpu;
    int importedRows = 0;
    const auto cpuNs = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    };
    for (int i = 0; i < 3; ++i) {
        const QString pubCode = dm.LookupValue("Select PubCode from TPubMain where ID=?", {newestPub - i}).value.toString();
        TSheet sheet;
        sheet.columns = QStringList{"竞买人名称", "公告号", "竞价号牌", "缴纳保证金_万", "报名编号"};
        for (int r = 0; r < 2000; ++r) {
            sheet.rows.append({QStringLiteral("竞买人0-%1").arg(r), pubCode, QString::number(5000 + r), "1", ""});
            sheet.types.append(QList<TCellType>(5, TCellType::Text));
        }
        TImportLog log;
        QElapsedTimer importTimer;
        importTimer.start();
        const qint64 cpuStart = cpuNs();
        const auto imported = FixedImport::ImportRegistrations(dm, sheet, QDateTime::currentDateTime(), log);
        importRow.add(importTimer.nsecsElapsed() / 2000);
        importCpu.add((cpuNs() - cpuStart) / 2000);
        if (!imported) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(imported.error()));
            return 1;
        }
        importedRows += imported->stored;
    }

    // Two 2,000-row lot imports with a picture a row, into the two newest announcements, as the
    // import window runs them: the window's events handled at each progress report. Per row, and
    // the longest the window waited between two reports.
    BenchStats lotImportRow, lotImportTotal;
    double lotImportLongestWait = 0;
    long long lotImportWrites = 0, lotImportRows = 0;
    const QString importFolder = folder.root() + QStringLiteral("import-pictures");
    for (int i = 0; i < 2; ++i) {
        QDir(importFolder).removeRecursively();
        if (!QDir().mkpath(importFolder))
            return 1;
        TSheet sheet;
        sheet.columns = QStringList{"拍品编号", "拍品名称", "委托人", "竞价方式", "竞价单位", "拍品数量",
                                    "拍品单位", "起拍价", "增价幅度", "保证金", "保留价"};
        const QByteArray picture = pictureBytes();
        for (int r = 0; r < 2000; ++r) {
            const QString code = QStringLiteral("IMP%1-%2").arg(i).arg(r, 4, 10, QChar(u'0'));
            sheet.rows.append({code, QStringLiteral("导入拍品%1").arg(r), QStringLiteral("委托人0-%1").arg(r % 200),
                               "总价", "元", "1", "件", "1000", "100", "0", "0"});
            sheet.types.append(QList<TCellType>(sheet.columns.size(), TCellType::Text));
            if (!writeFile(importFolder + QLatin1Char('/') + code + QStringLiteral(".JPG"), picture))
                return 1;
        }
        TLotImportSettings settings;
        settings.pubId = newestPub - i;
        settings.resType = 5;
        settings.biddingModel = 1;
        settings.dealModel = 2;
        settings.noSaleModel = 3;
        settings.fields = LotMapRows();
        AutoMap(settings.fields, sheet);
        settings.pictureFolder = importFolder;
        settings.pictures = LotImport::PictureNames(importFolder);
        settings.stamp = QDateTime::currentDateTime();
        TImportLog log;
        int stored = 0;
        QElapsedTimer total, sinceReport, row;
        total.start();
        sinceReport.start();
        row.start();
        int lastDone = -1;
        const long long writesBefore = durableWrites;
        const Status imported = LotImport::Run(dm, sheet, settings, log, &stored, [&](int done, int) {
            lotImportLongestWait = std::max(lotImportLongestWait, sinceReport.nsecsElapsed() / 1e6);
            if (done != lastDone) {
                if (lastDone >= 0)
                    lotImportRow.add(row.nsecsElapsed());
                row.restart();
                lastDone = done;
            }
            QCoreApplication::processEvents();
            sinceReport.restart();
            return true;
        });
        lotImportTotal.add(total.nsecsElapsed());
        lotImportWrites += durableWrites - writesBefore;
        lotImportRows += stored;
        if (!imported || stored != 2000) {
            std::fprintf(stderr, "lot import: %s, %d rows stored; %s\n", qPrintable(imported ? QString() : imported.error()),
                         stored, qPrintable(log.lines().mid(0, 3).join(u' ')));
            return 1;
        }
    }
    QDir(importFolder).removeRecursively();

    // Backup of the data folder and its restore, once each (the restore ends with the database
    // opened again, as the program does).
    const QString archive = folder.root() + "bench.Pmbk";
    BenchStats backup, restore;
    if (withBackup) {
        QElapsedTimer t;
        t.start();
        const Status written = Backup::WriteArchive(folder.root() + "DB", archive, &dm);
        backup.add(t.nsecsElapsed());
        if (!written) {
            std::fprintf(stderr, "backup: %s\n", qPrintable(written.error()));
            return 1;
        }
        t.restart();
        const Status restored = Restore::RestoreArchive(archive, folder.root(), [&] { dm.Close(); });
        if (!restored || !dm.OpenFile(dbFile, &error)) {
            std::fprintf(stderr, "restore: %s %s\n", qPrintable(restored ? QString() : restored.error()), qPrintable(error));
            return 1;
        }
        restore.add(t.nsecsElapsed());
    }

    // The same data with 20,000 small pictures: the restore's cost per entry (writing, and
    // making it last on the disk) beside the database's.
    BenchStats restoreMany;
    if (withBackup) {
        const QString pictures = folder.root() + "DB/FJImage/many";
        QDir().mkpath(pictures);
        QByteArray picture(2048, Qt::Uninitialized);
        for (int i = 0; i < 20000; ++i) {
            for (qsizetype b = 0; b < picture.size(); ++b)
                picture[b] = char((i * 131 + b * 7) & 0xff);
            QFile f(QStringLiteral("%1/%2.jpg").arg(pictures).arg(i));
            if (!f.open(QIODevice::WriteOnly) || f.write(picture) != picture.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
                return 1;
            }
        }
        const QString manyArchive = folder.root() + "bench-pictures.Pmbk";
        const Status written = Backup::WriteArchive(folder.root() + "DB", manyArchive, &dm);
        if (!written) {
            std::fprintf(stderr, "backup: %s\n", qPrintable(written.error()));
            return 1;
        }
        QDir(pictures).removeRecursively();
        QElapsedTimer t;
        t.start();
        const Status restored = Restore::RestoreArchive(manyArchive, folder.root(), [&] { dm.Close(); });
        if (!restored || !dm.OpenFile(dbFile, &error)) {
            std::fprintf(stderr, "restore: %s %s\n", qPrintable(restored ? QString() : restored.error()), qPrintable(error));
            return 1;
        }
        restoreMany.add(t.nsecsElapsed());
        if (QDir(pictures).entryList(QDir::Files).size() != 20000) {
            std::fprintf(stderr, "restore: the pictures did not come back\n");
            return 1;
        }
    }

    std::printf("\n");
    floor.print("floor: one durable commit of a small row", LabelWidth);
    BenchPrintAgainst(catalogueOpen, "catalogue page, open", LabelWidth, floor);
    BenchPrintAgainst(catalogueLots, "catalogue page, an announcement's lots", LabelWidth, floor);
    BenchPrintAgainst(catalogueConsignor, "catalogue page, a consignor's name", LabelWidth, floor);
    BenchPrintAgainst(catalogueLot, "catalogue page, a lot's name or code", LabelWidth, floor);
    BenchPrintAgainst(editorOpen, "lot editor, open", LabelWidth, floor);
    BenchPrintAgainst(editorSave, "lot editor, save", LabelWidth, floor);
    BenchPrintAgainst(editorPicture, "lot editor, a picture added and saved", LabelWidth, floor);
    BenchPrintAgainst(resultsOpen, "results page, open (30 days, totals)", LabelWidth, floor);
    BenchPrintAgainst(resultsBuyer, "results page, a buyer's name", LabelWidth, floor);
    BenchPrintAgainst(resultsEmptyDay, "results page, a day without results", LabelWidth, floor);
    BenchPrintAgainst(resultsAll, "results page, every season (newest 500, totals)", LabelWidth, floor);
    BenchPrintAgainst(resultsAllBuyer, "results page, every season, a buyer's name", LabelWidth, floor);
    BenchPrintAgainst(resultsAllShown, "results page, every season, \"show all\"", LabelWidth, floor);
    BenchPrintAgainst(resultsAllScrolled, "    the next screen as the list is scrolled", LabelWidth, floor);
    BenchPrintAgainst(resultsBuyerTitle, "results page, every season, title click on buyer", LabelWidth, floor);
    BenchPrintAgainst(resultsBuyerTitleShowAll, "    the same with \"show all\"", LabelWidth, floor);
    BenchPrintAgainst(resultsCtrlEnd, "results page, every season, Ctrl+End (\"show all\")", LabelWidth, floor);
    BenchPrintAgainst(regOpen, "registration page, open", LabelWidth, floor);
    BenchPrintAgainst(regBidder, "registration page, a bidder's name", LabelWidth, floor);
    BenchPrintAgainst(regBidderQuery, "    part: the statements alone", LabelWidth, floor);
    BenchPrintAgainst(regShort, "registration page, two characters of a name", LabelWidth, floor);
    BenchPrintAgainst(regPubNo, "registration page, an announcement number", LabelWidth, floor);
    BenchPrintAgainst(buyerSettle, "buyer settlement (parties, one's deals)", LabelWidth, floor);
    BenchPrintAgainst(consignorSettle, "consignor settlement (parties, one's deals)", LabelWidth, floor);
    BenchPrintAgainst(resultsTable, "results table window, newest announcement", LabelWidth, floor);
    BenchPrintAgainst(lotSave, "lot read, checked and saved", LabelWidth, floor);
    BenchPrintAgainst(statsOne, "statistics, one level (chart shown)", LabelWidth, floor);
    BenchPrintAgainst(statsQuery, "    part: the statement alone", LabelWidth, floor);
    BenchPrintAgainst(statsTwo, "statistics, two levels (chart shown)", LabelWidth, floor);
    BenchPrintAgainst(statsQueryTwo, "    part: the statement alone", LabelWidth, floor);
    for (const TLevels& l : namedLevels) {
        BenchPrintAgainst(l.tableStats, l.table, LabelWidth, floor);
        BenchPrintAgainst(l.chartStats, l.chart, LabelWidth, floor);
        BenchPrintAgainst(l.statementStats, l.statement, LabelWidth, floor);
    }
    BenchPrintAgainst(importRow, "registration import, per row of 2,000 (3 imports)", LabelWidth, floor);
    BenchPrintAgainst(importCpu, "    part: processor time, without the disk's", LabelWidth, floor);
    BenchPrintAgainst(lotImportRow, "lot import with pictures, per row (2 x 2,000)", LabelWidth, floor);
    lotImportTotal.print("    the whole import", LabelWidth);
    std::printf("%-*s %8.1f ms\n", LabelWidth, "    longest wait between progress reports", lotImportLongestWait);
    std::printf("%-*s %8.2f (picture, its folder, the commit)\n", LabelWidth, "    durable writes a row",
                lotImportRows > 0 ? double(lotImportWrites) / double(lotImportRows) : 0.0);
    if (withBackup) {
        BenchPrintAgainst(backup, "backup of the data folder", LabelWidth, floor);
        BenchPrintAgainst(restore, "restore of that backup, database opened again", LabelWidth, floor);
        BenchPrintAgainst(restoreMany, "restore of it with 20,000 pictures besides", LabelWidth, floor);
    }
    printListFigures(listPrinted, dealsInRange);
    std::printf("(the imports stored %d of their 6,000 rows; the others were registered already)\n", importedRows);
    std::printf("(\"show all\" of every season: resident size %ld KiB before, %ld KiB after 10 loads and 20 screens)\n",
                rssBeforeShowAll, rssAfterShowAll);
    std::printf("(every season's range holds %d deals; DB/FJImage holds %d files)\n", dealsInRange,
                int(QDir(folder.root() + "DB/FJImage").entryList(QDir::Files).size()));
    std::printf("\nresident size after one count %ld KiB, after 41 counts %ld KiB (%+.1f %%)\n", rssOne, rssForty,
                rssOne > 0 ? 100.0 * (rssForty - rssOne) / rssOne : 0.0);
    std::printf("database %.0f MiB\n", (QFileInfo(dbFile).size() + QFileInfo(dbFile + "-wal").size()) / 1048576.0);
    messages.report();
    return 0;
}
