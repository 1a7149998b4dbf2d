// Any bytes as an RTF file to import or paste: read them, lay out what the reader lets through,
// and write it back out. A crash, a hang or a runaway allocation here is one the user would meet
// when opening a file from outside.
// rtf.dict beside this file helps libFuzzer along. The shapes the reader bounds (table cells on the
// grid, font and colour tables, pictures beyond Qt's allocation limit) fit in 128 KB. The largest
// table taken lays out in about a second, and is laid out and read twice here: several seconds
// under AddressSanitizer, so the timeout leaves room:
//   build-fuzz/fuzz/rtf/fuzz_rtf -dict=fuzz/rtf/rtf.dict -max_len=131072 -timeout=30 -rss_limit_mb=2048 corpus/ tests/data/rtf/
// Fontconfig and FreeType keep their caches to the end of the program, which LeakSanitizer takes
// for leaks when a run with -runs=N ends: ASAN_OPTIONS=detect_leaks=0 for such runs.

#include "rtfreader.h"
#include "rtfwriter.h"

#include "../layoutapp.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    return StartLayoutApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    if (!Rtf::Read(bytes, doc)) {
        if (!doc.isEmpty())
            std::abort();   // a refused file must leave nothing behind
        return 0;
    }
    doc.setTextWidth(800);
    doc.documentLayout()->documentSize();
    // What was read can be written, and what we write we read again. Saving checks the written
    // file first: that check must agree with the reader, and only the file's size (pictures are
    // written as PNG, which may take more room than the picture read) may make it refuse.
    const QByteArray written = Rtf::Write(doc);
    QString why;
    const bool saved = Rtf::Check(written, &why);
    QTextDocument again;
    if (Rtf::Read(written, again) != saved)
        std::abort();
    if (!saved && why != QLatin1String("file too large"))
        std::abort();
    return 0;
}
