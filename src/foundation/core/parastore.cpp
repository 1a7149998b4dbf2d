/*
 * Reads and writes the single TPara settings row and keeps the background picture file. Read
 * checks the data module's loaded row column by column and fails on the last problem it noted.
 * ReadRecord and SaveRecord use SQL directly on the row with the lowest ID. SaveRecord updates
 * that row inside a transaction, or inserts one if the table is empty. The picture lives as
 * HPSelectBack.JPG in DB/HPSelectBack, and it is found without regard to case.
 */
#include "parastore.h"

#include "apppaths.h"
#include "sharedroutines.h"
#include "uDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

namespace ParaStore {

Result<TSysPara> Read(TDM& dm)
{
    QString error;
    // ReadPara loads the row that dm.dsPara() returns below.
    if (!dm.ReadPara(&error))
        return Fail(error);
    const QSqlRecord& r = dm.dsPara();
    if (r.isEmpty())
        return Fail(QStringLiteral("TPara has no row"));
    // The lambdas note a problem and go on, so every field is read and a single Fail comes at the
    // end; a later problem overwrites an earlier one.
    QString problem;
    auto field = [&](const char* name) -> QVariant {
        const int i = r.indexOf(QLatin1String(name));
        if (i < 0) {
            problem = QStringLiteral("TPara has no column %1").arg(QLatin1String(name));
            return {};
        }
        return r.value(i);
    };
    auto text = [&](const char* name) { return field(name).toString(); };
    auto number = [&](const char* name) {
        const QVariant v = field(name);
        // A NULL column reads as 0 with no problem; only a non-NULL value that is not an integer
        // is a problem.
        if (v.isNull())
            return 0;
        bool good = false;
        const int n = v.toInt(&good);
        if (!good)
            problem = QStringLiteral("TPara column %1 is not a number: %2").arg(QLatin1String(name), v.toString());
        return n;
    };

    // Read for the check only: the fee computations take it from the data module's row.
    if (const QVariant fee = r.value(QStringLiteral("DefaultTLCust")); !fee.isNull()) {
        bool good = false;
        // Only whether the value converts matters; the number itself is discarded.
        fee.toDouble(&good);
        if (!good)
            problem = QStringLiteral("TPara column DefaultTLCust is not a number: %1").arg(fee.toString());
    }

    TSysPara p;
    p.ManagerPass = text("ManagerPass");
    p.EntName = text("EntName");
    p.EntAddress = text("EntAddress");
    p.OrderCity = text("OrderCity");
    p.OrderCitySmp = text("OrderCitySmp");
    p.BankName = text("BankName");
    p.BankNo = text("BankNo");
    p.ClientVerExd = text("ClientVerExd");
    // These two are kept as flags (any nonzero value is true), the rest as integers.
    p.CanUseDec = number("CanUseDec") != 0;
    p.JJHPNoReg = number("JJHPNoReg") != 0;
    p.CheckZCRInfo = number("CheckZCRInfo");
    p.ServerCustStyle = number("ServerCustStyle");
    p.HintAutoBakOnClose = number("HintAutoBakOnClose");
    p.SHowHisPubOnStart = number("SHowHisPubOnStart");
    p.HPSelectGridColor = number("HPSelectGridColor");
    // Any problem fails the whole read; a partly filled TSysPara is never returned.
    if (!problem.isEmpty())
        return Fail(problem);
    return p;
}

} // namespace ParaStore

namespace ParaStore {

namespace {
const QString kBackFolder = QStringLiteral("HPSelectBack");
const QString kBackName = QStringLiteral("HPSelectBack.JPG");

QString ourFolder()
{
    // The exact spelling under the program's DB folder; new pictures always go here.
    return AppFile(QStringLiteral("DB/") + kBackFolder);
}
} // namespace

Result<std::optional<TParaRecord>> ReadRecord(TDM& dm)
{
    // Only the row with the lowest ID counts. The column order fixes the r.at indexes below, so
    // both must change together.
    const Result<TRowSet> rows = dm.SelectRows(
        QStringLiteral("Select EntName, EntAddress, OrderCity, OrderCitySmp, BankName, BankNo, ServerCustStyle, "
                       "DefaultTLCust, CheckZCRInfo, SHowHisPubOnStart, CanUseDec, JJHPNoReg, HintAutoBakOnClose, "
                       "HPSelectGridColor, ID from TPara order by ID limit 1"));
    if (!rows)
        return Fail(rows.error());
    // An empty table is not an error: an empty optional tells the caller there is no row yet.
    if (rows->rows.isEmpty())
        return std::optional<TParaRecord>();
    const QVariantList& r = rows->rows.first();
    TParaRecord p;
    p.EntName = r.at(0).toString();
    p.EntAddress = r.at(1).toString();
    p.OrderCity = r.at(2).toString();
    p.OrderCitySmp = r.at(3).toString();
    p.BankName = r.at(4).toString();
    p.BankNo = r.at(5).toString();
    p.ServerCustStyle = r.at(6).toInt();
    p.DefaultTLCust = r.at(7).toDouble();
    p.CheckZCRInfo = r.at(8).toInt() != 0;
    p.SHowHisPubOnStart = r.at(9).toInt() != 0;
    p.CanUseDec = r.at(10).toInt() != 0;
    p.JJHPNoReg = r.at(11).toInt() != 0;
    p.HintAutoBakOnClose = r.at(12).toInt() != 0;
    p.HPSelectGridColor = r.at(13).toInt();
    p.ID = r.at(14).toInt();
    return std::optional<TParaRecord>(p);
}

Status SaveRecord(TDM& dm, const TParaRecord& p)
{
    // The order must match the placeholders of both the Update and the Insert; flags are stored as
    // 1 or 0.
    const SqlParams values = {p.EntName, p.EntAddress, p.OrderCity, p.OrderCitySmp, p.BankName, p.BankNo,
                              p.ServerCustStyle, p.DefaultTLCust, p.CheckZCRInfo ? 1 : 0, p.SHowHisPubOnStart ? 1 : 0,
                              p.CanUseDec ? 1 : 0, p.JJHPNoReg ? 1 : 0, p.HintAutoBakOnClose ? 1 : 0,
                              p.HPSelectGridColor};
    // The lookup and the write run in one transaction; each early return leaves without Commit.
    DbTransaction trans(dm);
    if (!trans.ok())
        return Fail(trans.error());
    const DbLookup first = dm.LookupValue(QStringLiteral("Select ID from TPara order by ID limit 1"));
    if (!first.ok)
        return Fail(first.error);
    QString error;
    if (first.found) {
        SqlParams params = values;
        // The lowest row's ID fills the final "where ID=?" of the Update.
        params.append(first.value);
        if (!dm.Exec(QStringLiteral("Update TPara Set EntName=?, EntAddress=?, OrderCity=?, OrderCitySmp=?, BankName=?, "
                                    "BankNo=?, ServerCustStyle=?, DefaultTLCust=?, CheckZCRInfo=?, SHowHisPubOnStart=?, "
                                    "CanUseDec=?, JJHPNoReg=?, HintAutoBakOnClose=?, HPSelectGridColor=? where ID=?"),
                     params, &error))
            return Fail(error);
    } else if (!dm.Exec(QStringLiteral("Insert into TPara (EntName, EntAddress, OrderCity, OrderCitySmp, BankName, BankNo, "
                                       "ServerCustStyle, DefaultTLCust, CheckZCRInfo, SHowHisPubOnStart, CanUseDec, "
                                       "JJHPNoReg, HintAutoBakOnClose, HPSelectGridColor) "
                                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                        values, &error)) {
        return Fail(error);
    }
    if (!trans.Commit())
        return Fail(trans.error());
    return {};
}

QString BackPictureFile()
{
    // Our own spelling first: that is where a picture chosen here goes.
    if (const QString ours = FindFileNoCase(ourFolder(), kBackName); !ours.isEmpty())
        return ours;
    const QDir db(AppFile(QStringLiteral("DB")));
    const QStringList dirs = db.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Other folders whose names match "HPSelectBack" only without case; the exact spelling was
    // searched above.
    for (const QString& d : dirs)
        if (d != kBackFolder && d.compare(kBackFolder, Qt::CaseInsensitive) == 0)
            if (const QString found = FindFileNoCase(db.filePath(d), kBackName); !found.isEmpty())
                return found;
    // Empty when no such picture exists anywhere.
    return {};
}

QString BackPictureTarget()
{
    // The path a new picture is written to, whether or not a file exists there yet.
    return QDir(ourFolder()).filePath(kBackName);
}

Status SaveBackPicture(const QString& source)
{
    const QString folder = ourFolder();
    if (!EnsureFolder(folder))
        return Fail(QStringLiteral("cannot create the folder %1").arg(folder));
    const QString target = QDir(folder).filePath(kBackName);
    QString error;
    if (!CopyFileByStream(source, target, &error))
        return Fail(error);
    // After the copy, files of the same name in another case are removed, so the folder keeps only
    // the exact spelling and a case-insensitive search cannot land on an older picture.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : files)
        if (f != kBackName && f.compare(kBackName, Qt::CaseInsensitive) == 0 && !QFile::remove(QDir(folder).filePath(f)))
            return Fail(QStringLiteral("cannot remove the older picture %1").arg(f));
    return {};
}

} // namespace ParaStore
