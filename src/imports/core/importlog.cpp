#include "importlog.h"

#include "apppaths.h"
#include "gbktext.h"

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
