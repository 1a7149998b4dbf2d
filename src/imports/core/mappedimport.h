#pragma once
// The imports whose columns the user maps onto the system's fields: paddle numbers, and the lots
// of an announcement with their attributes and pictures. Every sheet row is stored in a
// transaction of its own; a skipped or refused row goes into the log and the import goes on.

#include "importlog.h"
#include "result.h"
#include "workbook.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDM;

// One row of a mapping grid: a system field and the sheet column that feeds it.
struct TMapRow {
    QString caption;     // "指标名称", also what the automatic mapping looks for
    QString target;      // "字段名称"
    QString type;        // "指标类型"
    bool unique = false;
    bool required = false;
    QString column;      // "对应Excel列"; empty when unmapped
};

// "广告牌编码 HPCode CHAR Y Y".
QList<TMapRow> PaddleMapRows();
// The eleven lot fields, "拍品编号 ResCode" to "保留价 MoneyLimit".
QList<TMapRow> LotMapRows();
// Each row whose caption names a sheet column (without regard to case) gets that column; the
// others keep theirs.
void AutoMap(QList<TMapRow>& rows, const TSheet& sheet);

namespace ImportMsg {
inline const QString PaddleNotMapped = QStringLiteral("请指定数据对应列！");
inline const QString PaddlesDone = QStringLiteral("导入数据结束，请在基本信息\\号牌管理中查看！");
inline const QString MapNeedsWorkbook = QStringLiteral("请首先选择源Excel数据文件，然后再指定列对应关系。");
inline const QString LotReadError =
    QStringLiteral("读取数据表 [拍品表] 发生错误，请确认选择的文件是根据我方提供的模板编辑的！\r");
inline const QString SheetReadError = QStringLiteral("读取数据表发生错误！\r");
}

namespace PaddleImport {
// Adds every mapped paddle number that `THP` lacks, with `UseStu` 1. Existing numbers are
// skipped silently; empty and non-whole numbers are skipped with a log line. Fails with
// "请指定数据对应列！" when the number is not mapped.
Result<int> Run(TDM& dm, const TSheet& sheet, const QList<TMapRow>& mapping, TImportLog& log);
}

// What the lot import needs besides the sheet.
struct TLotImportSettings {
    int pubId = -1;
    int resType = -1;          // the lot type; -1 none chosen
    int biddingModel = -1;     // screen templates of the three steps; -1 none chosen
    int dealModel = -1;
    int noSaleModel = -1;
    QList<TMapRow> fields;     // LotMapRows, mapped
    QList<TMapRow> attributes; // the lot type's attribute lines, mapped
    QString pictureFolder;     // the workbook's folder
    QStringList pictures;      // PictureNames of that folder
    QDateTime stamp = QDateTime::currentDateTime();   // names the copied pictures
};

namespace LotImport {

// The first check of the import that fails, in the window's order; empty when all pass.
QString Check(bool sheetOpen, const TLotImportSettings& settings);

// The attribute lines of a lot type as mapping rows (caption = the attribute's name, type
// "文本", "数值" or "日期"): the type's first template, or template 1 when the type has none.
Result<QList<TMapRow>> AttributeRows(TDM& dm, int resType);

// The names of the JPEG pictures directly in `folder` (".jpg" in any case), sorted.
QStringList PictureNames(const QString& folder);
// Whether a picture belongs to a lot: its name without the ending is the code, or the code
// followed by a character other than a letter or digit ("A1.JPG", "A1-2.JPG", not "A10.JPG"),
// without regard to case.
bool PictureOfLot(const QString& fileName, const QString& code);
// The pictures of `pictures` that belong to the lot, the one named by the code alone first (the
// main picture, whatever the case of the names makes the list's order), the others in list order.
QStringList PicturesOfLot(const QStringList& pictures, const QString& code);

// The consignor of that name (`UserType` 1), created with its pinyin code when there is none;
// -1 for an empty name.
Result<int> ConsignorID(TDM& dm, const QString& name);

// Told how far the import is: `done` of `rows` sheet rows handled. Called before each row and
// after each picture copied, so a window can repaint; returning false stops the import once the
// row in hand is stored (the rows before it stay stored).
using TLotImportProgress = std::function<bool(int done, int rows)>;

// Adds the sheet's lots to the announcement. `stored` counts the lots added.
Status Run(TDM& dm, const TSheet& sheet, const TLotImportSettings& settings, TImportLog& log, int* stored = nullptr,
           const TLotImportProgress& progress = {});

} // namespace LotImport
