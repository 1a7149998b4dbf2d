#pragma once
// Pieces the import windows share: the sheet preview, the mapping grid with its pop-up of sheet
// columns, and the end of an import (the log written and opened).

#include "importlog.h"
#include "mappedimport.h"
#include "workbook.h"

#include <QMenu>
#include <QTableWidget>

class QWidget;

// Shows a sheet read-only with whole-row selection: text columns 80 pixels wide, number columns
// with four decimals; `maxWidth` > 0 narrows wider columns to it.
void ShowSheet(QTableWidget* grid, const TSheet& sheet, int maxWidth = 0);

// A mapping grid: "指标名称", "字段名称", "指标类型", the two hidden flags and "对应Excel列".
class TMapGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TMapGrid(QWidget* parent = nullptr);
    void SetRows(const QList<TMapRow>& rows);
    QList<TMapRow> Rows() const { return m_rows; }
    void SetColumn(int row, const QString& column);
    // The pop-up "对应设定": the sheet's column names; choosing one maps the current row.
    void SetSheetColumns(const QStringList& columns);
    QMenu* popup() const { return m_menu; }

private:
    QList<TMapRow> m_rows;
    QMenu* m_menu = nullptr;
};

// Writes a non-empty log to the program folder's "tmp.txt" and opens it; false when it could not
// be written (the caller says so).
bool FinishLog(const TImportLog& log, QWidget* parent);
