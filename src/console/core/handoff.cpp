#include "handoff.h"
#include "lottypes.h"

#include "apppaths.h"
#include "formats.h"
#include "gbktext.h"

#include "notifier.h"
#include "pricestep.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Handoff {

QString FilePath(const QString& name)
{
    return AppFile(QStringLiteral("DisplayWork/") + name);
}

QString CleanValue(const QString& value)
{
    QString v = value;
    v.remove(u'\r');
    v.remove(u'\n');
    return v;
}

QString Line(const QString& name, const QString& value)
{
    return QStringLiteral("[<") + name + QStringLiteral(">]=") + CleanValue(value);
}

TOrganiser TOrganiser::FromSysPara(const TSysPara& p)
{
    return {p.EntName, p.EntAddress, p.BankName, p.BankNo, p.OrderCity, p.OrderCitySmp};
}

QString LotTypeName(int resType)
{
    const QStringList& names = LotTypeLongNames();
    return resType >= 0 && resType < names.size() ? names.at(resType) : QString();
}

QString DateText(const QDateTime& now)
{
    return FormatDateTimePattern(QStringLiteral("yyyy年MM月d日"), now);
}

QString MoneyText(double wan, int moneyUnit)
{
    return moneyUnit == 1 ? FormatFloat(QStringLiteral("0.00"), wan * 10000.0)
                          : FormatFloat(QStringLiteral("0.0000"), wan);
}

QString IncrementText(bool use2580, double incrementBox, int moneyUnit)
{
    if (use2580)
        return QStringLiteral("2、5、8 ");
    return PriceStep::FormatForUnit(incrementBox, moneyUnit == 1);
}

namespace {

const QString Blank = QStringLiteral("  ");

QString totalText(const std::optional<TBidRow>& latest, double wan, int moneyUnit)
{
    if (!latest || WanToUnits(wan) == 0)
        return {};
    return MoneyText(wan, moneyUnit);
}

QString foreignTotal(const std::optional<TBidRow>& latest, double rate, int moneyUnit)
{
    const double total = latest ? latest->Total : 0.0;
    rate = TRates::Usable(rate);
    if (moneyUnit == 1) {
        if (WanToUnits(total) == 0)
            return {};
        return FormatFloat(QStringLiteral("#,0"), total * 10000.0 / rate * 100.0);
    }
    return FormatFloat(QStringLiteral("0.0000"), total / rate * 100.0);
}

// The organiser's block, in the order every file that carries it lists it.
QStringList organiserLines(const TOrganiser& org)
{
    return {Line(QStringLiteral("主办单位名称"), org.EntName),
            Line(QStringLiteral("主办单位地址"), org.EntAddress),
            Line(QStringLiteral("开户银行"), org.BankName),
            Line(QStringLiteral("银行帐号"), org.BankNo),
            Line(QStringLiteral("所属地市"), org.OrderCity),
            Line(QStringLiteral("地市简称"), org.OrderCitySmp)};
}

// The picture, the date and the organiser's block that open every live-page file. The start and
// the refresh file carry the lot count inside that block, each in its own place: before the line
// named `countBefore`.
QStringList liveHead(const TLiveContext& c, const QString& countBefore = {})
{
    QStringList lines{Line(QStringLiteral("MainMapFile"), c.MainImage), Line(QStringLiteral("当前日期"), DateText(c.Now))};
    const QString countKey = QStringLiteral("[<") + countBefore + QStringLiteral(">]=");
    for (const QString& line : organiserLines(c.Org)) {
        if (!countBefore.isEmpty() && line.startsWith(countKey))
            lines << Line(QStringLiteral("拍品总数"), QString::number(c.LotCount));
        lines << line;
    }
    return lines;
}

// The announcement and the lot's place in it, the same in every live-page file.
QStringList saleLines(const TLiveContext& c)
{
    return {Line(QStringLiteral("公告号"), c.PubCode),
            Line(QStringLiteral("公告标题"), c.PubTitle),
            Line(QStringLiteral("拍卖会名称"), c.MeetingName),
            Line(QStringLiteral("交易序号"), QString::number(c.Lot.PMSort)),
            Line(QStringLiteral("拍品类型"), LotTypeName(c.Lot.ResType))};
}

// The closing lines of every live-page file.
QStringList lotNameLines(const TLotInfo& lot)
{
    return {Line(QStringLiteral("单位"), lot.Unit),
            Line(QStringLiteral("拍品编码"), lot.ResCode),
            Line(QStringLiteral("拍品名称"), lot.ResName)};
}

} // namespace

QStringList StartLines(const TLiveContext& c)
{
    const TLotInfo& lot = c.Lot;
    return liveHead(c, QStringLiteral("地市简称")) + saleLines(c)
         + QStringList{Line(QStringLiteral("起拍价"), MoneyText(lot.MoneyStart, lot.MoneyUnit)),
                       Line(QStringLiteral("增价幅度"), c.Increment),
                       Line(QStringLiteral("号牌"), Blank),
                       Line(QStringLiteral("总价"), Blank),
                       Line(QStringLiteral("美圆总价"), Blank),
                       Line(QStringLiteral("港币总价"), Blank),
                       Line(QStringLiteral("欧圆总价"), Blank),
                       Line(QStringLiteral("单价"), Blank)}
         + lotNameLines(lot);
}

QStringList RefreshLines(const TLiveContext& c, const std::optional<TBidRow>& latest, const TRates& rates)
{
    const TLotInfo& lot = c.Lot;
    return liveHead(c, QStringLiteral("银行帐号")) + saleLines(c)
         + QStringList{Line(QStringLiteral("起拍价"), MoneyText(lot.MoneyStart, lot.MoneyUnit)),
                       Line(QStringLiteral("总价"), totalText(latest, latest ? latest->Total : 0.0, lot.MoneyUnit)),
                       Line(QStringLiteral("单价"), totalText(latest, latest ? latest->Price : 0.0, lot.MoneyUnit)),
                       Line(QStringLiteral("增价幅度"), c.Increment),
                       Line(QStringLiteral("美圆总价"), foreignTotal(latest, rates.USD, lot.MoneyUnit)),
                       Line(QStringLiteral("港币总价"), foreignTotal(latest, rates.HKD, lot.MoneyUnit)),
                       Line(QStringLiteral("欧圆总价"), foreignTotal(latest, rates.EUR, lot.MoneyUnit)),
                       Line(QStringLiteral("号牌"), latest ? QString::number(latest->HPCode) : QString())}
         + lotNameLines(lot);
}

QStringList PriceCutLines(const TLiveContext& c, double newPrice)
{
    const TLotInfo& lot = c.Lot;
    const QString price = FormatFloat(lot.InYuan() ? QStringLiteral("0.00") : QStringLiteral("0.0000"), newPrice);
    return liveHead(c) + saleLines(c)
         + QStringList{Line(QStringLiteral("起始价"), price),
                       Line(QStringLiteral("起拍价"), price),
                       Line(QStringLiteral("增价幅度"), c.Increment),
                       Line(QStringLiteral("号牌"), Blank),
                       Line(QStringLiteral("总价"), Blank),
                       Line(QStringLiteral("单价"), Blank)}
         + lotNameLines(lot);
}

QStringList HammerLines(const QDateTime& now, int hpCode, double totalWan, int moneyUnit,
                        std::optional<double> buyerFee)
{
    const double fee = buyerFee.value_or(0.0);
    const QString feeText = FormatFloat(QStringLiteral("0.00"), fee);
    return {Line(QStringLiteral("当前日期"), DateText(now)),
            Line(QStringLiteral("号牌"), QString::number(hpCode)),
            Line(QStringLiteral("成交价"), MoneyText(totalWan, moneyUnit)),
            Line(QStringLiteral("佣金"), feeText),
            Line(QStringLiteral("服务费"), feeText),
            Line(QStringLiteral("总价"), FormatFloat(QStringLiteral("0.00"), totalWan * 10000.0 + fee))};
}

QStringList NoSaleLines(const QDateTime& now, int resType)
{
    return {Line(QStringLiteral("当前日期"), DateText(now)), Line(QStringLiteral("拍品类型"), LotTypeName(resType))};
}

QStringList OpeningLines(const QDateTime& now, const TOrganiser& org, const QString& meetingName)
{
    return QStringList{Line(QStringLiteral("当前日期"), DateText(now))} + organiserLines(org)
         + QStringList{Line(QStringLiteral("拍卖会名称"), meetingName)};
}

QStringList PushTemplateLines(const QDateTime& now, const TOrganiser& org, int pmSort, const QString& mainImage,
                              const QString& meetingName, const QString& pubCode, const QString& pubTitle,
                              const std::optional<TLotInfo>& lot)
{
    QStringList lines = QStringList{Line(QStringLiteral("当前日期"), DateText(now))} + organiserLines(org)
                      + QStringList{Line(QStringLiteral("交易序号"), QString::number(pmSort)),
                                    Line(QStringLiteral("MainMapFile"), mainImage),
                                    Line(QStringLiteral("拍卖会名称"), meetingName),
                                    Line(QStringLiteral("公告号"), pubCode),
                                    Line(QStringLiteral("公告标题"), pubTitle)};
    if (lot) {
        lines << Line(QStringLiteral("拍品编码"), lot->ResCode) << Line(QStringLiteral("拍品名称"), lot->ResName)
              << Line(QStringLiteral("拍品类型"), LotTypeName(lot->ResType))
              << Line(QStringLiteral("数量"), FormatFloat(QStringLiteral("0.0000"), lot->Qty))
              << Line(QStringLiteral("单位"), lot->Unit);
    }
    return lines;
}

QByteArray FileBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes.append(ToGbk(CleanValue(line)));
        bytes.append("\r\n");
    }
    return bytes;
}

namespace {

// Temporary file beside the target, then rename: the display never sees half a file. No flush to the disk: these files live for one poll of the display and mean
// nothing after a crash, and the operator must not wait for the disk on every bid.
bool writeReplacing(const QString& fileName, const QByteArray& bytes, QString* error)
{
    QTemporaryFile tmp(fileName + QStringLiteral(".XXXXXX"));
    tmp.setAutoRemove(true);
    if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush()) {
        if (error)
            *error = tmp.errorString();
        return false;
    }
    tmp.close();
    // Replacing an existing file by rename makes the file system push the new data to the disk
    // at once; removing the old one first keeps that wait off the bid. The display runs on the
    // same thread as every writer, so it never looks in between.
    QFile::remove(fileName);
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(fileName).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    tmp.setAutoRemove(false);
    return true;
}

} // namespace

bool WriteLines(const QString& name, const QStringList& lines, QString* error)
{
    if (!writeReplacing(FilePath(name), FileBytes(lines), error))
        return false;
    Q_EMIT Notifier().handoffWritten();
    return true;
}

bool WriteUpdate(const QStringList& paras, int modelId, int lotId, QString* error)
{
    // One wake-up for the pair, after both files are in place: a display woken between the two
    // could pair the new values with the previous template.
    if (!writeReplacing(FilePath(ParasFile), FileBytes(paras), error))
        return false;
    if (!writeReplacing(FilePath(ModelIDFile), FileBytes({QString::number(modelId), QString::number(lotId)}), error))
        return false;
    Q_EMIT Notifier().handoffWritten();
    return true;
}

int RemoveStaleTemporaries()
{
    // The writers' temporary files are the target's name and six letters or digits; one left
    // behind was cut short by a kill during its write and is never renamed into place.
    static const QRegularExpression pattern = [] {
        QStringList names;
        for (const char* name : HandOffRead::AllFiles)
            names.append(QRegularExpression::escape(QString::fromLatin1(name)));
        return QRegularExpression(QStringLiteral("^(%1)\\.[A-Za-z0-9]{6}$").arg(names.join(u'|')));
    }();
    const QDir dir(AppFile(QStringLiteral("DisplayWork")));
    int removed = 0;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : entries) {
        if (!pattern.match(name).hasMatch())
            continue;
        if (QFile::remove(dir.filePath(name)))
            ++removed;
        else
            qWarning() << "stale hand-off file not removed:" << dir.filePath(name);
    }
    return removed;
}

} // namespace Handoff
