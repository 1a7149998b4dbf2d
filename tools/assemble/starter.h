#pragma once
#include <QString>

class TDM;

// The example screen templates and document templates of a new database, so that a house can
// save a lot, run a sale and print its documents before designing anything of its own. Their
// names begin with "示例-" so they read as examples to edit or replace. The screen templates'
// files go to `appDir` + "DB/ModelFile/". Called only for a database made in the same run.
bool WriteStarterTemplates(TDM& dm, const QString& appDir, QString* error);
