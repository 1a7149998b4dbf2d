#pragma once
// One stream of an OLE compound document (the container of .xls workbooks), read from memory.

#include <QByteArray>
#include <QString>

enum class TOleStatus { Ok, NotCompound, NoStream, TooLarge };

// Reads the stream called `name` (in any letter case) at the root of the compound document `file` into `out`.
// Streams larger than `maxSize` bytes are not read (TooLarge).
TOleStatus ReadOleStream(const QByteArray& file, const char* name, qsizetype maxSize, QByteArray& out);
