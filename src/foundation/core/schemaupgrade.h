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

// Why the database behind `handle` is not one this program may take over (empty when it may):
// it must pass SQLite's integrity and foreign-key checks; every table, index, view and trigger
// in it must be one the schema script defines, tables with the script's columns and the others
// with the script's text; and it must hold every table the program has had since its first
// release (tables added since are made by UpgradeSchema). Only reads.
QString SchemaShapeProblem(sqlite3* handle);
