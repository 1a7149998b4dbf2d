/*
 * Turns the template catalogue into a tick list and turns the ticks back into an announcement's
 * template rows. ReadTemplates loads the list with nothing ticked, and TickPresent or TickDefaults
 * set the first ticks. Apply then edits the rows in place and collects the IDs of stored rows that
 * the save must delete.
 */
#include "pubmodelchoice.h"

#include "uDM.h"

#include <QSet>
#include <algorithm>

const QStringList& ScreenStepNames()
{
    // Built once, on the first call, and shared by every caller after it.
    static const QStringList names = {
        QStringLiteral("0:系统名称"), QStringLiteral("1:承办信息"), QStringLiteral("2:拍卖纪律"),
        QStringLiteral("3:拍卖规则"), QStringLiteral("4:拍品资料"), QStringLiteral("5:竞价显示"),
        QStringLiteral("6:流拍显示"), QStringLiteral("7:交易成功"), QStringLiteral("8:中场提示")};
    return names;
}

namespace PubModelChoice {

Result<QList<TModelChoice>> ReadTemplates(TDM& dm)
{
    Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("select ID, ModelName, ModelType, IncludePIC from TFaceModel Order by ModelType,ModelName"));
    if (!rows)
        return Fail(rows.error());
    QList<TModelChoice> out;
    for (const QVariantList& r : rows->rows) {
        TModelChoice t;
        t.ID = r.value(0).toInt();
        t.ModelName = r.value(1).toString();
        t.ModelType = r.value(2).toInt();
        t.IncludePIC = r.value(3).toInt();
        out.append(t);
    }
    return out;
}

void TickPresent(QList<TModelChoice>& templates, const QList<TPubModelRow>& rows)
{
    for (const TPubModelRow& row : rows)
        for (TModelChoice& t : templates)
            if (t.ID == row.ModelID) {
                t.Selected = true;
                break;
            }
}

void TickDefaults(QList<TModelChoice>& templates)
{
    QSet<int> seen;
    for (TModelChoice& t : templates)
        if (!seen.contains(t.ModelType)) {
            seen.insert(t.ModelType);
            t.Selected = true;
        }
}

void Apply(const QList<TModelChoice>& templates, QList<TPubModelRow>& rows, QList<int>& deletedIds)
{
    for (const TModelChoice& t : templates) {
        const auto first = std::find_if(rows.begin(), rows.end(),
                                        [&](const TPubModelRow& r) { return r.ModelID == t.ID; });
        if (first != rows.end()) {
            if (!t.Selected) {
                // A row with no ID was never stored, so it is only dropped from the list and not
                // reported for deletion.
                if (first->ID > 0)
                    deletedIds.append(first->ID);
                rows.erase(first);
            }
        } else if (t.Selected) {
            // Example: template 12 of step 4 is ticked and has no row, so it gets a row with
            // UseStep 4, ModelID 12 and ID and MainID -1, which the save inserts.
            TPubModelRow row;
            row.MainID = -1;
            row.UseStep = t.ModelType;
            row.ModelID = t.ID;
            row.ModelName = t.ModelName;
            rows.append(row);
        }
    }
}

} // namespace PubModelChoice
