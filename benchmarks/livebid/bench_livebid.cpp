// Times the two moments the operator waits for on the live page, through the real page code, on a
// database the size of a full season: 10,000 lots in 20 announcements, 2,000 registrations and
// 200,000 stored bids.
//   (a) confirming a bid: from Enter in the price box until the hand-off files are written;
//   (b) the hammer: from the confirmation until the deal row is committed (and the display told).
// Prints the median and the 99th percentile in milliseconds. The database runs with the program's
// own durability (WAL, synchronous=FULL).
//
//   bench_livebid [bids] [hammers] [folder]
// The folder (default: a temporary one) should lie on the disk the program will run from.
// After each step the hand-off pair is removed, as the open display does within one poll;
// BENCH_NO_DISPLAY=1 leaves the files in place (no display open), BENCH_NO_AUTOCHECKPOINT=1
// switches SQLite's WAL auto-checkpoint off to see its share of the slowest commits.

#include "benchsupport.h"
#include "bidstore.h"
#include "dealfinish.h"
#include "datagrid.h"
#include "formats.h"
#include "numberedit.h"
#include "handoff.h"
#include "sharedstate.h"
#include "uDM.h"
#include "uLiveBid.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {

// Season shape: 20 announcements of 500 lots make 10,000 lots, 100 registrations each make 2,000,
// and 20 bids on every lot make the 200,000 stored bids.
constexpr int Announcements = 20;
constexpr int LotsPerAnnouncement = 500;
constexpr int RegistrationsPerAnnouncement = 100;
constexpr int BidsPerLot = 20;
// Announcements with an index below this get SaleStu=1 on their lots and one TSaleSuccess row per
// lot, so unsold lots begin with the 11th announcement.
constexpr int DoneAnnouncements = 10;   // the first half of the season is already sold

// Passed to every BenchStats::print so the labels line up in one column.
constexpr int LabelWidth = 46;

// Binds the values by position, 0 to size-1, so their order must match the ? marks of the prepared
// statement. On a failed exec it prints the driver's error and returns false, which buildSeason
// passes straight up.
bool run(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec()) {
        std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Fills the database inside one transaction and returns false at the first failed insert, before
// the commit is reached. The printed counts come from the constants, except the deal count, which
// is tallied as rows are inserted.
bool buildSeason(TDM& dm)
{
    QElapsedTimer t;
    t.start();
    QSqlDatabase db = dm.ADOLocal();
    if (!dm.BeginTrans())
        return false;
    // Each statement is prepared once and reused for every row, so the loops below only bind and
    // execute.
    QSqlQuery pub(db), buyer(db), hp(db), reg(db), regLot(db), lot(db), bid(db), deal(db), band(db), face(db);
    pub.prepare("Insert into TPubMain (PubCode, PMHName, PubTitle, SaleAddress) values (?,?,?,?)");
    buyer.prepare("Insert into TBuy (UserType, Name, Code) values (0,?,?)");
    hp.prepare("Insert into THP (HPCode) values (?)");
    reg.prepare("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, HPCode, EarnestMoney, AllPP) values (?,?,?,?,?,?,?)");
    regLot.prepare("Insert into TRegisterResDetail (MainID, ResID, PMSort) values (?,?,?)");
    lot.prepare("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, MoneyStart, MoneyStep, "
                "MoneyLimit, MoneyUnit, SaleStu, JJModelID, CJModelID, LPModelID) values (?,?,?,?,?,?,?,?,?,?,?,?,?,1,2,3)");
    bid.prepare("Insert into TSaleDetailed (PubID, PubNo, ResID, PMSort, DvpID, OcrOrder, JPTimes, HPCode, Price, Total, "
                "OcrTime, ZCR, PMZC, JDR, JDJG, PMAddress) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    deal.prepare("Insert into TSaleSuccess (BillID, PubID, PMSort, ResID, ResCode, ResTYpe, SaleType, DvpID, HpCode, Qty, "
                 "Price, Total, OcrTime, SaleYear, SaleMonth, SaleQuarter, DVPCustTotal) values "
                 "(?,?,?,?,?,?,1,?,?,1,?,?,?,?,?,?,?)");
    band.prepare("Insert into TCastRate (ResType, MarketType, MinMoney, MaxMoney, Rate, RateZR, BXCust, OtherCust) "
                 "values (?,0,?,?,?,?,?,?)");
    face.prepare("Insert into TFaceModel (ModelName, ModelType) values (?,?)");

    // Four templates, one for each ModelType from 0 to 3.
    for (int i = 0; i < 4; ++i)
        if (!run(face, {QStringLiteral("模板%1").arg(i), i}))
            return false;
    // Three commission bands for each ResType 0 to 13 (below 100, 100 to 1000, and 1000 to 1e9),
    // matching the l % 14 types given to the lots.
    for (int type = 0; type < 14; ++type) {
        if (!run(band, {type, 0, 100, 5, 3, 0.2, 0.1}) || !run(band, {type, 100, 1000, 3, 2, 0.1, 0})
            || !run(band, {type, 1000, 1000000000, 1, 1, 0.05, 0}))
            return false;
    }
    // One buyer and one THP paddle per registration, with codes 1 to 2,000, so hpCode = a * 100 +
    // r below gives each registration its own buyer.
    const int buyers = Announcements * RegistrationsPerAnnouncement;
    for (int b = 1; b <= buyers; ++b)
        if (!run(buyer, {QStringLiteral("竞买人%1").arg(b), QStringLiteral("B%1").arg(b)}) || !run(hp, {b}))
            return false;

    const QDateTime now = QDateTime::currentDateTime();
    const QString year = QString::number(now.date().year());
    const QStringList officers = {"张主持", "李主持", "王主持", "赵主持"};
    int dealSerial = 0;
    QVariant id;
    for (int a = 0; a < Announcements; ++a) {
        // The code is zero-padded to three digits, e.g. a = 0 gives "GG-001".
        const QString code = QStringLiteral("GG-%1").arg(a + 1, 3, 10, QChar(u'0'));
        if (!run(pub, {code, QStringLiteral("第%1场拍卖会").arg(a + 1), QStringLiteral("公告%1").arg(a + 1),
                       QStringLiteral("拍卖大厅")}))
            return false;
        // The new announcement's ID becomes the PubID of its lots, registrations, bids and deals.
        const int pubId = pub.lastInsertId().toInt();
        QList<int> lotIds;
        for (int l = 1; l <= LotsPerAnnouncement; ++l) {
            const bool sold = a < DoneAnnouncements;
            // MoneyStart 100, MoneyStep 10 and MoneyLimit 150 for every lot. MoneyUnit is 1 on
            // every tenth lot and 0 otherwise.
            if (!run(lot, {pubId, l, QStringLiteral("%1-%2").arg(code).arg(l), QStringLiteral("拍品%1").arg(l), l % 14, 0, 1,
                           "件", 100, 10, 150, l % 10 == 0 ? 1 : 0, sold ? 1 : 0}))
                return false;
            lotIds.append(lot.lastInsertId().toInt());
        }
        QList<int> codes;
        for (int r = 1; r <= RegistrationsPerAnnouncement; ++r) {
            const int hpCode = a * RegistrationsPerAnnouncement + r;
            codes.append(hpCode);
            // Every fifth registrant (r % 5 == 0) is not AllPP and instead gets five
            // TRegisterResDetail rows, at lot positions (r*7 + k*97) % 500; r = 5 picks positions
            // 35, 132, 229, 326 and 423.
            const bool allLots = r % 5 != 0;
            if (!run(reg, {QStringLiteral("BM%1-%2").arg(a).arg(r), hpCode, pubId, code, hpCode, 1, allLots ? 1 : 0}))
                return false;
            const int regId = reg.lastInsertId().toInt();
            if (!allLots)
                for (int k = 0; k < 5; ++k)
                    if (!run(regLot, {regId, lotIds.at((r * 7 + k * 97) % lotIds.size()), 0}))
                        return false;
        }
        // For lot l, bidder o is codes[(l*3 + o) % 100], and the total rises from 110 to 300 in
        // steps of 10 with OcrOrder o. Times go back 20 - a days, so earlier announcements hold
        // older bids.
        for (int l = 0; l < lotIds.size(); ++l) {
            for (int o = 1; o <= BidsPerLot; ++o) {
                const int hpCode = codes.at((l * 3 + o) % codes.size());
                const double total = 100 + o * 10;
                if (!run(bid, {pubId, code, lotIds.at(l), l + 1, hpCode, o, 1, hpCode, total, total,
                               DbDateTimeText(now.addSecs(-3600 * 24 * (Announcements - a))), officers.at(o % 4),
                               officers.at((o + 1) % 4), "监督人", "公证处", "拍卖大厅"}))
                    return false;
            }
            // One deal per lot of the sold announcements, with bill numbers year-0001 upward,
            // 5,000 in all. Every deal goes to the announcement's first registrant at 300.
            if (a < DoneAnnouncements) {
                ++dealSerial;
                if (!run(deal, {QStringLiteral("%1-%2").arg(year).arg(dealSerial, 4, 10, QChar(u'0')), pubId, l + 1,
                                lotIds.at(l), QStringLiteral("%1-%2").arg(code).arg(l + 1), (l + 1) % 14, codes.first(),
                                codes.first(), 300, 300, DbDateTimeText(now), year, "01", "1季", 5000}))
                    return false;
            }
        }
    }
    QString error;
    if (!dm.CommitTrans(&error)) {
        std::fprintf(stderr, "commit failed: %s\n", qPrintable(error));
        return false;
    }
    // Runs after the commit so SQLite's planner statistics reflect the full season; its result is
    // not checked.
    QSqlQuery analyze(db);
    analyze.exec("ANALYZE");
    std::printf("season built in %.1f s: %d lots, %d registrations, %d bids, %d deals\n", t.elapsed() / 1000.0,
                Announcements * LotsPerAnnouncement, Announcements * RegistrationsPerAnnouncement,
                Announcements * LotsPerAnnouncement * BidsPerLot, dealSerial);
    return true;
}

// What the audience display does within one poll: reads the pair and deletes it.
void consumeHandoff()
{
    // With BENCH_NO_DISPLAY set, the pair stays in place and later steps write over the existing
    // files.
    if (qEnvironmentVariableIsSet("BENCH_NO_DISPLAY"))
        return;
    QFile::remove(Handoff::FilePath(Handoff::ParasFile));
    QFile::remove(Handoff::FilePath(Handoff::ModelIDFile));
}

// sendEvent delivers the press and the release synchronously, so the price box's handlers finish
// before this returns. That is what lets the caller time the confirmation around a single call.
void pressEnter(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(w, &release);
}

} // namespace

int main(int argc, char** argv)
{
    // Falls back to the offscreen platform so the page can be built without a screen; it has to be
    // set before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both counts are held to at least 10; a non-numeric argument makes atoi return 0, which also
    // becomes 10.
    const int bids = argc > 1 ? std::max(10, atoi(argv[1])) : 300;
    const int hammers = argc > 2 ? std::max(10, atoi(argv[2])) : 200;

    // With a third argument, the folder is requested under it from the bench_livebid-XXXXXX
    // template; without one, an empty string is passed.
    BenchAppDir folder({"DB", "DB/FJImage", "DisplayWork"},
                    argc > 3 ? QString::fromLocal8Bit(argv[3]) + "/bench_livebid-XXXXXX" : QString());
    if (!folder.ok())
        return 1;
    TDM& dm = folder.dm();
    std::printf("program folder: %s\n", qPrintable(folder.root()));
    // Set before the season is built, so the bulk inserts also run without auto-checkpoints.
    if (qEnvironmentVariableIsSet("BENCH_NO_AUTOCHECKPOINT")) {
        QSqlQuery q(dm.ADOLocal());
        q.exec("PRAGMA wal_autocheckpoint=0");
        std::printf("WAL auto-checkpoint off\n");
    }
    // The parameters are read only after the season is committed.
    if (!buildSeason(dm) || !dm.ReadPara())
        return 1;

    BenchMessages messages;

    // The page is shown and events are processed once, so it is laid out before any timing starts.
    TLiveBidPage page;
    page.resize(1280, 800);
    page.show();
    QCoreApplication::processEvents();

    // The first PubID that still has unsold lots, which is the 11th announcement as seeded. The
    // loop alternates between it and the next one, so each call switches announcement.
    const int firstPendingPub = dm.LookupValue("Select min(PubID) from TRes where SaleStu=0").value.toInt();
    BenchStats choose, lotChange, confirm, hammer, storeOnly, handoffOnly, dealOnly, billOnly;

    // Choosing an announcement (the officer histories read the whole bid log).
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        page.ChoosePub(firstPendingPub + (i % 2));
        choose.add(t.nsecsElapsed());
        QCoreApplication::processEvents();
    }
    // The loop already ends on even i, so this makes the starting announcement explicit rather
    // than changing it.
    page.ChoosePub(firstPendingPub);

    // (a) Bids: a few lots, one bid after the other as the room calls them.
    const int bidsPerLot = 30;
    int done = 0;
    // lotRow advances after every 30 bids, so the default 300 bids use rows 0 to 9. Each lot is
    // started and its hand-off consumed before the timed bids.
    for (int lotRow = 0; done < bids; ++lotRow) {
        QElapsedTimer t;
        t.start();
        page.GridRes->setCurrentRow(lotRow);
        lotChange.add(t.nsecsElapsed());
        page.cmdStartClick();
        consumeHandoff();
        const QStringList paddles = page.AdmittedPaddles();
        for (int b = 0; b < bidsPerLot && done < bids; ++b, ++done) {
            // Paddles are taken in turn and the price is CurTopPrice + 10 with four decimals. A
            // bid counts as taken only if Bids() grows by exactly one; otherwise the collected
            // messages are printed and the run exits with 1.
            page.cmbHP->setEditText(paddles.at(b % paddles.size()));
            page.EditPrice->setText(QString::number(CurTopPrice + 10, 'f', 4));
            const int before = page.Bids().size();
            QElapsedTimer e;
            e.start();
            pressEnter(page.EditPrice);
            confirm.add(e.nsecsElapsed());
            if (page.Bids().size() != before + 1) {
                std::fprintf(stderr, "bid not taken: %s\n", qPrintable(messages.joined()));
                return 1;
            }
            consumeHandoff();
            QCoreApplication::processEvents();
        }
    }

    // (b) Hammers: each on a fresh lot with one bid.
    for (int h = 0; h < hammers; ++h) {
        // Hammers start at row 100, so the default 200 hammers use rows 100 to 299 of the 500
        // lots. Only cmdCJClick is timed; the setup bid is not.
        page.GridRes->setCurrentRow(100 + h);
        page.cmdStartClick();
        page.cmbHP->setEditText(page.AdmittedPaddles().first());
        page.EditPrice->setText(QString::number(CurTopPrice + 10, 'f', 4));
        pressEnter(page.EditPrice);
        consumeHandoff();
        QCoreApplication::processEvents();
        // The deal count before and after must differ by exactly one, or the run stops with the
        // collected messages.
        const int deals = dm.LookupValue("Select count(*) from TSaleSuccess").value.toInt();
        QElapsedTimer t;
        t.start();
        page.cmdCJClick();
        hammer.add(t.nsecsElapsed());
        if (dm.LookupValue("Select count(*) from TSaleSuccess").value.toInt() != deals + 1) {
            std::fprintf(stderr, "deal not stored: %s\n", qPrintable(messages.joined()));
            return 1;
        }
        consumeHandoff();
        QCoreApplication::processEvents();
    }

    // What the confirmation is made of: the stored row and the pair of hand-off files.
    TLotInfo lot = page.CurrentLot();
    // Stores bids straight against the current lot with Entered values 100000 + i. A failed store
    // yields a default TBidRow, so the timing loop carries on.
    for (int i = 0; i < bids; ++i) {
        TNewBid nb;
        nb.PubID = page.CurPubID();
        nb.Lot = lot;
        nb.HPCode = page.AdmittedPaddles().first().toInt();
        nb.Entered = 100000 + i;
        nb.When = QDateTime::currentDateTime();
        QElapsedTimer t;
        t.start();
        const TBidRow row = StoreBid(nb).valueOr(TBidRow());
        storeOnly.add(t.nsecsElapsed());
        // The lines are built outside the clock, so handoffOnly measures only the writing of the
        // two files.
        const QStringList lines = Handoff::RefreshLines({}, row, {});
        t.restart();
        Handoff::WriteUpdate(lines, 1, lot.ID);
        handoffOnly.add(t.nsecsElapsed());
        consumeHandoff();
    }

    // What the hammer is made of: the deal row and the lot status in one transaction.
    const int pendingFrom = dm.LookupValue("Select min(ID) from TRes where SaleStu=0 and PubID>?", {page.CurPubID()})
                                .value.toInt();
    for (int h = 0; h < hammers; ++h) {
        const TLotInfo l = ReadLot(pendingFrom + h).valueOr(std::nullopt).value_or(TLotInfo());
        TBidRow latest;
        latest.Total = latest.Price = 200;
        latest.HPCode = 1;
        DealFinish::TFinishInput in;
        in.PubID = l.PubID;
        in.Lot = l;
        in.Latest = latest;
        in.When = QDateTime::currentDateTime();
        QElapsedTimer t;
        t.start();
        // GetNewSECode is timed on its own; StoreResult is timed separately, and a failure is
        // printed without stopping the loop.
        GetNewSECode(in.When);
        billOnly.add(t.nsecsElapsed());
        t.restart();
        if (!DealFinish::StoreResult(in))
            std::fprintf(stderr, "deal row not stored\n");
        dealOnly.add(t.nsecsElapsed());
    }

    // The end-to-end figures (a) and (b) are printed first, then the parts they are broken into,
    // then any messages collected during the run.
    std::printf("\n");
    choose.print("choose announcement (histories, lots, pool)", LabelWidth);
    lotChange.print("select a lot (paddles, bids, picture)", LabelWidth);
    confirm.print("(a) confirm bid: Enter -> hand-off written", LabelWidth);
    hammer.print("(b) hammer: confirmation -> deal committed", LabelWidth);
    storeOnly.print("    part of (a): bid row stored (one commit)", LabelWidth);
    handoffOnly.print("    part of (a): Paras.txt + ModelID.txt", LabelWidth);
    dealOnly.print("    part of (b): bill number, row, status, commit", LabelWidth);
    billOnly.print("    part of (b): bill number alone", LabelWidth);
    messages.report();
    return 0;
}
