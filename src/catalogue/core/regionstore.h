#pragma once
// The region lists a bidder's seat is picked from: provinces (`TCustprovince`, delivered, read
// only) and their cities (`TCustcity`, delivered, and kept by the staff in the region picker).
// A seat is stored on the bidder as the text province + "\" + city, so no change here touches
// a bidder.

#include "result.h"
#include "rowset.h"

#include <QString>

class TDM;

// The cityID every city added by the program gets.
inline const QString AddedCityID = QStringLiteral("000111");

// The seat text of a province and a city.
inline QString CustAreaText(const QString& province, const QString& city) { return province + u'\\' + city; }

namespace RegionStore {

// Provinces by name (fields ID, province, provinceID).
Result<TRowSet> ReadProvinces(TDM& dm);
// The cities of the province with `provinceID`, by name (fields ID, cityID, city, father).
Result<TRowSet> ReadCities(TDM& dm, const QString& provinceID);
// Adds a city to the province: its ID is the largest of all cities + 1 (1 for the first), its
// cityID AddedCityID. Returns the new ID.
Result<int> AddCity(TDM& dm, const QString& provinceID, const QString& city);
Status RenameCity(TDM& dm, int id, const QString& city);
Status DeleteCity(TDM& dm, int id);

} // namespace RegionStore
