#pragma once
// Workbooks made record by record, as a crafted file could hold them: a compound file whose
// "Workbook" stream has one worksheet "S". For the reader's tests and benchmark.

#include <QByteArray>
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

// `stream` as the "Workbook" stream of a compound file.
inline QByteArray CompoundFile(const QByteArray& stream)
{
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(memory);
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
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
