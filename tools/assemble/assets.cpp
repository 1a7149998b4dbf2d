/*
 * Generates the console's four theme pairs (a background picture and a Qt style-sheet skin) plus
 * the active pair, into the program's Img folder, writing each file only when it is absent.
 * ThemeFor turns a theme number into one colour set, and both DrawBackground and SkinText are
 * built from that set, so a theme's picture and skin always agree. WriteDeliveredAssets writes
 * MainBack<n>.BMP and Skin<n>.skn for n = 1 to 4, then MainBack.bmp and Skin.Skn from the default
 * theme. Each picture's grain comes from the fixed seed 1000 + n, so the active picture is drawn
 * from the same colours and seed as MainBack3.BMP.
 */
#include "assets.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

// The console's design size; the picture is stretched to the window anyway.
constexpr int BackWidth = 999;
constexpr int BackHeight = 656;

// One interface theme: the background's gradient and the skin's colours.
struct Theme {
    QColor top, bottom, glow;   // background
    QColor accent, accentDark;  // buttons, headers, selections
    QColor panel, base, text;   // page and edit backgrounds, text on them
};

// Theme numbers as the console's "界面风格" menu carries them: 1 沙漠, 2 夜色, 3 蓝天, 4 绿草.
Theme ThemeFor(int n)
{
    // Only 1, 2 and 4 have their own cases; every other value, 0 or 5 included, gets the blue-sky
    // set.
    switch (n) {
    case 1:
        return {QColor(0x6b, 0x48, 0x24), QColor(0x2e, 0x1c, 0x0c), QColor(0xe8, 0xc0, 0x80),
                QColor(0xb8, 0x86, 0x4b), QColor(0x7a, 0x52, 0x26),
                QColor(0xf6, 0xef, 0xe3), QColor(0xff, 0xfc, 0xf6), QColor(0x2e, 0x22, 0x14)};
    case 2:
        return {QColor(0x1b, 0x22, 0x38), QColor(0x05, 0x07, 0x0e), QColor(0x6f, 0x82, 0xc8),
                QColor(0x4a, 0x5a, 0x8c), QColor(0x27, 0x30, 0x52),
                QColor(0xe9, 0xeb, 0xf1), QColor(0xfb, 0xfb, 0xfd), QColor(0x1c, 0x20, 0x2c)};
    case 4:
        return {QColor(0x22, 0x5a, 0x32), QColor(0x08, 0x22, 0x10), QColor(0xa8, 0xe0, 0x90),
                QColor(0x4b, 0x8f, 0x4f), QColor(0x2a, 0x5e, 0x30),
                QColor(0xec, 0xf4, 0xea), QColor(0xfb, 0xfe, 0xfa), QColor(0x17, 0x2a, 0x19)};
    case 3:
    default:
        return {QColor(0x12, 0x43, 0x82), QColor(0x05, 0x17, 0x36), QColor(0x7f, 0xb6, 0xf0),
                QColor(0x3d, 0x74, 0xb8), QColor(0x1c, 0x47, 0x80),
                QColor(0xea, 0xf0, 0xf8), QColor(0xfd, 0xfe, 0xff), QColor(0x16, 0x25, 0x3a)};
    }
}

// Picks the colours and the seed (1000 + 3) of the active pair MainBack.bmp and Skin.Skn, and its
// ThemeNames entry.
constexpr int DefaultTheme = 3;

QImage DrawBackground(const Theme& t, quint32 seed)
{
    // RGB32 has no alpha channel, so the translucent fills below blend onto opaque pixels and the
    // grain loop can treat each scanline as plain QRgb values.
    QImage img(BackWidth, BackHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, BackHeight);
    sky.setColorAt(0.0, t.top);
    // darker(150) divides the value by 1.5, so most of the darkening happens in the upper 55 % and
    // the last stretch eases into the bottom colour.
    sky.setColorAt(0.55, t.top.darker(150));
    sky.setColorAt(1.0, t.bottom);
    p.fillRect(img.rect(), sky);

    // A soft light behind the banner at the top left.
    QColor glow = t.glow;
    // The glow starts at alpha 70 of 255 and fades to alpha 0 at the radius, so it has no visible
    // edge. The centre sits above the image at (219.78, -40) with a radius of 549.45.
    glow.setAlpha(70);
    QRadialGradient light(QPointF(BackWidth * 0.22, -40), BackWidth * 0.55);
    light.setColorAt(0.0, glow);
    glow.setAlpha(0);
    light.setColorAt(1.0, glow);
    p.fillRect(img.rect(), light);

    // Fine diagonal hatching, barely visible.
    p.setPen(QPen(QColor(255, 255, 255, 7), 1));
    // Each line runs at 45° from (x, 656) up to (x + 656, 0). Starting at -656 lets lines whose
    // foot lies left of the image still cross its lower-left part. The loop steps by 5 from -656
    // to 998, which gives 331 lines.
    for (int x = -BackHeight; x < BackWidth; x += 5)
        p.drawLine(x, BackHeight, x + BackHeight, 0);

    // The strip that carries the top bar buttons, with hairlines above and below.
    const QRect bar(0, 64, BackWidth, 34);
    // The strip covers rows 64 to 97, since bottom() is top + height - 1, and the gradient goes
    // from a light top to a dark bottom.
    QLinearGradient strip(0, bar.top(), 0, bar.bottom());
    strip.setColorAt(0.0, QColor(255, 255, 255, 26));
    strip.setColorAt(1.0, QColor(0, 0, 0, 40));
    p.fillRect(bar, strip);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(0, bar.top(), BackWidth, bar.top());
    p.setPen(QPen(QColor(0, 0, 0, 70), 1));
    // Row 98 is the first row below the strip, so the dark hairline lies just outside the fill,
    // while the light one lies on its first row.
    p.drawLine(0, bar.bottom() + 1, BackWidth, bar.bottom() + 1);
    // Painting is ended before the loop below edits scanlines directly, so the loop sees the
    // finished picture.
    p.end();

    // Grain: a small fixed jitter per pixel keeps large gradients from banding.
    QRandomGenerator rng(seed);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // bounded(7u) yields 0 to 6, so d is -3 to +3. The same shift goes to all three
            // channels, which keeps the hue; qBound clamps the edges, so 254 + 3 stays 255.
            const int d = int(rng.bounded(7u)) - 3;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255),
                           qBound(0, qBlue(c) + d, 255));
        }
    }
    return img;
}

QString Hex(const QColor& c)
{
    // HexRgb gives "#rrggbb" with no alpha, the form the style sheet below uses for every theme
    // colour.
    return c.name(QColor::HexRgb);
}

// The skin is a Qt style sheet. Controls that must keep their own look (the console's top bar
// and frame buttons) carry their own style, which wins over this one.
QString SkinText(const Theme& t, const QString& themeName)
{
    // Each block below is a separate arg() call, so its %1… numbering starts over. Keep each
    // placeholder's number in line with the argument list of its own block.
    QString s;
    s += QStringLiteral("/* Tavorin skin: %1. A Qt style sheet applied to every window. */\n").arg(themeName);
    // The pmWindow and pmTitlePanel selectors match widgets only when they carry that dynamic
    // property set to true. %3 is accent lightened by 140 % and is used for pane and group
    // borders.
    s += QStringLiteral(
             "QDialog, QStackedWidget > QWidget, QWidget[pmWindow=\"true\"] { background: %1; color: %2; }\n"
             "QTabWidget::pane { border: 1px solid %3; background: %1; }\n"
             "QGroupBox { border: 1px solid %3; border-radius: 3px; margin-top: 10px; padding-top: 4px; }\n"
             "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: %4; }\n"
             "QLabel[pmTitlePanel=\"true\"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
             "stop:0 %5, stop:1 %4); color: white; border: 1px solid %4; border-top-color: %5; "
             "font-weight: bold; padding: 3px; }\n")
             .arg(Hex(t.panel), Hex(t.text), Hex(t.accent.lighter(140)), Hex(t.accentDark), Hex(t.accent));
    // A button runs from base down to panel darkened by 8 %. Pressed uses that bottom colour flat,
    // so the gradient disappears while it is held.
    s += QStringLiteral(
             "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); "
             "border: 1px solid %3; border-radius: 3px; padding: 3px 10px; color: %4; min-height: 18px; }\n"
             "QPushButton:hover { border-color: %5; }\n"
             "QPushButton:pressed { background: %2; }\n"
             "QPushButton:disabled { color: #9aa0a8; background: %6; border-color: #c4c8ce; }\n"
             "QPushButton:default { border-color: %5; }\n")
             .arg(Hex(t.base), Hex(t.panel.darker(108)), Hex(t.accent.lighter(130)), Hex(t.text),
                  Hex(t.accentDark), Hex(t.panel));
    s += QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 2px; "
             "selection-background-color: %3; }\n"
             "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border-color: %4; }\n"
             "QLineEdit:read-only { background: %5; }\n")
             .arg(Hex(t.base), Hex(t.accent.lighter(150)), Hex(t.accent), Hex(t.accentDark), Hex(t.panel));
    s += QStringLiteral(
             "QTableView, QTreeView, QListView { background: %1; alternate-background-color: %2; "
             "gridline-color: %3; selection-background-color: %4; selection-color: white; }\n"
             "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %5); "
             "border: 0; border-right: 1px solid %3; border-bottom: 1px solid %3; padding: 3px; color: %6; }\n")
             .arg(Hex(t.base), Hex(t.panel), Hex(t.accent.lighter(160)), Hex(t.accent), Hex(t.panel.darker(110)),
                  Hex(t.text));
    s += QStringLiteral(
             "QMenu { background: %1; border: 1px solid %2; padding: 3px 0; }\n"
             "QMenu::item { padding: 4px 26px 4px 20px; color: %3; }\n"
             "QMenu::item:selected { background: %4; color: white; }\n"
             "QMenu::item:disabled { color: #a0a6ae; }\n"
             "QMenu::separator { height: 1px; background: %5; margin: 3px 8px; }\n")
             .arg(Hex(t.base), Hex(t.accentDark), Hex(t.text), Hex(t.accent), Hex(t.accent.lighter(160)));
    return s;
}

// Index 0 is empty so that an index equals its theme number. Only indices 1 to 4 are read, and the
// name appears only in the skin's header comment.
const char* const ThemeNames[] = {"", "desert", "night", "blue sky", "green grass"};

// An existing file is left as it is, whatever it holds, and the call counts as success. QSaveFile
// writes to a temporary file and replaces the target only on commit, so a failed write leaves no
// half file behind. error may be null.
bool WriteWhenMissing(const QString& fileName, const QByteArray& bytes, QString* error)
{
    if (QFileInfo::exists(fileName))
        return true;
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, f.errorString());
        return false;
    }
    return true;
}

// Same rule as WriteWhenMissing, except the image is encoded as BMP straight into the save file.
bool SaveBmpWhenMissing(const QString& fileName, const QImage& img, QString* error)
{
    if (QFileInfo::exists(fileName))
        return true;
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || !img.save(&f, "BMP") || !f.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, f.errorString());
        return false;
    }
    return true;
}

} // namespace

// Stops at the first failure and leaves any files already written in place. error is set only on
// failure and may be null.
bool WriteDeliveredAssets(const QString& appDir, QString* error)
{
    const QString img = QDir(appDir).filePath(QStringLiteral("Img"));
    if (!QDir().mkpath(img)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(img);
        return false;
    }
    // The four theme pairs, named as the theme change copies them; the active pair is a copy of
    // the default theme.
    for (int n = 1; n <= 4; ++n) {
        const Theme t = ThemeFor(n);
        // The seeds for themes 1 to 4 are 1001 to 1004.
        if (!SaveBmpWhenMissing(QStringLiteral("%1/MainBack%2.BMP").arg(img).arg(n), DrawBackground(t, 1000u + n),
                                error))
            return false;
        if (!WriteWhenMissing(QStringLiteral("%1/Skin%2.skn").arg(img).arg(n),
                              SkinText(t, QString::fromLatin1(ThemeNames[n])).toUtf8(), error))
            return false;
    }
    const Theme t = ThemeFor(DefaultTheme);
    if (!SaveBmpWhenMissing(img + QStringLiteral("/MainBack.bmp"), DrawBackground(t, 1000u + DefaultTheme), error))
        return false;
    // The skin text is stored as UTF-8.
    return WriteWhenMissing(img + QStringLiteral("/Skin.Skn"),
                            SkinText(t, QString::fromLatin1(ThemeNames[DefaultTheme])).toUtf8(), error);
}
