/*
 * Holds the state of one live sale between the page and the store. ChoosePub and ReadLots fix the
 * announcement and its lot count. PrepareLot loads one lot with its admitted paddles, bids and
 * picture. The bid road then runs through Start, the paddle and price edits, CheckBid and
 * ConfirmBid, and ends in Finish. Bids are kept newest first, and CurTopPrice and NextText are
 * worked out again from the head of that list whenever a bid is stored, deleted or edited. The
 * Send methods build display updates from Context and write them with the template the lot names
 * for that moment.
 */
#include "livesession.h"

#include "apppaths.h"
#include "exchangerates.h"
#include "formats.h"
#include "pricestep.h"
#include "sharedroutines.h"
#include "sharedstate.h"

#include <QtDebug>

namespace {
const QString startCaption = QStringLiteral("启动交易");
}

// ---------------------------------------------------------------------------------------------
// Announcement

Status TLiveSession::ChoosePub(int pubId)
{
    const Result<TPubHeader> pub = LiveStore::ReadPub(pubId);
    if (!pub)
        return Fail(pub.error());
    // The lot count is reset so that the status line and the display do not show the previous
    // announcement's count until ReadLots succeeds.
    m_pub = *pub;
    m_lotCount = 0;
    // The venue box is seeded from the announcement's sale address each time an announcement is
    // chosen.
    Officers.PMAddress = m_pub.SaleAddress;
    return {};
}

Result<TRowSet> TLiveSession::ReadLots()
{
    Result<TRowSet> rows = LiveStore::LotList(m_pub.ID);
    if (rows)
        m_lotCount = int(rows->rows.size());
    return rows;
}

void TLiveSession::ReadRates()
{
    // Rates that cannot be read count as 100, as a stored 0 does, so no total divides by zero.
    m_rates = Handoff::TRates();
    const Result<std::optional<TExchangeRates>> rates = ExchangeRates::Read();
    if (!rates) {
        qWarning() << "live session: exchange rates not read:" << rates.error();
        return;
    }
    // An absent rates record is not an error: the defaults set above stay in place.
    if (!rates->has_value())
        return;
    m_rates.USD = Handoff::TRates::Usable((*rates)->USD);
    m_rates.HKD = Handoff::TRates::Usable((*rates)->HKD);
    m_rates.EUR = Handoff::TRates::Usable((*rates)->EUR);
}

// ---------------------------------------------------------------------------------------------
// Lot

void TLiveSession::ClearLot()
{
    m_lot = TLotInfo();
    m_bids.clear();
    m_admitted.clear();
    CurTopPrice = 0;
    CurLotMainImage.clear();
    Paddle.clear();
    PriceText.clear();
    NextText.clear();
    StepText.clear();
    MoneyStartText.clear();
    Started = false;
    CorrectionsShown = false;
    PricePrefilled = false;
}

Status TLiveSession::PrepareLot(int lotId)
{
    const Result<std::optional<TLotInfo>> read = ReadLot(lotId);
    // A missing row (an empty optional) and a failed read are both handled here, but only the
    // failed read carries the store's own error text.
    if (!read || !read->has_value()) {
        // Never leave the previous lot in place behind another row of the list.
        ClearLot();
        return Fail(read ? QStringLiteral("lot %1 not found").arg(lotId) : read.error());
    }
    m_lot = **read;
    // Only the bidding flags are reset here. The text boxes and lists are all set again below.
    Started = false;
    CorrectionsShown = false;

    const TLotInfo& lot = m_lot;
    // For a lot priced in yuan the stored amounts are multiplied by 10000. For example, MoneyStart
    // 5 and MoneyStep 0.5 give NextText for 55000, StepText "5000.00" and MoneyStartText
    // "50000.0000".
    if (lot.InYuan()) {
        NextText = formatForUnit((lot.MoneyStart + lot.MoneyStep) * 10000.0);
        StepText = FormatFloat(QStringLiteral("0.00"), lot.MoneyStep * 10000.0);
        MoneyStartText = FormatFloat(QStringLiteral("0.0000"), lot.MoneyStart * 10000.0);
    } else {
        NextText = formatForUnit(lot.MoneyStart + lot.MoneyStep);
        StepText = FormatFloat(QStringLiteral("0.00"), lot.MoneyStep);
        MoneyStartText = FormatFloat(QStringLiteral("0.0000"), lot.MoneyStart);
    }
    PriceText.clear();

    const Result<QStringList> admitted = LiveStore::AdmittedPaddles(m_pub.ID, lotId);
    if (admitted) {
        m_admitted = *admitted;
    } else {
        qWarning() << "live session: admitted paddles not read:" << admitted.error();
        m_admitted.clear();
    }
    // The paddle box starts on the first admitted paddle in grid order, or empty when none is
    // admitted.
    Paddle = m_admitted.isEmpty() ? QString() : m_admitted.first();

    // A bid list that cannot be read leaves no bid at all: never the previous lot's latest bid,
    // which a hammer on this lot would otherwise knock down.
    m_bids.clear();
    CurTopPrice = 0;
    ReadBids();

    CurLotMainImage.clear();
    const Result<QString> picture = LiveStore::MainPictureFile(lotId);
    if (picture && !picture->isEmpty()) {
        // When PathInFolder returns an empty path the lot shows no main image. A lot with no
        // picture row gives an empty name and no warning.
        const QString path = PathInFolder(AppFile(QStringLiteral("DB/FJImage")), *picture);
        if (!path.isEmpty())
            CurLotMainImage = path;
    } else if (!picture) {
        qWarning() << "live session: main picture not read:" << picture.error();
    }
    PricePrefilled = false;
    return {};
}

void TLiveSession::ReadBids()
{
    // With no valid lot nothing is read. On a failed read the current list is kept, and PrepareLot
    // has already emptied it by then.
    if (!m_lot.IsValid())
        return;
    const Result<QList<TBidRow>> bids = LoadBids(m_pub.ID, m_lot.ID);
    if (!bids) {
        qWarning() << "live session: bids not read:" << bids.error();
        return;
    }
    m_bids = *bids;
    if (!m_bids.isEmpty())
        CurTopPrice = topFromLatest();
}

std::optional<TBidRow> TLiveSession::LatestBid() const
{
    // m_bids is kept newest first, so the head of the list is the latest bid.
    if (m_bids.isEmpty())
        return std::nullopt;
    return m_bids.first();
}

int TLiveSession::GridSide() const
{
    // Ten admitted paddles give 4, because 3 * 3 = 9 is below 10 and 4 * 4 = 16 is not. Zero or
    // one paddle gives 1.
    int n = 1;
    while (n * n < m_admitted.size())
        ++n;
    return n;
}

QString TLiveSession::StatusLine() const
{
    return QStringLiteral("该宗交易将对编号为 [") + m_pub.PubCode + QStringLiteral("] 共 ") + QString::number(m_lotCount) +
           QStringLiteral(" 宗拍品进行拍卖");
}

QString TLiveSession::StartCaption() const
{
    if (!m_lot.IsValid())
        return startCaption;
    // A SaleStu of 3 reads as withdrawn. Any value other than 0 or 3 reads as completed, and a
    // missing lot keeps the start caption.
    switch (m_lot.SaleStu) {
    case 0:
        return startCaption;
    case 3:
        return QStringLiteral("已撤消拍卖");
    default:
        return QStringLiteral("已交易完成");
    }
}

// ---------------------------------------------------------------------------------------------
// Bid road

TLiveSession::StartRefusal TLiveSession::CheckStart(bool officersRequired) const
{
    // The checks run in this order, and only the first refusal found is reported.
    if (m_pub.ID < 0)
        return StartRefusal::NoPub;
    if (m_lotCount == 0)
        return StartRefusal::NoLots;
    if (!CanStartLot())
        return StartRefusal::NotStartable;
    if (m_lot.QtyMissingForTotalBids())
        return StartRefusal::QtyMissing;
    if (officersRequired && !Officers.Complete())
        return StartRefusal::NeedOfficers;
    return StartRefusal::None;
}

void TLiveSession::Start()
{
    const double start = m_lot.ToDisplay(m_lot.MoneyStart);
    // The stepping digit is picked from the start price in the display unit, even when standing
    // bids put the price higher.
    Unit = PriceStep::New2580Unit(start);
    if (m_bids.isEmpty()) {
        PriceText = formatForUnit(start);
    } else {
        // The lot was taken up before (the program was closed mid-lot, or another lot was
        // called up meanwhile): its standing bid would refuse the start price, so the box
        // proposes the price that follows that bid, as after a bid.
        NextText = formatForUnit(PriceStep::Raised(CurTopPrice, value(StepText), Use2580, Unit));
        PriceText = NextText;
    }
    Started = true;
    PricePrefilled = false;
}

void TLiveSession::PickPaddle(const QString& code)
{
    // An empty code is ignored and leaves the paddle box as it was.
    if (code.isEmpty())
        return;
    Paddle = code;
    // Only the first pick after a bid or a start overwrites the price box. Later picks keep
    // whatever price was typed.
    if (!PricePrefilled) {
        PricePrefilled = true;
        PriceText = NextText;
    }
}

TLiveSession::BidCheck TLiveSession::CheckPaddle(bool jjhpNoReg) const
{
    const QString paddle = Paddle.trimmed();
    // With jjhpNoReg the admitted list is skipped, and the pool check below decides alone.
    if (!jjhpNoReg && !m_admitted.contains(paddle))
        return BidCheck::NotAdmitted;
    // Only the plain decimal text of a code is that paddle: "012" or "12 " typed is not 12.
    bool isNumber = false;
    const int code = paddle.toInt(&isNumber);
    // The number is written back and compared to the text: "012" parses to 12, but "12" differs
    // from "012", so the code is refused.
    if (!isNumber || QString::number(code) != paddle)
        return BidCheck::NotInPool;
    const Result<bool> inPool = LiveStore::PaddleInPool(code);
    if (!inPool) {
        qWarning() << "live session: paddle pool not read:" << inPool.error();
        // A pool that cannot be read refuses the paddle rather than letting the bid through.
        return BidCheck::NotInPool;
    }
    return *inPool ? BidCheck::Ok : BidCheck::NotInPool;
}

TLiveSession::BidCheck TLiveSession::CheckBid(bool jjhpNoReg) const
{
    // No bid without a started lot.
    if (!m_lot.IsValid() || !Started)
        return BidCheck::NoLot;
    const BidCheck paddle = CheckPaddle(jjhpNoReg);
    if (paddle != BidCheck::Ok)
        return paddle;
    // An equal price is refused: compared in whole units, so 52000 元 equals 5.2 万元.
    if (PriceStep::Units(PriceValue(), InYuan()) <= PriceStep::Units(CurTopPrice, InYuan()))
        return BidCheck::PriceNotAbove;
    return BidCheck::Ok;
}

Result<TBidRow> TLiveSession::ConfirmBid(const QDateTime& when)
{
    const double a = PriceValue();
    TNewBid bid;
    bid.PubID = m_pub.ID;
    bid.PubNo = m_pub.PubCode;
    bid.Lot = m_lot;
    // The paddle was checked by CheckBid, so toInt is expected to succeed here.
    bid.HPCode = Paddle.trimmed().toInt();
    bid.Entered = a;
    bid.When = when;
    bid.ZCR = Officers.ZCR;
    bid.PMZC = Officers.PMZC;
    bid.JDR = Officers.JDR;
    bid.JDJG = Officers.JDJG;
    bid.PMAddress = Officers.PMAddress;
    Result<TBidRow> stored = StoreBid(bid);
    // A refused store leaves the top price where it was: the same price can be entered again.
    if (!stored)
        return stored;
    CurTopPrice = a;
    // The stored row goes to the head of the list so that it is the new latest bid.
    m_bids.prepend(*stored);
    PricePrefilled = false;
    // The next price is stepped from the price just accepted, using the current digit and 2-5-8
    // mode.
    NextText = formatForUnit(PriceStep::Raised(a, value(StepText), Use2580, Unit));
    PriceText.clear();
    return stored;
}

Status TLiveSession::DeleteLatest()
{
    if (m_bids.isEmpty())
        return {};
    const Status deleted = DeleteBid(m_bids.first().ID);
    if (deleted) {
        m_bids.removeFirst();
    } else {
        // After a failed delete the list is read again, so that the road reflects whatever the
        // store now holds.
        m_bids.clear();
        ReadBids();
    }
    // With no bids left the top price becomes the start price in the display unit. For example, 5
    // 万 on a yuan lot gives 50000.
    CurTopPrice = m_bids.isEmpty() ? m_lot.ToDisplay(m_lot.MoneyStart) : topFromLatest();
    // The fixed increment in both stepping modes.
    NextText = formatForUnit(CurTopPrice + value(StepText));
    // The status of the delete is returned only after the road has moved.
    return deleted;
}

Status TLiveSession::ChangeLatestPaddle()
{
    if (m_bids.isEmpty())
        return {};
    const int code = Paddle.trimmed().toInt();
    // The store returns the bidder's ID for the new paddle. The local row is updated only when the
    // change succeeded.
    const Result<int> bidder = ChangeBidPaddle(m_bids.first().ID, m_pub.ID, code);
    if (!bidder)
        return Fail(bidder.error());
    m_bids.first().HPCode = code;
    m_bids.first().DvpID = *bidder;
    return {};
}

void TLiveSession::LatestEdited(const TBidRow& edited)
{
    if (m_bids.isEmpty())
        return;
    m_bids.first() = edited;
    CurTopPrice = topFromLatest();
    NextText = formatForUnit(CurTopPrice + value(StepText));
}

void TLiveSession::Raise()
{
    const double a = PriceValue();
    // An empty or unparsable price box counts as 0 units. It then takes the proposed next price
    // instead of stepping from 0.
    if (PriceStep::Units(a, InYuan()) == 0) {
        PriceText = NextText;
        return;
    }
    PriceText = formatForUnit(PriceStep::Raised(a, value(StepText), Use2580, Unit));
}

void TLiveSession::Lower()
{
    const auto b = PriceStep::Lowered(PriceValue(), value(StepText), value(MoneyStartText), CurTopPrice, Use2580,
                                      InYuan(), Unit);
    // When Lowered gives no value the box keeps its price.
    if (b)
        PriceText = formatForUnit(*b);
}

bool TLiveSession::Cut()
{
    if (!m_lot.IsValid())
        return false;
    // Cut works on a copy of the digit, so a refused cut leaves Unit unchanged.
    int unit = Unit;
    const auto b = PriceStep::Cut(PriceValue(), value(StepText), CurTopPrice, Use2580, InYuan(), unit);
    if (!b)
        return false;
    Unit = unit;
    PriceText = formatForUnit(*b);
    return true;
}

double TLiveSession::PriceValue() const
{
    return value(PriceText);
}

// ---------------------------------------------------------------------------------------------
// Finishing

bool TLiveSession::BelowReserve() const
{
    // Only the latest bid's total is compared with the lot's MoneyLimit. With no bids this is
    // false.
    return !m_bids.isEmpty() && CompareWan(m_bids.first().Total, m_lot.MoneyLimit) < 0;
}

Result<DealFinish::TSaleResult> TLiveSession::Finish(DealFinish::Kind kind, int serverCustStyle, double defaultTLCust,
                                                    const QDateTime& when, DealFinish::Failure* failure)
{
    const bool sale = kind == DealFinish::Sale;
    DealFinish::TFinishInput in;
    in.kind = kind;
    in.PubID = m_pub.ID;
    in.Lot = m_lot;
    // Only a sale carries the latest bid. Any other kind stores its result without a buyer.
    if (sale)
        in.Latest = LatestBid();
    in.ServerCustStyle = serverCustStyle;
    in.DefaultTLCust = defaultTLCust;
    in.When = when;
    Result<DealFinish::TSaleResult> result = DealFinish::StoreResult(in, failure);
    if (!result)
        return result;
    // The buyer fee is kept for SendHammer, so Finish must succeed before the hammer is sent.
    m_lastBuyerFee = result->Fees.server.DVPCustTotal;
    // Status 1 marks a sale and 2 an unsold lot, which is the status CanReopen looks for.
    m_lot.SaleStu = sale ? 1 : 2;
    Started = false;
    CorrectionsShown = false;
    return result;
}

Result<TRowSet> TLiveSession::LotRow() const
{
    return LiveStore::LotListRow(m_lot.ID);
}

Status TLiveSession::Reopen()
{
    if (!CanReopen())
        return Fail(QStringLiteral("the lot did not go unsold"));
    // Only the stored status is reset. The session's m_lot keeps its SaleStu until the lot is
    // prepared again.
    return LiveStore::ReopenLot(m_lot.ID);
}

Status TLiveSession::ChangeStartPrice(double moneyStart)
{
    if (!CanChangeStartPrice())
        return Fail(QStringLiteral("the lot is not pending"));
    return LiveStore::SetStartPrice(m_lot.ID, moneyStart);
}

// ---------------------------------------------------------------------------------------------
// Display hand-off

Handoff::TLiveContext TLiveSession::Context(const QDateTime& now) const
{
    Handoff::TLiveContext c;
    c.Now = now;
    c.MainImage = CurLotMainImage;
    c.Org = Handoff::TOrganiser::FromSysPara(SysPara);
    c.LotCount = m_lotCount;
    c.PubCode = m_pub.PubCode;
    c.PubTitle = m_pub.PubTitle;
    const Result<QString> meeting = LiveStore::MeetingName(m_pub.ID);
    if (meeting) {
        c.MeetingName = *meeting;
    } else {
        qWarning() << "live session: meeting name not read:" << meeting.error();
        c.MeetingName = m_pub.PMHName;
    }
    c.Increment = Handoff::IncrementText(Use2580, value(StepText), m_lot.MoneyUnit);
    c.Lot = m_lot;
    return c;
}

namespace {

Status writeUpdate(const QStringList& paras, int modelId, int lotId)
{
    QString error;
    if (!Handoff::WriteUpdate(paras, modelId, lotId, &error))
        return Fail(error);
    return {};
}

} // namespace

Status TLiveSession::SendStart()
{
    // The start and refresh updates use the lot's JJModelID template. The hammer uses CJModelID
    // and the no-sale update uses LPModelID.
    return writeUpdate(Handoff::StartLines(Context(QDateTime::currentDateTime())), m_lot.JJModelID, m_lot.ID);
}

Status TLiveSession::SendRefresh()
{
    // With no valid lot nothing is written, and the call counts as success.
    if (!m_lot.IsValid())
        return {};
    return writeUpdate(Handoff::RefreshLines(Context(QDateTime::currentDateTime()), LatestBid(), m_rates),
                       m_lot.JJModelID, m_lot.ID);
}

Status TLiveSession::SendPriceCut(double newPrice)
{
    return writeUpdate(Handoff::PriceCutLines(Context(QDateTime::currentDateTime()), newPrice), m_lot.JJModelID,
                       m_lot.ID);
}

Status TLiveSession::SendHammer(const TBidRow& sold)
{
    return writeUpdate(Handoff::HammerLines(QDateTime::currentDateTime(), sold.HPCode, sold.Total, m_lot.MoneyUnit,
                                            m_lastBuyerFee),
                       m_lot.CJModelID, m_lot.ID);
}

Status TLiveSession::SendNoSale()
{
    return writeUpdate(Handoff::NoSaleLines(QDateTime::currentDateTime(), m_lot.ResType), m_lot.LPModelID, m_lot.ID);
}

Status TLiveSession::SendOpening()
{
    const Result<int> first = LiveStore::FirstScreenTemplate();
    // When the template cannot be read, model 0 is written. Lot 0 is written because the opening
    // belongs to no lot.
    if (!first)
        qWarning() << "live session: first template not read:" << first.error();
    QString meeting;
    // With no announcement chosen, the opening goes out without a meeting name.
    if (m_pub.ID >= 0) {
        const Result<QString> name = LiveStore::MeetingName(m_pub.ID);
        meeting = name ? *name : m_pub.PMHName;
    }
    return writeUpdate(Handoff::OpeningLines(QDateTime::currentDateTime(), Handoff::TOrganiser::FromSysPara(SysPara),
                                             meeting),
                       first ? *first : 0, 0);
}

Status TLiveSession::SendResultsSummary()
{
    QString error;
    // One line holding the announcement ID, which is the form ParsePMCG accepts.
    if (!Handoff::WriteLines(Handoff::PMCGFile, {QString::number(m_pub.ID)}, &error))
        return Fail(error);
    return {};
}

// ---------------------------------------------------------------------------------------------

double TLiveSession::topFromLatest() const
{
    if (m_bids.isEmpty())
        return 0;
    // The amount TopAmount takes for the lot's PriceStyle is converted into the display unit, so
    // it compares with the price box.
    return m_lot.ToDisplay(m_bids.first().TopAmount(m_lot.PriceStyle));
}

double TLiveSession::value(const QString& text) const
{
    bool ok = false;
    // CleanNumText runs first. Text that still does not parse counts as 0, which Raise and
    // CheckBid treat as no price.
    const double v = CleanNumText(text).toDouble(&ok);
    return ok ? v : 0.0;
}

QString TLiveSession::formatForUnit(double displayValue) const
{
    return PriceStep::FormatForUnit(displayValue, InYuan());
}
