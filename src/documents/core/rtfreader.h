#pragma once
// RTF as word processors write it, read into a rich-text document: the features the writer
// writes (text formats, paragraph formats, page breaks, tables with merged cells, PNG and JPEG
// pictures), \u and \'hh text (in the code page the file or its font declares, GBK for Chinese).
// Groups it does not know are skipped; nothing is ever fetched, and files from outside are read
// only up to a size limit.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace Rtf {

constexpr qint64 MaxFileBytes = 32LL * 1024 * 1024;
// Nested groups deeper than this end the reading: no word processor goes near it.
constexpr int MaxGroupDepth = 200;

// Reads `rtf` into `out` (emptied first). False, with the reason in `error`, when the bytes
// are not RTF; `out` is then empty. Pictures become resources of `out`.
bool Read(const QByteArray& rtf, QTextDocument& out, QString* error = nullptr);
bool ReadFile(const QString& fileName, QTextDocument& out, QString* error = nullptr);
// A plain text file (UTF-8, or GBK when it is not valid UTF-8), one paragraph per line.
bool ReadTextFile(const QString& fileName, QTextDocument& out, QString* error = nullptr);

} // namespace Rtf
