#pragma once
// Registrations of bidders (`TRegisterMain` with its listed lots `TRegisterResDetail` and joint
// bidders `TRegisterUnionDetail`): the numbering, the editor's checks and every read and write of
// the three tables. The picture of the registration papers lives in DB/RegisterEnDoc/<ID>.JPG.
//
//     Result<TRegSaved> s = RegistrationStore::Save(*DM, reg, jpegBytes, QDateTime::currentDateTime());
//     if (!s) { qWarning() << s.error(); ShowError(s.error() == ..., this); }

#include "result.h"
#include "rowset.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TDM;

// One listed lot of a registration; `EarnestMoney` is the lot's deposit when it was listed.
struct TRegLot {
    int ID = -1;   // -1 until stored
    int ResID = -1;
    int PMSort = 0;
    QString ResCode;
    QString ResName;
    double EarnestMoney = 0;
};

// One joint bidder.
struct TRegUnion {
    int ID = -1;
    int DvpID = -1;
    QString DvpName;
};

struct TRegistration {
    int ID = -1;   // -1: new
    QString BillID;
    int DvpID = -1;
    QString DvpName;   // the bidder's name, read with the row
    int PubID = -1;
    QString PubNo;
    QDateTime RegTime;
    QString HPCode;   // the paddle as shown; empty when none
    double EarnestMoney = 0;
    bool AllPP = true;
    QList<TRegLot> Lots;
    QList<TRegUnion> Unions;
};

// A lot of an announcement as the lot tick list shows it.
struct TPubLot {
    int ID = -1;
    int PMSort = 0;
    QString ResCode, ResName;
    double ErnMoney = 0;
    int PriceStyle = 0;
    int MoneyUnit = 0;
    double MoneyStart = 0;
    double MoneyStep = 0;
};

namespace RegMsg {
inline const QString NoBidder = QStringLiteral("必须选择报名人！");
inline const QString NoPub = QStringLiteral("必须选择报名对应的公告！");
inline const QString NoLots = QStringLiteral("您取消了参与所有拍品竞价选项，至少需要选择一条竞价拍品记录！");
inline const QString NoPaddle = QStringLiteral("竞价牌号必须指定！");
inline const QString PubFirstForLots = QStringLiteral("请首先选择公告，然后再定义报名拍品！");
inline const QString PubFirstForPaddle = QStringLiteral("请首先选择公告号，然后再指定竞价牌号！");
inline const QString BidderFirstForUnion = QStringLiteral("请先选择报名人作为联合竞价方的主体！");
// A paddle that another registration of the announcement took while this one was open.
inline const QString PaddleTaken = QStringLiteral("竞价牌号[%1]已经被本公告的其他报名记录使用，请重新指定！");
// A listed lot that is not the announcement's (it was listed before the announcement changed).
inline const QString LotOfOtherPub = QStringLiteral("拍品[%1]不属于报名选定的公告，请重新选择竞价拍品！");
// Asked before another announcement takes the place of the one whose lots are listed.
inline const QString PubChangeDropsLots = QStringLiteral("更换公告将清除已经列举的竞价拍品，是否继续？");
// The picture could not be put in place after the registration was stored.
inline const QString PictureNotStored = QStringLiteral("报名信息已保存，但附件图片存储失败！");
}

// "BM" + yyyyMM of `month` + "-" + `serial` padded to four digits (wider once past 9999).
QString RegNumberText(const QDate& month, qint64 serial);

// The next registration number of the month of `now`: the largest serial among this month's
// numbers whose tail is all digits, plus one. Numbers with any other tail are not ours and are
// skipped. A failed lookup fails: no number is better than a duplicate one.
Result<QString> GetNewRegCode(TDM& dm, const QDateTime& now);
// The serial GetNewRegCode would give, for a caller that stores many registrations in a row and
// counts on from it itself.
Result<qint64> NextRegSerial(TDM& dm, const QDateTime& now);

// The largest deposit of the listed lots (0 without lots).
double LargestLotDeposit(const QList<TRegLot>& lots);

// The warning asked before a deposit that differs from the expected one (compared in whole yuan);
// nullopt when they agree.
std::optional<QString> DepositWarning(double typedDeposit, double expectedDeposit);

// The refusal of a joint bidder who is the main bidder; nullopt when the candidate is someone else.
std::optional<QString> JointBidderRefusal(int mainDvpId, int candidateId, const QString& candidateName);

// The first check of the editor's save that fails (before the deposit warning and the paddle);
// the field it names gets the focus.
enum class TRegMissing { Nothing, Bidder, Pub, Lots, Paddle };
TRegMissing CheckRegistrationHead(const TRegistration& reg);
QString RegMissingText(TRegMissing missing);

struct TRegSaved {
    TRegistration reg;         // as stored, IDs and number filled in
    bool numberReplaced = false;   // a new registration's shown number had been taken meanwhile
    QString pictureError;      // empty unless the picture could not be put in place
};

namespace RegistrationStore {

// The registration `id` with its lots and joint bidders; ID -1 (and no rows) when there is none.
Result<TRegistration> Read(TDM& dm, int id);

// Every lot of announcement `pubId` in sale order, whatever its status.
Result<QList<TPubLot>> PubLots(TDM& dm, int pubId);

// The deposit a registration should carry: the largest of the announcement's lots when it takes
// part in every lot, else the largest of its listed lots.
Result<double> ExpectedDeposit(TDM& dm, const TRegistration& reg);

// The file of the registration's picture below AppPath.
QString PictureFile(int id);
// The file of its qualification notice.
QString NoticeFile(int id);

// Stores the registration with its lots and joint bidders in one transaction: the lot and joint
// rows of the registration are replaced by those given. A new registration gets a number made
// inside the transaction when the one shown was taken. The paddle must be a whole number that no
// other registration of the announcement holds. `jpeg`, when not empty, becomes the picture once
// the rows are committed; a failed save leaves no rows and no picture.
Result<TRegSaved> Save(TDM& dm, const TRegistration& reg, const QByteArray& jpeg, const QDateTime& now);

// The paddle `code` may be taken by a registration of `pubId`: a whole number of the pool, enabled,
// and held by no registration of the announcement.
Result<bool> PaddleFree(TDM& dm, int pubId, int code);

} // namespace RegistrationStore
