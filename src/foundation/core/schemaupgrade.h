#pragma once
// Brings a database file made by an earlier version of the program up to the shape of the schema
// script: every table, index, view and trigger of the script that the file lacks is created,
// and a derived table created this way is filled from the rows it is derived from. Nothing that
// is there is changed or dropped, so a file of the earlier shape keeps all its data.

#include "result.h"

#include <QSqlDatabase>
#include <QStringList>

#include <limits>

// Runs in one transaction: either the file gets every missing piece or it stays as it was.
// A file that lacks nothing is only read. `created` (optional) receives the names created.
Status UpgradeSchema(const QSqlDatabase& db, QStringList* created = nullptr);

struct sqlite3;

// The largest ID the program keeps in its 32-bit integers; the schema refuses a row numbered past
// it (see IdLimitCause).
inline constexpr qint64 MaxStoredId = std::numeric_limits<qint32>::max();
// The rows a restored database must still be able to number in every table: a database restored
// near the end of its IDs would refuse its next rows after a few days' work. No season comes near
// the bound this leaves.
inline constexpr qint64 IdMargin = qint64(1) << 24;
// The largest ID a restored database may hold or have handed out in a table the program numbers.
inline constexpr qint64 MaxRestoredId = MaxStoredId - IdMargin;

// The user's words for a write that the schema refused because its table's IDs are used up
// (empty when `error`, a database error text, says nothing of that).
QString IdLimitCause(const QString& error);

// Why the database behind `handle` is not one this program may take over (empty when it may):
// it must pass SQLite's integrity and foreign-key checks; every table, index, view and trigger
// in it must be one the schema script defines, with the script's whole definition or the one an
// earlier release created (compared token by token as SQLite reads them, so only blanks and
// comments may differ), with the indexes SQLite makes for that definition; the AUTOINCREMENT
// sequences and the IDs must stay within MaxRestoredId; and it must hold every table the program has
// had since its first release (tables added since are made by UpgradeSchema). SQLite's
// statistics tables are let through: the restore drops them. Only reads.
QString SchemaShapeProblem(sqlite3* handle);

// Makes the parties' search index anew from TBuy in the database behind `handle`, in a savepoint
// of the caller's transaction. The index is derived data, and SQLite's checks do not look into
// it: a copy of it that came from elsewhere may name other parties, or be in a state in which
// every new or renamed party fails to be stored. A database without the index is left alone
// (UpgradeSchema makes and fills it). Writes to the index's own tables for the moment it runs,
// and, when the index cannot even be opened, to the schema itself: only for a database that no
// other connection has open (the restore's staged copy).
Status RebuildSearchIndex(sqlite3* handle);
