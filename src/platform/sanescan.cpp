/*
 * Turns SANE scanner frames into QImage pictures and runs every SANE call on one shared background
 * thread. TSaneScanner is the window-side object; it forwards each request to its own TSaneWorker,
 * which was moved to that thread. Short calls block until the worker answers. A scan is queued and
 * then advanced one read at a time through queued step calls, so blocking calls from the window
 * can run between reads. Each frame is checked against a byte limit and collected in a
 * TImageAssembler until a picture is complete. The result comes back through the finished signal,
 * tagged with a generation number so that results of a closed or older scan are dropped.
 */
#include "sanescan.h"

#include <QGlobalStatic>
#include <QPointer>
#include <QThread>
#include <QtDebug>

#include <sane/sane.h>

#include <cstring>

namespace Sane {

// Gives "vendor model (name)" when vendor or model is known, otherwise the bare device name.
QString TDevice::Label() const
{
    QString label = (vendor + u' ' + model).trimmed();
    if (label.isEmpty())
        return name;
    return label + QStringLiteral(" (") + name + u')';
}

// Maps a SANE status to one of four outcomes. Good and end-of-file both count as Done, because a
// read ends with end-of-file.
TOutcome OutcomeOf(int saneStatus)
{
    switch (saneStatus) {
    case SANE_STATUS_GOOD:
    case SANE_STATUS_EOF:
        return TOutcome::Done;
    case SANE_STATUS_CANCELLED:
        return TOutcome::Cancelled;
    case SANE_STATUS_IO_ERROR:
    case SANE_STATUS_JAMMED:
    case SANE_STATUS_NO_DOCS:
    case SANE_STATUS_COVER_OPEN:
    case SANE_STATUS_NO_MEM:
    case SANE_STATUS_DEVICE_BUSY:
    case SANE_STATUS_ACCESS_DENIED:
        return TOutcome::Failed;
    default:
        return TOutcome::Other;
    }
}

QString OutcomeText(TOutcome outcome)
{
    switch (outcome) {
    case TOutcome::Done: return {};
    case TOutcome::Cancelled: return MsgCancelled;
    case TOutcome::Failed: return MsgFailed;
    case TOutcome::Other: break;
    }
    return MsgOther;
}

namespace {

// RGB frames interleave three samples per pixel; grey and the single red, green and blue frames
// hold one.
int ChannelsOf(int format)
{
    return format == SANE_FRAME_RGB ? 3 : 1;
}

// Bits per line rounded up to whole bytes: 100 RGB pixels of 8 bits need (2400 + 7) / 8 = 300
// bytes, and 10 one-bit grey pixels need 17 / 8 = 2.
qint64 BytesNeeded(const TFrameInfo& f)
{
    return (qint64(f.pixelsPerLine) * ChannelsOf(f.format) * f.depth + 7) / 8;
}

// Sample `i` of a line (of `depth` bits) scaled to 16 bits. A one-bit grey sample of 1 is black.
inline quint16 Sample(const uchar* line, qint64 i, int depth, bool invertBits)
{
    // Sixteen-bit samples are copied in the machine's byte order, and memcpy avoids an unaligned
    // read.
    if (depth == 16) {
        quint16 v;
        std::memcpy(&v, line + 2 * i, 2);
        return v;
    }
    // Multiplying by 257 spreads 0…255 over 0…65535, for example 255 → 65535 and 128 → 32896, and
    // taking the high byte later gives back 128.
    if (depth == 8)
        return quint16(line[i] * 257);
    // Bits run from the high end of each byte: sample 10 is bit 7 − 2 = 5 of byte 1.
    const bool set = (line[i >> 3] >> (7 - (i & 7))) & 1;
    return (set != invertBits) ? 65535 : 0;
}

} // namespace

// Returns an empty string when the frame can be taken, otherwise a short reason. `maxBytes` is the
// budget left for the current page.
QString CheckFrame(const TFrameInfo& f, qint64 maxBytes)
{
    switch (f.format) {
    case SANE_FRAME_GRAY:
    case SANE_FRAME_RGB:
    case SANE_FRAME_RED:
    case SANE_FRAME_GREEN:
    case SANE_FRAME_BLUE:
        break;
    default:
        return QStringLiteral("frame format %1 is no picture").arg(f.format);
    }
    if (f.depth != 1 && f.depth != 8 && f.depth != 16)
        return QStringLiteral("depth %1").arg(f.depth);
    // Per the SANE standard, a line count of -1 means the count is unknown until the data ends, so
    // only 0 and values below -1 are refused.
    if (f.pixelsPerLine <= 0 || f.lines == 0 || f.lines < -1)
        return QStringLiteral("%1 pixels by %2 lines").arg(f.pixelsPerLine).arg(f.lines);
    if (f.bytesPerLine < BytesNeeded(f))
        return QStringLiteral("%1 bytes per line for %2 pixels of %3 bits in %4 channels")
            .arg(f.bytesPerLine).arg(f.pixelsPerLine).arg(f.depth).arg(ChannelsOf(f.format));
    // With an unknown line count only one line is checked here; step checks the running total
    // against the limit while reading.
    if (qint64(f.bytesPerLine) > maxBytes || (f.lines > 0 && qint64(f.bytesPerLine) * f.lines > maxBytes))
        return QStringLiteral("picture larger than %1 bytes").arg(maxBytes);
    return {};
}

// Cuts the data to whole lines. For example, 1000 bytes at 300 bytes per line make 3 lines, and
// the last 100 bytes are dropped. An announced line count caps the number further.
bool TImageAssembler::Add(const TFrameInfo& frame, const QByteArray& data, QString* error)
{
    // qMax keeps a zero bytes-per-line value from dividing by zero.
    Plane p{frame, data, int(data.size() / qMax(1, frame.bytesPerLine))};
    if (frame.lines > 0)
        p.lines = qMin(p.lines, frame.lines);
    if (p.lines <= 0) {
        *error = QStringLiteral("no whole line in %1 bytes").arg(data.size());
        return false;
    }
    const bool single = frame.format == SANE_FRAME_GRAY || frame.format == SANE_FRAME_RGB;
    // A grey or RGB frame must be the only one, and a page holds at most three separate colour
    // frames.
    if ((single && !m_planes.isEmpty()) || m_planes.size() >= 3) {
        *error = QStringLiteral("frame %1 after %2 frames").arg(frame.format).arg(m_planes.size());
        return false;
    }
    for (const Plane& other : std::as_const(m_planes)) {
        // Each colour frame must be a new colour and share width and depth with the frames before
        // it, so that the three can be combined pixel by pixel.
        if (other.info.format == frame.format || other.info.format == SANE_FRAME_GRAY
            || other.info.format == SANE_FRAME_RGB || other.info.pixelsPerLine != frame.pixelsPerLine
            || other.info.depth != frame.depth) {
            *error = QStringLiteral("frame %1 does not match the frames before it").arg(frame.format);
            return false;
        }
    }
    m_planes.append(p);
    return true;
}

bool TImageAssembler::Complete() const
{
    // One frame is a whole picture only when it is grey or RGB. Add lets three frames in only when
    // they are distinct red, green and blue frames.
    if (m_planes.size() == 1)
        return m_planes.first().info.format == SANE_FRAME_GRAY || m_planes.first().info.format == SANE_FRAME_RGB;
    return m_planes.size() == 3;
}

QImage TImageAssembler::Image() const
{
    if (!Complete())
        return {};
    const int width = m_planes.first().info.pixelsPerLine;
    const int depth = m_planes.first().info.depth;
    // Frames of one picture may end with different line counts; the shortest one sets the height.
    int height = m_planes.first().lines;
    for (const Plane& p : m_planes)
        height = qMin(height, p.lines);
    const bool deep = depth == 16;
    const int format = m_planes.first().info.format;

    if (format == SANE_FRAME_GRAY) {
        const Plane& p = m_planes.first();
        QImage img(width, height, deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8);
        if (img.isNull())
            return {};
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const uchar*>(p.data.constData()) + qint64(y) * p.info.bytesPerLine;
            uchar* out = img.scanLine(y);
            for (int x = 0; x < width; ++x) {
                // Only one-bit grey is inverted, because in SANE a set bit there means black.
                const quint16 v = Sample(line, x, depth, depth == 1);
                if (deep)
                    reinterpret_cast<quint16*>(out)[x] = v;
                else
                    out[x] = uchar(v >> 8);
            }
        }
        return img;
    }

    // Colour: one RGB frame, or a red, a green and a blue one in any order.
    const Plane* planes[3] = {nullptr, nullptr, nullptr};
    if (format == SANE_FRAME_RGB) {
        planes[0] = planes[1] = planes[2] = &m_planes.first();
    } else {
        for (const Plane& p : m_planes)
            planes[p.info.format - SANE_FRAME_RED] = &p;
        if (!planes[0] || !planes[1] || !planes[2])
            return {};
    }
    // In an RGB frame, sample c of pixel x sits at 3x + c; in a single-colour frame it sits at x.
    const bool interleaved = format == SANE_FRAME_RGB;
    // The 16-bit target has four 16-bit channels per pixel and the 8-bit one has three bytes,
    // which sets the strides of 4 and 3 below.
    QImage img(width, height, deep ? QImage::Format_RGBX64 : QImage::Format_RGB888);
    if (img.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        uchar* out = img.scanLine(y);
        for (int c = 0; c < 3; ++c) {
            const Plane& p = *planes[c];
            const auto* line = reinterpret_cast<const uchar*>(p.data.constData()) + qint64(y) * p.info.bytesPerLine;
            for (int x = 0; x < width; ++x) {
                const quint16 v = Sample(line, interleaved ? qint64(x) * 3 + c : x, depth, false);
                if (deep)
                    reinterpret_cast<quint16*>(out)[x * 4 + c] = v;
                else
                    out[x * 3 + c] = uchar(v >> 8);
            }
        }
        // Fills the unused fourth channel of RGBX64 with its full value.
        if (deep)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<quint16*>(out)[x * 4 + 3] = 65535;
    }
    return img;
}

} // namespace Sane

// ---------------------------------------------------------------------------------------------
// The scanner thread

namespace {

// Started once, on first use, and shared by every scanner object; the destructor stops its event
// loop and waits for it at program exit.
class TScanThread : public QThread {
public:
    TScanThread()
    {
        setObjectName(QStringLiteral("scanner"));
        start();
    }
    ~TScanThread() override
    {
        quit();
        wait();
    }
};

Q_GLOBAL_STATIC(TScanThread, g_scanThread)

// Windows that use SANE at the moment; sane_init and sane_exit follow it. Scanner thread only.
int g_saneUsers = 0;

// sane_strstatus gives a fixed text for each status, read as Latin-1.
QString StatusText(SANE_Status s)
{
    return QString::fromLatin1(sane_strstatus(s));
}

// Each step reads at most 64 KiB before giving the event loop a turn.
constexpr int ReadChunk = 64 * 1024;

} // namespace

class TSaneWorker : public QObject {
    Q_OBJECT
public:
    ~TSaneWorker() override
    {
        closeDevice();
        release();
    }

    // Counts this worker once as a SANE user; sane_init runs only when no other worker holds SANE.
    // A second call returns true without counting again.
    bool acquire(QString* error)
    {
        if (m_inited)
            return true;
        if (g_saneUsers == 0) {
            SANE_Int version = 0;
            const SANE_Status s = sane_init(&version, nullptr);
            if (s != SANE_STATUS_GOOD) {
                *error = StatusText(s);
                return false;
            }
        }
        ++g_saneUsers;
        m_inited = true;
        return true;
    }

    // Undoes one acquire; the last user calls sane_exit.
    void release()
    {
        if (!m_inited)
            return;
        m_inited = false;
        if (--g_saneUsers == 0)
            sane_exit();
    }

    // A running scan is finished as Cancelled before its handle is closed, so that a result is
    // still emitted.
    void closeDevice()
    {
        if (m_scanning)
            finish(Sane::TOutcome::Cancelled, QStringLiteral("closed"));
        if (m_handle) {
            sane_close(m_handle);
            m_handle = nullptr;
        }
    }

    Result<QList<Sane::TDevice>> devices(bool localOnly)
    {
        QString error;
        if (!acquire(&error))
            return Fail(error);
        const SANE_Device** list = nullptr;
        const SANE_Status s = sane_get_devices(&list, localOnly ? SANE_TRUE : SANE_FALSE);
        if (s != SANE_STATUS_GOOD)
            return Fail(StatusText(s));
        QList<Sane::TDevice> out;
        // SANE ends the device list with a null entry.
        for (int i = 0; list && list[i]; ++i)
            out.append({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                        QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)});
        return out;
    }

    Status open(const QString& device)
    {
        // Closing first means one worker holds at most one open device.
        closeDevice();
        QString error;
        if (!acquire(&error))
            return Fail(error);
        SANE_Handle h = nullptr;
        const SANE_Status s = sane_open(device.toUtf8().constData(), &h);
        if (s != SANE_STATUS_GOOD)
            return Fail(StatusText(s));
        m_handle = h;
        return {};
    }

    QList<Sane::TOption> options()
    {
        QList<Sane::TOption> out;
        if (!m_handle)
            return out;
        // Option 0 in SANE holds the option count, so descriptors are read from 1 until SANE
        // returns none.
        for (int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
            if (!d)
                break;
            Sane::TOption o;
            o.index = i;
            o.name = QString::fromUtf8(d->name ? d->name : "");
            o.title = QString::fromUtf8(d->title ? d->title : "");
            o.unit = d->unit;
            o.active = SANE_OPTION_IS_ACTIVE(d->cap);
            o.settable = SANE_OPTION_IS_SETTABLE(d->cap);
            switch (d->type) {
            case SANE_TYPE_BOOL: o.kind = Sane::TOption::Kind::Bool; break;
            case SANE_TYPE_INT: o.kind = Sane::TOption::Kind::Int; break;
            case SANE_TYPE_FIXED: o.kind = Sane::TOption::Kind::Fixed; break;
            case SANE_TYPE_STRING: o.kind = Sane::TOption::Kind::String; break;
            case SANE_TYPE_BUTTON: o.kind = Sane::TOption::Kind::Button; break;
            default: o.kind = Sane::TOption::Kind::Group; break;
            }
            const bool fixed = d->type == SANE_TYPE_FIXED;
            auto number = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
            if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
                for (int k = 0; d->constraint.string_list[k]; ++k)
                    o.strings.append(QString::fromUtf8(d->constraint.string_list[k]));
            } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                // In a SANE word list the first word is the count, so a list [3, 100, 200, 300]
                // yields three numbers.
                for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                    o.numbers.append(number(d->constraint.word_list[k]));
            } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
                o.range = true;
                o.min = number(d->constraint.range->min);
                o.max = number(d->constraint.range->max);
                o.step = number(d->constraint.range->quant);
            }
            // Only strings and options of exactly one word are read; array options keep an empty
            // value.
            const bool oneValue = d->type == SANE_TYPE_STRING || d->size == SANE_Int(sizeof(SANE_Word));
            if (o.active && oneValue && d->type != SANE_TYPE_BUTTON && d->type != SANE_TYPE_GROUP && d->size > 0) {
                // One extra zero byte keeps a string value terminated even when it fills the whole
                // size.
                QByteArray buffer(d->size + 1, '\0');
                if (sane_control_option(m_handle, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr)
                    == SANE_STATUS_GOOD) {
                    SANE_Word w = 0;
                    std::memcpy(&w, buffer.constData(), sizeof w);
                    if (d->type == SANE_TYPE_STRING)
                        o.value = QString::fromUtf8(buffer.constData());
                    else if (d->type == SANE_TYPE_BOOL)
                        o.value = w != SANE_FALSE;
                    else
                        o.value = number(w);
                }
            }
            out.append(o);
        }
        return out;
    }

    Status setOption(const QString& name, const QVariant& value)
    {
        if (!m_handle)
            return Fail(QStringLiteral("no device open"));
        const QByteArray wanted = name.toUtf8();
        // Finds the option by name on every call, so an index is never carried over from an
        // earlier options() listing.
        for (int i = 1;; ++i) {
            const SANE_Option_Descriptor* d = sane_get_option_descriptor(m_handle, i);
            if (!d)
                return Fail(QStringLiteral("no option ") + name);
            if (!d->name || wanted != d->name)
                continue;
            QByteArray buffer(qMax<int>(d->size, sizeof(SANE_Word)) + 1, '\0');
            SANE_Word w = 0;
            switch (d->type) {
            case SANE_TYPE_BOOL: w = value.toBool() ? SANE_TRUE : SANE_FALSE; break;
            case SANE_TYPE_INT: w = SANE_Word(qRound(value.toDouble())); break;
            case SANE_TYPE_FIXED: w = SANE_FIX(value.toDouble()); break;
            case SANE_TYPE_STRING: {
                const QByteArray text = value.toString().toUtf8();
                // The option size includes the terminating zero: with a size of 16, up to 15 bytes
                // fit.
                if (text.size() >= d->size)
                    return Fail(QStringLiteral("value too long for ") + name);
                std::memcpy(buffer.data(), text.constData(), size_t(text.size()));
                break;
            }
            default:
                return Fail(QStringLiteral("option %1 takes no value").arg(name));
            }
            if (d->type != SANE_TYPE_STRING)
                std::memcpy(buffer.data(), &w, sizeof w);
            const SANE_Status s = sane_control_option(m_handle, i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
            if (s != SANE_STATUS_GOOD)
                return Fail(name + QStringLiteral(": ") + StatusText(s));
            return {};
        }
    }

    // A document feeder keeps delivering pages until it runs out; the source option tells.
    bool feederSource()
    {
        // Reads every option just to find "source", which costs one value query per option for
        // each scan.
        for (const Sane::TOption& o : options())
            if (o.name == QLatin1String("source") && o.value.typeId() == QMetaType::QString) {
                const QString v = o.value.toString();
                return v.contains(QLatin1String("ADF"), Qt::CaseInsensitive)
                       || v.contains(QLatin1String("feeder"), Qt::CaseInsensitive)
                       || v.contains(QLatin1String("automatic"), Qt::CaseInsensitive);
            }
        return false;
    }

    // Called through a queued call, so Scan returns at once. Counters, the partial page and the
    // last picture are reset for the new generation before the first frame starts.
    void startScan(int generation, qint64 maxBytes)
    {
        m_generation = generation;
        m_maxBytes = maxBytes;
        m_pages = 0;
        m_lastPage = QImage();
        m_page = Sane::TImageAssembler();
        m_total = 0;
        m_scanning = true;
        m_feeder = feederSource();
        if (startFrame())
            post();
    }

    std::atomic<bool> m_cancel{false};

Q_SIGNALS:
    void finished(const Sane::TScanResult& result, int generation);

private:
    void post()
    {
        // Queued rather than a loop, so that blocking calls and the cancel flag are seen between
        // reads.
        QMetaObject::invokeMethod(this, &TSaneWorker::step, Qt::QueuedConnection);
    }

    bool startFrame()
    {
        const SANE_Status s = sane_start(m_handle);
        // A failed start after a cancel request counts as Cancelled, whatever status the device
        // gave.
        if (s != SANE_STATUS_GOOD && m_cancel.load()) {
            finish(Sane::TOutcome::Cancelled, QStringLiteral("cancelled: ") + StatusText(s));
            return false;
        }
        if (s != SANE_STATUS_GOOD) {
            // The feeder ran out after at least one page: the last page is the picture.
            if (s == SANE_STATUS_NO_DOCS && m_pages > 0)
                finish(Sane::TOutcome::Done, QString());
            else
                finish(Sane::OutcomeOf(s), QStringLiteral("sane_start: ") + StatusText(s));
            return false;
        }
        SANE_Parameters p;
        const SANE_Status ps = sane_get_parameters(m_handle, &p);
        if (ps != SANE_STATUS_GOOD) {
            finish(Sane::OutcomeOf(ps), QStringLiteral("sane_get_parameters: ") + StatusText(ps));
            return false;
        }
        m_frame = {int(p.format), p.last_frame != SANE_FALSE, p.bytes_per_line, p.pixels_per_line, p.lines, p.depth};
        // Frames of one page share the byte budget: m_total holds what earlier frames of this page
        // have read.
        const QString bad = Sane::CheckFrame(m_frame, m_maxBytes - m_total);
        if (!bad.isEmpty()) {
            finish(Sane::TOutcome::Failed, bad);
            return false;
        }
        m_data.clear();
        if (m_frame.lines > 0)
            m_data.reserve(qint64(m_frame.bytesPerLine) * m_frame.lines);
        return true;
    }

    void step()
    {
        if (!m_scanning || !m_handle)
            return;
        if (m_cancel.load()) {
            finish(Sane::TOutcome::Cancelled, QStringLiteral("cancelled"));
            return;
        }
        const qsizetype had = m_data.size();
        // Grows the buffer by a chunk for SANE to write into, then shrinks it to what was actually
        // read; a failed read adds nothing.
        m_data.resize(had + ReadChunk);
        SANE_Int len = 0;
        const SANE_Status s =
            sane_read(m_handle, reinterpret_cast<SANE_Byte*>(m_data.data() + had), ReadChunk, &len);
        m_data.resize(had + (s == SANE_STATUS_GOOD ? len : 0));
        // A device cancelled from the window's thread may end the page with any status (some
        // report the end of the data); the user's cancel is what happened.
        if (s != SANE_STATUS_GOOD && m_cancel.load()) {
            finish(Sane::TOutcome::Cancelled, QStringLiteral("cancelled: ") + StatusText(s));
            return;
        }
        // Every good read, even an empty one, queues the next step rather than finishing.
        if (s == SANE_STATUS_GOOD) {
            m_total += len;
            if (m_total > m_maxBytes) {
                finish(Sane::TOutcome::Failed, QStringLiteral("picture larger than %1 bytes").arg(m_maxBytes));
                return;
            }
            post();
            return;
        }
        if (s != SANE_STATUS_EOF) {
            finish(Sane::OutcomeOf(s), QStringLiteral("sane_read: ") + StatusText(s));
            return;
        }
        QString error;
        if (!m_page.Add(m_frame, m_data, &error)) {
            finish(Sane::TOutcome::Failed, error);
            return;
        }
        m_data.clear();
        // A frame that is not the last leads to the next frame of the same page; a last frame must
        // complete the picture.
        if (!m_frame.lastFrame || !m_page.Complete()) {
            if (m_frame.lastFrame) {
                finish(Sane::TOutcome::Failed, QStringLiteral("the last frame left the picture incomplete"));
                return;
            }
            if (startFrame())
                post();
            return;
        }
        // Only the latest page is kept: with a feeder, each new page replaces the one before.
        m_lastPage = m_page.Image();
        m_page = Sane::TImageAssembler();
        if (m_lastPage.isNull()) {
            finish(Sane::TOutcome::Failed, QStringLiteral("no picture could be made"));
            return;
        }
        ++m_pages;
        if (!m_feeder) {
            finish(Sane::TOutcome::Done, QString());
            return;
        }
        // With a feeder, each page gets the full byte budget again, and the next start ends the
        // batch when no paper is left.
        m_total = 0;
        if (startFrame())
            post();
    }

    // Runs at most once per scan because m_scanning is cleared first. sane_cancel ends the
    // device's scan before the result is emitted, and the picture is sent only on Done.
    void finish(Sane::TOutcome outcome, const QString& detail)
    {
        if (!m_scanning)
            return;
        m_scanning = false;
        if (m_handle)
            sane_cancel(m_handle);
        Sane::TScanResult r;
        r.outcome = outcome;
        r.pages = m_pages;
        r.detail = detail;
        if (outcome == Sane::TOutcome::Done)
            r.image = m_lastPage;
        m_lastPage = QImage();
        m_data = QByteArray();
        Q_EMIT finished(r, m_generation);
    }

    SANE_Handle m_handle = nullptr;
    bool m_inited = false;
    bool m_scanning = false;
    bool m_feeder = false;
    // Copied into each finished signal, so the window can tell which Scan a result belongs to.
    int m_generation = 0;
    int m_pages = 0;
    qint64 m_maxBytes = Sane::DefaultMaxScanBytes;
    // Bytes read so far for the current page, checked against m_maxBytes.
    qint64 m_total = 0;
    Sane::TFrameInfo m_frame;
    QByteArray m_data;
    Sane::TImageAssembler m_page;
    QImage m_lastPage;
};

namespace {

// Runs `fn` on the scanner thread and waits for it.
template <class F>
void OnScanThread(TSaneWorker* worker, F fn)
{
    // Runs directly when already on the scanner thread, since a blocking queued call to one's own
    // thread would wait forever.
    if (QThread::currentThread() == worker->thread())
        fn();
    else
        QMetaObject::invokeMethod(worker, fn, Qt::BlockingQueuedConnection);
}

// Counts scans across all scanner objects, so every scan gets its own number.
int g_generation = 0;

} // namespace

TSaneScanner::TSaneScanner(QObject* parent) : QObject(parent)
{
    // The result is passed through a queued signal across threads, which needs the type
    // registered.
    qRegisterMetaType<Sane::TScanResult>();
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    m_worker = new TSaneWorker;
    m_worker->moveToThread(g_scanThread());
    connect(m_worker, &TSaneWorker::finished, this, [this](const Sane::TScanResult& r, int generation) {
        // A scan stopped by Close has been reported already.
        if (generation != m_generation || !m_busy)
            return;
        m_busy = false;
        Q_EMIT scanFinished(r);
    });
}

TSaneScanner::~TSaneScanner()
{
    // Close releases SANE on the scanner thread, and the worker is then deleted there too, because
    // it lives on that thread.
    Close();
    TSaneWorker* worker = m_worker;
    m_worker = nullptr;
    OnScanThread(worker, [worker] { delete worker; });
}

Result<QList<Sane::TDevice>> TSaneScanner::Devices(bool localOnly)
{
    // Starts as a failure and is replaced by the worker's answer. The captured references stay
    // valid because OnScanThread waits.
    Result<QList<Sane::TDevice>> out = Fail(QString());
    TSaneWorker* w = m_worker;
    OnScanThread(w, [&] { out = w->devices(localOnly); });
    return out;
}

Status TSaneScanner::Open(const QString& device)
{
    if (m_busy)
        Close();
    Status out;
    TSaneWorker* w = m_worker;
    OnScanThread(w, [&] { out = w->open(device); });
    // Scan refuses to start unless the last Open succeeded.
    m_open = out.ok();
    return out;
}

QList<Sane::TOption> TSaneScanner::Options()
{
    QList<Sane::TOption> out;
    TSaneWorker* w = m_worker;
    OnScanThread(w, [&] { out = w->options(); });
    return out;
}

Status TSaneScanner::SetOption(const QString& name, const QVariant& value)
{
    if (m_busy)
        return Fail(QStringLiteral("a scan is running"));
    Status out;
    TSaneWorker* w = m_worker;
    OnScanThread(w, [&] { out = w->setOption(name, value); });
    return out;
}

bool TSaneScanner::Scan()
{
    if (m_busy || !m_open)
        return false;
    m_busy = true;
    // The new number makes the finished handler ignore any result of an earlier scan still queued.
    m_generation = ++g_generation;
    // Cleared here rather than in startScan, so that a Cancel made right after Scan is not lost.
    m_worker->m_cancel.store(false);
    const int generation = m_generation;
    const qint64 maxBytes = m_maxBytes;
    TSaneWorker* w = m_worker;
    QMetaObject::invokeMethod(w, [w, generation, maxBytes] { w->startScan(generation, maxBytes); },
                              Qt::QueuedConnection);
    return true;
}

void TSaneScanner::Cancel()
{
    if (!m_busy)
        return;
    // Seen by the scanner thread before its next read. SANE would allow sane_cancel from here,
    // but backends that read through a helper thread do not all survive it.
    m_worker->m_cancel.store(true);
}

void TSaneScanner::Close()
{
    if (!m_worker)
        return;
    Cancel();
    // Cleared before the worker finishes the scan, so the Cancelled result that closeDevice emits
    // is dropped by the finished handler and scanFinished is not emitted.
    m_busy = false;
    TSaneWorker* w = m_worker;
    // Waits until the device is closed and this worker's SANE use is released, so a following Open
    // starts from a closed device.
    OnScanThread(w, [w] {
        w->closeDevice();
        w->release();
    });
    m_open = false;
}

#include "sanescan.moc"
