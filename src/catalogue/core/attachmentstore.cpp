#include "attachmentstore.h"

#include "apppaths.h"
#include "formats.h"
#include "sharedroutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

void RemoveAll(const QStringList& files)
{
    for (const QString& f : files)
        if (QFileInfo::exists(f) && !QFile::remove(f))
            qWarning() << "cannot delete" << f;
}

QString JournalOf(const QString& folder)
{
    return QDir(folder).filePath(QLatin1String(TAttachmentStore::JournalName));
}

// The journal is opened where it lies, never through a link of its name: its lines decide which
// files the next start removes, and its appends must not land in a file elsewhere.
int OpenJournal(const QString& folder, int flags)
{
    return ::open(QFile::encodeName(JournalOf(folder)).constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Appends `lines` to the folder's journal of uncommitted files in one write.
void Journal(const QString& folder, const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += l.toUtf8() + '\n';
    int fd = OpenJournal(folder, O_WRONLY | O_APPEND | O_CREAT);
    // A link of its name is none of ours: it goes, as a link, and the journal takes its place.
    if (fd < 0 && errno == ELOOP && QFile::remove(JournalOf(folder)))
        fd = OpenJournal(folder, O_WRONLY | O_APPEND | O_CREAT);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!written)
        qWarning() << "cannot write" << JournalOf(folder) << std::strerror(error);
}

// Crosses `paths` off the journal; a journal with nothing left open goes, so that the folder
// holds only its files between saves.
void CrossOff(const QString& folder, const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QStringList lines;
    for (const QString& p : paths)
        lines.append(u'-' + QFileInfo(p).fileName());
    Journal(folder, lines);
    if (TAttachmentStore::Uncommitted(folder).isEmpty()) {
        const QString journal = JournalOf(folder);
        if (!QFile::remove(journal))
            qWarning() << "cannot remove" << journal;
    }
}

} // namespace

TAttachmentStore::TAttachmentStore(const QString& folder) : m_folder(folder)
{
    while (m_folder.endsWith(u'/') && m_folder.size() > 1)
        m_folder.chop(1);
}

TAttachmentStore::~TAttachmentStore()
{
    Rollback();
}

QString TAttachmentStore::PathOf(const QString& name) const
{
    return PathInFolder(m_folder, name);
}

QString TAttachmentStore::FindStored(const QString& name) const
{
    return FindFileNoCase(m_folder, name);
}

namespace {

std::atomic<qint64> nameChecks{0};

// Whether the folder has an entry of this name in any spelling of its letters. A made name is
// digits, a dot and a short extension, so each spelling is asked for by itself: a few look-ups,
// however many files the folder holds (reading the whole folder for every new name made adding a
// picture slow in a folder of years of pictures). A name of many or non-ASCII letters, which
// the program does not make, is compared with every entry instead.
bool takenInAnySpelling(const QString& folder, const QString& name)
{
    ++nameChecks;
    QList<qsizetype> letters;
    bool plain = true;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isLetter()) {
            if (c.unicode() >= 0x80)
                plain = false;
            letters.append(i);
        }
    }
    if (!plain || letters.size() > 8)
        return QFileInfo::exists(PathInFolder(folder, name)) || !FindFileNoCase(folder, name).isEmpty();
    QString spelling = PathInFolder(folder, name);
    const qsizetype at = spelling.size() - name.size();
    for (quint32 mask = 0; mask < (1u << letters.size()); ++mask) {
        for (int b = 0; b < letters.size(); ++b) {
            const QChar c = name.at(letters.at(b));
            spelling[at + letters.at(b)] = (mask >> b) & 1 ? c.toLower() : c.toUpper();
        }
        if (QFileInfo::exists(spelling))
            return true;
    }
    return false;
}

} // namespace

qint64 TAttachmentStore::NameChecks()
{
    return nameChecks;
}

QString TAttachmentStore::NewName(const QString& ext, const QDateTime& when)
{
    QString suffix = ext;
    while (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    // Names are handed out in time order: a store that gives out many (an import) starts after
    // the last one instead of stepping again over every name it already gave.
    QDateTime t = m_next.isValid() && m_next > when ? m_next : when;
    for (;;) {
        QString name = FormatDateTimePattern(QStringLiteral("yyyyMMddhhnnss"), t);
        if (!suffix.isEmpty())
            name += u'.' + suffix;
        const bool taken = m_issued.contains(name.toLower()) || takenInAnySpelling(m_folder, name);
        if (!taken) {
            m_issued.insert(name.toLower());
            m_next = t.addSecs(1);
            return name;
        }
        t = t.addSecs(1);
    }
}

Result<QString> TAttachmentStore::AddCopy(const QString& source, const QString& ext, const QDateTime& when)
{
    return Store(nullptr, source, ext, when);
}

Result<QString> TAttachmentStore::AddBytes(const QByteArray& data, const QString& ext, const QDateTime& when)
{
    return Store(&data, QString(), ext, when);
}

Result<QString> TAttachmentStore::Store(const QByteArray* data, const QString& source, const QString& ext,
                                        const QDateTime& when)
{
    if (!EnsureFolder(m_folder))
        return Fail(QStringLiteral("cannot make %1").arg(m_folder));

    QByteArray bytes;
    if (data) {
        bytes = *data;
    } else {
        if (QFileInfo(source).isDir())
            return Fail(QStringLiteral("%1 is a folder").arg(source));
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return Fail(in.errorString());
        bytes = in.readAll();
        if (in.error() != QFile::NoError)
            return Fail(in.errorString());
    }

    // Complete in a temporary file first; the rename never replaces an existing file, so a name
    // taken meanwhile only means trying the next one.
    QTemporaryFile tmp(m_folder + QStringLiteral("/.incoming-XXXXXX"));
    if (!tmp.open())
        return Fail(tmp.errorString());
    if (tmp.write(bytes) != bytes.size() || !tmp.flush())
        return Fail(tmp.errorString());
    // On the disk before it takes its name: the row that names it commits right after, and a
    // power cut must not leave that row naming a missing or empty file.
    if (::fsync(tmp.handle()) != 0)
        return Fail(QStringLiteral("%1: %2").arg(tmp.fileName(), QString::fromLocal8Bit(std::strerror(errno))));
    tmp.close();

    QDateTime t = when;
    for (int tries = 0; tries < 100; ++tries) {
        const QString name = NewName(ext, t);
        const QString target = PathOf(name);
        if (target.isEmpty())
            return Fail(QStringLiteral("not a plain file name: %1").arg(name));
        // Written down before the file takes its name, so that a program killed before the
        // owning record's save leaves a note of it for the next start to clear away.
        Journal(m_folder, {u'+' + name});
        if (tmp.rename(target)) {
            tmp.setAutoRemove(false);
            m_added.append(target);
            // The name itself lasts only once the folder is on the disk.
            if (const int error = SyncFolder(m_folder)) {
                m_added.removeLast();
                RemoveAll({target});
                CrossOff(m_folder, {target});
                return Fail(QStringLiteral("%1: %2").arg(m_folder, QString::fromLocal8Bit(std::strerror(error))));
            }
            return name;
        }
        CrossOff(m_folder, {target});
        if (!QFileInfo::exists(target))
            return Fail(tmp.errorString());
        t = t.addSecs(1);
    }
    return Fail(QStringLiteral("no free name in %1").arg(m_folder));
}

void TAttachmentStore::QueueDelete(const QString& name)
{
    const QString path = FindStored(name);
    if (path.isEmpty() || m_deleted.contains(path))
        return;
    m_deleted.append(path);
}

void TAttachmentStore::Commit()
{
    RemoveAll(m_deleted);
    CrossOff(m_folder, m_added);
    m_deleted.clear();
    m_added.clear();
}

void TAttachmentStore::Rollback()
{
    RemoveAll(m_added);
    CrossOff(m_folder, m_added);
    m_added.clear();
    m_deleted.clear();
}

QStringList TAttachmentStore::Uncommitted(const QString& folder)
{
    QFile f;
    const int fd = OpenJournal(folder, O_RDONLY);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    QStringList pending;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QString name = QString::fromUtf8(line.mid(1));
        if (name.isEmpty())
            continue;
        if (line.startsWith('+'))
            pending.append(name);
        else if (line.startsWith('-'))
            pending.removeOne(name);
    }
    pending.removeDuplicates();
    return pending;
}

void TAttachmentStore::ForgetUncommitted(const QString& folder)
{
    const QString journal = JournalOf(folder);
    if ((QFileInfo::exists(journal) || QFileInfo(journal).isSymLink()) && !QFile::remove(journal))
        qWarning() << "cannot remove" << journal;
    // The temporary files of copies that were cut off.
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral(".incoming-*")}, QDir::Files | QDir::Hidden))
        if (!QFile::remove(dir.filePath(name)))
            qWarning() << "cannot remove" << dir.filePath(name);
}
