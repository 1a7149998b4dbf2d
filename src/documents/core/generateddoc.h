#pragma once
// What the four generated documents have in common apart from their windows: where each one's
// file lives, when opening it generates it, loading and saving the file, and putting a template
// filled with a record's values into a document.

#include "placeholderfill.h"
#include "result.h"
#include "richdoc.h"
#include "wordmodelstore.h"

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

// The template's document with its placeholders filled; page settings and background stay.
RichDoc Fill(const RichDoc& tpl, const TDocTokens& tokens);
// Template `templateId` read and filled.
Result<RichDoc> Generate(TDM& dm, int templateId, const TDocTokens& tokens);

} // namespace GeneratedDoc
