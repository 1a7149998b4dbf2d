#pragma once
// Values read straight from SQLite, for the few statements that read tens of thousands of rows
// at a time (the deal statistics, the order of a whole season's results): there the Qt driver's
// work for each value, and a list made for each row, cost several times what SQLite itself takes.
// The values are those the driver gives: integers as qlonglong, reals as double, texts as
// QString, blobs as QByteArray and NULL as a null text.

#include "result.h"
#include "uDM.h"

struct sqlite3;
struct sqlite3_stmt;

// The SQLite connection under `db`; null when it is not SQLite's.
sqlite3* SqliteHandle(const QSqlDatabase& db);
// The connection under the data module's.
sqlite3* NativeHandle(TDM& dm);

// A prepared statement, finalized when it goes.
struct TSqliteStatement {
    sqlite3_stmt* st = nullptr;
    TSqliteStatement() = default;
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;
    ~TSqliteStatement();
};

// A NULL as the driver's rows carry it.
QVariant NullValue();
// Column `i` of the statement's current row as the driver gives it.
QVariant ColumnValue(sqlite3_stmt* st, int i);

// Every value of a SELECT by its columns: one list per column of the statement, each holding
// the column's values in the order of the rows. Values are bound in order and may be numbers,
// texts, byte arrays or null; any other kind fails the statement.
Result<QList<QVariantList>> SelectColumnsDirect(TDM& dm, const QString& sql, const SqlParams& params = {});
