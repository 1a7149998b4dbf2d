#include "resultsgrid.h"

#include "celltext.h"
#include "datagrid.h"
#include "designmetrics.h"
#include "formats.h"

#include <QBrush>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

namespace ResultsTable {

namespace {
const QColor HeadingColor(227, 255, 221);   // Windows colour value 14548963

const char* const FitterName = "ResultsFitter";

// Lays a results grid out for its own size; see FitToView.
class TViewFitter : public QObject {
public:
    TViewFitter(QTableView* grid, QLabel* title, int floorPixels, int pageMilliseconds)
        : QObject(grid), m_grid(grid), m_base(grid->font()), m_floor(std::max(0, floorPixels)), m_title(title)
    {
        setObjectName(QLatin1String(FitterName));
        m_timer = new QTimer(this);
        m_timer->setObjectName(QStringLiteral("ResultsPageTimer"));
        m_timer->setInterval(std::max(1, pageMilliseconds));
        connect(m_timer, &QTimer::timeout, this, [this] {
            // Under a template the table waits; showing it again starts at its first page.
            if (m_pages.size() > 1 && m_grid->isVisible())
                showPage((m_page + 1) % int(m_pages.size()));
        });
        grid->installEventFilter(this);
        if (title) {
            m_titleBase = title->font();
            title->setWordWrap(false);
            // The title's width is the panel's, whatever its text would ask for at full size.
            title->setSizePolicy(QSizePolicy::Ignored, title->sizePolicy().verticalPolicy());
            m_mark = new QLabel(title);
            m_mark->setObjectName(QStringLiteral("ResultsPageMark"));
            m_mark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_mark->hide();
            title->installEventFilter(this);
        }
    }

    void fit();
    int pageCount() const { return int(m_pages.size()); }
    int page() const { return m_page; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool laidOut = event->type() == QEvent::Resize || event->type() == QEvent::Show;
        if (watched == m_grid && laidOut)
            fit();
        else if (watched == m_title && laidOut)
            fitTitle();
        return QObject::eventFilter(watched, event);
    }

private:
    void showPage(int page);
    // The title on one line beside the page mark, in its own face or a smaller one.
    void fitTitle();

    QTableView* m_grid;
    QFont m_base;
    int m_floor;   // 0: the grid's own face
    QPointer<QLabel> m_title;
    QFont m_titleBase;
    QLabel* m_mark = nullptr;
    bool m_fittingTitle = false;
    QTimer* m_timer = nullptr;
    QList<std::pair<int, int>> m_pages;   // first row, row count
    int m_page = 0;
    bool m_fitting = false;
};

void TViewFitter::fit()
{
    const QAbstractItemModel* m = m_grid->model();
    if (!m || m_fitting)
        return;
    const int frame = m_grid->frameWidth();
    const int width = m_grid->width() - 2 * frame;
    const int height = m_grid->height() - 2 * frame;
    if (width <= 0 || height <= 0)
        return;
    m_fitting = true;
    QHeaderView* header = m_grid->horizontalHeader();
    const int basePixels = std::max(1, QFontInfo(m_base).pixelSize());
    // The room reads the table in the face it was designed in. Only the operator's small copy
    // shrinks: as far as its columns need, and for its rows down to its floor.
    const int floorPixels = m_floor > 0 ? std::min(m_floor, basePixels) : basePixels;
    const int smallest = m_floor > 0 ? 1 : basePixels;
    QList<int> widths, heights;
    int headerHeight = 0;
    for (int px = basePixels; px >= smallest; --px) {
        QFont font = m_base;
        font.setPixelSize(px);
        const TCellPadding pad = CellPadding(m_grid);
        const QList<int> minimums = ColumnMinimums(*m, font, pad);
        widths = ShareWidth(width, minimums, ColumnWidths());
        if (widths.isEmpty() && px > smallest)
            continue;
        if (widths.isEmpty())
            widths = minimums;   // even the smallest face is too wide: nothing is cut
        m_grid->setFont(font);
        for (int c = 0; c < widths.size(); ++c)
            header->resizeSection(c, widths.at(c));
        headerHeight = header->sizeHint().height();
        const int room = height - headerHeight;
        const bool last = px <= floorPixels;
        // The designed row height, for the face the rows are set in.
        const int designed = int(std::lround(DesignHeight(36, m_base) * double(px) / basePixels));
        heights = WrappedRowHeights(*m, font, pad, widths, designed, last ? INT_MAX : room);
        qint64 sum = 0;
        for (int h : heights)
            sum += h;
        if (last || (heights.size() == m->rowCount() && sum <= room))
            break;
    }
    header->setFixedHeight(headerHeight);
    for (int r = 0; r < heights.size(); ++r)
        m_grid->verticalHeader()->resizeSection(r, heights.at(r));

    m_pages.clear();
    const int room = std::max(1, height - headerHeight);
    int first = 0, used = 0;
    for (int r = 0; r < heights.size(); ++r) {
        if (r > first && used + heights.at(r) > room) {
            m_pages.append({first, r - first});
            first = r;
            used = 0;
        }
        used += heights.at(r);
    }
    m_pages.append({first, int(heights.size()) - first});
    m_fitting = false;
    showPage(0);
    fitTitle();
    if (m_pages.size() > 1)
        m_timer->start();
    else
        m_timer->stop();
}

void TViewFitter::fitTitle()
{
    if (!m_title || m_fittingTitle)
        return;
    m_fittingTitle = true;
    const int pages = int(m_pages.size());
    // The mark takes the same room on the left as on the right, so the title stays centred.
    int markRoom = 0;
    if (pages > 1) {
        QFont markFont = m_titleBase;
        markFont.setPixelSize(std::max(QFontInfo(m_grid->font()).pixelSize(), QFontInfo(m_titleBase).pixelSize() / 2));
        m_mark->setFont(markFont);
        const int gap = QFontMetrics(markFont).horizontalAdvance(u' ');
        markRoom = QFontMetrics(markFont).horizontalAdvance(PageMark(pages - 1, pages)) + 2 * gap;
        m_mark->setText(PageMark(m_page, pages));
        m_mark->setGeometry(m_title->width() - markRoom, 0, markRoom - gap, m_title->height());
    }
    m_mark->setVisible(pages > 1);
    m_title->setContentsMargins(markRoom, 0, markRoom, 0);
    const int room = m_title->contentsRect().width() - 2 * m_title->margin() - 2 * m_title->indent();
    QFont font = m_titleBase;
    for (int px = std::max(1, QFontInfo(m_titleBase).pixelSize()); px > 1; --px) {
        font.setPixelSize(px);
        if (QFontMetricsF(font).horizontalAdvance(m_title->text()) <= room)
            break;
    }
    m_title->setFont(font);
    m_fittingTitle = false;
}

void TViewFitter::showPage(int page)
{
    if (page < 0 || page >= m_pages.size())
        return;
    m_page = page;
    const auto [first, count] = m_pages.at(page);
    const int rows = m_grid->model() ? m_grid->model()->rowCount() : 0;
    for (int r = 0; r < rows; ++r)
        m_grid->setRowHidden(r, r < first || r >= first + count);
    m_grid->scrollToTop();
    if (m_mark && m_pages.size() > 1)
        m_mark->setText(PageMark(m_page, int(m_pages.size())));
}

TViewFitter* fitterOf(const QTableView* grid)
{
    return grid ? static_cast<TViewFitter*>(grid->findChild<QObject*>(QLatin1String(FitterName),
                                                                         Qt::FindDirectChildrenOnly))
                : nullptr;
}

} // namespace

TCellPadding CellPadding(const QTableView* grid)
{
    // The cell delegate (CellTextDelegate) lays a text out in the style's text area less the
    // style's text margin on either side; that area is the cell less its grid line, or the text's
    // own size when that is smaller. Rows get a little air above and below their lines.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int line = grid->showGrid() ? 1 : 0;
    return {2 * margin + line + 1, line + 4};
}

namespace {

// Widths of texts in a face, each distinct text measured once: a results table repeats its units,
// states and amounts down hundreds of rows, and measuring a text is most of laying it out.
class TTextWidths {
public:
    explicit TTextWidths(const QFont& font) : m_fm(font), m_widest(m_fm.maxWidth()) {}
    double of(const QString& text)
    {
        auto it = m_known.constFind(text);
        if (it == m_known.constEnd())
            it = m_known.insert(text, m_fm.horizontalAdvance(text));
        return *it;
    }
    // Whether the text fits `room` for certain, unmeasured: not one of its characters is wider
    // than the face's widest.
    bool surelyWithin(const QString& text, double room) const { return text.size() * m_widest <= room; }

private:
    QFontMetricsF m_fm;
    double m_widest;
    QHash<QString, double> m_known;
};

} // namespace

QList<int> ColumnMinimums(const QAbstractItemModel& m, const QFont& font, const TCellPadding& pad)
{
    TTextWidths widths(font);
    auto whole = [&widths](const QString& text) { return int(std::ceil(widths.of(text))) + 1; };
    const int twoCharacters = whole(QStringLiteral("拍卖"));
    QList<int> out(m.columnCount(), 0);
    for (int c = 0; c < m.columnCount(); ++c) {
        int need = 0;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QString text = m.index(r, c).data().toString();
            if (text.isEmpty())
                continue;
            if (widths.surelyWithin(text, need - 1))
                continue;   // narrower than what the column needs already
            if (WholeValues(c) || TextReadsAsNumber(text)) {
                // A code may break after its hyphens, as the cells break it; nothing else does.
                if (c == 1) {
                    for (const QString& piece : text.split(u'-'))
                        need = std::max(need, whole(piece + u'-'));
                } else {
                    need = std::max(need, whole(text));
                }
            } else {
                need = std::max(need, twoCharacters);
            }
        }
        out[c] = need + pad.across;
        // The heading's text room is its section less 3 pixels a side; a heading line of four
        // characters may go over two lines, a shorter one stays whole. The band word over two
        // columns ("起始|单价") is a line of each.
        const QStringList lines = m.headerData(c, Qt::Horizontal).toString().replace(u'|', u'\n').split(u'\n');
        int heading = 0;
        for (const QString& line : lines)
            heading = std::max(heading, whole(line.size() > 2 ? line.left((line.size() + 1) / 2) : line));
        out[c] = std::max(out[c], heading + 6 + 2);
    }
    return out;
}

QList<int> ShareWidth(int width, const QList<int>& minimums, const QList<int>& design)
{
    const int columns = int(minimums.size());
    if (columns <= 0)
        return {};
    qint64 minimumSum = 0;
    for (int w : minimums)
        minimumSum += w;
    if (minimumSum > width)
        return {};
    double designSum = 0;
    for (int c = 0; c < columns; ++c)
        designSum += design.value(c, 50);
    QList<double> w(columns);
    double sum = 0;
    for (int c = 0; c < columns; ++c) {
        w[c] = std::max<double>(minimums.at(c), design.value(c, 50) * width / designSum);
        sum += w[c];
    }
    // Columns held up by their minimum take from the others in proportion to what those have
    // above their own minimum.
    const double excess = sum - width;
    if (excess > 0) {
        double slack = 0;
        for (int c = 0; c < columns; ++c)
            slack += w[c] - minimums.at(c);
        for (int c = 0; c < columns; ++c)
            w[c] -= slack > 0 ? (w[c] - minimums.at(c)) * excess / slack : 0;
    }
    QList<int> out(columns);
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        out[c] = std::max(minimums.at(c), int(std::floor(w[c])));
        used += out[c];
    }
    // The pixels left by rounding go to the name, so that the table ends at the view's edge.
    if (columns > 2)
        out[2] += width - used;
    else if (columns > 0)
        out[columns - 1] += width - used;
    return out;
}

QList<int> WrappedRowHeights(const QAbstractItemModel& m, const QFont& font, const TCellPadding& pad,
                             const QList<int>& widths, int designed, int limit)
{
    const double lineSpacing = QFontMetricsF(font).lineSpacing();
    TTextWidths measured(font);
    QList<int> out;
    out.reserve(m.rowCount());
    qint64 sum = 0;
    for (int r = 0; r < m.rowCount(); ++r) {
        int lines = 1;
        for (int c = 0; c < m.columnCount() && c < widths.size(); ++c) {
            // A column of whole values is never narrower than its longest (ColumnMinimums).
            if (WholeValues(c))
                continue;
            const QString text = m.index(r, c).data().toString();
            if (text.isEmpty())
                continue;
            const int room = widths.at(c) - pad.across;
            if (measured.surelyWithin(text, room) || measured.of(text) <= room)
                continue;
            lines = std::max(lines, int(FitTextLines(text, font, room, 0, true, Qt::ElideRight).size()));
        }
        const int height = std::max(designed, int(std::ceil(lines * lineSpacing)) + pad.down + 2);
        out.append(height);
        sum += height;
        if (sum > limit)
            break;
    }
    return out;
}


TResultsModel::TResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TResultsModel::SetData(const Data& data)
{
    beginResetModel();
    m_data = data;
    // A filling stopped by a read error still has its lots' rows, left empty.
    m_rows = data.lotCount == 0 ? 1 : data.lotCount + 1;
    endResetModel();
}

int TResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const int r = index.row(), c = index.column();
        if (r < m_data.rows.size() && c < m_data.rows.at(r).size())
            return m_data.rows.at(r).at(c);
        return QString();
    }
    case Qt::TextAlignmentRole:
        return int(ColumnAlignment(index.column()) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return QString(Headings().at(section)).replace(u'|', u'\n');
    case Qt::UserRole:
        return Headings().at(section);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return QBrush(HeadingColor);
    default:
        return {};
    }
}

Qt::ItemFlags TResultsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void SetupGrid(QTableView* grid)
{
    auto* model = qobject_cast<TResultsModel*>(grid->model());
    if (!model) {
        model = new TResultsModel(grid);
        grid->setModel(model);
    }
    grid->verticalHeader()->hide();
    grid->setWordWrap(true);
    grid->setShowGrid(true);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFocusPolicy(Qt::NoFocus);
    // Rows, widths and the headings' room as designed, grown for the real face; cells and
    // headings wrap instead of losing characters.
    grid->verticalHeader()->setDefaultSectionSize(DesignHeight(36, grid->font()));
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    if (!qobject_cast<CellTextDelegate*>(grid->itemDelegate()))
        grid->setItemDelegate(new CellTextDelegate(grid));
    // The headings are the grid's header, not its first row: they stay in view while a long
    // announcement scrolls, and the room's operator can drag the columns wider.
    auto* header = qobject_cast<StackedHeaderView*>(grid->horizontalHeader());
    if (!header) {
        header = new StackedHeaderView(grid);
        grid->setHorizontalHeader(header);
    }
    header->show();
    header->setTitleWrap(true);
    header->setTitleColor(HeadingColor);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setMinimumHeight(DesignHeight(36, grid->font()));
    const QList<int>& widths = ColumnWidths();
    for (int c = 0; c < ColumnCount; ++c)
        grid->setColumnWidth(c, DesignWidth(widths.at(c), grid->font()));
}

void FillGrid(QTableView* grid, const Data& data)
{
    auto* model = qobject_cast<TResultsModel*>(grid->model());
    if (!model) {
        SetupGrid(grid);
        model = qobject_cast<TResultsModel*>(grid->model());
    }
    // The columns stay as they are (the header keeps its sections over a reset of the same
    // width), so widths the operator dragged survive the next table; a fitted grid is laid out
    // for its new rows.
    model->SetData(data);
    if (TViewFitter* fitter = fitterOf(grid))
        fitter->fit();
}

void FitToView(QTableView* grid, QLabel* title, int floorPixels, int pageMilliseconds)
{
    if (!grid || fitterOf(grid))
        return;
    if (!qobject_cast<TResultsModel*>(grid->model()))
        SetupGrid(grid);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setMinimumHeight(0);
    // The fitter keeps each column as wide as its values need; the header's own minimum (the
    // widest glyph of the face) would widen the narrow ones past the view's edge.
    grid->horizontalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setMinimumSectionSize(1);
    auto* fitter = new TViewFitter(grid, title, floorPixels, pageMilliseconds);
    fitter->fit();
}

int PageCount(const QTableView* grid)
{
    const TViewFitter* fitter = fitterOf(grid);
    return fitter ? fitter->pageCount() : 0;
}

int CurrentPage(const QTableView* grid)
{
    const TViewFitter* fitter = fitterOf(grid);
    return fitter ? fitter->page() : 0;
}

QString PageMark(int page, int pages)
{
    return QStringLiteral("第%1/%2页").arg(page + 1).arg(pages);
}

} // namespace ResultsTable
