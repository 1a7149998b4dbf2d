#pragma once
// Pieces the import windows share: the sheet preview, the mapping grid with its pop-up of sheet
// columns, and the end of an import (the log written and opened).

#include "importlog.h"
#include "mappedimport.h"
#include "workbook.h"

#include <QMenu>
#include <QTableWidget>

class QWidget;

// Workbooks are read on a thread of their own, so the window keeps painting and its timers keep
// running however long a file takes (the reader stops itself after a few seconds): the user's
// input waits until the reading is done, and a busy dialog shows when it takes more than a moment.
Result<TWorkbook> OpenWorkbookAside(const QString& file, QWidget* parent);
Result<TSheet> ReadSheetAside(const TWorkbook& book, const QString& name, QWidget* parent);
// The message a window shows when a workbook cannot be opened: the fixed text, and below it why.
QString WorkbookRefusal(const QString& error);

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
