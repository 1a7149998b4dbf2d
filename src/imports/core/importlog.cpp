/*
 * Builds the messages the imports share, writes the log, finds missing captions and checks number
 * cells the way the editor boxes take them. ImportNumber and BadNumberText parse the same trimmed
 * text, so a cell the first refuses gets its reason from the second.
 */
#include "importlog.h"

#include "apppaths.h"
#include "gbktext.h"

#include <QLocale>

#include <cmath>

QString ImportMsg::MissingColumn(const QString& caption)
{
    return QStringLiteral("没有找到关键字段：") + caption + QLatin1Char('\r') + caption;
}

QString ImportMsg::RowLine(int row, const QString& text)
{
    return QStringLiteral("第%1行 ").arg(row) + text;
}

Status TImportLog::Write(const QString& fileName) const
{
    QString error;
    if (!WriteGbkLines(fileName, m_lines, &error))
        return Fail(error);
    return {};
}

QString ImportLogFile()
{
    return AppFile(QStringLiteral("tmp.txt"));
}

QString FirstMissingColumn(const TSheet& sheet, const QStringList& required)
{
    for (const QString& caption : required)
        if (sheet.FieldExists(caption) < 0)
            return caption;
    return {};
}

std::optional<double> ImportNumber(const QString& text, double maximum)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // The isfinite test refuses a parsed infinity or NaN. With maximum 999999.9999, "-1" is below
    // 0 and "1e9" is above the maximum, so both give an empty optional.
    if (!ok || !std::isfinite(value) || value < 0 || value > maximum)
        return std::nullopt;
    return value;
}

QString BadNumberText(const QString& caption, const QString& text, double maximum)
{
    bool ok = false;
    // This is the same parse as ImportNumber. Text that does not parse is reported as not a
    // number; any other refusal is reported as out of range.
    const double value = text.trimmed().toDouble(&ok);
    const QString quoted = caption + QStringLiteral("「") + text + QStringLiteral("」");
    if (!ok || !std::isfinite(value))
        return quoted + QStringLiteral("不是数值");
    return quoted + QStringLiteral("不在 0 到 %1 之间").arg(QString::number(maximum, 'f', QLocale::FloatingPointShortest));
}

double MaskMaximum(const QString& mask)
{
    // Only the part before the first semicolon counts, so "999999.9999;1;_" gives 999999.9999. A
    // first part that is not a number gives 0.
    return mask.section(QLatin1Char(';'), 0, 0).toDouble();
}

QString ErrorCellText(const TSheet& sheet, int row, const QList<int>& columns)
{
    // Columns are checked in the given order and the first error cell decides the text.
    // `columns.value` gives an empty caption for an index outside the list.
    for (int c : columns)
        if (sheet.CellType(row, c) == TCellType::Error)
            return sheet.columns.value(c) + QStringLiteral(" 列的公式结果是错误值") + sheet.Cell(row, c)
                + QStringLiteral("，该行已经跳过！");
    return {};
}
