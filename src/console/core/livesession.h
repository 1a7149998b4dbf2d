#pragma once
// The live session behind the live-bidding page: the announcement, its current lot with the bids
// and the admitted paddles, the paddle pool, the exchange rates, and the state of the bid road
// (paddle and price boxes, the proposed next price, the increment, 2-5-8 stepping and its digit,
// whether the bidding runs). The page copies its boxes in before an action and shows the
// session's state afterwards; every rule of the road lives here, so it runs without a window.
//
// `CurTopPrice`, `CurLotMainImage` stay the program's shared state; the session sets them.

#include "bidstore.h"
#include "dealfinish.h"
#include "handoff.h"
#include "livestore.h"
#include "result.h"
#include "rowset.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The texts of the officer and venue boxes; stored with every bid as typed.
struct TOfficers {
    QString ZCR, PMZC, JDR, JDJG, PMAddress;
    // Each of the four officers has some text. Texts are taken as typed: one of blanks counts.
    bool Complete() const { return !ZCR.isEmpty() && !PMZC.isEmpty() && !JDR.isEmpty() && !JDJG.isEmpty(); }
};

class TLiveSession {
public:
    // Why the bidding on the current lot cannot start; None when it can.
    enum class StartRefusal { None, NoPub, NoLots, NotStartable, QtyMissing, NeedOfficers };
    // What the check of a bid found, in the order the checks run.
    enum class BidCheck { Ok, NoLot, NotAdmitted, NotInPool, PriceNotAbove };

    // ---- Announcement
    // Makes an announcement the session's one. Fails (nothing changes) when it cannot be read.
    Status ChoosePub(int pubId);
    // The lots of the announcement in sale order; also counts them for the status line and the
    // display. A failure keeps the count of the last read (none for a newly chosen announcement).
    Result<TRowSet> ReadLots();
    // The exchange rates, read when an announcement is chosen.
    void ReadRates();
    int PubID() const { return m_pub.ID; }
    const TPubHeader& Pub() const { return m_pub; }
    int LotCount() const { return m_lotCount; }
    const Handoff::TRates& Rates() const { return m_rates; }

    // ---- Lot
    // Prepares the page for one lot: reads it, its admitted paddles, its bids and its main
    // picture; the bidding stops. A lot that cannot be read leaves no lot at all.
    Status PrepareLot(int lotId);
    void ClearLot();
    // Reads the lot's bids again; the top price follows the latest one (kept without bids).
    void ReadBids();
    const TLotInfo& Lot() const { return m_lot; }
    const QList<TBidRow>& Bids() const { return m_bids; }
    std::optional<TBidRow> LatestBid() const;
    const QStringList& Admitted() const { return m_admitted; }
    // Side of the square paddle grid: the smallest n with n * n at least the admitted paddles.
    int GridSide() const;
    // The status line of a prepared lot.
    QString StatusLine() const;
    // The start button's caption for the lot's status: "启动交易", "已交易完成" or "已撤消拍卖".
    QString StartCaption() const;
    bool CanStartLot() const { return m_lot.IsValid() && m_lot.SaleStu == 0 && !Started; }
    bool CanReopen() const { return m_lot.IsValid() && m_lot.SaleStu == 2; }
    bool CanChangeStartPrice() const { return m_lot.IsValid() && m_lot.SaleStu == 0; }
    bool InYuan() const { return m_lot.InYuan(); }

    // ---- Bid road: the boxes as the page shows them
    TOfficers Officers;
    QString Paddle;            // paddle box
    QString PriceText;         // price box
    QString NextText;          // proposed next price
    QString StepText;          // increment box
    QString MoneyStartText;    // the lot's start price in the display unit
    bool Use2580 = true;
    int Unit = 0;              // stepping digit, index into PriceStep::UnitNames()
    bool Started = false;      // the bidding panel is shown
    bool CorrectionsShown = false;
    bool PricePrefilled = false;
    bool CanHammer() const { return Started && !m_bids.isEmpty(); }
    bool CanPass() const { return Started; }

    StartRefusal CheckStart(bool officersRequired) const;
    // Starts the bidding: the stepping digit suits the start price, and the price box takes the
    // start price, or the next price above the standing bid when the lot already has bids.
    void Start();
    // A paddle picked in the grid: the first pick since the last bid also fills the price box
    // with the proposed next price.
    void PickPaddle(const QString& code);
    // The checks of a bid as the boxes hold it; `jjhpNoReg` lets pool paddles without a
    // registration bid.
    BidCheck CheckBid(bool jjhpNoReg) const;
    // The paddle part of the checks alone. The pool is asked at each check, so a paddle added
    // to the pool during the sale can bid at once.
    BidCheck CheckPaddle(bool jjhpNoReg) const;
    // Stores the bid the boxes hold (checked before) and moves the road on: top price, next
    // price, empty price box. A failed store changes nothing.
    Result<TBidRow> ConfirmBid(const QDateTime& when);
    // Removes the latest bid; the top price falls back to the bid before it or the start price.
    // The road moves back even when the delete failed (the list is read again then).
    Status DeleteLatest();
    // Gives the latest bid the paddle of the paddle box.
    Status ChangeLatestPaddle();
    // After the bid-row editor saved the latest bid: the top price and the next price follow it.
    void LatestEdited(const TBidRow& edited);

    // "+", "-" and "减价" on the price box. `Cut` returns false when nothing may change.
    void Raise();
    void Lower();
    bool Cut();
    // The price box as a number in the display unit.
    double PriceValue() const;

    // ---- Finishing
    // The latest bid's total is below the lot's reserve (a sale then needs the operator's yes).
    bool BelowReserve() const;
    // Stores the result row and the lot's status; the bidding panel closes.
    Result<DealFinish::TSaleResult> Finish(DealFinish::Kind kind, int serverCustStyle, double defaultTLCust,
                                           const QDateTime& when, DealFinish::Failure* failure = nullptr);
    // The lot's status after a finish, for its row in the list.
    Result<TRowSet> LotRow() const;
    Status Reopen();
    Status ChangeStartPrice(double moneyStart);

    // ---- Display hand-off. Each writes one update; the meeting name is read from the
    // announcement at every write, so a name changed meanwhile shows at once.
    Handoff::TLiveContext Context(const QDateTime& now) const;
    Status SendStart();
    Status SendRefresh();
    Status SendPriceCut(double newPrice);
    Status SendHammer(const TBidRow& sold);
    Status SendNoSale();
    Status SendOpening();
    Status SendResultsSummary();

private:
    double topFromLatest() const;
    double value(const QString& text) const;
    QString formatForUnit(double displayValue) const;

    TPubHeader m_pub;
    int m_lotCount = 0;
    TLotInfo m_lot;
    QList<TBidRow> m_bids;       // newest first
    QStringList m_admitted;      // in grid order
    Handoff::TRates m_rates;
    std::optional<double> m_lastBuyerFee;   // of the result row stored last
};
