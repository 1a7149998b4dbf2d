#pragma once
// What the four generated documents have in common apart from their windows: where each one's
// file lives, when opening it generates it, loading and saving the file, and putting a template
// filled with a record's values into a document.

#include "placeholderfill.h"
#include "result.h"
#include "richdoc.h"
#include "wordmodelstore.h"

class QTextDocument;
class TDM;

namespace GeneratedDoc {

// "DB/HighPriceDoc/", "DB/SaleEnDoc/", "DB/RegisterEnDoc/", "DB/ServerCustDoc/" below AppPath.
QString Folder(TDocKind kind);
// Folder + ID + ".RVF"
QString FileName(TDocKind kind, int id);
bool Exists(TDocKind kind, int id);
// An opener asked to generate does so only when the document has no file yet.
bool GeneratesOnOpen(TDocKind kind, int id, bool autoGenerate);

// Reads the stored document; Missing when there is none.
RichDocStatus Load(TDocKind kind, int id, RichDoc& doc, QString* detail = nullptr);
// Writes the document atomically: a failed save leaves the earlier file as it was.
Status Save(TDocKind kind, int id, const RichDoc& doc);

// Replaces `doc` by the template's document and fills it with `tokens`. Returns the template as
// read, whose page settings and background go with the document when it is saved. On failure
// `doc` is left as it was.
Result<RichDoc> Generate(TDM& dm, int templateId, const TDocTokens& tokens, QTextDocument& doc);

} // namespace GeneratedDoc
