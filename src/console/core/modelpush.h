#pragma once
// What the template chooser beside the live page shows and sends: the announcement's general
// templates, the current lot's attachments, and the hand-off files that put one of them on the
// audience display.

#include "handoff.h"
#include "result.h"
#include "rowset.h"

#include <QDateTime>
#include <QString>

class TDM;

namespace ModelPush {

// The announcement's templates of steps 0 to 4 and 8; bidding, no-sale and deal templates are
// sent by the console itself.
Result<TRowSet> PubModels(TDM& dm, int pubId);
// The lot's attachments (pictures and documents).
Result<TRowSet> Attachments(TDM& dm, int lotId);

// The values a template push sends. The lot is read now, so its sale number and texts are the
// current ones; when it cannot be read, `saleNumber` is sent and the lot's lines are left out.
QStringList TemplateLines(TDM& dm, const QDateTime& now, const Handoff::TOrganiser& org, int pubId, int lotId,
                          int saleNumber, const QString& mainImage);

// Sends template `modelId` for the lot: Paras.txt, then ModelID.txt.
bool PushTemplate(TDM& dm, int modelId, int pubId, int lotId, int saleNumber, const QString& mainImage,
                  QString* error = nullptr);

// The hand-off file of an attachment: FJID.txt for a picture (type 0), FJDocID.txt otherwise.
QString AttachmentFile(int fjType);
bool PushAttachment(int fjType, const QString& fileName, QString* error = nullptr);

} // namespace ModelPush
