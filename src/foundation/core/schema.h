#pragma once
#include <QString>

// The SQL script that creates every table, the view V_Sale and the delivered rows.
QString SchemaScript();

// Creates a new database file from the schema script. Fails (and writes nothing) when the file
// already exists: a delivered database is never overwritten. The file is readable by its owner only.
bool CreateDatabaseFile(const QString& fileName, QString* error = nullptr);
