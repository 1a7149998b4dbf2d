/*
 * Maps each generated document kind and record ID to an ".RVF" file in that kind's folder, and
 * loads and saves those files. Generate reads a template through WordModelStore; Fill then turns
 * it into a QTextDocument, fills its placeholders and turns it back.
 */
#include "generateddoc.h"

#include "apppaths.h"

#include <QFileInfo>
#include <QTextDocument>

namespace GeneratedDoc {

QString Folder(TDocKind kind)
{
    switch (kind) {
    case TDocKind::HighPrice: return AppFile(QStringLiteral("DB/HighPriceDoc/"));
    case TDocKind::SaleEnsure: return AppFile(QStringLiteral("DB/SaleEnDoc/"));
    case TDocKind::RegisterNotice: return AppFile(QStringLiteral("DB/RegisterEnDoc/"));
    case TDocKind::ServerCust: return AppFile(QStringLiteral("DB/ServerCustDoc/"));
    }
    // A kind outside the switch gives an empty folder, so its file name is only the ID plus
    // ".RVF".
    return {};
}

QString FileName(TDocKind kind, int id)
{
    // Example: HighPrice with ID 7 gives the HighPriceDoc folder plus "7.RVF".
    return Folder(kind) + QString::number(id) + QStringLiteral(".RVF");
}

bool Exists(TDocKind kind, int id)
{
    return QFileInfo(FileName(kind, id)).isFile();
}

bool GeneratesOnOpen(TDocKind kind, int id, bool autoGenerate)
{
    // A document that already has a file is opened as stored.
    return autoGenerate && !Exists(kind, id);
}

RichDocStatus Load(TDocKind kind, int id, RichDoc& doc, QString* detail)
{
    return RichDocIO::Load(FileName(kind, id), doc, detail);
}

Status Save(TDocKind kind, int id, const RichDoc& doc)
{
    // The folder is made before writing, so the first save of a kind can succeed.
    if (!EnsureFolder(Folder(kind)))
        return Fail(QStringLiteral("cannot make folder %1").arg(Folder(kind)));
    QString error;
    if (!RichDocIO::Save(FileName(kind, id), doc, &error))
        return Fail(error);
    return {};
}

RichDoc Fill(const RichDoc& tpl, const TDocTokens& tokens)
{
    QTextDocument doc;
    RichDocIO::ToTextDocument(tpl, doc);
    FillPlaceholders(doc, tokens);
    // The template is passed back in so that its page settings and background carry over.
    return RichDocIO::FromTextDocument(doc, tpl);
}

Result<RichDoc> Generate(TDM& dm, int templateId, const TDocTokens& tokens)
{
    Result<RichDoc> tpl = WordModelStore::ReadDocument(dm, templateId);
    // A failed read returns the template's error as it came.
    if (!tpl)
        return tpl;
    return Fill(*tpl, tokens);
}

} // namespace GeneratedDoc
