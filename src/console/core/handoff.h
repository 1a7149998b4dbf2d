#pragma once
// The hand-off files through which the console tells the audience display what to show, in
// AppPath + "DisplayWork/": GBK text, every line ended by CR LF, each file replaced atomically.
//
// `ModelID.txt` (template ID, lot ID) and `Paras.txt` (placeholder=value lines) form one update;
// `Paras.txt` is always written first, so the display never pairs a new template with old values.
// Values never contain a line break. The line lists below are built without touching the disk, so
// tests compare them directly; the writers turn them into bytes.

#include "bidstore.h"
#include "handoffreader.h"
#include "sharedstate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace Handoff {

inline const QString WriteErrorText = QStringLiteral("存储临时数据文件发生错误！");

inline const QString ParasFile = QString::fromLatin1(HandOffRead::ParasFile);
inline const QString ModelIDFile = QString::fromLatin1(HandOffRead::ModelIDFile);
inline const QString FJIDFile = QString::fromLatin1(HandOffRead::FJIDFile);
inline const QString FJDocIDFile = QString::fromLatin1(HandOffRead::FJDocIDFile);
inline const QString PMCGFile = QString::fromLatin1(HandOffRead::PMCGFile);

// AppPath + "DisplayWork/" + name.
QString FilePath(const QString& name);

// A value with its line breaks taken out.
QString CleanValue(const QString& value);
// "[<name>]=value".
QString Line(const QString& name, const QString& value);

// The organiser's fields of the parameters.
struct TOrganiser {
    QString EntName, EntAddress, BankName, BankNo, OrderCity, OrderCitySmp;
    static TOrganiser FromSysPara(const TSysPara& p);
};

// Lot type names, index 0..13, as the display shows them.
QString LotTypeName(int resType);
// Today as "yyyy年MM月d日".
QString DateText(const QDateTime& now);
// A stored 万元 amount in the lot's display unit: "0.00" of the yuan value, or "0.0000".
QString MoneyText(double wan, int moneyUnit);
// "2、5、8 " while 2-5-8 stepping is on, else the increment box (in the lot's display unit) with
// the decimals of that unit, as the start price shows.
QString IncrementText(bool use2580, double incrementBox, int moneyUnit);

// What the live-page writers share.
struct TLiveContext {
    QDateTime Now;
    QString MainImage;      // full path of the lot's main picture, or empty
    TOrganiser Org;
    int LotCount = 0;       // lots of the announcement
    QString PubCode, PubTitle, MeetingName;
    QString Increment;      // see IncrementText
    TLotInfo Lot;
};

// Exchange rates in yuan per 100 units of the currency; 0 or unreadable counts as 100.
struct TRates {
    double USD = 100, HKD = 100, EUR = 100;
    static double Usable(double rate) { return rate > 0 ? rate : 100.0; }
};

QStringList StartLines(const TLiveContext& c);
QStringList RefreshLines(const TLiveContext& c, const std::optional<TBidRow>& latest, const TRates& rates);
// `newPrice` is the price box after the cut, in the display unit.
QStringList PriceCutLines(const TLiveContext& c, double newPrice);
// The buyer's fee of the stored result row; nullopt shows "0.00".
QStringList HammerLines(const QDateTime& now, int hpCode, double totalWan, int moneyUnit,
                        std::optional<double> buyerFee);
QStringList NoSaleLines(const QDateTime& now, int resType);
QStringList OpeningLines(const QDateTime& now, const TOrganiser& org, const QString& meetingName);
// The announcement template chooser's push; `lot` is left out when it could not be read.
QStringList PushTemplateLines(const QDateTime& now, const TOrganiser& org, int pmSort, const QString& mainImage,
                              const QString& meetingName, const QString& pubCode, const QString& pubTitle,
                              const std::optional<TLotInfo>& lot);

// The bytes of a file: each line in GBK followed by CR LF.
QByteArray FileBytes(const QStringList& lines);

// Writes one file atomically; false with `error` when it cannot be written. The notifier's
// handoffWritten() tells a display of this process once the file is in place.
bool WriteLines(const QString& name, const QStringList& lines, QString* error = nullptr);
// One update: `Paras.txt`, then `ModelID.txt`; the second is not written when the first failed.
// handoffWritten() follows once, after both.
bool WriteUpdate(const QStringList& paras, int modelId, int lotId, QString* error = nullptr);

// Removes temporary files of the writers left in DisplayWork/ by a run killed during a write.
// Called once when the console starts, before anything writes there. Returns how many went.
int RemoveStaleTemporaries();

} // namespace Handoff
