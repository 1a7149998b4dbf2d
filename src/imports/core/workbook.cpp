#include "workbook.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <freexl.h>

int TSheet::FieldExists(const QString& caption) const
{
    return columns.indexOf(caption);
}

int TSheet::FindField(const QString& caption) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TColumnType TSheet::ColumnType(int column) const
{
    bool any = false;
    bool allNumbers = true;
    bool allDates = true;
    for (const QList<TCellType>& row : types) {
        const TCellType t = column >= 0 && column < row.size() ? row.at(column) : TCellType::Empty;
        if (t == TCellType::Empty)
            continue;
        any = true;
        allNumbers = allNumbers && t == TCellType::Number;
        allDates = allDates && t == TCellType::Date;
    }
    if (!any)
        return TColumnType::Text;
    if (allNumbers)
        return TColumnType::Number;
    if (allDates)
        return TColumnType::Date;
    return TColumnType::Text;
}

QString TSheet::Cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size())
        return {};
    return rows.at(row).at(column);
}

QString NumberCellText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

namespace {

class TFreeXlHandle {
public:
    ~TFreeXlHandle()
    {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

QString FreeXlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("文件不存在");
    case FREEXL_UNSUPPORTED_CHARSET: return QStringLiteral("不支持的字符集");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("内存不足");
    default: return QStringLiteral("不是有效的 Excel 97-2003 工作簿 (FreeXL %1)").arg(code);
    }
}

bool LooksLikeXlsx(const QString& fileName)
{
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return true;
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04", 4);
}

// The cell as text with its type; FreeXL gives dates as "YYYY-MM-DD" (with the time appended for
// date-times, which keep it only when it is not midnight).
void ReadCell(const FreeXL_CellValue& v, QString& text, TCellType& type)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        text = QString::number(v.value.int_value);
        type = TCellType::Number;
        return;
    case FREEXL_CELL_DOUBLE:
        text = NumberCellText(v.value.double_value);
        type = TCellType::Number;
        return;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        text = QString::fromUtf8(v.value.text_value);
        type = text.isEmpty() ? TCellType::Empty : TCellType::Text;
        return;
    case FREEXL_CELL_DATE:
        text = QString::fromUtf8(v.value.text_value);
        type = TCellType::Date;
        return;
    case FREEXL_CELL_DATETIME:
        text = QString::fromUtf8(v.value.text_value);
        if (text.endsWith(QStringLiteral(" 00:00:00")))
            text.chop(9);
        type = TCellType::Date;
        return;
    case FREEXL_CELL_TIME:
        text = QString::fromUtf8(v.value.text_value);
        type = TCellType::Text;
        return;
    default:
        text.clear();
        type = TCellType::Empty;
    }
}

} // namespace

Result<TWorkbook> TWorkbook::Open(const QString& fileName)
{
    if (LooksLikeXlsx(fileName))
        return Fail(MsgXlsxRefused);
    TFreeXlHandle xl;
    const QByteArray path = QFile::encodeName(fileName);
    int rc = freexl_open(path.constData(), &xl.handle);
    if (rc != FREEXL_OK) {
        xl.handle = nullptr;
        return Fail(FreeXlError(rc));
    }
    unsigned int count = 0;
    if ((rc = freexl_get_info(xl.handle, FREEXL_BIFF_SHEET_COUNT, &count)) != FREEXL_OK)
        return Fail(FreeXlError(rc));

    TWorkbook book;
    book.m_fileName = fileName;
    for (unsigned short s = 0; s < count; ++s) {
        TSheet sheet;
        const char* name = nullptr;
        if ((rc = freexl_get_worksheet_name(xl.handle, s, &name)) != FREEXL_OK)
            return Fail(FreeXlError(rc));
        sheet.name = QString::fromUtf8(name);
        unsigned int rowCount = 0;
        unsigned short colCount = 0;
        if ((rc = freexl_select_active_worksheet(xl.handle, s)) != FREEXL_OK
            || (rc = freexl_worksheet_dimensions(xl.handle, &rowCount, &colCount)) != FREEXL_OK)
            return Fail(FreeXlError(rc));
        for (unsigned int r = 0; r < rowCount; ++r) {
            QStringList texts;
            QList<TCellType> cellTypes;
            bool any = false;
            for (unsigned short c = 0; c < colCount; ++c) {
                FreeXL_CellValue v;
                if ((rc = freexl_get_cell_value(xl.handle, r, c, &v)) != FREEXL_OK)
                    return Fail(FreeXlError(rc));
                QString text;
                TCellType type = TCellType::Empty;
                ReadCell(v, text, type);
                any = any || type != TCellType::Empty;
                texts.append(text);
                cellTypes.append(type);
            }
            if (r == 0) {
                for (int c = 0; c < texts.size(); ++c)
                    sheet.columns.append(texts.at(c).isEmpty() ? QStringLiteral("F%1").arg(c + 1) : texts.at(c));
                continue;
            }
            if (!any)
                continue;
            sheet.rows.append(texts);
            sheet.types.append(cellTypes);
        }
        book.m_sheets.append(sheet);
    }
    return book;
}

QStringList TWorkbook::SheetNames() const
{
    QStringList names;
    for (const TSheet& s : m_sheets)
        names.append(s.name);
    return names;
}

Result<TSheet> TWorkbook::Sheet(const QString& name) const
{
    QString wanted = name;
    if (wanted.endsWith(QLatin1Char('$')))
        wanted.chop(1);
    for (const TSheet& s : m_sheets)
        if (s.name == wanted)
            return s;
    return Fail(QStringLiteral("找不到工作表 [%1]").arg(wanted));
}
