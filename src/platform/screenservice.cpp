#include "screenservice.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>

#ifdef PM_HAVE_XFIXES
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
// Xlib's macros collide with Qt names used further down.
#undef None
#undef Bool
#undef Status
#undef Unsorted
#endif

QRect NativeScreenRect(const QRect& rect)
{
    QRect native;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect part = rect.intersected(geometry);
        if (part.isEmpty())
            continue;
        const qreal scale = screen->devicePixelRatio();
        const QPoint origin = geometry.topLeft();
        const auto toNative = [&](int logical, int from) { return from + qRound((logical - from) * scale); };
        // Edges are scaled, not sizes, so that neighbouring parts meet without a gap.
        const QPoint topLeft(toNative(part.left(), origin.x()), toNative(part.top(), origin.y()));
        const QPoint farEdge(toNative(part.left() + part.width(), origin.x()),
                             toNative(part.top() + part.height(), origin.y()));
        native |= QRect(topLeft, QSize(farEdge.x() - topLeft.x(), farEdge.y() - topLeft.y()));
    }
    return native.isEmpty() ? rect : native;
}

namespace {

#ifdef PM_HAVE_XFIXES
// X11: four pointer barriers along the edges of the limit. A barrier lets the pointer pass in
// the directions it names only, so each edge lets it back in but never out. Barriers belong to
// the X connection that made them; this service keeps its own connection for their lifetime.
class XFixesScreenService final : public ScreenService {
public:
    XFixesScreenService()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) {
            qWarning("screen service: cannot open the X display; the mouse stays free");
            return;
        }
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        // Pointer barriers came with XFixes 5.
        if (!XFixesQueryExtension(m_display, &eventBase, &errorBase)
            || !XFixesQueryVersion(m_display, &major, &minor) || major < 5) {
            qWarning("screen service: the X server has no pointer barriers; the mouse stays free");
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
    }

    ~XFixesScreenService() override
    {
        if (!m_display)
            return;
        removeBarriers();
        XCloseDisplay(m_display);
    }

    void ConfineCursor(const QRect& rect) override
    {
        m_limit = rect;
        if (!m_display)
            return;
        removeBarriers();
        if (rect.isEmpty()) {
            XFlush(m_display);
            return;
        }
        const ::Window root = DefaultRootWindow(m_display);
        // The barriers stand in the X server's pixels, not in Qt's.
        const QRect limit = NativeScreenRect(rect);
        // Edges lie on the first pixel outside the rectangle on the right and bottom, so the
        // last row and column stay reachable.
        const int l = limit.left(), t = limit.top();
        const int r = limit.left() + limit.width(), b = limit.top() + limit.height();
        m_barriers[0] = XFixesCreatePointerBarrier(m_display, root, l, t, l, b, BarrierPositiveX, 0, nullptr);
        m_barriers[1] = XFixesCreatePointerBarrier(m_display, root, r, t, r, b, BarrierNegativeX, 0, nullptr);
        m_barriers[2] = XFixesCreatePointerBarrier(m_display, root, l, t, r, t, BarrierPositiveY, 0, nullptr);
        m_barriers[3] = XFixesCreatePointerBarrier(m_display, root, l, b, r, b, BarrierNegativeY, 0, nullptr);
        m_haveBarriers = true;
        XFlush(m_display);
    }

    QRect CursorLimit() const override { return m_limit; }

    bool SetSecondScreenMode(const QSize&) override { return false; }

private:
    void removeBarriers()
    {
        if (!m_haveBarriers)
            return;
        for (PointerBarrier& b : m_barriers) {
            if (b)
                XFixesDestroyPointerBarrier(m_display, b);
            b = 0;
        }
        m_haveBarriers = false;
    }

    Display* m_display = nullptr;
    PointerBarrier m_barriers[4] = {0, 0, 0, 0};
    bool m_haveBarriers = false;
    QRect m_limit;
};
#endif

ScreenService* g_override = nullptr;

ScreenService& defaultService()
{
#ifdef PM_HAVE_XFIXES
    if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        static XFixesScreenService x11;
        return x11;
    }
#endif
    static RecordingScreenService fallback;
    return fallback;
}

} // namespace

ScreenService& ScreenService::Instance()
{
    return g_override ? *g_override : defaultService();
}

void ScreenService::SetInstance(ScreenService* service)
{
    g_override = service;
}
