#pragma once
// Screen service: what the program needs of the desktop's monitors beyond what QScreen offers.
// The mouse limit (keeping the pointer on the operator's screen) and the optional change of the
// second monitor's mode are X11-only; elsewhere they do nothing. Tests install a fake.

#include <QList>
#include <QRect>
#include <QSize>

class ScreenService {
public:
    virtual ~ScreenService() = default;
    // Keeps the pointer inside `rect` (global co-ordinates); an empty rect lifts the limit.
    virtual void ConfineCursor(const QRect& rect) = 0;
    virtual QRect CursorLimit() const = 0;
    // Optional: set the second monitor to `size`; false when not possible here.
    virtual bool SetSecondScreenMode(const QSize& size) = 0;

    static ScreenService& Instance();
    // Replaces the service (tests); the caller keeps ownership. nullptr restores the default.
    static void SetInstance(ScreenService* service);
};

// `rect` in the desktop's own pixels. The program's rectangles are in Qt's pixels, which a scaled
// desktop (125 %, say) makes larger than the screen's: each screen keeps its top-left corner and
// the part of `rect` on it grows by the screen's scale. Parts on no screen are left out (a `rect`
// on no screen at all comes back as it is).
QRect NativeScreenRect(const QRect& rect);

// Records what is asked of it and changes nothing: the service where the desktop offers no way
// to hold the pointer, and the stand-in tests install.
class RecordingScreenService : public ScreenService {
public:
    void ConfineCursor(const QRect& rect) override
    {
        limit = rect;
        confineCalls.append(rect);
    }
    QRect CursorLimit() const override { return limit; }
    bool SetSecondScreenMode(const QSize& size) override
    {
        ++modeCalls;
        lastModeSize = size;
        return acceptMode;
    }

    QRect limit;
    QList<QRect> confineCalls;
    QSize lastModeSize;
    int modeCalls = 0;
    bool acceptMode = false;
};
