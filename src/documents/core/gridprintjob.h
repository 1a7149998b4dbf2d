#pragma once
// A list laid out on pages in the background: its texts made (when they come from a grid's
// rows), its columns fitted, then its rows put on pages a batch at a time, on a thread of its
// own. The window that shows the pages paints those laid out so far and waits for the rest only
// to print them, so that a list of every season shows its first page at once and the window
// stays live while the others are laid out. A short list is laid out at once.
//
//     GridPrintJob job(data, QSizeF(210, 297), GridOrientation::Auto);
//     connect(&job, &GridPrintJob::pagesAdded, view, ...);   // job.pagesReady() grew
//     job.complete().print(printer);                         // every page

#include "datagridmodel.h"
#include "gridprint.h"

#include <QMutex>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

// What a data grid gives the paper, taken as the grid stands (its columns, rows in its order,
// footer) without making the cells' texts; texts() makes them as the grid shows them, on any
// thread, a long list on every core.
struct GridPrintSnapshot {
    GridPrintData frame;             // everything but the rows
    QList<DataGridColumn> columns;
    TRowSet rows;
    QList<int> order;                // the rows as the grid shows them
    // Gives up early, with the rows made so far, once `stop` is set.
    GridPrintData texts(const std::atomic_bool* stop = nullptr) const;
};

class GridPrintJob : public QObject {
    Q_OBJECT
public:
    // Makes the list's texts on the layout's thread; gives up early once `stop` is set.
    using Texts = std::function<GridPrintData(const std::atomic_bool& stop)>;

    // Lists of more rows than this are laid out on the job's own thread.
    static constexpr int AtOnceRows = 2000;

    // The data that `texts` makes, of `rows` rows.
    GridPrintJob(Texts texts, int rows, const QSizeF& paperMm, GridOrientation orientation, QObject* parent = nullptr);
    GridPrintJob(std::shared_ptr<const GridPrintData> data, const QSizeF& paperMm, GridOrientation orientation,
                 QObject* parent = nullptr);
    // Stops the layout where it is and waits for its thread.
    ~GridPrintJob() override;

    // Pages laid out so far; what the pages share (paper, columns) is known with the first.
    int pagesReady() const;
    bool isComplete() const;
    // The paper as turned, once the first page is laid out (A4 portrait before).
    QSizeF paperSize() const;   // pixels at 96 dpi
    bool landscape() const;
    // Paints page `index` as GridPrintLayout::paintPage does; false for a page not laid out yet.
    bool paintPage(QPainter& painter, int index) const;
    // Waits until every page is laid out: the whole layout.
    const GridPrintLayout& complete() const;
    // The texts, once made (null before).
    std::shared_ptr<const GridPrintData> data() const;

Q_SIGNALS:
    // More pages are ready (or the layout is complete); sent on the job's own thread's behalf
    // to the thread the job lives in.
    void pagesAdded();

private:
    void start(int rows);
    void run();
    void tell();

    Texts m_texts;
    QSizeF m_paperMm;
    GridOrientation m_orientation;
    mutable QMutex m_lock;               // guards m_layout and m_data while the thread runs
    GridPrintLayout m_layout;
    std::shared_ptr<const GridPrintData> m_data;
    bool m_started = false;              // m_layout holds the geometry
    std::atomic_bool m_stop{false};
    std::atomic_bool m_told{false};      // a pagesAdded is on its way
    QThread* m_thread = nullptr;
};
