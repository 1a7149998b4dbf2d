#pragma once
// The files a record editor keeps in a folder of its own (DB/PubFJ, DB/FJImage, DB/RegisterEnDoc),
// named after the local time they came in ("yyyyMMddhhnnss" + ending).
//
// An editor opens one store per folder and routes every file change through it:
//
//     TAttachmentStore files(AppFile("DB/FJImage"));
//     Result<QString> name = files.AddCopy(chosenPath, "JPG");   // copied in, queued as added
//     files.QueueDelete(row.FileName);                            // removed only after the save
//     ... the save's transaction commits ...
//     files.Commit();      // queued files go, added files stay
//     // or, on cancel, Esc or the window frame:
//     files.Rollback();    // added files go, queued files stay
//
// A stored file is never written over: every file that comes in gets a name no file in the
// folder has, and is renamed into place from a temporary file only once it is complete. Names
// that come from data are used only when they are plain names, and only inside the folder.

#include "result.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

class TAttachmentStore {
public:
    explicit TAttachmentStore(const QString& folder);
    // Whatever was neither committed nor rolled back is rolled back: an editor that goes away
    // unsaved leaves no copied file behind.
    ~TAttachmentStore();
    TAttachmentStore(const TAttachmentStore&) = delete;
    TAttachmentStore& operator=(const TAttachmentStore&) = delete;

    QString folder() const { return m_folder; }

    // The full path of a stored name; empty when the name is not a plain file name.
    QString PathOf(const QString& name) const;
    // The stored file of a name from data, found without regard to case; empty when there is
    // none or the name is not plain.
    QString FindStored(const QString& name) const;

    // A name "yyyyMMddhhnnss.<ext>" from `when`, stepped on a second at a time while a file of
    // that name, in any spelling of its letters, exists in the folder or the name was handed out
    // by this store already. A store hands its names out in time order: once it has given one, the
    // next starts no earlier than a second after it, whatever `when` says.
    QString NewName(const QString& ext, const QDateTime& when = QDateTime::currentDateTime());
    // How many names all stores have checked against their folders so far.
    static qint64 NameChecks();

    // Copies `source` into the folder under a new name and queues it as added; the name.
    Result<QString> AddCopy(const QString& source, const QString& ext,
                            const QDateTime& when = QDateTime::currentDateTime());
    // The same with the file's content given.
    Result<QString> AddBytes(const QByteArray& data, const QString& ext,
                             const QDateTime& when = QDateTime::currentDateTime());

    // Queues a stored file for removal after the save. A name that is not plain, or has no file,
    // is ignored. A file added since the last commit may be queued too: it then goes either way.
    void QueueDelete(const QString& name);

    // After the owning record's save committed: removes the queued files (failures are only
    // logged) and forgets both queues.
    void Commit();
    // The editor was left without saving: removes the added files and forgets both queues.
    void Rollback();

    // Every name the store gives a file is written to the folder's journal (JournalName) before
    // the file takes it, and crossed off when the store commits or rolls back (a journal with
    // nothing open is removed); what is left there after the program was killed is what an
    // unsaved editor or import copied in.
    static constexpr char JournalName[] = ".uncommitted";
    // The names of `folder` copied in and neither committed nor rolled back.
    static QStringList Uncommitted(const QString& folder);
    // Empties the journal of `folder` and removes the temporary files of cut-off copies. Only
    // while no store is open on the folder (at the start, before any window).
    static void ForgetUncommitted(const QString& folder);

    // Full paths, in the order they were queued.
    QStringList Added() const { return m_added; }
    QStringList Deleted() const { return m_deleted; }

private:
    Result<QString> Store(const QByteArray* data, const QString& source, const QString& ext, const QDateTime& when);

    QString m_folder;
    QStringList m_added;
    QStringList m_deleted;
    QSet<QString> m_issued;   // names handed out, in lower case, so two in one second differ
    QDateTime m_next;         // a second after the last name handed out
};
