/*
 * Reads the rows the template chooser lists and writes the hand-off files that put a template or
 * attachment on the audience display. PushTemplate stamps the current time and SysPara's organiser
 * onto TemplateLines, which re-reads the lot and the announcement's PMHName, PubCode and PubTitle,
 * then hands the lines and template ID to Handoff::WriteUpdate.
 */
#include "modelpush.h"

#include "bidstore.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QDebug>
#include <QSqlRecord>

namespace ModelPush {

Result<TRowSet> PubModels(TDM& dm, int pubId)
{
    // Steps 5, 6 and 7 are left out; every other step, 8 and above included, is listed.
    return dm.SelectRows(
        QStringLiteral("Select TPubModel.* from TPubModel where MainID=? and (UseStep<5 Or UseStep>=8)"), {pubId});
}

Result<TRowSet> Attachments(TDM& dm, int lotId)
{
    return dm.SelectRows(QStringLiteral("Select * from TResFJ where MainID=?"), {lotId});
}

QStringList TemplateLines(TDM& dm, const QDateTime& now, const Handoff::TOrganiser& org, int pubId, int lotId,
                          int saleNumber, const QString& mainImage)
{
    std::optional<TLotInfo> lot;
    QString error;
    // A failed read is only logged: the push goes on with the caller's saleNumber and no lot
    // lines.
    if (auto q = dm.Select(QStringLiteral("Select * from TRes where ID=?"), {lotId}, &error)) {
        if (q->next())
            lot = LotFromRecord(q->record());
    } else {
        qWarning() << "template push: lot" << lotId << "not read:" << error;
    }
    // The stored PMSort wins: a caller's 3 is sent as 5 when the lot now sorts fifth.
    if (lot)
        saleNumber = lot->PMSort;
    // One query per text, with the field name written into the statement and the ID bound.
    auto pubText = [&](const char* field) {
        return dm.GetDataBySQL(QStringLiteral("Select %1 from TPubMain where ID=?").arg(QLatin1String(field)), {pubId});
    };
    return Handoff::PushTemplateLines(now, org, saleNumber, mainImage, pubText("PMHName"), pubText("PubCode"),
                                      pubText("PubTitle"), lot);
}

bool PushTemplate(TDM& dm, int modelId, int pubId, int lotId, int saleNumber, const QString& mainImage,
                  QString* error)
{
    const QStringList lines = TemplateLines(dm, QDateTime::currentDateTime(), Handoff::TOrganiser::FromSysPara(SysPara),
                                            pubId, lotId, saleNumber, mainImage);
    return Handoff::WriteUpdate(lines, modelId, lotId, error);
}

QString AttachmentFile(int fjType)
{
    // Any type other than 0, negative included, goes to the document file.
    return fjType != 0 ? Handoff::FJDocIDFile : Handoff::FJIDFile;
}

bool PushAttachment(int fjType, const QString& fileName, QString* error)
{
    return Handoff::WriteLines(AttachmentFile(fjType), {fileName}, error);
}

} // namespace ModelPush
