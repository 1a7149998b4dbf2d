#include "attachmentsweep.h"

#include "apppaths.h"
#include "attachmentstore.h"
#include "uDM.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace AttachmentSweep {

Status RemoveUncommitted(TDM& dm)
{
    struct Folder {
        const char* path;
        const char* namedBy;   // a row naming the file; nullptr: the notes are only cleared
    };
    static const Folder folders[] = {
        {"DB/FJImage", "Select 1 from TResFJ where FileName=? COLLATE NOCASE limit 1"},
        {"DB/PubFJ", "Select 1 from TPubMain where FJFileName=? COLLATE NOCASE limit 1"},
        // A registration's picture comes in under a time-stamp name and is renamed after its
        // number once the rows are committed: a noted file here may be the only copy of a saved
        // picture, so it stays.
        {"DB/RegisterEnDoc", nullptr},
    };
    for (const Folder& f : folders) {
        const QString folder = AppFile(QLatin1String(f.path));
        if (!QFileInfo(folder).isDir())
            continue;
        if (f.namedBy) {
            TAttachmentStore store(folder);
            for (const QString& name : TAttachmentStore::Uncommitted(folder)) {
                const QString path = store.PathOf(name);
                if (path.isEmpty() || !QFileInfo(path).isFile())
                    continue;
                const DbLookup named = dm.LookupValue(QLatin1String(f.namedBy), {name});
                if (!named.ok)
                    return Fail(named.error);
                if (!named.found && !QFile::remove(path))
                    qWarning() << "cannot remove the uncommitted file" << path;
            }
        }
        TAttachmentStore::ForgetUncommitted(folder);
    }
    return {};
}

} // namespace AttachmentSweep
