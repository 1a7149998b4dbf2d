#include "gridprintjob.h"

#include "chunkedwork.h"

#include <QMutexLocker>
#include <QThread>
#include <algorithm>

namespace {

// Rows measured between two looks at the lock: small enough that the window's painting waits
// for no more than a few milliseconds, large enough that the lock costs nothing.
constexpr int kBatchRows = 256;

// Rows whose texts one thread makes at a time.
constexpr int kTextChunk = 2048;

} // namespace

GridPrintData GridPrintSnapshot::texts(const std::atomic_bool* stop) const
{
    GridPrintData d = frame;
    const int count = int(columns.size());
    const int chunks = int((order.size() + kTextChunk - 1) / kTextChunk);
    QList<QList<QStringList>> made(chunks);
    RunChunked(chunks, [&](int chunk) {
        if (stop && *stop)
            return;
        // A model of its own over the same rows on each thread: the texts as the grid shows
        // them (every column's display format).
        DataGridModel model;
        model.setColumns(columns);
        model.setRows(rows);
        const qsizetype first = qsizetype(chunk) * kTextChunk;
        const qsizetype end = std::min<qsizetype>(order.size(), first + kTextChunk);
        QList<QStringList>& out = made[chunk];
        out.reserve(end - first);
        for (qsizetype i = first; i < end; ++i) {
            const int source = order.at(i);
            QStringList cells;
            cells.reserve(count);
            for (int c = 0; c < count; ++c) {
                // A code column shows its text, and a code without one prints as it is stored.
                if (columns.at(c).isCodeColumn()) {
                    bool found = false;
                    const QVariant code = model.value(source, c);
                    const QString coded = model.codeText(c, code, &found);
                    cells.append(found ? coded : DataGridValueText(code));
                } else {
                    cells.append(model.displayText(source, c));
                }
            }
            out.append(std::move(cells));
        }
    });
    d.rows.reserve(order.size());
    for (QList<QStringList>& part : made) {
        for (QStringList& row : part)
            d.rows.append(std::move(row));
        part = {};
    }
    return d;
}

GridPrintJob::GridPrintJob(Texts texts, int rows, const QSizeF& paperMm, GridOrientation orientation, QObject* parent)
    : QObject(parent), m_texts(std::move(texts)), m_paperMm(paperMm), m_orientation(orientation)
{
    start(rows);
}

GridPrintJob::GridPrintJob(std::shared_ptr<const GridPrintData> data, const QSizeF& paperMm,
                           GridOrientation orientation, QObject* parent)
    : QObject(parent), m_paperMm(paperMm), m_orientation(orientation)
{
    m_data = data ? std::move(data) : std::make_shared<const GridPrintData>();
    start(m_data->dataRowCount());
}

GridPrintJob::~GridPrintJob()
{
    m_stop = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void GridPrintJob::start(int rows)
{
    if (rows <= AtOnceRows) {
        run();
        return;
    }
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("GridPrintJob"));
    m_thread->start();
}

void GridPrintJob::run()
{
    std::shared_ptr<const GridPrintData> data;
    {
        QMutexLocker lock(&m_lock);
        data = m_data;
    }
    if (!data) {
        data = std::make_shared<const GridPrintData>(m_texts(m_stop));
        if (m_stop)
            return;
    }
    GridPrintLayout layout = GridPrintLayout::Geometry(data, m_paperMm, m_orientation);
    const int rows = data->dataRowCount();
    {
        QMutexLocker lock(&m_lock);
        m_data = data;
        m_layout = std::move(layout);
        m_started = true;
    }
    // Only this thread changes the layout, and what measureRows reads (the data and the
    // columns) no longer changes: the rows are measured without the lock, and only their
    // going onto pages waits for a window that is painting.
    for (int next = 0; next <= rows && !m_stop;) {
        const GridPrintLayout::RowBatch batch = m_layout.measureRows(next, kBatchRows);
        next += kBatchRows;
        bool done = false;
        {
            QMutexLocker lock(&m_lock);
            m_layout.appendRows(batch);
            done = m_layout.complete();
        }
        tell();
        if (done)
            break;
    }
}

void GridPrintJob::tell()
{
    // One notice on its way at a time: the window reads how far the layout got when it comes.
    if (m_told.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_told = false;
            Q_EMIT pagesAdded();
        },
        Qt::QueuedConnection);
}

int GridPrintJob::pagesReady() const
{
    QMutexLocker lock(&m_lock);
    return m_started ? m_layout.pageCount() : 0;
}

bool GridPrintJob::isComplete() const
{
    QMutexLocker lock(&m_lock);
    return m_started && m_layout.complete();
}

QSizeF GridPrintJob::paperSize() const
{
    QMutexLocker lock(&m_lock);
    if (m_started)
        return m_layout.paperSize();
    const qreal w = std::min(m_paperMm.width(), m_paperMm.height()), h = std::max(m_paperMm.width(), m_paperMm.height());
    return QSizeF(w, h) / 25.4 * 96.0;
}

bool GridPrintJob::landscape() const
{
    QMutexLocker lock(&m_lock);
    return m_layout.landscape();
}

bool GridPrintJob::paintPage(QPainter& painter, int index) const
{
    QMutexLocker lock(&m_lock);
    if (!m_started || index < 0 || index >= m_layout.pageCount())
        return false;
    m_layout.paintPage(painter, index);
    return true;
}

const GridPrintLayout& GridPrintJob::complete() const
{
    if (m_thread)
        m_thread->wait();
    return m_layout;
}

std::shared_ptr<const GridPrintData> GridPrintJob::data() const
{
    QMutexLocker lock(&m_lock);
    return m_data;
}
