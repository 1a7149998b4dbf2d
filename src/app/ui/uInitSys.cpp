/*
 * Builds its own splash picture and fades it in over a black canvas. A 15 ms repeating timer calls
 * FadeStep, which blends the picture onto the canvas at a rising opacity and asks for a repaint.
 * paintEvent only copies that canvas to the window, so the canvas is the one state the step and
 * the paint share. A separate single-shot timer accepts the dialog after 2000 ms, which ends
 * exec() however many steps have run.
 */
#include "uInitSys.h"

#include "apppaths.h"
#include "sharedstate.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

TfrmInitSys::TfrmInitSys(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    if (AppPath.isEmpty())
        AppPath = ProgramFolder();

    imgSrc = SplashPicture();
    // The window takes the picture's size, 400 x 263, so the canvas and the picture cover it
    // exactly.
    setFixedSize(imgSrc.size());
    // The fade draws over what is already there; an erased background would undo each step.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The canvas starts black, and every step blends onto what earlier steps left.
    m_canvas = QImage(imgSrc.size(), QImage::Format_ARGB32_Premultiplied);
    m_canvas.fill(Qt::black);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer);   // a coarse timer may fire up to 5% early
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
    tmrShowBitmap = new QTimer(this);
    tmrShowBitmap->setInterval(15);
    connect(tmrShowBitmap, &QTimer::timeout, this, &TfrmInitSys::FadeStep);
    Timer1->start();
    tmrShowBitmap->start();
}

void TfrmInitSys::FadeStep()
{
    ++m_fade;
    // Opacity rises by 1/255 each step. Blending accumulates, so after 20 steps about 43% of the
    // black is left rather than 92%. The mask wraps at step 256, where the opacity goes back to
    // nothing.
    const int alpha = m_fade & 0xFF;
    QPainter p(&m_canvas);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(alpha / 255.0);
    p.drawImage(0, 0, imgSrc);
    p.end();
    update();
}

void TfrmInitSys::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The canvas covers every pixel. That is what WA_OpaquePaintEvent requires, since nothing is
    // erased first.
    p.drawImage(0, 0, m_canvas);
}

QImage TfrmInitSys::SplashPicture()
{
    // All positions below are fixed pixels inside this 400 x 263 picture: the gavel at the upper
    // right, the title above the gold line at y 196, and two sub-lines below it.
    QImage img(400, 263, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0.0, QColor(18, 52, 96));
    sky.setColorAt(1.0, QColor(6, 20, 40));
    p.fillRect(img.rect(), sky);

    // A gavel and its block, in gold.
    const QColor gold(214, 170, 76);
    p.save();
    // The gavel's head is centred on this point. After turning 35 degrees, its handle runs from 12
    // to 74 pixels below the head's centre.
    p.translate(318, 92);
    p.rotate(-35);
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawRoundedRect(QRectF(-34, -14, 68, 28), 6, 6);
    p.setBrush(gold.darker(130));
    p.drawRoundedRect(QRectF(-5, 12, 10, 62), 4, 4);
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(gold.darker(150));
    p.drawRoundedRect(QRectF(276, 150, 88, 16), 4, 4);

    p.setPen(QPen(gold, 2));
    p.drawLine(24, 196, 376, 196);

    QFont title(QStringLiteral("黑体"));
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 150, 352, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavorin拍卖现场管理系统"));

    QFont sub(QStringLiteral("宋体"));
    sub.setPixelSize(13);
    p.setFont(sub);
    p.setPen(QColor(200, 210, 225));
    p.drawText(QRect(24, 204, 352, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("拍品登记 · 现场竞价 · 成交结算"));
    p.drawText(QRect(24, 228, 352, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("正在启动，请稍候……"));
    p.end();
    return img;
}
