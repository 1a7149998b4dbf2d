/*
 * Rules and storage for the lot editor: the required-field and duplicate checks on a lot record,
 * amount conversions by money unit, the main-picture flag of attachments, and the LotStore
 * functions that read and save a lot. Reads build TLotRecord, TResFJRow and TResParaRow values
 * from TRowSet results. Save writes the record, attachment and attribute rows in one DbTransaction
 * and returns them with the IDs the database assigned. NewLot prepares an unsaved record whose
 * position and templates CheckLot and Save then rely on.
 */
#include "lotstore.h"
#include "lottypes.h"

#include "formats.h"
#include "uDM.h"

bool TResParaRow::isEmpty() const
{
    // True for a row whose text fields are all empty; Save skips such rows.
    return ParaName.isEmpty() && ParaType.isEmpty() && ParaValue.isEmpty() && FormatStr.isEmpty() && Unit.isEmpty()
        && DefaultSelect.isEmpty() && HisSelect.isEmpty() && CalcStr.isEmpty() && NoNull.isEmpty();
}

const QStringList& LotTypeNames()
{
    return LotTypeLongNames();
}

double AmountToStore(double typed, int moneyUnit)
{
    // With money unit 1 the typed amount is divided by 10000 for storage, so 25000 is stored as
    // 2.5, and AmountToShow multiplies it back. Any other unit stores the value unchanged.
    return moneyUnit == 1 ? typed / 10000.0 : typed;
}

double AmountToShow(double stored, int moneyUnit)
{
    return moneyUnit == 1 ? stored * 10000.0 : stored;
}

QString AmountPattern(TLotAmount amount, int moneyUnit)
{
    // Decimals shown: unit 1 shows the step as a whole number and other amounts with two;
    // otherwise the limit has five and the rest four.
    if (moneyUnit == 1)
        return amount == TLotAmount::MoneyStep ? QStringLiteral("0") : QStringLiteral("0.00");
    return amount == TLotAmount::MoneyLimit ? QStringLiteral("0.00000") : QStringLiteral("0.0000");
}

QString AmountMask(TLotAmount amount)
{
    switch (amount) {
    case TLotAmount::MoneyStart:
    case TLotAmount::MoneyLimit:
        return QStringLiteral("999999999.9999;1;_");
    case TLotAmount::MoneyStep:
        return QStringLiteral("999999.9999;1;_");
    case TLotAmount::ErnMoney:
        return QStringLiteral("9999999999.9999;1;_");
    }
    // Reached only for a value outside the four enumerators; the mask is then empty.
    return {};
}

Result<TLotProblem> CheckLot(TDM& dm, const TLotRecord& lot, const QList<TResFJRow>& attachments)
{
    // Each problem carries its step number, its message and the field to focus; steps 3 and 9 to
    // 12 focus none.
    auto problem = [](int step, const QString& message, TLotField focus = TLotField::None) {
        return Result<TLotProblem>(TLotProblem{step, message, focus});
    };
    // Checks run in step order and the first failing one is returned, so the user sees one problem
    // at a time.
    if (lot.ResCode.isEmpty())
        return problem(1, QStringLiteral("请输入拍品编号！"), TLotField::ResCode);
    if (lot.ResName.isEmpty())
        return problem(2, QStringLiteral("请输入拍品名称！"), TLotField::ResName);
    // The old database compared codes without regard to case; so does the check.
    Result<TRowSet> same =
        dm.SelectRows(QStringLiteral("Select ID from TRes where ResCode=? COLLATE NOCASE"), {lot.ResCode});
    if (!same)
        return Fail(same.error());
    // A match with the lot's own ID is its own row and is allowed; any other ID with the same code
    // is a duplicate.
    for (const QVariantList& row : std::as_const(same->rows))
        if (row.value(0).toInt() != lot.ID)
            return problem(3, QStringLiteral("编码为：") + lot.ResCode + QStringLiteral("的拍品已经存在，请注意避免重复输入！"));
    if (lot.ResType < 0)
        return problem(4, QStringLiteral("请选择拍品类型！"), TLotField::ResType);
    // Qty is compared exactly with 0, and the two amounts below are compared with 0 by CompareWan.
    if (lot.Qty == 0)
        return problem(5, QStringLiteral("请输入拍品数量！"), TLotField::Qty);
    if (lot.Unit.isEmpty())
        return problem(6, QStringLiteral("请选择或输入拍品单位！"), TLotField::Unit);
    if (CompareWan(lot.MoneyStart, 0) == 0)
        return problem(7, QStringLiteral("请输入拍卖起始价！"), TLotField::MoneyStart);
    if (CompareWan(lot.MoneyStep, 0) == 0)
        return problem(8, QStringLiteral("请输入拍卖增价幅度！"), TLotField::MoneyStep);
    // NewLot leaves a template ID at 0 when the announcement has none for that step, and these
    // checks refuse it.
    if (lot.JJModelID <= 0)
        return problem(9, QStringLiteral("请选择用于交易的竞价模板！"));
    if (lot.CJModelID <= 0)
        return problem(10, QStringLiteral("请选择用于成交的竞价模板！"));
    if (lot.LPModelID <= 0)
        return problem(11, QStringLiteral("请选择用于流拍的竞价模板！"));
    Result<bool> pic = LotStore::TemplateIncludesPicture(dm, lot.JJModelID);
    if (!pic)
        return Fail(pic.error());
    // The picture check reads the template from the database and then needs at least one
    // attachment flagged as the main picture.
    if (*pic && std::none_of(attachments.begin(), attachments.end(), [](const TResFJRow& r) { return r.AsMainMap; }))
        return problem(12, QStringLiteral("您选择的竞价模板有拍品主图显示，但您没有在附件文件中选择图片作为主图！"));
    // No problem found: a default TLotProblem.
    return TLotProblem{};
}

void SetMainPicture(QList<TResFJRow>& rows, int index)
{
    // An index outside the list changes nothing.
    if (index < 0 || index >= rows.size())
        return;
    rows[index].AsMainMap = true;
    const QString file = rows.at(index).FileName;
    // Other rows lose the flag unless they name the same file; those keep whatever flag they had.
    for (int i = 0; i < rows.size(); ++i)
        if (i != index && rows.at(i).FileName != file)
            rows[i].AsMainMap = false;
}

namespace LotStore {

namespace {

TLotRecord FromRow(const TRowSet& rows, int i)
{
    // Each field is read by column name; PubCode, ProvName and the three ModelName columns come
    // from the subqueries in Read.
    auto v = [&](const char* f) { return rows.value(i, QLatin1String(f)); };
    TLotRecord lot;
    lot.ID = v("ID").toInt();
    lot.PubID = v("PubID").toInt();
    lot.PubCode = v("PubCode").toString();
    lot.PMSort = v("PMSort").toInt();
    lot.ResCode = v("ResCode").toString();
    lot.ResName = v("ResName").toString();
    lot.ProvID = v("ProvID").toInt();
    lot.ProvName = v("ProvName").toString();
    lot.ResType = v("ResType").toInt();
    lot.PriceStyle = v("PriceStyle").toInt();
    lot.Qty = v("Qty").toDouble();
    lot.Unit = v("Unit").toString();
    lot.MoneyUnit = v("MoneyUnit").toInt();
    lot.MoneyStart = v("MoneyStart").toDouble();
    lot.MoneyStep = v("MoneyStep").toDouble();
    lot.ErnMoney = v("ErnMoney").toDouble();
    lot.MoneyLimit = v("MoneyLimit").toDouble();
    lot.ServerCust = v("ServerCust").toDouble();
    lot.SaleStu = v("SaleStu").toInt();
    lot.JJModelID = v("JJModelID").toInt();
    lot.CJModelID = v("CJModelID").toInt();
    lot.LPModelID = v("LPModelID").toInt();
    lot.JJModelName = v("JJModelName").toString();
    lot.CJModelName = v("CJModelName").toString();
    lot.LPModelName = v("LPModelName").toString();
    return lot;
}

TResParaRow ParaFromRow(const TRowSet& rows, int i, bool fromTemplate)
{
    auto t = [&](const char* f) { return rows.value(i, QLatin1String(f)).toString(); };
    TResParaRow p;
    if (fromTemplate) {
        // A template line stores its type as an index: 0, 1 and 2 map to the text, number and date
        // type names, and any other value gives an empty type. Template lines bring no value.
        static const QStringList types = {QStringLiteral("文本"), QStringLiteral("数值"), QStringLiteral("日期")};
        const int type = rows.value(i, QStringLiteral("PropertyType")).toInt();
        p.ParaName = t("PropertyName");
        p.ParaType = types.value(type);
    } else {
        p.ParaName = t("ParaName");
        p.ParaType = t("ParaType");
        p.ParaValue = t("ParaValue");
    }
    p.FormatStr = t("FormatStr");
    p.Unit = t("Unit");
    p.DefaultSelect = t("DefaultSelect");
    p.HisSelect = t("HisSelect");
    p.CalcStr = t("CalcStr");
    p.NoNull = t("NoNull");
    return p;
}

} // namespace

Result<TLotRecord> Read(TDM& dm, int id)
{
    Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("Select TRes.*,(Select PubCode from TPubMain where ID=TRes.PubID) as PubCode,"
                       "(Select Name from TBuy where ID=TRes.ProvID) as ProvName,"
                       "(Select ModelName from TFaceModel where ID=TRes.JJModelID) as JJModelName,"
                       "(Select ModelName from TFaceModel where ID=TRes.CJModelID) as CJModelName,"
                       "(Select ModelName from TFaceModel where ID=TRes.LPModelID) as LPModelName from TRes where ID=?"),
        {id});
    if (!rows)
        return Fail(rows.error());
    // A missing lot gives a default record instead of a failure.
    if (rows->rows.isEmpty())
        return TLotRecord{};
    return FromRow(*rows, 0);
}

Result<TLotRecord> NewLot(TDM& dm, int pubId, const QString& pubCode)
{
    TLotRecord lot;
    lot.PubID = pubId;
    lot.PubCode = pubCode;
    DbLookup max = dm.LookupValue(QStringLiteral("Select Max(PMSort) from TRes where PubID=?"), {pubId});
    if (!max.ok)
        return Fail(max.error);
    // The new lot goes after the announcement's last position; the null maximum of an empty
    // announcement reads as 0, giving position 1.
    lot.PMSort = max.value.toInt() + 1;
    struct Step {
        int step;
        int* id;
        QString* name;
    };
    // Use steps 5, 7 and 6 fill JJModelID, CJModelID and LPModelID from the announcement's
    // earliest TPubModel row for that step; with no row, the ID stays 0 and the name empty.
    for (const Step& s : {Step{5, &lot.JJModelID, &lot.JJModelName}, Step{7, &lot.CJModelID, &lot.CJModelName},
                          Step{6, &lot.LPModelID, &lot.LPModelName}}) {
        Result<TRowSet> m = dm.SelectRows(
            QStringLiteral("Select ModelID, ModelName from TPubModel where UseStep=? and MainID=? Order by ID LIMIT 1"),
            {s.step, pubId});
        if (!m)
            return Fail(m.error());
        *s.id = m->rows.isEmpty() ? 0 : m->value(0, QStringLiteral("ModelID")).toInt();
        *s.name = m->rows.isEmpty() ? QString() : m->value(0, QStringLiteral("ModelName")).toString();
    }
    return lot;
}

Result<QList<TResFJRow>> ReadAttachments(TDM& dm, int lotId)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select * from TResFJ where MainID=? Order by ID"), {lotId});
    if (!rows)
        return Fail(rows.error());
    QList<TResFJRow> out;
    for (int i = 0; i < rows->rows.size(); ++i) {
        TResFJRow r;
        r.ID = rows->value(i, QStringLiteral("ID")).toInt();
        r.FJType = rows->value(i, QStringLiteral("FJType")).toInt();
        r.FJName = rows->value(i, QStringLiteral("FJName")).toString();
        r.FileName = rows->value(i, QStringLiteral("FileName")).toString();
        // Any non-zero AsMainMap value is read as true.
        r.AsMainMap = rows->value(i, QStringLiteral("AsMainMap")).toInt() != 0;
        out.append(r);
    }
    return out;
}

Result<QList<TResParaRow>> ReadParas(TDM& dm, int lotId)
{
    Result<TRowSet> rows = dm.SelectRows(QStringLiteral("Select * from TResPara where ResID=? Order by ID"), {lotId});
    if (!rows)
        return Fail(rows.error());
    QList<TResParaRow> out;
    for (int i = 0; i < rows->rows.size(); ++i)
        out.append(ParaFromRow(*rows, i, false));
    return out;
}

Result<QList<TResParaRow>> ReadTemplateLines(TDM& dm, int exdParaId)
{
    Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("Select * from TExdParaDetail where MainID=? Order by SortIdx, ID"), {exdParaId});
    if (!rows)
        return Fail(rows.error());
    QList<TResParaRow> out;
    for (int i = 0; i < rows->rows.size(); ++i)
        out.append(ParaFromRow(*rows, i, true));
    return out;
}

Result<QStringList> ReadHistoryValues(TDM& dm, const QString& paraName)
{
    Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("Select Distinct ParaValue from TResPara where ParaName=? Order by ParaValue"), {paraName});
    if (!rows)
        return Fail(rows.error());
    QStringList out;
    // Distinct values of the attribute across all lots, sorted; empty values from the query are
    // dropped here.
    for (const QVariantList& row : std::as_const(rows->rows))
        if (!row.value(0).toString().isEmpty())
            out.append(row.value(0).toString());
    return out;
}

Result<bool> TemplateIncludesPicture(TDM& dm, int modelId)
{
    DbLookup r = dm.LookupValue(QStringLiteral("Select IncludePIC from TFaceModel where ID=?"), {modelId});
    if (!r.ok)
        return Fail(r.error);
    // A template that does not exist counts as having no picture.
    return r.found && r.value.toInt() == 1;
}

Result<TStoredLot> Save(TDM& dm, const TLotRecord& lot, const QList<TResFJRow>& attachments,
                        const QList<int>& deletedAttachmentIds, const QList<TResParaRow>& paras)
{
    TStoredLot stored{lot, attachments};
    QString error;
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());

    // This parameter order matches both the update's and the insert's column lists. The update
    // appends ID and the insert appends PubID and PMSort, so changing one list means changing all
    // three.
    const SqlParams values = {lot.ResCode,    lot.ResName,    lot.ProvID,     lot.ResType,   lot.PriceStyle,
                              lot.Qty,        lot.ServerCust, lot.Unit,       lot.MoneyUnit, lot.JJModelID,
                              lot.CJModelID,  lot.LPModelID,  lot.MoneyStart, lot.MoneyStep, lot.ErnMoney,
                              lot.MoneyLimit};
    bool updated = false;
    // An ID above 0 is updated first. If no row has that ID any more, nothing is affected and the
    // lot is inserted as new with a fresh ID. The update leaves PubID, PMSort and SaleStu as
    // stored.
    if (lot.ID > 0) {
        int affected = 0;
        if (!dm.Exec(QStringLiteral("Update TRes set ResCode=?, ResName=?, ProvID=?, ResType=?, PriceStyle=?, Qty=?, "
                                    "ServerCust=?, Unit=?, MoneyUnit=?, JJModelID=?, CJModelID=?, LPModelID=?, "
                                    "MoneyStart=?, MoneyStep=?, ErnMoney=?, MoneyLimit=? where ID=?"),
                     SqlParams(values) << lot.ID, &error, nullptr, &affected))
            return Fail(error);
        updated = affected > 0;
    }
    if (!updated) {
        QVariant newId;
        // A new lot starts with status 0, and the returned record carries that status and the new
        // ID.
        if (!dm.Exec(QStringLiteral("Insert into TRes (ResCode, ResName, ProvID, ResType, PriceStyle, Qty, ServerCust, "
                                    "Unit, MoneyUnit, JJModelID, CJModelID, LPModelID, MoneyStart, MoneyStep, ErnMoney, "
                                    "MoneyLimit, PubID, PMSort, SaleStu) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                     SqlParams(values) << lot.PubID << lot.PMSort, &error, &newId))
            return Fail(error);
        stored.lot.ID = newId.toInt();
        stored.lot.SaleStu = 0;
    }
    const int lotId = stored.lot.ID;

    // Deletions are limited to this lot's rows by MainID.
    for (int id : deletedAttachmentIds)
        if (!dm.Exec(QStringLiteral("Delete from TResFJ where ID=? and MainID=?"), {id, lotId}, &error))
            return Fail(error);
    // Iterates the copy held in stored, so the IDs of inserted rows are written back into the
    // result.
    for (TResFJRow& r : stored.attachments) {
        const SqlParams fj = {lotId, r.FJType, r.FJName, r.FileName, r.AsMainMap ? 1 : 0};
        if (r.ID > 0) {
            // Existing rows are rewritten in full, MainID included, which attaches them to this
            // lot.
            if (!dm.Exec(QStringLiteral("Update TResFJ set MainID=?, FJType=?, FJName=?, FileName=?, AsMainMap=? "
                                        "where ID=?"),
                         SqlParams(fj) << r.ID, &error))
                return Fail(error);
        } else {
            QVariant newId;
            if (!dm.Exec(QStringLiteral("Insert into TResFJ (MainID, FJType, FJName, FileName, AsMainMap) "
                                        "values (?, ?, ?, ?, ?)"),
                         fj, &error, &newId))
                return Fail(error);
            r.ID = newId.toInt();
        }
    }

    // Attributes are replaced: every row of the lot is deleted, and the non-empty ones are
    // inserted again in list order with new IDs.
    if (!dm.Exec(QStringLiteral("Delete from TResPara where ResID=?"), {lotId}, &error))
        return Fail(error);
    for (const TResParaRow& p : paras) {
        if (p.isEmpty())
            continue;
        // NoNull is stored as 1 only for the text "1", otherwise as 0.
        if (!dm.Exec(QStringLiteral("Insert into TResPara (ResID, ParaName, ParaType, ParaValue, FormatStr, Unit, "
                                    "DefaultSelect, HisSelect, CalcStr, NoNull) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {lotId, p.ParaName, p.ParaType, p.ParaValue, p.FormatStr, p.Unit, p.DefaultSelect, p.HisSelect,
                      p.CalcStr, p.NoNull == QLatin1String("1") ? 1 : 0},
                     &error))
            return Fail(error);
    }
    // Every failure above returns before this commit.
    if (!tx.Commit())
        return Fail(tx.error());
    return stored;
}

} // namespace LotStore
