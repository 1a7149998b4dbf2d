#pragma once
// Announcements (`TPubMain`) and the screen templates enabled for each (`TPubModel`): the
// records the picker and the editor show, and every read and write of the two tables.
//
//     Result<TPubRecord> pub = PubStore::Read(*DM, id);
//     if (!pub) { qWarning() << pub.error(); ShowError(Msg::ReadDbError, this); return false; }

#include "result.h"
#include "rowset.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TDM;

// One screen template enabled for an announcement (a `TPubModel` row).
struct TPubModelRow {
    int ID = -1;       // -1 until stored
    int MainID = -1;   // the announcement; -1 until the save stamps it
    int UseStep = 0;   // screen step 0..8
    int ModelID = 0;   // `TFaceModel` row
    QString ModelName;
};

// One announcement with its templates.
struct TPubRecord {
    int ID = -1;   // -1: not stored yet (also an announcement deleted since it was chosen)
    QString PubCode;
    QString PubTitle;
    QString PubContent;
    QDateTime SaleDate;   // invalid when the stored text is no date
    QString SaleAddress;
    QString PMHName;
    QString FJFileName;   // plain name in DB/PubFJ/, empty without an attachment
    QList<TPubModelRow> Models;
};

// What an announcement lacks before it may be stored, the first missing item only. The texts
// are checked as typed: blanks count as a number or a title.
enum class TPubMissing { Nothing, PubCode, PubTitle };
TPubMissing CheckPub(const TPubRecord& pub);

namespace PubStore {

// Every announcement, newest first, for the picker (fields ID, PubCode, PubTitle and the rest).
Result<TRowSet> ReadList(TDM& dm);

// The announcement `id` with its templates. Without such a row the record has ID -1 and empty
// texts (saving it stores a new announcement); templates that still name `id` come along.
Result<TPubRecord> Read(TDM& dm, int id);

// The templates of announcement `pubId` in step order, as new rows (no ID, MainID -1): what
// "从历史批次导入" copies into another announcement.
Result<QList<TPubModelRow>> ReadModelCopies(TDM& dm, int pubId);

// The venues already stored, distinct and sorted, without the empty one.
Result<QStringList> ReadVenues(TDM& dm);

// Stores the announcement and its templates in one transaction: the row is updated, or inserted
// when it has no ID or is gone; the template rows `deletedModelIds` are deleted, the others
// updated or inserted under the announcement's ID. Returns the stored record with every ID
// filled in; on failure nothing of it is stored.
Result<TPubRecord> Save(TDM& dm, const TPubRecord& pub, const QList<int>& deletedModelIds);

} // namespace PubStore
