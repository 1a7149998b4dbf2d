#pragma once
// "发送Excel": a list written into a new workbook and opened in the desktop's spreadsheet program.
// Layout: the title in row 1, the column titles in row 2 (a stacked title keeps its "|"), the
// data from row 3. A DataGrid sends its visible columns in order; code columns go as their texts
// (empty for an unknown code), numbers as numbers, everything else as its text. An AlignGrid
// sends all its cells, row 0 as the titles; texts that are plain numbers go as numbers showing the
// same decimals.
//
// The workbook is written as "<title>.xlsx" into a new folder below the system's temporary
// folder (the spreadsheet program reads it after we return, so it is not removed) and opened
// from there; the user saves it elsewhere if it is to be kept.

#include <QString>
#include <functional>

class AlignGrid;
class DataGrid;

// Both show "查询过程没有执行，没有数据库可以发送！" for a grid that holds no loaded statement,
// and "系统不能连接到Excel,请确认Excel是否安装！" when the workbook cannot be written or opened.
// True when the workbook was written and handed to the opener.
bool ExportGridEhToExcel(const QString& title, DataGrid* grid);
bool ExportAlignGridToExcel(const QString& title, AlignGrid* grid);

// What opens a written workbook; by default QDesktopServices. Tests install one that records the
// file instead of starting a program. Returns the previous opener (empty: the default).
using ExcelOpener = std::function<bool(const QString& fileName)>;
ExcelOpener SetExcelOpener(ExcelOpener opener);

// The workbooks alone, written to `fileName` (replaced only when complete).
bool WriteGridEhXlsx(const QString& title, const DataGrid& grid, const QString& fileName, QString* error = nullptr);
bool WriteAlignGridXlsx(const QString& title, const AlignGrid& grid, const QString& fileName,
                        QString* error = nullptr);

// A file name made from a title: characters that no file name may hold become "_".
QString ExportFileBaseName(const QString& title);

inline const char* const MsgNoQueryToSend = "查询过程没有执行，没有数据库可以发送！";
