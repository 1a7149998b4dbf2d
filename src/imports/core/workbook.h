#pragma once
// Excel 97-2003 workbooks (.xls, BIFF8) read as tables of text, the way the imports see them:
// a sheet is found by its name, its first row names the columns (an empty caption becomes
// "F" + the column's number from 1), rows with nothing in any cell are left out, and every cell
// is text: whole numbers without a decimal part, other numbers in their shortest exact form,
// dates as "yyyy-MM-dd", elapsed times as their format shows them ("[h]:mm" as "36:00"), a
// formula cell as its stored result. Newer .xlsx workbooks are refused, and so are those of
// Excel 95 and older.
//
// Workbooks come from outside, so reading is bounded: the file and its workbook stream have a
// size limit, a sheet is read only when asked for, only the cells it holds are kept (never the
// size it declares), and a sheet with more cells than an import could use is refused. The
// workbook's own records (shared strings, formats, sheet list) are bounded the same way: each of
// them counted, and opening and each sheet stop after a few seconds.
//
//     Result<TWorkbook> book = TWorkbook::Open(path);
//     Result<TSheet> sheet = book->Sheet(QStringLiteral("委托人"));
//     int col = sheet->FieldExists(QStringLiteral("委托人名称"));

#include "result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The type a column takes from its data cells, as a database would type it: number when every
// non-empty data cell is a number, date when every one is a date, otherwise (also when the column
// has no data) text.
enum class TColumnType { Text, Number, Date };

// Error: a formula whose result is an error value; its text is the value ("#DIV/0!").
enum class TCellType { Empty, Text, Number, Date, Error };

struct TSheet {
    QString name;
    QStringList columns;              // captions from the first row
    QList<QStringList> rows;          // data rows, each as wide as `columns`
    QList<QList<TCellType>> types;    // the type of each cell of `rows`
    QList<int> sheetRows;             // the number on the sheet (from 1) of each of `rows`

    // The column whose caption equals `caption` exactly; -1 when none.
    int FieldExists(const QString& caption) const;
    // The column whose caption equals `caption` without regard to case; -1 when none.
    int FindField(const QString& caption) const;
    TColumnType ColumnType(int column) const;
    // The cell's text; empty for a column out of range.
    QString Cell(int row, int column) const;
    TCellType CellType(int row, int column) const;
    // The number the user sees beside the row on the sheet; for a sheet built without them, the
    // row's place below the caption row.
    int SheetRow(int row) const;
};

// The refusal of a workbook in the newer format.
inline const QString MsgXlsxRefused = QStringLiteral(
    "本程序只能读取 Excel 97-2003 工作簿(*.xls)，请在 Excel 中将该文件另存为 *.xls 格式后再导入！");

// How many of each kind of the workbook's own records it may hold before it is refused as no
// import workbook. Cells name their format with 16 bits, so more formats could never be used; an
// import sheet holds at most half a million cells, and a workbook of imports a handful of sheets.
namespace WorkbookLimits {
inline constexpr int SharedStrings = 1000000;
inline constexpr int NumberFormats = 65536;
inline constexpr int CellFormats = 65536;
inline constexpr int Sheets = 4096;
} // namespace WorkbookLimits

class TWorkbook {
public:
    // Reads the workbook's sheet list. Fails with MsgXlsxRefused for an .xlsx file (by its name
    // or its zip content) and for an unencrypted workbook of Excel 95 or older, otherwise with
    // the reader's error.
    static Result<TWorkbook> Open(const QString& fileName);
    // The same for a file's bytes.
    static Result<TWorkbook> FromBytes(const QByteArray& file, const QString& fileName = QString());

    QString fileName() const { return m_fileName; }
    QStringList SheetNames() const;
    // The sheet of exactly that name; when there is none and the name ends in "$" (as table
    // names of a sheet end), the sheet named without it. Read from the workbook when asked for.
    Result<TSheet> Sheet(const QString& name) const;

private:
    struct TSheetEntry {
        QString name;
        quint32 offset = 0;   // of the sheet's records in the workbook stream
    };
    Status ReadGlobals();
    Result<TSheet> ReadSheet(quint32 offset, const QString& name) const;

    QString m_fileName;
    QByteArray m_stream;            // the "Workbook" stream
    QList<TSheetEntry> m_sheets;
    QStringList m_strings;          // the shared strings
    QList<quint8> m_xfKinds;        // per cell format: how its numbers read (see workbook.cpp)
    QHash<int, QString> m_elapsedCodes;   // the format code of each cell format of elapsed times
    bool m_1904 = false;
};

// Text of a number cell: whole numbers without a decimal part, others to the 15 significant
// digits a spreadsheet shows, in their shortest form, never in exponent form.
QString NumberCellText(double value);
