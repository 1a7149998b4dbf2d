// glib's headers come first: they use names that Qt's headers would otherwise turn into macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include "olestream.h"

#include <mutex>

namespace {

template <typename T>
struct TGObject {
    explicit TGObject(T* p) : ptr(p) {}
    ~TGObject()
    {
        if (ptr)
            g_object_unref(ptr);
    }
    TGObject(const TGObject&) = delete;
    TGObject& operator=(const TGObject&) = delete;
    T* ptr;
};

class TQuietLog {
public:
    TQuietLog()
    {
        for (int i = 0; i < 2; ++i)
            m_ids[i] = g_log_set_handler(Domains[i], GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                                         [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    }
    ~TQuietLog()
    {
        for (int i = 0; i < 2; ++i)
            g_log_remove_handler(Domains[i], m_ids[i]);
    }
    TQuietLog(const TQuietLog&) = delete;
    TQuietLog& operator=(const TQuietLog&) = delete;

private:
    static constexpr const char* Domains[2] = {nullptr, "libgsf:msole"};
    guint m_ids[2] = {};
};

// Compound-file names are compared without regard to case, and writers spell the workbook's
// stream "WORKBOOK" or "WorkBook" as readily as Excel's "Workbook". The exact spelling is taken
// first, so a file naming two streams alike reads as it always has.
GsfInput* ChildIgnoringCase(GsfInfile* dir, const char* name)
{
    if (GsfInput* exact = gsf_infile_child_by_name(dir, name))
        return exact;
    const QString wanted = QString::fromUtf8(name);
    const int count = gsf_infile_num_children(dir);
    for (int i = 0; i < count; ++i) {
        const char* child = gsf_infile_name_by_index(dir, i);
        if (child && wanted.compare(QString::fromUtf8(child), Qt::CaseInsensitive) == 0)
            return gsf_infile_child_by_index(dir, i);
    }
    return nullptr;
}

} // namespace

TOleStatus ReadOleStream(const QByteArray& file, const char* name, qsizetype maxSize, QByteArray& out)
{
    static std::once_flag init;
    std::call_once(init, [] { gsf_init(); });
    // A damaged file is reported to the user by the import; the container's own complaints about
    // it (some without a log domain) would only fill the console while it is read.
    const TQuietLog quiet;
    out.clear();
    TGObject<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()),
                                                  gsf_off_t(file.size()), FALSE));
    if (!input.ptr)
        return TOleStatus::NotCompound;
    TGObject<GsfInfile> ole(gsf_infile_msole_new(input.ptr, nullptr));
    if (!ole.ptr)
        return TOleStatus::NotCompound;
    TGObject<GsfInput> stream(ChildIgnoringCase(ole.ptr, name));
    if (!stream.ptr)
        return TOleStatus::NoStream;
    const gsf_off_t size = gsf_input_size(stream.ptr);
    if (size < 0 || size > maxSize)
        return TOleStatus::TooLarge;
    // The container does not compress: a stream claiming more than the file holds is damaged,
    // and is not given the memory it claims.
    if (size > file.size())
        return TOleStatus::NotCompound;
    out.resize(qsizetype(size));
    if (size > 0 && !gsf_input_read(stream.ptr, size_t(size), reinterpret_cast<guint8*>(out.data()))) {
        out.clear();
        return TOleStatus::NotCompound;
    }
    return TOleStatus::Ok;
}
