/*
 * Copies data between the local database (TDM) and the central one. TOffsiteDownload replaces a
 * fixed list of local tables: EmptyLocalTables opens a local transaction and empties them.
 * Download then copies the chosen announcements and everything that hangs on them, stages blobs as
 * files in a temporary folder, puts the files in place, and only then commits. A failure drops the
 * transaction and takes the placed files back. Every central value passes through localValue,
 * which fits it to the local column's declared type and length; one misfit cancels the whole
 * download. TOffsiteUpload works the other way inside one central transaction. Central statements
 * go through CentralRows and CentralExec onto the connection's thread, with jobs that own their
 * data.
 */
#include "offsiteexchange.h"

#include "apppaths.h"
#include "sharedroutines.h"
#include "uDM.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// Message builders: the table name is spliced into the fixed error text.
QString Msg_SaveError() { return QStringLiteral("存储数据发生错误！"); }
QString Store(const QString& table) { return QStringLiteral("存储数据") + table + QStringLiteral("发生错误！"); }
QString ReadRemote(const QString& table) { return QStringLiteral("读取远端数据") + table + QStringLiteral("发生错误！"); }
QString ReadData(const QString& table) { return QStringLiteral("读取数据") + table + QStringLiteral("发生错误！"); }

// Values as the local database keeps them: dates as text in the program's one form.
QVariant ToLocal(const QVariant& value)
{
    // A QDateTime becomes text in "yyyy-MM-dd HH:mm:ss" and a QDate in "yyyy-MM-dd". Every other
    // type passes through unchanged.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value;
    }
}

// A central value in the form its local column keeps: a number column takes a number only (a
// whole number where the column is declared INTEGER), so that no text, fraction or infinity in
// the central database reaches a column the program reads as a number. Nothing when it does not
// fit.
std::optional<QVariant> FitLocal(const QVariant& value, const QString& declaredType)
{
    // The declared type is matched by substring. "INTEGER" or "BIGINT" is whole, "REAL", "FLOAT",
    // "DOUBLE" or "NUMERIC" is real, and "VARCHAR(20)" or an empty type passes through ToLocal.
    // INT is tested first, so a type holding both counts as whole.
    const QString type = declaredType.trimmed().toUpper();
    const bool whole = type.contains(QLatin1String("INT"));
    const bool real = !whole && (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA"))
                                 || type.contains(QLatin1String("DOUB")) || type.contains(QLatin1String("NUM")));
    if (!whole && !real)
        return ToLocal(value);
    bool good = false;
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::Bool:
        // A bool becomes 1 or 0, with no further check.
        return QVariant(value.toBool() ? 1 : 0);
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        number = value.toDouble(&good);
        break;
    default:
        // Text, doubles and other types are parsed from their trimmed text. " 12 " gives 12, while
        // "12abc" or "" gives nothing.
        number = value.toString().trimmed().toDouble(&good);
        break;
    }
    // NaN and infinities are rejected.
    if (!good || !std::isfinite(number))
        return std::nullopt;
    if (whole) {
        // For a whole column, 3.0 gives 3 and 3.5 gives nothing. A magnitude above 9e15 is also
        // refused, which stays below 2^53, the range where a double holds every integer exactly.
        if (number != std::trunc(number) || std::fabs(number) > 9.0e15)
            return std::nullopt;
        return QVariant(qint64(number));
    }
    return QVariant(number);
}

// Values as the central column takes them: local date texts become dates, a Null keeps the
// column's type so that every driver can bind it.
QVariant ToCentral(const QVariant& value, QMetaType type)
{
    // A Null is rebound as a null of the central column's own type.
    if (value.isNull())
        return QVariant(type);
    // Only text bound for a date or date-time column is parsed. The full date-time form is tried
    // first, then ISO, then a bare date at the start of its day; text matching none of these
    // passes through unchanged.
    if (value.typeId() == QMetaType::QString
        && (type.id() == QMetaType::QDateTime || type.id() == QMetaType::QDate)) {
        const QString text = value.toString().trimmed();
        QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                dt = d.startOfDay();
        }
        if (dt.isValid())
            return type.id() == QMetaType::QDate ? QVariant(dt.date()) : QVariant(dt);
    }
    return value;
}

// Compares ignoring case and returns the first match, or -1 when the name is absent.
int FieldIndex(const QStringList& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// For example, "TBuy" with ID,Name gives "Insert into TBuy (ID,Name) values (?,?)".
QString InsertSql(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("Insert into ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
        + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Prepares `sql`, binds `params` and runs it (on the central connection's thread).
Status ExecBound(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    // Values bind by position, in the order of params.
    if (!q.prepare(sql))
        return Fail(q.lastError().text());
    for (const QVariant& v : params)
        q.addBindValue(v);
    if (!q.exec())
        return Fail(q.lastError().text());
    return {};
}

// error is written only on failure, and must then point to a string.
bool CentralExec(const QSqlDatabase& db, const QString& sql, const QVariantList& params, QString* error)
{
    // sql and params are captured by value, because a given-up job may run after this call
    // returns.
    const Status done = RunCentral(db, [sql, params](QSqlDatabase& d) -> Status {
        QSqlQuery q(d);
        return ExecBound(q, sql, params);
    });
    if (!done)
        *error = done.error();
    return done.ok();
}

// The columns of a central table, as its empty selection reports them.
Result<QSqlRecord> CentralShape(const QSqlDatabase& db, const QString& table)
{
    // The record lives in shared storage for the same reason. The query returns no rows unless
    // some row has ID -1, but its record still carries every column's name and type, which
    // copyTable uses.
    auto record = std::make_shared<QSqlRecord>();
    const Status done = RunCentral(db, [record, table](QSqlDatabase& d) -> Status {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("Select * from ") + table + QStringLiteral(" where ID=-1")))
            return Fail(q.lastError().text());
        *record = q.record();
        return {};
    });
    if (!done)
        return Fail(done.error());
    return *record;
}

// The tables a download replaces, in this order: the working set, then the local results.
const QStringList TablesEmptied = {
    QStringLiteral("TBuy"), QStringLiteral("TBuyLinker"), QStringLiteral("TCalcField"), QStringLiteral("TCastRate"),
    QStringLiteral("TExdPara"), QStringLiteral("TExdParaDetail"), QStringLiteral("TFaceModel"), QStringLiteral("THP"),
    QStringLiteral("TPubMain"), QStringLiteral("TPubModel"), QStringLiteral("TRegisterMain"),
    QStringLiteral("TRegisterResDetail"), QStringLiteral("TRegisterUnionDetail"), QStringLiteral("TRes"),
    QStringLiteral("TResFJ"), QStringLiteral("TResHP"), QStringLiteral("TResPara"), QStringLiteral("TWordModel"),
    QStringLiteral("TSaleDetailed"), QStringLiteral("TSaleSuccess")};

// For example, "ID,Name," gives ID and Name; empty parts are dropped.
QStringList Cols(const char* list) { return QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts); }

// The longest text of a local column: what the program's one-line boxes hold (QLineEdit's
// limit), and for the announcement's text, edited in a box of many lines, what its calculated
// values may hold. A text past it could not be shown or edited here, and one of millions of
// characters takes seconds and hundreds of megabytes to draw in the console's title.
constexpr qsizetype LineTextLimit = 32767;
// 1,048,576 characters.
constexpr qsizetype LongTextLimit = 1 << 20;

// The table name must match exactly, while the column name is compared ignoring case. Only
// TPubMain.PubContent gets the long limit.
qsizetype LocalTextLimit(const QString& table, const QString& column)
{
    if (table == QLatin1String("TPubMain") && column.compare(QLatin1String("PubContent"), Qt::CaseInsensitive) == 0)
        return LongTextLimit;
    return LineTextLimit;
}

// A central value as a message shows it: a long one cut short.
QString Shown(const QVariant& value)
{
    // A 100-character value is shown as its first 40 characters followed by "…".
    const QString text = value.toString();
    constexpr qsizetype shown = 40;
    return text.size() <= shown ? text : text.left(shown) + QStringLiteral("…");
}

}   // namespace

// Validates the central IDs and yields the numbers that attachment and template file names are
// built from.
std::optional<qint64> CentralId(const QVariant& value)
{
    // A Null is never an ID.
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::Double:
    // A double qualifies only if it is finite, has no fraction and stays below 9e15: 12.0 gives
    // 12, while 12.5 gives nothing.
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return qint64(d);
        return std::nullopt;
    }
    default: {
        // Types not listed above, Long included, are judged by their text. "0042" gives 42, and 18
        // digits keeps any match within qint64.
        const QString text = value.toString();
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        // Digits only: "12abc", " 12", "1e3" or "../x" never name a file.
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,18}$"));
        if (ok && digits.match(text).hasMatch())
            return id;
        return std::nullopt;
    }
    }
}

// The caller gets the field names plus every row as a list of values in field order.
Result<TRowSet> CentralRows(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    // The statement may outlive this call (a given-up one ends on its own): it owns its data.
    auto out = std::make_shared<TRowSet>();
    const Status done = RunCentral(db, [out, sql, params](QSqlDatabase& d) -> Status {
        TRowSet& rows = *out;
        QSqlQuery q(d);
        q.setForwardOnly(true);
        // LowPrecisionDouble makes the driver return numeric columns as doubles, not as text.
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (Status run = ExecBound(q, sql, params); !run)
            return run;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            rows.fields.append(rec.fieldName(i));
        while (q.next()) {
            QVariantList row;
            row.reserve(rec.count());
            for (int i = 0; i < rec.count(); ++i)
                row.append(q.value(i));
            rows.rows.append(row);
        }
        // An error raised while fetching rows fails the call, so a partly fetched result is never
        // returned as complete.
        if (q.lastError().isValid())
            return Fail(q.lastError().text());
        return {};
    });
    if (!done)
        return Fail(done.error());
    // A successful Status means the job has finished, so moving out of the shared set is safe from
    // the caller's side.
    return std::move(*out);
}

// ---- download -------------------------------------------------------------------------------

TOffsiteDownload::TOffsiteDownload(TDM& local, const QSqlDatabase& central, TCentralDialect dialect)
    : m_local(local), m_central(central), m_dialect(dialect)
{
}

TOffsiteDownload::~TOffsiteDownload()
{
    // Drops any transaction, staging folder and pending file lists this object still holds.
    Cancel();
}

const QStringList& TOffsiteDownload::LocalTables()
{
    return TablesEmptied;
}

// Stores the message for display and the detail for the log, then returns false so that callers
// can write `return fail(...)`.
bool TOffsiteDownload::fail(const QString& message, const QString& detail)
{
    m_error = {message, detail};
    qWarning().noquote() << "off-site download:" << message << detail;
    return false;
}

bool TOffsiteDownload::InProgress() const
{
    // True from a successful EmptyLocalTables until Download ends, one way or the other.
    return m_trans != nullptr;
}

void TOffsiteDownload::Cancel()
{
    // The QTemporaryDir removes its folder when destroyed, together with the staged files. Files
    // already placed are not taken back here.
    m_trans.reset();
    m_staging.reset();
    m_files.clear();
    m_replacedFiles.clear();
}

// A local TSaleSuccess row counts as unsent when no central row has the same PubID, ResID and
// SaleType. For bids, each announcement adds its local count beyond the central one: 7 local
// against 5 central adds 2, and against 9 adds nothing. One central query runs per local deal and
// per announcement.
Result<int> TOffsiteDownload::CountUnsentResults()
{
    int unsent = 0;
    Result<TRowSet> deals = m_local.SelectRows(
        QStringLiteral("Select PubID, ResID, SaleType from TSaleSuccess Order by ID"));
    if (!deals)
        return Fail(deals.error());
    for (const QVariantList& row : deals->rows) {
        Result<TRowSet> found = CentralRows(
            m_central, QStringLiteral("Select Count(*) from TSaleSuccess where PubID=? and ResID=? and SaleType=?"),
            {row.at(0), row.at(1), row.at(2)});
        if (!found)
            return Fail(found.error());
        if (found->rows.isEmpty() || found->rows.first().value(0).toLongLong() == 0)
            ++unsent;
    }
    Result<TRowSet> bids = m_local.SelectRows(
        QStringLiteral("Select PubID, Count(*) from TSaleDetailed Group by PubID Order by PubID"));
    if (!bids)
        return Fail(bids.error());
    for (const QVariantList& row : bids->rows) {
        Result<TRowSet> sent = CentralRows(m_central, QStringLiteral("Select Count(*) from TSaleDetailed where PubID=?"),
                                           {row.at(0)});
        if (!sent)
            return Fail(sent.error());
        const qint64 central = sent->rows.isEmpty() ? 0 : sent->rows.first().value(0).toLongLong();
        if (row.at(1).toLongLong() > central)
            unsent += int(row.at(1).toLongLong() - central);
    }
    return unsent;
}

bool TOffsiteDownload::EmptyLocalTables(const TExchangeProgress& progress)
{
    // Clears the state of any earlier, unfinished run before opening a new local transaction. The
    // transaction stays held in m_trans until Download commits or stops.
    Cancel();
    m_trans = std::make_unique<DbTransaction>(m_local);
    if (!m_trans->ok()) {
        const QString error = m_trans->error();
        m_trans.reset();
        return fail(QStringLiteral("清除历史数据发生错误！"), error);
    }
    // The current attachments' paths are collected before their rows go. The files themselves are
    // removed only after Download commits.
    Result<TRowSet> attachments = m_local.SelectRows(QStringLiteral("Select FileName from TResFJ"));
    if (!attachments) {
        Cancel();
        return fail(QStringLiteral("清除历史数据发生错误！"), attachments.error());
    }
    for (const QVariantList& row : attachments->rows) {
        // Only a plain name inside the attachment folder is ever removed.
        const QString file = PathInFolder(AppFile(QStringLiteral("DB/FJImage")), row.value(0).toString());
        // PathInFolder returns an empty string for a name it refuses, and such names are skipped.
        if (!file.isEmpty())
            m_replacedFiles.append(file);
    }
    // Tables are emptied in TablesEmptied's order, with progress reported after each one. The
    // first failure releases everything.
    for (const QString& table : TablesEmptied) {
        QString error;
        if (!m_local.Exec(QStringLiteral("Delete from ") + table, {}, &error)) {
            Cancel();
            return fail(QStringLiteral("清除历史数据发生错误！"), error);
        }
        if (progress)
            progress(QStringLiteral("正在清除客户端数据表：") + table);
    }
    return true;
}

Result<TRowSet> TOffsiteDownload::ReadAnnouncements()
{
    // The latest 20, in the dialect's form.
    return CentralRows(m_central, LatestAnnouncementsSql(m_dialect));
}

// Copies the requested columns that the central result actually has. Each row needs a whole-number
// ID, or the whole copy fails. Nulls are left out, so the local default applies. The extra
// callback gets the row index, can append columns and values, and stops the copy by returning
// false.
bool TOffsiteDownload::copyRows(const QString& table, const TRowSet& rows, const QStringList& columns,
                                const std::function<bool(int, QStringList&, QVariantList&)>& extra)
{
    QList<int> indexes;
    QStringList present;
    for (const QString& c : columns) {
        const int i = FieldIndex(rows.fields, c);
        if (i >= 0) {
            indexes.append(i);
            present.append(c);
        }
    }
    // Without an ID column, the first row fails; an empty row set still succeeds.
    const int idIndex = FieldIndex(rows.fields, QStringLiteral("ID"));
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QVariantList& row = rows.rows.at(r);
        if (idIndex < 0 || !CentralId(row.value(idIndex)))
            return fail(Store(table), QStringLiteral("ID is not a whole number: %1").arg(row.value(idIndex).toString()));
        QStringList cols;
        QVariantList values;
        for (int k = 0; k < indexes.size(); ++k) {
            const QVariant v = row.value(indexes.at(k));
            // A Null leaves the local column's default (the local columns are NOT NULL where the
            // program relies on a value).
            if (v.isNull())
                continue;
            // ID columns take CentralId's number directly, so a text "42" is stored as 42. Other
            // columns, MainID and PubID included, go through localValue.
            if (present.at(k).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
                cols.append(present.at(k));
                values.append(QVariant(*CentralId(v)));
                continue;
            }
            const std::optional<QVariant> local = localValue(table, present.at(k), v);
            // localValue has already recorded the error.
            if (!local)
                return false;
            cols.append(present.at(k));
            values.append(*local);
        }
        if (extra && !extra(r, cols, values))
            return false;
        QString error;
        if (!m_local.Exec(InsertSql(table, cols), values, &error))
            return fail(Store(table), error);
    }
    return true;
}

bool TOffsiteDownload::copyQuery(const QString& table, const QString& sql, const QVariantList& params,
                                 const QStringList& columns, const QString& readMessage)
{
    // A read failure is reported with the caller's message; a store failure with Store(table).
    Result<TRowSet> rows = CentralRows(m_central, sql, params);
    if (!rows)
        return fail(readMessage, rows.error());
    return copyRows(table, *rows, columns);
}

bool TOffsiteDownload::stageBlob(const QString& table, const QVariant& blob, const QString& folder, const QString& name)
{
    // A Null blob stages nothing and counts as success.
    if (blob.isNull())
        return true;
    // The staging folder is made on the first blob.
    if (!m_staging) {
        if (!EnsureFolder(AppFile(QStringLiteral("DB"))))
            return fail(Store(table), QStringLiteral("cannot make the DB folder"));
        // Beside the targets, so that putting a file in place is a rename.
        m_staging = std::make_unique<QTemporaryDir>(AppFile(QStringLiteral("DB/.download-XXXXXX")));
        if (!m_staging->isValid())
            return fail(Store(table), m_staging->errorString());
    }
    // Staged files are named "0", "1" and so on, from the count staged so far, so no two share a
    // name.
    const QString staged = m_staging->filePath(QString::number(m_files.size()));
    QFile f(staged);
    const QByteArray bytes = blob.toByteArray();
    // A short write or a failed flush fails the download.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        return fail(Store(table), f.errorString());
    f.close();
    // The target is checked after the bytes are written. A refused name leaves its staged file
    // behind, to be removed with the staging folder.
    const QString target = PathInFolder(AppFile(folder), name);
    if (target.isEmpty())
        return fail(Store(table), QStringLiteral("not a plain file name: ") + name);
    m_files.append({table, staged, target});
    return true;
}

std::optional<QVariant> TOffsiteDownload::localValue(const QString& table, const QString& column, const QVariant& value)
{
    // Declared types are read once per table. SQLite's table_info gives the column name in field 1
    // and the declared type in field 2; names are lowered for the lookup.
    if (!m_columnTypes.contains(table)) {
        // The table names are the program's own.
        const Result<TRowSet> info = m_local.SelectRows(QStringLiteral("PRAGMA table_info(") + table + u')');
        if (!info) {
            fail(Store(table), info.error());
            return std::nullopt;
        }
        QHash<QString, QString> types;
        for (const QVariantList& r : info->rows)
            types.insert(r.value(1).toString().toLower(), r.value(2).toString());
        m_columnTypes.insert(table, types);
    }
    // A column absent from the local table has an empty declared type, so its value passes through
    // ToLocal unchanged.
    const std::optional<QVariant> local = FitLocal(value, m_columnTypes.value(table).value(column.toLower()));
    // The switches and the colour of the parameters have a few meaningful values; anything else
    // would run the sale on a fee style or check nobody chose.
    bool inRange = true;
    // The column names are compared case-sensitively here: "ServerCustStyle" must be spelled
    // exactly so for its check to apply.
    if (local && table == QLatin1String("TPara")) {
        const qint64 n = local->toLongLong();
        if (column == QLatin1String("ServerCustStyle") || column == QLatin1String("CheckZCRInfo")
            || column == QLatin1String("SetHPOnlyReg"))
            inRange = n == 0 || n == 1;
        else if (column == QLatin1String("HPSelectGridColor"))
            inRange = n >= 0 && n <= 0xFFFFFF;
    }
    // A refused value records a message naming the table, column and shown value. The empty result
    // makes every caller stop, so the whole download is cancelled.
    if (!local || !inRange) {
        fail(QStringLiteral("远端数据%1的%2取值不正确（%3），下载已取消，本地数据保持不变！").arg(table, column, Shown(value)),
             QStringLiteral("%1.%2 = %3").arg(table, column, Shown(value)));
        return std::nullopt;
    }
    // Only text is length-checked. A 40,000-character ResName exceeds 32767 and is refused, while
    // PubContent may hold up to 1,048,576 characters.
    if (local->typeId() == QMetaType::QString) {
        const qsizetype length = local->toString().size();
        const qsizetype limit = LocalTextLimit(table, column);
        if (length > limit) {
            fail(QStringLiteral("远端数据%1的%2过长（%3个字符，本地最多%4个字符），下载已取消，本地数据保持不变！")
                     .arg(table, column)
                     .arg(length)
                     .arg(limit),
                 QStringLiteral("%1.%2 = %3").arg(table, column, Shown(value)));
            return std::nullopt;
        }
    }
    return local;
}

// TPara is not emptied. Each central row is written into the local row with the lowest ID, or
// inserted when there is none. A second central row therefore updates the row the first one wrote.
// Missing or Null columns keep the local value on update, or take the default on insert.
bool TOffsiteDownload::copyPara()
{
    Result<TRowSet> rows = CentralRows(m_central, QStringLiteral("Select * from TPara"));
    if (!rows)
        return fail(ReadData(QStringLiteral("TPara")), rows.error());
    const QStringList columns = Cols("SetHPOnlyReg,EntName,EntAddress,SaleBillFormat,OrderCity,OrderCitySmp,"
                                     "BankName,BankNo,HPSelectGridColor,ServerCustStyle,CheckZCRInfo");
    for (const QVariantList& row : rows->rows) {
        QStringList cols;
        QVariantList values;
        for (const QString& c : columns) {
            const int i = FieldIndex(rows->fields, c);
            if (i < 0 || row.value(i).isNull())
                continue;
            const std::optional<QVariant> local = localValue(QStringLiteral("TPara"), c, row.value(i));
            if (!local)
                return false;
            cols.append(c);
            values.append(*local);
        }
        DbLookup local = m_local.LookupValue(QStringLiteral("Select ID from TPara Order by ID"));
        if (!local.ok)
            return fail(Store(QStringLiteral("TPara")), local.error);
        QString error;
        bool done = true;
        if (!local.found) {
            // With no usable column, a row of defaults is inserted. An existing row with nothing
            // to update stays untouched.
            done = m_local.Exec(cols.isEmpty() ? QStringLiteral("Insert into TPara default values")
                                               : InsertSql(QStringLiteral("TPara"), cols),
                                values, &error);
        } else if (!cols.isEmpty()) {
            QStringList sets;
            for (const QString& c : cols)
                sets.append(c + QStringLiteral("=?"));
            // The ID goes last, to match the trailing "where ID=?".
            values.append(local.value);
            done = m_local.Exec(QStringLiteral("Update TPara set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where ID=?"),
                                values, &error);
        }
        if (!done)
            return fail(Store(QStringLiteral("TPara")), error);
    }
    return true;
}

bool TOffsiteDownload::placeFiles()
{
    // std::filesystem::rename is called with the names in the file system's encoding; a failure
    // yields the error text plus the target path.
    auto move = [](const QString& from, const QString& to) {
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
        return ec ? QString::fromStdString(ec.message()) + QStringLiteral(": ") + to : QString();
    };
    for (TStagedFile& f : m_files) {
        const QString folder = QFileInfo(f.target).absolutePath();
        if (!EnsureFolder(folder))
            return fail(Store(f.table), QStringLiteral("cannot make ") + folder);
        // QFileInfo::exists follows links, so isSymLink also catches a link whose target is
        // missing. Either way, the old entry is moved aside into the staging folder.
        if (QFileInfo::exists(f.target) || QFileInfo(f.target).isSymLink()) {
            const QString aside = f.staged + QStringLiteral(".replaced");
            if (const QString error = move(f.target, aside); !error.isEmpty())
                return fail(Store(f.table), error);
            f.aside = aside;
        }
        if (const QString error = move(f.staged, f.target); !error.isEmpty()) {
            // When the staged file cannot take its place, the set-aside original is moved back.
            // aside is cleared only if that move works.
            if (!f.aside.isEmpty() && move(f.aside, f.target).isEmpty())
                f.aside.clear();
            return fail(Store(f.table), error);
        }
        // Only files marked placed are undone by unplaceFiles.
        f.placed = true;
    }
    // The placed files, their bytes and their names, are on the disk before the rows that name
    // them commit: one sync of the disk of the data folder instead of one per file and folder.
    if (!m_files.isEmpty()) {
        const QString db = AppFile(QStringLiteral("DB"));
        // A nonzero result is taken as an errno code and passed to strerror.
        if (const int error = SyncFileSystemOf(db))
            return fail(Store(m_files.first().table), db + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
    }
    return true;
}

void TOffsiteDownload::unplaceFiles()
{
    // Undone in reverse order. If two staged files share a target, the second one's aside holds
    // the first file, and it goes back before the first file's aside restores the original.
    for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
        if (!it->placed)
            continue;
        std::error_code ec;
        // A file that replaced an existing one gets that one back; a new file is simply removed.
        // Failures are only logged.
        if (!it->aside.isEmpty())
            std::filesystem::rename(QFile::encodeName(it->aside).toStdString(), QFile::encodeName(it->target).toStdString(), ec);
        else
            std::filesystem::remove(QFile::encodeName(it->target).toStdString(), ec);
        if (ec)
            qWarning() << "off-site download: cannot take back" << it->target << QString::fromStdString(ec.message());
        it->placed = false;
    }
}

// Needs EmptyLocalTables first. Order: announcements; per announcement, templates, lots, lot
// parameters, lot numbers and attachments; then registrations, buyers, documents, display models,
// extended parameters, calculated fields, rates, number plates and TPara; then the files and the
// commit. stop releases the transaction and staging, but does not take files back.
bool TOffsiteDownload::Download(const TRowSet& chosen, const TExchangeProgress& progress)
{
    if (!m_trans)
        return fail(QStringLiteral("清除历史数据发生错误！"), QStringLiteral("the local tables were not emptied"));
    auto say = [&](const char* text) {
        if (progress)
            progress(QString::fromUtf8(text));
    };
    auto stop = [this]() {
        m_trans.reset();
        m_staging.reset();
        m_files.clear();
        return false;
    };

    say("开始处理公告数据");
    // chosen holds rows picked from ReadAnnouncements. Everything after this is keyed by the IDs
    // read back from the local table.
    if (!copyRows(QStringLiteral("TPubMain"), chosen,
                  Cols("ID,PubCode,PMHName,PubTitle,PubContent,PubDate,SaleDate,SaleAddress,FJFileName")))
        return stop();
    say("公告数据下载完毕");

    Result<TRowSet> pubs = m_local.SelectRows(QStringLiteral("Select ID from TPubMain Order by ID Asc"));
    if (!pubs)
        return fail(QStringLiteral("打开本地数据表TPubMain发生错误"), pubs.error()), stop();

    say("开始下载公告选择模板、拍品数据");
    for (const QVariantList& pub : pubs->rows) {
        const QVariantList id = {pub.at(0)};
        if (!copyQuery(QStringLiteral("TPubModel"), QStringLiteral("Select * from TPubModel where MainID=?"), id,
                       Cols("MainID,ID,UseStep,ModelID,ModelName"), ReadRemote(QStringLiteral("TPubModel")))
            || !copyQuery(QStringLiteral("TRes"), QStringLiteral("Select * from TRes where PubID=?"), id,
                          Cols("PubID,ID,PMSort,ResCode,ResName,ProvID,ResType,PriceStyle,Qty,Unit,MoneyStart,MoneyStep,"
                               "ErnMoney,MoneyLimit,ServerCust,MoneyUnit,FaceStyle,SaleStu,JJModelID,CJModelID,LPModelID"),
                          ReadRemote(QStringLiteral("TRes")))
            || !copyQuery(QStringLiteral("TResPara"),
                          QStringLiteral("Select * from TResPara where ResID in (Select ID from TRes where PubID=?)"), id,
                          Cols("ResID,ID,ParaName,ParaType,ParaValue,FormatStr,Unit,DefaultSelect,HisSelect,CalcStr,NoNull"),
                          ReadRemote(QStringLiteral("TResPara")))
            || !copyQuery(QStringLiteral("TResHP"),
                          QStringLiteral("Select * from TResHP where ResID in (Select ID from TRes where PubID=?)"), id,
                          Cols("ResID,ID,HPCode,ClientName"), ReadRemote(QStringLiteral("TResHP"))))
            return stop();

        Result<TRowSet> fj = CentralRows(
            m_central, QStringLiteral("Select * from TResFJ where MainID in (Select ID from TRes where PubID=?)"), id);
        if (!fj)
            return fail(ReadRemote(QStringLiteral("TResFJ")), fj.error()), stop();
        // A missing FJType column reads as 0 for every row, so each file gets ".JPG".
        const int typeIndex = FieldIndex(fj->fields, QStringLiteral("FJType"));
        const int idIndex = FieldIndex(fj->fields, QStringLiteral("ID"));
        const int blobIndex = FieldIndex(fj->fields, QStringLiteral("ResFJ"));
        const TRowSet& fjRows = *fj;
        auto fileOf = [&](int r, QStringList& cols, QVariantList& values) {
            const QVariantList& row = fjRows.rows.at(r);
            const bool document = row.value(typeIndex).toInt() != 0;
            // The name comes from the central ID, with ".rvf" for a nonzero FJType and ".JPG"
            // otherwise; for example, ID 57 of type 1 gives "57.rvf". copyRows has already checked
            // the ID before calling this, so the dereference holds.
            const QString name = QString::number(*CentralId(row.value(idIndex)))
                + (document ? QStringLiteral(".rvf") : QStringLiteral(".JPG"));
            cols.append(QStringLiteral("FileName"));
            values.append(name);
            return stageBlob(QStringLiteral("TResFJ"), row.value(blobIndex), QStringLiteral("DB/FJImage"), name);
        };
        // The blob column is not in the list. Its bytes become a staged file, and only FileName is
        // stored in the row.
        if (!copyRows(QStringLiteral("TResFJ"), fjRows, Cols("MainID,ID,FJType,FJName,AsMainMap"), fileOf))
            return stop();
    }
    say("公告数据下载完毕");

    say("开始下载报名信息");
    for (const QVariantList& pub : pubs->rows) {
        const QVariantList id = {pub.at(0)};
        if (!copyQuery(QStringLiteral("TRegisterMain"), QStringLiteral("Select * from TRegisterMain where PubID=?"), id,
                       Cols("ID,BillID,DvpID,PubID,PubNo,RegTime,HPCode,EarnestMoney,BZJStu,ZGQRPrinted,CanBuy,AllPP"),
                       ReadRemote(QStringLiteral("TRegisterMain")))
            || !copyQuery(QStringLiteral("TRegisterResDetail"),
                          QStringLiteral("Select * from TRegisterResDetail where MainID in "
                                         "(Select ID from TRegisterMain where PubID=?)"),
                          id, Cols("MainID,ID,ResID,ResCode,ResName,PMSort,EarnestMoney"),
                          ReadRemote(QStringLiteral("TRegisterResDetail")))
            || !copyQuery(QStringLiteral("TRegisterUnionDetail"),
                          QStringLiteral("Select * from TRegisterUnionDetail where MainID in "
                                         "(Select ID from TRegisterMain where PubID=?)"),
                          id, Cols("MainID,ID,DvpID,DvpName"), ReadRemote(QStringLiteral("TRegisterUnionDetail"))))
            return stop();
    }
    // Buyers and their contacts are copied in full, not per announcement.
    if (!copyQuery(QStringLiteral("TBuy"), QStringLiteral("Select * from TBuy"), {},
                   Cols("ID,UserType,Name,Code,City,AreaClass,Address,PostCode,HomePage,LinkName,Tel,Mobile,Email,Bank,"
                        "BankNo,SFCode"),
                   ReadRemote(QStringLiteral("TBuy")))
        || !copyQuery(QStringLiteral("TBuyLinker"), QStringLiteral("Select * from TBuyLinker Order by ID"), {},
                      Cols("ID,MainID,Name,Duty,Email,WorkTel,Mobile,Fax,SFCode,Address,PostCode"),
                      ReadRemote(QStringLiteral("TBuyLinker"))))
        return stop();
    say("报名数据下载完毕");

    say("开始下载基本信息\\文档模板");
    if (!copyQuery(QStringLiteral("TWordModel"), QStringLiteral("Select * from TWordModel Order by ID"), {},
                   Cols("ID,ModelName,UseType,NowUse,ResType,ModelContent"), ReadRemote(QStringLiteral("TWordModel"))))
        return stop();
    say("基本信息\\文档模板下载完毕");

    say("开始下载基本信息\\竞价显示模板");
    {
        Result<TRowSet> faces = CentralRows(m_central, QStringLiteral("Select * from TFaceModel Order by ID"));
        if (!faces)
            return fail(ReadData(QStringLiteral("TFaceModel")), faces.error()), stop();
        const TRowSet& rows = *faces;
        const int idIndex = FieldIndex(rows.fields, QStringLiteral("ID"));
        const int backIndex = FieldIndex(rows.fields, QStringLiteral("BackImage"));
        const int textIndex = FieldIndex(rows.fields, QStringLiteral("ModelTxt"));
        // Stages ID.JPG from BackImage and ID.TXT from ModelTxt when they are not Null. Neither
        // blob is stored in the row.
        auto files = [&](int r, QStringList&, QVariantList&) {
            const QVariantList& row = rows.rows.at(r);
            const QString id = QString::number(*CentralId(row.value(idIndex)));
            return stageBlob(QStringLiteral("TFaceModel"), row.value(backIndex), QStringLiteral("DB/ModelFile"),
                             id + QStringLiteral(".JPG"))
                && stageBlob(QStringLiteral("TFaceModel"), row.value(textIndex), QStringLiteral("DB/ModelFile"),
                             id + QStringLiteral(".TXT"));
        };
        if (!copyRows(QStringLiteral("TFaceModel"), rows,
                      Cols("ID,ModelType,ModelName,IncludePIC,PICLeft,PICTop,PICWidth,PICHeight,UseStu"), files))
            return stop();
    }
    say("基本信息\\竞价显示模板下载完毕");

    say("开始下载基本信息\\拍品扩展指标");
    if (!copyQuery(QStringLiteral("TExdPara"), QStringLiteral("Select * from TExdPara Order by ID"), {},
                   Cols("ID,UseForType,Title"), ReadData(QStringLiteral("TExdPara")))
        || !copyQuery(QStringLiteral("TExdParaDetail"), QStringLiteral("Select * from TExdParaDetail Order by ID"), {},
                      Cols("ID,MainID,SortIdx,PropertyName,PropertyType,FormatStr,Unit,DefaultSelect,HisSelect,CalcStr,NoNull"),
                      ReadData(QStringLiteral("TExdParaDetail"))))
        return stop();
    say("基本信息\\拍品扩展指标下载完毕");

    say("开始下载基本信息\\计算参数");
    if (!copyQuery(QStringLiteral("TCalcField"), QStringLiteral("Select * from TCalcField Order by ID"), {},
                   Cols("ID,PropertyType,PropertyName,CalcStr,FormatStr,Unit"), ReadData(QStringLiteral("TCalcField"))))
        return stop();
    say("基本信息\\计算参数下载完毕");

    say("开始下载基本信息\\服务费比例");
    {
        Result<TRowSet> rates = CentralRows(m_central, QStringLiteral("Select * from TCastRate Order by ID"));
        if (!rates)
            return fail(ReadData(QStringLiteral("TCastRate")), rates.error()), stop();
        // The band limits are whole numbers of 10,000 yuan.
        for (const char* name : {"MinMoney", "MaxMoney"}) {
            // Rounded to the nearest whole number, halves away from zero: 2.5 becomes 3.
            const int i = FieldIndex(rates->fields, QLatin1String(name));
            if (i >= 0)
                for (QVariantList& row : rates->rows)
                    if (!row.value(i).isNull())
                        row[i] = qint64(std::llround(row.at(i).toDouble()));
        }
        if (!copyRows(QStringLiteral("TCastRate"), *rates,
                      Cols("ID,ResType,MarketType,MinMoney,MaxMoney,Rate,RateZR,BXCust,OtherCust,TLCust")))
            return stop();
    }
    say("基本信息\\服务费比例下载完毕");

    say("开始下载基本信息\\号牌");
    if (!copyQuery(QStringLiteral("THP"), QStringLiteral("Select * from THP Order by ID"), {}, Cols("ID,HPCode,UseStu"),
                   ReadData(QStringLiteral("THP"))))
        return stop();
    say("基本信息\\号牌下载完毕");

    say("开始下载基本信息\\基本参数");
    if (!copyPara())
        return stop();

    // The files first: a cut before the commit leaves files no row names yet, never the reverse.
    if (!placeFiles()) {
        // Takes back whichever files were placed before the failure.
        unplaceFiles();
        return stop();
    }
    if (!m_trans->Commit()) {
        const QString error = m_trans->error();
        // After a failed commit the files are taken back too, so the folders hold the previous
        // files again.
        unplaceFiles();
        return fail(Store(QStringLiteral("TPara")), error), stop();
    }
    // Releasing the transaction ends InProgress.
    m_trans.reset();
    // Files of replaced attachment rows that no new row took over go once the rows are gone.
    QStringList placed;
    // Paths are compared in absolute form, so an old attachment whose name a new file reuses (the
    // same central ID) is not deleted.
    for (const TStagedFile& f : m_files)
        placed.append(QFileInfo(f.target).absoluteFilePath());
    for (const QString& file : std::as_const(m_replacedFiles))
        if (!placed.contains(QFileInfo(file).absoluteFilePath()) && QFile::exists(file) && !QFile::remove(file))
            qWarning().noquote() << "off-site download: cannot remove the replaced attachment" << file;
    m_replacedFiles.clear();
    // The replaced files go with the staging folder.
    m_files.clear();
    m_staging.reset();
    return true;
}

// ---- upload ---------------------------------------------------------------------------------

TOffsiteUpload::TOffsiteUpload(TDM& local, const QSqlDatabase& central) : m_local(local), m_central(central) {}

bool TOffsiteUpload::fail(const QString& message, const QString& detail)
{
    m_error = {message, detail};
    // Stores the message and detail and returns false, as in the download.
    qWarning().noquote() << "off-site upload:" << message << detail;
    return false;
}

Result<QList<qint64>> TOffsiteUpload::LocalAnnouncements()
{
    // The IDs come back in ascending order.
    Result<TRowSet> rows = m_local.SelectRows(QStringLiteral("Select ID from TPubMain Order by ID"));
    if (!rows)
        return Fail(rows.error());
    QList<qint64> ids;
    for (const QVariantList& row : rows->rows)
        ids.append(row.at(0).toLongLong());
    return ids;
}

Result<bool> TOffsiteUpload::CentralHasDeals(const QList<qint64>& pubIds)
{
    // Stops at the first announcement that has central deals. An empty list gives false.
    for (qint64 id : pubIds) {
        Result<TRowSet> rows = CentralRows(m_central, QStringLiteral("Select Count(*) from TSaleSuccess where PubID=?"), {id});
        if (!rows)
            return Fail(rows.error());
        if (!rows->rows.isEmpty() && rows->rows.first().value(0).toLongLong() > 0)
            return true;
    }
    return false;
}

// Inserts every local row of the table, one statement per row, using the columns both sides share.
// ID is left for the central database to assign. A fixed column, when named, must exist centrally
// and is sent as 0 on every row.
bool TOffsiteUpload::copyTable(const QString& table, const QString& fixedColumn)
{
    Result<TRowSet> local = m_local.SelectRows(QStringLiteral("Select * from ") + table + QStringLiteral(" Order by ID"));
    if (!local)
        return fail(QStringLiteral("读取本地拍卖交易详细记录发生错误！"), local.error());
    Result<QSqlRecord> shape = CentralShape(m_central, table);
    if (!shape)
        return fail(QStringLiteral("读取远程拍卖交易详细记录表发生错误！"), shape.error());

    // Every column both sides have; the central database gives the new ID.
    QStringList cols;
    QList<int> from;
    QList<QMetaType> types;
    for (int i = 0; i < local->fields.size(); ++i) {
        const QString& name = local->fields.at(i);
        const int c = shape->indexOf(name);
        if (c < 0 || name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
            || name.compare(fixedColumn, Qt::CaseInsensitive) == 0)
            continue;
        cols.append(name);
        from.append(i);
        // The central column's type drives ToCentral, for typed Nulls and date parsing.
        types.append(shape->field(c).metaType());
    }
    const bool withFixed = !fixedColumn.isEmpty() && shape->indexOf(fixedColumn) >= 0;
    if (!fixedColumn.isEmpty() && !withFixed)
        return fail(QStringLiteral("读取远程拍卖交易详细记录表发生错误！"), table + QStringLiteral(" has no ") + fixedColumn);
    if (withFixed)
        cols.append(fixedColumn);
    const QString sql = InsertSql(table, cols);
    for (const QVariantList& row : local->rows) {
        QVariantList values;
        for (int k = 0; k < from.size(); ++k)
            values.append(ToCentral(row.value(from.at(k)), types.at(k)));
        // Appended last, matching the fixed column's place at the end of cols. For TSaleSuccess,
        // every inserted row gets EnsureStu 0.
        if (withFixed)
            values.append(0);
        QString error;
        if (!CentralExec(m_central, sql, values, &error))
            return fail(Msg_SaveError(), error);
    }
    return true;
}

bool TOffsiteUpload::Upload(const QList<qint64>& pubIds, const TExchangeProgress& progress)
{
    auto say = [&](const char* text) {
        if (progress)
            progress(QString::fromUtf8(text));
    };
    // A failure to begin returns without a rollback, since no transaction was opened.
    if (Status begun = CentralTransaction(m_central, TCentralStep::Begin); !begun)
        return fail(Msg_SaveError(), begun.error());
    auto stop = [this]() {
        // The rollback's own result is ignored; the first error is the one kept.
        CentralTransaction(m_central, TCentralStep::Rollback);
        return false;
    };
    for (qint64 id : pubIds) {
        QString error;
        // Only the given announcements' central rows are deleted, while copyTable then sends every
        // local row of both tables.
        if (!CentralExec(m_central, QStringLiteral("Delete from TSaleDetailed where PubID=?"), {id}, &error)
            || !CentralExec(m_central, QStringLiteral("Delete from TSaleSuccess where PubID=?"), {id}, &error))
            return fail(Msg_SaveError(), error), stop();
    }
    // TSaleDetailed goes first and has no fixed column.
    if (!copyTable(QStringLiteral("TSaleDetailed"), QString()))
        return stop();
    say("上传交易明细数据完成！");
    say("开始上传成交记录数据！");
    if (!copyTable(QStringLiteral("TSaleSuccess"), QStringLiteral("EnsureStu")))
        return stop();

    // The central lot takes the local lot's status, for the lots that have local deal rows only.
    Result<TRowSet> lots = m_local.SelectRows(QStringLiteral(
        "Select s.ResID, r.SaleStu, s.SaleType from TSaleSuccess s left join TRes r on r.ID=s.ResID "
        "Group by s.ResID Order by min(s.ID)"));
    if (!lots)
        return fail(QStringLiteral("读取本地拍卖交易详细记录发生错误！"), lots.error()), stop();
    for (const QVariantList& lot : lots->rows) {
        // The local lot's SaleStu is preferred. When it is Null, or no local TRes row exists, the
        // deal's SaleType is used instead.
        const QVariant status = lot.at(1).isNull() ? lot.at(2) : lot.at(1);
        QString error;
        if (!CentralExec(m_central, QStringLiteral("Update TRes Set SaleStu=? where ID=?"), {status, lot.at(0)}, &error))
            return fail(Msg_SaveError(), error), stop();
    }
    // A failed commit is also followed by the rollback.
    if (Status committed = CentralTransaction(m_central, TCentralStep::Commit); !committed)
        return fail(Msg_SaveError(), committed.error()), stop();
    return true;
}
