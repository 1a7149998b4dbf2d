#pragma once
// Document templates (TWordModel): the list, the pick for a generation and the template rows.
// Every read and write of the table is here.

#include "result.h"
#include "richdoc.h"
#include "rowset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TDM;

// The kind of a document, its template's `UseType`.
enum class TDocKind { HighPrice = 0, SaleEnsure = 1, RegisterNotice = 2, ServerCust = 3 };

struct TWordModelRow {
    int ID = -1;
    bool Found = false;       // false: no such row (a new template keeps these defaults)
    QString ModelName;
    int UseType = 0;
    int ResType = 0;
    int NowUse = 1;
    QByteArray ModelContent;
};

// What the pick does with the templates that fit: nothing fits, exactly one (taken without
// asking), or a choice for the user.
enum class TWordModelPick { None, Lone, Choose };

namespace WordModelStore {

// A template of this lot type serves every lot type.
inline constexpr int AnyResType = 13;

// "最高报价确认书", "成交确认书", "竞买资格确认书", "服务费收缴核算单"
const QStringList& UseTypeNames();
// The 14 short lot-type names of lists ("土地" ... "其他").
const QStringList& ResTypeShortNames();
// The long name of a lot type ("国有建设用地使用权" for 0); empty outside 0..13.
QString ResTypeLongName(int resType);

// Every template (ID, ModelName, UseType, ResType, NowUse), by kind and name.
Result<TRowSet> ReadList(TDM& dm);
// The enabled templates of one kind for a lot type, those for every type included.
Result<TRowSet> ReadPickList(TDM& dm, int resType, int useType);
TWordModelPick DecidePick(const TRowSet& rows);

// The row with its content; Found false when there is none.
Result<TWordModelRow> Read(TDM& dm, int id);
// Updates the row of `row.ID` when it exists, otherwise inserts one; returns the row's ID.
Result<int> Save(TDM& dm, const TWordModelRow& row);
Status Delete(TDM& dm, int id);

// A template's document. Empty content gives an empty document; content in any other form fails
// with the document format's message.
Result<RichDoc> ReadDocument(TDM& dm, int id);

} // namespace WordModelStore
