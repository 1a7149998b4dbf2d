#include "attachmentsweep.h"

#include "apppaths.h"
#include "attachmentstore.h"
#include "uDM.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>

namespace AttachmentSweep {

Status RemoveUncommitted(TDM& dm)
{
    struct Folder {
        const char* path;
        const char* names;   // the file names the rows give; nullptr: the notes are only cleared
    };
    static const Folder folders[] = {
        {"DB/FJImage", "Select FileName from TResFJ"},
        {"DB/PubFJ", "Select FJFileName from TPubMain"},
        // A registration's picture comes in under a time-stamp name and is renamed after its
        // number once the rows are committed: a noted file here may be the only copy of a saved
        // picture, so it stays.
        {"DB/RegisterEnDoc", nullptr},
    };
    for (const Folder& f : folders) {
        const QString folder = AppFile(QLatin1String(f.path));
        if (!QFileInfo(folder).isDir())
            continue;
        if (f.names) {
            TAttachmentStore store(folder);
            QStringList noted;
            for (const QString& name : TAttachmentStore::Uncommitted(folder)) {
                const QString path = store.PathOf(name);
                if (!path.isEmpty() && QFileInfo(path).isFile())
                    noted.append(path);
            }
            if (!noted.isEmpty()) {
                // A row shows the file its name finds without regard to case, non-ASCII letters
                // included (FindFileNoCase), which SQLite's NOCASE does not fold: every name is
                // compared here the way the rows find their files.
                const Result<TRowSet> rows = dm.SelectRows(QLatin1String(f.names));
                if (!rows)
                    return Fail(rows.error());
                QSet<QString> named;
                for (const QVariantList& row : rows->rows)
                    named.insert(row.value(0).toString().toCaseFolded());
                for (const QString& path : std::as_const(noted))
                    if (!named.contains(QFileInfo(path).fileName().toCaseFolded()) && !QFile::remove(path))
                        qWarning() << "cannot remove the uncommitted file" << path;
            }
        }
        TAttachmentStore::ForgetUncommitted(folder);
    }
    return {};
}

} // namespace AttachmentSweep
