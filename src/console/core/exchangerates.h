#pragma once
// The exchange rates (`TWHBL`): one row, each rate the price in yuan of 100 units of the currency.

#include "result.h"

#include <optional>

struct TExchangeRates {
    double USD = 0, HKD = 0, EUR = 0;
};

namespace ExchangeRates {

// The stored row; nullopt when the table holds none.
Result<std::optional<TExchangeRates>> Read();
// Writes the one row: the existing one is updated, an empty table gets it. One transaction.
Status Save(const TExchangeRates& rates);

} // namespace ExchangeRates
