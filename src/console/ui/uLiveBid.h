#pragma once
// The live-bidding page of the console ("拍卖现场录入"): choose an announcement, call up its lots
// in sale order, start a lot, take bids as paddle and price, step the price, knock the lot down
// or pass it, and keep the audience display fed through the hand-off files.
#include "bidstore.h"
#include "livesession.h"
#include "rowset.h"

#include <QList>
#include <QMargins>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

class DataGrid;
class NumberEdit;
class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

class TLiveBidPage : public QWidget {
    Q_OBJECT
public:
    explicit TLiveBidPage(QWidget* parent = nullptr);
    ~TLiveBidPage() override;

    // Keys the console passes on while this page is shown (the console's key preview).
    // Returns true when the key was used.
    bool HandleKey(QKeyEvent* event);
    // Lays the admitted paddles out again in an n x n grid (also after the console resizes).
    void ResetGrid(int n);
    int GridRowCount() const;
    // "减价" follows the parameter CanUseDec.
    void SetCanUseDec(bool enabled);

    // ---- Announcement and lots
    void sbSelectPubClick();
    // Makes announcement `pubId` the page's announcement, as choosing it in the picker does.
    // False (with its message) when the announcement cannot be read.
    bool ChoosePub(int pubId);
    bool RreadyPubResListForSale(int pubId);
    void ReadyWHBL();
    void dsResNowSaleAfterScroll();
    void ReadyResSale(int lotId);
    void ReadySaleDetailed();
    // Font size at which `text` fits a square of `side` pixels (from 200 down to 8).
    static int GetFontSize(const QFont& font, const QString& text, int side);

    // ---- Bidding
    void cmdStartClick();
    void GridHPClick(int row, int column);
    void sbPubClick();
    void SpeedButton20Click();   // "删除最新记录"
    void SpeedButton21Click();   // "修改": the bid-row editor on the latest bid
    void SpeedButton16Click();   // "更新号牌"
    void SpeedButton22Click();   // "最新价格同步"
    void cmdLPHCPClick();        // "流拍后重拍"
    void cmdEditStartPriceClick();

    // ---- Price stepping
    double GetNext2580(double price);
    double GetPrev2580(double price);
    void SetNew2580Unit(double price);
    void sbAddClick();
    void sbSEPARATORClick();
    void cmdDecClick();
    void SpeedButton13Click();
    void chk2580Click();

    // ---- Finishing
    void cmdCJClick();
    void cmdLowPriceClick();
    // Kind 0 sale, 2 no sale; true when the result row and the lot status were stored.
    bool FInishASale(int kind);

    // ---- Display
    void ReadyNewPriceShow();
    void cmdSHowXCClick();
    void N11Click();
    void N12Click();
    void SpeedButton32Click();

    // ---- Print menu ("打印")
    void MenuItem2Click();   // "打印成交确认书"
    void MenuItem3Click();   // "打印最高报价确认书"

    // ---- State the console and the tests read
    int CurPubID() const { return m_session.PubID(); }
    bool PricePrefilled() const { return m_session.PricePrefilled; }
    const TLotInfo& CurrentLot() const { return m_session.Lot(); }
    const QList<TBidRow>& Bids() const { return m_session.Bids(); }
    QStringList AdmittedPaddles() const { return m_session.Admitted(); }
    const TLiveSession& Session() const { return m_session; }

    // How the display buttons open the audience display; tests put stand-ins here.
    static bool (*OpenSmallDisplay)(int initialModelId);
    static bool (*OpenScreen2Display)(int initialModelId);

    // Messages of the page.
    static const QString MsgChoosePub;
    static const QString MsgNoLots;
    static const QString MsgNeedOfficers;
    static const QString MsgQtyMissing;
    static const QString MsgNotAdmitted;
    static const QString MsgNotInPool;
    static const QString MsgStoreBidFailed;
    static const QString MsgPrepareFailed;
    static const QString MsgPriceRefused;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenDisplay(bool (*open)(int initialModelId));
    void AfterLotFinished();
    void BuildLayout();
    void ArrangeMiddle(bool bidding);
    void FitLotList();
    void ReadyHistories();
    void ReadLotsAgain();
    void ClearLot();
    void ShowBids();
    void UpdateFinishButtons();
    void UpdateLotButtons();
    void RefreshLotRow(bool prepareAgain);
    // The session's road in the boxes and back.
    void TakeBoxes();
    void ShowBoxes();
    void ShowStepDigit();
    bool Sent(const Status& written);
    bool PaddleAcceptable(TLiveSession::BidCheck check);

    // Controls (named as on the form; each carries its name as objectName)
    // Top bar
    QLineEdit* EditPubNo = nullptr;
    QToolButton* sbSelectPub = nullptr;
    QLineEdit* EditPubTitle = nullptr;
    QComboBox* EditZCR = nullptr;      // "拍卖主持"
    QComboBox* EditPMZC = nullptr;     // "拍卖会主持"
    QComboBox* EditJDR = nullptr;      // "监督人"
    QComboBox* EditJDJG = nullptr;     // "监督机构"
    QComboBox* EditAddress = nullptr;  // "地点"
    // Lots
    QGroupBox* GroupBoxRes = nullptr;
    DataGrid* GridRes = nullptr;
    QPushButton* cmdEditStartPrice = nullptr;
    QPushButton* cmdLPHCP = nullptr;
    QLabel* Panel9 = nullptr;
    QPushButton* cmdStart = nullptr;
    // Bidding panel
    QWidget* Panel11 = nullptr;
    QTableWidget* GridHP = nullptr;
    NumberEdit* EditStep = nullptr;
    QLabel* lblUnit2 = nullptr;
    QToolButton* SpeedButton13 = nullptr;
    QCheckBox* chk2580 = nullptr;
    QComboBox* cmb2580Unit = nullptr;
    QPushButton* cmdDec = nullptr;
    QComboBox* cmbHP = nullptr;
    QToolButton* SpeedButton16 = nullptr;
    NumberEdit* EditPrice = nullptr;
    QLabel* lblUnit = nullptr;
    QToolButton* sbAdd = nullptr;
    QToolButton* sbSEPARATOR = nullptr;
    NumberEdit* EditNext = nullptr;
    QPushButton* sbPub = nullptr;
    NumberEdit* EditMoneyStart = nullptr;   // hidden
    // Bids
    QGroupBox* GroupBoxBids = nullptr;
    DataGrid* GridBids = nullptr;
    QWidget* m_rightColumn = nullptr;   // the state line, the start button and the bids
    QWidget* Panel10 = nullptr;
    QToolButton* SpeedButton20 = nullptr;
    QToolButton* SpeedButton21 = nullptr;
    QToolButton* SpeedButton22 = nullptr;
    // Bottom bar
    QPushButton* cmdCJ = nullptr;
    QPushButton* cmdLowPrice = nullptr;
    QPushButton* SpeedButton29 = nullptr;
    QPushButton* cmdSHowXC = nullptr;
    QPushButton* SpeedButton32 = nullptr;
    QPushButton* cmdPrintXC = nullptr;
    QMenu* PopShowXC = nullptr;
    QAction* N11 = nullptr;   // "显示为本地小窗口"
    QAction* N12 = nullptr;   // "显示到2号大屏幕(投影)"
    QMenu* PopPrint = nullptr;
    QAction* MenuItem2 = nullptr;   // "打印成交确认书"
    QAction* MenuItem3 = nullptr;   // "打印最高报价确认书"

    QGridLayout* m_middle = nullptr;
    QVBoxLayout* m_resBox = nullptr;       // the lot list and, before the start, its buttons
    QMargins m_resMargins;
    QWidget* m_lotButtons = nullptr;
    QVBoxLayout* m_biddingBox = nullptr;
    QVBoxLayout* m_rightBox = nullptr;
    bool m_arrangedForBidding = false;
    QTimer* m_fitLotList = nullptr;

    TLiveSession m_session;
    TRowSet m_lotRows;               // the lot list as shown, for the refresh of one row
    int m_gridN = 1;
    bool m_quietLotChange = false;
    // The price box holds a price the program proposed, not yet touched by the auctioneer.
    bool m_priceProposed = false;
    // The box refused a key since it was last edited: its text is not what was typed.
    bool m_priceRefused = false;
    bool m_selectPriceOnRelease = false;
};
