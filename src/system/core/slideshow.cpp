/*
 * Implements the advert slideshow rules: picking and ordering a folder's pictures, keeping the
 * last chosen folder in a GBK text file under the program folder, placing the play window, fitting
 * a picture into it, and building transition frames. Apart from the folder listing and that
 * remembered-folder file, the functions keep no state and read only their arguments.
 * TransitionFrame turns an effect number and a step into a TTransitionFrame in unit co-ordinates,
 * and TTransitionFrame::Shows then decides, point by point, whether the new picture is visible
 * there.
 */
#include "slideshow.h"

#include "gbktext.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

QStringList ListAdvertPictures(const QString& folder)
{
    const QDir dir(folder);
    // Hidden files too, as a folder listing of the desktop shows them; folders never.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    QStringList names;
    for (const char* ending : {".bmp", ".jpg"}) {
        for (const QString& name : entries)
            if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive) && !names.contains(name))
                names.append(name);
    }
    // Names equal without regard to case (possible on a case-sensitive file system) fall back to
    // the case-sensitive compare, so the order never depends on the listing: "A.jpg" comes before
    // "a.jpg" because 'A' < 'a'.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString WithTrailingSeparator(const QString& folder)
{
    // "C:\Ads" becomes "C:/Ads/", while "C:/Ads/" comes back unchanged; an empty folder gives "/".
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}

QString LastAdvertFolderFile(const QString& appPath)
{
    return QDir(appPath).filePath(QStringLiteral("Help/LastGGPath.Txt"));
}

QString ReadLastAdvertFolder(const QString& appPath)
{
    const QString file = LastAdvertFolderFile(appPath);
    // A missing file, a failed read and an empty file all give the same empty string, so callers
    // cannot tell them apart.
    if (!QFileInfo::exists(file))
        return {};
    QStringList lines;
    if (!ReadGbkLines(file, lines) || lines.isEmpty())
        return {};
    return lines.first();
}

bool SaveLastAdvertFolder(const QString& appPath, const QString& folder, QString* error)
{
    return WriteGbkLines(LastAdvertFolderFile(appPath), {folder}, error);
}

int NextAdvertPosition(int position, int count)
{
    // With count 0 there is no valid position, so -1 is returned; with count 3, position 2 wraps
    // to 0, -1 goes to 0, and any other negative position also restarts at 0.
    if (count <= 0)
        return -1;
    const int next = position + 1;
    return next >= count || next < 0 ? 0 : next;
}

QRect AdvertWindowRect(int screenChoice, const QRect& primary, const QRect& second)
{
    QPoint origin = primary.topLeft();
    // Any choice other than 1 uses the operator's screen. With no second screen and a primary at
    // (0,0) that is 1920 wide, the origin is (1920,0).
    if (screenChoice == 1)
        origin = second.isValid() ? second.topLeft() : QPoint(primary.left() + primary.width(), primary.top());
    return QRect(origin, AdvertWindowSize);
}

QRect FitPictureRect(const QSize& picture, const QRect& area)
{
    // An empty picture or area gives a zero-size rectangle at the area's corner rather than a
    // scaled one.
    if (picture.isEmpty() || area.isEmpty())
        return QRect(area.topLeft(), QSize(0, 0));
    const QSize scaled = picture.scaled(area.size(), Qt::KeepAspectRatio);
    // A 400x800 picture in a 1024x768 area at (0,0) scales to 384x768, with left (1024-384)/2 =
    // 320 and top 0.
    return QRect(area.left() + (area.width() - scaled.width()) / 2, area.top() + (area.height() - scaled.height()) / 2,
                 scaled.width(), scaled.height());
}

// ---- Transitions ----------------------------------------------------------------------------

bool TTransitionFrame::Shows(const QPointF& p) const
{
    // A point outside newRect never shows, even when invertClip is set, so slid or shrunk pictures
    // leave the old picture visible around them.
    if (!newRect.contains(p))
        return false;
    bool inside = clipAll;
    if (!clipAll) {
        if (ellipse) {
            // An ellipse with no clip, or with a zero-width or zero-height one, leaves inside
            // false, which invertClip then turns into everywhere.
            if (!clip.isEmpty() && clip.first().width() > 0 && clip.first().height() > 0) {
                const QRectF& e = clip.first();
                // The point is measured in half-axes from the ellipse's centre, so it is inside
                // when dx² + dy² ≤ 1.
                const qreal dx = (p.x() - e.center().x()) / (e.width() / 2);
                const qreal dy = (p.y() - e.center().y()) / (e.height() / 2);
                inside = dx * dx + dy * dy <= 1;
            }
        } else {
            inside = std::any_of(clip.begin(), clip.end(), [&](const QRectF& r) { return r.contains(p); });
        }
    }
    return invertClip ? !inside : inside;
}

namespace {

qreal clamp01(qreal v)
{
    return std::clamp<qreal>(v, 0, 1);
}

enum Dir { FromLeft, FromRight, FromTop, FromBottom };

// The rectangle a wipe from `d` has uncovered of the unit square at progress t.
QRectF wipeRect(Dir d, qreal t, const QRectF& cell = QRectF(0, 0, 1, 1))
{
    const qreal w = cell.width(), h = cell.height();
    switch (d) {
    case FromLeft: return QRectF(cell.left(), cell.top(), w * t, h);
    case FromRight: return QRectF(cell.right() - w * t, cell.top(), w * t, h);
    case FromTop: return QRectF(cell.left(), cell.top(), w, h * t);
    case FromBottom: return QRectF(cell.left(), cell.bottom() - h * t, w, h * t);
    }
    return {};
}

QPointF offsetFrom(Dir d, qreal amount)
{
    switch (d) {
    // A wipe from the left starts the new picture one full width to the left of the area (a
    // negative x).
    case FromLeft: return {-amount, 0};
    case FromRight: return {amount, 0};
    case FromTop: return {0, -amount};
    case FromBottom: return {0, amount};
    }
    return {};
}

TTransitionFrame clipped(QList<QRectF> rects)
{
    TTransitionFrame f;
    f.clip = std::move(rects);
    return f;
}

TTransitionFrame everywhere()
{
    TTransitionFrame f;
    f.clipAll = true;
    return f;
}

} // namespace

TTransitionFrame TransitionFrame(int effect, int step)
{
    // Step 50 gives t = 0.5, and steps past 100 count as 100. Effect numbers out of range are
    // clamped to 0 or 99.
    const qreal t = clamp01(qreal(step) / TransitionLastStep);
    effect = std::clamp(effect, 0, TransitionEffectCount - 1);
    const Dir dirs[] = {FromLeft, FromRight, FromTop, FromBottom};

    if (effect == 0) {   // cross-fade
        TTransitionFrame f = everywhere();
        f.opacity = t;
        return f;
    }
    if (effect <= 4)   // 1-4: wipe from one side
        return clipped({wipeRect(dirs[effect - 1], t)});
    if (effect <= 8) {   // 5-8: wipe from a corner
        const int c = effect - 5;
        // c 0 to 3 pick the top-left, top-right, bottom-left and bottom-right corners. Effect 8 at
        // t = 0.25 gives (0.75, 0.75, 0.25, 0.25).
        const qreal x = (c % 2) ? 1 - t : 0, y = (c / 2) ? 1 - t : 0;
        return clipped({QRectF(x, y, t, t)});
    }
    if (effect <= 12) {   // 9-12: slide in over the old picture
        TTransitionFrame f = everywhere();
        f.newRect.translate(offsetFrom(dirs[effect - 9], 1 - t));
        return f;
    }
    if (effect <= 16) {   // 13-16: push the old picture out
        TTransitionFrame f = everywhere();
        const Dir d = dirs[effect - 13];
        f.newRect.translate(offsetFrom(d, 1 - t));
        // The old picture moves the opposite way by t, so the two stay edge to edge. For a push
        // from the left at t = 0.3, the new picture is at x = -0.7 and the old one at 0.3.
        f.oldRect.translate(-offsetFrom(d, t));
        return f;
    }
    if (effect <= 32) {   // 17-24 horizontal, 25-32 vertical blinds
        static const int counts[] = {2, 4, 6, 8, 10, 12, 16, 20};
        const bool vertical = effect >= 25;
        // Effect 20 gives 8 horizontal strips; strip i starts at i/n and has grown to t/n of the
        // height.
        const int n = counts[(effect - 17) % 8];
        QList<QRectF> rects;
        for (int i = 0; i < n; ++i)
            rects.append(vertical ? QRectF(qreal(i) / n, 0, t / n, 1) : QRectF(0, qreal(i) / n, 1, t / n));
        return clipped(rects);
    }
    switch (effect) {   // 33-40: splits, boxes and irises
    case 33: return clipped({QRectF(0, 0.5 - t / 2, 1, t)});
    case 34: return clipped({QRectF(0, 0, 1, t / 2), QRectF(0, 1 - t / 2, 1, t / 2)});
    case 35: return clipped({QRectF(0.5 - t / 2, 0, t, 1)});
    case 36: return clipped({QRectF(0, 0, t / 2, 1), QRectF(1 - t / 2, 0, t / 2, 1)});
    case 37: return clipped({QRectF(0.5 - t / 2, 0.5 - t / 2, t, t)});
    case 38: {
        TTransitionFrame f = clipped({QRectF(t / 2, t / 2, 1 - t, 1 - t)});
        f.invertClip = true;
        // Clearing the clip at the end makes the inverted test true everywhere, whatever the
        // zero-size rectangle would contain.
        if (t >= 1)
            f.clip.clear();
        return f;
    }
    case 39:
    case 40: {
        // A circle of diameter 1.5 covers the whole square from its centre.
        const qreal d = (effect == 39 ? t : 1 - t) * 1.5;
        TTransitionFrame f = clipped({QRectF(0.5 - d / 2, 0.5 - d / 2, d, d)});
        f.ellipse = true;
        f.invertClip = effect == 40;
        return f;
    }
    default: break;
    }
    if (effect <= 52) {   // 41-46 across, 47-52 down: checkerboards, even cells first
        static const int counts[] = {4, 6, 8, 10, 12, 16};
        const bool down = effect >= 47;
        // Effect 47 gives (47-41) % 6 = 0, so a 4x4 board wiping down.
        const int n = counts[(effect - 41) % 6];
        QList<QRectF> rects;
        for (int row = 0; row < n; ++row)
            for (int col = 0; col < n; ++col) {
                // Even cells wipe during the first half and odd ones during the second. At t =
                // 0.75 the even cells are full and the odd ones half done.
                const qreal a = (row + col) % 2 == 0 ? clamp01(2 * t) : clamp01(2 * t - 1);
                if (a <= 0)
                    continue;
                const QRectF cell(qreal(col) / n, qreal(row) / n, 1.0 / n, 1.0 / n);
                rects.append(wipeRect(down ? FromTop : FromLeft, a, cell));
            }
        return clipped(rects);
    }
    if (effect <= 68) {   // 53-68: staggered strips, 4 directions x 4 strip counts
        static const int counts[] = {4, 8, 12, 16};
        const Dir d = dirs[(effect - 53) / 4];
        // Effect 60 gives dirs[1] (from the right) with counts[3] = 16 strips. n is at least 4, so
        // the n - 1 below is never zero.
        const int n = counts[(effect - 53) % 4];
        const bool across = d == FromLeft || d == FromRight;
        QList<QRectF> rects;
        for (int i = 0; i < n; ++i) {
            // Each strip starts a little after the one before and takes half the time.
            const qreal a = clamp01((t - 0.5 * i / (n - 1)) * 2);
            const QRectF strip = across ? QRectF(0, qreal(i) / n, 1, 1.0 / n) : QRectF(qreal(i) / n, 0, 1.0 / n, 1);
            rects.append(wipeRect(d, a, strip));
        }
        return clipped(rects);
    }
    if (effect <= 73) {   // 69-73: the new picture grows from a corner or the centre
        TTransitionFrame f = everywhere();
        const int c = effect - 69;
        const QPointF anchor = c == 4 ? QPointF(0.5, 0.5) : QPointF((c % 2) ? 1 : 0, (c / 2) ? 1 : 0);
        // The anchored corner stays fixed: for c = 3 at t = 0.5 the rectangle is (0.5, 0.5, 0.5,
        // 0.5), ending at (1, 1). For the centre it is (0.25, 0.25, 0.5, 0.5).
        f.newRect = QRectF(anchor.x() * (1 - t), anchor.y() * (1 - t), t, t);
        return f;
    }
    if (effect <= 75) {   // 74 zoom in, 75 zoom out, both fading in
        TTransitionFrame f = everywhere();
        // Effect 74 scales from 0.5 up to 1 and effect 75 from 1.5 down to 1, both kept centred on
        // (0.5, 0.5).
        const qreal s = effect == 74 ? 0.5 + 0.5 * t : 1.5 - 0.5 * t;
        f.newRect = QRectF(0.5 - s / 2, 0.5 - s / 2, s, s);
        f.opacity = t;
        return f;
    }
    if (effect <= 79) {   // 76-79: slide a quarter of the way in while fading
        TTransitionFrame f = everywhere();
        f.newRect.translate(offsetFrom(dirs[effect - 76], (1 - t) / 4));
        f.opacity = t;
        return f;
    }
    // 80-99: blocks appearing in a fixed random order, 20 block sizes.
    static const int grids[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 28, 32, 40, 48};
    // Effect 80 uses a 3x3 grid and effect 99 a 48x48 one.
    const int g = grids[effect - 80];
    QList<int> order(g * g);
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // The seed depends only on the effect, so each call rebuilds the same shuffle and a block
    // shown at one step stays shown at every later step.
    QRandomGenerator rng(quint32(effect) * 7919u);
    for (qsizetype i = order.size() - 1; i > 0; --i)
        std::swap(order[i], order[qsizetype(rng.bounded(quint32(i + 1)))]);
    // The small epsilon keeps a product that lands a hair under a whole number from dropping a
    // block; at t = 1 every one of the g·g cells is shown.
    const int shown = int(std::floor(t * order.size() + 1e-9));
    QList<QRectF> rects;
    for (int k = 0; k < shown; ++k) {
        const int cell = order.at(k);
        rects.append(QRectF(qreal(cell % g) / g, qreal(cell / g) / g, 1.0 / g, 1.0 / g));
    }
    return clipped(rects);
}
