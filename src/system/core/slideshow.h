#pragma once
// The advert slideshow's rules: which pictures of a folder play, the order they play in, the
// remembered folder, where the play window goes, and the frames of the transition effects.
// The windows only paint what these give them.

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

// The pictures of `folder` (not of its subfolders): names ending ".bmp", then ".jpg", without
// regard to case, in alphabetical order as the settings list keeps them. ".jpeg" files do not
// play. Names only, without the folder.
QStringList ListAdvertPictures(const QString& folder);

// The folder with one trailing "/".
QString WithTrailingSeparator(const QString& folder);

// "Help/LastGGPath.Txt": the advert folder last chosen, one line with a trailing separator.
QString LastAdvertFolderFile(const QString& appPath);
// The first line of the file; empty when it is missing or empty.
QString ReadLastAdvertFolder(const QString& appPath);
bool SaveLastAdvertFolder(const QString& appPath, const QString& folder, QString* error = nullptr);

// The settings window's interval spin box.
inline constexpr int AdvertMinSeconds = 1;
inline constexpr int AdvertMaxSeconds = 30;
inline constexpr int AdvertDefaultSeconds = 8;
// The play window's first tick comes this soon after it opens; later ones every interval.
inline constexpr int AdvertFirstTickMs = 100;
inline constexpr QSize AdvertWindowSize{1024, 768};

// The position after `position` in a list of `count` pictures, back to 0 after the last. The
// play window starts at -1, so its first tick shows the first picture.
int NextAdvertPosition(int position, int count);

// Where the play window goes: screen choice 0 at the top left of the operator's screen, 1 at the
// top left of the second screen (`second`; when there is none, just right of the operator's
// screen). Always 1024 x 768.
QRect AdvertWindowRect(int screenChoice, const QRect& primary, const QRect& second);

// A picture of `picture` size centred in `area` and scaled to fit it, its proportions kept.
QRect FitPictureRect(const QSize& picture, const QRect& area);

// ---- Transitions ----------------------------------------------------------------------------
// A transition runs from step 0 (only the old picture) to step 100 (only the new one), 3 steps
// every 30 ms. Effect numbers 0 to 99; 0 is the plain cross-fade.

inline constexpr int TransitionEffectCount = 100;
inline constexpr int TransitionLastStep = 100;
inline constexpr int TransitionStepPerTick = 3;
inline constexpr int TransitionTickMs = 30;

// One frame, in unit co-ordinates of the picture area (0 to 1 both ways).
struct TTransitionFrame {
    QRectF oldRect{0, 0, 1, 1};   // where the old picture is drawn
    QRectF newRect{0, 0, 1, 1};   // where the new picture is drawn
    qreal opacity = 1;            // of the new picture
    // Where the new picture shows: everywhere, inside the rectangles of `clip`, or inside the
    // ellipse of `clip`'s first rectangle; `invertClip` turns that inside out.
    bool clipAll = false;
    bool ellipse = false;
    bool invertClip = false;
    QList<QRectF> clip;

    // Whether the new picture shows at the point (before its opacity).
    bool Shows(const QPointF& unitPoint) const;
};

TTransitionFrame TransitionFrame(int effect, int step);
