/*
 * Lays a rich-text document out into pages with DocPages and either shows one page at a time,
 * zoomed in a scroll area, or prints it on the default printer. DocPreviewPage draws the page and
 * works out the zoom. The dialog owns the DocPages and gives the page widget a raw pointer to it.
 * It refits the zoom through the m_room callback when the view resizes, the window shows, the
 * source changes or a fitted mode is chosen. Each zoom change comes back through zoomChanged so
 * the combo box shows it. SetSource must come before paging or printing, and the free functions
 * reuse the single instance from frmPreviewDoc.
 */
#include "uPreviewDoc.h"

#include "docprinting.h"
#include "messages.h"
#include "richdoceditor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

// One page of the preview at the current zoom, with the margins dotted.
class DocPreviewPage : public QWidget {
public:
    // FullPage and PageWidth are worked out from the room in fit; Custom keeps percent as it was
    // set.
    enum class Mode { FullPage, PageWidth, Custom };

    explicit DocPreviewPage(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("rvpp")); }

    // Owned by the dialog's m_pages. While it is null, only the dark background is drawn.
    const DocPages* pages = nullptr;
    int page = 0;   // from 0
    Mode mode = Mode::FullPage;
    int percent = 100;
    std::function<void(int)> zoomChanged;

    // The zoom a mode works out for the room the scroll area gives.
    void fit(const QSize& room)
    {
        // Example: with a room of 600×500, paper of 800×1100 at 100 % and gaps of 12, byWidth =
        // 576/800 = 0.72 and byHeight = 476/1100 ≈ 0.433. PageWidth then gives 72 % and FullPage
        // gives 43 %. With no pages, or in Custom mode, only the size is redone.
        if (!pages || mode == Mode::Custom) {
            resizeToZoom();
            return;
        }
        const QSizeF paper = pages->paperSize();
        const qreal byWidth = (room.width() - 2 * kGap) / paper.width();
        const qreal byHeight = (room.height() - 2 * kGap) / paper.height();
        const qreal f = mode == Mode::PageWidth ? byWidth : std::min(byWidth, byHeight);
        // int() truncates. The max keeps the zoom at 1 % or more when the room is smaller than the
        // gaps and the factor falls to zero or below.
        setPercent(std::max(1, int(f * 100)));
    }
    void setPercent(int p)
    {
        // The size is redone on every call, but the callback fires only when the percent actually
        // changes.
        const bool changed = p != percent;
        percent = p;
        resizeToZoom();
        if (changed && zoomChanged)
            zoomChanged(percent);
    }
    void resizeToZoom()
    {
        if (!pages)
            return;
        const QSizeF paper = pages->paperSize() * (percent / 100.0);
        // The widget keeps a fixed size: the scaled paper plus a gap on each side. Because of
        // this, the non-resizable scroll area shows scroll bars around it when needed.
        setFixedSize(int(paper.width()) + 2 * kGap, int(paper.height()) + 2 * kGap);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        if (!pages)
            return;
        const qreal f = percent / 100.0;
        const QRectF paper(kGap, kGap, pages->paperSize().width() * f, pages->paperSize().height() * f);
        // A black copy offset 3 pixels down and right shows as the page's shadow.
        p.fillRect(paper.translated(3, 3), Qt::black);
        p.fillRect(paper, Qt::white);
        p.save();
        p.translate(paper.topLeft());
        // After the translate and scale, paintPage and bodyRect work in paper units at 100 %. Pen
        // width 0 is cosmetic, so the dotted margin line stays one pixel wide at any zoom.
        p.scale(f, f);
        p.setRenderHint(QPainter::Antialiasing);
        pages->paintPage(p, page);
        p.setPen(QPen(Qt::gray, 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(pages->bodyRect());
        p.restore();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // Any state other than Custom at 100 % records the mode and zoom, then jumps to 100 %. A
        // click at Custom 100 % restores what was recorded: a Custom zoom directly, or a fitted
        // mode by refitting to the current room. Before the first jump the record is Custom 100 %,
        // so that click changes nothing.
        if (percent != 100 || mode != Mode::Custom) {
            m_before = {mode, percent};
            mode = Mode::Custom;
            setPercent(100);
        } else {
            mode = m_before.first;
            if (mode == Mode::Custom)
                setPercent(m_before.second);
            else if (m_room)
                m_room();
        }
    }

public:
    // Set by the dialog, because only the dialog holds the scroll area.
    std::function<void()> m_room;   // refits a mode to the scroll area

private:
    // Border around the paper in widget pixels; the zoom does not scale it.
    static constexpr int kGap = 12;
    QPair<Mode, int> m_before{Mode::Custom, 100};
};

TfrmPreviewDoc::TfrmPreviewDoc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreviewDoc"));
    setWindowTitle(QStringLiteral("文档打印预览"));
    resize(823, 691);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);

    cmb = new QComboBox(this);
    cmb->setObjectName(QStringLiteral("cmb"));
    // Editable so that any percent can be typed, and NoInsert keeps typed text out of the list.
    // Enter and focus leaving the box are caught by the event filter on its line edit.
    cmb->setEditable(true);
    cmb->setInsertPolicy(QComboBox::NoInsert);
    cmb->setMaxVisibleItems(20);
    cmb->addItems({"200%", "150%", "100%", "75%", "50%", "25%", "10%", QStringLiteral("自适应页宽"),
                   QStringLiteral("整页显示")});
    cmb->lineEdit()->installEventFilter(this);
    connect(cmb, &QComboBox::activated, this, [this] { applyZoomText(); });
    bar->addWidget(cmb);
    auto button = [this, bar](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Otherwise QDialog may make a push button its default, and Enter could press it.
        b->setAutoDefault(false);
        bar->addWidget(b);
    };
    button(Button1, "Button1", QStringLiteral("第一页"));
    button(Button2, "Button2", QStringLiteral("前一页"));
    button(Button3, "Button3", QStringLiteral("下一页"));
    button(Button4, "Button4", QStringLiteral("末页"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    bar->addWidget(Label1);
    bar->addStretch(1);
    lblPrinted = new QLabel(this);
    lblPrinted->setObjectName(QStringLiteral("lblPrinted"));
    bar->addWidget(lblPrinted);
    button(cmdPrint, "cmdPrint", QStringLiteral("打印"));
    button(cmdClose, "cmdClose", QStringLiteral("关闭"));

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Not resizable, because the page widget sets its own fixed size and scrolls when it is larger
    // than the view.
    m_scroll->setWidgetResizable(false);
    rvpp = new DocPreviewPage(m_scroll);
    m_scroll->setWidget(rvpp);
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);
    rvpp->zoomChanged = [this](int p) { showZoom(p); };
    rvpp->m_room = [this] {
        // Fitted to the width, a page about as high as the view needs the vertical scroll bar
        // only while the bar is hidden: showing it narrows the page, which then fits and hides
        // it again, without end. The page is fitted to the width beside the bar, shown or not.
        QSize room = m_scroll->viewport()->size();
        const QScrollBar* bar = m_scroll->verticalScrollBar();
        // A visible bar already narrows the viewport. So the bar's width and the style's spacing
        // are taken off only while the bar is hidden.
        if (rvpp->mode == DocPreviewPage::Mode::PageWidth && !bar->isVisible())
            room.rwidth() -= bar->sizeHint().width()
                             + m_scroll->style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, m_scroll);
        rvpp->fit(room);
    };

    connect(Button1, &QPushButton::clicked, this, &TfrmPreviewDoc::Button1Click);
    // goToPage ignores pages out of range, so previous on page 1 or next on the last page only
    // refreshes the page label.
    connect(Button2, &QPushButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(Button3, &QPushButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(Button4, &QPushButton::clicked, this, [this] { goToPage(pageCount()); });
    connect(cmdPrint, &QPushButton::clicked, this, &TfrmPreviewDoc::Print);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // The box starts on the page widget's initial 100 %.
    showZoom(rvpp->percent);
}

TfrmPreviewDoc::~TfrmPreviewDoc() = default;

bool TfrmPreviewDoc::SetSource(const QTextDocument& doc, const QImage& background, const RichDocPage& page)
{
    // The new pages are laid out before anything else is touched. A document with no page
    // therefore returns false with the old source, page and zoom still in place.
    auto pages = std::make_unique<DocPages>(doc, background, page);
    if (pages->pageCount() <= 0)
        return false;
    // rvpp holds a raw pointer into m_pages. It is cleared before the move destroys the old
    // DocPages and is set again afterwards.
    rvpp->pages = nullptr;
    m_pages = std::move(pages);
    lblPrinted->clear();   // the line speaks of the document shown
    m_page = page;
    rvpp->pages = m_pages.get();
    rvpp->page = 0;
    // Resets to page 1 and refits. The page label is updated only by goToPage, which
    // ShowDocPreview runs next through Button1Click.
    rvpp->m_room();
    return true;
}

int TfrmPreviewDoc::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

int TfrmPreviewDoc::currentPage() const
{
    return rvpp->page + 1;
}

int TfrmPreviewDoc::zoomPercent() const
{
    return rvpp->percent;
}

void TfrmPreviewDoc::goToPage(int page)
{
    if (page >= 1 && page <= pageCount())
        rvpp->page = page - 1;
    // The label is written even for an out-of-range page. For example, goToPage(1) after SetSource
    // shows "1 / n".
    Label1->setText(QString::asprintf("%d / %d", currentPage(), pageCount()));
    rvpp->update();
}

void TfrmPreviewDoc::Button1Click()
{
    goToPage(1);
}

bool TfrmPreviewDoc::Print()
{
    // Nothing prints without a source or with a caller kind outside 1..11. CallerKind starts at 0,
    // so a caller must set it first.
    if (!m_pages || CallerKind < 1 || CallerKind > 11)
        return false;
    QString job = JobName;
    // The job name is JobName if set. Otherwise it is the title of the caller's top-level window,
    // or this dialog's title when the caller is gone or was never set.
    if (job.isEmpty())
        job = CallerForm ? CallerForm->window()->windowTitle() : windowTitle();
    QString printer;
    const bool done = PrintOnDefaultPrinter(
        this, PaperSizeMm(m_page), job, [this](QPagedPaintDevice& device) { return m_pages->print(device); },
        &printer);
    // Only a true result updates PrintedOn and the status line and emits printed. A false result
    // leaves them as they were.
    if (done) {
        PrintedOn = printer;
        lblPrinted->setText(PrintHandedOverMessage.arg(job, printer));
        Q_EMIT printed();
    }
    return done;
}

void TfrmPreviewDoc::showZoom(int percent)
{
    cmb->setEditText(QString::number(percent) + QLatin1Char('%'));
}

void TfrmPreviewDoc::applyZoomText()
{
    // Guards against re-entry: the error box takes focus from the line edit, and the resulting
    // FocusOut would otherwise run this again.
    if (m_applyingZoom)
        return;
    m_applyingZoom = true;
    // The parsed request picks a fitted mode, a Custom percent or an error.
    const ZoomRequest z = ParseZoomText(cmb->currentText());
    switch (z.kind) {
    case ZoomRequest::PageWidth:
        rvpp->mode = DocPreviewPage::Mode::PageWidth;
        rvpp->m_room();
        break;
    case ZoomRequest::FullPage:
        rvpp->mode = DocPreviewPage::Mode::FullPage;
        rvpp->m_room();
        break;
    case ZoomRequest::Percent:
        rvpp->mode = DocPreviewPage::Mode::Custom;
        rvpp->setPercent(z.percent);
        break;
    case ZoomRequest::Invalid:
        // The box shows the zoom that stays, so that leaving it does not ask again.
        showZoom(rvpp->percent);
        ShowErrorTitled(QStringLiteral("比例"), QStringLiteral("请输入数值 10 到 500"), this);
        break;
    }
    // The box always ends on the resulting percent. Choosing a fitted mode therefore shows a
    // number such as "72%" rather than the mode's name.
    showZoom(rvpp->percent);
    m_applyingZoom = false;
}

bool TfrmPreviewDoc::eventFilter(QObject* watched, QEvent* event)
{
    // Enter is applied and consumed so that it does not reach the dialog. Focus leaving the box
    // also applies the text, and the event then passes on.
    if (watched == cmb->lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                applyZoomText();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            applyZoomText();
        }
    } else if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        rvpp->m_room();
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPreviewDoc::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window is centred on the screen at each showing, and the zoom is then refitted to the
    // viewport's size.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    rvpp->m_room();
}

TfrmPreviewDoc* frmPreviewDoc()
{
    // QPointer turns null if the window is deleted, and the next call then makes a new one.
    static QPointer<TfrmPreviewDoc> instance;
    if (!instance) {
        instance = new TfrmPreviewDoc;
        // The window has no parent, so it is deleted when the application is about to quit.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance.data(), &QObject::deleteLater);
    }
    return instance;
}

bool ShowDocPreview(QWidget* caller, int callerKind, const QTextDocument& doc, const QImage& background,
                    const RichDocPage& page, const QString& jobName)
{
    TfrmPreviewDoc* w = frmPreviewDoc();
    // The caller fields are set only after a successful SetSource, so a document with no page
    // leaves the previous caller and job name in place. Button1Click sets page 1 and its label
    // before the modal exec.
    if (!w->SetSource(doc, background, page))
        return false;
    w->CallerForm = caller;
    w->CallerKind = callerKind;
    w->JobName = jobName;
    w->Button1Click();
    w->exec();
    return true;
}

bool ShowDocPreview(QWidget* caller, int callerKind, const RichDocEditor* editor, const QString& jobName)
{
    // editor must not be null. Its document, background and page settings are read as they stand.
    return ShowDocPreview(caller, callerKind, *editor->document(), editor->background(), editor->page(), jobName);
}

bool PrintDoc(QWidget* caller, const QTextDocument& doc, const QImage& background, const RichDocPage& page,
              const QString& jobName)
{
    TfrmPreviewDoc* w = frmPreviewDoc();
    if (!w->SetSource(doc, background, page))
        return false;
    w->CallerForm = caller;
    // 10 lies within the kinds Print accepts. The window is not shown, so its page label stays as
    // it was, but its status line and PrintedOn still change.
    w->CallerKind = 10;
    w->JobName = jobName;
    return w->Print();
}

bool PrintDoc(QWidget* caller, const RichDocEditor* editor, const QString& jobName)
{
    return PrintDoc(caller, *editor->document(), editor->background(), editor->page(), jobName);
}
