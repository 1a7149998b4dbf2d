/*
 * Empties database tables in one transaction and then deletes the files of the record folders.
 * ListSQL holds the statements, StatementsFor keeps or drops the "B_" ones, and ExecAllSQL runs
 * what remains. The folders are cleared only after the commit succeeds.
 */
#include "rebuild.h"

#include "sharedroutines.h"
#include "uDM.h"

#include <QDir>
#include <QtDebug>

namespace Rebuild {

const QStringList& ListSQL()
{
    static const QStringList list = {
        QStringLiteral("B_Delete from THP"),
        QStringLiteral("B_Delete from TBuy"),
        QStringLiteral("B_Delete from TBuyLinker"),
        QStringLiteral("Delete from TPubMain"),
        QStringLiteral("Delete from TPubModel"),
        QStringLiteral("Delete from TRes"),
        QStringLiteral("Delete from TResFJ"),
        QStringLiteral("Delete from TResHP"),
        QStringLiteral("Delete from TResPara"),
        QStringLiteral("Delete from TSaleDetailed"),
        QStringLiteral("Delete from TSaleSuccess"),
        QStringLiteral("Delete from TRegisterMain"),
        QStringLiteral("Delete from TRegisterResDetail"),
        QStringLiteral("Delete from TRegisterUnionDetail"),
        QStringLiteral("Delete from TShowContent"),
    };
    return list;
}

const QStringList& ClearedFolders()
{
    static const QStringList folders = {
        QStringLiteral("DB/ServerCustDoc"),
        QStringLiteral("DB/RegisterEnDoc"),
        QStringLiteral("DB/SaleEnDoc"),
        QStringLiteral("DB/FJImage"),
    };
    return folders;
}

QStringList StatementsFor(bool clearBasic)
{
    QStringList out;
    for (const QString& sql : ListSQL()) {
        // With clearBasic false, "B_Delete from THP" is dropped. With it true, mid(2) turns it
        // into "Delete from THP".
        if (sql.startsWith(QLatin1String("B_"))) {
            if (clearBasic)
                out.append(sql.mid(2));
        } else {
            out.append(sql);
        }
    }
    return out;
}

Status ExecAllSQL(TDM& dm, bool clearBasic, const QString& appPath)
{
    {
        // Any return inside this block comes before Commit, so a failure never reaches the file
        // deletion below.
        DbTransaction trans(dm);
        if (!trans.ok())
            return Fail(trans.error());
        for (const QString& sql : StatementsFor(clearBasic)) {
            QString error;
            if (!dm.Exec(sql, {}, &error))
                return Fail(QStringLiteral("%1: %2").arg(sql, error));
        }
        if (!trans.Commit())
            return Fail(trans.error());
    }
    // The rows are gone for good now; the files that belonged to them follow.
    QString root = appPath;
    // Without the slash, "app" + "DB/FJImage" would become "appDB/FJImage".
    if (!root.endsWith(u'/'))
        root += u'/';
    for (const QString& folder : ClearedFolders())
        DeleteFilesInTree(root + folder);
    return {};
}

} // namespace Rebuild
