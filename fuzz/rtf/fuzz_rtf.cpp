// Any bytes as an RTF file to import or paste: read them, lay out what the reader lets through,
// and write it back out. A crash, a hang or a runaway allocation here is one the user would meet
// when opening a file from outside.
// rtf.dict beside this file helps libFuzzer along (-dict=fuzz/rtf/rtf.dict).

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
    // What was read can be written, and what we write we read again.
    QTextDocument again;
    if (!Rtf::Read(Rtf::Write(doc), again))
        std::abort();
    return 0;
}
