/*
 * Imports three fixed-layout spreadsheets (consignors, bidders and registrations) into the
 * database. FixedSheetKind supplies each kind's captions, prompts and required column headings.
 * Both import functions first refuse a sheet lacking a required column, then clear the log and
 * walk the rows. Each row that is not stored is logged with its sheet row number, and each stored
 * row is counted in TImportOutcome. Every row is written inside its own DbTransaction, so a
 * failing row rolls back alone while earlier rows stay. Registrations first resolve every
 * announcement code and stop the whole sheet if any is unknown. Then, row by row, they find or
 * create the bidder and the paddle, skip duplicates and number blank registration numbers from a
 * counter read once.
 */
#include "fixedimport.h"

#include "paddlestore.h"
#include "pinyin.h"
#include "registrationstore.h"
#include "uDM.h"

namespace {

// Thirteen captions. Only the first two carry the party prefix (for example 委托人编码 and 委托人名称), and
// the rest are shared by both party sheets.
QStringList PartyColumns(const QString& prefix)
{
    return {prefix + QStringLiteral("编码"), prefix + QStringLiteral("名称"), QStringLiteral("所在地区"),
            QStringLiteral("联系地址"), QStringLiteral("邮政编码"), QStringLiteral("开户银行"),
            QStringLiteral("帐号"), QStringLiteral("网站"), QStringLiteral("联系人姓名"),
            QStringLiteral("身份证号"), QStringLiteral("联系电话"), QStringLiteral("手机号码"),
            QStringLiteral("电子邮件")};
}

// The largest deposit the registration editor's box takes (万元).
const QString DepositMask = QStringLiteral("999999.9999;1;_");

// One column position per caption, in caption order, as FieldExists returns it. ErrorCellText then
// checks only these columns of a row for error cells.
QList<int> ColumnsOf(const TSheet& sheet, const QStringList& captions)
{
    QList<int> columns;
    for (const QString& caption : captions)
        columns.append(sheet.FieldExists(caption));
    return columns;
}

QString ReadError(const QString& sheet)
{
    return QStringLiteral("读取数据表 [%1] 发生错误，请确认选择的文件是根据我方提供的模板编辑的！").arg(sheet);
}

// The cells of one sheet row by caption.
class TRowCells {
public:
    // Keeps a reference to the sheet, so it must not outlive it. Each lookup finds the caption's
    // column again.
    TRowCells(const TSheet& sheet, int row) : m_sheet(sheet), m_row(row) {}
    QString operator[](const QString& caption) const { return m_sheet.Cell(m_row, m_sheet.FieldExists(caption)); }

private:
    const TSheet& m_sheet;
    int m_row;
};

// A failed row: rolled back by the transaction's destructor, logged with its number.
void LogRefused(TImportLog& log, int row, const QString& error)
{
    log.Add(ImportMsg::RowLine(row, QStringLiteral("数据保存失败，该行已经跳过：") + error));
}

// Returns the lowest matching ID, or -1 when no row has that name. The query matches on Name
// alone, whatever the row's UserType.
Result<int> FindPartyByName(TDM& dm, const QString& name)
{
    const DbLookup found = dm.LookupValue(QStringLiteral("Select ID from TBuy where Name=? Order by ID Limit 1"), {name});
    if (!found.ok)
        return Fail(found.error);
    return found.found ? found.value.toInt() : -1;
}

// Inserts the party into TBuy. For a bidder it also inserts a TBuyLinker contact row keyed by the
// new TBuy ID, so both rows commit together or neither does.
Status StoreParty(TDM& dm, const TRowCells& cells, TPartyType type, const QString& prefix)
{
    DbTransaction tx(dm);
    if (!tx.ok())
        return Fail(tx.error());
    QString error;
    QVariant id;
    const QString name = cells[prefix + QStringLiteral("名称")];
    if (!dm.Exec(QStringLiteral("Insert into TBuy (UserType, Name, Code, City, Address, PostCode, HomePage, "
                                "LinkName, Tel, Mobile, Email, Bank, BankNo, SFCode) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {static_cast<int>(type), name, cells[prefix + QStringLiteral("编码")],
                  cells[QStringLiteral("所在地区")], cells[QStringLiteral("联系地址")],
                  cells[QStringLiteral("邮政编码")], cells[QStringLiteral("网站")],
                  cells[QStringLiteral("联系人姓名")], cells[QStringLiteral("联系电话")],
                  cells[QStringLiteral("手机号码")], cells[QStringLiteral("电子邮件")],
                  cells[QStringLiteral("开户银行")], cells[QStringLiteral("帐号")],
                  cells[QStringLiteral("身份证号")]},
                 &error, &id))
        return Fail(error);
    // id is the key returned by the TBuy insert above, and it links the contact row to its party.
    if (type == TPartyType::Bidder
        && !dm.Exec(QStringLiteral("Insert into TBuyLinker (MainID, Name, Email, WorkTel, Mobile, SFCode, "
                                   "Address, PostCode) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, cells[QStringLiteral("联系人姓名")], cells[QStringLiteral("电子邮件")],
                     cells[QStringLiteral("联系电话")], cells[QStringLiteral("手机号码")],
                     cells[QStringLiteral("身份证号")], cells[QStringLiteral("联系地址")],
                     cells[QStringLiteral("邮政编码")]},
                    &error))
        return Fail(error);
    if (!tx.Commit())
        return Fail(tx.error());
    return {};
}

} // namespace

// The three kinds are built once, on the first call. Any value other than Consignors or Bidders
// returns the registrations kind.
const TFixedSheetKind& FixedSheetKind(TFixedImport kind)
{
    static const TFixedSheetKind consignors{QStringLiteral("提供方/委托人信息导入"), QStringLiteral("选择委托人数据表"),
                                            QStringLiteral("委托人"), ReadError(QStringLiteral("委托人")),
                                            PartyColumns(QStringLiteral("委托人"))};
    static const TFixedSheetKind bidders{QStringLiteral("竞买人信息导入"), QStringLiteral("选择竞买人数据表"),
                                         QStringLiteral("竞买人"), ReadError(QStringLiteral("竞买人")),
                                         PartyColumns(QStringLiteral("竞买人"))};
    static const TFixedSheetKind registrations{
        QStringLiteral("报名信息导入"), QStringLiteral("选择报名数据表"), QStringLiteral("报名表"),
        ReadError(QStringLiteral("报名表")),
        {QStringLiteral("报名编号"), QStringLiteral("竞买人名称"), QStringLiteral("公告号"),
         QStringLiteral("缴纳保证金_万"), QStringLiteral("竞价号牌")}};
    switch (kind) {
    case TFixedImport::Consignors: return consignors;
    case TFixedImport::Bidders: return bidders;
    default: return registrations;
    }
}

Result<TImportOutcome> FixedImport::ImportParties(TDM& dm, const TSheet& sheet, TPartyType type, TImportLog& log)
{
    const TFixedSheetKind& kind =
        FixedSheetKind(type == TPartyType::Consignor ? TFixedImport::Consignors : TFixedImport::Bidders);
    const QString missing = FirstMissingColumn(sheet, kind.required);
    if (!missing.isEmpty())
        return Fail(ImportMsg::MissingColumn(missing));
    const QString prefix = type == TPartyType::Consignor ? QStringLiteral("委托人") : QStringLiteral("竞买人");
    const QString existsText = type == TPartyType::Consignor ? QStringLiteral("名称为：%1的委托人已经存在，该资料已经跳过！")
                                                             : QStringLiteral("名称为：%1的竞买人已经存在，该资料已经跳过！");
    // The log is cleared only after the column check passes, so a refused sheet leaves the
    // previous log in place.
    log.Clear();
    TImportOutcome outcome;
    const QList<int> used = ColumnsOf(sheet, kind.required);
    // r indexes the loaded rows. SheetRow(r) is the row number the user sees, and every message
    // uses that number.
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const int rowNo = sheet.SheetRow(r);
        const TRowCells cells(sheet, r);
        const QString name = cells[prefix + QStringLiteral("名称")];
        if (const QString error = ErrorCellText(sheet, r, used); !error.isEmpty()) {
            log.Add(ImportMsg::RowLine(rowNo, error));
            continue;
        }
        if (name.isEmpty()) {
            log.Add(ImportMsg::RowLine(rowNo, prefix + QStringLiteral("名称为空，该资料已经跳过！")));
            continue;
        }
        // A failed lookup skips only this row. A found ID above 0 means the name is already used,
        // and the row is skipped without storing.
        const Result<int> existing = FindPartyByName(dm, name);
        if (!existing) {
            LogRefused(log, rowNo, existing.error());
            continue;
        }
        if (*existing > 0) {
            // This message carries the name but no row number.
            log.Add(existsText.arg(name));
            continue;
        }
        const Status stored = StoreParty(dm, cells, type, prefix);
        if (!stored) {
            LogRefused(log, rowNo, stored.error());
            continue;
        }
        ++outcome.stored;
    }
    return outcome;
}

Result<TImportOutcome> FixedImport::ImportRegistrations(TDM& dm, const TSheet& sheet, const QDateTime& now,
                                                        TImportLog& log)
{
    const QStringList& required = FixedSheetKind(TFixedImport::Registrations).required;
    const QString missing = FirstMissingColumn(sheet, required);
    if (!missing.isEmpty())
        return Fail(ImportMsg::MissingColumn(missing));
    log.Clear();
    TImportOutcome outcome;

    // Every announcement code first: a sheet naming one this system lacks is sent back whole.
    QList<int> pubIds;
    // First pass: pubIds gets one entry per row, in the same order, with -1 for an unknown code. A
    // database failure here fails the whole import before anything is written.
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QString pubNo = TRowCells(sheet, r)[QStringLiteral("公告号")];
        const DbLookup pub = dm.LookupValue(QStringLiteral("Select ID from TPubMain where PubCode=? Order by ID Limit 1"), {pubNo});
        if (!pub.ok)
            return Fail(pub.error);
        pubIds.append(pub.found ? pub.value.toInt() : -1);
        if (!pub.found)
            log.Add(ImportMsg::RowLine(sheet.SheetRow(r), QStringLiteral("公告号") + pubNo
                                                 + QStringLiteral("在本系统中不存在，请首先建立公告/批次！")));
    }
    // The log was just cleared, so it is non-empty only if some code was unknown. Nothing has been
    // stored, and stopped tells the caller the sheet was sent back.
    if (!log.isEmpty()) {
        log.Add(QStringLiteral("请将数据文件重新整理后再导入！"));
        outcome.stopped = true;
        return outcome;
    }

    const QList<int> used = ColumnsOf(sheet, required);
    // Deposits are in 万元 and are bounded by the same mask the registration editor uses, so
    // imported values fit that box.
    const double maxDeposit = MaskMaximum(DepositMask);
    // The next registration number is read once and counted on row by row: reading it per row
    // would read every registration per row.
    qint64 nextSerial = 0;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const int rowNo = sheet.SheetRow(r);
        const TRowCells cells(sheet, r);
        const QString name = cells[QStringLiteral("竞买人名称")];
        const QString pubNo = cells[QStringLiteral("公告号")];
        const QString paddleText = cells[QStringLiteral("竞价号牌")];
        const QString moneyText = cells[QStringLiteral("缴纳保证金_万")];
        if (const QString error = ErrorCellText(sheet, r, used); !error.isEmpty()) {
            log.Add(ImportMsg::RowLine(rowNo, error));
            continue;
        }
        if (name.isEmpty()) {
            log.Add(ImportMsg::RowLine(rowNo, QStringLiteral("竞买人名称为空，该报名信息已经跳过！")));
            continue;
        }
        // As the paddle editor takes them: whole and above 0, for 0 means "no paddle".
        const std::optional<qint64> parsedPaddle = ParseHPCode(paddleText);
        if (!parsedPaddle) {
            log.Add(ImportMsg::RowLine(rowNo, QStringLiteral("竞价号牌") + paddleText
                                                  + QStringLiteral("不是有效的号牌号码，该报名信息已经跳过！")));
            continue;
        }
        const qlonglong paddle = *parsedPaddle;
        // ImportNumber yields nothing for text that is not a number or exceeds maxDeposit, and the
        // row is then skipped with a message built by BadNumberText.
        const std::optional<double> deposit = ImportNumber(moneyText, maxDeposit);
        if (!deposit) {
            log.Add(ImportMsg::RowLine(rowNo, BadNumberText(QStringLiteral("缴纳保证金_万"), moneyText, maxDeposit)
                                                  + QStringLiteral("，该报名信息已经跳过！")));
            continue;
        }
        const double money = *deposit;

        // Opened only after the row passed every check that needs no database. Each continue from
        // here on leaves the transaction uncommitted.
        DbTransaction tx(dm);
        if (!tx.ok()) {
            LogRefused(log, rowNo, tx.error());
            continue;
        }
        bool numbered = false;
        QString error;
        // The lookup runs inside the transaction, so a bidder created below is undone if a later
        // step of this row fails.
        const Result<int> found = FindPartyByName(dm, name);
        if (!found) {
            LogRefused(log, rowNo, found.error());
            continue;
        }
        int bidderId = *found;
        if (bidderId <= 0) {
            QVariant id;
            // A bidder missing from the system is created with just its name, its pinyin initials
            // as Code, and UserType 0.
            if (!dm.Exec(QStringLiteral("Insert into TBuy (Name, Code, UserType) values (?, ?, 0)"),
                         {name, PinyinInitials(name)}, &error, &id)) {
                LogRefused(log, rowNo, error);
                continue;
            }
            bidderId = id.toInt();
        }
        const DbLookup hp = dm.LookupValue(QStringLiteral("Select ID from THP where HPCode=?"), {paddle});
        if (!hp.ok) {
            LogRefused(log, rowNo, hp.error);
            continue;
        }
        // An unknown paddle is created with UseStu 1 before the registration refers to it.
        if (!hp.found && !dm.Exec(QStringLiteral("Insert into THP (HPCode, UseStu) values (?, 1)"), {paddle}, &error)) {
            LogRefused(log, rowNo, error);
            continue;
        }
        // dup looks for a registration by the same bidder under the same announcement code. taken
        // looks for the same paddle under the same announcement. If both are found, dup decides
        // the message.
        const DbLookup dup = dm.LookupValue(QStringLiteral("Select ID from TRegisterMain where DvpID=? and PubNo=?"),
                                            {bidderId, pubNo});
        const DbLookup taken = dm.LookupValue(
            QStringLiteral("Select ID from TRegisterMain where PubID=? and HPCode=?"), {pubIds.at(r), paddle});
        if (!dup.ok || !taken.ok) {
            LogRefused(log, rowNo, dup.ok ? taken.error : dup.error);
            continue;
        }
        QString skipped;
        if (dup.found)
            skipped = QStringLiteral("指定竞买人对应公告") + pubNo + QStringLiteral("的报名信息已经存在！");
        else if (taken.found)
            skipped = QStringLiteral("竞价号牌%1在公告%2中已经被使用，该报名信息已经跳过！").arg(paddle).arg(pubNo);
        if (skipped.isEmpty()) {
            QString billId = cells[QStringLiteral("报名编号")];
            if (billId.isEmpty()) {
                // Example: three rows with blank numbers and a first read of 17 get 17, 18 and 19,
                // each one only if its row commits.
                if (nextSerial == 0) {
                    const Result<qint64> next = NextRegSerial(dm, now);
                    if (!next) {
                        LogRefused(log, rowNo, next.error());
                        continue;
                    }
                    nextSerial = *next;
                }
                billId = RegNumberText(now.date(), nextSerial);
                numbered = true;
            } else {
                // A number of the sheet may be ahead of the count: read the next one anew.
                nextSerial = 0;
            }
            // The registration uses the announcement ID resolved in the first pass and the bidder
            // found or created above.
            if (!dm.Exec(QStringLiteral("Insert into TRegisterMain (BillID, PubID, DvpID, AllPP, PubNo, HPCode, "
                                        "EarnestMoney) values (?, ?, ?, 1, ?, ?, ?)"),
                         {billId, pubIds.at(r), bidderId, pubNo, paddle, money}, &error)) {
                LogRefused(log, rowNo, error);
                continue;
            }
        }
        // A bidder or paddle made for a skipped registration stays, as it would have been made
        // for the registration.
        if (!tx.Commit()) {
            LogRefused(log, rowNo, tx.error());
            continue;
        }
        // The counter advances only after a commit, so a rolled-back row's number goes to the next
        // blank row.
        if (numbered)
            ++nextSerial;
        // The skip message is logged only after the commit, so a row whose commit failed reports
        // the failure instead.
        if (!skipped.isEmpty())
            log.Add(ImportMsg::RowLine(rowNo, skipped));
        else
            ++outcome.stored;
    }
    // stored counts only registrations inserted. Skipped rows, even when they created a bidder or
    // a paddle, are not counted.
    return outcome;
}
