/*
 * Reads and writes announcements with their template rows. Read and ReadModelCopies share one row
 * reader. Save writes the announcement row first, then deletes, updates or inserts template rows
 * under its ID, all inside one DbTransaction.
 */
#include "pubstore.h"

#include "formats.h"
#include "uDM.h"

#include <QSqlRecord>

TPubMissing CheckPub(const TPubRecord& pub)
{
    // The code is checked before the title, so a record that lacks both reports PubCode.
    if (pub.PubCode.isEmpty())
        return TPubMissing::PubCode;
    if (pub.PubTitle.isEmpty())
        return TPubMissing::PubTitle;
    return TPubMissing::Nothing;
}

namespace PubStore {

namespace {

Result<QList<TPubModelRow>> ReadModels(TDM& dm, const QString& sql, int pubId)
{
    Result<TRowSet> rows = dm.SelectRows(sql, {pubId});
    if (!rows)
        return Fail(rows.error());
    QList<TPubModelRow> out;
    for (int i = 0; i < rows->rows.size(); ++i) {
        TPubModelRow m;
        // Columns are read by name, so this reader serves any query that selects all TPubModel
        // fields.
        m.ID = rows->value(i, QStringLiteral("ID")).toInt();
        m.MainID = rows->value(i, QStringLiteral("MainID")).toInt();
        m.UseStep = rows->value(i, QStringLiteral("UseStep")).toInt();
        m.ModelID = rows->value(i, QStringLiteral("ModelID")).toInt();
        m.ModelName = rows->value(i, QStringLiteral("ModelName")).toString();
        out.append(m);
    }
    return out;
}

} // namespace

Result<TRowSet> ReadList(TDM& dm)
{
    return dm.SelectRows(QStringLiteral("select * from TPubMain Order by ID Desc"));
}

Result<TPubRecord> Read(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select * from TPubMain where ID=?"), {id});
    if (!rows)
        return Fail(rows.error());
    TPubRecord pub;
    // Without a row the record keeps its defaults, including ID -1.
    if (!rows->rows.isEmpty()) {
        auto text = [&](const char* field) { return rows->value(0, QLatin1String(field)).toString(); };
        pub.ID = id;
        pub.PubCode = text("PubCode");
        pub.PubTitle = text("PubTitle");
        pub.PubContent = text("PubContent");
        pub.SaleDate = DbDateTimeFromText(text("SaleDate"));
        pub.SaleAddress = text("SaleAddress");
        pub.PMHName = text("PMHName");
        pub.FJFileName = text("FJFileName");
    }
    // ID -1 marks a record that is not stored, so no template rows are looked up for it.
    if (id == -1)
        return pub;
    Result<QList<TPubModelRow>> models =
        ReadModels(dm, QStringLiteral("Select TPubModel.* from TPubModel where MainID=?"), id);
    if (!models)
        return Fail(models.error());
    pub.Models = std::move(*models);
    return pub;
}

Result<QList<TPubModelRow>> ReadModelCopies(TDM& dm, int pubId)
{
    Result<QList<TPubModelRow>> models =
        ReadModels(dm, QStringLiteral("Select TPubModel.* from TPubModel where MainID=? Order by UseStep"), pubId);
    // A failed read is passed on unchanged.
    if (!models)
        return models;
    for (TPubModelRow& m : *models) {
        // With both IDs at -1, Save treats every copy as new and inserts it under the announcement
        // being saved.
        m.ID = -1;
        m.MainID = -1;
    }
    return models;
}

Result<QStringList> ReadVenues(TDM& dm)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select Distinct SaleAddress from TPubMain Order by SaleAddress"));
    if (!rows)
        return Fail(rows.error());
    QStringList venues;
    for (const QVariantList& row : rows->rows) {
        const QString venue = row.value(0).toString();
        // An empty venue is not offered, and neither is a NULL one, which is read as empty text.
        if (!venue.isEmpty())
            venues.append(venue);
    }
    return venues;
}

Result<TPubRecord> Save(TDM& dm, const TPubRecord& pub, const QList<int>& deletedModelIds)
{
    // The same seven values serve the update and the insert; the update appends the ID for its
    // where clause.
    const SqlParams values = {pub.PubCode,     pub.PubTitle, pub.PubContent, DbDateTimeText(pub.SaleDate),
                              pub.SaleAddress, pub.PMHName,  pub.FJFileName};
    TPubRecord stored = pub;
    QString error;
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());

    bool updated = false;
    if (pub.ID > 0) {
        int affected = 0;
        if (!dm.Exec(QStringLiteral("Update TPubMain set PubCode=?, PubTitle=?, PubContent=?, SaleDate=?, "
                                    "SaleAddress=?, PMHName=?, FJFileName=? where ID=?"),
                     SqlParams(values) << pub.ID, &error, nullptr, &affected))
            return Fail(error);
        // Zero affected rows means the announcement was deleted in the meantime, so it is inserted
        // afresh under a new ID.
        updated = affected > 0;
    }
    if (!updated) {
        // PubDate is left to the table's default, the local time of the save.
        QVariant newId;
        if (!dm.Exec(QStringLiteral("Insert into TPubMain (PubCode, PubTitle, PubContent, SaleDate, "
                                    "SaleAddress, PMHName, FJFileName) values (?, ?, ?, ?, ?, ?, ?)"),
                     values, &error, &newId))
            return Fail(error);
        stored.ID = newId.toInt();
    }

    // Deletions run first, before the remaining rows are updated or inserted.
    for (int id : deletedModelIds)
        if (!dm.Exec(QStringLiteral("Delete from TPubModel where ID=?"), {id}, &error))
            return Fail(error);
    for (TPubModelRow& m : stored.Models) {
        // Each row is stamped with the stored ID, including rows copied from another announcement.
        m.MainID = stored.ID;
        if (m.ID > 0) {
            if (!dm.Exec(QStringLiteral("Update TPubModel set MainID=?, UseStep=?, ModelID=?, ModelName=? where ID=?"),
                         {m.MainID, m.UseStep, m.ModelID, m.ModelName, m.ID}, &error))
                return Fail(error);
        } else {
            QVariant newId;
            if (!dm.Exec(QStringLiteral("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, ?, ?, ?)"),
                         {m.MainID, m.UseStep, m.ModelID, m.ModelName}, &error, &newId))
                return Fail(error);
            m.ID = newId.toInt();
        }
    }
    // Every return above this point leaves the transaction uncommitted.
    if (!tx.Commit())
        return Fail(tx.error());
    return stored;
}

} // namespace PubStore
