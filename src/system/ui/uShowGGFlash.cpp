/*
 * Draws the advert play window. Each picture is composed once onto a fixed-size background. The
 * window paints m_frame, an image renderFrame rebuilds from the outgoing picture m_old, the
 * incoming m_new and the current transition step. Timer1 loads the next picture, first after
 * AdvertFirstTickMs and then after each interval. m_transitionTimer then advances m_step every
 * TransitionTickMs until TransitionLastStep. Hiding stops both timers, showing restarts Timer1,
 * and a click closes the window, which WA_DeleteOnClose then deletes.
 */
#include "uShowGGFlash.h"

#include "messages.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QtDebug>

std::function<QRect()>& AdvertSecondScreenRect()
{
    // The default lookup runs at each call, so it sees the screens present at that moment. When
    // only the primary screen exists it returns an empty QRect, which is invalid. The returned
    // reference lets the hook be replaced.
    static std::function<QRect()> hook = [] {
        QScreen* primary = QGuiApplication::primaryScreen();
        for (QScreen* s : QGuiApplication::screens())
            if (s != primary)
                return s->geometry();
        return QRect();
    };
    return hook;
}

namespace {

QImage drawBackground(const QSize& size)
{
    // A dark stage light behind the pictures, for the margins a picture leaves free.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    // The centre sits at 45% of the height and the radius is 70% of the width. For 1024 x 768 that
    // is a centre of (512, 345.6) and a radius of 716.8.
    QRadialGradient light(QPointF(size.width() / 2.0, size.height() * 0.45), size.width() * 0.7);
    light.setColorAt(0.0, QColor(0x2a, 0x2d, 0x36));
    light.setColorAt(1.0, QColor(0x05, 0x05, 0x08));
    p.fillRect(img.rect(), light);
    return img;
}

} // namespace

// The interval is clamped into AdvertMinSeconds..AdvertMaxSeconds. The folder gets a trailing
// separator so that ReadyNewContent can append a name directly.
TfrmShowGGFlash::TfrmShowGGFlash(int screenChoice, int seconds, const QString& folder, const QStringList& files,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_screenChoice(screenChoice),
      m_seconds(qBound(AdvertMinSeconds, seconds, AdvertMaxSeconds)),
      m_folder(WithTrailingSeparator(folder)),
      m_files(files)
{
    setWindowTitle(QStringLiteral("广告动画循环播放"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Like the audience display it never takes the keyboard from the operator's window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setCursor(Qt::PointingHandCursor);
    m_files.removeAll(QString());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(AdvertFirstTickMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmShowGGFlash::Timer1Timer);

    m_transitionTimer = new QTimer(this);
    m_transitionTimer->setTimerType(Qt::PreciseTimer);
    m_transitionTimer->setInterval(TransitionTickMs);
    connect(m_transitionTimer, &QTimer::timeout, this, &TfrmShowGGFlash::transitionTick);

    const QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen, placement assumes a 1024 x 768 screen at the origin. The second
    // screen is looked up only for choice 1.
    const QRect primaryRect = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    const QRect second = m_screenChoice == 1 ? AdvertSecondScreenRect()() : QRect();
    setGeometry(AdvertWindowRect(m_screenChoice, primaryRect, second));

    m_background = drawBackground(AdvertWindowSize);
    m_old = m_new = compose(QImage());
    renderFrame();
}

QString TfrmShowGGFlash::CurrentFile() const
{
    return m_position >= 0 && m_position < m_files.size() ? m_files.at(m_position) : QString();
}

void TfrmShowGGFlash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!Timer1->isActive())
        Timer1->start(AdvertFirstTickMs);
}

void TfrmShowGGFlash::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Timer1->stop();
    m_transitionTimer->stop();
}

void TfrmShowGGFlash::Timer1Timer()
{
    // This is set on every tick, which turns the short first wait into the picture interval; for
    // example, 5 seconds gives 5000 ms.
    Timer1->setInterval(m_seconds * 1000);
    ReadyNewContent();
}

bool TfrmShowGGFlash::ReadyNewContent()
{
    // A picture that cannot be read is passed over; when none can, the last one stays.
    int position = m_position;
    // There is at most one attempt per name. With 4 names that all fail to read, each is tried
    // once and false is returned, leaving m_position and the frame as they were.
    for (int tries = 0; tries < m_files.size(); ++tries) {
        position = NextAdvertPosition(position, int(m_files.size()));
        QImageReader reader(m_folder + m_files.at(position));
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        if (picture.isNull()) {
            qWarning() << "advert picture not shown:" << reader.fileName() << reader.errorString();
            continue;
        }
        m_position = position;
        // The old image is the frame as drawn now, so a transition cut short by a new picture
        // continues from what is on screen.
        m_old = m_frame.isNull() ? m_new : m_frame;
        m_new = compose(picture);
        m_effect = int(QRandomGenerator::global()->bounded(TransitionEffectCount));
        m_step = 0;
        renderFrame();
        m_transitionTimer->start();
        return true;
    }
    return false;
}

QImage TfrmShowGGFlash::compose(const QImage& picture) const
{
    QImage img = m_background.isNull() ? drawBackground(AdvertWindowSize) : m_background;
    if (picture.isNull())
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Room for the 1-pixel frame round the picture.
    const QRect target = FitPictureRect(picture.size(), img.rect().adjusted(1, 1, -1, -1));
    p.drawImage(target, picture);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(target.adjusted(-1, -1, 0, 0));
    return img;
}

void TfrmShowGGFlash::transitionTick()
{
    // qMin keeps the step from passing TransitionLastStep when the per-tick increment does not
    // divide it. The timer stops once the last step is drawn.
    m_step = qMin(TransitionLastStep, m_step + TransitionStepPerTick);
    renderFrame();
    if (m_step >= TransitionLastStep)
        m_transitionTimer->stop();
}

void TfrmShowGGFlash::renderFrame()
{
    const QSize size = AdvertWindowSize;
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter p(&frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const TTransitionFrame f = TransitionFrame(m_effect, m_step);
    // TransitionFrame gives rectangles as fractions of the window; for example, x 0.5 of a
    // 1024-wide window is pixel 512.
    auto toPixels = [&size](const QRectF& r) {
        return QRectF(r.x() * size.width(), r.y() * size.height(), r.width() * size.width(),
                      r.height() * size.height());
    };
    p.drawImage(toPixels(f.oldRect), m_old);
    // The old picture is drawn without a clip. The new one is clipped to an ellipse path or to a
    // region of the listed rectangles; with invertClip, the clip is everything outside them. When
    // clipAll is set and there is no ellipse, no clip is set at all.
    if (f.ellipse) {
        QPainterPath inside;
        if (!f.clip.isEmpty())
            inside.addEllipse(toPixels(f.clip.first()));
        if (f.invertClip) {
            QPainterPath all;
            all.addRect(QRectF(QPointF(0, 0), QSizeF(size)));
            inside = all.subtracted(inside);
        }
        p.setClipPath(inside);
    } else if (!f.clipAll) {
        // Whole pixels: a region of rectangles clips far faster than a path of hundreds.
        QRegion inside;
        for (const QRectF& r : f.clip)
            inside += toPixels(r).toAlignedRect();
        if (f.invertClip)
            inside = QRegion(QRect(QPoint(0, 0), size)).subtracted(inside);
        p.setClipRegion(inside);
    }
    p.setOpacity(f.opacity);
    p.drawImage(toPixels(f.newRect), m_new);
    p.end();
    m_frame = frame;
    update();
}

void TfrmShowGGFlash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect(), m_frame);
}

void TfrmShowGGFlash::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    close();
}

bool PlayAdvertShow(int screenChoice, int seconds, const QString& folder, const QString& files, QWidget* parent)
{
    // A borderless window beyond the edge of the only screen could be neither seen nor clicked
    // shut; the audience display refuses its second screen the same way.
    if (screenChoice == 1 && !AdvertSecondScreenRect()().isValid()) {
        ShowWarningTitled(QStringLiteral("友情提示"), Msg::NoScreen2, parent);
        return false;
    }
    // The window gets no parent and deletes itself on close. Empty lines in files are skipped by
    // the split.
    auto* w = new TfrmShowGGFlash(screenChoice, seconds, folder, files.split(u'\n', Qt::SkipEmptyParts));
    w->show();
    return true;
}
