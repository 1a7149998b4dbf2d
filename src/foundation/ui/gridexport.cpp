/*
 * Turns a DataGrid or an AlignGrid into a one-sheet xlsx workbook through libxlsxwriter and hands
 * it to an opener. The export entry points check the grid first. Then writeAndOpen gets a new
 * temporary folder from exportPath, runs the matching Write*Xlsx function on a file there, and
 * opens the result through the hook from SetExcelOpener or through QDesktopServices. Each writer
 * fills an XlsxSheet cell by cell. The sheet keeps the first library error and ignores every later
 * cell, and finish() moves the ".part" file over the target only when all writes succeeded. A
 * failure to write or open is logged and shown as Msg::ExcelError.
 */
#include "gridexport.h"

#include "aligngrid.h"
#include "datagrid.h"
#include "messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <xlsxwriter.h>

#include <cmath>

namespace {

// Empty by default, which makes openWorkbook fall back to QDesktopServices; SetExcelOpener swaps
// it and returns the previous one.
ExcelOpener g_opener;

// One workbook with one sheet, written to a side file and moved into place only when complete.
class XlsxSheet {
public:
    // The library writes to "<fileName>.part", never to the target itself; m_path keeps the
    // encoded path bytes alive for workbook_new, and m_title holds the bytes that props.title
    // points at.
    XlsxSheet(const QString& fileName, const QString& title)
        : m_target(fileName), m_partial(fileName + QStringLiteral(".part")), m_path(QFile::encodeName(m_partial)),
          m_title(title.toUtf8())
    {
        // Clears a side file left behind by an earlier export to the same name before the library
        // creates it.
        QFile::remove(m_partial);
        m_book = workbook_new(m_path.constData());
        // When workbook_new fails, m_book stays null, so ok() is false, every write is ignored,
        // and finish() reports "cannot create the workbook".
        if (m_book) {
            m_sheet = workbook_add_worksheet(m_book, nullptr);
            lxw_doc_properties props{};
            props.title = m_title.data();
            workbook_set_properties(m_book, &props);
        }
    }
    ~XlsxSheet()
    {
        // finish() sets m_book to null, so this close only runs for a sheet abandoned before
        // finish(); m_done is then still false and the side file is removed.
        if (m_book)
            workbook_close(m_book);   // only when finish() was never reached
        if (!m_done)
            QFile::remove(m_partial);
    }

    // Once a write has failed, m_error is set and every later text() or number() does nothing,
    // which lets the writers' row loops stop on ok().
    bool ok() const { return m_book && m_sheet && m_error.isEmpty(); }

    void text(int row, int col, const QString& s)
    {
        // An empty string leaves the cell blank instead of writing an empty string cell.
        if (!ok() || s.isEmpty())
            return;
        // Excel cells hold at most 32767 characters.
        const QByteArray utf8 = s.left(32767).toUtf8();
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), nullptr));
    }

    void number(int row, int col, double v, int decimals = -1)
    {
        if (!ok())
            return;
        // NaN and infinities cannot be stored as numbers, so they are written as text, e.g. "nan"
        // or "inf".
        if (!std::isfinite(v)) {
            text(row, col, QString::number(v));
            return;
        }
        check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), v, decimalsFormat(decimals)));
    }

    bool finish(QString* error)
    {
        if (!m_book) {
            if (error)
                *error = m_error.isEmpty() ? QStringLiteral("cannot create the workbook") : m_error;
            return false;
        }
        // Closing is what writes the file; its result is kept only when no earlier write error is
        // already recorded, so the first failure is the one reported.
        const lxw_error rc = workbook_close(m_book);
        m_book = nullptr;
        if (m_error.isEmpty() && rc != LXW_NO_ERROR)
            m_error = QString::fromUtf8(lxw_strerror(rc));
        if (m_error.isEmpty()) {
            // The old target is removed first because QFile::rename does not overwrite an existing
            // file.
            QFile::remove(m_target);
            if (!QFile::rename(m_partial, m_target))
                m_error = QStringLiteral("cannot move the workbook into place");
        }
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return false;
        }
        m_done = true;
        return true;
    }

private:
    void check(lxw_error rc)
    {
        if (rc != LXW_NO_ERROR && m_error.isEmpty())
            m_error = QString::fromUtf8(lxw_strerror(rc));
    }

    // One number format per decimals count, created once per workbook and then reused from
    // m_formats. A negative count returns null, the library's default format. For example, 2 gives
    // the pattern "0.00" and 0 gives "0".
    lxw_format* decimalsFormat(int decimals)
    {
        if (decimals < 0)
            return nullptr;
        if (lxw_format* f = m_formats.value(decimals))
            return f;
        lxw_format* f = workbook_add_format(m_book);
        const QByteArray pattern = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
        format_set_num_format(f, pattern.constData());
        m_formats.insert(decimals, f);
        return f;
    }

    QString m_target;
    QString m_partial;
    QByteArray m_path;
    QByteArray m_title;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QHash<int, lxw_format*> m_formats;
    QString m_error;
    bool m_done = false;
};

// A text that a spreadsheet would read as a number without changing what it shows: no leading
// zeros ("007" stays a code), at most 15 significant digits.
bool plainNumber(const QString& s, double* value, int* decimals)
{
    // Group 1 is the integer part without leading zeros and group 3 the fraction digits. "12.50"
    // passes with 4 significant digits and decimals 2, so it is written as 12.5 and shown as
    // "12.50". "007", "1e5" and "+3" fail and stay text.
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return false;
    // Zeros count as digits, so "0.000000000000001" has 1 + 15 = 16 digits and stays text.
    if (m.captured(1).size() + m.captured(3).size() > 15)
        return false;
    bool ok = false;
    *value = s.toDouble(&ok);
    *decimals = int(m.captured(3).size());
    return ok;
}

// Each export gets its own new folder, so two exports with the same title never write the same
// file; auto-removal is switched off so the folder outlives the QTemporaryDir object.
QString exportPath(const QString& title, QString* error)
{
    // A TMPDIR that does not exist gives an empty path, which would put the folder at "/".
    const QString base = QDir::tempPath();
    if (base.isEmpty() || !QDir(base).exists()) {
        if (error)
            *error = QStringLiteral("no temporary folder");
        return {};
    }
    QTemporaryDir dir(base + QStringLiteral("/TavorinPM-XXXXXX"));
    if (!dir.isValid()) {
        if (error)
            *error = dir.errorString();
        return {};
    }
    dir.setAutoRemove(false);
    return dir.path() + u'/' + ExportFileBaseName(title) + QStringLiteral(".xlsx");
}

bool openWorkbook(const QString& fileName)
{
    if (g_opener)
        return g_opener(fileName);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

bool writeAndOpen(const QString& title, const std::function<bool(const QString&, QString*)>& write)
{
    QString error;
    // An empty path from exportPath skips the writer and is reported the same way as a failed
    // write.
    const QString file = exportPath(title, &error);
    if (file.isEmpty() || !write(file, &error)) {
        qWarning() << "Excel export failed:" << file << error;
        ShowError(Msg::ExcelError);
        return false;
    }
    if (!openWorkbook(file)) {
        qWarning() << "Excel export: no program opened" << file;
        ShowError(Msg::ExcelError);
        return false;
    }
    return true;
}

} // namespace

ExcelOpener SetExcelOpener(ExcelOpener opener)
{
    // The old opener is moved out before the new one goes in, so a caller can put it back
    // afterwards.
    ExcelOpener old = std::move(g_opener);
    g_opener = std::move(opener);
    return old;
}

// Control characters and \/:*?"<>| become "_", leading dots are dropped, and the name is cut to
// 100 characters. For example, " a/b:c " gives "a_b_c", and a title of dots only gives "导出".
QString ExportFileBaseName(const QString& title)
{
    QString name;
    for (QChar c : title.trimmed()) {
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            name += u'_';
        else
            name += c;
    }
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = name.left(100).trimmed();
    return name.isEmpty() ? QStringLiteral("导出") : name;
}

bool WriteGridEhXlsx(const QString& title, const DataGrid& grid, const QString& fileName, QString* error)
{
    XlsxSheet sheet(fileName, title);
    sheet.text(0, 0, title);
    // Only visible columns are kept, packed to the left so hidden columns leave no empty sheet
    // column.
    QList<int> columns;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.column(c).Visible)
            columns.append(c);
    for (int i = 0; i < columns.size(); ++i)
        sheet.text(1, i, grid.column(columns.at(i)).Title);
    // The row loop stops at the first failed write; finish() then reports that error.
    for (int r = 0; r < grid.rowCount() && sheet.ok(); ++r) {
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns.at(i);
            const QVariant v = grid.value(r, c);
            // Code columns are tested first, so a numeric code goes out as its text, not as a
            // number.
            if (grid.column(c).isCodeColumn())
                sheet.text(r + 2, i, grid.codeText(c, v));
            else if (DataGridIsNumber(v))
                sheet.number(r + 2, i, v.toDouble());
            else
                sheet.text(r + 2, i, DataGridValueText(v));
        }
    }
    return sheet.finish(error);
}

bool WriteAlignGridXlsx(const QString& title, const AlignGrid& grid, const QString& fileName, QString* error)
{
    XlsxSheet sheet(fileName, title);
    sheet.text(0, 0, title);
    // Grid row 0 holds the titles and lands on sheet row 1, so grid row r lands on sheet row r +
    // 1.
    for (int c = 0; c < grid.gridColumnCount(); ++c)
        sheet.text(1, c, grid.cell(0, c));
    for (int r = 1; r < grid.gridRowCount() && sheet.ok(); ++r) {
        for (int c = 0; c < grid.gridColumnCount(); ++c) {
            const QString s = grid.cell(r, c);
            double v = 0;
            int decimals = 0;
            if (plainNumber(s, &v, &decimals))
                sheet.number(r + 1, c, v, decimals);
            else
                sheet.text(r + 1, c, s);
        }
    }
    return sheet.finish(error);
}

bool ExportGridEhToExcel(const QString& title, DataGrid* grid)
{
    // A missing or unopened grid shows MsgNoQueryToSend and no file is created.
    if (!grid || !grid->isOpen()) {
        ShowMessage(QString::fromUtf8(MsgNoQueryToSend));
        return false;
    }
    return writeAndOpen(title, [&](const QString& file, QString* error) {
        return WriteGridEhXlsx(title, *grid, file, error);
    });
}

bool ExportAlignGridToExcel(const QString& title, AlignGrid* grid)
{
    // A null AlignGrid returns false without any message.
    if (!grid)
        return false;
    return writeAndOpen(title, [&](const QString& file, QString* error) {
        return WriteAlignGridXlsx(title, *grid, file, error);
    });
}
