/*
 * Reads provinces and their cities, and adds, renames and deletes cities, each with a single
 * statement.
 */
#include "regionstore.h"

#include "uDM.h"

namespace RegionStore {

Result<TRowSet> ReadProvinces(TDM& dm)
{
    return dm.SelectRows(QStringLiteral("select ID, province, provinceID from TCustprovince order by province"));
}

Result<TRowSet> ReadCities(TDM& dm, const QString& provinceID)
{
    // A city points at its province through father, which is matched against the province's
    // provinceID.
    return dm.SelectRows(
        QStringLiteral("Select ID, cityID, city, father from TCustcity where father=? Order by city"), {provinceID});
}

Result<int> AddCity(TDM& dm, const QString& provinceID, const QString& city)
{
    // The largest ID and the insert in one statement: two pickers adding at once cannot take
    // the same ID.
    QString error;
    QVariant newId;
    // coalesce turns the Max of an empty table into 0, so the first city gets ID 1. When the
    // largest ID is 57, the new city gets 58.
    if (!dm.Exec(QStringLiteral("Insert into TCustcity (ID, cityID, city, father) "
                                "Select coalesce(Max(ID), 0) + 1, ?, ?, ? from TCustcity"),
                 {AddedCityID, city, provinceID}, &error, &newId))
        return Fail(error);
    return newId.toInt();
}

Status RenameCity(TDM& dm, int id, const QString& city)
{
    QString error;
    if (!dm.Exec(QStringLiteral("Update TCustcity set city=? where ID=?"), {city, id}, &error))
        return Fail(error);
    return {};
}

Status DeleteCity(TDM& dm, int id)
{
    QString error;
    if (!dm.Exec(QStringLiteral("Delete from TCustcity where ID=?"), {id}, &error))
        return Fail(error);
    return {};
}

} // namespace RegionStore
