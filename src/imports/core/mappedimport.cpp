/*
 * Builds the mapping rows and runs the paddle and lot imports through them. A TMapRow's column is
 * looked up on the sheet by exact caption each time a cell is read. The paddle import inserts into
 * THP row by row. The lot import checks the settings and numbers its rows on from the
 * announcement's highest PMSort. It hands each new lot to StoreLot, which writes TRes, TResPara
 * and TResFJ in one transaction and copies the pictures through one TAttachmentStore shared by the
 * whole run.
 */
#include "mappedimport.h"

#include "apppaths.h"
#include "attachmentstore.h"
#include "exdparastore.h"
#include "lotstore.h"
#include "paddlestore.h"
#include "pinyin.h"
#include "uDM.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Each line is split on single blanks into caption, target, type, unique flag and required flag.
// Missing parts come back empty from `value`, so a short line gives empty fields and false flags.
// The column starts empty, that is, unmapped.
QList<TMapRow> Entries(const QStringList& lines)
{
    QList<TMapRow> rows;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        rows.append(TMapRow{parts.value(0), parts.value(1), parts.value(2), parts.value(3) == QLatin1String("Y"),
                            parts.value(4) == QLatin1String("Y"), QString()});
    }
    return rows;
}

// A chosen column is looked up as the user chose it: a caption may end in a blank.
bool Mapped(const TMapRow& m)
{
    // This only tests that something non-blank was chosen; MappedColumn then looks up the
    // untrimmed caption.
    return !m.column.trimmed().isEmpty();
}

int MappedColumn(const TSheet& sheet, const TMapRow& m)
{
    // The result is -1 when the row is unmapped, or the sheet's negative result when it lacks that
    // caption.
    return Mapped(m) ? sheet.FieldExists(m.column) : -1;
}

QString MappedCell(const TSheet& sheet, int row, const QList<TMapRow>& mapping, const QString& target)
{
    // The first mapping row with that target wins. A target absent from the mapping gives empty
    // text; an unmapped one passes -1 to Cell.
    for (const TMapRow& m : mapping)
        if (m.target == target)
            return sheet.Cell(row, MappedColumn(sheet, m));
    return {};
}

QList<int> MappedColumns(const TSheet& sheet, const QList<TMapRow>& mapping)
{
    QList<int> columns;
    // There is one entry per mapping row, in order, with -1 for every row that is unmapped or not
    // found.
    for (const TMapRow& m : mapping)
        columns.append(MappedColumn(sheet, m));
    return columns;
}

} // namespace

QList<TMapRow> PaddleMapRows()
{
    return Entries({QStringLiteral("广告牌编码 HPCode CHAR Y Y")});
}

QList<TMapRow> LotMapRows()
{
    return Entries({QStringLiteral("拍品编号 ResCode CHAR Y Y"), QStringLiteral("拍品名称 ResName CHAR Y Y"),
                    QStringLiteral("委托人 ProvID CHAR Y Y"), QStringLiteral("竞价方式 PriceStyle CHAR Y Y"),
                    QStringLiteral("竞价单位 MoneyUnit CHAR Y Y"), QStringLiteral("拍品数量 Qty CHAR Y Y"),
                    QStringLiteral("拍品单位 Unit CHAR Y Y"), QStringLiteral("起拍价 MoneyStart CHAR Y Y"),
                    QStringLiteral("增价幅度 MoneyStep CHAR Y Y"), QStringLiteral("保证金 ErnMoney CHAR Y Y"),
                    QStringLiteral("保留价 MoneyLimit CHAR Y Y")});
}

void AutoMap(QList<TMapRow>& rows, const TSheet& sheet)
{
    for (TMapRow& row : rows) {
        const int col = sheet.FindField(row.caption);
        if (col >= 0)
            row.column = sheet.columns.at(col);
    }
}

Result<int> PaddleImport::Run(TDM& dm, const TSheet& sheet, const QList<TMapRow>& mapping, TImportLog& log)
{
    int col = -1;
    bool mapped = false;
    // The last mapped HPCode row decides the column. `col` can still be -1 when its caption is
    // missing from the sheet.
    for (const TMapRow& m : mapping)
        if (m.target == QLatin1String("HPCode") && Mapped(m)) {
            mapped = true;
            col = MappedColumn(sheet, m);
        }
    if (!mapped)
        return Fail(ImportMsg::PaddleNotMapped);
    // The log is cleared only after the mapping check, so a run that fails here leaves the
    // previous log as it was.
    log.Clear();
    int stored = 0;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const int rowNo = sheet.SheetRow(r);
        if (const QString error = ErrorCellText(sheet, r, {col}); !error.isEmpty()) {
            log.Add(ImportMsg::RowLine(rowNo, error));
            continue;
        }
        const QString text = sheet.Cell(r, col).trimmed();
        if (text.isEmpty()) {
            log.Add(ImportMsg::RowLine(rowNo, QStringLiteral("号牌号码为空，该行已经跳过！")));
            continue;
        }
        bool ok = false;
        // Parsing first as a whole number separates text such as "12.5" or "A1" from whole numbers
        // that ParseHPCode refuses, so each gets its own message.
        text.toLongLong(&ok);
        if (!ok) {
            log.Add(ImportMsg::RowLine(rowNo, QStringLiteral("号牌号码") + text + QStringLiteral("不是整数，该行已经跳过！")));
            continue;
        }
        // As the paddle editor takes them: above 0, for 0 means "no paddle".
        const std::optional<qint64> parsed = ParseHPCode(text);
        if (!parsed) {
            log.Add(ImportMsg::RowLine(rowNo, QStringLiteral("号牌号码") + text + QStringLiteral("不是有效的号牌号码，该行已经跳过！")));
            continue;
        }
        const qlonglong number = *parsed;
        const DbLookup found = dm.LookupValue(QStringLiteral("Select ID from THP where HPCode=?"), {number});
        // An existing number is skipped without a log line and is not counted.
        if (found.ok && found.found)
            continue;
        QString error;
        // A failed lookup ends in the same log line as a failed insert; the message carries the
        // lookup's error in that case, and the insert's otherwise.
        if (!found.ok || !dm.Exec(QStringLiteral("Insert into THP (HPCode, UseStu) values (?, 1)"), {number}, &error)) {
            log.Add(ImportMsg::RowLine(rowNo, QStringLiteral("数据保存失败，该行已经跳过：") + (found.ok ? error : found.error)));
            continue;
        }
        ++stored;
    }
    return stored;
}

QString LotImport::Check(bool sheetOpen, const TLotImportSettings& settings)
{
    // The first failing check is returned. For example, resType 3 with biddingModel -1 gives the
    // bidding-template message, and an empty third field reports its number as 3.
    if (!sheetOpen)
        return QStringLiteral("请选择要导入的拍品数据表！");
    if (settings.resType < 0)
        return QStringLiteral("请首先选择拍品类型，以便软件进行资料对应！");
    if (settings.biddingModel < 0)
        return QStringLiteral("请选择用于交易的竞价模板！");
    if (settings.dealModel < 0)
        return QStringLiteral("请选择用于成交的竞价模板！");
    if (settings.noSaleModel < 0)
        return QStringLiteral("请选择用于流拍的竞价模板！");
    for (int i = 0; i < settings.fields.size(); ++i)
        if (settings.fields.at(i).column.trimmed().isEmpty())
            return QStringLiteral("第%1个关键数据 %2 没有指定对应列！\r关键数据必须指定对应列，即便是空列或0数值列！")
                .arg(i + 1)
                .arg(settings.fields.at(i).caption);
    return {};
}

Result<QList<TMapRow>> LotImport::AttributeRows(TDM& dm, int resType)
{
    const DbLookup first = dm.LookupValue(
        QStringLiteral("Select ID from TExdPara where UseForType=? Order by ID Limit 1"), {resType});
    if (!first.ok)
        return Fail(first.error);
    // A type with no template falls back to template 1 instead of failing.
    const int templateId = first.found ? first.value.toInt() : 1;
    const Result<TRowSet> lines = ExdParaStore::ListDetails(dm, templateId);
    if (!lines)
        return Fail(lines.error());
    static const QStringList typeNames = {QStringLiteral("文本"), QStringLiteral("数值"), QStringLiteral("日期")};
    QList<TMapRow> rows;
    for (int i = 0; i < lines->rows.size(); ++i) {
        TMapRow row;
        row.caption = lines->value(i, QStringLiteral("PropertyName")).toString();
        // PropertyType indexes typeNames (0 text, 1 number, 2 date); any other value gives an
        // empty type.
        row.type = typeNames.value(lines->value(i, QStringLiteral("PropertyType")).toInt());
        rows.append(row);
    }
    return rows;
}

QStringList LotImport::PictureNames(const QString& folder)
{
    QStringList names;
    // Only plain files are listed, sorted by name. The suffix is the text after the last dot, so
    // "a.JPG" is taken and "a.jpg.bak" is not.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : files)
        if (f.suffix().compare(QStringLiteral("jpg"), Qt::CaseInsensitive) == 0)
            names.append(f.fileName());
    return names;
}

bool LotImport::PictureOfLot(const QString& fileName, const QString& code)
{
    if (code.isEmpty() || !fileName.startsWith(code, Qt::CaseInsensitive))
        return false;
    // completeBaseName drops only the last suffix. For code "A1", "A1.x.jpg" gives the stem
    // "A1.x"; the '.' after the code is neither letter nor digit, so the picture belongs.
    const QString stem = QFileInfo(fileName).completeBaseName();
    if (stem.size() == code.size())
        return true;
    return stem.size() > code.size() && !stem.at(code.size()).isLetterOrNumber();
}

QStringList LotImport::PicturesOfLot(const QStringList& pictures, const QString& code)
{
    QStringList mine;
    for (const QString& picture : pictures) {
        if (!PictureOfLot(picture, code))
            continue;
        // Each exact-stem picture is prepended. If two differ only in case, the later one in the
        // list ends up first.
        if (QFileInfo(picture).completeBaseName().compare(code, Qt::CaseInsensitive) == 0)
            mine.prepend(picture);
        else
            mine.append(picture);
    }
    return mine;
}

Result<int> LotImport::ConsignorID(TDM& dm, const QString& name)
{
    if (name.isEmpty())
        return -1;
    const DbLookup found = dm.LookupValue(
        QStringLiteral("Select ID from TBuy where UserType=1 and Name=? Order by ID Limit 1"), {name});
    if (!found.ok)
        return Fail(found.error);
    if (found.found)
        return found.value.toInt();
    QString error;
    QVariant id;
    // Code gets the pinyin initials of the name and LinkName the name itself; `id` receives the
    // key Exec reports for the new row.
    if (!dm.Exec(QStringLiteral("Insert into TBuy (Name, Code, LinkName, UserType) values (?, ?, ?, 1)"),
                 {name, PinyinInitials(name), name}, &error, &id))
        return Fail(error);
    return id.toInt();
}

namespace {

// The quantity box of the lot editor.
const QString QtyMask = QStringLiteral("999999999.99999;1;_");

// The row's lot with its attributes and pictures in one transaction. A picture that cannot be
// copied is logged and left out; the lot is stored without it. The pictures come in through the
// import's one store, which hands out names after the last one it gave; on failure the caller
// rolls the row's pictures back.
Status StoreLot(TDM& dm, const TSheet& sheet, int r, int sort, const TLotImportSettings& s, TImportLog& log,
                TAttachmentStore& files, const std::function<void()>& pictureCopied)
{
    const int rowNo = sheet.SheetRow(r);
    auto cell = [&](const char* target) { return MappedCell(sheet, r, s.fields, QLatin1String(target)); };
    const QString code = cell("ResCode");
    // This is an exact match: any other text, a blank included, counts as the other unit.
    const bool wan = cell("MoneyUnit") == QStringLiteral("万元");
    // Each number as the lot editor's box takes it, in the unit the sheet gives it in.
    struct TNumber {
        const char* target;
        QString mask;
    };
    const TNumber numberFields[5] = {{"Qty", QtyMask},
                                     {"MoneyStart", AmountMask(TLotAmount::MoneyStart)},
                                     {"MoneyStep", AmountMask(TLotAmount::MoneyStep)},
                                     {"ErnMoney", AmountMask(TLotAmount::ErnMoney)},
                                     {"MoneyLimit", AmountMask(TLotAmount::MoneyLimit)}};
    double numbers[5] = {};
    for (int i = 0; i < 5; ++i) {
        const QString text = cell(numberFields[i].target);
        const double maximum = MaskMaximum(numberFields[i].mask);
        const std::optional<double> number = ImportNumber(text, maximum);
        // A refused number fails the row before any transaction is opened; the message uses the
        // field row's caption.
        if (!number) {
            for (const TMapRow& m : s.fields)
                if (m.target == QLatin1String(numberFields[i].target))
                    return Fail(BadNumberText(m.caption, text, maximum));
        }
        numbers[i] = number.value_or(0.0);
        // The range check happens before this step. The four amounts (indexes 1 to 4) are divided
        // by 10000 unless the unit is 万元, so an amount of 50000 is stored as 5. Qty, at index 0,
        // is never scaled.
        if (i > 0 && !wan)
            numbers[i] /= 10000.0;
    }

    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());
    const Result<int> provider = LotImport::ConsignorID(dm, cell("ProvID"));
    if (!provider)
        return Fail(provider.error());
    QString error;
    QVariant lotId;
    // PriceStyle is 0 only for 总价; MoneyUnit is 0 for 万元. PMSort is the number Run passed in.
    if (!dm.Exec(QStringLiteral("Insert into TRes (PubID, PMSort, JJModelID, CJModelID, LPModelID, ResType, ResCode, "
                                "ResName, ProvID, PriceStyle, MoneyUnit, Qty, Unit, MoneyStart, MoneyStep, ErnMoney, "
                                "MoneyLimit) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {s.pubId, sort, s.biddingModel, s.dealModel, s.noSaleModel, s.resType, code, cell("ResName"),
                  *provider, cell("PriceStyle") == QStringLiteral("总价") ? 0 : 1, wan ? 0 : 1, numbers[0],
                  cell("Unit"), numbers[1], numbers[2], numbers[3], numbers[4]},
                 &error, &lotId))
        return Fail(error);

    // Attributes whose column is unmapped or missing are left out. Type and format follow the
    // sheet column's type, not the type AttributeRows gave the attribute.
    for (const TMapRow& attr : s.attributes) {
        const int col = MappedColumn(sheet, attr);
        if (col < 0)
            continue;
        QString type = QStringLiteral("文本");
        QString format;
        switch (sheet.ColumnType(col)) {
        case TColumnType::Number:
            type = QStringLiteral("数值");
            format = QStringLiteral("0.0000");
            break;
        case TColumnType::Date:
            type = QStringLiteral("日期");
            format = QStringLiteral("yyyy年MM月dd日");
            break;
        case TColumnType::Text:
            break;
        }
        if (!dm.Exec(QStringLiteral("Insert into TResPara (ResID, ParaName, ParaValue, ParaType, FormatStr) "
                                    "values (?, ?, ?, ?, ?)"),
                     {lotId, attr.caption, sheet.Cell(r, col), type, format}, &error))
            return Fail(error);
    }

    // The first picture both copied and inserted becomes the main one. A failed copy does not use
    // up that role, so the next picture takes it.
    bool first = true;
    for (const QString& picture : LotImport::PicturesOfLot(s.pictures, code)) {
        const Result<QString> copied =
            files.AddCopy(QDir(s.pictureFolder).filePath(picture), QStringLiteral("JPG"), s.stamp);
        if (!copied) {
            log.Add(ImportMsg::RowLine(rowNo, QStringLiteral("图片") + picture + QStringLiteral("复制失败：") + copied.error()));
            continue;
        }
        if (!dm.Exec(QStringLiteral("Insert into TResFJ (MainID, FJType, FJName, FileName, AsMainMap) "
                                    "values (?, 0, ?, ?, ?)"),
                     {lotId, picture, *copied, first ? 1 : 0}, &error))
            return Fail(error);   // the caller removes the copied files
        first = false;
        // This is called only after the picture's row is written. Run passes its progress check
        // here, which may set the stop flag but does not end this lot.
        pictureCopied();
    }
    if (!tx.Commit())
        return Fail(tx.error());
    // The store is committed only after the database commit, so when Commit fails, Run's Rollback
    // still covers this row's copies.
    files.Commit();
    return {};
}

} // namespace

Status LotImport::Run(TDM& dm, const TSheet& sheet, const TLotImportSettings& settings, TImportLog& log, int* stored,
                      const TLotImportProgress& progress)
{
    // The check is repeated with the sheet taken as open, so a caller that skipped it still fails
    // before anything is read.
    const QString check = Check(true, settings);
    if (!check.isEmpty())
        return Fail(check);
    const DbLookup max = dm.LookupValue(QStringLiteral("Select Max(PMSort) from TRes where PubID=?"), {settings.pubId});
    if (!max.ok)
        return Fail(max.error);
    // Max over no rows gives a null value, and `toInt` turns that into 0, so an empty announcement
    // numbers its first lot 1.
    int sort = max.value.toInt();
    log.Clear();
    int count = 0;
    // These are the field columns followed by the attribute columns; a formula error in any of
    // them skips the whole row.
    const QList<int> used = MappedColumns(sheet, settings.fields) + MappedColumns(sheet, settings.attributes);
    const int rows = int(sheet.rows.size());
    int at = 0;
    bool stop = false;
    TAttachmentStore files(AppFile(QStringLiteral("DB/FJImage")));
    // The flag only ever turns true. Once progress returns false, later calls keep it set; with no
    // callback it stays false.
    auto tell = [&] { stop = (progress && !progress(at, rows)) || stop; };
    for (int r = 0; r < rows && !stop; ++r) {
        at = r;
        tell();
        if (stop)
            break;
        // The number advances before the skip checks, so skipped rows leave gaps. With a highest
        // PMSort of 4, a first row stored, a second skipped and a third stored, the stored rows
        // get 5 and 7.
        ++sort;
        const int rowNo = sheet.SheetRow(r);
        if (const QString error = ErrorCellText(sheet, r, used); !error.isEmpty()) {
            log.Add(ImportMsg::RowLine(rowNo, error));
            continue;
        }
        const QString code = MappedCell(sheet, r, settings.fields, QStringLiteral("ResCode"));
        if (code.isEmpty()) {
            log.Add(ImportMsg::RowLine(rowNo, QStringLiteral("拍品编号为空，该拍品资料已经跳过！")));
            continue;
        }
        const DbLookup exists = dm.LookupValue(QStringLiteral("Select ID from TRes where ResCode=?"), {code});
        if (!exists.ok) {
            log.Add(ImportMsg::RowLine(rowNo, QStringLiteral("数据保存失败，该拍品资料已经跳过：") + exists.error));
            continue;
        }
        if (exists.found) {
            log.Add(QStringLiteral("编号为：") + code + QStringLiteral("的拍品已经存在，该拍品资料已经跳过！"));
            continue;
        }
        const Status lot = StoreLot(dm, sheet, r, sort, settings, log, files, tell);
        if (!lot) {
            // Each stored row commits its own copies, so this removes only the pictures the failed
            // row copied.
            files.Rollback();
            log.Add(ImportMsg::RowLine(rowNo, QStringLiteral("数据保存失败，该拍品资料已经跳过：") + lot.error()));
            continue;
        }
        ++count;
    }
    // The final call is made only when the run was not stopped, and its return value is ignored.
    if (progress && !stop)
        progress(rows, rows);
    // The count is written even after a stop. Row failures go only to the log; Run itself fails
    // only on the settings check or the PMSort lookup.
    if (stored)
        *stored = count;
    return {};
}
