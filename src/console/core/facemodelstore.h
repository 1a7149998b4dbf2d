#pragma once
// Screen templates as the display and the designer load them: the TFaceModel row, its item file
// and its background file, read in one place. The row is read and written here only.

#include "facemodelfile.h"
#include "result.h"

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

class TDM;

struct TFaceModelRow {
    int ID = -1;
    bool Found = false;           // false: no row (a new template reads as empty)
    QString ModelName;
    int ModelType = 0;
    int IncludePIC = 0;
    QRect Pic{88, 208, 313, 441}; // PICLeft, PICTop, PICWidth, PICHeight in design pixels
};

// What a file looked like when it was read, so a kept copy can tell that it is out of date.
struct TFileStamp {
    QString path;                 // empty: there was no file
    qint64 size = -1;
    QDateTime modified;
    static TFileStamp Of(const QString& path);
    bool operator==(const TFileStamp& o) const { return path == o.path && size == o.size && modified == o.modified; }
};

struct TFaceTemplate {
    int ModelID = -1;
    bool RowRead = false;         // false: the row could not be read (Row is then empty)
    TFaceModelRow Row;
    QString BackFile;             // the template's background picture, empty without one
    QList<TDisplayText> Items;    // as far as the item file parsed
    QStringList Lines;            // the item file's lines as read
    QString Error;                // empty when row and item file loaded
    TFileStamp ItemStamp, BackStamp;
    quint64 Generation = 0;
    bool ok() const { return Error.isEmpty(); }
};

namespace FaceModelStore {

Result<TFaceModelRow> ReadRow(TDM& dm, int modelId);
// Updates the row of `row.ID` when it exists, else inserts a new one; returns the row's ID.
Result<int> SaveRow(TDM& dm, const TFaceModelRow& row);

// The row, the background's file and the parsed items of a template. A failure is recorded in
// `Error` and the rest is still filled as far as it could be read.
TFaceTemplate Load(TDM& dm, int modelId);

// Bumped by every save of this program, so a kept template is read again after the designer
// stored it even when the file system's clock did not move.
quint64 Generation();

// True when `tpl`'s row was read and neither the row (by this program's saves) nor its two files
// changed since; a template whose files did not parse stays current until they change.
bool StillCurrent(const TFaceTemplate& tpl);

} // namespace FaceModelStore
