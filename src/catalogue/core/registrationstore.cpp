/*
 * Numbers, checks, reads and stores bidder registrations. The numbering helpers count the month's
 * serials, and the check helpers give the editor's messages. Save checks the paddle and the lots
 * again inside one transaction, rewrites the main row and replaces the detail rows. Only after the
 * commit does it move the staged picture to its final name.
 */
#include "registrationstore.h"

#include "apppaths.h"
#include "attachmentstore.h"
#include "formats.h"
#include "gbktext.h"
#include "uDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cstdio>

QString RegNumberText(const QDate& month, qint64 serial)
{
    // Example: serial 7 gives "BMyyyyMM-0007"; rightJustified does not cut, so 12345 stays
    // "BMyyyyMM-12345".
    return QStringLiteral("BM") + month.toString(QStringLiteral("yyyyMM")) + u'-'
           + QString::number(serial).rightJustified(4, u'0');
}

Result<qint64> NextRegSerial(TDM& dm, const QDateTime& now)
{
    // Serial 0 only serves to build the text. Its first nine characters are "BM", six month digits
    // and the dash.
    const QString prefix = RegNumberText(now.date(), 0).left(9);   // "BMyyyyMM-"
    // Text order would put "-10000" before "-9999"; the serials are compared as numbers, and a
    // tail with anything but digits is someone else's number. The terms match the serial index
    // of the schema word for word, so the largest is read from one index entry.
    const DbLookup r = dm.LookupValue(
        QStringLiteral("Select Max(CAST(substr(BillID, 10) AS INTEGER)) from TRegisterMain "
                       "where substr(BillID, 1, 9) = ? and length(BillID) > 9 "
                       "and substr(BillID, 10) NOT GLOB '*[^0-9]*'"),
        {prefix});
    if (!r.ok)
        return Fail(r.error);
    // NULL means no number of this month exists yet, so the first serial is 1. When the largest
    // tail is "0042", the next serial is 43.
    const qint64 last = r.value.isNull() ? 0 : r.value.toLongLong();
    // A negative largest serial, or one of twelve nines, fails instead of giving a next number.
    if (last < 0 || last >= Q_INT64_C(999999999999))
        return Fail(QStringLiteral("no registration number after %1%2").arg(prefix).arg(last));
    return last + 1;
}

Result<QString> GetNewRegCode(TDM& dm, const QDateTime& now)
{
    const Result<qint64> serial = NextRegSerial(dm, now);
    if (!serial)
        return Fail(serial.error());
    return RegNumberText(now.date(), *serial);
}

double LargestLotDeposit(const QList<TRegLot>& lots)
{
    // Because it starts at 0, an empty list, or one whose deposits are all at or below zero, gives
    // 0.
    double largest = 0;
    for (const TRegLot& lot : lots)
        if (CompareWan(lot.EarnestMoney, largest) > 0)
            largest = lot.EarnestMoney;
    return largest;
}

std::optional<QString> DepositWarning(double typedDeposit, double expected)
{
    // Agreement is decided by CompareWan, not by exact equality of the doubles.
    if (CompareWan(typedDeposit, expected) == 0)
        return std::nullopt;
    return QStringLiteral("您输入的保证金金额可能不正确，请与保证金收费单据实物对照，确认报名资格！\r"
                          "当前报名的保证金应为列举拍品最大保证金：")
           + FormatFloat(QStringLiteral("0.00"), expected) + QStringLiteral("万元\r是否继续保存？");
}

std::optional<QString> JointBidderRefusal(int mainDvpId, int candidateId, const QString& candidateName)
{
    if (candidateId != mainDvpId)
        return std::nullopt;
    return QStringLiteral("报名人[") + candidateName + QStringLiteral("]已经被作为主报名人选取！");
}

TRegMissing CheckRegistrationHead(const TRegistration& reg)
{
    // Checked in this order: bidder, announcement, lots. Paddle is never returned here; that case
    // comes from a failed Save.
    if (reg.DvpID < 0)
        return TRegMissing::Bidder;
    if (reg.PubID < 0)
        return TRegMissing::Pub;
    // Lots are required only when the registration does not take part in every lot.
    if (reg.Lots.isEmpty() && !reg.AllPP)
        return TRegMissing::Lots;
    return TRegMissing::Nothing;
}

QString RegMissingText(TRegMissing missing)
{
    switch (missing) {
    case TRegMissing::Bidder: return RegMsg::NoBidder;
    case TRegMissing::Pub: return RegMsg::NoPub;
    case TRegMissing::Lots: return RegMsg::NoLots;
    case TRegMissing::Paddle: return RegMsg::NoPaddle;
    case TRegMissing::Nothing: break;
    }
    // Nothing gives the empty text.
    return {};
}

namespace RegistrationStore {

namespace {

// A paddle as typed in the box: a whole positive number of at most nine digits.
std::optional<int> PaddleNumber(const QString& text)
{
    // Example: " 0042 " passes as 42, while "0", "-5", "4.2" and ten digits are refused. Nine
    // digits stay below the int limit.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    const int v = t.toInt();
    if (v <= 0)
        return std::nullopt;
    return v;
}

} // namespace

Result<TRegistration> Read(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("select TRegisterMain.*,(Select Name from TBuy where ID=TRegisterMain.DvpID) as DvpName "
                       "from TRegisterMain Where ID=?"),
        {id});
    if (!rows)
        return Fail(rows.error());
    TRegistration reg;
    // Without a row, the default record with ID -1 is returned and no detail rows are read.
    if (rows->rows.isEmpty())
        return reg;
    auto v = [&](const char* field) { return rows->value(0, QLatin1String(field)); };
    reg.ID = id;
    reg.BillID = v("BillID").toString();
    reg.DvpID = v("DvpID").toInt();
    // DvpName comes from the subquery on TBuy; it is empty text when the bidder row is gone.
    reg.DvpName = v("DvpName").toString();
    reg.PubID = v("PubID").toInt();
    reg.PubNo = v("PubNo").toString();
    reg.RegTime = DbDateTimeFromText(v("RegTime").toString());
    // A NULL paddle becomes the empty text, which stands for no paddle.
    reg.HPCode = v("HPCode").isNull() ? QString() : v("HPCode").toString();
    reg.EarnestMoney = v("EarnestMoney").toDouble();
    // Only the value 1 counts as taking part in all lots.
    reg.AllPP = v("AllPP").toInt() == 1;

    Result<TRowSet> lots = dm.SelectRows(
        QStringLiteral("Select ID, ResID, PMSort, ResCode, ResName, EarnestMoney from TRegisterResDetail "
                       "where MainID=? order by ID"),
        {id});
    if (!lots)
        return Fail(lots.error());
    for (const QVariantList& r : std::as_const(lots->rows))
        reg.Lots.append({r.at(0).toInt(), r.at(1).toInt(), r.at(2).toInt(), r.at(3).toString(), r.at(4).toString(),
                         r.at(5).toDouble()});
    Result<TRowSet> unions = dm.SelectRows(
        QStringLiteral("select ID, DvpID, DvpName from TRegisterUnionDetail where MainID=? order by ID"), {id});
    if (!unions)
        return Fail(unions.error());
    for (const QVariantList& r : std::as_const(unions->rows))
        reg.Unions.append({r.at(0).toInt(), r.at(1).toInt(), r.at(2).toString()});
    return reg;
}

Result<QList<TPubLot>> PubLots(TDM& dm, int pubId)
{
    Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("select ID, PMSort, ResCode, ResName, ErnMoney, PriceStyle, MoneyUnit, MoneyStart, MoneyStep "
                       "from TRes where PubID=? Order by PMSort,ResCode Asc"),
        {pubId});
    if (!rows)
        return Fail(rows.error());
    QList<TPubLot> out;
    for (const QVariantList& r : std::as_const(rows->rows))
        out.append({r.at(0).toInt(), r.at(1).toInt(), r.at(2).toString(), r.at(3).toString(), r.at(4).toDouble(),
                    r.at(5).toInt(), r.at(6).toInt(), r.at(7).toDouble(), r.at(8).toDouble()});
    return out;
}

Result<double> ExpectedDeposit(TDM& dm, const TRegistration& reg)
{
    if (!reg.AllPP)
        return LargestLotDeposit(reg.Lots);
    const DbLookup r = dm.LookupValue(QStringLiteral("select Max(ErnMoney) from TRes where PubID=?"), {reg.PubID});
    if (!r.ok)
        return Fail(r.error);
    // Max over an announcement without lots is NULL, which is read as 0.
    return r.value.isNull() ? 0.0 : r.value.toDouble();
}

QString PictureFile(int id)
{
    return AppFile(QStringLiteral("DB/RegisterEnDoc/%1.JPG").arg(id));
}

QString NoticeFile(int id)
{
    return AppFile(QStringLiteral("DB/RegisterEnDoc/%1.RVF").arg(id));
}

Result<bool> PaddleFree(TDM& dm, int pubId, int code)
{
    const DbLookup r = dm.LookupValue(
        QStringLiteral("select count(*) from THP where HPCode=? and UseStu=1 and not exists "
                       "(select 1 from TRegisterMain where PubID=? and HPCode=?)"),
        {code, pubId, code});
    if (!r.ok)
        return Fail(r.error);
    return r.value.toInt() > 0;
}

Result<TRegSaved> Save(TDM& dm, const TRegistration& reg, const QByteArray& jpeg, const QDateTime& now)
{
    TRegSaved out;
    out.reg = reg;
    TRegistration& s = out.reg;
    // The typed paddle is parsed before anything is written; a bad one fails with NoPaddle.
    const std::optional<int> paddle = PaddleNumber(reg.HPCode);
    if (!paddle)
        return Fail(RegMsg::NoPaddle);

    // The picture comes into the folder under a name of its own before the rows are written, so
    // that once they are committed only a rename is left; a save that fails takes it away again
    // (the store's destructor).
    TAttachmentStore files(AppFile(QStringLiteral("DB/RegisterEnDoc")));
    QString staged;
    // Without bytes no file is staged, and any picture already stored is left as it is.
    if (!jpeg.isEmpty()) {
        const Result<QString> name = files.AddBytes(jpeg, QStringLiteral("JPG"), now);
        if (!name)
            return Fail(name.error());
        staged = files.PathOf(*name);
    }

    QString error;
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());

    // Leaving out reg.ID lets an edited registration keep its own paddle. A new one, with ID -1,
    // is compared with every registration of the announcement.
    const DbLookup held = dm.LookupValue(
        QStringLiteral("select count(*) from TRegisterMain where PubID=? and HPCode=? and ID<>?"),
        {reg.PubID, *paddle, reg.ID});
    if (!held.ok)
        return Fail(held.error);
    if (held.value.toInt() > 0)
        return Fail(RegMsg::PaddleTaken.arg(*paddle));
    // Each listed lot must still exist and belong to this announcement; a lot that does not aborts
    // the save with its code.
    for (const TRegLot& lot : reg.Lots) {
        const DbLookup owner = dm.LookupValue(QStringLiteral("select PubID from TRes where ID=?"), {lot.ResID});
        if (!owner.ok)
            return Fail(owner.error);
        if (!owner.found || owner.value.toInt() != reg.PubID)
            return Fail(RegMsg::LotOfOtherPub.arg(lot.ResCode));
    }

    bool updated = false;
    if (reg.ID > 0) {
        int affected = 0;
        if (!dm.Exec(QStringLiteral("Update TRegisterMain set BillID=?, DvpID=?, PubID=?, PubNo=?, RegTime=?, HPCode=?, "
                                    "EarnestMoney=?, AllPP=? where ID=?"),
                     {reg.BillID, reg.DvpID, reg.PubID, reg.PubNo, DbDateTimeText(reg.RegTime), *paddle,
                      reg.EarnestMoney, reg.AllPP ? 1 : 0, reg.ID},
                     &error, nullptr, &affected))
            return Fail(error);
        // Zero affected rows means the row is gone, so it is inserted as new with a fresh number.
        updated = affected > 0;
    }
    if (!updated) {
        // Made again inside the transaction: another editor may have stored the number shown.
        Result<QString> number = GetNewRegCode(dm, now);
        if (!number)
            return Fail(number.error());
        // Set only when the fresh number differs from the one the editor showed.
        out.numberReplaced = *number != reg.BillID;
        s.BillID = *number;
        QVariant newId;
        if (!dm.Exec(QStringLiteral("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, RegTime, HPCode, "
                                    "EarnestMoney, AllPP) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {s.BillID, reg.DvpID, reg.PubID, reg.PubNo, DbDateTimeText(reg.RegTime), *paddle,
                      reg.EarnestMoney, reg.AllPP ? 1 : 0},
                     &error, &newId))
            return Fail(error);
        s.ID = newId.toInt();
    }
    // The paddle is stored in its parsed form, so " 007" comes back as "7".
    s.HPCode = QString::number(*paddle);

    // The detail rows are deleted and inserted anew, so every lot and joint row gets a new ID.
    if (!dm.Exec(QStringLiteral("Delete from TRegisterResDetail where MainID=?"), {s.ID}, &error)
        || !dm.Exec(QStringLiteral("Delete from TRegisterUnionDetail where MainID=?"), {s.ID}, &error))
        return Fail(error);
    for (TRegLot& lot : s.Lots) {
        QVariant newId;
        if (!dm.Exec(QStringLiteral("Insert into TRegisterResDetail (MainID, ResID, PMSort, ResCode, ResName, "
                                    "EarnestMoney) values (?, ?, ?, ?, ?, ?)"),
                     {s.ID, lot.ResID, lot.PMSort, lot.ResCode, lot.ResName, lot.EarnestMoney}, &error, &newId))
            return Fail(error);
        lot.ID = newId.toInt();
    }
    for (TRegUnion& u : s.Unions) {
        QVariant newId;
        if (!dm.Exec(QStringLiteral("Insert into TRegisterUnionDetail (MainID, DvpID, DvpName) values (?, ?, ?)"),
                     {s.ID, u.DvpID, u.DvpName}, &error, &newId))
            return Fail(error);
        u.ID = newId.toInt();
    }

    if (!tx.Commit())
        return Fail(tx.error());
    // This runs only after the commit. A failed rename keeps the stored rows and reports the
    // failure through pictureError.
    if (!jpeg.isEmpty()) {
        // rename() replaces an older picture in one step; the old one stays if it fails.
        const QString picture = PictureFile(s.ID);
        if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(picture).constData()) != 0) {
            qWarning() << "registration picture not put in place:" << picture;
            out.pictureError = RegMsg::PictureNotStored;
            // The staged copy is removed so that no stray file stays in the folder.
            QFile::remove(staged);
        }
    }
    // Reached only after the commit; every earlier return leaves the staged file to the store's
    // destructor.
    files.Commit();
    return out;
}

} // namespace RegistrationStore
