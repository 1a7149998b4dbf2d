#pragma once
// Lots (`TRes`) with their attachments (`TResFJ`) and extra attributes (`TResPara`): the record
// the lot editor holds, its save checks, the money-unit rules and every read and write of the
// three tables for the editor.
//
//     Result<TLotProblem> problem = CheckLot(*DM, lot, attachments);
//     if (problem && problem->step == 0) stored = LotStore::Save(*DM, lot, attachments, deletedIds, paras);

#include "result.h"
#include "rowset.h"

#include <QList>
#include <QString>

class TDM;

// One attachment row (`TResFJ`).
struct TResFJRow {
    int ID = -1;     // -1 until stored
    int FJType = 0;  // 0 picture, 1 document
    QString FJName;
    QString FileName;   // plain name in DB/FJImage/
    bool AsMainMap = false;
    bool operator==(const TResFJRow&) const = default;
};

// One extra attribute (`TResPara`), every value as the text of its grid cell.
struct TResParaRow {
    QString ParaName;
    QString ParaType;   // "文本", "数值", "日期"
    QString ParaValue;
    QString FormatStr;
    QString Unit;
    QString DefaultSelect;
    QString HisSelect;
    QString CalcStr;
    QString NoNull;   // "1": a value is required
    bool isEmpty() const;
    bool operator==(const TResParaRow&) const = default;
};

struct TLotRecord {
    int ID = -1;   // -1: a new lot
    int PubID = -1;
    QString PubCode;
    int PMSort = 0;
    QString ResCode;
    QString ResName;
    int ProvID = -1;
    QString ProvName;
    int ResType = -1;   // -1: not chosen
    int PriceStyle = 0;
    double Qty = 0;
    QString Unit;
    int MoneyUnit = 0;   // 0 万元, 1 元
    // Stored amounts, in 万元.
    double MoneyStart = 0;
    double MoneyStep = 0;
    double ErnMoney = 0;
    double MoneyLimit = 0;
    double ServerCust = 0;   // yuan
    int SaleStu = 0;
    int JJModelID = -1;
    int CJModelID = -1;
    int LPModelID = -1;
    QString JJModelName;
    QString CJModelName;
    QString LPModelName;
};

// The lot types in their stored order (`ResType` 0..13).
const QStringList& LotTypeNames();

// ---- Money units ---------------------------------------------------------------------------

enum class TLotAmount { MoneyStart, MoneyStep, ErnMoney, MoneyLimit };

// The typed amount in the display unit as stored (万元): divided by 10000 for 元.
double AmountToStore(double typed, int moneyUnit);
// The stored amount in the display unit: times 10000 for 元.
double AmountToShow(double stored, int moneyUnit);
// The number pattern an amount is shown with in the editor.
QString AmountPattern(TLotAmount amount, int moneyUnit);
// The digit limits of an amount's box.
QString AmountMask(TLotAmount amount);

// ---- Save checks ---------------------------------------------------------------------------

enum class TLotField { None, ResCode, ResName, ResType, Qty, Unit, MoneyStart, MoneyStep };

// The first failing check of the save in its order: `step` 0 when the lot may be stored.
struct TLotProblem {
    int step = 0;
    QString message;
    TLotField focus = TLotField::None;
};
Result<TLotProblem> CheckLot(TDM& dm, const TLotRecord& lot, const QList<TResFJRow>& attachments);

// Sets the main-picture mark on `index` and clears it on every other row with another file.
void SetMainPicture(QList<TResFJRow>& rows, int index);

namespace LotStore {

// The lot `id` with its announcement's code, consignor and template names. Without such a row:
// a record with ID -1 (see NewLot).
Result<TLotRecord> Read(TDM& dm, int id);

// A new lot of announcement `pubId`: the next sale position and the announcement's first
// templates of steps 5, 7 and 6 (ID 0 and no name for a step without one).
Result<TLotRecord> NewLot(TDM& dm, int pubId, const QString& pubCode);

Result<QList<TResFJRow>> ReadAttachments(TDM& dm, int lotId);
Result<QList<TResParaRow>> ReadParas(TDM& dm, int lotId);

// The lines of attribute template `exdParaId` in their order, as attribute rows without values.
Result<QList<TResParaRow>> ReadTemplateLines(TDM& dm, int exdParaId);

// The non-empty values any lot has stored for an attribute of this name, sorted.
Result<QStringList> ReadHistoryValues(TDM& dm, const QString& paraName);

// Whether the screen template shows the main picture.
Result<bool> TemplateIncludesPicture(TDM& dm, int modelId);

// Stores the lot, its attachment rows and its attribute rows in one transaction: the lot row is
// updated (sale position, announcement and status as stored) or inserted (status 0); attachment
// rows `deletedAttachmentIds` are deleted, the others updated or inserted under the lot; the
// attribute rows are replaced, empty rows left out. Returns the stored lot and attachment rows
// with their IDs; on failure nothing of it is stored.
struct TStoredLot {
    TLotRecord lot;
    QList<TResFJRow> attachments;
};
Result<TStoredLot> Save(TDM& dm, const TLotRecord& lot, const QList<TResFJRow>& attachments,
                        const QList<int>& deletedAttachmentIds, const QList<TResParaRow>& paras);

} // namespace LotStore
