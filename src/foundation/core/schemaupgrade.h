#pragma once
// Brings a database file made by an earlier version of the program up to the shape of the schema
// script: every table, index, view and trigger of the script that the file lacks is created,
// and a derived table created this way is filled from the rows it is derived from. Nothing that
// is there is changed or dropped, so a file of the earlier shape keeps all its data.

#include "result.h"

#include <QSqlDatabase>
#include <QStringList>

// Runs in one transaction: either the file gets every missing piece or it stays as it was.
// A file that lacks nothing is only read. `created` (optional) receives the names created.
Status UpgradeSchema(const QSqlDatabase& db, QStringList* created = nullptr);

struct sqlite3;

// The largest ID a restored database may hold or have handed out in a table the program numbers.
// IDs are kept in 32-bit integers; half that range is far beyond any season's rows and leaves
// the other half for the rows still to come.
inline constexpr qint64 MaxStoredId = qint64(1) << 30;

// Why the database behind `handle` is not one this program may take over (empty when it may):
// it must pass SQLite's integrity and foreign-key checks; every table, index, view and trigger
// in it must be one the schema script defines, with the script's whole definition or the one an
// earlier release created (compared token by token as SQLite reads them, so only blanks and
// comments may differ), with the indexes SQLite makes for that definition; the AUTOINCREMENT
// sequences and IDs must stay within MaxStoredId; and it must hold every table the program has
// had since its first release (tables added since are made by UpgradeSchema). SQLite's
// statistics tables are let through: the restore drops them. Only reads.
QString SchemaShapeProblem(sqlite3* handle);
