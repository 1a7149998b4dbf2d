// Any bytes as a document file: read them, and what the reader lets through is laid out the way
// the display lays it out. A crash, a hang or a leak here is one the room would see.
// html.dict beside this file helps libFuzzer along (-dict=fuzz/richdoc/html.dict).

#include "richdoc.h"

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
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Mutated archives mostly fail their checksums; anything that is not an archive is taken as
    // the HTML of a document instead, so the checks before layout get their share.
    if (!bytes.startsWith("PK\x03\x04")) {
        RichDoc wrapped;
        wrapped.html = QString::fromUtf8(bytes);
        wrapped.images.insert(QStringLiteral("images/a.png"), QByteArray("not a picture"));
        bytes = RichDocIO::Write(wrapped);
    }
    RichDoc doc;
    const RichDocStatus status = RichDocIO::Read(bytes, doc);
    if (status != RichDocStatus::Ok) {
        if (!doc.isEmpty())
            std::abort();   // a refused document must come back empty
        return 0;
    }
    QTextDocument shown;
    RichDocIO::ToTextDocument(doc, shown);
    shown.setTextWidth(800);
    shown.documentLayout()->documentSize();
    // What was read is written back and read again unchanged.
    RichDoc again;
    if (RichDocIO::Read(RichDocIO::Write(doc), again) != RichDocStatus::Ok || again.html != doc.html
        || again.images != doc.images || again.background != doc.background)
        std::abort();
    return 0;
}
