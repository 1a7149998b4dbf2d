// Any bytes as an .xls file chosen for an import: the container, the sheet list and every sheet
// are read as an import would read them. A crash, a hang or a runaway allocation here is one a
// house would meet with a damaged or crafted workbook.
//
// Mutated compound files mostly fail at the container; bytes that do not start like one are
// taken as the workbook stream itself and wrapped, so the record reader gets its share.
//   LSAN_OPTIONS=suppressions=fuzz/workbook/lsan.supp \
//   build-fuzz/fuzz/workbook/fuzz_workbook -rss_limit_mb=1024 -malloc_limit_mb=64 -timeout=2 -max_len=65536 corpus/ tests/data/imports/
// (the suppressions name a small leak of libgsf on malformed containers, not of this program)

#include "workbook.h"

#include "handmadeworkbook.h"

#include <gsf/gsf-utils.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gsf_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QByteArray oleMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (!bytes.startsWith(oleMagic))
        bytes = HandMade::CompoundFile(bytes);
    const Result<TWorkbook> book = TWorkbook::FromBytes(bytes);
    if (!book)
        return 0;
    for (const QString& name : book->SheetNames()) {
        const Result<TSheet> sheet = book->Sheet(name);
        if (!sheet)
            continue;
        // What the imports rely on: rows as wide as the captions, one type per cell.
        if (sheet->rows.size() != sheet->types.size() || sheet->rows.size() != sheet->sheetRows.size())
            std::abort();
        for (qsizetype r = 0; r < sheet->rows.size(); ++r)
            if (sheet->rows.at(r).size() != sheet->columns.size() || sheet->types.at(r).size() != sheet->columns.size())
                std::abort();
        for (int c = 0; c < sheet->columns.size(); ++c)
            sheet->ColumnType(c);
    }
    return 0;
}
