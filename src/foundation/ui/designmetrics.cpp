#include "designmetrics.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// What lists and boxes hold: codes, numbers and names in Latin letters, and Chinese text.
const QString& HalfWidthSample()
{
    static const QString s = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return s;
}

const QString& FullWidthSample()
{
    static const QString s = QStringLiteral("拍卖品编号名称竞价成交单位数量公告委托人");
    return s;
}

double EmPixels(const QFont& font)
{
    return std::max(1, QFontInfo(font).pixelSize());
}

} // namespace

double DesignWidthFactor(const QFont& font)
{
    const QFontMetricsF m(font);
    const double em = EmPixels(font);
    const double half = m.horizontalAdvance(HalfWidthSample()) / (HalfWidthSample().size() * em / 2);
    const double full = m.horizontalAdvance(FullWidthSample()) / (FullWidthSample().size() * em);
    return std::max({1.0, half, full});
}

double DesignHeightFactor(const QFont& font)
{
    return std::max(1.0, QFontMetricsF(font).lineSpacing() / EmPixels(font));
}

int DesignWidth(int designPixels, const QFont& font)
{
    return int(std::ceil(designPixels * DesignWidthFactor(font)));
}

int DesignHeight(int designPixels, const QFont& font)
{
    return int(std::ceil(designPixels * DesignHeightFactor(font)));
}

void ResizeToDesign(QWidget* window, int designWidth, int designHeight)
{
    if (!window)
        return;
    // Heights stay as designed: the layout already gives every row of fields the height its
    // font needs, and a window grown by the line factor would mostly gain empty space.
    QSize size(DesignWidth(designWidth, window->font()), designHeight);
    size = size.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The frame and title bar take some of the free area too.
        const QSize room = screen->availableGeometry().size() - QSize(16, 48);
        size = size.boundedTo(room.expandedTo(window->minimumSizeHint()));
    }
    window->resize(size);
}
