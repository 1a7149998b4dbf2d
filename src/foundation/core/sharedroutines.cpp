/*
 * Gathers small stateless helpers used across the program: tidying text and numbers, hex coding, a
 * reversible byte scramble, copying and removing files, opening files, links and programs through
 * the desktop, folder syncs, waits that keep events flowing, and host name lookup. The scramble
 * table is the only fixed data. DelayMs, RunOffThread and HostToIP run a nested event loop when an
 * application object exists and fall back to blocking calls when none does. The file writers go
 * through QSaveFile, so a target is replaced only once its new content is complete.
 */
#include "sharedroutines.h"

#include "gbktext.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

// ---- Text and number helpers -------------------------------------------------------------

QString CleanNumText(const QString& text)
{
    // Spaces are removed anywhere, then a lone point is widened and a trailing point dropped. For
    // example, " 1 2. " gives "12", "." and ".0" give "0.0", and an empty or all-blank text gives
    // "0".
    QString s = text;
    s.remove(u' ');
    if (s == u"." || s == u".0")
        s = QStringLiteral("0.0");
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s.isEmpty())
        s = QStringLiteral("0");
    return s;
}

QString PadLeftZeros(const QString& text, int length)
{
    return text.rightJustified(length, u'0');
}

QString PadRightZeros(const QString& text, int length)
{
    return text.leftJustified(length, u'0');
}

bool IsAllDigits(const QString& text)
{
    // Only the empty text fails outright. A lone '+' or '-' leaves nothing to check and counts as
    // all digits.
    if (text.isEmpty())
        return false;
    QStringView rest(text);
    if (rest.startsWith(u'+') || rest.startsWith(u'-'))
        rest = rest.mid(1);
    for (QChar c : rest)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool IsMobileNo(const QString& text)
{
    const QString t = text.trimmed();
    // A sign would fail the leading-'1' test. "12345678901" passes these checks but lies below the
    // lower bound, so it is refused, while "13912345678" is accepted.
    if (t.size() != 11 || !t.startsWith(u'1') || !IsAllDigits(t))
        return false;
    const qint64 number = t.toLongLong();
    return number >= 13000000000LL && number <= 18999999999LL;
}

int CountSubStr(const QString& pattern, const QString& text)
{
    if (pattern.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 0;
    // Matches do not overlap, because the search resumes after each one: "aa" occurs twice in
    // "aaaa", not three times.
    while ((from = text.indexOf(pattern, from)) >= 0) {
        ++count;
        from += pattern.size();
    }
    return count;
}

int FindInStrings(const QStringList& items, const QString& text, bool prefix)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString& item = items.at(i);
        // With `prefix`, an empty `text` matches the first item. Without it, an empty `text`
        // matches only an empty item.
        if (prefix ? item.startsWith(text, Qt::CaseSensitive) : item == text)
            return int(i);
    }
    return -1;
}

QString FileExtNoDot(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    // Two passes drop everything up to and including the first two dots. "a.tar.gz" gives "gz",
    // "x.y.z.w" gives "z.w", "photo.jpg" gives "jpg", and a name with no dot is returned whole.
    for (int pass = 0; pass < 2; ++pass) {
        const qsizetype dot = name.indexOf(u'.');
        if (dot >= 0)
            name = name.mid(dot + 1);
    }
    return name;
}

void NormalizeRect(int& left, int& top, int& right, int& bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

void NormalizeRect(QRect& rect)
{
    int left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
    NormalizeRect(left, top, right, bottom);
    rect.setCoords(left, top, right, bottom);
}

// ---- Hex coding and the text scramble ----------------------------------------------------

QString StrToHex(const QByteArray& bytes, qsizetype count)
{
    // A negative count takes every byte, and so does a count past the end. Each byte becomes two
    // upper-case hex digits.
    const QByteArray part = count < 0 ? bytes : bytes.left(count);
    return QString::fromLatin1(part.toHex().toUpper());
}

QString StrToHex(const QString& text)
{
    return StrToHex(ToGbk(text));
}

int HexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    return -1;
}

QByteArray HexToBytes(const QString& hex)
{
    QByteArray out;
    // An odd trailing digit is ignored, and any non-hex character empties the whole result. For
    // example, "4A1" yields the single byte 0x4A, and "4G" yields nothing.
    const qsizetype pairs = hex.size() / 2;
    out.reserve(pairs);
    for (qsizetype i = 0; i < pairs; ++i) {
        const int high = HexDigitValue(hex.at(2 * i));
        const int low = HexDigitValue(hex.at(2 * i + 1));
        if (high < 0 || low < 0)
            return {};
        out.append(char((high << 4) | low));
    }
    return out;
}

QString HexToStr(const QString& hex)
{
    return FromGbk(HexToBytes(hex));
}

namespace {

// The scramble table: 36 pairs, plain byte above its scrambled byte. Both rows hold every digit
// and upper-case letter exactly once, so the substitution can always be undone. Values already
// stored depend on it: never change it.
constexpr char kPlainRow[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kScrambledRow[] = "RSUXH354C8BPT69LEFZ2O1NMGIVYDJ0AKQW7";
constexpr int kTablePairs = 36;
// Each array also holds its terminating zero, hence the + 1.
static_assert(sizeof(kPlainRow) == kTablePairs + 1 && sizeof(kScrambledRow) == kTablePairs + 1);

QByteArray substitute(const QByteArray& bytes, const char* fromRow, const char* toRow)
{
    QByteArray out = bytes;
    for (char& b : out) {
        // Only the 36 table bytes are searched, so the terminator is never matched. A zero byte
        // therefore passes through unchanged, as does every byte not in the table, such as
        // lower-case letters, punctuation and bytes above 127.
        const void* hit = std::memchr(fromRow, b, kTablePairs);
        if (hit)
            b = toRow[static_cast<const char*>(hit) - fromRow];
    }
    return out;
}

} // namespace

QByteArray SwapCharPairs(const QByteArray& bytes)
{
    QByteArray out = bytes;
    // Swaps bytes 0 and 1, 2 and 3, and so on; an odd last byte stays in place. Applying it twice
    // restores the input.
    for (qsizetype i = 0; i + 1 < out.size(); i += 2)
        std::swap(out[i], out[i + 1]);
    return out;
}

QByteArray ScrambleText(const QByteArray& bytes)
{
    // Substitution acts byte by byte and the swap only moves bytes, so the two steps commute.
    // UnscrambleText can therefore apply the reverse table and the same swap to restore the input.
    return SwapCharPairs(substitute(bytes, kPlainRow, kScrambledRow));
}

QByteArray UnscrambleText(const QByteArray& bytes)
{
    return SwapCharPairs(substitute(bytes, kScrambledRow, kPlainRow));
}

QString ScrambleText(const QString& text)
{
    // Each scrambled byte becomes one Latin-1 character, so the toLatin1 in UnscrambleText gets
    // back exactly these bytes.
    return QString::fromLatin1(ScrambleText(ToGbk(text)));
}

QString UnscrambleText(const QString& scrambled)
{
    return FromGbk(UnscrambleText(scrambled.toLatin1()));
}

// ---- File, shell and network helpers -----------------------------------------------------

bool CopyFileByStream(const QString& source, const QString& target, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (QFileInfo(source).isDir())
        return fail(QStringLiteral("%1 is a folder").arg(source));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(in.errorString());
    // Written beside the target and renamed over it at the end: no half-copied file is ever
    // left under the target's name.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(out.errorString());
    // The source is streamed through a 64 KiB buffer and never loaded whole.
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof(buffer));
        if (got < 0) {
            // Cancelling drops the temporary file, so an existing target keeps its old content.
            out.cancelWriting();
            return fail(in.errorString());
        }
        if (got == 0)
            break;
        if (out.write(buffer, got) != got) {
            const QString why = out.errorString();
            out.cancelWriting();
            return fail(why);
        }
    }
    if (!out.commit())
        return fail(out.errorString());
    return true;
}

void DeleteFilesInTree(const QString& folder)
{
    // An empty name would mean the current folder: never sweep that by accident.
    if (folder.trimmed().isEmpty())
        return;
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // Only files are removed, hidden and system files included; the folders of the tree stay. A
    // file that cannot be removed is passed over without a report.
    QDirIterator it(dir.absolutePath(), QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile::remove(file);
    }
}

bool BmpFileToJpegFile(const QString& bmpFile, const QString& jpegFile)
{
    // The input format is whatever QImageReader detects. An unreadable image returns false before
    // the target is touched.
    QImageReader reader(bmpFile);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    QSaveFile out(jpegFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&out, "jpeg");
    if (!writer.write(image)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

namespace {

// A file the system runs itself (a compiled program or a script with its interpreter line).
// Documents on file systems that mark every file executable must still open, not run.
bool isProgramFile(const QFileInfo& info)
{
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile f(info.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    // Only the first four bytes are read: a binary program header or a "#!" interpreter line.
    return head == QByteArray("\x7f" "ELF", 4) || head.startsWith("#!");
}

// "http://...", "mailto:...", "MailTo:..." but not a drive letter such as "C:".
bool isLink(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    // A drive letter parses as a one-letter scheme, so "C:/x" fails the size test.
    return url.isValid() && url.scheme().size() >= 2;
}

} // namespace

bool ShellOpen(const QString& target, const QString& parameters)
{
    const QString what = target.trimmed();
    if (what.isEmpty())
        return false;
    // The arguments reach only programs started here. Files and links opened through the desktop
    // ignore them.
    const QStringList arguments = QProcess::splitCommand(parameters);
    const QFileInfo info(what);
    // The target is tried first as an existing path, then as a URL, then as a program name looked
    // up on PATH.
    if (info.exists()) {
        if (isProgramFile(info))
            return QProcess::startDetached(info.absoluteFilePath(), arguments, info.absolutePath());
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
    if (isLink(what))
        return QDesktopServices::openUrl(QUrl(what));
    const QString program = QStandardPaths::findExecutable(what);
    if (!program.isEmpty())
        return QProcess::startDetached(program, arguments);
    return false;
}

bool OpenInIE(const QString& url)
{
    const QString what = url.trimmed();
    if (what.isEmpty())
        return false;
    const QFileInfo info(what);
    // An existing local path wins. Otherwise fromUserInput reads the text as an address, so a bare
    // host name gains a scheme.
    const QUrl address = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl::fromUserInput(what);
    if (!address.isValid())
        return false;
    return QDesktopServices::openUrl(address);
}

namespace {

// Opens `folder` and runs `sync` on it: 0, or the error number of whichever failed.
int SyncOpenedFolder(const QString& folder, int (*sync)(int))
{
    // O_DIRECTORY makes the open fail unless `folder` is a folder, and O_CLOEXEC keeps the
    // descriptor out of programs started later.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // errno is captured before close, which may overwrite it.
    const int error = sync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

int SyncFolder(const QString& folder)
{
    // An fsync on a folder makes changes to its entries durable, such as a file created in it or
    // renamed into it.
    return SyncOpenedFolder(folder, ::fsync);
}

int SyncFileSystemOf(const QString& folder)
{
    // syncfs flushes the whole file system that holds the folder, not only the folder's entries.
    return SyncOpenedFolder(folder, ::syncfs);
}

void DelayMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // With no application object there is no event loop, so the wait sleeps in 1 ms steps.
    if (!QCoreApplication::instance()) {
        while (!clock.hasExpired(ms))
            QThread::msleep(1);
        return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    while (!clock.hasExpired(ms)) {
        // The timer is set for the time still left plus 1 ms, and the loop is re-entered until the
        // clock has expired, so an early timeout cannot cut the wait short. For example, with ms =
        // 50 and 49 ms already elapsed, the timer is set to 2 ms. Events, user input included, are
        // handled during the wait.
        timer.start(int(qMax<qint64>(0, ms - clock.elapsed())) + 1);
        loop.exec();
    }
}

void RunOffThread(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags)
{
    std::unique_ptr<QThread> worker(QThread::create(work));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // The caller's thread keeps handling the events that `flags` allows while `work` runs, so
    // those handlers may run in the middle of the work.
    loop.exec(flags);
    // finished is emitted just before the thread ends; wait() makes sure it has ended before the
    // unique_ptr deletes the QThread.
    worker->wait();
}

QString HostToIP(const QString& hostName, int timeoutMs)
{
    const QString name = hostName.trimmed();
    if (name.isEmpty())
        return {};
    // An address is its own answer (the resolver would look up its name instead).
    QHostAddress literal;
    // Without this check, the resolver would do a reverse lookup on an address and return its
    // name.
    if (literal.setAddress(name))
        return literal.toString();

    QHostInfo info;
    if (!QCoreApplication::instance()) {
        // Without an application the lookup blocks, and `timeoutMs` is not applied.
        info = QHostInfo::fromName(name);
    } else {
        bool done = false;
        QEventLoop loop;
        const int id = QHostInfo::lookupHost(name, &loop, [&](const QHostInfo& result) {
            info = result;
            done = true;
            loop.quit();
        });
        // `done` is tested before the wait, so a result that has already arrived needs no wait,
        // and tested again after it to tell an answer from the timeout.
        if (!done) {
            // A negative timeout is treated as 0, which ends the wait at the next pass of the
            // loop.
            QTimer::singleShot(qMax(0, timeoutMs), &loop, &QEventLoop::quit);
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (!done) {
            // The lookup is aborted so that its result is not delivered after this call has
            // returned.
            QHostInfo::abortHostLookup(id);
            return {};
        }
    }
    if (info.error() != QHostInfo::NoError)
        return {};
    const QList<QHostAddress> addresses = info.addresses();
    // An IPv4 address is preferred. Otherwise the first address of any kind is returned, or an
    // empty string when the lookup found none.
    for (const QHostAddress& a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return addresses.isEmpty() ? QString() : addresses.first().toString();
}
