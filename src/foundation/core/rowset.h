#pragma once
// Rows of a list as a store reads them: the result's column names and its rows in order. List
// windows hand a row set to their grid's model; the grid itself never reads the database.

#include <QList>
#include <QStringList>
#include <QVariant>

struct TRowSet {
    QStringList fields;
    QList<QVariantList> rows;

    int fieldIndex(const QString& field) const { return int(fields.indexOf(field, 0)); }
    // Null when the row or the field is unknown (fields matched without regard to case).
    QVariant value(int row, const QString& field) const
    {
        if (row < 0 || row >= rows.size())
            return {};
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
                return i < rows.at(row).size() ? rows.at(row).at(i) : QVariant();
        return {};
    }
};
