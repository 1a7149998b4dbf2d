#pragma once
// What the workbook imports have in common: the list of skipped rows and the file it goes to,
// the check of required captions, and the messages the import windows show.

#include "result.h"
#include "workbook.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ImportMsg {
inline const QString Done = QStringLiteral("数据导入完成！");
inline const QString BadWorkbook = QStringLiteral("确认选择的数据文件是正确的数据文件！");
inline const QString ChooseTitle = QStringLiteral("选择用来导入的数据文件");
inline const QString ChooseFilter = QStringLiteral("Excel 数据文件(*.xls)");
// "没有找到关键字段：" + caption + CR + caption.
QString MissingColumn(const QString& caption);
// "第n行 " + text: how every refused row is logged; n is the row's number on the sheet.
QString RowLine(int row, const QString& text);
}

// A number cell read as the matching editor reads what is typed: finite, not below 0 (the boxes
// take no sign) and at most `maximum`; blanks around it are ignored and an empty cell is 0.
// Empty optional for anything else.
std::optional<double> ImportNumber(const QString& text, double maximum);
// How a refused number is logged: caption + "「" + text + "」" + why.
QString BadNumberText(const QString& caption, const QString& text, double maximum);
// The largest value a number box of that mask ("999999.9999;1;_") takes.
double MaskMaximum(const QString& mask);

// The refusal of a row whose cell in one of `columns` holds a formula's error value, naming the
// column and the value; empty when none does.
QString ErrorCellText(const TSheet& sheet, int row, const QList<int>& columns);

// The skipped-row messages of one import, one per line.
class TImportLog {
public:
    void Add(const QString& line) { m_lines.append(line); }
    void Clear() { m_lines.clear(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QStringList& lines() const { return m_lines; }
    // Writes the lines to `fileName` in the Chinese code page with CRLF, replacing the file.
    Status Write(const QString& fileName) const;

private:
    QStringList m_lines;
};

// The log file of the imports in the program folder.
QString ImportLogFile();

// The first caption of `required` that the sheet lacks (compared exactly), empty when it has all.
QString FirstMissingColumn(const TSheet& sheet, const QStringList& required);
