/*
 * Helpers the import windows share. Each workbook read goes through RunAside, which runs the work
 * via RunOffThread with user input held back and a busy dialog that appears only after 300 ms;
 * OpenWorkbookAside and ReadSheetAside fill a Result the work lambda captures by reference.
 * ShowSheet fills a read-only preview, TMapGrid keeps mapping rows in m_rows and shows them, with
 * a pop-up of sheet columns that sets the current row's column, and FinishLog writes and opens a
 * non-empty log.
 */
#include "importwidgets.h"

#include "importwindows.h"
#include "messages.h"
#include "sharedroutines.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QProgressDialog>
#include <QTimer>
#include <QtDebug>

#include <functional>

namespace {

void RunAside(QWidget* parent, const std::function<void()>& work)
{
    // A 0..0 range gives a busy indicator with no percentage; with the cancel and close buttons
    // gone the reading cannot be interrupted from here. Because the 300 ms timer uses busy as its
    // context, a reading that ends sooner destroys busy and the timer never fires.
    QProgressDialog busy(QStringLiteral("正在读取工作簿，请稍候……"), QString(), 0, 0, parent);
    busy.setObjectName(QStringLiteral("WorkbookProgress"));
    busy.setWindowTitle(QStringLiteral("读取工作簿"));
    busy.setWindowFlag(Qt::WindowCloseButtonHint, false);
    busy.setWindowModality(Qt::ApplicationModal);
    busy.setCancelButton(nullptr);
    // With autoClose and autoReset off, the dialog never hides itself on reaching its maximum; it
    // goes when busy leaves scope.
    busy.setAutoClose(false);
    busy.setAutoReset(false);
    // A quick read shows nothing; a longer one says what the program is doing.
    QTimer::singleShot(300, &busy, [&busy] { busy.show(); });
    // Clicks and keys wait for the end of the reading: the window's state must not change under
    // the reading that is to fill it.
    RunOffThread(work, QEventLoop::ExcludeUserInputEvents);
}

} // namespace

Result<TWorkbook> OpenWorkbookAside(const QString& file, QWidget* parent)
{
    // Starts as a failure with an empty message so there is a value for the lambda to overwrite by
    // reference.
    Result<TWorkbook> book = Fail(QString());
    RunAside(parent, [&] { book = TWorkbook::Open(file); });
    return book;
}

Result<TSheet> ReadSheetAside(const TWorkbook& book, const QString& name, QWidget* parent)
{
    Result<TSheet> sheet = Fail(QString());
    RunAside(parent, [&] { sheet = book.Sheet(name); });
    return sheet;
}

QString WorkbookRefusal(const QString& error)
{
    // The newer-format refusal is shown alone, as it already tells the user to save the file as
    // .xls; any other error goes below the general bad-workbook text.
    if (error == MsgXlsxRefused)
        return MsgXlsxRefused;
    return ImportMsg::BadWorkbook + QLatin1Char('\r') + error;
}

void ShowSheet(QTableWidget* grid, const TSheet& sheet, int maxWidth)
{
    // clear removes items and header labels; the counts and labels are then set anew for this
    // sheet.
    grid->clear();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setColumnCount(int(sheet.columns.size()));
    grid->setRowCount(int(sheet.rows.size()));
    grid->setHorizontalHeaderLabels(sheet.columns);
    for (int c = 0; c < sheet.columns.size(); ++c) {
        // Number when every non-empty data cell of the column is a number, as ColumnType decides.
        const bool number = sheet.ColumnType(c) == TColumnType::Number;
        for (int r = 0; r < sheet.rows.size(); ++r) {
            QString text = sheet.Cell(r, c);
            // Numbers shown to four decimals, "1.5" as "1.5000"; an empty cell stays empty rather
            // than becoming "0.0000".
            if (number && !text.isEmpty())
                text = QString::number(text.toDouble(), 'f', 4);
            auto* item = new QTableWidgetItem(text);
            if (number)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
        // With maxWidth 100, a column whose contents need 140 pixels is cut to 100 and one needing
        // 60 keeps 60; without maxWidth text columns are 80 wide and number columns keep their
        // width.
        if (maxWidth > 0) {
            grid->resizeColumnToContents(c);
            if (grid->columnWidth(c) > maxWidth)
                grid->setColumnWidth(c, maxWidth);
        } else if (!number) {
            grid->setColumnWidth(c, 80);
        }
    }
}

TMapGrid::TMapGrid(QWidget* parent) : QTableWidget(parent)
{
    setColumnCount(6);
    setHorizontalHeaderLabels({QStringLiteral("指标名称"), QStringLiteral("字段名称"), QStringLiteral("指标类型"),
                               QStringLiteral("唯一性关键字段"), QStringLiteral("必填字段"),
                               QStringLiteral("对应Excel列")});
    setColumnHidden(3, true);
    setColumnHidden(4, true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setStretchLastSection(true);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopMap"));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(viewport()->mapToGlobal(pos)); });
}

void TMapGrid::SetRows(const QList<TMapRow>& rows)
{
    // m_rows is what Rows returns; the cells only display it, so SetColumn must change both.
    m_rows = rows;
    setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const TMapRow& m = rows.at(r);
        // Cells follow the header order; unique and required show as "Y" or "N" in the hidden
        // columns 3 and 4.
        const QStringList cells = {m.caption, m.target, m.type, m.unique ? QStringLiteral("Y") : QStringLiteral("N"),
                                   m.required ? QStringLiteral("Y") : QStringLiteral("N"), m.column};
        for (int c = 0; c < cells.size(); ++c)
            setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // Selects the first row when none is current, so the pop-up has a row to map right away.
    if (rowCount() > 0 && currentRow() < 0)
        setCurrentCell(0, 0);
}

void TMapGrid::SetColumn(int row, const QString& column)
{
    // currentRow is -1 when no row is current, so a pop-up choice then does nothing; item(row, 5)
    // exists because SetRows made six cells for every row.
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].column = column;
    item(row, 5)->setText(column);
}

void TMapGrid::SetSheetColumns(const QStringList& columns)
{
    m_menu->clear();
    for (const QString& name : columns)
        m_menu->addAction(name, this, [this, name] { SetColumn(currentRow(), name); });
}

bool FinishLog(const TImportLog& log, QWidget* parent)
{
    // An empty log writes and opens nothing and counts as success.
    if (log.isEmpty())
        return true;
    const QString file = ImportLogFile();
    const Status written = log.Write(file);
    if (!written) {
        qWarning() << "import log not written" << written.error();
        ShowError(Msg::TempFileError, parent);
        return false;
    }
    ImportWindowHooks::OpenLog(file);
    return true;
}
