#pragma once
// Which screen templates an announcement uses: the ticks of the choice window over the template
// catalogue, and how a confirmed choice changes the announcement's template rows.

#include "pubstore.h"
#include "result.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDM;

// "0:系统名称" ... "8:中场提示": the names of the screen steps (`ModelType`, `UseStep`) 0..8.
const QStringList& ScreenStepNames();

// One template of the catalogue with its tick.
struct TModelChoice {
    int ID = -1;
    QString ModelName;
    int ModelType = 0;
    int IncludePIC = 0;
    bool Selected = false;
};

namespace PubModelChoice {

// Every template, by step and name, none ticked.
Result<QList<TModelChoice>> ReadTemplates(TDM& dm);

// Ticks each template that one of `rows` names.
void TickPresent(QList<TModelChoice>& templates, const QList<TPubModelRow>& rows);

// Ticks the first template of every step present, in list order; ticks already set stay.
void TickDefaults(QList<TModelChoice>& templates);

// Applies the ticks, template by template in list order: the first row naming an unticked
// template goes (a stored one is added to `deletedIds`), a ticked template without a row gets a
// new one. Rows of templates not in the list are left alone.
void Apply(const QList<TModelChoice>& templates, QList<TPubModelRow>& rows, QList<int>& deletedIds);

} // namespace PubModelChoice
