/*
 * Shows a frameless, always-on-top window on the second screen where a bidder picks a paddle
 * number. A 200 ms timer polls a hand-off work file: an INIT request sends the window back to its
 * title screen, and a whole number loads the free paddles of that announcement into a square grid.
 * The bidder either clicks a cell or starts a random draw every 250 ms that moves the grid's
 * current cell and shows that code large. Confirming writes the current cell's code to another
 * hand-off file and goes idle. One live window is tracked through a guarded pointer and a shared
 * open flag, and the registration editor gets a hook that closes it.
 */
#include "uAutoSelectHP.h"

#include "apppaths.h"
#include "facemodelfile.h"
#include "gbktext.h"
#include "handoffreader.h"
#include "messages.h"
#include "secondscreen.h"
#include "sharedstate.h"
#include "displaystore.h"
#include "uRegisterEdit.h"
#include "uDM.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <cmath>

namespace {

// QPointer clears this when the window is deleted, so Instance returns nullptr once the window is
// gone.
QPointer<TfrmAutoSelectHP> g_window;

const QString kGridFamily = QStringLiteral("黑体");

QFont redFont(int pixelSize)
{
    QFont f(kGridFamily);
    f.setPixelSize(pixelSize);
    f.setBold(true);
    return f;
}

// Converts points to pixels at 96 per inch, rounded to the nearest pixel. Adding 36, half of 72,
// before the division makes 11 points give (1056 + 36) / 72 = 15 pixels instead of the truncated
// 14.
int pixelsOfPoints(int points)
{
    return (points * 96 + 36) / 72;
}

// Cells draw themselves: only a cell holding a paddle shows anything besides the grid colour,
// and the lines between cells are 2 pixels wide.
class PaddleCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Empty cells are left unfilled, so the table's style-sheet background shows through. A cell
    // with a code is filled with its own background, darkened when it is the view's current index.
    // The view allows no selection, so the current cell is the only mark of a choice.
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        const QRect r = opt.rect;
        const QString code = index.data(Qt::DisplayRole).toString();
        const auto* view = qobject_cast<const QTableWidget*>(opt.widget);
        const QColor back = index.data(Qt::BackgroundRole).value<QColor>();
        if (!code.isEmpty()) {
            const bool current = view && view->currentIndex() == index;
            p->fillRect(r, current ? back.darker(160) : back);
            p->setPen(Qt::white);
            p->setFont(index.data(Qt::FontRole).value<QFont>());
            p->drawText(r, Qt::AlignCenter, code);
        }
        // The 2-pixel white pen draws the lines one pixel past the cell's right and bottom edges.
        // Empty cells get them too, so the lines run unbroken across the whole grid.
        p->setPen(QPen(Qt::white, 2));
        p->drawLine(r.topRight() + QPoint(1, 0), r.bottomRight() + QPoint(1, 1));
        p->drawLine(r.bottomLeft() + QPoint(0, 1), r.bottomRight() + QPoint(1, 1));
    }
};

} // namespace

void ShowAutoSelectHP()
{
    // Created without a parent. WA_DeleteOnClose deletes it when it closes, and ReadySelectHP
    // checks SelectHPWindowOpen before calling this.
    auto* w = new TfrmAutoSelectHP();
    w->show();
}

TfrmAutoSelectHP* TfrmAutoSelectHP::Instance()
{
    return g_window.data();
}

TfrmAutoSelectHP::TfrmAutoSelectHP(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(QStringLiteral("竞买人主动选号窗口"));
    // The bidder clicks here, but Enter and the number keys stay with the operator's windows.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    // Together with WindowDoesNotAcceptFocus and NoFocus on the window, the table and the buttons,
    // this keeps every part of the window from holding the keyboard.
    KeepKeyboardFocusAway(this);
    setGeometry(SecondScreenWindowRect());
    // Cleared in both closeEvent and the destructor; ReadySelectHP reads it so that a second
    // window is not opened.
    SelectHPWindowOpen = true;
    g_window = this;
    // Left open after the registration editor that asked for it, it would stay behind the
    // audience display where nobody can reach it.
    RegisterEditHooks().CloseSelectHP = [] {
        if (TfrmAutoSelectHP* w = Instance())
            w->close();
    };

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 1024, 768);
    Image1->setScaledContents(true);
    Image1->setAutoFillBackground(true);
    const QString back = FindFileNoCase(AppFile(QStringLiteral("DB/HPSelectBack")), QStringLiteral("HPSelectBack.jpg"));
    // The background image is optional. When no file matches, or the file fails to load, the label
    // keeps its plain filled background.
    if (!back.isEmpty()) {
        QPixmap pm;
        if (pm.load(back))
            Image1->setPixmap(pm);
    }
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->hide();

    Label1 = new QLabel(SysPara.EntName, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 250, 1024, 90);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(redFont(56));
    Label1->setStyleSheet(QStringLiteral("color: red;"));
    Label2 = new QLabel(QStringLiteral("竞买人自主选号系统"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(0, 370, 1024, 70);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(redFont(40));
    Label2->setStyleSheet(QStringLiteral("color: red;"));

    GridHP = new QTableWidget(this);
    GridHP->setObjectName(QStringLiteral("GridHP"));
    GridHP->setGeometry(20, 24, m_gridHeight, m_gridHeight);
    GridHP->horizontalHeader()->hide();
    GridHP->verticalHeader()->hide();
    GridHP->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridHP->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridHP->setShowGrid(false);
    GridHP->setFrameShape(QFrame::NoFrame);
    GridHP->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridHP->setSelectionMode(QAbstractItemView::NoSelection);
    GridHP->setFocusPolicy(Qt::NoFocus);
    GridHP->setItemDelegate(new PaddleCellDelegate(GridHP));
    const QColor gridColor = FaceModelFile::ColorFromWin(SysPara.HPSelectGridColor);
    GridHP->setStyleSheet(QStringLiteral("QTableWidget { background-color: %1; color: white; }").arg(gridColor.name()));
    // Kept as a property so that ShowSelection can give each item the same colour the style sheet
    // gives the empty table.
    GridHP->setProperty("gridColor", gridColor);
    // A click makes the cell current without selecting it; the handler only refreshes the hint and
    // repaints.
    connect(GridHP, &QTableWidget::cellClicked, this, [this](int, int) { GridHPClick(); });

    lblHP = new QLabel(this);
    lblHP->setObjectName(QStringLiteral("lblHP"));
    // lblHP lies exactly over the grid: the random draw hides the grid and shows the drawn code
    // here in its place.
    lblHP->setGeometry(20, 24, m_gridHeight, m_gridHeight);
    lblHP->setAlignment(Qt::AlignCenter);
    lblHP->setFont(redFont(260));
    lblHP->setStyleSheet(QStringLiteral("color: red;"));
    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setGeometry(770, 60, 240, 60);
    lblHint->setAlignment(Qt::AlignCenter);
    lblHint->setFont(redFont(30));
    lblHint->setStyleSheet(QStringLiteral("color: red;"));

    auto button = [this](const QString& name, const QString& text, int y) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(790, y, 200, 64);
        b->setFont(redFont(26));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    cmdZA = button(QStringLiteral("cmdZA"), QStringLiteral("自主选号"), 200);
    cmdStart = button(QStringLiteral("cmdStart"), QStringLiteral("随机选号"), 290);
    cmdStop = button(QStringLiteral("cmdStop"), QStringLiteral("停止选号"), 380);
    cmdEnsure = button(QStringLiteral("cmdEnsure"), QStringLiteral("选中确认"), 500);
    cmdStop->setEnabled(false);
    connect(cmdZA, &QPushButton::clicked, this, &TfrmAutoSelectHP::cmdZAClick);
    connect(cmdStart, &QPushButton::clicked, this, &TfrmAutoSelectHP::cmdStartClick);
    connect(cmdStop, &QPushButton::clicked, this, &TfrmAutoSelectHP::cmdStopClick);
    connect(cmdEnsure, &QPushButton::clicked, this, &TfrmAutoSelectHP::cmdEnsureClick);

    TimerRcv = new QTimer(this);
    TimerRcv->setObjectName(QStringLiteral("TimerRcv"));
    TimerRcv->setInterval(200);
    connect(TimerRcv, &QTimer::timeout, this, &TfrmAutoSelectHP::TimerRcvTimer);
    TimerRandoam = new QTimer(this);
    TimerRandoam->setObjectName(QStringLiteral("TimerRandoam"));
    TimerRandoam->setInterval(250);
    connect(TimerRandoam, &QTimer::timeout, this, &TfrmAutoSelectHP::TimerRandoamTimer);

    // Only the background shows until the first request arrives.
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(GridHP),
                       static_cast<QWidget*>(lblHP), static_cast<QWidget*>(lblHint), static_cast<QWidget*>(cmdZA),
                       static_cast<QWidget*>(cmdStart), static_cast<QWidget*>(cmdStop),
                       static_cast<QWidget*>(cmdEnsure)})
        w->hide();
    // Polling starts at once, and after that the timer restarts itself only once each request has
    // been handled.
    TimerRcv->start();
}

TfrmAutoSelectHP::~TfrmAutoSelectHP()
{
    // Cleared here as well as in closeEvent, so that a window deleted without being closed still
    // frees the flag and leaves no close hook pointing at it.
    SelectHPWindowOpen = false;
    RegisterEditHooks().CloseSelectHP = nullptr;
}

void TfrmAutoSelectHP::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The screens may have changed since the constructor placed the window, so each show places it
    // on the second screen again.
    const QRect target = SecondScreenWindowRect();
    if (geometry() != target)
        setGeometry(target);
}

void TfrmAutoSelectHP::closeEvent(QCloseEvent* e)
{
    // Both timers stop here because deletion only follows after the close event returns. The flag
    // is cleared at once, so a new window can be requested.
    SelectHPWindowOpen = false;
    TimerRcv->stop();
    TimerRandoam->stop();
    e->accept();
}

void TfrmAutoSelectHP::TimerRcvTimer()
{
    const QString file = HandOffRead::WorkFile(HandOffRead::DisplayWorkFile);
    if (!QFileInfo::exists(file))
        return;
    // Polling pauses while the file is handled and restarts afterwards, so the next poll comes 200
    // ms after the request was dealt with.
    TimerRcv->stop();
    QStringList lines;
    const bool read = HandOffRead::ReadLines(file, lines);
    // The file is removed even when it could not be read, so a broken request is dropped instead
    // of being read again every 200 ms.
    QFile::remove(file);
    if (read) {
        // Anything but "INIT" or a whole number is ignored: it never reaches the paddle query.
        if (const auto req = HandOffRead::ParseDisplayWork(lines)) {
            if (req->init)
                ShowIdle();
            else
                ShowSelection(req->pubId);
        }
    }
    TimerRcv->start();
}

void TfrmAutoSelectHP::setSelectionVisible(bool on)
{
    GridHP->setVisible(on);
    cmdZA->setVisible(on);
    cmdStart->setVisible(on);
    cmdStop->setVisible(on);
    cmdEnsure->setVisible(on);
    lblHint->setVisible(on);
    // The drawn-number label is hidden in both states; only cmdStartClick shows it.
    lblHP->setVisible(false);
    // The company name and the system title show only on the idle screen.
    Label1->setVisible(!on);
    Label2->setVisible(!on);
}

void TfrmAutoSelectHP::ShowIdle()
{
    TimerRandoam->stop();
    setSelectionVisible(false);
}

void TfrmAutoSelectHP::ShowSelection(int pubId)
{
    setSelectionVisible(true);
    TimerRandoam->stop();
    // Without the data module, the selection screen still shows, but the grid keeps its previous
    // paddles.
    if (!DM)
        return;
    const Result<QStringList> free = DisplayStore::FreePaddles(*DM, pubId);
    if (!free) {
        qWarning() << "free paddles not read:" << free.error();
        return;   // the grid stays as it was
    }
    const QStringList& codes = *free;
    m_codes = codes;
    // A paddle drawn on the previous grid may be taken or belong to another announcement; with
    // no free paddle the draw must show nothing at all.
    lblHP->clear();
    const int c = int(codes.size());
    // n is the smallest side whose square holds all the codes. For example, 10 codes give n = 4,
    // because 3 × 3 = 9 < 10; no codes give n = 1 and an empty 1 × 1 grid.
    int n = 1;
    while (n * n < c)
        ++n;
    m_n = n;
    // Each of the n cells gets an equal share of m_gridHeight after 3 pixels per cell are taken
    // off, and never less than 1 pixel. Further down, the table is resized to n × (side + 3)
    // pixels wide at the full height.
    const int side = std::max(1, (m_gridHeight - 3 * n) / n);
    GridHP->clear();
    GridHP->setRowCount(n);
    GridHP->setColumnCount(n);
    for (int i = 0; i < n; ++i) {
        GridHP->setRowHeight(i, side);
        GridHP->setColumnWidth(i, side);
    }
    GridHP->resize(n * (side + 3), m_gridHeight);
    QFont gridFont(kGridFamily);
    // The lower bound of 1 keeps small cells from giving a zero or negative font size.
    gridFont.setPixelSize(std::max(1, pixelsOfPoints(std::max(1, side - 34))));
    GridHP->setFont(gridFont);
    const QColor color = GridHP->property("gridColor").value<QColor>();
    for (int i = 0; i < c; ++i) {
        auto* it = new QTableWidgetItem(codes.at(i));
        QFont f(kGridFamily);
        // Each code gets the largest font that fits the cell less 10 pixels, so longer codes get
        // smaller text.
        f.setPixelSize(pixelsOfPoints(GetFontSize(codes.at(i), side - 10)));
        it->setFont(f);
        it->setTextAlignment(Qt::AlignCenter);
        it->setBackground(color);
        it->setFlags(Qt::ItemIsEnabled);
        // Codes fill the grid row by row: with n = 4, index 5 lands in row 1, column 1.
        // TimerRandoamTimer maps its random index back the same way through m_n.
        GridHP->setItem(i / n, i % n, it);
    }
    // When there are codes, the first cell is current from the start, so confirming without a
    // click takes the first code.
    GridHP->setCurrentCell(0, 0);
    updateHint();
}

int TfrmAutoSelectHP::GetFontSize(const QString& text, int side) const
{
    auto fits = [&](int points) {
        QFont f(kGridFamily);
        f.setPixelSize(pixelsOfPoints(points));
        const QFontMetrics fm(f);
        return fm.horizontalAdvance(text) <= side && fm.height() <= side;
    };
    // Text extent grows with the size, so the largest fitting size is found by halving.
    if (!fits(8))
        return 8;
    int lo = 8, hi = 200;
    while (lo < hi) {
        // Rounding mid up makes every fitting test raise lo, so the search always ends. It yields
        // the largest size up to 200 points whose text fits the side in both width and height.
        const int mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

QString TfrmAutoSelectHP::CurrentCode() const
{
    const QTableWidgetItem* it = GridHP->currentItem();
    return it ? it->text() : QString();
}

void TfrmAutoSelectHP::updateHint()
{
    const QString code = CurrentCode();
    // With no current code, the hint keeps whatever it showed before.
    if (code.isEmpty())
        return;
    lblHint->setText(QStringLiteral("已选中[") + code + QStringLiteral("]号"));
    lblHint->show();
}

void TfrmAutoSelectHP::GridHPClick()
{
    updateHint();
    // Repaints so that the delegate darkens the newly current cell.
    GridHP->viewport()->update();
}

void TfrmAutoSelectHP::cmdZAClick()
{
    cmdStop->setEnabled(false);
    cmdStart->setEnabled(true);
    // Manual choice: the draw stops, the grid comes back and the hint shows the current cell.
    // After a draw, that cell is the last drawn code.
    lblHint->hide();
    TimerRandoam->stop();
    GridHP->show();
    lblHP->hide();
    updateHint();
}

void TfrmAutoSelectHP::cmdStartClick()
{
    cmdStop->setEnabled(true);
    cmdStart->setEnabled(false);
    lblHint->hide();
    // The draw hides the grid. The timer then moves the grid's current cell every 250 ms and shows
    // that code large in lblHP.
    GridHP->hide();
    lblHP->show();
    TimerRandoam->start();
}

void TfrmAutoSelectHP::TimerRandoamTimer()
{
    const int c = int(m_codes.size());
    // With no free paddle nothing is drawn, and lblHP stays empty because ShowSelection cleared
    // it.
    if (c <= 0)
        return;
    // bounded(c) gives 0 to c - 1, so k always names a cell that holds a code.
    const int k = int(QRandomGenerator::global()->bounded(c));
    GridHP->setCurrentCell(k / m_n, k % m_n);
    lblHP->setText(CurrentCode());
}

void TfrmAutoSelectHP::cmdStopClick()
{
    cmdStop->setEnabled(false);
    cmdStart->setEnabled(true);
    TimerRandoam->stop();
    // The hint names the code the draw stopped on, which is the grid's current cell.
    lblHint->setText(QStringLiteral("已选中[") + CurrentCode() + QStringLiteral("]号"));
    lblHint->show();
}

void TfrmAutoSelectHP::cmdEnsureClick()
{
    const QString code = CurrentCode();
    if (code.isEmpty())
        return;
    QString error;
    // The code is written as a single GBK line into the hand-off file. Only after that succeeds
    // does the window go back to its idle screen.
    if (!WriteGbkLines(HandOffRead::WorkFile(HandOffRead::HPSelectedFile), {code}, &error)) {
        // The registration editor is waiting for this file: a choice that was not stored must
        // not look taken, so the bidder stays on the selection and can confirm again.
        qWarning() << "paddle choice not written:" << error;
        ShowError(QStringLiteral("存储临时数据文件发生错误！"), this);
        return;
    }
    ShowIdle();
}
