#pragma once
// Workbooks made record by record, as a crafted file could hold them: a compound file whose
// "Workbook" stream has one worksheet "S". For the reader's tests and benchmark.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <initializer_list>

namespace HandMade {

inline QByteArray Record(quint16 type, const QByteArray& data)
{
    QByteArray r(4, '\0');
    qToLittleEndian<quint16>(type, r.data());
    qToLittleEndian<quint16>(quint16(data.size()), r.data() + 2);
    return r + data;
}

inline QByteArray Words(std::initializer_list<quint16> words)
{
    QByteArray b(qsizetype(words.size()) * 2, '\0');
    int i = 0;
    for (quint16 w : words)
        qToLittleEndian<quint16>(w, b.data() + 2 * i++);
    return b;
}

inline QByteArray NumberRecord(quint16 row, quint16 col, double value)
{
    QByteArray v(8, '\0');
    qToLittleEndian<double>(value, v.data());
    return Record(0x0203, Words({row, col, 0}) + v);
}

// A shared-string table (SST and its CONTINUE records) holding `strings`, each record carrying at
// most `chunk` bytes of data (at least 8). A string whose characters run into the next record go
// on there after an options byte of their own, as Excel writes them; `switchWidth` makes that
// byte alternate between one- and two-byte characters where the rest allows either, so a string
// changes its width at the boundary.
inline QByteArray SharedStrings(const QStringList& strings, int chunk, bool switchWidth = true)
{
    QList<QByteArray> parts;
    QByteArray part(8, '\0');
    qToLittleEndian<quint32>(quint32(strings.size()), part.data());
    qToLittleEndian<quint32>(quint32(strings.size()), part.data() + 4);
    auto room = [&](qsizetype n) { return part.size() + n <= chunk; };
    auto flush = [&] {
        parts.append(part);
        part.clear();
    };
    auto latin1 = [](const QString& s, qsizetype from) {
        for (qsizetype i = from; i < s.size(); ++i)
            if (s.at(i).unicode() > 0xFF)
                return false;
        return true;
    };
    int switches = 0;
    for (qsizetype k = 0; k < strings.size(); ++k) {
        const QString& s = strings.at(k);
        bool wide = !latin1(s, 0) || k % 3 == 1;   // some plain strings stored wide as well
        if (!room(3))
            flush();
        part += Words({quint16(s.size())}) + QByteArray(1, char(wide ? 1 : 0));
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (!room(wide ? 2 : 1)) {
                flush();
                wide = !latin1(s, i) || (switchWidth ? ++switches % 2 == 0 : wide);
                part += QByteArray(1, char(wide ? 1 : 0));
            }
            if (wide)
                part += Words({s.at(i).unicode()});
            else
                part += char(s.at(i).unicode());
        }
    }
    if (!part.isEmpty())
        flush();
    QByteArray records = Record(0x00FC, parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i)
        records += Record(0x003C, parts.at(i));
    return records;
}

// A label cell naming shared string `index`.
inline QByteArray LabelSstRecord(quint16 row, quint16 col, quint32 index)
{
    return Record(0x00FD, Words({row, col, 0, quint16(index & 0xFFFF), quint16(index >> 16)}));
}

// `stream` as the stream `name` of a compound file.
inline QByteArray CompoundFile(const QByteArray& stream, const char* name = "Workbook")
{
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(memory);
    GsfOutput* child = gsf_outfile_new_child(ole, name, FALSE);
    gsf_output_write(child, size_t(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    gsf_output_close(child);
    g_object_unref(child);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    const QByteArray file(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
                          qsizetype(gsf_output_size(memory)));
    g_object_unref(memory);
    return file;
}

// A workbook stream of one worksheet "S" holding `cells` (records), with `globals` among the
// workbook's own records, wrapped in a compound file.
inline QByteArray HandMadeWorkbook(const QByteArray& cells, const QByteArray& globals = {})
{
    const QByteArray bof = Record(0x0809, Words({0x0600, 0x0005, 0, 0, 0, 0, 0, 0}));
    const QByteArray eof = Record(0x000A, {});
    QByteArray sheetEntry(6, '\0');
    sheetEntry += QByteArray("\x01\x00S", 3);
    const qsizetype sheetAt = bof.size() + globals.size() + Record(0x0085, sheetEntry).size() + eof.size();
    qToLittleEndian<quint32>(quint32(sheetAt), sheetEntry.data());
    const QByteArray stream = bof + globals + Record(0x0085, sheetEntry) + eof
        + Record(0x0809, Words({0x0600, 0x0010, 0, 0, 0, 0, 0, 0})) + cells + eof;

    return CompoundFile(stream);
}

} // namespace HandMade
