#pragma once
// Plain routines every part of the program calls: number texts, codes, hex and the text
// scramble, and the file, shell and network helpers. None keeps state or touches the database.

#include <QByteArray>
#include <QEventLoop>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>


// ---- Text and number helpers -------------------------------------------------------------

// The text of a masked number box made ready for conversion: blanks removed, "." and ".0"
// become "0.0", a trailing "." goes, nothing at all becomes "0". " 12.  " gives "12".
QString CleanNumText(const QString& text);

// Zeros in front (or behind) until the text is `length` characters; longer texts stay as they are.
QString PadLeftZeros(const QString& text, int length);
QString PadRightZeros(const QString& text, int length);

// False for the empty text; after one leading "+" or "-", true when only the digits 0-9 remain
// (so a lone sign counts as digits).
bool IsAllDigits(const QString& text);

// A mainland mobile number: 11 digits (blanks around are ignored) from 13000000000 to 18999999999.
bool IsMobileNo(const QString& text);

// Occurrences of `pattern` in `text`, counted from the left without overlapping; 0 for an
// empty pattern.
int CountSubStr(const QString& pattern, const QString& text);

// Index of the first item that begins with `text` (`prefix` true) or equals it (false), with
// case; -1 when none does.
int FindInStrings(const QStringList& items, const QString& text, bool prefix);

// The ending of a file name without its dot: the name part of the path with everything up to
// the first "." removed twice. "photo.jpg" gives "jpg", "a.b.c.d" gives "c.d", "readme" "readme".
QString FileExtNoDot(const QString& path);

// Puts left above right and top above bottom, swapping where they are the wrong way round.
void NormalizeRect(QRect& rect);
void NormalizeRect(int& left, int& top, int& right, int& bottom);

// ---- Hex coding and the text scramble ----------------------------------------------------

// The first `count` bytes (all when `count` is negative or too large) as two upper-case hex
// digits each: "AB" gives "4142".
QString StrToHex(const QByteArray& bytes, qsizetype count = -1);
// The text's GBK bytes in hex.
QString StrToHex(const QString& text);

// Value of one hex digit (either case); -1 for any other character.
int HexDigitValue(QChar c);

// One byte per pair of hex digits; a trailing odd digit is ignored, a text shorter than two
// characters gives nothing, and a pair that is not hex makes the whole result empty (the
// stored text was damaged, and half a value is worth less than none).
QByteArray HexToBytes(const QString& hex);
// `HexToBytes` read back as GBK text.
QString HexToStr(const QString& hex);

// The reversible scramble of values the program keeps in plain storage: each byte that is a
// digit or an upper-case letter is substituted through a fixed table, then neighbouring bytes
// are swapped. `UnscrambleText` is its exact inverse for any bytes. It hides a value from a
// glance and protects nothing: no secret is stored with it any more (the administrator password
// is hashed, see password.h, which reads the scrambled form of older databases once).
QByteArray ScrambleText(const QByteArray& bytes);
QByteArray UnscrambleText(const QByteArray& bytes);
// Text forms: the text's GBK bytes are scrambled and carried one character per byte (Latin-1),
// so an ASCII text scrambles to ASCII and any text comes back whole from `UnscrambleText`.
QString ScrambleText(const QString& text);
QString UnscrambleText(const QString& scrambled);
// Exchanges the 1st and 2nd byte, the 3rd and 4th, and so on; an odd last byte stays.
QByteArray SwapCharPairs(const QByteArray& bytes);

// ---- File, shell and network helpers -----------------------------------------------------

// Copies every byte of `source` to `target`, creating or replacing it. The target only
// changes once the whole copy has been written, so a failure leaves no half file (and copying
// a file onto itself is harmless). False with the reason in `error` on any failure.
bool CopyFileByStream(const QString& source, const QString& target, QString* error = nullptr);

// Deletes every file in the folder and in all its subfolders, hidden ones included; the
// folders stay, and linked folders are not followed. Failures are ignored.
void DeleteFilesInTree(const QString& folder);

// Writes the entries of `folder` (the names in it, not the files' contents) to the disk, so that
// a rename or a new file there lasts through a power cut: 0, or the error number.
int SyncFolder(const QString& folder);
// Writes everything the file system that holds `folder` has not written yet to the disk: one call
// instead of one per file and folder. 0, or the error number.
int SyncFileSystemOf(const QString& folder);

// Loads a BMP file and saves it as JPEG at the default quality (replacing the target);
// false on any failure, and then an existing target is left as it was.
bool BmpFileToJpegFile(const QString& bmpFile, const QString& jpegFile);

// Opens a document, folder or link (a "mailto:" link too) with the desktop's default
// application, or starts a program: a path to an executable file, or a command name found on
// the search path, with `parameters` split into arguments the way a command line quotes them.
// Nothing goes through a shell. Reports nothing; false when the request could not be passed on.
bool ShellOpen(const QString& target, const QString& parameters = QString());

// Opens a web address or a local page in the default browser.
bool OpenInIE(const QString& url);

// Waits until more than `ms` milliseconds have passed, processing events the whole time.
void DelayMs(int ms);

// Runs `work` on a thread of its own and returns when it is done; meanwhile this thread's events
// are processed as `flags` says (windows repaint, timers fire), so a long read or write never
// freezes the window.
void RunOffThread(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// The first address of a host name (an IPv4 address as dotted decimal when there is one), or
// the empty text when it does not resolve within `timeoutMs`. Events keep being processed
// while waiting, except user input.
QString HostToIP(const QString& hostName, int timeoutMs = 5000);
