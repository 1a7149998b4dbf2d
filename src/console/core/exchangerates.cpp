/*
 * Reads and writes the single exchange-rate row in TWHBL through the global DM, and fails with "no
 * database" when DM is not set. Read returns the lowest-ID row. Save looks up that same row inside
 * a transaction, then updates it or, if the table is empty, inserts one.
 */
#include "exchangerates.h"

#include "uDM.h"

namespace ExchangeRates {

Result<std::optional<TExchangeRates>> Read()
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    const Result<TRowSet> rows = DM->SelectRows(QStringLiteral("Select USD, HKD, EUR from TWHBL order by ID limit 1"));
    if (!rows)
        return Fail(rows.error());
    if (rows->rows.isEmpty())
        return std::optional<TExchangeRates>();
    const QVariantList& r = rows->rows.first();
    return std::optional<TExchangeRates>(TExchangeRates{r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble()});
}

Status Save(const TExchangeRates& rates)
{
    if (!DM)
        return Fail(QStringLiteral("no database"));
    DbTransaction trans(*DM);
    if (!trans.ok())
        return Fail(trans.error());
    const SqlParams values{rates.USD, rates.HKD, rates.EUR};
    // Picks the same lowest-ID row that Read returns; if the table holds more rows, the others are
    // left unchanged.
    const DbLookup existing = DM->LookupValue(QStringLiteral("Select ID from TWHBL order by ID limit 1"));
    if (!existing.ok)
        return Fail(existing.error);
    QString error;
    const bool ok = existing.found
                        ? DM->Exec(QStringLiteral("Update TWHBL set USD=?, HKD=?, EUR=? where ID=?"),
                                   values + SqlParams{existing.value}, &error)
                        : DM->Exec(QStringLiteral("Insert into TWHBL (USD, HKD, EUR) values (?, ?, ?)"), values, &error);
    // Exec leaves its message in error on failure; the commit is then not attempted.
    if (!ok)
        return Fail(error);
    if (!trans.Commit())
        return Fail(trans.error());
    return {};
}

} // namespace ExchangeRates
